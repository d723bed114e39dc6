// The antenna pattern windows behind the contour windows' hooks.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"

#include "app/antenna/frmAMAnt.h"
#include "app/antenna/frmAntPattern.h"
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/windows/modUtilForm.h"
#include "app/shell/frmMain.h"
#include "components/antenna/antdata/modAntData.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

// "AM Antenna Pattern:": one modeless instance owned by the main window; the
// AM search results fill amant::gAMAntField, open it by name and call
// updateList. Close only hides it, so it keeps its values.
FormEntry AMAntEntry()
{
    return SingleWindow<frmAMAnt>([] { return new frmAMAnt(modUtilForm::MainWindow()); }, false);
}

const WindowRow kAntennaWindows[] = {
    {"frmAMAnt", AMAntEntry},
};

// The contour manager's pattern editor and picker, and the pattern data's
// problems told to the user.
void InstallAntennaHooks()
{
    contourmgr::ManagerHooks& h = contourmgr::Hooks();
    // The editor is modal and made afresh for each opening, so its settings
    // are read at load and written when it closes.
    h.editAntPattern = []() -> std::optional<contourmgr::AntEditResult> {
        frmEditAnt dlg(modUtilForm::MainWindow());
        dlg.exec();
        if (dlg.Result != QLatin1String("OK"))
            return std::nullopt;
        const FMContourInfo& c = contourmgr::gPatternContour();
        contourmgr::AntEditResult r;
        r.ant = c.ant;
        r.APat = c.APat;
        r.ant_rot = c.ant_rot;
        return r;
    };
    h.pickAntPattern = []() -> std::optional<std::int32_t> {
        frmAntPattern dlg(modUtilForm::MainWindow());
        if (!dlg.Activate())
            return std::nullopt;
        dlg.exec();
        if (dlg.Result() != QLatin1String("OK"))
            return std::nullopt;
        return antpick::Choice().gAntPatNum;
    };
    // Shown on the window thread only; a lookup on a worker thread has
    // already logged it.
    qvxAntData01::SetProblemNotice([](const QString& message) {
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            MsgBox(message, vbOKOnly + vbExclamation, QStringLiteral("Antenna Patterns"));
    });
}

}  // namespace

void RegisterAntennaWindows()
{
    RegisterWindows(kAntennaWindows);
    InstallAntennaHooks();
}

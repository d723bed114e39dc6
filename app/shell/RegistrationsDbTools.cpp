// The small tools' block of RegisterEverything: the range and bearing
// calculator behind the "Prof" and "Calc" commands, the master database
// editor of Edit > Master Database, the database options and updates, the
// basic AM search, and the in-house tools panel.
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/dbeditor/frmEditDatabase.h"
#include "app/dbeditor/frmOptionsDB.h"
#include "app/dbeditor/frmSrchBasicAM.h"
#include "app/inhouse/frmTest.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"
#include "components/tools/rngbear/Comm.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "platform/tools/SettingsStore.h"

#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <vector>

namespace {

// The program's one calculator object, created at start-up.
Comm& Calculator()
{
    static Comm calc;
    return calc;
}

void OpenCalculator()
{
    Comm& calc = Calculator();
    const auto& g = Globals();
    calc.SetClientApp(ComponentClientApp{g.AppTitle.toStdString(), g.gUserFolder.toStdString()});
    const Datum datum = storedflags::Read(storedflags::kDatumNAD83) ? Datum::NAD83 : Datum::NAD27;
    calc.setDatum(datum);
    const JobMapHooks& map = JobMap();
    if (map.isLoaded && map.isLoaded() && map.jobCentre) {
        // Its first end in the datum the calculator was just told.
        const GeoPlace centre = map.jobCentre().InOrAsIs(datum);
        calc.setLatitudeA(centre.Lat());
        calc.setLongitudeA(centre.Lon());
    }
    Comm::SetWindowParent(modUtilForm::MainWindow());
    calc.ShowForm(Comm::RB_None);
    if (frmRngBear* w = Comm::Window())
        w->raise();
}

QPointer<frmEditDatabase>& Editor()
{
    static QPointer<frmEditDatabase> editor;
    return editor;
}

// The job's control panel and its station table are tool windows of the
// main window and float over it, so no child of the work area can come in
// front of them: while the editor is the active child they are out of
// sight, and they are shown again when the user turns to another child or
// the editor goes.
void KeepControlPanelBehind(frmMain& m, QMdiSubWindow* editor)
{
    using Hidden = std::vector<QPointer<QWidget>>;
    auto hidden = std::make_shared<Hidden>();
    const auto showAgain = [hidden] {
        for (const QPointer<QWidget>& w : *hidden)
            if (w)
                w->show();
        hidden->clear();
    };
    QObject::connect(m.mdiArea(), &QMdiArea::subWindowActivated, editor,
                     [&m, editor, hidden, showAgain](QMdiSubWindow* active) {
                         if (active != editor) {
                             showAgain();
                             return;
                         }
                         std::vector<QWidget*> floating{frmDispJobControl::Instance()};
                         for (FrmDispGridOnly* g : m.findChildren<FrmDispGridOnly*>())
                             if (g->isWindow() && g->isStationTable())
                                 floating.push_back(g);
                         for (QWidget* w : floating)
                             if (w && w->isVisible()) {
                                 hidden->emplace_back(w);
                                 w->hide();
                             }
                     });
    QObject::connect(editor, &QObject::destroyed, &m, showAgain);
}

// Opens the editor on the unpacked master database and the local work copy,
// as a maximised child of the main window.
void OpenEditor()
{
    if (frmEditDatabase* e = Editor()) {
        e->parentWidget() ? e->parentWidget()->showMaximized() : e->showMaximized();
        return;
    }
    auto& s = DbState();
    if (s.gFMWorkDBPath.isEmpty() || !QFileInfo::exists(s.gFMWorkDBPath))
        RunUnpackTask(QStringLiteral("UnPackDatabase"));
    const QString master = s.gFMWorkDBPath, local = Globals().gLocalWorkDBPath;
    if (master.isEmpty() || !QFileInfo::exists(master) || local.isEmpty() || !QFileInfo::exists(local)) {
        MsgBox(QStringLiteral("The master database editor needs the unpacked master and local databases, "
                              "and they could not be unpacked."),
               vbOKOnly + vbExclamation);
        return;
    }
    auto* e = new frmEditDatabase(master, local, s.gFMDBHasTV6x);
    Editor() = e;
    if (frmMain* m = MainForm()) {
        // Maximising one child of the work area maximises the others with it
        // (the job map among them): those shown normal now are put back
        // when the editor goes.
        std::vector<QPointer<QMdiSubWindow>> normal;
        for (QMdiSubWindow* other : m->mdiArea()->subWindowList())
            if (!other->isMaximized() && !other->isMinimized())
                normal.emplace_back(other);
        QMdiSubWindow* sub = m->mdiArea()->addSubWindow(e);
        KeepControlPanelBehind(*m, sub);
        QObject::connect(sub, &QObject::destroyed, m, [m, normal] {
            // After the work area has activated the next child.
            QTimer::singleShot(0, m, [normal] {
                for (const QPointer<QMdiSubWindow>& other : normal)
                    if (other && other->isMaximized())
                        other->showNormal();
            });
        });
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // A restored editor keeps at least 9600 x 5000 twips; its restored
        // place is the one saved when it last closed.
        sub->setMinimumSize(9600 / 15, 5000 / 15);
        modUtilForm::RestoreFormPosn(e, "frmEditDatabase", true);
        sub->showMaximized();
    } else {
        e->showMaximized();
    }
}

QPointer<frmTest>& Panel()
{
    static QPointer<frmTest> panel;
    return panel;
}

// The in-house tools panel: modeless, owned by the main window; an open panel
// is left as it is. Its TX end starts at the job map's centre when a job is open.
void OpenPanel()
{
    if (Panel())
        return;
    std::optional<std::pair<double, double>> centre;
    const JobMapHooks& map = JobMap();
    if (!Globals().gJobDBPath.isEmpty() && map.jobCentre) {
        const GeoPlace at = map.jobCentre().ToNad83();
        centre = std::pair<double, double>(at.Lat(), at.Lon());
    }
    auto* p = new frmTest(centre, modUtilForm::MainWindow());
    p->setAttribute(Qt::WA_DeleteOnClose);
    p->openNIFList = [] {
        if (!frmMain::OpenRegisteredForm(QStringLiteral("frmNIFList")))
            frmMain::NotAvailable(QStringLiteral("The AM NIF list"));
    };
    p->runLossAreaStudy = [] { RunLossAreaStudy(); };
    Panel() = p;
    p->show();
}

QPointer<frmSrchBasicAM>& AMSearch()
{
    static QPointer<frmSrchBasicAM> dialog;
    return dialog;
}

// The basic AM search, modeless and owned by the main window. A hidden dialog
// keeps its inputs; showing it again does not evaluate it.
void OpenAMSearch()
{
    if (!AMSearch())
        AMSearch() = new frmSrchBasicAM(modUtilForm::MainWindow());
    frmSrchBasicAM* d = AMSearch();
    d->hide();
    d->show();
    d->raise();
}

QPointer<frmOptionsDB>& DbOptions()
{
    static QPointer<frmOptionsDB> dialog;
    return dialog;
}

// The database options: modeless, owned by the main window, one at a time. An
// open dialog is brought forward without reading the server again.
void OpenDbOptions()
{
    if (frmOptionsDB* d = DbOptions()) {
        d->show();
        d->raise();
        d->activateWindow();
        return;
    }
    auto* d = new frmOptionsDB(modUtilForm::MainWindow());
    d->setAttribute(Qt::WA_DeleteOnClose);
    DbOptions() = d;
    d->show();
    d->UpdateStatus();
}

frmOptionsDB* HeldDbOptions() { return DbOptions(); }
frmSrchBasicAM* HeldAMSearch() { return AMSearch(); }
frmTest* HeldPanel() { return Panel(); }
frmEditDatabase* HeldEditor() { return Editor(); }

const WindowRow kDbToolWindows[] = {
    {"frmOptionsDB", [] { return FoundWindow<frmOptionsDB, HeldDbOptions>(OpenDbOptions); }},
    {"frmSrchBasicAM", [] { return FoundWindow<frmSrchBasicAM, HeldAMSearch>(OpenAMSearch); }},
    {"frmTest", [] { return FoundWindow<frmTest, HeldPanel>(OpenPanel); }},
    {"frmEditDatabase", [] { return FoundWindow<frmEditDatabase, HeldEditor>(OpenEditor); }},
    {"frmRngBear",
     [] {
         return FormEntry{[](FormShow) { OpenCalculator(); }, [] { return Comm::Window() != nullptr; },
                          [] { Calculator().UnloadForm(); }, [] { return Comm::Window() && Comm::Window()->isVisible(); }};
     }},
};

}  // namespace

void RegisterDbTools() { RegisterWindows(kDbToolWindows); }

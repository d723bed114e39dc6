// The propagation manager block of RegisterEverything: the window "frmPropManager" that the
// Propagation menu opens, and the census blocks its population count reads.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/coverage/modCensus.h"
#include "app/shell/frmMain.h"
#include "components/propmanager/windows/frmPropManager.h"
#include "components/propmanager/modPropMgrMain.h"
#include "platform/tools/SettingsStore.h"

#include <QPointer>

namespace {

QPointer<propmgr::frmPropManager>& PropManager()
{
    static QPointer<propmgr::frmPropManager> window;
    return window;
}

// One window at a time; opening it again reads the folders and the file list again.
void OpenPropManager()
{
    propmgr::PropMgr().clientTitle = Globals().AppTitle;
    propmgr::InitFolders(SettingsStore::instance());
    if (propmgr::frmPropManager* w = PropManager()) {
        w->Init();
        w->show();
        w->raise();
        w->activateWindow();
        return;
    }
    auto* w = new propmgr::frmPropManager(modUtilForm::MainWindow());
    w->setAttribute(Qt::WA_DeleteOnClose);
    PropManager() = w;
    w->show();
}

// The census the propagation manager counts people under a grid with.
void InstallCensusBlocks()
{
    propmgr::PropMgr().blocks.blocks = [](double north, double south, double east, double west) {
        return modCensus::GetCBlocksFromBox(north, south, east, west);
    };
    propmgr::PropMgr().blocks.people = [](const CensusBlock_Type& block) {
        const auto r = modCensus::GetP1Data({block});
        return r.ready && !r.records.empty() ? static_cast<int>(r.records.front().TotalPop) : 0;
    };
}

propmgr::frmPropManager* FoundPropManager()
{
    return PropManager();
}

FormEntry PropManagerEntry()
{
    return FoundWindow<propmgr::frmPropManager, &FoundPropManager>(&OpenPropManager);
}

const WindowRow kPropagationWindows[] = {
    {"frmPropManager", PropManagerEntry},
};

}  // namespace

void RegisterPropagation()
{
    InstallCensusBlocks();
    RegisterWindows(kPropagationWindows);
}

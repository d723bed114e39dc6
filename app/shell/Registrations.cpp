#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/core/modStartup.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/LocalDb.h"
#include "app/map/frmShapeFiles.h"
#include "app/map/modMapping.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "platform/geodata/ShapeFileSet.h"

void RegisterEverything()
{
    InstallMainWindow();

    // Allocation rules: the separation tables are read at start-up.
    modMinSep::RegisterMinSepStartupStep();

    // Station and job databases.
    RegisterDatabaseStartupSteps();

    // Base-map layers: the map module's constants, the shape-file set and its
    // manager, the degree text the drawing layer shows.
    RegisterStartupStep(kHookMapModule, QStringLiteral("InitializeMapModule"), [] { modMapping::InitializeMapModule(); });
    RegisterStartupStep(kHookClientApp, QStringLiteral("ShapeFileSet"),
                        [] { ShapeFileSet::Instance().SetClientApp(Globals().AppTitle); });
    frmMain::RegisterCommand(QStringLiteral("ManageESRI"), [](const QString&) { ShowShapeFileManager(); });
    DrawHost().ddToDMS = [](double degrees) { return modMapping::fDDtoDMS(degrees); };

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}

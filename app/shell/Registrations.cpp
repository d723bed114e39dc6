#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/allocation/modJobLayers.h"
#include "app/map/CityBoundaries.h"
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

    // Station data: the shipped station databases, selected on a fresh user folder.
    RegisterStartupStep(kHookLocalDatabase, QStringLiteral("ShippedStationDatabases"),
                        [] { UseShippedStationDatabases(); });

    // FM contour engine: class table at start-up, FM job contour groups, old
    // jobs' contours, the runner's contour task.
    RegisterStartupStep(kHookTables, QStringLiteral("InitContour"), [] { InitContour(); });
    SetContourGroupStore(ModeFM, FMContourGroupStore());
    SetOldJobContourUpdate(UpdateOldJobContours);
    RegisterContourProcessingTask();

    // Base-map layers: the map module's constants, the shape-file set and its
    // manager, the chosen city boundaries' reader.
    RegisterStartupStep(kHookMapModule, QStringLiteral("InitializeMapModule"), [] { modMapping::InitializeMapModule(); });
    RegisterStartupStep(kHookClientApp, QStringLiteral("ShapeFileSet"),
                        [] { ShapeFileSet::Instance().SetClientApp(Globals().AppTitle); });
    frmMain::RegisterCommand(QStringLiteral("ManageESRI"), [](const QString&) { ShowShapeFileManager(); });
    modJobLayers::SetPlaceBorderExtractor([](const QString& mpl, const std::vector<std::int32_t>& stCo,
                                             const std::vector<std::int32_t>& place,
                                             std::vector<modJobLayers::LayerPoint>& out) {
        CityBoundaries::ExtractPlaceBorderFromJob(mpl, stCo, place, out);
    });

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}

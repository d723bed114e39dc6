#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/allocation/modWhatIf.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/terrain/AntPatternReport.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/frmHAAT.h"
#include "app/terrain/modPropagation.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "platform/geodata/RasterGrid.h"

#include <array>
#include <memory>
#include <optional>

namespace {

// What-If's average terrain: the silent 8- or 12-radial HAAT on the reader of
// the chosen terrain database.
class WhatIfTerrain : public modWhatIf::TerrainSource {
public:
    std::optional<double> AverageTerrain(double lat, double lon, int radials, int pointsPerRadial,
                                         int terrainDatabase) override
    {
        RasterGrid* reader = modPropagation::ComputationReaderFor(terrainDatabase);
        if (!reader)
            return std::nullopt;
        std::array<HATRadInfo, 12> rads{};
        for (auto& r : rads) {
            r.Valid = -1;
            r.NumPoints = static_cast<std::int16_t>(pointsPerRadial);
        }
        std::int16_t n = static_cast<std::int16_t>(radials);
        const float hat = modPropagation::HAT_N_RadsSilent(lat, lon, *reader, n, rads);
        if (hat == modPropagation::kNoData)
            return std::nullopt;
        return hat;
    }
};

}  // namespace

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

    // Terrain, HAAT, radial profiles and antenna pattern files.
    modWhatIf::SetTerrainSource(std::make_shared<WhatIfTerrain>());
    frmMain::RegisterCommand(QStringLiteral("ChkAntPat"), [](const QString&) {
        modPropagation::ExportFMAntPatCheck(false);
    });
    frmMain::RegisterForm(QStringLiteral("frmHAAT"),
                          FormEntry{[](FormShow) {
                                        frmHAAT dlg;
                                        dlg.ShowModal();
                                    },
                                    [] { return modUtilForm::IsFormLoaded("frmHAAT"); }, [] {},
                                    [] { return modUtilForm::IsFormLoaded("frmHAAT"); }});
    DrawHost().callerTag = [] { return gCallerTag; };
    TerrainUi().jobCentre = []() -> std::optional<std::pair<double, double>> {
        if (DrawHost().mapCentre)
            return DrawHost().mapCentre();
        return std::nullopt;
    };
    TerrainUi().proposedClass = [] { return modStationList::Current().gProposedClass; };

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}

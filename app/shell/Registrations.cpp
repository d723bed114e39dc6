#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/core/modStartup.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"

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

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}

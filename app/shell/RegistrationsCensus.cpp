// The census block: the census set chosen and checked at start-up, the
// population of every polygon and contour through it, the answer to "is
// census data available" for the menus, and a job's state and county outlines
// named by FIPS code.
#include "app/shell/Registrations.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modStartup.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modFIPS.h"
#include "app/jobs/JobHooks.h"
#include "app/shell/modShellHooks.h"

void RegisterCensus()
{
    // After the map module's step of the same hook: the settings and folders
    // are loaded, and nothing has asked for a population yet.
    RegisterStartupStep(kHookMapModule, QStringLiteral("Census"), [] { modCensus::InstallCensus(); });
    ShellHooks().censusAvailable = [] { return gCensusAvailable; };
    SetOutlineHooks(OutlineHooks{[] { modFIPS::ReleaseOutlines(); },
                                 [](const QString& path) { modFIPS::ReadStates(path); },
                                 [](const QString& path) { modFIPS::ReadCounties(path); }});
}

// What the main window registers with the parts below it at start-up (the
// drawing layer's files for the job file code, the job-changed mark), and the
// few answers it asks of subsystems not built yet.
#pragma once

#include "app/jobs/modAMStationFile.h"
#include "app/shell/ShellHookInstall.h"

#include <functional>

struct ShellHookSet {
    // The AM subsystem reads the selected AM station of the open job
    // (InitAMAnt, InitAMFac, InitAMApp); true when all three succeeded.
    std::function<bool(AmFacility_Type&, AmAntSys_Type&, AmTowerArray&, AmAugArray&)> readSelectedAMStation;
    // gCensusAvailable of the census subsystem; none: available.
    std::function<bool()> censusAvailable;
};
ShellHookSet& ShellHooks();



// State of the station and job databases for the running program: which packed
// station database of each service is in use, where its checked work copy
// lies, the versions the checks found, the flags the job check sets, and the
// program's source tag that new jobs carry. One instance per run, reached
// through DbState(); tests put it back with ResetDbState().
//
// Every reader of station data opens the work copy (the *WorkDBPath members),
// never the packed file.
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <string>

struct DbStateValues {
    // Packed station databases in use ("" when none). The FM one lives in the
    // core globals (Globals().gFMDBPath) because start-up sets it.
    QString gTVDBPath;
    QString gAMDBPath;

    // Unpacked, checked work copies ("" when none).
    QString gFMWorkDBPath;
    QString gTVWorkDBPath;
    QString gAMWorkDBPath;
    QString gStructWorkDBPath;   // antenna structure database, opened on first need

    // TV antenna pattern companions, expanded beside the packed .tvd.
    QString gTVAzimuthDBPath;    // <base>.azm; "" until a TV database was opened
    QString gTVElevationDBPath;  // <base>.ele

    // Versions found by the station database checks (0 when none).
    float gFMDBVersion = 0.0f;
    float gTVDBVersion = 0.0f;
    float gAMDBVersion = 0.0f;
    // The FM station database last checked holds tv6x_data.
    bool gFMDBHasTV6x = false;

    // Set by the FM job check when a job is opened.
    bool gJobHasTV6x = false;
    bool gJobHasAntennaData = false;

    // File names last chosen in the TV and AM selection dialogs (kept for the
    // run only; the FM one is the setting gDataFile).
    QString tvDataFile;
    QString amDataFile;

    // The local user database's packed file failed to open at start-up: the
    // shutdown must not copy it over the backup.
    bool localPackedDamaged = false;

    // The running program's source tag (characters 2 to 4: its version code).
    // Empty until first asked; SourceTag() fills it from the program version.
    QString gSourceTag;
};

DbStateValues& DbState();
void ResetDbState();

// Version code of a program version: three upper-case hexadecimal digits of
// major * 100 + minor * 10, padded with "0" ("1.3" -> "082", "1.4" -> "08C").
QString VersionCode(int major, int minor);
// The source tag new jobs carry: "O" + version code + "-Orbalyx " + version.
// Built once from Globals().gProgramVersion (or "1.4" when unset).
QString SourceTag();

// The error trap of the database module: logs the error under
// "modFMdb<where>" without asking the user (the module's message flag is
// never set).
void FMdbTrap(const std::string& where, const std::exception_ptr& error);
void FMdbTrap(const std::string& where, const std::exception& error);

// The silent save of the open job, used after a repair of its job database.
// The job-file code installs it; without one nothing is saved.
void SetSaveJobSilently(std::function<bool()> save);
bool SaveJobSilently();

// Packed station databases. A packed file (.fmd, .tvd, .amd, the local user
// database LocalFMData.fmd, the antenna structure database _structure.rtr, the
// TV pattern companions .azd/.eld) is the zlib stream, level 9, of the whole
// SQLite database file; expanding it gives the file back byte for byte.
//
// StationDbPacker is the plain packer, usable without any window; the
// processing runner only shows its progress. The test* procedures expand a
// packed station database into a fresh work copy, check it, and return the
// work copy's path ("" when the file cannot be made into a usable database).
#pragma once

#include <QString>

#include <functional>
#include <string>

class StationDbPacker {
public:
    using Progress = std::function<void(int percent)>;

    // Whole-file zlib compression at the level (9 for every file the program packs).
    static void Pack(const QString& source, const QString& target, int level = 9, const Progress& progress = {});
    // Expands a packed file. Throws FileError on a missing, truncated or
    // corrupt stream; the target is then left as it was.
    static void Unpack(const QString& source, const QString& target, const Progress& progress = {});
};

// Where the unpack procedures show their status ("Initializing Database" and,
// for FM, the percent texts of the expansion). The processing runner passes
// its status label; without one nothing is shown.
using StatusSink = std::function<void(const QString& text)>;

// The status text an FM expansion shows at a percent ("Initializing Database"
// up to 50, "Linking Database to Program" 51-66, "Resetting Program Access
// Variables" 67-80, "Synchronizing Tables" above).
QString FMUnpackStatus(int percent);

// A fresh, unused file name in the folder: a random base name plus the
// extension (".fdb", ".adb", ".tmp").
QString FreshWorkName(const QString& folder, const QString& extension);

QString testFMD(const QString& packedPath, const StatusSink& status = {});
// Also expands <base>.azd to <base>.azm and <base>.eld to <base>.ele beside
// the packed file and sets gTVAzimuthDBPath / gTVElevationDBPath.
QString testTVD(const QString& packedPath, const StatusSink& status = {});
QString testAMD(const QString& packedPath, const StatusSink& status = {});

// The unpack tasks of the processing runner by name ("UnPackDatabase",
// "UnPackTVDatabase", "UnPackAMDatabase"): marks the program busy while it
// runs and stores the result in the service's work-path global. False for an
// unknown task name.
bool RunUnpackTask(const QString& task, const StatusSink& status = {});

// Expands a packed database (the local user database, the antenna structure
// database) into a fresh ".tmp" work copy in the FM work folder while
// gProcessingTask is "NoOp", and checks it; a copy that fails the check is
// deleted. "" when no packed file is there or the check fails; a work folder
// that cannot be used goes to the error trap under "modFMdb" + trapWhere.
QString ExpandCheckedWorkCopy(const QString& packedPath, bool (*check)(const QString&), const std::string& trapWhere);

// The antenna structure database: expands the packed file into a checked work
// copy in the FM work folder; "" when there is none or it fails the check.
QString OpenStructdb(const QString& packedPath);
// The lazy opener the readers use: the work copy of the newest structure
// database, expanded and checked on first need; "" while there is none.
QString StructWorkDB();

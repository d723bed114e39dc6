// Program-wide state of the running program: mode, folders, settings values held
// in memory, the busy and shutting-down flags and the current job's paths.
// One instance per run, reached through Globals(); tests put it back to its
// start values with ResetGlobals().
#pragma once

#include <QString>

#include <array>
#include <memory>

class SingleInstanceLock;

// Program mode, as the program-wide integer the rest of the program compares.
enum ProgramMode : int { ModeNone = -1, ModeFM = 0, ModeAM = 1, ModeTV = 2 };

// "FM", "AM" or "TV" for a mode (anything other than 1 or 2 counts as FM).
QString ModeName(int mode);

// The GPS window's tracking state, program-wide and read by the map.
struct GpsTrackState {
    int gGPSTrackMode = 0;        // 0 by map centre, 1 by cursor
    bool gGPSCentered = false;    // the last valid poll recentred the map
};
GpsTrackState& GpsTrack();

struct GlobalState {
    // The program's title: every setting of the program is read and written under
    // it, and it heads the program's messages.
    QString AppTitle = QStringLiteral("Orbalyx");
    // "<major>.<minor>.<revision>".
    QString gProgramVersion;

    int gProgramMode = ModeNone;   // -1 until start-up chooses the first mode
    bool gShuttingDown = false;
    bool gBusy = false;            // a long operation runs; commands refuse themselves

    // Folders.
    QString gInstallFolder;   // where the program's shipped data lies (read-only is normal)
    QString DataFolder;       // the program's data folder (the folder table's answer)
    bool gSettingsSaveFailureTold = false;   // the user heard once that settings could not be saved
    QString gUserFolder;      // per-user folder: MRUFile.xml, MRUFolders.xml, FormPosn.xml
    QString gResourceFolder;  // resource files (Common/Folders/ResourceFolder)
    QString gTempFolder;      // private work folder of this run
    QString gFMWorkFolder;    // gTempFolder/_36fmds
    QString gAMWorkFolder;    // gTempFolder/_36amds
    QString gTVWorkFolder;    // gTempFolder/_36tvds
    QString gJobsTempFolder;  // gTempFolder/_35fmjs, root of the job work folders
    QString gJobDIR;          // the user's job folder
    QString DatabaseFolder;   // master station databases
    QString gCacheFolder;     // ends in "qvXCache"
    QString CoverageFolder;
    QString M3Folder;         // conductivity maps M3DATA.BIN, R2DATA.BIN
    QString ShapefileFolder;
    QString gAntPatDIR;

    // Files.
    QString gDataFile;        // file name (no folder) of the default FM master database
    QString gFMDBPath;        // FM master database chosen for unpacking
    QString gLocalDBPath;     // packed local user database LocalFMData.fmd
    QString gLocalWorkDBPath; // its unpacked work copy; empty when none is open
    QString gZipDBPath;       // ZIP-code centroid database ZipCents.mdb
    QString gHelpFile;        // Orbalyx.chm in the resource folder
    QString gLocalAntDataPath;  // LocalAntData.lpf
    QString gLocalAntDescPath;  // LocalAntData.fam
    QString gDbBuilderEXE;      // Files/gDbBuilderEXE

    // Settings values held in memory.
    bool gDBoptLoadOnStartup = false;
    bool gDBoptMRUDef = true;
    bool gDBoptUseLocal = true;
    bool gabby = true;
    QString ReportOwnerLine;
    qint64 gGPStgtColor = 0xFFFFFF;
    QString gUpdateServerURL;   // base address of the database update server; empty: no check
    int gDownloadTimeoutSec = 30;

    // Current job and processing.
    QString gJobFilePath;     // the open (or opening) job file
    QString gJobDBPath;       // the open job's unpacked job database; empty when no job is open
    QString gLastJobFile;     // File1 of the current mode's recent-job list
    QString gProcessingTask;
    QString gCallingForm;

    // Station marks; the hidden mark holds "S" while the splash window is created.
    QString gHiddenMark;      // U+00A4 (Windows-1252 code 164)
    QString gHighlightMark;   // U+00BB (Windows-1252 code 187)

    // Start-up request from the command line.
    QString gCommandLineJob;

    // The single-instance lock, held for the whole run.
    std::shared_ptr<SingleInstanceLock> InstanceLock;
};

GlobalState& Globals();
void ResetGlobals();
// The open job's name as a message quotes it: its file's base name, else its
// database's, with its hidden characters by code and isolated from the words
// around it.
QString ShownJobName();

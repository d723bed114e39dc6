// State of the open job's files (work folder, changed flag, save guard) and the
// hooks through which the job file code reaches what lives above it: the
// in-memory contour groups of each mode, the drawing layer (labels, lines,
// polygon groups), the state and county outlines, the job windows, the map
// window's values and the processing runner's display.
//
// The subsystems that own those parts register their hooks at start-up; until
// one is registered the job file code does without it. Contour and polygon
// group files whose owner has not registered are carried through every save
// unchanged (pass-through), so no member of a job file is ever dropped just
// because the part of the program that reads it is missing.
#pragma once

#include "app/jobs/JobLock.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/Nad83Place.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

struct JobFileState {
    QString gJobWorkFolder;     // the open job's work folder (stays on disk after a close)
    bool gJobChanged = false;   // the open job has unsaved changes
    bool SaveInProgress = false;  // a save, quick save, Save As or refresh is under way
    bool ClosingJob = false;    // CloseJob is asking about / saving changes
    // What the job check repaired in the job being opened ("" when nothing):
    // the open then counts the job as changed and writes no file of its own.
    QString repairedAtOpen;
    // The job file whose lock (JobLock) this program holds, "" when none (the
    // job is open elsewhere too, or the lock could not be written).
    QString lockedJobFile;
    // The job file as this program last read or wrote it; a save finding it
    // otherwise asks before writing over another program's save.
    JobLock::FileStamp diskStamp;
    // The map window's values that a save writes into the job database, by
    // field, as the job file holds them (after the open or the last full
    // save); a close compares them with the values now, so a channel or class
    // picked in any window counts as a change even where that window did not
    // mark one.
    std::optional<std::map<QString, QString>> keptMapValues;
    // The recovery copy the open job was taken from ("" when none): it goes
    // once the job is saved to its own file.
    QString recoveredFrom;
};
JobFileState& JobFiles();
void ResetJobFileState();

// Marks the open job as changed (the editing operations of every subsystem).
void SetJobChanged(bool changed = true);

// The contour groups of one program mode (FM, TV or AM): a collection of named
// groups in order, one of them current with its records in the mode's record
// array.
struct ContourGroupStore {
    // Empties the mode's group collection (a job open starts from nothing).
    std::function<void()> clear;
    // Reads a ".ctr" file into a new group of that name, added to the
    // collection under its name. A file from which no records are read gives
    // an empty group.
    std::function<void(const QString& path, const QString& groupName)> readFile;
    // Adds an empty group of that name.
    std::function<void(const QString& groupName)> addEmptyGroup;
    // Names of the groups, in collection order.
    std::function<QStringList()> groupNames;
    // Writes the group's records as a contour file with the internal header.
    std::function<void(const QString& groupName, const QString& path)> writeGroup;
    // The current group's name ("" when none) and making a group current (its
    // records go to the mode's record array).
    std::function<QString()> currentGroup;
    std::function<void(const QString& groupName)> selectGroup;
    // Erases the current group's record array (job close).
    std::function<void()> eraseCurrentArray;
};
void SetContourGroupStore(int mode, std::optional<ContourGroupStore> store);
const ContourGroupStore* ContourGroups(int mode);

// The drawing layer's files.
struct DrawingFileHooks {
    // Open: release labels, lines, the edit set, the current polygon group,
    // the label boxes, then make new empty line and label-box collections.
    std::function<void()> releaseForOpen;
    std::function<void(const QString& path)> readLabels;     // ".mlf"
    std::function<void(const QString& path)> readLines;      // ".ldf"
    std::function<void(const QString& path)> readPolyGroup;  // ".pgr", becomes the current group
    // After the files: "Group 1" when no group was read, then "Deleted";
    // the current group is the first.
    std::function<void()> finishPolyGroups;
    // Saves; true when the file was written. False, or an exception whose
    // text is the reason, fails the job save as a whole.
    std::function<bool(const QString& path)> writeLabels;
    std::function<bool(const QString& path)> writeLines;
    // Writes every polygon group with polygons (not "Deleted") beside the job
    // database; the paths written, each preceded by one NUL. Throws, with the
    // group and the reason as its text, when a group cannot be written whole;
    // the job save then fails and its job file stays as it was.
    std::function<QString(const QString& jobDbPath)> writePolyGroups;
    // Close: release the polygon groups.
    std::function<void()> releaseForClose;
};
void SetDrawingFileHooks(std::optional<DrawingFileHooks> hooks);
const DrawingFileHooks* DrawingFiles();

// The state and county outlines of the open job (".mst", ".mco").
struct OutlineHooks {
    std::function<void()> release;
    std::function<void(const QString& path)> readStates;
    std::function<void(const QString& path)> readCounties;
};
void SetOutlineHooks(std::optional<OutlineHooks> hooks);
const OutlineHooks* Outlines();

// The job windows and the main window's side of opening and closing a job.
struct JobWindowHooks {
    // Open step 1: unload every window but the main window and the runner.
    std::function<void()> unloadForOpen;
    // Open steps 24 to 26: the job control panel, the mode's station table
    // and the map window with its first load.
    std::function<void(int mode)> loadJobWindows;
    // Close step 4 (AM): hide and release the AM station editor.
    std::function<void()> releaseAmEditor;
    // Close step 5: unload the listed job-side windows that are loaded.
    std::function<void(const QStringList& formNames)> unloadForms;
    // Close step 10: unload the map window.
    std::function<void()> unloadMap;
    // Close step 12: unload every visible window but the main window, the
    // runner and (while it runs) the new-job wizard.
    std::function<void()> unloadVisible;
    // Close step 13: release the station-table instances.
    std::function<void()> releaseStationTables;
    // Close step 9: the coverage lists and the coverage underlay file.
    std::function<void()> releaseCoverage;
    // Close step 14: recompute the command states.
    std::function<void()> myButtons;
    // Close step 15: bring the main window forward.
    std::function<void()> showMain;
};
JobWindowHooks& JobWindows();

// What the job saves store from the map window (frmDispJobMap).
struct JobMapValues {
    float JobFreq = 0;         // AM frequency, kHz
    int JobChan = 0;           // channel
    QString JobClass;
    QString JobIClass;
    Nad83Place site;           // the job's site, from which the offsets run
    GeoPlace centre;           // the map centre (NAD 83, as the map holds it)
};
// The map window's values; nullopt while no map window is loaded (the saves
// then leave the Information row's fields as they are).
void SetJobMapValuesProvider(std::function<std::optional<JobMapValues>()> provider);
std::optional<JobMapValues> CurrentJobMapValues();
// Save As gives the map window the new job database path (JobName).
void SetJobNameReceiver(std::function<void(const QString&)> receiver);
void SetJobMapName(const QString& name);

// The processing runner's display as the job opener writes into it.
class RunnerDisplay {
public:
    virtual ~RunnerDisplay() = default;
    virtual void SetDoing(const QString& text) = 0;     // lDoing
    virtual void SetNumber(const QString& text) = 0;    // lNumber
    virtual void SetProgress(int percent) = 0;          // ProgressBar1, 0..100
    virtual void HideRunner() = 0;
    // Lets pending window events run once.
    virtual void Pump() = 0;
};
// The runner showing now (nullptr when the job code runs outside a runner).
RunnerDisplay* ActiveRunnerDisplay();
void SetActiveRunnerDisplay(RunnerDisplay* display);

// How many processing runner windows are loaded now. The runner window counts
// itself in and out; code below it only reads the count.
int& ProcessingRunnersLoaded();
// Unloads the program's shared runner when it exists and is loaded (a run of
// terrain averages ends its caller's runner). The runner window lives above
// this library: the program sets the unloader; unset, nothing is unloaded.
void SetSharedRunnerUnloader(std::function<void()> unloader);
bool SharedRunnerUnloaderSet();
void UnloadSharedRunner();

// Checks an AM job database (the AM subsystem's validator). Without one, the
// job file code checks that the ten AM job tables are there and shows
// "Invalid or Damaged Jobfile!" otherwise.
void SetAMJobValidator(std::function<bool(const QString& path)> validator);

// Everything back to the start (tests).
void ResetJobHooks();

// frmProcessing: the processing runner, the small modal window "Processing
// Data" that runs one named long operation (a task) and shows its stage, its
// item in hand and a progress bar while it runs.
//
// A caller names the task in Globals().gProcessingTask, sets the runner's
// inputs, shows the runner modally and reads the outputs when the show
// returns. The runner starts the task from a one-shot 100 ms timer armed when
// its window loads, runs the task's body on the user-interface thread (the
// event loop of the modal show stays alive; bodies pump it between steps) and
// unloads its window when the body returns, also when the body throws: the
// error then reaches the error trap ("frmProcessing:GenericSubroutine:").
//
// Task bodies belong to the subsystems that own the work: they register them
// by name with RegisterProcessingTask. Names are compared exactly; a name that
// matches no task runs nothing. The runner's fields outlive its window, so a
// caller reads the outputs after the runner has unloaded itself.
//
// The busy flag: the station database unpack tasks set Globals().gBusy and the
// runner clears it when it ends (its window unloads), not from a percentage.
#pragma once

#include "app/jobs/JobHooks.h"

#include <QDialog>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <atomic>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class frmProcessing;

// How the runner lays itself out and guards a task.
struct ProcessingTaskOptions {
    enum class Layout { Progress, Unpack, Label, Hidden };
    Layout layout = Layout::Progress;
    bool markRan = true;        // a body runs (the main window is not shown again at unload)
    bool pumpFirst = true;      // let window messages run once before the body
    bool setsBusy = false;      // set gBusy for the task; cleared when the runner ends
    bool clearsBusyAfter = false;  // set gBusy for the body, clear it right after
    bool ignoreErrors = false;  // errors of the body are passed over
    bool makeVisible = false;   // display states shown modeless
    bool canCancel = false;     // the Cancel button is shown; the body polls CancelRequested()
};
using ProcessingTaskBody = std::function<void(frmProcessing& runner)>;

// Adds (or replaces) a task; an empty body removes it.
void RegisterProcessingTask(const QString& name, ProcessingTaskBody body, ProcessingTaskOptions options = {});
bool IsProcessingTaskRegistered(const QString& name);
// Back to the built-in tasks only (tests).
void ResetProcessingTasks();

// The cache-cleaning operation run by "CleanCache" (the folder component's);
// none by default.
void SetCacheCleaner(std::function<void()> cleaner);
// Starts the main window's busy timer (the unpack tasks call it).
void SetBusyTimerStarter(std::function<void()> starter);

class frmProcessing : public QDialog, public RunnerDisplay {
    Q_OBJECT
public:
    explicit frmProcessing(QWidget* owner = nullptr);
    ~frmProcessing() override;

    // The program's shared runner, created on first use and kept.
    static frmProcessing& Shared();
    static bool SharedExists();
    // Whether a runner window is loaded now (any runner).
    static bool IsLoaded();

    // Loads the window (hidden), arms the timer, shows it modally and returns
    // when the task is over and the window unloaded.
    int RunModal();
    // The display states "UpdateJob" and "WaitingForCD": shown without waiting.
    void ShowModeless();
    // Unloads the window now (a loaded runner before a new run).
    void Unload();
    bool loaded() const { return loaded_; }

    // The dispatcher, called by the timer.
    void GenericSubroutine();

    // Fields that outlive the window.
    int PctComp() const { return pctComp_; }
    bool TrueFalse = false;
    QVariantList DataList;
    // Task-specific inputs and outputs of the subsystems that own the tasks.
    QVariant Payload;
    bool taskRan() const { return taskRan_; }
    // Cancel was pressed during the run (kept after the unload, cleared when
    // the next run loads the window). A body that sees it stops between two
    // steps and leaves no partial result.
    bool CancelRequested() const { return cancelRequested_.load(); }

    // The compression control's progress event (percent).
    void ZlibTool1_Progress(int percent);

    // RunnerDisplay.
    void SetDoing(const QString& text) override;
    void SetNumber(const QString& text) override;
    void SetProgress(int percent) override;
    void HideRunner() override;
    void Pump() override;

    QLabel* lDoing = nullptr;
    QLabel* lNumber = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* ZlibTool1 = nullptr;   // the compression control's own progress display
    QTimer* Timer1 = nullptr;
    QPushButton* cmdCancel = nullptr;   // shown for tasks that can be cancelled

    // Runs the contour loop of a batch task: for i = 1..count the bar shows
    // i / count x 100 and lNumber "Processing Contours for " + the name before
    // step(i) runs. Stops before a step once Cancel was pressed; false then.
    bool RunContourLoop(int count, const std::function<QString(int)>& nameOf, const std::function<void(int)>& step);
    // The same for units that may run at once on worker threads: unit(u),
    // u = 1..count, runs on all cores (ConcurrentUnits) while this thread
    // shows the share of units ended, names the next unit and lets window
    // events run. No unit starts after Cancel: the units in hand end and the
    // loop returns false.
    // A unit's exception is rethrown once every worker has ended.
    bool RunConcurrentLoop(int count, const std::function<QString(int)>& nameOf, const std::function<void(int)>& unit);

public slots:
    void Timer1_Timer();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    void Layout(ProcessingTaskOptions::Layout layout);

    int pctComp_ = 0;
    bool taskRan_ = false;
    bool loaded_ = false;
    bool busySetHere_ = false;
    bool unloading_ = false;
    std::atomic<bool> cancelRequested_{false};   // read by the workers of RunConcurrentLoop
};

// Runs a task in the shared runner the way the callers do: sets
// gProcessingTask, unloads a loaded runner, shows it modally, then clears
// gProcessingTask and unloads it.
void RunSharedProcessingTask(const QString& task);

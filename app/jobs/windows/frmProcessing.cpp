/*
 * Runs one named task at a time behind a small progress dialog. The task table pairs each name
 * with a body and display options, and Globals().gProcessingTask carries the chosen name. Loading
 * the runner starts a one-shot timer; its tick, delivered by the event loop, looks the name up,
 * runs the body and then ends the run. While a body runs, the dialog is the active RunnerDisplay,
 * so code elsewhere can write to its labels and bar. Load and unload must stay paired, because
 * unloading gives back the busy flag, the loaded count and the main window.
 */
#include "app/jobs/windows/frmProcessing.h"

#include "app/core/windows/modDesktop.h"
#include "app/jobs/ConcurrentUnits.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/ProgramWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modJobFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

namespace {

struct TaskEntry {
    ProcessingTaskBody body;
    ProcessingTaskOptions options;
};

std::map<QString, TaskEntry>& Tasks();

// Empty until SetCacheCleaner is called; the CleanCache task then only shows its label.
std::function<void()> gCacheCleaner;
std::function<void()> gBusyTimerStarter;

// Twips of the window's design, converted at the screen's resolution.
using modUtilForm::PxX;
using modUtilForm::PxY;

// Call this only from a catch block: std::current_exception() is null elsewhere. The number is a
// step marker set by the caller, not a source line.
void Trap(const char* where, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmProcessing:") + where + ":" + std::to_string(line), show,
                          std::current_exception());
}

// With markRan off, taskRan_ stays false, so Form_Unload shows the main window again when the run
// ends.
ProcessingTaskOptions DisplayState(ProcessingTaskOptions::Layout layout, bool visible)
{
    ProcessingTaskOptions o;
    o.layout = layout;
    o.markRan = false;
    o.pumpFirst = visible;
    o.makeVisible = visible;
    return o;
}

void RegisterBuiltIns(std::map<QString, TaskEntry>& t)
{
    t[QStringLiteral("OpenJob")] = {[](frmProcessing&) {
                                        auto& g = Globals();
                                        modJobFile::OpenJobOfMode(g.gJobFilePath, g.gProgramMode);
                                    },
                                    {}};
    // Display states: the caller drives the labels itself.
    t[QStringLiteral("UpdateJob")] = {[](frmProcessing&) {}, DisplayState(ProcessingTaskOptions::Layout::Progress, true)};
    ProcessingTaskOptions cd = DisplayState(ProcessingTaskOptions::Layout::Progress, true);
    cd.ignoreErrors = true;
    t[QStringLiteral("WaitingForCD")] = {[](frmProcessing&) {}, cd};
    t[QStringLiteral("NoOp")] = {[](frmProcessing& r) { r.hide(); },
                                 DisplayState(ProcessingTaskOptions::Layout::Hidden, false)};

    ProcessingTaskOptions unpack;
    unpack.layout = ProcessingTaskOptions::Layout::Unpack;
    unpack.pumpFirst = false;
    // The flag set for this option outlasts the body: GenericSubroutine raises it and Form_Unload
    // lowers it.
    unpack.setsBusy = true;
    for (const char* name : {"UnPackDatabase", "UnPackTVDatabase", "UnPackAMDatabase"}) {
        const QString task = QString::fromLatin1(name);
        // The task name is captured by value because the loop's variable is gone when the body
        // runs. The inner callback holds r by reference, so it is valid only during the body's
        // call.
        t[task] = {[task](frmProcessing& r) {
                       RunUnpackTask(task, [&r, task](const QString& text) {
                           // Only the FM unpack shows its stage texts.
                           if (task == QLatin1String("UnPackDatabase"))
                               r.SetDoing(text);
                       });
                   },
                   unpack};
    }

    ProcessingTaskOptions clean;
    clean.layout = ProcessingTaskOptions::Layout::Label;
    clean.pumpFirst = false;
    t[QStringLiteral("CleanCache")] = {[](frmProcessing& r) {
                                           r.SetDoing(QStringLiteral("Cleaning Cache Files"));
                                           r.repaint();
                                           if (gCacheCleaner)
                                               gCacheCleaner();
                                       },
                                       clean};
}

std::map<QString, TaskEntry>& Tasks()
{
    // Built on first use, so a registration made during static start-up still finds the built-ins.
    // The table is filled through the local t; calling Tasks() in here would re-enter its own
    // initialisation.
    static std::map<QString, TaskEntry> tasks = [] {
        std::map<QString, TaskEntry> t;
        RegisterBuiltIns(t);
        return t;
    }();
    return tasks;
}

// The progress of contour i of count, named, as both contour loops show it.
void ShowContourStep(frmProcessing& w, int i, int count, const QString& name)
{
    // The division is done in float, since whole numbers would give 0 until the last step. Step 1
    // of 3 gives 33 and step 2 gives 66, as the cast drops the fraction. The count must not be 0.
    w.SetProgress(static_cast<int>(static_cast<float>(i) / static_cast<float>(count) * 100.0f));
    w.SetNumber(QStringLiteral("Processing Contours for ") + name);
}

}  // namespace

// An empty body removes the name. A name already in the table is replaced, built-ins included.
void RegisterProcessingTask(const QString& name, ProcessingTaskBody body, ProcessingTaskOptions options)
{
    if (!body)
        Tasks().erase(name);
    else
        Tasks()[name] = {std::move(body), options};
}

bool IsProcessingTaskRegistered(const QString& name) { return Tasks().count(name) != 0; }

// Drops added tasks, restores replaced or removed built-ins, and clears both hooks, which must
// then be set again.
void ResetProcessingTasks()
{
    Tasks().clear();
    RegisterBuiltIns(Tasks());
    gCacheCleaner = nullptr;
    gBusyTimerStarter = nullptr;
}

void SetCacheCleaner(std::function<void()> cleaner) { gCacheCleaner = std::move(cleaner); }
void SetBusyTimerStarter(std::function<void()> starter) { gBusyTimerStarter = std::move(starter); }

frmProcessing::frmProcessing(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmProcessing"));
    setWindowTitle(QStringLiteral("Processing Data"));
    // Fixed dialog border, no control box: only a task that polls for it can
    // be cancelled, with the Cancel button it shows.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(PxX(4680), PxY(1560));
    lDoing = new QLabel(this);
    lDoing->setObjectName(QStringLiteral("lDoing"));
    lDoing->setGeometry(PxX(360), PxY(120), PxX(1935), PxY(615));
    lDoing->setWordWrap(true);
    lNumber = new QLabel(this);
    lNumber->setObjectName(QStringLiteral("lNumber"));
    lNumber->setGeometry(PxX(2520), PxY(120), PxX(1815), PxY(615));
    lNumber->setWordWrap(true);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ZlibTool1 = new QLabel(this);
    ZlibTool1->setObjectName(QStringLiteral("ZlibTool1"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(PxX(3360), PxY(780), PxX(1080), PxY(375));
    cmdCancel->setVisible(false);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProcessing::cmdCancel_Click);
    Timer1 = new QTimer(this);
    // One tick for each start, so a load runs its task once.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frmProcessing::Timer1_Timer);
    // Needs both the bar and ZlibTool1 to exist, as it places the two of them.
    Layout(ProcessingTaskOptions::Layout::Progress);
    // Loaded only from Form_Load to Form_Unload; the object stays between runs.
    modUtilForm::SetFormUnloaded(this, true);
}

// A runner destroyed while still loaded must lower the shared count, or IsLoaded() would stay
// true, and must not leave the active display pointing at a dead object.
frmProcessing::~frmProcessing()
{
    if (loaded_)
        --ProcessingRunnersLoaded();
    if (ActiveRunnerDisplay() == this)
        SetActiveRunnerDisplay(nullptr);
}

frmProcessing& frmProcessing::Shared()
{
    // No parent: the runner outlives any one main window.
    return ProgramWindow<frmProcessing>();
}

bool frmProcessing::SharedExists() { return !ProgramWindowSlot<frmProcessing>().isNull(); }
// Counts every loaded runner, not just the shared one.
bool frmProcessing::IsLoaded() { return ProcessingRunnersLoaded() > 0; }

void frmProcessing::Layout(ProcessingTaskOptions::Layout layout)
{
    const QRect strip(PxX(240), PxY(1200), PxX(4200), PxY(260));
    // The negative x is also the mark that the last two lines test to decide which control is
    // hidden.
    const QRect outOfView(-PxX(10000), strip.y(), strip.width(), strip.height());
    switch (layout) {
    case ProcessingTaskOptions::Layout::Progress:
        ProgressBar1->setGeometry(strip);
        ZlibTool1->setGeometry(outOfView);
        break;
    case ProcessingTaskOptions::Layout::Unpack:
        ZlibTool1->setGeometry(strip);
        ProgressBar1->setGeometry(outOfView);
        break;
    case ProcessingTaskOptions::Layout::Label:
    case ProcessingTaskOptions::Layout::Hidden:
        ProgressBar1->setGeometry(outOfView);
        ZlibTool1->setGeometry(outOfView);
        lDoing->setVisible(true);
        break;
    }
    // The one out of view is hidden as well: a control left shown beyond
    // the window's edge would still take the focus and be read out.
    ProgressBar1->setHidden(ProgressBar1->x() < 0);
    ZlibTool1->setHidden(ZlibTool1->x() < 0);
}

// Resets what belongs to a single run: the cancel flag and button, and taskRan_. The loaded_ test
// keeps a repeated load from raising the count twice.
void frmProcessing::Form_Load()
{
    int line = 1;
    try {
        modUtilForm::RestoreFormPosn(this, "frmProcessing", false);
        line = 3;
        taskRan_ = false;
        unloading_ = false;
        cancelRequested_ = false;
        cmdCancel->setVisible(false);
        cmdCancel->setEnabled(true);
        hide();
        line = 4;
        if (!loaded_) {
            loaded_ = true;
            ++ProcessingRunnersLoaded();
            modUtilForm::UpdateFormList("frmProcessing", "load");
            modUtilForm::SetFormUnloaded(this, false);
        }
        line = 5;
        // The task cannot start here; it waits for an event loop, which RunModal supplies through
        // exec().
        Timer1->start(100);
        line = 6;
        SetTopMostForm(this, true);
    } catch (...) {
        Trap("Form_Load", line);
    }
}

// May be called several times for one run, as by Unload and then RunModal after exec() returns.
// The first call does the work, later ones return at once, and unloading_ stops a call made from
// within it.
void frmProcessing::Form_Unload()
{
    if (!loaded_ || unloading_)
        return;
    unloading_ = true;
    int line = 1;
    try {
        Timer1->stop();
        SetTopMostForm(this, false);
        line = 2;
        modUtilForm::SaveFormPosn(this, "frmProcessing", true);
    } catch (...) {
        Trap("Form_Unload", line);
    }
    // Reached even when saving the position failed, so the count and flags are still restored.
    loaded_ = false;
    --ProcessingRunnersLoaded();
    modUtilForm::UpdateFormList("frmProcessing", "unload");
    modUtilForm::SetFormUnloaded(this, true);
    // Only a flag this runner raised is lowered; one that was already up belongs to someone else.
    if (busySetHere_) {
        // The runner has ended: the unpack task's busy flag is released here.
        Globals().gBusy = false;
        busySetHere_ = false;
    }
    if (ActiveRunnerDisplay() == this)
        SetActiveRunnerDisplay(nullptr);
    if (QWidget* main = modUtilForm::MainWindow()) {
        main->setEnabled(true);
        // A task that marked itself as run decides for itself whether the main window shows;
        // otherwise it is brought back here.
        if (!taskRan_) {
            try {
                main->show();
            } catch (...) {
            }
        }
    }
    hide();
    unloading_ = false;
}

void frmProcessing::Unload()
{
    if (isModal() && isVisible())
        done(0);
    Form_Unload();
}

// Blocks until the task has ended. A run still loaded is unloaded first, so the new one starts
// with fresh flags and its own timer tick.
int frmProcessing::RunModal()
{
    if (loaded_)
        Unload();
    Form_Load();
    setModal(true);
    const int r = exec();
    Form_Unload();
    return r;
}

// On a runner already loaded this only shows the window; the timer is not started again.
void frmProcessing::ShowModeless()
{
    if (!loaded_)
        Form_Load();
    setModal(false);
    show();
}

// A modal dialog still in view is ended with done(0), which lets exec() return and RunModal
// unload. A body that hid the dialog, as NoOp does, or a modeless run is unloaded directly.
void frmProcessing::Timer1_Timer()
{
    int line = 1;
    try {
        Timer1->stop();
        line = 2;
        GenericSubroutine();
        line = 3;
        // Override cursors are stacked, so each one a body left behind is popped until none
        // remains.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } catch (...) {
        Trap("Timer1_Timer", line);
    }
    // The body's end (or its failure) always ends the run.
    if (isModal() && isVisible())
        done(0);
    else
        Form_Unload();
}

void frmProcessing::GenericSubroutine()
{
    auto& g = Globals();
    const QString task = g.gProcessingTask;
    const auto it = Tasks().find(task);
    // An unknown or empty name changes nothing; the timer handler then simply ends the run.
    if (it == Tasks().end())
        return;
    const TaskEntry entry = it->second;  // a body may register tasks itself
    const ProcessingTaskOptions& o = entry.options;
    // Kept so that a task run inside another hands the display back to the outer one.
    RunnerDisplay* previous = ActiveRunnerDisplay();
    SetActiveRunnerDisplay(this);
    try {
        if (o.markRan)
            taskRan_ = true;
        Layout(o.layout);
        cmdCancel->setVisible(o.canCancel);
        if (o.makeVisible)
            show();
        // Draws at once, because a body that does not return to the event loop would leave the
        // window unpainted.
        repaint();
        if (o.setsBusy) {
            if (!g.gBusy) {
                g.gBusy = true;
                busySetHere_ = true;
            }
            if (gBusyTimerStarter)
                gBusyTimerStarter();
        }
        if (o.pumpFirst)
            Pump();
        // This flag lasts only for the body and is lowered on success and on failure. If the flag
        // was already up, including through setsBusy above, it is left alone.
        bool setBusyForBody = false;
        if (o.clearsBusyAfter && !g.gBusy) {
            g.gBusy = true;
            setBusyForBody = true;
        }
        try {
            entry.body(*this);
        } catch (...) {
            if (o.clearsBusyAfter && setBusyForBody)
                g.gBusy = false;
            // With ignoreErrors the exception ends here and the task counts as finished, so its
            // name is cleared below.
            if (!o.ignoreErrors)
                throw;
        }
        if (o.clearsBusyAfter && setBusyForBody)
            g.gBusy = false;
        g.gProcessingTask.clear();
    } catch (...) {
        // gProcessingTask keeps the task name until the caller clears it.
        Trap("GenericSubroutine", 1);
    }
    // If this runner was already the active display, none is left active.
    SetActiveRunnerDisplay(previous == this ? nullptr : previous);
}

// Steps are numbered from 1 to count. Cancel is looked at between steps, so a step under way
// finishes, and a cancel during the last one still returns false. The loop pumps no events itself:
// a click arrives only when a step lets events through. A count of 0 returns true unless already
// cancelled.
bool frmProcessing::RunContourLoop(int count, const std::function<QString(int)>& nameOf,
                                   const std::function<void(int)>& step)
{
    for (int i = 1; i <= count; ++i) {
        if (cancelRequested_)
            return false;
        ShowContourStep(*this, i, count, nameOf(i));
        step(i);
    }
    return !cancelRequested_;
}

// Hands the units to RunUnitsConcurrently, whose numbers start at 0, and adds 1 for the caller's
// numbering. Units must not depend on each other's order.
bool frmProcessing::RunConcurrentLoop(int count, const std::function<QString(int)>& nameOf,
                                      const std::function<void(int)>& unit)
{
    if (cancelRequested_)
        return false;
    int shown = -1;
    const bool all = RunUnitsConcurrently(
        count,
        [this, &unit](int u) {
            // A unit that starts after the cancel does no work, yet one already running is not
            // interrupted.
            if (!cancelRequested_.load())
                unit(u + 1);
        },
        [&](int done) {
            // Redraws only when the finished count changes. With 2 of 5 done it shows 40 percent
            // and the name of unit 3; at 5 of 5 the min keeps the name at unit 5 instead of asking
            // for a sixth.
            if (done != shown && count > 0) {
                shown = done;
                ShowContourStep(*this, done, count, nameOf(std::min(done + 1, count)));
            }
            Pump();
            return !cancelRequested_;
        });
    return all && !cancelRequested_;
}

// Only raises the flag; the loops, or a body that polls it, do the stopping. The button stays
// disabled until the next Form_Load.
void frmProcessing::cmdCancel_Click()
{
    if (cancelRequested_)
        return;
    cancelRequested_ = true;
    cmdCancel->setEnabled(false);
    SetDoing(QStringLiteral("Cancelling..."));
}

void frmProcessing::ZlibTool1_Progress(int percent)
{
    pctComp_ = percent;
    // The FM text changes only above 50 percent; at 50 itself the label stays as it was.
    if (Globals().gProcessingTask == QLatin1String("UnPackDatabase") && percent > 50)
        SetDoing(FMUnpackStatus(percent));
}

void frmProcessing::SetDoing(const QString& text) { lDoing->setText(text); }
void frmProcessing::SetNumber(const QString& text) { lNumber->setText(text); }
void frmProcessing::SetProgress(int percent) { ProgressBar1->setValue(std::clamp(percent, 0, 100)); }
void frmProcessing::HideRunner() { hide(); }
void frmProcessing::Pump() { QCoreApplication::processEvents(); }

void frmProcessing::closeEvent(QCloseEvent* event)
{
    // No control box: only the end of the task closes the runner.
    if (Timer1->isActive() || loaded_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void frmProcessing::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        return;  // Escape would reject the dialog
    QDialog::keyPressEvent(event);
}

// The name must be set before RunModal, as the timer tick reads it from the globals.
void RunSharedProcessingTask(const QString& task)
{
    auto& g = Globals();
    g.gProcessingTask = task;
    frmProcessing& r = frmProcessing::Shared();
    if (r.loaded())
        r.Unload();
    r.RunModal();
    // A body that failed, or a name not in the table, leaves the name set, so it is cleared here
    // for both.
    g.gProcessingTask.clear();
    r.Unload();
}

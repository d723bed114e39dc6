// The processing runner: named tasks, progress, outputs read after the runner
// has closed, the error trap on a throwing task, and the busy flag.
#include "tests/app/jobs/JobFileFixture.h"

#include "app/core/windows/modUtilForm.h"
#include "app/jobs/ConcurrentUnits.h"
#include "app/jobs/windows/frmProcessing.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

// Tasks are registered under a name in a registry that outlives a single test, and the lambdas
// registered here capture locals of the test body by reference. The registry is therefore reset on
// both sides of every test, so that no later run can call a lambda whose locals are gone.
class RunnerTest : public JobFileTest {
protected:
    void SetUp() override
    {
        JobFileTest::SetUp();
        ResetProcessingTasks();
    }
    void TearDown() override
    {
        // Dropped before the base class takes its own state down: by now the test body has
        // returned and the registered lambdas refer to dead locals.
        ResetProcessingTasks();
        JobFileTest::TearDown();
    }
    QString Log() const
    {
        // The file is read anew on every call, so a check sees what has been logged up to that
        // moment.
        return QString::fromUtf8(FileTools::ReadFile(QString::fromStdString(modErrorTrap::ErrorLogPath().string())));
    }
};

TEST_F(RunnerTest, TaskShowsProgressAndItsResultsAreReadAfterTheRunnerClosed)
{
    std::vector<int> seen;
    bool visibleDuringTask = false;
    // The task stores what it sees in locals and leaves its result on the runner; the checks
    // follow RunModal, where a failure is reported outside the runner's error trap.
    RegisterProcessingTask("Square", [&](frmProcessing& r) {
        visibleDuringTask = r.isVisible() && r.isModal();
        r.SetDoing("Squaring");
        for (int p : {10, 60, 100}) {
            r.SetProgress(p);
            // Read straight after SetProgress and before Pump, so the bar must take the new value
            // at once and not wait for events to be handled.
            seen.push_back(r.ProgressBar1->value());
            r.Pump();
        }
        // The input travels as the first entry of DataList and the result goes back in Payload: 7
        // in, 49 out.
        const int n = r.DataList.value(0).toInt();
        r.Payload = n * n;
        r.TrueFalse = true;
    });
    // RunModal takes no argument; the task to run is the one this global names when it is called.
    Globals().gProcessingTask = "Square";
    frmProcessing runner;
    runner.DataList = {7};
    runner.RunModal();
    EXPECT_TRUE(visibleDuringTask);
    EXPECT_EQ(seen, (std::vector<int>{10, 60, 100}));
    // Closing ends the window but not the object, which lives on this stack frame. That is why
    // Payload, TrueFalse and the label text can still be read below.
    EXPECT_FALSE(runner.loaded());
    EXPECT_FALSE(runner.isVisible());
    EXPECT_FALSE(frmProcessing::IsLoaded());
    EXPECT_EQ(runner.Payload.toInt(), 49);
    EXPECT_TRUE(runner.TrueFalse);
    EXPECT_EQ(runner.lDoing->text(), "Squaring");
    // A task that returns normally has its name cleared from the global; one that throws leaves
    // it, as the "Boom" test shows.
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());
    EXPECT_TRUE(runner.taskRan());
}

TEST_F(RunnerTest, UnknownOrMiscasedTaskRunsNothing)
{
    int runs = 0;
    RegisterProcessingTask("Count", [&](frmProcessing&) { ++runs; });
    // Names match by exact case, so "count" and "COUNT" miss the registered "Count", just as the
    // empty and the unknown name do. The run must still end with the runner unloaded.
    for (const char* name : {"", "count", "COUNT", "NoSuchTask"}) {
        Globals().gProcessingTask = name;
        frmProcessing runner;
        runner.RunModal();
        EXPECT_FALSE(runner.taskRan()) << name;
        EXPECT_FALSE(runner.loaded());
    }
    EXPECT_EQ(runs, 0);
    // This test registered nothing but "Count", so "OpenJob" is a task that is still there after
    // ResetProcessingTasks.
    EXPECT_TRUE(IsProcessingTaskRegistered("OpenJob"));
    EXPECT_FALSE(IsProcessingTaskRegistered("openjob"));
}

TEST_F(RunnerTest, ThrowingTaskReachesTheErrorTrapAndTheRunnerStillCloses)
{
    int done = 0;
    RegisterProcessingTask("Boom", [&](frmProcessing&) {
        // Counted before the throw, so a value of 1 shows both that the task was entered and that
        // it was not tried a second time.
        ++done;
        throw std::runtime_error("contour count larger than the records");
    });
    Globals().gProcessingTask = "Boom";
    frmProcessing runner;
    // The exception must not come out of RunModal; if it did, the test would fail here and none of
    // the checks below would run.
    runner.RunModal();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(runner.loaded());
    EXPECT_EQ(Globals().gProcessingTask, "Boom");   // kept until the caller clears it
    EXPECT_TRUE(Log().contains("frmProcessing:GenericSubroutine:")) << Log().toStdString();
    EXPECT_TRUE(Log().contains("contour count larger"));
    // ASSERT and not EXPECT, because back() on an empty list is undefined.
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_TRUE(msg->asked().back().text.contains("Attempt to Continue?"));
}

TEST_F(RunnerTest, BusyFlagIsClearedWhenTheRunnerEnds)
{
    bool busyDuring = false;
    int timerStarts = 0;
    // The starter is replaced by a counter, so the test can tell how often a run asks for the busy
    // timer.
    SetBusyTimerStarter([&] { ++timerStarts; });
    ProcessingTaskOptions o;
    o.layout = ProcessingTaskOptions::Layout::Unpack;
    o.setsBusy = true;
    RegisterProcessingTask("Unpacking", [&](frmProcessing& r) {
        // Sampled inside the task, since the flag is already down again when RunModal returns.
        busyDuring = Globals().gBusy;
        r.ZlibTool1_Progress(42);   // the percentage does not release the flag
    }, o);
    Globals().gProcessingTask = "Unpacking";
    frmProcessing runner;
    runner.RunModal();
    EXPECT_TRUE(busyDuring);
    EXPECT_EQ(timerStarts, 1);
    EXPECT_FALSE(Globals().gBusy);
    EXPECT_EQ(runner.PctComp(), 42);   // kept after the unload

    // A flag that was set before the run is not the runner's to clear.
    Globals().gBusy = true;
    // The name has to be set again because the first run cleared it. The same runner object is
    // used a second time, now with gBusy already up, and must leave it up.
    Globals().gProcessingTask = "Unpacking";
    runner.RunModal();
    EXPECT_TRUE(Globals().gBusy);
}

TEST_F(RunnerTest, ContourBatchShowsTheShareOfRecordsBegun)
{
    std::vector<std::pair<int, QString>> seen;
    RegisterProcessingTask("Batch", [&](frmProcessing& r) {
        // Four names, so the count given in DataList may be at most 4. The loop numbers its
        // records from 1, hence the i - 1 below.
        const QStringList ids{"KAAA", "KBBB", "KCCC", "KDDD"};
        r.RunContourLoop(r.DataList.value(0).toInt(), [&](int i) { return ids[i - 1]; },
                         [&](int) { seen.emplace_back(r.ProgressBar1->value(), r.lNumber->text()); });
    });
    // One registration serves both runs, and its lambda writes to the same vector, so seen is
    // emptied before each. With a count of 0 the step is never called and the label and bar stay
    // untouched.
    for (int n : {4, 0}) {
        seen.clear();
        Globals().gProcessingTask = "Batch";
        frmProcessing runner;
        runner.DataList = {n};
        runner.RunModal();
        if (n == 0) {
            EXPECT_TRUE(seen.empty());
            EXPECT_TRUE(runner.lNumber->text().isEmpty());
            EXPECT_EQ(runner.ProgressBar1->value(), 0);
        } else {
            ASSERT_EQ(seen.size(), 4u);
            // The share is set when a record begins and not when it is done: the first of 4
            // already shows 1/4 = 25, and the last shows 100 while it is still being worked on.
            EXPECT_EQ(seen[0], std::make_pair(25, QString("Processing Contours for KAAA")));
            EXPECT_EQ(seen[3].first, 100);
        }
    }
}

TEST_F(RunnerTest, FMUnpackProgressGivesStageTextsAndOtherTasksDoNot)
{
    frmProcessing runner;
    runner.lDoing->setText("start");
    Globals().gProcessingTask = "UnPackDatabase";
    // Each limit is tested on both sides: the text changes above 50, above 66 and above 80. At 50
    // the label still holds the "start" set by the test.
    const std::pair<int, const char*> fm[] = {{50, "start"},
                                             {51, "Linking Database to Program"},
                                             {66, "Linking Database to Program"},
                                             {67, "Resetting Program Access Variables"},
                                             {80, "Resetting Program Access Variables"},
                                             {81, "Synchronizing Tables"}};
    for (const auto& [p, text] : fm) {
        // Called directly, without a run. The handler picks its texts by the task name in the
        // global, so setting that name is enough.
        runner.ZlibTool1_Progress(p);
        EXPECT_EQ(runner.lDoing->text(), text) << p;
        EXPECT_EQ(runner.PctComp(), p);
    }
    Globals().gProcessingTask = "UnPackTVDatabase";
    runner.lDoing->setText("tv");
    // For the FM task 90 would give the last stage text; under this name the percentage is stored
    // and the label is left alone.
    runner.ZlibTool1_Progress(90);
    EXPECT_EQ(runner.lDoing->text(), "tv");
    EXPECT_EQ(runner.PctComp(), 90);
}

TEST_F(RunnerTest, OpenJobTaskOpensTheJobAndHidesTheRunnerBeforeTheWindows)
{
    // Starts as false, so the test also fails if the windows hook is never called.
    bool runnerHiddenAtWindows = false;
    JobWindows().loadJobWindows = [&](int) {
        runnerHiddenAtWindows = !frmProcessing::Shared().isVisible();
    };
    Globals().gJobFilePath = MakeFMJobFile("Kilo");
    // Runs on the shared runner, the one the hook looks at through Shared(), and takes the task
    // name as an argument, so the global is not set here.
    RunSharedProcessingTask("OpenJob");
    EXPECT_TRUE(runnerHiddenAtWindows);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Kilo.tdb"));
    EXPECT_FALSE(frmProcessing::IsLoaded());
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());
}

TEST_F(RunnerTest, CancelStopsABatchBetweenItsSteps)
{
    // Cancel is offered only to tasks that poll for it; pressed during step 2
    // of a serial batch, step 3 never runs; pressed while units run on the
    // worker threads, no unit starts after it and the loop says so.
    struct Case {
        const char* what;
        bool concurrent;
    };
    for (const Case c : {Case{"steps", false}, Case{"units", true}}) {
        // Atomic because the units of the concurrent case run on worker threads while the window's
        // thread sets pressed.
        std::atomic<int> ran{0};
        std::atomic<bool> pressed{false};
        // Both start at the opposite of what is expected, so the task itself has to change them.
        bool offered = false, finished = true;
        ProcessingTaskOptions options;
        options.canCancel = true;
        // Registered again on each pass, since the lambda refers to that pass's own locals. The
        // later registration is the one that must run.
        RegisterProcessingTask(
            "Cancellable",
            [&](frmProcessing& r) {
                offered = r.cmdCancel->isVisible();
                auto name = [](int i) { return QString::number(i); };
                if (!c.concurrent) {
                    // Step 2 counts itself and then presses Cancel. The loop looks at the request
                    // before step 3, so ran ends at 2 and the loop returns false.
                    finished = r.RunContourLoop(3, name, [&](int i) {
                        ++ran;
                        if (i == 2)
                            r.cmdCancel->click();
                    });
                    return;
                }
                // The press arrives through the window's events, which the
                // loop lets run while the units wait for it.
                QTimer::singleShot(0, &r, [&r, &pressed] {
                    // The click comes before pressed is set. The other way round, a released unit
                    // could finish and a new one start before the request was made.
                    r.cmdCancel->click();
                    pressed = true;
                });
                finished = r.RunConcurrentLoop(400, name, [&](int) {
                    // Every unit waits for the press, so a worker can hold just one until then. If
                    // the loop did not let the window's events run, the press would never come and
                    // the test would hang.
                    while (!pressed.load())
                        std::this_thread::yield();
                    ++ran;
                });
            },
            options);
        Globals().gProcessingTask = "Cancellable";
        frmProcessing runner;
        runner.RunModal();
        EXPECT_TRUE(offered) << c.what;
        EXPECT_FALSE(finished) << c.what;
        EXPECT_TRUE(runner.CancelRequested()) << c.what;
        // An upper limit and not an exact count: the units already started may finish, one per
        // worker at most, and fewer may have started when the press came.
        if (c.concurrent)
            EXPECT_LE(ran.load(), ConcurrentWorkerCount(400)) << c.what << ": only the units in hand";
        else
            EXPECT_EQ(ran.load(), 2) << c.what;
    }
    // A task that does not poll shows no Cancel, and a new run starts uncancelled.
    bool offered = true;
    // Registered without options, so Cancel is not offered. The flag starts as true and must be
    // turned to false by the task.
    RegisterProcessingTask("Plain", [&](frmProcessing& r) { offered = r.cmdCancel->isVisible(); });
    Globals().gProcessingTask = "Plain";
    frmProcessing runner;
    runner.RunModal();
    EXPECT_FALSE(offered);
    EXPECT_FALSE(runner.CancelRequested());
}

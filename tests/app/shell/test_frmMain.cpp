// The first main window, in-process, and the program as a whole, started as a
// separate process with private folders.
#include "app/core/AppFolders.h"
#include "tests/testmain/SystemWords.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/allocation/modWhatIf.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/Registrations.h"
#include "app/shell/SessionEnd.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "app/shell/frmMain.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/EndingSignals.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TempMark.h"
#include "platform/tools/XmlStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/FMJobFile.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/testmain/EndingSignals.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/KilledWriter.h"
#include "tests/testmain/SmallDisk.h"

#include <QAction>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

class frmMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        for (const char* d : {"install", "user", "work", "config"})
            r.mkpath(d);
        user = r.filePath("user");
        work = r.filePath("work");
        store = std::make_unique<SettingsStore>(r.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        AppFolders::SetResourceFolderOverride(r.filePath("install").toStdString());
        AppFolders::SetUserFolderOverride(user.toStdString());
        AppFolders::SetTempWorkFolderOverride(work.toStdString());
        boxes = std::make_shared<ScriptedMsgBoxService>();
        previous = SetMsgBoxService(boxes);
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        ResetGlobals();
        ResetStartupForTesting();
        ResetJobFileState();
        ClearMRU();
        frmMain::ClearCommands();
        InstallMainWindow();
        existing = r.filePath("here.fmj");
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        XmlStore s;
        s.SetValue("FM/File1", existing);
        s.SetValue("FM/File2", r.filePath("gone.fmj"));
        s.SetValue("AM/File1", r.filePath("night.amj"));
        s.Save(QDir(user).filePath("MRUFile.xml"));
    }
    void TearDown() override
    {
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainWindowFactory({});
        frmMain::ClearCommands();
        ResetStartupForTesting();
        ResetGlobals();
        ClearMRU();
        SetSettingsStoreForTesting(nullptr);
        AppFolders::ResetOverrides();
        SetMsgBoxService(previous);
        modErrorTrap::ResetForTests();
    }

    QTemporaryDir root;
    QString user, work, existing;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<MsgBoxService> previous;
};

TEST_F(frmMainTest, FileMenuShowsTheModesRecentJobs)
{
    ASSERT_FALSE(Main({}).has_value());
    frmMain* w = MainForm();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->mruItem(1)->text(), "&1 " + existing);
    EXPECT_TRUE(w->mruItem(2)->isVisible());
    EXPECT_FALSE(w->mruItem(3)->isVisible());
    // The button shows the mode's picture; its text is the tooltip's words.
    EXPECT_FALSE(w->pgmModeButton()->icon().isNull());
    EXPECT_EQ(w->pgmModeButton()->text(), "FM Mode");
    EXPECT_EQ(w->pgmModeButton()->toolTip(), "FM Mode");
}

TEST_F(frmMainTest, RecentJobOpensThroughTheDispatcherOrReportsItGone)
{
    QStringList opened;
    frmMain::ReplaceCommandForTests("OpenJob", [&](const QString& p) { opened << p; });
    ASSERT_FALSE(Main({}).has_value());
    frmMain* w = MainForm();
    const QStringList before = MRUList();

    // Its file gone, then a folder and a named pipe in its place: the box
    // names the file and what is there now, and nothing is opened (a pipe
    // would hold the open until something wrote to it).
    const QString gone = QDir(root.path()).filePath("gone.fmj");
    const struct {
        const char* what;
        std::function<void()> make;
        QString said;
    } cases[] = {
        {"gone", [] {}, "That file no longer exists. If the job was moved or renamed, open it where it is now"},
        {"a folder", [&] { ASSERT_TRUE(QDir().mkdir(gone)); }, "This is now a folder, not a job file, so nothing is opened."},
        {"a pipe",
         [&] {
             ASSERT_TRUE(QDir().rmdir(gone));
             ASSERT_EQ(::mkfifo(QFile::encodeName(gone).constData(), 0600), 0);
         },
         "This is now a named pipe (FIFO), not a job file, so nothing is opened."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boxes->Clear();
        c.make();
        w->mruItem(2)->trigger();
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_TRUE(boxes->asked()[0].text.startsWith(gone + "\r\n" + c.said)) << boxes->asked()[0].text.toStdString();
        EXPECT_EQ(MRUList(), before);
        EXPECT_TRUE(opened.isEmpty());
    }

    w->mruItem(1)->trigger();
    EXPECT_EQ(opened, QStringList{existing});

    Globals().gBusy = true;   // commands refuse themselves while busy
    w->mruItem(1)->trigger();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(frmMainTest, ModeButtonCyclesWithNoJobOpen)
{
    ASSERT_FALSE(Main({}).has_value());
    frmMain* w = MainForm();
    w->pgmModeButton()->trigger();
    EXPECT_EQ(Globals().gProgramMode, ModeAM);
    EXPECT_EQ(w->pgmModeButton()->text(), "AM Mode");
    EXPECT_EQ(w->mruItem(1)->data().toString(), QDir(root.path()).filePath("night.amj"));
    w->pgmModeButton()->trigger();
    EXPECT_EQ(w->pgmModeButton()->toolTip(), "TV Mode");
    EXPECT_FALSE(w->mruItem(1)->isVisible());

    Globals().gJobDBPath = "/tmp/job.tdb";
    w->My_Buttons();
    EXPECT_FALSE(w->pgmModeButton()->isEnabled());
    w->RunItem("PgmMode");
    EXPECT_EQ(Globals().gProgramMode, ModeTV);
}

TEST_F(frmMainTest, ExitWaitsForTheJobToClose)
{
    ASSERT_FALSE(Main({}).has_value());
    // An open job with unsaved changes: the close asks, and Cancel keeps it.
    const QString db = QDir(work).filePath("_35fmjs/job/job.tdb");
    QDir().mkpath(QFileInfo(db).absolutePath());
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    Globals().gJobDBPath = db;
    JobFiles().gJobChanged = true;
    boxes->QueueAnswer(vbCancel);
    MainForm()->mnuFileExit_Click();
    ASSERT_FALSE(boxes->asked().empty());
    EXPECT_EQ(boxes->asked().back().text, "Save changes to job?");
    EXPECT_FALSE(Globals().gShuttingDown);
    EXPECT_TRUE(QDir(work).exists());
    EXPECT_EQ(Globals().gJobDBPath, db);
    boxes->QueueAnswer(vbNo);   // drop the changes
    MainForm()->mnuFileExit_Click();
    EXPECT_TRUE(Globals().gShuttingDown);
    EXPECT_FALSE(QDir(work).exists());
}

TEST_F(frmMainTest, ExitShutsDownAndRemovesTheWorkFolder)
{
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_TRUE(QDir(work).exists());
    MainForm()->resize(800, 500);
    MainForm()->mnuFileExit_Click();
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmMain", top, left, width, height);
    EXPECT_EQ(width, static_cast<long>(800 * modUtilForm::TwipsPerPixelX()));
    EXPECT_EQ(height, static_cast<long>(500 * modUtilForm::TwipsPerPixelY()));
    EXPECT_TRUE(Globals().gShuttingDown);
    EXPECT_FALSE(QDir(work).exists());
    EXPECT_FALSE(MainWindowLoaded());
}

// "No" to the error trap's "Attempt to Continue?" ends the program as File >
// Exit does: a changed job is offered for saving first (Cancel keeps the
// program running), and the recent-job list and the settings are kept.
TEST_F(frmMainTest, TrapNoEndsTheProgramAsExitDoes)
{
    struct Case {
        const char* what;
        int saveAnswer;
        bool ends;
    };
    const Case cases[] = {{"No to saving", vbNo, true}, {"Cancel at saving", vbCancel, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The program's own end hook, not the test's.
        modErrorTrap::SetEndProgramHook({});
        ResetGlobals();
        ResetStartupForTesting();
        ResetJobFileState();
        ClearMRU();
        InstallMainWindow();
        QDir(work).mkpath(".");
        ASSERT_FALSE(Main({}).has_value());
        ASSERT_NE(MainForm(), nullptr);
        EXPECT_TRUE(modErrorTrap::HasEndProgramHook());
        const QString db = QDir(work).filePath("_35fmjs/job/job.tdb");
        QDir().mkpath(QFileInfo(db).absolutePath());
        QFile f(db);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        Globals().gJobDBPath = db;
        JobFiles().gJobChanged = true;
        const std::size_t before = boxes->asked().size();
        boxes->QueueAnswer(vbNo);          // Attempt to Continue? No
        boxes->QueueAnswer(c.saveAnswer);  // Save changes?
        bool show = true;
        modErrorTrap::ErrTrap("frmTest:Failing:1", show, ErrObject(440, "Automation error", "frmTest"));
        // The program ends once the failed procedure has returned.
        EXPECT_FALSE(Globals().gShuttingDown);
        for (int i = 0; i < 100 && boxes->asked().size() < before + 2; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_GE(boxes->asked().size(), before + 2);
        EXPECT_TRUE(boxes->asked()[before].text.endsWith("Attempt to Continue?"));
        EXPECT_EQ(boxes->asked()[before + 1].text, "Save changes to job?");
        EXPECT_EQ(Globals().gShuttingDown, c.ends);
        EXPECT_EQ(QDir(work).exists(), !c.ends) << "the work folder";
        if (c.ends) {
            // The recent-job list is written as it was, not emptied.
            XmlStore mru;
            mru.Load(QDir(user).filePath("MRUFile.xml"));
            EXPECT_EQ(mru.GetValue("FM/File1"), existing);
            EXPECT_FALSE(MainWindowLoaded());
        } else {
            EXPECT_EQ(Globals().gJobDBPath, db);
            EXPECT_TRUE(MainWindowLoaded());
        }
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A termination request (SIGTERM) ends the program through the same shutdown
// as File > Exit: the shutdown steps run (the path-loss server this program
// started is one), the work folder goes.
TEST_F(frmMainTest, TerminationSignalShutsDownAsExitDoes)
{
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_TRUE(QDir(work).exists());
    int stepsRun = 0;
    RegisterShutdownStep(QStringLiteral("Recorder"), [&stepsRun] { ++stepsRun; });
    sessionend::ExitOnTerminationSignal();
    ASSERT_EQ(::raise(SIGTERM), 0);
    for (int i = 0; i < 200 && !Globals().gShuttingDown; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Globals().gShuttingDown);
    EXPECT_EQ(stepsRun, 1);
    EXPECT_FALSE(QDir(work).exists());
    EXPECT_FALSE(MainWindowLoaded());
    EXPECT_TRUE(boxes->asked().empty()) << "a termination request asks nothing";
}

// --- The program as a process --------------------------------------------------

// A program whose main thread is held (a wait that never returns, such as a
// painter waiting on a thread that could not start) cannot read a
// termination request from its event loop; the request still ends it, after
// its bound. The held program is a copy of this test program (the test below),
// its main thread asleep for good once the signal handling is in place.
TEST(HeldProgramTest, DISABLED_HeldMainThread)
{
    sessionend::ExitOnTerminationSignal();
    QFile ready(qEnvironmentVariable("ORBALYX_HELD_READY"));
    ASSERT_TRUE(ready.open(QIODevice::WriteOnly));
    ready.close();
    for (;;)
        ::pause();
}

TEST(HeldProgramTest, ATerminationRequestEndsAProgramWhoseMainThreadIsHeld)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ready = QDir(dir.path()).filePath("ready");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORBALYX_HELD_READY", ready);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess held;
    held.setProcessEnvironment(env);
    held.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    held.setStandardOutputFile(QProcess::nullDevice());
    held.start(QCoreApplication::applicationFilePath(),
               {"--gtest_also_run_disabled_tests", "--gtest_filter=HeldProgramTest.DISABLED_HeldMainThread"});
    ASSERT_TRUE(held.waitForStarted(10000));
    // A loaded machine can take long to start a test program; the wait for it
    // gives up after a minute.
    for (int i = 0; i < 1200 && !QFile::exists(ready) && held.state() == QProcess::Running; ++i)
        held.waitForFinished(50);
    ASSERT_TRUE(QFile::exists(ready)) << "the held program never got ready";
    held.terminate();
    // The program's bound is 30 s; the wait gives up at twice that.
    const bool ended = held.waitForFinished(60000);
    if (!ended) {
        held.kill();
        held.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
    EXPECT_EQ(held.exitStatus(), QProcess::CrashExit) << "ended by its alarm, not by anything it ran";
}


// The end held under a command that showed its progress at first (events
// pumped) and then runs on without pausing for them, as a long computation
// does: the first SIGTERM, read while it pumps, is held and keeps the changed
// job in a recovery copy at once; a second SIGTERM once it no longer pumps
// ends the program there and then, on the thread that reads the requests (the
// main thread, in the command, would not meet it before the bound of a held
// end, whose alarm kills the program with the job's lock left): exit code 0,
// the early recovery copy on disk, the job's lock gone. The program is one of
// the tests' own (HeldCommand) over the shell's application and requests.
TEST(HeldProgramTest, ASecondRequestEndsTheProgramUnderACommandThatNoLongerPausesWithTheWorkKept)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath("control"));
    const QString control = root.filePath("control");
    // An older job, brought up to date at its open: changed once open.
    const QString job = MakeFMJobFile(dir.path(), QStringLiteral("thurso"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", root.filePath("user"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.start(HELD_COMMAND_EXE, {dir.path(), job, control});
    ASSERT_TRUE(program.waitForStarted(10000));
    const pid_t pid = static_cast<pid_t>(program.processId());
    QString said;
    // Every wait below is bounded: a minute for a loaded machine's start.
    const auto waitFor = [&](const std::function<bool()>& met) {
        for (int i = 0; i < 3000 && !met() && program.state() == QProcess::Running; ++i) {
            program.waitForReadyRead(20);
            said += QString::fromLocal8Bit(program.readAllStandardError());
        }
        return met();
    };
    ASSERT_TRUE(waitFor([&] { return QFile::exists(control + "/pumping"); })) << said.toStdString();
    ASSERT_TRUE(QFileInfo::exists(JobLock::LockPathOf(job)));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const QString kept = "was asked to end while a command ran; the unsaved changes in " + job +
                         " are kept meanwhile in the recovery copy ";
    ASSERT_TRUE(waitFor([&] { return said.contains(kept); })) << said.toStdString();
    QFile(control + "/run-on").open(QIODevice::WriteOnly);
    ASSERT_TRUE(waitFor([&] { return QFile::exists(control + "/running-on"); })) << said.toStdString();
    ASSERT_EQ(program.state(), QProcess::Running) << said.toStdString();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Twice the held end's bound: an end that waits for the command, or for
    // the alarm, is judged by what it left, not by the clock.
    const bool ended = program.waitForFinished(60000);
    said += QString::fromLocal8Bit(program.readAllStandardError());
    if (!ended) {
        program.kill();
        program.waitForFinished(30000);
    }
    ASSERT_TRUE(ended) << said.toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "ended by signal " << program.exitCode();
    EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("was asked again to end while a command ran, and ended without waiting for it"))
        << said.toStdString();
    EXPECT_FALSE(said.contains("the command ran to its end")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
    EXPECT_EQ(FileTools::ReadFile(job), saved);
    const QDir jobs(QFileInfo(job).path());
    const QStringList copies = jobs.entryList({"thurso recovered *.fmj"}, QDir::Files, QDir::Name);
    ASSERT_EQ(copies.size(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains(kept + jobs.filePath(copies[0]) + ".")) << said.toStdString();
    EXPECT_GT(QFileInfo(jobs.filePath(copies[0])).size(), 0);
}

// A rule is written with every registration: a rule of nothing, of its state
// alone or of its state and view, a row of a table that leaves the rule out or
// gives it as {}, and a registration that gives {} do not compile. The forms
// that name the rule do, so the checks cannot hold for want of the syntax.
template <class Row>
concept RowLeavesItsRuleOut = requires { Row{.key = "Key", .run = nullptr}; };
template <class Row>
concept RowGivesAnEmptyRule = requires { Row{"Key", {}, nullptr}; };
template <class Row>
concept RowNamesItsRule = requires { Row{.key = "Key", .rule = commandrules::kAnyState, .run = nullptr}; };
template <class Run>
concept RegistersAnEmptyRule = requires(Run run) { frmMain::RegisterCommand(QString(), {}, run); };
template <class Run>
concept RegistersANamedRule = requires(Run run) { frmMain::RegisterCommand(QString(), commandrules::kAnyState, run); };
static_assert(!std::is_default_constructible_v<CommandRule>);
static_assert(!std::is_constructible_v<CommandRule, CommandState>);
static_assert(!std::is_constructible_v<CommandRule, CommandState, CommandView>);
static_assert(std::is_constructible_v<CommandRule, CommandState, CommandView, CommandModes>);
// Nor does a rule whose state and view are left to `{}` (any state, unnamed),
// or that names no mode: 0, `{}`, or a number for the modes.
template <class Rule>
concept RuleLeavesStateAndViewUnnamed = requires { Rule{{}, {}, kAllModes}; };
template <class Rule>
concept RuleNamesNoMode = requires { Rule{CommandState::Always, CommandView::Any, 0}; };
template <class Rule>
concept RuleGivesEmptyModes = requires { Rule{CommandState::Always, CommandView::Any, {}}; };
template <class Rule>
concept RuleNamesJoinedModes = requires { Rule{CommandState::Always, CommandView::Any, kFMMode | kTVMode}; };
static_assert(!RuleLeavesStateAndViewUnnamed<CommandRule>);
static_assert(!RuleNamesNoMode<CommandRule>);
static_assert(!RuleGivesEmptyModes<CommandRule>);
static_assert(!std::is_constructible_v<CommandRule, CommandState, CommandView, unsigned>);
static_assert(RuleNamesJoinedModes<CommandRule>);
// Nor a state or view written `{}` or made from a number: each is one of its names.
template <class Part>
concept PartLeftUnnamed = requires { Part{}; };
static_assert(!PartLeftUnnamed<CommandState>);
static_assert(!PartLeftUnnamed<CommandView>);
static_assert(!std::is_constructible_v<CommandState, int>);
static_assert(!std::is_constructible_v<CommandState, CommandState::Name>);
static_assert(!std::is_constructible_v<CommandView, int>);
static_assert(!std::is_constructible_v<CommandView, CommandView::Name>);
static_assert(!std::is_constructible_v<CommandState, CommandView>);
static_assert(CommandRule{CommandState::JobMap, CommandView::MapView, kAllModes}.state == CommandState::JobMap);
static_assert(CommandRule{CommandState::JobMap, CommandView::MapView, kAllModes}.view == CommandView::MapView);
// Modes cast from a number: a rule of none or of a bit no mode has does not
// compile (a rule is made while compiling only; a template argument must be a
// constant, and a rule refused as it is made is none).
template <unsigned modes>
consteval bool RuleMade()
{
    return CommandRule{CommandState::Always, CommandView::Any, static_cast<CommandModes>(modes)}.Modes() == modes;
}
template <unsigned modes>
concept RuleMadeAsAConstant = requires { typename std::integral_constant<bool, RuleMade<modes>()>; };
static_assert(RuleMadeAsAConstant<kAMMode>);
static_assert(RuleMadeAsAConstant<kAllModes>);
static_assert(!RuleMadeAsAConstant<0>);
static_assert(!RuleMadeAsAConstant<8>);
// A rule made is kept as made: its modes cannot be emptied, or set to a bit
// no mode has, in a copy held in a variable at run time.
template <class R>
concept ModesWritable = requires(R& r) { r.modes = 0u; } || requires(R& r) { r.Modes() = 0u; };
static_assert(!ModesWritable<CommandRule>);
static_assert(commandrules::kFMTV.Modes() == (kFMMode | kTVMode));
static_assert(!RowLeavesItsRuleOut<CommandRow>);
static_assert(!RowGivesAnEmptyRule<CommandRow>);
static_assert(RowNamesItsRule<CommandRow>);
static_assert(!RegistersAnEmptyRule<frmMain::Command>);
static_assert(RegistersANamedRule<frmMain::Command>);

// Every key of the command table has one rule, the main window's own and each
// one a subsystem registers; registering everything again starts from the
// main window's own table, so no key is registered twice.
TEST_F(frmMainTest, EveryKeyOfTheTableHasARule)
{
    RegisterEverything();
    RegisterEverything();
    int registered = 0;
    for (const QString& key : frmMain::CommandKeys()) {
        EXPECT_TRUE(frmMain::CommandRuleOf(key)) << key.toStdString();
        registered += frmMain::CommandRegistered(key) ? 1 : 0;
    }
    EXPECT_GE(registered, 29);
}

// The terrain subsystem as the user reaches it: "Check Antenna Pattern" on
// the Tools menu writes the pattern report, and What-If has its terrain.
TEST_F(frmMainTest, CheckAntennaPatternMenuWritesTheReport)
{
    auto dialogs = std::make_shared<ScriptedDialogService>();
    ScopedDialogService scoped(dialogs);
    RegisterEverything();
    EXPECT_NE(modWhatIf::CurrentTerrainSource(), nullptr);
    ASSERT_NE(MainWindow(), nullptr);
    ASSERT_NE(MainForm(), nullptr);
    QDir r(root.path());
    std::vector<float> pattern(360, 1.0f);
    pattern[90] = 0.1f;
    modFMdb::PutAntPat(r.filePath("dip.apf"), 0, pattern);
    dialogs->Queue(r.filePath("dip.apf"));
    dialogs->Queue(r.filePath("check.txt"));
    QAction* item = MainForm()->menuItem(QStringLiteral("mnuToolsChkAntPat"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QFile report(r.filePath("check.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("Antenna Pattern Analysis For: check.txt\r\n"));
    EXPECT_TRUE(text.contains("  090  |0.100| 20.00 |X*i    "));
    EXPECT_TRUE(boxes->asked().empty());  // no "not part of this program"
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env = programtest::UnattendedProgramEnvironment(QDir(root.path()));
    }
    int run(const QStringList& args, int timeoutMs = 30000)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ORBALYX_EXE, args);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished();
            return -1000;
        }
        errors = QString::fromLocal8Bit(p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2000;
    }
    QStringList workFoldersLeft() const
    {
        return QDir(QDir(root.path()).filePath("tmp")).entryList({"orbalyx*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString lockPath() const { return QDir(root.path()).filePath("data/orbalyx/orbalyx.lock"); }
    // Waits up to `boundMs` for the program to end; one still running then is
    // killed, and false is returned.
    static bool EndsWithin(QProcess& program, int boundMs)
    {
        // waitForFinished is false on a process that has already ended.
        if (program.state() == QProcess::NotRunning || program.waitForFinished(boundMs))
            return true;
        program.kill();
        program.waitForFinished();
        return false;
    }
    // The session's end in the middle of a write: with every sync of the
    // program held slow through strace, `start` gives the input that writes;
    // SIGTERM goes once a temporary of `file` is beside it, then the disk is
    // fast again and the program's end is waited for (120 s, killed past
    // that), the window manager stopped then. "" where it ended as on Exit
    // (status 0); kNoTrace where strace cannot trace the program (killed
    // then); else what went wrong. said: what it wrote on standard error.
    // A fresh folder under /tmp whose path the keys can type (no capitals,
    // nothing shifted), removed with this.
    struct TypableFolder {
        explicit TypableFolder(const char* name) : path(QStringLiteral("/tmp/orbalyx-%1-%2").arg(name).arg(::getpid()))
        {
            QDir(path).removeRecursively();
            QDir().mkpath(path);
        }
        ~TypableFolder() { QDir(path).removeRecursively(); }
        TypableFolder(const TypableFolder&) = delete;
        TypableFolder& operator=(const TypableFolder&) = delete;
        const QString path;
    };
    // The program on a job, shown on a display of its own under openbox, its
    // main window up, and that display's keyboard: the set-up of the tests
    // that give the program a user's keys (StartShown makes it).
    struct ShownOnItsJob;
    static std::string StartShown(ShownOnItsJob& shown, QProcessEnvironment environment, const QString& home,
                                  const QString& job);
    // SIGTERM to the shown program, its end waited for (60 s, killed past
    // that) and the window manager stopped; "" where it ended as on Exit
    // (status 0), else how it ended. said: what it wrote on standard error.
    static std::string TerminateShown(ShownOnItsJob& shown, QString& said);
    // The shown program's end waited for boundMs after a request (killed past
    // that), what it said added to said and the window manager stopped; ""
    // where it ended as on Exit (status 0), else how it ended.
    static std::string EndedAsOnExit(ShownOnItsJob& shown, int boundMs, QString& said);
    static constexpr const char* kNoTrace = "strace cannot trace the program here";
    static std::string EndTheSessionAsItWrites(ShownOnItsJob& shown, const QString& file,
                                               const std::function<bool()>& start, QString& said);
    std::string BeginASlowOpen(ShownOnItsJob& shown, const QString& first, const QString& second, const QString& home,
                               const QString& delay, std::unique_ptr<FailingCalls>& slow);
    static std::string StartWithTheJobOpen(QProcess& program, const QProcessEnvironment& environment,
                                           const QString& job)
    {
        return programtest::StartWithTheJobOpen(program, environment, job);
    }
    // Waits until the started program holds its lock; false when it ended
    // first or did not take it within a bound generous enough for a loaded
    // two-core machine (start-up there can take many seconds).
    // The program holds its lock once the lock file names it: it writes its
    // id there after taking the lock. A probe that took the lock to see
    // whether it was free could be what a program starting just then met, and
    // the program rightly said it was already running and waited on its box.
    bool WaitUntilItHoldsTheLock(QProcess& program) const
    {
        const QByteArray id = QByteArray::number(program.processId());
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 90000 && program.state() == QProcess::Running) {
            QFile f(lockPath());
            if (f.open(QIODevice::ReadOnly) && f.readAll().trimmed() == id)
                return true;
            program.waitForFinished(20);
        }
        return false;
    }

    QTemporaryDir root;
    QProcessEnvironment env;
    QString errors;
};

TEST_F(ProgramProcessTest, CleanExitLeavesNoWorkFolder)
{
    for (const QStringList& args : {QStringList{}, QStringList{"START=AM"}, QStringList{"START=TV"}}) {
        EXPECT_EQ(run(args + QStringList{"--quit-after-start"}), 0) << args.join(' ').toStdString();
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    }
    EXPECT_TRUE(QFile::exists(QDir(root.path()).filePath("data/orbalyx/MRUFile.xml")));
}

TEST_F(ProgramProcessTest, SecondInstanceExitsNonZeroAndFirstRunsOn)
{
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ORBALYX_EXE, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilItHoldsTheLock(first)) << "the program ended or never took its lock: "
                                                 << first.readAllStandardError().toStdString();
    const int second = run({"--quit-after-start"}, 20000);
    EXPECT_GT(second, 0);
    EXPECT_TRUE(errors.contains("Orbalyx is already running!")) << errors.toStdString();
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(workFoldersLeft().size(), 1);   // only the first instance's
    first.kill();
    first.waitForFinished();
}

// SIGTERM while the program is still starting (it holds its lock; start-up
// runs event loops of its own, such as the unpacking of the station
// databases) ends it once start-up is over, as cleanly as later.
TEST_F(ProgramProcessTest, TerminationDuringStartUpEndsItToo)
{
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ORBALYX_EXE, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilItHoldsTheLock(first)) << "the program ended or never took its lock: "
                                                 << first.readAllStandardError().toStdString();
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000)) << "still running 60 s after SIGTERM";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    EXPECT_EQ(run({"--quit-after-start"}), 0) << errors.toStdString();
}

// SIGTERM while start-up shows a message box (the job file named on the
// command line cannot be opened) ends the program: the box waits for no one.
TEST_F(ProgramProcessTest, TerminationWhileAMessageBoxIsUpEndsIt)
{
    const QString bad = QDir(root.path()).filePath("Bad.fmj");
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a job file");
    }
    env.remove("ORBALYX_UNATTENDED");   // the program's own message box
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ORBALYX_EXE, {bad});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilItHoldsTheLock(first)) << "the program ended or never took its lock: "
                                                 << first.readAllStandardError().toStdString();
    for (int i = 0; i < 400 && workFoldersLeft().isEmpty(); ++i)
        QThread::msleep(50);
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running);
    first.terminate();
    const bool ended = EndsWithin(first, 60000);
    ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
}

// The program ended by SIGTERM ends as on Exit: exit code 0, its work folder
// gone and its lock released, so the next start runs.
TEST_F(ProgramProcessTest, TerminationEndsItCleanly)
{
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(ORBALYX_EXE, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    ASSERT_TRUE(WaitUntilItHoldsTheLock(first)) << "the program ended or never took its lock: "
                                                 << first.readAllStandardError().toStdString();
    // Start-up runs on after the lock is taken; the end is asked for once
    // the program is up (its work folder exists).
    for (int i = 0; i < 400 && workFoldersLeft().isEmpty(); ++i)
        QThread::msleep(50);
    QThread::msleep(1500);
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000)) << "still running 60 s after SIGTERM";
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    EXPECT_EQ(run({"--quit-after-start"}), 0) << errors.toStdString();
}

// The session's end under a job with unsaved changes (a logout or shutdown's
// SIGTERM, a closed terminal's SIGHUP, Ctrl+C's SIGINT, Ctrl+\'s SIGQUIT, a
// tool's SIGUSR1): the program ends as
// on Exit, exit code 0, lock and work folder gone, and the changes are kept in
// a recovery copy beside the job file, named for the job and the time, which
// the terminal and the error log name; the next open of the job offers it.
TEST_F(ProgramProcessTest, TheSessionsEndKeepsUnsavedChangesInARecoveryCopy)
{
    const struct {
        const char* what;
        int signal;
        const char* job;
    } cases[] = {{"SIGTERM", SIGTERM, "Lima"}, {"SIGHUP", SIGHUP, "Kent"}, {"SIGINT", SIGINT, "Troy"},
                 {"SIGQUIT", SIGQUIT, "Bath"}, {"SIGUSR1", SIGUSR1, "Reno"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A job from before jobs had their id: the open brings it up to date,
        // a change not yet saved.
        const QString job = MakeFMJobFile(root.path(), QString::fromLatin1(c.job), true);
        const QByteArray saved = FileTools::ReadFile(job);
        QProcess program;
        ASSERT_EQ(StartWithTheJobOpen(program, env, job), "");
        const QString lock = JobLock::LockPathOf(job);
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), c.signal), 0);
        const bool ended = EndsWithin(program, 60000);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        ASSERT_TRUE(ended) << "still running 60 s after the signal";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lock));
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();

        const QStringList copies = QDir(QFileInfo(job).path())
                                       .entryList({QString::fromLatin1(c.job) + " recovered *.fmj"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << said.toStdString();
        const QString copy = QDir(QFileInfo(job).path()).filePath(copies[0]);
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.job) +
                                       " recovered \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.fmj$")
                        .match(copy)
                        .hasMatch())
            << copy.toStdString();
        const QString told = "was ended with unsaved changes in " + job + "; they are kept in the recovery copy " + copy;
        EXPECT_TRUE(said.contains(told)) << said.toStdString();
        const QString log = QString::fromUtf8(FileTools::ReadFile(QDir(root.path()).filePath("data/orbalyx/" +
                                                                                          QString::fromStdString(
                                                                                              modErrorTrap::ErrorLogPath()
                                                                                                  .filename()
                                                                                                  .string()))));
        EXPECT_TRUE(log.contains(told)) << log.toStdString();
        EXPECT_EQ(FileTools::ReadFile(job), saved);   // the job file as last saved

        // Opened again, the job offers its recovery copy.
        EXPECT_EQ(run({job, "--quit-after-start"}, 120000), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains("MsgBox [Recovery Copy of the Job] " + job +
                                    " / The program was ended with unsaved changes in this job; they were kept in "
                                    "the recovery copy " +
                                    copy + "."))
            << errors.toStdString();
    }
}

// Every signal whose default action ends a process, as the system has them
// (real-time ones included), sent to the program with an unsaved change: each
// ends it as SIGTERM does, the change kept in a recovery copy and said, or is
// ignored, so the SIGTERM sent after it does that. A signal the programs'
// table leaves out fails here by its number; those it leaves to their default
// (SIGKILL, the program's own faults) are named there with why and not sent.
TEST_F(ProgramProcessTest, EverySignalThatEndsAProcessKeepsTheUnsavedChanges)
{
    std::vector<int> sent;
    for (int n : SignalsWhoseDefaultEndsAProcess()) {
        const endingsignals::Rule* rule = endingsignals::RuleOf(n);
        EXPECT_NE(rule, nullptr) << "signal " << n << " ends a process and the table does not name it";
        // Sent by what the walk expects of it, not by the table it checks:
        // a row turned to the default is sent still, and ends the program
        // by its default with the change lost.
        const Expected expected = ExpectedTreatment(n);
        if (rule) {
            EXPECT_EQ(static_cast<int>(rule->taken), static_cast<int>(AsTaken(expected)))
                << endingsignals::NameOf(n) << ": the table's row is not what the program is to do";
        }
        if (expected != Expected::LeftToDefault)
            sent.push_back(n);
    }
    ASSERT_GE(sent.size(), 40u) << "the system's list came out short";
    // A few programs at once, each with folders of its own.
    constexpr std::size_t kAtOnce = 4;
    for (std::size_t from = 0; from < sent.size(); from += kAtOnce) {
        struct Run {
            int signal = 0;
            QString home, job;
            QByteArray saved;
            std::unique_ptr<QProcess> program;
        };
        std::vector<Run> runs;
        for (std::size_t k = from; k < std::min(sent.size(), from + kAtOnce); ++k) {
            Run r;
            r.signal = sent[k];
            const QString name = QStringLiteral("Ely%1").arg(r.signal);
            r.home = QDir(root.path()).filePath(name);
            QProcessEnvironment e = env;
            for (const char* d : {"config", "data", "tmp"})
                QDir(r.home).mkpath(d);
            e.insert("XDG_CONFIG_HOME", r.home + "/config");
            e.insert("XDG_DATA_HOME", r.home + "/data");
            e.insert("XDG_RUNTIME_DIR", r.home + "/tmp");
            e.insert("TMPDIR", r.home + "/tmp");
            r.job = MakeFMJobFile(r.home, name, true);   // opened, it is changed
            r.saved = FileTools::ReadFile(r.job);
            r.program = std::make_unique<QProcess>();
            r.program->setProcessEnvironment(e);
            r.program->start(ORBALYX_EXE, {r.job});
            runs.push_back(std::move(r));
        }
        for (Run& r : runs) {
            SCOPED_TRACE(endingsignals::NameOf(r.signal));
            const QString lock = JobLock::LockPathOf(r.job);
            for (int i = 0; i < 1800 && r.program->state() == QProcess::Running && !QFileInfo::exists(lock); ++i)
                r.program->waitForFinished(50);
            r.program->waitForFinished(1500);   // the open finished
            ASSERT_EQ(r.program->state(), QProcess::Running) << r.program->readAllStandardError().toStdString();
            const pid_t pid = static_cast<pid_t>(r.program->processId());
            ASSERT_EQ(::kill(pid, r.signal), 0);
            if (ExpectedTreatment(r.signal) == Expected::Ignored) {
                ASSERT_EQ(::kill(pid, SIGTERM), 0);
            }
        }
        for (Run& r : runs) {
            const std::string signal = endingsignals::NameOf(r.signal);
            SCOPED_TRACE(signal);
            const bool ended = EndsWithin(*r.program, 60000);
            const QString said = QString::fromLocal8Bit(r.program->readAllStandardError());
            ASSERT_TRUE(ended) << "still running 60 s after the signal";
            EXPECT_EQ(r.program->exitStatus(), QProcess::NormalExit) << said.toStdString();
            EXPECT_EQ(r.program->exitCode(), 0) << said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(r.job)));
            EXPECT_TRUE(QDir(r.home + "/tmp").entryList({"orbalyx*"}, QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
            const QDir jobs(QFileInfo(r.job).path());
            const QStringList copies = jobs.entryList({QFileInfo(r.job).completeBaseName() + " recovered *.fmj"});
            ASSERT_EQ(copies.size(), 1) << said.toStdString();
            EXPECT_TRUE(said.contains("was ended with unsaved changes in " + r.job +
                                      "; they are kept in the recovery copy " + jobs.filePath(copies[0])))
                << said.toStdString();
            EXPECT_EQ(FileTools::ReadFile(r.job), r.saved);
        }
    }
}

// A recovery copy's writer killed half way leaves a hidden temporary beside a
// job of the recent files: the next start removes it once that writer has
// ended, without the job being opened; one of a running writer stays. A job
// recent in another service (the program starts in FM) is swept as well.
TEST_F(ProgramProcessTest, TheStartRemovesTheTemporariesOfEndedCopyWritersBesideTheRecentJobs)
{
    const QString job = MakeFMJobFile(root.path(), QStringLiteral("Dillon"));
    EXPECT_EQ(run({job, "--quit-after-start"}, 120000), 0) << errors.toStdString();   // now a recent file
    const QString tvJob = QDir(root.path()).filePath("tv jobs/Kearney.tvj");
    ASSERT_TRUE(QDir(root.path()).mkpath("tv jobs"));
    FileTools::WriteFileAtomic(tvJob, FileTools::ReadFile(job));
    QString mru;
    for (QDirIterator it(root.path(), {"MRUFile.xml"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        mru = it.next();
    ASSERT_FALSE(mru.isEmpty());
    {
        XmlStore list;
        list.Load(mru);
        list.SetValue("TV/File2", tvJob);
        list.Save(mru);
    }
    const QString host = QString::fromStdString(TempMark::ThisHost());
    const QString stem = QFileInfo(job).absolutePath() + "/.Dillon recovered 2027-01-01 11-50-00.fmj.tmp~" + host;
    const QString gone = stem + "~999999999~Ab12Cd";
    const QString running = stem + "~" + QString::number(::getpid()) + "~Ef34Gh";
    const QString goneTv = QFileInfo(tvJob).absolutePath() + "/.Kearney recovered 2027-01-01 11-51-00.tvj.tmp~" + host +
                           "~999999998~Ij56Kl";
    for (const QString& t : {gone, running, goneTv})
        FileTools::WriteFileAtomic(t, QByteArray("half a copy"));
    EXPECT_EQ(run({"--quit-after-start"}, 120000), 0) << errors.toStdString();
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_FALSE(QFileInfo::exists(goneTv)) << "beside a job recent in TV";
    EXPECT_TRUE(QFileInfo::exists(tvJob));
}

// Two programs, as two sessions of one user, hold one job with unsaved
// changes and are ended at once, as a shutdown ends them: each keeps a copy of
// its own and names the file it wrote, and no file already there is written
// over, not even one of the name a copy of that second would have.
TEST_F(ProgramProcessTest, TwoProgramsEndedAtOnceEachKeepARecoveryCopyOfTheirOwn)
{
    const QString job = MakeFMJobFile(root.path(), QStringLiteral("Littleton"), true);
    const QDir jobs(QFileInfo(job).path());
    // Copies of every name a copy of the next minute could be given first
    // (readable ones: they are offered at the open, and the open takes one).
    std::map<QString, QByteArray> there;
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray saved = FileTools::ReadFile(job);
    for (int s = -2; s <= 60; ++s) {
        const QString name = "Littleton recovered " + now.addSecs(s).toString("yyyy-MM-dd HH-mm-ss") + ".fmj";
        there[name] = saved;
        FileTools::WriteFileAtomic(jobs.filePath(name), saved);
    }
    std::vector<std::unique_ptr<QProcess>> programs;
    QString saidB;
    for (const char* session : {"A", "B"}) {
        const QDir r(root.path());
        QProcessEnvironment e = env;
        for (const char* d : {"config", "data", "tmp"}) {
            const QString folder = r.filePath(QStringLiteral("%1-%2").arg(session, d));
            r.mkpath(folder);
            e.insert(QStringLiteral("XDG_%1").arg(d == std::string("config") ? "CONFIG_HOME"
                                                  : d == std::string("data") ? "DATA_HOME"
                                                                              : "RUNTIME_DIR"),
                     folder);
            if (d == std::string("tmp"))
                e.insert("TMPDIR", folder);
        }
        auto p = std::make_unique<QProcess>();
        if (std::string(session) == "A") {
            ASSERT_EQ(StartWithTheJobOpen(*p, e, job), "");
        } else {
            // The second session's user answers Yes to "Job Open Elsewhere",
            // and its program joins the first one's lock.
            e.insert("ORBALYX_UNATTENDED_YES", "Job Open Elsewhere");
            p->setProcessEnvironment(e);
            p->start(ORBALYX_EXE, {job});
            ASSERT_TRUE(p->waitForStarted(10000));
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 90000 && p->state() == QProcess::Running &&
                   !(saidB += QString::fromLocal8Bit(p->readAllStandardError())).contains("MsgBox [Job Open Elsewhere]"))
                p->waitForReadyRead(50);
            ASSERT_TRUE(saidB.contains("MsgBox [Job Open Elsewhere]")) << saidB.toStdString();
            p->waitForFinished(1500);   // the open finished
            ASSERT_EQ(p->state(), QProcess::Running) << saidB.toStdString();
        }
        programs.push_back(std::move(p));
    }
    for (auto& p : programs)
        ASSERT_EQ(::kill(static_cast<pid_t>(p->processId()), SIGTERM), 0);
    QStringList written;
    for (auto& p : programs) {
        const bool ended = EndsWithin(*p, 60000);
        const QString said =
            (p == programs.back() ? saidB : QString()) + QString::fromLocal8Bit(p->readAllStandardError());
        ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
        EXPECT_EQ(p->exitCode(), 0) << said.toStdString();
        const QRegularExpressionMatch m =
            QRegularExpression("they are kept in the recovery copy (.*Littleton recovered [^/]*\\.fmj), offered")
                .match(said);
        ASSERT_TRUE(m.hasMatch()) << said.toStdString();
        written << m.captured(1);
    }
    ASSERT_EQ(written.size(), 2);
    EXPECT_NE(written[0].toStdString(), written[1].toStdString());
    for (const QString& copy : written) {
        EXPECT_FALSE(there.count(QFileInfo(copy).fileName())) << copy.toStdString();
        EXPECT_FALSE(Archiver().List(copy).empty()) << copy.toStdString();
    }
    for (const auto& [name, bytes] : there)
        EXPECT_TRUE(FileTools::ReadFile(jobs.filePath(name)) == bytes) << "written over: " << name.toStdString();
}

// Ended under a file-size limit too small for any copy (prlimit on the
// running program): the terminal says that no recovery copy could be
// written, the system's reason in words, and that the job file is as last
// saved; no file of the work folder is named, and the job file is unchanged.
TEST_F(ProgramProcessTest, ARecoveryCopyStoppedByTheFileSizeLimitSaysWhyAndWhatIsKept)
{
    const QString job = MakeFMJobFile(root.path(), QStringLiteral("Helena"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    QProcess program;
    ASSERT_EQ(StartWithTheJobOpen(program, env, job), "");
    const struct rlimit small {2000, RLIM_INFINITY};
    ASSERT_EQ(::prlimit(static_cast<pid_t>(program.processId()), RLIMIT_FSIZE, &small, nullptr), 0);
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
    const bool ended = EndsWithin(program, 60000);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
    EXPECT_TRUE(said.contains("was ended with unsaved changes in " + job + "; no recovery copy could be written ("))
        << said.toStdString();
    EXPECT_TRUE(said.contains(SystemWords(EFBIG))) << said.toStdString();
    EXPECT_TRUE(said.contains("the job file " + job + " is as last saved")) << said.toStdString();
    const QStringList lines = said.split('\n');
    const auto told = std::find_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.contains("no recovery copy could be written"); });
    ASSERT_NE(told, lines.end()) << said.toStdString();
    EXPECT_FALSE(told->contains("Unknown error")) << told->toStdString();
    EXPECT_FALSE(told->contains(QDir(root.path()).filePath("tmp"))) << told->toStdString();
    EXPECT_TRUE(FileTools::ReadFile(job) == saved);
}

// Ended while every sync of the program is refused with an I/O error
// (strace's fault injection into the running program, as a failing disk
// refuses the writing back): the terminal says that no recovery copy could be
// written, the system's reason in words, and that the job file is as last
// saved; the job file is unchanged and no half copy is left beside it.
TEST_F(ProgramProcessTest, ARecoveryCopyThatMeetsAnIOErrorSaysWhyAndTheJobIsKept)
{
    const QString job = MakeFMJobFile(root.path(), QStringLiteral("Missoula"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    QProcess program;
    ASSERT_EQ(StartWithTheJobOpen(program, env, job), "");
    const pid_t pid = static_cast<pid_t>(program.processId());
    FailingCalls failing("fsync,fdatasync", "EIO", {}, "1+", pid);
    if (!failing.attached()) {
        program.kill();
        EndsWithin(program, 60000);
        GTEST_SKIP() << "strace cannot trace the program here";
    }
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const bool ended = EndsWithin(program, 60000);
    failing.Stop();
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
    const QStringList lines = said.split('\n');
    const auto told = std::find_if(lines.begin(), lines.end(),
                                   [](const QString& l) { return l.contains("no recovery copy could be written"); });
    ASSERT_NE(told, lines.end()) << said.toStdString();
    EXPECT_TRUE(told->contains("was ended with unsaved changes in " + job + "; no recovery copy could be written ("))
        << told->toStdString();
    EXPECT_TRUE(told->contains(SystemWords(EIO))) << told->toStdString();
    EXPECT_TRUE(told->contains("the job file " + job + " is as last saved")) << told->toStdString();
    EXPECT_FALSE(told->contains(QDir(root.path()).filePath("tmp"))) << told->toStdString();
    EXPECT_TRUE(FileTools::ReadFile(job) == saved);
    const QStringList beside =
        QDir(QFileInfo(job).absolutePath()).entryList({"*Missoula*"}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(beside.join(" | "), "Missoula.fmj") << said.toStdString();
}

// Ended with the job's disk full (a real small tmpfs): the recovery copy is
// written in the user's data folder instead and named; with that folder's
// disk full too, the terminal names each folder tried with "No space left on
// device" and says the job file is as last saved. The job file is unchanged
// and no half copy or temporary is left beside it. The job's folder made
// read-only sends the copy to the data folder as well.
TEST_F(ProgramProcessTest, ARecoveryCopyOnAFullDiskGoesToTheDataFolderOrSaysWhyAndTheJobIsKept)
{
    const struct {
        const char* what;
        bool dataFull;
        bool readOnly = false;   // the job's disk remounted read-only, else filled
    } cases[] = {{"the job's disk full", false},
                 {"the data folder's disk full too", true},
                 {"the job's folder read-only", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QDir r(root.path());
        const QString tag = QString("%1%2").arg(c.dataFull).arg(c.readOnly);
        SmallDisk jobDisk(r.filePath("jobdisk" + tag), 2 * 1024 * 1024);
        SmallDisk dataDisk(r.filePath("datadisk" + tag), 2 * 1024 * 1024);
        if (!jobDisk.mounted() || !dataDisk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        const QString name = c.readOnly ? "Helena" : c.dataFull ? "Bozeman" : "Billings";
        const QString job = jobDisk.folder() + "/" + name + ".fmj";
        ASSERT_TRUE(QFile::copy(MakeFMJobFile(root.path(), name, true), job));
        const QByteArray saved = FileTools::ReadFile(job);
        QProcessEnvironment e = env;
        const QString data = c.dataFull ? dataDisk.folder() : r.filePath("data");
        e.insert("XDG_DATA_HOME", data);
        QProcess program;
        ASSERT_EQ(StartWithTheJobOpen(program, e, job), "");
        if (c.readOnly) {
            ASSERT_TRUE(jobDisk.ReadOnly(true));
        } else {
            ASSERT_TRUE(jobDisk.LeaveFree(0));
        }
        if (c.dataFull) {
            ASSERT_TRUE(dataDisk.LeaveFree(0));
        }
        ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGTERM), 0);
        const bool ended = EndsWithin(program, 60000);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        if (c.readOnly) {
            ASSERT_TRUE(jobDisk.ReadOnly(false));
        }
        ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
        EXPECT_TRUE(FileTools::ReadFile(job) == saved);
        const QStringList beside = QDir(jobDisk.folder()).entryList(QDir::Files | QDir::Hidden);
        // A read-only folder keeps the lock too: it cannot be removed there, and
        // the next open finds its holder gone.
        EXPECT_EQ(beside.join(" | ").toStdString(),
                  ((c.readOnly ? "." + name + ".fmj.lock | " : ".filler | ") + name + ".fmj").toStdString())
            << said.toStdString();
        const QString userFolder = data + "/orbalyx";
        const QStringList copies = QDir(userFolder).entryList({name + " recovered *.fmj*"}, QDir::Files | QDir::Hidden);
        if (!c.dataFull) {
            ASSERT_EQ(copies.size(), 1) << said.toStdString();
            EXPECT_TRUE(said.contains("was ended with unsaved changes in " + job +
                                      "; they are kept in the recovery copy " + userFolder + "/" + copies[0]))
                << said.toStdString();
            ZipReader copy(userFolder + "/" + copies[0]);   // a whole zip, readable
            EXPECT_FALSE(copy.Entries().empty());
        } else {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
            EXPECT_TRUE(said.contains("was ended with unsaved changes in " + job + "; no recovery copy could be written ("))
                << said.toStdString();
            for (const QString& folder : {jobDisk.folder(), userFolder})
                EXPECT_TRUE(said.contains("not in " + folder + ": " + SystemWords(ENOSPC))) << said.toStdString();
            EXPECT_TRUE(said.contains("the job file " + job + " is as last saved")) << said.toStdString();
        }
    }
}

// The settings file, or the recent jobs' file, made a named pipe: the program
// starts on its defaults and ends as asked, never waiting on the pipe; the
// settings file is said once, as what it is, and both are left as they are.
TEST_F(ProgramProcessTest, ASettingsOrDataFileThatIsAPipeIsNeverOpened)
{
    const QDir r(root.path());
    const QString settings = r.filePath("config/orbalyx/Orbalyx.ini");
    const QString recent = r.filePath("data/orbalyx/MRUFile.xml");
    ASSERT_TRUE(r.mkpath("config/orbalyx"));
    ASSERT_TRUE(r.mkpath("data/orbalyx"));
    for (const QString& pipe : {settings, recent})
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(run({"--quit-after-start"}, 120000), 0) << errors.toStdString();
    EXPECT_EQ(errors.count("The settings file is a named pipe (FIFO), not a file, so it is neither read nor replaced: " +
                           settings),
              1)
        << errors.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(settings).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// An X server of the test's own, on a display number it picks itself; the
// program is shown on it through xcb, as on a user's desktop.
class OwnDisplay {
public:
    OwnDisplay()
    {
        server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                              QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                              QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!server.waitForStarted(10000))
            return;
        QByteArray said;
        for (int i = 0; i < 600 && !said.contains('\n') && server.state() == QProcess::Running; ++i)
            if (server.waitForReadyRead(100))
                said += server.readAllStandardOutput();
        if (said.contains('\n'))
            display = QStringLiteral(":") + QString::fromLatin1(said.trimmed());
    }
    ~OwnDisplay() { End(); }
    // `asked`: with SIGTERM, as a session's end stops it, else with SIGKILL.
    void End(bool asked = false)
    {
        if (server.state() == QProcess::NotRunning)
            return;
        if (asked)
            server.terminate();
        else
            server.kill();
        if (!server.waitForFinished(30000))
            server.kill();
        server.waitForFinished(30000);
    }
    QProcess server;
    QString display;   // ":N", empty when the server did not start
};

// The display going away under an open job (a session logging out, a
// forwarded display dropped): the program ends by itself with an exit status
// of its own, without a crash, and leaves neither the job's lock nor its work
// folder behind, so the job opens again at once. The end runs no static
// destructor under the windows still alive, so nothing aborts ("double free
// or corruption", "corrupted double-linked list") however many windows are
// up: under a window manager, with a private runtime folder and the station
// table shown, too. On a user's first run (fresh settings and data folders)
// the end aborted in most runs, on a later run it did not.
TEST_F(ProgramProcessTest, TheDisplayGoingAwayUnderAnOpenJobEndsItCleanly)
{
    const struct {
        const char* what;
        bool windowManager;
        std::function<QString(const QString&)> job;
        const char* windowShown;   // a title the job's windows show, or null
        bool firstRun;              // in settings and data folders of its own, made fresh
        bool displayAsked;          // Xvfb ended by SIGTERM, else by SIGKILL
    } cases[] = {
        {"an FM job with no stations, no window manager", false,
         [](const QString& root) { return MakeFMJobFile(root, QStringLiteral("Lima")); }, nullptr, false, false},
        {"an FM job's station table under openbox", true,
         [](const QString& root) { return MakeFMJobFile(root, QStringLiteral("Kent")); }, "Station Table - ", false,
         true},
        {"an AM job's station table under openbox", true,
         [](const QString& root) { return programtest::MakeKiloAMJob(QDir(root)); }, "Station Table - ", false, true},
        {"an FM job's station table under openbox on the first run", true,
         [](const QString& root) { return MakeFMJobFile(root, QStringLiteral("Kent")); }, "Station Table - ", true,
         true},
        {"an AM job's station table under openbox on the first run", true,
         [](const QString& root) { return programtest::MakeKiloAMJob(QDir(root)); }, "Station Table - ", true, true},
        {"an FM job's station table under openbox on the first run, the display killed", true,
         [](const QString& root) { return MakeFMJobFile(root, QStringLiteral("Troy"), true); }, "Station Table - ",
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        const QString job = c.job(jobRoot.path());
        OwnDisplay x;
        ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
        QProcessEnvironment shown = env;
        // Memory the program frees is overwritten at once (glibc), so state
        // read at the end after its destruction is seen in every run: the
        // lock or the work folder left, where otherwise only some runs abort.
        shown.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("165"));
        QTemporaryDir userFolders;
        ASSERT_TRUE(userFolders.isValid());
        if (c.firstRun) {
            shown.insert(QStringLiteral("XDG_CONFIG_HOME"), userFolders.filePath(QStringLiteral("config")));
            shown.insert(QStringLiteral("XDG_DATA_HOME"), userFolders.filePath(QStringLiteral("data")));
        }
        shown.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        shown.insert(QStringLiteral("DISPLAY"), x.display);
        QTemporaryDir runtime;   // made private (0700), as a desktop session's is
        ASSERT_TRUE(runtime.isValid());
        QProcess windowManager;
        if (c.windowManager) {
            shown.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            shown.insert(QStringLiteral("HOME"), jobRoot.path());
            windowManager.setProcessEnvironment(shown);
            windowManager.start(QStringLiteral("openbox"), {});
            ASSERT_TRUE(windowManager.waitForStarted(10000)) << "openbox did not start";
        }
        QProcess program;
        program.setProcessEnvironment(shown);
        program.start(ORBALYX_EXE, {job});
        ASSERT_TRUE(program.waitForStarted(10000));
        const QString lock = JobLock::LockPathOf(job);
        for (int i = 0; i < 1800 && program.state() == QProcess::Running && !QFileInfo::exists(lock); ++i)
            program.waitForFinished(50);
        ASSERT_TRUE(QFileInfo::exists(lock)) << "the job never opened: "
                                             << program.readAllStandardError().toStdString();
        ASSERT_FALSE(workFoldersLeft().isEmpty());
        if (c.windowShown) {
            QString tree;
            for (int i = 0; i < 120 && !tree.contains(QString::fromLatin1(c.windowShown)); ++i) {
                program.waitForFinished(500);
                QProcess list;
                list.setProcessEnvironment(shown);
                list.start(QStringLiteral("xwininfo"), {QStringLiteral("-root"), QStringLiteral("-tree")});
                ASSERT_TRUE(list.waitForFinished(30000)) << "xwininfo did not run";
                tree = QString::fromLocal8Bit(list.readAllStandardOutput());
            }
            ASSERT_TRUE(tree.contains(QString::fromLatin1(c.windowShown))) << tree.toStdString();
        }
        program.waitForFinished(1500);   // the job's windows up and painting
        ASSERT_EQ(program.state(), QProcess::Running);

        x.End(c.displayAsked);
        const bool ended = EndsWithin(program, 60000);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        ASSERT_TRUE(ended) << "still running 60 s after the display went away";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
        EXPECT_EQ(program.exitCode(), 1) << said.toStdString();
        for (const char* never : {"double free", "corrupted", "Broken filename"})
            EXPECT_FALSE(said.contains(QString::fromLatin1(never))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("ends outside its own shutdown"))) << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(lock));
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
        if (c.windowManager) {
            windowManager.kill();
            windowManager.waitForFinished(30000);
        }
    }
}

// A desktop session manager of the tests' own, speaking XSMP to the program
// as a desktop's does at a logout (tests/app/shell/sessionmanager): orders go
// to it a line each, and what the program answered comes back a line each.
class OwnSessionManager {
public:
    OwnSessionManager()
    {
        manager.start(QStringLiteral(SESSION_MANAGER_EXE), {});
        if (!manager.waitForStarted(10000))
            return;
        if (WaitFor(QStringLiteral("listening "), 30000)) {
            const int at = said.indexOf(QStringLiteral("listening "));
            address = said.mid(at + 10, said.indexOf('\n', at) - at - 10);
        }
    }
    ~OwnSessionManager()
    {
        manager.closeWriteChannel();
        if (!manager.waitForFinished(10000)) {
            manager.kill();
            manager.waitForFinished(10000);
        }
    }
    void Order(const char* order)
    {
        manager.write(QByteArray(order) + '\n');
        manager.waitForBytesWritten(10000);
    }
    // True once the program's answer `line` has come, within `boundMs`.
    bool WaitFor(const QString& line, int boundMs)
    {
        QElapsedTimer t;
        t.start();
        while (!said.contains(line) && t.elapsed() < boundMs && manager.state() == QProcess::Running) {
            manager.waitForReadyRead(100);
            said += QString::fromLocal8Bit(manager.readAllStandardOutput());
        }
        said += QString::fromLocal8Bit(manager.readAllStandardOutput());
        return said.contains(line);
    }
    QProcess manager;
    QString address;   // what SESSION_MANAGER names; empty when it did not start
    QString said;      // the program's answers so far, a line each
};

// The user's keyboard on a display: keys pressed through the X server's test
// extension reach the window that holds the focus, as a keyboard's do.
class Keyboard {
public:
    explicit Keyboard(const QString& display) : c_(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {}
    ~Keyboard() { xcb_disconnect(c_); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;
    bool Press(xcb_keysym_t key)
    {
        if (xcb_connection_has_error(c_))
            return false;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        if (!map)
            return false;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i)
            if (syms[i] == key)
                code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
        if (!code)
            return false;
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));   // sent and taken
        return true;
    }
    // A key held with a modifier (Ctrl+S: Control_L and s).
    bool Chord(xcb_keysym_t modifier, xcb_keysym_t key)
    {
        const xcb_keycode_t mod = Code(modifier), code = Code(key);
        if (!mod || !code)
            return false;
        xcb_test_fake_input(c_, XCB_KEY_PRESS, mod, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(c_, XCB_KEY_RELEASE, mod, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));   // sent and taken
        return true;
    }
    // The title of the window the window manager made active, and whether it
    // is a dialog held over another window of its program (a message box).
    struct Active {
        std::uint32_t id = XCB_NONE;
        QString title;
        bool dialog = false;
    };
    Active ActiveWindow()
    {
        Active a;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        const xcb_atom_t active = Atom("_NET_ACTIVE_WINDOW");
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(c_, xcb_get_property(c_, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t w = XCB_NONE;
        if (r && xcb_get_property_value_length(r) >= 4)
            w = *static_cast<xcb_window_t*>(xcb_get_property_value(r));
        std::free(r);
        if (w == XCB_NONE)
            return a;
        a.id = w;
        r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 0, 256), nullptr);
        if (r)
            a.title = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                        xcb_get_property_value_length(r));
        std::free(r);
        r = xcb_get_property_reply(c_, xcb_get_property(c_, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1),
                                   nullptr);
        a.dialog = r && xcb_get_property_value_length(r) >= 4;
        std::free(r);
        return a;
    }

private:
    xcb_keycode_t Code(xcb_keysym_t key)
    {
        if (xcb_connection_has_error(c_))
            return 0;
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
        if (!map)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        xcb_keycode_t code = 0;
        for (int i = 0; i < count * map->keysyms_per_keycode && !code; ++i)
            if (syms[i] == key)
                code = static_cast<xcb_keycode_t>(setup->min_keycode + i / map->keysyms_per_keycode);
        std::free(map);
        return code;
    }
    xcb_atom_t Atom(const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return atom;
    }
    xcb_connection_t* c_;
};

// Waits, within a bound, until the program's main window holds the keys with no dialog over
// it; "" then, else what went wrong.
std::string WaitForTheMainWindow(QProcess& program, Keyboard& keys)
{
    Keyboard::Active active;
    for (int i = 0; i < 600 && (active.id == XCB_NONE || active.dialog); ++i) {
        program.waitForFinished(100);
        active = keys.ActiveWindow();
    }
    return active.id != XCB_NONE && !active.dialog ? std::string() : "the main window never came up";
}

// Waits, within a bound, until a dialog or message box of the program holds the keys, and a
// moment more for it to take them; "" then, else `what` did not come up.
std::string WaitForADialog(QProcess& program, Keyboard& keys, const std::string& what)
{
    Keyboard::Active box;
    for (int i = 0; i < 600 && !box.dialog; ++i) {
        program.waitForFinished(100);
        box = keys.ActiveWindow();
    }
    if (!box.dialog)
        return what + " came up: " + program.readAllStandardError().toStdString();
    program.waitForFinished(500);   // the box takes keys
    return {};
}

// The file `name` typed into the file dialog holding the keys and Return pressed, until `taken`
// (within a bound), as a user does it again where the dialog did not take it: a Return its
// completion list took as it closed leaves the dialog holding the keys, and a key lost on a
// loaded display leaves a name that is not there, which the dialog says in a box of its own
// title. The box is closed by Return, the name typed again over what the box holds and Return
// pressed. "" once taken, else what went wrong (the window holding the keys named).
std::string NameTheFile(QProcess& program, Keyboard& keys, const QString& name, const std::function<bool()>& taken)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kA = 0x61, kReturn = 0xff0d;
    const Keyboard::Active dialog = keys.ActiveWindow();
    for (int round = 0; round < 5 && program.state() == QProcess::Running && !taken(); ++round) {
        Keyboard::Active now = keys.ActiveWindow();
        if (now.id != dialog.id && now.dialog && now.title == dialog.title) {
            if (!keys.Press(kReturn))   // the dialog's own box: the name is not there
                return "Return could not be typed";
            for (int i = 0; i < 100 && keys.ActiveWindow().id != dialog.id; ++i)
                program.waitForFinished(20);
            now = keys.ActiveWindow();
        }
        if (now.id != dialog.id) {   // taken, the open under way: waited for
            program.waitForFinished(200);
            continue;
        }
        if (round > 0 && !keys.Chord(kControl, kA))   // what the name box holds, to type over
            return "Ctrl+A could not be typed";
        for (const QChar ch : name)
            if (!keys.Press(ch.unicode()))
                return "no key gives " + QString(ch).toStdString();
        if (!keys.Press(kReturn))
            return "Return could not be typed";
        for (int i = 0; i < 400 && program.state() == QProcess::Running && !taken(); ++i)
            program.waitForFinished(10);
    }
    for (int i = 0; i < 2000 && program.state() == QProcess::Running && !taken(); ++i)
        program.waitForFinished(10);
    if (taken())
        return {};
    return "the file was never taken, the keys with \"" + keys.ActiveWindow().title.toStdString() +
           "\": " + program.readAllStandardError().toStdString();
}

// `shown` made the environment of a program that shows its own boxes and dialogs on `display`,
// its home `home`, and openbox started there in `windowManager`; "" then, else what went wrong.
std::string ShownUnderOpenbox(QProcessEnvironment& shown, QProcess& windowManager, const QString& display,
                              const QString& home)
{
    shown.remove(QStringLiteral("ORBALYX_UNATTENDED"));
    shown.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    shown.insert(QStringLiteral("DISPLAY"), display);
    shown.insert(QStringLiteral("HOME"), home);
    windowManager.setProcessEnvironment(shown);
    windowManager.start(QStringLiteral("openbox"), {});
    return windowManager.waitForStarted(10000) ? std::string() : "openbox did not start";
}

struct ProgramProcessTest::ShownOnItsJob {
    OwnDisplay x;
    QProcess windowManager;
    QProcess program;
    std::unique_ptr<Keyboard> keys;
};

// `environment` with the display's, the program started on `job` (its home
// `home`) and its main window waited for; "" then, else what went wrong.
std::string ProgramProcessTest::StartShown(ShownOnItsJob& shown, QProcessEnvironment environment, const QString& home,
                                           const QString& job)
{
    if (shown.x.display.isEmpty())
        return "Xvfb did not start";
    if (std::string f = ShownUnderOpenbox(environment, shown.windowManager, shown.x.display, home); !f.empty())
        return f;
    if (std::string f = StartWithTheJobOpen(shown.program, environment, job); !f.empty())
        return f;
    shown.keys = std::make_unique<Keyboard>(shown.x.display);
    return WaitForTheMainWindow(shown.program, *shown.keys);
}

std::string ProgramProcessTest::EndedAsOnExit(ShownOnItsJob& shown, int boundMs, QString& said)
{
    const bool ended = EndsWithin(shown.program, boundMs);
    said += QString::fromLocal8Bit(shown.program.readAllStandardError());
    shown.windowManager.kill();
    shown.windowManager.waitForFinished(30000);
    if (!ended)
        return "still running " + std::to_string(boundMs / 1000) + " s after SIGTERM";
    if (shown.program.exitStatus() != QProcess::NormalExit)
        return "ended by signal " + std::to_string(shown.program.exitCode());
    return shown.program.exitCode() == 0 ? std::string() : "exit status " + std::to_string(shown.program.exitCode());
}

std::string ProgramProcessTest::TerminateShown(ShownOnItsJob& shown, QString& said)
{
    if (::kill(static_cast<pid_t>(shown.program.processId()), SIGTERM) != 0)
        return "SIGTERM could not be sent";
    return EndedAsOnExit(shown, 60000, said);
}

std::string ProgramProcessTest::EndTheSessionAsItWrites(ShownOnItsJob& shown, const QString& file,
                                                        const std::function<bool()>& start, QString& said)
{
    QProcess& program = shown.program;
    const pid_t pid = static_cast<pid_t>(program.processId());
    FailingCalls slow("fsync,fdatasync", "delay_enter=600000", {}, "1+", pid);
    if (!slow.attached()) {
        program.kill();
        program.waitForFinished(30000);
        return kNoTrace;
    }
    if (!start())
        return "the input that writes could not be given";
    bool writing = false;
    for (int i = 0; i < 3000 && !writing && program.state() == QProcess::Running; ++i) {
        writing = !FileTools::TemporariesOf(file).isEmpty();
        if (!writing)
            program.waitForFinished(20);
    }
    if (!writing)
        return "the input never began writing " + file.toStdString() + ": " +
               program.readAllStandardError().toStdString();
    if (::kill(pid, SIGTERM) != 0)
        return "SIGTERM could not be sent";
    program.waitForFinished(300);   // the signal met in the held sync; the disk fast again
    slow.Stop();
    return EndedAsOnExit(shown, 120000, said);
}

// A logout under the desktop's session manager (XSMP: SaveYourself with
// shutdown, then Die) with a job open. A changed job is asked about as File >
// Exit asks: Yes saves it and the logout goes on, Cancel cancels the logout
// and the program runs on with the job as it was. Where the session manager
// lets no one be asked, the changes are kept in a recovery copy, said on
// standard error. An unchanged job is asked nothing. The logout's Die then
// ends the program with its lock and work folder released.
TEST_F(ProgramProcessTest, ALogoutAsksAboutAChangedJobAsExitDoes)
{
    constexpr xcb_keysym_t kY = 0x79, kReturn = 0xff0d, kEscape = 0xff1b;
    const struct {
        const char* what;
        const char* job;
        bool changed;
        const char* order;   // the session manager's SaveYourself
        std::vector<xcb_keysym_t> answers;   // the user's keys in the boxes shown, in turn
        bool logoutGoesOn;
    } cases[] = {
        // "Save changes to Kent.tdb?" Yes, then "Job Saved." OK.
        {"a changed job, Yes", "Kent", true, "save any", {kY, kReturn}, true},
        {"a changed job, Cancel", "Lima", true, "save any", {kEscape}, false},
        {"a changed job where no one may be asked", "Troy", true, "save none", {}, true},
        {"an unchanged job", "Ames", false, "save any", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        const QString job = MakeFMJobFile(jobRoot.path(), QString::fromLatin1(c.job), c.changed);
        const QByteArray saved = FileTools::ReadFile(job);
        OwnSessionManager session;
        ASSERT_FALSE(session.address.isEmpty()) << "the session manager did not start: " << session.said.toStdString();
        OwnDisplay x;
        ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
        QProcessEnvironment shown = env;
        shown.remove(QStringLiteral("ORBALYX_UNATTENDED"));   // the program's own message boxes
        shown.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        shown.insert(QStringLiteral("DISPLAY"), x.display);
        shown.insert(QStringLiteral("HOME"), jobRoot.path());
        QProcess windowManager;   // a client of no session manager, which talks to the program only
        windowManager.setProcessEnvironment(shown);
        windowManager.start(QStringLiteral("openbox"), {});
        ASSERT_TRUE(windowManager.waitForStarted(10000)) << "openbox did not start";
        shown.insert(QStringLiteral("SESSION_MANAGER"), session.address);
        QProcess program;
        program.setProcessEnvironment(shown);
        program.start(ORBALYX_EXE, {job});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(session.WaitFor(QStringLiteral("registered"), 90000))
            << "the program never registered with the session manager: " << session.said.toStdString()
            << program.readAllStandardError().toStdString();
        const QString lock = JobLock::LockPathOf(job);
        for (int i = 0; i < 1800 && program.state() == QProcess::Running && !QFileInfo::exists(lock); ++i)
            program.waitForFinished(50);
        ASSERT_TRUE(QFileInfo::exists(lock)) << "the job never opened (the program "
                                             << (program.state() == QProcess::Running ? "runs" : "ended") << ", "
                                             << program.exitCode() << "): "
                                             << program.readAllStandardError().toStdString();
        program.waitForFinished(1500);   // the open finished
        ASSERT_EQ(program.state(), QProcess::Running);

        session.Order(c.order);
        // The user answers each box as it comes up (the save question, then
        // the save's own report), a key each, into the box that holds the focus.
        Keyboard keys(x.display);
        std::uint32_t answered = XCB_NONE;
        for (const xcb_keysym_t key : c.answers) {
            Keyboard::Active box;
            for (int i = 0; i < 600 && !(box.dialog && box.id != answered); ++i) {
                program.waitForFinished(100);
                box = keys.ActiveWindow();
            }
            ASSERT_TRUE(box.dialog && box.id != answered)
                << "no box came up: " << session.said.toStdString() << program.readAllStandardError().toStdString();
            EXPECT_EQ(box.title, QStringLiteral("Orbalyx"));
            program.waitForFinished(500);   // the box takes keys
            ASSERT_TRUE(keys.Press(key));
            answered = box.id;
        }
        ASSERT_TRUE(session.WaitFor(QStringLiteral("save-yourself-done"), 60000)) << session.said.toStdString();
        const QString told = session.said;
        EXPECT_EQ(told.contains(QStringLiteral("interact-request")), !c.answers.empty()) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("interact-done cancel=1")), !c.logoutGoesOn) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("save-yourself-done success=") +
                                  QLatin1String(c.logoutGoesOn ? "1" : "0")))
            << told.toStdString();
        const auto recoveryCopies = [&] {
            return QDir(QFileInfo(job).path())
                .entryList({QString::fromLatin1(c.job) + " recovered *.fmj"}, QDir::Files);
        };
        if (!c.logoutGoesOn) {
            // The logout cancelled: the program runs on, the job open and
            // changed as it was, nothing written.
            program.waitForFinished(1500);
            EXPECT_EQ(program.state(), QProcess::Running);
            EXPECT_TRUE(QFileInfo::exists(lock));
            EXPECT_EQ(FileTools::ReadFile(job), saved);
            EXPECT_TRUE(recoveryCopies().isEmpty()) << recoveryCopies().join(' ').toStdString();
            program.kill();
            program.waitForFinished(30000);
        } else {
            session.Order("die");
            const bool ended = EndsWithin(program, 60000);
            const QString said = QString::fromLocal8Bit(program.readAllStandardError());
            ASSERT_TRUE(ended) << "still running 60 s after the logout: " << said.toStdString();
            EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
            EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
            EXPECT_FALSE(QFileInfo::exists(lock));
            EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
            if (!c.answers.empty())
                EXPECT_NE(FileTools::ReadFile(job), saved);   // the open's change saved
            else
                EXPECT_EQ(FileTools::ReadFile(job), saved);
            const QStringList copies = recoveryCopies();
            if (c.changed && c.answers.empty()) {
                // Kept once, at the save; the end that follows keeps no second copy.
                ASSERT_EQ(copies.size(), 1) << said.toStdString();
                EXPECT_EQ(said.count("was ended with unsaved changes in "), 1) << said.toStdString();
                EXPECT_TRUE(said.contains("was ended with unsaved changes in " + job +
                                          "; they are kept in the recovery copy " +
                                          QDir(QFileInfo(job).path()).filePath(copies[0])))
                    << said.toStdString();
            } else {
                EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
            }
        }
        windowManager.kill();
        windowManager.waitForFinished(30000);
    }
}

// The session's end (SIGTERM) while a user's input is writing the settings
// (Options > Colors, OK) or a window's place (the same dialog closed with
// Escape), every sync of the program held slow through strace and the signal
// sent once that file's temporary is beside it: the program ends, the file is
// the new one whole, holding what the input wrote, and nothing of the write is
// left beside it. The signal is handled after the event that writes returns,
// so the input's write ends before the program does. The program's own end
// writes neither the colours nor this dialog's place, so what is read
// afterwards is what the input left.
TEST_F(ProgramProcessTest, TheSessionsEndInTheMiddleOfASettingsOrWindowPlaceWriteLeavesTheNewFileWhole)
{
    constexpr xcb_keysym_t kAlt = 0xffe9, kO = 0x6f, kDown = 0xff54, kReturn = 0xff0d, kEscape = 0xff1b;
    // Each case on a user of its own, so that neither file holds what the
    // input writes before it.
    QString settingsFolder, places;
    // What the input writes, read as an INI or as the program reads its
    // places; "" where the file does not hold it, "unreadable" where it is no
    // whole file of its kind.
    const auto curve = [&]() -> QString {
        const QSettings ini(settingsFolder + "/Orbalyx.ini", QSettings::IniFormat);
        return ini.status() != QSettings::NoError ? QStringLiteral("unreadable")
                                                  : ini.value("Colors/gPopCurve").toString();
    };
    const auto place = [&]() -> QString {
        if (!QFileInfo::exists(places))
            return {};
        try {
            return XmlStore(places).GetValue("Data/frmOptionsColor/L-T-W-H");
        } catch (const std::exception&) {
            return QStringLiteral("unreadable");
        }
    };
    const struct {
        const char* what;
        xcb_keysym_t key;
        const char* file;   // in the user's folders
        std::function<QString()> written;
        const char* expected;   // the pattern of what the input writes
    } cases[] = {{"the settings: the Colors options' OK", kReturn, "config/orbalyx/Orbalyx.ini", curve, "^0\\.37$"},
                 {"a window's place: the Colors options closed", kEscape, "data/orbalyx/FormPosn.xml", place,
                  "^-?\\d+,-?\\d+,-?\\d+,-?\\d+$"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        const QDir user(jobRoot.path());
        user.mkpath("config");
        user.mkpath("data");
        settingsFolder = user.filePath("config/orbalyx");
        places = user.filePath("data/orbalyx/FormPosn.xml");
        const QString file = user.filePath(c.file);
        const QString job = MakeFMJobFile(jobRoot.path(), QStringLiteral("Oban"));
        QProcessEnvironment shown = env;
        shown.insert("XDG_CONFIG_HOME", user.filePath("config"));
        shown.insert("XDG_DATA_HOME", user.filePath("data"));
        ShownOnItsJob shownJob;
        ASSERT_EQ(StartShown(shownJob, shown, jobRoot.path(), job), "");
        QProcess& program = shownJob.program;
        Keyboard& keys = *shownJob.keys;
        ASSERT_TRUE(keys.Chord(kAlt, kO));   // Options, "Cities..." first
        program.waitForFinished(500);
        ASSERT_TRUE(keys.Press(kDown));
        ASSERT_TRUE(keys.Press(kReturn));    // "Colors..."
        ASSERT_EQ(WaitForADialog(program, keys, "no \"Color Options\""), "");
        ASSERT_EQ(keys.ActiveWindow().title, QStringLiteral("Color Options"));
        EXPECT_EQ(c.written(), "") << "the file held the input's write before it";
        QString said;
        const std::string end = EndTheSessionAsItWrites(shownJob, file, [&] { return keys.Press(c.key); }, said);
        if (end == kNoTrace)
            GTEST_SKIP() << end;
        ASSERT_EQ(end, "") << said.toStdString();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.expected)).match(c.written()).hasMatch())
            << "the file holds \"" << c.written().toStdString() << "\"; the program said: " << said.toStdString();
        EXPECT_TRUE(FileTools::TemporariesOf(file).isEmpty()) << FileTools::TemporariesOf(file).join(' ').toStdString();
    }
}

// The session's end (SIGTERM) while Ctrl+S is writing the job (a slow disk:
// every sync of the program held, through strace, and the signal sent once
// the job's temporary is beside it): the job file is afterwards the old job
// whole or the new one whole, nothing of the write is left beside it, and the
// terminal says a recovery copy exactly where the job file did not get the
// changes.
TEST_F(ProgramProcessTest, TheSessionsEndInTheMiddleOfASaveLeavesTheJobWholeOldOrNew)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kS = 0x73, kReturn = 0xff0d;
    QTemporaryDir jobRoot;
    ASSERT_TRUE(jobRoot.isValid());
    const QString job = MakeFMJobFile(jobRoot.path(), QStringLiteral("Glasgow"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    ShownOnItsJob shownJob;
    ASSERT_EQ(StartShown(shownJob, env, jobRoot.path(), job), "");
    QProcess& program = shownJob.program;
    Keyboard& keys = *shownJob.keys;
    ASSERT_TRUE(keys.Chord(kControl, kS));
    ASSERT_EQ(WaitForADialog(program, keys, "no \"Replace\" question"), "");
    // "Replace ...?" OK: the save starts
    QString said;
    const std::string end = EndTheSessionAsItWrites(shownJob, job, [&] { return keys.Press(kReturn); }, said);
    if (end == kNoTrace)
        GTEST_SKIP() << end;
    ASSERT_EQ(end, "") << said.toStdString();
    const QByteArray after = FileTools::ReadFile(job);
    EXPECT_FALSE(Archiver().List(job).empty()) << "the job file is no whole job: " << said.toStdString();
    EXPECT_TRUE(FileTools::TemporariesOf(job).isEmpty()) << FileTools::TemporariesOf(job).join(' ').toStdString();
    const bool changesKept = said.contains("they are kept in the recovery copy ");
    EXPECT_EQ(after == saved, changesKept) << (after == saved ? "old job" : "new job") << ": " << said.toStdString();
}

// Ctrl+S on a job file with a second name (a hard link beside it), ended in
// the middle of its write of the new bytes over the old ones. Killed
// (SIGKILL: a crash, the OOM killer) while strace holds that write after its
// first piece: the next open, by the second name, finds both names holding
// the old job whole (put back from the copy the save kept of it), opens it,
// and leaves nothing of the killed save beside them; before, the names held
// the new job's first bytes over the old job's rest, which no open could read.
// The session's end (SIGTERM) there, every sync held slow: the save ends
// first, both names the new job whole, no recovery copy.
TEST_F(ProgramProcessTest, AProgramEndedInASaveThroughASecondNameLeavesBothNamesWhole)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kS = 0x73, kReturn = 0xff0d;
    const struct {
        const char* what;
        int signal;
    } cases[] = {{"SIGKILL", SIGKILL}, {"SIGTERM", SIGTERM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        const QString job = MakeFMJobFile(jobRoot.path(), QStringLiteral("Hanover"), true);
        {
            // Comments that pack to well over one write of the copy (64 KiB), so
            // that the kill lands with the file half written.
            const QString db = QDir(jobRoot.path()).filePath("build-Hanover/Hanover.tdb");
            {
                db::Database d(db, db::OpenMode::ReadWrite);
                d.Exec("UPDATE information SET Comments = hex(randomblob(150000))");
            }
            Archiver().Pack(job, {db});
        }
        const QString second = QFileInfo(job).absolutePath() + "/Hanover second name.fmj";
        ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(second).constData()), 0);
        const QByteArray old = FileTools::ReadFile(job);
        ASSERT_GT(old.size(), 2 * 65536);
        ShownOnItsJob shownJob;
        ASSERT_EQ(StartShown(shownJob, env, jobRoot.path(), job), "");
        QProcess& program = shownJob.program;
        QProcess& windowManager = shownJob.windowManager;
        Keyboard& keys = *shownJob.keys;
        ASSERT_TRUE(keys.Chord(kControl, kS));
        ASSERT_EQ(WaitForADialog(program, keys, "no \"Replace\" question"), "");
        const pid_t pid = static_cast<pid_t>(program.processId());
        // SIGKILL: the second write over the job's bytes held at its start, the
        // first one done. SIGTERM: a slow disk, every sync held a while.
        FailingCalls held(c.signal == SIGKILL ? "pwrite64" : "fsync,fdatasync",
                          c.signal == SIGKILL ? "delay_enter=600000000" : "delay_enter=600000",
                          c.signal == SIGKILL ? QStringList{job} : QStringList{}, c.signal == SIGKILL ? "2" : "1+", pid);
        if (!held.attached()) {
            program.kill();
            program.waitForFinished(30000);
            GTEST_SKIP() << "strace cannot trace the program here";
        }
        ASSERT_TRUE(keys.Press(kReturn));   // "Replace ...?" OK: the save starts
        const auto begun = [&] {
            QFile f(job);
            return f.open(QIODevice::ReadOnly) && f.read(65536) != old.left(65536);
        };
        bool writing = false;
        for (int i = 0; i < 3000 && !writing && program.state() == QProcess::Running; ++i) {
            writing = begun();
            if (!writing)
                program.waitForFinished(20);
        }
        ASSERT_TRUE(writing) << "the save never began writing over the job";
        // The new job, whole in the save's temporary until the write ends.
        QByteArray fresh;
        for (const QString& t : FileTools::TemporariesOf(job))
            if (const QByteArray b = FileTools::ReadFile(t); b.left(65536) == FileTools::ReadFile(job).left(65536))
                fresh = b;
        ASSERT_EQ(::kill(pid, c.signal), 0);
        if (c.signal != SIGKILL)
            program.waitForFinished(300);   // the signal met in the held sync; the disk fast again
        held.Stop();   // a killed program's end is reported to the test once strace lets go
        const bool ended = EndsWithin(program, 120000);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        windowManager.kill();
        windowManager.waitForFinished(30000);
        ASSERT_TRUE(ended) << "still running 120 s after the signal";
        ASSERT_FALSE(fresh.isEmpty()) << "no finished temporary of the save was found";
        if (c.signal == SIGKILL) {
            // The next open, by the other name: the job opens, whole.
            EXPECT_EQ(run({second, "--quit-after-start"}, 120000), 0) << errors.toStdString();
            EXPECT_FALSE(errors.contains("could not be opened")) << errors.toStdString();
            EXPECT_FALSE(errors.contains("damaged")) << errors.toStdString();
        } else {
            EXPECT_EQ(program.exitCode(), 0) << said.toStdString();
            EXPECT_FALSE(said.contains("recovery copy")) << said.toStdString();
        }
        struct stat a {}, b {};
        ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &a), 0);
        ASSERT_EQ(::stat(QFile::encodeName(second).constData(), &b), 0);
        EXPECT_TRUE(a.st_ino == b.st_ino && a.st_nlink == 2) << "the names are no longer one file";
        const QByteArray after = FileTools::ReadFile(second);
        EXPECT_TRUE(after == (c.signal == SIGKILL ? old : fresh))
            << (after == fresh ? "the new job" : after == old ? "the old job" : "neither the old job nor the new one");
        QStringList beside = QDir(QFileInfo(job).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        beside.removeIf([](const QString& n) { return n.endsWith(".lock"); });   // the programs' locks
        EXPECT_EQ(beside.join(" | ").toStdString(), "Hanover second name.fmj | Hanover.fmj");
    }
}

// Ctrl+S on a job opened through a symbolic link in another folder, ended in
// the middle of the save. Killed (SIGKILL) while strace holds the program at
// the rename that would put the saved job in place: the link is still a link,
// the file it names the old job whole, and the next open through the link
// opens it and removes what the killed save left beside that file (before, it
// stayed there until a save). The session's end (SIGTERM) once the save's
// temporary is there, every sync held slow: the save ends first, the file the
// link names the new job whole, nothing left beside it, no recovery copy.
TEST_F(ProgramProcessTest, AProgramEndedInASaveThroughALinkLeavesTheLinkAndTheJobWhole)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kS = 0x73, kReturn = 0xff0d;
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal == SIGKILL ? "SIGKILL" : "SIGTERM");
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        const QString job = MakeFMJobFile(jobRoot.path(), QStringLiteral("Oslo"), true);
        ASSERT_TRUE(QDir(jobRoot.path()).mkpath("links"));
        const QString link = QDir(jobRoot.path()).filePath("links/Oslo.fmj");
        ASSERT_TRUE(QFile::link("../jobs/Oslo.fmj", link));
        const QByteArray old = FileTools::ReadFile(job);
        ShownOnItsJob shownJob;
        ASSERT_EQ(StartShown(shownJob, env, jobRoot.path(), link), "");
        QProcess& program = shownJob.program;
        QProcess& windowManager = shownJob.windowManager;
        Keyboard& keys = *shownJob.keys;
        ASSERT_TRUE(keys.Chord(kControl, kS));
        ASSERT_EQ(WaitForADialog(program, keys, "no \"Replace\" question"), "");
        const pid_t pid = static_cast<pid_t>(program.processId());
        if (signal == SIGKILL) {
            const KilledWrite killed = KillAtTheRenameOnto(pid, job, [&] { return keys.Press(kReturn); });
            program.waitForFinished(30000);
            if (killed == KilledWrite::NoTrace)
                GTEST_SKIP() << "strace cannot trace the program here";
            ASSERT_EQ(killed, KilledWrite::Killed) << "the save never came to put the job in place";
            EXPECT_TRUE(FileTools::ReadFile(job) == old);
            ASSERT_EQ(FileTools::TemporariesOf(job).size(), 1);
            EXPECT_EQ(run({link, "--quit-after-start"}, 120000), 0) << errors.toStdString();
            EXPECT_FALSE(errors.contains("could not be opened")) << errors.toStdString();
        } else {
            // "Replace ...?" OK: the save starts
            QString said;
            const std::string end = EndTheSessionAsItWrites(shownJob, job, [&] { return keys.Press(kReturn); }, said);
            if (end == kNoTrace)
                GTEST_SKIP() << end;
            ASSERT_EQ(end, "") << said.toStdString();
            EXPECT_FALSE(FileTools::ReadFile(job) == old) << "the save did not end: " << said.toStdString();
            EXPECT_FALSE(Archiver().List(job).empty()) << "the job file is no whole job: " << said.toStdString();
            EXPECT_FALSE(said.contains("recovery copy")) << said.toStdString();
        }
        windowManager.kill();
        windowManager.waitForFinished(30000);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(job).absoluteFilePath());
        EXPECT_TRUE(FileTools::TemporariesOf(job).isEmpty()) << FileTools::TemporariesOf(job).join(' ').toStdString();
        EXPECT_TRUE(FileTools::TemporariesOf(link).isEmpty()) << FileTools::TemporariesOf(link).join(' ').toStdString();
    }
}

// The session's end (SIGTERM) while File > Save As is writing the job under
// its new name (every sync of the program held slow through strace, the
// signal sent once the new name's temporary is beside it): the new file is
// afterwards the job whole or not there, the old file as it was, nothing of
// the write left beside them, and a recovery copy said exactly where the
// changes reached no file. The name is typed into the save dialog by real keys.
TEST_F(ProgramProcessTest, TheSessionsEndInTheMiddleOfASaveAsLeavesTheJobWholeOrUnwritten)
{
    constexpr xcb_keysym_t kAlt = 0xffe9, kF = 0x66, kA = 0x61, kReturn = 0xff0d;
    const TypableFolder typable("saveas");
    ASSERT_TRUE(QFileInfo(typable.path).isDir());
    const QString& folder = typable.path;
    const QString job = MakeFMJobFile(folder, QStringLiteral("Aberdeen"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    const QString chosen = folder + "/jobs/renamed.fmj";
    ShownOnItsJob shownJob;
    ASSERT_EQ(StartShown(shownJob, env, folder, job), "");
    QProcess& program = shownJob.program;
    Keyboard& keys = *shownJob.keys;
    ASSERT_TRUE(keys.Chord(kAlt, kF));   // File
    program.waitForFinished(500);        // the menu is up
    ASSERT_TRUE(keys.Press(kA));         // Save As...
    ASSERT_EQ(WaitForADialog(program, keys, "no save dialog"), "");
    for (const QChar ch : chosen)
        ASSERT_TRUE(keys.Press(ch.unicode())) << "no key gives " << QString(ch).toStdString();
    // the name taken: the save starts
    QString said;
    const std::string end = EndTheSessionAsItWrites(shownJob, chosen, [&] { return keys.Press(kReturn); }, said);
    if (end == kNoTrace)
        GTEST_SKIP() << end;
    ASSERT_EQ(end, "") << said.toStdString();
    EXPECT_EQ(FileTools::ReadFile(job), saved);   // Save As leaves the old file as it was
    const bool written = QFileInfo::exists(chosen);
    if (written) {
        EXPECT_FALSE(Archiver().List(chosen).empty()) << "the new file is no whole job: " << said.toStdString();
    }
    EXPECT_TRUE(FileTools::TemporariesOf(chosen).isEmpty()) << FileTools::TemporariesOf(chosen).join(' ').toStdString();
    EXPECT_TRUE(FileTools::TemporariesOf(job).isEmpty()) << FileTools::TemporariesOf(job).join(' ').toStdString();
    const bool changesKept = said.contains("they are kept in the recovery copy ");
    EXPECT_EQ(!written, changesKept) << (written ? "saved under the new name" : "not saved") << ": " << said.toStdString();
}

// The session's end (SIGTERM) while a window waits on the user inside a menu's
// command (File > Save As...'s file dialog, Options > Colors...): the request
// is read in the window's own event loop, under the command that opened it.
// The window is closed unanswered, the command returns, and the program then
// ends as on Exit: exit code 0, the job's changes in a recovery copy, the job
// file as last saved. Ended at once, under the command, the program once
// crashed there on the windows its own shutdown had deleted.
TEST_F(ProgramProcessTest, TheSessionsEndWhileAWindowWaitsOnTheUserEndsItCleanly)
{
    constexpr xcb_keysym_t kAlt = 0xffe9, kF = 0x66, kA = 0x61, kO = 0x6f, kDown = 0xff54, kReturn = 0xff0d;
    const struct {
        const char* what;
        const char* job;
        std::vector<xcb_keysym_t> keys;   // after the menu's Alt chord
        xcb_keysym_t menu;
    } cases[] = {{"File > Save As...", "Wick", {kA}, kF}, {"Options > Colors...", "Ayr", {kDown, kReturn}, kO}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir jobRoot;
        ASSERT_TRUE(jobRoot.isValid());
        // A job from before jobs had their id: the open brings it up to
        // date, a change not yet saved.
        const QString job = MakeFMJobFile(jobRoot.path(), QString::fromLatin1(c.job), true);
        const QByteArray saved = FileTools::ReadFile(job);
        ShownOnItsJob shownJob;
        ASSERT_EQ(StartShown(shownJob, env, jobRoot.path(), job), "");
        QProcess& program = shownJob.program;
        Keyboard& keys = *shownJob.keys;
        ASSERT_TRUE(keys.Chord(kAlt, c.menu));
        program.waitForFinished(500);   // the menu is up
        for (const xcb_keysym_t key : c.keys)
            ASSERT_TRUE(keys.Press(key));
        ASSERT_EQ(WaitForADialog(program, keys, "no window"), "");
        QString said;
        EXPECT_EQ(TerminateShown(shownJob, said), "") << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
        EXPECT_EQ(FileTools::ReadFile(job), saved);
        const QStringList copies =
            QDir(QFileInfo(job).path()).entryList({QString::fromLatin1(c.job) + " recovered *.fmj"}, QDir::Files);
        ASSERT_EQ(copies.size(), 1) << said.toStdString();
        EXPECT_TRUE(said.contains("they are kept in the recovery copy " +
                                  QDir(QFileInfo(job).path()).filePath(copies[0])))
            << said.toStdString();
    }
}

// The session's end while a command runs, and the program killed before the
// command returns, as a logout does once its grace is over: File > Save As up
// (a command in the dialog's own loop) on a job with an unsaved change,
// SIGTERM, and SIGKILL as soon as the program says the changes are kept. A
// whole recovery copy is there and offered at the next open, the job file as
// last saved. Held until the command returned, the copy was written only then,
// and a command running past the grace lost the work.
TEST_F(ProgramProcessTest, TheSessionsEndUnderACommandKeepsTheChangesBeforeItReturns)
{
    constexpr xcb_keysym_t kAlt = 0xffe9, kF = 0x66, kA = 0x61;
    QTemporaryDir jobRoot;
    ASSERT_TRUE(jobRoot.isValid());
    const QString job = MakeFMJobFile(jobRoot.path(), QStringLiteral("Oban"), true);
    const QByteArray saved = FileTools::ReadFile(job);
    ShownOnItsJob shownJob;
    ASSERT_EQ(StartShown(shownJob, env, jobRoot.path(), job), "");
    QProcess& program = shownJob.program;
    Keyboard& keys = *shownJob.keys;
    ASSERT_TRUE(keys.Chord(kAlt, kF));
    program.waitForFinished(500);   // the menu is up
    ASSERT_TRUE(keys.Press(kA));
    ASSERT_EQ(WaitForADialog(program, keys, "no Save As dialog"), "");
    const pid_t pid = static_cast<pid_t>(program.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    QString said;
    const QString kept = "was asked to end while a command ran; the unsaved changes in " + job +
                         " are kept meanwhile in the recovery copy ";
    for (int i = 0; i < 3000 && !said.contains(kept) && program.state() == QProcess::Running; ++i) {
        program.waitForReadyRead(20);
        said += QString::fromLocal8Bit(program.readAllStandardError());
    }
    ::kill(pid, SIGKILL);   // the logout's grace is over
    program.waitForFinished(30000);
    shownJob.windowManager.kill();
    shownJob.windowManager.waitForFinished(10000);
    said += QString::fromLocal8Bit(program.readAllStandardError());
    ASSERT_TRUE(said.contains(kept)) << said.toStdString();
    const QDir jobs(QFileInfo(job).path());
    const QStringList copies = jobs.entryList({QStringLiteral("Oban recovered *.fmj")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(copies.isEmpty()) << said.toStdString();
    EXPECT_EQ(FileTools::ReadFile(job), saved);
    EXPECT_EQ(run({job, "--quit-after-start"}, 120000), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains("MsgBox [Recovery Copy of the Job] " + job +
                                " / The program was ended with unsaved changes in this job; they were kept in "
                                "the recovery copy "))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains("Damaged Recovery Copy")) << errors.toStdString();
}

// The session's end (SIGTERM) while a job opens (Ctrl+O, its name typed,
// Return; the signal sent once the open has taken the job's lock): the open
// shows its progress between its steps, where the request is read. The open
// finishes and the program then ends as on Exit: exit code 0, both jobs as
// they were on disk, their locks and the work folders gone. Ended in the
// middle of the open, the program went on opening a job its shutdown had
// closed, on windows it had deleted.
TEST_F(ProgramProcessTest, TheSessionsEndWhileAJobOpensEndsItCleanly)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kO = 0x6f;
    const TypableFolder typable("opening");
    ASSERT_TRUE(QFileInfo(typable.path).isDir());
    const QString& folder = typable.path;
    const QString first = MakeFMJobFile(folder + "/one", QStringLiteral("elgin"));
    const QString second = MakeFMJobFile(folder + "/two", QStringLiteral("nairn"));
    const QByteArray firstSaved = FileTools::ReadFile(first), secondSaved = FileTools::ReadFile(second);
    ShownOnItsJob shownJob;
    ASSERT_EQ(StartShown(shownJob, env, folder, first), "");
    QProcess& program = shownJob.program;
    Keyboard& keys = *shownJob.keys;
    ASSERT_TRUE(keys.Chord(kControl, kO));
    ASSERT_EQ(WaitForADialog(program, keys, "no open dialog"), "");
    const QString lock = JobLock::LockPathOf(second);
    ASSERT_EQ(NameTheFile(program, keys, second, [&lock] { return QFileInfo::exists(lock); }), "")
        << "the open never began";
    QString said;
    EXPECT_EQ(TerminateShown(shownJob, said), "") << said.toStdString();
    EXPECT_FALSE(said.contains("QStandardPaths")) << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(first)));
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    EXPECT_EQ(FileTools::ReadFile(first), firstSaved);
    EXPECT_EQ(FileTools::ReadFile(second), secondSaved);
    EXPECT_FALSE(said.contains("Error")) << said.toStdString();
}

// The program shown on `first`, its open of `second` begun by the user's keys
// (Ctrl+O, the name typed, Return) with every read of the program held by
// `delay` (strace's "delay_enter=MICROSECONDS") in `slow`: the open, pumping
// events between its steps, runs on for a while. "" once the open has taken
// the second job's lock; kNoTrace where strace cannot trace the program.
std::string ProgramProcessTest::BeginASlowOpen(ShownOnItsJob& shown, const QString& first, const QString& second,
                                               const QString& home, const QString& delay,
                                               std::unique_ptr<FailingCalls>& slow)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kO = 0x6f;
    if (std::string f = StartShown(shown, env, home, first); !f.empty())
        return f;
    QProcess& program = shown.program;
    Keyboard& keys = *shown.keys;
    if (!keys.Chord(kControl, kO))
        return "Ctrl+O could not be typed";
    if (std::string f = WaitForADialog(program, keys, "no open dialog"); !f.empty())
        return f;
    slow = std::make_unique<FailingCalls>("pread64", delay, QStringList{}, "1+",
                                          static_cast<pid_t>(program.processId()));
    if (!slow->attached())
        return kNoTrace;
    const QString lock = JobLock::LockPathOf(second);
    if (std::string f = NameTheFile(program, keys, second, [&lock] { return QFileInfo::exists(lock); }); !f.empty())
        return "the open never began: " + f;
    return {};
}

// The session's end (SIGTERM) while a job's open runs on for seconds, every
// read of its database slow, pumping events between its steps: the request
// waits until the open has returned, within the bound a held end has, and the
// program then ends as on Exit: exit code 0, both jobs as they were, their
// locks and the work folders gone, no error. Ended in the middle of the open
// (as a bound taken short would end it), the shutdown closed the job under the
// open, which went on over what was closed.
TEST_F(ProgramProcessTest, TheSessionsEndWhileAnOpenRunsOnWaitsForItToReturn)
{
    const TypableFolder typable("slow-open");
    ASSERT_TRUE(QFileInfo(typable.path).isDir());
    const QString first = MakeFMJobFile(typable.path + "/one", QStringLiteral("brora"));
    const QString second = MakeFMJobFile(typable.path + "/two", QStringLiteral("lairg"));
    const QByteArray firstSaved = FileTools::ReadFile(first), secondSaved = FileTools::ReadFile(second);
    ShownOnItsJob shownJob;
    std::unique_ptr<FailingCalls> slow;
    const std::string begun = BeginASlowOpen(shownJob, first, second, typable.path, "delay_enter=60000", slow);
    if (begun == kNoTrace)
        GTEST_SKIP() << kNoTrace;
    ASSERT_EQ(begun, "");
    ASSERT_EQ(::kill(static_cast<pid_t>(shownJob.program.processId()), SIGTERM), 0);
    QString said;
    const std::string ended = EndedAsOnExit(shownJob, 120000, said);
    slow.reset();
    EXPECT_EQ(ended, "") << said.toStdString();
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(second)));
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(first)));
    EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    EXPECT_EQ(FileTools::ReadFile(first), firstSaved);
    EXPECT_EQ(FileTools::ReadFile(second), secondSaved);
    EXPECT_FALSE(said.contains("Error")) << said.toStdString();
}

// A second request while the end waits on a running command, as a logout's
// second SIGTERM or the user's second Ctrl+C: an open of another job begun with
// every read of the program held 0.4 s (the open pauses for seconds between
// its steps), SIGTERM once the open has the second job's lock and, once the
// first request is held, a second SIGTERM. The program ends as on Exit (exit
// code 0) without waiting for the open: the one recovery copy of a changed
// job is the one written at the first request (an end after the open had
// returned writes the job again as the open left it), offered whole at the
// next open; both locks and the work folders are gone and both job files as
// they were on disk. Read only at the open's next pause, the second request
// waited as the first; carried out there, the main window's shutdown closed
// the job under the open, which went on over what was closed and crashed.
TEST_F(ProgramProcessTest, ASecondRequestWhileTheEndWaitsOnARunningOpenEndsItWithTheWorkKept)
{
    const struct {
        const char* what;
        const char* first;
        bool changed;   // an older job: brought up to date at its open
    } cases[] = {{"a changed job", "dornoch", true}, {"an unchanged job", "golspie", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TypableFolder typable(c.first);
        ASSERT_TRUE(QFileInfo(typable.path).isDir());
        const QString first = MakeFMJobFile(typable.path + "/one", QString::fromLatin1(c.first), c.changed);
        const QString second = MakeFMJobFile(typable.path + "/two", QStringLiteral("tain"));
        const QByteArray firstSaved = FileTools::ReadFile(first), secondSaved = FileTools::ReadFile(second);
        ShownOnItsJob shownJob;
        std::unique_ptr<FailingCalls> slow;
        const std::string begun = BeginASlowOpen(shownJob, first, second, typable.path, "delay_enter=400000", slow);
        if (begun == kNoTrace)
            GTEST_SKIP() << kNoTrace;
        ASSERT_EQ(begun, "");
        QProcess& program = shownJob.program;
        const pid_t pid = static_cast<pid_t>(program.processId());
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        QString said;
        const QString kept = "was asked to end while a command ran; the unsaved changes in " + first +
                             " are kept meanwhile in the recovery copy ";
        if (c.changed) {
            for (int i = 0; i < 6000 && !said.contains(kept) && program.state() == QProcess::Running; ++i) {
                program.waitForReadyRead(20);
                said += QString::fromLocal8Bit(program.readAllStandardError());
            }
            ASSERT_TRUE(said.contains(kept)) << said.toStdString();
        } else {
            program.waitForFinished(2000);   // the request read at the open's next pause
        }
        ASSERT_EQ(program.state(), QProcess::Running) << said.toStdString();
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        const std::string ended = EndedAsOnExit(shownJob, 120000, said);
        slow.reset();
        EXPECT_EQ(ended, "") << said.toStdString();
        EXPECT_TRUE(said.contains("was asked again to end while a command ran, and ended without waiting for it"))
            << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(second)));
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(first)));
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
        EXPECT_EQ(FileTools::ReadFile(first), firstSaved);
        EXPECT_EQ(FileTools::ReadFile(second), secondSaved);
        const QDir jobs(QFileInfo(first).path());
        const QStringList copies =
            jobs.entryList({QString::fromLatin1(c.first) + " recovered *.fmj"}, QDir::Files, QDir::Name);
        if (!c.changed) {
            EXPECT_TRUE(copies.isEmpty()) << copies.join(' ').toStdString();
            continue;
        }
        ASSERT_EQ(copies.size(), 1) << said.toStdString();
        const QString copy = jobs.filePath(copies[0]);
        EXPECT_TRUE(said.contains(kept + copy + ".")) << said.toStdString();
        EXPECT_TRUE(said.contains("the unsaved changes in " + first + " are kept in the recovery copy " + copy +
                                  ", offered when the job is next opened."))
            << said.toStdString();
        EXPECT_EQ(run({first, "--quit-after-start"}, 120000), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains("MsgBox [Recovery Copy of the Job] " + first +
                                    " / The program was ended with unsaved changes in this job; they were kept in "
                                    "the recovery copy "))
            << errors.toStdString();
        EXPECT_FALSE(errors.contains("Damaged Recovery Copy")) << errors.toStdString();
    }
}

// Too little memory for start-up (a memory limit as `ulimit -v` sets, in KB;
// near 400 MB the station databases' set-up once waited for good on threads
// that could not start, a little above it crashed): the program says why and
// ends with a non-zero status, or it runs. It never sits on a window that
// cannot paint.
TEST_F(ProgramProcessTest, TooLittleMemoryAtStartUpIsSaidOrItRuns)
{
    OwnDisplay x;
    ASSERT_FALSE(x.display.isEmpty()) << "Xvfb did not start";
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display);
    for (const rlim_t limitKB : {rlim_t(380000), rlim_t(400000), rlim_t(420000)}) {
        SCOPED_TRACE("ulimit -v " + std::to_string(limitKB));
        QProcess program;
        program.setProcessEnvironment(env);
        program.setChildProcessModifier([limitKB] {
            const rlimit r{limitKB * 1024, limitKB * 1024};
            ::setrlimit(RLIMIT_AS, &r);
        });
        program.start(ORBALYX_EXE, {QStringLiteral("--quit-after-start")});
        ASSERT_TRUE(program.waitForStarted(10000));
        const bool ended = EndsWithin(program, 120000);
        const QString said = QString::fromLocal8Bit(program.readAllStandardError());
        ASSERT_TRUE(ended) << "still starting 120 s on: " << said.toStdString();
        ASSERT_EQ(program.exitStatus(), QProcess::NormalExit) << said.toStdString();
        if (program.exitCode() != 0) {
            EXPECT_TRUE(said.contains(QStringLiteral("Orbalyx cannot start: "))) << said.toStdString();
            EXPECT_TRUE(said.contains(QStringLiteral("raise the program's memory limit"))) << said.toStdString();
        }
        EXPECT_TRUE(workFoldersLeft().isEmpty()) << workFoldersLeft().join(' ').toStdString();
    }
}

// Waits, within a bound, until a dialog other than `shown` (the window that
// held the keys before) holds them, and a moment more for it to take them;
// "" then, else `what` did not come up.
std::string WaitForAnotherDialog(QProcess& program, Keyboard& keys, std::uint32_t shown, const std::string& what)
{
    Keyboard::Active box;
    for (int i = 0; i < 600 && (!box.dialog || box.id == shown); ++i) {
        program.waitForFinished(100);
        box = keys.ActiveWindow();
    }
    if (!box.dialog || box.id == shown)
        return what + " came up: " + program.readAllStandardError().toStdString();
    program.waitForFinished(500);   // the box takes keys
    return {};
}

// The session's end (SIGTERM) in the middle of a write to a file the user
// named, over an older file of that name: Tools > Export > Markers to LatLon
// (the text exports' writer, which the contour exports share) and File >
// Print to a PDF file. Every sync of the program is held slow through strace
// and the signal sent once the write's temporary is beside the file: the
// write ends first (the signal is handled once the event that writes
// returns), so the file is afterwards the new one whole, to its last line or
// its %%EOF, nothing of the write is left beside it, and the program ends as
// asked.
TEST_F(ProgramProcessTest, TheSessionsEndInTheMiddleOfAnExportOrAPrintLeavesTheNewFileWhole)
{
    constexpr xcb_keysym_t kControl = 0xffe3, kShift = 0xffe1, kAlt = 0xffe9, kTab = 0xff09, kSpace = 0x20,
                           kP = 0x70, kT = 0x74, kUp = 0xff52, kDown = 0xff54, kRight = 0xff53, kReturn = 0xff0d,
                           kY = 0x79;
    const TypableFolder typable("export");
    ASSERT_TRUE(QFileInfo(typable.path).isDir());
    const QString& folder = typable.path;
    const QString job = MakeFMJobFile(folder, QStringLiteral("Glasgow"));
    constexpr int kMarkers = 400;
    {
        const QString db = QDir(folder).filePath("build-Glasgow/Glasgow.tdb");
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            for (int i = 1; i <= kMarkers; ++i)
                d.Exec(QStringLiteral("INSERT INTO markers (name, lat, lon) VALUES ('Marker %1', %2, %3)")
                           .arg(i)
                           .arg(583200 + i)
                           .arg(-1083600 - i));
        }
        Archiver().Pack(job, {db});
    }
    using Reach = std::function<std::string(QProcess&, Keyboard&, const QString&)>;
    // Tools > Export > Markers to LatLon ("Search Results" is off with no
    // search shown, so the submenu opens on "Station Table to CSV"), the
    // file's name typed into the save dialog.
    const Reach exportMarkers = [&](QProcess& program, Keyboard& keys, const QString& file) -> std::string {
        if (!keys.Chord(kAlt, kT))
            return "no Alt+T";
        program.waitForFinished(500);   // the menu is up
        for (const xcb_keysym_t k : {kUp, kUp, kRight})   // up past Import to Export, into it
            keys.Press(k);
        program.waitForFinished(500);   // the submenu is up
        for (const xcb_keysym_t k : {kDown, kDown, kReturn})
            keys.Press(k);
        if (const std::string e = WaitForADialog(program, keys, "no save dialog"); !e.empty())
            return e;
        const std::uint32_t fileDialog = keys.ActiveWindow().id;
        for (const QChar ch : file)
            if (!keys.Press(ch.unicode()))
                return "no key gives " + QString(ch).toStdString();
        keys.Press(kReturn);
        return WaitForAnotherDialog(program, keys, fileDialog, "no \"replace it?\" question");
    };
    // File > Print; "PDF File" is the printer where none was used before.
    // From it: the orientation, the copies, Cancel (Print is off until a
    // choice is made), the tabs, then Job Map; back from there to Print. The
    // file offered is the one named after the job, beside it.
    const Reach printToPdf = [&](QProcess& program, Keyboard& keys, const QString&) -> std::string {
        if (!keys.Chord(kControl, kP))
            return "no Ctrl+P";
        if (const std::string e = WaitForADialog(program, keys, "no Print dialog"); !e.empty())
            return e;
        const std::uint32_t printDialog = keys.ActiveWindow().id;
        for (int i = 0; i < 5; ++i)
            keys.Press(kTab);
        keys.Press(kSpace);   // Job Map
        for (int i = 0; i < 3; ++i)
            keys.Chord(kShift, kTab);
        keys.Press(kSpace);   // Print
        if (const std::string e = WaitForAnotherDialog(program, keys, printDialog, "no file question"); !e.empty())
            return e;
        const std::uint32_t fileDialog = keys.ActiveWindow().id;
        keys.Press(kReturn);   // the name offered
        return WaitForAnotherDialog(program, keys, fileDialog, "no \"replace it?\" question");
    };
    const auto lastMarkerLast = [](const QByteArray& b) {
        return b.count("\r\n") == kMarkers && b.startsWith("40.5") &&
               b.endsWith(QStringLiteral("\"Marker %1\",12, 1, 1\r\n").arg(kMarkers).toLatin1());
    };
    const auto pdfWhole = [](const QByteArray& b) { return b.startsWith("%PDF-") && b.trimmed().endsWith("%%EOF"); };
    const struct {
        const char* what;
        QString file;
        QByteArray older;
        Reach reach;
        std::function<bool(const QByteArray&)> whole;
        const char* beside;   // every file of its folder afterwards
    } writes[] = {
        {"Markers to LatLon", folder + "/markers.txt", "an older export the user keeps\r\n", exportMarkers,
         lastMarkerLast, "markers.txt"},
        {"Print to a PDF file", folder + "/jobs/Glasgow.pdf", "%PDF-1.4 an older print the user keeps\n%%EOF\n",
         printToPdf, pdfWhole, "Glasgow.fmj Glasgow.pdf"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        FileTools::WriteFileAtomic(w.file, w.older);
        ShownOnItsJob shownJob;
        ASSERT_EQ(StartShown(shownJob, env, folder, job), "");
        QProcess& program = shownJob.program;
        Keyboard& keys = *shownJob.keys;
        ASSERT_EQ(w.reach(program, keys, w.file), "");
        // Yes, replace it: the write starts
        QString said;
        const std::string end = EndTheSessionAsItWrites(shownJob, w.file, [&] { return keys.Press(kY); }, said);
        if (end == kNoTrace)
            GTEST_SKIP() << end;
        ASSERT_EQ(end, "") << said.toStdString();
        const QByteArray after = FileTools::ReadFile(w.file);
        EXPECT_FALSE(after == w.older) << "the write did not end: " << said.toStdString();
        EXPECT_TRUE(w.whole(after)) << "not whole: " << after.size() << " bytes, ending "
                                    << after.right(40).toStdString();
        EXPECT_TRUE(FileTools::TemporariesOf(w.file).isEmpty())
            << FileTools::TemporariesOf(w.file).join(' ').toStdString();
        EXPECT_EQ(QDir(QFileInfo(w.file).absolutePath()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
                  w.beside);
    }
}

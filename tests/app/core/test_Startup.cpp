// Start-up, mode switch and shutdown, driven in-process.
#include "StartupFixture.h"

#include "app/core/SingleInstanceLock.h"
#include "app/core/modLookupTables.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/XmlStore.h"

#include <functional>

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// Writes a recent-jobs file with keys of the form mode/FileN. Each mode's first entry differs, so
// a test reading entry 0 can tell whose list was loaded. It must run before the start-up or mode
// change that is to read the file.
void seedMRU(const QString& userFolder)
{
    XmlStore s;
    s.SetValue("FM/File1", "/jobs/fm-a.fmj");
    s.SetValue("FM/File2", "/jobs/fm-b.fmj");
    s.SetValue("AM/File1", "/jobs/am-a.amj");
    s.SetValue("TV/File1", "/jobs/tv-a.tvj");
    s.Save(QDir(userFolder).filePath("MRUFile.xml"));
}
} // namespace

// Checks the parser alone, so no fixture or start-up is needed. Arguments are independent: the
// mode comes from START=, the job from a path, and neither row with both or one of them changes
// the other's result.
TEST(CommandLineTest, ModeAndJobFile)
{
    struct Case {
        QStringList args;
        int mode;
        QString jobSuffix;
        bool quit;
    };
    // The rows fix the edge cases: START is matched without regard to case, surrounding quotes are
    // stripped from a path, and ".AMJ" counts as a job extension just as ".fmj" does. A path such
    // as /x/notes.txt is dropped without an error, leaving the job empty and the mode at FM.
    const Case cases[] = {
        {{}, ModeFM, "", false},
        {{"START=AM"}, ModeAM, "", false},
        {{"start=tv"}, ModeTV, "", false},
        {{"START=FM"}, ModeFM, "", false},
        {{"/home/u/jobs/Site 1.fmj"}, ModeFM, "/home/u/jobs/Site 1.fmj", false},
        {{"START=AM", "/x/night.AMJ"}, ModeAM, "/x/night.AMJ", false},
        {{"\"/x/quoted.fmj\""}, ModeFM, "/x/quoted.fmj", false},
        {{"/x/notes.txt"}, ModeFM, "", false},
        {{"--quit-after-start"}, ModeFM, "", true},
    };
    for (const auto& c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.mode, c.mode) << c.args.join(' ').toStdString();
        // Despite the field's name the whole path is compared, not just its ending.
        EXPECT_EQ(cl.jobFile, c.jobSuffix) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.quitAfterStart, c.quit);
    }
}

using StartupTest = StartupFixture;

// Runs a complete start for each mode within one process. Each round has to undo the previous one,
// since the globals, the earth model and the main window outlive a call to Main.
TEST_F(StartupTest, EachStartArgumentGivesItsModeAndItsRecentJobs)
{
    seedMRU(user);
    struct Case {
        QStringList args;
        int mode;
        QString first;
        bool spherical;
    };
    // The flat model is expected in every row, AM included, because no FlatEarth setting has been
    // saved here.
    const Case cases[] = {
        {{}, ModeFM, "/jobs/fm-a.fmj", false},
        {{"START=AM"}, ModeAM, "/jobs/am-a.amj", false},   // "FlatEarth" defaults to True
        {{"START=TV"}, ModeTV, "/jobs/tv-a.tvj", false},
    };
    for (const auto& c : cases) {
        // Set to the opposite of what each row expects, so a false afterwards can only come from
        // start-up having changed it.
        GeoCalc::Instance().SetSphericalEarth(true);
        const auto refused = Main(c.args);
        // Main gives back an empty optional when start-up went through, and an exit code when it
        // was refused.
        ASSERT_FALSE(refused.has_value());
        EXPECT_EQ(Globals().gProgramMode, c.mode);
        // value(0) yields an empty string on an empty list, so a list that was not loaded fails
        // the comparison instead of crashing the test.
        EXPECT_EQ(log->lastMRU.value(0), c.first);
        EXPECT_EQ(Globals().gLastJobFile, c.first);
        EXPECT_EQ(GeoCalc::Instance().SphericalEarth(), c.spherical);
        EXPECT_TRUE(log->calls.contains("ShowMain"));
        // The run is ended and its window unloaded before the next row calls Main again.
        Restart();
        UnloadMainWindow();
    }
    EXPECT_TRUE(boxes->asked().empty());
}

// Starts once with default arguments and then checks the state left in the globals: folders,
// tables and marks. The paths are built from the fixture's install, user and work folders, so
// nothing depends on the machine.
TEST_F(StartupTest, StartupSetsFoldersTablesAndMarks)
{
    ASSERT_FALSE(Main({}).has_value());
    const auto& g = Globals();
    EXPECT_EQ(g.gInstallFolder, install);
    EXPECT_EQ(g.gResourceFolder, install);
    EXPECT_EQ(g.gUserFolder, user);
    EXPECT_EQ(g.gTempFolder, work);
    // The four work subfolders must exist on disk, not merely be named in the globals.
    for (const char* sub : {"_36fmds", "_36amds", "_36tvds", "_35fmjs"})
        EXPECT_TRUE(QFileInfo(QDir(work).filePath(sub)).isDir()) << sub;
    EXPECT_EQ(g.gFMWorkFolder, QDir(work).filePath("_36fmds"));
    EXPECT_EQ(g.gJobsTempFolder, QDir(work).filePath("_35fmjs"));
    EXPECT_EQ(g.gJobDIR, QDir(user).filePath("Jobs"));
    EXPECT_EQ(g.DatabaseFolder, QDir(user).filePath("Database"));
    // Only the ending is compared, as the test does not set the folder that holds the cache.
    EXPECT_TRUE(g.gCacheFolder.endsWith("qvXCache"));
    EXPECT_TRUE(QFileInfo(g.gCacheFolder).isDir());
    EXPECT_EQ(g.gLocalDBPath, QDir(user).filePath("LocalFMData.fmd"));
    EXPECT_EQ(g.gHelpFile, QDir(install).filePath("Orbalyx.chm"));
    EXPECT_EQ(g.gZipDBPath, QDir(install).filePath("ZipCents.mdb"));
    EXPECT_EQ(g.gHiddenMark, QString(QChar(0x00A4)));
    EXPECT_EQ(g.gHighlightMark, QString(QChar(0x00BB)));
    // Two dots mean a version of three parts, whatever the numbers are.
    EXPECT_EQ(g.gProgramVersion.count('.'), 2);
    // These sizes pin the lookup tables: adding or removing an entry means changing the number
    // here. The 21 is also expected in RegisteredStepsRunAtTheirHookInOrder.
    EXPECT_EQ(gClassNames.size(), 21);
    EXPECT_EQ(gToolbarKeys.size(), 33);
    // Only the first three calls to the main window are pinned, with their order; later ones may
    // change freely.
    EXPECT_EQ(log->calls.mid(0, 3),
              (QStringList{"initMainButtons", "SetButtonState PgmMode PgmMode 1", "My_Buttons"}));
    // This run's work folder is known to the other programs until shutdown.
    EXPECT_EQ(store->GetSetting("Common", "Folders", "Temp"), work);
}

TEST_F(StartupTest, MissingInstallationEndsStartup)
{
    // A folder below the install folder that the test never makes stands for the lost
    // installation.
    AppFolders::SetResourceFolderOverride((install + "/gone").toStdString());
    const auto refused = Main({});
    // This has to be an ASSERT: the next line dereferences the optional, which is undefined when
    // it is empty.
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(*refused, 0);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Corrupted Installation! Cannot Continue.");
    EXPECT_EQ(boxes->asked()[0].title, "Registry Mismatch:");
    // The mode is still unset, which shows that start-up stopped before choosing one.
    EXPECT_EQ(Globals().gProgramMode, ModeNone);
}

TEST_F(StartupTest, NoWorkFolderEndsStartupBeforeAnythingIsUnpacked)
{
    // The work folder is placed where nothing can be created, so making it fails while the
    // installation and user folder remain usable.
    AppFolders::SetTempWorkFolderOverride(UnmakeablePath("work").toStdString());
    const auto refused = Main({});
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(*refused, 0);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith("Cannot create the temporary work folder."));
    // The global must stay empty after the failure. Subfolder names joined to an empty folder
    // would be relative paths, which is why the current folder is checked below as well.
    EXPECT_TRUE(Globals().gTempFolder.isEmpty());
    EXPECT_EQ(Globals().gProgramMode, ModeNone);
    EXPECT_FALSE(QFileInfo::exists("_36fmds"));   // nothing made in the current folder
}

TEST_F(StartupTest, SecondInstanceIsRefusedAndFirstKeepsItsLock)
{
    // Takes the lock start-up itself uses, so the file name here must match the one in the
    // program. The object plays the first running instance.
    SingleInstanceLock first(QDir(user).filePath("orbalyx.lock"));
    ASSERT_TRUE(first.TryLock());
    const auto refused = Main({});
    ASSERT_TRUE(refused.has_value());
    EXPECT_NE(*refused, 0);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Orbalyx is already running!");
    // A refused start must not release or take over the lock that refused it.
    EXPECT_TRUE(first.IsLocked());
    EXPECT_TRUE(Globals().gTempFolder.isEmpty());   // nothing of the second run was set up
    first.Unlock();
    EXPECT_FALSE(Main({}).has_value());   // once the first has gone, start-up runs
}

// A data folder the program cannot write ends start-up saying so, and why;
// it is not taken for another run ("already running").
TEST_F(StartupTest, ADataFolderThatCannotBeWrittenIsSaidAsSuch)
{
    // Each row spoils the data folder in its own way and gives the reason the user should read.
    // The actions capture by reference and run only when the loop calls make().
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* why;
    };
    const Case cases[] = {
        {"read-only", [&] { QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::ExeOwner); },
         "The folder is read-only."},
        {"a file", [&] {
             // The folder is deleted first so that a plain file can take its name.
             QDir(user).removeRecursively();
             FileTools::WriteFileAtomic(user, "not a folder");
         },
         "It is not a folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // Messages pile up between rows; without clearing, the count of one would fail in the
        // second row.
        boxes->Clear();
        const auto refused = Main({});
        ASSERT_TRUE(refused.has_value());
        EXPECT_NE(*refused, 0);
        ASSERT_EQ(boxes->asked().size(), 1u);
        EXPECT_EQ(boxes->asked()[0].text,
                  "The data folder cannot be written:\r\n" + QDir::toNativeSeparators(user) + "\r\n" + c.why);
        EXPECT_TRUE(Globals().gTempFolder.isEmpty());
        // Repairs either kind of damage with the same three calls. Write permission comes back
        // first; remove() then deletes the user path only if it is a file, since it does not
        // delete directories; mkpath() makes the folder again or finds it already there.
        QFile::setPermissions(user, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::remove(user);
        QDir().mkpath(user);
        Restart();
    }
    EXPECT_FALSE(Main({}).has_value());   // a folder that can be written starts
}

// Registers three steps at different hooks and checks their place twice: in the list of names
// before the start, and by what each step sees in the globals while it runs.
TEST_F(StartupTest, RegisteredStepsRunAtTheirHookInOrder)
{
    QStringList ran;
    // The step records the size of the class table at the moment it runs, so the text proves the
    // table was already filled.
    RegisterStartupStep(kHookSeparationTables, "InitMinSeps", [&] {
        ran << QStringLiteral("InitMinSeps after classes: %1").arg(gClassNames.size());
    });
    RegisterStartupStep(kHookLocalDatabase, "OpenLocalDb", [&] { ran << "OpenLocalDb " + Globals().gLocalDBPath; });
    RegisterStartupStep(kHookSplash, "Splash", [&] { ran << "Splash mark " + Globals().gHiddenMark; });
    const QStringList names = StartupStepNames();
    // Positions are compared in pairs instead of against a full list, so new steps may be added
    // between them.
    EXPECT_LT(names.indexOf("Classes"), names.indexOf("InitMinSeps"));
    EXPECT_LT(names.indexOf("InitMinSeps"), names.indexOf("LookupTables"));
    EXPECT_LT(names.indexOf("Mode"), names.indexOf("OpenLocalDb"));
    EXPECT_LT(names.indexOf("Splash"), names.indexOf("DatabaseUpdateCheck"));
    EXPECT_FALSE(names.contains(kHookUnpackOnStartup));   // nothing registered: absent

    ASSERT_FALSE(Main({}).has_value());
    // Each step ran exactly once, and the indexing below stays within the list.
    ASSERT_EQ(ran.size(), 3);
    EXPECT_EQ(ran[0], "InitMinSeps after classes: 21");
    EXPECT_EQ(ran[1], "OpenLocalDb " + QDir(user).filePath("LocalFMData.fmd"));
    // The splash step still sees "S" as the mark, while after start-up it is the character 0x00A4.
    // The final marks are therefore set after the splash hook, and moving either one breaks this.
    EXPECT_EQ(ran[2], "Splash mark S");
    EXPECT_EQ(Globals().gHiddenMark, QString(QChar(0x00A4)));
}

TEST_F(StartupTest, UnpackOnStartupRunsOnlyWhenTheSettingAsks)
{
    QStringList tasks;
    // Records the task name and database path as they stand while the step runs; both are globals
    // that the step relies on having been set beforehand.
    RegisterStartupStep(kHookUnpackOnStartup, "UnPackDatabase",
                        [&] { tasks << Globals().gProcessingTask + " " + Globals().gFMDBPath; });
    ASSERT_FALSE(Main({}).has_value());
    // The step is registered, yet without the setting it must not run.
    EXPECT_TRUE(tasks.isEmpty());
    Restart();

    // Only the settings change between the two runs. The step is not registered again, so its
    // registration has to survive Restart().
    store->SaveSetting("Orbalyx", "Settings", "gDBoptLoadOnStartup", "1");
    store->SaveSetting("Orbalyx", "Settings", "gDataFile", "2011_Jan_05.fmd");
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_EQ(tasks.size(), 1);
    // The bare file name from the setting is joined to the database folder.
    EXPECT_EQ(tasks[0], "UnPackDatabase " + QDir(Globals().DatabaseFolder).filePath("2011_Jan_05.fmd"));
    // The task name is set only for the duration of the step and cleared afterwards.
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());
}

TEST_F(StartupTest, CommandLineJobIsOpenedThroughTheDispatcher)
{
    ASSERT_FALSE(Main({"START=AM", "/data/jobs/night.amj"}).has_value());
    // The job reaches the dispatcher as one text, the command and its argument separated by "|".
    EXPECT_EQ(log->runItems, QStringList{"OpenJob|/data/jobs/night.amj"});
}

TEST_F(StartupTest, AFailingStepIsTrappedAndStartupGoesOn)
{
    // The exception thrown here must not leave Main; it becomes one question to the user, and
    // start-up still gets as far as setting the mode.
    RegisterStartupStep(kHookTables, "Broken", [] { throw std::runtime_error("table file damaged"); });
    ASSERT_FALSE(Main({}).has_value());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains("Attempt to Continue?"));
    EXPECT_EQ(Globals().gProgramMode, ModeFM);
}

using ModeTest = StartupFixture;

// Calls ChangeModeTo directly, without Main, and follows the recent-jobs list and the earth model
// through FM, AM and TV.
TEST_F(ModeTest, ChangeModeStoresOldListLoadsNewAndSetsEarthModel)
{
    seedMRU(user);
    // Main would normally set this. Without it the mode change could not find the seeded file.
    Globals().gUserFolder = user;
    QList<int> steps;
    RegisterModeChangeStep("InitDrawOrder", [&](int m) { steps << m; });

    ChangeModeTo(ModeFM);
    EXPECT_EQ(MRUList().value(0), "/jobs/fm-a.fmj");
    // The new job goes to the front and fm-a moves to second place, the order expected in the file
    // at the end.
    UpdateMRU("/jobs/fm-new.fmj");
    ChangeModeTo(ModeFM);   // same mode: nothing at all
    // A second entry here would mean that changing to the current mode had run the steps again.
    EXPECT_EQ(steps, QList<int>{ModeFM});

    // The setting is the inverse of what is checked: FlatEarth False makes the earth spherical. It
    // must be saved before the change to AM, which reads it.
    store->SaveSetting("Orbalyx", "AMMap", "FlatEarth", "False");
    ChangeModeTo(ModeAM);
    EXPECT_EQ(Globals().gProgramMode, ModeAM);
    EXPECT_TRUE(GeoCalc::Instance().SphericalEarth());
    EXPECT_EQ(MRUList().value(0), "/jobs/am-a.amj");
    ChangeModeTo(ModeTV);
    // The change to TV must turn the spherical model off again after AM left it on.
    EXPECT_FALSE(GeoCalc::Instance().SphericalEarth());
    EXPECT_EQ(steps, (QList<int>{ModeFM, ModeAM, ModeTV}));

    // The FM list was written when FM was left.
    XmlStore s(QDir(user).filePath("MRUFile.xml"));
    EXPECT_EQ(s.GetValue("FM/File1"), "/jobs/fm-new.fmj");
    EXPECT_EQ(s.GetValue("FM/File2"), "/jobs/fm-a.fmj");
}

TEST_F(ModeTest, AListThatCannotBeStoredDoesNotKeepTheOldMode)
{
    // With no folder to write into, storing the FM list must fail on the way to AM.
    Globals().gUserFolder = UnmakeablePath("user");
    ChangeModeTo(ModeFM);
    UpdateMRU("/jobs/fm-1.fmj");
    ChangeModeTo(ModeAM);
    EXPECT_EQ(Globals().gProgramMode, ModeAM);
    // AM has nothing to load, so the list is five empty places. The FM job must not show up in it.
    EXPECT_EQ(MRUList(), QStringList(5, QString()));
    EXPECT_TRUE(log->calls.contains("My_Buttons"));
    ASSERT_EQ(boxes->asked().size(), 1u);   // the failed store is reported
    EXPECT_TRUE(boxes->asked()[0].text.contains("Attempt to Continue?"));
}

TEST_F(ModeTest, AFailingModeStepIsReportedAndTheSwitchGoesOn)
{
    Globals().gUserFolder = user;
    QList<int> later;
    // The first step throws and the second must still run, so the failure has to be caught for
    // each step and not around the whole sequence.
    RegisterModeChangeStep("InitDrawOrder", [](int) { throw std::runtime_error("draw order file damaged"); });
    RegisterModeChangeStep("InitFolders", [&](int m) { later << m; });
    ChangeModeTo(ModeTV);
    EXPECT_EQ(Globals().gProgramMode, ModeTV);
    EXPECT_EQ(later, QList<int>{ModeTV});
    EXPECT_TRUE(log->calls.contains("My_Buttons"));
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.contains("Attempt to Continue?"));
}

TEST_F(ModeTest, PgmModeCyclesOnlyWithoutAnOpenJob)
{
    Globals().gUserFolder = user;
    // Cycling needs a current mode to start from; with none it returns false.
    EXPECT_FALSE(CyclePgmMode());   // no mode chosen yet
    ChangeModeTo(ModeFM);
    // The cycle starts at FM and goes AM, TV and back to FM.
    const int expected[] = {ModeAM, ModeTV, ModeFM};
    for (int m : expected) {
        EXPECT_TRUE(CyclePgmMode());
        EXPECT_EQ(Globals().gProgramMode, m);
    }
    // A job counts as open as soon as this path is set; the test makes no such file.
    Globals().gJobDBPath = "/tmp/x/job.tdb";
    EXPECT_FALSE(CyclePgmMode());
    EXPECT_EQ(Globals().gProgramMode, ModeFM);
}

using ShutdownTest = StartupFixture;

TEST_F(ShutdownTest, CleanShutdownRemovesWorkFolderAndReleasesLock)
{
    ASSERT_FALSE(Main({}).has_value());
    QStringList order;
    // Names a working copy of the local database so that shutdown has something to close.
    Globals().gLocalWorkDBPath = QDir(work).filePath("_36fmds/LocalFMData.tdb");
    SetCloseLocalDatabase([&] {
        // Notes whether the work folder is still there when the database is closed. A 1 means
        // closing comes before deletion, which matters because the database lies inside that
        // folder.
        order << QStringLiteral("closeLocaldb work folder present: %1").arg(QFileInfo(work).isDir());
    });
    RegisterShutdownStep("CoverageFolders", [&] { order << "coverage"; });
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_EQ(order, (QStringList{"closeLocaldb work folder present: 1", "coverage"}));
    EXPECT_FALSE(QFileInfo::exists(work));
    EXPECT_TRUE(store->GetSetting("Common", "Folders", "Temp").isEmpty());
    // Taking the same lock file anew proves that shutdown released it.
    SingleInstanceLock next(QDir(user).filePath("orbalyx.lock"));
    EXPECT_TRUE(next.TryLock());
}

TEST_F(ShutdownTest, RefusedWhileGpsTracksAndProgramGoesOn)
{
    ASSERT_FALSE(Main({}).has_value());
    bool tracking = true;
    bool closed = false;
    // The query reads the local variable by reference, so changing tracking below is enough to end
    // the GPS session.
    SetGpsActiveQuery([&] { return tracking; });
    Globals().gLocalWorkDBPath = "/somewhere/local.tdb";
    SetCloseLocalDatabase([&] { closed = true; });

    // The refusal must come before any step that cannot be undone. The checks that follow cover
    // the flag, the database, the work folder, the window and the lock.
    EXPECT_FALSE(ShutDownProgram());
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text,
              "Cannot shutdown while GPS is Active.\r\nStop the GPS Utility to complete the shutdown process.");
    EXPECT_FALSE(Globals().gShuttingDown);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(QFileInfo(work).isDir());
    EXPECT_TRUE(MainWindowLoaded());
    EXPECT_FALSE(log->calls.contains("CloseMain"));
    SingleInstanceLock other(QDir(user).filePath("orbalyx.lock"));
    // A second lock object fails here, so the running program still holds its own.
    EXPECT_FALSE(other.TryLock());

    tracking = false;
    // The earlier refusal leaves nothing behind that would block a later shutdown.
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_TRUE(closed);
    EXPECT_FALSE(QFileInfo::exists(work));
}

TEST_F(ShutdownTest, SettingsAndRecentJobsSurviveARestart)
{
    ASSERT_FALSE(Main({"START=TV"}).has_value());
    auto& g = Globals();
    // These values are changed only in memory; ending the run has to write them to the settings
    // for the next start to find.
    g.gDataFile = "2012_Mar_01.fmd";
    g.gDBoptUseLocal = false;
    g.gDBoptLoadOnStartup = true;
    g.gabby = false;
    UpdateMRU("/jobs/tv-1.tvj");
    UpdateMRU("/jobs/tv-2.tvj");
    Restart();
    UnloadMainWindow();

    ASSERT_FALSE(Main({"START=TV"}).has_value());
    EXPECT_EQ(Globals().gDataFile, "2012_Mar_01.fmd");
    EXPECT_FALSE(Globals().gDBoptUseLocal);
    EXPECT_TRUE(Globals().gDBoptLoadOnStartup);
    EXPECT_FALSE(Globals().gabby);
    // The latest job comes first, so the order of the list survives as well as its content.
    EXPECT_EQ(MRUList().mid(0, 2), (QStringList{"/jobs/tv-2.tvj", "/jobs/tv-1.tvj"}));
    // Flags are stored as "0" and "1", the same form that the unpack test writes by hand.
    EXPECT_EQ(store->GetSetting("Orbalyx", "Settings", "gDBoptUseLocal"), "0");
}

TEST_F(StartupTest, StaleWorkFoldersOfKilledRunsAreRemovedOthersKept)
{
    // A private temporary folder stands in for $TMPDIR.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Kept so that it can be put back at the end. A null array means the variable was not set at
    // all, which differs from being set to an empty text.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    // pid_max is at most 2^22 on Linux: this process never exists.
    const long deadPid = 99999999;
    struct Case {
        const char* name;
        // A value of -1 stands for the process running the test, whose number is known only at run
        // time.
        long pid;          // 0: no record
        bool removed;
    };
    // Removal needs both a matching name and a recorded process that is gone; each of the other
    // rows lacks one of these. "orbalyx-data" has four characters after the dash where the
    // matching names have six.
    const Case cases[] = {
        {"orbalyx-AbC123", deadPid, true},     // a killed run
        {"orbalyx-Live00", 0, false},          // no record: left alone
        {"orbalyx-Mine01", -1, false},         // this process: still running
        {"orbalyx-data", deadPid, false},      // not our name pattern
        {"other-XyZ789", deadPid, false},      // someone else's name
    };
    for (const Case& c : cases) {
        const QString folder = QDir(tmp.path()).filePath(QLatin1String(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        if (c.pid != 0) {
            QFile f(QDir(folder).filePath(AppFolders::kWorkFolderOwnerFile));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Writes the process number as decimal text, with -1 replaced by the real number of
            // this process.
            f.write(QByteArray::number(static_cast<qlonglong>(c.pid < 0 ? QCoreApplication::applicationPid() : c.pid)));
        }
    }
    EXPECT_EQ(AppFolders::RemoveStaleTempWorkFolders(), 1);
    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(QDir(tmp.path()).filePath(QLatin1String(c.name))), !c.removed) << c.name;
    // An unset variable is removed again instead of being set to an empty text.
    if (oldTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
}

TEST_F(StartupTest, UnknownStartModeIsReportedAndTheProgramStartsInFM)
{
    ASSERT_FALSE(Main({"START=XM"}).has_value());
    EXPECT_EQ(Globals().gProgramMode, 0);
    ASSERT_FALSE(boxes->asked().empty());
    // The argument is quoted back as it was typed, together with the accepted forms.
    EXPECT_EQ(boxes->asked()[0].text,
              "Unknown start mode \"START=XM\" (use START=FM, START=AM or START=TV): starting in FM mode.");
}

TEST_F(StartupTest, UnwritableSettingsAreToldOnceAndStartupGoesOn)
{
    // Nothing can be made below a plain file: unwritable even for the superuser.
    const QString folder = UnmakeablePath("config");
    // The assignment destroys the previous store, so the global pointer has to be set to the new
    // one before anything uses settings.
    store = std::make_unique<SettingsStore>(folder);
    SetSettingsStoreForTesting(store.get());
    bool laterStepRan = false;
    RegisterStartupStep(kHookLocalDatabase, "LocalDatabase", [&] { laterStepRan = true; });

    ASSERT_FALSE(Main({}).has_value());

    // One message is expected for the whole start, however many settings fail to be written.
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith("Settings cannot be written to " + folder))
        << boxes->asked()[0].text.toStdString();
    EXPECT_TRUE(laterStepRan);
    // The folders are settled on their defaults in the per-user data folder.
    EXPECT_EQ(Globals().DatabaseFolder, QDir(user).filePath("Database"));
    // The default folders must really be made even though their paths could not be saved.
    EXPECT_TRUE(QFileInfo(Globals().DatabaseFolder).isDir());
    EXPECT_EQ(Globals().gJobDIR, QDir(user).filePath("Jobs"));
    // This run's values are read back from memory.
    EXPECT_EQ(store->GetSetting("Common", "Folders", "Temp"), work);
    EXPECT_TRUE(ShutDownProgram());
    EXPECT_EQ(boxes->asked().size(), 1u);   // said once, not again at shutdown
}

// The job file life cycle: open, save, Save As, close, the schema upgrades
// run during an open, and the archive rules the job file follows.
#include "JobFileFixture.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>
#include <unistd.h>
#include <QSysInfo>

#include "app/core/modMRU.h"
#include "app/core/modFormState.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/JobTVStation.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modJobFile.h"

// --- The pack list and member names ----------------------------------------------

TEST(JobArchiveList, ElementCountFollowsTheListsThatAreFilled)
{
    const QString nul(QChar(0));
    struct Case {
        QString contours, polygons;
        bool withPolygonElement;
        std::size_t size;
    };
    const Case cases[] = {
        {"", "", true, 10},
        {nul + "/s/A.ctr", "", true, 11},
        {"", nul + "/w/P.pgr", true, 12},
        {nul + "/s/A.ctr", nul + "/w/P.pgr", true, 12},
        {nul + "/s/A.ctr", nul + "/w/P.pgr", false, 11},   // the refresh never packs polygon groups
        {"", nul + "/w/P.pgr", false, 10},
    };
    for (const Case& c : cases) {
        const auto list = JobArchive::BuildPackList("/s/job", c.contours, c.polygons, c.withPolygonElement);
        ASSERT_EQ(list.size(), c.size) << c.contours.size() << " " << c.polygons.size();
        EXPECT_EQ(list[0], "/s/job.tdb");
        EXPECT_EQ(list[9], "/s/job.ldf");
        if (c.size == 12 && c.contours.isEmpty()) {
            EXPECT_TRUE(list[10].isEmpty());
        }
    }
    const QString two = nul + "/s/A.ctr" + nul + "/s/B.ctr";
    const auto list = JobArchive::BuildPackList("/s/job", two, "");
    EXPECT_EQ(JobArchive::PackListFiles(list).mid(10), (QStringList{"/s/A.ctr", "/s/B.ctr"}));
}

TEST(JobArchiveList, MemberEndingsAreComparedExactly)
{
    using K = JobArchive::MemberKind;
    const std::pair<const char*, K> cases[] = {
        {"A.ctr", K::Contours}, {"A.CTR", K::Other},   {"job.ctr", K::Contours}, {"job.mlf", K::Labels},
        {"job.ldf", K::Lines},  {"G 1.pgr", K::PolygonGroup}, {"job.mst", K::StateOutlines},
        {"job.mco", K::CountyOutlines}, {"job.tdb", K::Other}, {"job.mdb", K::Other}, {"ctr", K::Other},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(JobArchive::KindOfMember(name), kind) << name;
}

TEST(JobArchiveList, GroupNamesThatCannotBeFileNamesAreRefused)
{
    for (const char* bad : {"", "  ", "..", "a/b", "a\\b", "x..y", "a:b", "a*", "q?", "p|q", "<x>", "tab\tname", "dot."})
        EXPECT_FALSE(JobArchive::GroupNameProblem(bad).isEmpty()) << bad;
    for (const char* good : {"Group_1", "Group 1", "KXYZ 60 dBu", "A-B (2)"})
        EXPECT_TRUE(JobArchive::GroupNameProblem(good).isEmpty()) << good;
    // A direction override would make a file that reads as another name: the
    // name is refused, shown by its codes and isolated from the message.
    EXPECT_EQ(JobArchive::GroupNameProblem(QStringLiteral("\u202E60 dBu")),
              QStringLiteral("The group name \"\u2068<U+202E>60 dBu\u2069\" holds a control or format character (shown "
                             "by its code); type the name again without it."));
}

// --- Opening ----------------------------------------------------------------------

TEST_F(JobFileTest, JobWithOnlyDatabaseAndLayersOpensWithDefaultGroups)
{
    FakeContourGroups fm;
    FakeDrawing draw;
    SetContourGroupStore(0, fm.store());
    SetDrawingFileHooks(draw.hooks());
    int windowsLoaded = 0;
    JobWindows().loadJobWindows = [&](int mode) { windowsLoaded += mode == 0; };
    const QString job = MakeFMJobFile("Alpha");
    const QByteArray before = FileTools::ReadFile(job);

    modJobFile::OpenJob(job);

    auto& g = Globals();
    EXPECT_EQ(g.gJobFilePath, job);
    EXPECT_TRUE(g.gJobDBPath.endsWith("/Alpha.tdb"));
    EXPECT_TRUE(QFileInfo::exists(g.gJobDBPath));
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(g.gJobDBPath).absolutePath() + "/Alpha.mdb"));
    ASSERT_EQ(fm.groups.size(), 2u);
    EXPECT_EQ(fm.groups[0].first, "Group_1");
    EXPECT_EQ(fm.groups[1].first, "Deleted");
    EXPECT_EQ(fm.current, "Group_1");
    ASSERT_EQ(draw.polyGroups.size(), 2u);
    EXPECT_EQ(draw.currentPoly, "Group 1");
    EXPECT_TRUE(draw.labels.isEmpty());
    EXPECT_EQ(windowsLoaded, 1);
    EXPECT_EQ(MRUList().value(0), job);
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Map", "gMapHRCensusData"), "0");
    EXPECT_EQ(store->GetSetting(Globals().AppTitle, "Map", "gMapOptWGStudy"), "0");
    // A current schema needs no save during the open.
    EXPECT_EQ(FileTools::ReadFile(job), before);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
}

TEST_F(JobFileTest, ContourFilesBecomeGroupsInNameOrderAndUpperCaseEndingsAreIgnored)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    const QString job = MakeFMJobFile("Beta", {{"B.ctr", "b1"}, {"A.ctr", "a1\na2"}, {"C.CTR", "ignored"}});
    modJobFile::OpenJob(job);
    ASSERT_EQ(fm.groups.size(), 3u);
    EXPECT_EQ(fm.groups[0].first, "A");
    EXPECT_EQ(fm.groups[1].first, "B");
    EXPECT_EQ(fm.groups[2].first, "Deleted");
    EXPECT_EQ(fm.currentArray, (QStringList{"a1", "a2"}));
}

TEST_F(JobFileTest, UnsafeArchiveIsRefusedAndNoJobCountsAsOpen)
{
    // An archive whose entry climbs out of the folder: packed under a harmless
    // name of the same length, then the name bytes changed.
    const QString evil = path("evil.txt");
    FileTools::WriteFileAtomic(evil, "x");
    const QString job = path("jobs/Evil.fmj");
    Archiver().PackEntries(job, {{"ab/Evil.tdb", evil}});
    QByteArray bytes = FileTools::ReadFile(job);
    bytes.replace("ab/Evil.tdb", "../Evil.tdb");
    FileTools::WriteFileAtomic(job, bytes);

    modJobFile::OpenJob(job);

    EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
    EXPECT_TRUE(Globals().gJobFilePath.isEmpty());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].startsWith("The job file could not be opened:")) << shown()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(path("temp/Evil.tdb")));
}

TEST_F(JobFileTest, RenamedCopyOfAJobOpensAndSavesUnderItsNewName)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    // A contour group named like the job is a group, not a member to rename.
    const QString job = MakeFMJobFile("Gamma", {{"Gamma.ctr", "g1"}, {"Gamma.mlf", "label"}});
    const QString copy = path("jobs/Copy of Gamma.fmj");
    ASSERT_TRUE(QFile::copy(job, copy));

    modJobFile::OpenJob(copy);

    ASSERT_TRUE(modJobFile::JobIsOpen()) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Copy of Gamma.tdb"));
    ASSERT_EQ(fm.groups.size(), 2u);
    EXPECT_EQ(fm.groups[0].first, "Gamma");
    msg->QueueAnswer(vbOK);   // Replace
    ASSERT_TRUE(modJobFile::SaveJob(false));
    const QStringList e = Entries(copy);
    for (const char* name : {"Copy of Gamma.tdb", "Copy of Gamma.mst", "Copy of Gamma.mpl", "Copy of Gamma.mlf", "Gamma.ctr"})
        EXPECT_TRUE(e.contains(name)) << name;
    for (const char* name : {"Gamma.tdb", "Gamma.mst", "Gamma.mlf"})
        EXPECT_FALSE(e.contains(name)) << name;

    // The saved copy opens again under its own name, without renaming.
    EXPECT_EQ(modJobFile::CloseJob(false), 1);
    modJobFile::OpenJob(copy);
    EXPECT_TRUE(modJobFile::JobIsOpen());
}

TEST_F(JobFileTest, ArchiveWithoutOneJobDatabaseDoesNotOpenAndSaysWhy)
{
    struct Case {
        const char* what;
        QStringList databases;   // .tdb members, none named like the job file
        const char* said;
    };
    const Case cases[] = {
        {"none", {}, "holds no job database"},
        {"two", {"One", "Two"}, "holds 2 job databases and none named Odd.tdb"},
    };
    for (const Case& c : cases) {
        ResetJobFileState();
        msg->Clear();
        const QString folder = path(QString("members-") + c.what);
        QDir().mkpath(folder);
        QStringList files;
        for (const QString& n : c.databases) {
            MakeFMJobDb(folder + "/" + n + ".tdb");
            files << folder + "/" + n + ".tdb";
        }
        FileTools::WriteFileAtomic(folder + "/Odd.mst", "layer");
        files << folder + "/Odd.mst";
        const QString job = path(QString("jobs/Odd-%1.fmj").arg(c.what));
        Archiver().Pack(job, files);
        QFile::rename(job, path("jobs/Odd.fmj"));

        modJobFile::OpenJob(path("jobs/Odd.fmj"));

        EXPECT_FALSE(modJobFile::JobIsOpen()) << c.what;
        ASSERT_EQ(shown().size(), 1) << c.what;
        EXPECT_TRUE(shown()[0].contains(c.said)) << c.what << ": " << shown()[0].toStdString();
        QFile::remove(path("jobs/Odd.fmj"));
    }
}

// An old job is brought up to date in its work folder at the open; its file
// is written by the user's save, never by the open (another program holding
// the job, or a read-only folder, would find it touched by a look).
TEST_F(JobFileTest, OldJobDatabaseIsUpgradedAtTheOpenAndWrittenByTheSave)
{
    const QString job = MakeFMJobFile("Old", {}, false);
    const QByteArray before = FileTools::ReadFile(job);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_TRUE(modJobFile::IsV300Job(Globals().gJobDBPath));
    EXPECT_EQ(FileTools::ReadFile(job), before);
    EXPECT_TRUE(modJobFile::JobHasUnsavedChanges());

    msg->QueueAnswer(vbOK);
    ASSERT_TRUE(modJobFile::SaveJob(false));
    const QString check = path("check");
    Archiver().Unpack(job, check);
    db::Database d(check + "/Old.tdb", db::OpenMode::ReadOnly);
    const QString guid = d.QueryValue("SELECT iGUID FROM information").value().toString();
    EXPECT_EQ(guid.size(), 38);
    EXPECT_TRUE(guid.startsWith('{') && guid.endsWith('}'));
}

TEST_F(JobFileTest, SchemaUpgradeAddsOnlyWhatIsMissing)
{
    const QString fmDb = path("fm.tdb");
    MakeFMJobDb(fmDb, false);
    {
        db::Database d(fmDb, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (TChan) VALUES (221)");   // every row gets the identifier
    }
    EXPECT_FALSE(modJobFile::IsV300Job(fmDb));
    {
        db::Database d(fmDb, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT COUNT(DISTINCT iGUID) FROM information WHERE length(iGUID) = 38")->toInt(), 1);
        EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM information WHERE iGUID IS NULL")->toInt(), 0);
        EXPECT_FALSE(d.ColumnExists("information", "comm_city"));
    }
    EXPECT_TRUE(modJobFile::IsV300Job(fmDb));

    // AM mode: the application and am_ant_sys columns come with comm_city's absence.
    const QString amDb = path("am.tdb");
    {
        db::Database d(amDb);
        d.Exec("CREATE TABLE information (TFreq float); CREATE TABLE application (application_id int);"
               "CREATE TABLE am_ant_sys (ant_sys_id int);");
    }
    Globals().gProgramMode = 1;
    EXPECT_FALSE(modJobFile::IsV300Job(amDb));
    db::Database d(amDb, db::OpenMode::ReadOnly);
    for (const char* c : {"comm_city", "general_app_service", "comm_state", "fac_frequency", "fac_callsign"})
        EXPECT_TRUE(d.ColumnExists("application", c)) << c;
    EXPECT_TRUE(d.ColumnExists("am_ant_sys", "rms_standard"));
    // A database that cannot be opened reports through the trap and says "changed".
    EXPECT_FALSE(modJobFile::IsV300Job(path("missing.tdb")));
}

TEST_F(JobFileTest, FmDataFieldStepTakesOnlyTheExactTableName)
{
    const QString a = path("a.tdb");
    {
        db::Database d(a);
        d.Exec("CREATE TABLE FM_Data (application_id int)");
    }
    modJobFile::FmDataFieldStep(a);
    {
        db::Database d(a, db::OpenMode::ReadOnly);
        EXPECT_FALSE(d.ColumnExists("FM_Data", "vert_erp"));
    }
    const QString b = path("b.tdb");
    {
        db::Database d(b);
        d.Exec("CREATE TABLE fm_data (application_id int, facility_id int)");
    }
    modJobFile::FmDataFieldStep(b);
    modJobFile::FmDataFieldStep(b);   // a second run changes nothing
    db::Database d(b, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.Columns("fm_data"), (QStringList{"application_id", "facility_id", "vert_erp", "asd_service"}));
}

// --- Saving, Save As and closing ---------------------------------------------------

TEST_F(JobFileTest, SavedGroupsLabelsLinesAndPolygonsReopen)
{
    FakeContourGroups fm;
    FakeDrawing draw;
    SetContourGroupStore(0, fm.store());
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Delta");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());

    fm.groups = {{"KAAA 60 dBu", {"r1", "r2"}}, {"Deleted", {"gone"}}, {"Study", {"s1"}}};
    fm.current = "Study";
    draw.labels = {"label one"};
    draw.lines = {"line one", "line two"};
    draw.polyGroups = {{"Zone", {"poly"}}, {"Empty", {}}, {"Deleted", {"x"}}};
    SetJobChanged();

    msg->QueueAnswer(vbOK);   // Replace
    EXPECT_TRUE(modJobFile::SaveJob(false));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_EQ(shown()[0], "Replace\r\n" + job + "?");
    EXPECT_EQ(shown()[1], "Job Saved.");
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_EQ(fm.current, "Study");   // the current group survives the save
    EXPECT_EQ(Entries(job), (QStringList{"Delta.ldf", "Delta.mco", "Delta.mhy", "Delta.mlf", "Delta.mpl", "Delta.mr1",
                                         "Delta.mr2", "Delta.mrr", "Delta.mst", "Delta.tdb", "KAAA 60 dBu.ctr",
                                         "Study.ctr", "Zone.pgr"}));

    EXPECT_EQ(modJobFile::CloseJob(false), 1);   // unchanged: no question
    EXPECT_EQ(shown().size(), 2);
    EXPECT_FALSE(modJobFile::JobIsOpen());

    modJobFile::OpenJob(job);
    ASSERT_EQ(fm.groups.size(), 3u);
    EXPECT_EQ(fm.groups[0].first, "KAAA 60 dBu");
    EXPECT_EQ(fm.groups[0].second, (QStringList{"r1", "r2"}));
    EXPECT_EQ(fm.groups[1].first, "Study");
    EXPECT_EQ(draw.labels, QStringList{"label one"});
    EXPECT_EQ(draw.lines, (QStringList{"line one", "line two"}));
    ASSERT_EQ(draw.polyGroups.size(), 2u);
    EXPECT_EQ(draw.polyGroups[0].first, "Zone");
}

TEST_F(JobFileTest, SaveAsReopensFromTheNewFileAndLeavesTheOldOne)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    const QString job = MakeFMJobFile("Echo");
    const QByteArray before = FileTools::ReadFile(job);
    modJobFile::OpenJob(job);
    fm.groups.insert(fm.groups.begin(), {"Mine", {"m"}});
    SetJobChanged();

    const QString renamed = path("jobs/Echo Two.fmj");
    dialogs->Queue(renamed);
    EXPECT_TRUE(modJobFile::SaveAsJob());
    EXPECT_EQ(Globals().gJobFilePath, renamed);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Echo Two.tdb"));
    EXPECT_FALSE(JobFiles().gJobChanged);
    ASSERT_EQ(fm.groups.size(), 3u);   // the files in name order, then "Deleted"
    EXPECT_EQ(fm.groups[0].first, "Group_1");
    EXPECT_EQ(fm.groups[1].first, "Mine");
    EXPECT_EQ(FileTools::ReadFile(job), before);
    EXPECT_TRUE(Entries(renamed).contains("Echo Two.mst"));
    EXPECT_TRUE(Entries(renamed).contains("Mine.ctr"));
    EXPECT_EQ(shown(), QStringList{"Job Saved."});

    // A cancelled dialog: nothing, no message, False.
    dialogs->QueueCancel();
    EXPECT_FALSE(modJobFile::SaveAsJob());
    EXPECT_EQ(shown().size(), 1);
}

TEST_F(JobFileTest, ClosingAChangedJobAsksAndCancelKeepsItOpen)
{
    int unloads = 0;
    JobWindows().unloadMap = [&] { ++unloads; };
    int otherUnloads = 0;
    JobWindows().unloadVisible = [&] { ++otherUnloads; };
    JobWindows().unloadForms = [&](const QStringList&) { ++otherUnloads; };
    const QString job = MakeFMJobFile("Fox");
    modJobFile::OpenJob(job);
    SetJobChanged();

    msg->QueueAnswer(vbCancel);
    EXPECT_EQ(modJobFile::CloseJob(false), 2);
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], "Save changes to Fox?");
    EXPECT_EQ(msg->asked()[0].buttons, vbYesNoCancel + vbQuestion);
    EXPECT_TRUE(modJobFile::JobIsOpen());
    EXPECT_EQ(unloads, 0);
    EXPECT_EQ(otherUnloads, 0);   // Cancel keeps every window of the job
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Yes, then a save that fails: "Continue Closing Job?" No keeps it.
    FakeContourGroups fm;
    fm.groups = {{"a:b", {"r"}}, {"Deleted", {}}};
    SetContourGroupStore(0, fm.store());
    msg->QueueAnswer(vbYes);
    msg->QueueAnswer(vbOK);   // "Save Failed!"
    msg->QueueAnswer(vbNo);
    EXPECT_EQ(modJobFile::CloseJob(false), 2);
    ASSERT_EQ(shown().size(), 4);
    EXPECT_TRUE(shown()[2].startsWith("Save Failed!")) << shown()[2].toStdString();
    EXPECT_EQ(shown()[3], "Continue Closing Job?");
    EXPECT_TRUE(modJobFile::JobIsOpen());
    SetContourGroupStore(0, std::nullopt);

    // No drops the changes.
    msg->QueueAnswer(vbNo);
    EXPECT_EQ(modJobFile::CloseJob(false), 1);
    EXPECT_FALSE(modJobFile::JobIsOpen());
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(JobFiles().ClosingJob);
}

TEST_F(JobFileTest, YesOnClosingSavesToTheJobsOwnFileWithoutAsking)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    const QString job = MakeFMJobFile("Kilo");
    modJobFile::OpenJob(job);
    fm.groups.insert(fm.groups.begin(), {"Mine", {"m"}});
    SetJobChanged();

    msg->QueueAnswer(vbYes);
    EXPECT_EQ(modJobFile::CloseJob(false), 1);

    EXPECT_TRUE(dialogs->asked().empty());   // no Save As dialog
    EXPECT_EQ(shown(), (QStringList{"Save changes to Kilo?", "Job Saved."}));
    EXPECT_FALSE(modJobFile::JobIsOpen());
    EXPECT_TRUE(Entries(job).contains("Mine.ctr"));
}

TEST_F(JobFileTest, EveryValueTheJobFileKeepsCountsAsAnUnsavedChange)
{
    // The map window's values as the save writes them (channel 250, class A,
    // centre on the job's site), here held by the test.
    JobMapValues v;
    SetJobMapValuesProvider([&] { return std::optional<JobMapValues>(v); });
    const JobMapValues loaded = [] {
        JobMapValues l;
        l.JobChan = 250;
        l.JobClass = "A";
        l.JobIClass = "A";
        l.site = GeoPlace::Nad83(40.5, -75.25);
        l.centre = GeoPlace::Nad83(40.5f, -75.25f);
        return l;
    }();
    struct Case {
        const char* what;
        std::function<void(JobMapValues&)> change;
        bool unsaved;
    };
    const Case cases[] = {
        {"nothing", [](JobMapValues&) {}, false},
        {"a channel picked", [](JobMapValues& x) { x.JobChan = 251; }, true},
        {"a channel the save does not write", [](JobMapValues& x) { x.JobChan = 150; }, false},
        {"the class", [](JobMapValues& x) { x.JobClass = "C3"; }, true},
        {"the international class", [](JobMapValues& x) { x.JobIClass = "B"; }, true},
        {"a blank class", [](JobMapValues& x) { x.JobClass = " "; }, false},
        {"the map recentred", [](JobMapValues& x) { x.centre = GeoPlace::Nad83(x.centre.Lat() + 0.01f, x.centre.Lon()); }, true},
    };
    const QString job = MakeFMJobFile("Lima");
    for (const Case& c : cases) {
        v = loaded;
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen()) << c.what;
        EXPECT_FALSE(modJobFile::JobHasUnsavedChanges()) << c.what;
        c.change(v);
        EXPECT_EQ(modJobFile::JobHasUnsavedChanges(), c.unsaved) << c.what;
        msg->Clear();
        msg->QueueAnswer(vbCancel);
        EXPECT_EQ(modJobFile::CloseJob(false), c.unsaved ? 2 : 1) << c.what;
        EXPECT_EQ(shown().size(), c.unsaved ? 1 : 0) << c.what;
        if (c.unsaved) {
            // A full save keeps the new values: nothing is left unsaved.
            ASSERT_TRUE(modJobFile::SaveJob(true)) << c.what;
            EXPECT_FALSE(modJobFile::JobHasUnsavedChanges()) << c.what;
            EXPECT_EQ(modJobFile::CloseJob(false), 1) << c.what;
        }
    }
}

// Records the options of each file dialog and cancels it.
class RecordingDialogs final : public DialogService {
public:
    std::vector<FileDialogOptions> seen;
    std::optional<QString> AskOpenFileName(const FileDialogOptions& o) override { return record(o); }
    std::optional<QStringList> AskOpenFileNames(const FileDialogOptions& o) override
    {
        record(o);
        return std::nullopt;
    }
    std::optional<QString> AskSaveFileName(const FileDialogOptions& o) override { return record(o); }
    std::optional<QColor> GetColor(const QString&, const QColor&, QWidget*) override { return std::nullopt; }
    std::optional<QFont> GetFont(const QString&, const QFont&, QWidget*) override { return std::nullopt; }
    std::optional<QString> GetFolder(const QString&, const QString&, QWidget*) override { return std::nullopt; }

private:
    std::optional<QString> record(const FileDialogOptions& o)
    {
        seen.push_back(o);
        return std::nullopt;
    }
};

TEST_F(JobFileTest, JobDialogsStartInAJobFolderWithABareName)
{
    const auto recording = std::make_shared<RecordingDialogs>();
    SetDialogService(recording);
    const QString job = MakeFMJobFile("Mike");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    // The last database was picked in the station database folder.
    modUtilForm::SaveMRUFolder("frmMain/OpenDatabase", Globals().DatabaseFolder.toStdString());

    EXPECT_FALSE(modJobFile::SaveAsJob());                      // offers the open job
    Globals().gLastJobFile = job;
    EXPECT_TRUE(modJobFile::OpenJobDialog().isEmpty());         // offers the last job
    EXPECT_EQ(modJobFile::CloseJob(true), 1);
    Globals().gJobDIR = path("gone");
    EXPECT_TRUE(modJobFile::SaveJobDialog("New Job").isEmpty());   // a new job's name

    ASSERT_EQ(recording->seen.size(), 3u);
    const std::pair<QString, QString> expected[] = {
        {path("jobs"), "Mike.fmj"}, {path("jobs"), "Mike.fmj"}, {path("user/Jobs"), "New Job"}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(recording->seen[i].initialFolder, expected[i].first) << i;
        EXPECT_EQ(recording->seen[i].fileName, expected[i].second) << i;
    }
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
}

TEST_F(JobFileTest, AGroupNameThatIsNoFileNameFailsTheSaveAndKeepsTheOldFile)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    const QString job = MakeFMJobFile("Golf");
    modJobFile::OpenJob(job);
    const QByteArray before = FileTools::ReadFile(job);
    fm.groups = {{"../escape", {"r"}}, {"Deleted", {}}};
    msg->QueueAnswer(vbOK);
    EXPECT_FALSE(modJobFile::SaveJob(false));
    ASSERT_EQ(shown().size(), 2);
    EXPECT_TRUE(shown()[1].startsWith("Save Failed!"));
    EXPECT_EQ(fm.writes, 0);
    EXPECT_EQ(FileTools::ReadFile(job), before);
    EXPECT_FALSE(QFileInfo::exists(path("temp/escape.ctr")));
}

TEST_F(JobFileTest, FailedSaveIsReportedAndKeepsThePreviousJobFile)
{
    const QString job = MakeFMJobFile("Hotel");
    modJobFile::OpenJob(job);
    const QByteArray before = FileTools::ReadFile(job);
    QFile::remove(Globals().gJobDBPath);   // the database copy will be missing
    msg->QueueAnswer(vbOK);
    EXPECT_FALSE(modJobFile::SaveJob(false));
    EXPECT_TRUE(shown().back().startsWith("Save Failed!"));
    EXPECT_EQ(FileTools::ReadFile(job), before);

    // A silent save says nothing but still fails.
    const int n = shown().size();
    EXPECT_FALSE(modJobFile::SaveJob(true));
    EXPECT_EQ(shown().size(), n);
}

// The labels or the lines that their writer could not write fail the save
// the user presses, whether the writer says false or throws: "Save Failed!"
// names the part, "Job Saved." is never said, the job file stays as it was
// and the job still counts as changed.
TEST_F(JobFileTest, ALabelsOrLinesWriterThatFailsFailsTheSave)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Juliet", {{"Juliet.mlf", "label 1"}, {"Juliet.ldf", "line 1"}});
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    const QByteArray before = FileTools::ReadFile(job);
    enum class Fails { No, LabelsSayFalse, LinesSayFalse, LabelsThrow };
    struct Case {
        Fails fails;
        const char* named;   // "" when the save goes through
    };
    const Case cases[] = {
        {Fails::LabelsSayFalse, "The map labels could not be written to "},
        {Fails::LinesSayFalse, "The map lines and arrows could not be written to "},
        {Fails::LabelsThrow, "The map labels could not be written to "},
        {Fails::No, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fails));
        DrawingFileHooks h = draw.hooks();
        const auto sayFalse = [](const QString&) { return false; };
        if (c.fails == Fails::LabelsSayFalse)
            h.writeLabels = sayFalse;
        if (c.fails == Fails::LinesSayFalse)
            h.writeLines = sayFalse;
        if (c.fails == Fails::LabelsThrow)
            h.writeLabels = [](const QString&) -> bool { throw std::runtime_error("disk full"); };
        SetDrawingFileHooks(h);
        SetJobChanged(true);
        msg->Clear();
        msg->QueueAnswer(vbOK);   // "Replace ...?"
        const bool saved = modJobFile::SaveJob(false);
        const QStringList t = shown();
        if (*c.named) {
            EXPECT_FALSE(saved);
            ASSERT_EQ(t.size(), 2) << t.join(" | ").toStdString();
            EXPECT_TRUE(t[1].startsWith("Save Failed!")) << t[1].toStdString();
            EXPECT_TRUE(t[1].contains(c.named)) << t[1].toStdString();
            EXPECT_FALSE(t.contains("Job Saved."));
            EXPECT_EQ(FileTools::ReadFile(job), before);
            EXPECT_TRUE(modJobFile::JobHasUnsavedChanges());
        } else {
            EXPECT_TRUE(saved);
            EXPECT_EQ(t.value(1), "Job Saved.");
            EXPECT_NE(FileTools::ReadFile(job), before);
            EXPECT_FALSE(modJobFile::JobHasUnsavedChanges());
        }
    }
}

TEST_F(JobFileTest, FilesOfPartsNotYetBuiltPassThroughASave)
{
    // No contour store and no drawing layer registered: their files are kept.
    const QString job = MakeFMJobFile("India", {{"Kept.ctr", "k"}, {"Area.pgr", "p"}, {"India.mlf", "l"}});
    modJobFile::OpenJob(job);
    msg->QueueAnswer(vbOK);
    ASSERT_TRUE(modJobFile::SaveJob(false));
    const QStringList e = Entries(job);
    EXPECT_TRUE(e.contains("Kept.ctr"));
    EXPECT_TRUE(e.contains("Area.pgr"));
    EXPECT_TRUE(e.contains("India.mlf"));
}

TEST_F(JobFileTest, SaveDialogRefusesAngleBracketsAndCutsLongNames)
{
    dialogs->Queue(path("a>b.fmj"));
    dialogs->Queue(path("ok.fmj"));
    EXPECT_EQ(modJobFile::SaveJobDialog("x.fmj"), path("ok.fmj"));
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], path("a>b.fmj") + "\r\nThe above filename is invalid");

    const QString longName = "/j/" + QString(247, 'n');
    ASSERT_EQ(longName.size(), 250);
    dialogs->Queue(longName);
    EXPECT_EQ(modJobFile::SaveJobDialog("x.fmj"), longName.left(200) + ".fmj");

    dialogs->QueueCancel();
    EXPECT_EQ(modJobFile::SaveJobDialog("x.fmj"), QString());
    EXPECT_EQ(modUtilForm::GetMRUFolder("frmMain/SaveJobDialog.fmj"), std::string());
}

TEST_F(JobFileTest, SavesDoNothingWhileASaveIsUnderWay)
{
    const QString job = MakeFMJobFile("Juliet");
    modJobFile::OpenJob(job);
    JobFiles().SaveInProgress = true;
    EXPECT_FALSE(modJobFile::SaveJob(false));
    EXPECT_FALSE(modJobFile::SaveAsJob());
    modJobFile::QuickSave();
    modJobFile::RefreshJob();
    EXPECT_TRUE(shown().isEmpty());
    EXPECT_TRUE(dialogs->asked().empty());
}

// --- Refreshing ---------------------------------------------------------------------

TEST_F(JobFileTest, RefreshRebuildsTheDatabaseAndKeepsContoursLabelsAndLinesButNotPolygons)
{
    const QString station = QDir(Globals().gFMWorkFolder).filePath("st.fdb");
    MakeFMStationDb(station);
    DbState().gFMWorkDBPath = station;
    FakeContourGroups fm;
    FakeDrawing draw;
    SetContourGroupStore(0, fm.store());
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Lima");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    const QByteArray before = FileTools::ReadFile(job);
    fm.groups = {{"Study", {"s1"}}, {"Deleted", {}}};
    draw.labels = {"new label"};
    draw.lines = {"new line"};
    draw.polyGroups = {{"Zone", {"p"}}, {"Deleted", {}}};
    SetJobChanged();

    const QString refreshed = path("jobs/Lima Refreshed.fmj");
    dialogs->Queue(refreshed);
    modJobFile::RefreshJob();
    ASSERT_TRUE(shown().contains("Job Refreshed.")) << shown().join(" | ").toStdString();
    EXPECT_EQ(Globals().gJobFilePath, refreshed);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_FALSE(JobFiles().SaveInProgress);
    EXPECT_EQ(FileTools::ReadFile(job), before);
    const QStringList e = Entries(refreshed);
    for (const char* name : {"Lima Refreshed.tdb", "Lima Refreshed.mst", "Lima Refreshed.mlf", "Lima Refreshed.ldf",
                             "Study.ctr"})
        EXPECT_TRUE(e.contains(name)) << name;
    EXPECT_FALSE(e.contains("Zone.pgr"));
    EXPECT_FALSE(e.contains("Lima.mst"));
    EXPECT_EQ(draw.labels, QStringList{"new label"});
    EXPECT_EQ(draw.lines, QStringList{"new line"});
    ASSERT_EQ(draw.polyGroups.size(), 2u);
    EXPECT_EQ(draw.polyGroups[0].first, "Group 1");

    // A cancelled dialog: nothing happens and nothing is shown.
    const int n = shown().size();
    dialogs->QueueCancel();
    modJobFile::RefreshJob();
    EXPECT_EQ(shown().size(), n);
    EXPECT_EQ(Globals().gJobFilePath, refreshed);
}

// A damaged channel is repaired only as the question says: a TV job built
// around a station takes that station's channel back (its service with it),
// a job without one the mode's repair value; either way the job file stays
// as it was until the user saves, and closing asks to save. A TV job moved to
// another channel is told where its station is.
TEST_F(JobFileTest, ARepairSaysWhatItSetsKeepsTheStationAndWaitsForTheSave)
{
    struct Case {
        int mode;
        int tchan;
        bool station;   // the job holds its station (channel 19, DT) at its site
        bool asked;
        int repaired;   // TChan after the open
    };
    const Case cases[] = {
        {ModeTV, 0, true, true, 19},  {ModeTV, 0, false, true, 13}, {ModeTV, 52, true, false, 52},
        {ModeFM, 0, false, true, 221}, {ModeTV, -1, true, true, 19}, {ModeTV, -1, false, true, 13},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        Globals().gProgramMode = c.mode;
        const QString name = QString("R%1").arg(n++);
        const QString folder = path("build-" + name);
        QDir().mkpath(folder);
        const QString db = folder + "/" + name + ".tdb";
        if (c.mode == ModeTV) {
            ASSERT_TRUE(CreateEmptyTVJobDB(db, true));
            db::Database d(db, db::OpenMode::ReadWrite);
            // -1: the channel field left empty.
            d.Execute("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, "
                      "ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', ?1, 34.7394, 86.5336, 0, 0, 100, "
                      "'{00000000-0000-0000-0000-000000000000}')",
                      c.tchan < 0 ? QVariant(QStringLiteral("")) : QVariant(c.tchan));
            if (c.station)
                d.Exec("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, vsd_service, "
                       "biased_lat, biased_long) VALUES (1204, 48, 19, 'DT', 124.7395, 266.5338), "
                       "(1300, 77, 24, 'LD', 124.9, 266.2)");
        } else {
            MakeFMJobDb(db);
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Execute("UPDATE information SET TChan = ?1", c.tchan);
        }
        const QString job = path("jobs/" + name + (c.mode == ModeTV ? ".tvj" : ".fmj"));
        Archiver().Pack(job, {db});
        const QByteArray before = FileTools::ReadFile(job);

        msg->Clear();
        if (c.asked)
            msg->QueueAnswer(vbYes);
        modJobFile::OpenJobOfMode(job, c.mode);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        if (c.asked) {
            ASSERT_FALSE(msg->asked().empty());
            EXPECT_TRUE(msg->asked()[0].text.contains(
                QString("Attempt to Repair?\r\nYes sets information.TChan to %1 (").arg(c.repaired)))
                << msg->asked()[0].text.toStdString();
            EXPECT_TRUE(msg->asked()[0].text.contains(c.station ? "the channel of the job's station at its site "
                                                                  "(application 1204, service DT)"
                                                                : "the program's repair value"))
                << msg->asked()[0].text.toStdString();
        } else {
            // Not damaged, but its station is elsewhere on the dial: said once.
            ASSERT_EQ(msg->asked().size(), 1u);
            EXPECT_TRUE(msg->asked()[0].text.contains("The job is on channel 52, but the station at its site "
                                                      "(application 1204, service DT) is on channel 19"))
                << msg->asked()[0].text.toStdString();
        }
        {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            EXPECT_EQ(d.QueryValue("SELECT TChan FROM information")->toInt(), c.repaired);
            if (c.mode == ModeTV && c.station) {
                const auto own = FindJobTVStationAtSite(d);
                ASSERT_TRUE(own);
                EXPECT_EQ(own->service, "DT");
                EXPECT_EQ(own->applicationId, 1204);
            }
        }
        if (!c.asked) {
            // A look at a job writes nothing: its file is as it was.
            EXPECT_EQ(FileTools::ReadFile(job), before) << "the open wrote the job file";
            EXPECT_FALSE(modJobFile::JobHasUnsavedChanges());
            modJobFile::CloseJob(true);
            continue;
        }
        EXPECT_EQ(FileTools::ReadFile(job), before) << "the open wrote the job file";
        EXPECT_TRUE(modJobFile::JobHasUnsavedChanges());
        msg->QueueAnswer(vbYes);   // "Save changes to ...?"
        EXPECT_EQ(modJobFile::CloseJob(false), 1);
        EXPECT_NE(FileTools::ReadFile(job), before);
        msg->Clear();
        modJobFile::OpenJobOfMode(job, c.mode);
        EXPECT_TRUE(msg->asked().empty()) << (msg->asked().empty() ? std::string() : msg->asked()[0].text.toStdString());
        modJobFile::CloseJob(true);
    }
}

// An open for which the system has no threads or memory to spare (a tight
// memory limit) is told in a box and not made: nothing hangs waiting for a
// thread that never starts, no job counts as open and no lock is left; with
// the room back the job opens.
TEST_F(JobFileTest, AnOpenTheSystemHasNoThreadOrMemoryForIsToldAndNotMade)
{
    const QString job = MakeFMJobFile("Lima");
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &before), 0);
    QFile statm("/proc/self/statm");
    ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
    const qint64 inUse = statm.readAll().split(' ').value(0).toLongLong() * ::sysconf(_SC_PAGESIZE);
    ASSERT_GT(inUse, 0);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(inUse + (qint64(24) << 20));   // room for the open's own steps only
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &tight), 0);
    modJobFile::OpenJob(job);
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &before), 0);

    EXPECT_FALSE(modJobFile::JobIsOpen());
    ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[0].contains("The job is not opened: ")) << shown()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));

    msg->Clear();
    modJobFile::OpenJob(job);
    EXPECT_TRUE(modJobFile::JobIsOpen());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
}

// Two programs on one job. The other program is a live process of this host
// whose lock lies beside the job file: the open says so and lets the user
// choose; a lock whose process has ended is taken over without a word. A save
// over a job file another program wrote since this one read it asks first,
// and No leaves the other program's file as it is.
TEST_F(JobFileTest, AJobOpenElsewhereIsSaidAndItsFileIsNotSavedOverUnasked)
{
    const QString job = MakeFMJobFile("Kans");
    const QString lock = JobLock::LockPathOf(job);
    const auto lockNaming = [&](qint64 pid) {
        FileTools::WriteFileAtomic(lock, QStringLiteral("host=%1\npid=%2\nuser=other\nsince=%3\n")
                                             .arg(QSysInfo::machineHostName())
                                             .arg(pid)
                                             .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs))
                                             .toUtf8());
    };
    // The other program is a copy of this one (the test program run again,
    // waiting in its helper test for a word that does not come).
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ORBALYX_OTHER_DIR", path("talk"));
    env.insert("ORBALYX_OTHER_NAME", "held");
    QDir().mkpath(path("talk"));
    other.setProcessEnvironment(env);
    other.setStandardOutputFile(QProcess::nullDevice());
    other.start(QCoreApplication::applicationFilePath(),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=JobLockProgramsTest.DISABLED_OtherProgram"});
    ASSERT_TRUE(other.waitForStarted(10000));
    for (int i = 0; i < 10000 && !QFileInfo::exists(path("talk/held.ready")); ++i)
        QThread::msleep(2);
    lockNaming(other.processId());

    struct Case {
        int answer;
        bool opens;
    };
    for (const Case c : {Case{vbNo, false}, Case{vbYes, true}}) {
        msg->Clear();
        msg->QueueAnswer(c.answer);
        modJobFile::OpenJob(job);
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("This job is open in another program: process %1 of "
                                                                 "other on host %2")
                                                      .arg(other.processId())
                                                      .arg(QSysInfo::machineHostName())))
            << msg->asked()[0].text.toStdString();
        EXPECT_EQ(modJobFile::JobIsOpen(), c.opens);
    }
    // The other program keeps its lock through this one's close.
    modJobFile::CloseJob(true);
    ASSERT_TRUE(JobLock::ReadHolder(job));
    EXPECT_EQ(JobLock::ReadHolder(job)->pid, other.processId());
    other.kill();
    ASSERT_TRUE(other.waitForFinished(10000));

    // Its process gone, the lock is taken over; this program's own lock goes
    // with its close.
    msg->Clear();
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_TRUE(msg->asked().empty()) << msg->asked()[0].text.toStdString();
    ASSERT_TRUE(JobLock::ReadHolder(job));
    EXPECT_TRUE(JobLock::IsOurs(*JobLock::ReadHolder(job)));

    // The other program saves the job (channel 260) while this one has it open.
    const QString theirs = path("theirs");
    Archiver().Unpack(job, theirs);
    {
        db::Database d(theirs + "/Kans.tdb", db::OpenMode::ReadWrite);
        d.Exec("UPDATE information SET TChan = 260");
    }
    Archiver().Pack(job, {theirs + "/Kans.tdb"});
    QFile f(job);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    const QByteArray saved = FileTools::ReadFile(job);

    for (int answer : {vbNo, vbYes}) {
        msg->Clear();
        msg->QueueAnswer(vbOK);   // "Replace ...?"
        msg->QueueAnswer(answer);
        EXPECT_EQ(modJobFile::SaveJob(false), answer == vbYes);
        ASSERT_GE(msg->asked().size(), 2u);
        EXPECT_TRUE(msg->asked()[1].text.contains("The job file has changed on disk since this program opened or "
                                                  "last saved it"))
            << msg->asked()[1].text.toStdString();
        if (answer == vbNo) {
            EXPECT_EQ(FileTools::ReadFile(job), saved);
        }
    }
    EXPECT_NE(FileTools::ReadFile(job), saved);
    // Its own save is no change on disk: the next save asks nothing more.
    msg->Clear();
    msg->QueueAnswer(vbOK);
    EXPECT_TRUE(modJobFile::SaveJob(false));
    EXPECT_EQ(msg->asked().size(), 2u);   // "Replace ...?" and "Job Saved."
    modJobFile::CloseJob(true);
    EXPECT_FALSE(QFileInfo::exists(lock));
}

// The main road in the running program on the shipped FM station database:
// the basic search finds Nebraska stations, "Build This Job" fills the
// wizard with the picked one, the wizard builds the job with its state and
// county layers and the job opens with its station table and map.
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modMainWindow.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmNewJob.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/DatumShift.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/testmain/ErrorTrapSeen.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The running program on a private set of folders, with the separation
// tables start-up reads and scripted message boxes and file dialogs.
class DatabaseInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        programtest::ClearQuitRequest();
        r = QDir(root.path());
        store = programtest::UseTestFolders(r, {"user", "work", "config", "jobs", "work/_36fmds", "work/_36tvds"}, 14400);
        programtest::ResetProgramState();
        ResetProcessingTasks();
        ResetMapState();
        modPanelState::ResetPanelState();
        ResetWizardState();
        auto& g = Globals();
        g.gUserFolder = r.filePath("user");
        g.gTempFolder = r.filePath("work");
        g.gFMWorkFolder = r.filePath("work/_36fmds");
        g.gJobsTempFolder = r.filePath("work/_35fmjs");
        if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
            DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
        dialogs = std::make_shared<ScriptedDialogService>();
        SetDialogService(dialogs);
        ASSERT_TRUE(modMinSep::LoadMinSeps(ORBALYX_DATA_DIR "/separations", r.filePath("user").toStdString()).ok());
    }
    void TearDown() override
    {
        programtest::EndProgramTest();
    }
    // The program's main window, shown with every registration made.
    static frmMain* ShowProgram()
    {
        RegisterEverything();
        frmMain* w = MainWindow() ? MainForm() : nullptr;
        if (w) {
            w->initMainButtons();
            w->show();
        }
        return w;
    }
    // The grid pop-up's "Build This Job", chosen while the results window
    // `caller` holds the caller key: the wizard it opens.
    static frmNewJob* BuildThisJob(frmMain& w, const char* caller)
    {
        Globals().gCallingForm = QString::fromLatin1(caller);
        w.menuItem("mnuPUGridBldJob")->trigger();
        Globals().gCallingForm.clear();
        QCoreApplication::processEvents();
        return frmNewJob::Loaded();
    }
    QStringList shown() const
    {
        QStringList t;
        for (const auto& a : boxes->asked())
            t << a.text;
        return t;
    }

    QTemporaryDir root;
    QDir r;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<ScriptedDialogService> dialogs;
};

}  // namespace

TEST_F(DatabaseInProgram, ANebraskaStationFoundBySearchBecomesAnOpenJob)
{
    const QString packed = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd");
    if (!QFileInfo::exists(packed))
        GTEST_SKIP() << "no shipped FM database";
    auto& g = Globals();
    g.gProgramMode = ModeFM;
    g.gFMDBPath = packed;
    DbState().gFMWorkDBPath = testFMD(packed);
    ASSERT_FALSE(DbState().gFMWorkDBPath.isEmpty());

    {
        frmMain* main = ShowProgram();
        ASSERT_NE(main, nullptr);
        frmMain& w = *main;

        // Tools > Basic Database Search: Nebraska stations.
        w.RunItem("SrchBasic");
        frmSrchBasic* search = frmSrchBasic::Loaded();
        ASSERT_NE(search, nullptr);
        EXPECT_TRUE(search->isVisible());
        search->State->setText("NE");
        search->cmdButton_Click(2);
        frmDispData* results = frmDispData::Loaded(frmDispData::Service::FM);
        ASSERT_NE(results, nullptr);
        ASSERT_GT(results->NumRecs, 0);
        EXPECT_TRUE(results->isVisible());
        int row = -1;
        for (int i = 0; i < results->Adodc1->rowCount() && row < 0; ++i)
            if (results->Adodc1->value(i, QStringLiteral("Service")).toString() == "FM")
                row = i;
        ASSERT_GE(row, 0);
        for (int i = 0; i < results->Adodc1->rowCount(); ++i)
            EXPECT_EQ(results->Adodc1->value(i, QStringLiteral("State")).toString(), "NE");
        results->selectRow(row);
        const QString call = results->Adodc1->value(row, QStringLiteral("Callsign")).toString();
        results->DataGrid1_MouseDown(Qt::LeftButton);   // picks the row

        frmNewJob* wizard = BuildThisJob(w, "frmDispData");
        ASSERT_NE(wizard, nullptr);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_EQ(wizard->tbxJName->text(), call.trimmed());
        EXPECT_EQ(WizardState().CurFrame, 1);
        EXPECT_GT(WizardState().Centre.Lat(), 40.0);   // Nebraska: 40 N to 43 N
        EXPECT_LT(WizardState().Centre.Lat(), 43.1);

        wizard->btnNext_Click();
        wizard->btnNext_Click();
        for (QCheckBox* b : {wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL})
            b->setChecked(false);
        wizard->cbxST->setChecked(true);
        wizard->cbxCO->setChecked(true);
        wizard->btnNext_Click();
        const QString job = r.filePath("jobs/NEJOB.fmj");
        dialogs->Queue(job);
        wizard->btnBuildJob_Click();
        QCoreApplication::processEvents();

        EXPECT_TRUE(QFileInfo::exists(job));
        EXPECT_EQ(QDir(r.filePath("jobs")).entryList(QDir::Files), QStringList{"NEJOB.fmj"});
        EXPECT_FALSE(g.gJobDBPath.isEmpty());
        EXPECT_TRUE(MapState().gMapLoaded);
        EXPECT_NE(frmDispJobMap::Instance(), nullptr);
        EXPECT_FALSE(stationgrid::GridOfMode(ModeFM).isNull());
        const QString folder = JobFiles().gJobWorkFolder;
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath("NEJOB.mst")).size() > 0) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(QDir(folder).filePath("NEJOB.mco")).size() > 0);
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        w.RunItem("CloseJob");
    }
}

// A new job built over the file of the job that is open and changed: the open job is closed
// first, asked about its changes (Yes saves it to its file), and only then is the new job built
// into that file and opened; the file holds the new job, not the old one saved over it after.
TEST_F(DatabaseInProgram, ANewJobBuiltOverTheOpenJobsOwnFileIsTheJobTheFileHolds)
{
    const QString packed = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd");
    if (!QFileInfo::exists(packed))
        GTEST_SKIP() << "no shipped FM database";
    auto& g = Globals();
    g.gProgramMode = ModeFM;
    g.gFMDBPath = packed;
    DbState().gFMWorkDBPath = testFMD(packed);
    ASSERT_FALSE(DbState().gFMWorkDBPath.isEmpty());
    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    frmMain& w = *main;
    const QString job = r.filePath("jobs/Plains.fmj");
    // File > New Job, a centre typed in, no layers but the states, built into the file.
    const auto build = [&](const char* name, double lat) {
        w.RunItem("NewJob");
        frmNewJob* wizard = frmNewJob::Loaded();
        ASSERT_NE(wizard, nullptr);
        wizard->optSelectionMethod_Click(1);
        wizard->btnNext_Click();
        wizard->tbxJName->setText(QString::fromLatin1(name));
        wizard->EnterCentre(lat, -98.0);
        wizard->btnNext_Click();
        wizard->btnNext_Click();
        for (QCheckBox* b : {wizard->cbxCO, wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL})
            b->setChecked(false);
        wizard->cbxST->setChecked(true);
        wizard->btnNext_Click();
        dialogs->Queue(job);
        wizard->btnBuildJob_Click();
        QCoreApplication::processEvents();
    };
    // The centre of the job the file holds.
    const auto centreInFile = [&] {
        const QString unpacked = r.filePath(QStringLiteral("unpacked%1").arg(QDateTime::currentMSecsSinceEpoch()));
        Archiver().Unpack(job, unpacked);
        const QStringList dbs = QDir(unpacked).entryList({QStringLiteral("*.tdb")}, QDir::Files);
        if (dbs.size() != 1)
            return -1.0;
        db::Database d(QDir(unpacked).filePath(dbs[0]), db::OpenMode::ReadOnly);
        return d.QueryValue(QStringLiteral("SELECT TLat FROM information"))->toDouble();
    };

    build("Plains", 41.0);
    ASSERT_EQ(g.gJobFilePath, job);
    EXPECT_NEAR(centreInFile(), 41.0, 1e-6);
    JobFiles().gJobChanged = true;   // the user changed the open job

    boxes->Clear();
    boxes->QueueAnswer(vbYes);   // replace the file
    boxes->QueueAnswer(vbYes);   // save the open job's changes
    boxes->QueueAnswer(vbOK);    // it is saved
    build("Plains", 41.5);
    EXPECT_EQ(boxes->unscripted(), 0);
    ASSERT_EQ(shown().size(), 3) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[0].endsWith(QStringLiteral("Do you want to replace it?")));
    EXPECT_EQ(shown().mid(1), (QStringList{QStringLiteral("Save changes to Plains?"), QStringLiteral("Job Saved.")}));
    EXPECT_EQ(g.gJobFilePath, job);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_NEAR(centreInFile(), 41.5, 1e-6);
    w.RunItem("CloseJob");
    EXPECT_NEAR(centreInFile(), 41.5, 1e-6);
}

TEST_F(DatabaseInProgram, ATVJobAroundKOLNListsItsStations)
{
    const QString shipped = QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.tvd");
    if (!QFileInfo::exists(shipped))
        GTEST_SKIP() << "no shipped TV database";
    // A copy with its pattern databases: the check unpacks those beside the
    // file it is given, and the source tree stays as it is.
    QDir().mkpath(r.filePath("shipped"));
    const QString packed = r.filePath("shipped/2025_Oct_29.tvd");
    for (const char* ext : {".tvd", ".azd", ".eld"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29") + QLatin1String(ext),
                                r.filePath(QStringLiteral("shipped/2025_Oct_29") + QLatin1String(ext))));
    auto& g = Globals();
    g.gProgramMode = ModeTV;
    g.gTVWorkFolder = r.filePath("work/_36tvds");
    DbState().gTVDBPath = packed;
    DbState().gTVWorkDBPath = testTVD(packed);
    ASSERT_FALSE(DbState().gTVWorkDBPath.isEmpty());

    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    frmMain& w = *main;

    // Tools > Basic Database Search for KOLN, Lincoln, channel 10.
    w.RunItem("SrchBasic");
    frmSrchBasic* search = frmSrchBasic::Loaded();
    ASSERT_NE(search, nullptr);
    search->CallSign->setText("KOLN");
    search->cmdButton_Click(2);
    frmDispData* results = frmDispData::Loaded(frmDispData::Service::TV);
    ASSERT_NE(results, nullptr);
    int row = -1;
    for (int i = 0; i < results->Adodc1->rowCount() && row < 0; ++i)
        if (results->Adodc1->value(i, QStringLiteral("Application CallSign")).toString().trimmed() == "KOLN")
            row = i;
    ASSERT_GE(row, 0);
    {
        const int call = results->Adodc1->column(QStringLiteral("Fac CallSign"));
        const int owner = results->Adodc1->column(QStringLiteral("Owner"));
        ASSERT_GE(call, 0);
        ASSERT_GE(owner, 0);
        // The call sign shows; the baseline names no owner, and none is made up.
        EXPECT_FALSE(results->DataGrid1->isColumnHidden(call));
        EXPECT_GT(results->DataGrid1->columnWidth(call), 0);
        EXPECT_EQ(results->Adodc1->value(row, call).toString().trimmed(), QStringLiteral("KOLN"));
        EXPECT_EQ(results->Adodc1->value(row, owner).toString().trimmed(), QString());
    }
    results->selectRow(row);
    results->DataGrid1_MouseDown(Qt::LeftButton);

    frmNewJob* wizard = BuildThisJob(w, "frmTVDispData");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->tbxJName->text(), "KOLN");
    EXPECT_NEAR(WizardState().Centre.Lat(), 40.80, 0.01);
    wizard->btnNext_Click();
    wizard->btnNext_Click();
    for (QCheckBox* b : {wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL, wizard->cbxCO})
        b->setChecked(false);
    wizard->btnNext_Click();
    const QString job = r.filePath("jobs/KOLN.tvj");
    dialogs->Queue(job);
    wizard->btnBuildJob_Click();
    QCoreApplication::processEvents();

    ASSERT_TRUE(QFileInfo::exists(job));
    EXPECT_FALSE(g.gJobDBPath.isEmpty());
    // The station table lists the stations within the panel's 30 km of
    // clearance: KOLN itself on channel 10 and KLKN, Lincoln, channel 8, both
    // licensed.
    const auto grid = stationgrid::GridOfMode(ModeTV);
    ASSERT_FALSE(grid.isNull());
    const int rows = grid->Adodc1->rowCount();
    EXPECT_GE(rows, 2);
    QStringList calls;
    for (int i = 0; i < rows; ++i) {
        calls << grid->Adodc1->value(i, QStringLiteral("Callsign")).toString().trimmed();
        EXPECT_EQ(grid->Adodc1->value(i, QStringLiteral("Status")).toString().trimmed(), "LIC") << calls.last().toStdString();
    }
    EXPECT_TRUE(calls.contains("KOLN")) << calls.join(",").toStdString();
    EXPECT_TRUE(calls.contains("KLKN")) << calls.join(",").toStdString();
    EXPECT_EQ(modPanelState::Panel().TotalRec, rows);
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    w.RunItem("CloseJob");
}

// "Build This Job" on a search row whose station has no engineering data in
// the database (no site, no channel): the user is told so, naming the
// station, and no wizard is left to build a job at 0 N 0 W. The FM and TV
// searches alike. The call sign is isolated from the words after it, its
// control and format characters shown by code.
TEST_F(DatabaseInProgram, BuildThisJobOnAStationWithoutEngineeringDataBuildsNothing)
{
    struct Case {
        int mode;
        const char* caller;
        const char* says;
    } cases[] = {
        {ModeTV, "frmTVDispData", "\u2068WXYZ-TV\u2069 has no engineering data (site and channel) in the TV database, "
                                  "so no job can be built from it."},
        {ModeFM, "frmDispData", "\u2068\u05E7\u05D5\u05DC<U+202E>FM\u2069 has no engineering data (site and channel) "
                                "in the FM database, so no job can be built from it."},
        {ModeAM, "frmDispData", "\u2068KA<U+0009>AA\u2069 has no engineering data (site) in the AM database, so no job "
                                "can be built from it."},
    };
    for (const Case& c : cases) {
        const QString file = r.filePath(c.mode == ModeTV ? "work/tv.fdb" : c.mode == ModeAM ? "work/am.adb" : "work/fm.fdb");
        {
            db::Database d(file, db::OpenMode::ReadWriteCreate);
            if (c.mode == ModeAM) {
                // The station's application row, its engineering row missing.
                d.Exec("CREATE TABLE application (application_id int, fac_callsign varchar(12), fac_frequency int);"
                       "CREATE TABLE am_eng_data (application_id int, facility_id int);"
                       "CREATE TABLE am_ant_sys (application_id int, ant_sys_id int);"
                       "INSERT INTO application VALUES (7001, 'KA\tAA', 1240);");
                DbState().gAMWorkDBPath = file;
            } else if (c.mode == ModeTV) {
                d.Exec("CREATE TABLE application (application_id int, fac_callsign varchar(12));"
                       "CREATE TABLE tv_eng_data (application_id int, biased_lat float, biased_long float, "
                       "station_channel int);"
                       "INSERT INTO application VALUES (7001, 'WXYZ-TV');"
                       "INSERT INTO tv_eng_data VALUES (7002, 134.35, 251.74, 23);");
                DbState().gTVWorkDBPath = file;
            } else {
                d.Exec("CREATE TABLE fm_data (application_id int, fac_callsign varchar(12), lat int, lon int, "
                       "station_channel int, station_class char(2), intl_class char(2), app_service char(2));"
                       "INSERT INTO fm_data VALUES (7001, '\u05E7\u05D5\u05DC\u202EFM', NULL, NULL, 229, 'A', 'A', "
                       "'FM');");
                DbState().gFMWorkDBPath = file;
            }
        }
        Globals().gProgramMode = c.mode;
        frmMain* main = ShowProgram();
        ASSERT_NE(main, nullptr);
        boxes->Clear();
        modPanelState::Panel().gSelAppID = 7001;
        frmNewJob* wizard = BuildThisJob(*main, c.caller);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_TRUE(frmNewJob::Loaded() == nullptr || !frmNewJob::Loaded()->isVisible()) << c.caller;
        (void)wizard;
        EXPECT_EQ(shown(), QStringList{QString::fromUtf8(c.says)});
        EXPECT_EQ(modErrorTrap::ErrorRate(), 0);
        EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
        if (frmNewJob* left = frmNewJob::Loaded())
            left->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A TV job whose scan radius holds a station row with a power no study can
// use is built and opened, no error trap shown (the job's lists name the
// station and leave it out).
TEST_F(DatabaseInProgram, ATVBuildOverAPowerNoStudyCanUseOpensNamingTheStation)
{
    const QString file = r.filePath("work/_36tvds/tv.fdb");
    {
        db::Database d(file, db::OpenMode::ReadWriteCreate);
        for (const TableDef& t : TVJobTables())
            if (t.name != "information" && t.name != "markers")
                d.Exec(t.CreateSql());
        d.Exec("CREATE TABLE information (version varchar(10)); INSERT INTO information VALUES ('1.6');");
        // Site 40 N 100 W; the second station in its box has a power no study can use.
        d.Exec("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, biased_lat, biased_long, "
               "effective_erp, vsd_service) VALUES (1001, 50, 7, 130.0, 280.0, 45.5, 'DT'), "
               "(1002, 60, 9, 130.5, 280.5, 'NaN', 'DT')");
        d.Exec("INSERT INTO application (application_id, app_service, facility_id, fac_callsign) VALUES "
               "(1001, 'DT', 50, 'KAAA'), (1002, 'DT', 60, 'KBBB')");
        d.Exec("INSERT INTO facility (facility_id, fac_callsign) VALUES (50, 'KAAA'), (60, 'KBBB')");
    }
    auto& g = Globals();
    g.gProgramMode = ModeTV;
    g.gTVWorkFolder = r.filePath("work/_36tvds");
    DbState().gTVWorkDBPath = file;
    DbState().gTVDBPath = r.filePath("work/2011_Jan_05.tvd");
    DbState().gTVDBVersion = 1.6f;
    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    boxes->Clear();
    modPanelState::Panel().gSelAppID = 1001;
    frmNewJob* wizard = BuildThisJob(*main, "frmTVDispData");
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    wizard->btnNext_Click();
    wizard->btnNext_Click();
    for (QCheckBox* b : {wizard->cbxR1, wizard->cbxR2, wizard->cbxRR, wizard->cbxHY, wizard->cbxPL, wizard->cbxCO,
                         wizard->cbxST})
        b->setChecked(false);
    wizard->btnNext_Click();
    const QString job = r.filePath("jobs/KAAA.tvj");
    dialogs->Queue(job);
    wizard->btnBuildJob_Click();
    QCoreApplication::processEvents();

    EXPECT_TRUE(QFileInfo::exists(job));
    ASSERT_FALSE(g.gJobDBPath.isEmpty());
    const QString said = shown().join(" | ");
    EXPECT_TRUE(testutil::NoErrorTrap(said));
    EXPECT_FALSE(said.contains("The job was not built")) << said.toStdString();
    {
        // The row is in the job as the database holds it, for the job's lists to name.
        db::Database d(g.gJobDBPath, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT effective_erp FROM tv_eng_data WHERE application_id = 1002").value_or(QVariant()),
                  QVariant(QStringLiteral("NaN")));
    }
    if (frmNewJob* left = frmNewJob::Loaded())
        left->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// An AM job file whose frequency is off the AM band (0 or 1,800 kHz) or
// whose site is off the globe opens nothing: one message names the job file
// and the field, and no job is left open or marked changed (it used to open on
// 530 or 1,700 kHz, changed). A sound one opens.
TEST_F(DatabaseInProgram, AnAMJobOffTheBandIsRefusedNamingTheField)
{
    struct Case {
        const char* name;
        double freq, lat;
        const char* says;   // empty: the job opens
    } cases[] = {
        {"Zero", 0, 40.8, "information.TFreq: 0 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."},
        {"High", 1800, 40.8, "information.TFreq: 1800 kHz is not an AM frequency (530 to 1700 kHz, in steps of 10)."},
        {"North", 1240, 95.5, "information.TLat: 95.5 is outside -90 to 90."},
        {"Kfor", 1240, 40.8, ""},
    };
    Globals().gProgramMode = ModeAM;
    frmMain* main = ShowProgram();
    ASSERT_NE(main, nullptr);
    for (const Case& c : cases) {
        const QString folder = r.filePath(QStringLiteral("am-") + QLatin1String(c.name));
        QDir().mkpath(folder);
        const QString db = folder + "/" + QLatin1String(c.name) + ".tdb";
        modAMJobDb::CreateEmptyAMJobDB(db);
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Execute("INSERT INTO Information (cdate, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, ScanRange) "
                      "VALUES ('2024-01-02', 'c', '|/db/am.amd|1', ?1, ?2, -96.7, 0, 0, 800)",
                      c.freq, c.lat);
        }
        const QString job = r.filePath(QStringLiteral("jobs/") + QLatin1String(c.name) + ".amj");
        Archiver().Pack(job, {db});
        boxes->Clear();
        main->RunItem("OpenJob", job);
        QCoreApplication::processEvents();
        if (*c.says) {
            // A refused site says what to do on the lines after the field.
            ASSERT_EQ(shown().size(), 1) << c.name;
            EXPECT_EQ(shown()[0].section(QStringLiteral("\r\n"), 0, 2),
                      "Invalid or Damaged Jobfile!\r\n" + job + "\r\n" + QLatin1String(c.says))
                << c.name;
            EXPECT_TRUE(Globals().gJobDBPath.isEmpty()) << c.name;
            EXPECT_FALSE(JobFiles().gJobChanged) << c.name;
        } else {
            EXPECT_TRUE(shown().filter("Invalid or Damaged").isEmpty()) << shown().join(" | ").toStdString();
            EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
            main->RunItem("CloseJob");
        }
    }
}

// File > Open Job on a job file that cannot say which job it holds: its
// information table has two rows (FM, TV, AM alike), or the archive holds
// the job database twice. Nothing opens, and the one message names the job
// file and what is wrong, rather than opening on the first row or on
// whichever copy unpacked last.
TEST_F(DatabaseInProgram, AJobFileHoldingItsJobTwiceIsRefusedNamingTheFile)
{
    enum class Fault { TwoRows, DatabaseTwice };
    struct Case {
        int mode;
        const char* name;
        Fault fault;
        const char* says;
    } cases[] = {
        {ModeFM, "Emporia", Fault::TwoRows, "The job's information table has 2 rows; a job has one."},
        {ModeTV, "Whnt", Fault::TwoRows, "The job's information table has 2 rows; a job has one."},
        {ModeAM, "Kfor", Fault::TwoRows, "The job's information table has 2 rows; a job has one."},
        {ModeFM, "Kans", Fault::DatabaseTwice, "Archive refused: it holds \"Kans.tdb\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = r.filePath(QStringLiteral("twice-") + QLatin1String(c.name));
        QDir().mkpath(folder);
        const QString db = folder + "/" + QLatin1String(c.name) + ".tdb";
        if (c.mode == ModeAM) {
            modAMJobDb::CreateEmptyAMJobDB(db);
        } else if (c.mode == ModeTV) {
            ASSERT_TRUE(CreateEmptyTVJobDB(db, true));
        } else {
            db::Database d(db, db::OpenMode::ReadWriteCreate);
            d.Exec("CREATE TABLE am_data (application_id int NOT NULL, lat int, lon int);"
                   "CREATE TABLE tv6_data (application_id int NOT NULL, lat int, lon int);"
                   "CREATE TABLE party (party_id int NOT NULL);"
                   "CREATE TABLE fm_data (application_id int NOT NULL, app_service char(2), lat int, lon int);"
                   "CREATE TABLE information (CDate timestamp, Comments varchar(255), Source varchar(255), TChan int, "
                   "TLat float, TLon float, TClass char(2), TIClass char(2), OffSetN float, OffSetW float, "
                   "ScanRange int);");
        }
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            const int rows = c.fault == Fault::TwoRows ? 2 : 1;
            for (int i = 0; i < rows; ++i) {
                if (c.mode == ModeAM)
                    d.Execute("INSERT INTO Information (cdate, comments, Source, TFreq, TLat, TLon, OffSetN, OffSetW, "
                              "ScanRange) VALUES ('2024-01-02', 'c', '|/db/am.amd|1', ?1, 38.4, -96.2, 0, 0, 800)",
                              i == 0 ? 1240 : 1400);
                else
                    d.Execute("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, "
                              "ScanRange) VALUES ('2024-01-02', 'c', 's|p|1', ?1, 38.4, -96.2, 0, 0, 350)",
                              c.mode == ModeTV ? 19 + i : 236 + i);
            }
        }
        const QString ext = c.mode == ModeAM ? ".amj" : c.mode == ModeTV ? ".tvj" : ".fmj";
        const QString job = r.filePath(QStringLiteral("jobs/") + QLatin1String(c.name) + ext);
        if (c.fault == Fault::DatabaseTwice) {
            // Packed with a second copy under a name of the same length, then
            // that name made the database's in the archive's bytes.
            const QString other = folder + "/" + QString(QLatin1String(c.name)).replace(1, 1, QLatin1Char('x')) + ".tdb";
            ASSERT_TRUE(QFile::copy(db, other));
            Archiver().Pack(job, {db, other});
            QFile f(job);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            QByteArray bytes = f.readAll();
            bytes.replace(QFileInfo(other).fileName().toLatin1(), QFileInfo(db).fileName().toLatin1());
            f.seek(0);
            f.write(bytes);
            f.close();
        } else {
            Archiver().Pack(job, {db});
        }
        Globals().gProgramMode = c.mode;
        frmMain* main = ShowProgram();
        ASSERT_NE(main, nullptr);
        boxes->Clear();
        main->RunItem("OpenJob", job);
        QCoreApplication::processEvents();
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].contains(job)) << shown()[0].toStdString();
        EXPECT_TRUE(shown()[0].contains(QLatin1String(c.says))) << shown()[0].toStdString();
        EXPECT_TRUE(Globals().gJobDBPath.isEmpty());
        UnloadMainWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The AM new-job build as the program wires it: the wizard, the registered
// maker and a small AM station database made here.
#include "tests/app/jobs/JobsFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/am/modAM.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/core/modMainWindow.h"
#include "app/core/modStartup.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/shell/modShellHooks.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/db/Statement.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "tests/components/am/groundwave/MapFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// Drives the AM registrations through the hooks the program calls, with the registered code behind
// them and small databases made on the spot. The fixture registers the AM block, sets AM mode and
// records in ran what the wizard asks the main window to run. Two tests build a job through the
// wizard, with and without a station database; the other three call registered hooks to read the
// selected station, add a contour to an FM job and fill the wizard from a search row. Mode,
// database paths, panel selection and hooks are process-wide, so each test sets what it needs
// before the call.
class AmRegistrationTest : public JobsTest {
protected:
    // The base set-up runs first and the base tear-down last, so the AM state made here lies
    // inside the base fixture's lifetime.
    void SetUp() override
    {
        JobsTest::SetUp();
        QDir().mkpath(path("jobs"));
        Globals().gProgramMode = ModeAM;
        // Takes the place of the main window's command runner: opening a built job leaves
        // "OpenJob|" and the job's path in ran. The lambda holds this, so TearDown has to replace
        // it before the fixture is gone.
        NewJobHosts().runItem = [this](const QString& key, const QString& param) { ran << key + "|" + param; };
        // Each key is registered once: the block is registered into the main
        // window's own table, as the start-up does.
        frmMain::ClearCommands();
        RegisterAm();
    }
    void TearDown() override
    {
        // Loaded() can be null, as in a test that never opened the wizard, so the close is
        // conditional.
        if (QPointer<frmNewJob> w = frmNewJob::Loaded())
            w->close();
        // A deferred delete normally waits for an event loop. Sending the posted events by hand
        // destroys the closed wizard now, before the hosts and the mode are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NewJobHosts() = NewJobHost{};
        Globals().gProgramMode = ModeFM;
        JobsTest::TearDown();
    }
    // One unlimited-hours station on 1010 kHz at 40.6 N, 75.3 W.
    QString StationDb()
    {
        const QString p = path("temp/_36amds/stations.db");
        modAMJobDb::CreateEmptyAMJobDB(p);
        db::Database d(p, db::OpenMode::ReadWrite);
        // The id 7 ties the rows together: ant_sys_id links this row to its tower, application_id
        // to application and am_eng_data, and facility_id leads on to facility. The site lies 0.1
        // degree north and 0.05 degree west of the centre Build enters, about 12 km away.
        d.Exec("INSERT INTO am_ant_sys (ant_sys_id, application_id, dLat, dLon, hours_operation, am_dom_status, "
               "tower_count, aug_count, power, rms_theoretical) VALUES (7, 7, 40.6, -75.3, 'U', 'L', 1, 0, 1, 305)");
        d.Exec("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio) VALUES (7, 1, 1)");
        d.Exec("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign) "
               "VALUES (7, 7, 1010, 'WTST')");
        d.Exec("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (7, 7, 'B')");
        d.Exec("INSERT INTO facility (facility_id, fac_frequency, fac_callsign) VALUES (7, 1010, 'WTST')");
        return p;
    }
    // Fills in the wizard and presses its build button, on the frequency of StationDb's station
    // and with all seven check boxes off. It returns nothing: callers judge the result by the
    // files, the boxes shown and ran.
    void Build(const QString& name)
    {
        frmNewJob* w = frmNewJob::Load();
        w->tbxJName->setText(name);
        w->EnterCentre(40.5, -75.25);
        w->DispAMFreq1->setFrequency(1010);
        for (QCheckBox* b : {w->cbxST, w->cbxCO, w->cbxR1, w->cbxR2, w->cbxRR, w->cbxHY, w->cbxPL})
            b->setChecked(false);
        // The dialog's answer has to be queued before the click, because the build asks for it
        // while btnBuildJob_Click runs. It carries no extension: jobs/Mu is answered and
        // jobs/Mu.amj is expected.
        dialogs->Queue(path("jobs/") + name);
        w->btnBuildJob_Click();
    }
    QStringList ran;
};

}  // namespace

TEST_F(AmRegistrationTest, TheWizardBuildsAnAMJobFromTheStationDatabase)
{
    DbState().gAMWorkDBPath = StationDb();
    DbState().gAMDBPath = path("db/2025.amd");
    Build("Mu");
    const QString job = path("jobs/Mu.amj");
    // Asserted, with the boxes shown so far as the message, because the unpacking below needs the
    // file.
    ASSERT_TRUE(QFile::exists(job)) << shown().join('|').toStdString();
    EXPECT_EQ(ran, QStringList{"OpenJob|" + job});
    // The .amj is an archive. The database inside bears the job's name with .tdb, and the
    // remaining checks read that.
    Archiver().Unpack(job, path("unpacked"));
    const QString tdb = path("unpacked/Mu.tdb");
    EXPECT_TRUE(modAMJobDb::ValidAMJobFile(tdb));
    db::Database d(tdb, db::OpenMode::ReadOnly);
    // Finding id 7 shows that the station was copied from the station database. The comment and
    // the centre come from the wizard, where Build enters no comment, so the default text is
    // expected.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id = 7")->toInt(), 1);
    EXPECT_EQ(d.QueryValue("SELECT comments FROM Information")->toString(), "No Comments");
    EXPECT_NEAR(d.QueryValue("SELECT TLon FROM Information")->toDouble(), -75.25, 1e-6);
}

TEST_F(AmRegistrationTest, WithoutAnAMStationDatabaseNothingIsBuilt)
{
    // No database is created at this path, so the build has to fail, leave neither the archive nor
    // its .tdb behind, and not ask the main window to open anything.
    DbState().gAMWorkDBPath = path("temp/_36amds/missing.db");
    Build("Nu");
    EXPECT_EQ(shown().last(), "Error building job!");
    EXPECT_FALSE(QFile::exists(path("jobs/Nu.amj")));
    EXPECT_FALSE(QFile::exists(path("jobs/Nu.tdb")));
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(AmRegistrationTest, TheSelectedStationOfTheJobIsRead)
{
    // SetUp's RegisterAm is all that has run, so the start-up step, the menu command and the
    // reading hook must come from it.
    EXPECT_TRUE(StartupStepNames().contains("AMInit"));
    EXPECT_TRUE(frmMain::CommandRegistered("AddToContourList"));
    ASSERT_TRUE(ShellHooks().readSelectedAMStation);
    // A job holding one user station: 1 kW, one quarter-wave tower.
    const QString job = path("job.tdb");
    modAMJobDb::CreateEmptyAMJobDB(job);
    AmFacility_Type newFac;
    AmAntSys_Type newSys;
    AmTowerArray newTowers;
    AmAugArray newAugs;
    modAM::InitNewAMFac(newFac, 1010);
    modAM::InitNewAMAnt(newSys, newTowers, newAugs, 40.6, -75.3, modAM::State().gAMGWave);
    newFac.fac_callsign = AmVariant::FromText("WTST");
    // The returned key serves below as both the antenna system id and the facility id. This is the
    // job's only record, so key + 1 matches nothing.
    const int key = modAMJobDb::AddEditedRecordToAMJob(job, newFac, newSys, newTowers, newAugs);
    Globals().gJobDBPath = job;
    struct Case { int antSys; bool found; };
    // Only the antenna system id differs between the cases. The facility id stays right, so the
    // miss shows that a matching facility alone is not enough.
    for (const Case& c : {Case{key, true}, Case{key + 1, false}}) {
        modPanelState::Panel().gSelAntSysID = c.antSys;
        modPanelState::Panel().gSelFacID = key;
        AmFacility_Type fac;
        AmAntSys_Type sys;
        AmTowerArray towers;
        AmAugArray augs;
        EXPECT_EQ(ShellHooks().readSelectedAMStation(fac, sys, towers, augs), c.found) << c.antSys;
        if (!c.found)
            continue;
        EXPECT_EQ(fac.fac_callsign.ToText(), "WTST");
        EXPECT_NEAR(sys.dLon.ToDouble(), -75.3, 1e-5);
        EXPECT_EQ(towers.size(), 1u);
        // Besides filling the four arguments, a successful read leaves the station in the shared
        // AM state, its pattern included.
        EXPECT_EQ(modAM::State().gAMFac.fac_callsign.ToText(), "WTST");
        EXPECT_NEAR(modAM::State().gAMPattern.ET[0], 305.5, 1e-6);
    }
    Globals().gJobDBPath.clear();
}

// The search results' pop-up "Add to Contour List" on an AM station while an
// FM job is open: the station's contour over the conductivity map joins the
// FM job's contours as one of given distances; with no map the user is told
// and nothing is added.
TEST_F(AmRegistrationTest, TheResultsPopUpAddsAnAMStationsContourToAnFMJob)
{
    RegisterAmWindows();
    InstallMainWindow();
    ASSERT_NE(MainWindow(), nullptr);
    ASSERT_NE(MainForm(), nullptr);
    // Overrides the fixture's AM mode: the station is AM, but the open job is FM.
    Globals().gProgramMode = ModeFM;
    Globals().gJobDBPath = path("fmjob.tdb");
    Globals().gUserFolder = path("user");
    Globals().gCallingForm = QStringLiteral("frmDispAMData");
    // WKEY, 1 kW non-directional with one quarter-wave tower, 1000 kHz.
    const QString stations = path("temp/_36amds/stations.db");
    modAMJobDb::CreateEmptyAMJobDB(stations);
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 1000);
    modAM::InitNewAMAnt(sys, towers, augs, 40.5, -99.25, modAM::State().gAMGWave);
    fac.fac_callsign = AmVariant::FromText("WKEY");
    const int key = modAMJobDb::AddEditedRecordToAMJob(stations, fac, sys, towers, augs);
    DbState().gAMWorkDBPath = stations;

    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("Group_1");
    ContourEngine().gContourGroup = group;
    QStringList reports;
    auto& r = modAMContour::Requests();
    // Plays the user's answer to the request by writing the settings it would leave: not
    // cancelled, and a contour value of 0.5.
    r.askInFMRequest = [] {
        for (const auto& [k, v] : std::map<QString, QString>{{"Con_Cancel", "False"}, {"InFMCVal", "0.5"}})
            Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), k, v);
    };
    // Holds the local list by reference, which is why the requests are emptied before the test
    // returns.
    r.report = [&reports](const QString& t) { reports << t; };
    r.runTask = nullptr;
    ASSERT_TRUE(AMResultsWindows().addToContourList);

    struct Case {
        const char* name;
        bool map;
        int added;
    };
    // The case without a map has to come first because both share one group: its count must still
    // be 0 there, and 1 after the second.
    for (const Case& c : {Case{"no conductivity map", false, 0}, Case{"a conductivity map", true, 1}}) {
        SCOPED_TRACE(c.name);
        reports.clear();
        if (c.map) {
            QDir().mkpath(path("M3"));
            QFile f(path("M3/M3DATA.BIN"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(amtest::MapBytes(amtest::Boundaries()));
        }
        Globals().M3Folder = path(c.map ? "M3" : "no-maps");
        AMResultsWindows().addToContourList(key, key, key);
        // The pop-up's caller is put back afterwards.
        EXPECT_EQ(Globals().gCallingForm, "frmDispAMData");
        EXPECT_EQ(modPanelState::Panel().gSelAntSysID, key);
        ASSERT_EQ(group->Count(), c.added) << reports.join('\n').toStdString();
        if (!c.map) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].contains("WKEY")) << reports[0].toStdString();
            continue;
        }
        EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        const FMContourInfo& rec = group->Records()[0];
        EXPECT_EQ(rec.Visible, ContourVisible::kFixedShown);
        EXPECT_EQ(rec.ID, "WKEY");
        // A distance above zero shows that the contour was worked out, not just that a record was
        // added.
        EXPECT_GT(rec.Dist_to_Cont[90], 0.0f);
    }
    modAMContour::Requests() = {};
    ContourEngine().gContourGroup.reset();
    Globals().gJobDBPath.clear();
    // The window is unloaded and its deferred delete carried out before the factory is taken away.
    UnloadMainWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMainWindowFactory({});
}

TEST_F(AmRegistrationTest, ASearchRowTakenToTheWizardIsItsNad83Site)
{
    // KFOR Lincoln NE: the tables' NAD 27 site N 40 49 10.0, W 96 39 31.0; the
    // FCC's AM query gives its NAD 83 site N 40 49 10.0, W 96 39 32.1.
    RegisterAmWindows();
    frmNewJob* w = frmNewJob::Load();
    w->optSelectionMethod_Click(1);  // entered in NAD-83
    ASSERT_TRUE(AMResultsWindows().newJobSelection);
    // The row gives its longitude in NAD 27 and positive to the west: 96.6586239585601 is 96 39
    // 31.05. The wizard, set to NAD 83, must move it by about 1.05 seconds and make it negative.
    AMResultsWindows().newJobSelection(QStringLiteral("KFOR"), 1240, 40.8194434842095, 96.6586239585601);
    EXPECT_EQ(w->tbxJName->text(), "KFOR");
    // The tolerance of 0.06 second is under 2 m on the ground. The latitude hardly changes between
    // the datums here, so the longitude is the telling check: passed on unshifted, it would miss
    // by 1.05 seconds.
    EXPECT_NEAR(w->QVXLatLon1->LatDDeg(), 40 + 49 / 60.0 + 10.0 / 3600, 0.06 / 3600);
    EXPECT_NEAR(w->QVXLatLon1->LonDDeg(), -(96 + 39 / 60.0 + 32.1 / 3600), 0.06 / 3600);
}

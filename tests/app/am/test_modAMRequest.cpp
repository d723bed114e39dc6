#include "app/am/modAMRequest.h"

#include "app/am/AMContourGroup.h"
#include "app/am/modAM.h"
#include "app/am/modAMContour.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAMNewJob.h"
#include "app/allocation/modStationList.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "tests/components/am/groundwave/MapFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

using namespace modAMContour;

namespace {

class AMRequestTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString job;
    QStringList reports;
    std::map<QString, QString> answers;  // what the request dialog leaves

    void SetUp() override
    {
        ResetAMContoursForTests();
        modAM::ResetForTests();
        modAM::AMInit();
        ResetJobFileState();
        job = dir.filePath("job.tdb");
        modAMJobDb::CreateEmptyAMJobDB(job);
        Globals().gJobDBPath = job;
        Globals().gUserFolder = dir.path();
        AMContours().gAMContourGroup = AMContours().Add(QStringLiteral("Group_1"));
        Settings().DeleteSection(Globals().AppTitle, QStringLiteral("AMContour"));
        // Constant 6 mS/m ground: no conductivity map is needed.
        Save("Cond_Source", "2");
        Save("Cond_User", "6");
        Requests() = {};
        Requests().askRequest = [this] {
            for (const auto& [k, v] : answers)
                Save(k, v);
        };
        Requests().report = [this](const QString& t) { reports << t; };
    }
    void TearDown() override
    {
        Requests() = {};
        ResetAMContoursForTests();
        Globals().gJobDBPath.clear();
    }
    static void Save(const QString& key, const QString& value)
    {
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("AMContour"), key, value);
    }
    // A 1 kW non-directional user station (quarter-wave tower) at 1000 kHz.
    int AddStation(const QString& call, bool directionalWithoutTowers = false, double lat = 40.5,
                   float freq_kHz = 1000, const QString& stationClass = QString())
    {
        AmFacility_Type fac;
        AmAntSys_Type sys;
        AmTowerArray towers;
        AmAugArray augs;
        modAM::InitNewAMFac(fac, freq_kHz);
        modAM::InitNewAMAnt(sys, towers, augs, lat, -99.25, modAM::State().gAMGWave);
        fac.fac_callsign = AmVariant::FromText(call);
        if (directionalWithoutTowers) {
            sys.ant_dir_ind = AmVariant::FromText("Y");
            sys.tower_count = AmVariant::FromInt16(0);
            towers.clear();
        }
        const int key = modAMJobDb::AddEditedRecordToAMJob(job, fac, sys, towers, augs);
        if (!stationClass.isEmpty()) {
            db::Database d(job, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE am_eng_data SET station_class = ?1 WHERE application_id = ?2"),
                      stationClass, key);
        }
        return key;
    }
};

}  // namespace

TEST_F(AMRequestTest, ProposedContoursAreComputedAndKeptTogether)
{
    const int key = AddStation("KAAA");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel2", "1"}, {"PSel5", "1"}};
    EXPECT_EQ(GetAMContourInfo(key, key), 2);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();

    const auto& recs = AMContours().gAMContours;
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_TRUE(JobFiles().gJobChanged);
    struct Want { const char* descript; float level; std::int32_t color; };
    const Want want[] = {{"Interfering-2 to Co-channel Class BCD", 0.5f, 255},
                         {"Interfering to 2nd Adjacent", 5.0f, 16711935}};
    qvxAMGWave::AM am;
    for (std::size_t i = 0; i < 2; ++i) {
        const AMContourInfo& r = recs[i];
        EXPECT_EQ(r.ID, "KAAA");
        EXPECT_EQ(r.Descript, want[i].descript);
        EXPECT_EQ(r.mVm, want[i].level);
        EXPECT_EQ(r.Color, want[i].color);
        EXPECT_EQ(r.Visible, -1);
        EXPECT_EQ(r.Cond_Rule, "6.0");
        // The table's NAD 27 site shifted to NAD 83 (under 2 seconds here;
        // the shift itself is checked on KXSP against the FCC's NAD 83 site).
        EXPECT_NEAR(r.Site.Lat(), 40.5, 2.0 / 3600);
        EXPECT_NEAR(r.Site.Lon(), -99.25, 2.0 / 3600);
        EXPECT_NE(r.Site.Lon(), -99.25);
        EXPECT_EQ(r.AntSys_ID, key);
        EXPECT_NEAR(r.RMS, 305.5, 1e-9);
        EXPECT_NEAR(r.Pattern[7], 305.5, 1e-3);
        // Uniform ground: the distance of the level on the 100 mV/m scale, all round.
        const double d = *am.DistGW(6, 15, 1.0, 100.0 / 305.5 * want[i].level);
        for (double x : r.Dist_to_Cont)
            ASSERT_NEAR(x, d, 1e-3 * d);
    }
    // The weaker level lies farther out.
    EXPECT_GT(recs[0].Dist_to_Cont[0], recs[1].Dist_to_Cont[0]);
}

TEST_F(AMRequestTest, UserLevelsThatDoNotReadAreSkipped)
{
    const int key = AddStation("KBBB");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "False"}, {"CSel0", "1"}, {"CVal0", "2.5"},
               {"CCol0", "123"},        {"CSel1", "1"},           {"CVal1", "abc"}, {"CSel2", "1"},
               {"CVal2", "0"},          {"CSel3", "0"},           {"CVal3", "1"}};
    EXPECT_EQ(GetAMContourInfo(key, key), 1);
    ASSERT_EQ(AMContours().gAMContours.size(), 1u);
    const AMContourInfo& r = AMContours().gAMContours[0];
    EXPECT_EQ(r.Descript, "User Defined 2.5");
    EXPECT_EQ(r.mVm, 2.5f);
    EXPECT_EQ(r.Color, 123);
}

TEST_F(AMRequestTest, RefusedRequestsAddNothing)
{
    const int good = AddStation("KCCC");
    const int noTowers = AddStation(QStringLiteral("KD\tDD"), true);
    struct Case {
        const char* name;
        int key;
        std::map<QString, QString> answers;
        const char* reportHas;  // nullptr: nothing reported
    };
    const Case cases[] = {
        {"cancelled", good, {{"Con_Cancel", "True"}, {"Con_Proposed", "True"}, {"PSel2", "1"}}, nullptr},
        // The call sign isolated from the colon, its tab shown.
        {"directional, no towers", noTowers, {{"Con_Cancel", "False"}, {"PSel2", "1"}},
         "\u2068KD<U+0009>DD\u2069: the antenna system has no towers"},
        {"no such station", 1234, {{"Con_Cancel", "False"}, {"PSel2", "1"}}, "1234"},
    };
    for (const Case& c : cases) {
        for (int k = 0; k <= 6; ++k)
            Save(QStringLiteral("PSel%1").arg(k), "0");
        answers = c.answers;
        reports.clear();
        EXPECT_EQ(GetAMContourInfo(c.key, c.key), 0) << c.name;
        EXPECT_TRUE(AMContours().gAMContours.empty()) << c.name;
        EXPECT_EQ(AMContours().gAMContourGroup->Count(), 0) << c.name;
        if (c.reportHas) {
            ASSERT_EQ(reports.size(), 1) << c.name;
            EXPECT_TRUE(reports[0].contains(QString::fromUtf8(c.reportHas))) << reports[0].toStdString();
        } else {
            EXPECT_TRUE(reports.isEmpty()) << c.name;
        }
    }
    EXPECT_FALSE(JobFiles().gJobChanged);
}

TEST_F(AMRequestTest, AComputationFailureNamesTheStation)
{
    const int key = AddStation("KEEE");
    // A conductivity map is asked for but none is installed.
    Save("Cond_Source", "0");
    Globals().M3Folder = dir.filePath("no-maps");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel2", "1"}};
    EXPECT_EQ(GetAMContourInfo(key, key), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("KEEE")) << reports[0].toStdString();
    EXPECT_EQ(AMContours().gAMContourGroup->Count(), 0);
}

// A fresh install has no conductivity map: with no stored choice the
// contours go over the constant conductivity and nothing is said; a stored
// choice of the map says its absence once for the whole batch.
TEST_F(AMRequestTest, WithoutAnInstalledMapTheDefaultIsTheConstantAndAMissingMapIsSaidOnce)
{
    const int key = AddStation("KGGG");
    Globals().M3Folder = dir.filePath("no-maps");
    Settings().DeleteSetting(Globals().AppTitle, QStringLiteral("AMContour"), QStringLiteral("Cond_Source"));
    Save("Cond_User", "6");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel0", "1"}, {"PSel2", "1"}, {"PSel5", "1"}};
    EXPECT_EQ(GetAMContourInfo(key, key), 3);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    for (const AMContourInfo& r : AMContours().gAMContours)
        EXPECT_EQ(r.Cond_Rule, "6.0");

    Save("Cond_Source", "0");
    for (int batch = 0; batch < 2; ++batch) {
        reports.clear();
        EXPECT_EQ(GetAMContourInfo(key, key), 0);
        ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
        EXPECT_TRUE(reports[0].contains("No M3DATA.BIN in " + dir.filePath("no-maps"))) << reports[0].toStdString();
        EXPECT_FALSE(reports[0].contains('\n'));
    }
}

TEST_F(AMRequestTest, TheComputationRunsInTheProgressRunner)
{
    const int key = AddStation("KFFF");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel6", "1"}};
    struct Case { bool runs; int added; };
    for (const Case& c : {Case{true, 1}, Case{false, 0}}) {
        QStringList captions;
        int last = -1;
        Requests().runTask = [&](const QString& task, const std::function<void(const RequestHooks::Progress&)>& work) {
            EXPECT_EQ(task, "MakeAMContour");
            if (c.runs)
                work([&](const QString& caption, int percent) {
                    captions << caption;
                    EXPECT_GE(percent, last);
                    last = percent;
                });
        };
        reports.clear();
        EXPECT_EQ(GetAMContourInfo(key, key), c.added) << c.runs;
        if (c.runs) {
            ASSERT_FALSE(captions.isEmpty());
            EXPECT_EQ(captions.front(), "Processing KFFF Distance to 25 mV/m Contour");
            EXPECT_EQ(last, 355 * 100 / 360);
            EXPECT_TRUE(reports.isEmpty());
        } else {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].contains("KFFF")) << reports[0].toStdString();
        }
    }
    EXPECT_EQ(AMContours().gAMContourGroup->Count(), 1);
}

// "Affected": the stations the job site reaches are reviewed, and each kept
// one gets its protected contours by channel relation and class.
TEST_F(AMRequestTest, AffectedStationsGetTheirProtectedContours)
{
    constexpr double kKmPerDegLat = 111.0;  // near enough: the ranges below leave 50 km either side
    struct Station {
        const char* call;
        double km;  // north of the job site
        float freq;
        const char* cls;
    };
    const Station stations[] = {
        {"KCOB", 500, 1000, "B"},  {"KFAB", 700, 1000, "B"}, {"KFAA", 700, 1000, "A"}, {"KADJ", 100, 1010, "B"},
        {"KSEC", 100, 1020, "B"},  {"KTHI", 50, 1030, "B"},  {"KOFF", 50, 1040, "B"},  {"KNOT", 100, 1010, "B"},
    };
    for (const Station& s : stations)
        AddStation(s.call, false, 40.5 + s.km / kKmPerDegLat, s.freq, s.cls);
    auto& v = modStationList::View();
    v.jobCentre = GeoPlace::Nad83(40.5f, -99.25f);
    v.JobFreq = 1000;
    v.amStatus.fill(true);
    v.amAffected2.fill(true);

    std::set<QString> reviewed;
    Requests().reviewShortList = [&](std::vector<modAMNewJob::ShortListKey>& list) {
        db::Database d(job, db::OpenMode::ReadOnly);
        for (auto& k : list) {
            const QString call = d.QueryValue(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?1"),
                                              k.Facility_ID)
                                     ->toString();
            reviewed.insert(call);
            if (call == QLatin1String("KNOT"))
                k.Include = false;  // the user leaves it out
        }
    };
    const int added = GetAMContourInfo(kAffectedStations, kAffectedStations);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
    EXPECT_EQ(reviewed, (std::set<QString>{"KCOB", "KFAA", "KADJ", "KSEC", "KTHI", "KNOT"}));

    // 47 CFR 73.182 protected contours by relation and class.
    const std::set<std::pair<QString, float>> want = {
        {"KCOB", 0.5f},  {"KCOB", 0.025f}, {"KFAA", 0.1f}, {"KFAA", 0.025f},
        {"KADJ", 0.5f},  {"KADJ", 0.25f},  {"KSEC", 5.0f}, {"KTHI", 25.0f},
    };
    std::set<std::pair<QString, float>> got;
    for (const AMContourInfo& r : AMContours().gAMContours) {
        got.insert({r.ID, r.mVm});
        EXPECT_EQ(r.Visible, -1);
        EXPECT_TRUE(r.Descript.startsWith("Protected from I-")) << r.Descript.toStdString();
        EXPECT_GT(r.Dist_to_Cont[0], 0);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(added, static_cast<int>(want.size()));
}

TEST_F(AMRequestTest, AffectedAddsNothingWhenCancelledOrNoneIsNear)
{
    auto& v = modStationList::View();
    v.jobCentre = GeoPlace::Nad83(40.5f, -99.25f);
    v.JobFreq = 1000;
    v.amStatus.fill(true);
    v.amAffected2.fill(true);
    int reviews = 0;
    Requests().reviewShortList = [&](std::vector<modAMNewJob::ShortListKey>& list) {
        ++reviews;
        list = {modAMNewJob::ShortListKey{0, 0, -1, -1, QString(), false}};
    };
    // No station at all: no review, nothing added, and the user is told why.
    EXPECT_EQ(GetAMContourInfo(kAffectedStations, kAffectedStations), 0);
    EXPECT_EQ(reviews, 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains(QStringLiteral("are empty"))) << reports[0].toStdString();
    reports.clear();
    // A station in reach, but the review is cancelled.
    AddStation("KCAN");
    EXPECT_EQ(GetAMContourInfo(kAffectedStations, kAffectedStations), 0);
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(AMContours().gAMContourGroup->Count(), 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

// The level the AM contour dialog left in the settings is read whole: "0.5x" is no level (it was
// taken as 0.5 mV/m), and the request says so, naming the text, and adds nothing.
TEST_F(AMRequestTest, AnAMContourLevelThatIsNoNumberIsNamedNotReadByItsHead)
{
    const int key = AddStation("KAMF");
    DbState().gAMWorkDBPath = job;
    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("Group_1");
    ContourEngine().gContourGroup = group;
    for (const auto& [typed, said] :
         {std::pair{"0.5x", "No contour can be made: the level \"0.5x\" is not a number."},
          std::pair{"1e-400", "No contour can be made: the level \"1e-400\" is a number too small to hold (not 0)."}}) {
        SCOPED_TRACE(typed);
        reports.clear();
        answers = {{"Con_Cancel", "False"}, {"InFMCVal", typed}, {"InFMCol", "255"}, {"InFMDescript", "Night"}};
        Requests().askInFMRequest = Requests().askRequest;
        EXPECT_EQ(GetAMContourInfoFromFM(key, key), 0);
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports[0].toStdString(), said);
        EXPECT_EQ(group->Count(), 0);
    }
}

// An AM contour asked from inside an FM job goes over the M3 map (whatever
// the AM jobs' conductivity source) into the FM job's current group as a
// contour of given distances; without a map the request says so and adds
// nothing.
TEST_F(AMRequestTest, AMContourInAnFMJobGoesOverTheM3MapIntoTheFMGroup)
{
    const int key = AddStation("KAMF");
    DbState().gAMWorkDBPath = job;
    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("Group_1");
    ContourEngine().gContourGroup = group;
    answers = {{"Con_Cancel", "False"}, {"InFMCVal", "0.5"}, {"InFMCol", "255"}, {"InFMDescript", "Night"}};
    Requests().askInFMRequest = Requests().askRequest;

    Globals().M3Folder = dir.filePath("no-maps");
    EXPECT_EQ(GetAMContourInfoFromFM(key, key), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("KAMF")) << reports[0].toStdString();
    EXPECT_EQ(group->Count(), 0);

    ASSERT_TRUE(QDir(dir.path()).mkpath("M3"));
    QFile f(dir.filePath("M3/M3DATA.BIN"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(amtest::MapBytes(amtest::Boundaries()));
    f.close();
    Globals().M3Folder = dir.filePath("M3");
    reports.clear();
    EXPECT_EQ(GetAMContourInfoFromFM(key, key), 1) << reports.join('\n').toStdString();
    ASSERT_EQ(group->Count(), 1);
    const FMContourInfo& c = group->Records()[0];
    EXPECT_EQ(c.Visible, ContourVisible::kFixedShown);
    EXPECT_EQ(c.ID, "KAMF");  // the dialog's name starts as the call sign
    EXPECT_EQ(c.Color, 255);
    EXPECT_EQ(c.Adjacency, "Night");
    EXPECT_NEAR(c.dBu, 20 * std::log10(500.0), 0.01);  // 0.5 mV/m
    // Mixed ground from the map, not the constant 6 mS/m of the AM jobs'
    // setting: the contour is not a circle.
    EXPECT_GT(std::abs(c.Dist_to_Cont[90] - c.Dist_to_Cont[270]), 1.0f);
    EXPECT_TRUE(AMContours().gAMContours.empty());
    ContourEngine().gContourGroup.reset();
    DbState().gAMWorkDBPath.clear();
}

// A contour over a conductivity map first builds its site's radial file in a
// task of its own (once: the next contour of the site finds it); a constant
// needs none.
TEST_F(AMRequestTest, TheMapRadialFileIsBuiltInItsOwnTaskOnce)
{
    const int key = AddStation("KSIG");
    ASSERT_TRUE(QDir(dir.path()).mkpath("M3"));
    for (const char* name : {"M3/M3DATA.BIN", "M3/R2DATA.BIN"}) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(amtest::MapBytes(amtest::Boundaries()));
    }
    Globals().M3Folder = dir.filePath("M3");
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel6", "1"}};
    QStringList tasks;
    QString firstCaption;
    Requests().runTask = [&](const QString& task, const std::function<void(const RequestHooks::Progress&)>& work) {
        tasks << task;
        work([&](const QString& caption, int) {
            if (firstCaption.isEmpty() && task.endsWith("SigmaFile"))
                firstCaption = caption;
        });
    };
    struct Case {
        const char* source;  // "Cond_Source"
        QStringList tasks;
    };
    const Case cases[] = {
        {"0", {"MakeM3SigmaFile", "MakeAMContour"}},
        {"0", {"MakeAMContour"}},  // the site's M3 file is kept
        {"1", {"MakeR2SigmaFile", "MakeAMContour"}},
        {"2", {"MakeAMContour"}},  // constant 6 mS/m
    };
    for (const Case& c : cases) {
        Save("Cond_Source", c.source);
        tasks.clear();
        EXPECT_EQ(GetAMContourInfo(key, key), 1) << reports.join('\n').toStdString();
        EXPECT_EQ(tasks, c.tasks) << c.source;
    }
    EXPECT_EQ(firstCaption, "Processing Ground Conductivity Radial # 1");
    EXPECT_TRUE(reports.isEmpty());
}

// A job made from the shipped AM station database: a non-directional
// station's contour comes from its estimated quarter-wave tower; a
// directional one, whose array the database does not hold, is refused by
// name and adds nothing.
TEST_F(AMRequestTest, ShippedStationsGiveContoursOrAreRefusedByName)
{
    const QString stations = dir.filePath("stations.adb");
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.amd"), stations);
    modAMNewJob::NewJob n;
    n.stationDb = stations;
    n.scanRange_km = 400;
    n.site = GeoPlace::Nad83(41.0, -97.0);   // between Omaha and Grand Island, Nebraska
    n.opHours = modAMNewJob::kDaytime | modAMNewJob::kNighttime | modAMNewJob::kUnlimited;
    n.channelSpan = 20;  // 590 to 790 kHz around 690 kHz
    n.freq_kHz = 690;
    const QString shippedJob = dir.filePath("shipped.tdb");
    modAMNewJob::MakeNewAMJob(n, shippedJob);
    Globals().gJobDBPath = shippedJob;

    struct Station {
        int key = 0, facility = 0;
    };
    auto find = [&](const char* call, const char* hours) {
        db::Database d(shippedJob, db::OpenMode::ReadOnly);
        auto st = d.Prepare(QStringLiteral("SELECT s.ant_sys_id, a.facility_id FROM am_ant_sys s JOIN application a "
                                           "ON a.application_id = s.application_id WHERE a.fac_callsign = ?1 AND "
                                           "s.hours_operation = ?2"));
        st.Bind(1, QString::fromLatin1(call));
        st.Bind(2, QString::fromLatin1(hours));
        Station s;
        if (st.Step())
            s = {st.GetInt(0), st.GetInt(1)};
        return s;
    };
    const Station kxsp = find("KXSP", "D");  // Omaha, 590 kHz, 5 kW non-directional
    const Station kmmj = find("KMMJ", "U");  // Grand Island, 750 kHz, directional
    ASSERT_NE(kxsp.key, 0);
    ASSERT_NE(kmmj.key, 0);
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel2", "1"}};

    EXPECT_EQ(GetAMContourInfo(kmmj.key, kmmj.facility), 0);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("KMMJ")) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains("station editor")) << reports[0].toStdString();
    EXPECT_TRUE(AMContours().gAMContours.empty());

    reports.clear();
    EXPECT_EQ(GetAMContourInfo(kxsp.key, kxsp.facility), 1) << reports.join('\n').toStdString();
    ASSERT_EQ(AMContours().gAMContours.size(), 1u);
    const AMContourInfo& r = AMContours().gAMContours[0];
    EXPECT_EQ(r.ID, "KXSP");
    // 590 kHz is computed on the 580 kHz graph of 47 CFR 73.184, but the
    // record stays a 590 kHz station.
    EXPECT_EQ(r.Freq, 590.0f);
    // The FCC's own NAD 83 site of KXSP (its AM query: N 41 18 55.0, W 95 59
    // 53.1); the table's NAD 27 longitude is W 95 59 52.0, 1.1 seconds east.
    EXPECT_NEAR(r.Site.Lat(), 41 + 18 / 60.0 + 55.0 / 3600, 0.06 / 3600);
    EXPECT_NEAR(r.Site.Lon(), -(95 + 59 / 60.0 + 53.1 / 3600), 0.06 / 3600);
    // 305.5 mV/m at 1 km for 1 kW, times the root of 5 kW, all round; the
    // 0.5 mV/m contour over 6 mS/m on the 100 mV/m scale.
    qvxAMGWave::AM am;
    const double field = 305.5 * std::sqrt(5.0);
    EXPECT_NEAR(r.Pattern[0], field, 1e-3 * field);
    const double d = *am.DistGW(6, 15, 0.58, 100.0 / field * 0.5);
    for (double x : r.Dist_to_Cont)
        ASSERT_NEAR(x, d, 1e-3 * d);
}

// Several affected stations whose contours are refused (directional arrays
// without towers) are told in one message of the request, each named once.
TEST_F(AMRequestTest, RefusedAffectedContoursAreToldInOneMessage)
{
    AddStation("KDA1", true, 40.5 + 100 / 111.0, 1000, "B");
    AddStation("KDA2", true, 40.5 + 150 / 111.0, 1000, "B");
    AddStation("KOK3", false, 40.5 + 120 / 111.0, 1000, "B");
    auto& v = modStationList::View();
    v.jobCentre = GeoPlace::Nad83(40.5f, -99.25f);
    v.JobFreq = 1000;
    v.amStatus.fill(true);
    v.amAffected2.fill(true);
    Requests().reviewShortList = [](std::vector<modAMNewJob::ShortListKey>&) {};
    const int added = GetAMContourInfo(kAffectedStations, kAffectedStations);
    ASSERT_EQ(reports.size(), 1) << reports.join("\n---\n").toStdString();
    EXPECT_EQ(reports[0].count(QStringLiteral("KDA1")), 1) << reports[0].toStdString();
    EXPECT_EQ(reports[0].count(QStringLiteral("KDA2")), 1) << reports[0].toStdString();
    EXPECT_FALSE(reports[0].contains(QStringLiteral("KOK3")));
    EXPECT_EQ(added, 2);   // KOK3's 0.5 and 0.025 mV/m contours
}

// A directional system of the FCC's tables without its Q factor: contours
// over its standard pattern with the Q of 47 CFR 73.150(b)(1)(i); one whose
// Q was its own and is lost is refused by name, as a contour over its
// theoretical pattern would understate it.
TEST_F(AMRequestTest, AnEmptyQFactorIsTheRulesQAndALostCustomQIsRefused)
{
    struct Case {
        const char* call;
        const char* custom;
        int added;
    };
    for (const Case& c : {Case{"KQRA", "N", 1}, Case{"KQRB", "Y", 0}}) {
        SCOPED_TRACE(c.call);
        reports.clear();
        const int key = AddStation(QString::fromLatin1(c.call));
        {
            // Two towers a quarter wave apart at 0 degrees, the second fed at
            // -90: 2 k at 0 degrees, nothing at 180; k = 100 / sqrt(2) for an
            // RMS of 100 mV/m, E_rss = 100, Q = max(2.5, 10 sqrt(4)) = 20.
            db::Database d(job, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE am_ant_sys SET ant_dir_ind = 'Y', ant_mode = 'DA1', tower_count = 2, "
                                     "rms_theoretical = 100, power = 4, q_factor = NULL, q_factor_custom_ind = ?1 "
                                     "WHERE ant_sys_id = ?2"),
                      QString::fromLatin1(c.custom), key);
            d.Execute(QStringLiteral("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio, phasing_deg, "
                                     "spacing_deg, orientation_deg, elec_hgt_deg, tower_ref_switch, "
                                     "top_loaded_switch) VALUES (?1, 2, 1, -90, 90, 0, 90, 0, 0)"),
                      key);
        }
        answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel2", "1"}};
        const std::size_t before = AMContours().gAMContours.size();
        EXPECT_EQ(GetAMContourInfo(key, key), c.added);
        if (c.added == 0) {
            ASSERT_EQ(reports.size(), 1);
            EXPECT_TRUE(reports[0].contains(c.call) && reports[0].contains("q_factor")) << reports[0].toStdString();
            continue;
        }
        EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
        ASSERT_EQ(AMContours().gAMContours.size(), before + 1);
        const AMContourInfo& r = AMContours().gAMContours.back();
        const double e0 = 2 * 100 / std::sqrt(2.0);
        EXPECT_NEAR(r.Pattern[0], 1.05 * std::hypot(e0, 20.0), 1e-3);
        EXPECT_NEAR(r.Pattern[36], 1.05 * 20.0, 1e-3);
    }
}

#include "platform/ui/MsgBox.h"
#include "tests/testmain/BadValueWalk.h"
#include "tests/testmain/ErrorTrapSeen.h"

// Every column of the AM job's own tables, as the job file declares them
// (PRAGMA table_info), given each value a damaged or edited file can hold in
// the station's rows; then the contour request of that station as the job
// window makes it. It draws a contour whose place and distances are real
// numbers, or it names the station and draws none: never the error trap.
TEST_F(AMRequestTest, EveryColumnOfTheStationsRowsGivesAContourOrNamesTheStation)
{
    const int key = AddStation(QStringLiteral("KBAD"));
    int facility = 0;
    std::vector<std::pair<QString, QStringList>> tables;
    {
        db::Database d(job, db::OpenMode::ReadOnly);
        facility = d.QueryValue(QStringLiteral("SELECT facility_id FROM application WHERE application_id = %1").arg(key))
                       ->toInt();
        db::Statement names = d.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table';"));
        while (names.Step()) {
            QStringList columns;
            db::Statement cols = d.Prepare(QStringLiteral("PRAGMA table_info(%1);").arg(names.GetText(0)));
            while (cols.Step())
                columns << cols.GetText(1).toLower();
            tables.emplace_back(names.GetText(0), columns);
        }
    }
    const QString pristine = dir.filePath("pristine.tdb");
    ASSERT_TRUE(QFile::copy(job, pristine));
    answers = {{"Con_Cancel", "False"}, {"Con_Proposed", "True"}, {"PSel2", "1"}};
    auto msg = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(msg);
    int walked = 0;
    for (const auto& [table, columns] : tables) {
        const QString where = testutil::RowByKeys(
            columns, {{"ant_sys_id", key}, {"application_id", key}, {"facility_id", facility}});
        if (where.isEmpty())
            continue;  // no row of the station
        for (const QString& c : columns)
            for (const testutil::BadValue& b : testutil::BadValues()) {
                SCOPED_TRACE((table + QLatin1Char('.') + c).toStdString() + " " + b.name);
                if (!testutil::EditedCopy(pristine, job,
                                          QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3;").arg(table, c, where),
                                          b.value, true))
                    continue;
                ++walked;
                // The station as the file now holds it, not as the last case left it read.
                modAM::ResetForTests();
                modAM::AMInit();
                ResetAMContoursForTests();
                AMContours().gAMContourGroup = AMContours().Add(QStringLiteral("Group_1"));
                reports.clear();
                msg->Clear();
                modErrorTrap::ResetForTests();
                modErrorTrap::SetEndProgramHook([](int) {});
                const int added = GetAMContourInfo(key, facility);
                QStringList said = reports;
                for (const auto& a : msg->asked())
                    said << a.text;
                const QString all = said.join(QStringLiteral(" | "));
                EXPECT_TRUE(testutil::NoErrorTrap(all));
                if (added == 0) {
                    EXPECT_TRUE(all.contains(QStringLiteral("KBAD")) || all.contains(QString::number(key)))
                        << "no contour and the station not named: " << all.toStdString();
                    continue;
                }
                if (AMContours().gAMContours.size() != 1u) {
                    ADD_FAILURE() << AMContours().gAMContours.size() << " contours for one";
                    continue;
                }
                const AMContourInfo& r = AMContours().gAMContours[0];
                // ... at the site its row holds as numbers (NAD 27 to 83 moves it
                // by seconds), not at one made of a value that is none.
                db::Database d(job, db::OpenMode::ReadOnly);
                db::Statement site = d.Prepare(QStringLiteral(
                    "SELECT dLat, dLon FROM am_ant_sys WHERE ant_sys_id = ?1 AND typeof(dLat) IN ('integer', 'real') "
                    "AND typeof(dLon) IN ('integer', 'real');"));
                site.Bind(1, key);
                if (!site.Step()) {
                    ADD_FAILURE() << "a contour drawn from a site its row does not hold";
                    continue;
                }
                EXPECT_NEAR(r.Site.Lat(), site.GetDouble(0), 0.01);
                EXPECT_NEAR(r.Site.Lon(), site.GetDouble(1), 0.01);
                EXPECT_TRUE(std::all_of(r.Dist_to_Cont.begin(), r.Dist_to_Cont.end(),
                                        [](double x) { return std::isfinite(x) && x >= 0; }));
            }
    }
    EXPECT_GT(walked, 300);
}

// The affected-station study: which stations are studied, the levels of each
// pair (by service and channel relation), overlap, filing and group names.
#include "app/contours/FMContourInfo.h"
#include "app/contours/TVAffected.h"
#include "app/contours/TVContourDefn.h"

#include <QSet>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr double kLat = 44.0, kLon = -72.0;

TVAffectedStation Station(int key, const char* call, int chan, double lat, const char* service = "DT",
                          double clearance = -10)
{
    TVAffectedStation s;
    s.applicationId = key;
    s.callsign = QString::fromLatin1(call);
    s.chan = chan;
    s.service = QString::fromLatin1(service);
    s.d2dClearance_km = clearance;
    s.d2aClearance_km = clearance;
    s.lat = lat;
    s.lon = kLon;
    s.erpKw = 100;
    s.rcamsl_m = 500;
    return s;
}

TVAffectedRun StudyOf(std::vector<TVAffectedStation> stations)
{
    TVAffectedRun run;
    run.proposal.ID = MakeContourID(QStringLiteral("*Prop-1"), -999);
    run.proposal.Site = GeoPlace::Nad83(kLat, kLon);
    run.proposal.Chan = 30;
    run.proposal.mERP = 200;
    run.proposal.ant = QStringLiteral("Omni");
    run.proposal.Tres = 2;
    run.jobService = TVService::kDigitalTV;
    run.mapRange_km = 50;
    run.stations = std::move(stations);
    // A circle whose radius falls with the level: 2 km per dB below 100 dBu.
    run.compute = [](TVContourInfo& r) {
        if (r.Site.Lat() > 80)
            throw std::runtime_error("no terrain");
        r.Dist_to_Cont.fill(2.0f * (100.0f - r.dBu));
    };
    return run;
}

}  // namespace

TEST(TVAffected, OverlappingPairsAreFiledOnceInANewGroup)
{
    QSet<QString> groups{QStringLiteral("Group_1"), QStringLiteral("Deleted")};
    auto taken = [&](const QString& n) { return groups.contains(n); };
    // One co-channel DTV station 111 km north: service 41 dBu (118 km) meets
    // the proposal's 26 dBu F(50,10) (148 km), 47 CFR 73.623(c)(2).
    const TVAffectedResult r = RunTVAffected(StudyOf({Station(1, "WCO", 30, kLat + 1)}), taken);
    EXPECT_EQ(r.groupName, "Chan_30_1");
    ASSERT_EQ(r.filed.size(), 4u);
    struct Want {
        const char* name;
        float dBu;
        int curve;
        std::int32_t color;
    };
    const Want want[] = {{"*WCO", 41, 2, 0xFF0000}, {"*Prop-1", 26, 1, 0xFF}, {"*WCO", 26, 1, 0xFF0000},
                         {"*Prop-1", 41, 2, 0xFF}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(ContourName(r.filed[i].ID), want[i].name) << i;
        EXPECT_EQ(r.filed[i].dBu, want[i].dBu) << i;
        EXPECT_EQ(r.filed[i].Curve, want[i].curve) << i;
        EXPECT_EQ(r.filed[i].Color, want[i].color) << i;
    }
    EXPECT_TRUE(r.filed[1].ID.endsWith("-000988"));
    groups.insert(r.groupName);
    EXPECT_EQ(RunTVAffected(StudyOf({Station(1, "WCO", 30, kLat + 1)}), taken).groupName, "Chan_30_2");
}

TEST(TVAffected, TheRelationFollowsTheChannels)
{
    // First adjacent: N+1 to the station is the proposal at N-1 to it (D/U
    // -28), the station at N+1 to the proposal (D/U -26), 73.623(c)(2).
    const TVAffectedResult r = RunTVAffected(StudyOf({Station(2, "WADJ", 31, kLat + 0.2)}), [](const QString&) {
        return false;
    });
    ASSERT_EQ(r.filed.size(), 4u);
    EXPECT_EQ(r.filed[0].dBu, 41.0f);
    EXPECT_EQ(r.filed[1].dBu, 69.0f);
    EXPECT_EQ(r.filed[2].dBu, 67.0f);
    EXPECT_EQ(r.filed[3].dBu, 41.0f);
}

TEST(TVAffected, StationsOutsideTheStudyAndFailuresFileNothing)
{
    struct Case {
        const char* what;
        std::vector<TVAffectedStation> stations;
        QStringList failed;
        int studied;   // on the band with a clearance below the range
    };
    const Case cases[] = {
        {"no stations", {}, {}, 0},
        {"too far apart to overlap", {Station(3, "WFAR", 30, kLat + 8)}, {}, 1},
        {"other band", {Station(4, "WVHF", 7, kLat + 0.1)}, {}, 0},
        {"clearance equal to the range", {Station(5, "WCLR", 30, kLat + 0.1, "DT", 50)}, {}, 0},
        {"no rule relates the channels", {Station(6, "WN5", 35, kLat + 0.1)}, {}, 1},
        {"a service without rules", {Station(7, "WXX", 30, kLat + 0.1, "ZZ")}, {}, 1},
        {"computation fails", {Station(8, "WBAD", 30, 85.0)}, {"WBAD"}, 1},
    };
    for (const Case& c : cases) {
        const TVAffectedResult r = RunTVAffected(StudyOf(c.stations), [](const QString&) { return false; });
        EXPECT_TRUE(r.groupName.isEmpty()) << c.what;
        EXPECT_TRUE(r.filed.empty()) << c.what;
        EXPECT_EQ(r.failed, c.failed) << c.what;
        EXPECT_EQ(r.studied, c.studied) << c.what;
    }
    // A failed station does not stop the run, and the proposal's contours
    // computed in its pairs are filed with the next station they overlap.
    const TVAffectedResult r =
        RunTVAffected(StudyOf({Station(8, "WBAD", 30, 85.0), Station(1, "WCO", 30, kLat + 1)}), [](const QString&) {
            return false;
        });
    EXPECT_EQ(r.failed, QStringList{"WBAD"});
    EXPECT_EQ(r.filed.size(), 4u);
}

TEST(TVAffected, EachContourIsComputedAndFiledOncePerRun)
{
    int computed = 0;
    TVAffectedRun run = StudyOf({Station(1, "WCO", 30, kLat + 1), Station(1, "WCO", 30, kLat + 1),
                             Station(9, "WTWO", 30, kLat - 1)});
    const auto inner = run.compute;
    run.compute = [&](TVContourInfo& r) {
        ++computed;
        inner(r);
    };
    const TVAffectedResult r = RunTVAffected(run, [](const QString&) { return false; });
    // Two station contours each for two stations, the proposal's two levels.
    EXPECT_EQ(computed, 6);
    EXPECT_EQ(r.filed.size(), 6u);
    const std::pair<const char*, const char*> services[] = {{"Digital TV", "DT"}, {"Digital LPTV", "LD"},
                                                            {"Analog LPTV", "TX"}, {"Digital Cls A", "DC"},
                                                            {"Analog Cls A", "CA"}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(TVServiceOfJobClass(QString::fromLatin1(services[i].first)), i);
        EXPECT_EQ(TVServiceOfStation(QString::fromLatin1(services[i].second).toLower()), i);
    }
    EXPECT_EQ(TVServiceOfStation("DS"), 0);
    EXPECT_EQ(TVServiceOfJobClass("FM"), -1);
}

TEST(TVAffected, ContoursDiffComparesTheContourNotItsName)
{
    TVContourInfo a;
    a.ant = QStringLiteral("Omni");
    a.dBu = 41;
    TVContourInfo b = a;
    b.ID = QStringLiteral("other");
    b.Color = 7;
    EXPECT_TRUE(ContoursDiff(a, a));
    EXPECT_TRUE(ContoursDiff(a, b));
    b.APat[100] = 0.5f;
    EXPECT_FALSE(ContoursDiff(a, b));
    b = a;
    b.dBu = 41.1f;
    EXPECT_FALSE(ContoursDiff(a, b));
}

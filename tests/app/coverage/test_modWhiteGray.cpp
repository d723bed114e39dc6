#include "app/coverage/modWhiteGray.h"
#include "platform/tools/FileTools.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "app/jobs/StationDbPacker.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"
#include "components/curves/Model.h"
#include "platform/tools/SettingsStore.h"
#include "tests/integration/StoredPowerColumns.h"
#include "tools/censusdb/Builder.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

Polygon Circle(double lat, double lon, double radius_km)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    for (int i = 0; i < 180; ++i) {
        const double a = 2 * std::numbers::pi * i / 180;
        p.AddPoint(static_cast<float>(radius_km * std::cos(a)), static_cast<float>(radius_km * std::sin(a)));
    }
    return p;
}

// Blocks on a line of longitude 71.4 W, every 0.05 degree of latitude from
// 41.5 N, 100 people each; a census set of them so populations can be read.
class WhiteGray : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        std::vector<censusdb::CensusPoint> pts;
        for (int i = 0; i < 11; ++i)
            pts.push_back({QStringLiteral("44"), 41.5 + 0.05 * i, -71.4, 100 + i});
        censusdb::BuildCensusData(pts, dir.filePath(QStringLiteral("census")), census::kTitle2020);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                           dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                           dir.filePath(QStringLiteral("census/P1_2010")));
        modCensus::ReInit();
        ASSERT_TRUE(gCensusAvailable);
        settings.centre = GeoPlace::Nad83(41.75, -71.4);
        settings.range_km = 40;
        blocks = modCensus::GetCBlocksFromBox(42.5, 41.0, -71.0, -72.0);
        ASSERT_EQ(blocks.size(), 11u);
    }
    void TearDown() override
    {
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    modWhiteGray::WGSettings settings;
    std::vector<CensusBlock_Type> blocks;
};

}  // namespace

TEST_F(WhiteGray, BlocksInsideTwoContoursHaveTwoServers)
{
    // 41.60 .. 41.90 inside the first (17 km about 41.75), 41.75 .. 42.00
    // inside the second (14 km about 41.875): 41.75, 41.80, 41.85, 41.90 in both.
    std::vector<modWhiteGray::WGStation> stations = {
        {QStringLiteral(" WAAA "), 1001, Circle(41.75, -71.4, 17.5)},
        {QStringLiteral("WBBB"), 1002, Circle(41.875, -71.4, 14.5)},
        {QStringLiteral("WFAR"), 1003, Circle(45.0, -71.4, 10)},  // outside the box: not counted
    };
    const QString path = dir.filePath(QStringLiteral("Study.mdb"));
    EXPECT_EQ(modWhiteGray::RunStudy(path, settings, blocks, stations), 2);

    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT Lat, Servers, Pop FROM CensusBlocks ORDER BY Lat"));
    std::vector<int> servers;
    while (st.Step()) {
        servers.push_back(st.GetValue(1).toInt());
        EXPECT_TRUE(st.GetValue(2).isNull());
    }
    const std::vector<int> expected = {0, 0, 1, 1, 1, 2, 2, 2, 2, 1, 1};
    EXPECT_EQ(servers, expected);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Servers"))->toInt(), 2);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT ServerID FROM Servers WHERE AppID = 1001"))->toString(),
              QStringLiteral("WAAA"));
    d.Close();

    // Population by number of servers over a contour holding all the blocks:
    // the counts add up to the population inside.
    const auto counts = modWhiteGray::GetWGPopCounts(path, Circle(41.75, -71.4, 40));
    ASSERT_GE(counts.population.size(), 8u);
    EXPECT_EQ(counts.population[0], 100 + 101);
    EXPECT_EQ(counts.population[2], 105 + 106 + 107 + 108);
    std::int64_t sum = 0;
    for (auto p : counts.population)
        sum += p;
    EXPECT_EQ(sum, 11 * 100 + 55);
    EXPECT_EQ(counts.servers, (QStringList{QStringLiteral("WAAA"), QStringLiteral("WBBB")}));
}

TEST_F(WhiteGray, OffCentreContourKeepsNorthAndWestApart)
{
    // A contour east of the blocks' line about an origin at 71.3 W: the
    // line lies 8.3 km west of it (x), and the contour spans 5 to 12 km west
    // and 3 km south to 9 km north, so it holds 41.75 and 41.80 N. With the
    // two axes swapped it would hold 41.80 and 41.85 N instead.
    Polygon p;
    p.SetZeroLat(41.75);
    p.SetZeroLon(-71.3);
    for (const auto& [x, y] : std::initializer_list<std::pair<float, float>>{{5, -3}, {12, -3}, {12, 9}, {5, 9}})
        p.AddPoint(x, y);
    std::vector<modWhiteGray::WGStation> stations = {{QStringLiteral("WOFF"), 1004, p}};
    const QString path = dir.filePath(QStringLiteral("OffCentre.mdb"));
    EXPECT_EQ(modWhiteGray::RunStudy(path, settings, blocks, stations), 1);
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT Servers FROM CensusBlocks ORDER BY Lat"));
    std::vector<int> servers;
    while (st.Step())
        servers.push_back(st.GetValue(0).toInt());
    const std::vector<int> expected = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(servers, expected);
}

TEST_F(WhiteGray, SettingsRowAndBox)
{
    const QString path = dir.filePath(QStringLiteral("Nce.mdb"));
    modWhiteGray::RunStudy(path, settings, {}, {});
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT NCE, Comm, ClsD, LP, dBu FROM Information2"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QStringLiteral("Y"));
    EXPECT_EQ(st.GetText(1), QStringLiteral("N"));
    EXPECT_EQ(st.GetText(2), QStringLiteral("N"));
    EXPECT_EQ(st.GetText(3), QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(st.GetDouble(4), 60.0);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM CensusBlocks"))->toInt(), 0);
    // 40 km: about 0.36 degree of latitude either side.
    const double nlat = d.QueryValue(QStringLiteral("SELECT NLat FROM Information"))->toDouble();
    EXPECT_NEAR(nlat - 41.75, 40.0 / 111.1, 0.01);
}

// A range the study does not take is refused by its name and the range,
// nothing written: a negative one turned the box inside out and found no
// block, past 2000 km it read the census of half a continent.
TEST_F(WhiteGray, ARangeOutsideTheStudysIsRefusedByNameAndWritesNothing)
{
    for (const float km : {0.0f, -40.0f, 2000.5f}) {
        SCOPED_TRACE(km);
        const QString path = dir.filePath(QStringLiteral("Range.mdb"));
        settings.range_km = km;
        try {
            modWhiteGray::RunStudy(path, settings, blocks, {});
            ADD_FAILURE() << "studied";
        } catch (const std::out_of_range& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The analysis range (km) " + QString::number(km).toStdString() +
                          " is not a number above 0 and at most 2000.");
        }
        EXPECT_FALSE(QFileInfo::exists(path));
    }
    settings.range_km = 2000;
    EXPECT_EQ(modWhiteGray::RunStudy(dir.filePath(QStringLiteral("Far.mdb")), settings, blocks, {}), 0);
}

TEST_F(WhiteGray, AFailedStudyLeavesTheEarlierFile)
{
    const QString path = dir.filePath(QStringLiteral("Keep.mdb"));
    modWhiteGray::RunStudy(path, settings, blocks, {});
    const qint64 before = QFileInfo(path).size();
    // A study into a folder that does not exist fails and writes nothing.
    EXPECT_ANY_THROW(modWhiteGray::RunStudy(dir.filePath(QStringLiteral("no/such/folder/x.mdb")), settings, blocks, {}));
    EXPECT_EQ(QFileInfo(path).size(), before);
}

// A ticked station whose contour is unknown may serve any block of the box:
// the study is refused whole, never saved with those blocks at 0 servers,
// and an unticked one is no refusal.
TEST_F(WhiteGray, AStationWithoutAContourIsRefusedNotCountedAsNone)
{
    const QString path = dir.filePath(QStringLiteral("Salina.mdb"));
    modWhiteGray::RunStudy(path, settings, blocks, {{QStringLiteral("WAAA"), 1001, Circle(41.75, -71.4, 17.5)}});
    const qint64 before = QFileInfo(path).size();

    modWhiteGray::WGStation khcd{QStringLiteral("KHCD"), 2002, Polygon(), true};
    khcd.contourUnknown = true;
    modWhiteGray::WGStation unticked{QStringLiteral("KOFF"), 2003, Polygon(), false};
    unticked.contourUnknown = true;
    const std::vector<modWhiteGray::WGStation> stations = {
        {QStringLiteral("WAAA"), 1001, Circle(41.75, -71.4, 17.5)}, khcd, unticked};
    EXPECT_EQ(modWhiteGray::StationsWithoutContour(stations), QStringList{QStringLiteral("KHCD")});
    try {
        modWhiteGray::RunStudy(path, settings, blocks, stations);
        ADD_FAILURE() << "a study over an unknown contour was saved";
    } catch (const std::invalid_argument& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(QStringLiteral("KHCD"))) << e.what();
        EXPECT_FALSE(QString::fromStdString(e.what()).contains(QStringLiteral("KOFF"))) << e.what();
    }
    EXPECT_EQ(QFileInfo(path).size(), before);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".building")));

    // Unticked, the same station is simply left out.
    EXPECT_EQ(modWhiteGray::RunStudy(path, settings, blocks, {stations[0], unticked}), 1);
}

TEST(WhiteGrayGroups, NamesAndPlaceBeforeDeleted)
{
    const QStringList groups = {QStringLiteral("Group 1"), QStringLiteral("Study_1"), QStringLiteral("Deleted")};
    EXPECT_EQ(modWhiteGray::NextGroupName(QStringLiteral("/a/b/Study.mdb"), {}), QStringLiteral("Study_1"));
    const QString name = modWhiteGray::NextGroupName(QStringLiteral("/a/b/Study.mdb"), groups);
    EXPECT_EQ(name, QStringLiteral("Study_2"));
    EXPECT_EQ(modWhiteGray::WithGroupBeforeDeleted(groups, name),
              (QStringList{QStringLiteral("Group 1"), QStringLiteral("Study_1"), QStringLiteral("Study_2"),
                           QStringLiteral("Deleted")}));
    EXPECT_EQ(modWhiteGray::WithGroupBeforeDeleted({QStringLiteral("A")}, QStringLiteral("S_1")),
              (QStringList{QStringLiteral("A"), QStringLiteral("S_1")}));
}

TEST(WhiteGrayZips, InsideOnlyAndNothingMadeUp)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZipCents.mdb"));
    const Polygon c = Circle(41.82, -71.41, 5);
    EXPECT_FALSE(modWhiteGray::GetZipsInPoly(path, c).has_value());  // none installed
    {
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE Zipcodes (Zip INTEGER, Lat REAL, Lon REAL);"
                              "INSERT INTO Zipcodes VALUES (2903, 41.82, -71.41);"
                              "INSERT INTO Zipcodes VALUES (2840, 41.49, -71.31);"
                              "INSERT INTO Zipcodes VALUES (2906, 41.835, -71.395);"));
    }
    EXPECT_EQ(modWhiteGray::GetZipsInPoly(path, c), (std::vector<std::int32_t>{2903, 2906}));
    const auto none = modWhiteGray::GetZipsInPoly(path, Circle(45.0, -71.0, 5));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST_F(WhiteGray, AStoppedStudyLeavesTheEarlierFileAndSaysSo)
{
    const QString path = dir.filePath(QStringLiteral("Keep.mdb"));
    modWhiteGray::RunStudy(path, settings, blocks, {});
    const qint64 before = QFileInfo(path).size();
    const std::vector<modWhiteGray::WGStation> stations = {{QStringLiteral("WAAA"), 1001, Circle(41.75, -71.4, 17.5)},
                                                           {QStringLiteral("WBBB"), 1002, Circle(41.875, -71.4, 14.5)}};
    // Stopped at the second station; the shares heard before it only grow.
    std::vector<int> heard;
    const int result = modWhiteGray::RunStudy(path, settings, blocks, stations, [&](int percent, const QString& stage) {
        heard.push_back(percent);
        return !stage.contains(QStringLiteral("WBBB"));
    });
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(QFileInfo(path).size(), before);
    EXPECT_TRUE(FileTools::TemporariesOf(path).isEmpty());
    db::Database d(path, db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Servers"))->toInt(), 0);
}

namespace {

// A small FM master database: positions in quarter seconds of arc (degrees x
// 3600 x 4), longitude positive west as the station databases keep it.
QString FmDatabase(const QTemporaryDir& dir, int dayCode)
{
    const QString path = dir.filePath(QStringLiteral("fm%1.db").arg(dayCode));
    db::Database d(path, db::OpenMode::ReadWriteCreate);
    d.Exec(QStringLiteral("CREATE TABLE information (creation_date integer);"
                          "CREATE TABLE fm_data (application_id integer, lat double, lon double, station_class text,"
                          " station_channel integer, horiz_erp double, vert_erp double, fac_type text,"
                          " fm_dom_status text, asd_service text, app_service text, fac_callsign text);"));
    d.Execute(QStringLiteral("INSERT INTO information VALUES (?1)"), dayCode);
    struct Row {
        int id;
        double lat, lon;
        const char *cls, *fac, *status, *service;
    };
    const Row rows[] = {
        {1, 41.75, -71.4, "A", "ED", "LIC", "FM"},   // NCE at the centre
        {2, 41.80, -71.3, "A", "H", "LIC", "FM"},    // commercial
        {3, 41.70, -71.5, "C3", "ED", "DEL", "FM"},  // deleted
        {4, 51.00, -60.0, "A", "ED", "LIC", "FM"},   // far beyond reach
        {5, 41.76, -71.4, "L1", "L", "LIC", "FL"},   // low power
    };
    for (const Row& r : rows)
        d.Execute(QStringLiteral("INSERT INTO fm_data VALUES (?1, ?2, ?3, ?4, 210, 1.0, 3.0, ?5, ?6, ?7, '', 'W' || ?1)"), r.id,
                  r.lat * 14400, -r.lon * 14400, QString::fromLatin1(r.cls), QString::fromLatin1(r.fac),
                  QString::fromLatin1(r.status), QString::fromLatin1(r.service));
    return path;
}

}  // namespace

TEST_F(WhiteGray, CandidatesFollowKindsStatusesAndReach)
{
    const QString fm = FmDatabase(dir, 7123);  // the oldest day code accepted
    const QStringList live = {QStringLiteral("LIC"), QStringLiteral("CP")};
    struct Case {
        bool nce, comm, lp;
        QStringList statuses;
        std::vector<int> ids;
    };
    const Case cases[] = {
        {true, false, false, live, {1}},
        {true, true, false, live, {1, 2}},
        {false, false, true, live, {5}},
        {true, false, false, {QStringLiteral("LIC"), QStringLiteral("DEL")}, {1, 3}},
        {false, false, false, live, {}},  // no kind
        {true, false, false, {}, {}},     // no status
        {true, true, true, {QStringLiteral("LIC') OR ('1'='1")}, {}},  // a code is data, never SQL
    };
    for (const Case& c : cases) {
        modWhiteGray::WGSettings s = settings;
        s.nce = c.nce;
        s.comm = c.comm;
        s.lp = c.lp;
        const auto got = modWhiteGray::GetNCEKeys(fm, s, c.statuses);
        EXPECT_FALSE(got.tooOld);
        std::vector<int> ids;
        for (const auto& k : got.stations)
            ids.push_back(k.appId);
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, c.ids);
    }
    const auto old = modWhiteGray::GetNCEKeys(FmDatabase(dir, 7122), settings, live);
    EXPECT_TRUE(old.tooOld);
    EXPECT_TRUE(old.stations.empty());
    // The creation date read as a date, from a day code or a date text, in
    // either column the FM databases use.
    const struct {
        const char* column;
        QVariant value;
        bool tooOld;
    } dates[] = {{"creation_date", 7123, false},         {"creation_date", 6365, true},
                 {"creation_date", 25302, false},        {"creation_date", QVariant(), true},
                 {"CDate", QStringLiteral("2025-10-29"), false}, {"CDate", QStringLiteral("2007-05-02"), true},
                 {"CDate", QStringLiteral("2007-05-03 00:00:00"), false}, {"CDate", QStringLiteral("soon"), true}};
    for (const auto& c : dates) {
        SCOPED_TRACE(std::string(c.column) + " " + c.value.toString().toStdString());
        QFile::remove(dir.filePath(QStringLiteral("fm7123.db")));
        const QString fm = FmDatabase(dir, 7123);
        {
            db::Database d(fm, db::OpenMode::ReadWrite);
            d.Exec(QStringLiteral("DROP TABLE information;"));
            d.Exec(QStringLiteral("CREATE TABLE information (version text, %1 timestamp);").arg(QLatin1String(c.column)));
            d.Execute(QStringLiteral("INSERT INTO information VALUES ('1.6', ?1)"), c.value);
        }
        EXPECT_EQ(modWhiteGray::GetNCEKeys(fm, settings, live).tooOld, c.tooOld);
    }
}

// A station whose power another program left negative or no number is left
// out of the study, named with its field, value and why; the others stay.
TEST_F(WhiteGray, APowerNoStudyCanUseCostsItsStationByName)
{
    modWhiteGray::WGSettings s = settings;
    s.nce = true;
    s.comm = true;
    const QStringList live = {QStringLiteral("LIC")};
    int walked = 0;
    for (const integration::PowerColumn& col : integration::PowerColumnsOf(FmDatabase(dir, 7123))) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(col.column.toStdString() + " " + bad.shown);
            QFile::remove(dir.filePath(QStringLiteral("fm7123.db")));
            const QString fm = FmDatabase(dir, 7123);
            db::Database(fm, db::OpenMode::ReadWrite)
                .Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1 WHERE application_id = 2").arg(col.column), bad.value);
            const auto got = modWhiteGray::GetNCEKeys(fm, s, live);
            ASSERT_EQ(got.stations.size(), 1u);
            EXPECT_EQ(got.stations[0].appId, 1);
            EXPECT_EQ(got.setAside.join(QLatin1Char('|')).toStdString(),
                      QStringLiteral("W2: %1 %2 %3").arg(col.column, QLatin1String(bad.shown), QLatin1String(bad.why))
                          .toStdString());
            ++walked;
        }
    }
    EXPECT_EQ(walked, 2 * 2);
}

// A database whose records carry no facility type cannot tell NCE stations
// from commercial ones: it says so rather than finding none.
TEST_F(WhiteGray, ADatabaseWithoutFacilityTypesSaysSo)
{
    const QString fm = FmDatabase(dir, 7123);
    modWhiteGray::WGSettings s = settings;
    s.nce = true;
    const QStringList live = {QStringLiteral("LIC")};
    EXPECT_FALSE(modWhiteGray::GetNCEKeys(fm, s, live).noFacilityTypes);
    {
        db::Database d(fm, db::OpenMode::ReadWrite);
        d.Exec(QStringLiteral("UPDATE fm_data SET fac_type = NULL WHERE application_id <> 2;"
                              "UPDATE fm_data SET fac_type = '  ' WHERE application_id = 2;"));
    }
    const auto got = modWhiteGray::GetNCEKeys(fm, s, live);
    EXPECT_TRUE(got.noFacilityTypes);
    EXPECT_TRUE(got.stations.empty());
}

// The shipped FM database (October 2025 rows of Nebraska, South Dakota and
// Kansas): around Lincoln NE, 95 km, licensed NCE stations of the full-power
// classes. Counted from the query rows themselves: the file numbers BLED /
// BMLED (or, for an LMS-only row, another row of the same facility), status
// LIC, great-circle distance from 40.8136 N 96.7026 W. 15 lie within 88.6 km
// (KZUM 0.4 km ... KTLX 88.5 km), the next (KSSH) at 102.2 km; the 120 dBu
// contour of the largest, 100 kW at the study's 1600 m, lies within 2.3 km
// (free space: 106.9 + 20 - 120 dB is 20 log10 of 2.2 km), so the range alone
// decides.
TEST(WhiteGrayShipped, NebraskaNceStationsAroundLincoln)
{
    QTemporaryDir dir;
    const QString fm = dir.filePath(QStringLiteral("fm.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd"), fm);
    modWhiteGray::WGSettings s;
    s.centre = GeoPlace::Nad83(40.8136, -96.7026);
    s.range_km = 95;
    s.contour_dBu = 120;
    s.nce = true;
    const auto got = modWhiteGray::GetNCEKeys(fm, s, {QStringLiteral("LIC")});
    EXPECT_FALSE(got.noFacilityTypes);
    EXPECT_FALSE(got.tooOld);
    db::Database d(fm, db::OpenMode::ReadOnly);
    QStringList calls;
    for (const auto& c : got.stations)
        calls << d.QueryValue(QStringLiteral("SELECT TRIM(fac_callsign) FROM fm_data WHERE application_id = ?1"), c.appId)
                     ->toString();
    calls.sort();
    EXPECT_EQ(calls.join(QLatin1Char(' ')), QStringLiteral("KDNE KFLV KGBI-FM KIOS-FM KLCV KMLV KNBE KQIQ KRKR KRNU "
                                                            "KTLX KUCV KVSS KZLW KZUM"));
    // Commercial stations are a separate kind: none of these.
    s.nce = false;
    s.comm = true;
    const auto comm = modWhiteGray::GetNCEKeys(fm, s, {QStringLiteral("LIC")});
    for (const auto& c : comm.stations)
        for (const auto& n : got.stations)
            EXPECT_NE(c.appId, n.appId);
    EXPECT_FALSE(comm.stations.empty());
}

// A station counts when its reach comes within the range of the centre,
// measured to the NAD 83 site its contour will stand on, not to the NAD 27
// figures the database files (KRNU, Lincoln: some 20 m apart). The range is
// set to end half way between the two.
TEST(WhiteGrayShipped, ACandidateCountsFromItsNad83Site)
{
    QTemporaryDir dir;
    const QString fm = dir.filePath(QStringLiteral("fm.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd"), fm);
    std::int32_t appId = 0;
    GeoPlace filed;
    float reach = 0;
    {
        db::Database d(fm, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(
            QStringLiteral("SELECT application_id, lat, lon, station_channel, horiz_erp, vert_erp FROM fm_data "
                           "WHERE TRIM(fac_callsign) = 'KRNU' AND fm_dom_status = 'LIC'"));
        ASSERT_TRUE(st.Step());
        appId = static_cast<std::int32_t>(st.GetInt64(0));
        filed = GeoPlace::Nad27(st.GetDouble(1) / 14400.0, -st.GetDouble(2) / 14400.0);
        qvxFCCCurves02::Model model;
        reach = model.GetDistTOdBu(static_cast<float>(std::max(st.GetDouble(4), st.GetDouble(5))), 1600.0f,
                                   static_cast<std::int16_t>(st.GetInt64(3)), 60.0, qvxFCCCurves02::F50_50);
    }
    const GeoPlace site = filed.ToNad83();
    // Some 40 km north-north-east of the station, where the datums lie apart
    // along the line to it.
    modWhiteGray::WGSettings s;
    s.centre = GeoPlace::Nad83(site.Lat() + 0.33, site.Lon() + 0.17);
    s.contour_dBu = 60;
    s.nce = true;
    GeoCalc geo;
    double n = 0, w = 0;
    const double to83 = geo.LatLonToKm(s.centre.Lat(), s.centre.Lon(), site.Lat(), site.Lon(), n, w);
    const double to27 = geo.LatLonToKm(s.centre.Lat(), s.centre.Lon(), filed.Lat(), filed.Lon(), n, w);
    ASSERT_GT(std::abs(to83 - to27), 0.008) << "the fixture's two datums should lie apart along the line";
    const auto found = [&](double range_km) {
        s.range_km = static_cast<float>(range_km);
        const auto got = modWhiteGray::GetNCEKeys(fm, s, {QStringLiteral("LIC")});
        return std::any_of(got.stations.begin(), got.stations.end(),
                           [&](const modWhiteGray::WGCandidate& c) { return c.appId == appId; });
    };
    const double between = (to83 + to27) / 2 - reach;
    EXPECT_EQ(found(between), to83 < to27);
    // Past both, the station counts whichever datum; short of both it does not.
    EXPECT_TRUE(found(std::max(to83, to27) - reach + 0.05));
    EXPECT_FALSE(found(std::min(to83, to27) - reach - 0.05));
}

// ---- every count of points in a polygon, on the off-centre fixture ----

#include "app/coverage/modLossAreaStudy.h"
#include "tests/testmain/OffCentreShape.h"

namespace {

// The fixture's four points as census blocks of 1000 (inside), 200, 30 and
// 4 people, and as ZIP centres 68001..68004: by hand, 1000 people and ZIP
// 68001 lie inside; each decoy only under a slip of the axes.
class OffCentreCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        const int people[] = {1000, 200, 30, 4};
        std::vector<censusdb::CensusPoint> pts;
        for (std::size_t k = 0; k < offcentre::kPoints.size(); ++k)
            pts.push_back({QStringLiteral("31"), offcentre::kPoints[k].lat, offcentre::kPoints[k].lon, people[k]});
        censusdb::BuildCensusData(pts, dir.filePath(QStringLiteral("census")), census::kTitle2020);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                           dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                           dir.filePath(QStringLiteral("census/P1_2010")));
        modCensus::ReInit();
        ASSERT_TRUE(gCensusAvailable);
    }
    void TearDown() override
    {
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

}  // namespace

TEST_F(OffCentreCounts, CensusPointsZipCentresStudyRowsAndServerFlagsShareOneRule)
{
    const Polygon shape = offcentre::Shape();

    // Census points: the blocks and the P1 total of the outline.
    const auto blocks = modCensus::GetCBlocksFromPoly(shape);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_NEAR(blocks[0].Lat, offcentre::kPoints[0].lat, 1e-4);
    EXPECT_NEAR(blocks[0].Lon, offcentre::kPoints[0].lon, 1e-4);
    EXPECT_EQ(modCensus::CensusPopulation().P1Total(shape), std::optional<std::int32_t>(1000));

    // ZIP centres (the ZIP export).
    const QString zipPath = dir.filePath(QStringLiteral("ZipCents.mdb"));
    {
        db::Database d(zipPath);
        d.Exec(QStringLiteral("CREATE TABLE Zipcodes (Zip INTEGER, Lat REAL, Lon REAL)"));
        for (std::size_t k = 0; k < offcentre::kPoints.size(); ++k)
            d.Execute(QStringLiteral("INSERT INTO Zipcodes VALUES (?1, ?2, ?3)"), static_cast<int>(68001 + k),
                      offcentre::kPoints[k].lat, offcentre::kPoints[k].lon);
    }
    EXPECT_EQ(modWhiteGray::GetZipsInPoly(zipPath, shape), (std::vector<std::int32_t>{68001}));

    // The white/gray study's rows: one server for the inside block only.
    const QString study = dir.filePath(QStringLiteral("Study.mdb"));
    {
        db::Database d(study);
        d.Exec(QStringLiteral("CREATE TABLE CensusBlocks (RecNo int, Servers int, Lat double, Lon double, Pop integer)"));
        for (std::size_t k = 0; k < offcentre::kPoints.size(); ++k)
            d.Execute(QStringLiteral("INSERT INTO CensusBlocks (RecNo, Servers, Lat, Lon) VALUES (?1, 0, ?2, ?3)"),
                      static_cast<int>(k + 1), offcentre::kPoints[k].lat, offcentre::kPoints[k].lon);
    }
    EXPECT_EQ(modWhiteGray::IncrementCblksInPoly(study, shape), 1);
    {
        db::Database d(study, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT RecNo, Servers FROM CensusBlocks ORDER BY RecNo"));
        for (const auto& c : offcentre::kPoints) {
            ASSERT_TRUE(st.Step());
            EXPECT_EQ(st.GetValue(1).toInt(), c.inside ? 1 : 0) << c.name;
        }
    }

    // The loss/gain study's flag of a block for each server outline.
    const std::vector<std::shared_ptr<Polygon>> servers{std::make_shared<Polygon>(shape)};
    for (const auto& c : offcentre::kPoints)
        EXPECT_EQ(modLossAreaStudy::ServerFlag(c.lat, c.lon, servers), c.inside ? QStringLiteral("1") : QStringLiteral("0"))
            << c.name;
}

#include "components/am/nif/NIF.h"
#include "components/am/nif/modNIF.h"

#include "components/am/field/modFTheta.h"
#include "components/am/skywave/modZenTool.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"
#include "tests/testmain/AmNifTables.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace qvxAMNIF;

namespace {

AmNifStation_Type Contribution(double field10, bool include = true)
{
    AmNifStation_Type s;
    s.Field10 = field10;
    s.Include = include;
    return s;
}

// The protected station of 47 CFR 73.185(d) is the study point; the
// interfering one stands at 40 N 100 W.
const double kStudyLat = 44 + 26.0 / 60 + 5.0 / 3600;
const double kStudyLon = -(93 + 32.0 / 60 + 54.0 / 3600);

struct Station {
    int id;
    int freq;
    const char* hours;
    const char* domStatus;
    double lat, lon, power, rmsTheo;
    int towerCount, towerRows;
    const char* call;
};

class NifDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = QDir(dir_.path()).filePath("am.db");
        db::Database db(path_);
        db.Exec(QString::fromLatin1(testutil::kAmNifTables));
        // The 73.185(d) station: a quarter-wave tower whose field at the lower
        // critical angle of the path is 260 mV/m.
        const double d = GeoCalc(true).Distance(40, -100, kStudyLat, kStudyLon);
        qvxAMSWave::Zenith zen;
        zen.Distance(d);
        AmTower_Type t;
        t.elec_hgt_deg = AmVariant::FromDouble(90);
        t.top_loaded_switch = AmVariant::FromInt16(0);
        std::vector<double> f;
        qvxAMField::GetFth(zen.ZenInt1() * qvxAMField::kDegToRad, {t}, f);
        const double rms = 260 / f[0];

        const Station stations[] = {
            {1, 830, "U", "L", 40, -100, 1, rms, 1, 1, "KAPP"},            // 73.185(d), co-channel
            {2, 840, "N ", "C", 42, -80, 5, 300, 2, 2, "WTWO"},           // directional, first adjacent
            {3, 830, "D", "L", 41, -95, 1, 300, 1, 1, "KDAY"},            // daytime only
            {4, 850, "U", "L", 41, -95, 1, 300, 1, 1, "KFAR"},            // 20 kHz away
            {5, 830, "U", "L", kStudyLat + 0.2, kStudyLon, 1, 300, 1, 1, "KNEAR"},  // 22 km
            {6, 820, "U", "A", 38, -90, 1, 300, 1, 1, "KAPL"},            // an application
            {7, 830, "U", "L", 36, -85, 1, 300, 2, 1, "KBAD"},            // a tower row missing
            {8, 830, "U", "T", 39, -88, 0.25, 280, 1, 1, "KTST"},         // status "T": Test
        };
        db::Transaction tx(db);
        for (const auto& s : stations) {
            db.Execute("INSERT INTO am_ant_sys VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 'N', 0, ?7, ?8, ?9)", s.id, 100 + s.id, s.lat,
                       s.lon, s.domStatus, s.towerCount, s.power, s.rmsTheo, s.hours);
            db.Execute("INSERT INTO application VALUES (?1, ?2, ?3, ?4)", 100 + s.id, s.freq, s.call, 1000 + s.id);
            db.Execute("INSERT INTO facility VALUES (?1, ?2, ?3, 'US')", 1000 + s.id, s.freq, QString("F") + s.call);
            for (int k = 1; k <= s.towerRows; ++k)
                db.Execute("INSERT INTO am_towers VALUES (?1, ?2, 90, 1, 0, ?3, ?4, '0', 0, 0, 0, 0, '0', 0)", s.id, k,
                           k == 1 ? 0.0 : -90.0, k == 1 ? 0.0 : 90.0);
        }
        db.Execute("INSERT INTO intl_tracking VALUES (102, 'B', 'LICEN')");
        db.Execute("INSERT INTO am_eng_data VALUES (101, 1001, '  ', ' B ')");
        db.Execute("INSERT INTO amcmnts VALUES (101, ' watch, the, commas ')");
        tx.Commit();
    }

    const AmNifStation_Type* Find(const AmNifStationList& list, int antId)
    {
        for (const auto& s : list)
            if (s.Ant_ID == antId)
                return &s;
        return nullptr;
    }

    QTemporaryDir dir_;
    QString path_;
};

} // namespace

TEST(GetStatus, Names)
{
    struct Case {
        const char* code;
        const char* name;
    } cases[] = {{"A", "Application"}, {"T", "Test"}, {"TEST", "Test_Record"}, {"LICEN", "LICENSED"},
                 {"L", "License"},     {"", ""},      {"a", ""},              {"VACANT", "A_Vacant_allotment_in_the_Table_of_allotments."}};
    for (const auto& c : cases)
        EXPECT_EQ(GetStatus(c.code), QString(c.name)) << c.code;
}

TEST(GetNIF, SumsWithExclusions)
{
    AmNifStationList list = {Contribution(2), Contribution(4), Contribution(10), Contribution(6)};
    double r50 = 0, r25 = 0, r0 = 0;
    ASSERT_TRUE(GetNIF(list, r50, r25, r0));
    EXPECT_NEAR(r0, 12.489996, 5e-7);   // sqrt(156)
    EXPECT_NEAR(r25, 12.328828, 5e-7);  // 2 is not above a quarter of 12.33
    EXPECT_NEAR(r50, 11.661904, 5e-7);  // 4 is not above half of 11.66
    // Sorted 10, 6, 4, 2: admitted (3) or excluded by the rule (4).
    const int inc50[] = {3, 3, 4, 4};
    const int inc25[] = {3, 3, 3, 4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[static_cast<std::size_t>(i)].RSS50_Inc, inc50[i]) << i;
        EXPECT_EQ(list[static_cast<std::size_t>(i)].RSS25_Inc, inc25[i]) << i;
    }

    // 47 CFR 73.182(k)(8): 1.00, 0.60, 0.59 and 0.58 give 1.31 (0.58 excluded);
    // with 0.68 proposed the 50 % value is 1.21 and the full RSS 1.47.
    AmNifStationList existing = {Contribution(1.00), Contribution(0.60), Contribution(0.59), Contribution(0.58)};
    ASSERT_TRUE(GetNIF(existing, r50, r25, r0));
    EXPECT_NEAR(r50, 1.31, 0.005);
    AmNifStationList proposed = {Contribution(1.00), Contribution(0.60), Contribution(0.59), Contribution(0.68)};
    ASSERT_TRUE(GetNIF(proposed, r50, r25, r0));
    EXPECT_NEAR(r50, 1.21, 0.005);
    EXPECT_NEAR(r25, 1.47, 0.005);
    EXPECT_NEAR(r0, 1.47, 0.005);

    AmNifStationList withOff = {Contribution(10, false), Contribution(5)};
    ASSERT_TRUE(GetNIF(withOff, r50, r25, r0));
    EXPECT_EQ(r0, 5);
    EXPECT_EQ(withOff[0].RSS50_Inc, 0);
    AmNifStationList none;
    ASSERT_TRUE(GetNIF(none, r50, r25, r0));
    EXPECT_EQ(r0, 0);
}

// Which stations make each sum, by hand from 47 CFR 73.182(k)(1), (2) and the
// first example of (k)(8): in decreasing order 1.00, 0.60, 0.59, 0.58, 0.30.
// 50 %: 0.60 >= 0.50, 0.59 >= 0.583 (half of 1.1662), 0.58 < 0.653 (half of
// 1.3069): three stations, 1.3069. 25 %: 0.58 >= 0.327, 0.30 < 0.357 (a
// quarter of 1.4298): four stations, 1.4298. A station not used, a station
// without a value and stale marks of an earlier run are no member of any sum.
TEST(GetNIF, MarksTheStationsOfEachSum)
{
    AmNifStation_Type unused = Contribution(2.0, false);
    unused.RSS25_Inc = unused.RSS50_Inc = RSS_Eligible | RSS_Selected;  // left from an earlier run
    AmNifStationList list = {Contribution(0.30), Contribution(0.59), unused, Contribution(1.00),
                             Contribution(std::nan("")), Contribution(0.58), Contribution(0.60)};
    list[5].RSS50_Inc = RSS_Eligible | RSS_Selected;  // also stale
    double r50 = 0, r25 = 0, r0 = 0;
    ASSERT_TRUE(GetNIF(list, r50, r25, r0));
    EXPECT_NEAR(r50, std::sqrt(1.0 + 0.36 + 0.3481), 1e-12);
    EXPECT_NEAR(r25, std::sqrt(1.0 + 0.36 + 0.3481 + 0.3364), 1e-12);
    EXPECT_NEAR(r0, std::sqrt(1.0 + 0.36 + 0.3481 + 0.3364 + 0.09), 1e-12);
    constexpr std::int32_t in = RSS_Eligible | RSS_Selected, out = RSS_Ineligible;
    struct Expect {
        double field;
        std::int32_t rss25, rss50;
    };
    const std::vector<Expect> byField = {{1.00, in, in}, {0.60, in, in},  {0.59, in, in},
                                         {0.58, in, out}, {0.30, out, out}};
    for (const Expect& e : byField) {
        const auto it = std::find_if(list.begin(), list.end(),
                                     [&](const AmNifStation_Type& s) { return s.Include && s.Field10 == e.field; });
        ASSERT_NE(it, list.end()) << e.field;
        EXPECT_EQ(it->RSS25_Inc, e.rss25) << e.field;
        EXPECT_EQ(it->RSS50_Inc, e.rss50) << e.field;
    }
    for (const AmNifStation_Type& s : list)
        if (!s.Include || std::isnan(s.Field10)) {
            EXPECT_EQ(s.RSS25_Inc, 0) << s.Field10;
            EXPECT_EQ(s.RSS50_Inc, 0) << s.Field10;
        }

    // A signal of exactly half (a quarter) of the RSS before it is not less
    // than that share: it counts.
    AmNifStationList edge = {Contribution(10), Contribution(5), Contribution(std::sqrt(125.0) / 4)};
    ASSERT_TRUE(GetNIF(edge, r50, r25, r0));
    EXPECT_EQ(edge[1].RSS50_Inc, in);
    EXPECT_NEAR(r50, std::sqrt(125.0), 1e-12);
    EXPECT_EQ(edge[2].RSS50_Inc, out);
    EXPECT_EQ(edge[2].RSS25_Inc, in);
}

TEST_F(NifDatabase, SelectionOfNighttimeStations)
{
    const Selection sel = GetStations(path_, 830, kStudyLat, kStudyLon);
    ASSERT_TRUE(sel.ok) << sel.message.toStdString();
    ASSERT_EQ(sel.stations.size(), 6u);  // not the daytime one, not 850 kHz
    EXPECT_EQ(Find(sel.stations, 3), nullptr);
    EXPECT_EQ(Find(sel.stations, 4), nullptr);
    // Largest first; a station without a value (NaN) after every computed one.
    for (std::size_t i = 1; i < sel.stations.size(); ++i) {
        const double a = sel.stations[i - 1].Field10, b = sel.stations[i].Field10;
        if (std::isnan(a)) {
            EXPECT_TRUE(std::isnan(b)) << i;
        } else if (!std::isnan(b)) {
            EXPECT_GE(a, b) << i;
        }
    }

    // 47 CFR 73.185(d): 260 mV/m between the critical angles of a 724 km path
    // gives a 10 % field of 0.1616 mV/m and a co-channel limit of 3.23 mV/m.
    const AmNifStation_Type* fcc = Find(sel.stations, 1);
    ASSERT_NE(fcc, nullptr);
    EXPECT_TRUE(fcc->Include);
    EXPECT_NEAR(fcc->Dist, 724, 2);
    EXPECT_NEAR(fcc->El1, 9.6, 0.1);
    EXPECT_NEAR(fcc->El2, 16.6, 0.1);
    EXPECT_NEAR(fcc->Field1, 260, 1e-6);
    EXPECT_NEAR(fcc->Field10, 3.23, 0.02);
    EXPECT_EQ(fcc->Call, "FKAPP");  // licensed, known by its facility's call sign
    EXPECT_EQ(fcc->Class, "B");
    EXPECT_EQ(fcc->Comments, "watch, the, commas");
    EXPECT_EQ(fcc->Status, "License");
    EXPECT_NEAR(fcc->SlantDist, std::sqrt(fcc->Dist * fcc->Dist + 40000), 1e-3);

    const AmNifStation_Type* da = Find(sel.stations, 2);
    ASSERT_NE(da, nullptr);
    EXPECT_TRUE(da->Include);
    EXPECT_GT(da->Field1, 0);
    EXPECT_NEAR(da->Field10, da->Field1 / 100 * 2 * da->SkyWaveMult / 1000, 1e-12);  // first adjacent: 6 dB
    EXPECT_EQ(da->Call, "FWTWO");  // international status LICENSED

    struct Out {
        int id;
        const char* reason;
    } out[] = {{5, "50 km"}, {6, "Application"}, {7, "loaded"}};
    // The station whose towers could not be read is named and has no value.
    EXPECT_EQ(Find(sel.stations, 7)->Call, "FKBAD");
    EXPECT_TRUE(std::isnan(Find(sel.stations, 7)->Field10));
    for (const auto& o : out) {
        const AmNifStation_Type* s = Find(sel.stations, o.id);
        ASSERT_NE(s, nullptr) << o.id;
        EXPECT_FALSE(s->Include) << o.id;
        EXPECT_TRUE(s->Reason.contains(o.reason)) << o.id << ": " << s->Reason.toStdString();
    }
    EXPECT_TRUE(Find(sel.stations, 8)->Include == false);  // "T" is Test
}

TEST_F(NifDatabase, CalculatorFollowsTheCallersList)
{
    NIF nif;
    nif.UcompAMdb(path_);
    nif.FkHz(830);
    nif.lat(kStudyLat);
    nif.lon(kStudyLon);
    const double all = nif.RSS0();
    ASSERT_GT(all, 0) << nif.Message().toStdString();
    EXPECT_LE(nif.RSS50(), nif.RSS25());
    EXPECT_LE(nif.RSS25(), all);

    AmNifStationList list = nif.Stations();
    auto strongest = std::find_if(list.begin(), list.end(), [](const AmNifStation_Type& s) { return s.Include; });
    ASSERT_NE(strongest, list.end());
    strongest->Include = false;  // untick the strongest included station
    const int antId = strongest->Ant_ID;
    nif.Stations(list);
    const double r50 = nif.RSS50();  // read first: follows the written list too
    EXPECT_LT(nif.RSS0(), all);
    EXPECT_EQ(nif.RSS50(), r50);
    EXPECT_FALSE(Find(nif.Stations(), antId)->Include);  // the caller's list is kept

    NIF manual;
    manual.UcompAMdb(path_);
    manual.ManualLoad({Contribution(10), Contribution(6)}, kStudyLat, kStudyLon, 830);
    EXPECT_NEAR(manual.RSS0(), std::sqrt(136.0), 1e-12);
    EXPECT_EQ(manual.Stations().size(), 2u);  // no reload over the given list
}

TEST_F(NifDatabase, NoSumsWithoutADatabase)
{
    {
        db::Database db(path_);
        db.Exec("DROP TABLE amcmnts");
    }
    NIF missing;
    missing.UcompAMdb(path_);
    missing.FkHz(840);
    EXPECT_EQ(missing.RSS0(), -1);
    EXPECT_EQ(missing.RSS50(), -1);
    EXPECT_TRUE(missing.Message().contains("amcmnts"));

    NIF nowhere;
    nowhere.UcompAMdb(QDir(dir_.path()).filePath("absent.db"));
    nowhere.FkHz(840);
    EXPECT_EQ(nowhere.RSS25(), -1);
    EXPECT_FALSE(nowhere.Message().isEmpty());

    // A fresh calculator at its default inputs has no database either: no sums, not sums of 0.
    NIF fresh;
    EXPECT_EQ(fresh.RSS50(), -1);
}

TEST_F(NifDatabase, StationDumpOnlyWhenAskedAndOnlyInTheGivenFolder)
{
    QTemporaryDir work;
    ComponentErrTrap::SetClientApp(std::make_shared<ComponentClientApp>(ComponentClientApp{"NifDumpTest", dir_.path().toStdString()}));
    const QString dump = QDir(work.path()).filePath("StationTest2.csv");
    {
        NIF nif;
        nif.StationDumpFolder(work.path());
        nif.UcompAMdb(path_);
        ASSERT_GE(nif.RSS0(), 0);
        EXPECT_FALSE(QFile::exists(dump));  // the setting is off by default
    }
    SettingsStore().SaveSetting("NifDumpTest", "AMNIF", "StationDump", "1");
    NIF nif;
    nif.StationDumpFolder(work.path());
    nif.UcompAMdb(path_);
    nif.lat(kStudyLat);
    nif.lon(kStudyLon);
    const double r0 = nif.RSS0();
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    EXPECT_TRUE(lines[0].startsWith("Lat = 44.43"));
    EXPECT_EQ(lines[5], "RSS00 = " + QByteArray::number(r0, 'g', 15) + "\r");
    EXPECT_TRUE(lines[6].startsWith(",Callsign,Distance,"));
    EXPECT_TRUE(f.readAll().isEmpty());
    bool sawComment = false;
    for (const auto& l : lines)
        sawComment = sawComment || l.contains("watch the commas");
    EXPECT_TRUE(sawComment);
    ComponentErrTrap::ResetForTests();
}

namespace {

// The shipped rows of two licensed 1340 kHz stations as the AM database holds
// them: the top-loading columns of a plain tower are NULL.
QString ShippedRowsDatabase(const QTemporaryDir& dir)
{
    const QString path = QDir(dir.path()).filePath("shipped.db");
    db::Database db(path);
    db.Exec(QString::fromLatin1(testutil::kAmNifTables) +
        // KSID Sidney NE, class C, 1 kW, one 90 degree tower (2025_Oct_29.amd).
        "INSERT INTO am_ant_sys VALUES (12219934, 17680238, 41.1311819085496, -102.972132939929, 'L', 1, 0, NULL, NULL,"
        " 1.0, 305.5, 'N');"
        "INSERT INTO application VALUES (17680238, 1340, 'KSID', 35602);"
        "INSERT INTO facility VALUES (35602, 1340, 'KSID', 'US');"
        "INSERT INTO am_eng_data VALUES (17680238, 35602, 'C', NULL);"
        "INSERT INTO am_towers VALUES (12219934, 1, 90.0, 1.0, 0.0, 0.0, 0.0, '0', NULL, NULL, NULL, NULL, '0', NULL);"
        // KNSS Wichita KS, 1330 kHz: an antenna system row with no towers.
        "INSERT INTO am_ant_sys VALUES (15917011, 17000001, 37.7130697040715, -97.2475118112413, 'L', 0, 0, NULL, NULL,"
        " 5.0, NULL, 'N');"
        "INSERT INTO application VALUES (17000001, 1330, 'KNSS', 35000);"
        "INSERT INTO facility VALUES (35000, 1330, 'KNSS', 'US');");
    return path;
}

} // namespace

TEST(NifShippedRows, NullTopLoadingIsNoTopLoadingAndTheFieldIsTheSkywaveRule)
{
    QTemporaryDir dir;
    const QString path = ShippedRowsDatabase(dir);
    // The error log of this run, to see that a station's record fault is
    // not written there as a fault of the program.
    const auto clientBefore = ComponentErrTrap::ClientApp();
    ComponentErrTrap::SetClientApp(
        std::make_shared<const ComponentClientApp>(ComponentClientApp{"NIF test", dir.path().toStdString()}));
    // The study point: Kearney NE.
    const Selection sel = GetStations(path, 1340, 40.668, -99.0811);
    const bool logged = std::filesystem::exists(ComponentErrTrap::ErrorLogPath());
    ComponentErrTrap::SetClientApp(clientBefore);
    EXPECT_FALSE(logged) << "a station without towers is the database's, not a trapped error";
    ASSERT_TRUE(sel.ok) << sel.message.toStdString();
    ASSERT_EQ(sel.stations.size(), 2u);
    const AmNifStation_Type& ksid = sel.stations[0];
    EXPECT_EQ(ksid.Call, "KSID");
    EXPECT_TRUE(ksid.Include) << ksid.Reason.toStdString();
    EXPECT_TRUE(ksid.Reason.isEmpty()) << ksid.Reason.toStdString();

    // Worked by hand from 47 CFR 73.190 and 73.160, not with the engines:
    //   central angle 2.97705 deg, d = 111.18 x 2.97705 = 330.99 km (73.190 eq. 4);
    //   slant D = sqrt(d^2 + 200^2) = 386.72 km;
    //   departure angles (73.190(d), x = d / 444.54 deg) 22.75, 29.31, 35.08 deg;
    //   path midpoint 40.916 N 101.020 W, geomagnetic latitude 50.313 deg (eq. 3);
    //   Fc(50) = 97.5 - 20 log D - (2 pi + 4.95 tan^2 50.313) sqrt(D / 1000) = 37.375 dBu;
    //   Fc(10) = Fc(50) + 0.2 x 50.313 - 2 = 45.437 dBu, 187.01 uV/m for 100 mV/m;
    //   a 90 deg tower radiates f(theta) = cos(90 sin theta) / cos theta, falling with
    //   theta, so its peak between the angles is at 22.75 deg: f = 0.89036,
    //   305.5 mV/m x sqrt(1 kW) x 0.89036 = 272.00 mV/m at 1 km;
    //   co-channel (26 dB, x20): 272.00 / 100 x 20 x 187.01 / 1000 = 10.173 mV/m.
    constexpr double kDistKm = 330.99, kEl1 = 22.75, kField1 = 272.00, kMult = 187.01, kField10 = 10.173;
    EXPECT_NEAR(ksid.Dist, kDistKm, 0.7);
    EXPECT_NEAR(ksid.El1, kEl1, 0.05);
    EXPECT_NEAR(ksid.Field1, kField1, 0.3);
    EXPECT_NEAR(ksid.SkyWaveMult, kMult, 0.6);
    EXPECT_NEAR(ksid.Field10, kField10, 0.04);

    // The antenna system without towers is named, has no value and is left out.
    const AmNifStation_Type& knss = sel.stations[1];
    EXPECT_EQ(knss.Call, "KNSS");
    EXPECT_GT(knss.Dist, 300);
    EXPECT_FALSE(knss.Include);
    EXPECT_TRUE(std::isnan(knss.Field1));
    EXPECT_TRUE(std::isnan(knss.Field10));
    EXPECT_FALSE(knss.Reason.isEmpty());

    // The sums are over the included stations with a value: KSID alone, even
    // when the station without a value is ticked.
    AmNifStationList list = sel.stations;
    list[1].Include = true;
    double r50 = 0, r25 = 0, r0 = 0;
    ASSERT_TRUE(GetNIF(list, r50, r25, r0));
    EXPECT_NEAR(r0, kField10, 0.04);
    EXPECT_NEAR(r25, kField10, 0.04);
    EXPECT_NEAR(r50, kField10, 0.04);
}

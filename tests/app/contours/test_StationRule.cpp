/*
 * Checks how a station's database record becomes a rule code, and how the class maximums and the
 * terrain set the heights worked out for it. The code tests store rows in the job database, read
 * them back through ReadStationRecord and pass the record to Status_Rule. The height tests replace
 * the engine's terrain hooks with lambdas, so the expected figures follow from known averages. The
 * wording of the codes is checked without a database.
 */
#include "ContourFixture.h"

#include "app/contours/ContourByKey.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modLookupTables.h"

#include <map>

using StationRuleTest = ctest::ContourTest;

TEST_F(StationRuleTest, CodesOfFmRows)
{
    using ctest::FmRow;
    struct Case {
        const char* what;
        FmRow row;
        int code;
        // The code when Status_Rule's second argument is true; it differs only for undecided
        // records, where 0 becomes 4.
        int withDefault;
    };
    // Starts from a class C1 row on channel 250 at 50 kW and applies the change last, so a case
    // states just what departs from that.
    auto row = [](auto change) {
        FmRow r;
        r.chan = 250;
        r.cls = QStringLiteral("C1");
        r.maxErp = r.hErp = r.vErp = 50;
        change(r);
        return r;
    };
    // The rows also pin the order of the decisions: a VAC status gives 15 although the
    // international status USED alone gives 19. For border rows class and latitude choose
    // together, so a B1 gives 50 at 40 degrees and 40 at 32. Reaching the class maximum is not
    // exceeding it: a C1 row at 100 kW keeps code 1, while the row at 100.5 kW, whose DA indicator
    // is also empty, gives 11.
    const Case cases[] = {
        {"add, lower case with blanks", row([](FmRow& r) { r.status = QStringLiteral(" add "); }), 16, 16},
        {"vacancy before intl USED", row([](FmRow& r) { r.status = QStringLiteral("VAC"); r.intl = QStringLiteral("USED"); }), 15, 15},
        {"intl USED", row([](FmRow& r) { r.intl = QStringLiteral("USED"); }), 19, 19},
        {"intl add, Mexican B1", row([](FmRow& r) { r.intl = QStringLiteral("ADD"); r.cls = QStringLiteral("B1"); r.lat = 32; }), 42, 42},
        {"intl vacancy, Canadian other", row([](FmRow& r) { r.intl = QStringLiteral("VAC"); r.lat = 40; }), 55, 55},
        {"class D", row([](FmRow& r) { r.cls = QStringLiteral("D"); }), 7, 7},
        {"class DX", row([](FmRow& r) { r.cls = QStringLiteral("DX"); }), 31, 31},
        {"class L1", row([](FmRow& r) { r.cls = QStringLiteral("L1"); }), 20, 20},
        {"border B1 at 40 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("B1"); r.lat = 40; }), 50, 50},
        {"border B at 40 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("B"); r.lat = 40; }), 51, 51},
        {"border C at 40 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("C"); r.lat = 40; }), 54, 54},
        {"border B1 at 32 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("B1"); r.lat = 32; }), 40, 40},
        {"border B at 32 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("B"); r.lat = 32; }), 41, 41},
        {"border C at 32 degrees", row([](FmRow& r) { r.border = QStringLiteral("A"); r.cls = QStringLiteral("C"); r.lat = 32; }), 44, 44},
        {"border code in lower case", row([](FmRow& r) { r.border = QStringLiteral("a"); }), 4, 4},
        {"NCE channel 220 with antenna", row([](FmRow& r) { r.chan = 220; r.antenna = 12345; }), 5, 5},
        {"NCE channel 220 omni", row([](FmRow& r) { r.chan = 220; }), 6, 6},
        {"73.215 DA", row([](FmRow& r) { r.antenna = 12345; r.r215 = QStringLiteral("Y"); r.da = QStringLiteral("Y"); }), 1, 1},
        {"73.215 DA at the class maximum", row([](FmRow& r) { r.antenna = 12345; r.r215 = QStringLiteral("Y"); r.da = QStringLiteral("Y"); r.maxErp = 100; }), 1, 1},
        {"73.215 DA above the class maximum", row([](FmRow& r) { r.antenna = 12345; r.r215 = QStringLiteral("Y"); r.da = QString(); r.maxErp = 100.5; }), 11, 11},
        {"DA without 73.215", row([](FmRow& r) { r.antenna = 12345; r.da = QStringLiteral("Y"); }), 1, 1},
        {"73.215 omni", row([](FmRow& r) { r.r215 = QStringLiteral("Y"); }), 2, 2},
        {"73.207 omni", row([](FmRow&) {}), 4, 4},
        {"antenna -1 is none", row([](FmRow& r) { r.antenna = -1; }), 4, 4},
        {"73.215 with DA N", row([](FmRow& r) { r.antenna = 12345; r.r215 = QStringLiteral("Y"); }), 0, 4},
        {"undecided", row([](FmRow& r) { r.antenna = 12345; }), 0, 4},
    };
    int key = 1;
    for (const Case& c : cases) {
        FmRow r = c.row;
        // The rows pile up in one table, so each needs a key of its own to be read back alone.
        r.key = key++;
        AddFm(r);
        EXPECT_EQ(Status_Rule(ReadStationRecord(r.key, QString()), false), c.code) << c.what;
        EXPECT_EQ(Status_Rule(ReadStationRecord(r.key, jobDb), true), c.withDefault) << c.what;
    }
}

TEST_F(StationRuleTest, OtherTablesModesAndErrors)
{
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon) VALUES (7, 0, 0)"));
        d.Execute(QStringLiteral("INSERT INTO am_data (application_id, lat, lon) VALUES (7, 0, 0)"));
        d.Execute(QStringLiteral("INSERT INTO am_data (application_id, lat, lon) VALUES (8, 0, 0)"));
    }
    ctest::FmRow both;
    both.key = 9;
    AddFm(both);
    {
        db::Database d(jobDb);
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon) VALUES (9, 0, 0)"));
    }
    auto read = [this](int key) { return ReadStationRecord(key, jobDb); };
    // Key 7 is in the TV6 and AM tables, 8 in AM alone, 9 in FM and TV6, and 99 in none. The codes
    // thus show FM taken before TV6 and TV6 before AM, with -1 for no record.
    EXPECT_EQ(Status_Rule(read(7), false), 70);
    EXPECT_EQ(Status_Rule(read(8), false), 80);
    EXPECT_EQ(Status_Rule(read(9), false), 4);
    EXPECT_EQ(Status_Rule(read(99), false), -1);
    // The program mode is global state that changes the answer: in TV mode the FM station of key 9
    // yields 0 instead of 4. It is set back at once so that the checks after it run in FM mode.
    Globals().gProgramMode = ModeTV;
    EXPECT_EQ(Status_Rule(read(9), false), 0);
    Globals().gProgramMode = ModeFM;
    // A database that cannot be read is the reader's error, for the caller's trap.
    EXPECT_THROW(ReadStationRecord(9, tmp.filePath(QStringLiteral("missing.tdb"))), db::DbError);
    EXPECT_TRUE(IsTV6ByKey(7, jobDb));
    EXPECT_FALSE(IsTV6ByKey(8, jobDb));
    // A database that cannot be read is a plain false here, where ReadStationRecord throws.
    EXPECT_FALSE(IsTV6ByKey(7, tmp.filePath(QStringLiteral("missing.tdb"))));
    EXPECT_EQ(GetChannelByKey(read(9)), std::optional<std::int16_t>(250));
    EXPECT_EQ(GetChannelByKey(read(99)), std::nullopt);
}

TEST(StationRuleText, Words)
{
    struct Case {
        int code;
        const char* text;
    };
    // Codes without wording of their own read "Undefined", among them 44, which Status_Rule gives
    // for a border class C at 32 degrees.
    const Case cases[] = {{-1, "No record found in any database"}, {0, "indeterminate fm record"},
                          {11, "High-Power 213 converted to a 215 Directional"},
                          {15, "Vacancy or Reserved"}, {16, "Add"}, {44, "Undefined"}, {12, "Undefined"},
                          {70, "TV"}, {99, "User Defined"}};
    for (const Case& c : cases)
        EXPECT_EQ(GetStationRuleText(c.code), QString::fromLatin1(c.text)) << c.code;
}

// A station taken at its class maximums: the class HAAT stands above the
// average terrain the contour's radials are computed over (here 450 m), not
// above the database's figure (its AMSL less its HAAT, 415.3 m), so the
// details' HAAT is the height the contour has. Without terrain the
// database's figure stands.
TEST_F(StationRuleTest, ClassMaximumsStandOnTheTerrainOfTheRadials)
{
    ctest::FmRow r;
    r.key = 4401;
    r.cls = QStringLiteral("A");
    r.haat = 100;
    r.amsl = 515.3;
    r.lat = 40.8;
    r.lonEast = -96.7;
    AddFm(r);
    std::vector<std::pair<double, double>> asked;
    float terrain = 450.0f;
    // The hook holds terrain by reference, so the later assignment changes its answer without
    // installing it again. Its references are good only while the test body runs.
    ContourEngine().terrain.hatNRadsSilent = [&](double lat, double lon, int, int nRads, std::array<HATRadInfo, 12>&) {
        asked.emplace_back(lat, lon);
        EXPECT_EQ(nRads, 8);
        return terrain;
    };
    FMContourInfo rec;
    ASSERT_TRUE(GCI_ContourInfoByKey(ReadStationRecord(r.key, jobDb), rec, false));
    // The figures below hold for a station taken at its class maximums; which of these three codes
    // it gets does not matter here.
    ASSERT_TRUE(rec.Station_Rule == 3 || rec.Station_Rule == 4 || rec.Station_Rule == 11) << rec.Station_Rule;
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NEAR(asked[0].first, 40.8, 1e-4);
    EXPECT_NEAR(asked[0].second, -96.7, 1e-4);
    EXPECT_FLOAT_EQ(rec.Site_HAT, 450.0f);
    EXPECT_FLOAT_EQ(rec.Ant_HAAT, 100.0f);   // class A's reference HAAT
    // 450 m of terrain plus the class HAAT of 100 m; the database's average would give 515.3 m.
    EXPECT_FLOAT_EQ(rec.Ant_AMSL, 550.0f);
    EXPECT_FLOAT_EQ(rec.mERP, 6.0f);

    // -9999 is the answer for no terrain, so the average falls back to 515.3 - 100 = 415.3 m, and
    // adding the class HAAT gives 515.3 m again.
    terrain = -9999.0f;
    FMContourInfo none;
    ASSERT_TRUE(GCI_ContourInfoByKey(ReadStationRecord(r.key, jobDb), none, false));
    EXPECT_NEAR(none.Site_HAT, 415.3f, 1e-3);
    EXPECT_NEAR(none.Ant_AMSL, 515.3f, 1e-3);
}

// The channel search's height toward a site stands on the same terrain for a
// station at its class maximums: the site's average over the terrain its
// radial toward the site is read from (code 3, else code 1), the database's
// figure only where neither has terrain.
TEST_F(StationRuleTest, TheSearchTakesClassMaximumsOnTheTerrainOfItsRadial)
{
    ctest::FmRow r;
    r.key = 4402;
    r.cls = QStringLiteral("A");
    r.haat = 100;
    r.amsl = 515.3;   // the database's average terrain: 415.3 m
    r.lat = 40.8;
    r.lonEast = -96.7;
    AddFm(r);
    std::map<int, float> siteTerrain;     // by terrain code; none: no terrain
    std::map<int, float> radialTerrain;
    std::vector<int> codesRun;
    ContourEngine().terrain.hatNRadsSilent = [&](double, double, int code, int nRads, std::array<HATRadInfo, 12>&) {
        EXPECT_EQ(nRads, 8);
        codesRun.push_back(code);
        // The count test keeps a code without terrain apart from one at 0 m, since indexing a
        // missing code would insert 0.
        return siteTerrain.count(code) ? siteTerrain[code] : -9999.0f;
    };
    ContourEngine().terrain.calcOneRadial = [&](double lat, double lon, float bearing, int code) {
        EXPECT_NEAR(lat, 40.8, 1e-4);
        EXPECT_NEAR(lon, -96.7, 1e-4);
        EXPECT_FLOAT_EQ(bearing, 37.5f);
        return radialTerrain.count(code) ? radialTerrain[code] : -9999.0f;
    };
    struct Case {
        const char* what;
        std::map<int, float> site, radial;
        float amsl, haatToSite;
    };
    // The AMSL is the site's average plus 100 m, and the height toward the site is that AMSL less
    // the radial's average: 450 + 100 = 550, then 550 - 430 = 120. The codes carry different
    // figures so that mixing them shows: code 1's radial of 440 would give 110. Without terrain
    // the database's AMSL stands and nothing is taken off for the radial.
    const Case cases[] = {
        {"terrain of code 3", {{3, 450.0f}, {1, 470.0f}}, {{3, 430.0f}, {1, 440.0f}}, 550.0f, 120.0f},
        {"code 3 missing, code 1", {{1, 445.0f}}, {{1, 425.0f}}, 545.0f, 120.0f},
        {"no terrain", {}, {}, 515.3f, 515.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        siteTerrain = c.site;
        radialTerrain = c.radial;
        codesRun.clear();
        ContourLineStation_Type s;
        s.StaKey = r.key;
        s.StaSite = GeoPlace::Nad83(40.8, -96.7);
        s.StaChan = 250;
        s.StaClass = ClassStrToNum(QStringLiteral("A"));
        // The caller supplies the bearing, and the radial hook checks that this value reaches it.
        s.BearingToSite = 37.5;
        LINEGetContourInfoForAutoscan(s, jobDb);
        EXPECT_NEAR(s.StaAMSL, c.amsl, 1e-3);
        EXPECT_NEAR(s.HAATToSite, c.haatToSite, 1e-3);
        EXPECT_DOUBLE_EQ(s.ERPToSite, 6.0);   // class A's maximum
        // Code 3 is tried first even in the cases where it has no terrain.
        EXPECT_EQ(codesRun.front(), 3);
    }
}

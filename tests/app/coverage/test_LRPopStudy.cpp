/*
 * Tests a study that counts the people who receive one or two stations at 48, 54, 60 and 70 dBu,
 * at receive heights of 2 m and 9 m. The inputs are callables: people gives a block's population,
 * and either losses hands over the path losses directly or profile supplies terrain from which the
 * model works them out. LRSpecialPopCount turns them into counts[station][level][height], which
 * ReportLines prints. The later tests cover the step before a study: CheckStation turns typed
 * entries into a station or throws std::invalid_argument, and StudyBox derives a bounding box from
 * the result.
 */
#include "app/coverage/modLRPopStudy.h"
#include "platform/itm/itm.h"
#include "platform/tools/DatumShift.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

using namespace modLRPopStudy;

namespace {

// The fixed 1 kW and 100 MHz make the field 179.32 dBu minus the path loss in dB, so a test can
// choose a field by returning 179.32 minus that figure as the loss. Changing either value here
// shifts the expected counts below.
StudyStation Station(const char* id, double lat, double lon)
{
    StudyStation s;
    s.id = QString::fromLatin1(id);
    s.lat = lat;
    s.lon = lon;
    s.antHeight_m = 100;
    s.erp_kW = 1;
    s.freq_MHz = 100;
    return s;
}

// The record number doubles as test data: the people callbacks work out a block's population from
// it, and one test uses it to index its field table, so it has to start at 1 there.
CensusBlock_Type Block(double lat, double lon, int recNo)
{
    CensusBlock_Type b;
    b.Lat = lat;
    b.Lon = lon;
    b.RecNo = recNo;
    return b;
}

// Ignores the end points and returns n samples of one height. The height is captured by value, so
// the returned function stays valid after this call ends.
ProfileFn Flat(float height)
{
    return [height](double, double, double, double, int n) { return std::vector<float>(static_cast<std::size_t>(n), height); };
}

}  // namespace

TEST(LRPopStudy, FieldFromLossAndProfileGeometry)
{
    // 1 kW, full field, 100 MHz through 100 dB: 179.32 - 100.
    EXPECT_NEAR(FieldFromLoss(1, 1, 100, 100), 79.32, 1e-4);
    EXPECT_LT(FieldFromLoss(0, 1, 100, 100), 0);   // no power reaches no level
    // Short paths are sampled every 12.5 m with both ends included: 1 km gives 1000 / 12.5 + 1 =
    // 81 points. At 20 km that would be 1601, but the expected number is 800, so the spacing
    // widens to 20000 / 799, about 25.03 m.
    struct Case {
        double km;
        int n;
        double spacing;
    } cases[] = {{1, 81, 12.5}, {5, 401, 12.5}, {20, 800, 20000.0 / 799}};
    for (const Case& c : cases) {
        EXPECT_EQ(ProfilePoints(c.km), c.n) << c.km;
        EXPECT_NEAR(ProfileSpacing_m(c.km, c.n), c.spacing, 1e-9) << c.km;
    }
    // Bearings round to the nearest degree with halves going to the even one, then wrap into 0 to
    // 359. So 1.5 and 2.5 both give 2, 359.5 rounds to 360 and becomes 0, and -0.6 rounds to -1
    // and becomes 359.
    struct Az {
        double bearing;
        int az;
    } az[] = {{359.5, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.6, 359}};
    for (const Az& a : az)
        EXPECT_EQ(PatternAzimuth(a.bearing), a.az) << a.bearing;
}

TEST(LRPopStudy, CountsPeopleByLevelAndHeight)
{
    // Three blocks at 100 dB loss (79.32 dBu) from station 1; station 2 gives
    // 50 dBu at 2 m and 56 at 9 m to every block.
    StudyInputs in;
    in.st1 = Station("KAAA", 46, -122);
    in.st2 = Station("KBBB", 46.2, -122);
    in.blocks = {Block(46.1, -122.0, 1), Block(46.1, -122.1, 2), Block(46.1, -121.9, 3)};
    int lookups = 0;
    // Populations are 10, 20 and 30, so a level reached by the three blocks counts 60. The counter
    // shows that a block's population is fetched once, although it is used for two stations, four
    // levels and two heights.
    in.people = [&](const CensusBlock_Type& b) {
        ++lookups;
        return b.RecNo * 10;
    };
    // With the losses supplied here the test needs no terrain profile, and the expected counts
    // follow from arithmetic alone.
    in.losses = [](const StudyStation& s, const CensusBlock_Type&) -> std::optional<PathLosses> {
        PathLosses l;
        if (s.id == QLatin1String("KAAA")) {
            l.loss2_dB = l.loss9_dB = 100;
        } else {
            // The chosen fields fall between levels: 50 dBu passes 48 but not 54, and 56 dBu
            // passes 54 but not 60. Raising the receive height therefore adds exactly one level
            // for station 2.
            l.loss2_dB = 179.32 - 50;
            l.loss9_dB = 179.32 - 56;
        }
        return l;
    };
    const StudyResult r = LRSpecialPopCount(in);
    EXPECT_EQ(lookups, 3);   // once per block
    // Index k runs over 48, 54, 60 and 70 dBu and h over 2 m and 9 m. Station 1's 79.32 dBu is
    // above the highest level, so its whole table reads 60.
    for (int h = 0; h < 2; ++h)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(r.counts[0][k][h], 60) << k << " " << h;
    // Station 2 at 2 m: 48 only; at 9 m: 48 and 54.
    EXPECT_EQ(r.counts[1][0][0], 60);
    EXPECT_EQ(r.counts[1][1][0], 0);
    EXPECT_EQ(r.counts[1][1][1], 60);
    EXPECT_EQ(r.counts[1][2][1], 0);
    // The third table counts people whom both stations reach. Station 1 passes every level here,
    // so this table follows station 2, the weaker one.
    EXPECT_EQ(r.counts[2][0][0], 60);
    EXPECT_EQ(r.counts[2][1][0], 0);
    EXPECT_EQ(r.counts[2][1][1], 60);

    const QStringList lines = ReportLines(QStringLiteral("KAAA"), QStringLiteral("KBBB"), true, r.counts);
    EXPECT_EQ(lines.front(), QString(33, QLatin1Char('=')));
    // Each count says what it counts: a field level in dBu, people.
    EXPECT_TRUE(lines.contains(QStringLiteral("KAAA 70 dBu = 60 persons")));
    EXPECT_TRUE(lines.contains(QStringLiteral("KBBB 48 dBu = 60 persons")));
    EXPECT_TRUE(lines.contains(QStringLiteral("BOTH 48 dBu = 60 persons")));
    // QStringList::count compares whole lines, so this finds the heading standing by itself and
    // not the count lines that begin with a call sign.
    EXPECT_EQ(lines.count(QStringLiteral("KAAA vs KBBB")), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("9-meter receive height findings:")));
    const QStringList one = ReportLines(QStringLiteral("KAAA"), QStringLiteral("KBBB"), false, r.counts);
    // The lines are joined first because contains on a list would match only a line that is
    // exactly BOTH, and would miss one such as "BOTH 48 dBu = 60 persons".
    EXPECT_FALSE(one.join(QLatin1Char('\n')).contains(QStringLiteral("BOTH")));
    // One station: "RAINIER vs " with nothing after it was no comparison.
    EXPECT_EQ(one.count(QStringLiteral("KAAA vs KBBB")), 0);
    EXPECT_EQ(one.count(QStringLiteral("KAAA")), 2);
    EXPECT_FALSE(one.join(QLatin1Char('\n')).contains(QStringLiteral("KBBB")));
}

TEST(LRPopStudy, BothCountsOnlyBlocksEachStationServes)
{
    // Four blocks of 10, 20, 30 and 40 people; station 1 serves the western
    // ones, station 2 the eastern, so "both" differs from either station.
    struct Fields {
        double st1_2m, st1_9m, st2_2m, st2_9m;   // dBu
    };
    // Rows are in record number order, block 1 first. Being static, the table can be read by the
    // losses lambda without a capture. No field equals one of the four levels, so the rounding to
    // float below cannot decide a count.
    static const Fields kFields[] = {
        {72, 75, 40, 46}, {58, 62, 50, 55}, {50, 55, 61, 66}, {40, 47, 71, 74}};
    StudyInputs in;
    in.st1 = Station("KWST", 45.3, -121.7);
    in.st2 = Station("KEST", 45.1, -120.9);
    in.blocks = {Block(45.2, -121.6, 1), Block(45.25, -121.4, 2), Block(45.15, -121.2, 3), Block(45.1, -121.0, 4)};
    in.people = [](const CensusBlock_Type& b) { return b.RecNo * 10; };
    in.losses = [](const StudyStation& s, const CensusBlock_Type& b) -> std::optional<PathLosses> {
        const Fields& f = kFields[b.RecNo - 1];
        const bool first = s.id == QLatin1String("KWST");
        PathLosses l;
        l.loss2_dB = static_cast<float>(179.32 - (first ? f.st1_2m : f.st2_2m));
        l.loss9_dB = static_cast<float>(179.32 - (first ? f.st1_9m : f.st2_9m));
        return l;
    };
    // Block 2 shows how "both" works. At 2 m it has 58 and 50 dBu, so both stations serve it at 48
    // but only station 1 at 54; at 9 m it has 62 and 55, so both serve it at 54 too. With block 3
    // that makes 20 + 30 = 50 people.
    const StudyResult r = LRSpecialPopCount(in);
    // counts[station][level 48/54/60/70][height 2 m/9 m], worked by hand.
    const int want[3][4][2] = {
        {{60, 60}, {30, 60}, {10, 30}, {10, 10}},   // station 1: blocks 1-3 / 1-2 / 1
        {{90, 90}, {70, 90}, {70, 70}, {40, 40}},   // station 2: blocks 2-4 / 3-4 / 4
        {{50, 50}, {0, 50}, {0, 0}, {0, 0}},        // both: blocks 2 and 3 at 48 (and 54 at 9 m)
    };
    for (int st = 0; st < 3; ++st)
        for (int k = 0; k < 4; ++k)
            for (int h = 0; h < 2; ++h)
                EXPECT_EQ(r.counts[st][k][h], want[st][k][h]) << "station " << st << " level " << k << " height " << h;
}

TEST(LRPopStudy, ModelRunsOverAFlatProfileAndServesTheSite)
{
    // No losses callback is set, so the path losses come from the terrain model run over the flat
    // profile.
    StudyInputs in;
    in.st1 = Station("KAAA", 46, -122);
    in.profile = Flat(200);
    // At the site, 2 km and 60 km away.
    in.blocks = {Block(46, -122, 1), Block(46.018, -122, 2), Block(46.54, -122, 3)};
    // The far block's 1000 people outweigh the 7 + 7 of the other two, so a count from 14 up to
    // 999 shows that the near blocks were counted and the far one was not.
    in.people = [](const CensusBlock_Type& b) { return b.RecNo == 3 ? 1000 : 7; };
    const StudyResult r = LRSpecialPopCount(in);
    // The block at the station's own coordinates has a path of zero length and must still count as
    // studied.
    EXPECT_EQ(r.blocksStudied, 3u);
    // The site block and the near block reach 70 dBu at both heights.
    EXPECT_GE(r.counts[0][3][0], 14);
    // 60 km over flat ground from 100 m at 1 kW: under 70 dBu at 2 m.
    EXPECT_LT(r.counts[0][3][0], 1000);
    // 9 m never receives less than 2 m over flat ground.
    for (int k = 0; k < 4; ++k)
        EXPECT_GE(r.counts[0][k][1], r.counts[0][k][0]);

    // The path runs due north over 0.018 degree of latitude, about 2.0 km, which gives the
    // expected distance and a bearing of 0.
    const auto near = LRPathLoss(in.st1, 46.018, -122, in.profile);
    ASSERT_TRUE(near);
    EXPECT_NEAR(near->distance_km, 2.0, 0.01);
    EXPECT_NEAR(near->bearing_deg, 0.0, 0.01);
    // Line of sight at 2 km: close to free space (32.45 + 20 log 2 + 20 log 100 = 78.5 dB).
    EXPECT_GT(near->loss2_dB, 70);
    EXPECT_LT(near->loss2_dB, 110);
}

TEST(LRPopStudy, RefusesAStudyWithoutBlocksAndSkipsUnusableProfiles)
{
    StudyInputs in;
    in.st1 = Station("KAAA", 46, -122);
    in.profile = Flat(200);
    EXPECT_THROW(LRSpecialPopCount(in), std::invalid_argument);

    // One block is enough to get past the refusal above, so what follows depends on the profile
    // alone. A height of -300 m is not low enough to be replaced by sea level, yet it is refused
    // as ground.
    in.blocks = {Block(46.05, -122, 1)};
    in.profile = Flat(-300);   // a void deeper than any land
    const StudyResult r = LRSpecialPopCount(in);
    // An unusable profile costs the study that block and does not end it: the call returns, with
    // the block under blocksSkipped and nobody counted.
    EXPECT_EQ(r.blocksSkipped, 1u);
    EXPECT_EQ(r.counts[0][0][0], 0);
    // Voids below -500 m are read as sea level and used.
    in.profile = Flat(-9999);
    EXPECT_EQ(LRSpecialPopCount(in).blocksStudied, 1u);
}

// A site handed over as a place is studied at its NAD 83 figures, whatever its datum, and stands
// for the texts: the NADCON grid's own example (data/nadcon/README.md), NAD 27 46.0656290 N,
// 120.0669370 W, is NAD 83 46.0654821 N, 120.0680908 W.
TEST(LRPopStudy, ASiteGivenAsAPlaceIsStudiedInNad83)
{
    // The DatumShift instance is shared by the whole process, so the folder is set only if it is
    // not already the one this test needs.
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    StationEntries e;
    e.id = QStringLiteral("KAAA");
    e.radius_km = QStringLiteral("50");
    // This text would be refused as a latitude, so the check passing shows that the site takes
    // precedence over the typed coordinates.
    e.lat = QStringLiteral("not read");
    e.site = GeoPlace::Nad27(46.0656290, -120.0669370);
    e.antHeightAmsl_m = QStringLiteral("600");
    e.erp_kW = QStringLiteral("6");
    e.freq_MHz = QStringLiteral("92.1");
    const CheckedStation c = CheckStation(e, [](double, double) { return 450.0f; }, QStringLiteral("Station 1"));
    // Our grids against the published pair: about a tenth of a metre.
    EXPECT_NEAR(c.station.lat, 46.0654821, 0.15 / 111000.0);
    // The tolerance is 0.15 m turned into degrees. A degree of longitude shrinks with the cosine
    // of the latitude: 111,000 m times cos 46 is about 77,000 m.
    EXPECT_NEAR(c.station.lon, -120.0680908, 0.15 / 77000.0);
}

TEST(LRPopStudy, EntriesFollowOneNumberRuleAndAreRefusedClearly)
{
    // Spaces around a number and exponents are accepted, but the whole text has to be a number
    // with a decimal point. An empty entry gives nullopt, which keeps it distinct from a typed 0.
    struct Num {
        const char* text;
        std::optional<double> v;
    } nums[] = {{"12.5", 12.5}, {" -3 ", -3.0}, {"1e2", 100.0}, {"", std::nullopt},
                {"12 km", std::nullopt}, {"1,5", std::nullopt}, {"abc", std::nullopt}};
    for (const Num& n : nums)
        EXPECT_EQ(NumberOf(QString::fromLatin1(n.text)), n.v) << n.text;

    // These entries pass as they stand. The cases below alter a copy, so a refusal can be put down
    // to the one change made.
    StationEntries e;
    e.id = QStringLiteral("KAAA");
    e.radius_km = QStringLiteral("50");
    e.lat = QStringLiteral("46.5");
    e.lon = QStringLiteral("-121.5");
    e.antHeightAmsl_m = QStringLiteral("600");
    e.erp_kW = QStringLiteral("6");
    e.freq_MHz = QStringLiteral("92.1");
    const GroundFn ground = [](double, double) { return 450.0f; };
    const CheckedStation c = CheckStation(e, ground, QStringLiteral("Station 1"));
    // The entry is a height above sea level, while the station holds the height above ground: 600
    // - 450 = 150 m.
    EXPECT_DOUBLE_EQ(c.station.antHeight_m, 150.0);
    EXPECT_DOUBLE_EQ(c.station.erp_kW, 6.0);
    EXPECT_EQ(c.patternNo, 0);

    struct Bad {
        const char* name;
        std::function<void(StationEntries&)> change;
        GroundFn ground;
    } bad[] = {
        {"radius not a number", [](StationEntries& s) { s.radius_km = QStringLiteral("fifty"); }, ground},
        {"radius zero", [](StationEntries& s) { s.radius_km = QStringLiteral("0"); }, ground},
        {"ERP with a comma", [](StationEntries& s) { s.erp_kW = QStringLiteral("6,5"); }, ground},
        // The study's own ranges, those its window's boxes are declared with.
        {"ERP of 0", [](StationEntries& s) { s.erp_kW = QStringLiteral("0"); }, ground},
        {"ERP above the largest", [](StationEntries& s) { s.erp_kW = QStringLiteral("5000.5"); }, ground},
        {"frequency below the model's",
         [](StationEntries& s) { s.freq_MHz = QString::number(itm::kFrequency_MHz.least - 0.1); }, ground},
        {"frequency above the model's",
         [](StationEntries& s) { s.freq_MHz = QString::number(itm::kFrequency_MHz.most + 1); }, ground},
        {"radius past the study's", [](StationEntries& s) { s.radius_km = QStringLiteral("500.5"); }, ground},
        {"latitude past the pole", [](StationEntries& s) { s.lat = QStringLiteral("90.5"); }, ground},
        {"longitude past 180 west", [](StationEntries& s) { s.lon = QStringLiteral("-180.5"); }, ground},
        {"antenna above the study's", [](StationEntries& s) { s.antHeightAmsl_m = QStringLiteral("10000.5"); }, ground},
        {"pattern number 0",
         [](StationEntries& s) {
             // 0.4 is a valid number, but it rounds to pattern 0, the value that stands for no
             // pattern.
             s.omni = false;
             s.patternNo = QStringLiteral("0.4");
         },
         ground},
        {"no ID", [](StationEntries& s) { s.id = QStringLiteral("  "); }, ground},
        {"no terrain at the site", [](StationEntries&) {}, [](double, double) { return -9999.0f; }},
        {"antenna under ground", [](StationEntries& s) { s.antHeightAmsl_m = QStringLiteral("400"); }, ground},
        {"FCC pattern chosen without a number", [](StationEntries& s) { s.omni = false; }, ground},
        {"pattern file chosen without a file",
         [](StationEntries& s) {
             s.omni = false;
             s.fromFile = true;
             // A usable pattern number is left in place, so only the blank file name can cause the
             // refusal.
             s.patternNo = QStringLiteral("17");
             s.patternFile = QStringLiteral("   ");
         },
         ground},
    };
    for (const Bad& b : bad) {
        StationEntries s = e;
        b.change(s);
        try {
            CheckStation(s, b.ground, QStringLiteral("Station 1"));
            ADD_FAILURE() << b.name << " was accepted";
        } catch (const std::invalid_argument& ex) {
            // The message has to open with the label passed in, which tells the user which of two
            // stations is meant.
            EXPECT_TRUE(QString::fromStdString(ex.what()).startsWith(QStringLiteral("Station 1"))) << b.name;
        }
    }

    // The antenna choice decides which entry is read: a number typed beside
    // another choice is not used.
    struct Pattern {
        const char* name;
        bool omni, fromFile;
        int number;
        const char* file;
    } patterns[] = {
        {"omnidirectional", true, false, 0, ""},
        {"FCC number, half rounds to even", false, false, 42, ""},
        {"pattern file", false, true, 0, "/tmp/site b.apf"},
    };
    // The same number and file name are typed in all three cases, and only the chosen one comes
    // back. 42.5 becomes 42, and the path loses its outer spaces but keeps the one inside.
    for (const Pattern& p : patterns) {
        StationEntries s = e;
        s.omni = p.omni;
        s.fromFile = p.fromFile;
        s.patternNo = QStringLiteral("42.5");
        s.patternFile = QStringLiteral(" /tmp/site b.apf ");
        const CheckedStation k = CheckStation(s, ground, QStringLiteral("Station 1"));
        EXPECT_EQ(k.patternNo, p.number) << p.name;
        EXPECT_EQ(k.patternFile, QString::fromLatin1(p.file)) << p.name;
    }

    // The ends of its ranges are taken, and a refusal says the range.
    for (const auto& [erp, freq] : {std::pair{"5000", itm::kFrequency_MHz.least}, std::pair{"0.001", itm::kFrequency_MHz.most}}) {
        StationEntries s = e;
        s.erp_kW = QString::fromLatin1(erp);
        s.freq_MHz = QString::number(freq);
        EXPECT_NO_THROW(CheckStation(s, ground, QStringLiteral("Station 1"))) << erp << " kW at " << freq << " MHz";
    }
    // A pointer to member lets one loop put a limit into whichever entry the row names.
    struct End {
        QString StationEntries::*entry;
        const char* text;
    };
    const End ends[] = {{&StationEntries::radius_km, "500"},   {&StationEntries::radius_km, "0.001"},
                        {&StationEntries::lat, "90"},          {&StationEntries::lat, "-90"},
                        {&StationEntries::lon, "180"},         {&StationEntries::lon, "-180"},
                        {&StationEntries::antHeightAmsl_m, "10000"}};
    for (const End& end : ends) {
        StationEntries s = e;
        s.*end.entry = QString::fromLatin1(end.text);
        // Ground at -500 m is the lowest height still taken as terrain, so this checks that limit
        // along with the entry's own.
        EXPECT_NO_THROW(CheckStation(s, [](double, double) { return -500.0f; }, QStringLiteral("Station 1"))) << end.text;
    }
    try {
        StationEntries s = e;
        s.antHeightAmsl_m = QStringLiteral("10001");
        CheckStation(s, ground, QStringLiteral("Station 2"));
        ADD_FAILURE() << "10001 m taken";
    } catch (const std::invalid_argument& ex) {
        // The full text is compared because the wording carries the limits: a range with both ends
        // allowed reads "from -500 to 10000", while one that excludes zero reads "above 0 and at
        // most 5000".
        EXPECT_STREQ(ex.what(), "Station 2: the antenna height (m AMSL) 10001 is not a number from -500 to 10000.");
    }
    try {
        StationEntries s = e;
        s.erp_kW = QStringLiteral("6000");
        CheckStation(s, ground, QStringLiteral("Station 2"));
        ADD_FAILURE() << "6000 kW taken";
    } catch (const std::invalid_argument& ex) {
        EXPECT_STREQ(ex.what(), "Station 2: the ERP (kW) 6000 is not a number above 0 and at most 5000.");
    }

    // Without a second station the box surrounds the first one's radius: 50 km over 111 km per
    // degree puts the north edge about 0.45 degree above the site.
    const Box box = StudyBox(c, std::nullopt);
    EXPECT_NEAR(box.north - 46.5, 50 / 111.0, 0.01);
    EXPECT_LT(box.west, -121.5);
    EXPECT_GT(box.east, -121.5);
}

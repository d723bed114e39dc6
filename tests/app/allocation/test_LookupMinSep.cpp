// LookupMinSep and LookupTVMinSep against distances typed in from the
// published rules (47 CFR, sections named at each table), over the tables the
// program loads from the shipped files.
#include "app/allocation/modMinSep.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>

using namespace minsep;

namespace {

const std::filesystem::path kShipped = std::filesystem::path(ORBALYX_DATA_DIR) / "separations";

class LookupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([this](const std::string& s) { log.push_back(s); });
        czAsC0 = false;
        modMinSep::SetCZasC0Reader([this] { return czAsC0; });
        const auto report = modMinSep::LoadMinSeps(kShipped, std::filesystem::path());
        ASSERT_TRUE(report.ok());
    }
    void TearDown() override { modMinSep::ResetForTests(); }

    static FMStation_Type Proposed(int cls, int channel = 250, int intl = -1)
    {
        FMStation_Type s;
        s.station_class_num = static_cast<std::int16_t>(cls);
        s.intl_class_num = static_cast<std::int16_t>(intl);
        s.station_channel = static_cast<std::int16_t>(channel);
        s.border_code = " ";
        return s;
    }
    static FMStation_Type Domestic(int cls, int relation, const std::string& state = "TX")
    {
        FMStation_Type s;
        s.service = "FM";
        s.station_class_num = static_cast<std::int16_t>(cls);
        s.chan_adj = static_cast<std::int16_t>(relation);
        s.comm_state = state;
        s.border_code = " ";
        s.site = GeoPlace::Nad83(32.0, s.site.Lon());
        return s;
    }
    static FMStation_Type Foreign(int intlCls, int relation, double lat)
    {
        FMStation_Type s;
        s.service = "FM";
        s.border_code = "A";
        s.intl_class_num = static_cast<std::int16_t>(intlCls);
        s.station_class_num = static_cast<std::int16_t>(intlCls);
        s.chan_adj = static_cast<std::int16_t>(relation);
        s.site = GeoPlace::Nad83(lat, s.site.Lon());
        return s;
    }
    static FMStation_Type TVSix(const std::string& service, int zone)
    {
        FMStation_Type s;
        s.service = service;
        s.zone_index = static_cast<std::int16_t>(zone);
        s.chan_adj = minsep::TV6;
        return s;
    }

    std::vector<std::string> log;
    bool czAsC0 = false;
};

int Class(const std::string& name)
{
    for (int i = 0; i < kClassCount; ++i)
        if (kClassText[static_cast<std::size_t>(i)] == name) return i;
    ADD_FAILURE() << "no class " << name;
    return -1;
}

// 47 CFR 73.207(b)(1) Table 1: relation, co-channel, 200 kHz, 400/600 kHz,
// 10.6/10.8 MHz; "The distances apply regardless of whether the proposed
// station class appears first or second".
struct DomRow {
    const char* a;
    const char* b;
    int co, first, secondThird, ifd;
};
const DomRow kCfr207Table1[] = {
    {"A", "A", 115, 72, 31, 10},    {"A", "B1", 143, 96, 48, 12},   {"A", "B", 178, 113, 69, 15},
    {"A", "C3", 142, 89, 42, 12},   {"A", "C2", 166, 106, 55, 15},  {"A", "C1", 200, 133, 75, 22},
    {"A", "C0", 215, 152, 86, 25},  {"A", "C", 226, 165, 95, 29},   {"B1", "B1", 175, 114, 50, 14},
    {"B1", "B", 211, 145, 71, 17},  {"B1", "C3", 175, 114, 50, 14}, {"B1", "C2", 200, 134, 56, 17},
    {"B1", "C1", 233, 161, 77, 24}, {"B1", "C0", 248, 180, 87, 27}, {"B1", "C", 259, 193, 105, 31},
    {"B", "B", 241, 169, 74, 20},   {"B", "C3", 211, 145, 71, 17},  {"B", "C2", 241, 169, 74, 20},
    {"B", "C1", 270, 195, 79, 27},  {"B", "C0", 272, 214, 89, 31},  {"B", "C", 274, 217, 105, 35},
    {"C3", "C3", 153, 99, 43, 14},  {"C3", "C2", 177, 117, 56, 17}, {"C3", "C1", 211, 144, 76, 24},
    {"C3", "C0", 226, 163, 87, 27}, {"C3", "C", 237, 176, 96, 31},  {"C2", "C2", 190, 130, 58, 20},
    {"C2", "C1", 224, 158, 79, 27}, {"C2", "C0", 239, 176, 89, 31}, {"C2", "C", 249, 188, 105, 35},
    {"C1", "C1", 245, 177, 82, 34}, {"C1", "C0", 259, 196, 94, 37}, {"C1", "C", 270, 209, 105, 41},
    {"C0", "C0", 270, 207, 96, 41}, {"C0", "C", 281, 220, 105, 45}, {"C", "C", 290, 241, 105, 48},
};

// 47 CFR 73.215(e): co-channel, 200 kHz, 400/600 kHz (no IF column there; the
// 73.207 IF distance stays).
struct ShortRow {
    const char* a;
    const char* b;
    int co, first, secondThird;
};
const ShortRow kCfr215e[] = {
    {"A", "A", 92, 49, 25},     {"A", "B1", 119, 72, 42},   {"A", "B", 143, 96, 63},   {"A", "C3", 119, 72, 36},
    {"A", "C2", 143, 89, 49},   {"A", "C1", 178, 111, 69},  {"A", "C0", 193, 130, 80}, {"A", "C", 203, 142, 89},
    {"B1", "B1", 143, 96, 44},  {"B1", "B", 178, 114, 65},  {"B1", "C3", 143, 96, 44}, {"B1", "C2", 175, 114, 50},
    {"B1", "C1", 200, 134, 71}, {"B1", "C0", 215, 153, 81}, {"B1", "C", 233, 165, 99}, {"B", "B", 211, 145, 68},
    {"B", "C3", 178, 114, 65},  {"B", "C2", 211, 145, 68},  {"B", "C1", 241, 169, 73}, {"B", "C0", 266, 195, 83},
    {"B", "C", 268, 195, 99},   {"C3", "C3", 142, 89, 37},  {"C3", "C2", 166, 106, 50}, {"C3", "C1", 200, 133, 70},
    {"C3", "C0", 215, 152, 81}, {"C3", "C", 226, 165, 90},  {"C2", "C2", 177, 117, 52}, {"C2", "C1", 211, 144, 73},
    {"C2", "C0", 227, 163, 83}, {"C2", "C", 237, 176, 96},  {"C1", "C1", 224, 158, 76}, {"C1", "C0", 239, 176, 88},
    {"C1", "C", 249, 188, 99},  {"C0", "C0", 259, 196, 90}, {"C0", "C", 270, 207, 99}, {"C", "C", 270, 209, 99},
};

// 47 CFR 73.207(b)(2) Table 2 (Canada): co, 200, 400, 600 kHz, IF.
struct IntlRow {
    const char* a;
    const char* b;
    int v[5];
};
const IntlRow kCfrCanada[] = {
    {"A1", "A1", {78, 45, 24, 20, 4}},    {"A1", "A", {131, 78, 44, 40, 7}},   {"A1", "B1", {164, 98, 57, 53, 9}},
    {"A1", "B", {190, 117, 71, 67, 12}},  {"A1", "C1", {223, 148, 92, 88, 19}}, {"A1", "C", {227, 162, 103, 99, 26}},
    {"A", "A", {151, 98, 51, 42, 10}},    {"A", "B1", {184, 119, 64, 55, 12}}, {"A", "B", {210, 137, 78, 69, 15}},
    {"A", "C1", {243, 168, 99, 90, 22}},  {"A", "C", {247, 182, 110, 101, 29}}, {"B1", "B1", {197, 131, 70, 57, 24}},
    {"B1", "B", {223, 149, 84, 71, 24}},  {"B1", "C1", {256, 181, 108, 92, 40}}, {"B1", "C", {259, 195, 116, 103, 40}},
    {"B", "B", {237, 164, 94, 74, 24}},   {"B", "C1", {271, 195, 115, 95, 40}}, {"B", "C", {274, 209, 125, 106, 40}},
    {"C1", "C1", {292, 217, 134, 101, 48}}, {"C1", "C", {302, 230, 144, 111, 48}}, {"C", "C", {306, 241, 153, 113, 48}},
};
// 47 CFR 73.207(b)(3) Table 3 (Mexico): co, 200 kHz, 400 or 600 kHz, IF.
const IntlRow kCfrMexico[] = {
    {"A", "A", {100, 61, 25, 25, 8}},     {"A", "AA", {111, 68, 31, 31, 9}},    {"A", "B1", {138, 88, 48, 48, 11}},
    {"A", "B", {163, 105, 65, 65, 14}},   {"A", "C1", {196, 129, 74, 74, 21}},  {"A", "C", {210, 161, 94, 94, 28}},
    {"AA", "AA", {115, 72, 31, 31, 10}},  {"AA", "B1", {143, 96, 48, 48, 12}},  {"AA", "B", {178, 125, 69, 69, 15}},
    {"AA", "C1", {200, 133, 75, 75, 22}}, {"AA", "C", {226, 165, 95, 95, 29}},  {"B1", "B1", {175, 114, 50, 50, 14}},
    {"B1", "B", {211, 145, 71, 71, 17}},  {"B1", "C1", {233, 161, 77, 77, 24}}, {"B1", "C", {259, 193, 96, 96, 31}},
    {"B", "B", {237, 164, 65, 65, 20}},   {"B", "C1", {270, 195, 79, 79, 27}},  {"B", "C", {270, 215, 98, 98, 35}},
    {"C1", "C1", {245, 177, 82, 82, 34}}, {"C1", "C", {270, 209, 102, 102, 41}}, {"C", "C", {290, 228, 105, 105, 48}},
};

}  // namespace

TEST_F(LookupTest, Domestic73207EveryClassPairEveryRelation)
{
    for (const auto& row : kCfr207Table1) {
        const int want[5] = {row.co, row.first, row.secondThird, row.secondThird, row.ifd};
        for (int order = 0; order < 2; ++order) {
            const int p = Class(order ? row.b : row.a), o = Class(order ? row.a : row.b);
            for (int r = 0; r < 5; ++r)
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(p), Domestic(o, r), 0), want[r])
                    << row.a << "-" << row.b << " order " << order << " r" << r;
        }
    }
}

TEST_F(LookupTest, ShortSpaced73215EveryPair)
{
    for (const auto& row : kCfr215e) {
        const int want[4] = {row.co, row.first, row.secondThird, row.secondThird};
        for (int order = 0; order < 2; ++order) {
            const int p = Class(order ? row.b : row.a), o = Class(order ? row.a : row.b);
            for (int r = 0; r < 4; ++r)
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(p), Domestic(o, r), -1), want[r])
                    << row.a << "-" << row.b << " r" << r;
        }
    }
    // IF under 73.215 is the 73.207 IF distance for every pair of Table 1.
    for (const auto& row : kCfr207Table1)
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(Class(row.a)), Domestic(Class(row.b), IF), -1), row.ifd)
            << row.a << "-" << row.b;
}

TEST_F(LookupTest, CanadaAndMexicoAgreementTables)
{
    struct Tab {
        const IntlRow* rows;
        std::size_t n;
        double lat;
    };
    const Tab tabs[] = {{kCfrCanada, std::size(kCfrCanada), 45.0}, {kCfrMexico, std::size(kCfrMexico), 30.0}};
    for (const auto& tab : tabs)
        for (std::size_t k = 0; k < tab.n; ++k) {
            const auto& row = tab.rows[k];
            for (int order = 0; order < 2; ++order) {
                const int p = Class(order ? row.b : row.a), o = Class(order ? row.a : row.b);
                for (int r = 0; r < 5; ++r)
                    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, p), Foreign(o, r, tab.lat), 0), row.v[r])
                        << row.a << "-" << row.b << " lat " << tab.lat << " r" << r;
            }
        }
}

TEST_F(LookupTest, BorderTablesUseTheAgreementsClassNotes)
{
    // 73.207(b)(2): US C3 counts as B1, C2 as B, C0 as C (proposed with no
    // international class). Canada A to C co-channel 247; B1 to C1 1st adj 181.
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(C0), Foreign(A, CoChannel, 45.0), 0), 247);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(C3), Foreign(C1, FirstAdj, 45.0), 0), 181);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(C2), Foreign(B, CoChannel, 45.0), 0), 237);
    // A domestic class A is looked up as AA in the Mexico table (AA to AA 115).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Foreign(AA, CoChannel, 30.0), 0), 115);
    // Latitude 37.0 exactly is Mexico, 37.01 Canada (A to A: 100 and 151).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, A), Foreign(A, CoChannel, 37.0), 0), 100);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, A), Foreign(A, CoChannel, 37.01), 0), 151);
    // 73.215 does not reach across the border: under its flag the treaty
    // distance holds (never 0); no international class gives 0.
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, A), Foreign(A, CoChannel, 45.0), -1), 151);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, A), Foreign(A, CoChannel, 37.0), 1), 100);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, A), Foreign(-1, CoChannel, 45.0), 0), 0);
}

TEST_F(LookupTest, LpfmAgainstBorderStations)
{
    // 47 CFR 73.807(g)(1), Canadian classes: co, first, second, third, IF.
    const IntlRow canada[] = {
        {"L1", "A1", {45, 30, 21, 20, 4}},   {"L1", "A", {66, 50, 41, 40, 7}},    {"L1", "B1", {78, 62, 53, 52, 9}},
        {"L1", "B", {92, 76, 68, 66, 12}},   {"L1", "C1", {113, 98, 89, 88, 19}}, {"L1", "C", {124, 108, 99, 98, 28}},
    };
    // 73.807(g)(2), Mexican classes: co, first, second and third, IF.
    const IntlRow mexico[] = {
        {"L1", "A", {43, 32, 25, 25, 5}},    {"L1", "AA", {47, 36, 29, 29, 6}},   {"L1", "B1", {67, 54, 45, 45, 8}},
        {"L1", "B", {91, 76, 66, 66, 11}},   {"L1", "C1", {91, 80, 73, 73, 19}},  {"L1", "C", {110, 100, 92, 92, 27}},
    };
    for (const auto& row : canada)
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Foreign(Class(row.b), r, 46.0), 0), row.v[r])
                << "Canada " << row.b << " r" << r;
    for (const auto& row : mexico)
        for (int r = 0; r < 5; ++r)
            EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Foreign(Class(row.b), r, 31.0), 0), row.v[r])
                << "Mexico " << row.b << " r" << r;
}

TEST_F(LookupTest, MexicanClassAAKeepsItsOwnRowAgainstLowPower)
{
    // A station notified as AA (73.207(b)(3)(ii)) near a Mexican low-power
    // station, which the tables protect as Mexican class A: Table 3 AA to A,
    // 111, 68, 31, 31, 9 -- not the 3 kW A to A distances (100, 61, ...).
    // A domestic class A with no international class takes the same row.
    const int want[5] = {111, 68, 31, 31, 9};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 250, AA), Foreign(D, r, 31.0), 0), want[r]) << r;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Foreign(L1, r, 31.0), 0), want[r]) << r;
    }
}

TEST_F(LookupTest, PuertoRicoAndVirginIslandsForLpfm)
{
    // 47 CFR 73.807(b): co-channel, first-adjacent, second/third-adjacent.
    struct Case {
        const char* cls;
        int co, first, second;
    };
    const Case cases[] = {{"A", 80, 70, 42}, {"B1", 95, 82, 53}, {"B", 138, 123, 92}};
    for (const auto& c : cases)
        for (const char* st : {"PR", "VI"})
            for (std::int16_t flag : {std::int16_t(0), std::int16_t(-1)}) {
                const int o = Class(c.cls);
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, CoChannel, st), flag), c.co);
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, FirstAdj, st), flag), c.first);
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, SecondAdj, st), flag), c.second);
                EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, ThirdAdj, st), flag), c.second);
            }
    // A full-service proposal against the same station uses 73.207 (A to B 178).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Domestic(B, CoChannel, "PR"), 0), 178);
}

TEST_F(LookupTest, LpfmDomestic73807)
{
    // 47 CFR 73.807(a)(1), required co-channel, first- and second-adjacent
    // distances protecting each class from an LPFM (L1) station.
    struct Case {
        const char* cls;
        int co, first, second;
    };
    const Case cases[] = {{"D", 24, 13, 6},     {"A", 67, 56, 29},     {"B1", 87, 74, 46},  {"B", 112, 97, 67},
                          {"C3", 78, 67, 40},   {"C2", 91, 80, 53},    {"C1", 111, 100, 73}, {"C0", 122, 111, 84},
                          {"C", 130, 120, 93},  {"L1", 24, 14, 0}};
    for (const auto& c : cases) {
        const int o = Class(c.cls);
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, CoChannel), 0), c.co) << c.cls;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, FirstAdj), 0), c.first) << c.cls;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(o, SecondAdj), 0), c.second) << c.cls;
    }
}

TEST_F(LookupTest, TvChannel6ReservedBand)
{
    // 47 CFR 73.825(a) LPFM to full-power TV6, (b) to low-power/class A TV6,
    // 73.525(a)(1) NCE-FM affected-station distance, channels 201..220.
    const int lpfmFull[20] = {140, 138, 137, 136, 135, 133, 133, 133, 133, 133,
                              133, 132, 132, 132, 131, 131, 131, 131, 130, 130};
    const int lpfmLow[20] = {98, 97, 95, 94, 93, 91, 91, 91, 91, 91, 91, 90, 90, 90, 90, 89, 89, 89, 89, 89};
    const int nce[20] = {265, 257, 246, 235, 225, 211, 196, 196, 196, 196,
                         196, 195, 193, 187, 180, 177, 174, 166, 159, 154};
    for (int i = 0; i < 20; ++i) {
        const int ch = 201 + i;
        for (const char* full : {"TV", "DD", "DS", "DT"})
            EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1, ch), TVSix(full, 1), 0), lpfmFull[i]) << ch << full;
        for (const char* low : {"TX", "LD", "DC", "CA"}) {
            EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1, ch), TVSix(low, 0), 0), lpfmLow[i]) << ch << low;
            EXPECT_EQ(modMinSep::LookupMinSep(Proposed(B, ch), TVSix(low, 0), 0), nce[i]) << ch << low;
        }
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, ch), TVSix("DT", 0), -1), nce[i]) << ch;
    }
    // Outside the reserved band an LPFM has no TV6 distance.
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L2, 250), TVSix("TX", 0), 0), 0);
}

TEST_F(LookupTest, TvChannel6Commercial73207c)
{
    // 47 CFR 73.207(c): FM class, TV zone I, zones II and III.
    struct Case {
        const char* cls;
        int z1, z23;
    };
    const Case cases[] = {{"A", 17, 22},  {"B1", 19, 23}, {"B", 22, 26}, {"C3", 19, 23},
                          {"C2", 22, 26}, {"C1", 29, 33}, {"C", 36, 41}};
    for (const auto& c : cases) {
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(Class(c.cls), 253), TVSix("DT", 0), 0), c.z1) << c.cls;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(Class(c.cls), 253), TVSix("TX", 1), 0), c.z23) << c.cls;
    }
}

TEST_F(LookupTest, ClassFoldingAndSetting)
{
    // DM is looked up as D (73.207 D to A 92 km co-channel, from the program's table).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(DM), Domestic(A, CoChannel), 0),
              modMinSep::LookupMinSep(Proposed(D), Domestic(A, CoChannel), 0));
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Domestic(DM, CoChannel), 0), 92);
    // C* is C (290 against C) unless gMapCZasC0 is "1", then C0 (281).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(CStar), Domestic(C, CoChannel), 0), 290);
    czAsC0 = true;
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(CStar), Domestic(C, CoChannel), 0), 281);
}

TEST_F(LookupTest, NoRequirementCases)
{
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Domestic(-1, CoChannel), 0), 0);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Domestic(A, NoRelation), 0), 0);
    FMStation_Type am = Domestic(A, CoChannel);
    for (const char* svc : {"AM", "", "FS", "fm"}) {
        am.service = svc;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), am, 0), 0) << svc;
    }
    EXPECT_TRUE(log.empty());
}

TEST_F(LookupTest, IndexOutsideTheTableGivesZeroAndIsLogged)
{
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(-1), Domestic(A, CoChannel), 0), 0);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A), Domestic(A, minsep::TV6), 0), 0);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(25), Domestic(A, CoChannel), 0), 0);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A, 253), TVSix("DT", 2), 0), 0);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(modMinSep::LookupTVMinSep(2, 0), 0);
    EXPECT_EQ(modMinSep::LookupTVMinSep(0, -1), 0);
    EXPECT_EQ(log.size(), 6u);
}

TEST_F(LookupTest, TvSeparationTable)
{
    const int d2d[16] = {250, 50, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const int d2a[16] = {300, 100, 35, 35, 35, 0, 0, 35, 35, 0, 0, 0, 0, 0, 35, 35};
    for (std::int16_t d = 0; d < 16; ++d) {
        EXPECT_EQ(modMinSep::LookupTVMinSep(0, d), d2d[d]) << d;
        EXPECT_EQ(modMinSep::LookupTVMinSep(1, d), d2a[d]) << d;
    }
    EXPECT_EQ(modMinSep::LookupTVMinSep(1, 16), 0);
    EXPECT_EQ(modMinSep::LookupTVMinSep(0, 300), 0);
}

TEST_F(LookupTest, SearchDistancesAndTargetLimits)
{
    EXPECT_EQ(modMinSep::NCESearchDistance(C0, C2, FirstAdj), 240);
    EXPECT_EQ(modMinSep::NCESearchDistance(A, L1, CoChannel), 0);
    for (int p = 0; p < kClassCount; ++p)
        for (int o = 0; o < kClassCount; ++o) EXPECT_EQ(modMinSep::NCESearchDistance(p, o, IF), 0);
    EXPECT_EQ(modMinSep::TranslatorSearchDistance(B), 227);
    EXPECT_EQ(modMinSep::TranslatorSearchDistance(B, 2), 84);
    EXPECT_EQ(modMinSep::TargetLimitCtoC(), 290);  // 73.207(b)(1) C to C
    EXPECT_EQ(modMinSep::TargetLimitAtoC(), 226);  // A to C
}

TEST(LookupUnavailable, ATableThatDidNotLoadIsNeverReadAsZero)
{
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    FMStation_Type p;
    p.station_class_num = A;
    p.station_channel = 250;
    FMStation_Type o;
    o.service = "FM";
    o.station_class_num = A;
    o.chan_adj = CoChannel;
    EXPECT_THROW(modMinSep::LookupMinSep(p, o, 0), modMinSep::MinSepUnavailable);
    EXPECT_THROW(modMinSep::LookupTVMinSep(0, 0), modMinSep::MinSepUnavailable);
    modMinSep::ResetForTests();
}

TEST_F(LookupTest, InstalledEntriesFollowTheRulesLogic)
{
    // Entries no writer sets come from the installed files; those the lookup
    // can reach are never silently 0 where a rule implies a distance.
    // A domestic A1 or AA station is protected as class A (73.207 Table 1: A to C 226).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(C), Domestic(AA, CoChannel), 0), 226);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(A1), Domestic(C, FirstAdj), 0), 165);
    // A booster (DB) at IF counts as class A (74.1204(g)): A to C 29.
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(DB), Domestic(C, IF), 0), 29);
    // TV channel 6 (73.207(c)): classes below A take class A's 17 / 22 km.
    for (int cls : {A3, A1, AA, D, DB}) {
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(cls, 253), TVSix("DT", 0), 0), 17) << cls;
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(cls, 253), TVSix("DT", 1), 0), 22) << cls;
    }
    // LPFM in Puerto Rico against A3/A1/AA: the class A distances of 73.807(b) (80 co-channel).
    for (int cls : {A3, A1, AA})
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(cls, CoChannel, "PR"), 0), 80) << cls;
    // ... and against a translator there: 73.807(c), 39 km co-channel.
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(DX, CoChannel, "VI"), 0), 39);
    // Border stations notified with a US class: C3 as B1, C2 as B, C0 as C
    // (Canada B1 to B1 co-channel 197; Mexico C to C0 -> C to C 290).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(B1, 250, B1), Foreign(C3, CoChannel, 45.0), 0), 197);
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(C, 250, C), Foreign(C0, CoChannel, 30.0), 0), 290);
    // LPFM against a Mexican low-power station: 73.807(g)(2) 27, 17, 9, 9, 3.
    const int low[5] = {27, 17, 9, 9, 3};
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Foreign(D, r, 30.0), 0), low[r]) << r;
    // Under the 73.215 flag an LPFM keeps its 73.807 distances (L1 to B 112).
    EXPECT_EQ(modMinSep::LookupMinSep(Proposed(L1), Domestic(B, CoChannel), -1), 112);
}

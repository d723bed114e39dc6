// TV bands, the protected and interfering contour values of TV service pairs
// (typed in from 47 CFR 73.622(e), 73.623(c)(2), 73.625(a), 74.705, 74.706,
// 74.707, 74.708), the fixed contours of the "Add Contour Type:" dialog and
// the dialog's choices turned into records.
#include "app/contours/TVContourDefn.h"

#include <QMap>

#include <gtest/gtest.h>

using namespace TVService;

// Both edges of the three bands are pinned: channels 2 and 6 give band 0, 7 and 13 band 1, 14 and
// 69 band 2. Channels 1 and 70, zero and a negative number give -1, and that -1 is itself passed
// as a band in two of the pair cases below.
TEST(TVContourDefn, BandsOfChannels)
{
    const std::pair<int, int> cases[] = {{1, -1}, {70, -1}, {0, -1}, {-3, -1}, {2, 0},
                                         {6, 0},  {7, 1},   {13, 1}, {14, 2},  {69, 2}};
    for (auto [chan, band] : cases)
        EXPECT_EQ(GetTVBand(chan), band) << chan;
}

// The position in the table is a contract: a bit number in the stored setting Con_TVContours picks
// the entry of the same index, so 7 (bits 0 to 2) yields 35, 43 and 48 dBu in the dialog test
// below. Reordering the table would change what stored settings mean.
TEST(TVContourDefn, FixedContoursAreTheLaw)
{
    // 73.625(a) principal community 35/43/48 dBu, 73.622(e) noise-limited
    // service 28/36/41 dBu, both F(50,90); 74.792 digital LPTV/Class A
    // 43/48/51 dBu F(50,90); 74.707(a) analog LPTV 62/68/74 dBu F(50,50).
    const float want[12] = {35, 43, 48, 28, 36, 41, 43, 48, 51, 62, 68, 74};
    for (int b = 0; b < 12; ++b) {
        const TVFixedContour& f = TVFixedContours()[static_cast<std::size_t>(b)];
        EXPECT_EQ(f.dBu, want[b]) << b;
        // Entries 0 to 8 are digital on F(50,90), 9 to 11 analog on F(50,50); the depression angle
        // applies to the six full-power entries alone.
        EXPECT_EQ(f.curve, b < 9 ? TVCurve::kF5090 : TVCurve::kF5050) << b;
        EXPECT_EQ(f.useDepAngle, b < 6) << b;
    }
}

// The interfering value is the protected value minus the D/U ratio: 41 - 15 = 26 dBu co-channel,
// 41 + 26 = 67 for N+1, 41 + 28 = 69 for N-1. The analog ratios work the same way: 74 - 45 = 29,
// and 74 - 28 = 46 with an offset carrier.
TEST(TVContourDefn, ProtectedAndInterferingValuesOfServicePairs)
{
    // des is the protected service, und the interfering one. rel is a code as TVRelationOfChannels
    // returns it: 0 co-channel, 1 and 2 for N+1 and N-1, 3 and 4 for N+2 and N-2, 14 for N+15. A
    // prot of 0 means no rule protects the pair.
    struct Case {
        const char* what;
        int des, und, band, mask;
        bool offset;
        int rel;
        float prot;
        int protCurve;
        float intf;
    };
    const Case cases[] = {
        // 73.623(c)(2): DTV into DTV, D/U +15 co-channel, -26 N+1, -28 N-1.
        {"DTV co UHF", kDigitalTV, kDigitalTV, 2, 0, false, 0, 41, 2, 26},
        {"DTV N+1 UHF", kDigitalTV, kDigitalTV, 2, 0, false, 1, 41, 2, 67},
        {"DTV N-1 UHF", kDigitalTV, kDigitalTV, 2, 0, false, 2, 41, 2, 69},
        {"DTV co low VHF", kDigitalTV, kDigitalTV, 0, 0, false, 0, 28, 2, 13},
        {"DTV co high VHF", kDigitalTV, kDigitalTV, 1, 0, false, 0, 36, 2, 21},
        {"DTV N+2 unprotected", kDigitalTV, kDigitalTV, 2, 0, false, 3, 0, 2, 0},
        {"DLPTV from DTV never", kDigitalLPTV, kDigitalTV, 2, 0, false, 0, 0, 2, 0},
        {"ALPTV from DTV never", kAnalogLPTV, kDigitalTV, 2, 0, false, 0, 0, 2, 0},
        {"ALPTV from DLPTV N+4", kAnalogLPTV, kDigitalLPTV, 2, 0, false, 7, 74, 0, 99},
        {"analog Class A relation 15", kAnalogClassA, kDigitalTV, 2, 0, false, 15, 0, 0, 0},
        {"analog Class A relation -1", kAnalogClassA, kDigitalTV, 2, 0, false, -1, 0, 0, 0},
        {"analog pair band -1 N+1", kAnalogLPTV, kAnalogLPTV, -1, 0, false, 1, 74, 0, 62},
        {"analog pair band -1 N+15", kAnalogLPTV, kAnalogLPTV, -1, 0, false, 14, 0, 0, 0},
        {"analog pair UHF N+15", kAnalogLPTV, kAnalogLPTV, 2, 0, false, 14, 74, 0, 68},
        {"DLPTV from Class A mask 2", kDigitalLPTV, kDigitalClassA, 2, 2, false, 1, 0, 2, 0},
        {"DLPTV from Class A stringent", kDigitalLPTV, kDigitalClassA, 2, 0, false, 1, 51, 2, 63},
        {"analog Class A from DLPTV N-1 hi VHF", kAnalogClassA, kDigitalLPTV, 1, 0, false, 2, 68, 0, 68},
        {"analog Class A from DLPTV N-1 simple", kAnalogClassA, kDigitalLPTV, 1, 1, false, 2, 68, 0, 58},
        // 74.707(a), 74.705(c): analog co-channel 45 dB, 28 dB with an offset carrier.
        {"analog co offset carrier", kAnalogLPTV, kAnalogClassA, 2, 0, true, 0, 74, 0, 46},
        {"analog co no offset", kAnalogLPTV, kAnalogClassA, 2, 0, false, 0, 74, 0, 29},
        {"DTV from analog co", kDigitalTV, kAnalogLPTV, 2, 0, false, 0, 41, 2, 39},
        {"Class A from DTV N-2", kDigitalClassA, kDigitalTV, 2, 0, false, 4, 0, 2, 0},
        {"no-rule service", -1, kDigitalTV, 2, 0, false, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        const TVContourDefn d = GetTVContourDefn(c.des, c.und, c.band, c.mask, c.offset, c.rel);
        EXPECT_EQ(d.ProtdBu, c.prot) << c.what;
        // The curve is checked on pairs without a rule too: it stays 2 for a digital or unknown
        // desired service and 0 for an analog one, so Valid() tells whether a rule exists and the
        // curve does not.
        EXPECT_EQ(d.ProtCurve, c.protCurve) << c.what;
        EXPECT_EQ(d.IntdBu, c.intf) << c.what;
        EXPECT_EQ(d.IntCurve, 1) << c.what;
        EXPECT_EQ(d.Valid(), c.prot != 0) << c.what;
    }
}

// The difference is the second channel minus the first. The codes are not symmetric: +15 is
// relation 14, while -15 has none and gives -1, as a difference of 5 does.
TEST(TVContourDefn, RelationsOfChannelPairs)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {-1, 2}, {2, 3}, {-2, 4}, {7, 9},
                                         {15, 14}, {5, -1}, {-15, -1}};
    for (auto [diff, rel] : cases)
        EXPECT_EQ(TVRelationOfChannels(30, 30 + diff), rel) << diff;
}

// A pair without a ratio comes back as an empty optional here, where GetTVContourDefn returns zero
// levels.
TEST(TVContourDefn, InterferingContoursOfTheDialog)
{
    struct Case {
        int band, prot, intf;
        bool stringent;
        int rel;
        std::optional<float> want;
    };
    const Case cases[] = {
        {2, 0, 0, false, 0, 26},           // 41 - 15
        {2, 2, 0, false, 2, 102},          // 74 + 28
        {2, 1, 1, true, 1, 63},            // 51 + 12
        {0, 2, 1, false, 1, 52},           // 62 - 10
        {2, 2, 2, false, 0, std::nullopt}, // analog into analog co-channel: no ratio
        {2, 0, 0, false, 1, std::nullopt}, // first adjacent from full-power digital
        {2, 0, 2, false, 1, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTVIntContour(c.band, c.prot, c.intf, c.stringent, c.rel), c.want)
            << c.band << c.prot << c.intf << c.rel;
}

// The choices are stored as bit masks. In Con_DTVUserDefined user contour k has bit 2k, so 21 = 1
// + 4 + 16 switches on all three and 4 the second, whose level is in Con_tbxUserdBu1. The last
// Con_TVInterConts case asks for two relations: bit 9 has no ratio and is reported by its label,
// bit 11 gives 74 + 28 = 102 dBu.
TEST(TVContourDefn, ChoicesBecomePartlyFilledRecords)
{
    struct Want {
        float dBu;
        std::int16_t curve;
        bool dep;
        std::int32_t color;
    };
    struct Case {
        const char* what;
        QMap<QString, QString> stored;
        std::vector<Want> want;
        QStringList leftOut;
    };
    const Case cases[] = {
        {"nothing stored", {}, {}, {}},
        {"three community contours",
         {{"Con_TVContours", "7"}},
         {{35, 2, true, TVRgb(0, 130, 0)}, {43, 2, true, TVRgb(0, 130, 0)}, {48, 2, true, TVRgb(0, 130, 0)}},
         {}},
        {"user contour 2 on F(50,50)",
         {{"Con_DTVUserDefined", "4"}, {"Con_tbxUserdBu1", "70"}, {"Con_TVoptCurve", "16"}},
         {{70, 0, false, TVRgb(128, 0, 255)}},
         {}},
        {"default curves of the user contours",
         {{"Con_DTVUserDefined", "21"}, {"Con_tbxUserdBu0", "50"}, {"Con_tbxUserdBu1", "60"}, {"Con_tbxUserdBu2", "65"}},
         {{50, 0, false, TVRgb(128, 0, 255)}, {60, 2, false, TVRgb(128, 0, 255)}, {65, 1, false, TVRgb(128, 0, 255)}},
         {}},
        {"stringent first adjacent DLP into DLP, UHF",
         {{"Con_TVInterConts", QString::number(4 + 16 + 128 + (1 << 10) + (1 << 21))}},
         {{63, 1, false, TVRgb(255, 128, 0)}},
         {}},
        {"analog co-channel into analog is left out",
         {{"Con_TVInterConts", QString::number(4 + 32 + 256 + (1 << 9) + (1 << 11))}},
         {{102, 1, false, TVRgb(255, 128, 0)}},
         {"Co Channel:"}},
    };
    for (const Case& c : cases) {
        QStringList leftOut;
        // The lookup hands back the caller's default for a key that is not stored, so the first
        // case runs on defaults alone and must choose nothing.
        const auto got = TVChosenContours(
            [&](const QString& k, const QString& d) { return c.stored.value(k, d); }, &leftOut);
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].dBu, c.want[i].dBu) << c.what << i;
            EXPECT_EQ(got[i].Curve, c.want[i].curve) << c.what << i;
            EXPECT_EQ(got[i].UseDepAngle, c.want[i].dep) << c.what << i;
            EXPECT_EQ(got[i].Color, c.want[i].color) << c.what << i;
            EXPECT_FALSE(got[i].ElevPatUsed);
            // The ID is still empty at this stage; records carry a station's name once a request
            // has built them, as the engine tests check.
            EXPECT_TRUE(got[i].ID.isEmpty());
        }
        EXPECT_EQ(leftOut, c.leftOut) << c.what;
    }
}

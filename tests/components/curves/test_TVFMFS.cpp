// The curve routine: argument checks and their flags, free space near the transmitter, the
// table values at every grid node, HAAT limits, the distance limits, and the distance search
// (free space, window shifts, the fall-back from F(50,10) to F(50,50), the far limits).
#include "components/curves/TVFMFS.h"

#include "components/curves/modData.h"
#include "platform/akima/itplbv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>

using namespace qvxFCCCurves02;

namespace {

struct Result {
    TvfmfsOutcome outcome;
    double dBu;
    float km;
    std::string flag;
};

Result Field(float kw, float haat, int channel, float km, int curve)
{
    Result r{TvfmfsOutcome::Done, -1.0, km, "unset"};
    r.outcome = TVFMFS_METRIC(kw, haat, static_cast<std::int16_t>(channel), r.dBu, r.km, kModeField,
                              static_cast<std::int16_t>(curve), r.flag);
    return r;
}

Result Distance(float kw, float haat, int channel, double dBu, int curve, float kmIn = 0.0f)
{
    Result r{TvfmfsOutcome::Done, dBu, kmIn, "unset"};
    r.outcome = TVFMFS_METRIC(kw, haat, static_cast<std::int16_t>(channel), r.dBu, r.km, kModeDistance,
                              static_cast<std::int16_t>(curve), r.flag);
    return r;
}

} // namespace

TEST(TVFMFS, Log10)
{
    EXPECT_DOUBLE_EQ(LOG10(100.0), 2.0);
    EXPECT_EQ(LOG10(0.0), -999.0);
    EXPECT_EQ(LOG10(-5.0), -999.0);
}

TEST(TVFMFS, RefusedArgumentsLeaveTheOutputsUntouched)
{
    struct Case {
        float kw;
        int channel;
        int mode;
        int curve;
        float km;
        const char* flag;
    };
    const Case cases[] = {
        {0.0f, 4, 1, 0, 10.0f, "A6"},   {-1.0f, 4, 2, 0, 10.0f, "A6"}, {0.0f, 1, 1, 9, 10.0f, "A6"},
        {1.0f, 1, 1, 0, 10.0f, "A3"},   {1.0f, 84, 1, 0, 10.0f, "A3"}, {1.0f, 199, 2, 0, 10.0f, "A3"},
        {1.0f, 301, 1, 0, 10.0f, "A3"}, {1.0f, 4, 1, -1, 10.0f, "A4"}, {1.0f, 4, 2, 2, 10.0f, "A4"},
        {1.0f, 4, 0, 0, 10.0f, "A5"},   {1.0f, 4, 3, 0, 10.0f, "A5"},  {1.0f, 4, 1, 0, 0.0f, "A9"},
        {1.0f, 4, 1, 0, -3.0f, "A9"},
        {std::numeric_limits<float>::quiet_NaN(), 4, 1, 0, 10.0f, "A6"},
    };
    for (const Case& c : cases) {
        double dBu = 12.5;
        float km = c.km;
        std::string flag;
        TVFMFS_METRIC(c.kw, 100.0f, static_cast<std::int16_t>(c.channel), dBu, km,
                      static_cast<std::int16_t>(c.mode), static_cast<std::int16_t>(c.curve), flag);
        EXPECT_EQ(flag, c.flag) << c.kw << " ch" << c.channel << " mode" << c.mode << " curve" << c.curve;
        EXPECT_EQ(dBu, 12.5);
        EXPECT_EQ(km, c.km);
    }
    for (int ch : {2, 83, 200, 300}) EXPECT_EQ(Field(1.0f, 100.0f, ch, 20.0f, 0).flag, "  ") << ch;
}

TEST(TVFMFS, FreeSpaceNearTheTransmitter)
{
    // E = 106.92 dBu at 1 km for 1 kW, falling 20 dB per decade of distance.
    Result r = Field(1.0f, 30.48f, 4, 1.0f, 0);
    EXPECT_NEAR(r.dBu, 106.92, 1e-9);
    EXPECT_EQ(r.flag, "A1");
    r = Field(100.0f, 30.48f, 4, 0.5f, 0);
    EXPECT_NEAR(r.dBu, 106.92 + 20.0 + 20.0 * std::log10(2.0), 1e-5);
    EXPECT_NEAR(r.dBu, 132.94, 0.005);
    // At one mile the table takes over (92.0 dBu for 100 ft on low VHF), just below it free
    // space still holds: a step of several dB for a low antenna.
    r = Field(1.0f, 30.48f, 4, 1.609344f, 0);
    EXPECT_EQ(r.flag, "  ");
    EXPECT_NEAR(r.dBu, 92.0, 1e-5);
    r = Field(1.0f, 30.48f, 4, 1.6f, 0);
    EXPECT_EQ(r.flag, "A1");
    EXPECT_NEAR(r.dBu, 106.92 - 20.0 * std::log10(1.6), 1e-5);
}

TEST(TVFMFS, FieldAtEveryTableNodeIsTheTableValue)
{
    // 1 kW (0 dBk) at each node of the six tables gives the tabulated value; every 10 dB of
    // ERP adds 10 dB.
    struct Band {
        int channel;
        modData::Band band;
    };
    const Band bands[] = {{4, modData::Band::LowVhf}, {10, modData::Band::HighVhf}, {30, modData::Band::Uhf}};
    int nodes = 0;
    for (const Band& b : bands) {
        for (int curve = 0; curve < 2; ++curve) {
            const auto D = curve ? std::span<const float>(modData::D5010) : std::span<const float>(modData::D5050);
            const auto H = curve ? std::span<const float>(modData::H5010) : std::span<const float>(modData::H5050);
            const auto t = modData::CurveTable(b.band, curve);
            for (std::size_t j = 0; j < H.size(); ++j)
                for (std::size_t i = 0; i < D.size(); ++i, ++nodes) {
                    const float want = t[i + D.size() * j];
                    const Result r = Field(1.0f, H[j], b.channel, D[i], curve);
                    EXPECT_EQ(r.dBu, static_cast<double>(want)) << b.channel << " curve " << curve << " node " << i << "," << j;
                    EXPECT_EQ(r.flag, (curve == 0 && D[i] > 300.0f) ? "A2" : "  ");
                }
        }
    }
    EXPECT_EQ(nodes, 2145);
    EXPECT_NEAR(Field(10.0f, 30.48f, 4, 16.09344f, 0).dBu, 62.0, 1e-5);
    EXPECT_NEAR(Field(1.0f, 30.48f, 4, 16.09344f, 1).dBu, 52.2, 1e-5);
}

TEST(TVFMFS, F5010NearerThan15KmIsReadOnTheF5050Table)
{
    EXPECT_EQ(Field(1.0f, 100.0f, 4, 14.9f, 1).dBu, Field(1.0f, 100.0f, 4, 14.9f, 0).dBu);
    EXPECT_NE(Field(1.0f, 100.0f, 4, 15.0f, 1).dBu, Field(1.0f, 100.0f, 4, 15.0f, 0).dBu);
}

TEST(TVFMFS, HeightLimitsAndDistanceLimits)
{
    Result low = Field(1.0f, 20.0f, 4, 30.0f, 0);
    EXPECT_EQ(low.flag, "A7");
    EXPECT_EQ(low.dBu, Field(1.0f, 30.0f, 4, 30.0f, 0).dBu);
    EXPECT_EQ(Field(1.0f, 30.0f, 4, 30.0f, 0).flag, "  ");
    Result high = Field(1.0f, 2000.0f, 4, 30.0f, 0);
    EXPECT_EQ(high.flag, "A8");
    EXPECT_EQ(high.dBu, Field(1.0f, 1600.0f, 4, 30.0f, 0).dBu);
    EXPECT_EQ(Field(1.0f, 1600.0f, 4, 30.0f, 0).flag, "  ");
    // A later condition replaces the height flag.
    EXPECT_EQ(Field(1.0f, 20.0f, 4, 1.0f, 0).flag, "A1");
    EXPECT_EQ(Field(1.0f, 2000.0f, 4, 310.0f, 0).flag, "A2");
    // Beyond 300 km on F(50,50) the field is still given, flagged; F(50,10) reaches 500 km.
    const Result far = Field(1.0f, 100.0f, 4, 310.0f, 0);
    EXPECT_EQ(far.flag, "A2");
    EXPECT_TRUE(std::isfinite(far.dBu));
    EXPECT_LT(far.dBu, Field(1.0f, 100.0f, 4, 300.0f, 0).dBu);
    EXPECT_EQ(Field(1.0f, 100.0f, 4, 490.0f, 1).flag, "  ");
    EXPECT_EQ(Field(1.0f, 100.0f, 4, 501.0f, 1).flag, "A2");
}

TEST(TVFMFS, DistanceSearch)
{
    // Above the F(50,50) value at 1.5 km: the free-space distance.
    Result r = Distance(1.0f, 30.48f, 4, 106.92, 0);
    EXPECT_EQ(r.flag, "A1");
    EXPECT_NEAR(r.km, 1.0, 1e-4);
    // F(50,10) reached before 15 km: searched again on F(50,50) from 1.5 km.
    const Result f10 = Distance(1.0f, 100.0f, 4, 65.0, 1);
    const Result f50 = Distance(1.0f, 100.0f, 4, 65.0, 0);
    EXPECT_EQ(f10.km, f50.km);
    EXPECT_GT(f10.km, 1.5f);
    EXPECT_LT(f10.km, 15.0f);
    // A node field comes back at its node distance (the node is a 1 km sample here:
    // 1 kW, 30.48 m, 52.0 dBu at 16.09 km) to within the sampling's linear error.
    r = Distance(1.0f, 30.48f, 4, 52.0, 0);
    EXPECT_EQ(r.flag, "  ");
    EXPECT_NEAR(r.km, 16.09344, 0.05);
    // A distance on entry does not matter in mode 2, even 0 or negative.
    EXPECT_EQ(Distance(1.0f, 30.48f, 4, 52.0, 0, -5.0f).km, r.km);
    // Too weak to be reached within the windows: 0 km with "A2".
    r = Distance(1.0f, 100.0f, 4, -80.0, 0);
    EXPECT_EQ(r.flag, "A2");
    EXPECT_EQ(r.km, 0.0f);
    r = Distance(1.0f, 100.0f, 4, -80.0, 1);
    EXPECT_EQ(r.flag, "A2");
    EXPECT_EQ(r.km, 0.0f);
    // Reached between the limit and the end of the last window: that distance with "A2".
    const double at350 = Field(1.0f, 100.0f, 4, 350.0f, 0).dBu;
    r = Distance(1.0f, 100.0f, 4, at350, 0);
    EXPECT_EQ(r.flag, "A2");
    EXPECT_NEAR(r.km, 350.0, 0.05);
    const double at550 = Field(1.0f, 100.0f, 4, 550.0f, 1).dBu;
    r = Distance(1.0f, 100.0f, 4, at550, 1);
    EXPECT_EQ(r.flag, "A2");
    EXPECT_NEAR(r.km, 550.0, 0.05);
}

TEST(TVFMFS, FieldEqualToTheLastSampleOfAWindowIsFound)
{
    // The field of the first F(50,50) window's last sample (201.5 km) has no sample strictly
    // below it in that window: the answer is that sample's distance, not a failure.
    const double last = Field(1.0f, 100.0f, 4, 201.5f, 0).dBu;
    const Result r = Distance(1.0f, 100.0f, 4, last, 0);
    EXPECT_EQ(r.outcome, TvfmfsOutcome::Done);
    EXPECT_EQ(r.flag, "  ");
    EXPECT_EQ(r.km, 201.5f);
}

TEST(TVFMFS, FieldThatIsNotANumberFindsNoCrossing)
{
    const Result r = Distance(1.0f, 100.0f, 4, std::numeric_limits<double>::quiet_NaN(), 0, 7.0f);
    EXPECT_EQ(r.outcome, TvfmfsOutcome::NoCrossing);
    EXPECT_EQ(r.km, 7.0f);
}

TEST(TVFMFS, FieldIsAkimaInterpolationOfTheBandsTable)
{
    // Mode 1 is itplbv over the band's table and axes plus the ERP in dBk, between nodes and
    // outside the grid (heights 30-30.48 m and 1524-1600 m, distances past the last node).
    struct Case {
        int channel;
        modData::Band band;
        int curve;
        float km;
        float haat;
    };
    const Case cases[] = {
        {4, modData::Band::LowVhf, 0, 37.3f, 212.0f},   {4, modData::Band::LowVhf, 1, 250.0f, 31.0f},
        {11, modData::Band::HighVhf, 0, 2.2f, 1580.0f}, {11, modData::Band::HighVhf, 1, 490.0f, 700.0f},
        {40, modData::Band::Uhf, 0, 299.0f, 30.1f},     {40, modData::Band::Uhf, 1, 15.5f, 1000.0f},
    };
    for (const Case& c : cases) {
        const auto D = c.curve ? std::span<const float>(modData::D5010) : std::span<const float>(modData::D5050);
        const auto H = c.curve ? std::span<const float>(modData::H5010) : std::span<const float>(modData::H5050);
        float w = 0.0f;
        itplbv(static_cast<int>(D.size()), static_cast<int>(H.size()), D.data(), H.data(),
               modData::CurveTable(c.band, c.curve).data(), 1, &c.km, &c.haat, &w);
        EXPECT_EQ(Field(1.0f, c.haat, c.channel, c.km, c.curve).dBu, static_cast<double>(w)) << c.channel << " " << c.km;
        EXPECT_NEAR(Field(20.0f, c.haat, c.channel, c.km, c.curve).dBu, w + 10.0 * std::log10(20.0), 1e-9);
    }
}

namespace {

// The distance search as it sampled every point of each 201-point window (1 km apart),
// kept here as the reference for the bracketing search: the first pair of neighbouring
// samples around the field, linear between them; 0 km past the last window, NaN for free
// space (checked apart). Heights are taken inside 30-1600 m.
float ScanDistance(float kw, float haat, int channel, double dBu, int curve)
{
    const modData::Band band = *modData::BandOfChannel(channel);
    const double P = 10.0 * LOG10(kw);
    const float target = static_cast<float>(dBu);
    for (int c = curve;; c = 0) {
        const AkimaGrid g(c ? std::span<const float>(modData::D5010) : std::span<const float>(modData::D5050),
                          c ? std::span<const float>(modData::H5010) : std::span<const float>(modData::H5050),
                          modData::CurveTable(band, c));
        const float start = c == 0 ? 1.5f : 15.0f;
        const double limit = c == 0 ? 300.0 : 500.0;
        float D[201], F[201];
        for (int i = 0; i < 201; ++i) D[i] = start + static_cast<float>(i);
        for (;;) {
            for (int i = 0; i < 201; ++i)
                F[i] = static_cast<float>(static_cast<double>(static_cast<float>(g.Value(D[i], haat))) + P);
            if (target > F[0]) {
                if (c == 1) break;
                return std::numeric_limits<float>::quiet_NaN();
            }
            if (target < F[200]) {
                for (float& d : D) d += 100.0f;
                if (D[0] < limit) continue;
                return 0.0f;
            }
            for (int i = 1; i < 201; ++i)
                if (F[i - 1] >= target && target > F[i])
                    return static_cast<float>(D[i - 1] + (dBu - F[i - 1]) * (D[i] - D[i - 1]) /
                                                             static_cast<double>(F[i] - F[i - 1]));
            for (int i = 0; i < 201; ++i)
                if (F[i] == target) return D[i];
            return -1.0f;
        }
    }
}

} // namespace

TEST(TVFMFS, BracketingSearchAgreesWithTheFullScan)
{
    // Every band and both curves over the range of powers, heights and levels the studies
    // ask for; near fields fall to free space or inside the first kilometre, far ones past
    // the curves.
    const float powers[] = {0.01f, 0.1f, 1.0f, 6.0f, 25.0f, 50.0f, 100.0f, 1000.0f};
    const float heights[] = {30.0f, 45.0f, 100.0f, 150.0f, 299.0f, 450.0f, 700.0f, 1200.0f, 1600.0f};
    const double levels[] = {-20.0, 28.0, 34.0, 40.0, 47.0, 54.0, 60.0, 64.0, 70.0, 80.0, 94.0, 100.0, 110.0};
    const int channels[] = {250, 8, 30};
    int compared = 0, freeSpace = 0, beyond = 0;
    for (int channel : channels)
        for (int curve = 0; curve <= 1; ++curve)
            for (float kw : powers)
                for (float haat : heights)
                    for (double level : levels) {
                        const float want = ScanDistance(kw, haat, channel, level, curve);
                        const Result got = Distance(kw, haat, channel, level, curve);
                        ASSERT_EQ(got.outcome, TvfmfsOutcome::Done);
                        if (std::isnan(want)) {
                            EXPECT_EQ(got.flag, "A1");
                            ++freeSpace;
                            continue;
                        }
                        if (want == 0.0f) ++beyond;
                        EXPECT_NEAR(got.km, want, 0.001)
                            << channel << " curve " << curve << " " << kw << " kW " << haat << " m " << level;
                        ++compared;
                    }
    // The table reaches every branch.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(freeSpace, 0);
    EXPECT_GT(beyond, 0);
}

/*
 * Sorts channels into curve bands, hands out the curve table for a band, and expands the protected
 * ratios into a full grid. TVFMFS_METRIC first turns the channel into a Band, and the Band with a
 * curve number then selects the constant array that the interpolation surfaces are built from. The
 * ratio side is separate: RatioColumn gives the column, and the row is the channel 6 field in
 * whole dBu less 40. The tables do not change once built, so callers get views and references
 * rather than copies.
 */
#include "components/curves/modData.h"

namespace qvxFCCCurves02::modData {

// An empty result is the only sign of a channel outside both ranges; TVFMFS_METRIC turns it into
// flag "A3" before it looks up a surface.
std::optional<Band> BandOfChannel(int channel)
{
    // FM has to be tested first, because the TV test below refuses whatever lies outside 2-83 and
    // would turn channel 201 away.
    if (kFMChannels.Holds(channel)) return Band::LowVhf;
    if (!kTVChannels.Holds(channel)) return std::nullopt;
    // The channel is at least 2 from here on, so upper bounds alone separate the bands: 6 is still
    // LowVhf, 7 to 13 HighVhf, and 14 upwards Uhf.
    if (channel <= 6) return Band::LowVhf;
    if (channel <= 13) return Band::HighVhf;
    return Band::Uhf;
}

// A curve number other than 1 silently gets the F(50,50) table, so the number must be checked
// beforehand, as TVFMFS_METRIC does with flag "A4". The span has 25 * 13 = 325 values for F(50,50)
// and 30 * 13 = 390 for F(50,10); the caller must pair it with the axes of the same curve, or the
// grid is read with the wrong stride.
std::span<const float> CurveTable(Band band, int curve)
{
    const bool f5010 = curve == 1;
    switch (band) {
    // The two arrays differ in length and so in type; converting each to a span gives the
    // conditional expression one common type.
    case Band::LowVhf: return f5010 ? std::span<const float>(LV5010) : std::span<const float>(LV5050);
    case Band::HighVhf: return f5010 ? std::span<const float>(HV5010) : std::span<const float>(HV5050);
    // Uhf leaves the switch for the return below it, which also gives the function a result on
    // every path.
    case Band::Uhf: break;
    }
    return f5010 ? std::span<const float>(U5010) : std::span<const float>(U5050);
}

// Maps 20 channels onto 16 columns: 201 to 206 give 0 to 5, 207 to 211 all give 6, and 212 to 220
// give 7 to 15. The result must be checked for -1 before it is used as an index.
int RatioColumn(int fmChannel)
{
    if (fmChannel >= 201 && fmChannel <= 206) return fmChannel - 201;
    if (fmChannel >= 207 && fmChannel <= 211) return 6;
    // The offset is 205 rather than 201 because the five channels sharing column 6 take up four
    // fewer columns: 212 - 205 = 7.
    if (fmChannel >= 212 && fmChannel <= 220) return fmChannel - 205;
    return -1;
}

namespace {

// U/D ratios in dB by TV channel 6 field (rows, dBu) and NCE-FM channel (columns 201, 202,
// 203, 204, 205, 206, 207-211, 212 ... 220), read from the FCC's charts of 47 CFR 73.599
// Figures 1 and 2 as 47 CFR 73.525(e)(1)(ii) uses them. The charts are flat from 40 to
// 47 dBu, so those eight rows share the first line below.
constexpr float kFlatRow[kRatioCols] = {1, 3.9f, 6.5f, 9.3f, 12, 16.5f, 20.4f, 21.8f,
                                        22.5f, 24.7f, 27, 28, 29, 32.5f, 36, 39};
constexpr int kFlatRows = 8; // 40 .. 47 dBu
// Holds 51 - 8 = 43 rows, the first for 48 dBu. Order matters, since a row's field follows from
// its position alone. A row left out at the end would still compile and be filled with 0 dB
// ratios.
constexpr float kRows[kRatioRows - kFlatRows][kRatioCols] = {
    {0.7f, 3.4f, 6, 8.8f, 11.6f, 15.2f, 18.7f, 20.5f, 21.2f, 22.8f, 25.2f, 26.2f, 27.7f, 31, 34.6f, 37.4f},        // 48
    {0.3f, 3, 5.6f, 8.3f, 11.1f, 14.1f, 17.2f, 19, 20.1f, 21.5f, 23.5f, 24.6f, 26.5f, 29.8f, 33.5f, 36.2f},         // 49
    {0, 2.6f, 5.2f, 7.9f, 10.6f, 13, 16, 17.7f, 19, 20.1f, 21.8f, 23.2f, 25, 28.4f, 32.2f, 35},                     // 50
    {-0.3f, 2.2f, 4.7f, 7.5f, 10.2f, 12.1f, 15, 16.6f, 17.8f, 18.7f, 20.3f, 21.7f, 23.7f, 27, 31.1f, 33.8f},        // 51
    {-0.6f, 1.8f, 4.3f, 7.1f, 9.7f, 11.2f, 14, 15.4f, 16.6f, 17.5f, 18.8f, 20.3f, 22.5f, 25.8f, 29.9f, 32.5f},      // 52
    {-0.9f, 1.5f, 3.9f, 6.5f, 9.3f, 10.4f, 13, 14.5f, 15.5f, 16.2f, 17.6f, 19.1f, 21.3f, 24.7f, 28.7f, 31.3f},      // 53
    {-1.2f, 1.1f, 3.5f, 6.1f, 8.8f, 9.6f, 12, 13.3f, 14.5f, 15.1f, 16.4f, 17.8f, 20.2f, 23.5f, 27.5f, 30},          // 54
    {-1.5f, 0.8f, 3.1f, 5.7f, 8.4f, 8.9f, 11, 12.4f, 13.6f, 14, 15.2f, 16.5f, 19, 22.3f, 26.4f, 28.9f},             // 55
    {-1.9f, 0.4f, 2.7f, 5.3f, 8, 8.2f, 10.1f, 11.6f, 12.7f, 12.9f, 14.1f, 15.4f, 17.9f, 21.2f, 25.5f, 27.8f},       // 56
    {-2.1f, 0.1f, 2.3f, 4.9f, 7.5f, 7.6f, 9.3f, 10.5f, 11.7f, 12, 13, 14.5f, 16.8f, 20.1f, 24.4f, 26.7f},           // 57
    {-2.4f, -0.2f, 1.9f, 4.6f, 7.1f, 7.1f, 8.5f, 9.6f, 10.8f, 11.1f, 12, 13.3f, 15.9f, 19.1f, 23.4f, 25.6f},        // 58
    {-2.7f, -0.6f, 1.6f, 4.1f, 6.6f, 6.5f, 7.6f, 8.8f, 9.9f, 10.2f, 11.1f, 12.6f, 14.8f, 18.2f, 22.4f, 24.6f},      // 59
    {-2.9f, -0.9f, 1.2f, 3.6f, 6.3f, 6, 6.9f, 8.2f, 9.1f, 9.5f, 10.3f, 11.7f, 14, 17.4f, 21.5f, 23.6f},             // 60
    {-3.2f, -1.2f, 0.9f, 3.3f, 5.9f, 5.5f, 6.1f, 7.3f, 8.4f, 8.7f, 9.4f, 10.9f, 13.2f, 16.6f, 20.6f, 22.6f},        // 61
    {-3.5f, -1.5f, 0.5f, 2.9f, 5.4f, 4.9f, 5.5f, 6.7f, 7.7f, 8.1f, 8.8f, 10.3f, 12.2f, 15.7f, 19.7f, 21.7f},        // 62
    {-3.6f, -1.7f, 0.2f, 2.6f, 5.1f, 4.4f, 4.9f, 6.1f, 7.1f, 7.5f, 8.1f, 9.4f, 11.4f, 14.8f, 18.7f, 20.7f},         // 63
    {-3.9f, -2, -0.1f, 2.2f, 4.6f, 4, 4.4f, 5.5f, 6.5f, 6.9f, 7.4f, 8.8f, 10.8f, 14.2f, 18, 19.8f},                 // 64
    {-4.1f, -2.3f, -0.4f, 1.9f, 4.2f, 3.6f, 3.8f, 5, 6, 6.3f, 6.9f, 8.3f, 10.2f, 13.5f, 17.2f, 18.9f},              // 65
    {-4.3f, -2.5f, -0.6f, 1.6f, 3.9f, 3.2f, 3.3f, 4.5f, 5.5f, 5.9f, 6.4f, 7.8f, 9.6f, 12.8f, 16.7f, 18.2f},         // 66
    {-4.5f, -2.7f, -0.9f, 1.4f, 3.6f, 2.9f, 2.9f, 4.1f, 5.1f, 5.5f, 6.1f, 7.4f, 9.1f, 12.4f, 16.2f, 17.7f},         // 67
    {-4.6f, -2.9f, -1.1f, 1.1f, 3.3f, 2.5f, 2.5f, 3.7f, 4.6f, 5.2f, 5.7f, 7.1f, 8.6f, 12, 15.6f, 17.2f},            // 68
    {-4.7f, -3.1f, -1.3f, 0.8f, 3, 2.2f, 2.2f, 3.4f, 4.4f, 4.9f, 5.4f, 6.7f, 8.3f, 11.7f, 15.2f, 16.8f},            // 69
    {-4.9f, -3.2f, -1.5f, 0.6f, 2.8f, 2, 2, 3.1f, 4.1f, 4.6f, 5.2f, 6.5f, 7.9f, 11.4f, 14.8f, 16.5f},               // 70
    {-5, -3.4f, -1.6f, 0.4f, 2.5f, 1.6f, 1.6f, 2.7f, 3.8f, 4.4f, 4.9f, 6.4f, 7.7f, 11.2f, 14.6f, 16.2f},            // 71
    {-5.1f, -3.5f, -1.7f, 0.2f, 2.3f, 1.4f, 1.4f, 2.5f, 3.6f, 4.2f, 4.8f, 6.2f, 7.6f, 11, 14.4f, 16},               // 72
    {-5.2f, -3.6f, -2, 0, 2.1f, 1.2f, 1.2f, 2.4f, 3.4f, 4.1f, 4.6f, 6, 7.4f, 10.8f, 14.2f, 15.8f},                  // 73
    {-5.3f, -3.7f, -2.1f, -0.2f, 1.8f, 0.9f, 0.9f, 2.1f, 3.2f, 3.9f, 4.4f, 5.8f, 7.2f, 10.6f, 14, 15.6f},           // 74
    {-5.4f, -3.8f, -2.2f, -0.4f, 1.6f, 0.7f, 0.7f, 1.9f, 3, 3.7f, 4.3f, 5.6f, 7, 10.5f, 13.8f, 15.5f},              // 75
    {-5.4f, -3.9f, -2.4f, -0.5f, 1.5f, 0.5f, 0.5f, 1.7f, 2.8f, 3.5f, 4.1f, 5.5f, 6.9f, 10.3f, 13.7f, 15.4f},        // 76
    {-5.5f, -4, -2.5f, -0.7f, 1.3f, 0.3f, 0.3f, 1.5f, 2.6f, 3.4f, 3.9f, 5.3f, 6.7f, 10.2f, 13.5f, 15.2f},           // 77
    {-5.6f, -4.1f, -2.7f, -0.9f, 1, 0.1f, 0.1f, 1.3f, 2.4f, 3.2f, 3.7f, 5.2f, 6.5f, 10, 13.4f, 15},                 // 78
    {-5.7f, -4.2f, -2.8f, -1, 0.8f, -0.1f, -0.1f, 1.1f, 2.2f, 3, 3.6f, 5, 6.4f, 9.8f, 13.3f, 14.8f},                // 79
    {-5.8f, -4.3f, -2.9f, -1.2f, 0.6f, -0.3f, -0.3f, 1, 2, 2.8f, 3.4f, 4.8f, 6.2f, 9.7f, 13.1f, 14.7f},             // 80
    {-5.9f, -4.4f, -3, -1.4f, 0.4f, -0.5f, -0.5f, 0.8f, 1.8f, 2.7f, 3.3f, 4.7f, 6.1f, 9.5f, 13, 14.6f},             // 81
    {-5.9f, -4.5f, -3.1f, -1.5f, 0.2f, -0.6f, -0.6f, 0.6f, 1.6f, 2.5f, 3.2f, 4.5f, 5.9f, 9.4f, 12.8f, 14.5f},       // 82
    {-6, -4.6f, -3.3f, -1.7f, 0, -0.8f, -0.8f, 0.4f, 1.4f, 2.4f, 3, 4.4f, 5.8f, 9.3f, 12.7f, 14.4f},                // 83
    {-6.1f, -4.7f, -3.4f, -1.9f, -0.2f, -1, -1, 0.2f, 1.3f, 2.2f, 2.8f, 4.3f, 5.6f, 9.2f, 12.5f, 14.3f},            // 84
    {-6.1f, -4.7f, -3.5f, -2, -0.4f, -1.1f, -1.1f, 0, 1.2f, 2.1f, 2.7f, 4.1f, 5.5f, 9, 12.4f, 14.1f},               // 85
    {-6.2f, -4.8f, -3.5f, -2.2f, -0.6f, -1.3f, -1.3f, -0.1f, 1, 1.9f, 2.6f, 4, 5.4f, 8.9f, 12.3f, 14},              // 86
    {-6.3f, -4.9f, -3.6f, -2.4f, -0.8f, -1.5f, -1.5f, -0.3f, 0.9f, 1.7f, 2.4f, 3.8f, 5.3f, 8.8f, 12.2f, 13.8f},     // 87
    {-6.4f, -4.9f, -3.7f, -2.5f, -1, -1.6f, -1.6f, -0.5f, 0.7f, 1.6f, 2.3f, 3.7f, 5.1f, 8.7f, 12.1f, 13.7f},        // 88
    {-6.5f, -5, -3.9f, -2.6f, -1.1f, -1.7f, -1.7f, -0.6f, 0.6f, 1.5f, 2.1f, 3.6f, 5, 8.6f, 12, 13.6f},              // 89
    {-6.5f, -5, -4, -2.7f, -1.3f, -1.9f, -1.9f, -0.7f, 0.5f, 1.3f, 2, 3.5f, 4.9f, 8.5f, 11.9f, 13.5f},              // 90
};

// Row r stands for 40 + r dBu. Rows 0 to 7 repeat the flat line, row 8 takes kRows[0] (48 dBu) and
// row 50 takes kRows[42] (90 dBu). For channel 201 at 50 dBu, row 10 column 0 comes from
// kRows[2][0], which is 0 dB.
RatioTable InitProtectRatio()
{
    RatioTable t{};
    for (int r = 0; r < kRatioRows; ++r)
        for (int c = 0; c < kRatioCols; ++c)
            t[r][c] = r < kFlatRows ? kFlatRow[c] : kRows[r - kFlatRows][c];
    return t;
}

} // namespace

// The last row is 50, for 90 dBu, so a caller interpolating towards the next whole dB must not
// read a row beyond it.
const RatioTable& ProtectRatio()
{
    // Initialisation of a local static runs once even when Models on different threads make the
    // first call together, and the returned reference stays valid after the call.
    static const RatioTable table = InitProtectRatio();
    return table;
}

} // namespace qvxFCCCurves02::modData

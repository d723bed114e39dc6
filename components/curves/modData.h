// The data of the FCC curves component: the F(50,50) and F(50,10) curve tables of the three
// channel bands with their axes, and the FM-to-TV-channel-6 protected-ratio table.
//
// All of it is constant data shared by every Model of the process. The curve tables are
// generated (modDataTables.cpp, from data/curves/ by scripts/gen-curves.py).
#pragma once

#include "platform/tools/Range.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace qvxFCCCurves02::modData {

inline constexpr int kDist5050 = 25; // F(50,50) distances: 1-5, 10, 20 ... 200 miles
inline constexpr int kDist5010 = 30; // F(50,10) distances: 10 ... 300 miles
inline constexpr int kHeights = 13;  // HAAT: 100 ... 5000 ft

// Axes in km and m (statute miles x 1.609344, feet x 0.3048), ascending.
extern const std::array<float, kDist5050> D5050;
extern const std::array<float, kHeights> H5050;
extern const std::array<float, kDist5010> D5010;
extern const std::array<float, kHeights> H5010;

// Field in dBu for 1 kW ERP, element (distance i, height j) at i + n*j (distance fastest).
extern const std::array<float, kDist5050 * kHeights> LV5050; // TV 2-6 and FM 200-300
extern const std::array<float, kDist5010 * kHeights> LV5010;
extern const std::array<float, kDist5050 * kHeights> HV5050; // TV 7-13
extern const std::array<float, kDist5010 * kHeights> HV5010;
extern const std::array<float, kDist5050 * kHeights> U5050;  // TV 14-83
extern const std::array<float, kDist5010 * kHeights> U5010;

// Channel bands of the curves.
enum class Band { LowVhf, HighVhf, Uhf };

// The channels the curves answer for: TV 2 to 83 (47 CFR 73.603 and the old
// UHF band records still carry), FM 200 to 300 (47 CFR 73.201). The TV
// contour engine refuses another TV channel and the TV editor's box is
// declared with it.
inline constexpr valuerange::Range kTVChannels{2, 83, false, true};
inline constexpr valuerange::Range kFMChannels{200, 300, false, true};

// The band of a channel of kTVChannels or kFMChannels; none for any other channel.
std::optional<Band> BandOfChannel(int channel);

// The F(50,50) (curve 0) or F(50,10) (curve 1) table of a band.
std::span<const float> CurveTable(Band band, int curve);

// TV channel 6 protected ratios (47 CFR 73.525(e)(1)(ii) and the U/D ratio charts of 47 CFR
// 73.599): 51 rows, TV channel 6 field 40 to 90 dBu in 1 dB steps, by 16 FM channel columns.
inline constexpr int kRatioRows = 51;
inline constexpr int kRatioCols = 16;
using RatioTable = std::array<std::array<float, kRatioCols>, kRatioRows>;

// The ratio table, built once on first use.
const RatioTable& ProtectRatio();

// The ratio-table column of an FM channel 201-220 (207-211 share one), -1 for any other.
int RatioColumn(int fmChannel);

} // namespace qvxFCCCurves02::modData

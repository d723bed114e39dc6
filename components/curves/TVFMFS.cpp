#include "components/curves/TVFMFS.h"

#include "components/curves/modData.h"
#include "platform/akima/itplbv.h"

#include <array>
#include <cmath>
#include <optional>

namespace qvxFCCCurves02 {

namespace {

constexpr double kFreeSpaceBelowKm = 1.609344; // mode 1: free space below 1 mile
constexpr double kFreeSpace1kW1km = 106.92;    // dBu at 1 km for 1 kW ERP
// Mode 2 free space: km = 0.007014271 * sqrt(1000 * ERP kW) / E, E in V/m.
constexpr double kFreeSpaceDistance = 0.007014271;
constexpr float kMinHaat = 30.0f, kMaxHaat = 1600.0f;
constexpr double kLimit5050Km = 300.0, kLimit5010Km = 500.0;
constexpr float kStart5050Km = 1.5f, kStart5010Km = 15.0f;
constexpr int kWindow = 201;          // points, 1 km apart
constexpr float kWindowShiftKm = 100.0f;

// The six curve surfaces, with their Akima node slopes computed once per process.
const AkimaGrid& Surface(modData::Band band, int curve)
{
    using modData::Band;
    static const std::array<AkimaGrid, 6> grids = [] {
        auto make = [](Band b, int c) {
            const bool f5010 = c == 1;
            return AkimaGrid(f5010 ? std::span<const float>(modData::D5010) : std::span<const float>(modData::D5050),
                             f5010 ? std::span<const float>(modData::H5010) : std::span<const float>(modData::H5050),
                             modData::CurveTable(b, c));
        };
        return std::array<AkimaGrid, 6>{make(Band::LowVhf, 0), make(Band::LowVhf, 1),
                                        make(Band::HighVhf, 0), make(Band::HighVhf, 1),
                                        make(Band::Uhf, 0), make(Band::Uhf, 1)};
    }();
    return grids[static_cast<std::size_t>(band) * 2 + (curve == 1 ? 1 : 0)];
}

// The curve value for 1 kW at (distance, height), as the single-precision result the
// tables are kept in.
float Interpolate(const AkimaGrid& g, float km, float haat)
{
    return static_cast<float>(g.Value(km, haat));
}

} // namespace

void PrepareCurveSurfaces()
{
    (void)Surface(modData::Band::LowVhf, 0);
}

double LOG10(double x)
{
    if (!(x > 0.0)) return -999.0;
    return std::log(x) / std::log(10.0);
}

TvfmfsOutcome TVFMFS_METRIC(float kW_erp, float mtr_haat, std::int16_t Channel, double& dBu,
                            float& km_Distance, std::int16_t Mode, std::int16_t Curve,
                            std::string& Flag)
{
    Flag = "  ";
    // "Not above 0" also refuses a power or distance that is not a number.
    if (!(kW_erp > 0.0f)) {
        Flag = "A6";
        return TvfmfsOutcome::Done;
    }
    const std::optional<modData::Band> channelBand = modData::BandOfChannel(Channel);
    if (!channelBand) {
        Flag = "A3";
        return TvfmfsOutcome::Done;
    }
    if (Curve < 0 || Curve > 1) {
        Flag = "A4";
        return TvfmfsOutcome::Done;
    }
    if (Mode < kModeField || Mode > kModeDistance) {
        Flag = "A5";
        return TvfmfsOutcome::Done;
    }
    if (Mode == kModeField && !(km_Distance > 0.0f)) {
        Flag = "A9";
        return TvfmfsOutcome::Done;
    }

    const modData::Band band = *channelBand;
    const double P = 10.0 * LOG10(kW_erp); // dBk
    double h = mtr_haat;
    if (mtr_haat < kMinHaat) {
        h = kMinHaat;
        Flag = "A7";
    } else if (mtr_haat > kMaxHaat) {
        h = kMaxHaat;
        Flag = "A8";
    }
    const float hf = static_cast<float>(h);

    if (Mode == kModeField) {
        const double d = km_Distance;
        if (d < kFreeSpaceBelowKm) {
            dBu = kFreeSpace1kW1km - 20.0 * LOG10(d) + P;
            Flag = "A1";
            return TvfmfsOutcome::Done;
        }
        if ((Curve == 0 && d > kLimit5050Km) || (Curve == 1 && d > kLimit5010Km)) Flag = "A2";
        // F(50,10) has no data below 10 miles: nearer than 15 km the F(50,50) curve serves.
        const int table = (Curve == 1 && km_Distance >= kF5010FromKm) ? 1 : 0;
        dBu = Interpolate(Surface(band, table), km_Distance, hf) + P;
        return TvfmfsOutcome::Done;
    }

    // Mode 2: sample the curve in windows of 201 points 1 km apart and take the crossing
    // by linear interpolation between the two samples that bracket the field.
    //
    // The curves fall with distance, so a window's first and last samples tell whether the
    // crossing lies inside it, and halving the bracket finds the pair of neighbouring samples
    // around it with about eight samples instead of 201. The answer is the same
    // interpolation between the same two samples. A window whose last sample equals the
    // field exactly (or a field that is not a number) is sampled whole, the first pair around
    // the field taken, or else the first sample equal to it.
    const float target = static_cast<float>(dBu); // comparisons in single precision
    int c = Curve;
    for (;;) { // a search on curve c from its first window; left only by return
        const double limit = c == 0 ? kLimit5050Km : kLimit5010Km;
        // Window distances are whole kilometres from a start of 1.5 or 15 km: exact in
        // single precision, whatever the window.
        float first = c == 0 ? kStart5050Km : kStart5010Km;
        for (;;) { // one window; left by return, or by break to search F(50,50) again
            const AkimaGrid& g = Surface(band, c);
            auto D = [first](int i) { return first + static_cast<float>(i); };
            auto F = [&](int i) { return static_cast<float>(static_cast<double>(Interpolate(g, D(i), hf)) + P); };
            auto found = [&](int i, float f0, float f1) { // the crossing between samples i - 1 and i
                const double km = D(i - 1) + (dBu - f0) * (D(i) - D(i - 1)) / static_cast<double>(f1 - f0);
                km_Distance = static_cast<float>(km);
                if (km > limit) Flag = "A2";
                return TvfmfsOutcome::Done;
            };
            const float fFirst = F(0);
            if (target > fFirst) {
                if (c == 1) { // reached before 15 km: search F(50,50) from 1.5 km
                    c = 0;
                    break;
                }
                const double E = std::pow(10.0, dBu / 20.0) * 1e-6; // V/m
                km_Distance = static_cast<float>(kFreeSpaceDistance * std::sqrt(1000.0 * kW_erp) / E);
                Flag = "A1";
                return TvfmfsOutcome::Done;
            }
            const float fLast = F(kWindow - 1);
            if (target < fLast) {
                first += kWindowShiftKm;
                if (first < limit) continue;
                Flag = "A2";
                km_Distance = 0.0f;
                return TvfmfsOutcome::Done;
            }
            if (target > fLast) {
                // F(lo) >= target > F(hi) throughout.
                int lo = 0, hi = kWindow - 1;
                float fLo = fFirst, fHi = fLast;
                while (hi - lo > 1) {
                    const int mid = (lo + hi) / 2;
                    const float f = F(mid);
                    if (f >= target) {
                        lo = mid;
                        fLo = f;
                    } else {
                        hi = mid;
                        fHi = f;
                    }
                }
                return found(hi, fLo, fHi);
            }
            std::array<float, kWindow> all{};
            for (int i = 0; i < kWindow; ++i) all[i] = F(i);
            for (int i = 1; i < kWindow; ++i) {
                if (all[i - 1] >= target && target > all[i]) return found(i, all[i - 1], all[i]);
            }
            // The field equals the window's last sample and nothing before it lies below:
            // the distance is that of the first sample equal to it (the last one, for
            // curves that fall strictly), not a failure.
            for (int i = 0; i < kWindow; ++i) {
                if (all[i] == target) {
                    km_Distance = D(i);
                    if (D(i) > limit) Flag = "A2";
                    return TvfmfsOutcome::Done;
                }
            }
            return TvfmfsOutcome::NoCrossing;
        }
    }
}

} // namespace qvxFCCCurves02

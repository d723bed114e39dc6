// The profile's system elevation: the mean terrain height with a tenth of the profile left off
// each end, the height the surface refractivity is reduced to (Hufford, profile preparation).
#include "platform/itm/itm_avx512.h"
#include "platform/itm/itm_model.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>

namespace itm::model {
namespace {

// Whether no height is infinite or NaN (all exponent bits set): z - z is +0 for every finite z
// and NaN (not all bits zero) otherwise. One pass without an early exit, eight heights at a time
// in eight running ORs, which the compiler takes side by side.
bool AllFinite(std::span<const float> z_m)
{
    const float* z = z_m.data();
    const std::size_t n = z_m.size();
    std::uint32_t any[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) any[k] |= std::bit_cast<std::uint32_t>(z[i + k] - z[i + k]);
    std::uint32_t nonfinite = (any[0] | any[1]) | (any[2] | any[3]) | (any[4] | any[5]) | (any[6] | any[7]);
    for (; i < n; ++i) nonfinite |= std::bit_cast<std::uint32_t>(z[i] - z[i]);
    return nonfinite == 0;
}

// The sum of the heights z[0..n), in eight running sums (sum k takes the heights k, k + 8, ...)
// added pairwise at the end, then the heights left over one by one: the order of the AVX2
// kernel's additions, so that both give the same bits. (Sums of floats in doubles that fill no
// more than the 53 bits of a double are exact, in any order.)
double HeightSum(const float* z_m, int n)
{
    double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int i = 0;
    for (; i + 8 <= n; i += 8)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) s[k] += z_m[i + k];
    for (int k = 0; k < 4; ++k) s[k] += s[k + 4];
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i) sum += z_m[i];
    return sum;
}

}  // namespace

// The heights the mean takes are checked by their sum, which is finite exactly when they all are
// (no float can take a double sum of up to 32767 of them out of range); only the ends left off
// are checked apart.
bool SystemElevation(const Profile& pf, double& elevation_m)
{
    const int np = pf.intervals;
    const int skip = static_cast<int>(0.1 * np);
    const int taken = np - 2 * skip + 1;
#if defined(__x86_64__)
    const double sum = pf.loops == Loops::Avx512 ? HeightSumAvx512(pf.z_m + skip, taken)
                       : pf.loops == Loops::Avx2 ? HeightSumAvx2(pf.z_m + skip, taken)
                                                 : HeightSum(pf.z_m + skip, taken);
#else
    const double sum = HeightSum(pf.z_m + skip, taken);
#endif
    const auto ends = static_cast<std::size_t>(skip);
    if (!std::isfinite(sum) || !AllFinite({pf.z_m, ends}) || !AllFinite({pf.z_m + np - skip + 1, ends})) return false;
    elevation_m = sum / taken;
    return true;
}

}  // namespace itm::model

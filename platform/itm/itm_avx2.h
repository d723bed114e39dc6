// The AVX2 kernels of the profile loops, each in the file of the step it speeds with "_avx2"
// added (itm_elevation_avx2.cpp beside itm_elevation.cpp, and so on). Each gives the bits of the
// plain loop it stands for: the same operations on the same values in the same order, passing
// over only what cannot change them (the horizon search's posts whose angle cannot be the largest).
// Only built for x86-64, and called only when the processor has AVX2 (itm_loops.h).
#pragma once

#include "platform/itm/itm_model.h"

#include <algorithm>
#include <cstdint>

namespace itm::model {

// The sums of the heights z[1..n-1] and of the heights times their abscissae x + i (itm_line_fit.cpp).
struct LineSums {
    double a, b;
};

// The end the plain loops and their kernels share, built with each file's own options.
// The line fit's eight running sums a[k], b[k] of the posts 1 + k, 9 + k, ... up to post i,
// finished: the posts i..n-1 added to the first, and the eight added pairwise.
inline LineSums FinishLineSums(double* a, double* b, const float* z_m, int i, int n, double x)
{
    for (; i < n; ++i) {
        a[0] += z_m[i];
        b[0] += z_m[i] * (x + i);
    }
    for (int k = 0; k < 4; ++k) {
        a[k] += a[k + 4];
        b[k] += b[k + 4];
    }
    return {(a[0] + a[1]) + (a[2] + a[3]), (b[0] + b[1]) + (b[2] + b[3])};
}

// The deviations from j on of the samples from their line, one by one, into the extremes so far.
inline void FinishDeviations(const float* s_m, int j, int n, double z0_m, double slope_m, double* dev_m,
                             double& lo_m, double& hi_m)
{
    for (; j < n; ++j) {
        dev_m[j] = s_m[j] - (z0_m + j * slope_m);
        lo_m = std::min(lo_m, dev_m[j]);
        hi_m = std::max(hi_m, dev_m[j]);
    }
}

// The bins the k-th largest and the k-th smallest of n values lie in, and how many values lie
// above the one and below the other, from at_least(b), the count of values in bins b and up
// (1 <= b <= 63): the bins and counts that counting every bin and walking down from the top bin
// and up from the bottom one give. The count falls as b rises, so each bin is found by halving
// [0, 64] six times, both searches side by side and each step taken without a branch (which
// side a step goes is no better than a coin's guess). Inlined into each kernel, with its count.
template <class AtLeast>
[[gnu::always_inline]] inline void HalveToDecileBins(int n, int k, AtLeast at_least, int& top, int& above, int& bottom,
                                                     int& below)
{
    // The top bin: the largest b with k or more values in bins b and up (bin 0 holds all n).
    // The bottom bin: the smallest b with k or more values in bins 0 to b, that is with n - k
    // or fewer in bins b + 1 and up.
    int top_lo = 0, top_hi = 64, at_top_hi = 0;
    int bottom_lo = 0, bottom_hi = 64, at_bottom_lo = n;
    for (int step = 0; step < 6; ++step) {
        const int top_mid = (top_lo + top_hi) / 2, bottom_mid = (bottom_lo + bottom_hi) / 2;
        const int c_top = at_least(top_mid), c_bottom = at_least(bottom_mid);
        const bool top_up = c_top >= k, bottom_down = c_bottom <= n - k;
        top_lo = top_up ? top_mid : top_lo;
        top_hi = top_up ? top_hi : top_mid;
        at_top_hi = top_up ? at_top_hi : c_top;
        bottom_hi = bottom_down ? bottom_mid : bottom_hi;
        bottom_lo = bottom_down ? bottom_lo : bottom_mid;
        at_bottom_lo = bottom_down ? at_bottom_lo : c_bottom;
    }
    top = top_lo;
    above = at_top_hi;
    bottom = bottom_hi - 1;
    below = n - at_bottom_lo;
}

#if defined(__x86_64__)
// The target attribute goes on every declaration too: a template's instances take it from the
// declaration.
#define ITM_AVX2 __attribute__((target("avx2")))
ITM_AVX2 double HeightSumAvx2(const float* z_m, int n);
ITM_AVX2 LineSums InnerLineSumsAvx2(const float* z_m, int n, double x);
template <bool kFromTransmitter>
ITM_AVX2 int SearchRayAvx2(const float* z_m, int begin, int end, double spacing_m, double distance_m,
                           double half_curvature_per_m, double terminal_m, double& slope_rad, double& horizon_m);
extern template ITM_AVX2 int SearchRayAvx2<true>(const float*, int, int, double, double, double, double, double&,
                                                 double&);
extern template ITM_AVX2 int SearchRayAvx2<false>(const float*, int, int, double, double, double, double, double&,
                                                  double&);
ITM_AVX2 void SampleWholeStepsAvx2(const float* z_m, std::int64_t at_1, std::int64_t step_units, int shift,
                                   float* s_m, int count);
ITM_AVX2 void DeviationsAvx2(const float* s_m, int n, double z0_m, double slope_m, double* dev_m, double& lo_m,
                             double& hi_m);
ITM_AVX2 int BinNumbersAvx2(const double* v, int n, double lo, double scale, std::uint8_t* bin);
ITM_AVX2 void DecileBinsAvx2(const std::uint8_t* bin, int n, int k, int& top, int& above, int& bottom, int& below);
ITM_AVX2 void PickBinsAvx2(const std::uint8_t* bin, int n, int top, int bottom, const double* v, double* pick_top,
                           double* pick_bottom, int& n_top, int& n_bottom);
#endif

}  // namespace itm::model

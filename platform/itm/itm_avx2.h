// The AVX2 kernels of the profile loops, each in the file of the step it speeds with "_avx2"
// added (itm_elevation_avx2.cpp beside itm_elevation.cpp, and so on). Each gives the bits of the
// plain loop it stands for: the same operations on the same values in the same order, passing
// over only what cannot change them (the horizon search's blocks of posts well below the ray).
// Only built for x86-64, and called only when the processor has AVX2 (itm_loops.h).
#pragma once

#include "platform/itm/itm_model.h"

#include <cstdint>

namespace itm::model {

// The sums of the heights z[1..n-1] and of the heights times their abscissae x + i (itm_line_fit.cpp).
struct LineSums {
    double a, b;
};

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

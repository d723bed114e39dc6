// The AVX-512 kernels of the profile loops, each in the file of the step it speeds with "_avx512"
// added, beside its AVX2 kernel (itm_avx2.h): the same operations on the same values in the same
// order as the plain loop, sixteen floats or eight doubles a register where the AVX2 kernel holds
// eight or four, so each gives the plain loop's bits. The files are built without fused
// multiply-add contraction (CMakeLists.txt), which the AVX-512 instruction set would otherwise
// let the compiler put in for a product and a sum. Only built for x86-64, and called only when
// the processor has AVX-512 F, BW, DQ and VL (itm_loops.h).
#pragma once

#include "platform/itm/itm_avx2.h"

#include <cstdint>

#if defined(__x86_64__)
// GCC 12 takes the undefined values some AVX-512 intrinsics start from (their lanes all written)
// for uninitialized ones, and warns inside its own header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace itm::model {

#if defined(__x86_64__)
#define ITM_AVX512 __attribute__((target("avx512f,avx512bw,avx512dq,avx512vl,popcnt")))
ITM_AVX512 double HeightSumAvx512(const float* z_m, int n);
ITM_AVX512 LineSums InnerLineSumsAvx512(const float* z_m, int n, double x);
ITM_AVX512 void DeviationsAvx512(const float* s_m, int n, double z0_m, double slope_m, double* dev_m, double& lo_m,
                                 double& hi_m);
ITM_AVX512 int BinNumbersAvx512(const double* v, int n, double lo, double scale, std::uint8_t* bin);
ITM_AVX512 void DecileBinsAvx512(const std::uint8_t* bin, int n, int k, int& top, int& above, int& bottom,
                                 int& below);
// Writes up to seven values past the last it picks into each of pick_top and pick_bottom.
ITM_AVX512 void PickBinsAvx512(const std::uint8_t* bin, int n, int top, int bottom, const double* v,
                               double* pick_top, double* pick_bottom, int& n_top, int& n_bottom);
#endif

}  // namespace itm::model

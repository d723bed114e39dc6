// The system elevation's sum of heights on the 256-bit vector units: the eight running sums of
// the plain loop (itm_elevation.cpp) in two registers of four.
#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace itm::model {

ITM_AVX2 double HeightSumAvx2(const float* z_m, int n)
{
    __m256d s0 = _mm256_setzero_pd(), s1 = _mm256_setzero_pd();
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        s0 = _mm256_add_pd(s0, _mm256_cvtps_pd(_mm_loadu_ps(z_m + i)));
        s1 = _mm256_add_pd(s1, _mm256_cvtps_pd(_mm_loadu_ps(z_m + i + 4)));
    }
    alignas(32) double s[4];
    _mm256_store_pd(s, _mm256_add_pd(s0, s1));
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i) sum += z_m[i];
    return sum;
}

}  // namespace itm::model
#endif

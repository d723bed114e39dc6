// The system elevation's sum of heights on the 512-bit vector units: the eight running sums of
// the plain loop (itm_elevation.cpp) in one register.
#include "platform/itm/itm_avx512.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace itm::model {

ITM_AVX512 double HeightSumAvx512(const float* z_m, int n)
{
    __m512d s8 = _mm512_setzero_pd();
    int i = 0;
    for (; i + 8 <= n; i += 8) s8 = _mm512_add_pd(s8, _mm512_cvtps_pd(_mm256_loadu_ps(z_m + i)));
    alignas(32) double s[4];
    _mm256_store_pd(s, _mm256_add_pd(_mm512_castpd512_pd256(s8), _mm512_extractf64x4_pd(s8, 1)));
    double sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (; i < n; ++i) sum += z_m[i];
    return sum;
}

}  // namespace itm::model
#endif

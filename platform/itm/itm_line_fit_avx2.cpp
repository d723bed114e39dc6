// The line fit's sums on the 256-bit vector units: the eight running sums of the plain loop
// (itm_line_fit.cpp) in two registers of four.
#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace itm::model {

ITM_AVX2 LineSums InnerLineSumsAvx2(const float* z_m, int n, double x)
{
    __m256d a0 = _mm256_setzero_pd(), a1 = a0, b0 = a0, b1 = a0;
    __m256d x0 = _mm256_setr_pd(x + 1, x + 2, x + 3, x + 4);
    __m256d x1 = _mm256_add_pd(x0, _mm256_set1_pd(4.0));
    const __m256d eight = _mm256_set1_pd(8.0);
    int i = 1;
    for (; i + 7 < n; i += 8, x0 = _mm256_add_pd(x0, eight), x1 = _mm256_add_pd(x1, eight)) {
        const __m256d z0 = _mm256_cvtps_pd(_mm_loadu_ps(z_m + i)), z1 = _mm256_cvtps_pd(_mm_loadu_ps(z_m + i + 4));
        a0 = _mm256_add_pd(a0, z0);
        a1 = _mm256_add_pd(a1, z1);
        b0 = _mm256_add_pd(b0, _mm256_mul_pd(z0, x0));
        b1 = _mm256_add_pd(b1, _mm256_mul_pd(z1, x1));
    }
    alignas(32) double a[4], b[4];
    _mm256_store_pd(a, a0);
    _mm256_store_pd(b, b0);
    for (; i < n; ++i) {
        a[0] += z_m[i];
        b[0] += z_m[i] * (x + i);
    }
    a0 = _mm256_add_pd(_mm256_load_pd(a), a1);
    b0 = _mm256_add_pd(_mm256_load_pd(b), b1);
    _mm256_store_pd(a, a0);
    _mm256_store_pd(b, b0);
    return {(a[0] + a[1]) + (a[2] + a[3]), (b[0] + b[1]) + (b[2] + b[3])};
}

}  // namespace itm::model
#endif

// The line fit's sums on the 512-bit vector units: the eight running sums of the plain loop
// (itm_line_fit.cpp) in one register each.
#include "platform/itm/itm_avx512.h"

#if defined(__x86_64__)
#include <immintrin.h>

namespace itm::model {

ITM_AVX512 LineSums InnerLineSumsAvx512(const float* z_m, int n, double x)
{
    __m512d a8 = _mm512_setzero_pd(), b8 = a8;
    __m512d x8 = _mm512_add_pd(_mm512_set1_pd(x), _mm512_setr_pd(1, 2, 3, 4, 5, 6, 7, 8));
    const __m512d eight = _mm512_set1_pd(8.0);
    int i = 1;
    for (; i + 7 < n; i += 8, x8 = _mm512_add_pd(x8, eight)) {
        const __m512d z8 = _mm512_cvtps_pd(_mm256_loadu_ps(z_m + i));
        a8 = _mm512_add_pd(a8, z8);
        b8 = _mm512_add_pd(b8, _mm512_mul_pd(z8, x8));
    }
    alignas(64) double a[8], b[8];
    _mm512_store_pd(a, a8);
    _mm512_store_pd(b, b8);
    return FinishLineSums(a, b, z_m, i, n, x);
}

}  // namespace itm::model
#endif

// Least-squares straight line through part of a profile (Hufford's zlsq1), which the effective
// antenna heights and the terrain irregularity are measured from.
#include "platform/itm/itm_avx512.h"
#include "platform/itm/itm_model.h"

namespace itm::model {
namespace {

// The sums of the heights z[1..n-1] and of the heights times their abscissae x + i (every
// abscissa a whole or half number, exact), in eight running sums each (sum k takes the posts
// 1 + k, 9 + k, ...), the posts left over added to the first, and the eight added pairwise: the
// order of the AVX2 kernel's additions, so that both give the same bits.
LineSums InnerLineSums(const float* z_m, int n, double x)
{
    double a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double b[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    double xk[8];  // the abscissae of the eight posts in hand
    for (int k = 0; k < 8; ++k) xk[k] = x + (1 + k);
    int i = 1;
    for (; i + 7 < n; i += 8)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const double z = z_m[i + k];
            a[k] += z;
            b[k] += z * xk[k];
            xk[k] += 8.0;
        }
    return FinishLineSums(a, b, z_m, i, n, x);
}

}  // namespace

void FitLine(const Profile& pf, double x1_m, double x2_m, double& z0_m, double& zn_m)
{
    const double xn = pf.intervals;
    double xa = static_cast<int>(Dim(x1_m / pf.spacing_m, 0.0));
    double xb = xn - static_cast<int>(Dim(xn, x2_m / pf.spacing_m));
    if (xb <= xa) {
        xa = Dim(xa, 1.0);
        xb = xn - Dim(xn, xb + 1.0);
    }
    const int ja = static_cast<int>(xa);
    const int jb = static_cast<int>(xb);
    const int n = jb - ja;
    xa = xb - xa;            // span in intervals
    double x = -0.5 * xa;    // abscissa relative to the span's middle
    xb += x;                 // middle of the span
    double a = 0.5 * (pf.z_m[ja] + pf.z_m[jb]);
    double b = 0.5 * (pf.z_m[ja] - pf.z_m[jb]) * x;
#if defined(__x86_64__)
    const LineSums inner = pf.loops == Loops::Avx512 ? InnerLineSumsAvx512(pf.z_m + ja, n, x)
                           : pf.loops == Loops::Avx2 ? InnerLineSumsAvx2(pf.z_m + ja, n, x)
                                                     : InnerLineSums(pf.z_m + ja, n, x);
#else
    const LineSums inner = InnerLineSums(pf.z_m + ja, n, x);
#endif
    a += inner.a;
    b += inner.b;
    a /= xa;
    b = b * 12.0 / ((xa * xa + 2.0) * xa);
    z0_m = a - b * xb;
    zn_m = a + b * (xn - xb);
}

}  // namespace itm::model

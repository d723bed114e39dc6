/*
 * Computes how much ground loss and the earth's curvature weaken a groundwave, as the magnitude of
 * one complex factor. surface() turns its real arguments into complex P and Q, gets the flat-earth
 * value W from Sommerfld(), then corrects it for curvature by one of two expansions chosen by |P|.
 * Sommerfld() in turn picks one of three formulas by the size of sqrt(P), with Salzer() serving
 * the middle range. With q = 0 the correction vanishes and the result is |W|.
 */
#include "components/am/groundwave/modSurface.h"

#include "platform/trap/ComponentErrTrap.h"

#include <algorithm>
#include <cmath>

namespace qvxAMGWave::modSurface {

using namespace modComplex;

namespace {

constexpr double kPi = 3.14159265358979;

double SqrtPi() { return std::sqrt(kPi); }

double Sinh(double x) { return (std::exp(x) - std::exp(-x)) / 2.0; }
double Cosh(double x) { return (std::exp(x) + std::exp(-x)) / 2.0; }

Complex Sq(const Complex& z) { return CpxIntPow(z, 2); }

// The shared scheme of the three correction series: two chains of terms (even
// and odd n), each term 2 u^2 t(n-2) / (n + m), summed with weight w(n).
template <typename Weight>
Complex CorrectionSeries(const Complex& u, const Complex& t0, const Complex& t1, double c0, double c1, int m,
                         Weight weight, double divisor)
{
    // c0 and c1 must equal weight(0) and weight(1), since the loop starts at n = 2.
    // Surface_Series2 shows it: (n + 1)(n + 7) gives 7 and 16, the constants it passes.
    Complex even = t0;
    Complex odd = t1;
    Complex S = CPX(c0, 0) * t0 + CPX(c1, 0) * t1;
    Complex prev{0, 0};
    for (int n = 2; n <= 50; ++n) {
        Complex& chain = (n % 2 == 0) ? even : odd;
        chain = ((TWO * chain) * Sq(u)) / CPX(n + m, 0);
        S = S + CPX(weight(n), 0) * chain;
        // Stops once a term changes the sum by less than a millionth. prev is zero on the first
        // pass, so at least n = 2 and n = 3 are summed.
        if (CpxAbs(prev) / 1000000.0 > CpxAbs(S - prev))
            break;
        prev = S;
    }
    return (S * CPX(SqrtPi(), 0)) / CPX(divisor, 0);
}

double salzer_t(double x) { return 1.0 / (x * 0.3275911 + 1.0); }

double salzer_f(double x, double y, int n)
{
    return 2 * x - 2 * x * Cosh(n * y) * std::cos(2 * x * y) + n * Sinh(n * y) * std::sin(2 * x * y);
}

double salzer_g(double x, double y, int n)
{
    return 2 * x * Cosh(n * y) * std::sin(2 * x * y) + n * Sinh(n * y) * std::cos(2 * x * y);
}

}  // namespace

double salzer_realerfc(double x)
{
    const double t = salzer_t(x);
    const double c = t * 1.0614054 + (-1.453152);
    return ((((t * c + 1.4214137) * t + (-0.2844967)) * t + 0.2548296) * t) * std::exp(-(x * x));
}

Complex Salzer(const Complex& z)
{
    const double x = z.Re;
    const double y = z.Im;
    Complex S{0, 0};
    Complex prev{0, 0};
    if (y != 0) {
        // Cosh(n * y) and Sinh(n * y) grow like exp(n|y|), so the number of terms is cut to keep
        // n|y| near 80 or below: y = 4 allows 20 terms, y = 1 the full 50. For y = 0 the terms are
        // all zero, and the sum is skipped to avoid the division.
        const int N = static_cast<int>(std::nearbyint(std::min(std::fabs(80.0 / y), 50.0)));
        for (int n = 1; n <= N; ++n) {
            const double e = std::exp(-(n * n * 0.25));
            const Complex term = (CPX(e, 0) * (CPX(salzer_f(x, y, n), 0) + J * CPX(salzer_g(x, y, n), 0))) /
                                 CPX(4 * x * x + n * n, 0);
            S = S + term;
            if (n > 1 && CpxAbs(prev) / 100000.0 > CpxAbs(S - prev))
                break;
            prev = S;
        }
    }
    Complex R = -((CPX(2 * std::exp(-(x * x)), 0) * S) / CPX(kPi, 0));
    if (x != 0) {
        const double s = std::sin(x * y);
        R = R - (CPX(std::exp(-(x * x)) * s, 0) * (CPX(s, 0) + J * CPX(std::cos(x * y), 0))) / CPX(x * kPi, 0);
    } else {
        // The limit of the branch above as x goes to 0, where sin(x * y) / x tends to y.
        R = R - (J * CPX(y, 0)) / CPX(kPi, 0);
    }
    if (x >= 0)
        return R + CPX(salzer_realerfc(x), 0);
    // The real erfc is evaluated only for arguments from 0 up, so a negative x goes through
    // erfc(x) = 2 - erfc(-x).
    return (R + TWO) - CPX(salzer_realerfc(-x), 0);
}

Complex Sommerfld_W(const Complex& z)
{
    const Complex z2 = Sq(z);
    const Complex t1 = CPX(0.4613135, 0) / (z2 - CPX(1.901635e-1, 0));
    const Complex t2 = CPX(0.09999216, 0) / (z2 - CPX(1.7844927, 0));
    const Complex t3 = CPX(0.002883894, 0) / (z2 - CPX(5.5253437, 0));
    return (J * z) * ((t1 + t2) + t3);
}

Complex Sommerfld(const Complex& P)
{
    if (P.Im < 0)
        throw ComponentError(5, "Numerical distance below the real axis");
    const Complex z = cpxSQRT(P);
    const Complex jSqrtPi = J * CPX(SqrtPi(), 0);
    // Large z takes the rational form, then |z| above 1 the complex erfc, and only |z| <= 1 is
    // left for the power series, where few terms are needed. P = 4 gives z = 2 and the erfc
    // branch; P = 0.25 gives z = 0.5 and the series.
    if (z.Re > 3.9 || z.Im > 3)
        return ONE + (jSqrtPi * z) * Sommerfld_W(z);
    if (CpxAbs(z) > 1)
        return ONE + ((jSqrtPi * z) * CpxExp(-P)) * Salzer(-(J * z));
    Complex term = ONE;
    Complex S = ONE;
    for (int n = 1; n <= 33; ++n) {
        term = -((TWO * P) * term / CPX(2 * n - 1, 0));
        S = S + term;
        if (CpxAbs(S) / 100000.0 > CpxAbs(term))
            break;
    }
    return S + ((J * z) * CPX(SqrtPi(), 0)) * CpxExp(-P);
}

Complex Surface_Series1(const Complex& u)
{
    return CorrectionSeries(u, ONE, (CPX(4, 0) * u) / CPX(3 * SqrtPi(), 0), 1, 2, 2,
                            [](int n) { return n + 1.0; }, 2);
}

Complex Surface_Series2(const Complex& u)
{
    return CorrectionSeries(u, CPX(8.0 / (15.0 * SqrtPi()), 0), u / CPX(6, 0), 7, 16, 5,
                            [](int n) { return (n + 1.0) * (n + 7.0); }, 8);
}

Complex Surface_Series3(const Complex& u)
{
    return CorrectionSeries(u, CPX(1.0 / 24.0, 0), (CPX(32, 0) * u) / CPX(945 * SqrtPi(), 0), 126, 294, 8,
                            [](int n) { return (n + 1.0) * (double(n) * n + 20.0 * n + 126.0); }, 48);
}

Complex surface_zadj3(const Complex& Q, const Complex& P, const Complex& W)
{
    auto r = [&] { return J * cpxSQRT(CPX(kPi, 0) * P); };
    const Complex P2 = CpxIntPow(P, 2);
    const Complex P3 = CpxIntPow(P, 3);
    Complex F = W;
    F = F + (CpxIntPow(Q, 3) * ONE / TWO) * ((((ONE + TWO * P) * W) - ONE) - r());
    F = F + CpxIntPow(Q, 6) *
                (((((P2 * CPX(0.5, 0) - ONE) * W + r() * (ONE - P)) + ONE) - TWO * P) + CPX(5.0 / 6.0, 0) * P2);
    const Complex inner = ((CPX(4.375, 0) - CPX(4.375, 0) * P) + CPX(1.9375, 0) * P2) - CPX(0.3125, 0) * P3;
    F = F + CpxIntPow(Q, 9) *
                ((((((CPX(4.375, 0) - CPX(0.25, 0) * P2 + CPX(1.0 / 6.0, 0) * P3) * W - r() * inner) -
                    CPX(4.375, 0)) +
                   CPX(8.75, 0) * P) -
                  CPX(67.0 / 12.0, 0) * P2) +
                 CPX(5.0 / 3.0, 0) * P3);
    return F;
}

double surface(double p, double b, double q)
{
    const Complex P = CPX(p, 0) * (CPX(std::cos(b), 0) + J * CPX(std::sin(b), 0));
    const Complex z = cpxSQRT(P);
    const double g = 3 * kPi / 4 - b / 2;
    const Complex Q = CPX(q, 0) * (CPX(std::cos(g), 0) + J * CPX(std::sin(g), 0));
    const Complex W = Sommerfld(P);
    Complex F;
    if (CpxAbs(P) > 0.5) {
        F = surface_zadj3(Q, P, W);
    } else {
        const Complex u = J * z;
        // The angle of Q is 3pi/4 - b/2 and that of u is pi/2 + b/2, so Q * u has the angle 5pi/4
        // whatever b is. Only the size of X varies, as q^3 p^1.5: p = 0.36 and q = 0.5 give 0.125
        // * 0.216 = 0.027.
        const Complex X = CpxIntPow(Q * u, 3);
        const Complex S1 = Surface_Series1(u);
        const Complex S2 = Surface_Series2(u);
        const Complex S3 = Surface_Series3(u);
        F = W - X * (S1 - X * (S2 - X * S3));
    }
    return CpxAbs(F);
}

}  // namespace qvxAMGWave::modSurface

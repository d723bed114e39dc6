#include "components/am/groundwave/modResidues.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qvxAMGWave::modResidues {

using namespace modComplex;

namespace {

constexpr double kPi = 3.14159265358979;

// Zeros of Ai and Ai', A&S Table 10.13.
constexpr double kAiryZero[10] = {2.3381074, 4.0879494, 5.5205598, 6.7867081, 7.9441336,
                                  9.0226508, 10.0401743, 11.0085243, 11.9360156, 12.8287767};
constexpr double kAiryDerivZero[10] = {1.018793, 3.2481976, 4.8200992, 6.1633074, 7.3721773,
                                       8.4884867, 9.5354491, 10.5276604, 11.4750566, 12.3847884};

double Airy_x(int k) { return (3 * kPi) * static_cast<double>(4 * k - 1) / 8.0; }
double Airy_y(int k) { return (3 * kPi) * static_cast<double>(4 * k - 3) / 8.0; }
double Airy_F(double z) { const double u = (1 / z) * (1 / z); return (1 + u * (5.0 / 48.0)) * std::pow(z, 2.0 / 3.0); }
double Airy_G(double z) { const double u = (1 / z) * (1 / z); return (1 - u * (7.0 / 48.0)) * std::pow(z, 2.0 / 3.0); }

Complex C(double r) { return CPX(r, 0); }
// z^n for the small whole powers of the root series, by products (a power
// through exp(n log z) costs a logarithm, an arc tangent and an exponential).
Complex P(const Complex& z, int n)
{
    Complex r = z;
    for (int i = 1; i < n; ++i)
        r = r * z;
    return r;
}

Complex residues_tfn(double a)
{
    return CpxProd(C(a / std::pow(2.0, 1.0 / 3.0)), CpxExp(CpxDiv(CpxProd(J, C(kPi)), THREE)));
}

Complex residues_C3(const Complex& t) { return -(C(2.0 / 3.0) * t); }
Complex residues_C5(const Complex& t) { return -(C(4.0 / 5.0) * P(t, 2)); }
Complex residues_C6(const Complex& t) { return C(14.0 / 9.0) * t; }
Complex residues_C7(const Complex& t) { return -((C(5) + C(8) * P(t, 3)) / C(7)); }
Complex residues_C8(const Complex& t) { return C(58.0 / 15.0) * P(t, 2); }
Complex residues_C9(const Complex& t) { return -(t * (C(2296.0 / 567.0) + C(16.0 / 9.0) * P(t, 3))); }
Complex residues_C10(const Complex& t) { return C(47.0 / 35.0) + C(4656.0 / 525.0) * P(t, 3); }

Complex Inv(const Complex& z) { return CpxDiv(ONE, z); }
Complex KOver(double k, const Complex& z) { return CpxDiv(C(k), z); }

Complex residues_D1(const Complex& t) { return -(Inv(TWO * t)); }
Complex residues_D2(const Complex& t) { return -(Inv(C(8) * P(t, 3))); }
Complex residues_D3(const Complex& t) { return -(Inv(P(t, 2)) * (C(1.0 / 12.0) + Inv(C(16) * P(t, 3)))); }
Complex residues_D4(const Complex& t) { return -(Inv(P(t, 4)) * (C(7.0 / 96.0) + KOver(5, C(128) * P(t, 3)))); }
Complex residues_D5(const Complex& t)
{
    return -(Inv(P(t, 3)) * (C(1.0 / 40.0) + Inv(P(t, 3)) * (C(21.0 / 320.0) + KOver(7, C(256) * P(t, 3)))));
}
Complex residues_D6(const Complex& t)
{
    return -(Inv(P(t, 5)) * (C(29.0 / 720.0) + Inv(P(t, 3)) * (C(77.0 / 1280.0) + KOver(21, C(1024) * P(t, 3)))));
}
Complex residues_D7(const Complex& t)
{
    return -(Inv(P(t, 4)) *
             (C(1.0 / 112.0) +
              Inv(P(t, 3)) * (C(19.0 / 360.0) + Inv(P(t, 3)) * (C(143.0 / 2560.0) + KOver(33, C(2048) * P(t, 3))))));
}
Complex residues_D8(const Complex& t)
{
    return -(Inv(P(t, 6)) *
             (C(97.0 / 4480.0) +
              Inv(P(t, 3)) *
                  (C(163.0 / 2560.0) + Inv(P(t, 3)) * (C(429.0 / 8192.0) + KOver(429, C(32768) * P(t, 3))))));
}

}  // namespace

double AIRY0(int s)
{
    if (s < 0)
        throw std::out_of_range("Subscript out of range");
    return s > 9 ? Airy_F(Airy_x(s + 1)) : kAiryZero[s];
}

double AIRY1(int s)
{
    if (s < 0)
        throw std::out_of_range("Subscript out of range");
    return s > 9 ? Airy_G(Airy_y(s + 1)) : kAiryDerivZero[s];
}

Complex residues_TauFn0(const Complex& t, const Complex& q)
{
    const Complex coeff[] = {residues_C10(t), residues_C9(t), residues_C8(t), residues_C7(t), residues_C6(t),
                             residues_C5(t),  C(0.5),         residues_C3(t), C(0),          C(-1)};
    Complex r = q * coeff[0];
    for (int i = 1; i < 10; ++i)
        r = q * (coeff[i] + r);
    return t + r;
}

Complex residues_TauFn1(const Complex& t, const Complex& v)
{
    const Complex coeff[] = {residues_D8(t), residues_D7(t), residues_D6(t), residues_D5(t),
                             residues_D4(t), residues_D3(t), residues_D2(t), residues_D1(t)};
    Complex r = v * coeff[0];
    for (int i = 1; i < 8; ++i)
        r = v * (coeff[i] + r);
    return t + r;
}

namespace {

// dtau/dq along a root is 1 / D with D = 2 tau q^2 - 1, taken as the conjugate of D over its
// squared magnitude n (one real division; a zero D, a branch point hit exactly, gives a field
// that is no number, which the field reports as a failure).
Complex Denominator(const Complex& tau, const Complex& q) { return (TWO * tau) * (q * q) - ONE; }
double Norm(const Complex& d) { return d.Re * d.Re + d.Im * d.Im; }
Complex Reciprocal(const Complex& d, double n)
{
    const double inv = 1.0 / n;
    return {d.Re * inv, -d.Im * inv};
}
Complex Slope(const Complex& tau, const Complex& q)
{
    const Complex d = Denominator(tau, q);
    return Reciprocal(d, Norm(d));
}

// Length of a step along q when following a root: the classical fourth-order
// step keeps each root within a few parts in 1e8 of the exact one (closer than
// second-order steps of 0.001 came), and it is shortened near the branch
// points, where 2 tau q^2 - 1 vanishes and the root turns fast.
constexpr double kRootStep = 0.02;

}  // namespace

bool ResidueSeries::SeriesRoot(int s, double qMag, const Complex& q, Complex& tau)
{
    const Complex t0 = residues_tfn(AIRY0(s));
    const double Q2 = qMag * qMag;
    if (CpxAbs(t0 * C(Q2)) < 0.16) {
        tau = residues_TauFn0(t0, q);
        return true;
    }
    const Complex t1 = residues_tfn(AIRY1(s));
    if (CpxAbs(t1 * C(Q2)) > 1.44) {
        tau = residues_TauFn1(t1, Inv(q));
        return true;
    }
    tau = t0;
    return false;
}

void ResidueSeries::FollowRoots(Complex* tau, int count, const Complex& q)
{
    const double target = CpxAbs(q);
    const Complex dir = q / C(target);
    double along[2] = {0, 0};
    bool done[2] = {false, count < 2};
    while (!done[0] || !done[1]) {
        for (int r = 0; r < 2; ++r) {
            if (done[r])
                continue;
            Complex& t = tau[r];
            const Complex qc = C(along[r]) * dir;
            const Complex d = Denominator(t, qc);
            const double n = Norm(d);
            const double g = std::min(1.0, std::sqrt(n));
            // A floor on the step: the path never ends on a branch point itself.
            double len = std::max(kRootStep * g, kRootStep * 1e-6);
            done[r] = len >= target - along[r];
            if (done[r])
                len = target - along[r];
            const Complex h = C(len) * dir;
            const Complex half = C(0.5 * len) * dir;
            const Complex k1 = Reciprocal(d, n);
            const Complex k2 = Slope(t + half * k1, qc + half);
            const Complex k3 = Slope(t + half * k2, qc + half);
            const Complex k4 = Slope(t + h * k3, qc + h);
            t = t + (h * C(1.0 / 6.0)) * ((k1 + k4) + TWO * (k2 + k3));
            along[r] += len;
        }
    }
}

void ResidueSeries::FindRoots(Ground& ground, int s, double qMag, const Complex& q)
{
    Complex tau[2];
    if (SeriesRoot(s, qMag, q, tau[0])) {
        ground.tau[static_cast<std::size_t>(s)] = tau[0];
        ground.lastS = s;
        ++rootsFound_;
        return;
    }
    // The next root is most often wanted too: when it has to be followed as well, the two are
    // followed together.
    const bool pair = s + 1 < kMaxRoots && !SeriesRoot(s + 1, qMag, q, tau[1]);
    FollowRoots(tau, pair ? 2 : 1, q);
    ground.tau[static_cast<std::size_t>(s)] = tau[0];
    ground.lastS = s;
    ++rootsFound_;
    if (pair) {
        ground.tau[static_cast<std::size_t>(s + 1)] = tau[1];
        ground.lastS = s + 1;
        ++rootsFound_;
    }
}

ResidueSeries::Ground& ResidueSeries::GroundOf(const Complex& q)
{
    ++clock_;
    if (current_ && CpxCompare(current_->q, q)) {
        current_->used = clock_;
        return *current_;
    }
    Ground* oldest = &grounds_[0];
    for (Ground& g : grounds_) {
        if (g.used != 0 && CpxCompare(g.q, q)) {
            g.used = clock_;
            current_ = &g;
            return g;
        }
        if (g.used < oldest->used)
            oldest = &g;
    }
    oldest->q = q;
    oldest->invQSq = Inv(q * q);
    oldest->lastS = -1;
    oldest->used = clock_;
    current_ = oldest;
    return *oldest;
}

double ResidueSeries::Residues(double x, double qMag, double psi)
{
    if (!(qMag > 0))
        throw std::domain_error("Surface impedance parameter must be positive");
    const Complex q = CpxProd(C(qMag), CpxExp(CpxProd(J, C((3 * kPi) / 4 - psi))));
    Ground& ground = GroundOf(q);
    Complex sum{0, 0};
    for (int s = 0; s < kMaxRoots; ++s) {
        const auto i = static_cast<std::size_t>(s);
        if (s > ground.lastS)
            FindRoots(ground, s, qMag, q);
        const Complex term = CpxExp(CpxProd(CpxProd(J, ground.tau[i]), C(x))) / (TWO * ground.tau[i] - ground.invQSq);
        sum = sum + term;
        if (s > 0 && 0.00001 * CpxAbs(sum) > CpxAbs(term))
            break;
    }
    return std::sqrt((2 * kPi) * x) * CpxAbs(sum);
}

}  // namespace qvxAMGWave::modResidues

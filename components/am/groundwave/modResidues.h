// Spherical-earth groundwave beyond the flat-earth range: the residue
// (mode) series of Bremmer and Wait, W = sqrt(2 pi x) |sum exp(j tau_s x) /
// (2 tau_s - 1/q^2)|, over the roots tau_s of q w'(tau) + w(tau) = 0 with
// w(tau) = Ai(-2^(1/3) e^(-j pi/3) tau).
//
// The roots depend on q only; ResidueSeries keeps those it has found for the
// last q, so a distance search over one ground finds them computed.
#pragma once

#include "components/am/groundwave/modComplex.h"

#include <array>

namespace qvxAMGWave::modResidues {

// Magnitudes of the (s+1)-th zeros of Ai and Ai' (tabulated to s = 9, then
// the first two terms of the asymptotic expansions, A&S 10.4.94, 10.4.95).
// Throw std::out_of_range for s < 0.
double AIRY0(int s);
double AIRY1(int s);

// The root at q + h from the root tau at q (second-order Taylor step of
// dtau/dq = 1 / (2 tau q^2 - 1)).
Complex residues_TAUSTEP(const Complex& tau, const Complex& q, const Complex& h);
// Series of the root in q about a zero t of w, and in v = 1/q about a zero t of w'.
Complex residues_TauFn0(const Complex& t, const Complex& q);
Complex residues_TauFn1(const Complex& t, const Complex& v);

class ResidueSeries {
public:
    static constexpr int kMaxRoots = 51;

    // Attenuation factor magnitude at normalised distance x for the surface
    // impedance q = qMag exp(j (3 pi / 4 - psi)); qMag > 0.
    double Residues(double x, double qMag, double psi);

    // The index of the last cached root (-1 when none) and the q it belongs to.
    int LastS() const { return lastS_; }
    Complex LastQ() const { return lastQ_; }
    // How many roots have been found since construction (tests see reuse).
    long RootsFound() const { return rootsFound_; }

private:
    Complex FindRoot(int s, double qMag) const;

    Complex lastQ_{0, 0};
    Complex invQSq_{0, 0};
    std::array<Complex, kMaxRoots> tau_{};
    int lastS_ = 0;
    long rootsFound_ = 0;
};

}  // namespace qvxAMGWave::modResidues

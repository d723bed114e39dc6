// Spherical-earth groundwave beyond the flat-earth range: the residue
// (mode) series of Bremmer and Wait, W = sqrt(2 pi x) |sum exp(j tau_s x) /
// (2 tau_s - 1/q^2)|, over the roots tau_s of q w'(tau) + w(tau) = 0 with
// w(tau) = Ai(-2^(1/3) e^(-j pi/3) tau).
//
// The roots depend on q only; ResidueSeries keeps those it has found for the
// last few grounds, so a distance search over one ground, or a contour that
// moves between a few grounds, finds them computed. Only the roots the
// requested distance needs are found (and at most one more: two roots that
// both have to be followed are followed together).
#pragma once

#include "components/am/groundwave/modComplex.h"

#include <array>

namespace qvxAMGWave::modResidues {

// Magnitudes of the (s+1)-th zeros of Ai and Ai' (tabulated to s = 9, then
// the first two terms of the asymptotic expansions, A&S 10.4.94, 10.4.95).
// Throw std::out_of_range for s < 0.
double AIRY0(int s);
double AIRY1(int s);

// Series of the root in q about a zero t of w, and in v = 1/q about a zero t of w'.
Complex residues_TauFn0(const Complex& t, const Complex& q);
Complex residues_TauFn1(const Complex& t, const Complex& v);

class ResidueSeries {
public:
    static constexpr int kMaxRoots = 51;
    // Grounds whose roots are kept: a contour over mixed ground moves between
    // a few grounds radial after radial, and finding roots is the dear part.
    static constexpr int kGrounds = 8;

    // Attenuation factor magnitude at normalised distance x for the surface
    // impedance q = qMag exp(j (3 pi / 4 - psi)); qMag > 0.
    double Residues(double x, double qMag, double psi);

    // The index of the last cached root of the ground used last (-1 when
    // none) and the q it belongs to.
    int LastS() const { return current_ ? current_->lastS : 0; }
    Complex LastQ() const { return current_ ? current_->q : Complex{0, 0}; }
    // How many roots have been found since construction (tests see reuse).
    long RootsFound() const { return rootsFound_; }

private:
    struct Ground {
        Complex q{0, 0};
        Complex invQSq{0, 0};
        std::array<Complex, kMaxRoots> tau{};
        int lastS = -1;
        unsigned long used = 0;  // 0: never used
    };

    Ground& GroundOf(const Complex& q);
    // Root s from one of its series (true), or else its start at q = 0 (false).
    static bool SeriesRoot(int s, double qMag, const Complex& q, Complex& tau);
    // Follows count (1 or 2) roots from their starts along the straight path from q = 0 to q,
    // the two side by side: each step is a chain of four divisions, and two chains overlap.
    static void FollowRoots(Complex* tau, int count, const Complex& q);
    // Finds root s of the ground, and s + 1 with it when both have to be followed.
    void FindRoots(Ground& ground, int s, double qMag, const Complex& q);

    std::array<Ground, kGrounds> grounds_{};
    Ground* current_ = nullptr;
    unsigned long clock_ = 0;
    long rootsFound_ = 0;
};

}  // namespace qvxAMGWave::modResidues

// Flat-earth groundwave near the antenna: Sommerfeld's attenuation function of
// the complex numerical distance with a correction for the earth's curvature
// (a cubic in the curvature term up to |P| = 0.5, a third-order expansion in
// Q^3 beyond), after Norton's and Wait's surface-wave formulation as used for
// the groundwave curves of 47 CFR 73.184.
#pragma once

#include "components/am/groundwave/modComplex.h"

namespace qvxAMGWave::modSurface {

// Magnitude of the attenuation factor at numerical distance p, phase angle b
// (radians) and curvature parameter q. Throws ComponentError when the complex
// numerical distance would lie below the real axis (a negative imaginary part,
// which no ground of permittivity >= 1 gives).
double surface(double p, double b, double q);

// W = 1 + j sqrt(pi) z w(z), z = sqrt(P), by power series, complex erfc or the
// three-term rational approximation (Abramowitz and Stegun 7.1.29, 7.1.26 and
// the rational form of chapter 7), by the size of z.
Complex Sommerfld(const Complex& P);
Complex Sommerfld_W(const Complex& z);
Complex Surface_Series1(const Complex& u);
Complex Surface_Series2(const Complex& u);
Complex Surface_Series3(const Complex& u);
Complex surface_zadj3(const Complex& Q, const Complex& P, const Complex& W);

// erfc of a complex argument by Salzer's series (A&S 7.1.29), with the real
// erfc of A&S 7.1.26 (five coefficients, |error| < 1.5e-7).
Complex Salzer(const Complex& z);
double salzer_realerfc(double x);

}  // namespace qvxAMGWave::modSurface

#include "components/am/groundwave/modGWave.h"

#include "components/am/groundwave/modAMMain.h"
#include "components/am/groundwave/modSurface.h"
#include "platform/trap/ComponentErrTrap.h"

#include <cmath>
#include <stdexcept>

namespace qvxAMGWave::modGWave {

namespace {
constexpr double kPi = 3.14159265358979;
}

SeriesParams gwconst(double sigma_mS, double epsilon, double freq_MHz, double k, double dist_km)
{
    const double a = k * kEarthRadius_km;
    // Speed of propagation over ground, km/s (refractivity 315 N-units).
    const double c = 299792.5 / (1 + 0.000315);
    const double lambda = c / (1000000 * freq_MHz);
    const double X = 2 * std::pow(c * 0.00001, 2) * sigma_mS / freq_MHz;
    if (!(X > 0))
        throw std::domain_error("Conductivity must be above 0");
    const double b1 = modAMMain::ATan2(epsilon - 1, X);
    const double b2 = modAMMain::ATan2(epsilon, X);
    SeriesParams r;
    r.p = ((dist_km / lambda) * kPi) * std::pow(std::cos(b2), 2) / (X * std::cos(b1));
    r.b = 2 * b2 - b1;
    r.q = std::pow(lambda / (2 * kPi * a), 1.0 / 3.0) * std::sqrt(X * std::cos(b1)) / std::cos(b2);
    r.x = (dist_km / a) * std::pow(2 * kPi * a / lambda, 1.0 / 3.0);
    return r;
}

double SwitchDistance_km(double freq_MHz)
{
    return 80 * std::pow(kEarthFactor, 0.6667) / std::pow(freq_MHz, 0.3333);
}

FieldResult gwfield(modResidues::ResidueSeries& series, double sigma_mS, double epsilon, double freq_MHz,
                    double dist_km)
{
    if (dist_km == 0)
        return {0, 100};
    const SeriesParams s = gwconst(sigma_mS, epsilon, freq_MHz, kEarthFactor, dist_km);
    const double A = dist_km > SwitchDistance_km(freq_MHz) ? series.Residues(s.x, s.q, s.b * 0.5)
                                                           : modSurface::surface(s.p, s.b, s.q);
    if (!std::isfinite(A))
        throw ComponentError(6, "Overflow");
    return {A, A * 100 / dist_km};
}

double distToField(modResidues::ResidueSeries& series, double sigma_mS, double epsilon, double freq_MHz,
                   double field_mVm)
{
    if (field_mVm <= 0)
        return 5000;
    double D = 1 / field_mVm + 10;
    double h = D / 2;
    double g = 1;
    const double inc = field_mVm / 100000;
    double tol = inc > 0.00001 ? 0.00001 : inc;
    double E = 0;
    // The distance E was computed at. The answer is that distance, not the
    // one after the move that follows it: that move can be a whole search
    // step, which would put the answer up to a step past the level.
    double at = D;
    for (int step = 0; step < kMaxSearchSteps; ++step) {
        if (step > 0 && std::fabs(E - field_mVm) <= tol)
            return at;
        at = D;
        E = gwfield(series, sigma_mS, epsilon, freq_MHz, D).field_mVm;
        if (E > field_mVm) {
            D += h;
        } else {
            D -= h;
            if (D < 0)
                D += h / 2;
            g = 2;
        }
        h /= g;
        if (h == 0) {
            // The step has vanished: widen the tolerance so the search ends
            // where the field cannot come any closer.
            h = std::ldexp(1.0, -1073);
            tol += inc;
        }
    }
    throw ComponentError(6, "Distance search did not settle");
}

double SigmaAtDist(modResidues::ResidueSeries& series, double dist_km, double epsilon, double freq_MHz,
                   double field_mVm)
{
    double S = 64;
    double P = 0;
    double h = S / 2;
    double g = 1;
    while (std::fabs(S - P) > 0.001 && S >= 0.001 && S <= 5000) {
        const double E = gwfield(series, S, epsilon, freq_MHz, dist_km).field_mVm;
        P = S;
        if (E > field_mVm) {
            S -= h;
            if (S <= 0)
                S += h / 2;
            g = 2;
        } else {
            S += h;
        }
        h /= g;
    }
    return S;
}

}  // namespace qvxAMGWave::modGWave

/*
 * Evaluates the vertical factor of each tower at one elevation, choosing the formula by the
 * tower's type code. GetFth reads a tower into a Shape, passes it to Factor with the sine and
 * cosine of the angle, and stores the magnitude of the result. A tower with the same Shape as the
 * one before takes over its factor. The helpers throw on bad input; GetFth catches, logs once and
 * turns the exception into its return code.
 */
#include "components/am/field/modFTheta.h"

#include "components/am/field/modErrorTrap.h"

#include <algorithm>
#include <cmath>

namespace qvxAMField {

namespace {

struct Shape {
    double code, G, A, B, C, D;
    // Exact comparison is enough here: equal fields give equal factors, and ReadShape lets no NaN
    // in, which would compare unequal to itself.
    bool operator==(const Shape&) const = default;
};

Shape ReadShape(const AmTower_Type& t, std::size_t tower)
{
    Shape s{};
    s.code = SwitchNumber(t.top_loaded_switch, "top_loaded_switch", tower);
    s.G = FieldNumber(t.elec_hgt_deg, "elec_hgt_deg");
    s.A = ToploadNumber(t.topload_a, "topload_a");
    s.B = ToploadNumber(t.topload_b, "topload_b");
    s.C = ToploadNumber(t.topload_c, "topload_c");
    s.D = ToploadNumber(t.topload_d, "topload_d");
    return s;
}

double Divide(double n, double m)
{
    // For formulas where a zero denominator means the input cannot be evaluated; the throw ends
    // GetFth's loop. Guarded is the counterpart that answers 0 instead.
    if (m == 0.0)
        throw ComponentError(11, "Division by zero");
    return n / m;
}

// Catches an exact zero, as for a regular tower of height 0, where 1 - cos(0) = 0. A tiny
// denominator still divides.
double Guarded(double n, double m) { return m == 0.0 ? 0.0 : n / m; }

// s and c are the sine and cosine of the elevation. The result may be negative; GetFth takes the
// magnitude.
double Factor(const Shape& t, double s, double c)
{
    constexpr double d = kDegToRad;
    const double g = t.G * d, a = t.A * d, b = t.B * d, cc = t.C * d, dd = t.D * d;
    // A code such as 1.5 or 12 becomes -1 and ends in the default branch. The range is tested
    // before the cast because converting a double that does not fit an int is undefined.
    const int code = (t.code == std::floor(t.code) && t.code >= 0 && t.code <= 11) ? static_cast<int>(t.code) : -1;
    switch (code) {
    case 0:  // regular tower, 47 CFR 73.160(b)(1)
        // With G = 90 at 30 degrees elevation this is (cos 45 - cos 90) / (1 * 0.866) = 0.816.
        return Guarded(std::cos(g * s) - std::cos(g), (1 - std::cos(g)) * c);
    case 1:  // top-loaded tower, 47 CFR 73.160(b)(2)
        return Guarded(std::cos(b) * std::cos(a * s) - s * std::sin(b) * std::sin(a * s) - std::cos(a + b),
                       (std::cos(b) - std::cos(a + b)) * c);
    case 2: {  // regular sectionalized tower, 47 CFR 73.160(b)(3)
        const double delta = cc + dd - a;
        const double n = std::sin(delta) * (std::cos(b) * std::cos(a * s) - std::cos(a + b)) +
                         std::sin(b) * (std::cos(dd) * std::cos(cc * s) - s * std::sin(dd) * std::sin(cc * s) -
                                        std::cos(delta) * std::cos(a * s));
        const double m = c * (std::sin(delta) * (std::cos(b) - std::cos(a + b)) + std::sin(b) * (std::cos(dd) - std::cos(delta)));
        return Guarded(n, m);
    }
    case 3: {
        // 1.57079633 is 90 degrees in radians. At the horizon s is 0, so the numerator is 2 + 1 -
        // cos(a), equal to the denominator, and the factor is 1.
        const double h = a + 1.57079633;
        return Guarded(2 * std::cos(1.57079633 * s) * std::cos(h * s) + std::cos(a * s) - std::cos(a), (3 - std::cos(a)) * c);
    }
    case 4:
        return Guarded((std::cos(a * s) - std::cos(a)) * std::cos(a * s), (1 - std::cos(a)) * c);
    case 5: {  // the C and D of this formula are plain numbers
        const double C = t.C, D = t.D;
        const double first = Divide(std::cos(a * s) - std::cos(a), c);
        const double second = Divide(D * c * C * (std::cos(a * s) + std::cos((a + b) * s)), C * C - s * s);
        // At the horizon the sum is 1 - cos(a) + 2D/C, which this divisor brings to 1.
        return Divide(first + second, 2 * D / C + 1 - std::cos(a));
    }
    case 6:
        return Guarded(std::cos(a * s) - std::cos(a - b) * std::cos(b * s) + s * std::sin(a - b) * std::sin(b * s),
                       (1 - std::cos(a - b)) * c);
    case 7: {
        const double C = t.C;
        return Guarded(C * (std::cos(a * s) - std::cos(a)) + std::cos(b * s) - std::cos(b - a) * std::cos(a * s) -
                           s * std::sin(b - a) * std::sin(a * s),
                       (C * (1 - std::cos(a)) + 1 - std::cos(b - a)) * c);
    }
    case 8: {
        // As k exceeds 1, k * k - s * s stays at or above about 0.3 and needs no zero test.
        constexpr double k = 1.14;
        const double C = t.C, D = t.D;
        const double R = -(2 * k * c / (k * k - s * s)) *
                         (2 * std::cos(k * b) * std::cos(a * s) - std::cos(k * (b - a)) - std::cos(g * s));
        // At s = 0 this Divide throws, so GetFth must not call this case for the horizon.
        const double I = D * c *
                         (Divide(std::sin(g * s), s) +
                          (k / (k * k - s * s)) * (std::sin(k * (b - a)) - 2 * std::sin(k * b) * std::cos(a * s) + s * std::sin(g * s) / k));
        return Divide(std::sqrt(R * R + I * I), C);
    }
    case 9: {
        // Two stacked dipoles without an element factor: the quotient grows
        // without bound towards the zenith, where cos(theta) vanishes, and at
        // 90 degrees the rounded conversion leaves a cosine of 1.8e-9 and a
        // factor of tens of millions. The factor is held to its horizontal
        // value 1, the largest the formula gives over the useful angles.
        const double f = Divide(std::cos(a * s) * (2 * std::cos(a * s) + std::cos(b * s)), 3 * c);
        // The magnitude is taken before the limit, so a large negative quotient is held to 1 as
        // well.
        return std::min(std::fabs(f), 1.0);
    }
    case 10:
        return Guarded(std::cos(a - cc) * std::cos(cc * s) - s * std::sin(a - cc) * std::sin(cc * s) -
                           std::cos(a - b) * std::cos(b * s) + s * std::sin(a - b) * std::sin(b * s),
                       (std::cos(a - cc) - std::cos(a - b)) * c);
    case 11: {
        constexpr double k = 0.9;
        const double delta = 2.5 * kDegToRad;
        // k * k * s * s is at most 0.81, so this divisor cannot vanish.
        const double P = Divide(c, 1 - k * k * s * s);
        const double N1 = std::cos(a * s) * std::cos(b / k) - std::cos(delta * s) * std::cos((a + b - delta) / k) +
                          k * s * std::sin((a + b - delta) / k) * std::sin(delta * s);
        const double r = Divide(std::sin(b / k), std::sin((cc + dd - a) / k));
        const double N2 = std::cos(cc * s) * std::cos(dd / k) - k * s * std::sin(dd / k) * std::sin(cc * s) -
                          std::cos(a * s) * std::cos((cc + dd - a) / k);
        const double M1 = std::cos(b / k) - std::cos((a + b - delta) / k);
        const double M2 = r * (std::cos(dd / k) - std::cos((cc + dd - a) / k));
        return Divide((N1 + r * N2) * P, M1 + M2);
    }
    default:
        throw ComponentError(kErrMissingFormula, "Missing Formula.");
    }
}

} // namespace

int GetFth(double theta_rad, const AmTowerArray& towers, std::vector<double>& f)
{
    f.assign(towers.size(), 0.0);
    const double s = std::sin(theta_rad), c = std::cos(theta_rad);
    try {
        Shape previous{};
        for (std::size_t i = 0; i < towers.size(); ++i) {
            const Shape shape = ReadShape(towers[i], i + 1);
            // The i > 0 test matters: previous starts with zeros, so a first tower whose fields
            // are all 0 would match it and read f[-1].
            if (i > 0 && shape == previous) {
                f[i] = f[i - 1];
                continue;
            }
            // Type 8 divides by s, which is 0 at the horizon, so the reference value 1 is given
            // directly.
            const double v = (shape.code == 8 && theta_rad <= 0.0) ? 1.0 : Factor(shape, s, c);
            if (!std::isfinite(v))
                throw ComponentError(6, "Overflow");
            f[i] = std::fabs(v);
            previous = shape;
        }
    } catch (const std::exception& e) {
        ErrTrap("modFTheta:Getfth:0", e);
        return 14;
    }
    return 0;
}

} // namespace qvxAMField

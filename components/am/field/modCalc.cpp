/*
 * Turns a tower list into the constant K, then into theoretical and augmented fields. CalcRMS
 * places the towers with RefTwr1, measures pairs with spcpsi, integrates RelativeRmsAt over
 * elevation and corrects the result with the losses from CurLos. theoRad uses K for the field at
 * one point, and CalcAugA and CalcAug build the augmented pattern on it, with the values of the
 * first feeding the second. The functions share no state; helpers signal bad input by throwing
 * ComponentError, which the outer procedures catch, most of them logging it and answering a
 * failure value.
 */
#include "components/am/field/modCalc.h"

#include "components/am/field/modErrorTrap.h"
#include "components/am/field/modFTheta.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qvxAMField {

double ATan2(double y, double x)
{
    // An x near zero is taken as a right angle, which avoids the division. Otherwise the
    // first-quadrant angle is found and then mirrored by the signs: y = 1, x = -1 gives 0.7854,
    // then 3.14159 - 0.7854 = 2.3562.
    double a = std::fabs(x) < 0.0000001 ? 3.14159 / 2 : std::fabs(std::atan(y / x));
    if (x < 0)
        a = 3.14159 - a;
    if (y < 0)
        a = -a;
    return a;
}

AmTowerArray RefTwr1(const AmTowerArray& towers)
{
    AmTowerArray r = towers;
    for (std::size_t i = 0; i < towers.size(); ++i) {
        // With the switches cleared, passing the result through this function again moves nothing.
        // The switch is therefore read from the input list below, not from r.
        r[i].tower_ref_switch = AmVariant::FromInt16(0);
        const double sw = SwitchNumber(towers[i].tower_ref_switch, "tower_ref_switch", i + 1);
        if (std::fabs(sw) > 32767.5)
            throw ComponentError(6, "Overflow (tower_ref_switch)");
        if (std::nearbyint(sw) == 0.0)  // halves to the even neighbour
            continue;
        // The first tower has no predecessor to be placed from, so a set switch puts it at the
        // origin.
        if (i == 0) {
            r[0].orientation_deg = AmVariant::FromInt16(0);
            r[0].spacing_deg = AmVariant::FromInt16(0);
            continue;
        }
        // The previous tower is read from r, where it has already been placed from the reference
        // point, so chains add up. A tower 90 degrees away at azimuth 90 from one that stands at
        // spacing 90, azimuth 0 gets x = y = 90, hence spacing 127.28 and orientation 45.
        const double s1 = FieldNumber(r[i - 1].spacing_deg, "spacing_deg") * kDegToRad;
        const double o1 = FieldNumber(r[i - 1].orientation_deg, "orientation_deg") * kDegToRad;
        const double s2 = FieldNumber(towers[i].spacing_deg, "spacing_deg") * kDegToRad;
        const double o2 = FieldNumber(towers[i].orientation_deg, "orientation_deg") * kDegToRad;
        const double x = s1 * std::cos(o1) + s2 * std::cos(o2);
        const double y = s1 * std::sin(o1) + s2 * std::sin(o2);
        r[i].spacing_deg = AmVariant::FromDouble(std::sqrt(x * x + y * y) * kRadToDeg);
        // ATan2 would answer a right angle for a tower that lands on the reference point, so the
        // direction is set to 0 here.
        if (x == 0.0 && y == 0.0) {
            r[i].orientation_deg = AmVariant::FromInt16(0);
        } else {
            double o = ATan2(y, x) * kRadToDeg;
            if (o < 0)
                o += 360;
            r[i].orientation_deg = AmVariant::FromDouble(o);
        }
    }
    return r;
}

PreparedArray PrepareArray(const AmTowerArray& towers)
{
    PreparedArray a;
    a.referenced = RefTwr1(towers);
    // Each tower's type read once here, where a type that is not one number is
    // refused naming its tower and text; GetFth reads it at every elevation and
    // can only say that a factor failed.
    for (std::size_t i = 0; i < a.referenced.size(); ++i)
        SwitchNumber(a.referenced[i].top_loaded_switch, "top_loaded_switch", i + 1);
    // The four vectors run parallel to referenced: index i is the same tower in each, which
    // ArrayField relies on.
    for (const auto& t : a.referenced) {
        a.ratio.push_back(FieldNumber(t.field_ratio, "field_ratio"));
        a.phase_rad.push_back(FieldNumber(t.phasing_deg, "phasing_deg") * kDegToRad);
        a.spacing_rad.push_back(FieldNumber(t.spacing_deg, "spacing_deg") * kDegToRad);
        a.orientation_rad.push_back(FieldNumber(t.orientation_deg, "orientation_deg") * kDegToRad);
    }
    return a;
}

double ArrayField(const PreparedArray& a, const std::vector<double>& f, double azimuth_deg, double elevation_deg, double K)
{
    const double phi = azimuth_deg * kDegToRad, ct = std::cos(elevation_deg * kDegToRad);
    double C = 0, S = 0;
    for (std::size_t i = 0; i < a.ratio.size() && i < f.size(); ++i) {
        const double amp = a.ratio[i] * f[i];
        // A tower's phase is its own phase plus its spacing projected on the direction of
        // observation. With equal towers, one at the origin with phase 0 and one at spacing 90
        // with phase -90, the phases agree towards the second tower and the fields add; in the
        // opposite direction they differ by 180 degrees and cancel.
        const double psi = a.phase_rad[i] + a.spacing_rad[i] * std::cos(phi - a.orientation_rad[i]) * ct;
        C += amp * std::cos(psi);
        S += amp * std::sin(psi);
    }
    return std::sqrt(C * C + S * S) * K;
}

int theoRad(double azimuth_deg, double elevation_deg, double K, const AmTowerArray& towers, double& E)
{
    try {
        const PreparedArray a = PrepareArray(towers);
        std::vector<double> f;
        if (GetFth(elevation_deg * kDegToRad, a.referenced, f) != 0)
            throw ComponentError(kErrFTheta, "Can't calculate f(theta) for indicated tower type.");
        const double e = ArrayField(a, f, azimuth_deg, elevation_deg, K);
        if (!std::isfinite(e))
            throw ComponentError(6, "Overflow");
        // E is assigned after the finite check, so the caller's value survives a failure.
        E = e;
        return 0;
    } catch (const std::exception& e) {
        ErrTrap("modCalc:theoRad:0", e);
        return 1;
    }
}

int spcpsi(const AmTowerArray& r, ArrayPairs& pairs, std::string* tooClose)
{
    const std::size_t n = r.size();
    pairs.n = n;
    pairs.spacing.assign(n * n, 0.0);
    pairs.psi.assign(n * n, 0.0);
    if (n < 2)
        return 0;
    std::vector<double> O(n), S(n), Ph(n);
    for (std::size_t i = 0; i < n; ++i) {
        O[i] = FieldNumber(r[i].orientation_deg, "orientation_deg") * kDegToRad;
        S[i] = FieldNumber(r[i].spacing_deg, "spacing_deg") * kDegToRad;
        Ph[i] = FieldNumber(r[i].phasing_deg, "phasing_deg") * kDegToRad;
    }
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // Law of cosines on the two polar positions, in radians squared. The limit below also
            // stops a coincident pair, whose difference may round to slightly under zero, before
            // the square root.
            const double d2 = S[i] * S[i] + S[j] * S[j] - 2 * S[i] * S[j] * std::cos(O[i] - O[j]);
            if (d2 < 0.001) {
                if (tooClose)
                    *tooClose = "Towers " + std::to_string(j + 1) + " and " + std::to_string(i + 1) +
                                " are too close together.\r\nThey are in approximately the same location!";
                return 1;
            }
            const double d = static_cast<double>(static_cast<float>(std::sqrt(d2)));
            pairs.spacing[j * n + i] = pairs.spacing[i * n + j] = d;
            pairs.psi[j * n + i] = Ph[i] - Ph[j];
            pairs.psi[i * n + j] = -(Ph[i] - Ph[j]);
        }
    }
    return 0;
}

double bessel(double x)
{
    // The power series loses every digit beyond about 24 radians (arrays
    // spaced over about 1380 electrical degrees); the library function holds
    // full precision at any argument.
    return std::cyl_bessel_j(0.0, std::fabs(x));
}

double RelativeRmsAt(double theta_rad, const AmTowerArray& r, const ArrayPairs& pairs, std::vector<double>* factors)
{
    const std::size_t n = r.size();
    const double c = std::cos(theta_rad);
    std::vector<double> f;
    if (GetFth(theta_rad, r, f) != 0)
        throw ComponentError(kErrFTheta, "Can't calculate f(theta) for indicated tower type.");
    std::vector<double> E(n);
    for (std::size_t i = 0; i < n; ++i)
        E[i] = FieldNumber(r[i].field_ratio, "field_ratio") * f[i];
    double T = 0;
    for (std::size_t i = 0; i < n; ++i) {
        double inner = E[i];  // M(i, i) = 1
        for (std::size_t j = 0; j < n; ++j) {
            if (j == i)
                continue;
            // Averaging the squared field over all azimuths turns each pair's cross term into this
            // cosine times a Bessel value, so no azimuth loop is needed. Both orders of a pair are
            // visited, which supplies the factor 2. Two towers with E = 1 and phases 90 degrees
            // apart have cosine 0 and give sqrt(2) at any spacing.
            inner += E[j] * std::cos(pairs.Psi(i, j)) * bessel(c * pairs.Spacing(i, j));
        }
        T += E[i] * inner;
    }
    if (factors)
        *factors = std::move(f);
    // T is a mean square, but cancellation can round it just below zero; the absolute value keeps
    // the root a number.
    return std::sqrt(std::fabs(T));
}

std::vector<double> ElevationSteps(double delta_deg)
{
    std::vector<double> e{0.0};
    // Without this return a step of 0 or less would keep the loop below from advancing towards its
    // limit.
    if (!(delta_deg > 0))
        return e;
    // A step of 10 yields 0, 10, up to 80; a step of 60 yields 0 alone, since 60 exceeds 90 - 60.
    for (double x = delta_deg; std::fabs(x) <= 90 - delta_deg; x += delta_deg)
        e.push_back(x);
    return e;
}

double HemisphereRms(const std::vector<double>& elevations_deg, const std::vector<double>& r, double delta_deg)
{
    double W = 0;
    // Trapezoidal rule: the horizon is an end point and gets half weight, while the zenith would
    // have cosine 0 and can be left out. With r = 1 throughout and a step of 10 degrees the result
    // is about 0.9987, close to the exact 1.
    for (std::size_t i = 0; i < elevations_deg.size() && i < r.size(); ++i)
        W += elevations_deg[i] == 0 ? r[i] * r[i] / 2 : r[i] * r[i] * std::cos(elevations_deg[i] * kDegToRad);
    return std::sqrt(W * delta_deg * kDegToRad);
}

int CalcRMS(double& K, double PkW, double& RMS0, const AmTowerArray& towers, double delta_deg, std::string* reason)
{
    try {
        if (!(PkW > 0) || !std::isfinite(PkW))
            throw ComponentError(kErrNominalPower, "Nominal Power <= 0");
        if (!(delta_deg > 0) || delta_deg > 90)
            throw ComponentError(5, "Elevation step must lie above 0 and at most 90 degrees");
        if (towers.empty())
            throw ComponentError(9, "No towers");
        const AmTowerArray r = RefTwr1(towers);
        ArrayPairs pairs;
        std::string close;
        if (spcpsi(r, pairs, &close) != 0) {
            if (reason)
                *reason = close;
            throw ComponentError(kErrTowerSpacing, "Tower spacing error.");
        }
        const std::vector<double> elevations = ElevationSteps(delta_deg);
        std::vector<double> rr;
        for (const double e : elevations) {
            rr.push_back(RelativeRmsAt(e * kDegToRad, r, pairs));
            // RMS0 is set at the first step and K at the very end, so a refusal in between leaves
            // K unchanged but RMS0 already new.
            if (e == 0)
                RMS0 = rr.back();
        }
        const double Rh = HemisphereRms(elevations, rr, delta_deg);
        if (Rh == 0)
            throw ComponentError(kErrRmsZero, "Total RMS(hem) = 0.0.");
        // K0 is the constant for an array without losses: for 1 kW and Rh = 2 it is 122.43, half
        // the uniform field.
        const double K0 = kHemisphereField1kW * std::sqrt(PkW) / Rh;
        std::vector<double> R(r.size(), 1.0), loss, cur;
        if (!CurLos(r, K0, R, loss, cur)) {
            if (reason)
                *reason = "A tower type has no current formula; the loss cannot be computed.";
            return 1;
        }
        const double sumLoss = std::accumulate(loss.begin(), loss.end(), 0.0);
        // Radiated power and loss both grow with K squared, so one scaling brings their sum back
        // to the nominal power. A loss of 0.05 kW at 1 kW multiplies K0 by sqrt(1 / 1.05) = 0.976.
        K = K0 * std::sqrt(PkW / (sumLoss + PkW));
        return 0;
    } catch (const std::exception& e) {
        // Text already in reason, such as the message about two close towers, is kept and the
        // exception's text goes on a new line beneath it.
        if (reason && reason->empty())
            *reason = e.what();
        else if (reason)
            *reason += std::string("\r\n") + e.what();
        ErrTrap("modCalc:CalcRMS:0", e);
        return 1;
    }
}

double CalcErss(double K, const AmTowerArray& towers)
{
    try {
        double sum = 0;
        for (const auto& t : towers) {
            const double fr = FieldNumber(t.field_ratio, "field_ratio");
            sum += fr * fr;
        }
        // Ratios 1 and 0.5 with K = 100 give 111.8.
        return K * std::sqrt(sum);
    } catch (const std::exception& e) {
        ErrTrap("modCalc:CalcErss:0", e);
        return 0;
    }
}

double CalcGtheta(const AmTowerArray& towers)
{
    try {
        const AmTowerArray r = RefTwr1(towers);
        if (r.empty())
            throw ComponentError(9, "No towers");
        std::size_t shortest = 0;
        double least = 0;
        for (std::size_t i = 0; i < r.size(); ++i) {
            const double code = SwitchNumber(r[i].top_loaded_switch, "top_loaded_switch", i + 1);
            double h = 0;
            if (code == 0)
                h = FieldNumber(r[i].elec_hgt_deg, "elec_hgt_deg");
            else if (code == 1 || code == 3)
                h = ToploadNumber(r[i].topload_a, "topload_a");
            else if (code == 2)
                h = ToploadNumber(r[i].topload_b, "topload_b");
            // The first tower seeds the minimum, and the strict comparison keeps the earliest of
            // several equally short towers.
            if (i == 0 || h < least) {
                least = h;
                shortest = i;
            }
        }
        std::vector<double> f;
        GetFth(0.0, r, f);  // a tower without a factor counts with 0
        const double fs = f[shortest];
        // The divisor is sqrt(1.0625), so a factor of 1 stays 1 under the rule for 180 degrees and
        // above, while a factor of 0 becomes 0.2425 rather than vanishing.
        return least < 180 ? fs : std::sqrt(fs * fs + 0.0625) / 1.030776;
    } catch (const std::exception& e) {
        ErrTrap("modCalc:CalcGtheta:0", e);
        return 0;
    }
}

double CalcQo(double Erss, double PkW, double g)
{
    // Refuses a negative power, or one that is not a number, before the square root.
    if (!(PkW >= 0))
        return 0;
    const double a = 0.025 * g * Erss;
    const double b = 10.0 * g * std::sqrt(PkW);
    // For g = 1 and 1 kW the second term is 10: an Erss of 300 gives 7.5 and loses to it, one of
    // 500 gives 12.5 and wins.
    return a > b ? a : b;
}

namespace {

// One augmentation as numbers. index holds its place in the caller's list, which sorting would
// otherwise lose and by which the values in A are stored.
struct Aug {
    double azimuth, radiation, span;
    std::size_t index;
};

std::vector<Aug> ReadAugs(const AmAugArray& augs)
{
    std::vector<Aug> v;
    v.reserve(augs.size());
    for (std::size_t i = 0; i < augs.size(); ++i)
        v.push_back({FieldNumber(augs[i].azimuth_deg, "azimuth_deg"), FieldNumber(augs[i].radiation_aug, "radiation_aug"),
                     FieldNumber(augs[i].span_deg, "span_deg"), i});
    return v;
}

// Application order: ascending azimuth, the wider span first, then the
// smaller radiation; equal augmentations keep their list order.
std::vector<Aug> Ordered(const AmAugArray& augs)
{
    std::vector<Aug> v = ReadAugs(augs);
    // CalcAugA and CalcAug each sort for themselves and must arrive at the same order, because
    // every value was worked out for the field left by the ones before it.
    std::stable_sort(v.begin(), v.end(), [](const Aug& a, const Aug& b) {
        if (a.azimuth != b.azimuth)
            return a.azimuth < b.azimuth;
        if (a.span != b.span)
            return a.span > b.span;
        return a.radiation < b.radiation;
    });
    return v;
}

// Angular distance from a sector's centre, 0 to 180 degrees, across north.
double AngularDistance(double azimuth, double centre)
{
    // fmod keeps the sign of the difference: azimuth 10 against centre 350 gives -340, then 20
    // after the correction.
    double d = std::fmod(azimuth - centre, 360.0);
    if (d < 0)
        d += 360;
    return d > 180 ? 360 - d : d;
}

// Falls from 1 at the centre to 0 at half the span: 10 degrees off the centre of a span of 40
// gives cos 45 = 0.707.
double Taper(double D, double span) { return std::cos(kDegToRad * (180 * (D / span))); }

} // namespace

std::vector<double> CalcAugA(const AmAugArray& augs, const AmTowerArray& towers, double K, double Q, double g)
{
    try {
        const std::vector<Aug> order = Ordered(augs);
        std::vector<double> A(augs.size(), 0.0);
        double etheo = 0;
        for (std::size_t k = 0; k < order.size(); ++k) {
            const Aug& a = order[k];
            theoRad(a.azimuth, 0, K, towers, etheo);
            // The standard field in the horizontal plane at the sector's centre. With Q = 10 and a
            // theoretical field of 100 its square is 11135.25, so a wanted radiation of 120 with
            // no earlier overlap yields A = 14400 - 11135.25 = 3264.75; a radiation below the
            // standard field yields a negative value.
            const double estd = 1.05 * std::sqrt(Q * Q + etheo * etheo);
            double s = estd * estd;
            for (std::size_t j = 0; j < k; ++j) {
                const Aug& b = order[j];
                const double D = AngularDistance(a.azimuth, b.azimuth);
                // Earlier augmentations count when this centre lies inside their sector. Their A
                // is already final, since j runs over places before k in the application order.
                if (D < b.span * 0.5) {
                    const double t = Taper(D, b.span);
                    s += (t * g) * (t * g) * A[b.index];
                }
            }
            A[a.index] = a.radiation * a.radiation - s;
        }
        return A;
    } catch (const std::exception& e) {
        ErrTrap("modCalc:CalcAugA:0", e);
        return {};
    }
}

double CalcAug(double Estd, double g, double azimuth_deg, double elevation_deg, const std::vector<double>& A,
               const AmAugArray& augs, double K, double /*Q*/, const AmTowerArray& towers)
{
    double E = Estd;
    try {
        // The empty list that CalcAugA answers on failure stops here, and the standard field is
        // returned unchanged.
        if (A.size() != augs.size())
            return E;
        for (const Aug& a : Ordered(augs)) {
            const double D = AngularDistance(azimuth_deg, a.azimuth);
            if (D > a.span * 0.5)
                continue;
            const double t = Taper(D, a.span);
            const double value = A[a.index];
            // Each augmentation works on the field left by the previous one. At the centre with g
            // = 1, a standard field whose square is 11135.25 and A = 3264.75 give back sqrt(14400)
            // = 120.
            const double rho = E * E + (t * g) * (t * g) * value;
            if (value < 0) {
                double et = 0;
                theoRad(azimuth_deg, elevation_deg, K, towers, et);
                // A negative value lowers the field, but not beneath the theoretical field at this
                // point, which also stands in when rho has no real root.
                E = rho < 0 ? et : std::max(std::sqrt(rho), et);
            } else {
                E = std::sqrt(rho);
            }
        }
    } catch (const std::exception&) {
        // a field that does not read leaves the field reached so far
    }
    return E;
}

bool CurLos(const AmTowerArray& towers, double K, const std::vector<double>& R, std::vector<double>& Ploss,
            std::vector<double>& Icur)
{
    const std::size_t n = towers.size();
    Icur.assign(n, 0.0);
    Ploss.assign(n, 0.0);
    bool result = true;
    try {
        constexpr double d = kDegToRad;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& t = towers[i];
            const double E = FieldNumber(t.field_ratio, "field_ratio") * K;
            const double code = SwitchNumber(t.top_loaded_switch, "top_loaded_switch", i + 1);
            // A tower of zero height makes 1 - cos(g) exactly 0; throwing here ends the whole
            // calculation with false instead of spreading an infinite current.
            auto denominator = [](double m) {
                if (m == 0.0)
                    throw ComponentError(11, "Division by zero");
                return m;
            };
            double I = 0;
            if (code == 0) {
                const double g = FieldNumber(t.elec_hgt_deg, "elec_hgt_deg") * d;
                I = E / denominator(kZ * (1 - std::cos(g)));
                // Up to 90 degrees the sine converts the loop current to the current at the base;
                // taller towers keep the loop value. The limit lies just above pi / 2, so 90
                // degrees itself is included.
                if (g <= 1.57079633)
                    I *= std::sin(g);
            } else if (code == 1) {
                const double a = ToploadNumber(t.topload_a, "topload_a") * d, b = ToploadNumber(t.topload_b, "topload_b") * d;
                I = E / denominator(kZ * (std::cos(b) - std::cos(a + b)));
                if (a + b <= 1.57079633)
                    I *= std::sin(a + b);
            } else if (code == 2) {
                const double a = ToploadNumber(t.topload_a, "topload_a") * d, b = ToploadNumber(t.topload_b, "topload_b") * d;
                const double c = ToploadNumber(t.topload_c, "topload_c") * d, dd = ToploadNumber(t.topload_d, "topload_d") * d;
                const double delta = c + dd - a;
                I = E * std::sin(3.1415927 - delta) /
                    denominator(kZ * (std::cos(b) - std::cos(a + b) - (std::cos(dd) - std::cos(delta)) * std::sin(b)));
            } else if (code == 3) {
                const double a = ToploadNumber(t.topload_a, "topload_a") * d, b = ToploadNumber(t.topload_b, "topload_b") * d;
                I = E / denominator(kZ * (2 - std::cos(2 * (b - a)) - std::cos(a)));
            } else if (code == 4) {
                const double a = ToploadNumber(t.topload_a, "topload_a") * d;
                I = E / denominator(2 * kZ * (1 - std::cos(a)));
            } else {
                // The remaining towers are still computed, but the caller learns through false
                // that the set is incomplete.
                result = false;
                continue;
            }
            if (i >= R.size())
                throw ComponentError(9, "Subscript out of range (loss resistance)");
            Icur[i] = I;
            // Watts to kilowatts: 5 A through 1 ohm is 25 W, stored as 0.025.
            Ploss[i] = I * I * R[i] / 1000;
        }
    } catch (const std::exception& e) {
        ErrTrap("Module; modCalc: CurLos Line:0", e);
        return false;
    }
    return result;
}

} // namespace qvxAMField

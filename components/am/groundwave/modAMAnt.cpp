/*
 * Adds the towers' fields as phasors at each azimuth and turns the sum into the theoretical,
 * standard or augmented pattern. GetIDF1 works in a fixed order: it checks the counts and the
 * power, finds the constant K, settles the augmentation increments by azimuth, then evaluates the
 * record's azimuths. SqrSum and Taper serve both the increments and the final pass, which keeps
 * the two consistent. Results gather in a copy that replaces the caller's record last, so a throw
 * leaves it as it was.
 */
#include "components/am/groundwave/modAMAnt.h"

#include "components/am/groundwave/modAMMain.h"
#include "components/am/records/AmTowerGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qvxAMGWave::modAMAnt {

namespace {

constexpr double d = 0.017453292519943;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530718;

struct Tower { double F, P, S, O; };  // field ratio; phasing, spacing, orientation in degrees
struct Aug { double a, s, R, A; };    // azimuth and span in radians, required field, increment

// K scales the field, so it enters squared. Take two towers of F 1, one with P 0 and S 0, the
// other with P -90, S 90 and O 0: azimuth 0 gives psi 0 for both and 4 K^2, azimuth 180 gives psi
// -180 for the second and the fields cancel.
double SqrSum(const std::vector<Tower>& t, double phiDeg, double K)
{
    double sn = 0, c = 0;
    for (const Tower& w : t) {
        const double psi = w.P + w.S * std::cos((phiDeg - w.O) * d);
        sn += w.F * std::sin(psi * d);
        c += w.F * std::cos(psi * d);
    }
    return (sn * sn + c * c) * K * K;
}

// A blank or zero number counts as empty but Null does not, so a Null first tower number still
// gets K computed.
bool EmptyNumber(const AmVariant& v)
{
    if (v.vt == AmVariant::Empty)
        return true;
    if (v.vt == AmVariant::String)
        return v.s.trimmed().isEmpty() || v.ToDouble() == 0;
    if (v.vt == AmVariant::Null)
        return false;
    return v.ToDouble() == 0;
}

// Whether the augmentation centred on a with span s covers r (radians), and
// the azimuth t it covers it at (shifted by a turn across north).
bool Covers(double a, double s, double r, double& t)
{
    // An augmentation at 10 degrees with a span of 40 runs from -10 to 30, so azimuth 355 is
    // matched as -5; Taper needs that shifted value to get the true offset from the centre.
    const double lo = a - 0.5 * s;
    const double hi = 0.5 * s + a;
    if (lo < r && r < hi) { t = r; return true; }
    if (hi >= kTwoPi && lo <= r + kTwoPi && r + kTwoPi <= hi) { t = r + kTwoPi; return true; }
    if (lo <= 0 && lo <= r - kTwoPi && r - kTwoPi <= hi) { t = r - kTwoPi; return true; }
    return false;
}

bool CoversOpen(double a, double s, double r, double& t)
{
    const double lo = a - 0.5 * s;
    const double hi = 0.5 * s + a;
    if (lo < r && r < hi) { t = r; return true; }
    if (hi >= kTwoPi) {
        t = r + kTwoPi;
        return lo < t && t < hi;
    }
    if (lo < 0) {
        t = r - kTwoPi;
        return lo < t && t < hi;
    }
    return false;
}

// Gives 1 at the centre, 0.5 a quarter of the span away and 0 at the edge.
double Taper(double a, double t, double s) { const double c = std::cos(std::fabs(a - t) * kPi / s); return c * c; }

}  // namespace

void GetIDF1(const AmAntSys_Type& sys, const AmTowerArray& towerRecs, const AmAugArray& augRecs, int mode,
             AmPattern_Type& pat)
{
    const bool standard = mode == kStandard || mode == kAugmented;
    const int n = sys.tower_count.ToInt16();
    if (n < 0 || static_cast<std::size_t>(n) > towerRecs.size())
        throw std::out_of_range("Subscript out of range: tower count beyond the towers");
    const AmTowerArray used(towerRecs.begin(), towerRecs.begin() + n);
    std::vector<double> spacing, orientation;
    am_tower_ref(used, spacing, orientation);
    std::vector<Tower> t(used.size());
    for (std::size_t j = 0; j < t.size(); ++j)
        t[j] = {used[j].field_ratio.ToDouble(), used[j].phasing_deg.ToDouble(), spacing[j], orientation[j]};

    double Q0 = sys.q_Factor.ToDouble();
    const int augCount = sys.aug_count.ToInt16();
    if (augCount < 0 || static_cast<std::size_t>(augCount) > augRecs.size())
        throw std::out_of_range("Subscript out of range: augmentation count beyond the augmentations");
    const double power = sys.Power.ToDouble();
    if (power < 0)
        throw std::domain_error("Invalid procedure call or argument: negative power");

    // The multiplying constant: the theoretical pattern's RMS over 72
    // azimuths equals the system's theoretical RMS.
    double K = pat.K;
    double Erss = pat.Erss;
    std::vector<Aug> augs;
    // When this is false, K and Erss stay as the record gave them and no augmentation is applied.
    const bool numbered = n >= 1 && !EmptyNumber(towerRecs[0].tower_num);
    if (numbered) {
        double sum = 0;
        for (int gi = 1; gi <= 72; ++gi)
            sum += SqrSum(t, 5.0 * gi, 1.0);
        if (!(sum > 0))
            throw std::domain_error("Division by zero: the array radiates no field");
        // One tower of ratio 1 sums to 72, so K then equals rms_Theoretical.
        K = sys.rms_Theoretical.ToDouble() / std::sqrt(sum / 72);
        if (standard) {
            double sq = 0;
            for (const Tower& w : t)
                sq += w.F * w.F;
            Erss = std::sqrt(sq) * K;
            // A negative q_Factor selects this default: Erss 400 and Power 5 give the larger of 10
            // and 22.36.
            if (Q0 < 0)
                Q0 = std::max(0.025 * Erss, 10 * std::sqrt(std::max(1.0, power)));
            if (mode == kAugmented && augCount > 0) {
                for (int k = 0; k < augCount; ++k) {
                    const AmAug_Type& r = augRecs[static_cast<std::size_t>(k)];
                    augs.push_back({d * r.azimuth_deg.ToDouble(), d * r.span_deg.ToDouble(),
                                    r.radiation_aug.ToDouble(), 0});
                }
                // Ascending azimuth; the wider span first, then the smaller field.
                std::stable_sort(augs.begin(), augs.end(), [](const Aug& x, const Aug& y) {
                    if (x.a != y.a) return x.a < y.a;
                    if (x.s != y.s) return x.s > y.s;
                    return x.R < y.R;
                });
                // Sorted order matters: the increments of earlier augmentations must be final
                // before their share at this centre is counted. With a standard field of 100, a
                // required field of 120 and no overlap, A is 14400 - 10000 = 4400.
                for (std::size_t k = 0; k < augs.size(); ++k) {
                    const double E = std::sqrt(SqrSum(t, augs[k].a / d, K));
                    double V = std::pow(1.05 * std::sqrt(E * E + Q0 * Q0), 2);
                    for (std::size_t m = 0; m < k; ++m) {
                        double tt = 0;
                        if (CoversOpen(augs[m].a, augs[m].s, augs[k].a, tt))
                            V += Taper(augs[m].a, tt, augs[m].s) * augs[m].A;
                    }
                    augs[k].A = augs[k].R * augs[k].R - V;
                }
            }
        }
    }

    AmPattern_Type out = pat;
    out.K = K;
    out.Q0 = Q0;
    if (standard)
        out.Erss = Erss;
    // Holds the field before the power factor, because EA is compared with the unscaled value.
    std::array<double, AmPattern_Type::kAzimuths> etRaw{};
    for (std::size_t i = 0; i < out.Az.size(); ++i) {
        if (!standard && pat.EO[i] > 0) {
            etRaw[i] = pat.ET[i];
            continue;
        }
        const double E = std::sqrt(SqrSum(t, out.Az[i], K));
        etRaw[i] = E;
        out.EO[i] = standard ? 1.05 * std::sqrt(E * E + Q0 * Q0) : E;
    }
    if (mode == kAugmented && !augs.empty()) {
        for (std::size_t i = 0; i < out.Az.size(); ++i) {
            const double r = d * out.Az[i];
            double W = out.EO[i] * out.EO[i];
            for (const Aug& a : augs) {
                double tt = 0;
                if (Covers(a.a, a.s, r, tt))
                    W += Taper(a.a, tt, a.s) * a.A;
            }
            // The augmented field is held at or above the theoretical one, which also replaces a
            // sum with no positive root.
            out.EA[i] = W <= 0 ? etRaw[i] : std::max(std::sqrt(W), etRaw[i]);
        }
    }
    const double scale = std::sqrt(power);
    for (std::size_t i = 0; i < out.Az.size(); ++i)
        out.ET[i] = etRaw[i] * scale;
    pat = out;
}

}  // namespace qvxAMGWave::modAMAnt

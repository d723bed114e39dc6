/*
 * Turns tower spacings in electrical degrees and orientations in degrees into east and north
 * offsets in metres. LayOutAmTowers has am_tower_ref resolve each tower to the array's reference
 * point, scales the result by the wavelength at the facility's frequency and splits it with
 * PolarToXY. Unusable input throws std::invalid_argument, so no partial layout is returned.
 */
#include "components/am/records/AmTowerGeometry.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// A field's number when it holds one: a stored number, or a text that is one
// number as a whole (read with a point whatever the locale).
bool ReadNumber(const AmVariant& v, double& out)
{
    if (AmIsAbsent(v))
        return false;
    if (v.vt == AmVariant::String) {
        bool ok = false;
        out = QString::fromLatin1(v.s).trimmed().toDouble(&ok);
        return ok;
    }
    try {
        out = v.ToDouble();
    } catch (const std::exception&) {
        return false;
    }
    return std::isfinite(out);
}

double Offset(const AmVariant& v, std::size_t index, const char* field)
{
    double value = 0;
    if (ReadNumber(v, value))
        return value;
    // Tower 1 may lack the value, but unreadable text in it still throws.
    if (index == 0 && AmIsAbsent(v))
        return 0.0;
    throw std::invalid_argument("Tower " + std::to_string(index + 1) + " has no " + field + ".");
}

bool FromPreviousTower(const AmVariant& sw)
{
    double value = 0;
    // Only exactly 1 chains to the previous tower; a missing or unreadable switch means the
    // reference point.
    return ReadNumber(sw, value) && value == 1.0;
}

}  // namespace

void am_tower_ref(const AmTowerArray& towers, std::vector<double>& spacing_deg, std::vector<double>& orientation_deg)
{
    const std::size_t n = towers.size();
    spacing_deg.assign(n, 0.0);
    orientation_deg.assign(n, 0.0);
    // Holding the resolved position lets chains add up: 90 degrees at bearing 0, then 90 at
    // bearing 90 from there, gives about 127.3 at bearing 45.
    double prevSpacing = 0, prevBearing = 0;  // radians, resolved to the reference point
    for (std::size_t i = 0; i < n; ++i) {
        double s = kRadPerDeg * Offset(towers[i].spacing_deg, i, "spacing");
        double a = kRadPerDeg * Offset(towers[i].orientation_deg, i, "orientation");
        if (i > 0 && FromPreviousTower(towers[i].tower_ref_switch)) {
            // x north, y east: the sum of the two vectors, again as a bearing.
            const double x = std::cos(a) * s + std::cos(prevBearing) * prevSpacing;
            const double y = std::sin(a) * s + std::sin(prevBearing) * prevSpacing;
            s = std::sqrt(x * x + y * y);
            // Vectors that cancel leave no bearing, so 0 is taken.
            a = (x != 0 || y != 0) ? std::atan2(y, x) : 0.0;
        }
        prevSpacing = s;
        prevBearing = a;
        orientation_deg[i] = a / kRadPerDeg;
        // atan2 gives -180 to 180 degrees; -90 becomes 270.
        if (orientation_deg[i] < 0)
            orientation_deg[i] += 360.0;
        spacing_deg[i] = s / kRadPerDeg;
    }
}

double MetresPerElectricalDegree(double f_khz)
{
    // Written as a negation so that NaN is refused too.
    if (!(f_khz > 0) || !std::isfinite(f_khz))
        throw std::invalid_argument("The frequency must be above 0 kHz to place the towers.");
    // At 1000 kHz this is about 0.8325 m per degree.
    return 299792.5 / (1.0 + 0.000315) / f_khz / 360.0;
}

double AmFrequency_kHz(const AmFacility_Type& facility)
{
    const AmVariant& f = facility.fac_frequency;
    if (AmIsAbsent(f))
        throw std::invalid_argument("The station has no frequency.");
    double f_khz = 0;
    if (!ReadNumber(f, f_khz))
        throw std::invalid_argument("The frequency \"" + f.ToText().trimmed().toStdString() + "\" is not a number.");
    return f_khz;
}

void PolarToXY(double bearing_deg, double dist, double& x_east, double& y_north)
{
    const double r = kRadPerDeg * bearing_deg;
    // Bearings run clockwise from north, so the sine gives east.
    x_east = std::sin(r) * dist;
    y_north = std::cos(r) * dist;
}

AmTowerLayout LayOutAmTowers(const AmTowerArray& towers, const AmFacility_Type& facility)
{
    const std::size_t n = towers.size();
    if (n == 0)
        throw std::invalid_argument("The antenna system has no towers.");
    if (n > 32767)
        throw std::invalid_argument("The antenna system has too many towers.");
    AmTowerLayout t;
    t.x_east_m.assign(n, 0.0);
    t.y_north_m.assign(n, 0.0);
    // A single tower stands at the origin whatever its fields say, and needs no frequency.
    if (n == 1) {
        t.spacing_m.assign(1, 0.0);
        t.orientation_deg.assign(1, 0.0);
        return t;
    }
    const double metresPerDegree = MetresPerElectricalDegree(AmFrequency_kHz(facility));
    // spacing_m holds electrical degrees until the loop below scales it.
    am_tower_ref(towers, t.spacing_m, t.orientation_deg);
    for (std::size_t i = 0; i < n; ++i) {
        t.spacing_m[i] *= metresPerDegree;
        PolarToXY(t.orientation_deg[i], t.spacing_m[i], t.x_east_m[i], t.y_north_m[i]);
    }
    return t;
}

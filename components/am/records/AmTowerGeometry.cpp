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
    if (index == 0 && AmIsAbsent(v))
        return 0.0;
    throw std::invalid_argument("Tower " + std::to_string(index + 1) + " has no " + field + ".");
}

bool FromPreviousTower(const AmVariant& sw)
{
    double value = 0;
    return ReadNumber(sw, value) && value == 1.0;
}

}  // namespace

void am_tower_ref(const AmTowerArray& towers, std::vector<double>& spacing_deg, std::vector<double>& orientation_deg)
{
    const std::size_t n = towers.size();
    spacing_deg.assign(n, 0.0);
    orientation_deg.assign(n, 0.0);
    double prevSpacing = 0, prevBearing = 0;  // radians, resolved to the reference point
    for (std::size_t i = 0; i < n; ++i) {
        double s = kRadPerDeg * Offset(towers[i].spacing_deg, i, "spacing");
        double a = kRadPerDeg * Offset(towers[i].orientation_deg, i, "orientation");
        if (i > 0 && FromPreviousTower(towers[i].tower_ref_switch)) {
            // x north, y east: the sum of the two vectors, again as a bearing.
            const double x = std::cos(a) * s + std::cos(prevBearing) * prevSpacing;
            const double y = std::sin(a) * s + std::sin(prevBearing) * prevSpacing;
            s = std::sqrt(x * x + y * y);
            a = (x != 0 || y != 0) ? std::atan2(y, x) : 0.0;
        }
        prevSpacing = s;
        prevBearing = a;
        orientation_deg[i] = a / kRadPerDeg;
        if (orientation_deg[i] < 0)
            orientation_deg[i] += 360.0;
        spacing_deg[i] = s / kRadPerDeg;
    }
}

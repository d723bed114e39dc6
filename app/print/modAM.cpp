#include "app/print/modAM.h"

#include "platform/tools/GeoCalc.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <string>

namespace modAM {

namespace {

bool IsNumber(const AmVariant& v)
{
    if (AmIsAbsent(v))
        return false;
    if (v.vt == AmVariant::String) {
        bool ok = false;
        QString::fromLatin1(v.s).trimmed().toDouble(&ok);
        return ok;
    }
    return true;
}

double Number(const AmVariant& v, int tower, const char* field)
{
    if (!IsNumber(v))
        throw std::invalid_argument("Tower " + std::to_string(tower) + " has no " + field + ".");
    return v.vt == AmVariant::String ? QString::fromLatin1(v.s).trimmed().toDouble() : v.ToDouble();
}

bool FromPreviousTower(const AmVariant& sw)
{
    if (!IsNumber(sw))
        return false;
    const double v = sw.vt == AmVariant::String ? QString::fromLatin1(sw.s).trimmed().toDouble() : sw.ToDouble();
    return v == 1.0;
}

}  // namespace

float GetWavelength(float freq_khz)
{
    if (!(freq_khz > 0))
        return FLT_MAX;
    const double w = 299698.09510004346 / static_cast<double>(freq_khz);
    if (w > FLT_MAX)
        throw std::overflow_error("The frequency is too low for a wavelength.");
    return static_cast<float>(w);
}

void am_tower_ref(const AmTowerArray& towers, std::vector<double>& spacing_deg, std::vector<double>& orientation_deg)
{
    const double k = GeoCalc::DegToRad();
    const std::size_t n = towers.size();
    spacing_deg.assign(n, 0.0);
    orientation_deg.assign(n, 0.0);
    std::vector<double> a(n), d(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int number = static_cast<int>(i) + 1;
        // The reference tower without an offset stands at the origin.
        const bool origin = i == 0;
        a[i] = origin && AmIsAbsent(towers[i].orientation_deg) ? 0.0
                                                                : k * Number(towers[i].orientation_deg, number, "orientation");
        d[i] = origin && AmIsAbsent(towers[i].spacing_deg) ? 0.0 : k * Number(towers[i].spacing_deg, number, "spacing");
        if (i > 0 && FromPreviousTower(towers[i].tower_ref_switch)) {
            // x north, y east: the sum of the two vectors, again as a bearing.
            const double x = std::cos(a[i]) * d[i] + std::cos(a[i - 1]) * d[i - 1];
            const double y = std::sin(a[i]) * d[i] + std::sin(a[i - 1]) * d[i - 1];
            d[i] = std::sqrt(x * x + y * y);
            a[i] = (x != 0 || y != 0) ? std::atan2(y, x) : 0.0;
        }
        orientation_deg[i] = a[i] / k;
        if (orientation_deg[i] < 0)
            orientation_deg[i] += 360.0;
        spacing_deg[i] = d[i] / k;
    }
}

void PolarToXY(double bearing_deg, double dist, double& x_east, double& y_north)
{
    const double r = GeoCalc::DegToRad() * bearing_deg;
    x_east = std::sin(r) * dist;
    y_north = std::cos(r) * dist;
}

TowerLayout_Type LoadTowers(const AmTowerArray& towers, const AmFacility_Type& facility)
{
    if (towers.empty())
        throw std::invalid_argument("The antenna system has no towers.");
    if (towers.size() > 32767)
        throw std::invalid_argument("The antenna system has too many towers.");
    TowerLayout_Type t;
    t.TowerCount = static_cast<int>(towers.size());
    t.X.assign(towers.size(), 0.0);
    t.Y.assign(towers.size(), 0.0);
    if (t.TowerCount == 1) {
        t.Spacing.assign(1, 0.0);
        t.Orientation.assign(1, 0.0);
        return t;
    }
    if (!IsNumber(facility.fac_frequency))
        throw std::invalid_argument("The station has no frequency.");
    am_tower_ref(towers, t.Spacing, t.Orientation);
    const double freq = facility.fac_frequency.vt == AmVariant::String
                            ? QString::fromLatin1(facility.fac_frequency.s).trimmed().toDouble()
                            : facility.fac_frequency.ToDouble();
    const double metresPerDegree = static_cast<double>(GetWavelength(static_cast<float>(freq))) / 360.0;
    for (int i = 0; i < t.TowerCount; ++i) {
        t.Spacing[i] *= metresPerDegree;
        PolarToXY(t.Orientation[i], t.Spacing[i], t.X[i], t.Y[i]);
    }
    return t;
}

}  // namespace modAM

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

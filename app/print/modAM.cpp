/*
 * Turns an AM frequency into a wavelength and an array's tower records into a plan layout.
 * LoadTowers takes the positions from LayOutAmTowers and works out its own wavelength, without
 * GetWavelength.
 */
#include "app/print/modAM.h"

#include <cfloat>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace modAM {

float GetWavelength(float freq_khz)
{
    // Written as a negated test so that NaN, which fails every comparison, also returns here.
    if (!(freq_khz > 0))
        return FLT_MAX;
    const double w = 299698.09510004346 / static_cast<double>(freq_khz);
    // Tested while still a double, because narrowing a value beyond float's range is undefined.
    if (w > FLT_MAX)
        throw std::overflow_error("The frequency is too low for a wavelength.");
    return static_cast<float>(w);
}

TowerLayout_Type LoadTowers(const AmTowerArray& towers, const AmFacility_Type& facility)
{
    AmTowerLayout layout = LayOutAmTowers(towers, facility);
    TowerLayout_Type t;
    t.TowerCount = static_cast<int>(towers.size());
    t.Spacing = std::move(layout.spacing_m);
    t.Orientation = std::move(layout.orientation_deg);
    t.X = std::move(layout.x_east_m);
    t.Y = std::move(layout.y_north_m);
    const double f_khz = AmFrequency_kHz(facility);
    if (!(f_khz > 0) || !std::isfinite(f_khz))
        throw std::invalid_argument("The station's frequency (" + facility.fac_frequency.ToText().trimmed().toStdString() +
                                    " kHz) must be above 0 kHz to draw its towers.");
    t.Wavelength_m = 360.0 * MetresPerElectricalDegree(f_khz);
    return t;
}

}  // namespace modAM

// The effective field of a simple vertical tower over a full ground system
// (47 CFR 73.190 Figure 8) and the corrections for short and fewer radials,
// as the non-directional antenna uses them. The tables themselves live with
// the groundwave engine; these forward to them. Each answers -9999 outside
// its table.
#pragma once

#include <cstdint>

namespace qvxAMField {

// mV/m at 1 km for 1 kW; height in wavelengths.
double FigureEightField(double height_wavelengths);
// mV/m to add for radials shorter than 0.2401 wavelength.
float ShortRadialCorrection(float radial_wavelengths);
// mV/m to add for fewer than 120 radials.
float FewerRadialsCorrection(std::int16_t radials);

} // namespace qvxAMField

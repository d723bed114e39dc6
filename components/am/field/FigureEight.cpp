/*
 * Passes three ground-system lookups straight to modAMMain in the groundwave engine and adds no
 * check, so an out-of-table answer reaches the caller as it is.
 */
#include "components/am/field/FigureEight.h"

#include "components/am/groundwave/modAMMain.h"

namespace qvxAMField {

double FigureEightField(double height_wavelengths) { return qvxAMGWave::modAMMain::EEF(height_wavelengths); }
float ShortRadialCorrection(float radial_wavelengths) { return qvxAMGWave::modAMMain::ShortRadialCorr(radial_wavelengths); }
float FewerRadialsCorrection(std::int16_t radials) { return qvxAMGWave::modAMMain::LT120RadialCorr(radials); }

} // namespace qvxAMField

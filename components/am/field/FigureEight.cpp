#include "components/am/field/FigureEight.h"

namespace qvxAMField {

double FigureEightField(double) { return -9999; }
float ShortRadialCorrection(float) { return -9999; }
float FewerRadialsCorrection(std::int16_t) { return -9999; }

} // namespace qvxAMField

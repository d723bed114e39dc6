#pragma once
// The datum step shared by the radial routines: a terrain database whose
// definition names NAD-27 is read at the NAD-27 position of the site.
#include <cstdint>

namespace modPropagation {
// True when the definition of the code names NAD-27; lat and lon are then
// converted in place (a point outside every datum grid stays as it is).
bool ToDatumOfSource(std::int16_t code, double& lat, double& lon);
// The two halves, for a computation over many points: the definition is read once
// (SourceIsNad27) and each point shifted alone (ShiftToNad27).
bool SourceIsNad27(std::int16_t code);
void ShiftToNad27(double& lat, double& lon);
}  // namespace modPropagation

// Horizontal-plane pattern of an AM antenna system: the array factor of the
// towers' field ratios, phasings, spacings and orientations normalised to the
// system's theoretical RMS, the standard pattern 1.05 sqrt(E^2 + Q^2) of
// 47 CFR 73.150(b)(1), and the augmented pattern of 73.150(b)(2) (each
// augmentation adds a cos^2 taper over its span).
#pragma once

#include "components/am/records/AmRecords.h"

namespace qvxAMGWave::modAMAnt {

// Pattern modes.
inline constexpr int kTheoretical = 0;
inline constexpr int kStandard = 1;
inline constexpr int kAugmented = 2;

// Computes the pattern at pat.Az (72 azimuths). pat.K is read as the constant
// to use when the array gives none (a first tower without a number); in
// kTheoretical mode an EO entry above 0 on entry keeps its azimuth as given.
// ET comes back multiplied by sqrt(Power). Throws on a field that is not a
// number, counts beyond the lists, a negative power or an array without
// field (RMS 0); the records are never changed.
void GetIDF1(const AmAntSys_Type& sys, const AmTowerArray& towers, const AmAugArray& augs, int mode,
             AmPattern_Type& pat);

}  // namespace qvxAMGWave::modAMAnt

#pragma once
// HAAT on 8 or 12 radials settled with the user through the radial picker
// (frmPickRadials); the silent computations are in app/terrain/modPropagation.h.

#include "app/terrain/HATRadInfo.h"

#include <cstdint>
#include <span>

class RasterGrid;

namespace modPropagation {

// The same computation with the radial picker (Con_NumPoints default "51"):
// the accepted site figure, the manual value, or -999 (cancel), -512 / -508
// (the user asks for 12 / 8 radials), -9999 (slope grid unreadable or no
// terrain under any radial: no dialog, the missing tiles are noted), 0 (no radial in use, or an error).
float HAT_N_Rads(double lat, double lon, const RasterGrid& reader, std::int16_t& N, std::span<HATRadInfo> rads);
float HAT_N_Rads_FCC_Method(double& lat, double& lon, const RasterGrid& reader, std::int16_t& N,
                            std::span<HATRadInfo> rads);

}  // namespace modPropagation

#pragma once
// The one raster underlay the map shows, as the panel's choice (gUnderlaySel)
// names it, painted first on a map, close-up or page target.

#include <functional>

class DrawSurface;

namespace underlays {

// A painter of one underlay: target, extent km, scale denominator, centre.
using Painter = std::function<void(DrawSurface& P, double W, double H, double scale, double lat, double lon)>;

// Painters that come from other parts of the program (the topographic
// underlay); empty ones paint nothing. A population or coverage painter set
// here replaces this folder's own one.
struct PainterHooks {
    Painter population;
    Painter topo;
    Painter coverage;
};
PainterHooks& Painters();

// Paints the underlay `sel` (1 terrain, 2 population, 4 land use, 8 user,
// 16 topographic, 32 coverage; anything else nothing).
void PaintUnderlay(int sel, DrawSurface& P, double W, double H, double scale, double lat, double lon);

}  // namespace underlays

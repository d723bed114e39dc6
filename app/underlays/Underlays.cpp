/*
 * Sends a paint request to the one painter that the selection value names. Painters() holds a
 * single set of hooks for the whole program, looked up at each paint, so a hook set later takes
 * effect at the next one.
 */
#include "app/underlays/Underlays.h"

#include "app/allocation/modPanelState.h"
#include "app/underlays/CoverageUnderlay.h"
#include "app/underlays/LandUseUnderlay.h"
#include "app/underlays/PopulationUnderlay.h"
#include "app/underlays/TerrainUnderlay.h"
#include "app/underlays/UserUnderlay.h"

namespace underlays {

PainterHooks& Painters()
{
    static PainterHooks hooks;
    return hooks;
}

void PaintUnderlay(int sel, DrawSurface& P, double W, double H, double scale, double lat, double lon)
{
    using namespace modPanelState;
    const PainterHooks& h = Painters();
    switch (sel) {
    case kUnderlayTerrain: DrawTerrain(P, W, H, scale, lat, lon); break;
    case kUnderlayLandUse: DrawLULC(P, W, H, scale, lat, lon); break;
    // This painter takes no extent or scale, as its bitmaps carry their own bounds.
    case kUnderlayUser: DrawUserUnderlay(P, lat, lon); break;
    case kUnderlayPopulation:
        if (h.population)
            h.population(P, W, H, scale, lat, lon);
        else
            DrawPop(P, W, H, scale, lat, lon);
        break;
    case kUnderlayTopo:
        // Nothing stands in for a missing hook here, and calling an empty std::function would
        // throw.
        if (h.topo)
            h.topo(P, W, H, scale, lat, lon);
        break;
    case kUnderlayCoverage:
        if (h.coverage)
            h.coverage(P, W, H, scale, lat, lon);
        else
            DrawPropagation(P, W, H, scale, lat, lon);
        break;
    default: break;
    }
}

}  // namespace underlays

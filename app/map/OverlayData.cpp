#include "app/map/OverlayData.h"

#include "app/core/Polygon.h"

OverlayState& Overlays()
{
    static OverlayState state;
    return state;
}

void ResetOverlays()
{
    Overlays() = OverlayState();
    // The study polygon sets live with the studies; the map resets them with
    // its other overlays.
    ResetStudyPolys();
}

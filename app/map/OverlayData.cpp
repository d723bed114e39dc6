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
}

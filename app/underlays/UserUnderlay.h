#pragma once
// The user underlays: bitmaps the user registered with their bounds, each
// stretched over the rectangle of the local kilometre plane that its bounds
// cover, upright, later entries over earlier ones.

#include "components/mapdata/underlay/UserUnderlay.h"

#include <QString>

#include <functional>
#include <vector>

class DrawSurface;

namespace underlays {

// One user underlay as the underlay component hands it to the map.
using UnderlayType = userunderlay::UnderlayType;

// The list the map paints: the underlay component's current list unless a
// test sets another.
std::function<std::vector<UnderlayType>()>& CurrentDisplayList();

// Draws the entries whose Show is set; a picture that cannot be read ends
// the painting (the earlier ones stay) by throwing.
int PaintUserUnderlays(DrawSurface& P, const std::vector<UnderlayType>& list, double cntrLat, double cntrLon);

// The map's user underlay: errors reach the error trap.
void DrawUserUnderlay(DrawSurface& P, double cntrLat, double cntrLon);

}  // namespace underlays

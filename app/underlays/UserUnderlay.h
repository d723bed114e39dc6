#pragma once
// The user underlays: bitmaps the user registered with their bounds, each
// stretched over the rectangle of the local kilometre plane that its bounds
// cover, upright, later entries over earlier ones.

#include <QString>

#include <functional>
#include <vector>

class DrawSurface;

namespace underlays {

// One user underlay as the underlay component hands it to the map.
struct UnderlayType {
    QString UnderlayName;   // the registered file
    QString BMPName;        // its unpacked picture
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;
    bool Show = false;
};

// The current list of the underlay component (empty until it registers).
std::function<std::vector<UnderlayType>()>& CurrentDisplayList();

// Draws the entries whose Show is set; a picture that cannot be read ends
// the painting (the earlier ones stay) by throwing.
int PaintUserUnderlays(DrawSurface& P, const std::vector<UnderlayType>& list, double cntrLat, double cntrLon);

// The map's user underlay: errors reach the error trap.
void DrawUserUnderlay(DrawSurface& P, double cntrLat, double cntrLon);

}  // namespace underlays

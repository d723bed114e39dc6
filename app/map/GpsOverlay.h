#pragma once
// Measured and live positions on the map: the field measurement dots (with
// the component's key window), the GPS receiver's position with its heading
// dart, and the trail of every position recorded (MapState().gGPSTrail).
// Also the terrain radials ticked in the radial picker, drawn with an
// exclusive-or pen so that a second drawing takes them off again.

#include "app/terrain/HATRadInfo.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class DrawSurface;

namespace MapOverlays {

// Draws nothing unless the panel's "Field Measurements" row is selected.
void DrawFieldMeasurements(DrawSurface& target, double mapH_km, double mapV_km, double sff, double cntrLat,
                           double cntrLon);

// Records the position in the trail (unless it repeats the last point's
// position and heading) and draws the dot and dart when it lies in the
// window; nothing on the printer. az: heading, degrees clockwise from north.
void DrawGPSTarget(DrawSurface& target, float oneUnit_km, double lat, double lon, double az, const QString& cFrom);
void DrawGPSTrail(DrawSurface& target, float oneUnit_km);

// The radials whose tick differs from gRadialDrawn, drawn with the XOR pen
// on the target about (cntrLat, cntrLon); gRadialDrawn follows the ticks.
void DrawRadial(DrawSurface& target, const std::vector<HATRadInfo>& radials, int numRads,
                const std::array<bool, 12>& ticked, double cntrLat, double cntrLon, double sff);
// The map window's DrawRadial: the picker's radials and ticks on Map1.
void DrawRadial();

// The job map window lives above this library; the program sets this hook to
// run `draw` on the open map window's picture and show the result. Unset, or
// with no map window open, nothing is drawn.
using MapPictureDraw = std::function<void(const std::function<void(DrawSurface&)>& draw)>;
MapPictureDraw& JobMapPicture();

}  // namespace MapOverlays

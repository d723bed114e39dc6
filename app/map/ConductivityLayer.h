// The AM map's conductivity boundary layers: the zone boundaries of the M3
// and Region 2 ground-conductivity maps near the map, drawn as straight lines
// in one colour (the conductivities of the two sides are not shown).
#pragma once

class DrawSurface;

namespace MapOverlays {

// Draws the boundaries of the M3 map (r2 false, loaded around the centre) or
// of the Region 2 map (loaded around the job site) within 1.5 map widths (at
// least 50 km), when "Map"/"gMapOptM3" (or "gMapOptAMR2") is "1" or
// ignoreFlag is set. Without a map nothing is drawn.
void DrawConductivityBoundaries(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat,
                                double cntrLon, double scale, bool r2, bool ignoreFlag = false);

}  // namespace MapOverlays

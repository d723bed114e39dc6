#pragma once
// The job's drawing layer on a map target: markers, user lines and arrows,
// the polygon being drawn, the polygons of the group the polygon manager
// shows, and the single polygon and circle primitives other windows use.
// Coordinates are the map plane's (km west and north of the view's centre).

#include <cstdint>

class DrawSurface;
class Polygon;
class clsArrow;

template <class T>
class KeyedCollection;

namespace MapOverlays {

// Every marker of the job (Layers().gMarkers): its ring (RingRadius in
// 1/100 km, cross-hatched in the dim colour when fillCircles), its dot one
// tenth of a millimetre across and its name. A marker outside the view shows
// only the part of its ring that crosses it. sff: one millimetre of the
// target in km. Off while Map/gMapOptMarkers is not "1", unless ignoreFlag.
void DrawMarkers(DrawSurface& target, double w, double h, double sff, double cntrLat, double cntrLon,
                 bool fillCircles, bool ignoreFlag);

// One line: pen style 0 solid .. 4 dash-dot-dot, 5 invisible; heads of
// HeadPct (at the end) and HeadBack (at the start) x 100 twips, barbs at 15
// degrees. xorPen: weight 6 in the XOR pen so a second draw restores the
// picture; a styled (not solid) line is one pixel wide. Positions about the
// map window's centre.
void DrawAnArrow(DrawSurface& target, const clsArrow& line, bool xorPen, bool invert);

// The lines of a collection (the edit set in the XOR pen whatever Visible,
// others when Visible), then the polygon being drawn when it has two
// vertices or more, its closing edge dotted while Map/ArrowPolyCreate holds.
// Off while Map/gMapOptArrow is not "1", unless ignoreFlag.
void DrawArrows(DrawSurface& target, const KeyedCollection<clsArrow>* lines, bool ignoreFlag);

// The polygons of the shown group in their own colours. Off while
// Map/gMapOptUsrVect is not "1".
void DrawAllUsrPolys(DrawSurface& target, double w, double h, double cntrLat, double cntrLon, double scale,
                     bool close);

// One polygon as an open blue outline about the map window's centre, at the
// map's own scale.
void DrawAPolygonOnMap(DrawSurface& target, const Polygon& p);

// One circle of radius_km about (ptLat, ptLon), the position taken about
// (refLat, refLon) (-999: the map window's centre). Drawn whenever it
// crosses the view, even with its centre outside.
void DrawACircle(DrawSurface& target, double w, double h, double ptLat, double ptLon, double radius_km,
                 std::int32_t color, double refLat, double refLon, bool fill, std::int32_t fillStyle);

}  // namespace MapOverlays

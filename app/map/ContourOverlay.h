#pragma once
// Map layer 25 "Signal Contours": the contours of the open job's current
// contour group, each a closed outline about its site, and for a contour
// whose name begins with "*" a site mark and a name label.
//
// Two ways of drawing. On a picture (the map, the close-up, a preview) the
// outline is stroked, filled while the map's FillYes is on, into an
// off-screen image that is then copied over the target with black as the
// transparent colour. On the printer every radial end is placed by a
// geodesic destination point and drawn with the target's own lines, and
// white is printed black under Colors/PrintWhiteAsBlack.
//
// The target's user scale is the map's: x km west, y km north of
// (cntrLat, cntrLon). sff is one millimetre of the target in km.

#include "app/contours/FMContourInfo.h"
#include "app/map/OverlayData.h"

#include <QString>

#include <cstdint>

class DrawSurface;

namespace MapOverlays {

// The Visible codes a layer leaves out: 0, -10, -11, -12, -13001, -999.
bool IsHiddenContourCode(int visible);

// The label of a contour name: a trailing "*" and the leading character
// dropped, then the first character when the highlight mark is in it; as
// ListedName shows it.
QString ContourLabelText(const QString& name);

// Every shown contour of the working copy of the program mode, in index
// order (later records on top).
void DrawAllContours(DrawSurface& target, double cntrLat, double cntrLon, double sff);

// One contour, hidden or not (only the label and mark look at Visible).
void DrawContour(DrawSurface& target, const FMContourInfo& contour, double cntrLat, double cntrLon, double sff);
void DrawTVContour(DrawSurface& target, const TVContourInfo& contour, double cntrLat, double cntrLon, double sff);
void DrawAMContour(DrawSurface& target, const AMContourInfo& contour, double cntrLat, double cntrLon, double sff);

}  // namespace MapOverlays

#pragma once
// What every map layer needs of its drawing target: the reset before a layer
// draws, the list of texts already written on each target with the
// no-overlap test, text extents under the map's user scale, and the view's
// latitude/longitude box.
//
// Text extents: under the map scale x grows to the left and y upward, while
// text runs to the right and its lines downward. MapTextWidth and
// MapTextHeight give a text's extent signed in the direction the text runs,
// measured in user units: on the map both are negative. So x1 = x -
// width/2 centres a text on x, and y - height is one line lower, on every
// target alike (screen, close-up, printer, export picture).

#include "app/draw/clsLabelOverlap.h"

#include <QString>

#include <memory>
#include <vector>

class DrawSurface;

namespace MapTarget {

// Font Tahoma 9 regular, black pen, copy pen, solid style, pen width 1 (in
// printer pixels on the printer), black fill colour, transparent fill,
// transparent text background.
void SetPBoxDefault(DrawSurface& target);

// Text extents in user units, signed as the text runs (see above).
double MapTextWidth(const DrawSurface& target, const QString& text);
double MapTextHeight(const DrawSurface& target, const QString& text);

// The texts written on the targets since each target was last cleared.
std::vector<std::shared_ptr<clsLabelOverlap>>& gPlacedLabels();
// Drops the records of the printer and of the target of that name.
void ClearAllLabels(const QString& targetName);

// True when the text's box (from x1, y1 and the text's extent, shrunk about
// its centre to Map/PermLabelOverlap, default 1) meets a placed box on the
// same target: a corner of one strictly inside the other, or the same
// top-left or bottom-right corner. A fraction of 0 or less never overlaps.
bool DoesLabelOverlap(const clsLabelOverlap& label);

// A new record of a text written at (x1, y1) on the target.
std::shared_ptr<clsLabelOverlap> MakeLabel(const std::shared_ptr<DrawSurface>& target, const QString& text,
                                           double x1, double y1);

// The view's box in degrees: north/south = centre latitude -/+ half the
// height over km per degree of latitude, east/west = centre longitude +/-
// half the width over km per degree of longitude (east positive).
struct Bounds {
    double north = 0, east = 0, south = 0, west = 0;
};
Bounds GetBounds(double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon);

}  // namespace MapTarget

#pragma once
// Small helpers of the map layers: the record of a text written on a target
// and the view's latitude/longitude box.

#include "app/draw/clsLabelOverlap.h"

#include <QString>

#include <memory>
#include <optional>

class DrawSurface;

namespace MapTarget {

// A new record of a text written at (x1, y1) on the target.
std::shared_ptr<clsLabelOverlap> MakeLabel(const std::shared_ptr<DrawSurface>& target, const QString& text,
                                           double x1, double y1);

// Writes the text with its top-left corner at (x1, y1) in the target's pen
// colour unless it would overlap a text already placed on the target, and
// records it; false (nothing written) on an overlap. A layer that writes many
// texts passes the permitted overlap it read once (maplabels::PermittedOverlap)
// rather than have the setting read again for every text.
bool PlaceLabelIfFree(const std::shared_ptr<DrawSurface>& target, const QString& text, double x1, double y1,
                      std::optional<double> permittedOverlap = std::nullopt);

// The view's box in degrees: north/south = centre latitude -/+ half the
// height over km per degree of latitude, east/west = centre longitude +/-
// half the width over km per degree of longitude (east positive).
struct Bounds {
    double north = 0, east = 0, south = 0, west = 0;
};
Bounds GetBounds(double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon);

}  // namespace MapTarget

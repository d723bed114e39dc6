#pragma once
// The job's own map labels (gMapLabels, made with the label maker) drawn on a
// map target: the main map, the close-up, the printer or a layer export.

class DrawSurface;

namespace MapOverlays {

// Draws every visible label whose anchor lies within the view widened by
// about 2.6 % at each edge (|x| < W / 1.9, |y| < H / 1.9), in collection
// order so a later label covers an earlier one. A label is a box of
// BoxWidth x BoxHeight inches hanging right and down from its anchor, filled
// with BackColor unless Transparent, outlined in BorderColor when that is 0
// or more, with its text wrapped in a column 0.05 inch inside the box's
// sides. Lengths keep their physical size on every target.
//
// Off while the setting Map/gMapOptLabels is not "1", unless ignoreFlag.
// mapWidth_km, mapHeight_km: the view's extent; cntrLat, cntrLon: its centre
// (degrees). Errors go to the trap and end the layer.
void DrawLabels(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                bool ignoreFlag);

}  // namespace MapOverlays

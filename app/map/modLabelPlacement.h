#pragma once
// Texts on the map never overlap: every layer that writes a text on a drawing
// target (the map picture, the close-up picture, the printer) asks
// DoesLabelOverlap first and records what it wrote in gPlacedLabels. The
// boxes are measured afresh from the text in the target's current font at
// each test, so a changed font or scale is honoured.

#include "app/draw/clsLabelOverlap.h"

#include <QString>

#include <memory>
#include <vector>

class DrawSurface;

namespace maplabels {

// The texts written so far, on every target, in the order written.
std::vector<std::shared_ptr<clsLabelOverlap>>& gPlacedLabels();

// True when x lies strictly between a and b, in either order.
bool Between(double x, double a, double b);

// A text's extent in the target's user units, signed in the direction the
// text runs: to the right and, line after line, downward. Under the map's
// scale (x grows to the left, y upward) both are negative, so on every
// target x - width/2 centres a text on x, y - height is one line lower, and
// the box (x1, y1)-(x1 + width, y1 + height) covers the written text.
double MapTextWidth(const DrawSurface& target, const QString& text);
double MapTextHeight(const DrawSurface& target, const QString& text);

// Pen and font of a target back to the map's defaults (black solid copy pen,
// transparent fill, Tahoma 9, transparent text).
void SetPBoxDefault(DrawSurface& target);

// Forgets the texts of the named target and every text on a printer.
void ClearAllLabels(const QString& targetName);

// The permitted overlap p read from "Map"/"PermLabelOverlap" (default 1): the
// leading number of the stored text, 0 when it has none.
double PermittedOverlap();

// True when the candidate's text box (shrunk about its centre to p times its
// size) overlaps the box of a text already written on the same target.
bool DoesLabelOverlap(const clsLabelOverlap& candidate);
// The test with a given p (p <= 0 switches it off).
bool DoesLabelOverlap(const clsLabelOverlap& candidate, double p);

}  // namespace maplabels

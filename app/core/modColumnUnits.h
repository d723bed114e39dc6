#pragma once
// The units of the station tables' numeric columns, by caption, for what
// leaves the program (CSV heads, printed column heads): 47 CFR 73 gives ERP
// in kW and antenna heights in metres; the program's distances are
// kilometres and its bearings degrees true.

#include <QString>

namespace columnunits {

// "kW" for "ERP", "m" for "HAAT", "km" for "Distance" and the separation and
// clearance columns, "deg" for "Bearing" (captions compared without case);
// "" for any other caption.
QString UnitOf(const QString& caption);

// The caption with its unit: "ERP (kW)"; the caption itself when it has no
// known unit.
QString WithUnit(const QString& caption);

}  // namespace columnunits

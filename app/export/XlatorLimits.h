#pragma once
// The FM translator power limits of 47 CFR 74.1235(b) by antenna height, and
// the CSV that shows, every 5 degrees of a contour, the field, terrain, HAAT,
// ERP and the two limits.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

namespace xlatorlimits {

// Maximum translator ERP in watts for an antenna HAAT in metres:
// east1A true: 74.1235(b)(1) (east of the Mississippi or in Zone I-A);
// false: 74.1235(b)(2) (elsewhere). The rule's rows are whole metres, so a
// height belongs to the row its value rounds into (32.4 m: up to 32 m;
// 32.5 m: 33 to 39 m). Negative heights take the first row.
float MaxXlatorPower(float haat_m, bool east1A);

// The CSV lines of the contour (headings, station line, 72 bearing lines).
QStringList XlatorLimitLines(const FMContourInfo& c);
// Writes them to the path; nothing for a path shorter than 5 characters.
void ExportXlatorLimitsToCSV(const QString& path, const FMContourInfo& c);

}  // namespace xlatorlimits

// The TV contour editor's two CSV files of the contour under edit: its
// details (site line, then per bearing the distance to the contour, ERP,
// relative field and terrain) and its antenna height, field and ERP per
// bearing. Bearings step by 360 / numRads rounded half to even; numbers never
// follow the locale; lines end in CR LF; text is Latin-1.
#pragma once

#include "app/contours/TVContourInfo.h"

#include <QString>
#include <QStringList>

namespace tvcsv {

// No bearing rows for a radial count that gives no step (0, negative, 720 and up).
QStringList ContourLines(const TVContourInfo& r);
QStringList BearingErpLines(const TVContourInfo& r);
// Both write nothing for a path shorter than 5 characters and throw
// std::runtime_error when the file cannot be written.
void ExportContourToCSV(const QString& path, const TVContourInfo& r);
void ExportBearingERPToCSV(const QString& path, const TVContourInfo& r);

}  // namespace tvcsv

#pragma once
// The conductivity profile report: for the 72 radials of a site's M3
// conductivity radial file, one table each of the conductivity segments with
// their lengths and the path reached, every radial ending at 2146 km.

#include "app/am/modAMSigma.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace condreport {

inline constexpr double kPathEnd_km = 2146.0;

// The report's lines (without line ends).
QStringList ReportLines(const modAMSigma::RadialFile& radials, double lat, double lon, const QString& sourceName,
                        const QDateTime& created);

// Builds (or finds) the site's M3 radial file and writes the report whole,
// replacing a file of that name. Throws naming the cause: PlainFailure when
// the M3 map is not installed, FileError when the report cannot be written,
// std::runtime_error for a radial file that cannot be read; nothing is
// written then.
void MakeCondReportFile(double lat, double lon, const QString& path);

}  // namespace condreport

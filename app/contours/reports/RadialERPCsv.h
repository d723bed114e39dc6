// The per-bearing ERP table of a contour as comma-separated text: the site
// and antenna, then one row per radial with the antenna height above the
// radial's average terrain, the pattern's relative field and the ERP.
//
//   'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Site AMSL', 'Radials Used', 'Antenna', 'Antenna AMSL',
//   <name>, <key>, <lat>, <lon>, <site HAT>, <numRads>, <ant>, <AMSL>,
//   'Bearing', 'Ant HAAT (meters)', 'Ant Gain (Field)', 'ERP (kW)'
//   000.0,100.000,1.0000, 6.0000          (one row per radial)
//
// Lines end in CR LF. The name is quoted when it holds a comma; a radial
// whose terrain was not computed (-999) says "not computed" for its height.
#pragma once

#include "app/contours/FMContourInfo.h"

#include <QString>

// The table's text. Bearings step by 360 / numRads rounded half to even; a
// radial count outside 1..360 steps by one degree.
QString RadialERPTable(const FMContourInfo& c);

// Writes the table to path whole (temporary file renamed into place). A path
// shorter than 5 characters writes nothing and returns false; a file that
// cannot be written throws std::runtime_error naming it and leaves no file.
bool ExportRadialERPToCSV(const FMContourInfo& c, const QString& path);

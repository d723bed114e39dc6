#pragma once
// Positions in the FM-side station tables (fm_data, am_data and tv6_data of an
// FM job, of the FM station database and of the local user database): lat and
// lon are whole numbers of 1/14400 degree, and the longitude is POSITIVE WEST,
// as in the FCC's own station files (97.75 W is stored as +1407600).
//
// Everything in memory is decimal degrees with the longitude EAST positive:
// the map centre, the dialogs, the station records, GeoCalc and DatumShift.
// The sign therefore flips exactly once, here, where a value crosses the
// database boundary; code that reads or writes those columns goes through
// these functions and never divides by 14400 itself.

#include <QtGlobal>

#include <cmath>

namespace jobcoords {

inline constexpr double kUnitsPerDegree = 14400.0;  // quarter arc-seconds

// Column value -> decimal degrees (north positive / east positive).
inline double LatDegrees(double units) { return units / kUnitsPerDegree; }
inline double LonDegrees(double units) { return -units / kUnitsPerDegree; }

// Decimal degrees (north positive / east positive) -> column value, rounded
// to the nearest unit (a half to the even unit).
inline qint64 LatUnits(double lat_deg) { return static_cast<qint64>(std::nearbyint(lat_deg * kUnitsPerDegree)); }
inline qint64 LonUnits(double lonEast_deg)
{
    return static_cast<qint64>(std::nearbyint(-lonEast_deg * kUnitsPerDegree));
}

}  // namespace jobcoords

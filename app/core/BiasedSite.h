#pragma once
// Sites in the TV tables' biased degrees: latitude + 90 and longitude + 180
// with west positive, so that every figure is positive. The TV station
// database keeps its sites in NAD 27; a TV job's tables hold them in NAD 83,
// where the job's builder moved them. Each reader takes the site as the place
// it is through one of these, so the datum is said where the row is read and
// nowhere else.

#include "platform/tools/GeoPlace.h"

namespace biasedsite {

inline double Lat(double biasedLat) { return biasedLat - 90.0; }
inline double Lon(double biasedLong) { return 180.0 - biasedLong; }  // east positive

// A row of the TV station database.
inline GeoPlace OfTVDatabase(double biasedLat, double biasedLong)
{
    return GeoPlace::Nad27(Lat(biasedLat), Lon(biasedLong));
}

// A row of a TV job's tables.
inline GeoPlace OfTVJob(double biasedLat, double biasedLong)
{
    return GeoPlace::Nad83(Lat(biasedLat), Lon(biasedLong));
}

// The biased figures of a place, in its own datum.
inline double BiasedLat(const GeoPlace& p) { return p.Lat() + 90.0; }
inline double BiasedLong(const GeoPlace& p) { return 180.0 - p.Lon(); }

}  // namespace biasedsite

// Geometry on the earth for the AM component. Two earth models side by side,
// as the FCC's AM tools use them: a sphere of 111.18 km per degree of arc for
// distance, bearing and destination point, and Andoyer's approximation of the
// geodesic on the ellipsoid (a = 6378.135 km, f = 1/298.26) for the
// intersection of great-circle segments of the conductivity maps.
//
// Degrees, north and east positive; km; bearings clockwise from north.
#pragma once

namespace qvxAMGWave::modSphere {

struct DistBearing {
    double dist_km = 0;
    double bearing_deg = 0;
};
DistBearing DistBear(double lat1, double lon1, double lat2, double lon2);

struct LatLon {
    double lat = 0;
    double lon = 0;
};
// The point at dist_km along the bearing, which is rounded to a whole degree
// (half to even). Within 0.08 km the start point itself. Throws at a pole.
LatLon dSprong_Again(double lat, double lon, double dist_km, double bearing_deg);

double ApproxDistance(double lat1, double lon1, double lat2, double lon2);

// Whether segment 1-2 and segment 3-4 cross; `at` gets the crossing, or the
// nearer candidate when they do not. A second segment under 0.01 km is the
// point 3. Throws when a segment has no direction (coincident circles).
bool GCIntersectSegment(double lat1, double lon1, double lat2, double lon2, double lat3, double lon3, double lat4,
                        double lon4, LatLon& at);
bool GCPointOnSegment(double latA, double lonA, double latB, double lonB, double lat, double lon);

double Asin(double x);
double ACos(double x);

}  // namespace qvxAMGWave::modSphere

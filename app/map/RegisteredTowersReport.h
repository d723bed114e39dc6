#pragma once
// The registered towers report: the registered antenna structures of the
// structure database around the job's site, within the map range and the
// user's tower height limits, one tower a line in a text file (CR LF).

#include <QString>

#include <functional>

namespace asrreport {

struct Request {
    QString outFile;
    QString structDb;          // the unpacked structure database; empty: none
    double mapWidth_km = 0, mapHeight_km = 0;
    double siteLat = 0, siteLon = 0;
    double mapRange_km = 0;
    float minHeight_m = 0, maxHeight_m = 999;
    // With a filter, towers inside a shown contour are left out.
    std::function<bool(double lat, double lon)> insideContour;
    std::function<void()> yield;
};

// The search range: the map range, 600 above 200 km, 1 when not above 0.
double SearchRange(double mapRange_km);

// Writes the report; the number of towers written. No database or no tower
// in the box and height range writes no file (an existing one stays) and
// gives -1. Throws std::runtime_error when the database or file fails; the
// report is put in place only when whole.
int PrintASR(const Request& r);

}  // namespace asrreport

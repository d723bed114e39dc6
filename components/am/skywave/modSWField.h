// Skywave field strength of one path by the formulas of 47 CFR 73.190(d):
// great-circle distance, midpoint latitude and its geomagnetic latitude
// (pole at 78.5 N, 69 W), the 50 % field (Formula 1) and the 10 % field
// (Formula 2), in dB above 1 uV/m for 100 mV/m at 1 km.
#pragma once

#include <optional>
#include <string>

namespace qvxAMSWave {

struct PathField {
    double distance_km = 0;
    double f50_dBu = 0, f10_dBu = 0;
    double midLat_deg = 0;     // latitude of the path midpoint
    double geoMidLat_deg = 0;  // geomagnetic latitude of the midpoint, limited to +-60
};

// Transmitter and receiver in decimal degrees, north and east positive. End
// points less than 0.1 degree apart in latitude and 1 degree in longitude
// count as a short path (F50 30, F10 43, distance 0). Throws ComponentError
// for coordinates that are not numbers or out of range, and for paths beyond
// 20,000 km (end points nearly antipodal) or whose midpoint cannot be found.
PathField Fc5010(double tLat, double tLon, double rLat, double rLon);

// One path; set the end points, read the results (computed once per change).
class SkyPathLoss {
public:
    void tLat(double deg) { tLat_ = deg; computed_ = false; }
    void tLon(double deg) { tLon_ = deg; computed_ = false; }
    void rLat(double deg) { rLat_ = deg; computed_ = false; }
    void rLon(double deg) { rLon_ = deg; computed_ = false; }
    double tLat() const { return tLat_; }
    double tLon() const { return tLon_; }
    double rLat() const { return rLat_; }
    double rLon() const { return rLon_; }
    double Distance() { return Path().distance_km; }
    double f50Loss() { return Path().f50_dBu; }
    double f10Loss() { return Path().f10_dBu; }
    double MPL() { return Path().midLat_deg; }
    double GMPL() { return Path().geoMidLat_deg; }
    // False when the path could not be computed; the results then read 0.
    bool Valid() { Path(); return valid_; }
    const std::string& Reason() { Path(); return reason_; }

private:
    const PathField& Path();
    double tLat_ = 0, tLon_ = 0, rLat_ = 0, rLon_ = 0;
    bool computed_ = false, valid_ = false;
    PathField result_;
    std::string reason_;
};

} // namespace qvxAMSWave

// Skywave departure angles and multipliers of a path length: the elevation
// angles of 47 CFR 73.190(d) (one-hop angles for virtual heights giving the
// factors 0.00565, 0.00752 and 0.00938) and the 50 % and 10 % skywave
// multipliers by distance from the 50 % skywave curve of 73.190(d) Figure 2,
// with the 10 % value 8 dB above it.
#pragma once

#include <string>

namespace qvxAMSWave {

// Longest path the skywave engine answers: about half the earth's circumference.
inline constexpr double kMaxPathKm = 20000;

// Departure angles in radians for a distance in km; 0 for a distance not above 0.
void FCCzen(double distance_km, double& angle1_rad, double& angle2_rad, double& angle3_rad);

// Skywave multiplier (field ratio) at a distance in km: selector 2 the 50 %
// value, any other the 10 % value. Distances below 100 km take the 100 km
// value and beyond 10000 km the 10000 km value.
double Bounce(int selector, double distance_km);

// All five results for a distance (angles in degrees).
void CalcZen(double distance_km, double& ZenInt1, double& ZenSvc, double& ZenInt2, double& Eff10pct, double& Eff50pct);

// The multipliers table: entry e (1 to 99) times 100000 at its distance.
double SkyMultTable(int entry);
double SkyMultDistance(int entry);

// One path length's angles and multipliers; set Distance, read the rest.
class Zenith {
public:
    // A distance that is not a number, not above 0 or beyond 20000 km gives
    // no results (all 0) and Valid() false with the reason.
    void Distance(double km);
    double Distance() const { return distance_; }
    double ZenInt1() const { return zenInt1_; }
    double ZenSvc() const { return zenSvc_; }
    double ZenInt2() const { return zenInt2_; }
    double Eff10pct() const { return eff10_; }
    double Eff50pct() const { return eff50_; }
    bool Valid() const { return valid_; }
    const std::string& Reason() const { return reason_; }

private:
    double distance_ = 0, zenInt1_ = 0, zenSvc_ = 0, zenInt2_ = 0, eff10_ = 0, eff50_ = 0;
    bool valid_ = false;
    std::string reason_ = "No distance has been set.";
};

} // namespace qvxAMSWave

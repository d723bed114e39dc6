#include "app/core/FmZones.h"

#include <cmath>
#include <mutex>
#include <numbers>
#include <utility>

namespace FmZones {

namespace {

// State FIPS codes.
constexpr int kCalifornia = 6, kConnecticut = 9, kDelaware = 10, kDistrictOfColumbia = 11, kIllinois = 17,
              kIndiana = 18, kMaine = 23, kMaryland = 24, kMassachusetts = 25, kMichigan = 26, kNewHampshire = 33,
              kNewJersey = 34, kNewYork = 36, kOhio = 39, kPennsylvania = 42, kRhodeIsland = 44, kVermont = 50,
              kVirginia = 51, kWestVirginia = 54, kWisconsin = 55, kPuertoRico = 72, kVirginIslands = 78;

// The legs of the Zone I line that 47 CFR 73.205(a) draws "in a straight
// line" are straight on the map the rule names: the United States Albers Equal
// Area projection, standard parallels 29.5 and 45.5 degrees N. The rest of the
// line follows state lines, meridians and parallels, which need no map. The
// projection is the USGS one of the conterminous states (origin 23 N, 96 W) on
// the GRS 80 ellipsoid of NAD 83, after Snyder, "Map Projections: A Working
// Manual" (USGS PP 1395, 1987), equations 3-12 and 14-1 to 14-4. The origin
// and the central meridian only shift and turn the plane, so they cannot move
// a point to the other side of a leg; the standard parallels and the
// ellipsoid can.
struct PlanePoint {
    double x_m, y_m;
};

class AlbersConus {
public:
    AlbersConus()
    {
        const double m1 = M(Rad(kParallel1_deg)), m2 = M(Rad(kParallel2_deg));
        const double q1 = Q(Rad(kParallel1_deg)), q2 = Q(Rad(kParallel2_deg));
        n_ = (m1 * m1 - m2 * m2) / (q2 - q1);
        c_ = m1 * m1 + n_ * q1;
        rho0_m_ = Rho_m(Rad(kOriginLat_deg));
    }

    PlanePoint Forward(double lat_deg, double lon_deg) const
    {
        const double rho_m = Rho_m(Rad(lat_deg));
        const double theta_rad = n_ * Rad(lon_deg - kCentralMeridian_deg);
        return {rho_m * std::sin(theta_rad), rho0_m_ - rho_m * std::cos(theta_rad)};
    }

private:
    static constexpr double kParallel1_deg = 29.5, kParallel2_deg = 45.5;
    static constexpr double kOriginLat_deg = 23.0, kCentralMeridian_deg = -96.0;
    static constexpr double kA_m = 6378137.0;                   // GRS 80 semi-major axis
    static constexpr double kF = 1.0 / 298.257222101;            // GRS 80 flattening
    static constexpr double kE2 = kF * (2.0 - kF);

    static double Rad(double deg) { return deg * std::numbers::pi / 180.0; }
    static double M(double phi_rad)
    {
        const double s = std::sin(phi_rad);
        return std::cos(phi_rad) / std::sqrt(1.0 - kE2 * s * s);
    }
    static double Q(double phi_rad)
    {
        const double e = std::sqrt(kE2), s = std::sin(phi_rad);
        return (1.0 - kE2) * (s / (1.0 - kE2 * s * s) - std::log((1.0 - e * s) / (1.0 + e * s)) / (2.0 * e));
    }
    double Rho_m(double phi_rad) const { return kA_m * std::sqrt(c_ - n_ * Q(phi_rad)) / n_; }

    double n_ = 0, c_ = 0, rho0_m_ = 0;
};

const AlbersConus& Albers()
{
    static const AlbersConus projection;
    return projection;
}

// A straight leg of the line on the Albers map, from its first point to its
// second (NAD 83 degrees, east positive).
struct Leg {
    double lat1_deg, lon1_deg, lat2_deg, lon2_deg;
};

// On the leg, or on the right hand of one walking it from its first point.
bool OnOrRightOf(const Leg& leg, double lat_deg, double lon_deg)
{
    const AlbersConus& map = Albers();
    const PlanePoint a = map.Forward(leg.lat1_deg, leg.lon1_deg);
    const PlanePoint b = map.Forward(leg.lat2_deg, leg.lon2_deg);
    const PlanePoint p = map.Forward(lat_deg, lon_deg);
    return (b.x_m - a.x_m) * (p.y_m - a.y_m) - (b.y_m - a.y_m) * (p.x_m - a.x_m) <= 0.0;
}

// The Virginia leg: from the most easterly point of the North Carolina-Virginia
// line to 37-49 N, 80-12-30 W on the Virginia-West Virginia line. Walked that
// way, Zone I is on its right (north).
constexpr double kVaWvLon = -(80.0 + 12.0 / 60.0 + 30.0 / 3600.0);
constexpr Leg kVirginiaLeg{36.5504, -75.8672, 37.0 + 49.0 / 60.0, kVaWvLon};

// The New England leg: from 43.5 N, 71 W to 45 N, 69 W. Walked that way,
// Zone I is on its right (south).
constexpr Leg kNewEnglandLeg{43.5, -71.0, 45.0, -69.0};

// South of (or on) the northern edge of Zone I from Lake Michigan to the
// Atlantic: 43.5 N to 71 W, the New England leg, then 45 N.
bool SouthOfNorthernEdge(double lat_deg, double lon_deg)
{
    if (lon_deg <= kNewEnglandLeg.lon1_deg)
        return lat_deg <= kNewEnglandLeg.lat1_deg;
    if (lon_deg >= kNewEnglandLeg.lon2_deg)
        return lat_deg <= kNewEnglandLeg.lat2_deg;
    return OnOrRightOf(kNewEnglandLeg, lat_deg, lon_deg);
}

// North of (or on) the Virginia leg, and east of its western end.
bool VirginiaZoneI(double lat_deg, double lon_deg)
{
    return lon_deg >= kVaWvLon && OnOrRightOf(kVirginiaLeg, lat_deg, lon_deg);
}

std::mutex gHookLock;
StateAtFn gStateAt;

}  // namespace

QString ZoneName(Zone zone)
{
    switch (zone) {
    case Zone::I:
        return QStringLiteral("Zone I");
    case Zone::IA:
        return QStringLiteral("Zone I-A");
    case Zone::II:
        return QStringLiteral("Zone II");
    case Zone::Unknown:
        break;
    }
    return {};
}

Zone ZoneOf(int stateFips, double lat_deg, double lon_deg)
{
    if (stateFips < 1 || stateFips > kVirginIslands)
        return Zone::Unknown;
    switch (stateFips) {
    case kPuertoRico:
    case kVirginIslands:
        return Zone::IA;
    case kCalifornia:
        return lat_deg < 40.0 ? Zone::IA : Zone::II;
    case kWestVirginia:
    case kOhio:
    case kIndiana:
    case kIllinois:
    case kPennsylvania:
    case kNewJersey:
    case kDelaware:
    case kMaryland:
    case kDistrictOfColumbia:
    case kConnecticut:
    case kRhodeIsland:
    case kMassachusetts:
        return Zone::I;
    case kVirginia:
        return VirginiaZoneI(lat_deg, lon_deg) ? Zone::I : Zone::II;
    case kWisconsin:
        // Between Illinois' northern line and 43.5 N, east of the 90th meridian.
        return lon_deg >= -90.0 && lat_deg <= 43.5 ? Zone::I : Zone::II;
    case kMichigan:
        // East of Lake Michigan the 43.5 N line runs to the Canadian border.
        return lat_deg <= 43.5 ? Zone::I : Zone::II;
    case kNewYork:
    case kVermont:
    case kNewHampshire:
    case kMaine:
        return SouthOfNorthernEdge(lat_deg, lon_deg) ? Zone::I : Zone::II;
    default:
        return Zone::II;
    }
}

bool ClassAllowed(const QString& fmClass, Zone zone)
{
    const QString c = fmClass.trimmed().toUpper();
    if (zone == Zone::Unknown)
        return true;
    if (c == QLatin1String("B") || c == QLatin1String("B1"))
        return zone == Zone::I || zone == Zone::IA;
    if (c == QLatin1String("C") || c == QLatin1String("C0") || c == QLatin1String("C1") ||
        c == QLatin1String("C2") || c == QLatin1String("C3"))
        return zone == Zone::II;
    return true;
}

void SetStateAtHook(StateAtFn hook)
{
    const std::lock_guard<std::mutex> lock(gHookLock);
    gStateAt = std::move(hook);
}

bool StateAtHookSet()
{
    const std::lock_guard<std::mutex> lock(gHookLock);
    return static_cast<bool>(gStateAt);
}

Zone ZoneAt(double lat_deg, double lon_deg)
{
    StateAtFn hook;
    {
        const std::lock_guard<std::mutex> lock(gHookLock);
        hook = gStateAt;
    }
    return hook ? ZoneOf(hook(lat_deg, lon_deg), lat_deg, lon_deg) : Zone::Unknown;
}

QString ClassRefusal(const QString& fmClass, double lat_deg, double lon_deg)
{
    const Zone zone = ZoneAt(lat_deg, lon_deg);
    if (ClassAllowed(fmClass, zone))
        return {};
    return QStringLiteral("Class %1 is not allowed in %2.").arg(fmClass.trimmed().toUpper(), ZoneName(zone));
}

}  // namespace FmZones

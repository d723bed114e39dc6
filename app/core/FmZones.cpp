#include "app/core/FmZones.h"

#include <mutex>
#include <utility>

namespace FmZones {

namespace {

// State FIPS codes.
constexpr int kCalifornia = 6, kConnecticut = 9, kDelaware = 10, kDistrictOfColumbia = 11, kIllinois = 17,
              kIndiana = 18, kMaine = 23, kMaryland = 24, kMassachusetts = 25, kMichigan = 26, kNewHampshire = 33,
              kNewJersey = 34, kNewYork = 36, kOhio = 39, kPennsylvania = 42, kRhodeIsland = 44, kVermont = 50,
              kVirginia = 51, kWestVirginia = 54, kWisconsin = 55, kPuertoRico = 72, kVirginIslands = 78;

// The Virginia leg of the Zone I line: from the most easterly point of the
// North Carolina-Virginia line to 37-49 N, 80-12-30 W on the Virginia-West
// Virginia line, straight in the degree plane.
constexpr double kNcVaLat = 36.5504, kNcVaLon = -75.8672;
constexpr double kVaWvLat = 37.0 + 49.0 / 60.0, kVaWvLon = -(80.0 + 12.0 / 60.0 + 30.0 / 3600.0);

// The northern edge of Zone I from Lake Michigan to the Atlantic: 43.5 N to
// 71 W, a straight line to 45 N 69 W, then 45 N.
double NorthernEdge(double lon_deg)
{
    if (lon_deg <= -71.0)
        return 43.5;
    if (lon_deg >= -69.0)
        return 45.0;
    return 43.5 + (lon_deg + 71.0) * (45.0 - 43.5) / 2.0;
}

// North of (or on) the Virginia leg, and east of its western end.
bool VirginiaZoneI(double lat_deg, double lon_deg)
{
    if (lon_deg < kVaWvLon)
        return false;
    const double t = (lon_deg - kNcVaLon) / (kVaWvLon - kNcVaLon);
    return lat_deg >= kNcVaLat + t * (kVaWvLat - kNcVaLat);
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
        return lat_deg <= NorthernEdge(lon_deg) ? Zone::I : Zone::II;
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

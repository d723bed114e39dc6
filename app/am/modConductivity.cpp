/*
 * Reads a folder's ground conductivity map for two uses: the value at one point, and the zone
 * boundaries near a centre. Both ask FromFolder for the map on each call, and a missing map or a
 * std::exception ends in an empty result, so callers need no error handling of their own for
 * these.
 */
#include "app/am/modConductivity.h"

#include "app/core/modGlobals.h"
#include "components/am/groundwave/modM3Data.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace modConductivity {

std::optional<float> GetM3ValueAtPoint(double lat, double lon, const QString& mapFolder)
{
    try {
        const auto map = qvxAMGWave::ConductivityMap::FromFolder(mapFolder, qvxAMGWave::MapKind::M3);
        if (!map)
            return std::nullopt;
        const auto v = map->ValueAtPoint(lat, lon);
        // Written as a negated >= so that NaN is refused too; a plain < 1 would let it through.
        if (!v || !(*v >= 1))
            return std::nullopt;
        return v;
    } catch (const std::exception&) {
        return std::nullopt;  // a refused map gives no value here; the contour request names it
    }
}

std::optional<float> GetM3ValueAtPoint(double lat, double lon)
{
    return GetM3ValueAtPoint(lat, lon, Globals().M3Folder);
}

QString ConductivityText(std::optional<float> sigma)
{
    if (!sigma)
        return QStringLiteral("???");
    // Rounded to a whole number, halves upward: 2.5 reads as 3.
    return QStringLiteral("Conductivity = %1mS/m").arg(std::lround(*sigma));
}

std::vector<Segment> LoadSegments(bool r2, double lat, double lon, double range_km, const QString& mapFolder)
{
    std::vector<Segment> out;
    try {
        const auto map = qvxAMGWave::ConductivityMap::FromFolder(mapFolder, r2 ? qvxAMGWave::MapKind::R2
                                                                                : qvxAMGWave::MapKind::M3);
        if (!map)
            return out;
        // Great-circle distance on a 6371 km sphere (haversine).
        constexpr double kRad = 3.14159265358979323846 / 180.0;
        const double cosLat = std::cos(lat * kRad);
        for (const auto& s : map->Segments()) {
            const double dLat = (s.lat1 - lat) * kRad, dLon = (s.lon1 - lon) * kRad;
            const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                             cosLat * std::cos(s.lat1 * kRad) * std::sin(dLon / 2) * std::sin(dLon / 2);
            // The min keeps rounding from pushing asin's argument above 1, which would give NaN. A
            // boundary starting one degree due north is 111.19 km away: in at a range of 112, out
            // at 111.
            if (2 * 6371.0 * std::asin(std::min(1.0, std::sqrt(a))) <= range_km)
                out.push_back({s.lat1, s.lon1, s.lat2, s.lon2});
        }
    } catch (const std::exception&) {
        // Drops what was gathered before the throw, so a caller never gets part of a map.
        out.clear();  // a refused map draws nothing; the contour request names it
    }
    return out;
}

}  // namespace modConductivity

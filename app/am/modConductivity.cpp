#include "app/am/modConductivity.h"

#include "app/core/modGlobals.h"
#include "components/am/groundwave/modM3Data.h"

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
    return QStringLiteral("Conductivity = %1mS/m").arg(std::lround(*sigma));
}

}  // namespace modConductivity

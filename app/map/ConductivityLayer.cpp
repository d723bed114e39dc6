/*
 * Draws one of two sets of ground-conductivity boundary lines over a map. The function reads the
 * layer's switch, asks modConductivity for the segments within a range of a chosen position, and
 * hands each one to MapPrimitives::DrawVector in one colour and weight. It keeps no state between
 * calls.
 */
#include "app/map/ConductivityLayer.h"

#include "app/am/modConductivity.h"
#include "app/core/modGlobals.h"
#include "app/map/MapPrimitives.h"
#include "app/map/MapSettings.h"
#include "app/map/modMapState.h"
#include "platform/ui/DrawSurface.h"

#include <algorithm>

namespace MapOverlays {

void DrawConductivityBoundaries(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat,
                                double cntrLon, double scale, bool r2, bool ignoreFlag)
{
    const QString on = MapSettings::Get(QStringLiteral("Map"), r2 ? QStringLiteral("gMapOptAMR2")
                                                                  : QStringLiteral("gMapOptM3"),
                                        QStringLiteral("0"));
    if (on != QLatin1String("1") && !ignoreFlag)
        return;
    // A 20 km wide map would give 30 and is raised to 50; a 100 km wide one gives 150.
    const double range_km = std::max(50.0, mapWidth_km * 1.5);
    // The Region 2 boundaries are loaded around the job site whatever the view.
    const double loadLat = r2 ? MapState().Centre().Lat() : cntrLat;
    // Only the loading uses this position; the lines are still projected about the view's centre
    // below.
    const double loadLon = r2 ? MapState().Centre().Lon() : cntrLon;
    const auto segments = modConductivity::LoadSegments(r2, loadLat, loadLon, range_km, Globals().M3Folder);
    const std::int32_t color = MapSettings::Color(QStringLiteral("cM3"), 16776960);
    const int width = MapSettings::LineWeight(target, 11);
    for (const auto& s : segments) {
        target.DrawWidth = width;  // DrawVector leaves it at 1
        MapPrimitives::DrawVector(target, mapWidth_km, mapHeight_km, static_cast<float>(s.lat1), static_cast<float>(s.lon1),
                   static_cast<float>(s.lat2), static_cast<float>(s.lon2), cntrLat, cntrLon, scale, color);
    }
}

}  // namespace MapOverlays

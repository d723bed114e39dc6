// Drawing the STL study's contributors on the job map.
#include "app/inhouse/ModMicrowaveStudy.h"

#include "app/core/Polygon.h"
#include "app/draw/clsArrow.h"
#include "app/map/MapLayers.h"
#include "app/map/MapPrimitives.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <cmath>
#include <stdexcept>

namespace ModMicrowave {

namespace {

// These three are colour numbers with red in the lowest byte and blue in the highest: 16711680 is
// 255 * 65536, 65535 is red plus green.
constexpr std::int32_t kKeyholeColor = 16711680;  // blue
constexpr std::int32_t kInnerRingColor = 255;     // red
constexpr std::int32_t kOuterRingColor = 65535;   // yellow

// Draws the circle as 180 straight chords of 2 degrees; the last one, at bearing 360, ends where
// the first began.
void Ring(DrawSurface& target, double lat, double lon, double radius_km, std::int32_t color)
{
    const MapStateData& m = MapState();
    // A ring whose centre lies off the view is left out.
    double north = 0, west = 0;
    // The offsets are measured from the map's centre, so each is compared with half the map's
    // extent: at a MapWidth of 200, a ring centred 101 km east or west is not drawn.
    GeoCalc::Instance().LatLonToKm(m.Centre().Lat(), m.Centre().Lon(), lat, lon, north, west);
    if (std::abs(west) > m.MapWidth / 2 || std::abs(north) > m.MapHeight / 2)
        return;
    double lastLat = 0, lastLon = 0;
    GeoCalc::Instance().DestinationPoint(lat, lon, lastLat, lastLon, radius_km, 0.0);
    for (int b = 2; b <= 360; b += 2) {
        double la = 0, lo = 0;
        GeoCalc::Instance().DestinationPoint(lat, lon, la, lo, radius_km, b);
        MapPrimitives::DrawLineOnMap(lastLat, lastLon, la, lo, target, 1, color);
        lastLat = la;
        lastLon = lo;
    }
}

}  // namespace

// Reads the systems of the band, then plans and draws them one after another. The result counts
// the systems drawn, not their arrows; without a system in the band it is 0 and neither keyhole
// nor rings appear.
int MapContributers(const QString& studyPath, double centre_mhz, double bandwidth_mhz, QStringList* skipped)
{
    frmDispJobMap* map = frmDispJobMap::Instance();
    if (!map || !map->Map1 || !map->Map1->surface)
        throw std::runtime_error("Open a job first: the contributors are drawn on its map.");
    const std::vector<std::int32_t> systems = ContributorsInBand(studyPath, centre_mhz, bandwidth_mhz);
    const MapStateData& m = MapState();
    // Holding the shared pointer keeps the surface alive for the whole loop.
    const std::shared_ptr<DrawSurface> target = map->Map1->surface;
    int drawn = 0;
    for (const std::int32_t id : systems) {
        FacilityDrawing plan;
        try {
            plan = PlanMWFacility(id, studyPath, true);
        } catch (const std::exception& e) {
            // One system with bad data is noted and passed over, so the others still reach the
            // map; without a list the reason is dropped.
            if (skipped)
                *skipped << QStringLiteral("%1: %2").arg(id).arg(QString::fromUtf8(e.what()));
            continue;
        }
        // PlanMWFacility fills the study list up to two points, so index 0 exists even when the
        // Info table is empty.
        const StudyPoint& tx = plan.study[0];
        if (const auto keyhole = MakeKeyhole(tx.lat, tx.lon, tx.az, GeoCalc::Instance()))
            MapPrimitives::DrawPolygon(*keyhole, *target, m.MapWidth, m.MapHeight, m.Centre().Lat(), m.Centre().Lon(),
                                       m.scaleDenominator, kKeyholeColor, true);
        // The two radii are the distance bounds at which WeighMW900 changes the weight.
        Ring(*target, tx.lat, tx.lon, 60.0, kInnerRingColor);
        Ring(*target, tx.lat, tx.lon, 125.0, kOuterRingColor);
        std::int32_t previousKey = 0;
        for (const MWArrow& a : plan.arrows) {
            clsArrow arrow;
            arrow.SetKey(QString::number(a.key));
            arrow.SetYStartLat(a.lat0);
            arrow.SetXStartLon(a.lon0);
            arrow.SetYEndLat(a.lat1);
            arrow.SetXEndLon(a.lon1);
            arrow.SetColor(a.color);
            arrow.SetDrawStyle(0);
            arrow.SetWeight(QStringLiteral("2"));
            arrow.SetHeadPct(2);
            arrow.SetHeadBack(0);
            arrow.SetVisible(true);
            map->DrawAnArrow(*target, arrow, false);
            // The arrows of one plan share the system's key, so the label is written at the first
            // arrow's start and not again.
            if (a.key != previousKey) {
                std::int32_t automatic = -1;
                MapLayers::TextOnMap(a.lat0, a.lon0, arrow.Key(), target, m.Centre().Lat(), m.Centre().Lon(), automatic, false, false);
            }
            previousKey = a.key;
        }
        ++drawn;
    }
    map->Map1->update();
    return drawn;
}

}  // namespace ModMicrowave

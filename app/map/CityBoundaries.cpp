/*
 * Reads place outlines from the job's place file and draws the ones chosen. ExtractPlacesFromJob
 * gives the full list to choose from; ExtractPlaceBorderFromJob then takes the chosen pairs,
 * collects their points in one chain array and registers their rings as polygons.
 * DrawCityOfLicense works from the array and count held in the job layers, not from the file, so
 * those have to be filled before anything appears. Exceptions in these three end in the error
 * trap.
 */
#include "app/map/CityBoundaries.h"

#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <cmath>

namespace CityBoundaries {

bool InFIPSArrays(const std::vector<std::int32_t>& counties, const std::vector<std::int32_t>& places,
                  std::int32_t county, std::int32_t place)
{
    // The two lists are read in step, and a pair counts only at the same index. With counties 1, 2
    // and places 10, 20, the pair (1, 20) is not found. Entries beyond the shorter list are
    // ignored.
    for (std::size_t i = 0; i < counties.size() && i < places.size(); ++i) {
        if (counties[i] == county && places[i] == place)
            return true;
    }
    return false;
}

std::vector<JobMapFiles::PlaceRecord> ExtractPlacesFromJob(const QString& placeFile)
{
    try {
        return JobMapFiles::ReadPlaceFile(placeFile);
    } catch (...) {
        // After a failed read the caller gets an empty list, the same as for a file without
        // places.
        bool show = true;
        modErrorTrap::ErrTrap("modMapping:ExtractPlacesFromJob:0", show, std::current_exception());
        return {};
    }
}

void ExtractPlaceBorderFromJob(const QString& placeFile, const std::vector<std::int32_t>& counties,
                               const std::vector<std::int32_t>& places, ChainArray& out, const QString& nationalFolder)
{
    out.clear();
    try {
        const QString fipsPath = QDir(nationalFolder).filePath(QStringLiteral("fips.mdb"));
        std::unique_ptr<db::Database> fips;
        // The county table is optional: without it the chains are still collected, and the
        // polygons are made with 0, 0 as origin.
        if (QFileInfo::exists(fipsPath))
            fips = std::make_unique<db::Database>(fipsPath, db::OpenMode::ReadOnly);
        double originLat = 0, originLon = 0;
        for (const JobMapFiles::PlaceRecord& p : JobMapFiles::ReadPlaceFile(placeFile)) {
            if (!InFIPSArrays(counties, places, p.county, p.place))
                continue;
            if (fips) {
                db::Statement st = fips->Prepare(
                    QStringLiteral("SELECT minlong, maxlong, minlat, maxlat FROM fipsloc WHERE fips = ?1"));
                st.Bind(1, p.county);
                if (st.Step()) {
                    // The box is stored in millionths of a degree: latitudes 40000000 and 42000000
                    // give a centre of 41.0.
                    const double minLong = st.GetDouble(0), maxLong = st.GetDouble(1);
                    const double minLat = st.GetDouble(2), maxLat = st.GetDouble(3);
                    const double lat = (minLat + (maxLat - minLat) / 2) / 1'000'000.0;
                    const double lon = (minLong + (maxLong - minLong) / 2) / 1'000'000.0;
                    // A damaged box keeps the origin of the county before it.
                    if (std::isfinite(lat) && std::isfinite(lon)) {
                        originLat = lat;
                        originLon = lon;
                    }
                }
            }
            const QString name = p.name + QStringLiteral(", ") + p.countyName + QStringLiteral(", ") + p.state;
            // Rings end at a -999 break or at the end of the place.
            std::vector<std::array<float, 2>> ring;
            // A ring that follows a break has the break row as its first entry, which the body
            // leaves out: a break and three points make a body of three. A ring holding a single
            // row makes no polygon.
            auto closeRing = [&] {
                if (ring.size() > 1) {
                    const std::vector<std::array<float, 2>> body(ring.begin() + 1, ring.end());
                    if (auto poly = modPolygon::MakePolygonFromVectorArray(body, static_cast<int>(body.size()),
                                                                           originLat, originLon)) {
                        poly->Name = name.toStdString();
                        modPolygon::AddPolygonSite(poly, QStringLiteral("Cities"));
                    }
                }
                ring.clear();
            };
            for (const ChainPoint& pt : p.points) {
                // The ring is closed before the break row is stored, so the break becomes the
                // first entry of the next ring.
                if (pt.lon == -999.0f)
                    closeRing();
                out.push_back(pt);
                ring.push_back({pt.lon, pt.lat});
            }
            // The last ring has no break after it and would be lost without this call.
            closeRing();
            // This row keeps the last point of the place from being joined to the first point of
            // the next one.
            out.push_back({-999.0f, -999.0f});
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modMapping:ExtractPlaceBorderFromJob:0", show, std::current_exception());
    }
    // This stands after the catch, so a caller finds at least one row even when reading failed or
    // no place was chosen.
    if (out.empty())
        out.push_back({});  // the panel's empty array: one unused row
}

void DrawCityOfLicense(DrawSurface& target, double w, double h, double cLat, double cLon, double scale,
                       bool ignoreFlag)
{
    try {
        const modJobLayers::JobLayers& s = modJobLayers::Layers();
        if (s.NumCOLFields <= 0)
            return;
        // ignoreFlag draws the outlines even with the layer switched off, but the check above
        // still holds: without fields nothing is drawn.
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptCOL"), QStringLiteral("1")) && !ignoreFlag)
            return;
        maplabels::SetPBoxDefault(target);
        const std::int32_t color = MapSettings::Color(QStringLiteral("cCOL"), 16777215);
        // The width is set after the surface's defaults, so that they cannot replace it.
        target.DrawWidth = MapSettings::LineWeight(target, 3);
        MapPrimitives::DrawVectorArray(target, w, h, s.gCOLArray, s.NumCOLFields, cLat, cLon, scale, color, -1,
                                       target.DrawWidth, -1, -1);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawCityOfLicense:0", show, std::current_exception());
    }
}

}  // namespace CityBoundaries

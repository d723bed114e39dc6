/*
 * Draws a finished white/gray analysis from its file onto the map. ShowWGResults is the guarded
 * way in: it checks the busy flag, takes the current path from State() and hands errors to the
 * trap. DrawWGAnalysis then opens the file read-only, draws the census blocks one row at a time
 * and finishes with the box outline.
 */
#include "app/coverage/modWhiteGrayMap.h"

#include "app/core/modErrorTrap.h"
#include "app/coverage/modWhiteGrayState.h"
#include "app/map/DrawLayerOverlay.h"
#include "app/map/MapLayers.h"
#include "app/map/MapPrimitives.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"

#include <QFileInfo>

namespace modWhiteGray {

std::int32_t ServerDotColor(int servers)
{
    if (servers <= 0)
        return RGB(0, 255, 0);
    return servers == 1 ? RGB(0, 0, 255) : RGB(255, 0, 0);
}

// The busy flag is not looked at here; ShowWGResults does that, so a direct caller must make sure
// that no study is writing the file.
void DrawWGAnalysis(const QString& path, const std::shared_ptr<DrawSurface>& P, double W, double H, double cLat,
                    double cLon, int sliderPosition)
{
    if (!P || path.isEmpty() || !QFileInfo(path).isFile())
        return;
    db::Database d(path, db::OpenMode::ReadOnly);
    // Positions below 1 draw dots as well, not counts.
    const bool asText = sliderPosition >= 1 && sliderPosition <= 6;
    db::Statement blocks = d.Prepare(QStringLiteral("SELECT Lat, Lon, Servers FROM CensusBlocks"));
    while (blocks.Step()) {
        const double lat = blocks.GetDouble(0), lon = blocks.GetDouble(1);
        // A stored value that is no number reads as 0, and its dot is green.
        const int servers = blocks.GetValue(2).toInt();
        if (asText) {
            std::int32_t color = -1;
            MapLayers::TextOnMap(lat, lon, QString::number(servers), P, cLat, cLon, color, false, true);
        } else {
            MapOverlays::DrawACircle(*P, W, H, lat, lon, 0.1, ServerDotColor(servers), cLat, cLon, true, 7);
        }
    }
    // The outline comes after the blocks and so lies over them; without an Information row the
    // blocks stay without a box.
    db::Statement box = d.Prepare(QStringLiteral("SELECT NLat, SLat, ELon, WLon FROM Information"));
    if (!box.Step())
        return;
    const double n = box.GetDouble(0), s = box.GetDouble(1), e = box.GetDouble(2), w = box.GetDouble(3);
    MapPrimitives::DrawLineOnMap(s, w, s, e, *P, 2, 0);
    MapPrimitives::DrawLineOnMap(s, w, n, w, *P, 2, 0);
    MapPrimitives::DrawLineOnMap(n, e, n, w, *P, 2, 0);
    MapPrimitives::DrawLineOnMap(n, e, s, e, *P, 2, 0);
}

void ShowWGResults(const std::shared_ptr<DrawSurface>& P, double W, double H, double cLat, double cLon,
                   int sliderPosition)
{
    try {
        // While a study runs its file is being written: the map leaves it alone.
        if (State().busy)
            return;
        DrawWGAnalysis(State().analysisPath, P, W, H, cLat, cLon, sliderPosition);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Module; modWhiteGray: ShowWGResults Line:", show, std::current_exception());
    }
}

}  // namespace modWhiteGray

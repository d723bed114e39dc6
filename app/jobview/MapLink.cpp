#include "app/jobview/MapLink.h"

#include "app/core/modGlobals.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"

#include <QFileInfo>

namespace jobview {

namespace {
bool gHasAntData = true;
MapLink gLink;
}  // namespace

MapLink& Map() { return gLink; }

void ResetMapLink()
{
    gLink = MapLink{};
}

bool MapAllFM() { return MapState().AllFM; }
void SetMapAllFM(bool on) { MapState().AllFM = on; }
bool MapAllTV() { return MapState().AllTV; }
bool MapAMon() { return MapState().AMon; }
void SetMapAMon(bool on) { MapState().AMon = on; }
bool MapCCRange() { return MapState().CCRange; }
void SetMapCCRange(bool on) { MapState().CCRange = on; }
void SetMapCallYes(bool on) { MapState().CallYes = on; }
QString MapRangeCap() { return MapState().RangeCap; }
QString MapOrderBy() { return MapState().Orderby; }
void SetMapOrderBy(const QString& orderBy) { MapState().Orderby = orderBy; }
QString MapTooltip() { return MapState().MTTT; }
void SetMapTooltip(const QString& text)
{
    MapState().MTTT = text;
    if (gLink.tooltipChanged)
        gLink.tooltipChanged(text);
}
bool MapVisible()
{
    return gLink.loaded && gLink.loaded() && (!gLink.visible || gLink.visible());
}

bool JobHasAntData() { return gHasAntData; }

void RefreshJobHasAntData()
{
    gHasAntData = true;
    const auto& g = Globals();
    if (g.gProgramMode == ModeAM || g.gProgramMode == ModeTV || !QFileInfo::exists(g.gJobDBPath))
        return;
    try {
        db::Database job(g.gJobDBPath, db::OpenMode::ReadOnly);
        gHasAntData = job.ColumnExists(QStringLiteral("fm_data"), QStringLiteral("Antenna_ID"));
    } catch (...) {
        gHasAntData = false;
    }
}

}  // namespace jobview

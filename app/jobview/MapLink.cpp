#include "app/jobview/MapLink.h"

#include "app/core/modGlobals.h"
#include "platform/db/Database.h"

#include <QFileInfo>

namespace jobview {

namespace {
bool gHasAntData = true;
MapLink gLink;
MapFallback gFallback;
}  // namespace

MapLink& Map() { return gLink; }
MapFallback& Fallback() { return gFallback; }

void ResetMapLink()
{
    gLink = MapLink{};
    gFallback = MapFallback{};
}

bool MapAllFM() { return gLink.allFM ? gLink.allFM() : gFallback.AllFM; }
void SetMapAllFM(bool on)
{
    gFallback.AllFM = on;
    if (gLink.setAllFM)
        gLink.setAllFM(on);
}
bool MapAllTV() { return gLink.allTV ? gLink.allTV() : gFallback.AllTV; }
bool MapAMon() { return gLink.amOn ? gLink.amOn() : gFallback.AMon; }
void SetMapAMon(bool on)
{
    gFallback.AMon = on;
    if (gLink.setAMon)
        gLink.setAMon(on);
}
bool MapCCRange() { return gLink.ccRange ? gLink.ccRange() : gFallback.CCRange; }
void SetMapCCRange(bool on)
{
    gFallback.CCRange = on;
    if (gLink.setCCRange)
        gLink.setCCRange(on);
}
void SetMapCallYes(bool on)
{
    gFallback.CallYes = on;
    if (gLink.setCallYes)
        gLink.setCallYes(on);
}
QString MapRangeCap() { return gLink.rangeCap ? gLink.rangeCap() : QString(); }
QString MapOrderBy() { return gLink.orderBy ? gLink.orderBy() : gFallback.Orderby; }
void SetMapOrderBy(const QString& orderBy)
{
    gFallback.Orderby = orderBy;
    if (gLink.setOrderBy)
        gLink.setOrderBy(orderBy);
}
QString MapTooltip() { return gLink.tooltip ? gLink.tooltip() : gFallback.MTTT; }
void SetMapTooltip(const QString& text)
{
    gFallback.MTTT = text;
    if (gLink.setTooltip)
        gLink.setTooltip(text);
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

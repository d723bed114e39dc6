/*
 * Holds the two process-wide callback sets that join the panel to the map and main windows, and
 * passes flag reads and writes straight to the map state. Setting the tooltip also notifies the
 * link.
 */
#include "app/jobview/MapLink.h"

#include "app/map/modMapState.h"

namespace jobview {

namespace {
MapLink gLink;
ShellLink gShell;
}  // namespace

MapLink& Map() { return gLink; }
ShellLink& Shell() { return gShell; }

void ResetMapLink()
{
    gLink = MapLink{};
    gShell = ShellLink{};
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
    // The state is stored first, so a callback that reads MapTooltip() already gets the new text.
    MapState().MTTT = text;
    if (gLink.tooltipChanged)
        gLink.tooltipChanged(text);
}
bool MapVisible()
{
    // An empty loaded callback means not visible; an empty visible callback counts a loaded map as
    // visible.
    return gLink.loaded && gLink.loaded() && (!gLink.visible || gLink.visible());
}

}  // namespace jobview

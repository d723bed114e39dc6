// The panel's one-click handler: what the program knows of the map point the
// user clicked while the one-click site information window is open (ground
// elevation, M3 conductivity, land use, average terrain, distance and bearing
// from the map centre, datum and state), gathered for that window. The point
// becomes the stored last site, which the map's repaint marks with an
// asterisk while the window is open.
#pragma once

#include "app/map/modSiteInfo.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace oneclick {

// What the handler reads of the map window: the status bar's distance
// (panel 1), bearing (panel 4) and land-use (panel 12) texts, and the average
// terrain around the pointer (GetMouseHAT).
struct MapReadings {
    QString distance;
    QString bearing;
    QString landUse;
    float hat_m = 0;
};

// Where the values come from; DefaultSources() are the program's own.
struct Sources {
    // Elevation of one terrain database (metres AMSL, -9999 where it has none).
    std::function<float(double lat, double lon, std::int16_t code)> elevation;
    // M3 conductivity at a NAD-83 point (mS/m; nothing where no map decides).
    std::function<std::optional<float>(double lat, double lon)> conductivity;
    // The first of the job's state outlines holding the point ("" for none).
    std::function<QString(double lat, double lon)> state;
};
Sources DefaultSources();

// The terrain databases asked in turn: NED 3", USGS 3", NGDC 30", FCC 30".
inline constexpr std::int16_t kElevationCodes[] = {8, 2, 1, 3};

// The site record of the clicked point. The first database that answers
// gives the elevation; below -500 m (the no-data marks included) it is 0.
// A status-bar text that is not one number (read whole) gives 0. The county is always
// empty: the job's outlines name states only for this window.
modSiteInfo::Site GatherSite(double lat, double lon, const MapReadings& map, const QString& datumSetting,
                             const Sources& sources);

// The map's datum as the window names it: "NAD-27" or else "NAD-83".
QString DatumName(const QString& setting);

// The map window and the site window, connected by the shell.
struct Hooks {
    std::function<MapReadings()> readMap;
    // frmOneClickSiteInfo::UpdateMouseInfo: shows the site and stores it.
    std::function<void(const modSiteInfo::Site&)> showSite;
};
Hooks& OneClickHooks();

// The click at (lat, lon), NAD-83 degrees: the site gathered and shown, then
// stored as the marked last site ("Map": OldSiteInfo True, lLastLat and
// lLastLon at full precision). A failure while gathering goes to the error
// trap and returns false with nothing stored.
bool UpdateMouseInfoForm(double lat, double lon, const Sources& sources = DefaultSources());

}  // namespace oneclick

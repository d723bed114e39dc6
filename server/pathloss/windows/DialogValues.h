// Values the server's dialogs share while a job is entered: the site, the terrain code tried
// first, the ground elevation found there and the transmitter height chosen. One set per
// window, handed from the Add Stations dialog to the antenna height dialog; a running job never
// reads them (each job keeps its own header).
#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pathloss {

struct SiteValues {
    double SiteLat = 0.0;
    double SiteLon = 0.0;
    int TerrainCode = 0;
    float SiteElevation = -999.0f;     // metres AMSL; -999 when no terrain covers the site
    float UserSiteElevation = 0.0f;    // the site elevation last accepted in the height dialog
    float AntAMSL = -9.0f;             // transmitter radiation centre, metres AMSL
};

// Ground elevation (metres) at a site, trying `code` first and then the other terrain sources;
// `code` receives the source that answered. nullopt when none covers the site.
using ElevationLookup = std::function<std::optional<double>(double lat_deg, double lon_deg, int& code)>;

// Sets SiteElevation from the lookup; -999 and the message "Terrain Not Found" when none,
// followed by what `detail` says (which tile is missing and where it goes), when it says anything.
void InitializeAMSL(SiteValues& v, const ElevationLookup& lookup, const std::function<QString()>& detail = {});

}  // namespace pathloss

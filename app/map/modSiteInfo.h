// One site of the one-click site information: what the program knows of a
// clicked map point. The panel's handler fills it and the site window shows
// and keeps it.
#pragma once

#include <QString>

namespace modSiteInfo {

struct Site {
    double lat = 0, lon = 0;   // degrees, as the site was given
    float amsl = 0, m3 = 0, hat = 0, dist = 0, azi = 0;
    QString lulc, datum, state, county;
};

}  // namespace modSiteInfo

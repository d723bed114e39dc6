/*
 * Fills in a site's ground elevation through the caller's lookup and tells the user when no
 * terrain source answers.
 */
#include "server/pathloss/windows/DialogValues.h"

#include "platform/ui/MsgBox.h"

namespace pathloss {

void InitializeAMSL(SiteValues& v, const ElevationLookup& lookup, const std::function<QString()>& detail)
{
    // The lookup may change this copy; the site's own code is replaced only once a source
    // answered.
    int code = v.TerrainCode;
    const std::optional<double> ground = lookup ? lookup(v.SiteLat, v.SiteLon, code) : std::nullopt;
    if (!ground) {
        v.SiteElevation = -999.0f;
        const QString more = detail ? detail() : QString();
        MsgBox(more.isEmpty() ? QStringLiteral("Terrain Not Found") : QStringLiteral("Terrain Not Found: ") + more,
               vbOKOnly + vbInformation);
        return;
    }
    v.TerrainCode = code;
    v.SiteElevation = static_cast<float>(*ground);
}

}  // namespace pathloss

/*
 * Measures the proposed station against each other station in turn, so result i belongs to
 * others[i].
 */
#include "app/allocation/modSpacing.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/modMinSep.h"
#include "platform/tools/GeoCalc.h"

namespace modSpacing {

std::vector<Clearance> Clearances(const FMStation_Type& proposed, std::vector<FMStation_Type>& others)
{
    std::vector<Clearance> out;
    out.reserve(others.size());
    for (auto& o : others) {
        // Written into the caller's record, which is why others is not const.
        o.chan_adj = stationlist::ChannelRelation(proposed.station_channel, o.station_channel);
        Clearance c;
        double north = 0, west = 0;
        c.distanceKm = GeoCalc::Instance().LatLonToKm(proposed.site.Lat(), proposed.site.Lon(), o.site.Lat(), o.site.Lon(),
                                                      north, west);
        c.sep207 = modMinSep::LookupMinSep(proposed, o, 0);
        // 100.5 km against a required 115 gives -14.5, a short-spaced pair.
        c.clearance207 = c.distanceKm - c.sep207;
        // Below 221 both 215 values stay 0, meaning not computed.
        if (o.station_channel >= 221) {
            c.sep215 = modMinSep::LookupMinSep(proposed, o, -1);
            c.clearance215 = c.distanceKm - c.sep215;
        }
        out.push_back(c);
    }
    return out;
}

}  // namespace modSpacing

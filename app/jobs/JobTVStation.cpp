#include "app/jobs/JobTVStation.h"

#include "app/core/TVChannels.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>

namespace {

// The nearest engineering row within reach of the site, on the job's channel
// or (anyChannel) on any.
std::optional<JobTVStation> NearestAtSite(db::Database& job, std::optional<std::pair<double, double>> site,
                                          bool anyChannel)
{
    if (!job.TableExists(QStringLiteral("information")) || !job.TableExists(QStringLiteral("tv_eng_data")))
        return std::nullopt;
    db::Statement info = job.Prepare(QStringLiteral("SELECT TChan, TLat, TLon FROM information LIMIT 1"));
    if (!info.Step() || (!anyChannel && info.IsNull(0)))
        return std::nullopt;
    const int channel = info.IsNull(0) ? 0 : info.GetInt(0);
    if (!site) {
        if (info.IsNull(1) || info.IsNull(2))
            return std::nullopt;
        site = std::pair<double, double>(info.GetDouble(1), -info.GetDouble(2));
    }

    const GeoCalc& geo = GeoCalc::Instance();
    std::optional<JobTVStation> best;
    // Every row with a place is read and judged here: a channel kept as a
    // number 2 to 69 is the station's; any other (a Null, 0, 99, a text) is
    // no channel at all, and such a row at the site is the job's own station
    // whose channel was lost since the job was built (the job's information
    // row still holds the channel it studies), unless a row on the job's
    // channel lies there too. A place that is no number or outside its range
    // is no row at the site.
    db::Statement st = job.Prepare(QStringLiteral(
        "SELECT application_id, facility_id, vsd_service, biased_lat, biased_long, rcamsl_horiz_mtr, hag_rc_mtr, "
        "station_channel, typeof(station_channel), typeof(biased_lat), typeof(biased_long), typeof(application_id), "
        "typeof(facility_id), typeof(rcamsl_horiz_mtr), typeof(hag_rc_mtr) "
        "FROM tv_eng_data ORDER BY application_id"));
    const auto isNumber = [&st](int typeColumn) {
        const QString t = st.GetText(typeColumn);
        return t == QLatin1String("integer") || t == QLatin1String("real");
    };
    int bestRank = -1;
    while (st.Step()) {
        if (!isNumber(9) || !isNumber(10) || !isNumber(11))
            continue;
        const double biasedLat = st.GetDouble(3), biasedLon = st.GetDouble(4);
        if (!(biasedLat >= 0.0 && biasedLat <= 180.0 && biasedLon >= 0.0 && biasedLon <= 360.0))
            continue;
        const double storedChannel = isNumber(8) ? st.GetDouble(7) : 0.0;
        const bool channelKnown = storedChannel == std::floor(storedChannel) && IsTVChannel(static_cast<long long>(storedChannel));
        const bool onChannel = channelKnown && static_cast<int>(storedChannel) == channel;
        if (!anyChannel && channelKnown && !onChannel)
            continue;
        JobTVStation s;
        s.applicationId = st.GetInt(0);
        s.facilityId = isNumber(12) ? st.GetInt(1) : 0;
        s.channel = channelKnown ? static_cast<int>(storedChannel) : channel;
        s.channelLost = !channelKnown;
        s.service = st.IsNull(2) ? QString() : st.GetText(2).trimmed();
        // Biased degrees: latitude + 90, longitude + 180 with west positive.
        s.lat = biasedLat - 90.0;
        s.lon = 180.0 - biasedLon;
        // A height that is no number is no height (the boxes stay empty).
        if (isNumber(13) && std::isfinite(st.GetDouble(5)))
            s.rcamsl_m = static_cast<float>(st.GetDouble(5));
        if (isNumber(14) && std::isfinite(st.GetDouble(6)))
            s.agl_m = static_cast<float>(st.GetDouble(6));
        s.distance_km = geo.Distance(site->first, site->second, s.lat, s.lon);
        if (s.distance_km > kOwnStationReach_km)
            continue;
        // A row on the job's channel comes first, then one on another
        // channel, then one whose channel is lost; the nearest within each.
        const int rank = onChannel ? 2 : channelKnown ? 1 : 0;
        if (!best || rank > bestRank || (rank == bestRank && s.distance_km < best->distance_km)) {
            best = s;
            bestRank = rank;
        }
    }
    return best;
}

}  // namespace

std::optional<JobTVStation> FindJobTVStation(db::Database& job, std::optional<std::pair<double, double>> site)
{
    return NearestAtSite(job, site, false);
}

std::optional<JobTVStation> FindJobTVStationAtSite(db::Database& job)
{
    if (auto own = NearestAtSite(job, std::nullopt, false))
        return own;
    return NearestAtSite(job, std::nullopt, true);
}

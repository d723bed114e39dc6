#include "app/jobs/JobTVStation.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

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
    db::Statement st = job.Prepare(QStringLiteral(
        "SELECT application_id, facility_id, vsd_service, biased_lat, biased_long, rcamsl_horiz_mtr, hag_rc_mtr, "
        "station_channel FROM tv_eng_data WHERE (?2 OR station_channel = ?1) AND biased_lat IS NOT NULL AND "
        "biased_long IS NOT NULL ORDER BY application_id"));
    st.Bind(1, channel);
    st.Bind(2, anyChannel ? 1 : 0);
    while (st.Step()) {
        JobTVStation s;
        s.applicationId = st.GetInt(0);
        s.facilityId = st.IsNull(1) ? 0 : st.GetInt(1);
        s.channel = st.IsNull(7) ? channel : st.GetInt(7);
        s.service = st.IsNull(2) ? QString() : st.GetText(2).trimmed();
        // Biased degrees: latitude + 90, longitude + 180 with west positive.
        s.lat = st.GetDouble(3) - 90.0;
        s.lon = 180.0 - st.GetDouble(4);
        if (!st.IsNull(5))
            s.rcamsl_m = static_cast<float>(st.GetDouble(5));
        if (!st.IsNull(6))
            s.agl_m = static_cast<float>(st.GetDouble(6));
        s.distance_km = geo.Distance(site->first, site->second, s.lat, s.lon);
        if (s.distance_km <= kOwnStationReach_km && (!best || s.distance_km < best->distance_km))
            best = s;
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

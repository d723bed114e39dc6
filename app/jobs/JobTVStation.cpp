#include "app/jobs/JobTVStation.h"

#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

std::optional<JobTVStation> FindJobTVStation(db::Database& job, std::optional<std::pair<double, double>> site)
{
    if (!job.TableExists(QStringLiteral("information")) || !job.TableExists(QStringLiteral("tv_eng_data")))
        return std::nullopt;
    db::Statement info = job.Prepare(QStringLiteral("SELECT TChan, TLat, TLon FROM information LIMIT 1"));
    if (!info.Step() || info.IsNull(0))
        return std::nullopt;
    const int channel = info.GetInt(0);
    if (!site) {
        if (info.IsNull(1) || info.IsNull(2))
            return std::nullopt;
        site = std::pair<double, double>(info.GetDouble(1), -info.GetDouble(2));
    }

    const GeoCalc& geo = GeoCalc::Instance();
    std::optional<JobTVStation> best;
    db::Statement st = job.Prepare(QStringLiteral(
        "SELECT application_id, facility_id, vsd_service, biased_lat, biased_long, rcamsl_horiz_mtr, hag_rc_mtr "
        "FROM tv_eng_data WHERE station_channel = ?1 AND biased_lat IS NOT NULL AND biased_long IS NOT NULL "
        "ORDER BY application_id"));
    st.Bind(1, channel);
    while (st.Step()) {
        JobTVStation s;
        s.applicationId = st.GetInt(0);
        s.facilityId = st.IsNull(1) ? 0 : st.GetInt(1);
        s.channel = channel;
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

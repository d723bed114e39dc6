/*
 * Works out which of two column layouts am_ant_sys has and answers with SQL expressions, so one
 * query shape reads a site from either. AntSysSite puts those expressions into its SELECT and
 * returns latitude first, then longitude.
 */
#include "app/am/modAMSite.h"

#include "platform/db/Statement.h"

#include <QStringList>

namespace modAMSite {

std::optional<SiteSql> SiteColumns(db::Database& d, const QString& schema)
{
    QStringList have;
    // A table that does not exist gives no rows here, so the list stays empty and the answer is
    // nullopt.
    db::Statement st = d.Prepare(QStringLiteral("SELECT name FROM pragma_table_info('am_ant_sys', ?1)"));
    st.Bind(1, schema);
    while (st.Step())
        have << st.GetText(0).toLower();
    if (have.contains(QStringLiteral("dlat")) && have.contains(QStringLiteral("dlon")))
        return SiteSql{QStringLiteral("dLat"), QStringLiteral("dLon"), true};
    // The expressions below name all eight columns. With 75, 15, 0 and W the longitude is -(75 +
    // 0.25) = -75.25; a blank letter counts as north or west.
    for (const char* c : {"lat_deg", "lat_min", "lat_sec", "lat_dir", "lon_deg", "lon_min", "lon_sec", "lon_dir"})
        if (!have.contains(QLatin1String(c)))
            return std::nullopt;
    // A blank minute or second counts as 0; a blank degree leaves no site.
    return SiteSql{QStringLiteral("((lat_deg + IFNULL(lat_min, 0) / 60.0 + IFNULL(lat_sec, 0) / 3600.0) * "
                                  "(CASE WHEN upper(trim(lat_dir)) = 'S' THEN -1 ELSE 1 END))"),
                   QStringLiteral("((lon_deg + IFNULL(lon_min, 0) / 60.0 + IFNULL(lon_sec, 0) / 3600.0) * "
                                  "(CASE WHEN upper(trim(lon_dir)) = 'E' THEN 1 ELSE -1 END))"),
                   false};
}

std::optional<std::pair<double, double>> AntSysSite(db::Database& d, std::int64_t antSysId)
{
    const auto site = SiteColumns(d);
    if (!site)
        return std::nullopt;
    db::Statement st = d.Prepare(QStringLiteral("SELECT %1, %2 FROM am_ant_sys WHERE ant_sys_id = ?1").arg(site->lat, site->lon));
    st.Bind(1, static_cast<qint64>(antSysId));
    // A NULL degree makes its whole expression NULL, so this test covers both layouts.
    if (!st.Step() || st.IsNull(0) || st.IsNull(1))
        return std::nullopt;
    return std::make_pair(st.GetDouble(0), st.GetDouble(1));
}

}  // namespace modAMSite

// The site of an AM antenna system in either layout of the station tables:
// decimal dLat and dLon columns (the job database's), or degrees, minutes,
// seconds and hemisphere letters (lat_deg, lat_min, lat_sec, lat_dir and the
// same for lon_, the layout of the FCC's tables the shipped database keeps).
// Both give latitude north positive and longitude east positive (west
// negative), decimal degrees.
#pragma once

#include "platform/db/Database.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace modAMSite {

// SQL expressions for the latitude and longitude of a row of am_ant_sys in
// the schema ("main", or the name of an attached database); unqualified
// column names, so they read in any query over that one table. nullopt when
// the table has neither layout. `stored` tells the decimal layout.
struct SiteSql {
    QString lat, lon;
    bool stored = false;
};
std::optional<SiteSql> SiteColumns(db::Database& d, const QString& schema = QStringLiteral("main"));

// The site of antenna system `antSysId` of the main schema; nullopt when
// there is no such system, its site is blank, or the table has no site.
std::optional<std::pair<double, double>> AntSysSite(db::Database& d, std::int64_t antSysId);

}  // namespace modAMSite

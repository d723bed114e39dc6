// AM station databases (.amd) for the tests that read one.
//
// The full file takes its tables from the AM job schema, as the station
// database builder does (an .amd holds an AM job's station tables column for
// column), so a reader is tried on the columns, types and NOT NULLs it meets in
// the shipped file; none of the tests that use it tests that schema itself.
// (The night-interference calculator's smaller file is in AmNifTables.h.)
#pragma once

#include "app/am/jobdb/modAMJobDb.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>

namespace testutil {

// Creates the station tables and their indexes in `d`: not the job's
// information and markers tables, which a station database does not hold.
inline void CreateAmStationTables(db::Database& d)
{
    for (const QString& statement : modAMJobDb::SchemaStatements()) {
        // "CREATE TABLE <name> (...)" or "CREATE INDEX <index> ON <name> (...)".
        const QStringList words = statement.split(QLatin1Char(' '));
        const QString& table = words.value(1) == QLatin1String("TABLE") ? words.value(2) : words.value(4);
        if (modAMJobDb::StationTables().contains(table, Qt::CaseInsensitive))
            d.Exec(statement);
    }
}

// "INSERT INTO <table> (<columns>) VALUES ": the columns in the order the
// tests give a row's values, so that a row reads as one tuple.
inline QString AmInsert(const char* table)
{
    static const std::map<QString, QString> columns = {
        {QStringLiteral("application"),
         QStringLiteral("application_id, facility_id, app_arn, file_prefix, app_type, fac_callsign, fac_frequency")},
        {QStringLiteral("facility"), QStringLiteral("facility_id, comm_city, comm_state, fac_callsign, fac_city, "
                                                    "fac_country, fac_frequency, fac_state, fac_status")},
        {QStringLiteral("party"),
         QStringLiteral("party_id, party_name, party_city, party_state, party_country, party_legal_name")},
        {QStringLiteral("am_eng_data"),
         QStringLiteral("application_id, facility_id, station_class, region_2_class, time_zone, broadcast_schedule, "
                        "specified_hours, feed_circ_type")},
        {QStringLiteral("am_ant_sys"),
         QStringLiteral("application_id, ant_sys_id, ant_mode, aug_count, domestic_pattern, bad_data_switch, dLat, "
                        "dLon, q_factor, q_factor_custom_ind, dummy_data_switch, hours_operation, rms_theoretical, "
                        "rms_standard, rms_augmented, am_dom_status, ant_dir_ind, grandfathered_ind, tower_count, "
                        "power, specified_hrs_range")},
        {QStringLiteral("amcmnts"), QStringLiteral("application_id, comment")},
    };
    const auto it = columns.find(QLatin1String(table));
    if (it == columns.end())
        throw std::invalid_argument(std::string("no column order for table ") + table);
    return QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(QLatin1String(table), it->second);
}

// One row of a table, its values as SQL text in AmInsert's column order.
struct AmRow {
    const char* table;
    const char* values;  // "(1, 50, 'BL-1', ...)"
};

inline void AddAmRows(db::Database& d, std::initializer_list<AmRow> rows)
{
    for (const AmRow& r : rows)
        d.Exec(AmInsert(r.table) + QLatin1String(r.values));
}

}  // namespace testutil

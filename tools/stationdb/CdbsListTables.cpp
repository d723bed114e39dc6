/*
 * Exports the FM stations of a build to a small SQLite database with CDBS table names. One pass
 * over the stations writes the facility, application and engineering rows and notes which antennas
 * need a pattern; a second pass writes those patterns. The work goes to a ".part" file that takes
 * the target name only once complete. The intl_tracking table is created but gets no rows.
 */
#include "tools/stationdb/CdbsListTables.h"

#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QFile>
#include <QString>

#include <set>

namespace stationdb {

namespace {

// An unset optional becomes an invalid QVariant, which is stored as NULL rather than 0.
QVariant Opt(const OptD& v) { return v ? QVariant(*v) : QVariant(); }
QVariant Opt(const OptI& v) { return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant(); }

}  // namespace

long WriteCdbsListTables(const StationSet& set, const std::string& path)
{
    const QString target = QString::fromStdString(path);
    const QString part = target + QStringLiteral(".part");
    // A leftover of an interrupted run already holds these tables, and CREATE TABLE would fail on
    // it.
    QFile::remove(part);
    long rows = 0;
    try {
        db::Database d(part);
        db::Transaction tx(d);
        for (const char* sql : {
                 "CREATE TABLE facility (facility_id INTEGER, fac_callsign TEXT)",
                 "CREATE TABLE application (application_id INTEGER, facility_id INTEGER, fac_callsign TEXT, "
                 "app_arn TEXT, file_prefix TEXT)",
                 "CREATE TABLE fm_eng_data (application_id INTEGER, facility_id INTEGER, antenna_id INTEGER, "
                 "biased_lat REAL, biased_long REAL, rcamsl_horiz_mtr REAL, rcamsl_vert_mtr REAL, horiz_erp REAL, "
                 "vert_erp REAL, fm_dom_status TEXT, ant_rotation REAL, station_channel INTEGER)",
                 "CREATE TABLE ant_pattern (antenna_id INTEGER, Azimuth REAL, field_value REAL)",
                 "CREATE TABLE intl_tracking (application_id INTEGER, can_coord_status TEXT, mex_coord_status TEXT, "
                 "referred_date TEXT, proposed_date TEXT, accepted_date TEXT)",
             })
            d.Exec(QString::fromLatin1(sql));
        db::Statement fac = d.Prepare(QStringLiteral("INSERT INTO facility VALUES (?1, ?2)"));
        db::Statement app = d.Prepare(QStringLiteral("INSERT INTO application VALUES (?1, ?2, ?3, ?4, ?5)"));
        db::Statement eng = d.Prepare(
            QStringLiteral("INSERT INTO fm_eng_data VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)"));
        std::set<std::int64_t> facilities;
        std::set<std::int32_t> antennas;
        for (const FMStation& s : set.fm) {
            // insert().second is true for the first station of a facility only, so that station's
            // callsign is the one kept.
            if (s.facilityId && facilities.insert(*s.facilityId).second) {
                fac.Reset();
                fac.BindAll(static_cast<qlonglong>(*s.facilityId), s.callsign);
                fac.Execute();
            }
            app.Reset();
            app.BindAll(static_cast<qlonglong>(s.applicationId), Opt(s.facilityId), s.callsign, s.arn, s.filePrefix);
            app.Execute();
            // The build keeps one power and one height per station: they
            // stand for both polarizations.
            eng.Reset();
            // The bias example: latitude 40.5 is stored as 130.5 and west longitude 75.25 as
            // 255.25. A missing rotation is written as 0, unlike the other missing values, which
            // stay NULL.
            eng.BindAll(static_cast<qlonglong>(s.applicationId), Opt(s.facilityId), Opt(s.antennaId), s.lat + 90.0,
                        s.lonW + 180.0, Opt(s.rcamslH_m), Opt(s.rcamslH_m), Opt(s.erpH_kw), Opt(s.erpH_kw), s.status,
                        s.rotation_deg ? QVariant(*s.rotation_deg) : QVariant(0.0), s.channel);
            eng.Execute();
            ++rows;
            // Collected in a set because stations may share an antenna, whose pattern must be
            // written once.
            if (s.antennaId && s.directional)
                antennas.insert(static_cast<std::int32_t>(*s.antennaId));
        }
        db::Statement pat = d.Prepare(QStringLiteral("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)"));
        for (const std::int32_t id : antennas) {
            const auto it = set.patterns.find(id);
            if (it == set.patterns.end())
                continue;
            // The field array is indexed by whole degrees; every tenth is taken, 0 to 350, giving
            // 36 rows per antenna.
            for (int az = 0; az < 360; az += 10) {
                pat.Reset();
                pat.BindAll(id, az, static_cast<double>(it->second.field[static_cast<std::size_t>(az)]));
                pat.Execute();
            }
        }
        tx.Commit();
        // Closed before the rename, since an open file cannot be renamed on every platform.
        d.Close();
        FileTools::MoveFile(part, target, true);
    } catch (...) {
        // The database object is already destroyed by the time the handler runs, so the file is no
        // longer held open.
        QFile::remove(part);
        throw;
    }
    return rows;
}

}  // namespace stationdb

/*
 * Builds job databases from a few listed stations, and the row context that points at one of them.
 * A test fills a path with MakeFmJob or MakeAmJob, then hands the same path to Context. The two
 * makers store positions differently: FM rows are converted to scaled integers, AM rows keep their
 * degrees.
 */
#pragma once
// Small FM and AM job databases for the shorts list tests: the job sits at
// 40 N 100 W on FM channel 250 / AM 830 kHz.

#include "app/am/jobdb/modAMJobDb.h"
#include "app/jobs/JobSchema.h"
#include "app/studies/ShortListRows.h"
#include "platform/db/Database.h"

#include <QString>
#include <QVariant>

#include <cmath>

namespace shortfix {

// Positions are in degrees, west negative. The three powers are QVariant so that a row can leave
// one without a value, which a double could not express.
struct Fm {
    int key;
    const char* call;
    int chan;
    double lat, lonEast;
    QVariant maxErp, hErp, vErp;
};

// Positions go in as whole quarter seconds of arc with west positive: 40.0 becomes 40 * 14400 =
// 576000, and -100.0 becomes 1440000. Rounding keeps a product just under a whole number from
// losing a unit.
inline void MakeFmJob(const QString& path, std::initializer_list<Fm> rows)
{
    db::Database d(path);
    for (const TableDef& t : FMJobTables())
        d.Exec(t.CreateSql());
    for (const Fm& r : rows)
        d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fm_dom_status, station_class, station_channel,"
                                 " lat, lon, rule_73_215_req_ind, da_ind, max_horiz_erp, horiz_erp, vert_erp,"
                                 " haat_horiz_rc_mtr, rcamsl_horiz_mtr, antenna_id, fac_callsign)"
                                 " VALUES (?1,'LIC','A',?2,?3,?4,'N','N',?5,?6,?7,100,350,77,?8)"),
                  r.key, r.chan, static_cast<qint64>(std::llround(r.lat * 14400)),
                  static_cast<qint64>(std::llround(-r.lonEast * 14400)), r.maxErp, r.hErp, r.vErp,
                  QString::fromLatin1(r.call));
}

// One station spread over several tables: app ties its antenna, engineering, tracking and comment
// rows together, and fac ties the engineering row to the facility row.
struct Am {
    int antSys, app, fac;
    const char* call;
    double freq;
    double lat, lonEast;
    double power;
    const char* status;   // am_dom_status
    const char* cls;      // station_class
    const char* intlStatus;   // nullptr: no intl_tracking row
    const char* comment;      // nullptr: no amcmnts row
};

inline void MakeAmJob(const QString& path, std::initializer_list<Am> rows)
{
    modAMJobDb::CreateEmptyAMJobDB(path);
    db::Database d(path);
    for (const Am& r : rows) {
        d.Execute(QStringLiteral("INSERT INTO am_ant_sys (ant_mode, ant_sys_id, application_id, dLat, dLon,"
                                 " hours_operation, am_dom_status, power) VALUES ('DA2',?1,?2,?3,?4,'U',?5,?6)"),
                  r.antSys, r.app, r.lat, r.lonEast, QString::fromLatin1(r.status), r.power);
        d.Execute(QStringLiteral("INSERT INTO am_eng_data (application_id, facility_id, station_class)"
                                 " VALUES (?1,?2,?3)"),
                  r.app, r.fac, QString::fromLatin1(r.cls));
        d.Execute(QStringLiteral("INSERT INTO facility (fac_callsign, fac_frequency, facility_id) VALUES (?1,?2,?3)"),
                  QString::fromLatin1(r.call), r.freq, r.fac);
        // The test is on the pointer, so an empty string still adds a row.
        if (r.intlStatus)
            d.Execute(QStringLiteral("INSERT INTO intl_tracking (application_id, intl_class, intl_status)"
                                     " VALUES (?1,'B',?2)"),
                      r.app, QString::fromLatin1(r.intlStatus));
        if (r.comment)
            d.Execute(QStringLiteral("INSERT INTO amcmnts (application_id, comment) VALUES (?1,?2)"), r.app,
                      QString::fromLatin1(r.comment));
    }
}

// Channel and frequency are both filled in whatever the mode, so one context serves FM and AM
// tests.
inline ShortRowContext Context(const QString& db, int mode)
{
    ShortRowContext c;
    c.jobDb = db;
    c.programMode = mode;
    c.centreLat = 40.0;
    c.centreLonEast = -100.0;
    c.jobChan = 250;
    c.jobFreq = 830;
    return c;
}

}  // namespace shortfix

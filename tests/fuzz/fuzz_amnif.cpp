// The AM station database as the nighttime interference calculator reads it:
// antenna systems, applications, towers, augmentations and the particulars
// tables of an SQLite file, which may come damaged or from another source.
#include "FuzzTarget.h"

#include "components/am/nif/modNIF.h"
#include "platform/db/Database.h"

#include <QFile>

namespace {

QByteArray SeedDatabase(bool withAugs)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("amnif-seed.db"), QByteArray());
    QFile::remove(path);
    {
        db::Database db(path);
        db.Exec(
            "CREATE TABLE am_ant_sys (ant_sys_id INTEGER, application_id INTEGER, dLat REAL, dLon REAL, am_dom_status TEXT,"
            " tower_count INTEGER, aug_count INTEGER, q_factor_custom_ind TEXT, q_Factor REAL, Power REAL,"
            " rms_Theoretical REAL, hours_operation TEXT);"
            "CREATE TABLE application (application_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, facility_id INTEGER);"
            "CREATE TABLE am_towers (ant_sys_id INTEGER, tower_num INTEGER, elec_hgt_deg REAL, field_ratio REAL,"
            " orientation_deg REAL, phasing_deg REAL, spacing_deg REAL, top_loaded_switch TEXT, topload_a REAL,"
            " topload_b REAL, topload_c REAL, topload_d REAL, tower_ref_switch TEXT, topload_apparent_hgt REAL);"
            "CREATE TABLE am_augs (ant_sys_id INTEGER, aug_id INTEGER, azimuth_deg REAL, radiation_aug REAL, span_deg REAL);"
            "CREATE TABLE intl_tracking (application_id INTEGER, intl_class TEXT, intl_status TEXT);"
            "CREATE TABLE am_eng_data (application_id INTEGER, facility_id INTEGER, station_class TEXT, region_2_class TEXT);"
            "CREATE TABLE facility (facility_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, fac_country TEXT);"
            "CREATE TABLE amcmnts (application_id INTEGER, comment TEXT);"
            "INSERT INTO am_ant_sys VALUES (1, 11, 40, -100, 'L', 1, 0, 'N', 0, 1, 300, 'U');"
            "INSERT INTO am_ant_sys VALUES (2, 12, 42, -85, 'C', 2, 1, 'Y', 20, 5, 0, 'N');"
            "INSERT INTO application VALUES (11, 830, 'KONE', 101), (12, 840, 'WTWO', 102);"
            "INSERT INTO am_towers VALUES (1, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0);"
            "INSERT INTO am_towers VALUES (2, 1, 90, 1, 0, 0, 0, '0', 0, 0, 0, 0, '0', 0);"
            "INSERT INTO am_towers VALUES (2, 2, 120, 0.8, 45, -90, 90, '1', 100, 20, 0, 0, '1', 0);"
            "INSERT INTO intl_tracking VALUES (12, 'B', 'LICEN');"
            "INSERT INTO am_eng_data VALUES (11, 101, 'B', '');"
            "INSERT INTO facility VALUES (101, 830, 'KONE', 'US'), (102, 840, 'WTWO', 'US');"
            "INSERT INTO amcmnts VALUES (11, 'a comment, with commas');");
        if (withAugs)
            db.Exec("INSERT INTO am_augs VALUES (2, 1, 350, 400, 40);");
    }
    const QByteArray bytes = fuzz::FileBytes(path);
    QFile::remove(path);
    return bytes;
}

ORBALYX_FUZZ_TARGET({"amnif",
                     [](const QByteArray& bytes) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("amnif.db"), bytes);
                         qvxAMNIF::Selection sel = qvxAMNIF::GetStations(path, 835, 44.4, -93.5);
                         double r50 = 0, r25 = 0, r0 = 0;
                         qvxAMNIF::GetNIF(sel.stations, r50, r25, r0);
                     },
                     [] { return std::vector<QByteArray>{SeedDatabase(false), SeedDatabase(true)}; }, 300});

} // namespace

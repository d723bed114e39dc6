/*
 * Creates the database of an AM job, checks a file offered as one, and stores or deletes user
 * stations in it. A station is spread over eight tables, tied together by one key, and is written
 * or removed inside a single transaction. Values pass through Value or Number on their way to the
 * database, and Number throws before the commit is reached, so a bad figure in a late tower row
 * also keeps back the rows inserted before it.
 */
#include "app/am/jobdb/modAMJobDb.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <QVariant>

#include <stdexcept>

using db::Database;
using db::OpenMode;
using db::Statement;
using db::Transaction;

namespace modAMJobDb {

namespace {

// Turns a record value into what is bound to a statement. Empty and Null both become an invalid
// QVariant, which stands for no value. Currency is held as an integer scaled by 10,000, so a
// stored 12345 is bound as 1.2345. Dates go in as their plain number, and the types not listed go
// in as 64-bit integers.
QVariant Value(const AmVariant& v)
{
    switch (v.vt) {
    case AmVariant::Empty:
    case AmVariant::Null:
        return QVariant();
    case AmVariant::String:
        return QString::fromLatin1(v.s);
    case AmVariant::Single:
    case AmVariant::Double:
    case AmVariant::Date:
        return v.d;
    case AmVariant::Currency:
        return static_cast<double>(v.i) / 10000.0;
    default:
        return static_cast<qlonglong>(v.i);
    }
}

// A value for a numeric column: one that is no number (a NaN, which the
// database would keep as no value, or a text that reads as none) is refused
// naming the column, so no such station is ever saved.
QVariant Number(const AmVariant& v, const QString& column)
{
    if (AmHoldsNoNumber(v))
        throw std::runtime_error(
            QStringLiteral("The station is not saved: its %1 is not a number (%2).").arg(column, v.ToText()).toStdString());
    return Value(v);
}

}  // namespace

const QStringList& StationTables()
{
    // The names must stay in lower case, because ValidAMJobFile lowers the names it finds before
    // looking them up here.
    static const QStringList names = {"am_ant_sys", "am_augs",       "am_eng_data", "am_towers", "amcmnts",
                                      "application", "fac_party",   "facility",    "intl_tracking", "party"};
    return names;
}

// Each index comes after its table, since SQLite cannot index a table that does not exist yet. The
// declared types set only how SQLite prefers to store a value: char(12) does not cut or refuse a
// longer text. Apart from party_id the ids are not declared unique, so it is the choice of key in
// AddEditedRecordToAMJob that keeps stations apart.
QStringList SchemaStatements()
{
    // Index names are unique per database (SQLite keeps one name space).
    return {
        "CREATE TABLE Information (cdate timestamp, iGUID char(38), creation_size int, version char(64), "
        "comments varchar(255), Source varchar(255), TFreq float, TLat float, TLon float, OffSetN float, "
        "OffSetW float, ScanRange int)",
        "CREATE TABLE am_ant_sys (ant_mode char(3), ant_sys_id int NOT NULL, aug_count byte, application_id int NOT "
        "NULL, domestic_pattern char(1), bad_data_switch char(1), dLat double, dLon double, q_factor float, "
        "q_factor_custom_ind char(1), dummy_data_switch char(1), hours_operation char(1) NOT NULL, rms_theoretical "
        "float, rms_standard float, rms_augmented float, am_dom_status char(1), ant_dir_ind char(1), "
        "grandfathered_ind char(1), tower_count byte, power float, specified_hrs_range varchar(25))",
        "CREATE INDEX s_lat_lon ON am_ant_sys (dLat, dLon)",
        "CREATE TABLE am_augs (ant_sys_id int NOT NULL, aug_id byte NOT NULL, azimuth_deg float, radiation_aug float, "
        "span_deg float)",
        "CREATE INDEX s_ant_sys_id_am_augs ON am_augs (ant_sys_id)",
        "CREATE TABLE am_eng_data (application_id int NOT NULL, broadcast_schedule char(1), facility_id int NOT NULL, "
        "station_class char(1), time_zone char(1), region_2_class char(1), specified_hours varchar(25), "
        "feed_circ_type varchar(2))",
        "CREATE INDEX s_application_id_am_eng_data ON am_eng_data (application_id)",
        "CREATE TABLE am_towers (ant_sys_id int NOT NULL, asrn_id int, elec_hgt_deg float, field_ratio float, "
        "orientation_deg float, phasing_deg float, rad_hgt_deg float, spacing_deg float, top_loaded_switch char(1), "
        "topload_a float, topload_b float, topload_c float, topload_d float, tower_num byte NOT NULL, "
        "tower_ref_switch char(1), topload_apparent_hgt float)",
        "CREATE INDEX s_ant_sys_id_am_towers ON am_towers (ant_sys_id)",
        "CREATE TABLE amcmnts (application_id int, comment_id char(5), comment memo)",
        "CREATE TABLE application (app_arn char(12), application_id int NOT NULL, facility_id int NOT NULL, "
        "file_prefix char(10), comm_city varchar(20), comm_state char(2), fac_callsign char(12), fac_frequency "
        "float, general_app_service varchar(2), app_type varchar(4))",
        "CREATE INDEX s_application_id_application ON application (application_id)",
        "CREATE TABLE fac_party (facility_id int NOT NULL, party_id int NOT NULL, party_type char(5) NOT NULL)",
        "CREATE INDEX s_facility_id_fac_party ON fac_party (facility_id)",
        "CREATE INDEX s_party_id_fac_party ON fac_party (party_id)",
        "CREATE TABLE facility (comm_city varchar(20), comm_state char(2), fac_callsign char(12), fac_city "
        "varchar(20), fac_country char(2), fac_frequency float, fac_state char(2), facility_id int NOT NULL, "
        "fac_status varchar(5))",
        "CREATE INDEX s_facility_id_facility ON facility (facility_id)",
        "CREATE TABLE intl_tracking (application_id int NOT NULL, can_coord_status char(1), hours_operation char(1), "
        "intl_class varchar(2), itu_coord_status char(1), mex_coord_status char(1), neg_allot_ind varchar(4), "
        "notified_pattern char(1), notified_status char(1), region_2_status char(1), updating_agency varchar(4), "
        "intl_status char(6))",
        "CREATE INDEX s_application_id_intl_tracking ON intl_tracking (application_id)",
        "CREATE TABLE party (party_id int NOT NULL CONSTRAINT PartyKey PRIMARY KEY, party_legal_name varchar(255), "
        "party_name varchar(60), party_city varchar(20), party_state char(2), party_country char(2))",
        "CREATE INDEX s_party_id_party ON party (party_id)",
        "CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, ShowRing Bit, "
        "RingRadius int)",
    };
}

void CreateEmptyAMJobDB(const QString& path)
{
    // Tested outside the try block, so that the cleanup below cannot delete a file that was there
    // before the call.
    if (QFileInfo::exists(path))
        throw std::runtime_error((path + QStringLiteral(": already exists")).toStdString());
    try {
        // The database and the transaction are local to the try block, so both are destroyed, and
        // the file closed, before the handler removes it.
        Database db(path, OpenMode::ReadWriteCreate);
        Transaction tx(db);
        for (const QString& sql : SchemaStatements())
            db.Exec(sql);
        tx.Commit();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

bool ValidAMJobFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    try {
        Database db(path, OpenMode::ReadOnly);
        Statement st = db.Prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        // SQLite keeps table names unique without regard to case, so a station table is counted
        // once at most and a count of ten means that none is missing. Other tables, such as
        // markers, are passed over, and the columns are not looked at.
        int found = 0;
        while (st.Step()) {
            if (StationTables().contains(st.GetText(0).toLower()))
                ++found;
        }
        return found == StationTables().size();
    } catch (const std::exception&) {
        // A file that cannot be opened or queried as a database is answered with false, so the
        // caller need not catch anything for it.
        return false;
    }
}

// Checks the counts against the lists, picks the next user key, then inserts the antenna system,
// facility, towers and augmentations, followed by the rows the schema expects but a user station
// has no data for. The ids inside the passed records are not used; the new key replaces them in
// the database, while the records themselves stay unchanged.
int AddEditedRecordToAMJob(const QString& path, const AmFacility_Type& fac, const AmAntSys_Type& s,
                           const AmTowerArray& towers, const AmAugArray& augs)
{
    if (!QFileInfo::exists(path))
        return 0;
    // Empty and Null are the lowest type codes, so this comparison catches both and reads a
    // missing count as 0.
    const int towerCount = s.tower_count.vt <= AmVariant::Null ? 0 : s.tower_count.ToInt16();
    const int augCount = s.aug_count.vt <= AmVariant::Null ? 0 : s.aug_count.ToInt16();
    // Done before the database is opened, so a bad count touches nothing. Entries beyond the count
    // are ignored: a count of 2 with three towers stores the first two.
    if (towerCount < 0 || augCount < 0 || static_cast<std::size_t>(towerCount) > towers.size() ||
        static_cast<std::size_t>(augCount) > augs.size())
        throw std::out_of_range("The station's tower or augmentation list is shorter than its counts");
    Database db(path, OpenMode::ReadWrite);
    Transaction tx(db, true);
    qint64 k = kFirstUserKey;
    {
        // MAX gives one row even for an empty table, with a null in it, hence the null test. If
        // the highest key is 1,234,567 the station gets 20,000,000; if it is 20,000,010 it gets
        // 20,000,015. The key of a deleted station is given out again when it was the highest.
        Statement st = db.Prepare(QStringLiteral("SELECT MAX(ant_sys_id) FROM am_ant_sys"));
        if (st.Step() && !st.IsNull(0) && st.GetInt64(0) >= kFirstUserKey)
            k = st.GetInt64(0) + 5;
    }
    const int K = static_cast<int>(k);
    // Parameter 1 fills both ant_sys_id and application_id, which is how the rows of the other
    // tables are found again. The hours_operation column is declared NOT NULL, so an absent value
    // is replaced by an empty text before it is bound.
    db.Execute(QStringLiteral(
                   "INSERT INTO am_ant_sys (ant_sys_id, application_id, ant_mode, aug_count, domestic_pattern, "
                   "bad_data_switch, dLat, dLon, q_factor, q_factor_custom_ind, dummy_data_switch, hours_operation, "
                   "rms_theoretical, rms_standard, rms_augmented, am_dom_status, ant_dir_ind, grandfathered_ind, "
                   "tower_count, power, specified_hrs_range) VALUES (?1, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, "
                   "?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20)"),
               K, Value(s.ant_mode), Number(s.aug_count, "aug_count"), Value(s.domestic_pattern),
               Value(s.bad_data_switch), Number(s.dLat, "dlat"), Number(s.dLon, "dlon"), Number(s.q_Factor, "q_factor"),
               Value(s.q_factor_custom_ind), Value(s.dummy_data_switch),
               Value(s.hours_operation).isNull() ? QVariant(QString()) : Value(s.hours_operation),
               Number(s.rms_Theoretical, "rms_theoretical"), Number(s.rms_Standard, "rms_standard"),
               Number(s.rms_Augmented, "rms_augmented"), Value(s.am_dom_status), Value(s.ant_dir_ind),
               Value(s.grandfathered_ind), Number(s.tower_count, "tower_count"), Number(s.Power, "power"),
               Value(s.specified_hrs_range));
    // The facility row takes the same key as its facility_id, whatever id the record carries.
    db.Execute(QStringLiteral("INSERT INTO facility (comm_city, comm_state, fac_callsign, fac_city, fac_country, "
                              "fac_frequency, fac_state, fac_status, facility_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                              "?8, ?9)"),
               Value(fac.comm_city), Value(fac.comm_state), Value(fac.fac_callsign), Value(fac.fac_city),
               Value(fac.fac_country), Number(fac.fac_frequency, "fac_frequency"), Value(fac.fac_state),
               Value(fac.fac_status), K);
    for (int i = 0; i < towerCount; ++i) {
        const AmTower_Type& t = towers[static_cast<std::size_t>(i)];
        // Names the tower by its place in the list, from 1, in the message for a value that is no
        // number. The tower_num stored below comes from the record instead, and modAM::InitAMAnt
        // sorts by it when loading.
        const QString of = QStringLiteral(" of tower %1").arg(i + 1);
        // The columns asrn_id, rad_hgt_deg and topload_apparent_hgt are written as a fixed 0 and
        // not taken from the record.
        db.Execute(QStringLiteral("INSERT INTO am_towers (ant_sys_id, asrn_id, elec_hgt_deg, field_ratio, "
                                  "orientation_deg, phasing_deg, rad_hgt_deg, spacing_deg, top_loaded_switch, "
                                  "topload_a, topload_b, topload_c, topload_d, tower_num, tower_ref_switch, "
                                  "topload_apparent_hgt) VALUES (?1, 0, ?2, ?3, ?4, ?5, 0, ?6, ?7, ?8, ?9, ?10, ?11, "
                                  "?12, ?13, 0)"),
                   K, Number(t.elec_hgt_deg, "elec_hgt_deg" + of), Number(t.field_ratio, "field_ratio" + of),
                   Number(t.orientation_deg, "orientation_deg" + of), Number(t.phasing_deg, "phasing_deg" + of),
                   Number(t.spacing_deg, "spacing_deg" + of), Value(t.top_loaded_switch),
                   Number(t.topload_a, "topload_a" + of), Number(t.topload_b, "topload_b" + of),
                   Number(t.topload_c, "topload_c" + of), Number(t.topload_d, "topload_d" + of),
                   Number(t.tower_num, "tower_num" + of), Value(t.tower_ref_switch));
    }
    for (int i = 0; i < augCount; ++i) {
        const AmAug_Type& a = augs[static_cast<std::size_t>(i)];
        // The aug_id is the place in the list, from 1, so that loading in aug_id order gives the
        // augmentations back in the order they were passed.
        db.Execute(QStringLiteral("INSERT INTO am_augs (ant_sys_id, aug_id, azimuth_deg, radiation_aug, span_deg) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5)"),
                   K, i + 1, Number(a.azimuth_deg, QStringLiteral("azimuth_deg of augmentation %1").arg(i + 1)),
                   Number(a.radiation_aug, QStringLiteral("radiation_aug of augmentation %1").arg(i + 1)),
                   Number(a.span_deg, QStringLiteral("span_deg of augmentation %1").arg(i + 1)));
    }
    // Marks the fields of the tables below for which a user station has no value.
    const QString star = QStringLiteral("*");
    db.Execute(QStringLiteral("INSERT INTO intl_tracking (application_id, can_coord_status, hours_operation, "
                              "intl_class, itu_coord_status, mex_coord_status, neg_allot_ind, notified_pattern, "
                              "notified_status, region_2_status, updating_agency, intl_status) VALUES (?1, ?2, ?2, "
                              "?2, ?2, ?2, ?2, ?2, ?2, ?2, 'USER', ?2)"),
               K, star);
    db.Execute(QStringLiteral("INSERT INTO am_eng_data (application_id, facility_id, broadcast_schedule, "
                              "station_class, time_zone, region_2_class, specified_hours, feed_circ_type) VALUES "
                              "(?1, ?1, ?2, ?2, ?2, ?2, ?2, ?2)"),
               K, star);
    // The rows of stars fill the declared widths of app_arn (12) and file_prefix (10). The star in
    // app_type also matters on loading: InitAMApp passes over an application of type L, and this
    // one is not. The frequency needs no Number here, since the facility insert has already
    // refused one that is not a number.
    db.Execute(QStringLiteral("INSERT INTO application (app_arn, application_id, facility_id, file_prefix, comm_city, "
                              "comm_state, fac_callsign, fac_frequency, general_app_service, app_type) VALUES (?1, ?2, "
                              "?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8)"),
               QString(12, QLatin1Char('*')), K, QString(10, QLatin1Char('*')), Value(fac.comm_city),
               Value(fac.comm_state), Value(fac.fac_callsign), Value(fac.fac_frequency), star);
    db.Execute(QStringLiteral("INSERT INTO amcmnts (application_id, comment_id, comment) VALUES (?1, 'USERX', ?2)"),
               K, QStringLiteral("User Defined or Edited Record."));
    tx.Commit();
    return K;
}

// Takes out the rows AddEditedRecordToAMJob wrote under the key; party and fac_party got none and
// are left alone. A key with no rows deletes nothing and is no error. The key is not compared with
// kFirstUserKey, so the caller must pass one that belongs to a user station.
void RemoveEditedRecordFromAMJob(const QString& path, int key)
{
    if (!QFileInfo::exists(path))
        return;
    Database db(path, OpenMode::ReadWrite);
    Transaction tx(db, true);
    db.Execute(QStringLiteral("DELETE FROM am_ant_sys WHERE ant_sys_id = ?1"), key);
    db.Execute(QStringLiteral("DELETE FROM facility WHERE facility_id = ?1"), key);
    db.Execute(QStringLiteral("DELETE FROM am_towers WHERE ant_sys_id = ?1"), key);
    db.Execute(QStringLiteral("DELETE FROM am_augs WHERE ant_sys_id = ?1"), key);
    // SQL cannot bind a table name as a parameter, so the name is put into the text, from this
    // fixed list; the key is still bound.
    for (const char* table : {"intl_tracking", "am_eng_data", "application", "amcmnts"})
        db.Execute(QStringLiteral("DELETE FROM %1 WHERE application_id = ?1").arg(QLatin1String(table)), key);
    tx.Commit();
}

}  // namespace modAMJobDb

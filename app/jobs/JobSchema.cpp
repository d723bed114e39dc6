/*
 * Defines the tables of three kinds of SQLite database and creates new, empty files from them.
 * Small builder functions each return one table's definition; the FM job and local lists share
 * most of these, while the TV job has its own shapes for several tables of the same name. Each
 * list is built once, on first use, and handed out by reference for the rest of the run. createDb
 * turns a list's definitions into SQL one by one and runs them in a single transaction. The order
 * of entries in a list is the order of creation, and the order of columns is the order in the
 * file, so reordering either changes the files produced.
 */
#include "app/jobs/JobSchema.h"

#include "app/jobs/WorkFolders.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The names are read as Latin-1 and go into the SQL unquoted, so they must be plain identifiers. A
// column accepts NULL unless notNull is passed.
ColumnDef col(const char* name, const char* type, bool notNull = false)
{
    return ColumnDef{QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

// Serves the FM job and local lists only. The TV job defines its own am_data, with float
// biased_lat and biased_long in place of the int lat and lon, so a change here does not reach it.
TableDef amData()
{
    return {QStringLiteral("am_data"),
            {col("application_id", "int", true), col("comm_city", "varchar(20)"), col("comm_state", "char(2)"),
             col("party_id", "int"), col("ant_mode", "char(3)"), col("lat", "int"), col("lon", "int"),
             col("fac_callsign", "char(13)")},
            QStringLiteral("amKey"),
            QStringLiteral("application_id")};
}

// zoneFirst swaps two neighbouring columns and nothing else: columns 7 and 8 are fac_zone,
// antenna_id when true and antenna_id, fac_zone when false. Code that reads by position must know
// which list the file came from; code that reads by name need not.
TableDef tv6Data(bool zoneFirst)
{
    TableDef t{QStringLiteral("tv6_data"),
               {col("application_id", "int", true), col("comm_city", "varchar(20)"), col("comm_state", "char(2)"),
                col("party_id", "int"), col("lat", "int"), col("lon", "int")},
               QStringLiteral("tv6Key"),
               QStringLiteral("application_id")};
    if (zoneFirst) {
        t.columns.push_back(col("fac_zone", "varchar(3)"));
        t.columns.push_back(col("antenna_id", "int"));
    } else {
        t.columns.push_back(col("antenna_id", "int"));
        t.columns.push_back(col("fac_zone", "varchar(3)"));
    }
    t.columns.push_back(col("fac_callsign", "char(13)"));
    return t;
}

// Also the source of TV6xCreateSql, so a table added later has the same shape as one in a new
// file.
TableDef tv6xData()
{
    return {QStringLiteral("tv6x_data"),
            {col("application_id", "int", true), col("ant_rotation", "float"), col("vsd_service", "varchar(2)"),
             col("haat_rc_mtr", "float"), col("rcamsl_horiz_mtr", "float"), col("effective_erp", "float"),
             col("tv_dom_status", "varchar(6)"), col("freq_offset", "varchar(1)")},
            QStringLiteral("tv6xKey"),
            QStringLiteral("application_id")};
}

// party_id is the key here, so a second row with the same party_id is refused. The TV job's party
// table has fewer columns and no key, and accepts duplicates.
TableDef fmParty()
{
    return {QStringLiteral("party"),
            {col("party_id", "int", true), col("party_address1", "varchar(40)"),
             col("party_address2", "varchar(40)"), col("party_company", "varchar(60)"),
             col("party_legal_name", "varchar(255)"), col("party_name", "varchar(60)"),
             col("party_city", "varchar(20)"), col("party_state", "char(2)"), col("party_country", "char(2)"),
             col("party_zip1", "char(5)"), col("party_phone", "char(10)"), col("party_email", "varchar(60)")},
            QStringLiteral("partyKey"),
            QStringLiteral("party_id")};
}

// local moves fac_type only: it is column 26, right after asd_service, when false, and column 35,
// right after intl_class, when true. Both forms have 36 columns and end with intl_status.
TableDef fmData(bool local)
{
    TableDef t{QStringLiteral("fm_data"),
               {col("application_id", "int", true), col("party_id", "int"), col("lat", "int"), col("lon", "int"),
                col("cutoff_date", "timestamp"), col("cp_exp_date", "timestamp"), col("app_arn", "char(12)"),
                col("app_service", "char(2)"), col("file_prefix", "char(10)"), col("comm_city", "varchar(20)"),
                col("comm_state", "char(2)"), col("fac_callsign", "char(13)"), col("asrn", "int"),
                col("border_code", "char(1)"), col("border_dist", "float"), col("elev_amsl", "float"),
                col("fm_dom_status", "varchar(6)"), col("hag_horiz_rc_mtr", "float"),
                col("max_horiz_erp", "float"), col("station_channel", "int"), col("station_class", "varchar(2)"),
                col("horiz_erp", "float"), col("vert_erp", "float"), col("facility_id", "int"),
                col("asd_service", "char(2)")},
               QStringLiteral("fmKey"),
               QStringLiteral("application_id")};
    if (!local)
        t.columns.push_back(col("fac_type", "varchar(3)"));
    for (const ColumnDef& c :
         {col("haat_horiz_rc_mtr", "float"), col("rcamsl_horiz_mtr", "float"), col("ant_rotation", "float"),
          col("docket_num", "varchar(20)"), col("bt_ind", "char(1)"), col("rule_73_215_req_ind", "char(1)"),
          col("da_ind", "char(1)"), col("antenna_id", "int"), col("intl_class", "varchar(2)")})
        t.columns.push_back(c);
    // The counterpart of the test above: exactly one of the two adds fac_type, so the column is
    // neither missing nor doubled.
    if (local)
        t.columns.push_back(col("fac_type", "varchar(3)"));
    t.columns.push_back(col("intl_status", "char(6)"));
    return t;
}

TableDef places()
{
    // The two empty braces are the key's name and column: the table gets no primary key, and equal
    // rows are accepted.
    return {QStringLiteral("places"),
            {col("name", "varchar(64)"), col("pop", "int"), col("lat", "int"), col("lon", "int")},
            {},
            {}};
}

TableDef markers()
{
    return {QStringLiteral("markers"),
            {col("name", "varchar(128)"), col("jdate", "char(5)"), col("lat", "int"), col("lon", "int"),
             col("ShowDot", "Bit"), col("ShowRing", "Bit"), col("RingRadius", "int")},
            {},
            {}};
}

// With withGuid, iGUID is column 5 and TLat column 6; without it TLat is column 5 and all later
// columns move up by one. No key limits the table to one row, and creating the database inserts
// none, so a reader must be ready for an empty table.
TableDef information(bool withGuid)
{
    TableDef t{QStringLiteral("information"),
               {col("CDate", "timestamp"), col("Comments", "varchar(255)"), col("Source", "varchar(255)"),
                col("TChan", "int")},
               {},
               {}};
    if (withGuid)
        t.columns.push_back(col("iGUID", "char(38)"));
    for (const ColumnDef& c : {col("TLat", "float"), col("TLon", "float"), col("TClass", "char(2)"),
                               col("TIClass", "char(2)"), col("OffSetN", "float"), col("OffSetW", "float"),
                               col("ScanRange", "int")})
        t.columns.push_back(c);
    return t;
}

std::vector<TableDef> tvTables()
{
    std::vector<TableDef> t;
    t.push_back(information(true));
    t.push_back({QStringLiteral("am_data"),
                 {col("application_id", "int", true), col("comm_city", "varchar(20)"), col("comm_state", "char(2)"),
                  col("party_id", "int"), col("ant_mode", "char(3)"), col("biased_lat", "float"),
                  col("biased_long", "float"), col("fac_callsign", "char(13)")},
                 QStringLiteral("amKey"),
                 QStringLiteral("application_id")});
    // FindJobTVStation selects from this table by column name, so renaming one of the columns it
    // uses breaks that query. Only application_id is required; any other column may be NULL.
    t.push_back({QStringLiteral("tv_eng_data"),
                 {col("application_id", "int", true), col("antenna_id", "int"), col("asrn", "int"),
                  col("border_code", "char(1)"), col("electrical_deg", "float"), col("elev_amsl", "float"),
                  col("fac_zone", "varchar(3)"), col("facility_id", "int"), col("freq_offset", "char(1)"),
                  col("haat_rc_mtr", "float"), col("hag_rc_mtr", "float"), col("effective_erp", "float"),
                  col("mechanical_deg", "float"), col("tilt_towards_azimuth", "float"), col("true_deg", "float"),
                  col("tv_dom_status", "varchar(6)"), col("vsd_service", "char(2)"),
                  col("rcamsl_horiz_mtr", "float"), col("ant_rotation", "float"), col("station_channel", "int"),
                  col("dt_emission_mask", "char(1)"), col("site_number", "int"), col("biased_lat", "float"),
                  col("biased_long", "float"), col("elevation_antenna_id", "int")},
                 QStringLiteral("tvKey"),
                 QStringLiteral("application_id")});
    // app_service and facility_id are required besides the key: an insert that leaves either out
    // is refused.
    t.push_back({QStringLiteral("application"),
                 {col("application_id", "int", true), col("app_arn", "char(12)"), col("app_service", "char(2)", true),
                  col("facility_id", "int", true), col("file_prefix", "char(10)"), col("comm_city", "varchar(20)"),
                  col("comm_state", "char(2)"), col("station_channel", "int"), col("fac_callsign", "char(12)"),
                  col("app_type", "varchar(4)"), col("assoc_facility_id", "int"),
                  col("network_affil", "varchar(100)"), col("sat_tv_ind", "char(1)"), col("comm_county", "char(20)"),
                  col("comm_zip1", "char(5)")},
                 QStringLiteral("appKey"),
                 QStringLiteral("application_id")});
    t.push_back({QStringLiteral("dtv_allotment"),
                 {col("state", "char(2)", true), col("city", "varchar(20)", true), col("analog_channel", "int"),
                  col("digital_channel", "int", true), col("erp", "float"), col("haat", "float"),
                  col("biased_lat", "float"), col("biased_long", "float")},
                 {},
                 {}});
    t.push_back({QStringLiteral("dtv_facility"),
                 {col("facility_id", "int", true), col("dtv_fac_status", "char(5)"), col("dtv_channel", "int")},
                 {},
                 {}});
    t.push_back({QStringLiteral("fac_party"),
                 {col("facility_id", "int", true), col("party_id", "int", true), col("party_type", "char(5)", true)},
                 {},
                 {}});
    // facility_id is required but is no key, so it may repeat, and it stands eighth rather than
    // first.
    t.push_back({QStringLiteral("facility"),
                 {col("comm_city", "varchar(20)"), col("comm_state", "char(2)"), col("fac_callsign", "char(12)"),
                  col("fac_channel", "int"), col("fac_country", "char(2)"), col("fac_service", "char(2)"),
                  col("fac_type", "varchar(3)"), col("facility_id", "int", true), col("fac_status", "varchar(5)"),
                  col("station_type", "char(1)"), col("assoc_facility_id", "int"), col("tsid_ntsc", "int"),
                  col("tsid_dtv", "int"), col("digital_status", "char(1)"), col("sat_tv", "char(1)"),
                  col("network_affil", "varchar(100)"), col("nielsen_dma", "varchar(60)")},
                 {},
                 {}});
    t.push_back({QStringLiteral("gen_app_indicators"),
                 {col("application_id", "int", true), col("edu_comm_flg", "char(1)")},
                 {},
                 {}});
    t.push_back({QStringLiteral("party"),
                 {col("party_id", "int", true), col("party_company", "varchar(60)"),
                  col("party_legal_name", "varchar(255)"), col("party_name", "varchar(60)")},
                 {},
                 {}});
    t.push_back(markers());
    return t;
}

enum class Kind { FMJob, TVJob, Local };

// Returns true only once all tables are committed and the file is closed. Cleaning comes before
// the test for an existing file, so the folder has already been cleaned even when the answer is
// then false.
bool createDb(const QString& path, bool cleanFolder, Kind kind, const char* procName)
{
    const QString folder = QFileInfo(path).absolutePath();
    try {
        FileTools::CheckFolder(folder);
    } catch (const std::exception&) {
        MsgBox(QStringLiteral("Invalid file path"), vbOKOnly);
        return false;
    }
    if (cleanFolder)
        CleanUpDir(folder);

    // The engine's create operation refuses an existing file; so do we, silently.
    if (QFileInfo::exists(path))
        return false;
    db::Database database;
    try {
        database.Open(path, db::OpenMode::ReadWriteCreate);
    } catch (const std::exception&) {
        return false;
    }

    // All three functions return references to lists that outlive this call, so nothing is copied.
    const std::vector<TableDef>& tables =
        kind == Kind::FMJob ? FMJobTables() : kind == Kind::TVJob ? TVJobTables() : LocalDBTables();
    // Ends the procedure name given to the error trap: a failure while creating or committing the
    // tables reports, for example, "Function CreateEmptyJobDB4", and one while closing ends in 5.
    int step = 4;
    try {
        // One transaction: one write to disk for the whole schema.
        db::Transaction tx(database);
        int n = 0;
        for (const TableDef& t : tables) {
            database.Exec(t.CreateSql());
            // Lets pending events run after each of the first five tables of an FM or local
            // database, am_data to fm_data, but not after the last three, and not at all for a TV
            // job. Event handlers run here while the transaction is still open.
            if (kind != Kind::TVJob && ++n <= 5)
                QCoreApplication::processEvents();
        }
        tx.Commit();
        step = 5;
        // Closed explicitly, so that an error in closing is caught below and the file is released
        // before the caller is told of success.
        database.Close();
    } catch (...) {
        FMdbTrap(std::string("Function ") + procName + std::to_string(step), std::current_exception());
        return false;
    }
    return true;
}

}  // namespace

QStringList TableDef::ColumnNames() const
{
    QStringList names;
    for (const ColumnDef& c : columns)
        names << c.name;
    return names;
}

// For places this gives "CREATE TABLE places (name varchar(64), pop int, lat int, lon int);".
// SQLite does not enforce the lengths in char(n) and varchar(n), so whoever writes a row must keep
// to them.
QString TableDef::CreateSql() const
{
    QStringList parts;
    for (const ColumnDef& c : columns)
        parts << c.name + QLatin1Char(' ') + c.type + (c.notNull ? QStringLiteral(" NOT NULL") : QString());
    // SQLite makes a key an alias of the row id only when its type is exactly INTEGER. These keys
    // are "int", so no value is assigned by itself, and the column needs its own NOT NULL because
    // such a key would otherwise accept NULL.
    if (!keyName.isEmpty())
        parts << QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(keyName, keyColumn);
    // Both values are filled in by one call, so a percent sign and digit inside the column text
    // would not be taken for a placeholder.
    return QStringLiteral("CREATE TABLE %1 (%2);").arg(name, parts.join(QStringLiteral(", ")));
}

const std::vector<TableDef>& FMJobTables()
{
    static const std::vector<TableDef> t{amData(), tv6Data(false), tv6xData(), fmParty(),
                                         fmData(false), places(), markers(), information(true)};
    return t;
}

const std::vector<TableDef>& TVJobTables()
{
    static const std::vector<TableDef> t = tvTables();
    return t;
}

const std::vector<TableDef>& LocalDBTables()
{
    static const std::vector<TableDef> t{amData(), tv6Data(true), tv6xData(), fmParty(),
                                         fmData(true), places(), markers(), information(false)};
    return t;
}

// Ignores case, as SQLite does for table names. The pointer leads into the list passed in, so it
// must not be used after that list is gone; the three lists above last as long as the program.
const TableDef* FindTable(const std::vector<TableDef>& tables, const QString& name)
{
    for (const TableDef& t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// The statement has no IF NOT EXISTS, so it fails on a database that already has tv6x_data; the
// caller must check first.
QString TV6xCreateSql() { return tv6xData().CreateSql(); }

bool CreateEmptyJobDB(const QString& path, bool keepFolder)
{
    // keepFolder is inverted here, since createDb asks whether to clean rather than whether to
    // keep.
    return createDb(path, !keepFolder, Kind::FMJob, "CreateEmptyJobDB");
}

bool CreateEmptyTVJobDB(const QString& path, bool keepFolder)
{
    return createDb(path, !keepFolder, Kind::TVJob, "CreateEmptyTVJobDB");
}

bool CreateEmptyLocalDB(const QString& path) { return createDb(path, true, Kind::Local, "CreateEmptyLocalDB"); }

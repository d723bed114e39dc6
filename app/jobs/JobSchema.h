// The shapes of the job databases and of the local user database: every table,
// its columns in order with their declared types, and the named primary key.
//
// The files are SQLite databases. Column types are declared with the names the
// job files have always used ("int" 32-bit integer, "float" double,
// "char(n)"/"varchar(n)" text of at most n characters, "timestamp" a date
// stored as ISO text, "Bit" yes/no), so a reader that inspects the declared
// type sees the same shape on every file. Coordinates in the FM-side tables
// are whole numbers of 1/14400 degree, longitude positive west; in the TV job
// they are biased degrees (latitude + 90, longitude + 180).
//
// A primary key is declared as a named table constraint ("CONSTRAINT fmKey
// PRIMARY KEY (application_id)"); SQLite keeps the key's index under its own
// name, and the program reaches rows by the key column, never by index name.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct ColumnDef {
    QString name;
    QString type;        // declared type, e.g. "int", "varchar(20)"
    bool notNull = false;
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QString keyName;     // primary key constraint name; "" for no key
    QString keyColumn;   // the key's column

    QStringList ColumnNames() const;
    // "CREATE TABLE <name> (<col> <type> [NOT NULL], ..., CONSTRAINT <key>
    // PRIMARY KEY (<col>))".
    QString CreateSql() const;
};

// Tables of a new FM job database, in creation order: am_data, tv6_data,
// tv6x_data, party, fm_data, places, markers, information.
const std::vector<TableDef>& FMJobTables();
// Tables of a new TV job database, in creation order: information, am_data,
// tv_eng_data, application, dtv_allotment, dtv_facility, fac_party, facility,
// gen_app_indicators, party, markers.
const std::vector<TableDef>& TVJobTables();
// Tables of a new local user database: the FM job tables with three
// differences (tv6_data lists fac_zone before antenna_id; fm_data lists
// fac_type after intl_class; information has no iGUID).
const std::vector<TableDef>& LocalDBTables();

// The definition of one table of a list, or nullptr.
const TableDef* FindTable(const std::vector<TableDef>& tables, const QString& name);

// The statement that adds tv6x_data to an older database.
QString TV6xCreateSql();

// Creates an empty FM job database at the path (no file may be there yet).
// keepFolder false first clears the folder of stale job files (CleanUpDir).
// False with "Invalid file path" when the folder cannot be made; False
// silently when the file exists or cannot be created; False after the error
// trap when a table cannot be made (the partial file stays).
bool CreateEmptyJobDB(const QString& path, bool keepFolder);
// The same for a TV job database.
bool CreateEmptyTVJobDB(const QString& path, bool keepFolder);
// The same for the local user database; its folder is always cleaned first.
bool CreateEmptyLocalDB(const QString& path);

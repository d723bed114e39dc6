// ulsdb: builds a ULS microwave source database (SQLite) from the FCC's
// public ULS record files, as the STL frequency search reads it: the tables
// HD, LO, AN, BC, EM, EN, MW and SH with the columns the FCC's public access
// field definitions give them, and LatLon with one row per location and its
// decimal coordinates (north and east positive).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace ulsdb {

struct Column {
    QString name;
    QString affinity;  // "NUMERIC" for the numeric ULS types, else "TEXT"
};

// The record types the STL search needs, in table order.
const QStringList& KeptRecordTypes();

// Columns of every record type in the field definitions file ("create table
// dbo.PUBACC_XX ( name type null, ... )"). Throws std::runtime_error when a
// kept record type is missing or has no columns.
std::map<QString, std::vector<Column>> ParseDefinitions(const QByteArray& ddl);

// The fields of one record line: split at "|", the line end removed. An
// empty field is a null.
QStringList SplitRecord(const QByteArray& line);

// Signed decimal degrees from degrees, minutes, seconds and a direction
// letter ("S" and "W" negative); false when the degrees are missing.
bool DecimalDegrees(const QString& deg, const QString& min, const QString& sec, const QString& dir, double& out);

struct BuildSummary {
    std::map<QString, long> rows;  // by record type
    long locations = 0;            // LatLon rows
    long skippedLines = 0;         // lines of another or no record type
};

// Builds `outPath` from record files (".dat") and ULS zip archives holding
// them. Written under a temporary name and renamed when complete; throws
// std::runtime_error naming the file that could not be read.
BuildSummary BuildUlsDatabase(const QString& outPath, const QString& definitionsPath, const QStringList& inputs);

// The command line: ulsdb OUT.db DEFINITIONS.txt [INPUT.zip|INPUT.dat ...]
int RunUlsDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ulsdb

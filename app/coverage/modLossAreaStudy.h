// modLossAreaStudy: the loss/gain area study. It counts the census
// population of one area (the gain or loss area, a GEO polygon) and splits it
// by the other polygons that cover it, the servers: every GEO file in the
// folder of the study database whose polygon overlaps the area.
//
// The study database (SQLite):
//   Info     (JobName varchar(200), Census int): the database's own path and
//            the census in use (1: 2000, 2: 2010 layout)
//   Polygons (PolyNumber int, GeoFileName varchar(60)): 0 the area, 1..n
//            the servers in the order they were taken
//   CBlocks  (RecNo int, BlockPop int, PolyFlag char(n), Lat double, Lon double):
//            one row per census block inside the area, ascending RecNo
//   Summary  (PolyFlag varchar(n), SubPop int): the population of each
//            distinct flag
// A block's flag has one character per server, "1" when that server holds
// the block and "0" when it does not: with three servers "101" is a block in
// servers 1 and 3. A study without servers gives empty flags; the report
// then puts everyone under 0 servers.
//
// The report is a CR LF text file beside the database, named after it.
#pragma once

#include "app/core/CensusTypes.h"
#include "app/core/Polygon.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace modLossAreaStudy {

// The answers of the last run, kept for the next one.
struct LAState {
    QString gLAPolyFile;  // the area polygon chosen last
    QString gLADataFile;  // the study database chosen last; the report's default
};
LAState& State();

// The runner task's name.
inline const QString kLATask = QStringLiteral("LAAnalysis");

// Hears the stage and the share done (0 to 100) between steps.
using LAProgress = std::function<void(int percent, const QString& stage)>;

struct LAResult {
    int servers = 0;
    int blocks = 0;
    std::int64_t population = 0;
};

// The study: the area read from `areaPolyFile`, the servers from the GEO
// files of the folder of `dataFile` (in name order; a file with the area
// file's bare name is never a server), the census blocks of the census in
// use. The database is written under a temporary name and put at `dataFile`
// only when complete, so a failed study leaves any earlier one as it was.
// Throws std::runtime_error naming what failed (an unreadable GEO file, no
// census data, a database failure).
LAResult RunLossAreaStudy(const QString& areaPolyFile, const QString& dataFile, const LAProgress& progress = {});

// The flag of one point (degrees) against the servers, in order.
QString ServerFlag(double lat, double lon, const std::vector<std::shared_ptr<Polygon>>& servers);

// How many "1" characters the flag holds.
int GetFlagCount(const QString& flag);
// The names of the servers whose character is "1", in flag order; `names`
// holds server k at index k - 1.
QStringList GetServerNames(const QString& flag, const QStringList& names);

// A population as the report prints it: digits grouped by commas; zero is
// printed as nothing unless `zeroDigit` (then "0").
QString FormatPopulation(std::int64_t value, bool zeroDigit);

// The report's path: the database's folder and base name with ".txt".
QString ReportPath(const QString& dataFile);

// Writes the report of the study database at `dataFile` (overwriting an
// earlier report) and returns its path. Throws std::runtime_error when the
// database cannot be read or the report cannot be written.
QString MakeLossAreaReport(const QString& dataFile);

}  // namespace modLossAreaStudy

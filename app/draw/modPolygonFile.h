#pragma once
// The polygon group file "<group name>.pgr": one group of a job's polygons,
// in the job's work folder beside the job database.
//
//   offset  size    content
//   ------  ------  ------------------------------------------------------
//        0     466  BinHead_Type: CoName "Zorvane,Inc.", numRecs = N, 64
//                   random bytes, Filename = the path written (cut to 72),
//                   Memo = title + date and time
//      466       2  N, signed 16-bit (1..32767)
//      468  varies  N polygon records, in the group's order
//
// One polygon record:
//
//   size        content
//   8           ZeroLat, double
//   8           ZeroLon, double
//   varies      Name, Description, DrawColor, DrawWeight, DataSource: five
//               tagged values (see DrawFileIO.h)
//   2           number of dimensions of Points: 2
//   4 + 4       point dimension: element count n + 1, lower bound 0 (32-bit)
//   4 + 4       coordinate dimension: element count 3, lower bound 0
//   12 (n + 1)  the singles of Points vertex by vertex: for j = 0..n the
//               values (0, j), (1, j), (2, j); row 0 and column 0 are zero
//
// The point dimension comes first, as the OLE Automation array descriptor
// keeps its bounds (last dimension first). Neither the fill colour nor census
// data is stored: a polygon read back has the default fill colour.
//
// The file is written whole to a temporary name and renamed into place, so it
// never keeps stale bytes of a longer earlier file.

#include "app/core/Polygon.h"
#include "app/core/VariantValue.h"
#include "app/draw/DrawLayer.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct PolygonStruct_Type {
    double ZeroLat = 0.0;
    double ZeroLon = 0.0;
    VariantValue Name;
    VariantValue Description;
    VariantValue DrawColor;
    VariantValue DrawWeight;
    VariantValue DataSource;
    PolyPointArray Points;  // (0 To 2, 0 To n)
};

namespace modPolygon {

inline constexpr const char* kInternalPolygonTitle =
    "Internal Polygon file: Orbalyx version 2.5.20 and later.  Created:";
inline constexpr const char* kExternalPolygonTitle =
    "External Polygon file: Orbalyx version 2.5.20 and later.  Created:";

// The most characters a text of a polygon record holds: its 16-bit length
// counts bytes, and the record keeps one Latin-1 byte per character, so the
// limit is the same in characters.
inline constexpr int kMaxPolygonText = 32767;
// The most polygons a group file holds (its signed 16-bit record count).
inline constexpr int kMaxGroupPolygons = 32767;
// How many characters of the text a polygon record cannot hold: those
// outside Latin-1 (the file would keep a different character for each).
qsizetype CharactersOutsideRecord(const QString& text);
// The text as a record keeps it: each character outside Latin-1 made '?'.
QString AsRecordKeepsIt(const QString& text);
// Why the polygon's texts do not fit a polygon record (which text, how long
// or which character, the limit); "" when they fit.
QString PolygonTextProblem(const Polygon& polygon);

// Writes every group but "Deleted" that holds polygons to "<name>.pgr" in the
// folder of the job database. Returns the paths written, each preceded by the
// character of code 0, in the order written; empty when nothing was written.
// A group that cannot be written whole (a text too long for its record, a
// name that cannot be a file name, a failed write) throws DrawFileError
// naming the group, the polygon and the reason; nothing is shown, so the job
// save it serves fails as a whole.
QString PutPolyTabsInFiles(const QString& jobDatabasePath);
// Writes the records (N >= 1) to the path; false after an error (reported).
bool PutPolysInFile(const std::vector<PolygonStruct_Type>& records, const QString& path, bool external);
// The records of the file; empty when the file is missing, empty or has a
// foreign title. A file that ends inside a record gives the records complete
// before it (the error is reported).
std::vector<PolygonStruct_Type> GetPolysFromFile(const QString& path);
// A new group named after the file (its name less ".pgr") with the file's
// polygons; nullptr after an error.
std::shared_ptr<PolyGroup> CreatePolyGroupFromFile(const QString& path);

// What a job open does with the unpacked job folder: every file whose name
// ends in ".pgr" (exact case) becomes a group appended to gPolyGroups in the
// folder's listing order (by name); "Group 1" follows when none was loaded,
// then always "Deleted". Returns the number of groups read from files.
int LoadJobPolyGroups(const QString& folder);

PolygonStruct_Type CreateStructFromPolygon(const Polygon& polygon);
std::shared_ptr<Polygon> CreatePolygonFromStruct(const PolygonStruct_Type& record);

}  // namespace modPolygon

// Census points the builder reads: the Census Bureau's Centers of Population
// files (block groups or tracts): a header line naming at least STATEFP,
// COUNTYFP, TRACTCE, POPULATION, LATITUDE and LONGITUDE (BLKGRPCE for block
// groups), comma-separated, positions in decimal degrees with an optional
// sign ("+32.46", "-086.48"). A file may come gzip-compressed (the national
// block-group file is kept that way); it is expanded in memory as it is read.
//
// Also a state's 2020 redistricting files (P.L. 94-171): the geographic header
// file and segments 1 and 2, pipe-delimited with no header line; each block
// (summary level 750) with people becomes a point at its internal point,
// carrying its P1 total and its P2 and P4 counts.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace censusdb {

struct CensusPoint {
    QString geoId;        // state + county + tract (+ block group)
    double lat_deg = 0;   // north positive
    double lon_deg = 0;   // east positive
    std::int32_t population = 0;  // may exceed what one 16-bit record holds
    // The 73 cells of P2 (Hispanic or Latino by race) and of P4 (the same for
    // the population 18 and over); empty when the input has no such tables.
    std::vector<std::int16_t> p2{}, p4{};
};

inline constexpr int kRaceCells = 73;

// A refused input, naming the file, the line (1-based) and the field.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The points of one Centers of Population file held in `bytes`; `name` is used
// in messages. Throws InputError for a missing column, a value that is not a
// number, a position outside +-90/+-180 or a count that is negative, not
// whole or above kMaxPointPopulation. (A count above what one data record
// holds is fine here: the builder spreads it over several records.)
std::vector<CensusPoint> ParseCentersOfPopulation(const QByteArray& bytes, const QString& name);
// The file at `path`, expanded first when it starts as a gzip stream does.
std::vector<CensusPoint> ReadCentersOfPopulation(const QString& path);

// The bytes of a gzip file (RFC 1952; members one after another are joined).
// Throws InputError naming `name` for a stream that is damaged, cut short or
// followed by bytes that are not another member, and for one that expands
// beyond kMaxExpandedBytes.
QByteArray Gunzip(const QByteArray& bytes, const QString& name);
// True when the bytes start as a gzip stream (1F 8B).
bool LooksGzipped(const QByteArray& bytes);
// Six times the largest census file (the national block-group file expands
// to 10.1 MB); a file that claims more is damaged or hostile, and is refused
// before it takes more memory than that.
inline constexpr qsizetype kMaxExpandedBytes = qsizetype{64} << 20;
// More people than any tract or block group holds: the largest of 2020 has
// 37,892. A point claiming more is refused, so the records a point is shared
// out over stay in proportion to the file.
inline constexpr std::int32_t kMaxPointPopulation = 200000;

// One state's redistricting files, held in memory; the names are used in
// messages.
struct RedistrictingFiles {
    QString geoName;
    QByteArray geo;  // <st>geo2020.pl
    QString seg1Name;
    QByteArray seg1;  // <st>000012020.pl: P1, P2
    QString seg2Name;
    QByteArray seg2;  // <st>000022020.pl: P3, P4, H1
};

// The populated blocks of the files, in the geographic file's order. Throws
// InputError naming the file, line and field for a missing field, a value
// that is not a number, a position outside +-90/+-180, a block count above
// 32,767, a segment record without a geographic row (or a block without its
// segment record) and a record number given twice.
std::vector<CensusPoint> ParseRedistricting(const RedistrictingFiles& files);
std::vector<CensusPoint> ReadRedistricting(const QString& geoPath, const QString& seg1Path, const QString& seg2Path);

}  // namespace censusdb

#pragma once
// The analysis files of the TV channel 6 and FM D/U interference studies
// (".bin"). Little-endian, no padding:
//
//   offset        size             field
//   0             466              BinHead_Type; Memo begins with the kind's title
//                                  line and the date and time of writing; block
//                                  byte 0 highest and byte 1 lowest field level of
//                                  the marked cells (dBu), byte 2 option, byte 3
//                                  resolution (D/U), the rest random
//   466           s1               first station   (TV6: the TV station, 3288 + n;
//   466 + s1      s2               second station   D/U: protected, 1488 + n;
//                                                   then FM / interfering, 1488 + m)
//   h0 = 466+s1+s2
//   h0            3600             reserved, zero
//   h0 + 3600     8 x 4            North, South, East, West (double, degrees)
//   h0 + 3632     4                population of the marked cells (int32)
//   h0 + 3636     4                area of the marked cells (float, km²)
//   h0 + 3640     8                cell size (double, degrees)
//   h0 + 3648     8 + 3 x 256      reserved, zero
//   header end    4 (nx+1)(ny+1)   cell values (float), column index fastest
//                 2 (nx+1)(ny+1)   marks (int16, -1 marked, 0 not)
//
// nx = |East - West| / cell and ny = |North - South| / cell, each rounded to
// the nearest whole number (halves to even), plus 2; the counts are not
// stored, so writer and reader compute them the same way.

#include "app/core/BinHead.h"
#include "app/studies/BoolToPolys.h"
#include "app/studies/StudyRecords.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

enum class AnalysisKind { TV6, FMDU };

inline constexpr const char* kTV6Title = "TV6 Interference Analysis File: Orbalyx version 2.5 and later.  Created:";
inline constexpr const char* kFMDUTitle = "FMDUInterference Analysis File: Orbalyx version 3.2 and later.  Created:";
// The largest grid a file may describe: more cells than any study box needs
// (a 2 x 2 degree box at 1 second), small enough to allocate.
inline constexpr std::int64_t kMaxStudyCells = 60'000'000;

struct AnalysisFile {
    BinHead_Type head;
    // TV6: tv and fm; D/U: protectedSta and interfering.
    TV6Station_Type tv;
    FMStudyStation_Type fm;
    FMStudyStation_Type protectedSta, interfering;
    double North = 0, South = 0, East = 0, West = 0;   // degrees
    std::int32_t PopCount = 0;
    float AreaKm2 = 0;
    double CellSize = 3.0 / 3600.0;                     // degrees
    StudyGrid grid;
};

// A file that is not an analysis file of the kind asked for, or whose
// counts do not fit its length.
struct AnalysisFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// nx (or ny) for an extent and cell size; nullopt when the values are no
// numbers or give more than kMaxStudyCells cells along one axis.
std::optional<int> GridCount(double extent_deg, double cell_deg);

// The Memo of a file written now.
QString AnalysisMemo(AnalysisKind kind, const QDateTime& when);

std::vector<std::uint8_t> EncodeAnalysisFile(AnalysisKind kind, const AnalysisFile& file);
// Throws AnalysisFileError for a file of another kind, a damaged header, or
// grids that do not match the header or the bytes present.
AnalysisFile DecodeAnalysisFile(AnalysisKind kind, std::span<const std::uint8_t> bytes);

// Whole-file forms: the writer replaces the file only once all of it is
// written (throws std::runtime_error when it cannot); the reader throws
// AnalysisFileError as above and std::runtime_error when the file cannot be
// read.
void WriteAnalysisFile(const QString& path, AnalysisKind kind, const AnalysisFile& file);
AnalysisFile ReadAnalysisFile(const QString& path, AnalysisKind kind);

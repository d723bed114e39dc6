// The coverage exchange file (".cov"): the coverage, best-server and
// interference lists, each station with its line segments, so that a study
// can be reopened elsewhere. The level grids and keys are named by path only.
//
// Layout (little-endian, no gaps):
//   466 bytes  the common head: block bytes 0, 1, 2 the three list counts
//              (one byte each, so at most 255 stations a list), bytes 3..21
//              zero, 22..63 filler; Memo "External Coverage Job File: ..."
//   then the stations of the three lists in that order, each:
//     int16 n + n chars  ID
//     int16 n + n chars  Model
//     float              Bin (arc-seconds)
//     int16              1 with a segment array, 0 without (nothing follows)
//       int32 count, int32 lower bound (0), then count segments of 40 bytes:
//       int32 Color; double StartLat, StartLon, EndLat, EndLon;
//       int16 NewScan, int16 Composite (-1 true, 0 false).
//       Element 0 is an all-zero placeholder; segments follow from 1.
//     int32              Color
//     int16 n + n chars  Mode, IndexFile, KeyFile
//     double             CenterLat, CenterLon
#pragma once

#include "app/map/OverlayData.h"

#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

namespace modCovFile {

class CovFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CovLists {
    std::vector<PropStation_Type> cov, bst, intf;
};

// Writes the three lists whole (under a temporary name, then renamed).
// Throws CovFileError, naming the file, when a list has more than 255
// stations or the file cannot be written; nothing is written then.
void ExportJobToCOV(const QString& path, const CovLists& lists);

// Reads the file. Throws CovFileError naming the file when it is missing,
// empty, of another kind, or shorter than its counts say.
CovLists ReadCovFile(const QString& path);

// Replaces each list whose count in the file is not 0 and marks it for a new
// composite; the other lists stay as they are. Nothing changes when the file
// is refused (the error is thrown).
void ImportJobFromCOV(const QString& path);

}  // namespace modCovFile

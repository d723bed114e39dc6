// TV contour files: one ".ctr" file per TV contour group of a job, named after
// the group. Little-endian, no padding; texts one byte per character
// (Latin-1) behind a 16-bit length; Booleans 16-bit, -1 true.
//
//   offset  size    field
//   ------  ------  ------------------------------------------------------
//        0     466  common head (BinHead_Type): CoName, Key1, numRecs n,
//                   Key2, 64 random bytes, Filename, Memo = title + date
//      466       2  count n (readers take n from here)
//      468       .  n records, each:
//                     ID text | Lon 8 | Lat 8 | Site_AMSL 4 | Ant_AMSL 4 |
//                     ant text | ant_rot 2 | ElevPatUsed 2 | mERP 4 |
//                     Curve 2 | dBu 4 | Chan 2 | numRads 2 | Tres 2 |
//                     Color 4 | Reserved 2 | Zone 2 | UseDepAngle 2 |
//                     APat 360x4 | Dist_to_Cont 360x4 | Radial_HAT 360x4
//
// A record takes 4378 bytes plus its two texts. The title's first 23
// characters ("Internal contour file: " or "External contour file: ") mark a
// TV contour file; nothing else of the head is compared.
#pragma once

#include "app/contours/TVContourInfo.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <stdexcept>
#include <vector>

inline constexpr const char* kTVInternalContourTitle =
    "Internal contour file: Orbalyx version 3.3.0 and later.  Created:";
inline constexpr const char* kTVExternalContourTitle =
    "External contour file: Orbalyx version 3.3.0 and later.  Created:";

// A file that carries a TV contour title but cannot be read whole.
class TVContourFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a contour file of the records (count 0 for none).
QByteArray TVContourFileBytes(const std::vector<TVContourInfo>& records, const QString& path, bool external);
// The records of the bytes; nullopt when the title is not a TV contour title.
// Throws TVContourFileError when the count is negative or runs beyond the
// bytes, a text runs beyond them, or a number is not finite.
std::optional<std::vector<TVContourInfo>> DecodeTVContourFile(const QByteArray& bytes);

// Writes the file whole under a temporary name, then renames it into place.
// Throws on failure.
void PutTVContoursInFile(const std::vector<TVContourInfo>& records, const QString& path, bool external);
// The records of the file at path: nullopt for no file, an empty file or
// another kind of file. Throws TVContourFileError naming the file for a
// damaged one.
std::optional<std::vector<TVContourInfo>> GetTVContoursFromFile(const QString& path);

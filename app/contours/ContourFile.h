// FM contour files: the job's "<group>.ctr" files and the contour transfer
// files (".xfr"). Little-endian, no padding; texts one byte per character
// (Latin-1) with a 16-bit length in front.
//
//   offset  size    field
//   ------  ------  ------------------------------------------------------
//        0     466  common head (BinHead_Type): CoName "Zorvane,Inc.", Key1
//                   copyright, numRecs n, Key2 rights notice, 64 random
//                   bytes, Filename the path written, Memo the title +
//                   date and time
//      466       2  count n (readers take n from here)
//      468       .  n records, each:
//                     ID text | Lon, Lat 8+8 | Site_HAT, Ant_HAAT, Ant_AMSL
//                     4+4+4 | ant text | APat 360x4 | mERP 4 | Curve 2 | dBu 4
//                     | Chan 2 | StnClass text | numRads 2 | Tres 2 | Color 4
//                     | ant_rot 2 | Visible 2 | Adjacency text |
//                     Station_Rule 2 | HAT_RadInfo 12 x 1250 (Valid 2,
//                     AvgHeight 4, MaxHeight 4, MinHeight 4, FirstLon 8,
//                     FirstLat 8, LastLon 8, LastLat 8, Heights 300x4,
//                     NumRadials 2, NumPoints 2) | Dist_to_Cont 360x4 |
//                     Radial_HAT 360x4
//
// A record takes 19374 bytes plus its four texts. The title's first 23
// characters tell the kinds apart: "Internal contour file: " (job file),
// "External contour file2:" (transfer file), "Ext AM contour file:   " (AM
// contour transfer file), "External contour file: " (older transfer file,
// older records). Older records hold the fields up to HAT_RadInfo and then
// 2884 bytes of radial data, of which only the first 360 distances are taken
// (for fixed-distance contours); the others get their terrain and distances
// computed again.
//
// AM contour records (as the AM contour transfer file holds them): ID text |
// description text | level 4 (mV/m) | Color 4 | Lat 8 | Lon 8 | 360
// distances 8 each (km) | visibility 2.
#pragma once

#include "app/contours/FMContourInfo.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

inline constexpr const char* kInternalContourTitle = "Internal contour file: Orbalyx version 1.3.2 and later.  Created:";
inline constexpr const char* kExternalContourTitle = "External contour file2: Orbalyx version 1.3.2 and later.  Created:";

struct AMContourInfo {
    QString ID;
    QString Description;
    float LevelMvm = 0;
    std::int32_t Color = 0;
    double Lat = 0, Lon = 0;
    std::array<double, 360> Dist{};
    std::int16_t Visible = -1;
};

// The whole contour file of the records (the writer's bytes).
QByteArray ContourFileBytes(const std::vector<FMContourInfo>& records, const QString& path, bool external);
// Writes the file whole under a temporary name, then renames it into place.
// False (after the error report) when it could not be written.
bool PutContoursInFile(const std::vector<FMContourInfo>& records, const QString& path, bool external);

enum class ContourFileRead {
    Read,        // records hold the file's records
    Nothing,     // no file, or 0 bytes
    Declined,    // old-style contours, the user chose not to update them
    Refused,     // not a contour file
    Failed,      // a read error (reported)
};
// Reads a file of any kind; records are replaced only on Read. Old-style
// files are converted (terrain and distances computed again) only when the
// user agrees (ContourDialogue's old-style question); when `saveAfterUpdate`
// is set the job is then saved at once without questions. A refused file is
// reported through ContourDialogue's notContourFile.
ContourFileRead GetContoursFromFile(std::vector<FMContourInfo>& records, const QString& path,
                                    bool saveAfterUpdate = true);

// The FM record that stands for one AM contour: fixed distances (Visible
// -13000), level in dBu, rule -1.
FMContourInfo ReadAMCFile(const AMContourInfo& am);
// The bytes of an AM contour transfer file (for the AM side and tests).
QByteArray AMContourFileBytes(const std::vector<AMContourInfo>& records, const QString& path);

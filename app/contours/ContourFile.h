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
// AM contour transfer file: the same head with the banner "Ext AM contour
// file:    " (an AM job's own group files: "Int AM contour file:    "), the
// count again at 466, then the records, each:
//
//   field         bytes
//   ------------  -------------------------------------------------
//   ID            2 + length
//   App_ID        4, signed
//   AntSys_ID     4, signed
//   Freq          4, real (kHz)
//   Descript      2 + length
//   mVm           4, real (contour level, mV/m)
//   Color         4, signed (RGB, red in the lowest byte)
//   Lat           8, real (degrees north, NAD 83)
//   Lon           8, real (degrees east, NAD 83: west negative)
//   PwrKW         4, real
//   Pattern       72 x 4, reals (mV/m at 1 km, every 5 degrees from 0)
//   Dist_to_Cont  360 x 8, reals (km, every degree from 0)
//   reserved_1    2
//   RMS           8, real
//   numRads       2, signed
//   Visible       2, Boolean (-1 shown)
//   reserved_2    8
//   Cond_Rule     2 + length
//
// A record takes 3236 bytes plus its three texts.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/core/ValueRange.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr const char* kInternalContourTitle = "Internal contour file: Orbalyx version 1.3.2 and later.  Created:";
inline constexpr const char* kExternalContourTitle = "External contour file2: Orbalyx version 1.3.2 and later.  Created:";

// The level of an AM contour (AMContourInfo::mVm): above 0, and at most
// 1 V/m, the blanketing level (47 CFR 73.88), the highest an AM study draws;
// in dB(uV/m) 0 to 120, the same top. The AM contour engine refuses another
// and the windows' level boxes are declared with them.
inline constexpr valuerange::Range kAmContourLevel_mVm{0, 1000, true};
inline constexpr valuerange::Range kAmContourLevel_dBu{0, 120};

// A constant ground conductivity (mS/m) an AM contour is computed over
// (AMContourInfo::Cond_Rule): from 0.1, below the poorest ground the
// conductivity maps hold, to sea water's 5000. The rule carries it with one
// decimal, so a smaller value would reach the engine as 0. The AM contour
// engine refuses another, the user's conductivity file's rows are read with
// it, and the editor's and the options' conductivity boxes are declared with it.
inline constexpr valuerange::Range kAmConductivity_mSm{0.1, 5000};

struct AMContourInfo {
    QString ID;
    std::int32_t App_ID = 0;
    std::int32_t AntSys_ID = 0;
    float Freq = 0;                    // kHz
    QString Descript;
    float mVm = 0;                     // contour level, mV/m
    std::int32_t Color = 0;
    Nad83Place Site;                   // written as Lat, then Lon
    float PwrKW = 0;
    std::array<float, 72> Pattern{};
    std::array<double, 360> Dist_to_Cont{};
    std::int16_t reserved_1 = 0;
    double RMS = 0;
    std::int16_t numRads = 0;
    std::int16_t Visible = 0;          // -1 shown, 0 hidden
    std::array<std::uint8_t, 8> reserved_2{};
    QString Cond_Rule;
};

// A contour whose ERP no contour can be computed from, named as its file's
// readers tell it ("WBBB_250C1: ERP -5.5 is a negative power (kW)"); empty
// for a usable ERP.
QString UnusableErp(const FMContourInfo& c);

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
// Reads a file of any kind; records are replaced only on Read. A record whose
// site, level or distances are not finite numbers (or whose site is off the
// globe), and a negative count, fail the read (reported). Old-style files are
// converted (terrain and distances computed again) only when the user agrees
// (ContourDialogue's old-style question); when `saveAfterUpdate` is set the job
// is then saved at once without questions. A refused file is reported through
// ContourDialogue's notContourFile.
ContourFileRead GetContoursFromFile(std::vector<FMContourInfo>& records, const QString& path,
                                    bool saveAfterUpdate = true);

// The FM record that stands for one AM contour: fixed distances (Visible
// -13000), level in dBu, rule -1.
FMContourInfo ReadAMCFile(const AMContourInfo& am);
// The bytes of an AM contour file: the transfer file (external), else an AM
// job's group file. Throws std::overflow_error beyond 32767 records, the most
// the 16-bit count holds.
QByteArray AMContourFileBytes(const std::vector<AMContourInfo>& records, const QString& path, bool external = true);
// The records of an AM contour file (an AM job's group file or a transfer
// file); nullopt when the bytes carry neither banner. Throws when the count
// runs beyond the bytes or a record's site, level or distances are unsound.
std::optional<std::vector<AMContourInfo>> DecodeAMContourFile(const QByteArray& bytes);

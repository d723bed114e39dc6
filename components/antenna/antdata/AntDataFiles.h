#pragma once
// The two binary antenna pattern databases beside a TV station database:
// "<base>.azm" (horizontal patterns of every FM and TV antenna) and
// "<base>.ele" (vertical patterns of TV antennas). Both share the head and
// the index record; they differ in the banner and the point record.
//
// All numbers little-endian; texts are fixed-width Windows-1252 fields, left
// aligned, blank padded, no terminator, cut at the width.
//
// Head, 100 bytes:
//   offset  size  field
//        0    80  banner text
//       80     8  build time, float64 OLE date (days since 1899-12-30)
//       88     4  NumAntennas, int32 (the only field readers use)
//       92     4  reserved, 0
//       96     4  reserved, 0
//
// Index record, 334 bytes, NumAntennas of them in ascending AntID order:
//        0     4  AntID, int32
//        4     4  NumPoints, int32 (0 allowed)
//        8     4  FirstPoint, int32: 0-based point index of the first point
//       12     3  AntMake (not trimmed)
//       15    60  AntModelNo
//       75     2  Service (azimuth file; blanks in the elevation file)
//       77     2  Standard, int16: -1 true, 0 false
//       79   255  Comment (elevation file; blanks in the azimuth file)
//
// Point area, right after the index: point j of record r at
//   100 + 334 * NumAntennas + (FirstPoint + j) * point size.
// Azimuth point, 8 bytes:    Azimuth float32, RelField float32.
// Elevation point, 12 bytes: Azimuth float32 (-1 for a plain pattern),
//                            DepressionAngle float32, RelField float32.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>

namespace qvxAntData01 {

inline constexpr int kHeadSize = 100;
inline constexpr int kIndexRecordSize = 334;
inline constexpr int kAzPointSize = 8;
inline constexpr int kElevPointSize = 12;
inline constexpr int kBannerWidth = 80;
inline constexpr int kMakeWidth = 3;
inline constexpr int kModelWidth = 60;
inline constexpr int kServiceWidth = 2;
inline constexpr int kCommentWidth = 255;

inline constexpr const char* kAzimuthBanner = "Zorvane, Inc. FM & TV Antenna Azimuth Database.";
inline constexpr const char* kElevationBanner = "Zorvane, Inc. TV Antenna Elevation Database.";

struct PatternDbHead {
    QString Title;
    double Created = 0.0;  // OLE Automation date
    std::int32_t NumAntennas = 0;
};

// Texts keep the blanks they have in the file. The all-zero record stands
// for an antenna that was not found.
struct AntIndexRecord {
    std::int32_t AntID = 0;
    std::int32_t NumPoints = 0;
    std::int32_t FirstPoint = 0;
    QString AntMake;
    QString AntModelNo;
    QString Service;
    bool Standard = false;
    QString Comment;
};

struct AzPoint {
    float Azimuth = 0.0f;   // degrees
    float RelField = 0.0f;  // relative field
};

struct ElevPoint {
    float Azimuth = -1.0f;          // degrees; -1 in a plain pattern
    float DepressionAngle = 0.0f;   // degrees below the horizontal
    float RelField = 0.0f;
};

// A database that is shorter than its head and index say, or holds values
// no writer makes (a negative count, a NaN).
// `what` names the record and value when one antenna's record is the damaged part.
class PatternDbDamaged : public std::runtime_error {
public:
    explicit PatternDbDamaged(const QString& path, const QString& what = {});
    QString path;
};

// Windows-1252 both ways; characters the code page lacks become '?'.
QByteArray ToCp1252(const QString& text);
QString FromCp1252(const QByteArray& bytes);
// The text in a field of width bytes: cut, then blank padded.
QByteArray FixedText(const QString& text, int width);

QByteArray PackHead(const PatternDbHead& head);
PatternDbHead UnpackHead(const QByteArray& bytes);  // bytes: kHeadSize
QByteArray PackIndexRecord(const AntIndexRecord& rec);
AntIndexRecord UnpackIndexRecord(const QByteArray& bytes);  // bytes: kIndexRecordSize
QByteArray PackAzPoint(const AzPoint& p);
AzPoint UnpackAzPoint(const char* bytes);
QByteArray PackElevPoint(const ElevPoint& p);
ElevPoint UnpackElevPoint(const char* bytes);

// The present local time as an OLE Automation date.
double OleDateNow();

}  // namespace qvxAntData01

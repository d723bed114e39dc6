#pragma once
// The line file: the job's lines and arrows (gUserLines) as "<job>.ldf" in
// the job archive, and the user's exchange file "*.line.bin". The two differ
// only in the head's title. Also ArrowHead, the geometry of an arrow head.
//
//   offset  size    content
//   ------  ------  ------------------------------------------------------
//        0     466  BinHead_Type: CoName "Zorvane,Inc.", numRecs = N (16-bit),
//                   64 random bytes, Filename = the path written (cut to 72),
//                   Memo = title + date and time
//      466  varies  N line records, in collection order
//
// One line record, 48 + n bytes:
//
//   offset  size  field       type
//        0     2  n           16-bit length of the weight text
//        2     n  Weight      the line's Weight as text
//      2+n     8  XStartLon   double, degrees
//     10+n     8  YStartLat   double
//     18+n     8  XEndLon     double
//     26+n     8  YEndLat     double
//     34+n     2  Visible     16-bit Boolean (-1 / 0)
//     36+n     4  Color       signed 32-bit, 0x00BBGGRR
//     40+n     4  HeadPct     single: head size at the end point
//     44+n     4  HeadBack    single: head size at the start point
//
// Key and DrawStyle are not stored: a line read back gets a new key and the
// solid pen (style 0). Failures go to the silent error trap (and the
// optional problem text, for the user's own export and import); nothing is
// raised to the caller. The file is written whole to a temporary name and
// renamed into place.

#include <QString>

namespace modMapping {

inline constexpr const char* kInternalLineTitle = "Internal LineDraw file: Orbalyx version 3.0 and later.  Created:";
inline constexpr const char* kExternalLineTitle = "External LineDraw file: Orbalyx version 3.0 and later.  Created:";

// Writes gUserLines (nothing when it is absent); returns true when written.
// When `problem` is given, a failure also puts there what the user is told
// (the reason, without the path); so does a job with no lines.
bool PutUserLinesInFile(const QString& path, bool external, QString* problem = nullptr);
// Appends the file's lines to gUserLines. A missing or empty file, or one
// with another title or version, adds nothing. A file that ends inside a
// record keeps the lines read before it (logged). A line with an end off the
// globe (latitude outside -90..90, longitude outside -180..180) refuses the
// whole file: nothing is added. When `problem` is given, each of these cases
// puts there what the user is told.
void GetUserLinesFromFile(const QString& path, QString* problem = nullptr);

// The two back corners of an arrow head whose tip is (x2, y2), pointing from
// (x1, y1): at distance `size` from the tip, at `halfAngle_deg` either side of
// the direction back towards (x1, y1). Any consistent plane units.
void ArrowHead(float size, float halfAngle_deg, float x1, float y1, float x2, float y2, float& corner1x,
               float& corner1y, float& corner2x, float& corner2y);

}  // namespace modMapping

#pragma once
// The map label file ".mlf": a job's labels (gMapLabels), and the user's
// label export and import.
//
//   offset  size    content
//   ------  ------  ------------------------------------------------------
//        0     466  BinHead_Type: CoName "Zorvane,Inc.", numRecs = N, 64
//                   random bytes, Filename = the path written, Memo = the
//                   title + the date and time
//      466  varies  N label records back to back, in collection order
//
// One label record (version 3.1 layout; 64 + L + M bytes):
//
//    #  size   field              content
//    1  4      BackColor          signed 32-bit colour
//    2  4      ForeColor          signed 32-bit colour
//    3  4 + L  Text               tagged value: kind 8, 16-bit length L, bytes
//    4  2      Transparent        Boolean (-1 / 0)
//    5  2      Visible            Boolean
//    6  8      XLon               double, degrees
//    7  8      YLat               double, degrees
//    8  2 + M  FontName           16-bit length M, bytes
//    9  2      FontBold           Boolean
//   10  2      FontCharset        signed 16-bit
//   11  2      FontItalic         Boolean
//   12  4      FontSize           single, points
//   13  2      FontStrikethrough  Boolean
//   14  2      FontUnderline      Boolean
//   15  4      FontWeight         signed 32-bit
//   16  4      BoxHeight          single, inches
//   17  4      BoxWidth           single, inches
//   18  4      BorderColor        signed 32-bit colour
//
// The earlier layout has fields 1..15 only (52 + L + M bytes); its labels get
// a box of 1.0 x 2.5 inches and BorderColor 0. A Memo that contains
// "version 3." marks the 3.1 layout. The key is not stored: every label read
// gets a new key from NextJobKey.
//
// Both procedures report failures through the silent error trap (and the
// optional problem text, for the user's own export and import) and never
// raise to the caller. The file is written whole to a temporary name and
// renamed into place, so a failed write leaves any earlier file as it was.

#include <QString>

namespace modMapping {

inline constexpr const char* kInternalLabelTitle = "Internal Map Label file: Orbalyx version 3.1 and later.  Created:";
inline constexpr const char* kExternalLabelTitle = "External Map Label file: Orbalyx version 3.1 and later.  Created:";

// Writes every label of gMapLabels; external chooses the export title.
// Returns true when the file was written. When `problem` is given, a failure
// also puts there what the user is told (the reason, without the path).
bool PutMapLabelsInFile(const QString& path, bool external, QString* problem = nullptr);
// Appends the file's labels to gMapLabels, after those already there. A
// missing or empty file, or one with a foreign title, adds nothing. A file
// that ends inside a record keeps the labels read before it (logged). A
// label placed off the globe (latitude outside -90..90, longitude outside
// -180..180) refuses the whole file: nothing is added. When `problem` is
// given, each of these cases puts there what the user is told.
void GetMapLabelsFromFile(const QString& path, QString* problem = nullptr);

}  // namespace modMapping

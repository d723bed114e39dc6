// Field measurement data files (".bin") and key files (".val"), and the
// conversions that turn field test exports into data sets.
//
// Both files are little-endian records with no padding. A string is an
// unsigned 16-bit count and that many single-byte (Latin-1) characters; a
// Boolean is 2 bytes (0 false, -1 true); a dynamic array of records is a
// 10-byte descriptor (Int16 dimensions = 1, Int32 element count, Int32 lower
// bound = 0) and then its elements. Each file is three records:
//
// info record (48 bytes + strings)      head record (76 bytes + strings)
//   0  Int32   NumRecs (last index)        String CoName
//   4  Double  NLat                        String Key1
//  12  Double  SLat                        Int16  numRecs
//  20  Double  ELon                        String Key2
//  28  Double  WLon                        64     Block (255, then random)
//  36  String  Banner (tells the kind)     String Filename
//      String  DispLabel (units text)      String Memo ("... Created: <date>")
//      String  SourceFile
//      Int16   LatCol, LonCol, DataCol
//
// content of a data file: descriptor (count = points + 1 spare), the points,
// String DispLabel, Int32 NumRecs. A point (54 bytes + PI):
//   0 Double Lat, 8 Double Lon, 16 Double Val, 24 Int32 Color, 28 Single Freq,
//  32 Bool Stereo, 34 String PI, then Bool TA, TP, MS, Int16 Qual,
//     Bool Decoded, Double ErrorRate.
// content of a key file: the value table (ValueKey.h), 86 bytes + strings:
//   String Name, String Units, 7 x Int16 bounds, 7 x Int32 colours,
//   6 x Int16 LevelFlag, Int16 BestServerMax, Int32 BestServerColor,
//   5 x Int16 co/adjacent-channel figures, 3 x Int32 IntColor.
#pragma once

#include "app/core/ValueRange.h"
#include "components/mapdata/fielddata/ValueKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace fielddata {

// A geographic box in decimal degrees; ELon is the larger longitude.
struct BoundaryViewType {
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;
    bool operator==(const BoundaryViewType&) const = default;
};

struct RDSType {
    QString PI;             // programme identification, decimal text
    bool TA = false, TP = false, MS = false;
    std::int16_t Qual = 0;  // reception quality figure
    bool operator==(const RDSType&) const = default;
};

struct DARCType {
    bool Decoded = false;
    double ErrorRate = 0;
    bool operator==(const DARCType&) const = default;
};

// One measured point. Color is 0x00BBGGRR, -1 not shown.
struct FieldTestDataType {
    double Lat = 0, Lon = 0;  // degrees, east positive
    double Val = 0;           // in the units of its data set
    std::int32_t Color = 0;
    float Freq = 0;           // in the instrument's unit
    bool Stereo = false;
    RDSType RDS;
    DARCType DARC;
    bool operator==(const FieldTestDataType&) const = default;
};

// A set of points. In a file and in an import under way NumRecs is the last
// index (-1: no points); in the map's display list it is the count.
struct FieldDataType {
    std::vector<FieldTestDataType> Data;
    QString DispLabel;
    std::int32_t NumRecs = 0;
};

inline const char* const kDataBanner = "Zorvane Field Measurement Data File. Version 1.0";
inline const char* const kKeyBanner = "Zorvane Field Measurement Key File. Version 1.0";

// The most points a data file holds: its head record counts them in 16 bits.
constexpr int kMaxPoints = 32768;

// A file that claims to be a data or key file but does not fit its layout.
class FieldFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// --- readers (throw FieldFileError for a damaged file, never read past its end)

// The bounds of a data file; all zero when the file is not a data file.
BoundaryViewType GetFDBounds(const QString& path);
// The points of a data file (NumRecs the last index); an empty record when
// the file is not a data file (NumRecs 0, or the file's own when negative).
FieldDataType GetFDData(const QString& path);
// Reads a key file into the table; false (table unchanged) when the file is
// not a key file.
bool GetValueData(const QString& path, ValueKeyType& table);

// The same over bytes already read (fuzzing, tests).
BoundaryViewType ParseFDBounds(const QByteArray& bytes, const QString& name);
FieldDataType ParseFDData(const QByteArray& bytes, const QString& name);
bool ParseValueData(const QByteArray& bytes, const QString& name, ValueKeyType& table);

// --- writers (whole file to a temporary name, renamed into place) -----------

// What the info record of a data file carries besides the points.
struct DataFileHeader {
    BoundaryViewType Bounds;   // of every usable input line
    QString DispLabel;         // units text of a user file; empty for receivers
    QString SourceFile;        // the converted input
    std::int16_t LatCol = 0, LonCol = 0, DataCol = 0;
};
// Writes the points 0..NumRecs of data. Refuses, before touching the output,
// a set of more than kMaxPoints points or a negative NumRecs.
void WriteFDFile(const QString& path, const DataFileHeader& header, const FieldDataType& data);
void PutValueData(const QString& path, const ValueKeyType& table);

// The bytes of those files (the Memo's date and the random block vary).
QByteArray EncodeFDFile(const QString& path, const DataFileHeader& header, const FieldDataType& data);
QByteArray EncodeValueData(const QString& path, const ValueKeyType& table);

// --- conversions of field test exports --------------------------------------

// The points read from an input and the bounds of all of them.
struct ConvertedInput {
    std::vector<FieldTestDataType> Points;
    BoundaryViewType Bounds{-90, 90, -180, 180};   // running bounds as they start
    // The lines not taken because a field is not all one number ("5abc", "2OOO"): one text each
    // naming the line (from 1), the field (from 1) and the field as it stands.
    std::vector<std::string> Refused;
};

// The column numbers of a user's comma-separated file, counted from 0 as a
// line's fields are: 255 lies past the fields of any drive-test export, and
// a column beyond its line's fields drops the line, so no greater number
// reads anything.
inline constexpr valuerange::Range kColumnRange{0, 255, false, true};

// A user's comma-separated text: fields counted from 0; Lat, Lon, Val and
// Freq each by the leading-number rule. Lines lacking a column, with an
// empty latitude or longitude, or outside -90 < lat < 90, -180 < lon < 180
// (strict) are dropped. A column outside kColumnRange is refused
// (std::out_of_range naming the column, its number and the range).
ConvertedInput ConvertUserText(const QByteArray& text, int latCol, int lonCol, int dataCol, int freqCol);

// The receivers' tab-separated exports: longitude and latitude in millionths
// of a degree in fields 0 and 1; format 1 ("Nav-100") frequency in field 8
// and value in 9, format 2 ("Nav-HD") frequency in 7 and value in 8; then
// stereo, PI, TA, TP, MS, DARC decoded, RDS quality, DARC error rate in 10-17.
ConvertedInput ConvertReceiverText(const QByteArray& text, int format);

// True when the whole text (blanks at the ends aside) reads as a number.
bool IsNumericText(QByteArrayView text);

}  // namespace fielddata

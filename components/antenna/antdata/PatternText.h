#pragma once
// Horizontal patterns as comma-separated text: the table the pattern editor
// exports and the spreadsheet files it reads back.
//
// Written table, one line per row, each ended by CR LF:
//   'Azimuth', 'Field Value', 'dB Gain', 'dB-per-10deg'
//   <az>, <field>, <dB>, <|dB(az) - dB(az - 10)|>[, '<--']   az = 0..359
// The mark ends a line whose 10-degree change exceeds 2 dB (the limit of
// 47 CFR 73.316(b)(2)). Numbers always use a point as the decimal separator,
// whatever the user's locale, so that a file reads back on any machine.
//
// Read table: line 1 is a heading; then azimuth i = 0..359 in order, at least
// three fields: azimuth (rounded, halves to even), relative field, ignored.
#include <QByteArray>

#include <array>

namespace qvxAntData01 {

using Pattern360 = std::array<float, 360>;

// A single-precision number as text: up to seven significant digits, no
// padding, exponent form ("1E-05") for very small or very large values.
QByteArray SingleText(float v);
QByteArray PatternCsvText(const Pattern360& field, const Pattern360& dB);

// Where a pattern file was refused: the line (from 1) and why, naming the text as it stands.
struct TextFault {
    int line = 0;
    QByteArray reason;
};

enum class CsvRead {
    Complete,   // all 360 azimuths read
    Stopped,    // a line out of order, short of fields or with a field that is not all one
                // number (fault, when given, then names it): the rest untouched
    Untouched,  // nothing after the heading
    Failed,     // the text ends before azimuth 359 (or is empty): buffer[0] = -1
};
// Reads the table into buffer; see CsvRead for what is left in it.
CsvRead ReadPatternCsv(const QByteArray& bytes, Pattern360& buffer, TextFault* fault = nullptr);

// User text pattern files, recognised by a marker line (upper case, trimmed):
//   "START"   then "azimuth, field" pairs, azimuths rising, up to "END";
//             straight lines in between and round the circle to the first
//   "ANGLE ... REL. FIELD ..." (two headings)  fixed columns, azimuth in
//             columns 10-13 and field in 22-28; unlisted azimuths keep 1.0
//   "AZIMUTH    FIELD      REL.DB      DBD        PWR GAIN"  fixed columns
//             16-19 and 24-30; unlisted azimuths filled round the circle
enum class TextRead {
    Ok,
    UnknownType,  // no marker line: buffer all 1.0
    BadFormat,    // a START list without any pair: buffer all 1.0
    BadData,      // a table field outside 0..1 or azimuth outside 0..359
    Damaged,      // nothing after the marker, an azimuth with no place, or a number that is
                  // none (a field or column that is not all one number, or one beyond a Single)
};
// Numbers are read whole: "0.5xyz" is none, " +0.5 " is 0.5. When the file is Damaged by a
// number, fault (when given) tells the line and why.
TextRead ReadTextPattern(const QByteArray& bytes, Pattern360& buffer, TextFault* fault = nullptr);

// Every entry below 0 (missing) gets a straight-line value between the
// nearest entries that hold values, round the circle; with none, all stay.
void FillGaps(Pattern360& buffer);

}  // namespace qvxAntData01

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
// The leading decimal number of a field (blanks skipped); 0 when the field
// does not start with a number.
double LeadingNumber(const QByteArray& field);

QByteArray PatternCsvText(const Pattern360& field, const Pattern360& dB);

enum class CsvRead {
    Complete,   // all 360 azimuths read
    Stopped,    // a line out of order or short of fields: the rest untouched
    Untouched,  // nothing after the heading
    Failed,     // the text ends before azimuth 359 (or is empty): buffer[0] = -1
};
// Reads the table into buffer; see CsvRead for what is left in it.
CsvRead ReadPatternCsv(const QByteArray& bytes, Pattern360& buffer);

}  // namespace qvxAntData01

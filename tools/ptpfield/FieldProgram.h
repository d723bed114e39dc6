#pragma once
// The field program's command line, its profile file and its table.
//
//   ptpfield <profile> <table> <MHz> <kW ERP> <Tx m AMSL> <Rx m AGL> <clutter dB> <title>
//
// Profile file: any lines, then a line whose first word is START, then one
// elevation (m AMSL) per line for points 1, 2, ... 0.1 km apart (at most 1000
// used). Table: a title line, then one row per point:
//   distance km F6.1, elevation m F6.1, diffraction loss dB F7.2,
//   clutter loss dB F7.2, field dBuV/m F6.2, free-space field dBuV/m F6.2
// with the free-space field 106.92 - 20 log10(d km) + 10 log10(P kW).
//
// Exit status: 0 for a finished table; 1 for an input the run cannot use
// (no START line, fewer than two points, an unreadable line) and 2 for a
// wrong command line (argument count, a non-numeric argument, a frequency or
// power of 0 or less). The table is written whole to a temporary file and
// renamed, so a failed run leaves an existing table as it was.

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace ptpfield {

// A number read in free (list-directed) form from the start of a text: blanks
// skipped, the number ending at a blank, comma, slash or the end; integer,
// decimal and exponent forms. Only the first maxChars characters are seen.
std::optional<double> ReadFreeNumber(std::string_view text, std::size_t maxChars = std::string_view::npos);

// Fortran-style Fw.d: rounded, right-justified, a zero before the point,
// asterisks across the field when the value does not fit, and never "-0.00".
std::string FormatF(double value, int width, int decimals);

// The profile after the START line: elevations indexed from 1 (element 0
// unused). Throws std::runtime_error naming the line for a line that is not a
// number; returns nullopt when there is no START line.
std::optional<std::vector<float>> ReadProfile(std::istream& in);

// The whole program over explicit streams (args without the program name).
int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

}  // namespace ptpfield

#pragma once
// The map's scale and plane: the twenty slider scales (built in or read from
// "mapscales.bin"), the scale in use, the map extent in kilometres and the
// number texts the map window shows. No widgets: the window calls these.
//
// The plane is kilometres WEST (x) and NORTH (y) of the map centre; a target
// of W x H twips at 1:S covers W / 56,700,000 x S km by H / 56,700,000 x S km
// (567 twips to the centimetre, so 56,700,000 twips to the kilometre at 1:1).

#include <QString>

#include <array>
#include <optional>

namespace mapscale {

inline constexpr double kTwipsPerKm = 56'700'000.0;
inline constexpr int kPositions = 20;
inline constexpr int kFirstScalePosition = 10;   // the scale of a new map, 1:1,000,000
inline constexpr double kFirstScale = 1'000'000.0;
// The title phrase a scale file must carry in its head's Memo.
inline constexpr const char* kFileTitle = "Zorvane Mapscale file";

using ScaleTable = std::array<long, kPositions>;

// Built-in denominators of positions 1..20 (index 0..19) for a program mode
// (AM its own column, every other mode the FM/TV column).
ScaleTable BuiltInScales(int mode);

// Reads "mapscales.bin": a 466-byte file head whose Memo holds the title
// phrase, then 20 FM/TV and 20 AM little-endian 32-bit denominators. Empty
// when the file is missing, short, or lacks the title; a read failure throws.
std::optional<ScaleTable> ReadScaleFile(const QString& path, int mode);
// The table for a mode: the file's when it answers, else the built-in one.
// A failing read is logged (no question) and the built-in table used.
ScaleTable LoadMapScales(const QString& path, int mode);
// Writes a scale file (FM/TV values, AM values) whole under a temporary
// name, then renamed; used by tests and the map options.
bool WriteScaleFile(const QString& path, const ScaleTable& fmtv, const ScaleTable& am);

// The scale of a slider position (1..20) at a zoom divisor: the table value
// divided by zoomX, rounded to the nearest whole number, halves to even.
// A zoom of 0 or less counts as 1.
double ScaleForPosition(const ScaleTable& table, int position, int zoomX);

// Extent in km of a target side of the given twips at 1:scale.
inline double ExtentKm(double twips, double scale) { return twips / kTwipsPerKm * scale; }

// A number in a display pattern: '#' optional digit, '0' required digit,
// ',' thousands separator, '.' decimal point; other characters as they
// stand. Rounded to the decimals the pattern shows (halves away from zero).
QString FormatNumber(double value, const QString& pattern);
// The scale text of panel 9 ("#,###,###"), and the reverse (0 for "0" or a
// text that is no number).
QString ScaleText(double scale);
double ScaleFromText(const QString& text);

// Banker's rounding (halves to the even neighbour).
double RoundHalfEven(double v);

}  // namespace mapscale

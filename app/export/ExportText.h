#pragma once
// Small text helpers shared by every export writer: number texts that never
// follow the user's locale, the one XML escaping, KML colours, file names
// cleaned of characters a file name cannot hold, and the one way a text file
// is written (whole, under a temporary name, then renamed into place).

#include <QString>
#include <QStringList>

#include <cstdint>

namespace exporttext {

// A double as decimal text with up to 15 significant digits, "." as the
// point, no trailing zeros, no point for an integral value, no exponent:
// -81.3782547610612, 28.5, 30.
QString NumberText(double value);
// A single-precision value the same way with up to 7 significant digits.
QString SingleText(float value);

// A number laid out by a picture: "0" a digit always written, "#" a digit
// written when significant, "," thousands grouping (always ","), "." the
// decimal point (always "."), "%" the value times 100 followed by "%"; any
// other character stands as it is. Halves round away from zero.
// FormatPicture(2146, "#,##0.0") == "2,146.0".
QString FormatPicture(double value, const QString& picture);

// The text escaped for XML element content and attribute values.
QString XmlEscaped(const QString& text);

// A colour with red in the low byte as KML's aabbggrr: opaque, upper-case
// hexadecimal bytes: red 255, green 128, blue 10 gives "ff0A80FF".
QString KmlColor(std::int32_t color);

// The name without \ / : * ? < > | and double quotes, and without ".." (so a
// name never climbs out of the chosen folder); a name left empty becomes "_".
QString CleanFileName(const QString& name);

// A CSV cell: a text holding a comma, a quote or a line end is put in double
// quotes with its inner quotes doubled; any other text stands as it is.
QString CsvCell(const QString& text);

enum class Encoding { Latin1, Utf8 };

// Writes the lines, each ended by CR LF, to a temporary file beside the path
// and renames it into place only when all was written; the old file stays
// when anything fails. Throws FileError (platform/tools) naming the file and
// the reason (an unwritable folder, a full disk).
void WriteLines(const QString& path, const QStringList& lines, Encoding encoding = Encoding::Latin1);

// Writers ignore a path this short: a cancelled dialog gives "".
inline bool UsablePath(const QString& path) { return path.size() >= 5; }

}  // namespace exporttext

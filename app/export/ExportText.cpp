/*
 * Makes the pieces of text that exports are built from and writes the finished lines to a file.
 * NumberText and SingleText share one rounding routine, Significant, and differ only in the number
 * of digits, while FormatPicture does its own rounding and lays the digits out by a picture. The
 * escaping and cleaning helpers each work on one value and keep no state. WriteLines comes last:
 * it joins the lines, encodes them and hands the whole text over in a single write.
 */
#include "app/export/ExportText.h"

#include "platform/tools/FileTools.h"


#include <charconv>
#include <cmath>
#include <stdexcept>

namespace exporttext {

namespace {

// Fixed-point text of a value already known to need no exponent, trailing
// zeros and a bare point removed.
QString Trimmed(QString s)
{
    // Zeros are cut only behind a decimal point, so 30.000 becomes 30 while a whole number written
    // without a point keeps its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

QString Significant(double value, int digits)
{
    // NaN and the infinities have no decimal form, so they are written as 0.
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // std::to_chars and std::from_chars never follow the C locale, so a
    // decimal-comma desktop writes the same bytes.
    char buf[400];
    // Rounds to the wanted significant digits first and reads the result back, so the exponent
    // below belongs to the rounded value: a 9.99... that rounds up to 10 counts as having two
    // integer digits.
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, digits - 1);  // rounds
    double rounded = 0.0;
    std::from_chars(buf, r.ptr, rounded);
    if (rounded == 0)
        return QStringLiteral("0");
    // floor, not truncation, is needed below 1: log10(0.00012) is about -3.9 and must give -4, or
    // the last significant digit would be lost.
    const int exponent = static_cast<int>(std::floor(std::log10(std::fabs(rounded))));
    // For 28.5 with 15 digits the exponent is 1, so 13 decimals are written and Trimmed leaves
    // 28.5. Large values would give a negative count, hence the floor at 0.
    const int decimals = std::max(0, digits - 1 - exponent);
    r = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, decimals);
    return Trimmed(QString::fromLatin1(buf, static_cast<qsizetype>(r.ptr - buf)));
}

}  // namespace

QString NumberText(double value) { return Significant(value, 15); }
QString SingleText(float value) { return Significant(value, 7); }

QString FormatPicture(double value, const QString& picture)
{
    QString pic = picture;
    const bool percent = pic.contains(QLatin1Char('%'));
    if (percent)
        value *= 100.0;
    const qsizetype point = pic.indexOf(QLatin1Char('.'));
    const QString intPic = point < 0 ? pic : pic.left(point);
    const QString fracPic = point < 0 ? QString() : pic.mid(point + 1);
    // fracDigits counts all decimal places, fracZeros those up to the last "0", which must be
    // written. "0.0##" gives 3 and 1.
    int fracDigits = 0, fracZeros = 0;
    for (QChar c : fracPic) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            ++fracDigits;
        if (c == QLatin1Char('0'))
            fracZeros = fracDigits;
    }
    const bool grouping = intPic.contains(QLatin1Char(','));
    int intZeros = 0;
    for (QChar c : intPic)
        if (c == QLatin1Char('0'))
            ++intZeros;

    const bool negative = value < 0;
    const double scale = std::pow(10.0, fracDigits);
    // Halves away from zero, after a nudge for binary fractions such as 2.675.
    const double magnitude = std::floor(std::fabs(value) * scale + 0.5 + 1e-9);
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, 0).ptr;
    QString digits = QString::fromLatin1(buf, end - buf);
    // Padding guarantees at least one integer digit before the split: 0.05 under "0.00" is the
    // digit 5, becomes 005 and splits into 0 and 05.
    while (digits.size() < fracDigits + 1)
        digits.prepend(QLatin1Char('0'));
    QString intPart = digits.left(digits.size() - fracDigits);
    QString fracPart = digits.right(fracDigits);
    // Optional trailing decimals are dropped when zero.
    while (fracPart.size() > fracZeros && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    // Without a "0" before the point a zero integer part disappears, so 0.5 under "#.00" gives
    // .50.
    if (intPart == QStringLiteral("0") && intZeros == 0)
        intPart.clear();
    while (intPart.size() < intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (grouping) {
        // Working from the right keeps the positions still to come valid after each insertion:
        // 1234567 becomes 1234,567 and then 1,234,567.
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3)
            intPart.insert(i, QLatin1Char(','));
    }
    // Literal characters of the picture before and after the digits stay.
    QString prefix, suffix;
    for (QChar c : intPic) {
        if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(','))
            break;
        prefix += c;
    }
    for (qsizetype i = fracPic.size() - 1; i >= 0; --i) {
        const QChar c = fracPic[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('#'))
            break;
        // The percent sign is left out here because it is added once at the end.
        if (c != QLatin1Char('%'))
            suffix.prepend(c);
    }
    if (point < 0) {
        for (qsizetype i = intPic.size() - 1; i >= 0; --i) {
            const QChar c = intPic[i];
            if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(','))
                break;
            if (c != QLatin1Char('%'))
                suffix.prepend(c);
        }
    }
    QString out = prefix + intPart;
    // The point stays even when all optional decimals were dropped, so 3 under "0.##" gives "3.".
    if (point >= 0 && (!fracPart.isEmpty() || fracZeros > 0))
        out += QLatin1Char('.') + fracPart;
    else if (point >= 0 && fracDigits > 0 && fracPart.isEmpty())
        out += QLatin1Char('.');
    out += suffix;
    if (percent)
        out += QLatin1Char('%');
    // The sign is judged after rounding, so -0.04 under "0.0" gives 0.0 and not -0.0. It goes
    // before any literal prefix.
    if (negative && magnitude != 0)
        out.prepend(QLatin1Char('-'));
    return out;
}

QString XmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    // Each source character is looked at once, so the & of an entity just added is not escaped
    // again.
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString KmlColor(std::int32_t color)
{
    const auto byte = [color](int shift) {
        return QStringLiteral("%1").arg((static_cast<std::uint32_t>(color) >> shift) & 0xFF, 2, 16, QLatin1Char('0')).toUpper();
    };
    // Blue is taken from bits 16 to 23, green from 8 to 15 and red from 0 to 7; the top byte of
    // the colour is ignored.
    return QStringLiteral("ff") + byte(16) + byte(8) + byte(0);
}

QString CleanFileName(const QString& name)
{
    static const QString bad = QStringLiteral("\\/:*?<>|\"");
    QString out;
    for (QChar c : name)
        if (!bad.contains(c) && c.unicode() >= 32)
            out += c;
    // Runs after the forbidden characters are gone, since removing a slash can bring two dots
    // together. It repeats because one pass turns "...." into "..".
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("."));
    out = out.trimmed();
    return out.isEmpty() || out == QStringLiteral(".") ? QStringLiteral("_") : out;
}

QString CsvCell(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString inner = text;
    // Inner quotes are doubled before the outer pair is added: 5" pole becomes "5"" pole".
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void WriteLines(const QString& path, const QStringList& lines, Encoding encoding)
{
    QString text;
    for (const QString& l : lines) {
        text += l;
        text += QStringLiteral("\r\n");
    }
    // The atomic write says the system's reason it met (QFile's own text for
    // a write stopped by the file-size limit is "Unknown error").
    FileTools::WriteFileAtomic(path, encoding == Encoding::Utf8 ? text.toUtf8() : text.toLatin1());
}

}  // namespace exporttext

#include "components/antenna/antdata/EriPattern.h"

#include "platform/tools/TextNumber.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>

namespace qvxAntData01 {

namespace {

// The next line of bytes from pos (without its LF or CR LF); false at the end.
bool NextLine(const QByteArray& bytes, qsizetype& pos, QByteArray& line)
{
    if (pos >= bytes.size())
        return false;
    qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0)
        end = bytes.size();
    qsizetype stop = end;
    if (stop > pos && bytes[stop - 1] == '\r')
        --stop;
    line = bytes.mid(pos, stop - pos);
    pos = end + 1;
    return true;
}

// True when the line starts (after blanks) with a decimal number that has a
// point and at least one digit.
bool StartsWithDecimal(const QByteArray& line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        ++i;
    bool digit = false, point = false;
    for (; i < line.size(); ++i) {
        const char c = line[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            break;
    }
    return digit && point;
}

// The first field of a value line: from its first non-blank to the next blank.
QByteArray ValueField(const QByteArray& line)
{
    qsizetype a = 0;
    while (a < line.size() && (line[a] == ' ' || line[a] == '\t'))
        ++a;
    qsizetype b = a;
    while (b < line.size() && line[b] != ' ' && line[b] != '\t')
        ++b;
    return line.mid(a, b - a);
}

}  // namespace

EriRead ReadEriPattern(const QByteArray& bytes, Pattern360& buffer)
{
    qsizetype pos = 0;
    QByteArray line;
    int lineNo = 0;
    for (int h = 0; h < 4; ++h) {
        if (!NextLine(bytes, pos, line))
            return {false, lineNo + 1, QStringLiteral("the file ends within its four heading lines")};
        ++lineNo;
    }
    Pattern360 read{};
    for (int az = 0; az < 360; ++az) {
        if (!NextLine(bytes, pos, line))
            return {false, lineNo + 1,
                    QStringLiteral("the file ends after %1 of its 360 pattern values").arg(az)};
        ++lineNo;
        if (!StartsWithDecimal(line))
            return {false, lineNo, QStringLiteral("the line does not start with a decimal field value")};
        // The value is the line's first field (up to a blank), read whole: "0.9S" or "0.95dB" is
        // refused, not taken as 0.9 or 0.95; what follows a blank (an azimuth note) is not read.
        const QByteArray field = ValueField(line);
        const textnumber::Reading r = textnumber::Read(std::string_view(field.constData(), static_cast<std::size_t>(field.size())));
        if (!r.ok())
            return {false, lineNo,
                    QStringLiteral("the field value %1: \"%2\"")
                        .arg(QString::fromStdString(textnumber::Said(r.fault)), QString::fromLatin1(field))};
        const double v = r.value;
        if (!(v >= 0.0 && v <= kEriFieldCeiling))
            return {false, lineNo, QStringLiteral("the field value lies outside 0 to 10")};
        read[static_cast<std::size_t>(az)] = static_cast<float>(v);
    }
    buffer = read;
    return {true, 0, {}};
}

float PatternImporter::PatternOffset(Pattern360& buffer) const
{
    const float top = *std::max_element(buffer.begin(), buffer.end());
    if (!(top > 0.0f))
        throw std::invalid_argument("the pattern has no field above 0");
    for (float& v : buffer)
        v /= top;
    return static_cast<float>(20.0 * std::log10(static_cast<double>(top)));
}

double PatternImporter::AdjustERP(double offset_dB, double erp_kW) const
{
    return erp_kW * std::pow(10.0, offset_dB / 10.0);
}

}  // namespace qvxAntData01

#include "components/antenna/antdata/PatternText.h"

#include <QList>

#include <cfloat>
#include <cmath>

namespace qvxAntData01 {

QByteArray SingleText(float v)
{
    if (std::isnan(v))
        return "NaN";
    if (v == 0.0f)
        return "0";
    // Qt's conversion ignores the C library's locale: always a point.
    return QByteArray::number(static_cast<double>(v), 'G', 7);
}

double LeadingNumber(const QByteArray& field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    const qsizetype start = i;
    if (i < n && (field[i] == '+' || field[i] == '-'))
        ++i;
    qsizetype digits = 0;
    while (i < n && field[i] >= '0' && field[i] <= '9')
        ++i, ++digits;
    if (i < n && field[i] == '.') {
        ++i;
        while (i < n && field[i] >= '0' && field[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < n && (field[i] == 'E' || field[i] == 'e')) {
        qsizetype j = i + 1;
        if (j < n && (field[j] == '+' || field[j] == '-'))
            ++j;
        if (j < n && field[j] >= '0' && field[j] <= '9') {
            while (j < n && field[j] >= '0' && field[j] <= '9')
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double v = field.mid(start, end - start).toDouble(&ok);  // always the C locale
    return ok && std::isfinite(v) ? v : 0.0;
}

QByteArray PatternCsvText(const Pattern360& field, const Pattern360& dB)
{
    QByteArray out = "'Azimuth', 'Field Value', 'dB Gain', 'dB-per-10deg'\r\n";
    for (int a = 0; a < 360; ++a) {
        const float change = std::fabs(dB[static_cast<std::size_t>(a)] - dB[static_cast<std::size_t>((a + 350) % 360)]);
        out += QByteArray::number(a) + ", " + SingleText(field[static_cast<std::size_t>(a)]) + ", " +
               SingleText(dB[static_cast<std::size_t>(a)]) + ", " + SingleText(change);
        if (change > 2.0f)
            out += ", '<--'";
        out += "\r\n";
    }
    return out;
}

namespace {
// A double as Single; out of its range gives the infinity of that sign.
float ToSingle(double v)
{
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}
}  // namespace

CsvRead ReadPatternCsv(const QByteArray& bytes, Pattern360& buffer)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (!bytes.isEmpty() && bytes.endsWith('\n'))
        lines.removeLast();  // the line break of the last line opens no new line
    if (bytes.isEmpty()) {
        buffer[0] = -1.0f;  // not even a heading
        return CsvRead::Failed;
    }
    if (lines.size() < 2)
        return CsvRead::Untouched;
    for (int i = 0; i < 360; ++i) {
        const qsizetype li = i + 1;
        if (li >= lines.size()) {
            buffer[0] = -1.0f;
            return CsvRead::Failed;
        }
        QByteArray line = lines[li];
        if (line.endsWith('\r'))
            line.chop(1);
        const QList<QByteArray> f = line.split(',');
        if (f.size() < 3)
            return CsvRead::Stopped;
        const double az = std::nearbyint(LeadingNumber(f[0]));  // halves to even
        if (az != static_cast<double>(i))
            return CsvRead::Stopped;
        buffer[static_cast<std::size_t>(i)] = ToSingle(LeadingNumber(f[1]));
    }
    return CsvRead::Complete;
}

}  // namespace qvxAntData01

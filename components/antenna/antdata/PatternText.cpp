#include "components/antenna/antdata/PatternText.h"

#include <QList>

#include <algorithm>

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

namespace {
// The text of the leading decimal number of a field; empty when the field
// does not start with one.
QByteArray LeadingNumberText(const QByteArray& field)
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
        return {};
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
    return field.mid(start, end - start);
}
}  // namespace

double LeadingNumber(const QByteArray& field)
{
    const QByteArray text = LeadingNumberText(field);
    if (text.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = text.toDouble(&ok);  // always the C locale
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

void FillGaps(Pattern360& b)
{
    int first = -1;
    for (int a = 0; a < 360 && first < 0; ++a)
        if (b[static_cast<std::size_t>(a)] >= 0.0f)
            first = a;
    if (first < 0)
        return;
    int prev = first;
    for (int step = 1; step <= 360; ++step) {
        const int a = (first + step) % 360;
        if (b[static_cast<std::size_t>(a)] < 0.0f)
            continue;
        const int gap = (a - prev + 360) % 360 == 0 ? 360 : (a - prev + 360) % 360;
        const double fa = b[static_cast<std::size_t>(prev)];
        const double fb = b[static_cast<std::size_t>(a)];
        for (int k = 1; k < gap; ++k)
            b[static_cast<std::size_t>((prev + k) % 360)] = static_cast<float>(fa + (fb - fa) * k / gap);
        prev = a;
    }
}

namespace {

QList<QByteArray> TextLines(const QByteArray& bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (bytes.isEmpty() || bytes.endsWith('\n'))
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// A START field whose number a Single cannot hold (an overlong number):
// its infinity would turn the interpolation into NaN, so the list is refused.
// The decimal magnitude is counted from the digits first, since a number
// beyond a double does not convert at all.
bool BeyondSingle(const QByteArray& field)
{
    const QByteArray text = LeadingNumberText(field).trimmed();
    qsizetype i = text.startsWith('+') || text.startsWith('-') ? 1 : 0;
    long long magnitude = 0;  // the power of ten of the first non-zero digit
    bool found = false;
    qsizetype intDigits = 0;
    for (qsizetype k = i; k < text.size() && text[k] != 'e' && text[k] != 'E'; ++k)
        if (text[k] == '.')
            break;
        else
            ++intDigits;
    long long place = static_cast<long long>(intDigits) - 1;  // power of ten of the digit at i
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] == '.')
            continue;
        if (text[i] != '0' && !found) {
            found = true;
            magnitude = place;
        }
        --place;
    }
    if (!found)
        return false;
    if (i < text.size()) {  // the exponent, saturated far beyond any Single
        bool negative = false;
        qsizetype j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            negative = text[j++] == '-';
        long long e = 0;
        for (; j < text.size(); ++j)
            e = std::min(e * 10 + (text[j] - '0'), 1000000LL);
        magnitude += negative ? -e : e;
    }
    if (magnitude > 38)
        return true;
    if (magnitude < 38)
        return false;
    return !(std::fabs(text.toDouble()) <= FLT_MAX);
}

int RoundedAzimuth(double v)
{
    const double r = std::nearbyint(v);
    return r < -1.0 || r > 1000.0 ? -1 : static_cast<int>(r);
}

}  // namespace

TextRead ReadTextPattern(const QByteArray& bytes, Pattern360& buffer, TextFault* fault)
{
    static const QByteArray kAngle1 = "ANGLE       REL. FIELD       REL. DB         DBD        POWER GAIN";
    static const QByteArray kAngle2 = "ANGLE       REL. FIELD       REL. DB        DBD       PWRMULT";
    static const QByteArray kAzimuth = "AZIMUTH    FIELD      REL.DB      DBD        PWR GAIN";
    const QList<QByteArray> lines = TextLines(bytes);
    qsizetype at = 0;
    int layout = -1;
    for (; at < lines.size() && layout < 0; ++at) {
        const QByteArray m = lines[at].toUpper().trimmed();
        layout = m == "START" ? 0 : (m == kAngle1 || m == kAngle2) ? 1 : m == kAzimuth ? 2 : -1;
    }
    buffer.fill(1.0f);
    if (layout < 0)
        return TextRead::UnknownType;
    if (at >= lines.size())
        return TextRead::Damaged;

    if (layout == 0) {
        auto fields = [&](qsizetype i) { return lines[i].split(','); };
        QList<QByteArray> f;
        while (at < lines.size()) {
            f = fields(at++);
            if (f.size() >= 2 || f[0].trimmed().toUpper() == "END")
                break;
        }
        if (f.size() < 2)
            return TextRead::BadFormat;
        // Both fields of a pair must fit a Single; at is past the pair's line.
        auto overlong = [&](const QList<QByteArray>& pair) {
            if (!BeyondSingle(pair[0]) && !BeyondSingle(pair[1]))
                return false;
            if (fault) {
                fault->line = static_cast<int>(at);
                fault->reason = BeyondSingle(pair[0]) ? "the azimuth is too large a number"
                                                      : "the field value is too large a number";
            }
            buffer.fill(1.0f);
            return true;
        };
        if (overlong(f))
            return TextRead::Damaged;
        const double first = std::floor(LeadingNumber(f[0]));
        if (first < 0.0 || first > 359.0)
            return TextRead::Damaged;
        const int F = static_cast<int>(first);
        int A = F;
        float fA = ToSingle(LeadingNumber(f[1]));
        buffer[static_cast<std::size_t>(A)] = fA;
        while (at < lines.size()) {
            f = fields(at++);
            if (f[0] == "END")
                break;
            if (f.size() < 2)
                continue;
            if (overlong(f))
                return TextRead::Damaged;
            const int B = RoundedAzimuth(LeadingNumber(f[0]));
            if (B < 0 || B > 360)
                return TextRead::Damaged;
            const float fB = ToSingle(LeadingNumber(f[1]));
            if (B - A >= 2) {
                const double slope = (static_cast<double>(fB) - fA) / (B - A);
                for (int k = A + 1; k < B; ++k)
                    buffer[static_cast<std::size_t>(k)] = ToSingle(fA + slope * (k - A));
            }
            buffer[static_cast<std::size_t>(B % 360)] = fB;
            A = B;
            fA = fB;
        }
        if (A <= 358) {
            const double slope = (static_cast<double>(buffer[0]) - fA) / (360 - A);
            for (int k = A + 1; k <= 359; ++k)
                buffer[static_cast<std::size_t>(k)] = ToSingle(fA + slope * (k - A));
        }
        if (F >= 1) {
            const double b359 = buffer[359];
            const double slope = (static_cast<double>(buffer[static_cast<std::size_t>(F)]) - b359) / (F + 1);
            for (int k = 0; k < F; ++k)
                buffer[static_cast<std::size_t>(k)] = ToSingle(b359 + slope * (k + 1));
        }
        return TextRead::Ok;
    }

    const bool azimuthTable = layout == 2;
    if (azimuthTable)
        buffer.fill(-1.0f);
    TextRead result = TextRead::Ok;
    for (; at < lines.size(); ++at) {
        const QByteArray& l = lines[at];
        if (l.size() <= 26)
            continue;
        if (azimuthTable && (l.contains("Antenna:") || l.contains("Frequency:") || l.contains("Azimuth")))
            continue;
        const int az = RoundedAzimuth(LeadingNumber(l.mid(azimuthTable ? 15 : 9, 4).trimmed()));
        const double v = LeadingNumber(l.mid(azimuthTable ? 23 : 21, 7).trimmed());
        if (v < 0.0 || v > 1.0 || az < 0 || az > 359) {
            result = TextRead::BadData;
            break;
        }
        buffer[static_cast<std::size_t>(az)] = static_cast<float>(v);
    }
    if (azimuthTable)
        FillGaps(buffer);
    return result;
}

}  // namespace qvxAntData01

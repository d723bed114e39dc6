#include "components/antenna/antdata/PatternText.h"

#include "platform/tools/TextNumber.h"

#include <QList>

#include <algorithm>

#include <cfloat>
#include <cmath>
#include <optional>
#include <string_view>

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
// A field of a pattern line read whole ("0.5xyz" is no number, " +0.5 " is 0.5); when it is
// none, fault (when given) names the line, the field and its text as it stands.
std::optional<double> FieldNumber(const QByteArray& text, const char* what, int line, TextFault* fault)
{
    const textnumber::Reading r = textnumber::Read(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
    if (r.ok())
        return r.value;
    if (fault) {
        fault->line = line;
        fault->reason = QByteArray("the ") + what + " " + QByteArray::fromStdString(textnumber::Said(r.fault)) + ": \"" +
                        text + "\"";
    }
    return std::nullopt;
}
}  // namespace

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

CsvRead ReadPatternCsv(const QByteArray& bytes, Pattern360& buffer, TextFault* fault)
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
        const std::optional<double> azimuth = FieldNumber(f[0], "azimuth", static_cast<int>(li + 1), fault);
        if (!azimuth)
            return CsvRead::Stopped;
        const double az = std::nearbyint(*azimuth);  // halves to even
        if (az != static_cast<double>(i))
            return CsvRead::Stopped;
        const std::optional<double> value = FieldNumber(f[1], "field value", static_cast<int>(li + 1), fault);
        if (!value)
            return CsvRead::Stopped;
        buffer[static_cast<std::size_t>(i)] = ToSingle(*value);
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
        // Both fields of a pair are numbers a Single holds: its infinity would make NaN of the
        // interpolation round the circle. at is past the pair's line.
        auto pair = [&](const QList<QByteArray>& f) -> std::optional<std::pair<double, double>> {
            const int line = static_cast<int>(at);
            const std::optional<double> v = FieldNumber(f[1], "field value", line, fault);
            const std::optional<double> az = v ? FieldNumber(f[0], "azimuth", line, fault) : std::nullopt;
            const char* const beyond = !v || !az                    ? nullptr
                                       : !(std::fabs(*v) <= FLT_MAX)  ? "the field value is too large a number"
                                       : !(std::fabs(*az) <= FLT_MAX) ? "the azimuth is too large a number"
                                                                      : nullptr;
            if (v && az && !beyond)
                return std::pair{*az, *v};
            if (fault && beyond) {
                fault->line = line;
                fault->reason = beyond;
            }
            buffer.fill(1.0f);
            return std::nullopt;
        };
        const auto firstPair = pair(f);
        if (!firstPair)
            return TextRead::Damaged;
        const double first = std::floor(firstPair->first);
        if (first < 0.0 || first > 359.0)
            return TextRead::Damaged;
        const int F = static_cast<int>(first);
        int A = F;
        float fA = ToSingle(firstPair->second);
        buffer[static_cast<std::size_t>(A)] = fA;
        while (at < lines.size()) {
            f = fields(at++);
            if (f[0] == "END")
                break;
            if (f.size() < 2)
                continue;
            const auto next = pair(f);
            if (!next)
                return TextRead::Damaged;
            const int B = RoundedAzimuth(next->first);
            if (B < 0 || B > 360)
                return TextRead::Damaged;
            const float fB = ToSingle(next->second);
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
        const std::optional<double> azimuth = FieldNumber(l.mid(azimuthTable ? 15 : 9, 4), "azimuth", static_cast<int>(at + 1), fault);
        const std::optional<double> value =
            azimuth ? FieldNumber(l.mid(azimuthTable ? 23 : 21, 7), "field value", static_cast<int>(at + 1), fault)
                    : std::nullopt;
        if (!azimuth || !value) {
            result = TextRead::Damaged;
            break;
        }
        const int az = RoundedAzimuth(*azimuth);
        const double v = *value;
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

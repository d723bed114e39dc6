#include "server/pathloss/windows/DialogValues.h"

#include "platform/ui/MsgBox.h"

namespace pathloss {

void InitializeAMSL(SiteValues& v, const ElevationLookup& lookup, const std::function<QString()>& detail)
{
    int code = v.TerrainCode;
    const std::optional<double> ground = lookup ? lookup(v.SiteLat, v.SiteLon, code) : std::nullopt;
    if (!ground) {
        v.SiteElevation = -999.0f;
        const QString more = detail ? detail() : QString();
        MsgBox(more.isEmpty() ? QStringLiteral("Terrain Not Found") : QStringLiteral("Terrain Not Found: ") + more,
               vbOKOnly + vbInformation);
        return;
    }
    v.TerrainCode = code;
    v.SiteElevation = static_cast<float>(*ground);
}

std::optional<double> ParseLeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    QString digits;
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) digits += t[i++];
    bool any = false, point = false;
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c.isDigit()) {
            digits += c;
            any = true;
        } else if (c == QLatin1Char(',') && !point && any) {
            continue;  // thousands separator
        } else if (c == QLatin1Char('.') && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any) return std::nullopt;
    bool ok = false;
    const double d = digits.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

double ParseNumber(const QString& text) { return ParseLeadingNumber(text).value_or(0.0); }

}  // namespace pathloss

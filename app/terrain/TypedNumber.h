#pragma once
// A number the user typed into a box: "." is always the decimal point, and
// the desktop's own decimal sign is taken too, so "2,5" reads 2.5 where the
// locale writes it so. Anything else is no number, "nan" and "inf" included:
// a position or distance typed so would pass every range test made with < and >.

#include <QLocale>
#include <QString>

#include <cmath>
#include <optional>

inline std::optional<double> TypedNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

#pragma once
// A number the user typed into a box: "." is always the decimal point, and
// the desktop's own decimal sign is taken too, so "2,5" reads 2.5 where the
// locale writes it so. Anything else is no number.

#include <QLocale>
#include <QString>

#include <optional>

inline std::optional<double> TypedNumber(const QString& text)
{
    const QString t = text.trimmed();
    bool ok = false;
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

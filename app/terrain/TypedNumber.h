#pragma once
// A number the user typed into a box: "." is the decimal point whatever the
// desktop uses, as in every file the program writes. A decimal comma ("2,5")
// is no number, so the window refuses it rather than read 2 or 25; nor are
// "nan" and "inf": a position or distance typed so would pass every range
// test made with < and >.

#include <QString>

#include <cmath>
#include <optional>

inline std::optional<double> TypedNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);  // the C locale, no thousands separators
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

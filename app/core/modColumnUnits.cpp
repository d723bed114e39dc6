/*
 * Looks a column caption up in a fixed table of units and, for headings, appends the unit found in
 * brackets.
 */
#include "app/core/modColumnUnits.h"

#include <utility>

namespace columnunits {

QString UnitOf(const QString& caption)
{
    static const std::pair<const char*, const char*> units[] = {
        {"ERP", "kW"},
        {"Vert ERP", "kW"},
        {"Horiz ERP", "kW"},
        {"HAAT", "m"},
        {"AMSL", "m"},
        {"RCAMSL", "m"},
        {"Distance", "km"},
        {"73 207 Min Separation", "km"},
        {"73 215 Min Separation", "km"},
        {"73 207 Clearance", "km"},
        {"73 215 Clearance", "km"},
        {"Bearing", "deg"},
    };
    const QString c = caption.trimmed();
    // The whole caption must match, not a part of it, which is why "Vert ERP" needs its own row
    // beside "ERP".
    for (const auto& [name, unit] : units)
        if (c.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(unit);
    return {};
}

QString WithUnit(const QString& caption)
{
    const QString unit = UnitOf(caption);
    // Only the lookup trims; the caption returned keeps its own spaces and case.
    return unit.isEmpty() ? caption : caption + QStringLiteral(" (") + unit + QLatin1Char(')');
}

}  // namespace columnunits

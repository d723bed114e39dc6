#include "app/map/MapSettings.h"

#include "app/core/StoredFlags.h"

#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace MapSettings {

QString Get(const QString& section, const QString& key, const QString& def)
{
    // The program's store (the one the panel and the option dialogs write).
    return Settings().GetSetting(Globals().AppTitle, section, key, def);
}

bool ToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    return StoredNumber(t).value_or(0.0) != 0;  // "5abc" is no number, so not on
}

bool LayerOn(const QString& key, const QString& def)
{
    return Get(QStringLiteral("Map"), key, def) == QLatin1String("1");
}

std::int32_t Color(const QString& key, std::int32_t def)
{
    // A stored colour that is not one number of a colour's range keeps the default, logged once.
    const double v = NumberInRange(Get(QStringLiteral("Colors"), key, QString::number(def)), def,
                                   std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                   Globals().AppTitle + QStringLiteral(" [Colors] ") + key);
    return static_cast<std::int32_t>(std::nearbyint(v));
}

double Number(const QString& section, const QString& key, double def)
{
    return NumberInRange(Get(section, key, QString::number(def, 'g', 17)), def, -std::numeric_limits<double>::max(),
                         std::numeric_limits<double>::max(),
                         Globals().AppTitle + QStringLiteral(" [%1] %2").arg(section, key));
}

std::int32_t PrintColor(const DrawSurface& target, std::int32_t color)
{
    if (target.IsPrinter() && color == 0xFFFFFF &&
        storedflags::Read(storedflags::kPrintWhiteAsBlack))
        return 0;
    return color;
}

int LineWeight(const DrawSurface& target, int family)
{
    // A stored weight that is not one number is the default 1, logged once.
    const QString key = QString::number(family);
    const QString section = target.IsPrinter() ? QStringLiteral("PrinterLineWt") : QStringLiteral("ScreenLineWt");
    const long w = std::lround(NumberInRange(Get(section, key, QStringLiteral("1")), 1, -32768, 32767,
                                             Globals().AppTitle + QStringLiteral(" [%1] %2").arg(section, key)));
    if (target.IsPrinter())
        return static_cast<int>(modUtils::GetLineWeight(target, w));
    return static_cast<int>(w);
}

}  // namespace MapSettings

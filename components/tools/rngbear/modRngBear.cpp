/*
 * Holds the calculator's one state object, loads the display unit into it from the stored
 * settings, and turns bearings and ranges into text. GetLinUnits looks the setting up under
 * ClientTitle's name and takes the factor and abbreviation from LargeUnit.
 */
#include "components/tools/rngbear/modRngBear.h"

#include "app/core/StoredFlags.h"

#include "platform/tools/SettingsStore.h"
#include "platform/trap/ComponentErrTrap.h"

#include <cmath>
#include <stdexcept>

namespace modRngBear {

SharedState& Shared()
{
    static SharedState state;
    return state;
}

// Assigns in place, so references already taken from Shared() stay valid and see the defaults.
void ResetShared() { Shared() = SharedState{}; }

LinearUnit LargeUnit(int index)
{
    // 1000 / 0.3048 feet per km over 5280 feet per mile gives about 0.621371.
    if (index == 1)
        return {(1.0 / 0.3048) * 1000.0 / 5280.0, "mi"};
    return {1.0, "km"};
}

QString ClientTitle()
{
    const auto app = ComponentErrTrap::ClientApp();
    if (app && !app->Title.empty())
        return QString::fromStdString(app->Title);
    return QStringLiteral("Orbalyx");
}

void GetLinUnits()
{
    const QString text = SettingsStore::instance().GetSetting(ClientTitle(), QStringLiteral("Settings"),
                                                              QStringLiteral("DispUnits"), 0);
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Text that is no number, empty included, becomes -1 and is refused below; a fraction rounds,
    // so "0.6" selects 1.
    const long index = ok ? std::lround(v) : -1;
    if (index != 0 && index != 1)
        throw std::out_of_range("Display units index out of range: " + text.toStdString());
    SharedState& s = Shared();
    const LinearUnit u = LargeUnit(static_cast<int>(index));
    s.UnitsIndex = static_cast<int>(index);
    s.UnitFactor = u.perKm;
    s.UnitAbbrev = QString::fromLatin1(u.abbrev);
}

// The program's one reader of the flag, the one the Options windows show and
// the distance engines take, so the tool measures as the map does.
bool FlatEarthChosen() { return storedflags::Read(storedflags::kFlatEarth); }

namespace {
QString Pattern(double v, int decimals)
{
    QString t = QString::number(v, 'f', decimals);
    // At one decimal -0.04 prints as "-0.0"; dropping the sign leaves "0.0", which the loop
    // shortens to "0.".
    if (t.startsWith(QLatin1Char('-')) && t.toDouble() == 0)
        t.remove(0, 1);
    while (t.endsWith(QLatin1Char('0')) && t.contains(QLatin1Char('.')))
        t.chop(1);
    return t;
}
}  // namespace

QString FormatBearing(double deg) { return Pattern(deg, 1); }
// Applies no UnitFactor: the number is printed as given.
QString FormatRange(double value) { return Pattern(value, 2); }

}  // namespace modRngBear

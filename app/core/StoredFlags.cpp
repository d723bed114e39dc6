#include "app/core/IPopulationSource.h"
#include "app/core/StoredFlags.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/GpsReceiver.h"
#include "platform/tools/SettingsStore.h"

#include <QStringList>

#include <cmath>
#include <iterator>
#include <map>

namespace storedflags {

const std::vector<const Flag*>& All()
{
    static const std::vector<const Flag*> all = [] {
        std::vector<const Flag*> v{&kReduceRadii, &kCZasC0, &kMileScale, &kMapScaleAuto, &kFlatEarth, &kAMTowerGrid,
                                   &kAMAugGrid, &kCensusAllPopulation};
        for (const Flag& g : kCensusGroups)
            v.push_back(&g);
        for (const Flag* f : {&kCensusAdults, &kCensusColorByDensity, &kCensusFillBlocks, &kCensusBlockCounts,
                              &kPrintWhiteAsBlack, &kUseCensusCities, &kConLimitFreespace, &kConIncludeB,
                              &kConIncludeB1, &kConIncludeOther, &kConAsk, &kConSpreadCensus, &kConBlockCensus,
                              &kConIDName, &kConIDChan, &kConIDStatus, &kAMConAsk})
            v.push_back(f);
        // The drawing tool's.
        for (const Flag* f : {&kArrowAtStart, &kArrowAtEnd})
            v.push_back(f);
        // The database options and the GPS window's tracking mode.
        for (const Flag* f : {&kDBLoadOnStartup, &kDBMRUDefault, &kDBUseLocal, &kGpsTrackByCursor, &kDatumNAD83})
            v.push_back(f);
        return v;
    }();
    return all;
}

QString Name(const Flag& f) { return QString::fromLatin1(f.section) + QLatin1Char('/') + QString::fromLatin1(f.key); }

const Flag* ByName(const QString& name)
{
    for (const Flag* f : All())
        if (Name(*f).compare(name, Qt::CaseInsensitive) == 0)
            return f;
    return nullptr;
}

QString Text(const Flag& f, bool on)
{
    if (f.form == Flag::Words)
        return QString::fromLatin1(on ? f.onWord : f.offWord);
    if (f.form == Flag::OneZero)
        return on ? QStringLiteral("1") : QStringLiteral("0");
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

namespace held {
bool DBLoadOnStartup() { return Globals().gDBoptLoadOnStartup; }
void DBLoadOnStartup(bool on) { Globals().gDBoptLoadOnStartup = on; }
bool DBMRUDefault() { return Globals().gDBoptMRUDef; }
void DBMRUDefault(bool on) { Globals().gDBoptMRUDef = on; }
bool DBUseLocal() { return Globals().gDBoptUseLocal; }
void DBUseLocal(bool on) { Globals().gDBoptUseLocal = on; }
bool GpsTrackByCursor() { return GpsTrack().gGPSTrackMode == 1; }
void GpsTrackByCursor(bool on) { GpsTrack().gGPSTrackMode = on ? 1 : 0; }
}  // namespace held

bool Read(const Flag& f)
{
    if (f.held)
        return f.held();
    return Stored(f);
}

void Write(const Flag& f, bool on)
{
    if (f.hold)
        f.hold(on);
    else
        Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(f.section), QString::fromLatin1(f.key),
                               Text(f, on));
}

QString ReadText(const Flag& f) { return Text(f, Read(f)); }

void LoadHeld()
{
    for (const Flag* f : All())
        if (f->hold && f->form != Flag::Unstored)
            f->hold(Stored(*f));
}

void SaveHeld()
{
    for (const Flag* f : All())
        if (f->held && f->form != Flag::Unstored) {
            // Each write stands alone: one that fails leaves the rest to go.
            try {
                Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(f->section),
                                       QString::fromLatin1(f->key), Text(*f, f->held()));
            } catch (const std::exception&) {
            }
        }
}

bool Stored(const Flag& f)
{
    if (f.form == Flag::Unstored)
        return f.byDefault;
    return Take(f, Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(f.section),
                                         QString::fromLatin1(f.key), Text(f, f.byDefault)));
}

bool Take(const Flag& f, const QString& text) { return Reading(f, text).value_or(f.byDefault); }

std::optional<bool> Reading(const Flag& f, const QString& text)
{
    // A word is taken whole, case and all: "nad-27" is no datum written.
    if (f.form == Flag::Words)
        return text == QLatin1String(f.onWord) ? std::optional<bool>(true)
               : text == QLatin1String(f.offWord) ? std::optional<bool>(false)
                                                  : std::nullopt;
    // A number is taken whole, as the windows always showed it: "0.4" off.
    bool number = false;
    const double d = text.trimmed().toDouble(&number);
    if (number)
        return std::nearbyint(d) != 0;
    return BooleanText(text);
}

const std::vector<const Choice*>& AllChoices()
{
    static const std::vector<const Choice*> all{&kConCalcMethod, &kConTranslatorZone,
                                                // the map options'
                                                &kMapTerrain,
                                                // the contour options windows
                                                &kConTerrain, &kConRadials, &kConRadialExtent, &kConDefault,
                                                &kConUserCurve, &kCondSource, &kCurrentCensus, &kAMConDefault,
                                                // The ITM and profiler options'.
                                                &kItmPolarization, &kItmClimate, &kProfileTerrain,
                                                // The GPS receiver's settings dialog.
                                                &kGpsSource, &kGpsBaud};
    return all;
}

QString Name(const Choice& c) { return QString::fromLatin1(c.section) + QLatin1Char('/') + QString::fromLatin1(c.key); }

const Choice* ChoiceByName(const QString& name)
{
    for (const Choice* c : AllChoices())
        if (Name(*c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

namespace {

// What folders above this one give a choice at start-up: its default
// where only they know it, the value they hold in memory as well, and which
// values are there to offer.
struct Hooks {
    int (*byDefault)() = nullptr;
    void (*take)(int) = nullptr;
    bool (*offered)(int) = nullptr;
};

std::map<const Choice*, Hooks>& HooksOf()
{
    // Without a stored year, the census the census module set up (the one
    // that is installed); without a stored radial extent, the program mode's.
    static std::map<const Choice*, Hooks> h{
        {&kCurrentCensus, {[] { return gCurrentCensus == 2 ? 2 : 1; }}},
        {&kConRadialExtent, {[] { return Globals().gProgramMode == ModeTV ? 0 : 1; }}}};
    return h;
}

// A stored text that is none of the values, named once in the error log
// with what is taken instead.
std::optional<int> NotTaken(const Choice& c, const QString& app, const QString& text)
{
    QStringList values;
    for (int i = 0; i < c.count; ++i)
        values << QString::number(c.values[i]);
    if (c.lo <= c.hi)
        values << QStringLiteral("%1 to %2").arg(c.lo).arg(c.hi);
    LogSettingNotTaken(
        QStringLiteral("%1 [%2] %3").arg(app, QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
        text, QStringLiteral("one of ") + values.join(QStringLiteral(", ")),
        c.stray ? QString::number(*c.stray) : QStringLiteral("the default"));
    return c.stray;
}

// The value the stored text is, or none (no text, or one that is none of
// the values).
std::optional<int> Stored(const Choice& c, const SettingsStore& store, const QString& app)
{
    const QString text =
        store.GetSetting(app, QString::fromLatin1(c.section), QString::fromLatin1(c.key), QString()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    // Only a whole number is a value: "2.5" is none of them.
    if (!ok || !std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 1e9)
        return NotTaken(c, app, text);
    const int n = static_cast<int>(v);
    if (c.alias != c.aliasOf && n == c.alias)
        return c.aliasOf;
    if (Holds(c, n))
        return n;
    return NotTaken(c, app, text);
}

}  // namespace

void SetDefault(const Choice& c, int (*byDefault)()) { HooksOf()[&c].byDefault = byDefault; }

void SetTaker(const Choice& c, void (*take)(int value)) { HooksOf()[&c].take = take; }

void SetOffered(const Choice& c, bool (*offered)(int value)) { HooksOf()[&c].offered = offered; }

bool Offered(const Choice& c, int value)
{
    const auto h = HooksOf().find(&c);
    return h == HooksOf().end() || !h->second.offered || h->second.offered(value);
}

int Read(const Choice& c) { return Read(c, Settings(), Globals().AppTitle); }

int Read(const Choice& c, int byDefault) { return Stored(c, Settings(), Globals().AppTitle).value_or(byDefault); }

bool Holds(const Choice& c, int value)
{
    for (int i = 0; i < c.count; ++i)
        if (value == c.values[i])
            return true;
    return c.lo <= c.hi && value >= c.lo && value <= c.hi;
}

std::optional<int> ComboValue(const Choice& c, int index, const QVariant& itemData)
{
    if (itemData.isValid()) {
        bool ok = false;
        const int v = itemData.toInt(&ok);
        if (ok)
            return v;
    }
    if (index >= 0 && index < c.count)
        return c.values[index];
    return std::nullopt;
}

void Write(const Choice& c, int value)
{
    Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::number(value));
    if (const auto h = HooksOf().find(&c); h != HooksOf().end() && h->second.take)
        h->second.take(value);
}

// Over a store and a title given (the path-loss server's read of its client's request).
int Read(const Choice& c, const SettingsStore& store, const QString& app)
{
    if (const auto v = Stored(c, store, app))
        return *v;
    const auto h = HooksOf().find(&c);
    return h != HooksOf().end() && h->second.byDefault ? h->second.byDefault() : c.byDefault;
}

// The receiver's rates are the table's: the dialog, the receiver and the
// walk of the settings windows all take one list.
static_assert([] {
    constexpr int n = static_cast<int>(std::size(GpsSettings::kBaudRates));
    if (n != kGpsBaud.count || kGpsBaud.byDefault != GpsSettings::kBaudRates[0])
        return false;
    for (int i = 0; i < n; ++i)
        if (GpsSettings::kBaudRates[i] != kGpsBaud.values[i])
            return false;
    return true;
}());

}  // namespace storedflags

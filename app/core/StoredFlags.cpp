#include "app/core/StoredFlags.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>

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
    const QString text = Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(f.section),
                                               QString::fromLatin1(f.key), Text(f, f.byDefault));
    // A word is taken whole, case and all: "nad-27" is no datum written.
    if (f.form == Flag::Words)
        return text == QLatin1String(f.onWord) ? true : text == QLatin1String(f.offWord) ? false : f.byDefault;
    // A number is taken whole, as the windows always showed it: "0.4" off.
    bool number = false;
    const double d = text.trimmed().toDouble(&number);
    if (number)
        return std::nearbyint(d) != 0;
    return BooleanText(text).value_or(f.byDefault);
}

const std::vector<const Choice*>& AllChoices()
{
    static const std::vector<const Choice*> all{&kConCalcMethod, &kConTranslatorZone};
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

int Read(const Choice& c)
{
    const QString text = Settings()
                             .GetSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                                         QString::number(c.byDefault))
                             .trimmed();
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (ok)
        for (int i = 0; i < c.count; ++i)
            if (v == c.values[i])
                return c.values[i];
    if (ok && c.alias != c.aliasOf && v == c.alias)
        return c.aliasOf;
    return c.byDefault;
}

void Write(const Choice& c, int value)
{
    Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::number(value));
}

}  // namespace storedflags

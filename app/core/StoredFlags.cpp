#include "app/core/StoredFlags.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <QStringList>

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
        // The drawing tool's.
        for (const Flag* f : {&kArrowAtStart, &kArrowAtEnd})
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
    if (f.form == Flag::OneZero)
        return on ? QStringLiteral("1") : QStringLiteral("0");
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

bool Read(const Flag& f)
{
    const QString text = Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(f.section),
                                               QString::fromLatin1(f.key), Text(f, f.byDefault));
    // A number is taken whole, as the windows always showed it: "0.4" off.
    bool number = false;
    const double d = text.trimmed().toDouble(&number);
    if (number)
        return std::nearbyint(d) != 0;
    return BooleanText(text).value_or(f.byDefault);
}

void Write(const Flag& f, bool on)
{
    Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(f.section), QString::fromLatin1(f.key), Text(f, on));
}

const std::vector<const Choice*>& AllChoices()
{
    static const std::vector<const Choice*> all{&kConCalcMethod, &kConTranslatorZone,
                                                // The census block, ITM and profiler options'.
                                                &kCurrentCensus, &kItmPolarization, &kItmClimate, &kProfileTerrain};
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
    if (!text.isEmpty()) {
        QStringList values;
        for (int i = 0; i < c.count; ++i)
            values << QString::number(c.values[i]);
        LogSettingNotTaken(QStringLiteral("%1 [%2] %3").arg(Globals().AppTitle, QString::fromLatin1(c.section),
                                                            QString::fromLatin1(c.key)),
                           text, QStringLiteral("one of ") + values.join(QStringLiteral(", ")), QString::number(c.byDefault));
    }
    return c.byDefault;
}

void Write(const Choice& c, int value)
{
    Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(c.section), QString::fromLatin1(c.key),
                           QString::number(value));
}

}  // namespace storedflags

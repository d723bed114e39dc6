#include "app/database/NewJobLogic.h"

#include "app/allocation/modPanelState.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace newjob {

QString RecenterName(const QString& jobFilePath, bool* hundred)
{
    if (hundred)
        *hundred = false;
    const QString base = QFileInfo(jobFilePath).completeBaseName();
    const QString tag = QStringLiteral("_Recenter");
    const int at = static_cast<int>(base.indexOf(tag));
    if (at < 0)
        return base + QStringLiteral("_Recenter01");
    const QString rest = base.mid(at + tag.size());
    // The counter is the whole rest of the name read as one number; a rest that is none
    // ("12abc", "2OOO", "1,5") counts as no counter, not as the number it begins with. A
    // counter beyond any real count is held to a whole number that fits.
    const textnumber::Reading read = textnumber::Read(rest.toStdString());
    const double value = read.ok() ? std::clamp(read.value, -1.0e6, 1.0e6) : 0.0;
    const int counter = static_cast<int>(std::nearbyint(value)) + 1;
    if (counter == 100 && hundred)
        *hundred = true;
    return base.left(at) + tag + QStringLiteral("%1").arg(counter, 2, 10, QLatin1Char('0'));
}

std::optional<int> ClampScanRange(const QString& text, double minKm, double maxKm)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    double r = std::fabs(std::nearbyint(v));
    if (r > maxKm)
        r = maxKm;
    if (r < minKm)
        r = minKm;
    return static_cast<int>(r);
}

const QStringList& OpHoursEntries()
{
    static const QStringList e{QStringLiteral("Critical"),   QStringLiteral("Daytime"),
                               QStringLiteral("Canadian Restricted"), QStringLiteral("Unlimited"),
                               QStringLiteral("Presunrise"), QStringLiteral("Nighttime"),
                               QStringLiteral("Undefined")};
    return e;
}

int OpHoursSet(const QStringList& selected)
{
    int set = 0;
    for (int i = 0; i < OpHoursEntries().size(); ++i)
        if (selected.contains(OpHoursEntries().at(i)))
            set |= 1 << i;
    return set;
}

bool RememberVectorRadius(float km) { return km > 50.0f && km < 250.0f; }

Datum MapDatum()
{
    return DatumNamed(storedflags::ReadText(storedflags::kDatumNAD83));
}

QString CallerKey()
{
    const QString& popup = modPanelState::Panel().gPopupSource;
    return popup.isEmpty() ? Globals().gCallingForm : popup;
}

int BuildScanRange(const QString& shownRadius, double minKm, double maxKm)
{
    if (const auto shown = ClampScanRange(shownRadius, minKm, maxKm))
        return *shown;
    QString s = Settings().GetSetting(Globals().AppTitle, QStringLiteral("Settings"), QStringLiteral("ScanRange"),
                                      QString());
    if (s.trimmed().isEmpty())
        s = QStringLiteral("350");
    bool ok = false;
    const int v = static_cast<int>(std::nearbyint(s.toDouble(&ok)));
    if (!ok || v > 32767 || v < -32768)
        throw std::runtime_error("Type mismatch");
    return v;
}

}  // namespace newjob

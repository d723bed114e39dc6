#include "app/autoscan/AutoScanHost.h"

#include "app/core/StoredFlags.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

namespace autoscan {

AutoScanHostHooks& Host()
{
    static AutoScanHostHooks h;
    return h;
}

std::pair<double, double> HostMapCentre()
{
    if (!Host().mapCentre)
        return {};
    const GeoPlace at = Host().mapCentre().ToNad83();
    return {at.Lat(), at.Lon()};
}
QString HostJobClass() { return Host().jobClass ? Host().jobClass() : QString(); }
QString HostJobIClass() { return Host().jobIClass ? Host().jobIClass() : QString(); }
QString HostJobName() { return Host().jobName ? Host().jobName() : QString(); }
void HostSetJobChannel(int channel)
{
    if (Host().setJobChannel)
        Host().setJobChannel(channel);
}

void EnsureTranslatorZone()
{
    if (storedflags::Read(storedflags::kConTranslatorZone) != 0)
        return;
    // The answer is stored as the contour options show it ("Never in Zone."
    // is -1), so the window opened afterwards shows the zone taken.
    storedflags::Write(storedflags::kConTranslatorZone, AskTranslatorZoneIA() ? 1 : -1);
}

CalcMethHold::CalcMethHold() : kept_(ContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("1")))
{
    SaveContourSetting(QStringLiteral("Con_CalcMeth"), QStringLiteral("0"));
}

CalcMethHold::~CalcMethHold()
{
    try {
        SaveContourSetting(QStringLiteral("Con_CalcMeth"), kept_);
    } catch (...) {
        // A settings store that cannot be written has been reported by its own trap.
    }
}

Datum MapDatum()
{
    return DatumNamed(storedflags::ReadText(storedflags::kDatumNAD83));
}

}  // namespace autoscan

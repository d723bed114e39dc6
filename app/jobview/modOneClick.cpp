#include "app/jobview/modOneClick.h"

#include "app/am/modConductivity.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modFIPS.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"

namespace oneclick {

namespace {

constexpr float kNoData = -9999.0f;

// A read-out panel's text read whole: "12.35" is 12.35, a text that is not one number
// ("000 km", "1,5") no figure, 0, never the number it begins with.
float PanelNumber(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? static_cast<float>(r.value) : 0.0f;
}

void PutMap(const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(key), value);
}

}  // namespace

QString DatumName(const QString& setting)
{
    return DatumText(DatumNamed(setting));
}

Sources DefaultSources()
{
    Sources s;
    s.elevation = [](double lat, double lon, std::int16_t code) { return modPropagation::GetAMSL(lat, lon, code); };
    // The M3 maps are drawn on NAD 27, as the map's own read-out asks them.
    s.conductivity = [](double lat, double lon) -> std::optional<float> {
        const GeoPlace p27 = GeoPlace::Nad83(lat, lon).ToNad27();
        return modConductivity::GetM3ValueAtPoint(p27.Lat(), p27.Lon());
    };
    s.state = [](double lat, double lon) { return modFIPS::StateAt(lat, lon); };
    return s;
}

modSiteInfo::Site GatherSite(double lat, double lon, const MapReadings& map, const QString& datumSetting,
                             const Sources& sources)
{
    modSiteInfo::Site s;
    float amsl = kNoData;
    if (sources.elevation)
        for (const std::int16_t code : kElevationCodes) {
            amsl = sources.elevation(lat, lon, code);
            if (amsl != kNoData)
                break;
        }
    s.amsl = amsl < -500.0f ? 0.0f : amsl;
    const std::optional<float> m3 = sources.conductivity ? sources.conductivity(lat, lon) : std::nullopt;
    s.m3 = m3.value_or(0.0f);
    s.state = sources.state ? sources.state(lat, lon) : QString();
    s.hat = map.hat_m;
    s.dist = PanelNumber(map.distance);
    s.azi = PanelNumber(map.bearing);
    s.datum = DatumName(datumSetting);
    s.lulc = map.landUse;
    s.lat = lat;
    s.lon = lon;
    return s;
}

Hooks& OneClickHooks()
{
    static Hooks hooks;
    return hooks;
}

bool UpdateMouseInfoForm(double lat, double lon, const Sources& sources)
{
    modSiteInfo::Site site;
    try {
        const Hooks& h = OneClickHooks();
        const MapReadings map = h.readMap ? h.readMap() : MapReadings{};
        const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
        site = GatherSite(lat, lon, map, datum, sources);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobControl:UpdateMouseInfoForm:1", show, std::current_exception());
        return false;
    }
    // The repaint marks the stored site while the window is open, so the
    // asterisk moves with the next picture instead of being toggled on one
    // that may not hold the old one.
    PutMap("OldSiteInfo", QStringLiteral("True"));
    if (OneClickHooks().showSite)
        OneClickHooks().showSite(site);
    PutMap("lLastLat", QString::number(lat, 'g', 15));
    PutMap("lLastLon", QString::number(lon, 'g', 15));
    return true;
}

}  // namespace oneclick

// Radial points and one radial's profile.
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainDatum.h"
#include "app/core/modBinDB.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <stdexcept>

namespace modPropagation {

RadialExtent ReadRadialExtent()
{
    // 47 CFR 73.313(d) averages FM radials from 3 to 16 km, 73.684(d) TV
    // radials from 3.2 to 16.1 km. A stored choice wins; without one the
    // program mode's own segment is taken.
    constexpr RadialExtent tv{3.2, 12.9f, "TV"};
    constexpr RadialExtent fm{3.0, 13.0f, "FM"};
    if (!Settings().HasSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_FMTV")))
        return Globals().gProgramMode == ModeTV ? tv : fm;
    return ContourSetting(QStringLiteral("Con_FMTV"), QStringLiteral("0")) == QLatin1String("0") ? tv : fm;
}

void GetRadialArray(double startLat, double startLon, std::int16_t n, float length_km, float bearing,
                    std::vector<double>& lats, std::vector<double>& lons)
{
    int step = 1;
    try {
        if (n < 1)
            throw std::domain_error("Division by zero");
        lats.assign(static_cast<std::size_t>(n), 0.0);
        lons.assign(static_cast<std::size_t>(n), 0.0);
        step = 2;
        const float stepKm = length_km / static_cast<float>(n);
        lats[0] = startLat;
        lons[0] = startLon;
        float d = stepKm;
        step = 4;
        const GeoCalc& geo = GeoCalc::Instance();
        for (int k = 1; k < n; ++k) {
            geo.DestinationPoint(startLat, startLon, lats[static_cast<std::size_t>(k)],
                                 lons[static_cast<std::size_t>(k)], static_cast<double>(d),
                                 static_cast<double>(bearing));
            d += stepKm;
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:GetRadialArray:" + std::to_string(step), show,
                              std::current_exception());
    }
}

std::vector<float> GetRadialPointHeights(double siteLat, double siteLon, float bearing, std::int16_t n,
                                         std::int16_t code)
{
    std::vector<float> heights;
    int step = 1;
    try {
        YieldToEvents();
        step = 2;
        const RadialExtent ext = ReadRadialExtent();
        step = 3;
        ToDatumOfSource(code, siteLat, siteLon);
        step = 4;
        while (bearing < 0)
            bearing += 360.0f;
        while (bearing > 360.0f)
            bearing -= 360.0f;
        step = 5;
        double lat1 = 0, lon1 = 0;
        GeoCalc::Instance().DestinationPoint(siteLat, siteLon, lat1, lon1, ext.start_km, bearing);
        step = 6;
        if (n < 1)
            throw std::domain_error("Division by zero");
        std::vector<double> lats, lons;
        GetRadialArray(lat1, lon1, n, ext.length_km, bearing, lats, lons);
        step = 7;
        heights.reserve(static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < lats.size(); ++k)
            heights.push_back(GetAMSL(lats[k], lons[k], code));
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:GetRadialPointHeights:" + std::to_string(step), show,
                              std::current_exception());
    }
    return heights;
}

float CalcOneRadial(double siteLat, double siteLon, float bearing, std::int16_t code)
{
    int step = 1;
    try {
        const int P = RoundHalfEven(Val(ContourSetting(QStringLiteral("Con_NumPoints"), QStringLiteral("300"))));
        if (P < 1)
            throw std::domain_error("Division by zero");
        step = 2;
        const std::vector<float> h = GetRadialPointHeights(siteLat, siteLon, bearing, static_cast<std::int16_t>(P), code);
        step = 3;
        float sum = 0;
        for (const float v : h)
            sum += v;
        return sum / static_cast<float>(P);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:CalcOneRadial:" + std::to_string(step), show, std::current_exception());
        return 0.0f;
    }
}

}  // namespace modPropagation

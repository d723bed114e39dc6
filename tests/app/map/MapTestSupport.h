#pragma once
// Small fixtures shared by the map tests: an image surface scaled as the map
// window scales its picture, and settings cleaned up after each test.

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/map/MapPrimitives.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace maptest {

// km per screen pixel at 1:scale (15 twips a pixel, 56,700,000 twips a km).
inline double KmPerPixel(double scale) { return 15.0 * scale / 56'700'000.0; }

struct MapImage {
    QImage image;
    std::shared_ptr<DrawSurface> surface;
    double width_km = 0;
    double height_km = 0;

    MapImage(int w_px, int h_px, double scale) : image(w_px, h_px, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        surface = std::make_shared<DrawSurface>(image);
        width_km = w_px * KmPerPixel(scale);
        height_km = h_px * KmPerPixel(scale);
        surface->Scale(width_km / 2, height_km / 2, -width_km / 2, -height_km / 2);
    }
    // Placed labels may keep the surface alive; its painter must not outlive
    // the image.
    ~MapImage() { surface->End(); }
    MapImage(const MapImage&) = delete;
    MapImage& operator=(const MapImage&) = delete;

    // The raster painter writes straight into the image, so it can be read
    // while the surface is open.
    QRgb Pixel(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }
    // Pixels that are not white.
    int Inked() const
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += Pixel(x, y) != 0xFFFFFF;
        return n;
    }
    QImage Snapshot() const { return image.copy(); }
};

// The point x km west and y km north of the centre, as a chain row.
inline ChainPoint AtKm(double cLat, double cLon, double x_km, double y_km)
{
    double lat = 0, lon = 0;
    GeoCalc::Instance().LocalToLatLon(cLat, cLon, y_km, -x_km, lat, lon);
    return {static_cast<float>(lon), static_cast<float>(lat)};
}

inline void SetMap(const char* section, const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QLatin1String(section), QLatin1String(key), value);
}

inline void ClearMapSettings()
{
    for (const char* s : {"Map", "Colors", "ScreenLineWt", "PrinterLineWt", "Folders", "Files"})
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QLatin1String(s));
}

// Settings cleared, message boxes scripted (errors answered with the default
// button and counted), the error trap reset.
class MapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMapSettings();
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([](int) {});
        modErrorTrap::SetSaveJobHook([] {});
        msg = std::make_shared<ScriptedMsgBoxService>();
        msgScope = std::make_unique<ScopedMsgBoxService>(msg);
    }
    void TearDown() override
    {
        msgScope.reset();
        ClearMapSettings();
    }
    std::shared_ptr<ScriptedMsgBoxService> msg;
    std::unique_ptr<ScopedMsgBoxService> msgScope;
};

}  // namespace maptest

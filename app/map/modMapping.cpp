/*
 * Gives the program its shared constants, the repaint request, colour arithmetic and degree texts.
 * The constants live in one function-local object that InitializeMapModule fills, and until then
 * Constants() answers zeros and empty arrays.
 */
#include "app/map/modMapping.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawHost.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/VbColor.h"

#include <algorithm>
#include <cmath>

namespace modMapping {
namespace {

MapConstants& Mutable()
{
    static MapConstants c;
    return c;
}

// hemispheres must hold two letters, the first for a hemisphere of 1. Minutes and seconds are
// padded to two digits, degrees are not.
QString Dms(double degrees, const char* hemispheres)
{
    int hemisphere = 1, d = 0, m = 0, s = 0;
    GeoCalc::DegreesToDMS(degrees, hemisphere, d, m, s);
    return QStringLiteral("%1%2 %3' %4\" %5")
        .arg(d)
        .arg(QChar(0x00B0))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(s, 2, 10, QLatin1Char('0'))
        .arg(QLatin1Char(hemisphere == 1 ? hemispheres[0] : hemispheres[1]));
}

}  // namespace

void InitializeMapModule()
{
    MapConstants& c = Mutable();
    c.gPi = 4.0 * std::atan(1.0);
    c.gHalfPi = c.gPi / 2.0;
    c.gDegToRad = c.gPi / 180.0;
    c.gTwoPi = 2.0 * c.gPi;
    c.gJpegStart = QByteArray("\xFF\xD8\xFF\xE0", 4);
    c.gJpegEnd = QByteArray("\xFF\xD9", 2);
}

const MapConstants& Constants() { return Mutable(); }

void UpdateDisplay(std::int32_t interval, bool gridToo)
{
    // The panel's hook is registered only while it is loaded.
    RequestMapRepaint(interval, gridToo);
}

std::int32_t InvertColor(std::int32_t color)
{
    return RGB(255 - VbRed(color), 255 - VbGreen(color), 255 - VbBlue(color));
}

std::int32_t ReduceColor(std::int32_t color, int percent)
{
    // The clamp means 100 still dims slightly: 255 becomes 252, and 0 acts as 1.
    percent = std::clamp(percent, 1, 99);
    const float factor = static_cast<float>(percent) / 100.0f;
    // Halves go to the even neighbour: at 50 percent, 255 gives 127.5 and so 128, while 5 gives
    // 2.5 and so 2.
    auto scale = [&](int c) { return static_cast<int>(std::nearbyint(static_cast<double>(c * factor))); };
    return RGB(scale(VbRed(color)), scale(VbGreen(color)), scale(VbBlue(color)));
}

QString fmtDegToLat(double latitude) { return Dms(latitude, "NS"); }
QString fmtDegToLon(double longitude) { return Dms(longitude, "EW"); }

}  // namespace modMapping

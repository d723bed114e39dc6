/*
 * Holds the arithmetic that leads from a view to tiles, resolution and cache names, without
 * keeping any state between calls. KmPerDevicePixel gives the figure that ResolutionLetter grades,
 * and PixelSize turns the letter into degrees for a grid from TilingFor.
 */
#include "app/underlays/UnderlayGeometry.h"

#include "platform/tools/GeoCalc.h"

#include <cmath>
#include <cstdlib>

namespace underlays {

ViewBox GetBounds(double width_km, double height_km, double cntrLat, double cntrLon)
{
    const GeoCalc& g = GeoCalc::Instance();
    const double kLat = g.KmPerDegreeLat(cntrLat);
    const double kLon = g.KmPerDegreeLon(cntrLat);
    ViewBox b;
    b.north = cntrLat + height_km / 2 / kLat;
    b.south = cntrLat - height_km / 2 / kLat;
    b.east = cntrLon + width_km / 2 / kLon;
    b.west = cntrLon - width_km / 2 / kLon;
    return b;
}

std::optional<TerrainTiling> TilingFor(int code)
{
    switch (code) {
    case 9:
    // A third of a degree at 1/3600 degree a pixel makes a tile of 1200 x 1200 pixels at letter A;
    // the two grids below give 1200 x 600 and 600 x 60.
    case 7: return TerrainTiling{1.0 / 3.0, 1.0 / 3.0, 7200, false, 1.0 / 3600.0};
    case 2:
    case 8: return TerrainTiling{1.0, 0.5, 2400, false, 1.0 / 1200.0};
    case 1:
    case 3: return TerrainTiling{5.0, 0.5, 240, true, 1.0 / 120.0};
    default: return std::nullopt;
    }
}

QChar ResolutionLetter(double d)
{
    // Coarsest first, each limit inclusive. A d of 0, which KmPerDevicePixel returns for an
    // unusable dotsPerInch, falls through to A, the finest.
    if (d >= 1.2)
        return QLatin1Char('E');
    if (d >= 0.6)
        return QLatin1Char('D');
    if (d >= 0.3)
        return QLatin1Char('C');
    if (d >= 0.2)
        return QLatin1Char('B');
    return QLatin1Char('A');
}

double PixelSize(const TerrainTiling& t, QChar letter)
{
    if (t.fixedLetter)
        return t.pixelA_deg;
    // Letters A..E multiply the finest pixel by 1, 2, 3, 6 and 12.
    static const int factor[5] = {1, 2, 3, 6, 12};
    const int i = letter.toLatin1() - 'A';
    return t.pixelA_deg * factor[(i >= 0 && i < 5) ? i : 0];
}

double KmPerDevicePixel(double scale, double dotsPerInch)
{
    if (!(dotsPerInch > 0))
        return 0;
    // At 1:1,000,000 and 96 dots to the inch a pixel is 15 twips, about 0.265 km, which is letter
    // B.
    return 1440.0 / dotsPerInch * scale / 56'700'000.0;
}

namespace {
// Stays within 0..1 for negative degrees too: -89.75 gives 0.25, counted from the west or south
// edge of the whole degree.
double Frac(double v) { return v - std::floor(v); }
}

QString GetBMPFileName(float lonF, float latF, int code)
{
    const double lon = lonF, lat = latF;
    double g = 0;
    QString q;
    switch (code) {
    case 9:
    case 7:
        // The margin g lifts a corner that float rounding left just below its third: longitude
        // -89.66667 and latitude 30.66667 give thirds 1 and 2, so W090N30_12_1Sec.
        g = 3.0 / 7200.0;
        q = QStringLiteral("_%1%2_1Sec")
                .arg(static_cast<int>(std::floor(Frac(lon + g) * 3)))
                .arg(static_cast<int>(std::floor(Frac(lat + g) * 3)));
        break;
    case 8:
    case 2:
        g = 3.0 / 600.0;
        q = Frac(lat) < 0.5 ? QStringLiteral("00") : QStringLiteral("30");
        break;
    case 3:
    case 1:
        g = 3.0 / 2400.0;
        q = Frac(lat) < 0.5 ? QStringLiteral("00") : QStringLiteral("30");
        break;
    default: return {};
    }
    int h = static_cast<int>(std::floor(lon + g));
    const int l = static_cast<int>(std::floor(lat + g));
    // The meridian at 180 degrees gets one name, W180, whichever sign the caller used.
    if (h == 180)
        h = -180;
    return QStringLiteral("%1%2%3%4%5")
        .arg(h < 0 ? QLatin1Char('W') : QLatin1Char('E'))
        .arg(std::abs(h), 3, 10, QLatin1Char('0'))
        .arg(l < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(l), 2, 10, QLatin1Char('0'))
        .arg(q);
}

QString GridTileName(double westLon, int latDegree, int minutes)
{
    const int w = static_cast<int>(std::lround(westLon));
    return QStringLiteral("%1%2%3%4%5A")
        .arg(w < 0 ? QLatin1Char('W') : QLatin1Char('E'))
        .arg(std::abs(w), 3, 10, QLatin1Char('0'))
        .arg(latDegree < 0 ? QLatin1Char('S') : QLatin1Char('N'))
        .arg(std::abs(latDegree), 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'));
}

int NearestMinute(double deg) { return static_cast<int>(std::nearbyint(deg * 60.0)); }

}  // namespace underlays

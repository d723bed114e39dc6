/*
 * Reads a market list ordered by distance from a centre, and keeps, measures and draws square
 * grids of one-minute spacing. InitArbitron parses one market per line and sorts after a complete
 * read. GridLines and GridRectangle derive a grid's geometry from its centre and point count, and
 * DrawGrids sends both to a canvas. ShowOnMap, HideFromMap and Shown share one optional holding
 * the grids currently on the map.
 */
#include "app/allocation/modLPFMGrid.h"

#include "platform/tools/GeoCalc.h"
#include "platform/tools/TextNumber.h"

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace modLPFMGrid {

double DmsToDegrees(const QString& text)
{
    // The hyphen is the separator, so the text cannot carry a sign and callers apply it
    // themselves. Parts after the third are ignored.
    const QStringList parts = text.trimmed().split(QLatin1Char('-'));
    if (parts.size() < 3)
        throw std::invalid_argument("coordinate needs degrees, minutes and seconds: " + text.toStdString());
    double v[3];
    for (int i = 0; i < 3; ++i) {
        const textnumber::Reading r = textnumber::Read(parts[i].toStdString());
        if (!r.ok())
            throw std::invalid_argument("coordinate part \"" + parts[i].toStdString() + "\" of \"" + text.toStdString() +
                                        "\" " + textnumber::Said(r.fault));
        v[i] = r.value;
    }
    // "40-30-36" gives 40 + 0.5 + 0.01 = 40.51 degrees.
    return v[0] + v[1] / 60.0 + v[2] / 3600.0;
}

namespace {

// A market number field as a 16-bit whole number, halves to even; an empty field is 0, a field
// that is not one number as a whole stops the reading.
std::int16_t MarketNumber(const QString& s)
{
    const textnumber::Reading r = textnumber::Read(s.toStdString());
    if (r.fault == textnumber::Fault::Empty)
        return 0;
    if (!r.ok())
        throw std::invalid_argument("market number \"" + s.toStdString() + "\" " + textnumber::Said(r.fault));
    // Clamping comes before the cast because a value outside 16 bits could not be converted
    // reliably: 40000 is stored as 32767.
    return static_cast<std::int16_t>(std::nearbyint(std::clamp(r.value, -32768.0, 32767.0)));
}

}  // namespace

MarketList InitArbitron(const QString& path, double centreLat, double centreLon)
{
    MarketList list;
    QFile file(path);
    // A file that cannot be opened yields the list as constructed, without a message being set
    // here.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return list;
    QTextStream in(&file);
    int n = 0;
    while (n < kMarketCount && !in.atEnd()) {
        const QString line = in.readLine();
        // A line is taken whole or not at all: a name kept from a line whose
        // place could not be read would list a market at 0 N 0 E.
        LPFMMarket_Type m;
        // at is the 0-based slot for this line, while n, already raised, serves as the 1-based
        // line number in the error text.
        const int at = n;
        ++n;
        const QStringList f = line.split(QLatin1Char('|'));
        try {
            // A blank line splits into a single field, so it stops the reading like any other
            // short line. Fields beyond the sixth are ignored.
            if (f.size() < 6)
                throw std::invalid_argument("fewer than six fields");
            m.MarketNumber = MarketNumber(f[0]);
            m.MarketNumber2 = MarketNumber(f[1]);
            m.Name = f[2];
            m.Lat = DmsToDegrees(f[3]);
            // "75-30-00" becomes -75.5.
            m.Lon = -DmsToDegrees(f[4]);  // written without sign, meaning west
            m.Field6 = f[5];
            m.Reserved = 0;
            double north = 0, west = 0;
            m.Distance = GeoCalc::Instance().LatLonToKm(m.Lat, m.Lon, centreLat, centreLon, north, west);
            // The entry is stored only after its distance is known, so an exception in any earlier
            // step leaves this slot untouched.
            list.markets[static_cast<std::size_t>(at)] = m;
        } catch (const std::exception& e) {
            list.error = QStringLiteral("Line %1 of %2: %3").arg(n).arg(path, QString::fromUtf8(e.what()));
            return list;  // entries read so far stay; the list is not sorted
        }
    }
    // The whole container is sorted, so slots a short file did not fill take part with their
    // initial Distance. Markets at equal distance keep their order in the file.
    std::stable_sort(list.markets.begin(), list.markets.end(),
                     [](const LPFMMarket_Type& a, const LPFMMarket_Type& b) { return a.Distance < b.Distance; });
    return list;
}

bool GridList::Add(double lat, double lon, bool twentyPoints)
{
    // Coordinates are compared exactly, and the size is not looked at: a 30-point grid on the
    // centre of an existing 20-point grid is refused as well.
    for (const auto& e : entries_)
        if (e.Lat == lat && e.Lon == lon)
            return false;
    entries_.push_back({lat, lon, static_cast<std::int16_t>(twentyPoints ? 20 : 30)});
    return true;
}

std::vector<GridLine> GridLines(const LPFMGridPoint_Type& p)
{
    const int n = p.PointsAcross;
    // For 20 points half is 1/6 degree, or 10 minutes each way. Steps of one minute from edge to
    // edge then need 21 lines in each direction, 42 in all; 30 points give 62.
    const double half = n / 120.0;  // n/2 minutes of arc
    const double step = 1.0 / 60.0;
    const double north = p.Lat + half, south = p.Lat - half;
    const double east = p.Lon + half, west = p.Lon - half;
    std::vector<GridLine> lines;
    lines.reserve(static_cast<std::size_t>(2 * (n + 1)));
    // The loop includes n so that the last pair lies on the south and west edges. Each pass adds
    // one east-west line and one north-south line.
    for (int i = 0; i <= n; ++i) {
        lines.push_back({north - i * step, east, north - i * step, west});
        lines.push_back({north, east - i * step, south, east - i * step});
    }
    return lines;
}

GridRect GridRectangle(const LPFMGridPoint_Type& p, double centreLat, double centreLon)
{
    const double half = p.PointsAcross / 120.0;
    // The northeast and southwest corners are enough to fix the rectangle. Their offsets from the
    // map centre are in km, the west components returned first and the north components after
    // them.
    double neNorth = 0, neWest = 0, swNorth = 0, swWest = 0;
    GeoCalc::Instance().LatLonToKm(centreLat, centreLon, p.Lat + half, p.Lon + half, neNorth, neWest);
    GeoCalc::Instance().LatLonToKm(centreLat, centreLon, p.Lat - half, p.Lon - half, swNorth, swWest);
    return {neWest, swWest, neNorth, swNorth};
}

void DrawGrids(const GridList& list, double centreLat, double centreLon, LPFMGridCanvas& canvas)
{
    const auto& e = list.entries();
    // Drawing begins at index 1, so the entry at index 0 gets neither lines nor an outline.
    for (std::size_t i = 1; i < e.size(); ++i) {
        for (const auto& l : GridLines(e[i]))
            canvas.DrawLineOnMap(l.lat1, l.lon1, l.lat2, l.lon2, 1, kGridColour);
        // The outline call takes km offsets from the centre, unlike the grid lines, which are
        // passed in degrees. It follows them so that it is drawn last for each grid.
        const GridRect r = GridRectangle(e[i], centreLat, centreLon);
        canvas.DrawDistFromRectangle(r.x1, r.x2, r.y1, r.y2, kOutlineKm, 2, kOutlineColour);
    }
}

namespace {
std::optional<GridsOnMap>& OnMap()
{
    // Created empty on first use and kept for the life of the program; the functions below reach
    // it through this accessor.
    static std::optional<GridsOnMap> shown;
    return shown;
}
}  // namespace

void ShowOnMap(const GridList& grids, double centreLat, double centreLon)
{
    // Replaces whatever was shown before, so one set of grids is on the map at a time.
    OnMap() = GridsOnMap{grids, centreLat, centreLon};
}

void HideFromMap() { OnMap().reset(); }

// The pointer leads into the shared optional, so it must not be used after HideFromMap, and a
// later ShowOnMap changes what it points to.
const GridsOnMap* Shown() { return OnMap() ? &*OnMap() : nullptr; }

}  // namespace modLPFMGrid

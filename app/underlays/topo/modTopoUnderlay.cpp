/*
 * Paints the stored topographic tiles of one map series under a map view and fetches maps that the
 * store lacks. DrawTopoUnderlay runs the chain: the series is chosen from setting or scale, the
 * view's box in degrees is worked out, the store is asked for its tiles, missing maps go to a
 * hook, and each tile is drawn from the image cache. FetchMaps is the separate path, which finds
 * map files in folders and has them converted to tiles. Every paint shares one State: the view
 * list, the views already handed on and the decoded images, of which ResetRequests clears the last
 * two.
 */
#include "app/underlays/topo/modTopoUnderlay.h"

#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "components/mapdata/underlay/TpqImport.h"
#include "components/mapdata/underlay/modTOPO.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace topounderlay {

namespace {

struct State {
    QSet<QString> requested;  // views whose missing maps were handed on
    modTOPO::TopoView view;
    QHash<QString, QImage> images;  // decoded tiles by image path
};

State& S()
{
    static State s;
    return s;
}

// Keeps the decoded tiles of a few views; a tile is a few kilobytes.
constexpr int kImageCacheLimit = 512;

// Slider scale k, counted from 1 to 20, divided by the zoom divisor and rounded to a whole number:
// an entry of 100000 with divisor 3 gives 33333. A divisor of zero or less counts as 1.
long Q(const TopoScale& s, int k)
{
    const int z = s.zoomDivisor > 0 ? s.zoomDivisor : 1;
    return static_cast<long>(std::nearbyint(static_cast<double>(s.table[static_cast<std::size_t>(k - 1)]) / z));
}

// Bounds are written with four decimals, so views that differ by less than that can share a key:
// 39.12341 and 39.12344 both become 39.1234.
QString ViewKey(const Series& series, const ViewBounds& v)
{
    return QStringLiteral("%1 %2 %3 %4 %5")
        .arg(series.code)
        .arg(v.north, 0, 'f', 4)
        .arg(v.east, 0, 'f', 4)
        .arg(v.south, 0, 'f', 4)
        .arg(v.west, 0, 'f', 4);
}

// The reference points into the cache, so use it before the next call, which may insert or clear.
// A file that fails to load is kept as a null image and is not read again until the cache is
// emptied.
const QImage& TileImage(const QString& path)
{
    State& s = S();
    auto it = s.images.find(path);
    if (it != s.images.end())
        return *it;
    // The whole cache is dropped at the limit, before the insert, so the entry returned below is
    // never the one cleared.
    if (s.images.size() >= kImageCacheLimit)
        s.images.clear();
    return *s.images.insert(path, QImage(path));
}

}  // namespace

QString& TopoSourceFolder()
{
    static QString folder;
    return folder;
}

Hooks& TopoHooks()
{
    static Hooks h;
    return h;
}

// Dropping the images as well lets a path that failed to decode be tried again. The view list
// keeps its state.
void ResetRequests()
{
    S().requested.clear();
    S().images.clear();
}

// Each paint sets its own bounds on this object, so between paints it holds those of the latest
// one.
modTOPO::TopoView& View()
{
    return S().view;
}

// A named setting decides alone; the scale matters only for "Zoom". The step is the map's side in
// degrees: 7.5 minutes / 60 = 0.125.
Series ChooseSeries(const QString& setting, const TopoScale& scale)
{
    if (setting == QLatin1String("7-1/2"))
        return {QStringLiteral("Q"), 0.125};
    if (setting == QLatin1String("100k"))
        return {QStringLiteral("K"), 1.0};
    if (setting == QLatin1String("500k"))
        return {QStringLiteral("F"), 5.0};
    if (setting == QLatin1String("2,000k"))
        return {QStringLiteral("_MAP2"), 0};
    if (setting != QLatin1String("Zoom"))
        return {QStringLiteral("_MAP1"), 0};
    // Rounded the same way as Q(), so that the comparison for equality with the first slider scale
    // can hold.
    const long s = static_cast<long>(std::nearbyint(scale.current));
    if (s == Q(scale, 1))
        return {QStringLiteral("Q"), 0.125};
    if (Q(scale, 2) <= s && s <= Q(scale, 6))
        return {QStringLiteral("K"), 1.0};
    if (Q(scale, 7) <= s && s <= Q(scale, 9))
        return {QStringLiteral("F"), 5.0};
    if (Q(scale, 10) <= s && s <= Q(scale, 13))
        return {QStringLiteral("_MAP2"), 0};
    if (Q(scale, 14) <= s && s <= Q(scale, 20))
        return {QStringLiteral("_MAP1"), 0};
    // The bands run between slider positions, so a scale between two bands matches none. With
    // first entries of 24000 and 50000, 30000 ends here with an empty code and step 0, which
    // requests no maps.
    return {};
}

// Half the extent goes to each side of the centre: at 111 km per degree, a height of 222 km
// reaches one degree north and one south. A bound whose km per degree is not positive stays at the
// centre.
ViewBounds ViewOf(double widthKm, double heightKm, double lat, double lon)
{
    const GeoCalc& g = GeoCalc::Instance();
    const double kmLat = g.KmPerDegreeLat(lat);
    const double kmLon = g.KmPerDegreeLon(lat);
    ViewBounds v{lat, lon, lat, lon};
    if (kmLat > 0) {
        v.north = lat + heightKm / 2 / kmLat;
        v.south = lat - heightKm / 2 / kmLat;
    }
    if (kmLon > 0) {
        v.east = lon + widthKm / 2 / kmLon;
        v.west = lon - widthKm / 2 / kmLon;
    }
    return v;
}

MapCount CountMaps(const ViewBounds& v, double step)
{
    MapCount c;
    if (!(step > 0) || !std::isfinite(v.east - v.west) || !std::isfinite(v.north - v.south))
        return c;
    // Maps until their edge reaches the bound: a bound exactly on a step
    // needs no further map.
    c.columns = 1;
    while (GeoCalc::IsEastOf(v.east, v.west + c.columns * step) && c.columns < 100000)
        ++c.columns;
    c.rows = 1;
    while (GeoCalc::IsNorthOf(v.north, v.south + c.rows * step) && c.rows < 100000)
        ++c.rows;
    return c;
}

std::vector<clsTOPOFile> MissingMaps(const Series& series, const ViewBounds& v, double lat, double lon,
                                     const std::vector<modTOPO::TopoTile>& listed)
{
    std::vector<clsTOPOFile> out;
    if (series.code.size() != 1 || !(series.step > 0))
        return out;
    const MapCount c = CountMaps(v, series.step);
    QSet<QString> seen;
    // Names are compared trimmed and in upper case, since neighbouring sample points can yield the
    // same quad; out keeps the order of finding.
    auto gather = [&](const QString& quad) {
        const QString name = quad.trimmed().toUpper();
        if (name.isEmpty() || seen.contains(name))
            return;
        seen.insert(name);
        clsTOPOFile f;
        f.SetV2Name(name);
        out.push_back(f);
    };
    // When one map is enough, any listed tile counts as that map being stored, and the name is
    // taken at the view's centre instead of its corner.
    if (c.total() == 1) {
        if (listed.empty())
            gather(modTOPO::GetFKQfilename(series.code, lat, lon));
        return out;
    }
    // The listed base names in one string, searched below by substring. The ending after each name
    // keeps neighbours from running together.
    QString haystack;
    for (const modTOPO::TopoTile& t : listed)
        haystack += QFileInfo(t.UnderlayName).completeBaseName() + QStringLiteral(".tpq)");
    for (int k = 0; k < c.rows; ++k) {
        double la = v.south + k * series.step;
        if (GeoCalc::IsNorthOf(la, v.north))
            la = v.north;
        for (int m = 0; m < c.columns; ++m) {
            double lo = v.west + m * series.step;
            if (GeoCalc::IsEastOf(lo, v.east))
                lo = v.east;
            const QString quad = modTOPO::GetFKQfilename(series.code, la, lo);
            if (!quad.isEmpty() && !haystack.contains(quad))
                gather(quad);
        }
    }
    return out;
}

PaintResult DrawTopoUnderlay(DrawSurface& target, double widthKm, double heightKm, double lat, double lon,
                             const TopoScale& scale)
{
    PaintResult r;
    const QString setting =
        Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapTopoUL"), "Zoom");
    r.series = ChooseSeries(setting, scale);
    const ViewBounds v = ViewOf(widthKm, heightKm, lat, lon);
    modTOPO::TopoView& view = View();
    view.SetView(v.north, v.south, v.east, v.west);
    std::vector<modTOPO::TopoTile> tiles = view.CurrentTOPOList(r.series.code);
    const bool search = SettingsStore::ToBool(
        SettingsStore::instance().GetSetting(QStringLiteral("Common"), QStringLiteral("Settings"),
                                             QStringLiteral("gSearchForTOPO"), true),
        true);
    // One-letter codes are the series with separate maps to look for; the reference series never
    // get here.
    if (search && r.series.code.size() == 1 && TopoHooks().requestMaps) {
        const QString key = ViewKey(r.series, v);
        if (!S().requested.contains(key)) {
            std::vector<clsTOPOFile> missing = MissingMaps(r.series, v, lat, lon, tiles);
            if (!missing.empty()) {
                // Recorded before the hook runs, so a repaint during the call does not ask again.
                // A view with nothing missing is not recorded and is checked anew at the next
                // paint.
                S().requested.insert(key);
                r.requested = true;
                TopoHooks().requestMaps({r.series.code, CountMaps(v, r.series.step).total(), std::move(missing)});
            }
        }
    }
    // The log line joins unpacking failures with images that do not decode, while r.unreadable
    // counts only the latter.
    QStringList unreadable = view.UnpackFailures();
    const GeoCalc& g = GeoCalc::Instance();
    for (const modTOPO::TopoTile& t : tiles) {
        if (!QFileInfo(t.BMPName).fileName().contains(r.series.code))
            continue;
        const QImage& img = TileImage(t.BMPName);
        if (img.isNull()) {
            ++r.unreadable;
            unreadable << t.BMPName;
            continue;
        }
        double nwNorth = 0, nwWest = 0, seNorth = 0, seWest = 0;
        g.LatLonToKm(lat, lon, t.NLat, t.WLon, nwNorth, nwWest);
        g.LatLonToKm(lat, lon, t.SLat, t.ELon, seNorth, seWest);
        // Each edge rounded to a whole pixel on its own: neighbours share
        // their edge, so they meet with neither a gap nor an overlap.
        const int x1 = static_cast<int>(std::lround(target.ToPixelX(nwWest)));
        const int y1 = static_cast<int>(std::lround(target.ToPixelY(nwNorth)));
        const int x2 = static_cast<int>(std::lround(target.ToPixelX(seWest)));
        const int y2 = static_cast<int>(std::lround(target.ToPixelY(seNorth)));
        // Minimum and absolute difference give a proper box whichever way the axes run. Built from
        // a size, edges 10 and 20 cover pixels 10 to 19, and the neighbour starts at 20.
        const QRect box(QPoint(std::min(x1, x2), std::min(y1, y2)), QSize(std::abs(x2 - x1), std::abs(y2 - y1)));
        // A tile whose edges round to the same pixel has no area; it is neither drawn nor counted.
        if (box.isEmpty())
            continue;
        target.Painter().drawImage(box, img);
        ++r.drawn;
    }
    if (!unreadable.isEmpty() && TopoHooks().log)
        TopoHooks().log(QStringLiteral("Topographic tiles that could not be read: %1").arg(unreadable.join(QStringLiteral(", "))));
    return r;
}

FetchReport FetchMaps(const std::vector<clsTOPOFile>& maps, const QStringList& folders)
{
    FetchReport report;
    // The folders are walked once and indexed, so each map costs only a lookup. Where a file name
    // occurs twice, the first one found is kept.
    QHash<QString, QString> onDisk;  // upper-case file name -> path
    for (const QString& folder : folders) {
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            continue;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            const QString upper = it.fileName().toUpper();
            if (upper.endsWith(QLatin1String(".TPQ")) && !onDisk.contains(upper))
                onDisk.insert(upper, p);
        }
    }
    for (const clsTOPOFile& m : maps) {
        // The V2 name is tried first and the V3 name only when that is not on disk.
        QString path = onDisk.value(m.V2Name().toUpper());
        if (path.isEmpty())
            path = onDisk.value(m.V3Name().toUpper());
        if (path.isEmpty()) {
            report.notFound.push_back(m);
            continue;
        }
        const modTPQ::TpqConversion c = modTPQ::TPQtoULY(path);
        report.tiles += c.tiles;
        // Tiles and errors are recorded independently: a file that yields some tiles and an error
        // counts as converted and is reported too.
        if (c.tiles > 0)
            ++report.converted;
        if (!c.error.isEmpty())
            report.errors << c.error;
    }
    return report;
}

}  // namespace topounderlay

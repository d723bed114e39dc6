// The raster underlays' hooks: what the scale keys' AutoScale reads of the
// view and how they throw away the tiles drawn with an old range.
#include "app/shell/Registrations.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/coverage/modCensus.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/windows/frmKeyScale.h"
#include "app/map/modMapState.h"
#include "app/map/modRepaint.h"
#include "app/map/modUnderlayKeys.h"
#include "app/terrain/modPropagation.h"
#include "app/underlays/AutoScale.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/UnderlayGeometry.h"
#include "platform/geodata/RasterGrid.h"

#include <QDir>
#include <QFile>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

underlays::ViewBox MapView()
{
    const auto& m = MapState();
    return underlays::GetBounds(m.MapWidth, m.MapHeight, m.Centre().Lat(), m.Centre().Lon());
}

std::optional<std::pair<double, double>> TerrainInView()
{
    const RasterGrid* globe = modPropagation::TerrainReaderFor(1);
    const auto thirty = [globe](double lat, double lon) -> std::optional<std::int64_t> {
        if (!globe || !globe->IsOpen())
            return std::nullopt;
        return modPropagation::ReaderValue(*globe, lon, lat);
    };
    const auto best = [](double lat, double lon) -> std::optional<std::int64_t> {
        std::int32_t code = 0;
        const float v = modPropagation::BestDataHeight(lon, lat, code);
        if (v <= -9999)
            return std::nullopt;
        return static_cast<std::int64_t>(std::lround(v));
    };
    const auto range = underlays::AutoScaleTerrain(MapView(), thirty, best);
    if (!range)
        return std::nullopt;
    return std::pair<double, double>(range->min, range->max);
}

std::optional<double> PopulationInView()
{
    const auto source = PopulationSource();
    const RasterGrid* grid = source ? source->SpreadGrid() : nullptr;
    if (!grid)
        return std::nullopt;
    double largest = 0;
    underlays::WalkLattice(MapView(), 200, [&](double lat, double lon) {
        if (const auto v = grid->ValueAt(lat, lon))
            largest = std::max(largest, *v);
    });
    return largest;
}

// Removes the tile bitmaps (and their printer copies) of the cache's
// sub-folders of one kind ("Ter", "Pop", "LUL").
void DropCache(const QString& kind)
{
    const QDir cache(Globals().gCacheFolder);
    if (Globals().gCacheFolder.isEmpty())
        return;
    const QString tag = QStringLiteral("qvX") + kind;
    for (const QString& sub : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (sub.mid(1, tag.size()) != tag)
            continue;
        const QDir folder(cache.filePath(sub));
        for (const QString& f : folder.entryList({QStringLiteral("*.bmp")}, QDir::Files))
            QFile::remove(folder.filePath(f));
    }
}

// One census key beside the map, replaced at every paint of the map picture.
QPointer<frmKeyScale>& CensusKey()
{
    static QPointer<frmKeyScale> key;
    return key;
}

void ShowCensusKey(std::int32_t low, std::int32_t high)
{
    QPointer<frmKeyScale>& key = CensusKey();
    try {
        if (key)
            key->close();
        key = new frmKeyScale(modUtilForm::MainWindow());
        key->setAttribute(Qt::WA_DeleteOnClose);
        key->setAttribute(Qt::WA_ShowWithoutActivating);
        key->Form_Load();
        key->Init(QStringLiteral("Census Blocks"), QStringLiteral("persons"), low, high, 0);
        key->show();
    } catch (...) {
        // A key that cannot be shown leaves the map as painted.
    }
}

std::vector<std::int32_t> CensusTotals(const std::vector<CensusBlock_Type>& blocks)
{
    std::vector<std::int32_t> out;
    const auto r = modCensus::GetP1Data(blocks);
    if (r.ready) {
        for (std::size_t i = 0; i < r.records.size(); ++i)
            out.push_back(i < r.known.size() && r.known[i] ? r.records[i].TotalPop : underlays::kUnknownCount);
        underlays::TellMissingCensusFiles(r.missingFiles);
    }
    return out;
}

std::vector<P4_Type> CensusP4(const std::vector<CensusBlock_Type>& blocks)
{
    auto r = modCensus::GetP4Data(blocks);
    if (!r.ready)
        return std::vector<P4_Type>{};
    // A block without data has no counts to sum: every cell unknown.
    for (std::size_t i = 0; i < r.records.size(); ++i)
        if (i >= r.known.size() || !r.known[i])
            r.records[i].Counts.fill(static_cast<std::int16_t>(underlays::kUnknownCount));
    underlays::TellMissingCensusFiles(r.missingFiles);
    return r.records;
}

}  // namespace

void RegisterUnderlays()
{
    // The terrain, population and land-use keys of the screen map's repaints.
    modRepaint::Hooks().underlayKey = [](std::int32_t underlay) {
        ShowUnderlayKey(underlay, modUtilForm::MainWindow());
    };
    // The census block layer reads the census in use through the census module.
    auto& c = underlays::CensusBlocks();
    c.hideKey = [] {
        if (CensusKey())
            CensusKey()->close();
    };
    c.showKey = ShowCensusKey;
    c.blocksInBox = [](double n, double s, double e, double w) {
        return modCensus::GetCBlocksFromBox(n, s, e, w);
    };
    c.totals = CensusTotals;
    c.p4 = CensusP4;

    auto& u = modUnderlayKeys::Underlay();
    u.terrainInView = TerrainInView;
    u.populationInView = PopulationInView;
    u.dropCache = DropCache;
}

// The terrain underlay over the shipped 3" tile N46W122: drawing one cold
// 1 x 0.5 degree tile at letter A (1200 x 600 pixels), and a full view
// painted from tiles already in the cache.
#include "app/underlays/TerrainUnderlay.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/NumericLocale.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// One reader serves all benchmarks. The static flag makes Open run on the first call only, before
// the reader is handed out.
TerrainReader2& Reader()
{
    static TerrainReader2 reader;
    static const bool opened = reader.Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", "/tmp");
    (void)opened;
    return reader;
}

void BM_ColdTile(benchmark::State& state)
{
    for (auto _ : state) {
        // Calls the renderer directly, past the tile cache, so each pass draws the tile anew. At
        // 1/1200 degree a pixel, 1 x 0.5 degree gives 1200 x 600.
        QImage tile = underlays::RenderTerrainTile(Reader(), 46.5, -122.0, 0.5, 1.0, 1.0 / 1200, 0, 4400);
        benchmark::DoNotOptimize(tile.bits());
    }
}
BENCHMARK(BM_ColdTile)->Unit(benchmark::kMillisecond);

void BM_CachedView(benchmark::State& state)
{
    QTemporaryDir cache;
    underlays::TerrainJob job;
    job.code = 2;
    job.reader = &Reader();
    job.folder = QDir(cache.path()).filePath(QStringLiteral("_qvXTer03"));
    job.minElev = 0;
    job.maxElev = 4400;
    QImage image(1000, 700, QImage::Format_RGB32);
    {
        // Paints the view once untimed to fill the cache folder. The timed passes use the same
        // size, centre and job, or they would need other tiles. The block ends this surface before
        // another opens on the same image.
        DrawSurface warm(image);
        warm.Scale(50, 35, -50, -35);
        underlays::PaintTerrain(warm, 100, 70, 46.8, -121.7, job);
    }
    for (auto _ : state) {
        DrawSurface P(image);
        // Puts the origin in the middle with y upwards: 100 x 70 units on 1000 x 700 pixels, 10
        // pixels a unit.
        P.Scale(50, 35, -50, -35);
        benchmark::DoNotOptimize(underlays::PaintTerrain(P, 100, 70, 46.8, -121.7, job).painted);
    }
}
BENCHMARK(BM_CachedView)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already chosen in the environment. This must come
    // before the application object is built.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // On Unix, building the Qt application sets the process locale from the environment, so the
    // numeric locale is put right only after it.
    FixNumericLocale();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

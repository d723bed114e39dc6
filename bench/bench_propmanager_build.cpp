// The propagation job build over a grid of the size a 75 km study at 15" bins gives (430 rows
// of 600 cells): picture, level grid, population file and key, packed into a .qvprop.
#include "components/propmanager/PropJob.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Writes a header followed by rows x cols 16-bit values and returns the file's path. The QFile
// closes as the function returns, so the data is on disk before the job build opens it.
QString MakeGrid(const QString& folder, int rows, int cols)
{
    propmgr::PathLossHead_Type h;
    const double bin = 15.0 / 3600.0;
    h.Site.ID = "BENCH";
    h.Site.FilePath = "C:\\q\\_bench.queued";
    h.Site.BinSize = bin;
    h.Site.Frequency = 98.1f;
    h.RowLat = h.North = 46.9;
    // The edges lie on the first and last bins, hence the minus one: 430 rows span 429 x 15" =
    // 1.7875 degrees, which puts South at 45.1125.
    h.South = h.North - (rows - 1) * bin;
    h.West = -121.9;
    h.East = h.West + (cols - 1) * bin;
    // The halves are integer divisions, the same ones used for the values below, so the site falls
    // on row 215, column 300.
    h.Site.Lat = h.North - rows / 2 * bin;
    h.Site.Lon = h.West + cols / 2 * bin;
    h.LastColumn = static_cast<std::int16_t>(cols - 1);
    const auto head = propmgr::WritePathLossHead(h);
    QByteArray b(reinterpret_cast<const char*>(head.data()), static_cast<qsizetype>(head.size()));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // The value is 8000 at the site and grows by 5 per row and column; the far corner
            // gives 8000 + 1075 + 1500 = 10575, well within 16 bits.
            const auto v = static_cast<std::uint16_t>(8000 + 5 * std::abs(r - rows / 2) + 5 * std::abs(c - cols / 2));
            // Low byte first: 8000 is 0x1F40 and is stored as 40 1F.
            b.append(static_cast<char>(v & 0xFF));
            b.append(static_cast<char>(v >> 8));
        }
    const QString path = QDir(folder).filePath(QStringLiteral("_bench.pathloss"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
    return path;
}

void BM_BuildPropJob(benchmark::State& state)
{
    QTemporaryDir dir;
    propmgr::PropJobInputs in = propmgr::DefaultInputs();
    in.pathLossFile = MakeGrid(dir.path(), 430, 600);
    in.erp_kw = 50;
    in.freq_mhz = 98.1;
    for (auto _ : state)
        propmgr::BuildPropJob(in, dir.filePath(QStringLiteral("job.qvprop")));
}
BENCHMARK(BM_BuildPropJob)->Unit(benchmark::kMillisecond);

}  // namespace

// The coverage line code over level grids of 430 x 600 cells (15" bins, about
// 180 x 210 km): one station's lines, the composite of ten stations, and the
// interference rating of a carrier against nine others. Grids are held in
// memory, so the figures are the tracing alone.
#include "app/coverage/modPropagation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace modPropagation;

constexpr int kRows = 430, kCols = 600;
constexpr double kBin = 15.0 / 3600.0;

// A station's received levels falling off with distance from its site.
class MemoryGrid final : public LevelGrid {
public:
    // The borders run through the centres of the edge cells, hence the minus one. For south 40 and
    // west -100 the north border is 40 + 429/240 = 41.7875 and the east one about -97.504.
    MemoryGrid(double south, double west) : b_{south + (kRows - 1) * kBin, south, west + (kCols - 1) * kBin, west}
    {
        cells_.resize(static_cast<std::size_t>(kRows) * kCols);
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const double dr = r - kRows / 2.0, dc = c - kCols / 2.0;
                // The station sits at row 215, column 300, and a cell counts as 0.45 km both ways.
                // The added 0.5 km keeps the logarithm finite at the site itself, where the level
                // is about -8. At the farthest corner, some 167 km away, it is about -109.
                const double km = std::hypot(dr, dc) * 0.45 + 0.5;
                cells_[static_cast<std::size_t>(r) * kCols + c] = static_cast<float>(-20 - 40 * std::log10(km));
            }
    }
    double BinDegrees() const override { return kBin; }
    Borders GetBorders() const override { return b_; }
    double LevelAt(double lat, double lon) const override
    {
        // Takes the nearest cell without interpolating: 0.01 degrees above the south border is 2.4
        // bins, so row 2. The indices stay signed until the range test, because a negative one
        // cast to size_t would become huge.
        const long r = std::lround((lat - b_.South) / kBin), c = std::lround((lon - b_.West) / kBin);
        if (r < 0 || r >= kRows || c < 0 || c >= kCols)
            return 327.67;
        return cells_[static_cast<std::size_t>(r) * kCols + static_cast<std::size_t>(c)];
    }

private:
    Borders b_;
    std::vector<float> cells_;
};

CovKeyArrays BenchKey()
{
    CovKeyArrays k;
    // Levels descend, and each pairs with the colour at the same position, so both lists must keep
    // the same length and order.
    k.gCovKeyLevels = {100, 80, 70, 60, 54, 48, 40};
    k.gCovKeyColors = {1, 2, 3, 4, 5, 6, 7};
    return k;
}

std::vector<MemoryGrid> Ten()
{
    std::vector<MemoryGrid> grids;
    // Grids step 0.3 degrees east and cycle through three latitudes. The last starts at -97.3,
    // beyond the first one's east border, so no point lies inside all ten.
    for (int i = 0; i < 10; ++i)
        grids.emplace_back(40.0 + 0.2 * (i % 3), -100.0 + 0.3 * i);
    return grids;
}

void BM_OneStationLines(benchmark::State& state)
{
    const MemoryGrid grid(40.0, -100.0);
    const CovKeyArrays key = BenchKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeCovLines(grid, key, 98.1));
}
BENCHMARK(BM_OneStationLines)->Unit(benchmark::kMillisecond);

void BM_CompositeOfTen(benchmark::State& state)
{
    const auto grids = Ten();
    std::vector<CompositeMember> members;
    // The members keep pointers into the vector, so it must neither grow nor go away while they
    // are in use.
    for (const auto& g : grids)
        members.push_back({&g, 98.1});
    const CovKeyArrays key = BenchKey();
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeCompositeCovLines(members, key));
}
BENCHMARK(BM_CompositeOfTen)->Unit(benchmark::kMillisecond);

void BM_InterferenceOfTen(benchmark::State& state)
{
    const auto grids = Ten();
    std::vector<IntStation> others;
    // Grid 0 is the carrier and is left out here. The others fall on 98.1 to 98.7: i = 4 and i = 8
    // share the carrier's 98.1, and the rest are 0.2, 0.4 or 0.6 above it.
    for (std::size_t i = 1; i < grids.size(); ++i)
        others.push_back({&grids[i], 98.1 + 0.2 * static_cast<double>(i % 4)});
    IntSettings s;
    s.minCarrier_dBu = 40;
    for (auto _ : state)
        benchmark::DoNotOptimize(MakeIntLines({&grids[0], 98.1}, others, s));
}
BENCHMARK(BM_InterferenceOfTen)->Unit(benchmark::kMillisecond);

}  // namespace

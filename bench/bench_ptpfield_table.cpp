// Speed of the field program's table: the diffraction loss at every point of a
// 1000-point (100 km) rolling profile, as one run of ptpfield computes it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "tools/ptpfield/Diffract.h"

namespace {

std::vector<float> RollingProfile()
{
    std::vector<float> z(1001, 0.0f);
    for (std::size_t m = 1; m < z.size(); ++m)
        z[m] = 200.0f + 60.0f * std::sin(static_cast<float>(m) * 0.031f) + 25.0f * std::sin(static_cast<float>(m) * 0.17f);
    return z;
}

void BM_ThousandPointTable(benchmark::State& state)
{
    const std::vector<float> z = RollingProfile();
    for (auto _ : state) {
        float sum = 0;
        for (int i = 3; i <= 1000; ++i)
            sum += ptpfield::diffract(z, i, 98.1f, 450.0f, 10.0f, 1.0f).loss_db;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ThousandPointTable)->Unit(benchmark::kMillisecond);

}  // namespace

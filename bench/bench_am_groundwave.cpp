// AM groundwave: field and distance over uniform ground, one contour over
// mixed ground, and a site's radial file from a large synthetic map.
#include "app/am/modAMContour.h"
#include "app/am/modAMSigma.h"
#include "components/am/groundwave/AM.h"

#include <benchmark/benchmark.h>

#include <QtEndian>

#include <cstring>
#include <random>

namespace {

void BM_FieldGW(benchmark::State& state)
{
    const double f = static_cast<double>(state.range(0)) / 1000.0;
    qvxAMGWave::AM am;
    double d = 5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(am.FieldGW(8, 15, f, d));
        d = d > 400 ? 5 : d * 1.37;
    }
}
BENCHMARK(BM_FieldGW)->Arg(550)->Arg(1000)->Arg(1600)->Unit(benchmark::kMicrosecond);

// A new ground every call, beyond the switch distance: the residue series
// finds its roots afresh for each ground, which the field on one ground
// (above) keeps from call to call and so never shows.
void BM_FieldGWNewGround(benchmark::State& state)
{
    const double f = static_cast<double>(state.range(0)) / 1000.0;
    qvxAMGWave::AM am;
    double sigma = 2;
    for (auto _ : state) {
        benchmark::DoNotOptimize(am.FieldGW(sigma, 15, f, 180));
        sigma = sigma > 30 ? 2 : sigma * 1.013;
    }
}
BENCHMARK(BM_FieldGWNewGround)->Arg(550)->Arg(1000)->Arg(1600)->Unit(benchmark::kMicrosecond);

// A radial over mixed ground moves between a few grounds: four grounds in
// turn, beyond the switch distance, each call on the next one. The roots of
// the last few grounds are kept, so only the first round finds them.
void BM_FieldGWFewGrounds(benchmark::State& state)
{
    const double f = static_cast<double>(state.range(0)) / 1000.0;
    qvxAMGWave::AM am;
    const double sigmas[] = {2, 8, 15, 30};
    std::size_t g = 0;
    double d = 150;
    for (auto _ : state) {
        benchmark::DoNotOptimize(am.FieldGW(sigmas[g], 15, f, d));
        g = (g + 1) % 4;
        d = d > 400 ? 150 : d * 1.01;
    }
}
BENCHMARK(BM_FieldGWFewGrounds)->Arg(550)->Arg(1000)->Arg(1600)->Unit(benchmark::kMicrosecond);

void BM_DistGW(benchmark::State& state)
{
    const double f = static_cast<double>(state.range(0)) / 1000.0;
    qvxAMGWave::AM am;
    double level = 0.5;
    for (auto _ : state) {
        benchmark::DoNotOptimize(am.DistGW(8, 15, f, level));
        level = level < 0.01 ? 0.5 : level * 0.7;
    }
}
BENCHMARK(BM_DistGW)->Arg(550)->Arg(1000)->Arg(1600)->Unit(benchmark::kMillisecond);

void BM_Contour72Radials(benchmark::State& state)
{
    modAMSigma::RadialFile file;
    for (auto& r : file)
        r = {{0, 8, 0}, {15, 8, 2}, {40, 2, 30}, {90, 30, 5}};
    AMContourInfo c;
    c.ID = QStringLiteral("BENCH");
    c.Freq = 1000;
    c.mVm = 0.5f;
    c.Pattern.fill(300);
    for (auto _ : state) {
        qvxAMGWave::AM am;  // a fresh root cache every contour
        modAMContour::CalcAMContour(am, c, file);
        benchmark::DoNotOptimize(c.Dist_to_Cont[0]);
    }
}
BENCHMARK(BM_Contour72Radials)->Unit(benchmark::kMillisecond);

void BM_RadialFileFromMap(benchmark::State& state)
{
    // 20,000 short segments scattered over 30 to 50 N, 110 to 80 W.
    QByteArray bytes(466, '\0');
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lat(30, 50), lon(-110, -80), step(-0.2f, 0.2f), sigma(1, 30);
    auto putF = [&](float v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        char raw[4];
        qToLittleEndian(u, raw);
        bytes.append(raw, 4);
    };
    for (int i = 0; i < 20000; ++i) {
        char raw[4];
        qToLittleEndian<std::int32_t>(i, raw);
        bytes.append(raw, 4);
        const float a = lat(rng), o = lon(rng);
        for (float v : {a, o, a + step(rng), o + step(rng), sigma(rng), sigma(rng)})
            putF(v);
    }
    auto map = std::make_shared<const qvxAMGWave::ConductivityMap>(
        qvxAMGWave::ConductivityMap::Parse(bytes, QStringLiteral("M3DATA.BIN"), qvxAMGWave::MapKind::M3));
    qvxAMGWave::AM am;
    // A random map may leave a start without a settled conductivity: such a
    // run is counted, so a figure made of failures shows as one.
    int failed = 0;
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(modAMSigma::BuildMapRadials(am, map, 40, -95));
        } catch (const std::exception&) {
            ++failed;
        }
    }
    state.counters["failed"] = failed;
}
BENCHMARK(BM_RadialFileFromMap)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

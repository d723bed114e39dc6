// Census population: the population inside a 60 km contour over the shipped
// Washington data (the index query, the containment test and the tile reads),
// the builder making the Washington data from its block groups, and a
// white/gray study of 20 stations over the same data.
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "app/coverage/modWhiteGray.h"
#include "platform/tools/SettingsStore.h"
#include "tools/censusdb/Builder.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#ifndef ORBALYX_BUILT_DATA_DIR
// Adjacent string literals join here, so ORBALYX_DATA_DIR must itself be a literal. A value set by
// the build wins over this fallback.
#define ORBALYX_BUILT_DATA_DIR ORBALYX_DATA_DIR "/../build/data"
#endif

namespace {

// Vertices are kilometre offsets from the zero point, one per degree: for a 60 km radius, i = 0
// gives (60, 0) and i = 90 gives (0, 60). The last vertex is at 359 degrees and does not repeat
// the first.
Polygon Circle(double lat, double lon, double radius_km)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    for (int i = 0; i < 360; ++i) {
        const double a = 2 * std::numbers::pi * i / 360;
        p.AddPoint(static_cast<float>(radius_km * std::cos(a)), static_cast<float>(radius_km * std::sin(a)));
    }
    return p;
}

void BM_PopulationOf60kmContour(benchmark::State& state)
{
    // Declared before the store whose file lies in it, so the folder is removed only after the
    // store has been destroyed.
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    // The paths go into the temporary store, under the same title and keys that the white/gray
    // benchmark below uses.
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    std::int64_t people = 0;
    for (auto _ : state) {
        Polygon c = Circle(47.6, -122.3, 60.0);  // a fresh polygon: nothing cached
        people = c.P1Total();
        benchmark::DoNotOptimize(people);
    }
    // Each iteration overwrites the count, so the counter shows the last result, not a sum over
    // iterations.
    state.counters["people"] = static_cast<double>(people);
    // Both globals are put back before returning, because the store is a local and its pointer
    // must not outlive this function.
    SetPopulationSource(nullptr);
    SetSettingsStoreForTesting(nullptr);
}
BENCHMARK(BM_PopulationOf60kmContour)->Unit(benchmark::kMillisecond);

void BM_CensusDbWashington(benchmark::State& state)
{
    // Washington's block groups, cut from the national file by state code.
    auto points = censusdb::ReadCentersOfPopulation(QStringLiteral(ORBALYX_DATA_DIR "/census/source/us-2020-block-groups.csv.gz"));
    // Reading and filtering stay outside the timed loop. A geoId starting with 53 is kept and one
    // starting with 06 is dropped, so the builder sees one state.
    std::erase_if(points, [](const censusdb::CensusPoint& p) { return !p.geoId.startsWith(QStringLiteral("53")); });
    for (auto _ : state) {
        // A new folder for each build means no iteration finds the files of the one before.
        // Creating and deleting it falls inside the measured time.
        QTemporaryDir dir;
        benchmark::DoNotOptimize(censusdb::BuildCensusData(points, dir.path(), "Data from the 2020 US Census Redistricting Files"));
    }
}
BENCHMARK(BM_CensusDbWashington)->Unit(benchmark::kMillisecond);

void BM_WhiteGray20Stations(benchmark::State& state)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    modWhiteGray::WGSettings settings;
    // The centre and the 60 km range have to agree with the box requested in the loop, which takes
    // its range as a separate literal.
    settings.centre = GeoPlace::Nad83(47.6, -122.3);
    settings.range_km = 60;
    // Twenty 30 km service areas on a ring of 40 km about Seattle.
    std::vector<modWhiteGray::WGStation> stations;
    for (int i = 0; i < 20; ++i) {
        // The stations stand 18 degrees apart. About 111.1 km make a degree of latitude and 75 km
        // a degree of longitude here, so i = 0 lies at 47.96, -122.3 and i = 5 at 47.6, -121.77.
        // Neighbours are some 12.5 km apart, so their 30 km areas overlap heavily.
        const double a = 2 * std::numbers::pi * i / 20;
        stations.push_back({QStringLiteral("K%1").arg(i), 1000 + i,
                            Circle(47.6 + 40 * std::cos(a) / 111.1, -122.3 + 40 * std::sin(a) / 75.0, 30.0)});
    }
    int highest = 0;
    std::size_t blocks = 0;
    for (auto _ : state) {
        // The box and the block query are inside the loop, so the time covers them as well as the
        // study itself.
        const modWhiteGray::WGBox box = modWhiteGray::AnalysisBox(settings.centre, 60);
        const auto inBox = modCensus::GetCBlocksFromBox(box.NLat, box.SLat, box.ELon, box.WLon);
        blocks = inBox.size();
        highest = modWhiteGray::RunStudy(dir.filePath(QStringLiteral("wg.mdb")), settings, inBox, stations);
        benchmark::DoNotOptimize(highest);
    }
    // This counts the blocks returned for the whole box, before any test against a station's
    // contour.
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["highest"] = highest;
    SetPopulationSource(nullptr);
    SetSettingsStoreForTesting(nullptr);
}
BENCHMARK(BM_WhiteGray20Stations)->Unit(benchmark::kMillisecond);

}  // namespace

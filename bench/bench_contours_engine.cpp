// The FM contour engine on real 3" terrain (the SRTM tile N46W122 of
// data/terrain): the "Proposed" request's four records (protected 60 dBu and
// three interfering contours of a class A site) with their 360-radial terrain,
// cold (no radial cache) and cached; and the "Affected" pairs of 50 stations
// of a job (key list, station records, 100 contours over terrain), on all
// cores and one by one, cached and cold. The "Affected" figures are wall time.
#include "app/allocation/modStationList.h"
#include "app/contours/ContourChoice.h"
#include "app/contours/ContourKeys.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourSets.h"
#include "app/contours/DistToContour.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobSchema.h"
#include "app/terrain/modPropagation.h"
#include "platform/db/Database.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

constexpr double kLat = 46.5, kLon = -121.5;   // Cowlitz valley, N46W122 tile

struct Setup {
    Setup()
    {
        SetMsgBoxService(std::make_shared<ScriptedMsgBoxService>());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        Globals().gProgramMode = ModeFM;
        Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
        reader = std::make_shared<TerrainReader2>();
        reader->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {});
        modPropagation::SetTerrainReader(2, reader);
        InitContour();
        for (const auto& [k, v] : {std::pair{"Con_Ask", "0"}, {"Con_TRes", "2"}, {"Con_Default", "2"}})
            SaveContourSetting(QString::fromLatin1(k), QString::fromLatin1(v));
        modStationList::View().JobChan = 250;
        modStationList::View().JobClass = QStringLiteral("A");
        modStationList::View().jobCentre = GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon));
        ContourEngine().questions.jobCentre = [] {
            JobCentreInput in;
            in.siteHat = 400;
            in.antAmsl = 500;
            in.result = QStringLiteral("Omni");
            in.erpKw = 6;
            return std::optional<JobCentreInput>(in);
        };
        // 50 stations around the site on the job channel and its neighbours,
        // all inside the tile and all short-spaced.
        Globals().gJobDBPath = dir.filePath(QStringLiteral("job.tdb"));
        db::Database d(Globals().gJobDBPath);
        for (const TableDef& t : FMJobTables())
            d.Exec(t.CreateSql());
        d.Exec(QStringLiteral("CREATE TABLE tempdisplay (application_id int, target_distance float, radius_207 float,"
                              " fac_callsign text, service text, adjacency text)"));
        for (int i = 0; i < 50; ++i) {
            const double lat = 46.1 + 0.016 * i, lon = -121.9 + 0.016 * ((i * 7) % 50);
            d.Execute(QStringLiteral("INSERT INTO fm_data (application_id, fm_dom_status, station_class, station_channel,"
                                     " lat, lon, rule_73_215_req_ind, da_ind, max_horiz_erp, horiz_erp, vert_erp,"
                                     " haat_horiz_rc_mtr, rcamsl_horiz_mtr, fac_callsign) VALUES"
                                     " (?1, 'LIC', 'A', ?2, ?3, ?4, 'Y', 'N', 6, 6, 6, 100, 600, 'WAAA')"),
                      100 + i, 249 + i % 3, static_cast<qint64>(std::llround(lat * 14400)),
                      static_cast<qint64>(std::llround(-lon * 14400)));
            d.Execute(QStringLiteral("INSERT INTO tempdisplay VALUES (?1, 10, 100, 'WAAA', 'FM', 'Co')"), 100 + i);
        }
    }
    void Cache(bool on)
    {
        Globals().gCacheFolder = on ? dir.filePath(QStringLiteral("cache")) : QString();
        if (on)
            QDir().mkpath(Globals().gCacheFolder);
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<TerrainReader2> reader;
};

Setup& Env()
{
    static Setup s;
    return s;
}

void Proposed(benchmark::State& state, bool cached)
{
    Env().Cache(cached);
    ContourEngine().gContourKind = 2;
    SetUpContourRequest();
    const JobCentreSite site{*ContourEngine().questions.jobCentre()};
    GCI_WhatContours(ContourRequest::ForJobCentre(site.answers));
    for (auto _ : state) {
        ContourRecords records;
        GCI_AddPIContour(site, records, EngineKindChoice());
        GCI_DistToContour(static_cast<int>(records.size()), true, records);
        if (records.size() != 4 || records[0].Visible != -1)
            state.SkipWithError("the proposed set was not computed");
        benchmark::DoNotOptimize(records);
    }
}

void BM_ProposedCold(benchmark::State& state) { Proposed(state, false); }
void BM_ProposedCached(benchmark::State& state) { Proposed(state, true); }
BENCHMARK(BM_ProposedCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProposedCached)->Unit(benchmark::kMillisecond);

// cached: the radial cache files are in place (every run after the first
// computation); cold: no cache folder, every site's terrain is read.
// concurrent: the sites on all cores, as the "Affected" request computes them
// (ProcessFMContours without a display); else one by one on this thread.
void Affected(benchmark::State& state, bool cached, bool concurrent)
{
    Env().Cache(cached);
    ContourEngine().gContourKind = 0;
    const float factor = SetUpContourRequest();
    for (auto _ : state) {
        ShortsList list;
        GetShortKeys(list, false, factor);
        ContourRecords records;
        GCI_AddPIContour(std::cref(list), records, EngineKindChoice());
        if (concurrent)
            ProcessFMContours(records, true);
        else
            GCI_DistToContour(static_cast<int>(records.size()), true, records);
        // Stations near the tile's west and south edges have no terrain on
        // some radials (no neighbouring tile is shipped): those are marked.
        const auto computed = std::count_if(records.begin(), records.end(),
                                            [](const FMContourInfo& r) { return r.Visible == -1; });
        state.counters["computed"] = static_cast<double>(computed);
        if (records.size() != 100 || computed == 0)
            state.SkipWithError("not 100 records, or none computed");
        benchmark::DoNotOptimize(records);
    }
}

void BM_Affected50Stations(benchmark::State& state) { Affected(state, true, true); }
void BM_Affected50StationsSerial(benchmark::State& state) { Affected(state, true, false); }
void BM_Affected50StationsCold(benchmark::State& state) { Affected(state, false, true); }
void BM_Affected50StationsColdSerial(benchmark::State& state) { Affected(state, false, false); }
BENCHMARK(BM_Affected50Stations)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Affected50StationsSerial)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Affected50StationsCold)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_Affected50StationsColdSerial)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();

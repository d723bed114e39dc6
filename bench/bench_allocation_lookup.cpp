// Full separation sweep: every proposed FM class against 25,000 stations
// (domestic FM of every class and relation, border stations, PR/VI and TV
// channel 6), both rule tables, as an AutoScan pass over one site does.
#include "app/allocation/SepRules.h"
#include "app/allocation/modMinSep.h"

#include <benchmark/benchmark.h>

#include <random>

using namespace minsep;

namespace {

SepTables MakeTables()
{
    SepTables t;
    SetSearchDistances(t);
    SetTVRules(t);
    SetUS207Rules(t);
    SetCanadaRules(t);
    SetMexicoRules(t);
    SetTV6Rules(t);
    SetLPTV6Rules(t);
    SetLPLPTV6Rules(t);
    SetPRVIRules(t);
    SetUS215Rules(t);
    // Set last, so every entry is marked available whatever the calls above left there.
    t.available.fill(true);
    return t;
}

// The fixed seed repeats the same stations on each run with the same standard library. Of the
// twenty kinds, 0 to 14 are domestic, 15 and 16 border and 17 to 19 television: about 18,750,
// 2,500 and 3,750 of 25,000. Only the latitude varies; the longitude stays at the record's
// default.
std::vector<FMStation_Type> MakeStations(std::size_t n)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cls(0, 19), rel(-1, 4), kind(0, 19), zone(0, 1);
    std::uniform_real_distribution<double> lat(25.0, 49.0);
    std::vector<FMStation_Type> v(n);
    for (auto& s : v) {
        const int k = kind(rng);
        s.site = GeoPlace::Nad83(lat(rng), s.site.Lon());
        s.station_class_num = static_cast<std::int16_t>(cls(rng));
        s.chan_adj = static_cast<std::int16_t>(rel(rng));
        // Kind 1 lies within the domestic FM group, so about one station in twenty is an FM
        // station in PR.
        s.comm_state = k == 1 ? "PR" : "TX";
        if (k < 15) {
            s.service = k < 13 ? "FM" : "ED";
        } else if (k < 17) {
            s.service = "FM";
            s.border_code = "A";
            s.intl_class_num = static_cast<std::int16_t>(cls(rng));
        } else {
            s.service = k == 17 ? "DT" : "LD";
            s.zone_index = static_cast<std::int16_t>(zone(rng));
            // Replaces the random relation drawn above.
            s.chan_adj = TV6;
        }
    }
    return v;
}

const std::vector<std::int16_t> kProposedClasses = {L2, L1, A3, A, B1, B, C3, C2, C1, C0, C, D, DM, DX, CStar};

// The argument, 0 or 1, becomes the rule215 flag. Tables and stations are built before the loop
// and are not timed. One iteration makes 15 x 25,000 = 375,000 lookups.
void BM_LookupSweep(benchmark::State& state)
{
    const SepTables tables = MakeTables();
    const auto stations = MakeStations(25000);
    // An empty sink keeps the cost of log output out of the timing.
    modMinSep::SetLogSink([](const std::string&) {});
    const bool rule215 = state.range(0) != 0;
    std::int64_t sum = 0;
    for (auto _ : state) {
        for (std::int16_t pc : kProposedClasses) {
            FMStation_Type proposed;
            proposed.station_class_num = pc;
            proposed.station_channel = 250;
            for (const auto& s : stations)
                sum += modMinSep::LookupMinSep(tables, proposed, s, rule215, false);
        }
        // Makes the sum count as used; otherwise the compiler could drop lookups whose result
        // nobody reads.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stations.size() * kProposedClasses.size()));
    state.counters["lookups_per_sweep"] = static_cast<double>(stations.size() * kProposedClasses.size());
}
BENCHMARK(BM_LookupSweep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The module entry, which reads the C* setting from the settings store at
// every call, as the job station list calls it.
void BM_LookupSweepWithSetting(benchmark::State& state)
{
    // The reset comes before the install, so the tables put in next are the ones the loop uses.
    modMinSep::ResetForTests();
    modMinSep::InstallTablesForTests(MakeTables());
    modMinSep::SetLogSink([](const std::string&) {});
    const auto stations = MakeStations(25000);
    std::int64_t sum = 0;
    for (auto _ : state) {
        FMStation_Type proposed;
        proposed.station_class_num = A;
        proposed.station_channel = 250;
        for (const auto& s : stations)
            sum += modMinSep::LookupMinSep(proposed, s, 0);
        benchmark::DoNotOptimize(sum);
    }
    // One iteration here is 25,000 lookups for a single class, so compare it with the full sweep
    // by items per second, not by time per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(stations.size()));
}
BENCHMARK(BM_LookupSweepWithSetting)->Unit(benchmark::kMillisecond);

}  // namespace

// Building the packed FM station database from a CDBS dump of 25,000 FM
// stations (fm_eng_data, application and facility files generated here, fixed
// seed, positions over the conterminous US): reading, writing the SQLite file,
// packing it and renaming it into place.
#include "platform/tools/DatumShift.h"
#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/DatabaseWriter.h"
#include "tools/stationdb/Inputs.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <random>

namespace {

constexpr int kStations = 25000;

// Builds one dump line in the layout's column order. A column without a value stays empty, so
// columns a, b, c with only a=1 and c=3 give "1||3|^|". A name that is not in the layout is
// dropped without notice, and the table itself must have a layout because the result is
// dereferenced unchecked.
std::string record(const std::string& table, const std::map<std::string, std::string>& values)
{
    const auto& cols = stationdb::FindCdbsLayout(table)->columns;
    std::string out;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if (i)
            out += '|';
        if (const auto it = values.find(cols[i]); it != values.end())
            out += it->second;
    }
    return out + "|^|\n";
}

// Generates the three input files once and keeps their folder alive. dir must stay declared before
// folder, whose initialiser uses it.
struct Dump {
    QTemporaryDir dir;
    std::string folder = dir.filePath("cdbs").toStdString();

    Dump()
    {
        QDir().mkpath(QString::fromStdString(folder));
        // The folder has to exist before the streams open. They are local to the constructor, so
        // they are flushed and closed before anyone reads the dump.
        std::ofstream eng(folder + "/fm_eng_data.dat"), app(folder + "/application.dat"), fac(folder + "/facility.dat");
        std::mt19937 rng(14);
        // Longitudes are drawn as positive degrees west; the "W" field carries the sign.
        std::uniform_real_distribution<double> lat(25.5, 48.5), lon(68.0, 124.0), erp(0.1, 100.0), haat(30, 600);
        // Seconds are drawn in tenths, so 599 becomes 59.9 and never reaches 60.
        std::uniform_int_distribution<int> chan(201, 300), sec(0, 599);
        const char* classes[] = {"A", "B1", "B", "C3", "C2", "C1", "C0", "C", "D"};
        for (int i = 1; i <= kStations; ++i) {
            const double la = lat(rng), lo = lon(rng);
            // These two keys tie the three files together: station 1 has application 1000001 and
            // facility 1 in each file that carries the field.
            const std::string id = std::to_string(1000000 + i), fid = std::to_string(i);
            // Degrees and minutes come from the drawn position, 40.7625 giving 40 and 2445 % 60 =
            // 45, while the seconds are drawn separately. The random draws happen in the order of
            // the list, so moving a field changes the generated data.
            eng << record("fm_eng_data",
                          {{"application_id", id}, {"facility_id", fid}, {"asd_service", "FM"},
                           {"eng_record_type", "C"}, {"fm_dom_status", "LIC"},
                           {"station_class", classes[i % 9]}, {"station_channel", std::to_string(chan(rng))},
                           {"horiz_erp", std::to_string(erp(rng))}, {"vert_erp", std::to_string(erp(rng))},
                           {"haat_horiz_rc_mtr", std::to_string(haat(rng))}, {"rcamsl_horiz_mtr", "500"},
                           {"lat_deg", std::to_string(static_cast<int>(la))}, {"lat_dir", "N"},
                           {"lat_min", std::to_string(static_cast<int>(la * 60) % 60)},
                           {"lat_sec", std::to_string(sec(rng) / 10.0)},
                           {"lon_deg", std::to_string(static_cast<int>(lo))}, {"lon_dir", "W"},
                           {"lon_min", std::to_string(static_cast<int>(lo * 60) % 60)},
                           {"lon_sec", std::to_string(sec(rng) / 10.0)}});
            app << record("application", {{"application_id", id}, {"facility_id", fid}, {"app_service", "FM"},
                                           {"fac_callsign", "K" + std::to_string(i)}, {"comm_city", "SOMEWHERE"},
                                           {"comm_state", "KS"}, {"file_prefix", "BLH"}, {"app_arn", "20200101AAA"}});
            fac << record("facility", {{"facility_id", fid}, {"fac_callsign", "K" + std::to_string(i)},
                                       {"fac_country", "US"}, {"fac_service", "FM"}});
        }
    }
};

// Times the whole path from text files to finished database, with the dump and the datum grids set
// up before the loop.
void BM_BuildFMDatabaseFromCdbs(benchmark::State& state)
{
    // Static, because the library may call this function more than once and the dump need only be
    // generated once.
    static Dump dump;
    DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    QTemporaryDir out;
    for (auto _ : state) {
        // A new set for each pass, so that stations of the previous pass are not counted again.
        stationdb::StationSet set;
        stationdb::ReadCdbsDump(dump.folder, set);
        stationdb::WriteOptions o;
        o.folder = out.path().toStdString();
        // Folder and date name are the same in every pass, so later passes meet the files of the
        // first.
        o.dateName = QStringLiteral("2024_Jan_02");
        const auto result = stationdb::WriteDatabases(set, o);
        benchmark::DoNotOptimize(result.files.size());
        // A dropped or doubled station makes the run an error instead of a misleadingly good time.
        if (set.fm.size() != kStations)
            state.SkipWithError("stations lost");
    }
    state.SetItemsProcessed(state.iterations() * kStations);
}
BENCHMARK(BM_BuildFMDatabaseFromCdbs)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

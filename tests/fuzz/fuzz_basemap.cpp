// Base-map files: the public sources the national base map is built from
// (TopoJSON outlines, the CSV place list), the national chain sources a new
// job is cut from, and the job's own outline, line and place files.
#include "FuzzTarget.h"

#include "app/map/files/JobMapFiles.h"
#include "tests/tools/basemap/SampleTopology.h"
#include "tools/basemap/BaseMapBuilder.h"

namespace {

// Follows outline data along its whole way: ReadTopoJson, ChainFile, MakeJobMap, then
// ReadChainFile. The targets enter that way at different steps, so damaged bytes also reach the
// later steps directly. Each seed function for outlines builds on the step before, which keeps the
// seeds in the form the program itself writes. Place data runs beside it, as a CSV list and as job
// records.
constexpr double kLat = 40.5, kLon = -99.0;   // inside the sample outlines

using basemaptest::kTopo;

std::vector<QByteArray> TopoSeeds()
{
    QByteArray plain = kTopo;
    // With the transform, a stored position (2, 1) means longitude -100 + 2 * 0.5 = -99 and
    // latitude 40 + 1 * 0.5 = 40.5. Without it, TopoJSON takes the numbers as they stand. The text
    // must match kTopo exactly, since replace leaves the array unchanged when it finds nothing.
    plain.replace(R"("transform":{"scale":[0.5,0.5],"translate":[-100,40]},)", "");
    return {kTopo, plain};
}

QByteArray NationalChains()
{
    return BaseMap::ChainFile(BaseMap::ReadTopoJson(kTopo, QStringLiteral("counties")));
}

// The job files cut from the sample national sources.
QByteArray JobOutlines()
{
    const QString source = fuzz::ScratchFile(QStringLiteral("seed-comapH.dat"), NationalChains());
    const QString target = fuzz::ScratchFile(QStringLiteral("seed.mco"), {});
    // Longitude goes before latitude here, as it does in Contains.
    JobMapFiles::MakeJobMap(source, target, kLon, kLat, 500.0f);
    return fuzz::FileBytes(target);
}

QByteArray JobPlaces()
{
    QByteArray out;
    for (const char* name : {"Hastings", "Juniata"}) {
        JobMapFiles::AppendInt32(out, 0);
        JobMapFiles::AppendInt32(out, 31001);
        JobMapFiles::AppendInt32(out, 7);
        // A record is 12 bytes of integers, 52 + 2 + 22 of text and 32 of floats, 120 in all.
        // leftJustified pads but does not cut, so a name over 52 bytes would shift every field
        // behind it.
        out += QByteArray(name).leftJustified(52, ' ') + "NE" + QByteArray("Adams").leftJustified(22, ' ');
        for (const float v : {-98.4f, 40.6f, -98.3f, 40.6f, -999.0f, -999.0f, -98.35f, 40.55f}) {
            JobMapFiles::AppendFloat(out, v);
        }
    }
    JobMapFiles::AppendInt32(out, 0);
    JobMapFiles::AppendInt32(out, 0);
    return out;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"topojson",
                     [](const QByteArray& b) {
                         // Both object names are tried on each input, whichever of them it holds.
                         for (const char* object : {"counties", "states"}) {
                             const auto outlines = BaseMap::ReadTopoJson(b, QLatin1String(object));
                             (void)BaseMap::ChainFile(outlines);
                             for (const auto& o : outlines)
                                 (void)BaseMap::Contains(o, kLon, kLat);
                         }
                     },
                     TopoSeeds, 3000});

ORBALYX_FUZZ_TARGET({"places",
                     [](const QByteArray& b) { (void)BaseMap::ReadPlaces(b); },
                     [] {
                         // The quoted name holds a comma, so splitting that row at every comma
                         // would give nine fields for the header's eight.
                         return std::vector<QByteArray>{
                             "geonames_id,name,country,admin1,feature_code,population,lat,lon\n"
                             "5074472,Omaha,US,NE,PPLA2,486051,41.25626,-95.94043\n"
                             "4140963,\"Washington, D.C.\",US,DC,PPLC,689545,38.89511,-77.03637\n"};
                     },
                     6000});

ORBALYX_FUZZ_TARGET({"nationalchains",
                     [](const QByteArray& b) {
                         // The target starts empty for each input, so the read below cannot meet
                         // the cut of an earlier one.
                         const QString target = fuzz::ScratchFile(QStringLiteral("cut.mco"), {});
                         JobMapFiles::MakeJobMap(fuzz::ScratchFile(QStringLiteral("comapH.dat"), b), target, kLon,
                                                 kLat, 500.0f);
                         (void)JobMapFiles::ReadChainFile(target, true);
                     },
                     [] { return std::vector<QByteArray>{NationalChains()}; }, 6000});

// One input goes to all three reads, so outline seeds also reach the place reader and place seeds
// the chain reader.
ORBALYX_FUZZ_TARGET({"jobmapfiles",
                     [](const QByteArray& b) {
                         (void)JobMapFiles::ReadChainFile(fuzz::ScratchFile(QStringLiteral("in.mco"), b), true);
                         (void)JobMapFiles::ReadChainFile(fuzz::ScratchFile(QStringLiteral("in.mr1"), b), false);
                         (void)JobMapFiles::ReadPlaceFile(fuzz::ScratchFile(QStringLiteral("in.mpl"), b));
                     },
                     [] { return std::vector<QByteArray>{JobOutlines(), JobPlaces()}; }, 6000});

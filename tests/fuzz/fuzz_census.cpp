// Census data from outside: the Centers of Population files censusdb reads
// (plain or gzip-compressed), and the data tiles the census component reads (a packed tile is expanded
// first; the unpacked bytes are what the reader walks).
#include "FuzzTarget.h"

#include "components/mapdata/census/CensusFiles.h"
#include "components/mapdata/census/Control.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/tools/FileExpander.h"
#include "tests/testmain/Gzip.h"
#include "tools/censusdb/Inputs.h"

#include <QDir>
#include <QFile>


namespace {

QByteArray SampleTile()
{
    QByteArray b = census::MakeHeader(QStringLiteral("W124N46"), census::Table::P4_2010, census::kTitle2020, 3);
    for (int i = 0; i < 3 * 73; ++i) {
        b.append(static_cast<char>(i & 0xFF));
        b.append(static_cast<char>(0));
    }
    return b;
}

// Reads blocks of every kind of position and record number from the tile.
void ReadTile(const QByteArray& bytes)
{
    census::ReadTitle(bytes);
    const QString work = fuzz::FreshScratchFolder(QStringLiteral("census_work"));
    const QString packed = fuzz::FreshScratchFolder(QStringLiteral("census_p4"));
    // An unpacked tile in the work folder is read as it is; one packed copy
    // lets the probe find the set ready.
    QFile f(QDir(work).filePath(QStringLiteral("W124N46_P4.C10")));
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(bytes);
    f.close();
    QFile::copy(QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("census_seed.Z10")),
                QDir(packed).filePath(QStringLiteral("W000N00_P4.Z10")));
    census::Control::ResetForTesting();
    census::Control c;
    c.P4DataFile2010(packed);
    c.TempDataLocation(work);
    const std::vector<CensusBlock_Type> blocks = {
        {47.0, -123.5, 1}, {47.0, -123.5, 3}, {47.0, -123.5, 0}, {47.0, -123.5, -7}, {47.0, -123.5, 2147483647}};
    c.Get2010P4(blocks);
    census::Control::ResetForTesting();
}

std::vector<QByteArray> TileSeeds()
{
    // The packed seed the probe needs, made once by the program's own packer.
    const QByteArray tile = SampleTile();
    const QString plain = fuzz::ScratchFile(QStringLiteral("census_seed.C10"), tile);
    FileExpander::Pack(plain, QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("census_seed.Z10")));
    return {tile};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"census_tile", ReadTile, TileSeeds, 300});

ORBALYX_FUZZ_TARGET({"census_points",
                     [](const QByteArray& bytes) {
                         try {
                             censusdb::ParseCentersOfPopulation(bytes, QStringLiteral("fuzz.csv"));
                         } catch (const censusdb::InputError&) {
                         }
                     },
                     [] {
                         return std::vector<QByteArray>{
                             "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n"
                             "44,001,030100,1,1555,41.754328,-71.334982\n"
                             "44,001,030100,2,867,41.742656,-71.336689\n",
                             "STATEFP,COUNTYFP,TRACTCE,POPULATION,LATITUDE,LONGITUDE\r\n"
                             "01,001,020100,1775,+32.46,-086.48\r\n"};
                     },
                     1000});

// A spread population grid tile, decoded and then read through the grid as
// the map and the population counts read it.
ORBALYX_FUZZ_TARGET({"population_grid_tile",
                     [](const QByteArray& bytes) {
                         census::DecodePopulationTile(bytes, 120);
                         const QString folder = fuzz::FreshScratchFolder(QStringLiteral("popgrid"));
                         QFile f(QDir(folder).filePath(QStringLiteral("N47W123.pgd")));
                         if (!f.open(QIODevice::WriteOnly))
                             return;
                         f.write(bytes);
                         f.close();
                         census::PopulationGrid grid;
                         if (!grid.Open(folder.toStdString(), fuzz::ScratchFolder().toStdString()))
                             return;
                         grid.ValueAt(47.5, -122.5);
                         grid.ReadBlock({47.2, -122.9, 47.9, -122.1});
                     },
                     [] {
                         return std::vector<QByteArray>{
                             census::EncodePopulationTile({120, 47, -123, {{0, 3}, {7000, 1200}, {14399, 9}}}),
                             census::EncodePopulationTile({120, 47, -123, {}})};
                     },
                     500});

// A state's redistricting files (geographic header file, segments 1 and 2),
// one after another in the input, separated by "@@".
ORBALYX_FUZZ_TARGET({"census_pl",
                     [](const QByteArray& bytes) {
                         const QList<QByteArray> parts = bytes.split('@');
                         censusdb::RedistrictingFiles f{QStringLiteral("geo.pl"), parts.value(0),
                                                        QStringLiteral("seg1.pl"), parts.value(2),
                                                        QStringLiteral("seg2.pl"), parts.value(4)};
                         try {
                             censusdb::ParseRedistricting(f);
                         } catch (const censusdb::InputError&) {
                         }
                     },
                     [] {
                         auto row = [](int count, std::initializer_list<std::pair<int, QByteArray>> set) {
                             QList<QByteArray> f(count, "0");
                             for (const auto& [i, v] : set)
                                 f[i - 1] = v;
                             return f.join('|') + "\n";
                         };
                         QByteArray geo, s1, s2;
                         const std::pair<const char*, const char*> rows[] = {{"040", "0000001"}, {"750", "0000002"},
                                                                             {"750", "0000003"}};
                         for (const auto& [level, recNo] : rows) {
                             geo += row(98, {{1, "PLST"}, {2, "RI"}, {3, level}, {8, recNo}, {9, "7500000US440070001001000"},
                                             {94, "+41.8240000"}, {95, "-071.4128000"}});
                             s1 += row(149, {{1, "PLST"}, {2, "RI"}, {5, recNo}, {6, "12"}, {77, "12"}, {80, "5"}});
                             s2 += row(152, {{1, "PLST"}, {2, "RI"}, {5, recNo}, {77, "9"}, {150, "4"}});
                         }
                         return std::vector<QByteArray>{geo + "@@" + s1 + "@@" + s2};
                     },
                     300});

// A gzip-compressed Centers of Population file (the national block-group
// file is shipped so): expanded, then parsed.
ORBALYX_FUZZ_TARGET({"census_gzip",
                     [](const QByteArray& bytes) {
                         try {
                             censusdb::ReadCentersOfPopulation(fuzz::ScratchFile(QStringLiteral("in.csv.gz"), bytes));
                         } catch (const censusdb::InputError&) {
                         }
                     },
                     [] {
                         const QByteArray text = "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n"
                                                 "31,109,000100,1,1203,40.8136,-96.7026\n"
                                                 "06,073,018700,1,37892,33.311571,-117.412893\n";
                         using testutil::GzipMember;
                         return std::vector<QByteArray>{GzipMember(text),
                                                        GzipMember(text.left(80)) + GzipMember(text.mid(80))};
                     },
                     1000});

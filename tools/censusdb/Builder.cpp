#include "tools/censusdb/Builder.h"

#include "components/mapdata/census/CensusFiles.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>

namespace censusdb {

namespace {

// A file of the private work folder. No file there needs its own temporary
// name and flush to disk: the folder's whole contents are moved into place
// only once every file is written (thousands of flushes made the national
// build several times slower).
void WriteWorkFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush())
        throw std::runtime_error(path.toStdString() + ": cannot be written");
}

// The packed form of a data tile (FileExpander's: the zlib stream, level 9).
QByteArray Packed(const QByteArray& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                  static_cast<uLong>(plain.size()), 9) != Z_OK)
        throw std::runtime_error("a census tile cannot be packed");
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

// Moves `from` (in the same folder tree) over `to`, a file or a folder; a
// folder being replaced is kept aside until the new one is in place.
void ReplaceWith(const QString& from, const QString& to)
{
    namespace fs = std::filesystem;
    const fs::path src = from.toStdString(), dst = to.toStdString();
    if (fs::is_directory(dst)) {
        const fs::path aside = dst.string() + ".old";
        fs::remove_all(aside);
        fs::rename(dst, aside);
        fs::rename(src, dst);
        fs::remove_all(aside);
    } else {
        fs::rename(src, dst);  // replaces a file in one step
    }
}

}  // namespace

BuildSummary BuildCensusData(const std::vector<CensusPoint>& points, const QString& outFolder, const std::string& title)
{
    using census::Table;
    if (!QDir().mkpath(outFolder))
        throw std::runtime_error(outFolder.toStdString() + ": the folder cannot be made");
    QTemporaryDir work(QDir(outFolder).filePath(QStringLiteral(".censusdb-XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error(outFolder.toStdString() + ": no temporary folder can be made there");

    // Record numbers run from 1 within each tile, in input order. A record
    // holds a 16-bit count, so a point with more people (a block group of a
    // large base or campus) becomes several records at its position that
    // share its count out; the counts inside any outline stay the same.
    struct Record {
        std::size_t point;
        std::int32_t count;
        bool first;  // the point's race counts go with its first record
    };
    std::map<QString, std::vector<Record>> tiles;
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::vector<Record>& tile = tiles[census::GetTileName(points[i].lat_deg, points[i].lon_deg)];
        std::int32_t left = points[i].population;
        bool first = true;
        do {
            const std::int32_t part = std::min(left, kMaxRecordCount);
            tile.push_back({i, part, first});
            left -= part;
            first = false;
        } while (left > 0);
    }

    BuildSummary summary;
    const QString indexPath = work.filePath(QStringLiteral("c2010geo.mdb"));
    {
        db::Database d(indexPath, db::OpenMode::ReadWriteCreate);
        d.Exec(QStringLiteral("CREATE TABLE Geo (Lat REAL NOT NULL, Lon REAL NOT NULL, RecNo INTEGER NOT NULL, GeoId TEXT)"));
        db::Transaction tx(d);
        db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO Geo (Lat, Lon, RecNo, GeoId) VALUES (?1, ?2, ?3, ?4)"));
        for (const auto& [tile, members] : tiles) {
            for (std::size_t k = 0; k < members.size(); ++k) {
                const CensusPoint& p = points[members[k].point];
                ins.Reset();
                ins.BindAll(p.lat_deg, p.lon_deg, static_cast<int>(k + 1), p.geoId);
                ins.Execute();
                summary.points += members[k].first ? 1 : 0;
                summary.population += members[k].count;
            }
        }
        tx.Commit();
        d.Exec(QStringLiteral("CREATE INDEX GeoLatLon ON Geo (Lat, Lon); CREATE INDEX GeoLon ON Geo (Lon)"));
    }

    // One packed tile per 2 x 2 degrees for a table; `record` appends the
    // bytes of one record.
    auto writeTable = [&](Table table, const QString& folderName, auto&& record) {
        const QString folder = work.filePath(folderName);
        QDir().mkpath(folder);
        for (const auto& [tile, members] : tiles) {
            const auto numRecs = static_cast<std::int16_t>(std::min<std::size_t>(members.size(), 32767));
            QByteArray bytes = census::MakeHeader(tile, table, title, numRecs);
            for (const Record& r : members)
                record(bytes, r);
            WriteWorkFile(QDir(folder).filePath(tile + QString::fromLatin1(census::Layout(table).packedSuffix)),
                          Packed(bytes));
        }
        return folder;
    };
    auto put16 = [](QByteArray& bytes, std::int32_t v16) {
        const auto v = static_cast<std::uint16_t>(static_cast<std::int16_t>(v16));
        bytes.append(static_cast<char>(v & 0xFF));
        bytes.append(static_cast<char>((v >> 8) & 0xFF));
    };
    // Points without the race tables (Centers of Population) get zero records
    // there, so the record numbers of a tile agree in every table.
    auto raceRecord = [&](const std::vector<std::int16_t> CensusPoint::*cells) {
        return [&, cells](QByteArray& bytes, const Record& r) {
            const std::vector<std::int16_t>& c = points[r.point].*cells;
            for (int k = 0; k < kRaceCells; ++k)
                put16(bytes, r.first && k < static_cast<int>(c.size()) ? c[static_cast<std::size_t>(k)] : 0);
        };
    };
    const bool race = std::any_of(points.begin(), points.end(), [](const CensusPoint& p) { return !p.p2.empty(); });

    // Everything is written before anything is replaced.
    std::vector<std::pair<QString, QString>> built;  // work folder, its name in <out>
    built.emplace_back(writeTable(Table::P1_2010, QStringLiteral("P1_2010"),
                                  [&](QByteArray& bytes, const Record& r) { put16(bytes, r.count); }),
                       QStringLiteral("P1_2010"));
    if (race) {
        built.emplace_back(writeTable(Table::P2_2010, QStringLiteral("P2_2010"), raceRecord(&CensusPoint::p2)),
                           QStringLiteral("P2_2010"));
        built.emplace_back(writeTable(Table::P4_2010, QStringLiteral("P4_2010"), raceRecord(&CensusPoint::p4)),
                           QStringLiteral("P4_2010"));
    }
    summary.tiles = static_cast<int>(tiles.size());
    const QDir out(outFolder);
    for (const auto& [folder, name] : built)
        ReplaceWith(folder, out.filePath(name));
    if (!race) {
        // Race tiles of an earlier build would no longer match the index.
        std::filesystem::remove_all(out.filePath(QStringLiteral("P2_2010")).toStdString());
        std::filesystem::remove_all(out.filePath(QStringLiteral("P4_2010")).toStdString());
    }
    ReplaceWith(indexPath, out.filePath(QStringLiteral("c2010geo.mdb")));
    return summary;
}

int RunCensusDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    static const char* const kUsage =
        "usage: censusdb [--grids GRIDFOLDER] OUTFOLDER {CENTERS_OF_POPULATION.csv[.gz] | --pl GEOFILE SEG1FILE "
        "SEG2FILE}...\n"
        "       censusdb --help\n";
    static const char* const kAbout =
        "Builds the census index (c2010geo.mdb) and the packed population tiles (P1_2010/)\n"
        "from the Census Bureau's 2020 Centers of Population files (block groups or tracts,\n"
        "plain or gzip-compressed)\n"
        "and a state's 2020 P.L. 94-171 redistricting files (--pl: the geographic header file\n"
        "<st>geo2020.pl, then segments <st>000012020.pl and <st>000022020.pl; blocks with their\n"
        "P2 and P4 tables, P2_2010/ and P4_2010/); with --grids, also the spread population\n"
        "grids GRIDFOLDER/pop30 (30\") and pop12 (12\").\n";
    // Asked for, the usage is the answer (standard output, status 0); a
    // command line it cannot read gets it on standard error with status 2.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        out << kUsage << kAbout;
        return 0;
    }
    if (args.size() < 2) {
        err << kUsage << kAbout;
        return 2;
    }
    // --grids DIR: also the spread population grids, DIR/pop30 and DIR/pop12.
    std::vector<std::string> rest = args;
    QString gridRoot;
    if (rest.size() >= 2 && rest[0] == "--grids") {
        gridRoot = QString::fromStdString(rest[1]);
        rest.erase(rest.begin(), rest.begin() + 2);
    }
    if (rest.size() < 2) {
        err << kUsage;
        return 2;
    }
    std::vector<CensusPoint> points;
    try {
        for (std::size_t i = 1; i < rest.size(); ++i) {
            std::vector<CensusPoint> more;
            if (rest[i] == "--pl") {
                if (i + 3 >= rest.size()) {
                    err << kUsage;
                    return 2;
                }
                more = ReadRedistricting(QString::fromStdString(rest[i + 1]), QString::fromStdString(rest[i + 2]),
                                         QString::fromStdString(rest[i + 3]));
                i += 3;
            } else {
                more = ReadCentersOfPopulation(QString::fromStdString(rest[i]));
            }
            points.insert(points.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        const BuildSummary s = BuildCensusData(points, QString::fromStdString(rest[0]), census::kTitle2020);
        out << "censusdb: " << s.points << " points, " << s.population << " people, " << s.tiles << " tiles\n";
        if (!gridRoot.isEmpty()) {
            const int t30 = BuildPopulationGrid(points, QDir(gridRoot).filePath(QStringLiteral("pop30")), 120);
            const int t12 = BuildPopulationGrid(points, QDir(gridRoot).filePath(QStringLiteral("pop12")), 300);
            out << "censusdb: population grids, " << t30 << " + " << t12 << " one-degree tiles\n";
        }
        return 0;
    } catch (const std::exception& e) {
        err << "censusdb: " << e.what() << "; nothing was written\n";
        return 1;
    }
}

int BuildPopulationGrid(const std::vector<CensusPoint>& points, const QString& gridFolder, int cellsPerDegree)
{
    // Each census point's count goes to the cell holding the point; counts of
    // points sharing a cell add up.
    std::map<std::pair<int, int>, std::map<std::uint32_t, std::int64_t>> tiles;
    for (const CensusPoint& p : points) {
        if (p.population <= 0)
            continue;
        const auto j = static_cast<long long>(std::floor(p.lat_deg * cellsPerDegree));
        const auto i = static_cast<long long>(std::floor(p.lon_deg * cellsPerDegree));
        const int south = static_cast<int>(std::floor(static_cast<double>(j) / cellsPerDegree));
        const int west = static_cast<int>(std::floor(static_cast<double>(i) / cellsPerDegree));
        const long long row = static_cast<long long>(south + 1) * cellsPerDegree - 1 - j;
        const long long col = i - static_cast<long long>(west) * cellsPerDegree;
        tiles[{south, west}][static_cast<std::uint32_t>(row * cellsPerDegree + col)] += p.population;
    }

    const QDir parent = QFileInfo(gridFolder).absoluteDir();
    if (!QDir().mkpath(parent.path()))
        throw std::runtime_error(parent.path().toStdString() + ": the folder cannot be made");
    QTemporaryDir work(parent.filePath(QStringLiteral(".popgrid-XXXXXX")));
    if (!work.isValid())
        throw std::runtime_error(parent.path().toStdString() + ": no temporary folder can be made there");
    const QString built = work.filePath(QStringLiteral("grid"));
    QDir().mkpath(built);
    for (const auto& [key, cells] : tiles) {
        census::PopulationTile tile;
        tile.cellsPerDegree = cellsPerDegree;
        tile.southDeg = key.first;
        tile.westDeg = key.second;
        for (const auto& [cell, persons] : cells) {
            if (persons > std::numeric_limits<std::int32_t>::max())
                throw std::runtime_error("a grid cell holds more people than a count can carry");
            tile.cells.emplace_back(cell, static_cast<std::int32_t>(persons));
        }
        WriteWorkFile(QDir(built).filePath(QString::fromStdString(census::PopulationTileFileName(key.first, key.second))),
                  census::EncodePopulationTile(tile));
    }
    if (QFileInfo(gridFolder).isDir())
        ReplaceWith(built, gridFolder);
    else
        std::filesystem::rename(built.toStdString(), gridFolder.toStdString());
    return static_cast<int>(tiles.size());
}

}  // namespace censusdb

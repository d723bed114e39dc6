#include "tools/censusdb/Builder.h"

#include "components/mapdata/census/CensusFiles.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/db/Database.h"
#include "platform/tools/FileExpander.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>

namespace censusdb {

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw std::runtime_error(path.toStdString() + ": cannot be written");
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

    // Record numbers run from 1 within each tile, in input order.
    std::map<QString, std::vector<std::size_t>> tiles;
    for (std::size_t i = 0; i < points.size(); ++i)
        tiles[census::GetTileName(points[i].lat_deg, points[i].lon_deg)].push_back(i);

    BuildSummary summary;
    const QString indexPath = work.filePath(QStringLiteral("c2010geo.mdb"));
    {
        db::Database d(indexPath, db::OpenMode::ReadWriteCreate);
        d.Exec(QStringLiteral("CREATE TABLE Geo (Lat REAL NOT NULL, Lon REAL NOT NULL, RecNo INTEGER NOT NULL, GeoId TEXT)"));
        db::Transaction tx(d);
        db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO Geo (Lat, Lon, RecNo, GeoId) VALUES (?1, ?2, ?3, ?4)"));
        for (const auto& [tile, members] : tiles) {
            for (std::size_t k = 0; k < members.size(); ++k) {
                const CensusPoint& p = points[members[k]];
                ins.Reset();
                ins.BindAll(p.lat_deg, p.lon_deg, static_cast<int>(k + 1), p.geoId);
                ins.Execute();
                ++summary.points;
                summary.population += p.population;
            }
        }
        tx.Commit();
        d.Exec(QStringLiteral("CREATE INDEX GeoLatLon ON Geo (Lat, Lon); CREATE INDEX GeoLon ON Geo (Lon)"));
    }

    const QString p1Folder = work.filePath(QStringLiteral("P1_2010"));
    QDir().mkpath(p1Folder);
    for (const auto& [tile, members] : tiles) {
        const auto numRecs = static_cast<std::int16_t>(std::min<std::size_t>(members.size(), 32767));
        QByteArray bytes = census::MakeHeader(tile, Table::P1_2010, title, numRecs);
        for (std::size_t idx : members) {
            const auto v = static_cast<std::int16_t>(points[idx].population);
            bytes.append(static_cast<char>(v & 0xFF));
            bytes.append(static_cast<char>((v >> 8) & 0xFF));
        }
        const QString plain = work.filePath(tile + QStringLiteral("_P1.C10"));
        WriteFile(plain, bytes);
        FileExpander::Pack(plain, QDir(p1Folder).filePath(tile + QStringLiteral("_P1.Z10")));
        QFile::remove(plain);
        ++summary.tiles;
    }

    ReplaceWith(p1Folder, QDir(outFolder).filePath(QStringLiteral("P1_2010")));
    ReplaceWith(indexPath, QDir(outFolder).filePath(QStringLiteral("c2010geo.mdb")));
    return summary;
}

int RunCensusDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.size() < 2 || args[0] == "--help" || args[0] == "-h") {
        err << "usage: censusdb [--grids GRIDFOLDER] OUTFOLDER CENTERS_OF_POPULATION.csv...\n"
               "Builds the census index (c2010geo.mdb) and the packed population tiles (P1_2010/)\n"
               "from the Census Bureau's 2020 Centers of Population files (block groups or tracts);\n"
               "with --grids, also the spread population grids GRIDFOLDER/pop30 (30\") and pop12 (12\").\n";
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
        err << "usage: censusdb [--grids GRIDFOLDER] OUTFOLDER CENTERS_OF_POPULATION.csv...\n";
        return 2;
    }
    std::vector<CensusPoint> points;
    try {
        for (std::size_t i = 1; i < rest.size(); ++i) {
            auto more = ReadCentersOfPopulation(QString::fromStdString(rest[i]));
            points.insert(points.end(), more.begin(), more.end());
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
        WriteFile(QDir(built).filePath(QString::fromStdString(census::PopulationTileFileName(key.first, key.second))),
                  census::EncodePopulationTile(tile));
    }
    if (QFileInfo(gridFolder).isDir())
        ReplaceWith(built, gridFolder);
    else
        std::filesystem::rename(built.toStdString(), gridFolder.toStdString());
    return static_cast<int>(tiles.size());
}

}  // namespace censusdb

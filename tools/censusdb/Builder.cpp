#include "tools/censusdb/Builder.h"

#include "components/mapdata/census/CensusFiles.h"
#include "platform/db/Database.h"
#include "platform/tools/FileExpander.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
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
        err << "usage: censusdb OUTFOLDER CENTERS_OF_POPULATION.csv...\n"
               "Builds the census index (c2010geo.mdb) and the packed population tiles (P1_2010/)\n"
               "from the Census Bureau's 2020 Centers of Population files (block groups or tracts).\n";
        return 2;
    }
    std::vector<CensusPoint> points;
    try {
        for (std::size_t i = 1; i < args.size(); ++i) {
            auto more = ReadCentersOfPopulation(QString::fromStdString(args[i]));
            points.insert(points.end(), more.begin(), more.end());
        }
        const BuildSummary s = BuildCensusData(points, QString::fromStdString(args[0]), census::kTitle2020);
        out << "censusdb: " << s.points << " points, " << s.population << " people, " << s.tiles << " tiles\n";
        return 0;
    } catch (const std::exception& e) {
        err << "censusdb: " << e.what() << "; nothing was written\n";
        return 1;
    }
}

}  // namespace censusdb

/*
 * Splits the census population of an area by which server polygons cover each block, stores the
 * result in a database and writes a text report from it. RunLossAreaStudy reads the area and the
 * overlapping polygons beside the database, gives each block a flag of one '1' or '0' per server,
 * and sums the people by flag. MakeLossAreaReport works from that finished database alone, so the
 * study must have run first. The order of the servers ties everything together: character k of a
 * flag, counted from 0, belongs to the polygon stored as number k + 1.
 */
#include "app/coverage/modLossAreaStudy.h"

#include "app/core/IPopulationSource.h"
#include "app/coverage/modCensus.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonOverlap.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <stdexcept>

namespace modLossAreaStudy {

// One instance, built at the first call and shared by every caller through the reference.
LAState& State()
{
    static LAState s;
    return s;
}

namespace {

// The message leaves as UTF-8, which is how the catch blocks below read what() back.
[[noreturn]] void Fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// A GEO polygon about the given origin; nullptr when the file does not read.
std::shared_ptr<Polygon> ReadGeo(const QString& path, double originLat, double originLon)
{
    // The import also hands back a line text, a colour and a weight, which the study has no use
    // for. Any exception becomes nullptr, so the callers can name the file in their own message.
    QString line;
    std::int32_t colour = -1, weight = -1;
    try {
        return modPolygon::ImportPolyFromGEO(path, line, colour, weight, originLat, originLon);
    } catch (...) {
        return nullptr;
    }
}

// Every polygon of a run shares one plane: the one about the middle of the
// area's box, where the containment tests are most faithful.
std::shared_ptr<Polygon> ReadArea(const QString& path, double& originLat, double& originLon)
{
    if (!QFileInfo(path).isFile())
        Fail(QStringLiteral("The area polygon file %1 does not exist.").arg(QDir::toNativeSeparators(path)));
    // The file is read twice because the origin depends on its contents. The first reading, about
    // (0, 0), serves only to find the box: 40 to 42 north and -90 to -88 east give the origin 41,
    // -89. The second builds the polygon that is used, and the origin goes back to the caller for
    // the servers.
    std::shared_ptr<Polygon> first = ReadGeo(path, 0.0, 0.0);
    double n = 0, s = 0, e = 0, w = 0;
    if (!first || !first->LatLonBox(n, s, e, w))
        Fail(QStringLiteral("The area polygon file %1 could not be read.").arg(QDir::toNativeSeparators(path)));
    originLat = (n + s) / 2;
    originLon = (e + w) / 2;
    std::shared_ptr<Polygon> area = ReadGeo(path, originLat, originLon);
    if (!area)
        Fail(QStringLiteral("The area polygon file %1 could not be read.").arg(QDir::toNativeSeparators(path)));
    return area;
}

QString NameOf(const Polygon& p)
{
    return QString::fromStdString(p.Name.toText());
}

}  // namespace

// Builds the flag in server order: inside the first and third of three servers gives "101", inside
// none "000".
QString ServerFlag(double lat, double lon, const std::vector<std::shared_ptr<Polygon>>& servers)
{
    QString flag;
    flag.reserve(static_cast<qsizetype>(servers.size()));
    for (const auto& server : servers)
        flag += server->ContainsLatLon(lat, lon) ? QLatin1Char('1') : QLatin1Char('0');
    return flag;
}

LAResult RunLossAreaStudy(const QString& areaPolyFile, const QString& dataFile, const LAProgress& progress)
{
    // Progress is optional, and the percentage is held to 0..100 before it is passed on.
    auto tell = [&](double percent, const QString& stage) {
        if (progress)
            progress(static_cast<int>(std::clamp(percent, 0.0, 100.0)), stage);
    };
    const QString building = QStringLiteral("Creating Database and Polygons");
    const QString processing = QStringLiteral("Processing Population Data");
    tell(0, building);

    // The folder and the census data are checked before any polygon is read, so a run that cannot
    // succeed ends early.
    const QFileInfo dataInfo(dataFile);
    const QDir folder = dataInfo.absoluteDir();
    if (!folder.exists())
        Fail(QStringLiteral("The folder %1 does not exist.").arg(QDir::toNativeSeparators(folder.path())));
    if (!gCensusAvailable)
        Fail(QStringLiteral("Census data is not available."));

    double originLat = 0, originLon = 0;
    // Entry 0 is the area and the servers follow from entry 1, so an index in this list is also
    // the PolyNumber stored below.
    std::vector<std::shared_ptr<Polygon>> polys{ReadArea(areaPolyFile, originLat, originLon)};
    const std::shared_ptr<Polygon> area = polys[0];

    // The servers: the other GEO files of the database's folder that overlap
    // the area. The bare name comparison is exact, so an area file kept in
    // this folder is never its own server.
    const QString areaName = QFileInfo(areaPolyFile).fileName();
    // Sorting by name fixes the server numbers, so the same files give the same flags on every
    // run.
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (int i = 0; i < files.size(); ++i) {
        const QString& name = files[i];
        if (QFileInfo(name).suffix().toLower() == QLatin1String("geo") && name != areaName) {
            std::shared_ptr<Polygon> candidate = ReadGeo(folder.filePath(name), originLat, originLon);
            // An unreadable polygon ends the run; leaving it out would count the people it covers
            // as not served by it.
            if (!candidate)
                Fail(QStringLiteral("The polygon file %1 could not be read.")
                         .arg(QDir::toNativeSeparators(folder.filePath(name))));
            // Both polygons were read about the same origin, which the overlap test needs to
            // compare their points.
            if (modPolygon::DoPolysOverlap(candidate, area))
                polys.push_back(std::move(candidate));
        }
        // Every file counts towards progress, polygon or not, so the stage ends at 100.
        tell(100.0 * (i + 1) / static_cast<double>(files.size()), processing);
    }
    const std::vector<std::shared_ptr<Polygon>> servers(polys.begin() + 1, polys.end());
    const int n = static_cast<int>(servers.size());

    tell(0, processing);
    // Only blocks the census lookup returns for the area are studied, so people outside it never
    // reach the sums, even where a server covers them.
    const std::vector<CensusBlock_Type> blocks = modCensus::GetCBlocksFromPoly(*area);
    std::vector<std::int32_t> pops(blocks.size(), 0);
    if (!blocks.empty()) {
        const auto p1 = modCensus::GetP1Data(blocks);
        // Populations are matched to blocks by position, so a record list of another length cannot
        // be used. An area without blocks skips the lookup and still gives a database, with an
        // empty Summary.
        if (!p1.ready || p1.records.size() != blocks.size())
            Fail(QStringLiteral("The census population of the area could not be read."));
        for (std::size_t i = 0; i < blocks.size(); ++i)
            pops[i] = p1.records[i].TotalPop;
    }

    LAResult result;
    result.servers = n;
    result.blocks = static_cast<int>(blocks.size());
    const QString temp = FileTools::TemporaryPath(dataFile);
    // A file left by an interrupted run would already hold these tables and make CREATE TABLE
    // fail.
    QFile::remove(temp);
    try {
        db::Database d(temp, db::OpenMode::ReadWriteCreate);
        {
            // The inner scope ends the insert statement and the transaction before the database is
            // closed.
            db::Transaction tx(d);
            // The single arg(n) fills both %1 places, so the two flag columns are declared one
            // character wide per server.
            d.Exec(QStringLiteral("CREATE TABLE Info (JobName varchar(200), Census int);"
                                  "CREATE TABLE Polygons (PolyNumber int, GeoFileName varchar(60));"
                                  "CREATE TABLE CBlocks (RecNo int, BlockPop int, PolyFlag char(%1), Lat double, "
                                  "Lon double);"
                                  "CREATE TABLE Summary (PolyFlag varchar(%1), SubPop int);")
                       .arg(n));
            d.Execute(QStringLiteral("INSERT INTO Info (JobName, Census) VALUES (?1, ?2)"), dataInfo.absoluteFilePath(),
                      gCurrentCensus);
            // This writes n + 1 rows, with the area as number 0; the report leaves that row out of
            // its server list.
            for (int k = 0; k <= n; ++k)
                d.Execute(QStringLiteral("INSERT INTO Polygons (PolyNumber, GeoFileName) VALUES (?1, ?2)"), k,
                          NameOf(*polys[static_cast<std::size_t>(k)]));
            db::Statement ins = d.Prepare(
                QStringLiteral("INSERT INTO CBlocks (RecNo, BlockPop, PolyFlag, Lat, Lon) VALUES (?1, ?2, ?3, ?4, ?5)"));
            for (std::size_t i = 0; i < blocks.size(); ++i) {
                const CensusBlock_Type& b = blocks[i];
                // The one prepared statement is reset before each new set of values, which saves
                // preparing the insert again for every block.
                ins.Reset();
                ins.BindAll(b.RecNo, pops[i], ServerFlag(b.Lat, b.Lon, servers), b.Lat, b.Lon);
                ins.Execute();
                result.population += pops[i];
                tell(100.0 * static_cast<double>(i + 1) / static_cast<double>(blocks.size()), processing);
            }
            // Blocks with equal flags become one row. The rows go in sorted by flag ("00", "01",
            // "10", "11"), and the report reads them back in that insertion order. This must
            // follow the block loop, since it sums what the loop stored.
            d.Exec(QStringLiteral("INSERT INTO Summary (PolyFlag, SubPop) SELECT PolyFlag, SUM(BlockPop) AS SubPop "
                                  "FROM CBlocks GROUP BY PolyFlag ORDER BY PolyFlag;"));
            tx.Commit();
        }
        d.Close();
    } catch (const std::exception& e) {
        // Unwinding has already destroyed the database object here, so its file is no longer held
        // open when it is removed.
        QFile::remove(temp);
        Fail(QStringLiteral("The study database could not be written: %1").arg(QString::fromUtf8(e.what())));
    }
    // Only a complete study takes the place of an earlier one; rename(2)
    // swaps the files in one step, so the earlier study survives a failure.
    std::error_code ec;
    // The error_code form does not throw, which leaves room to remove the temporary file before
    // reporting the failure.
    std::filesystem::rename(temp.toStdString(), dataFile.toStdString(), ec);
    if (ec) {
        QFile::remove(temp);
        Fail(QStringLiteral("The study database could not be put at %1.").arg(QDir::toNativeSeparators(dataFile)));
    }
    return result;
}

int GetFlagCount(const QString& flag)
{
    return static_cast<int>(flag.count(QLatin1Char('1')));
}

QStringList GetServerNames(const QString& flag, const QStringList& names)
{
    // With names A, B and C the flag "101" gives A and C. A position beyond the names adds an
    // empty entry, so the list's length still equals GetFlagCount.
    QStringList out;
    for (qsizetype k = 0; k < flag.size(); ++k)
        if (flag[k] == QLatin1Char('1'))
            out << (k < names.size() ? names[k] : QString());
    return out;
}

QString FormatPopulation(std::int64_t value, bool zeroDigit)
{
    // By default a zero prints as nothing after its label; zeroDigit asks for a visible "0".
    if (value == 0)
        return zeroDigit ? QStringLiteral("0") : QString();
    QString digits = QString::number(value < 0 ? -value : value);
    // Commas go in from the right, so the places still to come do not shift: 1234567 becomes
    // 1234,567 and then 1,234,567. Three digits or fewer get none. The sign is set aside first so
    // it is not counted as a digit.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

QString ReportPath(const QString& dataFile)
{
    const QFileInfo info(dataFile);
    // Only the last suffix is replaced: "a.b.mdb" gives "a.b.txt" in the same folder.
    return info.absoluteDir().filePath(info.completeBaseName() + QStringLiteral(".txt"));
}

QString MakeLossAreaReport(const QString& dataFile)
{
    QStringList names;  // server k at k - 1
    struct Overlap {
        std::int64_t pop;
        QString flag;
    };
    std::vector<Overlap> overlaps;
    std::int64_t total = 0;
    try {
        db::Database d(dataFile, db::OpenMode::ReadOnly);
        {
            // Leaving out number 0 and sorting by number puts server k at names[k - 1], the place
            // its flag character has.
            db::Statement st = d.Prepare(
                QStringLiteral("SELECT PolyNumber, GeoFileName FROM Polygons WHERE PolyNumber > 0 ORDER BY PolyNumber"));
            while (st.Step())
                names << st.GetValue(1).toString();
        }
        db::Statement st = d.Prepare(QStringLiteral("SELECT PolyFlag, SubPop FROM Summary ORDER BY rowid"));
        while (st.Step()) {
            overlaps.push_back({st.GetValue(1).toLongLong(), st.GetValue(0).toString()});
            // The total is summed from the Summary rows, so it includes people whom no server
            // covers.
            total += overlaps.back().pop;
        }
    } catch (const std::exception& e) {
        Fail(QStringLiteral("The study database %1 could not be read: %2")
                 .arg(QDir::toNativeSeparators(dataFile), QString::fromUtf8(e.what())));
    }

    const QString sep(57, QLatin1Char('='));
    QStringList lines;
    lines << QStringLiteral(" Loss/Gain Area Study ") + QFileInfo(dataFile).completeBaseName() << QString() << sep
          << QStringLiteral("Total Population = ") + FormatPopulation(total, false)
          << QStringLiteral("Total Servers = ") + QString::number(names.size())
          << QStringLiteral("Total Populated Overlaps = ") + QString::number(overlaps.size()) << sep
          << QStringLiteral("Server List:");
    lines << names;
    lines << sep << QStringLiteral("Pop Summary:");
    std::map<int, std::int64_t> byCount;
    // Groups the flags by their number of servers: "10" with 500 people, "01" with 300 and "11"
    // with 200 give 800 for one server and 200 for two.
    for (const Overlap& o : overlaps)
        byCount[GetFlagCount(o.flag)] += o.pop;
    // Runs from 0 to the number of servers, so each possible count gets a line; a count without
    // blocks is created as 0 by the map and prints "0".
    for (int c = 0; c <= names.size(); ++c)
        lines << QStringLiteral("Population covered by %1 Servers = ").arg(c) + FormatPopulation(byCount[c], true);
    lines << sep;
    for (std::size_t t = 0; t < overlaps.size(); ++t) {
        // The names are listed under each overlap in flag order, and an overlap no server covers
        // shows 0 servers and no names.
        const QStringList covering = GetServerNames(overlaps[t].flag, names);
        lines << QStringLiteral("Overlap #%1 Population = ").arg(t + 1) + FormatPopulation(overlaps[t].pop, false) +
                     QStringLiteral(",  Area Servers = ") + QString::number(covering.size());
        lines << covering;
        lines << sep;
    }

    const QString path = ReportPath(dataFile);
    SaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("The report %1 could not be written.").arg(QDir::toNativeSeparators(path)));
    // The file is opened without text mode, so the CR LF written here reaches it unchanged; the
    // text is converted to the system's local 8-bit encoding.
    for (const QString& line : lines)
        out.write(line.toLocal8Bit() + "\r\n");
    // The report counts as written only once commit succeeds; the path is returned after that.
    if (!out.commit())
        Fail(QStringLiteral("The report %1 could not be written.").arg(QDir::toNativeSeparators(path)));
    return path;
}

}  // namespace modLossAreaStudy

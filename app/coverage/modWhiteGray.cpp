/*
 * Counts, for each census block around a study centre, how many FM station contours cover it, and
 * keeps the counts in an SQLite file. GetNCEKeys lists the stations that might reach the area;
 * RunStudy then takes stations with their contours, stores the blocks with a count of zero and
 * adds one per covering contour through Increment. It works in a temporary file that takes the
 * final name only when complete. GetWGPopCounts reads such a file back and sums the population
 * inside one polygon by count. Counting and reading both select blocks through RowsInside, so a
 * block near an edge is judged alike in both.
 */
#include "app/coverage/modWhiteGray.h"

#include "app/allocation/JobCoordinates.h"
#include "app/core/FMRowClass.h"
#include "app/core/StoredPower.h"
#include "platform/db/Statement.h"
#include "platform/tools/FileTools.h"

#include "app/coverage/modCensus.h"
#include "app/core/ValueRange.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/GeoPlace.h"
#include "components/curves/Model.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

namespace modWhiteGray {

namespace {

// The blocks of the database inside the polygon's widened rectangle, as
// (rowid, block, servers).
struct Row {
    // The SQLite row key picks out one row for the update even where RecNo repeats, since the
    // index on RecNo is not unique.
    qint64 rowid;
    CensusBlock_Type block;
    int servers;
};

// Works in two stages: the Lat/Lon range query narrows the table cheaply, then the polygon test
// decides. The rows are returned as a finished list, so Increment does not change the table while
// this query is still reading it.
std::vector<Row> RowsInside(db::Database& d, const Polygon& poly)
{
    double n = 0, s = 0, e = 0, w = 0;
    // A polygon that yields no box covers no block; this is an empty result, not an error.
    if (!poly.LatLonBox(n, s, e, w))
        return {};
    // 0.01 degree is about 1.1 km of latitude. A wider margin would only add candidates, as the
    // polygon test has the last word.
    constexpr double pad_deg = 0.01;  // beyond the vertices' box: blocks on an edge are candidates
    db::Statement st = d.Prepare(QStringLiteral("SELECT rowid, Lat, Lon, RecNo, Servers FROM CensusBlocks WHERE Lat "
                                                "BETWEEN ?1 AND ?2 AND Lon BETWEEN ?3 AND ?4 ORDER BY RecNo, rowid"));
    // BETWEEN needs the lower bound first, so south and west precede north and east; swapped
    // bounds would match no row.
    st.BindAll(s - pad_deg, n + pad_deg, w - pad_deg, e + pad_deg);
    std::vector<Row> candidates;
    while (st.Step())
        candidates.push_back({st.GetValue(0).toLongLong(),
                              {st.GetValue(1).toDouble(), st.GetValue(2).toDouble(), st.GetValue(3).toInt()},
                              st.GetValue(4).toInt()});
    // The census block rule: the point in the polygon's plane, even-odd.
    std::vector<Row> inside;
    for (const Row& r : candidates)
        if (poly.ContainsLatLon(r.block.Lat, r.block.Lon))
            inside.push_back(r);
    return inside;
}

// Opens no transaction itself; both callers hold one around it, so a polygon's updates are
// committed together.
int Increment(db::Database& d, const Polygon& poly)
{
    db::Statement up = d.Prepare(QStringLiteral("UPDATE CensusBlocks SET Servers = Servers + 1 WHERE rowid = ?1"));
    for (const Row& r : RowsInside(d, poly)) {
        up.Reset();
        up.BindAll(r.rowid);
        up.Execute();
    }
    // The maximum is over the whole table, not just this polygon: if its blocks rise from 1 to 2
    // while one elsewhere stands at 4, the result is 4. MAX over an empty table is NULL, which
    // becomes 0.
    const auto max = d.QueryValue(QStringLiteral("SELECT MAX(Servers) FROM CensusBlocks"));
    return max && !max->isNull() ? max->toInt() : 0;
}

// Compares rectangles only, so a station can pass, be recorded as a server and still cover no
// block. Rectangles that merely touch count as meeting.
bool RectMeetsBox(const Polygon& poly, const WGBox& box)
{
    double n = 0, s = 0, e = 0, w = 0;
    if (!poly.LatLonBox(n, s, e, w))
        return false;
    const double north = std::max(box.NLat, box.SLat), south = std::min(box.NLat, box.SLat);
    const double east = std::max(box.ELon, box.WLon), west = std::min(box.ELon, box.WLon);
    return s <= north && n >= south && w <= east && e >= west;
}

}  // namespace

// Both scales are taken at the centre's latitude, so the box has straight sides in degrees. At
// latitude 40, with about 111 km to a degree north and 85 km east, a range of 60 km gives roughly
// 0.54 and 0.70 degrees either way.
WGBox AnalysisBox(const Nad83Place& centre, float range_km)
{
    const double lat = centre.Lat(), lon = centre.Lon();
    const GeoCalc& g = GeoCalc::Instance();
    const float kmLat = static_cast<float>(g.KmPerDegreeLat(lat));
    const float kmLon = static_cast<float>(g.KmPerDegreeLon(lat));
    return {lat + range_km / kmLat, lat - range_km / kmLat, lon + range_km / kmLon, lon - range_km / kmLon};
}

// Gaps are filled: for "Study.db" with "Study_1" and "Study_3" in use, the result is "Study_2".
// Only the last suffix is dropped, so "Study.v2.db" starts at "Study.v2_1".
QString NextGroupName(const QString& analysisPath, const QStringList& existing)
{
    const QString base = QFileInfo(analysisPath).completeBaseName();
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral("_") + QString::number(n);
        if (!existing.contains(name))
            return name;
    }
}

// Works on its own copy of the list: "A", "Deleted" with "Study_1" gives "A", "Study_1",
// "Deleted". It does not look for a name already present; NextGroupName provides a free one.
QStringList WithGroupBeforeDeleted(QStringList groups, const QString& name)
{
    const qsizetype at = groups.indexOf(QStringLiteral("Deleted"));
    groups.insert(at < 0 ? groups.size() : at, name);
    return groups;
}

namespace {

// A stopped study: the half-built file goes, an earlier one stays.
int Abandon(db::Transaction& tx, db::Database& d, const QString& temp)
{
    // The order matters: the database is closed before the removal because some systems refuse to
    // delete an open file.
    tx.Rollback();
    d.Close();
    QFile::remove(temp);
    // Cannot be confused with a finished study, whose highest count is 0 or more.
    return -1;
}

}  // namespace

// Unticked stations are passed over even when their contour is unknown, which is why unticking one
// lets the study run. A station with a blank name is listed by its application id.
QStringList StationsWithoutContour(const std::vector<WGStation>& stations)
{
    QStringList names;
    for (const WGStation& s : stations)
        if (s.selected && s.contourUnknown)
            names << (s.serverId.trimmed().isEmpty() ? QString::number(s.appId) : s.serverId.trimmed());
    return names;
}

QString WithoutContourMessage(const QStringList& names)
{
    return QStringLiteral("No contour could be computed for ") + names.join(QStringLiteral(", "))
           + QStringLiteral(" (the terrain around the site could not be read).\r\nThe white/gray study is not "
                            "run: the places these stations may serve would be counted as served by fewer "
                            "stations than they are.\r\nAdd the missing terrain, or untick these stations in the "
                            "station list, and run the study again.");
}

int RunStudy(const QString& path, const WGSettings& settings, const std::vector<CensusBlock_Type>& blocks,
             const std::vector<WGStation>& stations, const WGProgress& progress, const WGCounted& counted)
{
    // A box turned inside out, or one over half the earth, studies no place.
    valuerange::Require(kRange_km, settings.range_km, QStringLiteral("The analysis range (km)"));
    if (const QStringList unknown = StationsWithoutContour(stations); !unknown.isEmpty())
        throw std::invalid_argument(WithoutContourMessage(unknown).toStdString());
    // Calling an empty std::function throws, so a missing callback is taken as permission to go
    // on.
    auto goOn = [&](int percent, const QString& stage) { return !progress || progress(percent, stage); };
    const QString temp = FileTools::TemporaryPath(path);
    // A leftover file of this name would be opened with its tables in place, and CREATE TABLE
    // would then fail.
    QFile::remove(temp);
    int maxServers = 0;
    std::vector<std::size_t> countedStations;
    try {
        db::Database d(temp, db::OpenMode::ReadWriteCreate);
        // The index on Lat and Lon serves the range query in RowsInside, which runs once for each
        // station counted.
        d.Exec(QStringLiteral(
            "CREATE TABLE CensusBlocks (RecNo int, Servers int, Lat double, Lon double, Pop integer);"
            "CREATE INDEX s_RecNo ON CensusBlocks (RecNo);"
            "CREATE INDEX s_LatLon ON CensusBlocks (Lat, Lon);"
            "CREATE TABLE Information (NLat double, SLat double, ELon double, WLon double);"
            "CREATE TABLE Information2 (CLat double, CLon double, dBu single, NCE char(1), Comm char(1), ClsD char(1), LP char(1));"
            "CREATE TABLE Servers (ServerID Varchar(60), AppID integer);"));
        // One transaction spans all inserts and updates; without it SQLite would commit every row
        // separately, which is very slow for many blocks.
        db::Transaction tx(d);
        // The box is recorded and used to sift stations, but the blocks are not tested against it:
        // whatever the caller passes is stored and counted.
        const WGBox box = AnalysisBox(settings.centre, settings.range_km);
        d.Execute(QStringLiteral("INSERT INTO Information (NLat, SLat, ELon, WLon) VALUES (?1, ?2, ?3, ?4)"), box.NLat,
                  box.SLat, box.ELon, box.WLon);
        auto yn = [](bool b) { return b ? QStringLiteral("Y") : QStringLiteral("N"); };
        d.Execute(QStringLiteral("INSERT INTO Information2 (CLat, CLon, dBu, NCE, Comm, ClsD, LP) VALUES (?1, ?2, ?3, ?4, "
                                 "?5, ?6, ?7)"),
                  settings.centre.Lat(), settings.centre.Lon(), static_cast<double>(settings.contour_dBu),
                  yn(settings.nce), yn(settings.comm), yn(settings.clsD), yn(settings.lp));
        // Servers must start at 0 and not NULL, because NULL + 1 stays NULL in SQL and the block
        // would never be counted.
        db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO CensusBlocks (RecNo, Servers, Lat, Lon) VALUES (?1, 0, ?2, ?3)"));
        const QString storing = QStringLiteral("Storing census blocks");
        if (!goOn(0, storing))
            return Abandon(tx, d, temp);
        std::size_t n = 0;
        for (const CensusBlock_Type& b : blocks) {
            // Storing takes the first 10 percent, reported every 4096 blocks: of 10000 blocks, the
            // 4096th reports 4 and the 8192nd reports 8.
            if (++n % 4096 == 0 && !goOn(static_cast<int>(10 * n / blocks.size()), storing))
                return Abandon(tx, d, temp);
            ins.Reset();
            ins.BindAll(b.RecNo, b.Lat, b.Lon);
            ins.Execute();
        }
        db::Statement server = d.Prepare(QStringLiteral("INSERT INTO Servers (ServerID, AppID) VALUES (?1, ?2)"));
        for (std::size_t i = 0; i < stations.size(); ++i) {
            const WGStation& s = stations[i];
            // Counting takes the share from 10 to 100: with 4 stations, the one at index 2 reports
            // 10 + 180 / 4 = 55. Stations about to be skipped are reported too.
            if (!goOn(10 + static_cast<int>(90 * i / stations.size()), QStringLiteral("Counting ") + s.serverId.trimmed()))
                return Abandon(tx, d, temp);
            if (!s.selected || !RectMeetsBox(s.contour, box))
                continue;
            server.Reset();
            // SQLite does not enforce the length in Varchar(60), so the name is cut here.
            server.BindAll(s.serverId.trimmed().left(60), s.appId);
            server.Execute();
            maxServers = std::max(maxServers, Increment(d, s.contour));
            // Only noted for now, since a later stop or failure would discard the count.
            countedStations.push_back(i);
        }
        // The last point at which the user can stop; once the commit begins, nothing more is
        // asked.
        if (!goOn(100, QStringLiteral("Saving")))
            return Abandon(tx, d, temp);
        // Commit and close come before the rename, so only a finished file takes the final name.
        // Until the rename, an earlier study at that path is untouched.
        tx.Commit();
        d.Close();
        std::filesystem::rename(temp.toStdString(), path.toStdString());
    } catch (...) {
        // The database and transaction are local to the try block, so they are destroyed before
        // this removal runs.
        QFile::remove(temp);
        throw;
    }
    // Only a study put in place gives its contours to the job.
    if (counted)
        for (const std::size_t i : countedStations)
            counted(i);
    return maxServers;
}

// Adds to a study already saved, and each call counts again: the same polygon passed twice raises
// its blocks by two. No row is added to the Servers table.
int IncrementCblksInPoly(const QString& path, const Polygon& poly)
{
    db::Database d(path, db::OpenMode::ReadWrite);
    db::Transaction tx(d);
    const int max = Increment(d, poly);
    tx.Commit();
    return max;
}

WGPopCounts GetWGPopCounts(const QString& path, const Polygon& poly)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    const auto maxV = d.QueryValue(QStringLiteral("SELECT MAX(Servers) FROM CensusBlocks"));
    // n is the highest index, not the size: a maximum of 3 gives indexes 0 to 7, a maximum of 9
    // gives 0 to 9.
    const int n = std::max(7, maxV && !maxV->isNull() ? maxV->toInt() : 0);
    WGPopCounts out;
    out.population.assign(static_cast<std::size_t>(n) + 1, 0);
    out.blocks.assign(static_cast<std::size_t>(n) + 1, 0);
    std::map<int, std::vector<CensusBlock_Type>> groups;
    for (const Row& r : RowsInside(d, poly)) {
        // No count exceeds n, which is at least the table's maximum, so the clamp acts only on a
        // negative value.
        const int k = std::clamp(r.servers, 0, n);
        ++out.blocks[static_cast<std::size_t>(k)];
        groups[k].push_back(r.block);
    }
    // Census data is fetched once per distinct count. With no block inside there is no group, so
    // zeros are returned even where no census data can be read.
    for (const auto& [k, blocks] : groups) {
        // No census counts is not "no people": the caller would report an
        // empty contour.
        const auto p1 = modCensus::GetP1Data(blocks);
        // Fewer records than blocks would understate the population unnoticed. Their order does
        // not matter, as the whole group adds to one total.
        if (!p1.ready || p1.records.size() != blocks.size())
            throw std::runtime_error("The census population of the contour's blocks could not be read.");
        // A negative population adds nothing instead of lowering the sum.
        for (const auto& rec : p1.records)
            out.population[static_cast<std::size_t>(k)] += std::max<std::int16_t>(rec.TotalPop, 0);
    }
    // Row order is the order of insertion, so the names follow the station list given to RunStudy.
    db::Statement st = d.Prepare(QStringLiteral("SELECT ServerID FROM Servers ORDER BY rowid"));
    while (st.Step())
        out.servers << st.GetValue(0).toString().trimmed();
    return out;
}

std::optional<std::vector<std::int32_t>> GetZipsInPoly(const QString& zipDbPath, const Polygon& poly)
{
    // Tested before opening, so a missing database gives nullopt, while a polygon without a box
    // gives an empty list further down.
    if (zipDbPath.isEmpty() || !QFileInfo(zipDbPath).isFile())
        return std::nullopt;
    db::Database d(zipDbPath, db::OpenMode::ReadOnly);
    double n = 0, s = 0, e = 0, w = 0;
    std::vector<std::int32_t> zips;
    if (!poly.LatLonBox(n, s, e, w))
        return zips;
    constexpr double pad_deg = 0.01;
    db::Statement st = d.Prepare(QStringLiteral(
        "SELECT Zip, Lat, Lon FROM Zipcodes WHERE Lat BETWEEN ?1 AND ?2 AND Lon BETWEEN ?3 AND ?4 ORDER BY rowid"));
    st.BindAll(s - pad_deg, n + pad_deg, w - pad_deg, e + pad_deg);
    while (st.Step())
        if (poly.ContainsLatLon(st.GetValue(1).toDouble(), st.GetValue(2).toDouble()))
            zips.push_back(st.GetValue(0).toInt());
    // The codes are integers, so leading zeros are gone: 01001 comes back as 1001 and must be
    // padded for display.
    return zips;
}

}  // namespace modWhiteGray

namespace modWhiteGray {

namespace {

// The query needs fields that FM databases carry since 3 May 2007. The
// creation date is read as a date: a day code (two-digit year x 1000 + day of
// the year, 7123) or a date text, from `creation_date` or, in databases
// built here, `CDate`. A database that states no date is taken as too old.
bool CreatedSinceMay2007(db::Database& d)
{
    const QDate first(2007, 5, 3);
    // The first column that exists and holds a value decides; the second is consulted only when
    // the first is absent or NULL.
    for (const char* const name : {"creation_date", "CDate"}) {
        const QString column = QString::fromLatin1(name);
        if (!d.ColumnExists(QStringLiteral("information"), column))
            continue;
        const auto v = d.QueryValue(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM information"));
        if (!v || v->isNull())
            continue;
        const QString text = v->toString().trimmed();
        // Ten characters are enough for the date, so a text with a time after it is accepted too.
        const QDate iso = QDate::fromString(text.left(10), Qt::ISODate);
        if (iso.isValid())
            return iso >= first;
        bool ok = false;
        const int code = text.toInt(&ok);
        if (!ok || code < 0)
            return false;
        // 7123 splits into year 7 and day 123; 1 January 2007 plus 122 days is 3 May 2007, which
        // just passes, while 7122 fails. 99365 is read as day 365 of 1999.
        const int yy = code / 1000, day = code % 1000;
        const QDate day1(yy < 70 ? 2000 + yy : 1900 + yy, 1, 1);
        return day >= 1 && day1.addDays(day - 1) >= first;
    }
    return false;
}

}  // namespace

namespace {

// A station as the user knows it: its call sign, or its application id
// where the database holds none.
QString StationName(db::Database& d, const QVariant& appId)
{
    try {
        if (const auto call = d.QueryValue(QStringLiteral("SELECT fac_callsign FROM fm_data WHERE application_id = ?1"),
                                           appId);
            call && !call->toString().trimmed().isEmpty())
            return call->toString().trimmed();
    } catch (const std::exception&) {
        // A database without call signs: the id names the station.
    }
    return QStringLiteral("application %1").arg(appId.toString());
}

// The larger of a station's two powers (columns 4 and 5 of the query); a
// power no study can use names the station (its id in column 6) in
// `setAside` and gives none.
std::optional<float> UsablePower(db::Database& d, const db::Statement& q, QStringList& setAside)
{
    double kw = 0;
    // Either power being unusable rules the station out, even if the other is good. The return at
    // the first fault keeps it to one entry per station in the list.
    for (int c : {4, 5}) {
        const QVariant stored = q.GetValue(c);
        if (const QString fault = storedpower::Named(q.ColumnName(c), stored); !fault.isEmpty()) {
            setAside << StationName(d, q.GetValue(6)) + QStringLiteral(": ") + fault;
            return std::nullopt;
        }
        // A field without a figure counts as 0, so powers of 3 and none give 3, and a station with
        // neither stays in with 0 kW.
        kw = std::max(kw, storedpower::Figure(stored).value_or(0.0));
    }
    return static_cast<float>(kw);
}

}  // namespace

// The ticked kinds become lists of classes, facility types and services that a row must match
// together; the stations found are then sifted by distance. An unsuitable database is reported
// through a flag in the result, not by an exception.
WGCandidates GetNCEKeys(const QString& fmDbPath, const WGSettings& s, const QStringList& statusCodes)
{
    WGCandidates out;
    QStringList classes, facTypes, services{QStringLiteral("FM")};
    // Commercial and noncommercial stations share these classes; the facility type tells them
    // apart.
    if (s.comm || s.nce)
        classes << QStringLiteral("A") << QStringLiteral("B1") << QStringLiteral("B") << QStringLiteral("C3")
                << QStringLiteral("C2") << QStringLiteral("C1") << QStringLiteral("C0") << QStringLiteral("C");
    if (s.comm)
        facTypes << QStringLiteral("H");
    if (s.nce)
        facTypes << QStringLiteral("ED");
    if (s.lp) {
        classes << QStringLiteral("L1");
        services << QStringLiteral("FL");
        facTypes << QStringLiteral("L");
    }
    if (s.clsD) {
        classes << QStringLiteral("DM");
        if (!s.nce)
            facTypes << QStringLiteral("ED");
    }
    // Returns before the database is opened, so its path is not even checked. Each kind that adds
    // a class also ensures a facility type, so neither list is empty past this point.
    if (classes.isEmpty() || statusCodes.isEmpty())
        return out;

    db::Database d(fmDbPath, db::OpenMode::ReadOnly);
    if (!CreatedSinceMay2007(d)) {
        out.tooOld = true;
        return out;
    }
    // Without facility types the query would match nothing, which would look like an area no
    // station reaches; the flag keeps the two cases apart.
    if (d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data WHERE TRIM(COALESCE(fac_type, '')) <> ''"))
            .value_or(QVariant(0))
            .toLongLong() == 0) {
        out.noFacilityTypes = true;
        return out;
    }
    // Every code travels as a bound parameter; only the placeholders are built.
    QStringList params;
    // Adds the codes to params and returns their numbered placeholders, so the numbers follow the
    // order of the calls.
    auto marks = [&params](const QStringList& codes) {
        QStringList m;
        for (const QString& c : codes) {
            params << c;
            m << QStringLiteral("?%1").arg(params.size());
        }
        return m.join(QLatin1Char(','));
    };
    // With only nce ticked and status "LIC", the type is ?1, the classes ?2 to ?9, the status ?10
    // and the service ?11 and ?12. The services are marked twice because two columns are compared
    // with them.
    const QString fac = marks(facTypes), cls = marks(classes), st = marks(statusCodes), svc1 = marks(services),
                  svc2 = marks(services);
    const QString rowClass = fmrow::ClassSql();
    // The column order is relied on below: UsablePower reads the powers from 4 and 5 and the id
    // from 6.
    const QString sql = QStringLiteral("SELECT lat, lon, %6, station_channel, horiz_erp, vert_erp, "
                                       "application_id FROM fm_data WHERE fac_type IN (%1) AND %6 IN (%2) "
                                       "AND fm_dom_status IN (%3) AND (asd_service IN (%4) OR app_service IN (%5))")
                            .arg(fac, cls, st, svc1, svc2, rowClass);
    db::Statement q = d.Prepare(sql);
    for (int i = 0; i < params.size(); ++i)
        q.Bind(i + 1, params[i]);
    GeoCalc geo;
    qvxFCCCurves02::Model model;
    while (q.Step()) {
        // The station databases keep NAD 27 sites, longitude positive west;
        // the centre is NAD 83, east positive. A station counts from the site
        // its contour will stand on.
        const GeoPlace site = GeoPlace::Nad27(jobcoords::LatDegrees(q.GetDouble(0)), jobcoords::LonDegrees(q.GetDouble(1))).ToNad83();
        double n = 0, w = 0;
        const double dist = geo.LatLonToKm(s.centre.Lat(), s.centre.Lon(), site.Lat(), site.Lon(), n, w);
        const std::optional<float> erp = UsablePower(d, q, out.setAside);
        if (!erp)
            continue;
        const auto channel = static_cast<std::int16_t>(q.GetValue(3).toInt());
        // One height of 1600 m is used for every station, and reach grows with height, so this is
        // a generous first sieve; the actual contour is tested later in RunStudy.
        const float reach = model.GetDistTOdBu(*erp, 1600.0f, channel, s.contour_dBu, qvxFCCCurves02::F50_50);
        // With a range of 60 km and a reach of 90 km, a station 149 km away is kept and one at
        // exactly 150 km is not.
        if (s.range_km + reach > dist)
            out.stations.push_back({q.GetValue(6).toInt(), channel, q.GetText(2)});
    }
    return out;
}

}  // namespace modWhiteGray

/*
 * Turns public map sources (TopoJSON outlines and CSV lists of places and airports) into the
 * binary outline files and databases the map reads. Build drives it all: it decodes the outlines
 * once, then hands the same lists to one writer per output. County boxes are kept in a list
 * parallel to the county outlines, and both must stay in the same order. The outline ids are FIPS
 * numbers, with the state in the thousands of a county id; the outlines of Canada and Mexico
 * travel in the state list and are told apart by ids above 99. Errors are thrown as exceptions and
 * end the build.
 */
#include "tools/basemap/BaseMapBuilder.h"

#include "app/map/files/JobMapFiles.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>

namespace BaseMap {
namespace {

// A longitude and latitude range that grows with each point added. It starts inside out, with the
// minimum above the maximum, so the first Add sets all four sides, and a box without points holds
// nothing.
struct Box {
    double minLon = std::numeric_limits<double>::max();
    double maxLon = std::numeric_limits<double>::lowest();
    double minLat = std::numeric_limits<double>::max();
    double maxLat = std::numeric_limits<double>::lowest();
    void Add(double lon, double lat)
    {
        minLon = std::min(minLon, lon);
        maxLon = std::max(maxLon, lon);
        minLat = std::min(minLat, lat);
        maxLat = std::max(maxLat, lat);
    }
    // The edges count as inside, so a point on the border of a county still goes on to the exact
    // test in WriteFips.
    bool Holds(double lon, double lat) const { return lon >= minLon && lon <= maxLon && lat >= minLat && lat <= maxLat; }
};

// Covers the holes as well as the outer rings, which changes nothing as holes lie within them. An
// outline without points gives the inside-out start box, so callers must not store its sides.
Box BoxOf(const Outline& o)
{
    Box b;
    for (const auto& poly : o.polygons)
        for (const Ring& r : poly)
            for (const auto& [lon, lat] : r)
                b.Add(lon, lat);
    return b;
}

// The reference point of an outline: the centre of its box, taken the short
// way round when the outline crosses the 180th meridian (the Aleutians), so
// it never falls on the far side of the globe.
std::pair<double, double> Centre(const Outline& o)
{
    const Box b = BoxOf(o);
    double lon = (b.minLon + b.maxLon) / 2;
    // No outline here is truly wider than half the globe, so such a width means that it has points
    // on both sides of the 180th meridian. With points at 172 and -130 the plain middle would be
    // 21. Moved to 172 and 230 the middle is 201, which becomes -159.
    if (b.maxLon - b.minLon > 180) {
        Box shifted;
        for (const auto& poly : o.polygons)
            for (const Ring& r : poly)
                for (const auto& [x, y] : r)
                    shifted.Add(x < 0 ? x + 360 : x, y);
        lon = (shifted.minLon + shifted.maxLon) / 2;
        if (lon > 180)
            lon -= 360;
    }
    return {lon, (b.minLat + b.maxLat) / 2};
}

// A label point: the area centroid of the outline's largest ring (the box
// centre for a degenerate ring).
std::pair<double, double> LabelPoint(const Outline& o)
{
    // Points into the outline passed in, which outlives the call, so no ring is copied.
    const Ring* best = nullptr;
    // Starts below zero so that even a ring of no area is picked; the check after the loop then
    // sends it to the box centre.
    double bestArea = -1;
    for (const auto& poly : o.polygons) {
        if (poly.empty())
            continue;
        // Only the first ring of a polygon is its outer border; the rest are holes and cannot
        // carry the label.
        const Ring& r = poly.front();
        double a = 0;
        // The shoelace sum, which is twice the signed area. j trails i and starts at the last
        // point, so the closing edge is included; if the ring repeats its first point at the end,
        // that edge adds zero. An empty ring never enters the loop.
        for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
            a += r[j].first * r[i].second - r[i].first * r[j].second;
        if (std::abs(a) > bestArea) {
            bestArea = std::abs(a);
            best = &r;
        }
    }
    // Also guards the division at the end, which would otherwise be by zero for a ring that is a
    // line or a point.
    if (!best || bestArea <= 0)
        return Centre(o);
    double a = 0, cx = 0, cy = 0;
    const Ring& r = *best;
    for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
        const double f = r[j].first * r[i].second - r[i].first * r[j].second;
        a += f;
        cx += (r[j].first + r[i].first) * f;
        cy += (r[j].second + r[i].second) * f;
    }
    // The centroid is the sum divided by six times the area, and a is already twice the area,
    // hence 3 * a. For the unit square a is 2 and cx is 3, giving 3 / 6 = 0.5. The winding
    // direction does not matter, as the sign of a cancels that of cx and cy.
    return {cx / (3 * a), cy / (3 * a)};
}

// Degrees as whole millionths, rounded to the nearest: -117.2803056 becomes -117280306. The
// argument must be finite and of ordinary size to fit the integer.
qint64 Micro(double deg) { return std::llround(deg * 1'000'000.0); }

// A position the map can use: finite numbers ("nan" and "inf" read as numbers)
// on the globe.
bool OnGlobe(double lon, double lat) { return std::abs(lat) <= 90 && std::abs(lon) <= 360; }

// Reads a whole source file into memory. A file that cannot be opened throws, with its path in the
// message, so a build does not go on with empty data.
QByteArray ReadSource(const QString& folder, const char* name)
{
    QFile f(QDir(folder).filePath(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + f.fileName().toStdString());
    return f.readAll();
}

// A database written under a temporary name and renamed when complete.
class NewDatabase {
public:
    explicit NewDatabase(const QString& path) : path_(path), temp_(path + QStringLiteral(".tmp"))
    {
        // A run that was cut short can leave its temporary file behind. Opening that one again
        // would make the CREATE TABLE statements fail on tables that exist already.
        QFile::remove(temp_);
        db.Open(temp_, db::OpenMode::ReadWriteCreate);
    }
    // A database still open here was not committed, for instance because a writer threw halfway.
    // The unfinished file is dropped, and the one under the final name stays as it was.
    ~NewDatabase()
    {
        if (db.IsOpen()) {
            db.Close();
            QFile::remove(temp_);
        }
    }
    // Call it last, after the transaction on db is committed. Closing comes first so that the file
    // is complete and no longer held open when it is renamed.
    void Commit()
    {
        db.Close();
        // QFile::rename does not overwrite, so the earlier file has to go before the new one can
        // take its name.
        QFile::remove(path_);
        if (!QFile::rename(temp_, path_))
            throw std::runtime_error("cannot write " + path_.toStdString());
    }
    // Open from construction until Commit. Writers create their transaction after this object, so
    // on an exception the transaction is destroyed first, while the database is still open.
    db::Database db;

private:
    QString path_;
    QString temp_;
};

// Creates the tables of a vector layer without any rows: one table per state, named by its number,
// such as data6 for state 6. codeColumn names the second column, which differs between the layers.
void WriteVectorSource(const QString& path, const char* codeColumn, const std::vector<int>& states)
{
    QString columns = QStringLiteral("id INTEGER, %1 INTEGER, seq INTEGER").arg(QLatin1String(codeColumn));
    // arg replaces both %1 marks with the same number, so k = 3 adds long3 and lat3. Ten rounds
    // give 20 coordinate columns after the three leading ones.
    for (int k = 1; k <= 10; ++k)
        columns += QStringLiteral(", long%1 INTEGER, lat%1 INTEGER").arg(k);
    NewDatabase out(path);
    db::Transaction t(out.db);
    for (const int s : states)
        out.db.Exec(QStringLiteral("CREATE TABLE data%1 (%2)").arg(s).arg(columns));
    t.Commit();
    out.Commit();
}

}  // namespace

// Decodes all arcs first and then builds the geometries of the named object, since rings hold only
// arc numbers. Malformed JSON, positions that are not finite, arc numbers out of range and
// excessive stitching throw; an object name that is not in the file gives an empty list.
// pointsStitched may be null.
std::vector<Outline> ReadTopoJson(const QByteArray& json, const QString& object, std::size_t* pointsStitched)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (doc.isNull())
        throw std::runtime_error("TopoJSON: " + err.errorString().toStdString());
    const QJsonObject topo = doc.object();
    const QJsonObject transform = topo.value(QLatin1String("transform")).toObject();
    const QJsonArray scale = transform.value(QLatin1String("scale")).toArray();
    const QJsonArray translate = transform.value(QLatin1String("translate")).toArray();
    // A topology with a transform stores its points as scaled differences; one without it stores
    // plain coordinates, for which scale 1 and offset 0 stand in.
    const bool quantised = !scale.isEmpty();
    const double sx = quantised ? scale.at(0).toDouble() : 1, sy = quantised ? scale.at(1).toDouble() : 1;
    const double tx = quantised ? translate.at(0).toDouble() : 0, ty = quantised ? translate.at(1).toDouble() : 0;

    // Large numbers can overflow to infinity while they are summed or scaled, and one such point
    // would spoil every box and centroid computed from it.
    auto finite = [](double lon, double lat) {
        if (!std::isfinite(lon) || !std::isfinite(lat))
            throw std::runtime_error("TopoJSON: a position is not a finite number");
        return std::pair<double, double>(lon, lat);
    };
    std::vector<Ring> arcs;
    for (const QJsonValue& a : topo.value(QLatin1String("arcs")).toArray()) {
        Ring pts;
        // The running position starts again at zero for each arc. With scale 0.01 and offset -100,
        // stored x values of 5 and 2 add up to 5 and 7, which are the longitudes -99.95 and
        // -99.93.
        double x = 0, y = 0;
        for (const QJsonValue& p : a.toArray()) {
            const QJsonArray xy = p.toArray();
            if (quantised) {
                x += xy.at(0).toDouble();
                y += xy.at(1).toDouble();
                pts.push_back(finite(x * sx + tx, y * sy + ty));
            } else {
                pts.push_back(finite(xy.at(0).toDouble(), xy.at(1).toDouble()));
            }
        }
        // Empty arcs are kept too, because rings refer to arcs by their position in this list.
        arcs.push_back(std::move(pts));
    }
    // Rings are stitched from shared arcs, so one arc can be named many
    // times. A topology names each arc once or twice (the two sides of a
    // border); a file naming a long arc thousands of times would ask for
    // work and memory far beyond its size. The points stitched stay within a
    // budget of one per byte of the file (every point of an arc takes several
    // bytes of text).
    const std::size_t budget = static_cast<std::size_t>(json.size()) + 16;
    std::size_t unused = 0;
    // Counts straight into the caller's variable when there is one, so the count is there even if
    // the limit below throws. It counts whole arcs, including the joint points that are dropped in
    // stitching.
    std::size_t& stitched = pointsStitched ? *pointsStitched : unused;
    stitched = 0;
    auto ring = [&](const QJsonArray& indices) {
        Ring r;
        for (const QJsonValue& v : indices) {
            const int i = v.toInt();
            const bool reversed = i < 0;
            // A negative number means the arc is walked backwards, and ~i recovers its index: -1
            // is arc 0 and -3 is arc 2. Zero could not carry a minus sign, hence the complement.
            // at throws for a number beyond the list.
            const Ring& arc = arcs.at(static_cast<std::size_t>(reversed ? ~i : i));
            // Checked before the points are copied, so memory stays within the budget too.
            if (stitched + arc.size() > budget)
                throw std::runtime_error("TopoJSON: the rings name their arcs far more often than a topology does");
            stitched += arc.size();
            // Each arc after the first repeats the previous arc's last point.
            const std::size_t skip = r.empty() || arc.empty() ? 0 : 1;
            // Walked backwards, the shared point is the arc's last stored one, so the skip applies
            // at rbegin. With arc 0 as A B C and arc 1 as E D C, the ring 0, -2 becomes A B C D E.
            if (reversed)
                r.insert(r.end(), arc.rbegin() + static_cast<std::ptrdiff_t>(skip), arc.rend());
            else
                r.insert(r.end(), arc.begin() + static_cast<std::ptrdiff_t>(skip), arc.end());
        }
        return r;
    };
    // Keeps the order of the file, outer ring first and holes after it, which LabelPoint relies
    // on.
    auto polygon = [&](const QJsonArray& rings) {
        std::vector<Ring> p;
        for (const QJsonValue& r : rings)
            p.push_back(ring(r.toArray()));
        return p;
    };

    std::vector<Outline> out;
    const QJsonObject obj = topo.value(QLatin1String("objects")).toObject().value(object).toObject();
    for (const QJsonValue& gv : obj.value(QLatin1String("geometries")).toArray()) {
        const QJsonObject g = gv.toObject();
        Outline o;
        // An id may be a string or a number in the JSON; going through a variant turns both into
        // text.
        o.id = g.value(QLatin1String("id")).toVariant().toString();
        o.name = g.value(QLatin1String("properties")).toObject().value(QLatin1String("name")).toString();
        const QString type = g.value(QLatin1String("type")).toString();
        const QJsonArray arcsOf = g.value(QLatin1String("arcs")).toArray();
        // A geometry of another type stays in the list with its id and name but no polygons. Code
        // that needs a shape therefore has to test for empty polygons.
        if (type == QLatin1String("Polygon")) {
            o.polygons.push_back(polygon(arcsOf));
        } else if (type == QLatin1String("MultiPolygon")) {
            for (const QJsonValue& p : arcsOf)
                o.polygons.push_back(polygon(p.toArray()));
        }
        out.push_back(std::move(o));
    }
    return out;
}

// Splits one line at the commas outside quotes, in a single pass. For example, 7,"Smith, ""A""",x
// gives the three fields 7, then Smith, "A", then x. An empty field is kept, also after a trailing
// comma, so the result has at least one field.
std::vector<QString> SplitCsvLine(const QString& line)
{
    std::vector<QString> fields;
    QString cur;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                // Two quotes in a row within a quoted field stand for one. The second is stepped
                // over here, or it would be taken as the end of the field.
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no comma after it, so it is added here.
    fields.push_back(cur);
    return fields;
}

// Counts how many edges lie east of the point on its latitude; an odd count means inside. All
// rings feed one flag, so a point in a hole crosses the outer ring and the hole and comes out as
// outside.
bool Contains(const Outline& o, double lon, double lat)
{
    bool inside = false;
    for (const auto& poly : o.polygons) {
        for (const Ring& r : poly) {
            for (std::size_t i = 0, j = r.size() - 1; i < r.size(); j = i++) {
                const auto [xi, yi] = r[i];
                const auto [xj, yj] = r[j];
                // The first half picks edges with one end above the latitude and the other at or
                // below it. A corner exactly at that latitude is thus not counted twice, and level
                // edges drop out, so yj - yi is never zero. In a square from 0 to 4, the point 2,
                // 2 passes only the edge at x = 4 and is inside.
                if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
        }
    }
    return inside;
}

// Writes each ring as a chain of its own: id, reference longitude and latitude, the points as
// longitude and latitude pairs, then a zero. A ring of five points takes 3 + 10 + 1 = 14 values.
// Rings of one outline repeat the same id and reference point.
QByteArray ChainFile(const std::vector<Outline>& outlines)
{
    QByteArray out;
    JobMapFiles::AppendInt32(out, 0);  // the head the readers skip
    for (const Outline& o : outlines) {
        const auto [refLon, refLat] = Centre(o);
        // The id is stored as a float like the values around it; a FIPS number has at most five
        // digits, which a float holds exactly.
        const float id = static_cast<float>(o.id.toInt());
        for (const auto& poly : o.polygons) {
            for (const Ring& r : poly) {
                // Without points there would be a chain head with nothing behind it.
                if (r.empty())
                    continue;
                JobMapFiles::AppendFloat(out, id);
                JobMapFiles::AppendFloat(out, static_cast<float>(refLon));
                JobMapFiles::AppendFloat(out, static_cast<float>(refLat));
                for (const auto& [lon, lat] : r) {
                    JobMapFiles::AppendFloat(out, static_cast<float>(lon));
                    JobMapFiles::AppendFloat(out, static_cast<float>(lat));
                }
                JobMapFiles::AppendInt32(out, 0);  // separator of the next chain
            }
        }
    }
    JobMapFiles::AppendInt32(out, 0);  // a chain id of 0 ends the data
    return out;
}

std::vector<Place> ReadPlaces(const QByteArray& csv)
{
    std::vector<Place> out;
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that splitting at the line feed leaves behind.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const std::vector<QString> f = SplitCsvLine(line);
        // The highest index read below is 7, so eight fields are the least a line can have.
        // Messages count lines from 1, hence i + 1.
        if (f.size() < 8)
            throw std::runtime_error("places: short line " + std::to_string(i + 1));
        Place p;
        p.name = f[1];
        p.country = f[2];
        p.admin1 = f[3];
        p.population = f[5].toLongLong();
        p.lat = f[6].toDouble();
        p.lon = f[7].toDouble();
        if (!OnGlobe(p.lon, p.lat))
            throw std::runtime_error("places: no position on line " + std::to_string(i + 1));
        out.push_back(std::move(p));
    }
    return out;
}

// Gives a null string for a number that is not in the table. The numbers have gaps, such as 3, 7
// and 14, so a map is used and not an array.
QString StateAbbreviation(int fips)
{
    static const std::map<int, const char*> codes = {
        {1, "AL"},  {2, "AK"},  {4, "AZ"},  {5, "AR"},  {6, "CA"},  {8, "CO"},  {9, "CT"},  {10, "DE"},
        {11, "DC"}, {12, "FL"}, {13, "GA"}, {15, "HI"}, {16, "ID"}, {17, "IL"}, {18, "IN"}, {19, "IA"},
        {20, "KS"}, {21, "KY"}, {22, "LA"}, {23, "ME"}, {24, "MD"}, {25, "MA"}, {26, "MI"}, {27, "MN"},
        {28, "MS"}, {29, "MO"}, {30, "MT"}, {31, "NE"}, {32, "NV"}, {33, "NH"}, {34, "NJ"}, {35, "NM"},
        {36, "NY"}, {37, "NC"}, {38, "ND"}, {39, "OH"}, {40, "OK"}, {41, "OR"}, {42, "PA"}, {44, "RI"},
        {45, "SC"}, {46, "SD"}, {47, "TN"}, {48, "TX"}, {49, "UT"}, {50, "VT"}, {51, "VA"}, {53, "WA"},
        {54, "WV"}, {55, "WI"}, {56, "WY"}, {60, "AS"}, {66, "GU"}, {69, "MP"}, {72, "PR"}, {78, "VI"},
    };
    const auto it = codes.find(fips);
    return it == codes.end() ? QString() : QString::fromLatin1(it->second);
}

namespace {

// fips.mdb: county boxes and the US places that fall in each county.
void WriteFips(const QDir& out, const std::vector<Outline>& countyOutlines, const std::vector<Box>& boxes,
               const std::vector<Place>& places)
{
    NewDatabase fips(out.filePath(QStringLiteral("fips.mdb")));
    db::Transaction t(fips.db);
    fips.db.Exec(QStringLiteral(
        "CREATE TABLE fipsloc (fips INTEGER, minlong INTEGER, maxlong INTEGER, minlat INTEGER, maxlat INTEGER);"
        "CREATE TABLE places (fipsstco INTEGER, fipsplace INTEGER, placename TEXT, statealpha TEXT,"
        " countyname TEXT);"
        "CREATE INDEX places_code ON places (fipsstco, fipsplace)"));
    db::Statement loc = fips.db.Prepare(QStringLiteral("INSERT INTO fipsloc VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (std::size_t i = 0; i < countyOutlines.size(); ++i) {
        // The box of an outline without polygons still has its start values, which are far too
        // large for Micro to turn into an integer.
        if (countyOutlines[i].polygons.empty())
            continue;
        loc.Reset();
        loc.BindAll(countyOutlines[i].id.toLongLong(), Micro(boxes[i].minLon), Micro(boxes[i].maxLon),
                    Micro(boxes[i].minLat), Micro(boxes[i].maxLat));
        loc.Execute();
    }
    db::Statement ins = fips.db.Prepare(QStringLiteral("INSERT INTO places VALUES (?1, ?2, ?3, ?4, ?5)"));
    // The last place number given out in each county. A new entry starts at 0 and is raised before
    // use, so the places of a county are numbered 1, 2, 3 in the order of the source.
    std::map<qint64, int> nextCode;
    for (const Place& p : places) {
        if (p.country != QLatin1String("US"))
            continue;
        for (std::size_t i = 0; i < countyOutlines.size(); ++i) {
            // The box is a cheap first test that spares most counties the walk along all their
            // edges. boxes[i] has to belong to countyOutlines[i].
            if (!boxes[i].Holds(p.lon, p.lat) || !Contains(countyOutlines[i], p.lon, p.lat))
                continue;
            const qint64 code = countyOutlines[i].id.toLongLong();
            ins.Reset();
            // The state is the county number without its last three digits: 6037 / 1000 is 6,
            // which gives CA.
            ins.BindAll(code, ++nextCode[code], p.name, StateAbbreviation(static_cast<int>(code / 1000)),
                        countyOutlines[i].name);
            ins.Execute();
            // A place goes to the first county that contains it and is written once. One that
            // falls in no county gets no row.
            break;
        }
    }
    t.Commit();
    fips.Commit();
}

// Places.mdb: every place of the three countries.
void WritePlaces(const QDir& out, const std::vector<Place>& places)
{
    // Unlike the table in fips.mdb, this one does not depend on the outlines, so places outside
    // every county are included.
    NewDatabase pl(out.filePath(QStringLiteral("Places.mdb")));
    db::Transaction t(pl.db);
    pl.db.Exec(QStringLiteral("CREATE TABLE Places (Name TEXT, Pop INTEGER, Lat REAL, Lon REAL, Country TEXT);"
                              "CREATE INDEX places_pos ON Places (Lat, Lon)"));
    db::Statement ins = pl.db.Prepare(QStringLiteral("INSERT INTO Places VALUES (?1, ?2, ?3, ?4, ?5)"));
    for (const Place& p : places) {
        ins.Reset();
        ins.BindAll(p.name, p.population, p.lat, p.lon, p.country);
        ins.Execute();
    }
    t.Commit();
    pl.Commit();
}

// census2k.mdb: the county and state name layers.
void WriteNameLayers(const QDir& out, const std::vector<Outline>& countyOutlines,
                     const std::vector<Outline>& states)
{
    // Names and label points of the county and state name layers.
    NewDatabase names(out.filePath(QStringLiteral("census2k.mdb")));
    db::Transaction t(names.db);
    names.db.Exec(QStringLiteral("CREATE TABLE County (fips INTEGER, pname TEXT, Lat REAL, Lon REAL);"
                                 "CREATE TABLE State (fips INTEGER, pname TEXT, Lat REAL, Lon REAL)"));
    db::Statement county = names.db.Prepare(QStringLiteral("INSERT INTO County VALUES (?1, ?2, ?3, ?4)"));
    for (const Outline& c : countyOutlines) {
        // Without a shape LabelPoint would answer 0, 0 and put the name in the sea off Africa.
        if (c.polygons.empty())
            continue;
        const auto [lon, lat] = LabelPoint(c);
        // Stored with the suffix the name layer drops when it writes them.
        county.Reset();
        // LabelPoint returns longitude first, while the table has latitude first.
        county.BindAll(c.id.toLongLong(), c.name + QStringLiteral(" County"), lat, lon);
        county.Execute();
    }
    db::Statement state = names.db.Prepare(QStringLiteral("INSERT INTO State VALUES (?1, ?2, ?3, ?4)"));
    for (const Outline& s : states) {
        // FIPS state numbers have two digits at most, so this leaves out the outlines with ids 124
        // and 484 that Build adds to the states.
        if (s.polygons.empty() || s.id.toInt() > 99)
            continue;
        const auto [lon, lat] = LabelPoint(s);
        state.Reset();
        state.BindAll(s.id.toLongLong(), s.name, lat, lon);
        state.Execute();
    }
    t.Commit();
    names.Commit();
}

// NCES_FIPS.mdb: the names of the outline chains.
void WriteChainNames(const QDir& out, const std::vector<Outline>& countyOutlines,
                     const std::vector<Outline>& states)
{
    // The FIPS names of the outline chains: a job's state and county
    // outlines are named through them (chain number = FIPS number).
    NewDatabase fipsNames(out.filePath(QStringLiteral("NCES_FIPS.mdb")));
    db::Transaction t(fipsNames.db);
    fipsNames.db.Exec(QStringLiteral("CREATE TABLE CountyPoly (Poly INTEGER, Name TEXT, CFIPS INTEGER, SFIPS INTEGER);"
                                     "CREATE TABLE StatePoly (Poly INTEGER, Name TEXT, FIPS INTEGER);"
                                     "CREATE INDEX CountyPolyPoly ON CountyPoly (Poly);"
                                     "CREATE INDEX StatePolyPoly ON StatePoly (Poly)"));
    db::Statement county = fipsNames.db.Prepare(QStringLiteral("INSERT INTO CountyPoly VALUES (?1, ?2, ?3, ?4)"));
    for (const Outline& c : countyOutlines) {
        const int id = c.id.toInt();
        county.Reset();
        // Splits the number into county and state: 6037 gives 37 and 6.
        county.BindAll(id, c.name, id % 1000, id / 1000);
        county.Execute();
    }
    db::Statement state = fipsNames.db.Prepare(QStringLiteral("INSERT INTO StatePoly VALUES (?1, ?2, ?3)"));
    for (const Outline& st : states) {
        const int id = st.id.toInt();
        if (id > 99)
            continue;  // the national outlines of Canada and Mexico
        state.Reset();
        state.BindAll(id, st.name, id);
        state.Execute();
    }
    t.Commit();
    fipsNames.Commit();
}

// The airport layer.
void WriteAirports(const QString& sourceFolder, const QDir& out)
{
    // The airport layer's database: positions and names, no runways in
    // the public data. The vintage is unknown, so the name carries an
    // old date and any dated database the user installs is preferred.
    const QByteArray csv = ReadSource(sourceFolder, "airports.csv");
    // Opened only after the source has been read, so a missing airports.csv leaves no temporary
    // file. The Runway table is created but stays empty.
    NewDatabase air(out.filePath(QStringLiteral("2000_Jan_01_airport.mdb")));
    db::Transaction t(air.db);
    air.db.Exec(QStringLiteral("CREATE TABLE Airport (location_id TEXT, airport_facility_name TEXT, city TEXT,"
                               " state TEXT, lat REAL, lon REAL);"
                               "CREATE TABLE Runway (location_id TEXT, blat REAL, blon REAL, rlat REAL, rlon REAL)"));
    db::Statement ins = air.db.Prepare(QStringLiteral("INSERT INTO Airport VALUES (?1, ?2, ?3, ?4, ?5, ?6)"));
    const QList<QByteArray> lines = csv.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const std::vector<QString> f = SplitCsvLine(line);
        // The highest index used is 6. Field 4 is not stored.
        if (f.size() < 7)
            throw std::runtime_error("airports: short line " + std::to_string(i + 1));
        // Latitude is field 5 and longitude field 6, one place earlier than in the places file,
        // while OnGlobe takes the longitude first.
        if (!OnGlobe(f[6].toDouble(), f[5].toDouble()))
            throw std::runtime_error("airports: no position on line " + std::to_string(i + 1));
        ins.Reset();
        ins.BindAll(f[0], f[1], f[2], f[3], f[5].toDouble(), f[6].toDouble());
        ins.Execute();
    }
    t.Commit();
    air.Commit();
}

}  // namespace

// Writes all outputs into outFolder, creating it if needed. Each output is replaced on its own, so
// a failure partway leaves the ones already written in place.
void Build(const QString& sourceFolder, const QString& outFolder)
{
    QDir().mkpath(outFolder);
    const QDir out(outFolder);
    // Reading these sources before the first write means that a missing or malformed one changes
    // nothing in the output folder.
    const QByteArray counties = ReadSource(sourceFolder, "counties-10m.json");
    const QByteArray countries = ReadSource(sourceFolder, "countries-50m.json");
    const std::vector<Place> places = ReadPlaces(ReadSource(sourceFolder, "places-us-ca-mx.csv"));

    std::vector<Outline> states = ReadTopoJson(counties, QStringLiteral("states"));
    for (Outline& c : ReadTopoJson(countries, QStringLiteral("countries"))) {
        // The ids of Canada and Mexico in the countries file. Only these two are added, as the
        // United States is already there state by state.
        if (c.id == QLatin1String("124") || c.id == QLatin1String("484"))
            states.push_back(std::move(c));
    }
    const std::vector<Outline> countyOutlines = ReadTopoJson(counties, QStringLiteral("counties"));
    FileTools::WriteFileAtomic(out.filePath(QStringLiteral("stmapH.dat")), ChainFile(states));
    FileTools::WriteFileAtomic(out.filePath(QStringLiteral("comapH.dat")), ChainFile(countyOutlines));

    // The county boxes, and the states that have counties.
    std::vector<Box> boxes;
    std::vector<int> stateNumbers;
    for (const Outline& c : countyOutlines) {
        // Added for every county, even one without polygons, to keep the indexes of both lists in
        // step.
        boxes.push_back(BoxOf(c));
        // The states are taken from the counties and not from the state list, so Canada and Mexico
        // get no data tables.
        const int s = c.id.toInt() / 1000;
        if (std::find(stateNumbers.begin(), stateNumbers.end(), s) == stateNumbers.end())
            stateNumbers.push_back(s);
    }
    std::sort(stateNumbers.begin(), stateNumbers.end());
    WriteFips(out, countyOutlines, boxes, places);
    WritePlaces(out, places);
    WriteNameLayers(out, countyOutlines, states);
    WriteChainNames(out, countyOutlines, states);
    WriteAirports(sourceFolder, out);
    for (const char* name : {"maprd1.mdb", "maprd2.mdb", "maprr.mdb", "maphy.mdb"})
        WriteVectorSource(out.filePath(QLatin1String(name)), "chain", stateNumbers);
    WriteVectorSource(out.filePath(QStringLiteral("mappla.mdb")), "city", stateNumbers);
}

}  // namespace BaseMap

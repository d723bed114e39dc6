/*
 * Cuts the national map sources down to the area around one job site, writes the results as
 * compact binary files and reads those files back. BuildVectorMaps drives the writing: for each
 * layer wanted it removes the old file and calls the writer for that kind of source. Writers and
 * readers share one layout, a zero slot, a head, then longitude and latitude pairs up to the next
 * zero slot, so a change on one side needs the same change on the other. The writers collect their
 * output in memory and write it last; their exceptions go to Trap, not to the caller.
 */
#include "app/map/files/JobMapFiles.h"

#include "app/core/modErrorTrap.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ResourcePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace JobMapFiles {
namespace {

// The databases hold positions as whole millionths of a degree, so -71056667 stands for
// -71.056667. Site boxes use the same unit and can be compared with county bounds as integers.
constexpr double kMicro = 1'000'000.0;

// Little-endian 4-byte items.
void PutInt(QByteArray& out, std::int32_t v)
{
    // Shifting an unsigned value gives the same bytes on any host: 1 becomes 01 00 00 00.
    const auto u = static_cast<std::uint32_t>(v);
    const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                       static_cast<char>((u >> 16) & 0xFF), static_cast<char>((u >> 24) & 0xFF)};
    out.append(b, 4);
}

// memcpy takes the bits of the float unchanged, so 1.0f (0x3F800000) is written as 00 00 80 3F.
// FloatAt does the reverse.
void PutFloat(QByteArray& out, float f)
{
    std::uint32_t u = 0;
    std::memcpy(&u, &f, 4);
    PutInt(out, static_cast<std::int32_t>(u));
}

// Adds exactly width bytes, cutting longer text and padding shorter text with spaces.
// ReadPlaceFile finds its fields by fixed offsets, so one byte more or less would shift everything
// behind it.
void PutFixed(QByteArray& out, const QString& text, int width)
{
    QByteArray b = text.toLatin1().left(width);
    b.append(QByteArray(width - b.size(), ' '));
    out.append(b);
}

// Makes no bounds check, so the caller must know that pos + 4 does not pass the end of the data.
// Reading unsigned bytes keeps a value of 0x80 or more from spreading its sign into the higher
// bits.
std::uint32_t RawAt(const QByteArray& data, qsizetype pos)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + pos);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

float FloatAt(const QByteArray& data, qsizetype pos)
{
    const std::uint32_t u = RawAt(data, pos);
    float f = 0;
    std::memcpy(&f, &u, 4);
    return f;
}

std::int32_t IntAt(const QByteArray& data, qsizetype pos) { return static_cast<std::int32_t>(RawAt(data, pos)); }

// A 4-byte slot that reads as single 0.0 (either sign) ends a chain.
bool IsZeroSlot(const QByteArray& data, qsizetype pos) { return FloatAt(data, pos) == 0.0f; }

// Every position, id and reference point of these files is a finite number;
// a NaN or an infinity (a damaged or hostile file) would reach the map's
// pixel arithmetic, so a chain holding one is left out whole.
bool FiniteSlots(const QByteArray& data, qsizetype from, qsizetype to)
{
    // An empty range counts as finite, and a rest of fewer than 4 bytes is not looked at.
    for (qsizetype p = from; p + 4 <= to; p += 4)
        if (!std::isfinite(FloatAt(data, p)))
            return false;
    return true;
}

// To be called from a catch block, since it passes on the exception being handled at that moment.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modMapping:") + procedure + ":0", show, std::current_exception());
}

// One row's ten point slots, written in slot order; an empty slot is skipped.
void PutSlots(QByteArray& out, const db::Statement& st, const std::array<int, 20>& cols)
{
    for (int k = 0; k < 10; ++k) {
        const qint64 lon = st.GetInt64(cols[static_cast<std::size_t>(2 * k)]);
        const qint64 lat = st.GetInt64(cols[static_cast<std::size_t>(2 * k + 1)]);
        // A zero in either half marks the slot as empty. This also guards the layout: the smallest
        // other value, 1, becomes 0.000001, so no longitude written here can be taken for a
        // separator.
        if (lon != 0 && lat != 0) {
            PutFloat(out, static_cast<float>(static_cast<double>(lon) / kMicro));
            PutFloat(out, static_cast<float>(static_cast<double>(lat) / kMicro));
        }
    }
}

// SELECT * fixes no column order, so the slots are found by name. long1 and lat1 go to items 0 and
// 1, long10 and lat10 to items 18 and 19, the pairing PutSlots expects.
std::array<int, 20> SlotColumns(const db::Statement& st)
{
    std::array<int, 20> cols{};
    for (int k = 1; k <= 10; ++k) {
        cols[static_cast<std::size_t>(2 * (k - 1))] = st.ColumnIndex(QStringLiteral("long%1").arg(k));
        cols[static_cast<std::size_t>(2 * (k - 1) + 1)] = st.ColumnIndex(QStringLiteral("lat%1").arg(k));
    }
    return cols;
}

// Counties of fipsloc, in stored order, whose boxes meet the site box.
std::vector<std::int64_t> CountiesNear(db::Database& fips, const SiteBox& box)
{
    std::vector<std::int64_t> out;
    db::Statement st = fips.Prepare(QStringLiteral(
        "SELECT fips, minlong, maxlong, minlat, maxlat FROM fipsloc ORDER BY rowid"));
    while (st.Step()) {
        if (BoxMeets(box, st.GetInt64(1), st.GetInt64(2), st.GetInt64(3), st.GetInt64(4)))
            out.push_back(st.GetInt64(0));
    }
    return out;
}

// Integer division drops the last three digits: 25017 gives data25, and 1001 gives data1 without a
// leading zero.
QString StateTable(std::int64_t fips) { return QStringLiteral("data%1").arg(fips / 1000); }

QString FipsPath(const QString& source)
{
    return QFileInfo(source).dir().filePath(QStringLiteral("fips.mdb"));
}

}  // namespace

// Turns the radius from km into millionths of a degree on each axis. At 100 km to the degree, a
// radius of 50 gives 500000, so a site at longitude -71 gets the range -71500000 to -70500000. A
// degree of longitude covers fewer km away from the equator, hence a factor of its own, taken at
// the site's latitude.
SiteBox MakeSiteBox(double lon, double lat, float radius)
{
    const GeoCalc& geo = GeoCalc::Instance();
    const float kLat = geo.KmPerDegLat(lat);
    const float kLon = geo.KmPerDegLon(lat);
    // nearbyint rounds halves to even in the default rounding mode.
    const double dLat = std::nearbyint(static_cast<double>(radius) / kLat * kMicro);
    const double dLon = std::nearbyint(static_cast<double>(radius) / kLon * kMicro);
    SiteBox b;
    b.lonMin = static_cast<std::int64_t>(std::nearbyint(lon * kMicro - dLon));
    b.lonMax = static_cast<std::int64_t>(std::nearbyint(lon * kMicro + dLon));
    b.latMin = static_cast<std::int64_t>(std::nearbyint(lat * kMicro - dLat));
    b.latMax = static_cast<std::int64_t>(std::nearbyint(lat * kMicro + dLat));
    return b;
}

// Two boxes miss each other if one ends before the other begins on either axis. Touching edges
// count as meeting: with lonMin at -71500000, a county with maxlong -71500000 is taken and one
// with -71500001 is not.
bool BoxMeets(const SiteBox& b, std::int64_t minlong, std::int64_t maxlong, std::int64_t minlat, std::int64_t maxlat)
{
    return !(maxlong < b.lonMin || minlong > b.lonMax || maxlat < b.latMin || minlat > b.latMax);
}

// Picks chains by the distance of their reference point alone and copies them whole, so a chain is
// never cut at the radius.
void MakeJobMap(const QString& source, const QString& target, double lon, double lat, float radius)
{
    if (!QFileInfo::exists(source))
        return;
    try {
        const QByteArray in = FileTools::ReadFile(source);
        QByteArray out;
        const GeoCalc& geo = GeoCalc::Instance();
        // Steps over the separator before the first chain, so that the loop starts at an id; a
        // zero slot in that place ends the source.
        qsizetype pos = 4;
        const qsizetype end = in.size();
        while (pos + 4 <= end && !IsZeroSlot(in, pos)) {
            const qsizetype idPos = pos;
            pos += 4;
            if (pos + 8 > end)
                break;
            const float refLon = FloatAt(in, pos);
            const float refLat = FloatAt(in, pos + 4);
            pos += 8;
            double north = 0, west = 0;
            // The distance is rounded to whole km before the strict test below: with radius 50,
            // 49.4 becomes 49 and passes, while 49.5 becomes 50 and fails.
            const double d = std::nearbyint(geo.LatLonToKm(lat, lon, refLat, refLon, north, west));
            const qsizetype pointsAt = pos;
            // Vertices up to the next separator (or the end of the source).
            while (pos + 4 <= end && !IsZeroSlot(in, pos)) {
                // A slot without its partner sends pos to the end, so both loops finish.
                if (pos + 8 > end) {
                    pos = end;
                    break;
                }
                pos += 8;
            }
            // The vertices have been walked already, so pos is right for the next chain whether
            // this one is kept or not.
            if (d < radius && FiniteSlots(in, idPos, pos)) {
                PutInt(out, 0);
                out.append(in.constData() + idPos, 12);
                out.append(in.constData() + pointsAt, pos - pointsAt);
            }
            pos += 4;  // the separator
        }
        // If no chain is in range, an empty file is written, which ReadChainFile turns into an
        // empty list.
        FileTools::WriteFileAtomic(target, out);
    } catch (...) {
        Trap("MakeJobMap");
    }
}

namespace {

// Walks the rows of every county whose box meets the site box, county by
// county in fipsloc order, each county's rows ordered by the code column
// (chain or city) and seq. `row` gets the county, the row's code and the
// statement positioned on the row, whose point slots are then written.
void ForEachCountyRow(db::Database& fips, db::Database& src, const SiteBox& box, const char* codeColumn,
                      const std::function<void(std::int64_t county, qint64 code, const db::Statement& st)>& row,
                      QByteArray& out)
{
    // Table and column names cannot be bound as parameters, so they go into the SQL text. The
    // table name is quoted but the code column is not, so it must be a plain column name like the
    // two used here. Callers rely on the ordering, because they spot a new chain or place by
    // comparing with the row before.
    const QString code = QLatin1String(codeColumn);
    for (const std::int64_t county : CountiesNear(fips, box)) {
        db::Statement st = src.Prepare(QStringLiteral("SELECT * FROM %1 WHERE id = ?1 ORDER BY %2, seq")
                                           .arg(db::Database::QuoteIdentifier(StateTable(county)), code));
        st.Bind(1, static_cast<qint64>(county));
        std::array<int, 20> cols{};
        bool first = true;
        while (st.Step()) {
            // Looked up once per county, as the next county may come from another state's table.
            if (first) {
                cols = SlotColumns(st);
                first = false;
            }
            // The callback runs before the points are added, so it can put the head of a new chain
            // or place in front of them.
            row(county, st.GetInt64(code), st);
            PutSlots(out, st, cols);
        }
    }
}

}  // namespace

void MakeJobMap2(const QString& source, const QString& target, double lon, double lat, float radius)
{
    if (!QFileInfo::exists(source))
        return;
    try {
        db::Database fips(FipsPath(source), db::OpenMode::ReadOnly);
        db::Database src(source, db::OpenMode::ReadOnly);
        QByteArray out;
        // Chains are numbered from 1 across all counties, so none gets the id 0, at which
        // ReadChainFile would stop.
        float chainCount = 0;
        qint64 lastChain = -9999;
        std::int64_t lastCounty = -9999;
        ForEachCountyRow(
            fips, src, MakeSiteBox(lon, lat, radius), "chain",
            [&](std::int64_t county, qint64 chain, const db::Statement&) {
                // One chain can span several rows, and later rows just add points to it. The
                // county is compared as well, because the next county may use the same code: rows
                // (25017, 5), (25017, 5) and (25021, 5) give chains 1, 1 and 2.
                if (chain == lastChain && county == lastCounty)
                    return;
                chainCount += 1.0f;
                PutInt(out, 0);
                PutFloat(out, chainCount);
                lastChain = chain;
                lastCounty = county;
            },
            out);
        FileTools::WriteFileAtomic(target, out);
    } catch (...) {
        Trap("MakeJobMap2");
    }
}

void MakePlaceMap(const QString& source, const QString& target, double lon, double lat, float radius)
{
    if (!QFileInfo::exists(source))
        return;
    try {
        db::Database fips(FipsPath(source), db::OpenMode::ReadOnly);
        db::Database src(source, db::OpenMode::ReadOnly);
        QByteArray out;
        qint64 lastPlace = -9999;
        std::int64_t lastCounty = -9999;
        db::Statement names = fips.Prepare(QStringLiteral(
            "SELECT placename, statealpha, countyname FROM places WHERE fipsstco = ?1 AND fipsplace = ?2"));
        ForEachCountyRow(
            fips, src, MakeSiteBox(lon, lat, radius), "city",
            [&](std::int64_t county, qint64 city, const db::Statement&) {
                if (city == lastPlace && county == lastCounty)
                    return;
                lastPlace = city;
                lastCounty = county;
                // One prepared statement serves all places, so the previous run and its values are
                // cleared before new ones are bound.
                names.Reset();
                names.ClearBindings();
                names.Bind(1, static_cast<qint64>(county));
                names.Bind(2, city);
                // A place without a name row gives up the whole file, since writing comes after
                // the loop.
                if (!names.Step())
                    throw std::runtime_error("no place " + std::to_string(city) + " in county " +
                                             std::to_string(county));
                PutInt(out, 0);
                PutInt(out, static_cast<std::int32_t>(county));
                PutInt(out, static_cast<std::int32_t>(city));
                // With the two integers before them, the texts make a head of 4 + 4 + 52 + 2 + 22
                // = 84 bytes.
                PutFixed(out, names.GetText(0), 52);
                PutFixed(out, names.GetText(1), 2);
                PutFixed(out, names.GetText(2), 22);
            },
            out);
        // The first zero ends the points of the last place; the second is a county of 0, at which
        // ReadPlaceFile stops.
        PutInt(out, 0);
        PutInt(out, 0);
        FileTools::WriteFileAtomic(target, out);
    } catch (...) {
        Trap("MakePlaceMap");
    }
}

QString NationalMapFolder()
{
    // Run from the build tree, the resource folder is the source tree's data/,
    // which holds only the public inputs; the build writes the data itself.
    return QString::fromStdString((GeneratedDataFolder() / "basemap").string());
}

void AppendInt32(QByteArray& out, std::int32_t value) { PutInt(out, value); }
void AppendFloat(QByteArray& out, float value) { PutFloat(out, value); }

const JobLayerInfo& LayerInfo(JobLayer layer)
{
    // The layer value is the index, so the rows must stay in the order of the JobLayer values. The
    // last item picks the writer: 0 copies chains from a binary source, 1 builds chains from a
    // database, 2 builds places.
    static const JobLayerInfo table[kJobLayerCount] = {
        {".mst", "stmapH.dat", "IncludeSTinJob", 0}, {".mco", "comapH.dat", "IncludeCOinJob", 0},
        {".mr1", "maprd1.mdb", "IncludeR1inJob", 1}, {".mr2", "maprd2.mdb", "IncludeR2inJob", 1},
        {".mrr", "maprr.mdb", "IncludeRRinJob", 1},  {".mhy", "maphy.mdb", "IncludeHYinJob", 1},
        {".mpl", "mappla.mdb", "IncludePLinJob", 2},
    };
    return table[layer];
}

// A database can have a size and tables and still hold no rows, so it must show at least one row
// in some table. For a binary source a size above zero is enough.
bool LayerSourceHasData(const QString& nationalFolder, JobLayer layer)
{
    const JobLayerInfo& info = LayerInfo(layer);
    const QString source = nationalFolder + QLatin1Char('/') + QLatin1String(info.source);
    const QFileInfo f(source);
    if (!f.isFile() || f.size() == 0)
        return false;
    if (info.kind == 0)
        return true;
    try {
        db::Database d(source, db::OpenMode::ReadOnly);
        for (const QString& table : d.Tables())
            if (d.QueryValue(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(db::Database::QuoteIdentifier(table))))
                return true;
    } catch (const std::exception&) {
        // Not a database that can be read: no data either.
    }
    return false;
}

void BuildVectorMaps(const QString& nationalFolder, const QString& jobBase, double lon, double lat,
                     float vectorRadius, const std::array<bool, kJobLayerCount>& include)
{
    for (int i = 0; i < kJobLayerCount; ++i) {
        if (!include[static_cast<std::size_t>(i)])
            continue;
        const JobLayerInfo& info = LayerInfo(static_cast<JobLayer>(i));
        const QString target = jobBase + QLatin1String(info.extension);
        // Removed first because a writer that finds no source or fails writes nothing, and the old
        // file would then pass for the new one. A layer that is not included keeps the file it
        // has.
        QFile::remove(target);
        const QString source = nationalFolder + QLatin1Char('/') + QLatin1String(info.source);
        const float radius = i == kLayerST ? kStateRadiusKm : vectorRadius;
        switch (info.kind) {
        case 0: MakeJobMap(source, target, lon, lat, radius); break;
        case 1: MakeJobMap2(source, target, lon, lat, radius); break;
        default: MakePlaceMap(source, target, lon, lat, radius); break;
        }
    }
}

// --- readers ------------------------------------------------------------------

std::vector<MapChain> ReadChainFile(const QString& path, bool withReference)
{
    std::vector<MapChain> chains;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return chains;
    const QByteArray in = f.readAll();
    const qsizetype end = in.size();
    // withReference must match the writer: true for files of MakeJobMap, whose head is id,
    // longitude and latitude, and false for those of MakeJobMap2, whose head is the id alone. A
    // wrong value would mix up head and points.
    const qsizetype head = withReference ? 12 : 4;
    qsizetype pos = 0;
    // At a separator: head, then points until a zero longitude slot.
    while (pos + 4 + head <= end) {
        // Steps over the separator where the chain before stopped. With a 4-byte head and two
        // points a chain takes 4 + 4 + 16 = 24 bytes, so the next separator is at offset 24.
        pos += 4;
        MapChain c;
        c.id = FloatAt(in, pos);
        if (c.id == 0.0f)
            break;
        if (withReference) {
            c.refLon = FloatAt(in, pos + 4);
            c.refLat = FloatAt(in, pos + 8);
        }
        const qsizetype idAt = pos;
        pos += head;
        while (pos + 8 <= end && !IsZeroSlot(in, pos)) {
            c.points.push_back({FloatAt(in, pos), FloatAt(in, pos + 4)});
            pos += 8;
        }
        // NaN does not equal zero, so it does not end a chain early. The chain is read to its end
        // and left out, and reading goes on with the next one.
        if (FiniteSlots(in, idAt, pos))
            chains.push_back(std::move(c));
    }
    return chains;
}

std::vector<PlaceRecord> ReadPlaceFile(const QString& path)
{
    std::vector<PlaceRecord> places;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return places;
    const QByteArray in = f.readAll();
    const qsizetype end = in.size();
    qsizetype pos = 0;
    while (pos + 8 <= end) {
        pos += 4;
        PlaceRecord r;
        r.county = IntAt(in, pos);
        // Stops at the closing zero county, or where a full head no longer fits in the data.
        if (r.county == 0 || pos + 84 > end)
            break;
        r.place = IntAt(in, pos + 4);
        // The offsets follow from the widths: the name starts at 8, the state at 8 + 52 = 60, the
        // county name at 62, and the points at 62 + 22 = 84. trimmed() takes off the padding.
        auto text = [&](qsizetype at, int width) {
            return QString::fromLatin1(in.constData() + at, width).trimmed();
        };
        r.name = text(pos + 8, 52);
        r.state = text(pos + 60, 2);
        r.countyName = text(pos + 62, 22);
        pos += 84;
        const qsizetype pointsAt = pos;
        while (pos + 8 <= end && !IsZeroSlot(in, pos)) {
            r.points.push_back({FloatAt(in, pos), FloatAt(in, pos + 4)});
            pos += 8;
        }
        // Only the points are tested, because the head holds integers and text whose bytes need
        // not form finite floats.
        if (FiniteSlots(in, pointsAt, pos))
            places.push_back(std::move(r));
    }
    return places;
}

}  // namespace JobMapFiles

/*
 * Reads state and county outlines from binary files of floats, names them from a database and
 * tells which outline holds a point. ReadStates and ReadCounties fill two shared lists, which have
 * to be loaded before StatePolyAt, StateAt or CountyAt can find anything. The polygon pointers
 * handed out point into those lists and are dead after a new read or ReleaseOutlines.
 * NationalStateFipsAt stands apart: it loads a list of its own at its first call and keeps it for
 * the run.
 */
#include "app/coverage/modFIPS.h"

#include "app/core/modErrorTrap.h"
#include "app/map/files/JobMapFiles.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace modFIPS {

namespace {

// Nullopt means that nothing was read, the read failed or the outlines were released; a file that
// does not exist leaves an empty list instead.
std::optional<OutlineList> gStatePolys;
std::optional<OutlineList> gCountyPolys;

float FloatAt(const QByteArray& b, qsizetype at)
{
    // Past the end reads as 0, which ends the last chain and the list.
    if (at < 0 || at + 4 > b.size())
        return 0.0f;
    // The bytes are stored lowest first, so they are gathered from the last to the first: 00 00 C8
    // 42 becomes 0x42C80000, which is 100.0. This holds whatever the byte order of the machine.
    std::uint32_t bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | static_cast<unsigned char>(b[at + i]);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::int32_t ChainNumber(float v, const QString& path)
{
    // The limit of 2.0e9 lies below the int32 maximum of 2147483647, so together with the test for
    // finite values it keeps the cast below defined.
    if (!std::isfinite(v) || v != std::floor(v) || std::fabs(v) > 2.0e9f)
        throw std::runtime_error(path.toStdString() + ": a chain number is not a whole number");
    return static_cast<std::int32_t>(v);
}

// The outline files also hold the neighbouring countries (Canada 124,
// Mexico 484 by their ISO numbers), which the names database does not name:
// only a chain of a US state or territory (FIPS state code 1 to 99; a county
// chain is state x 1000 + county) is expected to have a name.
bool IsUsChain(std::int32_t chain, bool county)
{
    // County chain 6037 splits into state 6 and county 37 and passes; 6000 has no county part and
    // fails, as does state chain 124.
    const std::int32_t state = county ? chain / 1000 : chain;
    return state >= 1 && state <= 99 && (!county || chain % 1000 != 0);
}

// The lookups of one open names database: a job's outline files hold some
// hundreds of chains, each looked up, so the database is opened once for a
// whole file and its two queries prepared once.
class NameLookup {
public:
    explicit NameLookup(const QString& dbPath)
        : db_(dbPath, db::OpenMode::ReadOnly),
          state_(db_.Prepare(QStringLiteral("SELECT Name, FIPS FROM StatePoly WHERE Poly = ?1"))),
          county_(db_.Prepare(QStringLiteral("SELECT Name, CFIPS, SFIPS FROM CountyPoly WHERE Poly = ?1"))),
          stateName_(db_.Prepare(QStringLiteral("SELECT Name FROM StatePoly WHERE FIPS = ?1")))
    {
    }

    FIPSRecord State(std::int32_t poly)
    {
        FIPSRecord r;
        r.Poly = poly;
        // The statement still stands on the row of the previous lookup and has to be reset before
        // a new value is bound.
        state_.Reset();
        state_.BindAll(poly);
        if (state_.Step()) {
            r.StateName = state_.GetValue(0).toString();
            r.SFIPS = static_cast<std::int16_t>(state_.GetValue(1).toInt());
        }
        return r;
    }

    FIPSRecord County(std::int32_t poly)
    {
        FIPSRecord r;
        r.Poly = poly;
        county_.Reset();
        county_.BindAll(poly);
        if (county_.Step()) {
            r.CountyName = county_.GetValue(0).toString();
            r.CFIPS = static_cast<std::int16_t>(county_.GetValue(1).toInt());
            r.SFIPS = static_cast<std::int16_t>(county_.GetValue(2).toInt());
        }
        // The county row carries its state only as a number, so the state's name takes a second
        // query. Without a county row or a state number the name is left as it was.
        if (r.SFIPS > 0) {
            stateName_.Reset();
            stateName_.BindAll(static_cast<int>(r.SFIPS));
            if (stateName_.Step())
                r.StateName = stateName_.GetValue(0).toString();
        }
        return r;
    }

private:
    // Declared before the statements so that it is opened before they are prepared and closed
    // after they are gone.
    db::Database db_;
    db::Statement state_, county_, stateName_;
};

// Walks the file as a 4-byte head, a chain number, then for each chain a start point and its
// vertices as (lon, lat) float pairs. A pair with x 0 closes the chain, and its y is the next
// chain number: (0, 6) goes on with chain 6, (0, 0) ends the file. A missing file gives an empty
// list, while one that cannot be opened or holds bad numbers throws.
template <typename Name>
OutlineList Build(const QString& path, const QString& dbPath, bool county, std::vector<std::int32_t>* unnamed,
                  Name name)
{
    OutlineList list;
    if (!QFileInfo::exists(path))
        return list;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(path.toStdString() + ": cannot be read");
    const QByteArray b = f.readAll();
    qsizetype at = 4;  // the head
    float chain = FloatAt(b, at);
    at += 4;
    std::optional<NameLookup> names;   // opened at the first chain
    while (chain != 0.0f) {
        const std::int32_t n = ChainNumber(chain, path);
        if (!names)
            names.emplace(dbPath);
        const FIPSRecord rec = county ? names->County(n) : names->State(n);
        if (unnamed && rec.SFIPS == 0 && rec.CFIPS == 0 && IsUsChain(n, county))
            unnamed->push_back(n);
        OutlinePolygon op;
        op.key = QString::number(n);
        name(op.poly, rec);
        const float lon0 = FloatAt(b, at), lat0 = FloatAt(b, at + 4);
        at += 8;
        if (!std::isfinite(lon0) || !std::isfinite(lat0))
            throw std::runtime_error(path.toStdString() + ": a point is not a number");
        // The start point becomes the polygon's origin and is not added as a vertex.
        op.poly.SetZeroLon(lon0);
        op.poly.SetZeroLat(lat0);
        for (;;) {
            const float x = FloatAt(b, at), y = FloatAt(b, at + 4);
            at += 8;
            // This test comes before the range check because y is a chain number here, and one
            // such as 6037 would be refused as a latitude.
            if (x == 0.0f) {
                chain = y;
                break;
            }
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 360 || std::fabs(y) > 90)
                throw std::runtime_error(path.toStdString() + ": a point lies off the globe");
            // Vertices past the limit are dropped but still read, so that the position stays in
            // step and the next chain is found.
            if (op.poly.pointcount() < Polygon::kMaxPoints)
                op.poly.AddPoint(x, y);
        }
        list.push_back(std::move(op));
    }
    return list;
}

void Report(const char* what, const QString& path, const std::vector<std::int32_t>& unnamed)
{
    if (unnamed.empty())
        return;
    QString numbers;
    // The log line gives the full number of chains but lists the first 20 at most.
    for (std::size_t i = 0; i < unnamed.size() && i < 20; ++i)
        numbers += (i ? QStringLiteral(", ") : QString()) + QString::number(unnamed[i]);
    modErrorTrap::WriteErrorLog(QStringLiteral("modFIPS: %1 chains of %2 have no name in %3: %4")
                                    .arg(unnamed.size())
                                    .arg(path, NamesDatabasePath(), numbers)
                                    .toStdString() +
                                std::string(" (") + what + ")");
}

}  // namespace

QString NamesDatabasePath() { return QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("NCES_FIPS.mdb")); }

FIPSRecord GetStateFIPSfromPoly(std::int32_t poly, const QString& dbPath) { return NameLookup(dbPath).State(poly); }

FIPSRecord GetCountyFIPSfromPoly(std::int32_t poly, const QString& dbPath) { return NameLookup(dbPath).County(poly); }

OutlineList MakeStatePolyCollection(const QString& path, const QString& dbPath, std::vector<std::int32_t>* unnamed)
{
    return Build(path, dbPath, false, unnamed, [](Polygon& p, const FIPSRecord& r) {
        p.Name = QStringLiteral("%1").arg(r.SFIPS, 2, 10, QChar('0')).toStdString();
        p.Description = r.StateName.toStdString();
    });
}

OutlineList MakeCountyPolyCollection(const QString& path, const QString& dbPath, std::vector<std::int32_t>* unnamed)
{
    return Build(path, dbPath, true, unnamed, [](Polygon& p, const FIPSRecord& r) {
        // The name is the five-digit county code: state 6 and county 37 give 06037.
        p.Name = QStringLiteral("%1%2").arg(r.SFIPS, 2, 10, QChar('0')).arg(r.CFIPS, 3, 10, QChar('0')).toStdString();
        p.Description = (r.CountyName + QStringLiteral(", ") + r.StateName).toStdString();
    });
}

const std::optional<OutlineList>& StatePolys() { return gStatePolys; }
const std::optional<OutlineList>& CountyPolys() { return gCountyPolys; }

void ReleaseOutlines()
{
    gStatePolys.reset();
    gCountyPolys.reset();
}

void ReadStates(const QString& path)
{
    try {
        std::vector<std::int32_t> unnamed;
        gStatePolys = MakeStatePolyCollection(path, NamesDatabasePath(), &unnamed);
        Report("states", path, unnamed);
    } catch (const std::exception& e) {
        // Without this the outlines of an earlier successful read would stay in use after a failed
        // one.
        gStatePolys.reset();
        bool show = true;
        modErrorTrap::ErrTrap("modFIPS:MakeStatePolyCollection:0", show, e);
    }
}

void ReadCounties(const QString& path)
{
    try {
        std::vector<std::int32_t> unnamed;
        gCountyPolys = MakeCountyPolyCollection(path, NamesDatabasePath(), &unnamed);
        Report("counties", path, unnamed);
    } catch (const std::exception& e) {
        gCountyPolys.reset();
        bool show = true;
        modErrorTrap::ErrTrap("modFIPS:MakeCountyPolyCollection:0", show, e);
    }
}

Polygon ToKmPlane(const Polygon& outline)
{
    Polygon km;
    km.SetZeroLat(outline.ZeroLat());
    km.SetZeroLon(outline.ZeroLon());
    km.Name = outline.Name;
    km.Description = outline.Description;
    // A vertex (-118250, 34050) stands for longitude -118.25 and latitude 34.05. The result keeps
    // the origin in degrees, while its vertices are kilometres from it, west_km as x and north_km
    // as y.
    for (const auto& p : outline.RawPoints()) {
        double north_km = 0, west_km = 0;
        // Stored vertices are thousandths of a degree: (lon, lat).
        GeoCalc::Instance().LatLonToKm(outline.ZeroLat(), outline.ZeroLon(), p[1] / 1000.0, p[0] / 1000.0, north_km,
                                       west_km);
        km.AddPoint(static_cast<float>(west_km), static_cast<float>(north_km));
    }
    return km;
}

namespace {
// The first outline of the list holding the point; nullptr when none does.
const Polygon* FirstHolding(const std::optional<OutlineList>& list, double lat_deg, double lon_deg)
{
    if (!list)
        return nullptr;
    // File order decides when outlines overlap. ContainsPoint takes x before y, hence longitude
    // first.
    for (const auto& op : *list)
        if (op.poly.ContainsPoint(static_cast<float>(lon_deg), static_cast<float>(lat_deg)))
            return &op.poly;
    return nullptr;
}
}  // namespace

QString StateAt(double lat_deg, double lon_deg)
{
    const Polygon* state = StatePolyAt(lat_deg, lon_deg);
    return state ? QString::fromStdString(state->Description.toText()) : QString();
}

const Polygon* StatePolyAt(double lat_deg, double lon_deg) { return FirstHolding(gStatePolys, lat_deg, lon_deg); }

const Polygon* CountyAt(double lat_deg, double lon_deg) { return FirstHolding(gCountyPolys, lat_deg, lon_deg); }

int NationalStateFipsAt(double lat_deg, double lon_deg)
{
    // The chain number of a state outline is its FIPS code; the neighbouring
    // countries' outlines (124, 484) hold no state.
    constexpr int kLastStateFips = 78;
    // Initialised once, at the first call, and a failure is kept too: the error is logged a single
    // time and later calls answer 0 without reading again. No list for unnamed chains is passed,
    // so those go unreported here.
    static const std::optional<OutlineList> national = []() -> std::optional<OutlineList> {
        try {
            return MakeStatePolyCollection(QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("stmapH.dat")),
                                           NamesDatabasePath());
        } catch (const std::exception& e) {
            modErrorTrap::WriteErrorLog(std::string("modFIPS: the national state outlines: ") + e.what());
            return std::nullopt;
        }
    }();
    if (!national)
        return 0;
    for (const auto& op : *national) {
        const int fips = op.key.toInt();
        // The number is tested before the polygon, so outline 124 is passed over without the
        // costlier point test.
        if (fips >= 1 && fips <= kLastStateFips &&
            op.poly.ContainsPoint(static_cast<float>(lon_deg), static_cast<float>(lat_deg)))
            return fips;
    }
    return 0;
}

}  // namespace modFIPS

/*
 * Loads ground-conductivity boundary maps and works out from them the conductivity at a point and
 * the boundaries a radial crosses. FromFolder finds the file, has Parse decode it and shares the
 * immutable result through a process-wide cache under one mutex. ValuesBetweenPoints does the
 * geometry with modSphere, and ValueAtPoint calls it along up to sixteen rays. clsCondRadial needs
 * SetMap before a result is read, then computes both answers together when an input has changed.
 */
#include "components/am/groundwave/modM3Data.h"

#include "components/am/groundwave/modSphere.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <sys/stat.h>

namespace qvxAMGWave {

namespace {


float F32(const char* p)
{
    // Going through an integer settles the byte order on any host, and memcpy avoids reading the
    // bits through a pointer of the wrong type.
    const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(p);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The file a map was read from: which file (device and inode), its size and
// time; a copy put in its place with the old one's size and time differs.
struct CacheEntry {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    QDateTime modified;
    std::shared_ptr<const ConductivityMap> map;
};

std::mutex gCacheMutex;
std::map<QString, CacheEntry> gCache;
long gParseCount = 0;

// The point at a distance and bearing on the sphere, without rounding the
// bearing (the Region 2 midpoint).
modSphere::LatLon Destination(double lat, double lon, double dist_km, double bearing_deg)
{
    constexpr double k = 0.017453292519943;
    // Distance as an angle: 111.18 km is one degree, so 1111.8 km gives 10 degrees, about 0.1745
    // rad.
    const double delta = dist_km / 111.18 * k;
    const double p1 = lat * k, l1 = lon * k, th = bearing_deg * k;
    const double p2 = std::asin(std::sin(p1) * std::cos(delta) + std::cos(p1) * std::sin(delta) * std::cos(th));
    const double l2 = l1 + std::atan2(std::sin(th) * std::sin(delta) * std::cos(p1),
                                      std::cos(delta) - std::sin(p1) * std::sin(p2));
    return {p2 / k, l2 / k};
}

}  // namespace

QString ConductivityMap::FileName(MapKind kind)
{
    return kind == MapKind::M3 ? QStringLiteral("M3DATA.BIN") : QStringLiteral("R2DATA.BIN");
}

long ConductivityMap::ParseCount()
{
    std::lock_guard lock(gCacheMutex);
    return gParseCount;
}

ConductivityMap ConductivityMap::Parse(const QByteArray& bytes, const QString& name, MapKind kind)
{
    const qsizetype len = bytes.size();
    // A bare head of 466 bytes passes and gives an empty map; 522 bytes give (522 - 466) / 28 = 2
    // segments. Testing the minimum first keeps the count below from going negative.
    if (len < kMapHeadBytes || (len - kMapHeadBytes) % kMapRecordBytes != 0)
        throw std::runtime_error(QStringLiteral("%1: not a conductivity map (length %2 is not the head and whole segments)")
                                     .arg(name).arg(len).toStdString());
    ConductivityMap m;
    m.kind_ = kind;
    const qsizetype n = (len - kMapHeadBytes) / kMapRecordBytes;
    m.segments_.reserve(static_cast<std::size_t>(n));
    for (qsizetype i = 0; i < n; ++i) {
        const char* p = bytes.constData() + kMapHeadBytes + i * kMapRecordBytes;
        SphSegment s;
        s.ObjNo = qFromLittleEndian<std::int32_t>(p);
        s.lat1 = F32(p + 4);
        s.lon1 = F32(p + 8);
        s.lat2 = F32(p + 12);
        s.lon2 = F32(p + 16);
        s.val1 = F32(p + 20);
        s.val2 = F32(p + 24);
        const auto onGlobe = [](double lat, double lon) {
            return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90 && std::fabs(lon) <= 180;
        };
        if (!onGlobe(s.lat1, s.lon1) || !onGlobe(s.lat2, s.lon2))
            throw std::runtime_error(
                QStringLiteral("%1: segment %2 lies off the globe").arg(name).arg(i + 1).toStdString());
        // The negated comparisons also refuse NaN, which compares false with everything; the
        // isfinite tests catch infinity.
        if (!(s.val1 > 0) || !(s.val2 > 0) || !std::isfinite(s.val1) || !std::isfinite(s.val2))
            throw std::runtime_error(
                QStringLiteral("%1: segment %2 has a conductivity not above 0").arg(name).arg(i + 1).toStdString());
        m.segments_.push_back(s);
    }
    return m;
}

std::shared_ptr<const ConductivityMap> ConductivityMap::FromFolder(const QString& folder, MapKind kind)
{
    const QString wanted = FileName(kind);
    QString path;
    const QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files)) {
        if (fi.fileName().toUpper() == wanted) {
            path = fi.absoluteFilePath();
            break;
        }
    }
    if (path.isEmpty())
        return nullptr;
    const QFileInfo info(path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        st = {};
    const auto device = static_cast<quint64>(st.st_dev), inode = static_cast<quint64>(st.st_ino);
    {
        // The lock is released before the file is read, so a slow parse holds up no other caller.
        // Two threads that miss together may both parse; the later one replaces the entry, and the
        // earlier map lives on through its shared_ptr.
        std::lock_guard lock(gCacheMutex);
        const auto it = gCache.find(path);
        if (it != gCache.end() && it->second.device == device && it->second.inode == inode &&
            it->second.size == info.size() && it->second.modified == info.lastModified())
            return it->second.map;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: cannot be read").arg(path).toStdString());
    auto map = std::make_shared<const ConductivityMap>(Parse(f.readAll(), path, kind));
    std::lock_guard lock(gCacheMutex);
    ++gParseCount;
    gCache[path] = CacheEntry{device, inode, info.size(), info.lastModified(), map};
    return map;
}

std::vector<CondDelta_Type> ConductivityMap::ValuesBetweenPoints(double lat1, double lon1, double lat2,
                                                                 double lon2) const
{
    const modSphere::DistBearing db = modSphere::DistBear(lat1, lon1, lat2, lon2);
    // dSprong_Again rounds the bearing to a whole degree and Destination does not. Swapping them
    // can move the midpoint and so change which segments pass the range test.
    const modSphere::LatLon mid = kind_ == MapKind::M3 ? modSphere::dSprong_Again(lat1, lon1, db.dist_km / 2, db.bearing_deg)
                                                       : Destination(lat1, lon1, db.dist_km / 2, db.bearing_deg);
    // Search radius around the midpoint, never under 200 km: a 100 km path gives 55 and uses 200,
    // a 1000 km path uses 550.
    const double range = std::max(200.0, 1.1 * db.dist_km / 2);
    std::vector<CondDelta_Type> out{CondDelta_Type{}};
    for (const SphSegment& s : segments_) {
        // On the sphere a point is at least its latitude difference away: a
        // cheap test that drops most segments before the great-circle one.
        if (std::fabs(s.lat1 - mid.lat) * 111.18 >= range)
            continue;
        if (!(modSphere::DistBear(s.lat1, s.lon1, mid.lat, mid.lon).dist_km < range))
            continue;
        modSphere::LatLon at;
        bool crosses = false;
        try {
            // `at` can be filled in even when the answer is false, so it is read only once
            // `crosses` is known to be true.
            crosses = modSphere::GCIntersectSegment(lat1, lon1, lat2, lon2, s.lat1, s.lon1, s.lat2, s.lon2, at);
        } catch (const std::domain_error&) {
            crosses = false;  // a segment along the path itself or of no length crosses nothing
        }
        if (crosses)
            out.push_back({modSphere::DistBear(lat1, lon1, at.lat, at.lon).dist_km, s.val1, s.val2});
    }
    return out;
}

std::optional<float> ConductivityMap::ValueAtPoint(double lat, double lon) const
{
    struct Target { double dlat, dlon; };
    std::vector<Target> targets;
    // Four diagonals each at 2, 4 and 6 degrees, then three at 8, make fifteen targets. Order
    // matters: the first ray that settles the value ends the search.
    for (double r : {2.0, 4.0, 6.0})
        for (const Target& t : {Target{r, r}, Target{-r, r}, Target{r, -r}, Target{-r, -r}})
            targets.push_back(t);
    for (const Target& t : {Target{8, 8}, Target{-8, 8}, Target{8, -8}})
        targets.push_back(t);
    for (std::size_t ray = 0; ray < 16; ++ray) {
        // The last ray goes to the middle of the conterminous United States.
        const double tlat = ray < 15 ? lat + targets[ray].dlat : 41.0;
        const double tlon = ray < 15 ? lon + targets[ray].dlon : -97.0;
        std::vector<CondDelta_Type> c = ValuesBetweenPoints(lat, lon, tlat, tlon);
        // Sorting skips element 0, the placeholder ValuesBetweenPoints puts in; that element also
        // keeps begin() + 1 valid when nothing is crossed.
        std::stable_sort(c.begin() + 1, c.end(),
                         [](const CondDelta_Type& a, const CondDelta_Type& b) { return a.Dist < b.Dist; });
        const std::size_t n = c.size() - 1;
        // A ray needs at least two crossings to decide. A boundary repeating its predecessor's
        // pair, in either order, does not show which side is which, so the walk goes on to the
        // first that differs.
        for (std::size_t k = 2; k <= n; ++k) {
            const bool same = c[k].Val1 == c[k - 1].Val1 && c[k].Val2 == c[k - 1].Val2;
            const bool reversed = c[k].Val1 == c[k - 1].Val2 && c[k].Val2 == c[k - 1].Val1;
            if (same || reversed)
                continue;
            const float a = c[1].Val1;
            const float b = c[1].Val2;
            // Boundaries 4|8 then 8|15 stop at k = 2 with a = 4 not shared, so P lies in the 4
            // zone. With 4|8, 8|4, 4|15 the walk stops at k = 3, where a is shared and odd k again
            // picks 4.
            const bool shared = a == c[k].Val1 || a == c[k].Val2;
            // Walking back from the k-th boundary, whose sides differ from the
            // first boundary's, tells which side of the first one P is on.
            const float v = (k % 2 == 1) ? (shared ? a : b) : (shared ? b : a);
            if (v > 0)
                return v;
            break;
        }
    }
    return std::nullopt;
}

void clsCondRadial::SetMap(std::shared_ptr<const ConductivityMap> map)
{
    // Compares pointers, not contents, so handing in the same cached map again keeps the computed
    // answers.
    if (map != map_) {
        map_ = std::move(map);
        upToDate_ = false;
    }
}

void clsCondRadial::Let(double& field, double v)
{
    if (upToDate_ && field == v)
        return;
    field = v;
    upToDate_ = false;
}

void clsCondRadial::Update()
{
    if (upToDate_)
        return;
    if (!map_)
        throw std::runtime_error("No conductivity map");
    // A range of 0 stands for the default, which is written back: Range() reports 2146 after the
    // first computation.
    if (range_ == 0)
        range_ = 2146;
    const modSphere::LatLon end = modSphere::dSprong_Again(refLat_, refLon_, range_, azimuth_);
    sigma_ = map_->ValueAtPoint(refLat_, refLon_);
    std::vector<CondDelta_Type> c = map_->ValuesBetweenPoints(refLat_, refLon_, end.lat, end.lon);
    std::stable_sort(c.begin() + 1, c.end(), [](const CondDelta_Type& a, const CondDelta_Type& b) { return a.Dist < b.Dist; });
    delta_ = std::move(c);
    ++computations_;
    // Set last, so that if a call above throws, the next read computes again instead of returning
    // a half-updated result.
    upToDate_ = true;
}

std::optional<float> clsCondRadial::Sigma() { Update(); return sigma_; }
int clsCondRadial::Count() { Update(); return static_cast<int>(delta_.size()) - 1; }
std::vector<CondDelta_Type> clsCondRadial::DeltaCond() { Update(); return delta_; }

}  // namespace qvxAMGWave

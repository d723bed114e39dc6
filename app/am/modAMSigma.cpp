/*
 * Builds, stores and reads the conductivity along the 72 bearings round an AM site, as files
 * handed on by their path. The radials come from a conductivity map, from one constant value or
 * from a user's CSV, and all three routes end in WriteRadialFile. Map and constant files are first
 * looked for under a name made from the site or the value, and built when none there can be read;
 * the CSV's file is built at each call. For a CSV the rows are parsed first, the map radials are
 * fetched if some bearing needs them, and the two are merged.
 */
#include "app/am/modAMSigma.h"

#include "app/contours/ContourFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"
#include "platform/tools/TextNumber.h"
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace modAMSigma {

using qvxAMGWave::ConductivityMap;
using qvxAMGWave::MapKind;

namespace {

// One element on disk: 8 bytes of Dist, 4 of Val1 and 4 of Val2. It is counted field by field and
// does not rest on the struct's size in memory, which padding could change.
constexpr int kElementBytes = 16;

template <typename T>
void Put(QByteArray& out, T v)
{
    char raw[sizeof(T)];
    qToLittleEndian(v, raw);
    out.append(raw, sizeof(T));
}

// Bits must be the unsigned integer as wide as Float. The copy through memcpy keeps the exact bit
// pattern, so a value read back equals the one written.
template <typename Float, typename Bits>
void PutReal(QByteArray& out, Float v)
{
    Bits bits;
    std::memcpy(&bits, &v, sizeof v);
    Put<Bits>(out, bits);
}

template <typename Float, typename Bits>
Float GetReal(const char* p)
{
    const Bits bits = qFromLittleEndian<Bits>(p);
    Float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Hands the error back instead of throwing it, so that the throw stands at the caller and ends the
// path there.
std::runtime_error Bad(const QString& name, const QString& what)
{
    return std::runtime_error(QStringLiteral("%1: %2").arg(name, what).toStdString());
}

// The whole text as a number, through the one reader of numbers (blanks round it and a leading
// "+" taken, nothing after it, a decimal point).
bool WholeNumber(const QString& text, double& v)
{
    // The output is overwritten even when the text is no number, so callers must go by the
    // returned flag.
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    v = r.value;
    return r.ok();
}

}  // namespace

QByteArray EncodeRadialFile(const RadialFile& file)
{
    QByteArray out;
    for (const Radial& r : file) {
        if (r.empty())
            throw std::invalid_argument("A radial needs its start element");
        // The count is that of the crossings, one less than the elements: a radial with its start
        // element alone writes 0 and takes 20 bytes. An empty radial would write -1, which the
        // decoder refuses.
        Put<std::int32_t>(out, static_cast<std::int32_t>(r.size() - 1));
        for (const CondDelta_Type& e : r) {
            PutReal<double, std::uint64_t>(out, e.Dist);
            PutReal<float, std::uint32_t>(out, e.Val1);
            PutReal<float, std::uint32_t>(out, e.Val2);
        }
    }
    return out;
}

RadialFile DecodeRadialFile(const QByteArray& bytes, const QString& name)
{
    RadialFile file;
    qsizetype at = 0;
    for (int b = 0; b < kRadials; ++b) {
        if (bytes.size() - at < 4)
            throw Bad(name, QStringLiteral("ends before radial %1").arg(b * 5));
        const std::int32_t n = qFromLittleEndian<std::int32_t>(bytes.constData() + at);
        at += 4;
        // Dividing the bytes left, instead of multiplying the count, keeps a huge count from
        // overflowing, and the count is widened before 1 is added. With 20 bytes left after the
        // count, n = 0 passes (20 / 16 = 1 element) and n = 1 is refused. The check must come
        // before the resize, or a damaged count could ask for gigabytes.
        if (n < 0 || (bytes.size() - at) / kElementBytes < static_cast<qsizetype>(n) + 1)
            throw Bad(name, QStringLiteral("radial %1 counts %2 crossings beyond the file's length").arg(b * 5).arg(n));
        Radial& r = file[static_cast<std::size_t>(b)];
        r.resize(static_cast<std::size_t>(n) + 1);
        for (CondDelta_Type& e : r) {
            const char* p = bytes.constData() + at;
            e.Dist = GetReal<double, std::uint64_t>(p);
            e.Val1 = GetReal<float, std::uint32_t>(p + 8);
            e.Val2 = GetReal<float, std::uint32_t>(p + 12);
            at += kElementBytes;
        }
    }
    if (at != bytes.size())
        throw Bad(name, QStringLiteral("holds more than 72 radials"));
    return file;
}

RadialFile ReadRadialFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Bad(path, QStringLiteral("cannot be read"));
    return DecodeRadialFile(f.readAll(), path);
}

void WriteRadialFile(const QString& path, const RadialFile& file)
{
    // Encoding comes before the file is opened, so a radial without its start element throws with
    // nothing on disk touched.
    const QByteArray bytes = EncodeRadialFile(file);
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw Bad(path, QStringLiteral("cannot be written"));
}

float GetCondFromSigmaArray(const Radial& radial, int k)
{
    // The check has no lower bound on k: for 0 or a negative k the loop does not run and the start
    // conductivity comes back. MergeUserRadials can pass -1 when it hands over at the map's first
    // element.
    if (radial.empty() || k > static_cast<int>(radial.size()) - 1)
        throw std::out_of_range("Error Reading Conductivity Data");
    float s = radial[0].Val1;
    for (int i = 1; i <= k; ++i) {
        const CondDelta_Type& e = radial[static_cast<std::size_t>(i)];
        // A crossing may list its two sides in either order. Walking from 15, both {15, 8} and {8,
        // 15} lead to 8. If neither side equals the current value, Val1 is taken.
        s = (s != e.Val1) ? e.Val1 : e.Val2;
    }
    return s;
}

RadialFile BuildMapRadials(qvxAMGWave::AM& am, std::shared_ptr<const ConductivityMap> map, double lat, double lon,
                           const Progress& progress)
{
    RadialFile file;
    qvxAMGWave::clsCondRadial radial;
    radial.SetMap(std::move(map));
    for (int i = 0; i < kRadials; ++i) {
        // Called before the radial is worked out, with its index 0 to 71 and not its bearing.
        if (progress)
            progress(i);
        radial.SetAzimuth(5.0 * i);
        const auto start = am.GC_EndPoint(lat, lon, 1.0, radial.Azimuth());
        if (!start)
            throw std::runtime_error(QStringLiteral("No start point on radial %1").arg(5 * i).toStdString());
        radial.SetRefLat(start->lat);
        radial.SetRefLon(start->lon);
        Radial r = radial.DeltaCond();
        const auto sigma = radial.Sigma();
        if (!sigma)
            throw std::runtime_error(
                QStringLiteral("The map gives no conductivity at the start of radial %1").arg(5 * i).toStdString());
        // Element 0 must carry the conductivity at the start point, since GetCondFromSigmaArray
        // begins its walk there.
        r[0].Val1 = *sigma;
        file[static_cast<std::size_t>(i)] = std::move(r);
    }
    return file;
}

RadialFile ConstantRadials(float sigma)
{
    RadialFile file;
    // One element at distance 0 and no crossing, so the value holds at any distance. The file
    // comes to 72 x 20 = 1440 bytes.
    for (Radial& r : file)
        r = {CondDelta_Type{0, sigma, sigma}};
    return file;
}

QString MapSigmaName(qvxAMGWave::AM& am, double lon, double lat, MapKind kind)
{
    // The extension keeps the two maps' files for one site apart in the same folder. Note the
    // argument order, longitude first, unlike BuildMapRadials.
    return QString::fromStdString(am.GetGeoCodedName(lon, lat)) +
           (kind == MapKind::M3 ? QStringLiteral(".sigma") : QStringLiteral(".R2sigma"));
}

QString ConstSigmaName(float sigma)
{
    return QStringLiteral("%1.ConstSigma").arg(static_cast<double>(sigma), 6, 'f', 1, QLatin1Char('0'));
}

namespace {

// A cached file that parses is used as it is; anything else is built again.
bool SoundCache(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // The whole file is decoded and thrown away: soundness means that it opens and its layout adds
    // up. A failure here is no error for the user, since the caller then writes the file anew.
    try {
        (void)ReadRadialFile(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString InFolder(const QString& folder, const QString& name)
{
    // An existing folder counts as success; missing parent folders are created too.
    if (!QDir().mkpath(folder))
        throw Bad(folder, QStringLiteral("cannot be created"));
    return QDir(folder).filePath(name);
}

}  // namespace

QString MakeMapSigmaFile(qvxAMGWave::AM& am, const QString& sigmaFolder, const QString& mapFolder, MapKind kind,
                         double lon, double lat, const Progress& progress)
{
    const QString path = InFolder(sigmaFolder, MapSigmaName(am, lon, lat, kind));
    // The cache is tried before the map is loaded, so a site whose file is already there needs no
    // map in the maps folder.
    if (SoundCache(path))
        return path;
    const auto map = ConductivityMap::FromFolder(mapFolder, kind);
    if (!map)
        throw MissingMap(QStringLiteral("No %1 in %2")
                             .arg(ConductivityMap::FileName(kind), QDir::toNativeSeparators(mapFolder))
                             .toStdString());
    WriteRadialFile(path, BuildMapRadials(am, map, lat, lon, progress));
    return path;
}

QString MakeConstSigmaFile(const QString& sigmaFolder, float sigma)
{
    // Written as a negated comparison so that NaN is refused along with 0 and negative values.
    if (!(sigma > 0))
        throw std::invalid_argument("A constant conductivity must be above 0");
    const QString path = InFolder(sigmaFolder, ConstSigmaName(sigma));
    if (!SoundCache(path))
        WriteRadialFile(path, ConstantRadials(sigma));
    return path;
}

std::vector<UserRow> ParseUserCsv(const QByteArray& text)
{
    std::vector<UserRow> rows;
    // Holds indexes into rows, not pointers, because rows may move its elements as it grows.
    std::array<int, kRadials> last;  // each bearing's latest row, -1 for none yet
    last.fill(-1);
    // A file saved by a spreadsheet may open with the UTF-8 byte order mark;
    // it belongs to no field.
    static const QByteArray bom("\xEF\xBB\xBF");
    const QList<QByteArray> lines = (text.startsWith(bom) ? text.mid(bom.size()) : text).split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Trimming also drops the carriage return that Windows line ends leave after the split at
        // the newline.
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(QLatin1Char(','));
        // Blank lines are counted too, so the number in a message matches what a text editor
        // shows.
        const int number = static_cast<int>(i) + 1;
        // Only the first line may be a heading, and only when none of its
        // fields is a number: "O,0,15" is a row with a slip, not a heading,
        // and a row dropped without a word changes the contour.
        if (number == 1 && std::none_of(f.begin(), f.end(), [](const QString& x) {
                double v = 0;
                return WholeNumber(x, v);
            }))
            continue;
        const auto refuse = [number, &line](const QString& why) {
            constexpr qsizetype kShown = 60;
            // Both texts go into the message in one arg call: a percent sign followed by a digit
            // in the user's line is then not taken for a place marker.
            const QString shown = line.size() > kShown ? line.left(kShown) + QStringLiteral("...") : line;
            return std::runtime_error(QStringLiteral("Line %1 of the conductivity file %2 (the line reads \"%3\")")
                                          .arg(number)
                                          .arg(why, shown)
                                          .toStdString());
        };
        double bearing = 0;
        double dist = 0;
        if (f.size() < 3 || !WholeNumber(f[0], bearing) || !WholeNumber(f[1], dist) || dist < 0)
            throw refuse(QStringLiteral("does not read as bearing, distance, conductivity"));
        // The radials run every 5 degrees from 0 to 355; a bearing is taken as
        // its nearest whole degree (45.2 is 45). Any other bearing would have
        // no radial to go to, so it is refused rather than lost; the range is
        // checked before the conversion, which a huge number would overflow.
        const double whole = std::nearbyint(bearing);
        // The negated range test also refuses NaN. 359.8 rounds to 360 and is refused, not wrapped
        // to 0; 47 is refused as no multiple of 5; -0.4 rounds to zero and is taken as bearing 0.
        if (!(whole >= 0 && whole <= 355) || static_cast<int>(whole) % 5 != 0)
            throw refuse(QStringLiteral("has the bearing %1: the radials are 0, 5, 10, ..., 355 degrees")
                             .arg(f[0].trimmed()));
        UserRow r;
        r.line = number;
        r.bearing = static_cast<int>(whole);
        r.dist_km = static_cast<float>(dist);
        const QString cond = f[2].trimmed();
        double sigma = 0;
        if (cond.toUpper() == QLatin1String("M3")) {
            r.sigma = kM3;
        } else if (WholeNumber(cond, sigma) && kAmConductivity_mSm.Holds(sigma)) {
            r.sigma = static_cast<float>(sigma);
        } else {
            throw refuse(QStringLiteral("has no conductivity from %1 to %2 mS/m or M3")
                             .arg(kAmConductivity_mSm.least)
                             .arg(kAmConductivity_mSm.most));
        }
        // A bearing's rows go outward, each beyond the one before it on that
        // bearing, and end at its M3 row: a row out of place would be merged
        // into the radial at the wrong distance or not at all. Bearings may
        // come in any order.
        const std::size_t b = static_cast<std::size_t>(r.bearing / 5);
        if (last[b] >= 0) {
            const UserRow& prev = rows[static_cast<std::size_t>(last[b])];
            if (prev.sigma == kM3)
                throw refuse(QStringLiteral("follows the M3 row of the bearing %1 on line %2, after which the map "
                                            "applies")
                                 .arg(r.bearing)
                                 .arg(prev.line));
            // Distances are compared as the stored floats, so two that differ beyond float
            // precision count as equal and the second is refused.
            if (!(r.dist_km > prev.dist_km))
                throw refuse(QStringLiteral("has the distance %1 km, not beyond the %2 km of line %3 on the same "
                                            "bearing")
                                 .arg(f[1].trimmed())
                                 .arg(static_cast<double>(prev.dist_km))
                                 .arg(prev.line));
        }
        // Taken before the push, the size is the index the new row is about to get.
        last[b] = static_cast<int>(rows.size());
        rows.push_back(r);
    }
    return rows;
}

std::vector<int> BearingsLeftToMap(const std::vector<UserRow>& rows)
{
    std::vector<int> out;
    for (int b = 0; b < kRadials; ++b) {
        // RowsOfBearing stops at the M3 row, so looking at the last row is enough to tell whether
        // the bearing hands over. The result runs in ascending order, which BearingsText relies on
        // for its wording.
        const std::vector<UserRow> user = RowsOfBearing(rows, 5 * b);
        if (user.empty() || user.back().sigma == kM3)
            out.push_back(5 * b);
    }
    return out;
}

std::vector<UserRow> RowsOfBearing(const std::vector<UserRow>& rows, int bearing)
{
    std::vector<UserRow> out;
    for (const UserRow& r : rows) {
        if (r.bearing != bearing)
            continue;
        out.push_back(r);
        if (r.sigma == kM3)
            break;
    }
    return out;
}

RadialFile MergeUserRadials(const RadialFile& m3, const std::vector<UserRow>& rows)
{
    RadialFile out;
    for (int b = 0; b < kRadials; ++b) {
        const Radial& M = m3[static_cast<std::size_t>(b)];
        std::vector<UserRow> user = RowsOfBearing(rows, 5 * b);
        // A bearing without rows gets a made-up M3 row at distance 0, which sends it through the
        // branch that copies the whole map radial.
        if (user.empty())
            user.push_back(UserRow{5 * b, 0, kM3, 0});
        Radial O;
        for (std::size_t j = 0; j < user.size(); ++j) {
            const float C = user[j].sigma;
            const float D = user[j].dist_km;
            if (C != kM3) {
                // The first row sets the start conductivity on both sides; each later one is a
                // crossing from the previous row's value to its own. Rows must go outward, as
                // ParseUserCsv ensures.
                O.push_back(j == 0 ? CondDelta_Type{D, C, C} : CondDelta_Type{D, user[j - 1].sigma, C});
                continue;
            }
            // An M3 row that comes first takes the map radial from its start, whatever distance
            // the row gives.
            if (j == 0) {
                O = M;
                break;
            }
            std::size_t a = 0;
            // The map's distance is narrowed to float to match the CSV's, so that equal distances
            // compare as equal.
            while (a < M.size() && static_cast<float>(M[a].Dist) < D)
                ++a;
            // The map has no crossing at or beyond the M3 row, so the last user value holds to the
            // end of the radial.
            if (a == M.size())
                break;
            // This extra crossing brings the walk from the user's value to the map's before the
            // map's own crossing follows at the same distance. Say the user has 10 from 0 km and
            // M3 at 20 km, and the map has 4 up to 30 km, then 15. The radial gets {30, 4, 10} and
            // {30, 4, 15}, and the walk goes 10, 4, 15. Without the first, {30, 4, 15} would turn
            // 10 into 4 and 15 would be missed.
            const CondDelta_Type t{M[a].Dist, GetCondFromSigmaArray(M, static_cast<int>(a) - 1), user[j - 1].sigma};
            if (t.Val1 != t.Val2)
                O.push_back(t);
            O.insert(O.end(), M.begin() + static_cast<std::ptrdiff_t>(a), M.end());
            break;
        }
        out[static_cast<std::size_t>(b)] = std::move(O);
    }
    return out;
}

QString BearingsText(const std::vector<int>& bearings)
{
    constexpr std::size_t kNamed = 3;
    QStringList named;
    for (std::size_t i = 0; i < bearings.size() && i < kNamed; ++i)
        named << QString::number(bearings[i]);
    if (bearings.size() > kNamed + 1)
        return named.join(QStringLiteral(", ")) + QStringLiteral(" and %1 more").arg(bearings.size() - kNamed);
    // A fourth bearing is named, as "and 1 more" would be no shorter: 0, 5, 10, 15 gives "0, 5, 10
    // and 15", while five bearings give "0, 5, 10 and 2 more".
    if (bearings.size() == kNamed + 1)
        named << QString::number(bearings.back());
    if (named.size() < 2)
        return named.join(QString());
    const QString last = named.takeLast();
    return named.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString MakeUserSigmaFile(const std::function<QString()>& m3File, const QString& csvPath)
{
    QFile csv(csvPath);
    if (!csv.open(QIODevice::ReadOnly))
        throw Bad(csvPath, QStringLiteral("cannot be read"));
    std::vector<UserRow> rows;
    try {
        // The parser knows the line but not the file, so its message is wrapped with the path
        // here.
        rows = ParseUserCsv(csv.readAll());
    } catch (const std::runtime_error& e) {
        throw Bad(QDir::toNativeSeparators(csvPath), QString::fromStdString(e.what()));
    }
    const QFileInfo info(csvPath);
    // Just the last extension is replaced: "site.v2.csv" gives "site.v2.usrsigma" beside it.
    const QString path = info.dir().filePath(info.completeBaseName() + QStringLiteral(".usrsigma"));
    // The map is read only when some bearing hands over to it: a file that
    // covers every radial to its end needs no map at all.
    RadialFile m3;
    const std::vector<int> left = BearingsLeftToMap(rows);
    if (!left.empty()) {
        try {
            m3 = ReadRadialFile(m3File());
        } catch (const MissingMap& e) {
            // Thrown again as MissingMap, not as a plain runtime_error, so callers can still tell
            // this cause from the others. Other failures of the map file pass through unchanged.
            throw MissingMap(QStringLiteral("%1 (%2 leaves the %3 %4 to the map)")
                                 .arg(QString::fromStdString(e.what()), QDir::toNativeSeparators(csvPath),
                                      left.size() == 1 ? QStringLiteral("bearing") : QStringLiteral("bearings"),
                                      BearingsText(left))
                                 .toStdString());
        }
    }
    // With no bearing left to the map, m3 still holds empty radials, and the merge does not look
    // into them.
    WriteRadialFile(path, MergeUserRadials(m3, rows));
    return path;
}

}  // namespace modAMSigma

/*
 * Reads pattern databases and interpolates relative fields from them. A loader opens a DbFile,
 * which checks the file's length; SearchIn then finds the antenna's index record by probing, and
 * the points are unpacked and passed through CheckPoint. GetAField and GetEField work on the
 * loaded points without touching the file. A missing file gives empty results, while a damaged one
 * throws PatternDbDamaged, which clsAzimuth and clsElevation catch and pass to
 * ReportDatabaseProblem. The probe count and the error trap are held per thread; the reported
 * problems are shared by the process under a mutex.
 */
#include "components/antenna/antdata/modAntData.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <cmath>
#include <mutex>
#include <set>

namespace qvxAntData01 {

namespace {

thread_local int tLastProbes = 0;

// Rounds halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
std::int64_t RoundEven(double x)
{
    // nearbyint follows the current rounding mode; the default one rounds halves to even, and the
    // steps of SearchIn depend on it.
    return static_cast<std::int64_t>(std::nearbyint(x));
}

// One open database, its length checked against the head before anything
// else is read.
class DbFile {
public:
    explicit DbFile(const QString& path) : path_(path), file_(path)
    {
        if (!file_.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Cannot open %1").arg(path).toStdString());
        size_ = file_.size();
        if (size_ < kHeadSize)
            throw PatternDbDamaged(path);
        n_ = UnpackHead(readAt(0, kHeadSize)).NumAntennas;
        // The count comes from the file and drives offsets and loops, so it must not be negative
        // or promise more index than the file holds. The qint64 cast keeps the product from
        // overflowing 32 bits.
        if (n_ < 0 || kHeadSize + qint64(kIndexRecordSize) * n_ > size_)
            throw PatternDbDamaged(path);
    }
    std::int32_t count() const { return n_; }
    AntIndexRecord record(std::int64_t pos) { return UnpackIndexRecord(readAt(kHeadSize + kIndexRecordSize * pos, kIndexRecordSize)); }
    // The AntID of the record at pos; each record is read once per opening.
    std::int32_t idAt(std::int64_t pos)
    {
        // A search for an absent id goes back and forth over the same few records until its probes
        // run out; the cache spares those repeated reads.
        if (auto it = ids_.find(pos); it != ids_.end())
            return it->second;
        const QByteArray b = readAt(kHeadSize + kIndexRecordSize * pos, 4);
        std::int32_t id;
        // Relies on AntID being the first four bytes of a record, in the byte order of the host.
        std::memcpy(&id, b.constData(), 4);
        ids_.emplace(pos, id);
        return id;
    }
    // The point area of a record; checked to lie inside the file.
    QByteArray points(const AntIndexRecord& r, int pointSize)
    {
        // FirstPoint counts points, not bytes, from the end of the index. The arithmetic is 64-bit
        // so that an oversized count is caught by the check below and does not wrap.
        const qint64 start = kHeadSize + qint64(kIndexRecordSize) * n_ + qint64(pointSize) * r.FirstPoint;
        const qint64 len = qint64(pointSize) * r.NumPoints;
        if (r.FirstPoint < 0 || r.NumPoints < 0 || start + len > size_)
            throw PatternDbDamaged(path_);
        return readAt(start, len);
    }

private:
    QByteArray readAt(qint64 pos, qint64 len)
    {
        if (!file_.seek(pos))
            throw PatternDbDamaged(path_);
        QByteArray b = file_.read(len);
        if (b.size() != len)
            throw PatternDbDamaged(path_);
        return b;
    }
    QString path_;
    QFile file_;
    qint64 size_ = 0;
    std::int32_t n_ = 0;
    std::unordered_map<std::int64_t, std::int32_t> ids_;
};

// The probing search over ascending ids: the step halves (halves rounded to
// even) from the middle; a move below 0 reflects, a move past the last record
// holds at it, so the area behind the index is never taken for a record.
AntIndexRecord SearchIn(DbFile& f, std::int32_t antId)
{
    tLastProbes = 0;
    const std::int64_t n = f.count();
    if (n == 0)
        return {};
    // Example with ten ids 10, 20 .. 100 and a search for 30: half is 5 and position 5 holds 60;
    // the step becomes 2 (2.5 to even) and position 3 holds 40; the step becomes 1 and position 2
    // holds 30, found at the third probe.
    const std::int64_t half = RoundEven(n / 2.0);
    std::int64_t pos = std::min(half, n - 1);
    std::int64_t step = half;
    for (int probe = 0; probe < kMaxProbes; ++probe) {
        // The step must not fall to 0 (half of 1 rounds to 0), or the search would stand still
        // beside its goal.
        step = std::max<std::int64_t>(1, RoundEven(step / 2.0));
        const std::int32_t id = f.idAt(pos);
        ++tLastProbes;
        if (id == antId)
            return f.record(pos);
        if (id > antId)
            pos = std::llabs(pos - step);
        else
            pos = pos + step;
        pos = std::min(pos, n - 1);
    }
    // An absent id is no error: the default record has no points, and the loaders put their own
    // default pattern in its place.
    return {};
}

AntIndexRecord Search(std::int32_t antId, const QString& path)
{
    tLastProbes = 0;
    if (!QFileInfo::exists(path))
        return {};
    DbFile f(path);
    return SearchIn(f, antId);
}

// A point no writer makes: a value that is no number, or a relative field
// below 0 (a field is a fraction of the full one), which would give a power
// toward that azimuth as if it were a real one. The antenna, the field and the
// value are named: the damage costs that antenna, the others are still read.
template <typename Point>
void CheckPoint(const Point& p, std::int32_t antId, const QString& path)
{
    const auto refuse = [&](const char* field, float value) {
        QString what = QStringLiteral("antenna %1 holds %2 %3").arg(antId).arg(QString::fromLatin1(field),
                                                                             QString::number(value, 'g', 7));
        if (std::isfinite(p.Azimuth))
            what += QStringLiteral(" at azimuth ") + QString::number(p.Azimuth, 'g', 7);
        throw PatternDbDamaged(path, what);
    };
    if (!std::isfinite(p.Azimuth))
        refuse("an azimuth of", p.Azimuth);
    if constexpr (requires { p.DepressionAngle; }) {
        if (!std::isfinite(p.DepressionAngle))
            refuse("a depression angle of", p.DepressionAngle);
    }
    // NaN < 0 is false, so a test for negative values alone would let NaN through. A field above 1
    // is accepted.
    if (!std::isfinite(p.RelField) || p.RelField < 0.0f)
        refuse("a relative field of", p.RelField);
}

// Depression interpolation over points in stored order.
double DepressionValue(double d, const std::vector<const ElevPoint*>& set)
{
    // The field is taken as 0 at -180 and 180 degrees, so beyond the stored angles the value falls
    // in a straight line. A single point of 1.0 at 0 degrees gives 0.75 at 45: 1 + (0 - 1) * 45 /
    // 180.
    double dL = -180.0, fL = 0.0, dU = 180.0, fU = 0.0;
    for (const ElevPoint* p : set) {
        const double pd = p->DepressionAngle;
        if (pd == d)
            return p->RelField;
        if (pd < d && pd > dL) {
            dL = pd;
            fL = p->RelField;
        } else if (pd > d && pd < dU) {
            dU = pd;
            fU = p->RelField;
        }
    }
    if (dU == dL)
        return fL;
    return fL + (fU - fL) * (d - dL) / (dU - dL);
}

struct Problems {
    std::mutex lock;
    std::set<QString> reported;
    std::function<void(const QString&)> notice;
};
Problems& TheProblems()
{
    // Built at first use, which C++ makes thread-safe for a local static.
    static Problems p;
    return p;
}

}  // namespace

AntIndexRecord A_GetAntInfo(std::int32_t antId, const QString& dataSource)
{
    return Search(antId, dataSource);
}

AntIndexRecord E_GetAntInfo(std::int32_t antId, const QString& dataSource)
{
    return Search(antId, dataSource);
}

LoadedAzimuth A_Load(std::int32_t antId, const QString& dataSource)
{
    LoadedAzimuth out;
    if (!QFileInfo::exists(dataSource))
        return out;
    DbFile f(dataSource);
    out.record = SearchIn(f, antId);
    if (out.record.NumPoints > 0) {
        const QByteArray b = f.points(out.record, kAzPointSize);
        out.points.reserve(out.record.NumPoints);
        for (int j = 0; j < out.record.NumPoints; ++j) {
            out.points.push_back(UnpackAzPoint(b.constData() + j * kAzPointSize));
            CheckPoint(out.points.back(), antId, dataSource);
        }
        return out;
    }
    // Reached for an id the file lacks and for a record without points: 36 points of 1.0 from 0 to
    // 350 degrees. In the second case the found record keeps its texts.
    for (int k = 0; k < 36; ++k)
        out.points.push_back({float(k * 10), 1.0f});
    return out;
}

LoadedElevation E_Load(std::int32_t antId, const QString& dataSource)
{
    LoadedElevation out;
    if (!QFileInfo::exists(dataSource))
        return out;
    DbFile f(dataSource);
    out.record = SearchIn(f, antId);
    if (out.record.NumPoints < 1) {
        // One point that holds for all azimuths; clsElevation takes a count of one as not loaded.
        out.points = {ElevPoint{-1.0f, 0.0f, 1.0f}};
        return out;
    }
    const QByteArray b = f.points(out.record, kElevPointSize);
    out.points.reserve(out.record.NumPoints);
    for (int j = 0; j < out.record.NumPoints; ++j) {
        out.points.push_back(UnpackElevPoint(b.constData() + j * kElevPointSize));
        CheckPoint(out.points.back(), antId, dataSource);
    }
    return out;
}

std::vector<AzPoint> A_GetAntPtrn(std::int32_t antId, const QString& dataSource)
{
    return A_Load(antId, dataSource).points;
}

std::vector<ElevPoint> E_GetAntPtrn(std::int32_t antId, const QString& dataSource)
{
    return E_Load(antId, dataSource).points;
}

std::vector<std::int32_t> A_GetAllIDs(const QString& dataSource)
{
    std::vector<std::int32_t> ids;
    if (!QFileInfo::exists(dataSource))
        return ids;
    DbFile f(dataSource);
    ids.reserve(f.count());
    for (std::int64_t k = 0; k < f.count(); ++k)
        ids.push_back(f.record(k).AntID);
    return ids;
}

// Finds the nearest point on either side in one pass, so the points need no order. The azimuth is
// expected within 0 to 360, as it is not folded into the circle here. Of several points at one
// azimuth the first stored counts.
float GetAField(float azimuth_deg, const std::vector<AzPoint>& pattern)
{
    if (pattern.empty())
        return 0.0f;
    const double a = azimuth_deg;
    const AzPoint* lower = nullptr;
    const AzPoint* upper = nullptr;
    const AzPoint* lowest = nullptr;
    const AzPoint* highest = nullptr;
    for (const AzPoint& p : pattern) {
        if (p.Azimuth == azimuth_deg)
            return p.RelField;
        if (p.Azimuth > a && (!upper || p.Azimuth < upper->Azimuth))
            upper = &p;
        if (p.Azimuth < a && (!lower || p.Azimuth > lower->Azimuth))
            lower = &p;
        if (!lowest || p.Azimuth < lowest->Azimuth)
            lowest = &p;
        if (!highest || p.Azimuth > highest->Azimuth)
            highest = &p;
    }
    // Close the pattern round the circle rather than toward a field of 0.
    double aL, fL, aU, fU;
    if (lower) {
        aL = lower->Azimuth;
        fL = lower->RelField;
    } else {
        aL = highest->Azimuth - 360.0;
        fL = highest->RelField;
    }
    if (upper) {
        aU = upper->Azimuth;
        fU = upper->RelField;
    } else {
        // Example for 355 degrees with 0.8 at 350 and 0.6 at 0: the upper end becomes 360, and 0.8
        // + (0.6 - 0.8) * 5 / 10 gives 0.7.
        aU = lowest->Azimuth + 360.0;
        fU = lowest->RelField;
    }
    if (aU == aL)
        return static_cast<float>(fL);
    return static_cast<float>(fL + (fU - fL) * (a - aL) / (aU - aL));
}

float GetEField(float azimuth_deg, float depression_deg, const std::vector<ElevPoint>& pattern)
{
    if (pattern.empty())
        return 0.0f;
    const double d = depression_deg;
    // The first point decides for the whole antenna: -1 marks a plain pattern, whose points hold
    // for any azimuth.
    if (pattern.front().Azimuth <= -1.0f) {
        std::vector<const ElevPoint*> all;
        all.reserve(pattern.size());
        for (const ElevPoint& p : pattern)
            all.push_back(&p);
        return static_cast<float>(DepressionValue(d, all));
    }
    // Comparing floats for equality works because the azimuths passed in were copied from stored
    // points or have matched one.
    auto setAt = [&](float az) {
        std::vector<const ElevPoint*> s;
        for (const ElevPoint& p : pattern)
            if (p.Azimuth == az)
                s.push_back(&p);
        return s;
    };
    bool exact = false, haveL = false, haveU = false;
    float aL = 0, aU = 0, lowest = pattern.front().Azimuth, highest = lowest;
    for (const ElevPoint& p : pattern) {
        if (p.Azimuth == azimuth_deg)
            exact = true;
        else if (p.Azimuth < azimuth_deg && (!haveL || p.Azimuth > aL)) {
            aL = p.Azimuth;
            haveL = true;
        } else if (p.Azimuth > azimuth_deg && (!haveU || p.Azimuth < aU)) {
            aU = p.Azimuth;
            haveU = true;
        }
        lowest = std::min(lowest, p.Azimuth);
        highest = std::max(highest, p.Azimuth);
    }
    if (exact)
        return static_cast<float>(DepressionValue(d, setAt(azimuth_deg)));
    // Past the last stored azimuth the pattern wraps to the first (the 0-degree
    // set of a tabulated pattern), as the azimuth lookup does.
    const double a = azimuth_deg;
    // aL and aU stay stored azimuths, which setAt must find, while xL and xU are the positions to
    // interpolate between. At 355 degrees with sets at 0 to 350, aU is 0 but xU is 360, and both
    // sets weigh one half.
    double xL = aL, xU = aU;
    if (!haveL) {
        aL = highest;
        xL = double(highest) - 360.0;
    }
    if (!haveU) {
        aU = lowest;
        xU = double(lowest) + 360.0;
    }
    const double vL = DepressionValue(d, setAt(aL));
    const double vU = DepressionValue(d, setAt(aU));
    if (xU == xL)
        return static_cast<float>(vL);
    return static_cast<float>(vL + (vU - vL) * (a - xL) / (xU - xL));
}

bool IsAddl(std::int32_t antId, const std::vector<IdFlag>& list)
{
    for (const IdFlag& e : list)
        if (e.id == antId)
            return e.perAzimuth;
    return false;
}

int LastProbeCount()
{
    return tLastProbes;
}

ComponentErrTrap& ErrorTrap()
{
    static thread_local ComponentErrTrap trap("qvxAntData01", "qvxAntData01");
    return trap;
}

void SetClientApp(std::shared_ptr<const ComponentClientApp> app)
{
    ComponentErrTrap::SetClientApp(std::move(app));
}

void ReportDatabaseProblem(const QString& path, const QString& message)
{
    // The notice is copied under the lock and called after its release: a notice that itself
    // reports a problem would otherwise lock the same mutex twice.
    std::function<void(const QString&)> notice;
    {
        Problems& p = TheProblems();
        std::lock_guard<std::mutex> g(p.lock);
        // Each problem once: a missing or damaged file once a file, a damaged record once an antenna.
        if (!p.reported.insert(path + QLatin1Char('\n') + message).second)
            return;
        notice = p.notice;
    }
    ComponentErrTrap::WriteErrorLog("qvxAntData01: " + message.toStdString());
    if (notice)
        notice(message);
}

void SetProblemNotice(std::function<void(const QString& message)> notice)
{
    Problems& p = TheProblems();
    std::lock_guard<std::mutex> g(p.lock);
    // A report that has already made its copy may still call the previous notice.
    p.notice = std::move(notice);
}

void ResetProblemReportsForTests()
{
    Problems& p = TheProblems();
    std::lock_guard<std::mutex> g(p.lock);
    // Forgetting the reported problems lets the same message be logged again in the next test.
    p.reported.clear();
    p.notice = nullptr;
}

}  // namespace qvxAntData01

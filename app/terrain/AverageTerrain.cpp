// Average terrain elevation on 360 radials, by the slope method (Akima
// interpolation over the terrain grid around the site) or the FCC method
// (every point by the four-node interpolation used for 47 CFR 73.313(d)),
// kept in radial array cache files.
#include "app/core/modErrorTrap.h"

#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/akima/itplbv.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <optional>
#include <stdexcept>

namespace modPropagation {

namespace {

QString Digits(long long v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

QString RadialTag(int code, char method)
{
    const char m = method == 'f' ? 'f' : 's';
    QString base;
    switch (code) {
    case 8: base = QStringLiteral(".NED3"); break;
    case 7: base = QStringLiteral(".NED1"); break;
    case 2: base = QStringLiteral(".USGS"); break;
    case 1: base = QStringLiteral(".NGDC"); break;
    case 3: base = QStringLiteral("._FCC"); break;
    case 9: base = QStringLiteral(".SRT1"); break;
    case 0: base = QStringLiteral(".UNK0"); break;
    default: base = QStringLiteral(".X%1").arg(code < 0 ? QStringLiteral("m%1").arg(-code) : Digits(code, 3)).left(5); break;
    }
    return base + QLatin1Char(m);
}

// Empty without a cache folder: nothing is then read or written.
QString CachePath(const QString& name)
{
    const QString folder = Globals().gCacheFolder;
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

int PointCount()
{
    return RoundHalfEven(ContourNumber(QStringLiteral("Con_NumPoints"), 300));
}

// The listing is collected and written whole at the end.
struct Listing {
    bool on = false;
    QString path;
    QByteArray text;
    void Line(const QString& s)
    {
        if (on)
            text += s.toLatin1() + "\r\n";
    }
    void Write()
    {
        if (on)
            FileTools::WriteFileAtomic(path, text);
    }
};

}  // namespace

QString RadialArrayFileName(int count, double lat, double lon, int points, const QString& service, int code,
                            char method)
{
    return QStringLiteral("_") + Digits(count, 3) + (lon >= 0 ? QStringLiteral("E") : QStringLiteral("W")) +
           Digits(RoundHalfEven(std::fabs(lon) * 120.0), 5) + (lat >= 0 ? QStringLiteral("N") : QStringLiteral("S")) +
           Digits(RoundHalfEven(std::fabs(lat) * 120.0), 5) + Digits(points, 3) + service + RadialTag(code, method);
}

namespace {

bool KnownCode(int code)
{
    return code == 1 || code == 2 || code == 3 || code == 7 || code == 8 || code == 9;
}

// A node without a value is read from the best database at hand: every
// reader is opened on this thread, so that no computation thread opens one
// (opening reads the settings). One code of each reader (9 is 7's, 8 is 2's): each request
// looks at its reader's folders.
void OpenEveryReader()
{
    for (const std::int16_t c : {7, 2, 1, 3})
        (void)TerrainReaderFor(c);
}

}  // namespace

// What a radial computation needs, read on the UI thread, and what it found.
struct RadialWork::Impl {
    char method = 'f';
    double lat = 0, lon = 0;          // in the database's datum
    std::int16_t code = 0;
    std::int16_t count = 360;
    RadialExtent ext{};
    int P = 0;
    QString cache;
    Listing listing;
    // The FCC method: the reader of the code (none: every point -999).
    const RasterGrid* reader = nullptr;
    bool hasReader = false;
    // The slope method: the terrain grid around the site (from its cache
    // file, else sampled by Compute) and its axes.
    const RasterGrid* gridReader = nullptr;
    QString gridCache;
    bool gridFromCache = false;
    bool gridSampled = false;
    bool gridFailed = false;
    std::exception_ptr gridError;
    int gridStep = 1;
    TerrainGrid grid;
    std::vector<float> gx, gy;

    bool settled = false;   // the answer is known without Compute (cache hit or refusal)
    bool computed = false;
    bool stopped = false;   // the FCC method met a point without terrain
    bool ok = false;
    int filled = 0;         // averages[0..filled-1] were written (a failed run leaves the rest as they were)
    std::exception_ptr error;
    int step = 1;
    std::array<float, 360> averages{};

    void ComputeFcc();
    void ComputeSlope();
};

void RadialWork::Impl::ComputeFcc()
{
    step = 7;
    const GeoCalc& geo = GeoCalc::Instance();
    std::optional<FccPointReader> points;
    if (hasReader)
        points.emplace(*reader, code);
    // The radials' points are laid out a few radials at a time (side by side they cost a
    // fraction of one by one).
    constexpr int kBatch = 8;
    std::array<RadialStart, kBatch> starts{};
    std::vector<double> lats, lons;
    for (int i = 0; i < count && !stopped; ++i) {
        const int inBatch = i % kBatch;
        if (inBatch == 0) {
            const int n = std::min(kBatch, count - i);
            for (int r = 0; r < n; ++r) {
                RadialStart& s = starts[static_cast<std::size_t>(r)];
                s.bearing = 360.0f / static_cast<float>(count) * static_cast<float>(i + r);
                geo.DestinationPoint(lat, lon, s.lat, s.lon, ext.start_km, s.bearing);
            }
            GetRadialArrays(std::span(starts.data(), static_cast<std::size_t>(n)), static_cast<std::int16_t>(P),
                            ext.length_km, lats, lons);
        }
        const double* la = lats.data() + static_cast<std::size_t>(inBatch) * static_cast<std::size_t>(P);
        const double* lo = lons.data() + static_cast<std::size_t>(inBatch) * static_cast<std::size_t>(P);
        float& avg = averages[static_cast<std::size_t>(i)];
        avg = 0;
        filled = i + 1;
        listing.Line(QStringLiteral("**"));
        listing.Line(QString::number(i));
        QStringList parts;
        for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
            // A code without a reader has no FCC elevation (-999).
            int where = 0;
            const float e = points ? points->At(la[k], lo[k], where) : kNoReader;
            if (IsTerrainMark(e)) {
                stopped = true;
                break;
            }
            avg += e;
            if (listing.on)
                parts << QString::number(e, 'f', 1);
        }
        if (stopped)
            break;
        listing.Line(parts.join(QStringLiteral(", ")));
        avg = avg / static_cast<float>(P);
    }
    ok = !stopped;
}

void RadialWork::Impl::ComputeSlope()
{
    step = 9;
    if (!gridFromCache) {
        bool sampled = false;
        try {
            sampled = SampleTerrainArray(lat, lon, 17.0f, grid, *gridReader, gridStep);
        } catch (...) {
            gridError = std::current_exception();
        }
        if (!sampled) {
            gridFailed = true;
            return;
        }
        gridSampled = true;
    }
    step = 10;
    gx.resize(static_cast<std::size_t>(grid.nLon()));
    gy.resize(static_cast<std::size_t>(grid.nLat()));
    for (int c = 1; c <= grid.nLon(); ++c)
        gx[static_cast<std::size_t>(c - 1)] = static_cast<float>(grid.lons[static_cast<std::size_t>(c)]);
    for (int r = 1; r <= grid.nLat(); ++r)
        gy[static_cast<std::size_t>(r - 1)] = static_cast<float>(grid.lats[static_cast<std::size_t>(r)]);
    step = 12;
    const GeoCalc& geo = GeoCalc::Instance();
    std::vector<double> lats, lons;
    std::vector<float> u(static_cast<std::size_t>(P)), v(static_cast<std::size_t>(P)), w(static_cast<std::size_t>(P));
    for (int i = 0; i < 360; ++i) {
        const float az = 360.0f / static_cast<float>(count) * static_cast<float>(i);
        double lat1 = 0, lon1 = 0;
        geo.DestinationPoint(lat, lon, lat1, lon1, ext.start_km, az);
        GetRadialArray(lat1, lon1, static_cast<std::int16_t>(P), ext.length_km, az, lats, lons);
        for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
            u[k] = static_cast<float>(lons[k]);
            v[k] = static_cast<float>(lats[k]);
        }
        itplbv(grid.nLon(), grid.nLat(), gx.data(), gy.data(), grid.heights.data(), P, u.data(), v.data(), w.data());
        float sum = 0;
        for (const float e : w)
            sum += e;
        averages[static_cast<std::size_t>(i)] = sum / static_cast<float>(P);
        filled = i + 1;
        if (listing.on) {
            listing.Line(QStringLiteral("**"));
            listing.Line(QString::number(i));
            QStringList parts;
            for (const float e : w)
                parts << QString::number(e);
            listing.Line(parts.join(QStringLiteral(", ")));
        }
    }
    step = 13;
    ok = true;
}

RadialWork::RadialWork() : d_(std::make_unique<Impl>()) {}
RadialWork::~RadialWork() = default;

std::unique_ptr<RadialWork> PrepareRadials(double lat, double lon, std::int16_t count, std::int16_t code,
                                           const QString& listingPath, char method)
{
    auto work = std::unique_ptr<RadialWork>(new RadialWork);
    RadialWork::Impl& d = *work->d_;
    d.code = code;
    d.count = count;
    d.method = method == 's' ? 's' : 'f';
    try {
        RequirePosition(lat, lon);
        if (d.method == 's') {
            // Slope: the cache is named by the site as given; the grid is
            // read here (its own cache file and the best-database stand-ins
            // belong to this thread), only the interpolation is left.
            d.step = 3;
            const RadialExtent ext = ReadRadialExtent();
            d.ext = ext;
            d.P = PointCount();
            if (d.P < 1)
                throw std::domain_error("Division by zero");
            d.cache = CachePath(RadialArrayFileName(count, lat, lon, d.P, QString::fromLatin1(ext.service), code, 's'));
            const bool listing = !listingPath.trimmed().isEmpty();
            d.step = 4;
            if (listing && !d.cache.isEmpty() && QFileInfo::exists(d.cache))
                QFile::remove(d.cache);
            d.step = 5;
            if (!d.cache.isEmpty() && GetRadialArrayFromFile(d.cache, d.averages)) {
                d.settled = d.ok = true;
                d.filled = 360;
                d.cache.clear();   // nothing to write back
                return work;
            }
            d.step = 6;
            if (code != 0 && !KnownCode(code)) {
                d.settled = true;
                return work;
            }
            const RasterGrid* reader = ComputationReaderFor(code);
            if (!reader) {
                d.settled = true;
                return work;
            }
            d.step = 7;
            d.listing = Listing{listing, listingPath, {}};
            d.step = 8;
            ToDatumOfSource(code, lat, lon);
            d.lat = lat;
            d.lon = lon;
            d.step = 9;
            d.gridReader = reader;
            OpenEveryReader();
            try {
                d.gridCache = TerrainArrayPath(lat, lon, 17.0f, *reader);
                d.gridStep = 2;
                d.gridFromCache = TerrainArrayFromCache(d.gridCache, *reader, d.grid);
            } catch (...) {
                d.gridError = std::current_exception();
                d.gridFailed = true;
                d.computed = true;   // nothing left to compute: Finish reports the failed grid
            }
            return work;
        }
        // FCC: the cache is named by the site in the database's datum.
        d.step = 2;
        ToDatumOfSource(code, lat, lon);
        d.lat = lat;
        d.lon = lon;
        d.step = 3;
        const RadialExtent ext = ReadRadialExtent();
        d.ext = ext;
        d.P = PointCount();
        if (d.P < 1)
            throw std::domain_error("Division by zero");
        d.cache = CachePath(RadialArrayFileName(count, lat, lon, d.P, QString::fromLatin1(ext.service), code, 'f'));
        const bool listing = !listingPath.trimmed().isEmpty();
        d.step = 4;
        if (listing && !d.cache.isEmpty() && QFileInfo::exists(d.cache))
            QFile::remove(d.cache);
        d.step = 5;
        if (!d.cache.isEmpty() && GetRadialArrayFromFile(d.cache, d.averages)) {
            d.settled = d.ok = true;
            d.filled = 360;
            d.cache.clear();
            return work;
        }
        d.step = 6;
        d.listing = Listing{listing, listingPath, {}};
        d.step = 7;
        d.reader = TerrainReaderFor(code);
        d.hasReader = d.reader && KnownCode(code);
        if (d.hasReader)
            OpenEveryReader();
    } catch (...) {
        d.error = std::current_exception();
        d.settled = true;
    }
    return work;
}

void RadialWork::Compute()
{
    Impl& d = *d_;
    if (d.settled || d.computed)
        return;
    d.computed = true;
    try {
        if (d.method == 's')
            d.ComputeSlope();
        else
            d.ComputeFcc();
    } catch (...) {
        d.error = std::current_exception();
        d.ok = false;
    }
}

bool RadialWork::Finish(std::span<float> averages)
{
    Impl& d = *d_;
    if (d.error) {
        bool show = true;
        const char* where = d.method == 's' ? "modPropagation:CalcRadials:" : "modPropagation:FCCCalcRadials:";
        modErrorTrap::ErrTrap(where + std::to_string(d.step), show, d.error);
        d.ok = false;
    } else if (d.gridFailed) {
        // The grid around the site could not be had: the slope method's failure.
        if (d.gridError) {
            bool show = true;
            modErrorTrap::ErrTrap("modPropagation:GetTerrainArray:" + std::to_string(d.gridStep), show, d.gridError);
        }
        d.listing.Write();
        NoteMissingTerrain(*d.gridReader, d.lat, d.lon);
        ScheduleTerrainNotices();
        d.ok = false;
        return false;
    } else if (d.computed) {
        try {
            if (d.gridSampled && !d.gridCache.isEmpty())
                PutTerrainArrayInFile(d.gridCache, d.grid);
            d.listing.Write();
            if (d.method == 'f' && d.stopped && d.hasReader)
                NoteMissingTerrain(*d.reader, d.lat, d.lon);
            if (d.ok && !d.cache.isEmpty())
                PutRadialArrayInFile(d.cache, d.averages, d.count);
        } catch (...) {
            bool show = true;
            const char* where = d.method == 's' ? "modPropagation:CalcRadials:" : "modPropagation:FCCCalcRadials:";
            modErrorTrap::ErrTrap(where + std::to_string(d.step), show, std::current_exception());
            d.ok = false;
        }
    }
    std::copy(d.averages.begin(), d.averages.begin() + d.filled, averages.begin());
    if (d.method == 'f') {
        // step 8: the processing window of the caller's run is done with.
        if (d.count > 1)
            UnloadSharedRunner();
        Globals().gProcessingTask.clear();
        ScheduleTerrainNotices();
    } else if (d.computed) {
        ScheduleTerrainNotices();
    }
    return d.ok;
}

bool RadialWork::Succeeded() const { return d_->ok && !d_->error; }
const std::array<float, 360>& RadialWork::Averages() const { return d_->averages; }

bool CalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                 const QString& listingPath)
{
    try {
        RequirePosition(lat, lon);
        count = 360;
        YieldToEvents();
        if (storedflags::Read(storedflags::kConCalcMethod) == 1)
            return FCCCalcRadials(lat, lon, count, averages, code, listingPath);
        if (averages.size() < 360)
            throw std::out_of_range("Subscript out of range");
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:CalcRadials:3", show, std::current_exception());
        return false;
    }
    const auto work = PrepareRadials(lat, lon, count, code, listingPath, 's');
    work->Compute();
    return work->Finish(averages);
}

bool FCCCalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                    const QString& listingPath)
{
    YieldToEvents();
    if (averages.size() < 360 || count > 360) {   // the loop writes averages[0..count-1]
        bool show = true;
        try {
            throw std::out_of_range("Subscript out of range");
        } catch (...) {
            modErrorTrap::ErrTrap("modPropagation:FCCCalcRadials:1", show, std::current_exception());
        }
        if (count > 1)
            UnloadSharedRunner();
        Globals().gProcessingTask.clear();
        ScheduleTerrainNotices();
        return false;
    }
    const auto work = PrepareRadials(lat, lon, count, code, listingPath, 'f');
    work->Compute();
    return work->Finish(averages);
}

std::unique_ptr<RadialWork> PrepareRadials(double lat, double lon, std::int16_t code)
{
    const char method =
        storedflags::Read(storedflags::kConCalcMethod) == 1 ? 'f' : 's';
    return PrepareRadials(lat, lon, 360, code, QString(), method);
}

}  // namespace modPropagation

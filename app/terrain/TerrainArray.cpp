// The terrain elevation grid around a site, sampled at the reader's own
// spacing, with its holes filled and its cache file.
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <queue>
#include <stdexcept>
#include <vector>

namespace modPropagation {

void TerrainGrid::Resize(int nLonCols, int nLatRows)
{
    lons.assign(static_cast<std::size_t>(nLonCols) + 1, 0.0);
    lats.assign(static_cast<std::size_t>(nLatRows) + 1, 0.0);
    heights.assign(static_cast<std::size_t>(nLonCols) * static_cast<std::size_t>(nLatRows), 0.0f);
}

namespace {

QString Digits(long long v, int width) { return QStringLiteral("%1").arg(v, width, 10, QLatin1Char('0')); }

// Whether a grid starts on whole posts of a reader of this spacing (seconds).
// Grids cached by earlier versions started at the unsnapped box corner and
// would give heights up to half a post away from where they are placed.
bool OnWholePosts(const TerrainGrid& grid, int lonSec, int latSec)
{
    if (grid.nLon() < 1 || grid.nLat() < 1)
        return false;
    const double col = grid.lons[1] * 3600.0 / lonSec;
    const double row = grid.lats[1] * 3600.0 / latSec;
    return std::fabs(col - std::nearbyint(col)) < 1e-6 && std::fabs(row - std::nearbyint(row)) < 1e-6;
}

// Tags of the grid file by the reader's source code; the 1" sources and any
// other code get tags of their own so that no two sources share a file.
QString ArrayTag(int kind)
{
    switch (kind) {
    case 8: return QStringLiteral(".NED3");
    case 2: return QStringLiteral(".USGS");
    case 1: return QStringLiteral(".NGDC");
    case 3: return QStringLiteral("._FCC");
    case 7: return QStringLiteral(".NED1");
    case 9: return QStringLiteral(".SRT1");
    default: return QStringLiteral(".K%1").arg(kind < 0 ? QStringLiteral("m%1").arg(-kind) : Digits(kind, 3)).left(5);
    }
}

}  // namespace

QString TerrainArrayFileName(float reach_km, double lat, double lon, int lonSec, int latSec, int kind)
{
    return QStringLiteral("_") + Digits(RoundHalfEven(reach_km), 3) + (lon >= 0 ? QStringLiteral("E") : QStringLiteral("W")) +
           Digits(lonSec, 2) + Digits(RoundHalfEven(std::fabs(lon) * 120.0), 5) +
           (lat >= 0 ? QStringLiteral("N") : QStringLiteral("S")) + Digits(latSec, 2) +
           Digits(RoundHalfEven(std::fabs(lat) * 120.0), 5) + ArrayTag(kind);
}

QString TerrainArrayPath(double lat, double lon, float reach_km, const RasterGrid& reader)
{
    int sLon = 0, sLat = 0;
    ReaderSpacing(reader, sLon, sLat);
    if (sLon < 1 || sLat < 1)
        throw std::domain_error("Division by zero");
    if (Globals().gCacheFolder.isEmpty())
        return QString();
    return QDir(Globals().gCacheFolder)
        .filePath(TerrainArrayFileName(reach_km, lat, lon, sLon, sLat, reader.SourceCode()));
}

bool TerrainArrayFromCache(const QString& path, const RasterGrid& reader, TerrainGrid& grid)
{
    if (path.isEmpty() || !GetTerrainArrayFromFile(path, grid))
        return false;
    int sLon = 0, sLat = 0;
    ReaderSpacing(reader, sLon, sLat);
    if (OnWholePosts(grid, sLon, sLat))
        return true;
    QFile::remove(path);   // sampled again and cached afresh
    return false;
}

bool SampleTerrainArray(double lat, double lon, float reach_km, TerrainGrid& grid, const RasterGrid& reader, int& step)
{
    int sLon = 0, sLat = 0;
    ReaderSpacing(reader, sLon, sLat);
    if (sLon < 1 || sLat < 1)
        throw std::domain_error("Division by zero");
    step = 3;
    const GeoCalc& geo = GeoCalc::Instance();
    const double d = std::sqrt(2.0) * reach_km;
    double nwLat = 0, nwLon = 0, seLat = 0, seLon = 0;
    geo.DestinationPoint(lat, lon, nwLat, nwLon, d, 315.0);
    geo.DestinationPoint(lat, lon, seLat, seLon, d, 135.0);
    step = 4;
    bool bad = false;
    if (ReaderValue(reader, nwLon, nwLat) < -9000) {
        std::int32_t code = 0;
        if (BestDataHeight(nwLon, nwLat, code) < -9000)
            bad = true;
    }
    step = 5;
    // The grid lies on the reader's own nodes: its corners are the box's
    // corners moved outwards to whole posts, so every height is the
    // value of the node at exactly the grid position that carries it.
    // (A grid started at the box corner itself reads each node up to
    // half a post away from where the interpolation places it.)
    const double latPerDeg = 3600.0 / sLat;
    const double lonPerDeg = 3600.0 / sLon;
    constexpr double kEps = 1e-9;
    const double north = std::max(nwLat, seLat), south = std::min(nwLat, seLat);
    const double west = std::min(nwLon, seLon), east = std::max(nwLon, seLon);
    const double northIdx = std::ceil(north * latPerDeg - kEps);
    const double southIdx = std::floor(south * latPerDeg + kEps);
    const double westIdx = std::floor(west * lonPerDeg + kEps);
    const double eastIdx = std::ceil(east * lonPerDeg - kEps);
    if (!(northIdx - southIdx < 32767) || !(eastIdx - westIdx < 32767))
        throw std::overflow_error("Overflow");
    const int nLat = static_cast<int>(northIdx - southIdx) + 1;
    const int nLon = static_cast<int>(eastIdx - westIdx) + 1;
    step = 6;
    grid.Resize(nLon, nLat);
    for (int c = 1; c <= nLon; ++c)
        grid.lons[static_cast<std::size_t>(c)] = (westIdx + (c - 1)) / lonPerDeg;
    for (int r = 1; r <= nLat; ++r)
        grid.lats[static_cast<std::size_t>(r)] = (southIdx + (r - 1)) / latPerDeg;
    step = 7;
    for (int r = nLat; r >= 1; --r) {
        const double curLat = grid.lats[static_cast<std::size_t>(r)];
        for (int c = 1; c <= nLon; ++c) {
            const double curLon = grid.lons[static_cast<std::size_t>(c)];
            float v = static_cast<float>(ReaderValue(reader, curLon, curLat));
            if (v == -500.0f)
                v = 0.0f;
            if (v < -1000.0f) {
                std::int32_t code = 0;
                v = BestDataHeight(curLon, curLat, code);
                if (v < -1000.0f)
                    bad = true;
            }
            grid.at(c, r) = v;
        }
    }
    step = 8;
    if (bad && FixBadPts(grid))
        bad = false;
    return !bad;
}

bool GetTerrainArray(double lat, double lon, float reach_km, TerrainGrid& grid, const RasterGrid& reader)
{
    int step = 1;
    try {
        RequirePosition(lat, lon);
        const QString path = TerrainArrayPath(lat, lon, reach_km, reader);
        step = 2;
        if (TerrainArrayFromCache(path, reader, grid))
            return true;
        const bool ok = SampleTerrainArray(lat, lon, reach_km, grid, reader, step);
        step = 9;
        if (ok && !path.isEmpty())
            PutTerrainArrayInFile(path, grid);
        return ok;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:GetTerrainArray:" + std::to_string(step), show, std::current_exception());
        return false;
    }
}

bool FixBadPts(std::vector<float>& h, int nCols, int nRows)
{
    try {
        const int L1 = 0, U1 = nCols - 1, L2 = 0, U2 = nRows - 1;
        if (U1 - L1 < 5 || U2 - L2 < 5)
            return false;
        auto at = [&](int i, int j) -> float& {
            return h.at(static_cast<std::size_t>(i) + static_cast<std::size_t>(nCols) * static_cast<std::size_t>(j));
        };
        // Holes are filled from their edges inwards, pass after pass: in each
        // pass the bad points of the interior are taken column by column
        // (rows within a column) and one with a usable neighbour becomes the
        // mean of its usable neighbours, points filled earlier in the same
        // pass counting as usable. The first pass sweeps the grid; it fills
        // every hole that is open towards the start of the sweep. The passes
        // after it visit only the points that can be filled: those beside a
        // usable point after the first pass, and the bad neighbours of each
        // point filled (later in the same pass when they come after it, else
        // in the next pass). This fills exactly as sweeping the whole grid
        // each pass would, without a sweep per layer of a hole that is open
        // only towards the end of the sweep (one along the grid's rim).
        auto bad = [&](int i, int j) { return at(i, j) < -1000.0f; };
        auto interior = [&](int i, int j) { return i > L1 && i < U1 && j > L2 && j < U2; };
        auto key = [&](int i, int j) { return static_cast<std::int64_t>(i) * nRows + j; };
        auto fill = [&](int i, int j) {
            float sum = 0;
            int n = 0;
            for (int a = i - 1; a <= i + 1; ++a)
                for (int b = j - 1; b <= j + 1; ++b)
                    if (at(a, b) > -1000.0f) {
                        sum += at(a, b);
                        ++n;
                    }
            if (n == 0)
                return false;
            at(i, j) = sum / static_cast<float>(n);
            return true;
        };
        std::vector<std::int64_t> left;  // bad after the first pass, in sweep order
        bool found = false, filledFirst = false;
        for (int i = L1 + 1; i <= U1 - 1; ++i) {
            for (int j = L2 + 1; j <= U2 - 1; ++j) {
                if (!bad(i, j))
                    continue;
                found = true;
                if (fill(i, j))
                    filledFirst = true;
                else
                    left.push_back(key(i, j));
            }
        }
        if (found && !filledFirst)
            return false;
        std::size_t remaining = left.size();  // bad points of the interior
        std::vector<std::int64_t> next;
        for (std::int64_t k : left) {
            const int i = static_cast<int>(k / nRows), j = static_cast<int>(k % nRows);
            bool usable = false;
            for (int a = i - 1; a <= i + 1 && !usable; ++a)
                for (int b = j - 1; b <= j + 1 && !usable; ++b)
                    usable = at(a, b) > -1000.0f;
            if (usable)
                next.push_back(k);
        }
        // A point may be queued more than once (by each neighbour filled);
        // it is filled at its first turn and passed over after.
        while (remaining > 0) {
            std::priority_queue<std::int64_t, std::vector<std::int64_t>, std::greater<>> todo(
                std::greater<>{}, std::move(next));
            next.clear();
            bool filled = false;
            while (!todo.empty()) {
                const std::int64_t k = todo.top();
                todo.pop();
                const int i = static_cast<int>(k / nRows), j = static_cast<int>(k % nRows);
                if (!bad(i, j) || !fill(i, j))
                    continue;
                filled = true;
                --remaining;
                for (int a = i - 1; a <= i + 1; ++a)
                    for (int b = j - 1; b <= j + 1; ++b) {
                        if (!interior(a, b) || !bad(a, b))
                            continue;
                        const std::int64_t kb = key(a, b);
                        if (kb > k)
                            todo.push(kb);
                        else
                            next.push_back(kb);
                    }
            }
            // Points of exactly -1000 can wall bad points off from every
            // usable one: a pass that fills nothing more ends the passes.
            if (!filled)
                return false;
        }
        auto mean3 = [](float a, float b, float c) { return (a + b + c) / 3.0f; };
        for (int j = L2 + 2; j <= U2 - 2; ++j) {
            if (at(L1, j) < -1000.0f)
                at(L1, j) = mean3(at(L1 + 1, j - 1), at(L1 + 1, j), at(L1 + 1, j + 1));
            if (at(U1, j) < -1000.0f)
                at(U1, j) = mean3(at(U1 - 1, j - 1), at(U1 - 1, j), at(U1 - 1, j + 1));
        }
        for (int i = L1 + 2; i <= U1 - 2; ++i) {
            if (at(i, L2) < -1000.0f)
                at(i, L2) = mean3(at(i - 1, L2 + 1), at(i, L2 + 1), at(i + 1, L2 + 1));
            if (at(i, U2) < -1000.0f)
                at(i, U2) = mean3(at(i - 1, U2 - 1), at(i, U2 - 1), at(i + 1, U2 - 1));
        }
        auto fix = [&](int i, int j, int a1, int b1, int a2, int b2, int a3, int b3) {
            if (at(i, j) < -1000.0f)
                at(i, j) = mean3(at(a1, b1), at(a2, b2), at(a3, b3));
        };
        fix(L1 + 1, L2, L1 + 2, L2, L1 + 2, L2 + 1, L1 + 1, L2 + 1);
        fix(L1, L2 + 1, L1, L2 + 2, L1 + 1, L2 + 2, L1 + 1, L2 + 1);
        fix(U1 - 1, U2, U1 - 2, U2, U1 - 2, U2 - 1, U1 - 1, U2 - 1);
        fix(U1, U2 - 1, U1, U2 - 2, U1 - 1, U2 - 2, U1 - 1, U2 - 1);
        fix(L1, U2 - 1, L1, U2 - 2, L1 + 1, U2 - 2, L1 + 1, U2 - 1);
        fix(L1 + 1, U2, L1 + 2, U2, L1 + 2, U2 - 1, L1 + 1, U2 - 1);
        fix(U1 - 1, L2, U1 - 2, L2, U1 - 2, L2 + 1, U1 - 1, L2 + 1);
        fix(U1, L2 + 1, U1, L2 + 2, U1 - 1, L2 + 2, U1 - 1, L2 + 1);
        fix(L1, L2, L1 + 1, L2 + 1, L1, L2 + 1, L1 + 1, L2);
        fix(U1, U2, U1 - 1, U2 - 1, U1, U2 - 1, U1 - 1, U2);
        fix(L1, U2, L1 + 1, U2 - 1, L1, U2 - 1, L1 + 1, U2);
        fix(U1, L2, U1 - 1, L2 + 1, U1, L2 + 1, U1 - 1, L2);
        return true;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:FixBadPts:1", show, std::current_exception());
        return false;
    }
}

bool FixBadPts(TerrainGrid& grid) { return FixBadPts(grid.heights, grid.nLon(), grid.nLat()); }

}  // namespace modPropagation

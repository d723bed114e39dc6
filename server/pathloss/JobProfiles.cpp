// The cells of a path-loss job's grid: the terrain profile from the site to each cell, placed
// along the great circle and its heights asked of the job's surface, and the Longley-Rice loss
// over it (declared in JobProfiles.h).
#include "server/pathloss/JobProfiles.h"

#include "server/pathloss/VectorWidth.h"

#include "platform/itm/VectorUnits.h"
#include "platform/itm/itm.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pathloss {

namespace {

// The sine and cosine of the site's latitude (radians), which every path of a job starts from:
// kept per thread for the last latitude (compared bit for bit), so a job takes them once.
void SiteSinCos(double p1, double& sp1, double& cp1)
{
    struct Last {
        double p1 = NAN, sp1 = 0, cp1 = 0;
    };
    thread_local Last last;
    if (std::memcmp(&p1, &last.p1, sizeof p1) != 0) {
        last.sp1 = std::sin(p1);
        last.cp1 = std::cos(p1);
        last.p1 = p1;
    }
    sp1 = last.sp1;
    cp1 = last.cp1;
}

// The bearing's cosine and sine.
struct BearingTurn {
    double cos, sin;
};

// The profile's point count and spacing: n + 1 points, two per bin width (10 to 1000 intervals).
// With turn, the bearing's cosine and sine as the cell's distance and bearing were found with
// them (else worked out from the bearing where they are needed: Turn).
struct ProfileSteps {
    double dist_km = 0, bearing = 0, step_km = 0;
    int intervals = 0;
    std::optional<BearingTurn> turn;
    BearingTurn Turn() const
    {
        if (turn) return *turn;
        const double t = bearing * GeoCalc::DegToRad();
        return {std::cos(t), std::sin(t)};
    }
};

// From the point's distance and bearing from the site.
bool PlanProfile(const JobContext& ctx, double dist_km, double bearing, ProfileSteps& p,
                 const BearingTurn* turn = nullptr)
{
    p.dist_km = dist_km;
    p.bearing = bearing;
    if (turn) p.turn = *turn;
    if (!(p.dist_km >= kSiteCellFraction * ctx.binWidthKm) || !(p.dist_km > 0.0)) return false;
    const double n = std::clamp(std::nearbyint(p.dist_km / ctx.binWidthKm * 2.0), 10.0, 1000.0);
    p.intervals = static_cast<int>(n);
    p.step_km = p.dist_km / p.intervals;
    return true;
}

}  // namespace

namespace {

Profile BuildProfileDirect(const JobContext& ctx, const ProfileSteps& p, std::vector<float>& heights)
{
    const auto& site = ctx.head.Site;
    for (int i = 0; i <= p.intervals; ++i) {
        double plat = site.Lat, plon = site.Lon;
        if (i > 0) ctx.geo.DestinationPoint(site.Lat, site.Lon, plat, plon, p.step_km * i, p.bearing);
        if (OnVoid(ctx, plat, plon)) return Profile::Void;
        heights[static_cast<std::size_t>(i)] = static_cast<float>(ctx.surface->Value(plon, plat));
    }
    return Profile::Path;
}

// asin(w) for |w| <= kSmallAngle by its series (terms to w^17, the rest below 1e-21 of w).
constexpr double kSmallAngle = 0.08;
double SmallAsin(double w)
{
    const double w2 = w * w;
    return w + w * w2 * (1.0 / 6 + w2 * (3.0 / 40 + w2 * (5.0 / 112 + w2 * (35.0 / 1152 + w2 * (63.0 / 2816 +
                         w2 * (231.0 / 13312 + w2 * (143.0 / 10240 + w2 * (6435.0 / 557056))))))));
}

// atan(q) for |q| <= kSmallAngle by its series (terms to q^19, the rest below 1e-22 of q).
double SmallAtan(double q)
{
    const double q2 = q * q;
    return q - q * q2 * (1.0 / 3 - q2 * (1.0 / 5 - q2 * (1.0 / 7 - q2 * (1.0 / 9 - q2 * (1.0 / 11 -
                         q2 * (1.0 / 13 - q2 * (1.0 / 15 - q2 * (1.0 / 17 - q2 * (1.0 / 19)))))))));
}

// The points lie on the great circle from the site at whole steps: the angle travelled grows
// by one step's angle a point, its cosine and sine turned on by the angle-sum rule instead of
// computed anew (the direct formula's other terms are the same each point). A point's latitude
// and longitude differ from the site's by small angles, which short series give to a few units
// in the last place of asin's and atan2's own answers (so the heights, rounded to floats, come
// out the same) at a fraction of their cost; far from the site, or near a pole, asin and atan2
// themselves (always, when libm is set). Fills lats and lons; Void when a point has no terrain
// under it.
Profile SteppedPoints(const JobContext& ctx, const ProfileSteps& p, std::vector<double>& lats, std::vector<double>& lons,
                      bool libm)
{
    const auto& site = ctx.head.Site;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    lats.resize(n);
    lons.resize(n);
    constexpr double kDeg = GeoCalc::DegToRad(), kPerRad = 1.0 / kDeg;
    const double p1 = site.Lat * kDeg, t = p.bearing * kDeg;
    const double sp1 = std::sin(p1), cp1 = std::cos(p1), ct = std::cos(t), st = std::sin(t);
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    const double cs = std::cos(step), ss = std::sin(step);
    // Without a void in the grid OnVoid is its bounds test alone, taken here with the bounds
    // worked out once a path.
    const HeightArray& g = ctx.grid;
    const bool boundsOnly = ctx.voidCells.empty() && g.nRows > 0 && g.nCols > 0;
    const double bin = ctx.head.Site.BinSize;
    const double south = boundsOnly ? g.Lats.front() - bin : 0.0, north = boundsOnly ? g.Lats.back() + bin : 0.0;
    const double west = boundsOnly ? g.Lons.front() - bin : 0.0, east = boundsOnly ? g.Lons.back() + bin : 0.0;
    double cd = 1.0, sd = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double plat = site.Lat, plon = site.Lon;
        if (i > 0) {
            const double c = cd * cs - sd * ss;
            sd = sd * cs + cd * ss;
            cd = c;
            const double sp2 = std::clamp(sp1 * cd + cp1 * sd * ct, -1.0, 1.0);
            const double y = st * sd * cp1, x = cd - sp1 * sp2;
            // sin(lat - site lat) by the angle-difference rule.
            const double w = sp2 * cp1 - std::sqrt((1.0 - sp2) * (1.0 + sp2)) * sp1;
            const bool small = !libm && std::abs(w) <= kSmallAngle && x > 0.0 && std::abs(y) <= kSmallAngle * x;
            if (small) {
                // Degrees by a product rather than a quotient: a unit in the last place at most.
                plat = (p1 + SmallAsin(w)) * kPerRad;
                plon = site.Lon + SmallAtan(y / x) * kPerRad;
            } else {
                plat = std::asin(sp2) / kDeg;
                plon = site.Lon + std::atan2(y, x) / kDeg;
            }
            if (!(std::abs(plon) <= 180.0)) plon = std::remainder(plon, 360.0);
        }
        if (boundsOnly ? !(plat >= south && plat <= north && plon >= west && plon <= east) : OnVoid(ctx, plat, plon))
            return Profile::Void;
        lats[i] = plat;
        lons[i] = plon;
    }
    return Profile::Path;
}

// Short paths: every point within this angle of the site (about 64 km), where asin and atan
// by their series to w^9 and q^11 are exact to the last bit (the rest is below 1e-21 of them).
constexpr double kShortAngle = 0.01;

#if defined(__x86_64__)
__attribute__((target("avx2"))) void SquareRootsAvx2(const double* in, double* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _mm256_sqrt_pd(_mm256_loadu_pd(in + i)));
    for (; i < n; ++i) out[i] = std::sqrt(in[i]);
}
#endif

// Square roots of a run of numbers, none negative; out may be in.
void SquareRoots(const double* in, double* out, std::size_t n)
{
#if defined(__x86_64__)
    if (vectorunits::Avx2()) {
        SquareRootsAvx2(in, out, n);
        return;
    }
#endif
    std::size_t i = 0;
#if defined(__SSE2__)
    // The instruction itself: std::sqrt keeps a loop scalar for the errno it might set.
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(in + i)));
#endif
    for (; i < n; ++i) out[i] = std::sqrt(in[i]);
}

// SteppedPoints' points for a path whose every point lies within kShortAngle of the site, in
// the grid's bounds, on a grid without voids; false (nothing decided) for any other path. The
// angles from the site are turned on in eight interleaved runs (each by eight steps), and
// every point is then worked out alone, so that the loops run four or eight points at once
// where the processor can.
__attribute__((target_clones("avx2", "default")))
bool SteppedPointsShort(const JobContext& ctx, const ProfileSteps& p, ProfileScratch& scratch, bool& inside)
{
    const auto& site = ctx.head.Site;
    const HeightArray& g = ctx.grid;
    if (!ctx.voidCells.empty() || g.nRows < 1 || g.nCols < 1) return false;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    constexpr std::size_t kRuns = 8;
    if (n < kRuns) return false;
    constexpr double kDeg = GeoCalc::DegToRad(), kPerRad = 1.0 / kDeg;
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    if (!(step * static_cast<double>(n) < kShortAngle)) return false;
    scratch.turnCos.resize(n);
    scratch.turnSin.resize(n);
    scratch.lats.resize(n);
    scratch.lons.resize(n);
    double* __restrict tc = scratch.turnCos.data();
    double* __restrict ts = scratch.turnSin.data();
    double* __restrict lat = scratch.lats.data();
    double* __restrict lon = scratch.lons.data();
    const double cs = std::cos(step), ss = std::sin(step);
    tc[0] = 1.0;
    ts[0] = 0.0;
    for (std::size_t i = 1; i < kRuns; ++i) {
        tc[i] = tc[i - 1] * cs - ts[i - 1] * ss;
        ts[i] = ts[i - 1] * cs + tc[i - 1] * ss;
    }
    const double cr = std::cos(kRuns * step), sr = std::sin(kRuns * step);
    // The runs' angles kept in registers from one point of a run to its next (read back from
    // memory, each waited on the store of the one before); four runs a vector.
    using Four = double __attribute__((vector_size(32)));
    Four c0, c1, s0, s1;
    std::memcpy(&c0, tc, sizeof c0);
    std::memcpy(&c1, tc + 4, sizeof c1);
    std::memcpy(&s0, ts, sizeof s0);
    std::memcpy(&s1, ts + 4, sizeof s1);
    std::size_t i = kRuns;
    for (; i + kRuns <= n; i += kRuns) {
        const Four n0 = c0 * cr - s0 * sr, n1 = c1 * cr - s1 * sr;
        s0 = s0 * cr + c0 * sr;
        s1 = s1 * cr + c1 * sr;
        c0 = n0;
        c1 = n1;
        std::memcpy(tc + i, &c0, sizeof c0);
        std::memcpy(tc + i + 4, &c1, sizeof c1);
        std::memcpy(ts + i, &s0, sizeof s0);
        std::memcpy(ts + i + 4, &s1, sizeof s1);
    }
    for (; i < n; ++i) {
        tc[i] = tc[i - kRuns] * cr - ts[i - kRuns] * sr;
        ts[i] = ts[i - kRuns] * cr + tc[i - kRuns] * sr;
    }
    const double p1 = site.Lat * kDeg;
    double sp1 = 0, cp1 = 0;
    SiteSinCos(p1, sp1, cp1);
    const auto [ct, st] = p.Turn();
    const double bin = site.BinSize;
    const double south = g.Lats.front() - bin, north = g.Lats.back() + bin;
    const double west = g.Lons.front() - bin, east = g.Lons.back() + bin;
    const double siteLon = site.Lon;
    // The cosine of each point's latitude, by way of its sine (kept in lat meanwhile).
    scratch.values.resize(n);
    double* __restrict root = scratch.values.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Not clamped to [-1, 1]: a rounding beyond it (near a pole) makes a NaN below, which
        // sends the path to SteppedPoints, which clamps.
        const double sp2 = sp1 * tc[i] + cp1 * ts[i] * ct;
        lat[i] = sp2;
        root[i] = (1.0 - sp2) * (1.0 + sp2);
    }
    SquareRoots(root, root, n);
    // Counted rather than left at the first: the loop stays one the processor runs a vector at a time.
    long outside = 0, far = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double cd = tc[i], sd = ts[i], sp2 = lat[i];
        const double y = st * sd * cp1, x = cd - sp1 * sp2;
        // sin(lat - site lat) by the angle-difference rule.
        const double w = sp2 * cp1 - root[i] * sp1;
        const double q = y / x;
        // The series of asin(w) and atan(q), written out here: a call would keep the loop scalar.
        const double w2 = w * w, q2 = q * q;
        const double asinW = w + w * w2 * (1.0 / 6 + w2 * (3.0 / 40 + w2 * (5.0 / 112 + w2 * (35.0 / 1152))));
        const double atanQ = q - q * q2 * (1.0 / 3 - q2 * (1.0 / 5 - q2 * (1.0 / 7 - q2 * (1.0 / 9 - q2 * (1.0 / 11)))));
        const double plat = (p1 + asinW) * kPerRad;
        const double plon = siteLon + atanQ * kPerRad;
        // Bitwise, not short-circuit: no branch in the loop.
        far += !((__builtin_fabs(w) <= kShortAngle) & (x > 0.0) & (__builtin_fabs(q) <= kShortAngle) &
                 (__builtin_fabs(plon) <= 180.0));
        outside += !((plat >= south) & (plat <= north) & (plon >= west) & (plon <= east));
        lat[i] = plat;
        lon[i] = plon;
    }
    if (far != 0) return false;
    // The site itself, as the other ways give it.
    lat[0] = site.Lat;
    lon[0] = site.Lon;
    inside = outside == 0;
    return true;
}

// A long short path's points by a polynomial in the point's number: the latitude's and the
// longitude's distance from the site's, less their first-order part (the bearing's cosine, and
// its sine over the site latitude's cosine, times the angle travelled), are smooth to many
// orders over an angle this short, and degree kCurveDegree through their exact values at
// Chebyshev's nodes of the path holds them to some 1e-19 radians (the rounding of the sum is
// the larger part, as it was). The points within a few units in the last place of
// SteppedPointsShort's, at a handful of multiply-adds each in place of a square root, a division
// and two series.
constexpr int kCurveDegree = 6;
constexpr std::size_t kCurveNodes = kCurveDegree + 1;
// Paths of fewer points are stepped: the nodes cost about what that many points save.
constexpr std::size_t kCurvePoints = 48;

// The Chebyshev nodes on [0, 1] and the matrix from the curve's values there to its
// coefficients by powers (the Vandermonde system solved once, in extended precision).
struct CurveNodes {
    double x[kCurveNodes];
    double toPowers[kCurveNodes][kCurveNodes];
    CurveNodes()
    {
        long double v[kCurveNodes][2 * kCurveNodes] = {};
        for (std::size_t j = 0; j < kCurveNodes; ++j) {
            const long double xj =
                (1.0L - std::cos((2.0L * j + 1.0L) * 3.141592653589793238462643383279503L / (2.0L * kCurveNodes))) / 2.0L;
            x[j] = static_cast<double>(xj);
            long double power = 1.0L;
            for (std::size_t k = 0; k < kCurveNodes; ++k, power *= x[j]) v[j][k] = power;
            v[j][kCurveNodes + j] = 1.0L;
        }
        // Gauss-Jordan with the largest pivot of each column.
        for (std::size_t c = 0; c < kCurveNodes; ++c) {
            std::size_t best = c;
            for (std::size_t r = c + 1; r < kCurveNodes; ++r)
                if (std::abs(v[r][c]) > std::abs(v[best][c])) best = r;
            for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) std::swap(v[c][k], v[best][k]);
            const long double pivot = v[c][c];
            for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) v[c][k] /= pivot;
            for (std::size_t r = 0; r < kCurveNodes; ++r) {
                if (r == c) continue;
                const long double f = v[r][c];
                for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) v[r][k] -= f * v[c][k];
            }
        }
        // Power k of the curve = sum over nodes j of toPowers[k][j] * value at node j.
        for (std::size_t k = 0; k < kCurveNodes; ++k)
            for (std::size_t j = 0; j < kCurveNodes; ++j) toPowers[k][j] = static_cast<double>(v[k][kCurveNodes + j]);
    }
};

// A path's curves: the rests' coefficients by powers of the point's number, the first-order
// parts per point, the site, and the bounds a point must keep (the grid's, a bin beyond).
struct CurveTerms {
    double lat[kCurveNodes], lon[kCurveNodes];
    double latPer, lonPer, siteLat, siteLon;   // siteLat in radians, siteLon in degrees
    double south, north, west, east;
};

// The points of numbers 0 to count - 1 in degrees; counts those beyond the bounds and those
// whose longitude left [-180, 180].
void CurvePointsPlain(const CurveTerms& c, double* __restrict lat, double* __restrict lon, int count, long& outside,
                      long& far)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    for (int i = 0; i < count; ++i) {
        const double di = static_cast<double>(i);
        double a = c.lat[kCurveDegree], b = c.lon[kCurveDegree];
        for (int k = kCurveDegree - 1; k >= 0; --k) {
            a = a * di + c.lat[k];
            b = b * di + c.lon[k];
        }
        const double plat = (c.siteLat + (c.latPer * di + a)) * kPerRad;
        const double plon = c.siteLon + (c.lonPer * di + b) * kPerRad;
        far += !(std::abs(plon) <= 180.0);
        outside += !(plat >= c.south && plat <= c.north && plon >= c.west && plon <= c.east);
        lat[i] = plat;
        lon[i] = plon;
    }
}

#if defined(__x86_64__)
// CurvePointsPlain four points at once, each product fused into its sum; count >= 4.
__attribute__((target("avx2,fma"))) void CurvePointsFma(const CurveTerms& c, double* __restrict lat,
                                                        double* __restrict lon, int count, long& outside, long& far)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    __m256d la[kCurveNodes], lo[kCurveNodes];
    for (std::size_t k = 0; k < kCurveNodes; ++k) {
        la[k] = _mm256_set1_pd(c.lat[k]);
        lo[k] = _mm256_set1_pd(c.lon[k]);
    }
    const __m256d latPer = _mm256_set1_pd(c.latPer), lonPer = _mm256_set1_pd(c.lonPer);
    const __m256d siteLat = _mm256_set1_pd(c.siteLat), siteLon = _mm256_set1_pd(c.siteLon);
    const __m256d perRad = _mm256_set1_pd(kPerRad), steps = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    const __m256d four = _mm256_set1_pd(4.0);
    // The points' extremes, and whether any is not a number (which no extreme holds: the
    // smaller or larger of a NaN and a number is the number here), instead of every point's
    // comparisons: a point lies within the bounds, or within 180 degrees of longitude, exactly
    // when the extremes do.
    __m256d latLow = _mm256_set1_pd(HUGE_VAL), latHigh = _mm256_set1_pd(-HUGE_VAL);
    __m256d lonLow = latLow, lonHigh = latHigh;
    __m256d latNaN = _mm256_setzero_pd(), lonNaN = latNaN;
    // The last four points are taken together, some of them again (count >= 4): the same
    // operations give them the same numbers. (A loop over a count of fours worked out ahead,
    // the same work, took two thirds longer here.)
    __m256d di = steps;
    for (int i = 0;;) {
        __m256d a = la[kCurveDegree], b = lo[kCurveDegree];
        for (int k = kCurveDegree - 1; k >= 0; --k) {
            a = _mm256_fmadd_pd(a, di, la[k]);
            b = _mm256_fmadd_pd(b, di, lo[k]);
        }
        const __m256d plat = _mm256_mul_pd(_mm256_add_pd(siteLat, _mm256_fmadd_pd(latPer, di, a)), perRad);
        const __m256d plon = _mm256_fmadd_pd(_mm256_fmadd_pd(lonPer, di, b), perRad, siteLon);
        latLow = _mm256_min_pd(plat, latLow);
        latHigh = _mm256_max_pd(plat, latHigh);
        lonLow = _mm256_min_pd(plon, lonLow);
        lonHigh = _mm256_max_pd(plon, lonHigh);
        latNaN = _mm256_or_pd(latNaN, _mm256_cmp_pd(plat, plat, _CMP_UNORD_Q));
        lonNaN = _mm256_or_pd(lonNaN, _mm256_cmp_pd(plon, plon, _CMP_UNORD_Q));
        _mm256_storeu_pd(lat + i, plat);
        _mm256_storeu_pd(lon + i, plon);
        if (i + 4 >= count) break;
        if (i + 8 <= count) {
            i += 4;
            di = _mm256_add_pd(di, four);
        } else {
            i = count - 4;
            di = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(i)), steps);
        }
    }
    alignas(32) double e[4][4];
    _mm256_store_pd(e[0], latLow);
    _mm256_store_pd(e[1], latHigh);
    _mm256_store_pd(e[2], lonLow);
    _mm256_store_pd(e[3], lonHigh);
    const bool latMissing = _mm256_movemask_pd(latNaN) != 0, lonMissing = _mm256_movemask_pd(lonNaN) != 0;
    _mm256_zeroupper();
    const double south = std::min(std::min(e[0][0], e[0][1]), std::min(e[0][2], e[0][3]));
    const double north = std::max(std::max(e[1][0], e[1][1]), std::max(e[1][2], e[1][3]));
    const double west = std::min(std::min(e[2][0], e[2][1]), std::min(e[2][2], e[2][3]));
    const double east = std::max(std::max(e[3][0], e[3][1]), std::max(e[3][2], e[3][3]));
    far += lonMissing || !(west >= -180.0 && east <= 180.0);
    outside += latMissing || lonMissing || !(south >= c.south && north <= c.north && west >= c.west && east <= c.east);
}
#endif

#if defined(__x86_64__)
// CurvePointsFma eight points at once, by its very operations lane by lane; count >= 8.
__attribute__((target("avx512f"))) void CurvePointsAvx512(const CurveTerms& c, double* __restrict lat,
                                                          double* __restrict lon, int count, long& outside, long& far)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    __m512d la[kCurveNodes], lo[kCurveNodes];
    for (std::size_t k = 0; k < kCurveNodes; ++k) {
        la[k] = _mm512_set1_pd(c.lat[k]);
        lo[k] = _mm512_set1_pd(c.lon[k]);
    }
    const __m512d latPer = _mm512_set1_pd(c.latPer), lonPer = _mm512_set1_pd(c.lonPer);
    const __m512d siteLat = _mm512_set1_pd(c.siteLat), siteLon = _mm512_set1_pd(c.siteLon);
    const __m512d perRad = _mm512_set1_pd(kPerRad), steps = _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0);
    const __m512d eight = _mm512_set1_pd(8.0);
    __m512d latLow = _mm512_set1_pd(HUGE_VAL), latHigh = _mm512_set1_pd(-HUGE_VAL);
    __m512d lonLow = latLow, lonHigh = latHigh;
    __mmask8 latNaN = 0, lonNaN = 0;
    __m512d di = steps;
    for (int i = 0;;) {
        __m512d a = la[kCurveDegree], b = lo[kCurveDegree];
        for (int k = kCurveDegree - 1; k >= 0; --k) {
            a = _mm512_fmadd_pd(a, di, la[k]);
            b = _mm512_fmadd_pd(b, di, lo[k]);
        }
        const __m512d plat = _mm512_mul_pd(_mm512_add_pd(siteLat, _mm512_fmadd_pd(latPer, di, a)), perRad);
        const __m512d plon = _mm512_fmadd_pd(_mm512_fmadd_pd(lonPer, di, b), perRad, siteLon);
        latLow = _mm512_maskz_min_pd(0xFF, plat, latLow);
        latHigh = _mm512_maskz_max_pd(0xFF, plat, latHigh);
        lonLow = _mm512_maskz_min_pd(0xFF, plon, lonLow);
        lonHigh = _mm512_maskz_max_pd(0xFF, plon, lonHigh);
        latNaN |= _mm512_cmp_pd_mask(plat, plat, _CMP_UNORD_Q);
        lonNaN |= _mm512_cmp_pd_mask(plon, plon, _CMP_UNORD_Q);
        _mm512_storeu_pd(lat + i, plat);
        _mm512_storeu_pd(lon + i, plon);
        if (i + 8 >= count) break;
        if (i + 16 <= count) {
            i += 8;
            di = _mm512_add_pd(di, eight);
        } else {
            i = count - 8;
            di = _mm512_add_pd(_mm512_set1_pd(static_cast<double>(i)), steps);
        }
    }
    alignas(64) double e[4][8];
    _mm512_store_pd(e[0], latLow);
    _mm512_store_pd(e[1], latHigh);
    _mm512_store_pd(e[2], lonLow);
    _mm512_store_pd(e[3], lonHigh);
    _mm256_zeroupper();
    const double south = *std::min_element(e[0], e[0] + 8), north = *std::max_element(e[1], e[1] + 8);
    const double west = *std::min_element(e[2], e[2] + 8), east = *std::max_element(e[3], e[3] + 8);
    far += lonNaN != 0 || !(west >= -180.0 && east <= 180.0);
    outside += latNaN != 0 || lonNaN != 0 || !(south >= c.south && north <= c.north && west >= c.west && east <= c.east);
}
#endif

#if defined(__x86_64__)
// Short names for the vector steps of the curve's rests below.
#define CURVE_C(v) _mm256_set1_pd(v)
#define CURVE_ADD(a, b) _mm256_add_pd(a, b)
#define CURVE_SUB(a, b) _mm256_sub_pd(a, b)
#define CURVE_MUL(a, b) _mm256_mul_pd(a, b)

// The curve's rests at its nodes (SteppedPointsCurve's loop over the nodes) four nodes at a time,
// by the same operations in the same order (no product fused into a sum); false when a node
// lies beyond the series' reach. x: the nodes' places along the path, padded to eight.
__attribute__((target("avx2"))) bool CurveRestsAvx2(const double* x, double whole, double intervals, double sp1,
                                                   double cp1, double ct, double st, double latPer, double lonPer,
                                                   double* latRest, double* lonRest)
{
    const __m256d one = _mm256_set1_pd(1.0), WHOLE = _mm256_set1_pd(whole), N = _mm256_set1_pd(intervals);
    const __m256d SP1 = _mm256_set1_pd(sp1), CP1 = _mm256_set1_pd(cp1), CT = _mm256_set1_pd(ct), ST = _mm256_set1_pd(st);
    const __m256d LATPER = _mm256_set1_pd(latPer), LONPER = _mm256_set1_pd(lonPer);
    const __m256d reach = _mm256_set1_pd(kShortAngle), sign = _mm256_set1_pd(-0.0), zero = _mm256_setzero_pd();
    int ok = 0xFF;
    alignas(32) double lat[8], lon[8];
    for (int h = 0; h < 8; h += 4) {
        const __m256d X = _mm256_loadu_pd(x + h);
        const __m256d a = CURVE_MUL(X, WHOLE), a2 = CURVE_MUL(a, a);
        const __m256d cd = CURVE_SUB(one, CURVE_MUL(a2, CURVE_SUB(CURVE_C(1.0 / 2), CURVE_MUL(a2, CURVE_SUB(CURVE_C(1.0 / 24), CURVE_MUL(a2, CURVE_SUB(CURVE_C(1.0 / 720), CURVE_MUL(a2, CURVE_C(1.0 / 40320)))))))));
        const __m256d sd = CURVE_SUB(a, CURVE_MUL(CURVE_MUL(a, a2), CURVE_SUB(CURVE_C(1.0 / 6), CURVE_MUL(a2, CURVE_SUB(CURVE_C(1.0 / 120), CURVE_MUL(a2, CURVE_SUB(CURVE_C(1.0 / 5040), CURVE_MUL(a2, CURVE_C(1.0 / 362880)))))))));
        const __m256d sp2 = CURVE_ADD(CURVE_MUL(SP1, cd), CURVE_MUL(CURVE_MUL(CP1, sd), CT));
        const __m256d y = CURVE_MUL(CURVE_MUL(ST, sd), CP1), xx = CURVE_SUB(cd, CURVE_MUL(SP1, sp2));
        const __m256d w = CURVE_SUB(CURVE_MUL(sp2, CP1), CURVE_MUL(_mm256_sqrt_pd(CURVE_MUL(CURVE_SUB(one, sp2), CURVE_ADD(one, sp2))), SP1));
        const __m256d good = _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(_mm256_andnot_pd(sign, w), reach, _CMP_LE_OQ),
                                                         _mm256_cmp_pd(xx, zero, _CMP_GT_OQ)),
                                           _mm256_cmp_pd(_mm256_andnot_pd(sign, y), CURVE_MUL(reach, xx), _CMP_LE_OQ));
        ok &= _mm256_movemask_pd(good) << h | (h == 0 ? 0xF0 : 0x0F);
        const __m256d i = CURVE_MUL(X, N);
        // SmallAsin(w) and SmallAtan(y / x), written out.
        const __m256d w2 = CURVE_MUL(w, w);
        const __m256d asinW = CURVE_ADD(w, CURVE_MUL(CURVE_MUL(w, w2), CURVE_ADD(CURVE_C(1.0 / 6), CURVE_MUL(w2, CURVE_ADD(CURVE_C(3.0 / 40), CURVE_MUL(w2, CURVE_ADD(CURVE_C(5.0 / 112), CURVE_MUL(w2, CURVE_ADD(CURVE_C(35.0 / 1152), CURVE_MUL(w2, CURVE_ADD(CURVE_C(63.0 / 2816),
                              CURVE_MUL(w2, CURVE_ADD(CURVE_C(231.0 / 13312), CURVE_MUL(w2, CURVE_ADD(CURVE_C(143.0 / 10240), CURVE_MUL(w2, CURVE_C(6435.0 / 557056)))))))))))))))));
        const __m256d q = _mm256_div_pd(y, xx), q2 = CURVE_MUL(q, q);
        const __m256d atanQ = CURVE_SUB(q, CURVE_MUL(CURVE_MUL(q, q2), CURVE_SUB(CURVE_C(1.0 / 3), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 5), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 7), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 9), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 11),
                              CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 13), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 15), CURVE_MUL(q2, CURVE_SUB(CURVE_C(1.0 / 17), CURVE_MUL(q2, CURVE_C(1.0 / 19)))))))))))))))))));
        _mm256_store_pd(lat + h, CURVE_SUB(asinW, CURVE_MUL(LATPER, i)));
        _mm256_store_pd(lon + h, CURVE_SUB(atanQ, CURVE_MUL(LONPER, i)));
    }
    _mm256_zeroupper();
    // The eighth lane is padding, and counts for nothing.
    if ((ok & 0x7F) != 0x7F) return false;
    for (std::size_t j = 0; j < kCurveNodes; ++j) {
        latRest[j] = lat[j];
        lonRest[j] = lon[j];
    }
    return true;
}
#undef CURVE_C
#undef CURVE_ADD
#undef CURVE_SUB
#undef CURVE_MUL
#endif

// The curve of SteppedPointsShort's points for a path of kCurvePoints or more whose every point
// lies within kShortAngle of the site, off the poles, on a grid without voids; false (nothing
// decided) for any other path.
bool PlanCurve(const JobContext& ctx, const ProfileSteps& p, CurveTerms& terms)
{
    const auto& site = ctx.head.Site;
    const HeightArray& g = ctx.grid;
    if (!ctx.voidCells.empty() || g.nRows < 1 || g.nCols < 1) return false;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    if (n < kCurvePoints || !(std::abs(site.Lat) <= 60.0)) return false;
    constexpr double kDeg = GeoCalc::DegToRad();
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    if (!(step * static_cast<double>(n) < kShortAngle)) return false;
    const double p1 = site.Lat * kDeg;
    double sp1 = 0, cp1 = 0;
    SiteSinCos(p1, sp1, cp1);
    const auto [ct, st] = p.Turn();
    const double whole = step * p.intervals;
    // The first-order parts, per point.
    const double latPer = ct * step, lonPer = st / cp1 * step;
    static const CurveNodes nodes;
    double latRest[kCurveNodes], lonRest[kCurveNodes];
#if defined(__x86_64__)
    if (vectorunits::Avx2()) {
        const double x8[8] = {nodes.x[0], nodes.x[1], nodes.x[2], nodes.x[3], nodes.x[4], nodes.x[5], nodes.x[6], nodes.x[6]};
        if (!CurveRestsAvx2(x8, whole, p.intervals, sp1, cp1, ct, st, latPer, lonPer, latRest, lonRest)) return false;
    } else
#endif
    for (std::size_t j = 0; j < kCurveNodes; ++j) {
        // The node's angle is below kShortAngle: its cosine and sine by their series, exact
        // to the last bit there (the rest is below 1e-26), at a fraction of a library call.
        const double a = nodes.x[j] * whole, a2 = a * a;
        const double cd = 1.0 - a2 * (1.0 / 2 - a2 * (1.0 / 24 - a2 * (1.0 / 720 - a2 * (1.0 / 40320))));
        const double sd = a - a * a2 * (1.0 / 6 - a2 * (1.0 / 120 - a2 * (1.0 / 5040 - a2 * (1.0 / 362880))));
        const double sp2 = sp1 * cd + cp1 * sd * ct;
        const double y = st * sd * cp1, x = cd - sp1 * sp2;
        const double w = sp2 * cp1 - std::sqrt((1.0 - sp2) * (1.0 + sp2)) * sp1;
        if (!(std::abs(w) <= kShortAngle && x > 0.0 && std::abs(y) <= kShortAngle * x)) return false;
        const double i = nodes.x[j] * p.intervals;
        latRest[j] = SmallAsin(w) - latPer * i;
        lonRest[j] = SmallAtan(y / x) - lonPer * i;
    }
    // The rests' coefficients by powers of the point's number.
    double latC[kCurveNodes], lonC[kCurveNodes];
    double scale = 1.0;
    const double perInterval = 1.0 / p.intervals;
    for (std::size_t k = 0; k < kCurveNodes; ++k, scale *= perInterval) {
        double a = 0.0, b = 0.0;
        for (std::size_t j = 0; j < kCurveNodes; ++j) {
            a += nodes.toPowers[k][j] * latRest[j];
            b += nodes.toPowers[k][j] * lonRest[j];
        }
        latC[k] = a * scale;
        lonC[k] = b * scale;
    }
    const double bin = site.BinSize;
    const double south = g.Lats.front() - bin, north = g.Lats.back() + bin;
    const double west = g.Lons.front() - bin, east = g.Lons.back() + bin;
    terms = CurveTerms{{latC[0], latC[1], latC[2], latC[3], latC[4], latC[5], latC[6]},
                       {lonC[0], lonC[1], lonC[2], lonC[3], lonC[4], lonC[5], lonC[6]},
                       latPer, lonPer, p1, site.Lon, south, north, west, east};
    return true;
}

// SteppedPointsShort's points for a path PlanCurve takes, by its curve; false (nothing decided)
// for any other path.
bool SteppedPointsCurve(const JobContext& ctx, const ProfileSteps& p, ProfileScratch& scratch, bool& inside)
{
    CurveTerms terms;
    if (!PlanCurve(ctx, p, terms)) return false;
    const auto& site = ctx.head.Site;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    scratch.lats.resize(n);
    scratch.lons.resize(n);
    double* __restrict lat = scratch.lats.data();
    double* __restrict lon = scratch.lons.data();
    long outside = 0, far = 0;
#if defined(__x86_64__)
    if (const int width = VectorWidth(); width >= 512) CurvePointsAvx512(terms, lat, lon, static_cast<int>(n), outside, far);
    else if (width >= 256) CurvePointsFma(terms, lat, lon, static_cast<int>(n), outside, far);
    else
#endif
        CurvePointsPlain(terms, lat, lon, static_cast<int>(n), outside, far);
    if (far != 0) return false;
    // The site itself, as the other ways give it.
    lat[0] = site.Lat;
    lon[0] = site.Lon;
    inside = outside == 0;
    return true;
}

}  // namespace

namespace {

// The profile's points for a point at that distance and bearing from the site, and their
// heights where the way finds them a point at a time. Path with pending set: the points lie in
// scratch.lats and scratch.lons, their heights still to be asked of the surface (AskHeights);
// or, with curve given and curved set, the path's curve is in *curve*, its heights still to be
// worked out along it (PatchSurface::CurveValues), which decides whether the path is one.
Profile PlaceProfile(const JobContext& ctx, double dist_km, double bearing, ProfileScratch& scratch, double& spacing_m,
                     ProfileWay way, bool& pending, PatchSurface::Curve* curve = nullptr, bool* curved = nullptr,
                     const BearingTurn* turn = nullptr)
{
    pending = false;
    if (curved) *curved = false;
    ProfileSteps p;
    if (!PlanProfile(ctx, dist_km, bearing, p, way == ProfileWay::Stepped ? turn : nullptr)) return Profile::Site;
    std::vector<float>& heights = scratch.heights;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    heights.resize(n);
    spacing_m = p.step_km * 1000.0;
    if (way == ProfileWay::Direct) return BuildProfileDirect(ctx, p, heights);
    const bool reference = way == ProfileWay::SteppedPointByPoint;
    CurveTerms terms;
    if (!reference && curve && curved && ctx.patches && ctx.patches->Even() && PlanCurve(ctx, p, terms)) {
        *curve = PatchSurface::Curve{{terms.lon[0], terms.lon[1], terms.lon[2], terms.lon[3], terms.lon[4], terms.lon[5], terms.lon[6]},
                                     {terms.lat[0], terms.lat[1], terms.lat[2], terms.lat[3], terms.lat[4], terms.lat[5], terms.lat[6]},
                                     terms.lonPer, terms.latPer, ctx.head.Site.Lon, ctx.head.Site.Lat, n,
                                     terms.south, terms.north, terms.west, terms.east, 180.0, {}, heights};
        *curved = true;
        pending = true;
        return Profile::Path;
    }
    bool inside = true;
    if (reference || (!SteppedPointsCurve(ctx, p, scratch, inside) && !SteppedPointsShort(ctx, p, scratch, inside))) {
        inside = SteppedPoints(ctx, p, scratch.lats, scratch.lons, reference) == Profile::Path;
    }
    if (!inside) return Profile::Void;
    if (reference) {
        for (std::size_t i = 0; i < n; ++i) heights[i] = static_cast<float>(ctx.surface->Value(scratch.lons[i], scratch.lats[i]));
        return Profile::Path;
    }
    pending = true;
    return Profile::Path;
}

// The surface's values at pending profiles' points into their heights: the whole of each path
// at once (a long path's cells are far apart in memory, and fetched together they cost little
// more than one), and several paths side by side where the surface takes them so. With
// values, each profile's unrounded values are kept in its scratch.values as well.
void AskHeights(const JobContext& ctx, ProfileScratch* const* pending, std::size_t count, bool values = false)
{
    if (ctx.patches && !values) {
        PatchSurface::Path paths[kCellBatch];
        for (std::size_t k = 0; k < count; ++k) paths[k] = {pending[k]->lons, pending[k]->lats, {}, pending[k]->heights};
        ctx.patches->Values(std::span<const PatchSurface::Path>(paths, count));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        ProfileScratch& s = *pending[k];
        s.values.resize(s.heights.size());
        if (ctx.patches) ctx.patches->Values(s.lons, s.lats, s.values);
        else ctx.surface->Values(s.lons, s.lats, s.values);
        for (std::size_t i = 0; i < s.heights.size(); ++i) s.heights[i] = static_cast<float>(s.values[i]);
    }
}

// BuildProfile for a point at that distance and bearing from the site: the heights as the grid
// takes them, their unrounded values in scratch.values and the points in scratch.lats and
// scratch.lons.
Profile BuildProfileAt(const JobContext& ctx, double dist_km, double bearing, ProfileScratch& scratch, double& spacing_m,
                       ProfileWay way)
{
    bool pending = false, curved = false;
    PatchSurface::Curve curve;
    const Profile made = PlaceProfile(ctx, dist_km, bearing, scratch, spacing_m, way, pending, &curve, &curved);
    if (curved) {
        scratch.values.resize(scratch.heights.size());
        curve.out = scratch.values;
        PatchSurface::CurveFit fit = PatchSurface::CurveFit::Far;
        ctx.patches->CurveValues(std::span<const PatchSurface::Curve>(&curve, 1), std::span<PatchSurface::CurveFit>(&fit, 1));
        if (fit == PatchSurface::CurveFit::Inside) {
            for (std::size_t i = 0; i < scratch.heights.size(); ++i) scratch.heights[i] = static_cast<float>(scratch.values[i]);
            // The points themselves, for the record.
            ProfileSteps p;
            bool inside = true;
            PlanProfile(ctx, dist_km, bearing, p);
            SteppedPointsCurve(ctx, p, scratch, inside);
            return Profile::Path;
        }
        if (fit == PatchSurface::CurveFit::Outside) return Profile::Void;
        // A curve that passed the far longitude: the stepped ways.
        const Profile again = PlaceProfile(ctx, dist_km, bearing, scratch, spacing_m, way, pending);
        ProfileScratch* const one = &scratch;
        if (pending) AskHeights(ctx, &one, 1, true);
        return again;
    }
    ProfileScratch* const one = &scratch;
    if (pending) AskHeights(ctx, &one, 1, true);
    return made;
}

// The loss over a profile built, in stored units (kNoValue where the model gives none).
std::int16_t ProfileLoss(const JobContext& ctx, const ProfileScratch& scratch, double spacing_m)
{
    const auto& h = ctx.head;
    const std::vector<float>& heights = scratch.heights;
    double tx_agl = static_cast<double>(h.Site.TxHeightAMSL) - ctx.siteElevation;
    if (tx_agl < 1.0) tx_agl = 0.1;
    double loss = 0;
    const int code = itm::CalcITM(static_cast<std::int16_t>(heights.size()), static_cast<float>(spacing_m), heights.data(),
                                  tx_agl, h.Site.RxHeightAGL, h.ITM.Polarization, h.ITM.RadioClimate, h.ITM.Dielectric,
                                  h.ITM.Conductivity, h.Site.Frequency, h.ITM.SurfRef, &ctx.confidenceDeviate, 1,
                                  &ctx.reliabilityDeviate, 1, &loss);
    if (code < 0 || !std::isfinite(loss) || loss > 327.67 || loss < -327.67) return kNoValue;
    return static_cast<std::int16_t>(std::nearbyint(loss * 100.0));
}

}  // namespace

Profile BuildProfile(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch, double& spacing_m,
                     ProfileWay way)
{
    const auto& site = ctx.head.Site;
    double dist_km = 0.0, bearing = 0.0;
    ctx.geo.RangeBearing(site.Lat, lon, lat, site.Lon, dist_km, bearing);
    return BuildProfileAt(ctx, dist_km, bearing, scratch, spacing_m, way);
}

void CellValues(const JobContext& ctx, double lat, std::span<const double> lons, ProfileScratch* scratch,
                std::span<std::int16_t> out, ProfileWay way, const GeoCalc::SphereLongitude* lonTerms)
{
    const auto& h = ctx.head;
    const std::size_t count = std::min({lons.size(), out.size(), kCellBatch});
    const bool terms = lonTerms != nullptr && ctx.geo.SphericalEarth();
    // The row's latitude terms, kept per thread for the last site and row (compared bit for bit).
    struct LastRow {
        double lats[2] = {NAN, NAN};
        GeoCalc::SphereLatitudes terms{};
    };
    thread_local LastRow lastRow;
    if (terms) {
        const double lats[2] = {h.Site.Lat, lat};
        if (std::memcmp(lats, lastRow.lats, sizeof lats) != 0) {
            lastRow.terms = GeoCalc::SphereLatitudeTerms(h.Site.Lat, lat);
            std::memcpy(lastRow.lats, lats, sizeof lats);
        }
    }
    const GeoCalc::SphereLatitudes& rowTerms = lastRow.terms;
    double spacing[kCellBatch] = {}, dist[kCellBatch] = {}, bearings[kCellBatch] = {};
    BearingTurn turns[kCellBatch] = {};
    bool path[kCellBatch] = {};
    ProfileScratch* pending[kCellBatch];
    std::size_t waiting = 0;
    PatchSurface::Curve curves[kCellBatch];
    std::size_t curveCell[kCellBatch];
    std::size_t curving = 0;
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = kNoValue;
        double dist_km = 0, bearing = 0;
        if (terms)
            GeoCalc::SphereRangeBearingOfTerms(rowTerms, lonTerms[k], dist_km, bearing, turns[k].cos, turns[k].sin);
        else ctx.geo.RangeBearing(h.Site.Lat, lons[k], lat, h.Site.Lon, dist_km, bearing);
        if (dist_km >= kMaxDistanceKm) continue;
        // Only the Longley-Rice model is computed; other model codes hold no value.
        if (h.ModelCode() != 0) continue;
        dist[k] = dist_km;
        bearings[k] = bearing;
        // The site cell has no path; a path over missing terrain has no loss.
        bool asks = false, curved = false;
        path[k] = PlaceProfile(ctx, dist_km, bearing, scratch[k], spacing[k], way, asks, &curves[curving], &curved,
                               terms ? &turns[k] : nullptr) == Profile::Path;
        if (curved) curveCell[curving++] = k;
        else if (asks) pending[waiting++] = &scratch[k];
    }
    if (curving != 0) {
        PatchSurface::CurveFit fits[kCellBatch];
        ctx.patches->CurveValues(std::span<const PatchSurface::Curve>(curves, curving),
                                 std::span<PatchSurface::CurveFit>(fits, curving));
        for (std::size_t q = 0; q < curving; ++q) {
            const std::size_t k = curveCell[q];
            if (fits[q] == PatchSurface::CurveFit::Outside) path[k] = false;
            if (fits[q] != PatchSurface::CurveFit::Far) continue;
            // A curve that passed the far longitude: the stepped ways.
            bool asks = false;
            path[k] = PlaceProfile(ctx, dist[k], bearings[k], scratch[k], spacing[k], way, asks, nullptr, nullptr,
                                   terms ? &turns[k] : nullptr) == Profile::Path;
            if (asks) pending[waiting++] = &scratch[k];
        }
    }
    if (waiting != 0) AskHeights(ctx, pending, waiting);
    for (std::size_t k = 0; k < count; ++k)
        if (path[k]) out[k] = ProfileLoss(ctx, scratch[k], spacing[k]);
}

std::int16_t CellValue(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch, ProfileWay way)
{
    std::int16_t value = kNoValue;
    CellValues(ctx, lat, std::span<const double>(&lon, 1), &scratch, std::span<std::int16_t>(&value, 1), way);
    return value;
}

}  // namespace pathloss

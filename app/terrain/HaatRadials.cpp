// Average terrain elevation of a site over 8 or 12 radials, 3 to 16 km out,
// for the height above average terrain of 47 CFR 73.313(d): slope method
// (Akima interpolation over the terrain grid) or FCC method (four-node
// interpolation at every point).
#include "app/core/modErrorTrap.h"

#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainDatum.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/akima/itplbv.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"

#include <cstdlib>
#include <stdexcept>

namespace modPropagation {

int PointsSetting(int def)
{
    // Halves to even, as stored counts always were; a value no int holds is
    // the default (logged once), and the callers judge the rest.
    const QString text = ContourSetting(QStringLiteral("Con_NumPoints"), QString::number(def));
    const std::optional<double> v = StoredNumber(text);
    // The bounds keep the rounded value within int, and NaN fails them too. A count such as 0 or
    // 301 still passes here and is refused later by CheckPointCount.
    if (v && *v >= -1e9 && *v <= 1e9)
        return RoundHalfEven(*v);
    return static_cast<int>(IntInRange(text, def, 0, 0, QStringLiteral("Contour Con_NumPoints")));
}

namespace {

int PointSetting(const char* def) { return PointsSetting(std::atoi(def)); }

void CheckPointCount(int P)
{
    // Heights holds kMaxPoints values and is indexed without a check further on, so a larger P
    // would write past its end.
    if (P < 1 || P > HATRadInfo::kMaxPoints)
        throw std::out_of_range("Subscript out of range");
}

// Radial i's points: start s km out on azimuth 360/N * i, P points over L.
void Geometry(double lat, double lon, int N, int i, int P, const RadialExtent& ext, HATRadInfo& rec,
              std::vector<double>& lats, std::vector<double>& lons)
{
    // With N = 8 and i = 3 the azimuth is 45 * 3 = 135 degrees; radial 0 points north.
    const float az = 360.0f / static_cast<float>(N) * static_cast<float>(i);
    rec.NumRadials = static_cast<std::int16_t>(N);
    double lat1 = 0, lon1 = 0;
    GeoCalc::Instance().DestinationPoint(lat, lon, lat1, lon1, ext.start_km, az);
    GetRadialArray(lat1, lon1, static_cast<std::int16_t>(P), ext.length_km, az, lats, lons);
    // GetRadialArray traps its own exceptions, so a failure there shows only as vectors that are
    // too short to index.
    if (lats.size() < static_cast<std::size_t>(P))
        throw std::out_of_range("Subscript out of range");
    rec.FirstLon = lons.front();
    rec.FirstLat = lats.front();
    rec.LastLon = lons[static_cast<std::size_t>(P - 1)];
    rec.LastLat = lats[static_cast<std::size_t>(P - 1)];
}

// The slope-method radials; silent: the statistics over the points each
// record's NumPoints asks for, leaving Valid and NumPoints as preset.
bool SlopeRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads,
                  bool silent)
{
    YieldToEvents();
    TerrainGrid grid;
    // The 17 km reach leaves a margin around the farthest radial point, at 16 or 16.1 km. On
    // failure the records are still untouched.
    if (!GetTerrainArray(lat, lon, 17.0f, grid, reader))
        return false;
    // The grid's axes count from 1 with index 0 unused, while itplbv takes plain float arrays from
    // 0, hence the shifted copies.
    std::vector<float> gx(static_cast<std::size_t>(grid.nLon())), gy(static_cast<std::size_t>(grid.nLat()));
    for (int c = 1; c <= grid.nLon(); ++c)
        gx[static_cast<std::size_t>(c - 1)] = static_cast<float>(grid.lons[static_cast<std::size_t>(c)]);
    for (int r = 1; r <= grid.nLat(); ++r)
        gy[static_cast<std::size_t>(r - 1)] = static_cast<float>(grid.lats[static_cast<std::size_t>(r)]);
    const RadialExtent ext = ReadRadialExtent();
    std::vector<double> lats, lons;
    std::vector<float> u(static_cast<std::size_t>(P)), v(static_cast<std::size_t>(P)), w(static_cast<std::size_t>(P));
    for (int i = 0; i < N; ++i) {
        HATRadInfo& rec = rads[static_cast<std::size_t>(i)];
        Geometry(lat, lon, N, i, P, ext, rec, lats, lons);
        for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k) {
            u[k] = static_cast<float>(lons[k]);
            v[k] = static_cast<float>(lats[k]);
        }
        itplbv(grid.nLon(), grid.nLat(), gx.data(), gy.data(), grid.heights.data(), P, u.data(), v.data(), w.data());
        if (!silent) {
            // Entries from P onwards keep what the record held before, so readers must stop at
            // NumPoints. RadialStatistics then sets Valid and NumPoints itself.
            std::copy(w.begin(), w.end(), rec.Heights.begin());
            RadialStatistics(rec, P);
            continue;
        }
        // The caller must preset NumPoints: a fresh record holds 0, which averages nothing and
        // ends with Valid cleared. The points are still spaced for P, so a smaller n takes only
        // the inner part of the radial.
        const int n = rec.NumPoints;
        if (n > P || n < 0)
            throw std::out_of_range("Subscript out of range");
        float sum = 0;
        int unusable = 0;
        rec.MaxHeight = 0;
        rec.MinHeight = 9000;
        for (int k = 0; k < n; ++k) {
            const float e = w[static_cast<std::size_t>(k)];
            rec.Heights[static_cast<std::size_t>(k)] = e;
            if (!IsTerrainMark(e)) {
                // The extremes start from the first usable point: a radial below sea
                // level has its own highest point, not 0 m.
                const bool first = k == unusable;
                sum += e;
                rec.MaxHeight = first ? e : std::max(rec.MaxHeight, e);
                rec.MinHeight = first ? e : std::min(rec.MinHeight, e);
            } else {
                ++unusable;
            }
        }
        if (n - unusable > 0) {
            rec.AvgHeight = sum / static_cast<float>(n - unusable);
        } else {
            rec.AvgHeight = 0;
            // Valid is only ever cleared on this path, never set, so a radial the caller has
            // switched off stays out of SiteAverage.
            rec.Valid = 0;
        }
    }
    return true;
}

// Needs no grid and cannot report missing terrain by a return value: unusable points arrive as
// marks in Heights, and RadialStatistics turns a radial made up of them into Valid = 0.
void FccRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads)
{
    const auto code = static_cast<std::int16_t>(reader.SourceCode());
    YieldToEvents();
    const RadialExtent ext = ReadRadialExtent();
    // Every point is read from the reader the site's computation was handed: the terrain
    // folders are looked at once for the site, not again for each of its points.
    FccPointReader points(reader, code);
    std::vector<double> lats, lons;
    for (int i = 0; i < N; ++i) {
        HATRadInfo& rec = rads[static_cast<std::size_t>(i)];
        Geometry(lat, lon, N, i, P, ext, rec, lats, lons);
        for (std::size_t k = 0; k < static_cast<std::size_t>(P); ++k)
            rec.Heights[k] = GetFCCAMSL(points, lats[k], lons[k], code);
        RadialStatistics(rec, P);
    }
}

void CheckRecords(std::span<HATRadInfo> rads, int N)
{
    // N is tested first because a negative count cast to size_t would become huge. The radials are
    // then indexed without further checks.
    if (N < 1 || rads.size() < static_cast<std::size_t>(N))
        throw std::out_of_range("Subscript out of range");
}

}  // namespace

// Expects Heights to be filled for the first P entries, with P at most kMaxPoints. It overwrites
// Valid and NumPoints, so presets do not survive it.
void RadialStatistics(HATRadInfo& rec, int P)
{
    rec.MaxHeight = 0;
    rec.MinHeight = 9000;
    float sum = 0;
    int unusable = 0;
    for (int k = 0; k < P; ++k) {
        const float e = rec.Heights[static_cast<std::size_t>(k)];
        if (!IsTerrainMark(e)) {
            // k equals unusable only while every earlier point was a mark. With marks at 0 and 1,
            // point 2 is the first usable one; after it, unusable stays behind k.
            const bool first = k == unusable;
            sum += e;
            rec.MaxHeight = first ? e : std::max(rec.MaxHeight, e);
            rec.MinHeight = first ? e : std::min(rec.MinHeight, e);
        } else {
            ++unusable;
        }
    }
    if (P - unusable > 0) {
        // Marks count neither in the sum nor in the divisor: 300 points with 20 marks are divided
        // by 280.
        rec.AvgHeight = sum / static_cast<float>(P - unusable);
        rec.Valid = -1;
        rec.NumPoints = static_cast<std::int16_t>(P);
    } else {
        rec.AvgHeight = 0;
        rec.Valid = 0;
        rec.NumPoints = 0;
    }
}

// Averages the radials' own means with equal weight, however many usable points each has. Means of
// 100 and 200 beside a radial with Valid = 0 give 150; with no valid radial the result is kNoData.
float SiteAverage(std::span<const HATRadInfo> rads, int N)
{
    float sum = 0;
    int n = 0;
    for (int i = 0; i < N && i < static_cast<int>(rads.size()); ++i) {
        if (rads[static_cast<std::size_t>(i)].Valid != 0) {
            sum += rads[static_cast<std::size_t>(i)].AvgHeight;
            ++n;
        }
    }
    return n > 0 ? sum / static_cast<float>(n) : kNoData;
}

// Takes the position as given, without calling ToDatumOfSource, and lets exceptions from its
// checks reach the caller. False means the terrain grid could not be had.
bool SlopeHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads)
{
    CheckPointCount(P);
    CheckRecords(rads, N);
    return SlopeRadials(lat, lon, reader, N, P, rads, false);
}

void FccHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads)
{
    CheckPointCount(P);
    CheckRecords(rads, N);
    FccRadials(lat, lon, reader, N, P, rads);
}

// Chooses the method by the stored setting and passes on the position as ToDatumOfSource leaves
// it; the caller's own copies do not change.
bool ComputeHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads)
{
    RequirePosition(lat, lon);
    CheckPointCount(P);
    CheckRecords(rads, N);
    ToDatumOfSource(static_cast<std::int16_t>(reader.SourceCode()), lat, lon);
    if (storedflags::Read(storedflags::kConCalcMethod) == 1) {
        FccRadials(lat, lon, reader, N, P, rads);
        // True here says only that the radials were run; whether terrain was found must be read
        // from each record's Valid.
        return true;
    }
    return SlopeRadials(lat, lon, reader, N, P, rads, false);
}

// Returns kNoData for missing terrain, but 0 when an exception comes before a result is known. An
// exception after that returns the result already computed. The step number goes into the error
// report to show how far the run got.
float HAT_N_RadsSilent(double lat, double lon, const RasterGrid& reader, std::int16_t& N, std::span<HATRadInfo> rads)
{
    float result = 0;
    int step = 1;
    try {
        RequirePosition(lat, lon);
        const int P = PointSetting("300");
        CheckPointCount(P);
        CheckRecords(rads, N);
        step = 3;
        ToDatumOfSource(static_cast<std::int16_t>(reader.SourceCode()), lat, lon);
        step = 4;
        // The position has already been through ToDatumOfSource, and the called method does not
        // repeat it. It also records missing terrain and schedules the notices itself, so
        // returning at once avoids doing either twice.
        if (storedflags::Read(storedflags::kConCalcMethod) == 1)
            return HAT_N_RadsSilent_FCC_Method(lat, lon, reader, N, rads);
        step = 5;
        if (!SlopeRadials(lat, lon, reader, N, P, rads, true))
            result = kNoData;
        else
            result = SiteAverage(rads, N);
        step = 6;
        if (result == kNoData)
            NoteMissingTerrain(reader, lat, lon);
        ScheduleTerrainNotices();
        return result;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:HAT_N_RadsSilent:" + std::to_string(step), show, std::current_exception());
        return result;
    }
}

// The position must already suit the reader's source. Unlike the slope path of HAT_N_RadsSilent,
// this one ignores presets: RadialStatistics sets Valid and NumPoints anew, so a radial switched
// off beforehand counts again if it has a usable point.
float HAT_N_RadsSilent_FCC_Method(double& lat, double& lon, const RasterGrid& reader, std::int16_t& N,
                                  std::span<HATRadInfo> rads)
{
    float result = 0;
    try {
        RequirePosition(lat, lon);
        const int P = PointSetting("300");
        CheckPointCount(P);
        CheckRecords(rads, N);
        FccRadials(lat, lon, reader, N, P, rads);
        result = SiteAverage(rads, N);
        // Exact comparison works because SiteAverage returns the constant itself, not a computed
        // value.
        if (result == kNoData)
            NoteMissingTerrain(reader, lat, lon);
        ScheduleTerrainNotices();
        return result;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:HAT_N_RadsSilent_FCC_Method:1", show, std::current_exception());
        return result;
    }
}

}  // namespace modPropagation

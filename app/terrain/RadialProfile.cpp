// Radial points and one radial's profile.
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainDatum.h"
#include "app/core/modBinDB.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace modPropagation {

RadialExtent ReadRadialExtent()
{
    // 47 CFR 73.313(d) averages FM radials from 3 to 16 km, 73.684(d) TV
    // radials from 3.2 to 16.1 km. A stored choice wins; without one the
    // program mode's own segment is taken.
    constexpr RadialExtent tv{3.2, 12.9f, "TV"};
    constexpr RadialExtent fm{3.0, 13.0f, "FM"};
    return storedflags::Read(storedflags::kConRadialExtent) == 0 ? tv : fm;
}

namespace {

constexpr double kRad = GeoCalc::DegToRad();

// An angle's cosine and sine, turned on by a small angle with the angle-sum rule. The small
// angle's own cosine and sine come from their series, exact in double precision below a
// hundredth of a radian (a radial's steps); a larger turn computes them outright.
struct Turning {
    double c = 1.0, s = 0.0;
    void By(double a)
    {
        if (std::abs(a) > 0.01) {
            const double ca = std::cos(a), sa = std::sin(a), nc = c * ca - s * sa;
            s = s * ca + c * sa;
            c = nc;
            return;
        }
        // Below 2^-53 for a^2 both series round to 1 and a exactly: the turn is the two
        // products alone (most turns of the flat earth's fixed point are that small).
        if (a * a < 0x1p-53) {
            const double nc = c - s * a;
            s = s + c * a;
            c = nc;
            return;
        }
        // Products with the reciprocals: a division costs as much as the rest of a step.
        constexpr double k6 = 1.0 / 6.0, k20 = 1.0 / 20.0, k42 = 1.0 / 42.0;
        constexpr double k12 = 1.0 / 12.0, k30 = 1.0 / 30.0, k56 = 1.0 / 56.0;
        const double a2 = a * a;
        const double sa = a * (1.0 - a2 * k6 * (1.0 - a2 * k20 * (1.0 - a2 * k42)));
        const double ca = 1.0 - a2 * 0.5 * (1.0 - a2 * k12 * (1.0 - a2 * k30 * (1.0 - a2 * k56)));
        const double nc = c * ca - s * sa;
        s = s * ca + c * sa;
        c = nc;
    }
    void Set(double a)
    {
        c = std::cos(a);
        s = std::sin(a);
    }
};

double WrapLon(double lon) { return std::abs(lon) <= 180.0 ? lon : std::remainder(lon, 360.0); }

// The points of one radial at growing distances from its start, as GeoCalc::DestinationPoint
// places them, without computing a cosine afresh for each: on the flat earth of 47 CFR
// 73.208(c) the middle latitude's cosine is turned along as the point moves; on the sphere the
// angle travelled is.
class RadialStepper {
public:
    RadialStepper(const GeoCalc& geo, double lat0, double lon0, double bearing_deg)
        : spherical_(geo.SphericalEarth()), lat0_(lat0), lon0_(lon0)
    {
        const double b = bearing_deg * kRad;
        cb_ = std::cos(b);
        sb_ = std::sin(b);
        sp1_ = std::sin(lat0 * kRad);
        cp1_ = std::cos(lat0 * kRad);
        ml_.Set(lat0 * kRad);
    }

    void At(double dist_km, double& lat, double& lon)
    {
        if (spherical_)
            Sphere(dist_km, lat, lon);
        else
            Flat(dist_km, lat, lon);
    }

private:
    void Sphere(double dist_km, double& lat, double& lon)
    {
        travelled_.By((dist_km - dist_) / GeoCalc::EarthRadiusKm);
        dist_ = dist_km;
        const double cd = travelled_.c, sd = travelled_.s;
        const double sp2 = std::clamp(sp1_ * cd + cp1_ * sd * cb_, -1.0, 1.0);
        lat = std::asin(sp2) / kRad;
        lon = WrapLon(lon0_ + std::atan2(sb_ * sd * cp1_, cd - sp1_ * sp2) / kRad);
    }

    // KPD_lat and KPD_lon at the middle latitude whose cosine is c (multiple-angle forms).
    static double KpdLat(double c)
    {
        const double c2 = 2.0 * c * c - 1.0;
        return 111.13209 - 0.56605 * c2 + 0.00120 * (2.0 * c2 * c2 - 1.0);
    }
    static double KpdLon(double c)
    {
        const double cc = c * c;
        return 111.41513 * c - 0.09455 * c * (4.0 * cc - 3.0) + 0.00012 * c * (16.0 * cc * cc - 20.0 * cc + 5.0);
    }

    // The latitude difference solves dlat = north / KPD_lat(lat0 + dlat / 2) by the same
    // fixed point as the direct formula, started from the last point's answer. In three
    // parts, so that several radials can take their turns side by side (FlatSideBySide).
    void Flat(double dist_km, double& lat, double& lon)
    {
        FlatStart(dist_km);
        for (int i = 0; i < kMaxTurns; ++i)
            if (FlatTurn())
                break;
        FlatEnd(lat, lon);
    }

public:
    static constexpr int kMaxTurns = 60;

    void FlatStart(double dist_km)
    {
        north_ = dist_km * cb_;
        east_ = dist_km * sb_;
        // The last point's answer scaled to this distance is a few iterations nearer.
        dlat_ = lastNorth_ != 0.0 ? lastDlat_ * (north_ / lastNorth_) : north_ / KpdLat(ml_.c);
        MoveHalf(dlat_);
    }
    // One turn of the fixed point; true when it has settled.
    bool FlatTurn()
    {
        const double next = north_ / KpdLat(ml_.c);
        const bool done = std::fabs(next - dlat_) < 1e-14;
        MoveHalf(next);
        dlat_ = next;
        return done;
    }
    void FlatEnd(double& lat, double& lon)
    {
        lastNorth_ = north_;
        lastDlat_ = dlat_;
        const double kpdLon = KpdLon(ml_.c);
        const double dlon = std::fabs(kpdLon) > 1e-9 ? east_ / kpdLon : 0.0;
        lat = std::clamp(lat0_ + dlat_, -90.0, 90.0);
        lon = WrapLon(lon0_ + dlon);
    }
    bool Spherical() const { return spherical_; }

private:
    // Turns the middle latitude to lat0 + dlat / 2.
    void MoveHalf(double dlat)
    {
        ml_.By((dlat / 2.0 - half_) * kRad);
        half_ = dlat / 2.0;
    }

    bool spherical_;
    double lat0_, lon0_;
    double cb_ = 1.0, sb_ = 0.0, sp1_ = 0.0, cp1_ = 1.0;
    Turning travelled_;     // the sphere: the angle from the start
    double dist_ = 0.0;
    Turning ml_;            // the flat earth: the middle latitude lat0 + half_
    double half_ = 0.0;
    double lastNorth_ = 0.0, lastDlat_ = 0.0;
    double north_ = 0.0, east_ = 0.0, dlat_ = 0.0;   // the point in hand
};

// The next point of each radial at one distance, the radials' fixed points turned side by
// side: each radial takes the very turns it takes alone, while the processor overlaps the
// radials' chains of dependent products.
template <std::size_t N>
void FlatSideBySide(std::array<RadialStepper*, N>& radials, std::size_t count, double dist_km,
                    std::array<double*, N>& lats, std::array<double*, N>& lons)
{
    std::array<bool, N> settled{};
    for (std::size_t r = 0; r < count; ++r)
        radials[r]->FlatStart(dist_km);
    std::size_t left = count;
    for (int i = 0; i < RadialStepper::kMaxTurns && left > 0; ++i)
        for (std::size_t r = 0; r < count; ++r)
            if (!settled[r] && radials[r]->FlatTurn()) {
                settled[r] = true;
                --left;
            }
    for (std::size_t r = 0; r < count; ++r)
        radials[r]->FlatEnd(*lats[r], *lons[r]);
}

}  // namespace

double PointDistance(float length_km, int n, int k)
{
    // 47 CFR 73.313(d) and 73.684(d) average the elevations of the whole segment, 3 to 16 km
    // (3.2 to 16.1 km) from the site, by equally spaced points: the first point lies at the
    // segment's start and the last at its end, n - 1 spacings further. A spacing of
    // length / n would stop the last point one spacing short (15.75 km for 51 points), and
    // the average would then miss the segment's far end wherever the terrain is not level.
    if (n < 2)
        return 0.0;
    return static_cast<double>(length_km) * static_cast<double>(k) / static_cast<double>(n - 1);
}

void GetRadialArray(double startLat, double startLon, std::int16_t n, float length_km, float bearing,
                    std::vector<double>& lats, std::vector<double>& lons)
{
    int step = 1;
    try {
        if (n < 1)
            throw std::domain_error("Division by zero");
        lats.assign(static_cast<std::size_t>(n), 0.0);
        lons.assign(static_cast<std::size_t>(n), 0.0);
        step = 2;
        lats[0] = startLat;
        lons[0] = startLon;
        step = 4;
        RadialStepper radial(GeoCalc::Instance(), startLat, startLon, static_cast<double>(bearing));
        for (int k = 1; k < n; ++k)
            radial.At(PointDistance(length_km, n, k), lats[static_cast<std::size_t>(k)],
                      lons[static_cast<std::size_t>(k)]);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:GetRadialArray:" + std::to_string(step), show,
                              std::current_exception());
    }
}

void GetRadialArrays(std::span<const RadialStart> starts, std::int16_t n, float length_km, std::vector<double>& lats,
                     std::vector<double>& lons)
{
    if (n < 1)
        throw std::domain_error("Division by zero");
    const auto points = static_cast<std::size_t>(n);
    lats.assign(starts.size() * points, 0.0);
    lons.assign(starts.size() * points, 0.0);
    const GeoCalc& geo = GeoCalc::Instance();
    // Four radials at a time: enough to fill the processor's pipelines.
    constexpr std::size_t kSide = 8;
    for (std::size_t first = 0; first < starts.size(); first += kSide) {
        const std::size_t count = std::min(kSide, starts.size() - first);
        std::array<std::optional<RadialStepper>, kSide> steppers;
        std::array<RadialStepper*, kSide> radials{};
        std::array<double*, kSide> la{}, lo{};
        for (std::size_t r = 0; r < count; ++r) {
            const RadialStart& s = starts[first + r];
            radials[r] = &steppers[r].emplace(geo, s.lat, s.lon, static_cast<double>(s.bearing));
            la[r] = &lats[(first + r) * points];
            lo[r] = &lons[(first + r) * points];
            *la[r] = s.lat;
            *lo[r] = s.lon;
        }
        for (std::size_t k = 1; k < points; ++k) {
            for (std::size_t r = 0; r < count; ++r) {
                ++la[r];
                ++lo[r];
            }
            const double d = PointDistance(length_km, n, static_cast<int>(k));
            if (radials[0]->Spherical()) {
                for (std::size_t r = 0; r < count; ++r)
                    radials[r]->At(d, *la[r], *lo[r]);
            } else {
                FlatSideBySide(radials, count, d, la, lo);
            }
        }
    }
}

std::vector<float> GetRadialPointHeights(double siteLat, double siteLon, float bearing, std::int16_t n,
                                         std::int16_t code)
{
    std::vector<float> heights;
    int step = 1;
    try {
        YieldToEvents();
        step = 2;
        const RadialExtent ext = ReadRadialExtent();
        step = 3;
        ToDatumOfSource(code, siteLat, siteLon);
        step = 4;
        while (bearing < 0)
            bearing += 360.0f;
        while (bearing > 360.0f)
            bearing -= 360.0f;
        step = 5;
        double lat1 = 0, lon1 = 0;
        GeoCalc::Instance().DestinationPoint(siteLat, siteLon, lat1, lon1, ext.start_km, bearing);
        step = 6;
        if (n < 1)
            throw std::domain_error("Division by zero");
        std::vector<double> lats, lons;
        GetRadialArray(lat1, lon1, n, ext.length_km, bearing, lats, lons);
        step = 7;
        heights.reserve(static_cast<std::size_t>(n));
        // The reader is taken once for the radial, not once per point.
        const RasterGrid* reader = TerrainReaderFor(code);
        for (std::size_t k = 0; k < lats.size(); ++k)
            heights.push_back(reader ? GetAMSL(*reader, lats[k], lons[k], code) : kNoData);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:GetRadialPointHeights:" + std::to_string(step), show,
                              std::current_exception());
    }
    return heights;
}

float CalcOneRadial(double siteLat, double siteLon, float bearing, std::int16_t code)
{
    int step = 1;
    try {
        const int P = RoundHalfEven(ContourNumber(QStringLiteral("Con_NumPoints"), 300));
        if (P < 1)
            throw std::domain_error("Division by zero");
        step = 2;
        const std::vector<float> h = GetRadialPointHeights(siteLat, siteLon, bearing, static_cast<std::int16_t>(P), code);
        step = 3;
        float sum = 0;
        for (const float v : h)
            sum += v;
        return sum / static_cast<float>(P);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:CalcOneRadial:" + std::to_string(step), show, std::current_exception());
        return 0.0f;
    }
}

}  // namespace modPropagation

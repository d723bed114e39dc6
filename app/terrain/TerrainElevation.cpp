// Terrain elevation at a point: one database with Akima interpolation, the
// best database at hand, and the FCC method's four-node interpolation.
#include "app/core/modErrorTrap.h"
#include "app/terrain/modPropagation.h"
#include "platform/akima/itplbv.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>
#include <cstdint>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace modPropagation {

namespace {

bool OneSecond(int code) { return code == 7 || code == 9; }

void Trap(const char* where, int step)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string(where) + std::to_string(step), show, std::current_exception());
}

// A value read at a node: -500 is sea level; below that no database of this
// kind holds the node, so the best database at hand stands in.
float CorrectedNode(std::int32_t node, double lon, double lat)
{
    const float v = static_cast<float>(node);
    if (v == -500.0f)
        return 0.0f;
    if (v < -500.0f) {
        std::int32_t code = 0;
        return BestDataHeight(lon, lat, code);
    }
    return v;
}

float Corrected(const RasterGrid& reader, double lon, double lat)
{
    return CorrectedNode(ReaderValue(reader, lon, lat), lon, lat);
}

// The mark of a cell whose corners are not all heights (no data before a
// void, the tile to install being the more useful word), or nothing: a mark
// weighted into a blend would pass for a height far below the ground.
std::optional<float> CornerMark(float nw, float sw, float ne, float se)
{
    std::optional<float> mark;
    for (const float v : {nw, sw, ne, se})
        if (IsTerrainMark(v) && (!mark || v == kNoData))
            mark = v;
    return mark;
}

}  // namespace

float GetAMSL(double lat, double lon, std::int16_t code)
{
    if (!PositionOnGlobe(lat, lon))
        return kNoData;   // before any node number is made of it
    const RasterGrid* reader = nullptr;
    try {
        reader = TerrainReaderFor(code);
    } catch (...) {
        Trap("modPropagation:GetAMSL:", 1);
        return 0.0f;
    }
    return reader ? GetAMSL(*reader, lat, lon, code) : kNoData;
}

float GetAMSL(const RasterGrid& readerOfCode, double lat, double lon, std::int16_t code)
{
    int step = 1;
    if (!PositionOnGlobe(lat, lon))
        return kNoData;   // before any node number is made of it
    try {
        const RasterGrid* reader = &readerOfCode;
        if (code != 1 && code != 2 && code != 3 && code != 7 && code != 8 && code != 9)
            return kNoData;
        step = 2;
        int sLon = 0, sLat = 0;
        ReaderSpacing(*reader, sLon, sLat);
        const double dLon = sLon / 3600.0;
        const double dLat = sLat / 3600.0;
        step = 3;
        const float c = static_cast<float>(ReaderValue(*reader, lon, lat));
        if (c == kNoData)
            return kNoData;
        if (c == kVoidCell)
            return kVoidCell;
        if (OneSecond(code))
            return c;
        step = 5;
        const int iLat = RoundHalfEven(static_cast<float>(lat / dLat));
        const int iLon = RoundHalfEven(static_cast<float>(lon / dLon));
        float x[3], y[3], z[9];
        for (int k = 0; k < 3; ++k) {
            y[k] = static_cast<float>((iLat - 1 + k) * dLat);
            x[k] = static_cast<float>((iLon - 1 + k) * dLon);
        }
        step = 7;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                float v = static_cast<float>(ReaderValue(*reader, x[i], y[j]));
                // A void post never enters a height, not even through a stand-in:
                // the point leans on it, so it is a void. A neighbour beyond the
                // data stands in with the centre's value.
                if (v == kVoidCell)
                    return kVoidCell;
                if (v == kNoData)
                    v = c;
                if (v == -500.0f)
                    v = 0.0f;
                z[i + 3 * j] = v;
            }
        }
        step = 8;
        const float u = static_cast<float>(lon);
        const float w = static_cast<float>(lat);
        float out = 0;
        itplbv(3, 3, x, y, z, 1, &u, &w, &out);
        return out;
    } catch (...) {
        Trap("modPropagation:GetAMSL:", step);
        return 0.0f;
    }
}

float BestDataHeight(double lon, double lat, std::int32_t& code)
{
    try {
        float h = kNoData;
        for (const std::int16_t c : {7, 9, 8, 2, 1, 3}) {
            code = c;
            const RasterGrid* reader = StandInReaderFor(c);
            h = reader ? GetAMSL(*reader, lat, lon, c) : kNoData;
            if (h != kNoData)
                break;
        }
        return h;
    } catch (...) {
        Trap("Module; modPropagation: BestDataHeight Line:", 1);
        return kNoData;
    }
}

float FccElevation(const RasterGrid& reader, std::int16_t code, double lat, double lon, int& step)
{
    if (!PositionOnGlobe(lat, lon))
        return kNoData;
    {
        step = 2;
        int sLon = 0, sLat = 0;
        ReaderSpacing(reader, sLon, sLat);
        const double dLon = sLon / 3600.0;
        const double dLat = sLat / 3600.0;
        const double hLon = dLon / 2;
        const double hLat = dLat / 2;
        step = 3;
        const double gLat = GeoCalc::SnapToStep(lat, dLat);
        const double gLon = GeoCalc::SnapToStep(lon, dLon);
        const bool onRow = static_cast<float>(gLat) == static_cast<float>(lat);
        const bool onCol = static_cast<float>(gLon) == static_cast<float>(lon);
        step = 4;
        if ((onRow || OneSecond(code)) && (onCol || OneSecond(code)))
            return Corrected(reader, lon, lat);
        step = 5;
        double north = 0, south = 0, west = 0, east = 0;
        if (onRow && !onCol) {
            if (gLat > lat) {
                north = gLat;
                south = gLat - dLat;
            } else {
                north = gLat + dLat;
                south = gLat;
            }
            west = GeoCalc::SnapToStep(lon - hLon, dLon);
            east = GeoCalc::SnapToStep(lon + hLon, dLon);
        } else if (onCol && !onRow) {
            north = GeoCalc::SnapToStep(lat + hLat, dLat);
            south = GeoCalc::SnapToStep(lat - hLat, dLat);
            if (gLon > lon) {
                west = gLon - dLon;
                east = gLon;
            } else {
                west = gLon;
                east = gLon + dLon;
            }
        } else {
            north = GeoCalc::SnapToStep(lat + hLat, dLat);
            south = GeoCalc::SnapToStep(lat - hLat, dLat);
            west = GeoCalc::SnapToStep(lon - hLon, dLon);
            east = GeoCalc::SnapToStep(lon + hLon, dLon);
        }
        step = 6;
        const float NW = Corrected(reader, west, north);
        const float SW = Corrected(reader, west, south);
        const float NE = Corrected(reader, east, north);
        const float SE = Corrected(reader, east, south);
        if (const auto mark = CornerMark(NW, SW, NE, SE))
            return *mark;
        step = 8;
        const GeoCalc& geo = GeoCalc::Instance();
        double a = 0, b = 0, c = 0, d = 0;
        if (!geo.SphericalEarth()) {
            // The local offsets of 47 CFR 73.208(c) written out: along one
            // parallel the east-west offset is KPD_lon(parallel) x dLon (the
            // factor cancels in the weights), along one meridian the
            // north-south offset is KPD_lat(mean latitude) x dLat. The same
            // weights as from LocalOffsets, at a fraction of the cost.
            a = lon - west;
            b = east - lon;
            c = GeoCalc::Fcc73208KmPerDegLat((north + lat) / 2) * (north - lat);
            d = GeoCalc::Fcc73208KmPerDegLat((lat + south) / 2) * (lat - south);
        } else {
            double ns = 0, ew = 0;
            geo.LocalOffsets(north, west, north, lon, ns, ew);
            a = ew;
            geo.LocalOffsets(north, lon, north, east, ns, ew);
            b = ew;
            geo.LocalOffsets(north, lon, lat, lon, ns, ew);
            c = ns;
            geo.LocalOffsets(lat, lon, south, lon, ns, ew);
            d = ns;
        }
        const double wWest = b / (a + b);
        const double wEast = a / (a + b);
        const float hN = static_cast<float>(NW * wWest + NE * wEast);
        const float hS = static_cast<float>(SW * wWest + SE * wEast);
        const double wNorth = d / (c + d);
        const double wSouth = c / (c + d);
        return static_cast<float>(hN * wNorth + hS * wSouth);
    }
}

namespace {

// std::nearbyint to a whole number (halves to even in the rounding mode in force) for
// positions of the globe in nodes, without a library call.
std::int64_t NearestWhole(double x)
{
#if defined(__SSE2__)
    return _mm_cvtsd_si64(_mm_set_sd(x));
#else
    return static_cast<std::int64_t>(std::nearbyint(x));
#endif
}

// A position on one axis in node steps, q = x / step taken as x times 1 / step: its whole
// steps (floor) and the fraction beyond. The product differs from the quotient by a few
// parts in 10^16 of q, so what FccElevation rounds it to is known unless the fraction lies
// within a millionth of where the rounding turns (Near).
struct Steps {
    std::int64_t whole = 0;
    double frac = 0;
    bool ok = false;   // 1 <= |q| < 10^8 (near zero the signs of rounded zeros would matter)
    Steps(double x, double perStep)
    {
        const double q = x * perStep;
        if (!(std::fabs(q) >= 1.0 && std::fabs(q) < 1e8))
            return;
        whole = static_cast<std::int64_t>(q);
        if (q < static_cast<double>(whole))
            --whole;
        frac = q - static_cast<double>(whole);
        ok = true;
    }
    static bool Near(double f, double at) { return std::fabs(f - at) < 1e-6; }
    // std::round(q), halves away from zero.
    std::int64_t Nearest() const { return whole + (frac > 0.5 ? 1 : 0); }
};

// True when every value within tol of v rounds to the float v rounds to.
bool SameFloat(double v, double tol) { return static_cast<float>(v - tol) == static_cast<float>(v + tol); }

}  // namespace

FccPointReader::FccPointReader(const RasterGrid& reader, std::int16_t code)
    : reader_(reader), folder_(dynamic_cast<const TerrainFolderReader*>(&reader)), code_(code)
{
    int sLon = 0, sLat = 0;
    ReaderSpacing(reader, sLon, sLat);
    oneSecond_ = OneSecond(code);
    dLon_ = sLon / 3600.0;
    dLat_ = sLat / 3600.0;
    hLon_ = dLon_ / 2;
    hLat_ = dLat_ / 2;
    lonsPerDeg_ = 1.0 / dLon_;
    latsPerDeg_ = 1.0 / dLat_;
    // A node is read where the reader's own lookup puts it: its spacing on both axes.
    nodesPerDeg_ = 3600.0 / sLat;
    direct_ = GeoCalc::Instance().SphericalEarth() || sLon <= 0 || sLat <= 0 || (folder_ && sLon != sLat);
}

std::int32_t FccPointReader::TileNode(std::int64_t i, std::int64_t j)
{
    if (!tile_.Holds(i, j))
        tile_ = folder_->PostTileAt(i, j);
    std::int32_t v = 0;
    if (tile_.Holds(i, j) && tile_.Read(i, j, v))
        return v;
    return folder_->NodeValue(i, j);
}

std::int32_t FccPointReader::Node(double lon, double lat)
{
    if (!folder_)
        return ReaderValue(reader_, lon, lat);
    // As the reader's own lookup rounds a position to its node.
    return TileNode(NearestWhole(lat * nodesPerDeg_), NearestWhole(lon * nodesPerDeg_));
}

// KPD_lat of 47 CFR 73.208(c), 111.13209 - 0.56605 cos(2 ml) + 0.00120 cos(4 ml), by its
// Taylor series about the middle of the tenth of a degree that holds ml: to the cube,
// within a few parts in 10^15 of GeoCalc::Fcc73208KmPerDegLat.
double FccPointReader::KmPerDegLat(double ml_deg)
{
    const auto index = NearestWhole(ml_deg * 10.0);
    if (bands_[lastBand_].index != index) {
        lastBand_ ^= 1;
        Band& b = bands_[lastBand_];
        if (b.index != index) {
            constexpr double kRad = GeoCalc::DegToRad();
            constexpr double B = 0.56605, C = 0.00120;
            b.index = index;
            b.mid_deg = static_cast<double>(index) / 10.0;
            const double t = b.mid_deg * kRad;
            const double c2 = std::cos(2.0 * t), s2 = std::sin(2.0 * t);
            const double c4 = std::cos(4.0 * t), s4 = std::sin(4.0 * t);
            b.k0 = 111.13209 - B * c2 + C * c4;
            b.k1 = (2.0 * B * s2 - 4.0 * C * s4) * kRad;
            b.k2 = (4.0 * B * c2 - 16.0 * C * c4) * kRad * kRad / 2.0;
            b.k3 = (-8.0 * B * s2 + 64.0 * C * s4) * kRad * kRad * kRad / 6.0;
        }
    }
    const Band& b = bands_[lastBand_];
    const double x = ml_deg - b.mid_deg;
    return b.k0 + x * (b.k1 + x * (b.k2 + x * b.k3));
}

float FccPointReader::At(double lat, double lon, int& step)
{
    if (direct_ || !std::isfinite(lat) || !std::isfinite(lon))
        return FccElevation(reader_, code_, lat, lon, step);
    // FccElevation's steps, the quotients taken as products and the rounded ones as whole
    // node numbers. Where a product's last digit could change what FccElevation rounds, the
    // point is computed by FccElevation itself.
    step = 3;
    const Steps y(lat, latsPerDeg_), x(lon, lonsPerDeg_);
    if (!y.ok || !x.ok || Steps::Near(y.frac, 0.5) || Steps::Near(x.frac, 0.5))
        return FccElevation(reader_, code_, lat, lon, step);
    const std::int64_t gy = y.Nearest(), gx = x.Nearest();
    const double gLat = static_cast<double>(gy) * dLat_;
    const double gLon = static_cast<double>(gx) * dLon_;
    const bool onRow = static_cast<float>(gLat) == static_cast<float>(lat);
    const bool onCol = static_cast<float>(gLon) == static_cast<float>(lon);
    step = 4;
    if ((onRow || oneSecond_) && (onCol || oneSecond_))
        return CorrectedNode(Node(lon, lat), lon, lat);
    step = 5;
    // The four nodes around the point, by position and by node number: the snapped half a
    // step above and below the point lie on the nodes either side of it.
    double north = 0, south = 0, west = 0, east = 0;
    std::int64_t iN = 0, iS = 0, jW = 0, jE = 0;
    if (onRow && !onCol) {
        if (gLat > lat) {
            north = gLat;
            south = gLat - dLat_;
            iN = gy;
        } else {
            north = gLat + dLat_;
            south = gLat;
            iN = gy + 1;
        }
    } else {
        if (Steps::Near(y.frac, 0.0) || Steps::Near(y.frac, 1.0))
            return FccElevation(reader_, code_, lat, lon, step);
        iN = y.whole + 1;
        north = static_cast<double>(iN) * dLat_;
        south = static_cast<double>(y.whole) * dLat_;
    }
    iS = iN - 1;
    if (onCol && !onRow) {
        if (gLon > lon) {
            west = gLon - dLon_;
            east = gLon;
            jE = gx;
        } else {
            west = gLon;
            east = gLon + dLon_;
            jE = gx + 1;
        }
    } else {
        if (Steps::Near(x.frac, 0.0) || Steps::Near(x.frac, 1.0))
            return FccElevation(reader_, code_, lat, lon, step);
        jE = x.whole + 1;
        west = static_cast<double>(x.whole) * dLon_;
        east = static_cast<double>(jE) * dLon_;
    }
    jW = jE - 1;
    step = 6;
    float NW = 0, SW = 0, NE = 0, SE = 0;
    if (folder_) {
        // The node numbers are those the reader's lookup gives these positions: a position
        // n * step times nodes per degree lies within 10^-9 of n.
        std::int32_t vNW = 0, vSW = 0, vNE = 0, vSE = 0;
        if (!(tile_.Holds(iN, jW) && tile_.Holds(iS, jE) && tile_.Read(iN, jW, vNW) && tile_.Read(iS, jW, vSW) &&
              tile_.Read(iN, jE, vNE) && tile_.Read(iS, jE, vSE))) {
            vNW = TileNode(iN, jW);
            vSW = TileNode(iS, jW);
            vNE = TileNode(iN, jE);
            vSE = TileNode(iS, jE);
        }
        NW = CorrectedNode(vNW, west, north);
        SW = CorrectedNode(vSW, west, south);
        NE = CorrectedNode(vNE, east, north);
        SE = CorrectedNode(vSE, east, south);
    } else {
        NW = Corrected(reader_, west, north);
        SW = Corrected(reader_, west, south);
        NE = Corrected(reader_, east, north);
        SE = Corrected(reader_, east, south);
    }
    if (const auto mark = CornerMark(NW, SW, NE, SE))
        return *mark;
    step = 8;
    // The weights by one reciprocal each: within a few parts in 10^16 of the quotients, so
    // a height rounds to the same float unless it lies that near the midpoint of two.
    const double a = lon - west;
    const double b = east - lon;
    const double ab = 1.0 / (a + b);
    const double wWest = b * ab;
    const double wEast = a * ab;
    const double hNorth = NW * wWest + NE * wEast;
    const double hSouth = SW * wWest + SE * wEast;
    const float hN = static_cast<float>(hNorth);
    const float hS = static_cast<float>(hSouth);
    const double c = KmPerDegLat((north + lat) / 2) * (north - lat);
    const double d = KmPerDegLat((lat + south) / 2) * (lat - south);
    const double cd = 1.0 / (c + d);
    const double h = hN * (d * cd) + hS * (c * cd);
    if (!SameFloat(hNorth, 1e-12 * (std::fabs(NW) + std::fabs(NE))) ||
        !SameFloat(hSouth, 1e-12 * (std::fabs(SW) + std::fabs(SE))) ||
        !SameFloat(h, 1e-11 * (std::fabs(hN) + std::fabs(hS))))
        return FccElevation(reader_, code_, lat, lon, step);
    return static_cast<float>(h);
}

float GetFCCAMSL(double lat, double lon, std::int16_t code)
{
    int step = 1;
    try {
        const RasterGrid* reader = TerrainReaderFor(code);
        if (!reader || (code != 1 && code != 2 && code != 3 && code != 7 && code != 8 && code != 9))
            return kNoReader;
        return FccElevation(*reader, code, lat, lon, step);
    } catch (...) {
        Trap("modPropagation:GetFCCAMSL:", step);
        return 0.0f;
    }
}

float GetFCCAMSL(FccPointReader& points, double lat, double lon, std::int16_t code)
{
    int step = 1;
    try {
        if (code != 1 && code != 2 && code != 3 && code != 7 && code != 8 && code != 9)
            return kNoReader;
        return points.At(lat, lon, step);
    } catch (...) {
        Trap("modPropagation:GetFCCAMSL:", step);
        return 0.0f;
    }
}

}  // namespace modPropagation

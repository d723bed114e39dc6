// Terrain elevation at a point: one database with Akima interpolation, the
// best database at hand, and the FCC method's four-node interpolation.
#include "app/core/modErrorTrap.h"
#include "app/terrain/modPropagation.h"
#include "platform/akima/itplbv.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>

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
float Corrected(const RasterGrid& reader, double lon, double lat)
{
    const float v = static_cast<float>(ReaderValue(reader, lon, lat));
    if (v == -500.0f)
        return 0.0f;
    if (v < -500.0f) {
        std::int32_t code = 0;
        return BestDataHeight(lon, lat, code);
    }
    return v;
}

}  // namespace

float GetAMSL(double lat, double lon, std::int16_t code)
{
    int step = 1;
    try {
        const RasterGrid* reader = TerrainReaderFor(code);
        if (!reader || (code != 1 && code != 2 && code != 3 && code != 7 && code != 8 && code != 9))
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
                // A neighbour without a height stands in with the centre's, so
                // the interpolation never bends towards a void's mark.
                if (v == kNoData || v == kVoidCell)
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
            h = GetAMSL(lat, lon, c);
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

}  // namespace modPropagation

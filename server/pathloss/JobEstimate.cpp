#include "server/pathloss/JobEstimate.h"

#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pathloss {

std::int64_t LastColumnOf(const GridBox& box, double bin_deg)
{
    if (!(bin_deg > 0.0)) return 0;
    const double n = std::nearbyint(std::abs(GeoCalc::SnapToStep(box.east, bin_deg) - GeoCalc::SnapToStep(box.west, bin_deg)) / bin_deg);
    return n >= 0.0 && n <= 4e9 ? static_cast<std::int64_t>(n) : 0;
}

GridCount CountGrid(const GridBox& box, double bin_deg)
{
    if (!(bin_deg > 0.0)) return {};
    const double below = std::floor((box.north - box.south) / bin_deg + 1e-6);
    // None for a box upside down or not a number; a count past any job's stays bounded.
    const std::int64_t rows = below >= 0.0 ? static_cast<std::int64_t>(std::min(below, 4e9)) + 1 : 0;
    return {rows, LastColumnOf(box, bin_deg) + 1};
}

std::int64_t CountBins(const GridBox& box, double bin_deg) { return CountGrid(box, bin_deg).Bins(); }

std::string ProcessingEstimate(std::int64_t bins)
{
    const double k = bins * 0.001, m = k * 0.001;
    auto lg = [](double x) { return x > 0 ? std::log10(x) : -999.0; };
    const double t = (k + 10.0) + std::max(0.0, 7.0 * lg(k)) + std::max(0.0, 50000.0 * lg(m));
    // The box reads hours and minutes, as a clock does: whole minutes, the
    // nearest one, and never less than one for a job that takes any time; a
    // tenth of a minute after the colon read as seconds.
    const long minutes = std::max(1L, std::lround(t / 60.0));
    // Written digit by digit: the user's locale must not change the digits.
    char text[48];
    std::snprintf(text, sizeof text, "%02ld:%02ld", minutes / 60, minutes % 60);
    return text;
}

std::string ValidateBoundary(const GridBox& b)
{
    for (double lat : {b.north, b.south})
        if (!(lat >= -75.0 && lat <= 75.0)) return "Longitude/Latitude Parameter out of valid range!";
    for (double lon : {b.east, b.west})
        if (!(lon >= -180.0 && lon <= 180.0)) return "Longitude/Latitude Parameter out of valid range!";
    if (!(b.north > b.south)) return "North must be North of South!";
    if (!(b.east > b.west)) return "Long Path Not Allowed";
    // Extents from the north-west corner to the south-east corner.
    double north_km = 0, west_km = 0;
    GeoCalc::Instance().LocalOffsets(b.north, b.west, b.south, b.east, north_km, west_km);
    if (std::abs(north_km) > 950.0) return "Difference in Latitude is too large";
    if (std::abs(west_km) > 950.0) return "Difference in Longitude is too large";
    return {};
}

}  // namespace pathloss

#include "server/pathloss/JobEstimate.h"

#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pathloss {

std::int64_t CountBins(const GridBox& box, double bin_deg)
{
    if (!(bin_deg > 0.0)) return 0;
    auto count = [&](double a, double b) {
        const double n = std::nearbyint(std::abs(GeoCalc::SnapToStep(a, bin_deg) - GeoCalc::SnapToStep(b, bin_deg)) / bin_deg);
        return n < 1.0 ? std::int64_t{1} : static_cast<std::int64_t>(n);
    };
    return count(box.north, box.south) * count(box.east, box.west);
}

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

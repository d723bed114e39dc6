#pragma once
// The terrain record of one radial of an 8- or 12-radial HAAT set, as the FM
// contour records carry twelve of them, and the program's working copy of the
// current site's radials.
#include <array>
#include <cstdint>
#include <vector>

struct HATRadInfo {
    static constexpr int kMaxPoints = 300;

    std::int16_t Valid = 0;        // -1: the radial takes part in the site's average terrain
    float AvgHeight = 0;           // mean of the usable points, m AMSL
    float MaxHeight = 0;           // highest usable point (the scan starts at 0)
    float MinHeight = 9000;        // lowest usable point (the scan starts at 9000)
    double FirstLon = 0;           // the radial's first point, degrees
    double FirstLat = 0;
    double LastLon = 0;            // its last point
    double LastLat = 0;
    std::array<float, kMaxPoints> Heights{};  // points 1..300 at indexes 0..299, m AMSL, as read
    std::int16_t NumRadials = 0;   // 8 or 12
    std::int16_t NumPoints = 0;    // points computed; 0 when none was usable

    bool operator==(const HATRadInfo&) const = default;
};

// The current site's radials: sized and filled by the HAAT dialogs, edited by
// the radial picker, read by the radial profile window and the map.
extern std::vector<HATRadInfo> gHATRadInfo;

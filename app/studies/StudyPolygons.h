#pragma once
// The polygon sets of the TV channel 6 and desired/undesired studies:
// program-wide, replaced by the study windows on the UI thread when a run or
// a reload ends, drawn by the map at each repaint. Colours 0x00BBGGRR.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Polygon;

struct StudyPolygons {
    // The two sets of the channel 6 analyzer; a D/U run and the analysis-file
    // readers fill set 1.
    std::vector<std::shared_ptr<Polygon>> gTV6Polys1, gTV6Polys2;
    // The analyzer's swatches: "Polygon 1" green, "Polygon 2" blue; each
    // opening of the analyzer starts from these.
    static constexpr std::array<std::int32_t, 2> kPolyColorDefaults{65280, 16711680};
    std::array<std::int32_t, 2> PolyColor = kPolyColorDefaults;
    // The analyzer's "Show Contours:" boxes (TV Grade A, TV Grade B, FM
    // Interfering, FM "X"); they outlast the window.
    std::array<bool, 4> TV6ShowContour{};
    // The D/U calculator's polygons, each drawn in its own DrawColor. Absent
    // while no calculator window is open.
    std::optional<std::vector<std::shared_ptr<Polygon>>> gDUPolys;
    // What the last D/U run drew while it ran: its box and the cells marked
    // so far (kept after a cancel; the cells give way to the polygons when
    // the run completes). Absent while no calculator window is open.
    struct DURun {
        double North = 0, South = 0, East = 0, West = 0;
        double cell_deg = 0;
        std::int32_t color = 65280;
        std::vector<std::array<double, 2>> cells;   // lat, lon of the south-west corner
    };
    std::optional<DURun> gDURun;
};

StudyPolygons& StudyPolys();
void ResetStudyPolys();

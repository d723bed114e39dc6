#pragma once
// The colour keys of the raster underlays and census blocks without widgets:
// the seven values of a scale key, the AutoScale ranges and the 24 land-use
// classes of the USGS land use/land cover classification.

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class ColorRamp;

namespace modUnderlayKeys {

enum class KeySpread {
    Even,    // terrain: seven values evenly through the range
    Bands,   // population, census blocks: where the ramp's colour changes
};

// Row 0 is low + 1. Even: low + j/8 x (high - low), halves to the even
// neighbour, so every row stays inside the range (0-9000 gives 1, 1125,
// 2250, ..., 6750). Bands: each row the first value above the one before
// whose colour differs, or high + 1 when the range runs out.
std::array<std::int32_t, 7> KeyValues(KeySpread spread, std::int32_t low, std::int32_t high, const ColorRamp& ramp);

// The terrain range fitted to the lowest and highest elevation in view
// (metres): the top raised by a fifth plus 99 and floored, the bottom at
// least 0, the top at most 9000 and at least bottom + 100.
std::pair<std::int32_t, std::int32_t> AutoScaleTerrain(double viewMin_m, double viewMax_m);
// The population range fitted to the largest value in view: 0 to
// floor(max x 1.2 + 99), the top held between 100 and 20000.
std::pair<std::int32_t, std::int32_t> AutoScalePop(double viewMax);

struct LandUseClass {
    const char* shortName;   // the key's caption
    const char* fullName;    // tool tip and the colour's settings key
    std::int32_t colour;     // default, red + 256 green + 65536 blue
};
// Classes 1 to 24 at indices 0 to 23.
const std::array<LandUseClass, 24>& LandUseClasses();

// What the keys read of the underlay that the map draws. The underlays are
// drawn by a later part of the map; until it registers, the keys show "no
// underlay".
struct UnderlaySource {
    // The lowest and highest elevation and the largest population in view.
    std::function<std::optional<std::pair<double, double>>()> terrainInView;
    std::function<std::optional<double>()> populationInView;
    // Removes the cached underlay images of one kind ("Ter", "Pop").
    std::function<void(const QString& kind)> dropCache;
};
UnderlaySource& Underlay();

}  // namespace modUnderlayKeys

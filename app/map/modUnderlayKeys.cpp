/*
 * Works out what the colour keys show: the seven values of a scale key, ranges fitted to the data
 * in view, and the land-use table. Each AutoScale pair is a low and a high that can go straight
 * into KeyValues. Only the shared UnderlaySource can change at run time.
 */
#include "app/map/modUnderlayKeys.h"

#include "platform/tools/ColorRamp.h"

#include <algorithm>
#include <cmath>

namespace modUnderlayKeys {

namespace {

// Red goes in the low byte, so Rgb(128, 0, 128) is 8388736. A part above 255 would carry into the
// next colour.
constexpr std::int32_t Rgb(int r, int g, int b)
{
    return r + 256 * g + 65536 * b;
}

}  // namespace

std::array<std::int32_t, 7> KeyValues(KeySpread spread, std::int32_t low, std::int32_t high, const ColorRamp& ramp)
{
    std::array<std::int32_t, 7> v{};
    v[0] = low + 1;
    std::int32_t c = ramp.ColorOf(v[0]);
    for (int j = 1; j < 7; ++j) {
        if (spread == KeySpread::Even) {
            // Spread over the span, not over the top value, so a range that
            // does not start at 0 never lists values above its top.
            v[j] = static_cast<std::int32_t>(std::nearbyint(j / 8.0 * (double(high) - low) + low));
        } else {
            // The search starts at the previous row's value and its colour. Once a row is high + 1
            // the loop no longer runs, so the rows after it repeat high + 1.
            std::int32_t i = v[j - 1];
            while (i <= high && ramp.ColorOf(i) == c)
                ++i;
            v[j] = i;
            c = ramp.ColorOf(i);
        }
    }
    return v;
}

std::pair<std::int32_t, std::int32_t> AutoScaleTerrain(double viewMin_m, double viewMax_m)
{
    // A view from -5 to 250 m gives 0 to 399.
    double lo = viewMin_m;
    double hi = std::floor(viewMax_m * 1.2 + 99);
    if (lo < 0)
        lo = 0;
    if (hi > 9000)
        hi = 9000;
    // This runs after the cap, so a bottom of 9500 gives 9500 to 9600. The negated test also
    // catches a top that is not a number.
    if (!(lo < hi))
        hi = lo + 100;
    return {static_cast<std::int32_t>(std::lround(lo)), static_cast<std::int32_t>(hi)};
}

std::pair<std::int32_t, std::int32_t> AutoScalePop(double viewMax)
{
    // A maximum of 0 gives 99, raised to 100; a maximum of 1000 gives 1299.
    const double hi = std::clamp(std::floor(viewMax * 1.2 + 99), 100.0, 20000.0);
    return {0, static_cast<std::int32_t>(hi)};
}

const std::array<LandUseClass, 24>& LandUseClasses()
{
    // A row's index is its class number less one, so the order must hold: Water Bodies, class 16,
    // is at index 15.
    static const std::array<LandUseClass, 24> classes{{
        {"Urban", "Urban and Built-Up Land", Rgb(128, 0, 128)},
        {"Pasture", "Dryland Cropland and Pasture", Rgb(54, 205, 54)},
        {"Irrigated", "Irrigated Cropland and Pasture", Rgb(0, 128, 0)},
        {"Crop/Pasture", "Mixed Dryland/Irrigated Cropland and Pasture", Rgb(30, 128, 0)},
        {"Crop/Grass", "Cropland/Grassland Mosaic", Rgb(60, 128, 0)},
        {"Crop/Wood", "Cropland/Woodland Mosaic", Rgb(90, 128, 0)},
        {"Grassland", "Grassland", Rgb(135, 227, 51)},
        {"Shrubland", "Shrubland", Rgb(183, 196, 30)},
        {"Shrub/Grass", "Mixed Shrubland/Grassland", Rgb(159, 211, 40)},
        {"Savanna", "Savanna", Rgb(208, 222, 41)},
        {"Dec Broad", "Deciduous Broadleaf Forest", Rgb(128, 156, 0)},
        {"Dec Needle", "Deciduous Needleleaf Forest", Rgb(30, 121, 30)},
        {"Evrgrn Broad", "Evergreen Broadleaf Forest", Rgb(115, 136, 0)},
        {"Evrgrn Needle", "Evergreen Needleleaf Forest", Rgb(0, 100, 0)},
        {"Mixed Forest", "Mixed Forest", Rgb(141, 176, 0)},
        {"Water Bodies", "Water Bodies", Rgb(64, 64, 255)},
        {"Herb Wetland", "Herbaceous Wetland", Rgb(0, 80, 0)},
        {"Wood Wetland", "Wooded Wetland", Rgb(0, 138, 58)},
        {"Barren", "Barren or Sparsely Vegetated", Rgb(165, 171, 90)},
        {"Herb Tundra", "Herbaceous Tundra", Rgb(64, 176, 68)},
        {"Wood Tundra", "Wooded Tundra", Rgb(64, 166, 88)},
        {"Mixed Tundra", "Mixed Tundra", Rgb(64, 156, 108)},
        {"Bare Tundra", "Bare Ground Tundra", Rgb(64, 146, 128)},
        {"Snow or Ice", "Snow or Ice", Rgb(190, 190, 255)},
    }};
    return classes;
}

UnderlaySource& Underlay()
{
    // Built at the first call. Its functions start empty, and calling an empty std::function
    // throws, so test them first.
    static UnderlaySource source;
    return source;
}

}  // namespace modUnderlayKeys

/*
 * Turns a raster value into a packed colour by placing it as a fraction in the range from SetRange
 * and blending between fixed colour stops, while values at or below 0 take the zero colour even
 * when the range starts lower.
 */
#include "platform/tools/ColorRamp.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct Stop {
    double at;
    int r, g, b;
};

std::int32_t Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

template <std::size_t N>
std::int32_t Interpolate(const Stop (&stops)[N], double t)
{
    t = std::clamp(t, 0.0, 1.0);
    // Picks the first stop at or above t. In the terrain table t = 0.25 lies halfway between the
    // stops at 0.15 and 0.35, giving 170, 190, 95.
    for (std::size_t i = 1; i < N; ++i) {
        if (t <= stops[i].at) {
            const Stop& a = stops[i - 1];
            const Stop& b = stops[i];
            const double u = b.at > a.at ? (t - a.at) / (b.at - a.at) : 0.0;
            const auto mix = [u](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * u)); };
            return Rgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
        }
    }
    const Stop& last = stops[N - 1];
    return Rgb(last.r, last.g, last.b);
}

const Stop kTerrain[] = {{0.0, 40, 120, 40},   {0.15, 120, 170, 70},  {0.35, 220, 210, 120},
                         {0.6, 170, 120, 60},  {0.85, 140, 110, 90},  {1.0, 255, 255, 255}};
const Stop kPopulation[] = {{0.0, 255, 250, 200}, {0.35, 255, 200, 80}, {0.7, 240, 100, 30}, {1.0, 130, 0, 20}};

}  // namespace

void ColorRamp::SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t zeroColor)
{
    min_ = minimum;
    max_ = maximum > minimum ? maximum : minimum + 1;
    zero_ = zeroColor;
}

double ColorRamp::Fraction(std::int32_t value) const
{
    // Widened to double before subtracting, so a wide range cannot overflow 32 bits.
    return std::clamp((static_cast<double>(value) - min_) / (static_cast<double>(max_) - min_), 0.0, 1.0);
}

std::int32_t TerrainColorRamp::ColorOf(std::int32_t value) const
{
    if (value <= 0)
        return zero_;
    return Interpolate(kTerrain, Fraction(value));
}

std::int32_t PopulationColorRamp::ColorOf(std::int32_t value) const
{
    if (value <= 0)
        return zero_;
    // With curve 0.37 a fraction of 0.01 becomes about 0.18; a curve of 0 or less means linear.
    return Interpolate(kPopulation, std::pow(Fraction(value), curve_ > 0 ? curve_ : 1.0));
}

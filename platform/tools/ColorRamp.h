#pragma once
// Colour ramps of the raster underlays and their keys: a value in a range
// gives a colour (0x00BBGGRR, red in the low byte). Every value gets a
// colour, inside the range or not: values beyond the ends take the end
// colours, and each ramp has one special colour of its own (terrain: sea
// level and below; population: empty cells).

#include <cstdint>

class ColorRamp {
public:
    virtual ~ColorRamp() = default;
    // An empty or reversed range is widened to one unit above the minimum.
    virtual void SetRange(std::int32_t minimum, std::int32_t maximum, std::int32_t zeroColor);
    virtual std::int32_t ColorOf(std::int32_t value) const = 0;

protected:
    // Position of the value in the range, 0..1 (clamped).
    double Fraction(std::int32_t value) const;
    std::int32_t min_ = 0, max_ = 1, zero_ = 0;
};

// Elevations in metres: values at or below 0 take the zero colour (water);
// above it a hypsometric ramp from lowland green over yellow and brown to
// white at the maximum.
class TerrainColorRamp final : public ColorRamp {
public:
    std::int32_t ColorOf(std::int32_t value) const override;
};

// Persons per cell: 0 takes the zero colour (the map background); above it a
// ramp from pale yellow over orange to dark red, stretched by a power curve
// so that thin populations stay visible.
class PopulationColorRamp final : public ColorRamp {
public:
    explicit PopulationColorRamp(double curve = 0.37) : curve_(curve) {}
    std::int32_t ColorOf(std::int32_t value) const override;

private:
    double curve_;
};

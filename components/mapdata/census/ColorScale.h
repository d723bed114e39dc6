// ColorScale: whole-number values (population counts) to colours on a
// square-root ramp. A value's distance above the range's bottom is taken
// through a square root onto 641 steps (0..640), and the steps through five
// bands: dark blue (0,0,64), green, olive, red, purple, to grey (127,128,127).
// 0, -9999, -500 and values below the range take the zero colour.
//
// Colours are red + 256 * green + 65536 * blue.
#pragma once

#include <cstdint>
#include <vector>

namespace census {

class ColorScale {
public:
    // Builds the table for min_value..max_value (max raised by 1 when equal).
    // Throws std::invalid_argument when min_value > max_value.
    void Init(std::int32_t min_value, std::int32_t max_value, std::uint32_t zero_result);
    void setZero(std::uint32_t zero_result) { zero_ = zero_result; }

    std::uint32_t getColor(std::int32_t value) const;
    int getRed(std::int32_t value) const { return static_cast<int>(getColor(value) & 0xFFu); }
    int getGreen(std::int32_t value) const { return static_cast<int>((getColor(value) >> 8) & 0xFFu); }
    int getBlue(std::int32_t value) const { return static_cast<int>((getColor(value) >> 16) & 0xFFu); }
    // Grey levels: increasing 0..128 and decreasing 255..127 with the value;
    // the zero colour's red byte for special values.
    int getGrayComponentI(std::int32_t value) const;
    int getGrayComponentD(std::int32_t value) const;
    std::uint32_t getGrayColorI(std::int32_t value) const;
    std::uint32_t getGrayColorD(std::int32_t value) const;
    std::int32_t getMin() const { return lower_; }
    std::int32_t getMax() const { return upper_; }

    // The scale step 0..640 of a value (clamped into the range).
    int ElevationToScale(std::int32_t value) const;
    static std::uint32_t ScaleToColor(int step);

private:
    bool Special(std::int32_t value) const { return value == 0 || value == -9999 || value == -500 || value < lower_; }
    float ColorEquation(float x) const;

    float topRoot_ = 0.0f;
    float bottomRoot_ = 0.0f;
    std::int32_t lower_ = 0;
    std::int32_t upper_ = 0;
    std::uint32_t zero_ = 0;
    std::vector<std::uint32_t> table_;  // index value - lower_
};

inline constexpr std::uint32_t RGB(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r) | (static_cast<std::uint32_t>(g) << 8) | (static_cast<std::uint32_t>(b) << 16);
}

}  // namespace census

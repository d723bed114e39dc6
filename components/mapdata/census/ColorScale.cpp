/*
 * Turns counts into colours through a table that Init fills once, one entry per whole value; the
 * grey getters work out the step anew at each call. Until Init has run the table is empty, and
 * colours and greys come from the zero colour.
 */
#include "components/mapdata/census/ColorScale.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace census {

float ColorScale::ColorEquation(float x) const
{
    const double d = static_cast<double>(x) - static_cast<double>(lower_);
    if (d < 0)
        return -9999.0f;
    return static_cast<float>(std::sqrt(d));
}

int ColorScale::ElevationToScale(std::int32_t value) const
{
    const std::int32_t v = std::clamp(value, lower_, upper_);
    const float e = ColorEquation(static_cast<float>(v));
    const double span = static_cast<double>(topRoot_) - static_cast<double>(bottomRoot_);
    // Both roots are 0 before Init, and this avoids dividing by that span.
    if (!(span > 0))
        return 0;
    // The roots are single precision before the division, as the ramp was
    // designed: the value 100 of 10..1010 lands on step 191, not 192.
    return static_cast<int>(std::floor((static_cast<double>(e) - bottomRoot_) / span * 640.0f));
}

std::uint32_t ColorScale::ScaleToColor(int s)
{
    if (s < 128)
        return RGB(0, s, static_cast<int>(std::nearbyint(64.0 - s / 2.0)));  // halves to even
    if (s < 256)
        return RGB(s - 128, 127, 0);
    if (s < 384)
        return RGB(127, 384 - s, 0);
    if (s < 512)
        return RGB(127, 0, s - 384);
    // The cap holds green at 255, so a larger step can't spill into the blue byte.
    return RGB(127, std::min(s, 767) - 512, 127);
}

void ColorScale::Init(std::int32_t min_value, std::int32_t max_value, std::uint32_t zero_result)
{
    if (min_value > max_value)
        throw std::invalid_argument("ColorScale: the smallest value is above the largest");
    lower_ = min_value;
    // Equal ends would give a span of 0 and put every value on step 0.
    upper_ = max_value == min_value ? max_value + 1 : max_value;
    zero_ = zero_result;
    // The bounds must be set before the roots, and the roots before the table is filled, because
    // each step reads the one before.
    bottomRoot_ = ColorEquation(static_cast<float>(lower_));
    topRoot_ = ColorEquation(static_cast<float>(upper_));
    // Memory grows with the range, at four bytes a value: 0 to 1,000,000 takes about 4 MB.
    table_.assign(static_cast<std::size_t>(static_cast<std::int64_t>(upper_) - lower_ + 1), 0);
    // A wide counter: any range of 32-bit values fills (no 16-bit limit).
    for (std::int64_t v = lower_; v <= upper_; ++v)
        table_[static_cast<std::size_t>(v - lower_)] = ScaleToColor(ElevationToScale(static_cast<std::int32_t>(v)));
}

std::uint32_t ColorScale::getColor(std::int32_t value) const
{
    // Special values never reach the table, so setZero works without a rebuild. They include all
    // values below lower_, which leaves only the upper end to cap.
    if (Special(value) || table_.empty())
        return zero_;
    return table_[static_cast<std::size_t>(std::min(value, upper_) - lower_)];
}

int ColorScale::getGrayComponentI(std::int32_t value) const
{
    if (Special(value) || table_.empty())
        return static_cast<int>(zero_ & 0xFFu);
    // Step 640 gives 128, and step 191 gives 38.2, rounded to 38.
    return static_cast<int>(std::lround(ElevationToScale(std::min(value, upper_)) / 5.0));
}

int ColorScale::getGrayComponentD(std::int32_t value) const
{
    // Tested here as well, or the zero colour's red byte would come back subtracted from 255.
    if (Special(value) || table_.empty())
        return static_cast<int>(zero_ & 0xFFu);
    return 255 - getGrayComponentI(value);
}

std::uint32_t ColorScale::getGrayColorI(std::int32_t value) const
{
    // Returns the zero colour whole, with its hue, rather than a grey made of its red byte.
    if (Special(value) || table_.empty())
        return zero_;
    const int g = getGrayComponentI(value);
    return RGB(g, g, g);
}

std::uint32_t ColorScale::getGrayColorD(std::int32_t value) const
{
    if (Special(value) || table_.empty())
        return zero_;
    const int g = getGrayComponentD(value);
    return RGB(g, g, g);
}

}  // namespace census

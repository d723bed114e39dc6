#include "app/draw/clsArrow.h"

#include "app/core/modErrorTrap.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

std::int32_t RoundHalfEven32(double v)
{
    if (!(v >= std::numeric_limits<std::int32_t>::min() - 0.5 && v < std::numeric_limits<std::int32_t>::max() + 0.5))
        throw ErrObject(6, "Overflow", "clsArrow");
    return static_cast<std::int32_t>(std::nearbyint(v));
}

}  // namespace

void clsArrow::SetDrawStyle(const VariantValue& style)
{
    try {
        // A text is taken only when the whole of it is one number, with a decimal point
        // whatever the desktop's language; any other text is a type mismatch.
        const std::optional<double> n = style.Number();
        if (!n)
            throw ErrObject(13, "Type mismatch", "clsArrow");
        const double v = *n;
        drawStyle_ = RoundHalfEven32(v);
    } catch (const std::exception& e) {
        bool ask = true;
        modErrorTrap::ErrTrap("clsArrow:Let DrawStyle:1", ask, e);
    }
}

std::int32_t clsArrow::HeadPct() const
{
    return static_cast<std::int32_t>(std::nearbyint(headPct_));
}

std::int32_t clsArrow::HeadBack() const
{
    return static_cast<std::int32_t>(std::nearbyint(headBack_));
}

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
        double v = 0.0;
        if (style.isText()) {
            const std::string& s = std::get<std::string>(style.storage());
            std::size_t used = 0;
            try {
                v = std::stod(s, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            while (used < s.size() && (s[used] == ' ' || s[used] == '\t'))
                ++used;
            if (used == 0 || used != s.size())
                throw ErrObject(13, "Type mismatch", "clsArrow");
        } else {
            v = style.toDouble();
        }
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

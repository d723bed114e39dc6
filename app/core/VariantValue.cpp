#include "app/core/VariantValue.h"

#include "platform/tools/TextNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

template <typename T>
std::string ShortestText(T v)
{
    // The shortest form of a float or double fits well within 64 characters, so the result's error
    // code is not checked.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

}  // namespace

std::string VariantValue::toText() const
{
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(std::int16_t v) const { return std::to_string(v); }
        std::string operator()(std::int32_t v) const { return std::to_string(v); }
        // Formatted as a float, not widened first: 0.1f gives "0.1", where its double value would
        // give "0.10000000149011612".
        std::string operator()(float v) const { return ShortestText(v); }
        std::string operator()(double v) const { return ShortestText(v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
    };
    return std::visit(Visitor{}, v_);
}

std::optional<double> VariantValue::Number() const
{
    struct Visitor {
        std::optional<double> operator()(std::monostate) const { return 0.0; }
        std::optional<double> operator()(const std::string& s) const
        {
            const textnumber::Reading r = textnumber::Read(s);
            if (r.ok())
                return r.value;
            return std::nullopt;
        }
        std::optional<double> operator()(std::int16_t v) const { return v; }
        std::optional<double> operator()(std::int32_t v) const { return v; }
        std::optional<double> operator()(float v) const { return v; }
        std::optional<double> operator()(double v) const { return v; }
        // BASIC's True is -1.
        std::optional<double> operator()(bool v) const { return v ? -1.0 : 0.0; }
    };
    return std::visit(Visitor{}, v_);
}

std::int32_t VariantValue::toInt32() const
{
    if (const auto* i = std::get_if<std::int32_t>(&v_))
        return *i;
    if (const auto* i = std::get_if<std::int16_t>(&v_))
        return *i;
    // Text that is no number arrives here as 0; a stored NaN stays NaN and is turned into 0 below,
    // since it would pass both bound tests.
    const double d = toDouble();
    if (std::isnan(d))
        return 0;
    // Both limits are exact as doubles. Clamping comes before the cast because casting an
    // out-of-range double to an integer is undefined; 3e9 becomes 2147483647, while 2.5 passes
    // through and rounds to 2.
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    if (d <= lo)
        return std::numeric_limits<std::int32_t>::min();
    if (d >= hi)
        return std::numeric_limits<std::int32_t>::max();
    // nearbyint under the default rounding mode rounds half to even.
    return static_cast<std::int32_t>(std::nearbyint(d));
}

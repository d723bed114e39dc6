/*
 * Turns variant record fields into finite doubles or report text and passes caught errors to one
 * shared trap. SwitchNumber and ToploadNumber deal with their own special cases and leave the rest
 * to FieldNumber. The conversions throw ComponentError and log nothing themselves; an error is
 * logged when a caller hands it to ErrTrap.
 */
#include "components/am/field/modErrorTrap.h"

#include "platform/tools/TextNumber.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace qvxAMField {

namespace {

ComponentErrTrap& Trap()
{
    static ComponentErrTrap trap(kComponentTitle, kComponentTitle, ComponentErrTrap::Options{false, false});
    return trap;
}

} // namespace

void ErrTrap(const std::string& location, const std::exception& err)
{
    bool show = false;  // engines log; the caller decides what the user sees
    Trap().ErrTrap(location, show, &err);
}

double SwitchNumber(const AmVariant& value, const char* field, std::size_t tower)
{
    if (value.vt != AmVariant::String)
        return FieldNumber(value, field);
    const textnumber::Reading r =
        textnumber::Read(std::string_view(value.s.constData(), static_cast<std::size_t>(value.s.size())));
    // Tested ahead of ok() so that a blank switch gives 0 and never reaches the throw.
    if (r.fault == textnumber::Fault::Empty)
        return 0.0;
    if (!r.ok())
        throw ComponentError(13, "Type mismatch (tower " + std::to_string(tower) + " " + field + " \"" +
                                     value.s.toStdString() + "\" " + textnumber::Said(r.fault) + ")");
    return r.value;
}

double FieldNumber(const AmVariant& value, const char* field)
{
    double v = 0.0;
    try {
        v = value.ToDouble();
    } catch (const std::exception&) {
        if (value.vt == AmVariant::String)
            throw ComponentError(13, std::string("Type mismatch (") + field + ")");
        throw ComponentError(94, std::string("Invalid use of Null (") + field + ")");
    }
    // Stops an infinity or NaN here, before it can spread through a caller's trigonometry.
    if (!std::isfinite(v))
        throw ComponentError(13, std::string("Type mismatch (") + field + ")");
    return v;
}

double ToploadNumber(const AmVariant& value, const char* field)
{
    return AmIsAbsent(value) ? 0.0 : FieldNumber(value, field);
}

std::string NumberText(double value)
{
    // Locale-independent: the reports always use a point.
    char buf[64];
    // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as 0.3. The longest result has 22
    // characters, such as -1.23456789012345e-300, so the buffer cannot run out.
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

std::string FieldText(const AmVariant& value)
{
    if (value.vt == AmVariant::Double)
        return NumberText(value.d);
    return value.ToText().toStdString();
}

} // namespace qvxAMField

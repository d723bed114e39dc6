/*
 * Reads a whole text as one number, or says why it is none. The text is stripped of blanks and its
 * start checked by hand before std::from_chars converts it; when the result does not fit a double,
 * a separate scan of the digits tells too large from too small. The fault found is then put into
 * words by the Said functions.
 */
#include "platform/tools/TextNumber.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace textnumber {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// The decimal exponent of the number's first significant digit ("0.00123e-2" -> -5), for
// telling a number too large from one too small when the double cannot hold it.
long Magnitude(std::string_view t)
{
    std::size_t i = (!t.empty() && t[0] == '-') ? 1 : 0;
    long intDigits = 0;
    bool significant = false;
    for (; i < t.size() && Digit(t[i]); ++i)
        if (significant || t[i] != '0') {
            significant = true;
            ++intDigits;
        }
    long leadingZeros = 0;
    if (i < t.size() && t[i] == '.')
        for (++i; i < t.size() && Digit(t[i]); ++i)
            if (!significant) {
                if (t[i] == '0')
                    ++leadingZeros;
                else
                    significant = true;
            }
    long exponent = 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        const bool minus = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        // The exponent stops growing once it reaches 100000, so a long row of digits cannot
        // overflow the long.
        for (; i < t.size() && Digit(t[i]); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (t[i] - '0');
        if (minus) exponent = -exponent;
    }
    // For "0.00123e-2" there are no integer digits and two leading zeros, so -(2 + 1) - 2 = -5;
    // "123.4" has three integer digits and gives 2.
    return (intDigits > 0 ? intDigits - 1 : -(leadingZeros + 1)) + exponent;
}

}  // namespace

Reading Read(std::string_view text)
{
    std::size_t a = 0, b = text.size();
    while (a < b && Blank(text[a])) ++a;
    while (b > a && Blank(text[b - 1])) --b;
    std::string_view t = text.substr(a, b - a);
    Reading r;
    if (t.empty()) return r;
    r.fault = Fault::NotANumber;
    // from_chars takes no "+", but would take "inf", "nan" and the "-" of a "+-".
    const bool plus = t[0] == '+';
    if (plus) t.remove_prefix(1);
    if (t.empty()) return r;
    // After a "+" a "-" is not stepped over, so "+-5" fails the digit test below. ".5" passes it,
    // a lone "." does not.
    const std::size_t first = (!plus && t[0] == '-') ? 1 : 0;
    if (first >= t.size() || !(Digit(t[first]) || (t[first] == '.' && first + 1 < t.size() && Digit(t[first + 1]))))
        return r;
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    // Comes before the range check, since from_chars also reports where the number ends when it is
    // out of range: "1e400x" is no number, not one too large.
    if (end != t.data() + t.size()) return r;
    if (ec == std::errc::result_out_of_range) {
        // The sign is enough to decide: out of range means far from 1, as with 400 for "1e400" and
        // -400 for "1e-400".
        r.fault = Magnitude(t) < 0 ? Fault::TooSmall : Fault::TooLarge;
        return r;
    }
    if (ec != std::errc() || !std::isfinite(v)) return r;
    r.value = v;
    r.fault = Fault::None;
    return r;
}

std::string Said(Fault fault)
{
    switch (fault) {
    case Fault::None: return {};
    case Fault::Empty: return "is empty";
    case Fault::NotANumber: return "is not a number";
    case Fault::TooLarge: return "is a number too large to hold";
    case Fault::TooSmall: return "is a number too small to hold (not 0)";
    }
    return "is not a number";
}

std::string Said(Fault fault, std::string_view text)
{
    // Only a text already refused gets the longer wording, so "0,5" has its comma explained while
    // "abc" falls to the plain words.
    if (fault == Fault::NotANumber && text.find(',') != std::string_view::npos)
        return "is not a number: it has a comma (write a decimal point and no thousands separator)";
    return Said(fault);
}

}  // namespace textnumber

/*
 * Reads a number from the front of a text by rebuilding it, without blanks, as a plain string for
 * std::from_chars, so the system's locale plays no part. Text starting with & and a radix letter
 * goes to the hexadecimal and octal reader instead. The QString forms end in the same reader, so
 * there is one set of rules, and text that cannot be read gives 0 rather than an exception.
 */
#include "app/core/BasicVal.h"

#include "platform/tools/NumericLocale.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int DigitValue(char c, int radix)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    // The radix test is what ends an octal number at 8 or 9: '9' gives 9, which is not below 8, so
    // the result is -1.
    return d < radix ? d : -1;
}

// "&H..." / "&O...": p points after the radix letter.
double RadixNumber(std::string_view t, std::size_t p, int radix)
{
    std::uint64_t v = 0;
    bool any = false;
    for (; p < t.size(); ++p) {
        if (Blank(t[p]))
            continue;
        const int d = DigitValue(t[p], radix);
        if (d < 0)
            break;
        any = true;
        v = v * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
        // Checked after each digit, so v fits 32 bits before the next multiplication and the
        // 64-bit sum cannot wrap, however long the text is.
        if (v > 0xFFFFFFFFull)
            return 0.0;  // Basic: Overflow
    }
    if (!any)
        return 0.0;
    // Short values take their sign from bit 15: &H8000 reads -32768, while &H10000 no longer fits
    // 16 bits and reads 65536.
    if (v <= 0xFFFFull)
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(v));
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
}

}  // namespace

double Val(std::string_view t)
{
    std::size_t p = 0;
    const auto skip = [&] {
        while (p < t.size() && Blank(t[p]))
            ++p;
    };
    skip();
    if (p + 1 < t.size() && t[p] == '&') {
        const char r = t[p + 1];
        if (r == 'H' || r == 'h')
            return RadixNumber(t, p + 2, 16);
        if (r == 'O' || r == 'o')
            return RadixNumber(t, p + 2, 8);
        return 0.0;
    }

    // The number without its blanks, in the form from_chars reads.
    std::string num;
    // A plus sign is dropped, since from_chars does not accept one in front of a number.
    if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
        if (t[p] == '-')
            num += '-';
        ++p;
    }
    bool digits = false;
    bool point = false;
    for (; p < t.size(); ++p) {
        const char c = t[p];
        if (Blank(c))
            continue;
        if (c >= '0' && c <= '9') {
            digits = true;
            num += c;
        } else if (c == '.' && !point) {
            point = true;
            num += c;
        } else {
            break;
        }
    }
    if (!digits)
        return 0.0;
    // For "1 .5D-2" num holds "1.5" here, and the exponent is then appended as "e-2", giving
    // 0.015.
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E' || t[p] == 'd' || t[p] == 'D')) {
        ++p;
        skip();
        std::string exp = "e";
        if (p < t.size() && (t[p] == '+' || t[p] == '-')) {
            if (t[p] == '-')
                exp += '-';
            ++p;
        }
        bool expDigits = false;
        for (; p < t.size(); ++p) {
            const char c = t[p];
            if (Blank(c))
                continue;
            if (c < '0' || c > '9')
                break;
            expDigits = true;
            exp += c;
        }
        if (expDigits)
            num += exp;
    }
    double v = 0.0;
    const auto r = std::from_chars(num.data(), num.data() + num.size(), v);
    if (r.ec != std::errc() || !std::isfinite(v))
        return 0.0;
    return v;
}

double Val(const QString& text)
{
    // Only ASCII characters can belong to a number; anything else ends it
    // as any other non-numeric character does.
    return Val(std::string_view(text.toLatin1().toStdString()));
}

std::optional<double> TypedVal(const QString& text)
{
    // Val alone would read "1,5" as 1 without a word, so the comma is tested first.
    if (HasDecimalComma(text))
        return std::nullopt;
    return Val(text);
}

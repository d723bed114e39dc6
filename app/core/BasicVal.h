#pragma once
// Val: the number a text begins with, read the way Basic's Val reads it, so
// that every settings value, text box and data field that was written for
// that reader gives the same number wherever the program reads it.
//
//  - blanks, tabs, carriage returns and line feeds are skipped anywhere, also
//    inside the number ("1 000" reads 1000);
//  - an optional sign, digits with at most one "." (never ","), and an
//    optional exponent "E" or "D" with its own optional sign and digits
//    ("1e3" and "1D3" read 1000; an "e" with no digits after it is not part
//    of the number, so "1e" reads 1);
//  - reading stops at the first other character ("12 km" reads 12,
//    "1,5" reads 1, "1.2.3" reads 1.2);
//  - "&H" and "&O" begin a hexadecimal or octal whole number; one that fits
//    16 bits is read as a 16-bit two's complement value ("&HFFFF" reads -1),
//    one that fits 32 bits as a 32-bit one;
//  - a text with no number in front reads 0 ("abc", "", "-", ".").
//
// Where Basic stops with "Overflow" (a number beyond the range of a double,
// or a hexadecimal one beyond 32 bits) this reader gives 0 instead, so that no
// caller ever receives an infinity or a NaN to convert to an integer.

#include <QString>

#include <optional>
#include <string_view>

double Val(std::string_view text);
double Val(const QString& text);

// A number the user typed into a box: Val's reading, or nullopt for a text
// with a decimal comma (HasDecimalComma, platform/tools/NumericLocale.h),
// which the window refuses with RefuseDecimalComma instead.
std::optional<double> TypedVal(const QString& text);

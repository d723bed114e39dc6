// Text helpers of the AM engine windows: the fixed number layouts the skywave
// test window shows, always with a point and comma grouping whatever the
// user's locale. Its boxes are read whole through numberbox::Read.
#pragma once

#include <QString>

namespace amengines {

// Grouped with commas, at least one integer digit, at most four decimals
// (trailing zeros and a bare point dropped): 1234.5 -> "1,234.5".
QString FormatGroupedUpTo4(double v);
// Fixed decimals without grouping: 27.443, 4 -> "27.4430".
QString FormatFixed(double v, int decimals);
// Grouped with commas and one decimal: 1500 -> "1,500.0".
QString FormatGrouped1(double v);
// One integer digit, four decimals, an exponent of at least two digits with a
// sign only when negative: 0.0017911 -> "1.7911E-03", 12345 -> "1.2345E04".
QString FormatScientific4(double v);

} // namespace amengines

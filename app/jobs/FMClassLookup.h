// FM class text to class number, and the lat/lon entry resolution step.
#pragma once

#include <QString>

#include <cstdint>

// The class number of an FM class text: its trimmed, upper-cased form looked
// up in the class table (entries 0 to 18, case-sensitive: "x2" never matches);
// -1 when the text is no known class. "C3" -> 8, "DB" -> 16, "C*" -> 17.
std::int16_t ClassStrToNum(const QString& classText);

// The next resolution of a lat/lon entry control: 0 degrees-minutes-seconds,
// 1 degrees-decimal minutes, 2 decimal degrees, cycling 0, 1, 2, 0. Values are
// read as 16-bit integers: 2 to 32766 give 0, a negative v gives v + 1, and a
// value that overflows (32767 or outside the 16-bit range) is logged and gives 0.
std::int32_t latlonRes(std::int32_t resolution);

// The lat/lon entry resolution step. (The FM class lookup ClassStrToNum is
// the core's, app/core/modLookupTables.h.)
#pragma once

#include "app/core/modLookupTables.h"

#include <QString>

#include <cstdint>

// The next resolution of a lat/lon entry control: 0 degrees-minutes-seconds,
// 1 degrees-decimal minutes, 2 decimal degrees, cycling 0, 1, 2, 0. Values are
// read as 16-bit integers: 2 to 32766 give 0, a negative v gives v + 1, and a
// value that overflows (32767 or outside the 16-bit range) is logged and gives 0.
std::int32_t latlonRes(std::int32_t resolution);

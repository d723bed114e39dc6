#pragma once
// Settings the underlays read, converted the way the painters need them.

#include <QString>

#include <cstdint>

namespace underlays {

// The whole number a text holds (surrounding blanks allowed, rounded halves
// to even); a text that is no number, or one outside lo..hi, throws.
std::int64_t StrictWhole(const QString& text, std::int64_t lo, std::int64_t hi);

// A colour-range value of section "Colors" (gTerrMin, gTerrMax, gPopMin,
// gPopMax): its leading number rounded, 32-bit, so that ranges above 32767
// persons work; a value beyond 32 bits throws.
std::int32_t ColourSetting(const QString& key, std::int32_t def);

}  // namespace underlays

#pragma once
// The numbers an engine takes for one of its inputs, declared once beside the
// engine: the window whose box feeds that input reads its box with the same
// range (numberbox::Range is this type), and the engine, handed a number
// outside it, refuses it rather than moving it to the nearest bound.

#include "platform/tools/Range.h"

#include <QString>

namespace valuerange {

// A finite number lying in the range.
bool Holds(const Range& range, double value);
// "a number from 0.1 to 30", "a whole number above 0 and at most 9".
QString Wanted(const Range& range);
// Throws std::out_of_range naming what was given, its value and the range
// when the range does not hold it: "The study resolution (s) 45 is not a
// number from 0.1 to 30."
void Require(const Range& range, double value, const QString& what);

}  // namespace valuerange

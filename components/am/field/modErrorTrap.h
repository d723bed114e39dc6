// The AM field component's error trap and the conversions of the variant
// fields of the tower and augmentation records.
//
// The engines never show UI: an error is logged through the components'
// shared trap (one dated line in "qvxErrorLog.txt" of the host's folder) and
// the procedure answers its failure value. Callers that want to tell the user
// read the reason from the object that failed.
#pragma once

#include "platform/trap/ComponentErrTrap.h"

#include "components/am/records/AmRecords.h"

#include <cstddef>
#include <exception>
#include <string>

namespace qvxAMField {

inline constexpr const char* kComponentTitle = "qvxAMField";

// Object-defined error numbers (the object-error base 0x80040000 plus 50001...).
inline constexpr long kErrNominalPower = static_cast<long>(0x8004C351u - 0x100000000ll);
inline constexpr long kErrTowerSpacing = static_cast<long>(0x8004C352u - 0x100000000ll);
inline constexpr long kErrFTheta = static_cast<long>(0x8004C353u - 0x100000000ll);
inline constexpr long kErrRmsZero = static_cast<long>(0x8004C354u - 0x100000000ll);
inline constexpr long kErrMissingFormula = static_cast<long>(0x8004C3B5u - 0x100000000ll);

// Logs the error with its location ("modCalc:CalcRMS:0"); never asks and
// never ends the program, however many errors a run of bad data logs.
void ErrTrap(const std::string& location, const std::exception& err);

// The numeric value of a record field (an empty field counts 0). A null
// field, a text that is not a whole number and a value that is not finite are
// refused (ComponentError 94 "Invalid use of Null" or 13 "Type mismatch",
// naming the field).
double FieldNumber(const AmVariant& value, const char* field);

// A top-loading or sectionalizing parameter (topload_a ... topload_d): a
// field with no value (AmIsAbsent) is no top-loading and reads 0; any other
// value is read as FieldNumber reads it.
double ToploadNumber(const AmVariant& value, const char* field);

// A tower's switch field (top_loaded_switch, tower_ref_switch), which the
// station database keeps as a one-character text: a number stored as such
// gives itself, a text is read whole (textnumber::Read: " 2 " and "+1" are
// 2 and 1), and a text of blanks or none reads 0, the reference point or the
// regular tower. A text that is not one number ("1abc", "2OOO", "1,5") is
// refused, never read as the number it begins with: ComponentError 13
// "Type mismatch (tower 2 top_loaded_switch "1abc" is not a number)", naming
// `tower` (1 for the first) as the module's other tower faults do. A null
// field is refused as FieldNumber refuses it.
double SwitchNumber(const AmVariant& value, const char* field, std::size_t tower);

// A field as the reports print it: a text unchanged, a number in its
// shortest form (up to 15 significant digits).
std::string FieldText(const AmVariant& value);

// The shortest decimal form of a double with up to 15 significant digits.
std::string NumberText(double value);

} // namespace qvxAMField

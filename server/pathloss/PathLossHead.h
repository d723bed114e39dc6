// The path-loss server's job-file helpers: a fresh common head, the coded file name of a job
// and the normal-deviate table. The header itself is app/core/PathLossHead.
#pragma once

#include "app/core/PathLossHead.h"

#include <array>
#include <string>
#include <string_view>

namespace pathloss {

// A fresh common head for a new job file.
BinHead_Type MakeBinHead(const std::string& path);

// Base-57 digits of a non-negative number, most significant first (see the .cpp); empty for a
// negative or non-finite number.
std::string TenToX57(double base_ten);

// The 45-character base name "_" + ten parameter codes + "." of a job; empty when a code has
// no number (a negative part).
std::string EncodePathLossFileName(const PathLossHead_Type& h);

// A file name a shell and other programs take as it is: letters, digits, '-', '_' and '.' kept,
// every other character (a UTF-8 sequence counts as one) becomes '_', and a leading '.' or '-'
// becomes '_' too (no hidden file, no option). Empty gives "_". Every new job-file name goes
// through it; files named before keep their names and stay readable.
std::string SafeFileName(std::string_view name);

// The normal-deviate table: index p (0..99) holds the standard normal deviate exceeded with
// probability p/100, rounded to three decimals and then to two, halves away from zero; index 0
// holds 0.
const std::array<double, 100>& NormalDeviate();

}  // namespace pathloss

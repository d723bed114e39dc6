#pragma once
// The program's current antenna pattern choice, as the pattern picker
// publishes it, and the file work behind the picker: the numbers of a
// pattern database and the removal of a pattern from a local one.
//
// The choice and the current pattern's 360 fields are one store,
// antpat::CurrentPattern() of app/terrain (gAntPat(-1) the pattern number,
// gAntPat(0..359) the fields).
#include "app/terrain/modAntPat.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace antpick {

using AntennaChoice = antpat::CurrentAntenna;
AntennaChoice& Choice();
void ResetChoiceForTests();

// The pattern numbers of a database in file order: the AntIDs of a TV
// azimuth database (".azm"), else the first 4 bytes of each whole 454-byte
// pattern record (a partial record at the end is left out). Throws
// std::runtime_error when the file cannot be read.
std::vector<std::int32_t> PatternNumbers(const QString& path, bool tvAzimuthDatabase);

// True for a local pattern database (".lpf" in any letter case).
bool IsLocalPatternFile(const QString& path);

// Removes a number's description records from a description file (67-byte
// records), through a temporary file; the old file stays as path + ".bak".
// Nothing changes when the number has none.
void RemoveDescription(const QString& path, std::int32_t number);

// The 360 fields of a number: from the TV azimuth database through the
// antenna data component, else from a pattern file. nullopt-like: false
// when the number cannot be read.
bool ReadPattern(const QString& path, bool tvAzimuthDatabase, std::int32_t number, std::vector<float>& out);

}  // namespace antpick

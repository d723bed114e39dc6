// The column tables of the AM tower and augmentation lists: the source column
// and caption of each possible column, whether and where it is shown and how
// wide. The user's choices live in section "Display" under gAMTowdisp<n>,
// gAMTowdispOrdr<n>, gAMTowColWidth<n> (augmentations: gAMAug...), loaded at
// start-up and saved at shutdown like the station tables'.
#pragma once

#include "app/core/modSettings.h"

#include <vector>

namespace amcolumns {

std::vector<DispField_Type>& gAMTowDispFields();  // entries 0..11
std::vector<DispField_Type>& gAMAugDispFields();  // entries 0..2
// Both tables as they are with nothing stored.
void ResetColumnTables();
// Registers both tables for start-up's load and shutdown's save.
void RegisterColumnTables();

}  // namespace amcolumns

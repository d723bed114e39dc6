// The column tables of the three station tables (FM, TV, AM): which
// tempdisplay column each grid column shows, under which caption, whether and
// where it is shown and how wide (twips). The user's choices live in section
// "Display" under gMapdisp<n>/gMapdispOrdr<n>/gMapColWidth<n> (TV: gTVMap...,
// AM: gAMMap...), loaded at start-up and saved at shutdown.
#pragma once

#include "app/core/modSettings.h"

#include <QString>

#include <vector>

namespace stationtables {

std::vector<DispField_Type>& gMapDispFields();    // FM, entries 0..26
std::vector<DispField_Type>& gTVMapDispFields();  // TV, entries 0..21
std::vector<DispField_Type>& gAMMapDispFields();  // AM, entries 0..24
// The column table of a program mode (FM for anything but 1 and 2).
std::vector<DispField_Type>& FieldsOfMode(int mode);
// Puts the three tables back to their captions with nothing stored.
void ResetColumnTables();
// Registers the three tables for start-up's load and shutdown's save.
void RegisterColumnTables();

// The number format of a grid column by its caption ("" none): "0.00", "0",
// "000" or "##0.00".
QString NumberFormat(int mode, const QString& caption);
// A cell's text under a number format, as the grid shows it.
QString FormatCell(const QString& format, const QVariant& value);

// The narrowest a station-table column may be, twips.
inline constexpr int kMinColWidth = 150;

}  // namespace stationtables

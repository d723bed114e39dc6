// The FM station table window's grid handed to the printout: its columns as
// the user arranged them, its rows and the panel's choices for the header.
#pragma once

#include "app/jobview/modPrintGrid.h"

#include <QString>

namespace printgrid {
// PrintGrid: the FM station table window's grid on the target (the print
// dialog's "Station Table", once per copy).
bool PrintGrid(Target& t, bool landscape, const QString& description);
}  // namespace printgrid

#pragma once
// What a print run shares between the Print dialog and the print routines,
// and the routines themselves, registered by the folders that own them.
//
// The dialog stores the description and the orientation, clears the cancel
// flag, then calls the routine of the chosen item once per copy. A routine
// draws one document on the printer it is handed, polls CancelRequested()
// between its steps (after letting the event loop run, so the dialog's Cancel
// button can set the flag) and returns true when the document was printed or
// cancelled cleanly, false when it failed (it has then said why).

#include <QString>

#include <functional>
#include <vector>

class QPrinter;

namespace modPrintState {

struct PrintState {
    QString gPrintDescription;    // the Print dialog's description box
    bool gPrintLandscape = false;  // "Landscape" chosen
    bool gCancelPrint = false;     // set by Cancel while printing
    // The printer the last Print used (a printer's name or "PDF File"); the
    // dialog offers it first the next time. Empty: the system's default.
    QString currentPrinter;
};

PrintState& Print();
void ResetForTests();

// Lets queued user-interface events run once, then answers the cancel flag.
bool CancelRequested();

// Program modes a routine serves, as bits of 1 << ProgramMode.
inline constexpr int kModeFM = 1 << 0;
inline constexpr int kModeAM = 1 << 1;
inline constexpr int kModeTV = 1 << 2;
inline constexpr int kAllModes = kModeFM | kModeAM | kModeTV;

using PrintRoutine = std::function<bool(QPrinter& printer)>;
// Whether the routine can print now (a window open, a station chosen); an
// empty one means always.
using PrintReady = std::function<bool()>;

// Registers the routine of an item ("Job Map", "AM Tower Report", ...) for the
// modes given; a later registration for the same item and mode replaces it.
void RegisterPrintRoutine(const QString& item, int modes, PrintRoutine routine, PrintReady ready = {});
// The routine of the item in the mode, or an empty function.
PrintRoutine FindPrintRoutine(const QString& item, int programMode);
// Registered for the mode and ready now.
bool PrintItemAvailable(const QString& item, int programMode);
// Every item registered for the mode, in registration order.
std::vector<QString> PrintItems(int programMode);

}  // namespace modPrintState

#pragma once
// The main menu's own small actions that open a window of another folder or
// touch the clipboard: the map pictures to the clipboard, the folder, cache,
// ITM options, the unit conversion and terrain roughness calculators, and the
// user documentation (Help > Contents).

#include <QString>
#include <QStringList>

class QPrinter;

namespace shelltools {

// File > Print Setup: the printer and orientation chosen become the ones the
// Print dialog offers first. Nothing is printed there (its dialog's button
// reads "Print"); the answer is what the user is told was kept.
QString KeepPrintSetup(const QPrinter& printer);

// The job map's picture, or the close-up's picture as shown, on the
// clipboard; false when there is no such window.
bool CopyJobMapToClipboard();
bool CopyCloseUpToClipboard();

void ShowFolders(bool cacheOnly);
void ShowItmOptions();
void ShowUnitConverter();
// The terrain roughness tool for far_km, at the job's site when a map is open.
void ShowTerrainRoughness(int far_km);

// The user's Help: README.md and its pictures in <data folder>/doc
// (installed), or in doc/help beside the data folder (run from the source or
// build tree). The folder that holds README.md, or an empty text.
QString DocumentationFolder();
// Opens the help window on README.md; a message when none is installed.
void ShowHelpContents();

}  // namespace shelltools

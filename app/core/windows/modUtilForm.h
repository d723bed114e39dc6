#pragma once
// Window utilities: the list of open window names, the saved window
// positions ("FormPosn.xml", in the per-user folder) as stored values, and the
// widening of captions cut by another desktop's font. Where a window is put
// from those positions, and how it is fitted to its screen, is
// WindowPlacement's.
//
// Positions are in twips, as the position file stores them: 1440 twips per
// inch, so 15 twips per pixel on a 96 dpi screen. Screen sizes are read from
// the primary screen and converted at its logical dpi.

#include "app/core/modFormState.h"
// The window places, declared apart; included here for the windows that
// reach them through this header.
#include "app/core/windows/WindowPlacement.h"

#include <string>
#include <vector>

class QWidget;

namespace modUtilForm {

// A window by its objectName (see IsFormLoaded of modFormState: a name in the
// open-window list, or a live top-level or MDI child window of that name).
bool IsFormLoaded(const QWidget* form);
// A window object that outlives its loads (the shared processing runner,
// kept hidden between runs) marks itself unloaded, so that the look for a
// live window of its name does not take the hidden object for a loaded window.
void SetFormUnloaded(QWidget* form, bool unloaded);

// Reads "Data/<formName>/L-T-W-H" of FormPosn.xml ("left,top,width,height",
// whole twips). Without a stored value: width and height 0.75 of the screen's,
// left and top centring that size. A stored -1 comes back as -1. On an error
// the trap is called and the outputs keep what they held.
void GetScrnPosn(const std::string& formName, long& top, long& left, long& width, long& height);
// True when FormPosn.xml holds a position for the window (errors: false).
bool HasScrnPosn(const std::string& formName);
// Writes "left,top,width,height" under the same key and saves the file;
// -1 (size kept free by the window) is stored as it is.
void SaveScrnPosn(const std::string& formName, long top, long left, long width, long height);

// Widens the one-line labels, check boxes and option buttons of `window`
// that are placed by hand (in no layout) and narrower than their text, as far
// as their parent has room to their right, and makes its tab strips too
// narrow for their tabs show every tab whole; a wrapped label in a layout,
// shorter than its text at its width, gets that height as its minimum.
// Returns how many it changed.
int WidenCutTexts(QWidget* window);
// The main window PlaceForm places over (set by the main window at start-up).
void SetMainWindow(QWidget* mainWindow);

// Title bar height in twips: caption height in pixels times the screen's
// twips per vertical pixel, plus 120.
int WindowTitleHeight();


void ResetForTests();

}  // namespace modUtilForm

#pragma once
// Window utilities: the list of open window names, saved window positions
// ("FormPosn.xml") and the folders last used by each file dialog
// ("MRUFolders.xml"), both in the per-user folder.
//
// Positions are in twips, as the position file stores them: 1440 twips per
// inch, so 15 twips per pixel on a 96 dpi screen. Screen sizes are read from
// the primary screen and converted at its logical dpi.

#include "app/core/modFormState.h"

#include <QList>
#include <QRect>
#include <QSize>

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

// A window's own place: saves and restores it so that a window closed and
// opened again is exactly where the user left it. Left and top are the outer
// (frame) corner, as the user sees the window; width and height are the
// client size, which is what a window can be given before the window manager
// has framed it. Reading the frame corner but writing the client corner (or
// the reverse) moves the window by its title bar on every open; so a window
// not yet framed is placed by its client corner offset by the border the
// window manager gives, and put exactly right once it is framed. The border
// is read from the native window each time: Qt's copy of it in the widget is
// refreshed only when the window moves, so a window framed where it stands
// would go on reporting its client corner as its outer corner.
//
// The window is the widget itself, or the MDI frame around it when it is an
// MDI child (then positions are in the MDI area's coordinates). sizeToo
// restores the stored size when one is stored (width and height > 0), cut to
// the screen the window opens on (a place saved on a larger screen); the size
// is never below the window's minimum size hint, so controls are never cut.
// A top-level window restored with its size is put wholly on that screen;
// any other window is pulled back onto a visible screen (an MDI child into
// the MDI area); a top-level window is kept below the main window's menus
// and toolbars. A window that scrolls its controls (`scrolls`) is made as
// short as the room there, down to its minimum size hint, whether or not
// its size was restored.
void RestoreFormPosn(QWidget* form, const std::string& formName, bool sizeToo, bool scrolls = false);
// Stores the window's frame corner and, with sizeToo, its client size (else
// -1, -1). A minimised window keeps the position stored before.
void SaveFormPosn(const QWidget* form, const std::string& formName, bool sizeToo);
// Where a window of outer rectangle `frame` is shown: unchanged while the
// user can still reach it, that is while its title strip (its top 24 pixels)
// lies within one available area over at least 100 pixels of its width (or
// all of it when narrower); otherwise moved, not resized, wholly into the
// area it overlaps most (the first area when it overlaps none), its top-left
// corner kept in view when it is larger than the area.
QRect KeepOnScreen(const QRect& frame, const QList<QRect>& available);
// A window of outer rectangle `frame` moved straight down, when it overlaps
// `bars` (the main window's title, menus and toolbars, screen coordinates),
// to just below them; unchanged otherwise.
QRect KeepClearOfBars(const QRect& frame, const QRect& bars);
// The available areas of every screen (desktop minus panels).
QList<QRect> AvailableScreenAreas();

// A window that keeps its place: put where it was last left (when a place is
// stored), else centred over the main window as PlaceForm does; either way on
// a screen and clear of the main window's menus. From then on its place is
// saved whenever it is hidden or closed, so every later opening finds it
// there. Calling it again for the same window only places it again.
void RememberPlace(QWidget* form, const std::string& formName, bool sizeToo);
// `frame` moved, not resized, so that it lies wholly within the available
// area it overlaps most (its top-left corner kept in view when larger).
QRect FitOnScreen(const QRect& frame, const QList<QRect>& available);
// `frame` moved, not resized, within `area` so that it does not overlap
// `obstacle` (a tool window that stays above it): beside it on the side with
// the most room, else below or above it; where no side has room, the place
// that leaves the least of it covered. An unobstructed frame stays.
QRect PlaceClearOf(const QRect& frame, const QRect& obstacle, const QRect& area);
// `frame` made no larger than the available area it overlaps most (width
// and height each cut to the area's) and moved wholly onto it.
QRect FitToScreen(const QRect& frame, const QList<QRect>& available);
// A window shown in the main window's work area (an MDI child) fitted to
// that area as FitToScreen fits one to a screen: no larger than the area,
// never below its minimum size, and moved wholly into it, so that its title
// bar's buttons stay in reach whatever size it was saved at. A maximised,
// minimised or top-level window is left as it is.
void FitInWorkArea(QWidget* form);
// Puts a window's outer (frame) corner at `corner`, also before the window
// manager has framed it (see RestoreFormPosn); an MDI child's frame in its
// area's coordinates.
void PutFrameAt(QWidget* form, const QPoint& corner);
// The outer size the window has, or will have once framed (its size plus the
// border the window manager gives, as near as it is known).
QSize OuterSize(const QWidget* form);

// Centres the window horizontally over the main window and puts it a third of
// the way down: left = (main width - width) / 2, top = (main height - height)
// * 0.33, neither below 0 (relative to the main window).
void PlaceForm(QWidget* form);
// Widens the one-line labels, check boxes and option buttons of `window`
// that are placed by hand (in no layout) and narrower than their text, as far
// as their parent has room to their right, and makes its tab strips too
// narrow for their tabs show every tab whole; a wrapped label in a layout,
// shorter than its text at its width, gets that height as its minimum.
// Returns how many it changed.
int WidenCutTexts(QWidget* window);
// From now on every top-level window shown on a real screen has its cut
// captions widened (WidenCutTexts) and is fitted to the screen it opens on
// (FitToScreen, never below its minimum size) and put wholly on it. A
// window with the property "orbalyxNoScreenFit" set is left as it is.
// Installed on the application as it is made in every program that links
// these windows; a second call does nothing.
void FitWindowsToScreens();
// True once a shown top-level window stands where the program means it to:
// the window manager has framed it, the corner asked for before the frame
// came has been made good by the real border, and its fit to the screen is
// done. A window that is not top-level, or on a platform without frames,
// stands where it was put at once.
bool PlacementSettled(const QWidget* form);
// The main window PlaceForm places over (set by the main window at start-up).
void SetMainWindow(QWidget* mainWindow);

// Title bar height in twips: caption height in pixels times the screen's
// twips per vertical pixel, plus 120.
int WindowTitleHeight();


void ResetForTests();

}  // namespace modUtilForm

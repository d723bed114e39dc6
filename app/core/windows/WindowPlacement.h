#pragma once
// Window placement: where each window of the program opens and how it is
// kept there. A window's own place (saved in FormPosn.xml, read by
// GetScrnPosn of modUtilForm), the window manager's frame round it, the
// main window's bars and the windows kept above the work area; every
// top-level window fitted to the screen it opens on. The rules themselves
// are in PlacementRules.

#include "app/core/windows/PlacementRules.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

class QWidget;

namespace modUtilForm {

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
// The available areas of every screen (desktop minus panels).
QList<QRect> AvailableScreenAreas();

// A window that keeps its place: put where it was last left (when a place is
// stored), else centred over the main window as PlaceForm does; either way on
// a screen and clear of the main window's menus. From then on its place is
// saved whenever it is hidden or closed, so every later opening finds it
// there. Calling it again for the same window only places it again.
void RememberPlace(QWidget* form, const std::string& formName, bool sizeToo);
// A window shown in the main window's work area (an MDI child) fitted to
// that area as FitToScreen fits one to a screen: no larger than the area,
// never below its minimum size, and moved wholly into it, so that its title
// bar's buttons stay in reach whatever size it was saved at. A maximised,
// minimised or top-level window is left as it is.
void FitInWorkArea(QWidget* form);
// A job's window moved out from under the windows kept above the main
// window's work area (Job Control, the station tables: tool windows of the
// main window), by ClearOfCovers: an MDI child within its area, a top-level
// window within its screen; made smaller to the room, never below its
// minimum, unless its size is fixed. A hidden, minimised or maximised window
// is left.
void KeepClearOfToolWindows(QWidget* form);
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
}  // namespace modUtilForm

#pragma once
// The rules a window's place is reckoned by, as plain rectangles (outer,
// frame-included rectangles in screen coordinates, or an MDI area's): kept
// reachable on a screen, clear of the main window's bars, fitted to a
// screen, beside a window kept above it. The windows that apply them
// (WindowPlacement) hold no rule of their own.

#include <QList>
#include <QRect>
#include <QSize>

namespace modUtilForm {

// Where a window of outer rectangle `frame` is shown: unchanged while the
// user can still reach it, that is while its title strip (its top 24 pixels)
// lies within one available area over at least 100 pixels of its width (or
// all of it when narrower); otherwise moved, not resized, wholly into the
// area it overlaps most (the first area when it overlaps none), its top-left
// corner kept in view when it is larger than the area.
QRect KeepOnScreen(const QRect& frame, const QList<QRect>& available);
// `frame` moved, not resized, so that it lies wholly within the available
// area it overlaps most (its top-left corner kept in view when larger).
QRect FitOnScreen(const QRect& frame, const QList<QRect>& available);
// `frame` made no larger than the available area it overlaps most (width
// and height each cut to the area's) and moved wholly onto it.
QRect FitToScreen(const QRect& frame, const QList<QRect>& available);
// A window of outer rectangle `frame` moved straight down, when it overlaps
// `bars` (the main window's title, menus and toolbars, screen coordinates),
// to just below them; unchanged otherwise.
QRect KeepClearOfBars(const QRect& frame, const QRect& bars);
// `frame` moved, not resized, within `area` so that it does not overlap
// `obstacle` (a tool window that stays above it): beside it on the side with
// the most room, else below or above it; where no side has room, the place
// that leaves the least of it covered. An unobstructed frame stays.
QRect PlaceClearOf(const QRect& frame, const QRect& obstacle, const QRect& area);
// `outer` moved, and made no smaller than `least`, so that none of `covers`
// (windows kept above it) lies over it: of the free rectangles of `area`
// between the covers' edges and the area's, the one that shows the most of
// it, and there the place nearest to where it was. Unchanged when nothing
// covers it, or when no free room holds `least`.
QRect ClearOfCovers(const QRect& outer, const QList<QRect>& covers, const QRect& area, const QSize& least);
// As ClearOfCovers, where no free room holds `least` clear of every one of
// `covers`: the largest of them is given up first (it may then lie under the
// window), then the next largest, until a room holds it. `kept` (the main
// window's bars) is never given up. Unchanged when none of that helps.
QRect ClearOfMostCovers(const QRect& outer, const QList<QRect>& covers, const QList<QRect>& kept, const QRect& area,
                        const QSize& least);

}  // namespace modUtilForm

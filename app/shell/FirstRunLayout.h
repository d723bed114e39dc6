// Where the windows of a job first appear for a user who has never moved them.
//
// Every window of the program remembers its place in FormPosn.xml; without a
// remembered place each would take three quarters of the screen in its
// middle, so on a first run the station table would cover the map and the
// panel. This start-up step gives a fresh user folder one arrangement that
// shows them side by side: the main window over the screen, the "Job
// Control" panel down its left edge, the map right of the panel and the
// station tables along the bottom. A place the user has already chosen (or a
// map size set in the map options) is never changed.
#pragma once

namespace FirstRunLayout {

// The panel column's width, twips.
inline constexpr long kPanelWidthTwips = 4500;

// Stores the arrangement for every window that has no remembered place, for
// a screen of the given size in twips.
void SeedWindowPlaces(long screenWidthTwips, long screenHeightTwips);

// The panel column above is a guess made before the panel exists; shown, the
// panel is as wide as its controls are in the desktop's fonts, often wider.
// The map and the station tables still in the places seeded for them are
// moved right of the panel's frame, which ends at `panelRightTwips` from the
// screen's left edge (the map's place is relative to the main window's work
// area, which starts at `areaLeftTwips`), and made as much narrower. A place
// the user chose is never changed. True when a station table's place moved.
bool ClearOfThePanel(long panelRightTwips, long areaLeftTwips);

}  // namespace FirstRunLayout

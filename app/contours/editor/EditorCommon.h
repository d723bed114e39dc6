// What the contour editor's windows share: the terrain sources of their
// lists, and the hooks the main program fills for them (the manager's grid
// and units, opening windows of other folders).
#pragma once

#include "app/contours/ContourOptions.h"

#include <QString>

#include <functional>
#include <vector>

class QComboBox;
class QLabel;
struct OverlapChoice;
struct OverlapFigures;

// The four terrain readers in list order (1-second, 3-second, GLOBE, FCC):
// the code each serves (below 1 without data) and its entry text.
std::vector<TerrainChoice> TerrainChoices();

struct ContourEditorHooks {
    // The manager's grid and group tabs off while a contour is edited.
    std::function<void(bool locked)> lockManager;
    // The manager's signal units: 0 dB(uV/m), 1 mV/m.
    std::function<int()> managerFieldUnits;
    // Opens a window of another folder by its registered name; false when none is registered.
    std::function<bool(const QString& formName)> openForm;
};
ContourEditorHooks& EditorHooks();

// Reports the exception being handled to the error trap as
// "<form>:<procedure>:".
void EditorTrap(const char* form, const char* procedure);

// The Pop/Area page's overlap list holds an empty entry, then one entry per
// contour whose list index stands in `index`: the list index of `entry`, or
// -1 for the empty entry or an index no longer in a list of `listSize`.
// FillOverlapList fills it afresh from the choices.
void FillOverlapList(QComboBox* box, const std::vector<OverlapChoice>& choices, std::vector<int>& index);
int PickedOverlap(int entry, const std::vector<int>& index, std::size_t listSize);
// The overlap's labels: "No Overlap", or its area and its population counts
// by the census switches.
void ShowOverlapFigures(const OverlapFigures& f, bool spreadOn, bool blocksOn, QLabel* area, QLabel* population);

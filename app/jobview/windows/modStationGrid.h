// Filling the station tables of the open job (NewGridData) and the AM tower
// and augmentation tables, the column widths kept by caption, and the
// station-table pop-up's item states. Members of the job control panel in the
// classic layout; here a module beside the windows.
#pragma once

#include "app/jobview/windows/FrmDispGridOnly.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <optional>

namespace stationgrid {

// The five table windows (nullptr while not loaded).
QPointer<FrmDispGridOnly>& gFMGrid();
QPointer<FrmDispGridOnly>& gAMGrid();
QPointer<FrmDispGridOnly>& gAMTowerGrid();
QPointer<FrmDispGridOnly>& gAMAugGrid();
QPointer<FrmDispGridOnly>& gTVGrid();
// The station table of a mode.
QPointer<FrmDispGridOnly>& GridOfMode(int mode);

// Creates the mode's station table (hidden) when it does not exist.
FrmDispGridOnly* CreateStationTable(int mode, QWidget* parent);
// Shows the mode's station table (the list builder's "show the table").
void ShowStationTable(int mode);
// Unloads every table window (job close).
void ReleaseStationTables();

// NewGridData: refills the current mode's station table from tempdisplay,
// keeping the station in focus current; sets TotalRec.
void NewGridData();
void NewAMTowerGridData(long antSysId);
void NewAMAugGridData(long antSysId);
// save_ColWidth: the current mode's grid widths into its column table.
void save_ColWidth();

// The (call sign, service, application id) of the FM table's selected rows;
// the current row when none is selected.
struct TableKey {
    QString callsign;
    QString service;
    long applicationId = 0;
};
std::vector<TableKey> SelectedTableKeys();

// The station-table pop-up: which items are shown and enabled. An item that
// the case leaves alone is absent from the map.
struct ItemState {
    std::optional<bool> visible;
    std::optional<bool> enabled;
};
struct PopupCase {
    int mode = 0;                // 0 FM, 1 AM, 2 TV
    bool columnSelected = false; // a header was clicked
    QString service;             // the row's Service (FM, TV)
    QString callsign;            // the row's Callsign
    long selAntSysID = 0;        // AM
    bool fmduLoaded = false;
    bool tv6Loaded = false;
};
std::map<QString, ItemState> PopupItemStates(const PopupCase& c);

// Shows the main window's station-table pop-up (set by the shell): applies
// the states and runs the chosen item inside the call.
using PopupShower = std::function<void(const std::map<QString, ItemState>& states)>;
void SetPopupShower(PopupShower shower);
const PopupShower& CurrentPopupShower();

// Hooks to what lies above (study windows) that the grid reads.
struct GridHooks {
    std::function<bool()> fmduLoaded;
    std::function<bool()> tv6Loaded;
    // The main window's sort target becomes the map window.
    std::function<void()> setSortTarget;
    // The AM station in focus (InitAMAnt, InitAMFac, InitAMApp).
    std::function<void(long antSysId, long facId, long appId)> loadAMStation;
};
GridHooks& Hooks();

void ResetForTests();

}  // namespace stationgrid

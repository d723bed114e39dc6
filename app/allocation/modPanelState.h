// The job control panel's state that lower folders read: the station choices
// (status, relation and kind flags), the analysis and underlay choices, the
// rows of the panel's ten choice lists, the range, the pending redraw, the
// station table's selection and the panel's answers to the map (hit tests).
// The proposed station and its neighbour channels are the station list's
// (modStationList::View(), Current().neighbours).
//
// The panel window (app/jobview) writes all of it; the station list builder,
// the map window and its repaints only read it. Nothing here has a widget, so
// a test can set a choice without a window and a lower folder can read one
// without linking the window.
//
// Lists are addressed by row, 0-based, in the layout the panel loads for the
// current program mode (PanelRows); a row carries no value but its position.
#pragma once

#include "platform/tools/GeoPlace.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace modPanelState {

// The panel's ten multiple-selection lists.
enum class PanelList : int {
    LbAffected1 = 0,   // licence status
    LbAffected2,       // channel relation (AM: also hours of operation)
    LbAnalysisA,
    LbAnalysisB,
    LbUnderlayA,
    LbUnderlayB,
    lbVectorA,
    lbVectorB,
    lbVectorC,
    lbVectorD,
    Count
};
inline constexpr int kListCount = static_cast<int>(PanelList::Count);

// The rows of a list in a program mode (0 FM, 1 AM, 2 TV), in order.
QStringList PanelRows(PanelList list, int mode);
// The list's control name ("LbAffected1", ...).
QString ListName(PanelList list);

// gAnalysisFlags bits (FM: 1 73.207 overlay, 2 73.215 overlay, 4 contours,
// 8 coverage lines, 16 best server, 32 interference, 64 TV channel 6).
inline constexpr std::int32_t kAnalysis207 = 1;
inline constexpr std::int32_t kAnalysis215 = 2;
inline constexpr std::int32_t kAnalysisContours = 4;
inline constexpr std::int32_t kAnalysisCoverage = 8;
inline constexpr std::int32_t kAnalysisBestServer = 16;
inline constexpr std::int32_t kAnalysisInterference = 32;
inline constexpr std::int32_t kAnalysisTV6 = 64;

// gUnderlaySel values (one underlay at a time).
inline constexpr std::int32_t kUnderlayNone = 0;
inline constexpr std::int32_t kUnderlayTerrain = 1;
inline constexpr std::int32_t kUnderlayPopulation = 2;
inline constexpr std::int32_t kUnderlayLandUse = 4;
inline constexpr std::int32_t kUnderlayUser = 8;
inline constexpr std::int32_t kUnderlayTopo = 16;
inline constexpr std::int32_t kUnderlayCoverage = 32;

// What the panel holds of the open job: its choices, rows, range and the
// station table's selection. One value per job, made anew whole as each job
// opens (ResetPanelJobState), so a value one service's load sets and
// another's does not is never the last job's.
struct PanelJobState {
    // --- station choices (mirrors of rows of LbAffected1 / LbAffected2) ---------
    bool gShowLI = true, gShowCP = true, gShowAP = true, gShowAD = true, gShowVA = true;
    bool gShowDE = false, gShowSTA = true;
    bool gShowCoChan = true, gShow1stAdj = true, gShow2ndAdj = true, gShow3rdAdj = true;
    bool gShowIFreq = true, gShowTV6 = true, gShowXlators = true, gShowLPFMs = true;

    // --- analysis and underlay choices -------------------------------------------
    std::int32_t gAnalysisFlags = 0;
    std::int32_t gUnderlaySel = kUnderlayNone;
    int gCoverageMode = 0;          // 0 none, 1 coverage, 2 best server, 3 interference
    int gFieldMeasRow = -1;         // row of "Field Measurements" in LbAnalysisA (FM 6, AM 1, TV none)

    // --- the rows and their selection, per list ------------------------------------
    std::array<QStringList, kListCount> rows;
    std::array<std::vector<bool>, kListCount> selected;

    // --- the range, the pending redraw, the proposed FM station ------------------------
    int MapRange = 30;              // km: clearance threshold (FM, TV) or radius
    bool GridTooPending = false;    // the pending redraw also rebuilds the list
    bool LoadingStation = false;    // the job's station is being put into the controls
    QString StationWhere;           // the filter clause of the last FM list build
    std::int32_t TotalRec = 0;      // rows of the current station table

    // --- the station table's selection -------------------------------------------
    std::int32_t gSelAppID = 0;
    std::int32_t gSelFacID = 0;
    std::int32_t gSelAntSysID = 0;
    std::int32_t gCurAppID = 0;
    QString gPopupSource;           // origin tag of the open pop-up
    QString gNewCallsign;           // the call sign a hide/unhide leaves for the table
    QString gPropJobName;           // propagation file of the coverage underlay ("" none)
};

// The panel's state: the open job's (above) and what stays from one job to
// the next.
struct PanelState : PanelJobState {
    // --- the panel is loaded (a job is open); requests are dropped otherwise
    bool loaded = false;

    // --- other panel globals --------------------------------------------------------
    QString gNCEScanFile;           // NCE scan database chosen from "NCE Scan"
    QString gTopoDiskFolder;        // folder of the current topographic disk
    bool ReduceRadii = false;       // separation radii taken 0.5 km smaller

    // Row state; false for a row the list does not have.
    bool rowSelected(PanelList list, int row) const;
    void setRowSelected(PanelList list, int row, bool on);
    int rowCount(PanelList list) const;
    // Empties the list and fills it with the given rows, none selected. The
    // choices that mirror a list's ticks go with them: refilling LbAnalysisA
    // clears gAnalysisFlags and gCoverageMode, refilling an underlay list
    // clears gUnderlaySel.
    void fillList(PanelList list, const QStringList& items);
    // The FM status flags from rows 0..6 of LbAffected1.
    void takeStatusFlags();
    // The relation flags from rows 0..3 of LbAffected2 and, in FM, rows 4, 5,
    // 7 and 8; returns row 6 ("All FM", the map's switch).
    bool takeRelationFlags(bool fm);
};

PanelState& Panel();

// The ticked rows' texts in row order, joined by ", " (by "; " where a row's
// text holds a comma itself, as the TV status rows "LIC, OPER" do); empty
// when none is ticked.
QString TickedRows(const QStringList& rows, const std::vector<bool>& ticked);
// The TV and AM panels' status and channel lists as the panel ticks them, in
// its own words, for the printed pages (the AM channel list adds the hours of
// operation ticked, after "; Hours: ").
struct TickedLists {
    QString status, relations;
};
TickedLists TickedListsOf(const PanelState& p, int mode);
void ResetPanelState();
// The open job's part made anew, as a job opens.
void ResetPanelJobState();

// What the panel window answers for lower folders. Every member is optional.
struct PanelHooks {
    // The hit tests the map's rest timer asks; each writes the map's tooltip.
    std::function<void(const GeoPlace& pointer)> mouseNearStation;
    std::function<void(const GeoPlace& pointer)> mouseNearRegTwr;
    // The station table of FM mode: (call sign, service, application id) of
    // every selected row (the FM contour engine's GetTableKeys).
    struct TableKey {
        QString callsign;
        QString service;
        std::int32_t applicationId = 0;
    };
    std::function<std::vector<TableKey>()> selectedTableKeys;
    // Rebuilds the station list and refills the table now (the map's first load).
    std::function<void()> newData;
    // Re-reads the vector rows from the "Map" settings (SetVectorFlags).
    std::function<void()> setVectorFlags;
    // Switches a row from code with the panel's list widget following (no
    // click handler runs); without a panel only the state changes.
    std::function<void(PanelList list, int row, bool on)> setRow;
};
PanelHooks& Hooks();

}  // namespace modPanelState

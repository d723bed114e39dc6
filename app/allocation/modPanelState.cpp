/*
 * Keeps one panel state and one set of hooks for the whole program, and supplies the row texts of
 * the choice lists for each program mode. fillList sets a list's rows and clears its ticks,
 * setRowSelected changes single ticks, and takeStatusFlags and takeRelationFlags copy ticks into
 * the gShow flags when called. Rows are known by position alone, so a row moved in PanelRows
 * changes what the fixed row numbers in those methods and in TickedListsOf mean. A new job
 * replaces just the job part of the state.
 */
#include "app/allocation/modPanelState.h"

namespace modPanelState {

namespace {
PanelState gPanel;
PanelHooks gHooks;

QStringList Rows(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* s : items)
        out << QString::fromUtf8(s);
    return out;
}
}  // namespace

QString ListName(PanelList list)
{
    // In the order of the PanelList enumerators, since the enumerator's value is the index; a new
    // list needs its name at the same place.
    static const char* const names[kListCount] = {"LbAffected1", "LbAffected2", "LbAnalysisA", "LbAnalysisB",
                                                  "LbUnderlayA", "LbUnderlayB", "lbVectorA",   "lbVectorB",
                                                  "lbVectorC",   "lbVectorD"};
    const int i = static_cast<int>(list);
    // PanelList::Count and values cast from outside the range give an empty string.
    return i >= 0 && i < kListCount ? QString::fromLatin1(names[i]) : QString();
}

QStringList PanelRows(PanelList list, int mode)
{
    // A mode other than 1 or 2 gets the FM rows.
    const bool am = mode == 1;
    const bool tv = mode == 2;
    switch (list) {
    case PanelList::LbAnalysisA:
        if (am)
            return Rows({"Signal Contours", "Field Measurements", "M3 Contours", "R2 Contours"});
        if (tv)
            return Rows({"74.709(a)(b)", "74.709(e)", "Signal Contours", "Coverage (Lines)", "Best Server",
                         "Interference", "DA09 1487 Areas", "Clearance"});
        // "Field Measurements" is row 6 here and row 1 in AM, the positions gFieldMeasRow has to
        // match.
        return Rows({"73.207 Min Sep", "73.215 Min Sep", "Signal Contours", "Coverage (Lines)", "Best Server",
                     "Interference", "Field Measurements", "TV Channel 6"});
    case PanelList::LbAnalysisB:
        return Rows({"Census Blocks", "Census Counts", "73.1030 (a)", "73.1030 (b)", "FCC Mon Stations",
                     "White/Gray", "Desired/Undesired"});
    case PanelList::lbVectorA:
        return Rows({"Lat/Lon", "Crosshair", "Scale", "Hydrology", "Lines/Arrows"});
    case PanelList::lbVectorB:
        if (am || tv)
            return Rows({"Markers", "Labels", "ShapeFiles", "User"});
        // The FM row comes last, so rows 0 to 3 mean the same in all modes.
        return Rows({"Markers", "Labels", "ShapeFiles", "User", "NCE Scan"});
    case PanelList::lbVectorC:
        return Rows({"State Borders", "State Names", "County Borders", "County Names", "City Borders",
                     "Large City Names", "Small City Names"});
    case PanelList::lbVectorD:
        if (tv)
            return Rows({"Roads 1", "Roads 2", "Railroads", "Airport Names", "Runways", "LM Zones"});
        return Rows({"Roads 1", "Roads 2", "Railroads", "Airport Names", "Runways"});
    case PanelList::LbUnderlayA:
        if (am)
            return Rows({"TOPO!", "User"});
        return Rows({"TOPO!", "User", "Coverage"});
    case PanelList::LbUnderlayB:
        return Rows({"Terrain", "Population", "LULC"});
    case PanelList::LbAffected1:
        if (am)
            return Rows({"Licensed", "Const. Permit", "Application", "Petition to Move", "Planned", "Test",
                         "Deleted", "International", "User Defined"});
        if (tv)
            return Rows({"LIC, OPER", "CP, CPMOD, GRANT", "APP", "STA, BDSTAB", "ADD, RSV, PROPN", "Allocation",
                         "DEL", "VACANT", "Unspecified", "ALL Records"});
        // takeStatusFlags reads these rows by number: row 3 "Addition" becomes gShowAD, while in
        // AM row 3 is "Petition to Move".
        return Rows({"Licensed", "Const. Permit", "Application", "Addition", "Vacant/Resvd.", "Deleted",
                     "Temp Auth."});
    case PanelList::LbAffected2:
        if (am)
            return Rows({"Co-Channel", "1st Adjacent", "2nd Adjacent", "3rd Adjacent", "Daytime", "Nighttime",
                         "Unlimited", "Critical", "PreSunrise", "Canadian Restricted", "Undefined"});
        if (tv)
            return Rows({"Co-Channel", "1st Adjacent", "2nd Adjacent", "3rd Adjacent", "4th Adjacent",
                         "7th Adjacent", "8th Adjacent", "14th Adjacent", "15th Adjacent"});
        // takeRelationFlags depends on this order: rows 4, 5, 7 and 8 feed flags of their own and
        // row 6 is its return value.
        return Rows({"Co-Channel", "1st Adjacent", "2nd Adjacent", "3rd Adjacent", "Intermed. Freq", "TV Ch 6",
                     "All FM", "Translators", "LPFMs"});
    case PanelList::Count:
        break;
    }
    return {};
}

bool PanelState::rowSelected(PanelList list, int row) const
{
    // The list is used as an index without a check, so it must be a real list and not Count; just
    // the row is checked.
    const auto& sel = selected[static_cast<std::size_t>(list)];
    return row >= 0 && row < static_cast<int>(sel.size()) && sel[static_cast<std::size_t>(row)];
}

// Changes the tick alone. The gShow flags and the analysis and underlay choices stay as they are
// until other code updates them. A row outside the list is ignored.
void PanelState::setRowSelected(PanelList list, int row, bool on)
{
    auto& sel = selected[static_cast<std::size_t>(list)];
    if (row >= 0 && row < static_cast<int>(sel.size()))
        sel[static_cast<std::size_t>(row)] = on;
}

int PanelState::rowCount(PanelList list) const
{
    return static_cast<int>(rows[static_cast<std::size_t>(list)].size());
}

void PanelState::fillList(PanelList list, const QStringList& items)
{
    rows[static_cast<std::size_t>(list)] = items;
    // One tick per row, so rows and selected keep the same length, which the range checks on a row
    // number rely on.
    selected[static_cast<std::size_t>(list)].assign(static_cast<std::size_t>(items.size()), false);
    // The analysis and underlay choices mirror these lists' ticks: a list
    // filled afresh (a job opened after another) shows no tick, so the map
    // must not go on drawing what the last job's ticks chose.
    if (list == PanelList::LbAnalysisA) {
        gAnalysisFlags = 0;
        gCoverageMode = 0;
    } else if (list == PanelList::LbUnderlayA || list == PanelList::LbUnderlayB) {
        // Both underlay lists share this one choice, so refilling either clears it.
        gUnderlaySel = kUnderlayNone;
    }
}

void PanelState::takeStatusFlags()
{
    // A row the list lacks reads as false, so calling this before LbAffected1 is filled turns off
    // the flags that start out true.
    const auto r = [this](int i) { return rowSelected(PanelList::LbAffected1, i); };
    gShowLI = r(0);
    gShowCP = r(1);
    gShowAP = r(2);
    gShowAD = r(3);
    gShowVA = r(4);
    gShowDE = r(5);
    gShowSTA = r(6);
}

bool PanelState::takeRelationFlags(bool fm)
{
    const auto r = [this](int i) { return rowSelected(PanelList::LbAffected2, i); };
    gShowCoChan = r(0);
    gShow1stAdj = r(1);
    gShow2ndAdj = r(2);
    gShow3rdAdj = r(3);
    // Outside FM these rows mean something else (row 4 is "Daytime" in AM, "4th Adjacent" in TV),
    // so the four flags keep their earlier values.
    if (fm) {
        gShowIFreq = r(4);
        gShowTV6 = r(5);
        gShowXlators = r(7);
        gShowLPFMs = r(8);
    }
    return r(6);
}

PanelState& Panel() { return gPanel; }

QString TickedRows(const QStringList& rows, const std::vector<bool>& ticked)
{
    QStringList out;
    // Decided by the ticked rows alone: "LIC, OPER" with "APP" gives "LIC, OPER; APP", but "APP"
    // with "VACANT" gives "APP, VACANT".
    bool comma = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // A tick vector shorter than the rows counts as unticked for the rest.
        if (static_cast<std::size_t>(i) < ticked.size() && ticked[static_cast<std::size_t>(i)]) {
            out << rows[i];
            comma = comma || rows[i].contains(QLatin1Char(','));
        }
    }
    return out.join(comma ? QStringLiteral("; ") : QStringLiteral(", "));
}

TickedLists TickedListsOf(const PanelState& p, int mode)
{
    // Ticks of rows first to last, both included, renumbered from 0 so that they line up with a
    // part of the rows cut out by mid().
    const auto ticks = [&p](PanelList list, int first, int last) {
        std::vector<bool> t;
        for (int i = first; i <= last; ++i)
            t.push_back(p.rowSelected(list, i));
        return t;
    };
    TickedLists out;
    // The texts come from the mode's layout and not from p.rows, so mode must be the one the lists
    // were filled for.
    const QStringList status = PanelRows(PanelList::LbAffected1, mode);
    out.status = TickedRows(status, ticks(PanelList::LbAffected1, 0, static_cast<int>(status.size()) - 1));
    const QStringList relations = PanelRows(PanelList::LbAffected2, mode);
    if (mode != 1) {
        out.relations = TickedRows(relations, ticks(PanelList::LbAffected2, 0, static_cast<int>(relations.size()) - 1));
        return out;
    }
    // The AM list holds the channel relations (rows 0 to 3) and then the
    // hours of operation.
    out.relations = TickedRows(relations.mid(0, 4), ticks(PanelList::LbAffected2, 0, 3));
    // Rows 4 to 10 of the AM list. With rows 0 and 4 ticked the result is "Co-Channel; Hours:
    // Daytime"; with row 4 alone it is "Hours: Daytime", without the separator.
    const QString hours =
        TickedRows(relations.mid(4), ticks(PanelList::LbAffected2, 4, static_cast<int>(relations.size()) - 1));
    if (!hours.isEmpty())
        out.relations += (out.relations.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("Hours: ") + hours;
    return out;
}
PanelHooks& Hooks() { return gHooks; }

void ResetPanelState()
{
    // Assigned in place, so references handed out by Panel() and Hooks() stay valid and see the
    // new values.
    gPanel = PanelState{};
    gHooks = PanelHooks{};
}

// The cast limits the assignment to the base part: loaded, the NCE scan file, the topographic
// folder and ReduceRadii survive. The lists end up without rows until fillList runs again.
void ResetPanelJobState() { static_cast<PanelJobState&>(gPanel) = PanelJobState{}; }


}  // namespace modPanelState

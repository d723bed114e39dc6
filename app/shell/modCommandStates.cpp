#include "app/shell/modCommandStates.h"

#include <algorithm>

namespace {

const QStringList& JobWindows()
{
    static const QStringList names{"FRMDISPGRIDONLY", "FRMDISPJOBCONTROL", "FRMDISPJOBMAP",
                                   "FRMCONTOUR",      "FRMEDITCONTOUR",    "FRMDISPZOOM"};
    return names;
}

// The form a window's name stands for, upper-cased. The station tables are
// instances of one form, named with their kind after it (FrmDispGridOnly0
// the FM table, ...): each is that form.
QString FormOf(const QString& name)
{
    QString form = name.toUpper();
    static const QString kTable = QStringLiteral("FRMDISPGRIDONLY");
    if (form.startsWith(kTable) && form.size() > kTable.size() &&
        std::all_of(form.cbegin() + kTable.size(), form.cend(), [](QChar c) { return c.isDigit(); }))
        form = kTable;
    return form;
}

}  // namespace

bool ActivationTakesStates(const QString& formName)
{
    const QString form = FormOf(formName);
    return JobWindows().contains(form) || form == QLatin1String("FRMDISPDATA") ||
           form == QLatin1String("FRMTVDISPDATA") || form == QLatin1String("FRMEDITDATABASE");
}

DerivedConditions DeriveConditions(const EnableFacts& f)
{
    DerivedConditions c;
    const QString active = FormOf(f.activeForm);
    if (active.isEmpty())
        return c;
    if (active == QLatin1String("FRMDISPDATA") || active == QLatin1String("FRMTVDISPDATA")) {
        c.searchResultsShown = f.activeVisibleNotMinimized;
        return c;
    }
    if (!JobWindows().contains(active))
        return c;
    c.jobViewShown = f.jobMapVisible && (!f.jobMapMinimized || !f.stationTableMinimized);
    c.closeupFocused = f.closeupLoadedVisible && f.caller == QLatin1String("frmDispZoom|Map");
    if (c.jobViewShown) {
        c.undoAvailable = f.rdqCurrent > 1;
        c.redoAvailable = f.rdqCount > f.rdqCurrent && f.rdqCount != 0;
    }
    return c;
}

bool CommandStateHolds(CommandState state, bool jobOpen, bool jobMapLoaded)
{
    switch (state) {
    case CommandState::Always:
        return true;
    case CommandState::JobMap:
        return jobMapLoaded;
    case CommandState::JobOpen:
        return jobOpen;
    case CommandState::NoJob:
        return !jobOpen;
    }
    return false;
}

bool CommandRuleHolds(const CommandRule& rule, const EnableFacts& f)
{
    const unsigned mode = f.mode == 1 ? kAMMode : f.mode == 2 ? kTVMode : kFMMode;
    if (!(rule.Modes() & mode))
        return false;
    const DerivedConditions c = DeriveConditions(f);
    switch (rule.view) {
    case CommandView::Any:
        return CommandStateHolds(rule.state, f.jobOpen, f.jobMapLoaded);
    case CommandView::JobView:
        return c.jobViewShown;
    case CommandView::MapView:
        return c.jobViewShown && !c.closeupFocused;
    case CommandView::ViewOrSearch:
        return c.jobViewShown || c.searchResultsShown;
    case CommandView::UndoQueue:
        return c.undoAvailable;
    case CommandView::RedoQueue:
        return c.redoAvailable;
    case CommandView::JobOpen:
        return f.jobOpen;
    case CommandView::ViewOrLocalDb:
        return c.jobViewShown || f.localDbOpen;
    case CommandView::FullServiceView:
        return c.jobViewShown && !f.jobClass.startsWith(QLatin1Char('L'));
    }
    return false;
}

CommandStates ComputeCommandStates(const EnableFacts& f)
{
    const DerivedConditions c = DeriveConditions(f);
    const bool jv = c.jobViewShown;
    const bool map = jv && !c.closeupFocused;
    const bool fm = f.mode == 0;
    const bool am = f.mode == 1;
    CommandStates s;
    // A command of the table takes its rule's state, whichever item or
    // button shows it.
    auto on = [&f](const char* key) {
        const auto rule = BuiltinCommandRule(QString::fromLatin1(key));
        return rule && CommandRuleHolds(*rule, f);
    };

    auto button = [&](const char* key, bool enabled) { s.buttons.emplace_back(QString::fromLatin1(key), enabled); };
    for (const char* key : {"DrawMode", "EditMode", "LabelMode", "MeasureMode", "CloseupMode", "SortAsc", "SortDesc",
                            "GPS", "RedoMove", "UndoMove"})
        button(key, on(key));
    // A toggle's button by either key of its pair (both have one rule).
    if (!am)
        button("Fill", on("FillCircles"));
    button("Colors", on("ChannelColor"));
    button("Calls", on("Calls"));
    if (fm)
        button("AM", on("AM"));
    button("MapGrid", on("Map"));
    button("Borders", on("Borders"));
    if (fm)
        button("AutoScan", on("AutoScan"));
    button("Contours", on("Contours"));
    button("CloseJob", on("CloseJob"));
    // The toolbar's save acts as File > Save does: only with the job view shown.
    button("SaveJob", on("SaveJob"));

    auto E = [&](const char* item, bool v) { s.items.push_back({QString::fromLatin1(item), MenuItemState::Enabled, v}); };
    auto V = [&](const char* item, bool v, bool ignore = false) {
        s.items.push_back({QString::fromLatin1(item), MenuItemState::Visible, v, ignore});
    };
    E("mnuToolsFieldSetVal", true);
    E("mnuToolsFieldImport", true);
    E("mnuToolsFieldSelect", jv);
    E("mnuToolsPolygonManager", f.jobOpen);
    E("mnuToolsExportLayers", jv);
    E("mnuMapOptions", on("MapOptions"));
    E("mnuDisplayRedoMove", on("RedoMove"));
    E("mnuDisplayUndoMove", on("UndoMove"));
    V("mnuToolsOptionsGPS", true);
    // The GPS window logs to a job only when one is open; it works without.
    E("mnuToolsOptionsGPS", true);
    E("mnuEditJobSettings", on("JobSettings"));
    E("mnuEditMarkers", on("EditMarkers"));
    E("mnuEditLabels", jv);
    E("mnuEditContours", on("Contours"));
    E("mnuFileSaveJob", on("SaveJob"));
    E("mnuFileSaveAs", jv);
    E("mnuFileRefresh", jv);
    V("mnuProp", false);
    E("mnuFileCloseJob", jv);
    E("mnuCalls", map);
    E("mnuBorders", map);
    E("mnuAM", map && fm);
    E("mnuShow", map && !am);
    E("mnuFM", map && fm);
    E("mnuCircles", map);
    E("mnuColors", map);
    E("mnuCalls", map);
    // Display > Close-Up and Manage > Contours also want the close-up map out
    // of focus, where their toolbar buttons (and Display > Contours) want the
    // job view only: the two items keep that narrower condition of their own.
    E("mnuDispCloseUp", map);
    E("mnuCenterHere", on("RecenterMap"));
    E("mnuMapCenterInfo", map);
    E("mnuToolsContourManager", map);
    E("mnuToolsExportView", map);
    E("mnuToolsExportSearch", c.searchResultsShown);
    E("mnuInvertMap", map);
    E("mnuMouseInfo", map);
    V("mnuPUViewMapToClpBd", c.searchResultsShown, true);
    V("mnuPUViewZoomMapToClpBd", c.closeupFocused, true);
    E("mnuPUGridAddToContourList", f.caller == QLatin1String("frmDispJobMap:AMinFMContour|Grid") || jv);
    E("mnuPUGridAddToPropQueue", jv && !am);
    E("mnuPUGridAddToTV6", f.tv6AnalyserLoaded && fm);
    E("mnuPUGridAddToFMDU", !am);
    E("mnuToolsImportMarkerstoLatLon", c.searchResultsShown || jv);
    E("mnuToolsExportGridtoLatLon", c.searchResultsShown || jv);
    E("mnuToolsExportMarkerstoLatLon", c.searchResultsShown || jv);
    E("mnuToolsImportCoverage_cov", jv && !am);
    E("mnuToolsCoverageManager", on("Coverage"));
    E("mnuManageESRI", jv);
    V("mnuPUMarker", false, true);
    V("mnuPULabel", false, true);
    E("mnuPUMapBuildatCenter", jv);
    // The AutoScan items: a low-power FM class has no contour AutoScan.
    // Shown in FM mode only with the job view, and in the other modes
    // greyed; enabled as their rules say.
    if (jv && fm) {
        V("mnuAutoScanContour", on("AutoScanContour"));
        V("mnuAutoScan", true);
    } else if (!fm) {
        V("mnuAutoScan", true);
        V("mnuAutoScanContour", true);
    } else {
        V("mnuAutoScan", false);
        V("mnuAutoScanContour", false);
    }
    E("mnuAutoScanContour", on("AutoScanContour"));
    E("mnuAutoScan", on("AutoScan"));
    // The What-If dialog enters FM stations only and the master database
    // editor edits the FM master database: in TV mode neither serves the job.
    // (AM mode sends the What-If key to the AM station editor.)
    const bool tv = f.mode == 2;
    E("mnuDisplayWhatIf", on("WhatIf"));
    E("mnuPUGridWhatIf", !tv);
    E("mnuEditMasterdb", !tv);
    // The contour options dialog has its TV layout in TV mode.
    E("mnuToolsOptionsContours", true);
    E("mnuToolsExportProfile", f.profileOpen);
    E("mnuToolsExportITM", f.profileOpen && !am);
    E("mnuToolsExportGrid", jv);
    E("mnuToolsExportView", jv);
    E("mnuCityLic", on("CityOfLicense"));
    E("mnuMap", on("Map"));
    E("mnuToolsExportContours_xfr", jv);
    E("mnuToolsImportContours_xfr", jv);
    V("mnuShow", false);

    if (am) {
        for (const char* item : {"mnuEditMasterdb", "mnuCircles", "mnuAM", "mnuFM", "mnuBar9", "mnuManagePropagation",
                                 "mnuProp", "mnuToolsBar3", "mnuPUGridAddToTV6", "mnuPUGridAddToFMDU",
                                 "mnuPUGridAddToPropQueue", "mnuToolsMaxERP", "mnuToolsContourCalc", "mnuToolsTRough",
                                 "mnuAutoScan", "mnuAutoScanContour"})
            V(item, false);
    } else {
        V("mnuPUGridAddNew", false);
        V("mnuPUGridDeleteEdited", false);
    }
    return s;
}

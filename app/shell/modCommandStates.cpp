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

CommandStates ComputeCommandStates(const EnableFacts& f)
{
    const DerivedConditions c = DeriveConditions(f);
    const bool jv = c.jobViewShown;
    const bool map = jv && !c.closeupFocused;
    const bool fm = f.mode == 0;
    const bool am = f.mode == 1;
    CommandStates s;

    auto button = [&](const char* key, bool enabled) { s.buttons.emplace_back(QString::fromLatin1(key), enabled); };
    button("DrawMode", jv);
    button("EditMode", jv);
    button("LabelMode", jv);
    button("MeasureMode", jv);
    button("CloseupMode", jv);
    button("SortAsc", c.searchResultsShown || jv);
    button("SortDesc", c.searchResultsShown || jv);
    button("GPS", jv);
    button("RedoMove", c.redoAvailable);
    button("UndoMove", c.undoAvailable);
    if (!am)
        button("Fill", jv);
    button("Colors", jv);
    button("Calls", jv);
    if (fm)
        button("AM", jv);
    button("MapGrid", jv);
    button("Borders", jv);
    if (fm)
        button("AutoScan", jv);
    button("Contours", jv);
    button("CloseJob", jv);
    // The toolbar's save acts as File > Save does: only with the job view shown.
    button("SaveJob", jv);

    auto E = [&](const char* item, bool v) { s.items.push_back({QString::fromLatin1(item), MenuItemState::Enabled, v}); };
    auto V = [&](const char* item, bool v, bool ignore = false) {
        s.items.push_back({QString::fromLatin1(item), MenuItemState::Visible, v, ignore});
    };
    E("mnuToolsFieldSetVal", true);
    E("mnuToolsFieldImport", true);
    E("mnuToolsFieldSelect", jv);
    E("mnuToolsPolygonManager", f.jobOpen);
    E("mnuToolsExportLayers", jv);
    E("mnuMapOptions", f.jobOpen);
    E("mnuDisplayRedoMove", c.redoAvailable);
    E("mnuDisplayUndoMove", c.undoAvailable);
    V("mnuToolsOptionsGPS", true);
    // The GPS window logs to a job only when one is open; it works without.
    E("mnuToolsOptionsGPS", true);
    E("mnuEditJobSettings", jv);
    E("mnuEditMarkers", jv || f.localDbOpen);
    E("mnuEditLabels", jv);
    E("mnuEditContours", jv);
    E("mnuFileSaveJob", jv);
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
    E("mnuDispCloseUp", map);
    E("mnuCenterHere", map);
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
    E("mnuToolsCoverageManager", jv && !am);
    E("mnuManageESRI", jv);
    V("mnuPUMarker", false, true);
    V("mnuPULabel", false, true);
    E("mnuPUMapBuildatCenter", jv);
    // The AutoScan items: a low-power FM class has no contour AutoScan.
    if (jv && fm) {
        const bool contour = !f.jobClass.startsWith(QLatin1Char('L'));
        V("mnuAutoScanContour", contour);
        E("mnuAutoScanContour", contour);
        V("mnuAutoScan", true);
        E("mnuAutoScan", true);
    } else if (!fm) {
        V("mnuAutoScan", true);
        E("mnuAutoScan", false);
        V("mnuAutoScanContour", true);
        E("mnuAutoScanContour", false);
    } else {
        V("mnuAutoScan", false);
        V("mnuAutoScanContour", false);
    }
    // The What-If dialog enters FM stations only and the master database
    // editor edits the FM master database: in TV mode neither serves the job.
    // (AM mode sends the What-If key to the AM station editor.)
    const bool tv = f.mode == 2;
    E("mnuDisplayWhatIf", jv && !tv);
    E("mnuPUGridWhatIf", !tv);
    E("mnuEditMasterdb", !tv);
    // The contour options dialog has its TV layout in TV mode.
    E("mnuToolsOptionsContours", true);
    E("mnuToolsExportProfile", f.profileOpen);
    E("mnuToolsExportITM", f.profileOpen && !am);
    E("mnuToolsExportGrid", jv);
    E("mnuToolsExportView", jv);
    E("mnuCityLic", jv);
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

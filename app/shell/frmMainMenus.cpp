// frmMain's menu bar (File, Edit, Display, Propagation, Manage, Tools,
// Options, Window, Help and the two hidden pop-up menus), the handlers of the
// items that do more than pass a key to the dispatcher, and the drawing
// pop-up's line commands.
#include "app/shell/frmMain.h"
#include "app/map/modMapState.h"

#include "app/core/windows/modDesktop.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/ProcessingProgress.h"
#include "app/draw/modArrows.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modAMStationFile.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/allocation/modPanelState.h"
#include "app/jobview/modExternalList.h"
#include "app/jobview/modGridActions.h"
#include "app/shell/ShellToolWindows.h"
#include "app/shell/ShellUi.h"
#include "app/shell/frmAbout.h"
#include "app/shell/frmTechSupport.h"
#include "app/shell/frmTip.h"
#include "app/shell/modCommandStates.h"
#include "app/shell/modIniSection.h"
#include "app/shell/modMainFrame.h"
#include "app/shell/modShellHooks.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
// Ends a line inside the texts of message boxes below, such as the three-line question of
// mnuWindowBringTo00_Click.
const QString kCrLf = QStringLiteral("\r\n");
}  // namespace

// --- Menus -----------------------------------------------------------------------

QAction* frmMain::AddItem(QMenu* m, const QString& name, const QString& caption, const QString& shortcut,
                          std::function<void()> handler)
{
    // A separator is a QAction too, so it gets a name and a place in items_ like any item and can
    // be hidden by name. The caption must be exactly "-" for this: " -" with a leading space makes
    // an ordinary item.
    QAction* a = caption == QLatin1String("-") ? m->addSeparator() : m->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(QKeySequence(shortcut));
    // An item built with {} gets no connection here, so triggering it runs nothing through
    // AddItem. Separators and the placeholder entries are made this way.
    if (handler) {
        // The handler and the name are captured by value because the action outlives this call.
        // The window is the connection's context, so Qt drops the connection when the window is
        // destroyed.
        connect(a, &QAction::triggered, this, [this, handler, name] {
            // A box the item asks is this window's, whichever window is active.
            const ScopedPromptSpeaker speaker(this);
            // An exception must not leave a slot and travel through Qt's event loop, which does
            // not support it. It stops here and is reported under the item's name, so a handler
            // needs its own try block only when it wants to report or carry on differently.
            try {
                handler();
            } catch (...) {
                Trap(name.toLatin1().constData(), 1);
            }
        });
    }
    // The name is the key for menuItem, so it has to be unique across all menus, pop-ups included.
    // A second item with the same name would take over the entry, and the first could no longer be
    // found by name.
    items_[name] = a;
    return a;
}

// A null parent puts the menu on the menu bar; otherwise it becomes a submenu of the parent. Menus
// are appended, so the order of the calls is the order on screen.
QMenu* frmMain::AddMenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    menus_[name] = m;
    // A menu is entered twice: menus_ gives the QMenu, to add to or pop up, and items_ gives its
    // action, through which the menu's title is hidden or disabled like an item.
    items_[name] = m->menuAction();
    return m;
}

// Looks up without inserting, so an unknown name gives null and leaves the map as it was. Callers
// that use the result unchecked rely on the item having been built before they run.
QAction* frmMain::menuItem(const QString& controlName) const
{
    const auto it = items_.find(controlName);
    return it == items_.end() ? nullptr : it->second;
}

QMenu* frmMain::menu(const QString& controlName) const
{
    const auto it = menus_.find(controlName);
    return it == menus_.end() ? nullptr : it->second;
}

// The first nine calls fill the menu bar from left to right. The last two build pop-ups that
// belong to the window but not to the bar. BuildWindowMenu reads the work area while it builds, so
// mdi_ must exist before this runs.
void frmMain::BuildMenus()
{
    BuildFileMenu();
    BuildEditMenu();
    BuildDisplayMenu();
    BuildPropagationMenu();
    BuildManageMenu();
    BuildToolsMenu();
    BuildOptionsMenu();
    BuildWindowMenu();
    BuildHelpMenu();
    BuildStationTablePopup();
    BuildDrawingPopup();
}

// An item's handler that passes its key to the dispatcher.
std::function<void()> frmMain::KeyItem(const char* k)
{
    // The pointer is captured, not the text, and it is read again at each click. The key must
    // therefore be a string literal or something else that lives as long as the menu. The same
    // holds for FormItem and RegisteredItem.
    return [this, k] { RunItem(QString::fromLatin1(k)); };
}

// An item that runs a command of the table: it carries its key, by which its
// enabled state is the command's rule.
QAction* frmMain::AddKeyItem(QMenu* m, const QString& name, const QString& caption, const QString& shortcut,
                             const char* key)
{
    QAction* a = AddItem(m, name, caption, shortcut, KeyItem(key));
    a->setProperty(kCommandKeyProperty, QString::fromLatin1(key));
    return a;
}

// An item's handler that opens a window by its form name.
std::function<void()> frmMain::FormItem(const char* f, const char* what, bool ignore)
{
    // The window opened is modeless in every case. An item whose window must be modal needs a
    // handler of its own, as mnuToolsOptionsContours_Click has.
    return [this, f, what, ignore] { OpenForm(QString::fromLatin1(f), QString::fromLatin1(what), FormShow::Modeless, ignore); };
}

// A key that a later subsystem registers: until it does, the item says so.
std::function<void()> frmMain::RegisteredItem(const char* k, const char* what)
{
    // Registration is looked up at each click and not while the menu is built, so a subsystem may
    // register its command after BuildMenus has run and the item works from then on.
    return [this, k, what] {
        if (CommandRegistered(QString::fromLatin1(k)))
            RunItem(QString::fromLatin1(k));
        else
            NotAvailable(QString::fromLatin1(what));
    };
}

QAction* frmMain::AddRegisteredItem(QMenu* m, const QString& name, const QString& caption, const QString& shortcut,
                                    const char* key, const char* what)
{
    // The key given to the handler and the one stored in the property below must be the same. If
    // they differed, the item would be enabled by one command's rule and run another.
    QAction* a = AddItem(m, name, caption, shortcut, RegisteredItem(key, what));
    a->setProperty(kCommandKeyProperty, QString::fromLatin1(key));
    return a;
}

// File: jobs, printing and the recent jobs.
void frmMain::BuildFileMenu()
{
    QMenu* f = AddMenu(nullptr, "mnuFile", "&File");
    AddKeyItem(f, "mnuFileNewJob", "&New Job...", "Ctrl+N", "NewJob");
    AddKeyItem(f, "mnuFileOpenJob", "&Open Job...", "Ctrl+O", "OpenJob");
    AddItem(f, "mnuBar0", "-", "", {});
    // This item calls CloseJob directly instead of going through RunItem, so the key is attached
    // by hand. Without it the item would not follow the CloseJob rule as the key items follow
    // theirs.
    AddItem(f, "mnuFileCloseJob", "&Close Job", "", [this] { CloseJob(false); })
        ->setProperty(kCommandKeyProperty, QStringLiteral("CloseJob"));
    AddItem(f, "mnuFileBar1", "-", "", {});
    AddKeyItem(f, "mnuFileSaveJob", "&Save", "Ctrl+S", "SaveJob");
    AddItem(f, "mnuFileSaveAs", "Save &As...", "", [this] { SaveAsJob(); });
    AddItem(f, "mnuFileRefresh", "Refresh...", "", [this] { RefreshJob(); })->setEnabled(false);
    AddItem(f, "mnuFileBar2", "-", "", {});
    AddKeyItem(f, "mnuFilePrintSetup", "Print Setup...", "", "PrintSetup");
    AddRegisteredItem(f, "mnuFilePrintPreview", "Print Preview...", "", "PrintPreview", "Print Preview");
    AddKeyItem(f, "mnuFilePrint", "Print...", "Ctrl+P", "Print");
    AddItem(f, "mnuFileBar3", "-", "", {});
    // The names, captions and click numbers run from 1 to 5, the array from 0 to 4. For i = 0 the
    // item is "mnuFileMRU(1)", its caption starts as "&1", its click passes 1, and it is stored in
    // element 0. Each starts hidden, as it has no file yet.
    for (int i = 0; i < 5; ++i) {
        QAction* a = AddItem(f, QStringLiteral("mnuFileMRU(%1)").arg(i + 1), QStringLiteral("&%1").arg(i + 1), "",
                             [this, i] { mnuFileMRU_Click(i + 1); });
        a->setVisible(false);
        mnuFileMRU[static_cast<std::size_t>(i)] = a;
    }
    AddItem(f, "mnuFileBar4", "-", "", {});
    AddItem(f, "mnuFileExit", "E&xit", "", [this] { mnuFileExit_Click(); })
        ->setProperty(kCommandKeyProperty, QStringLiteral("Bye"));
}

// Edit: the master database, the job's information, markers and labels.
void frmMain::BuildEditMenu()
{
    QMenu* e = AddMenu(nullptr, "mnuEdit", "&Edit");
    // Placeholders kept under their names so that menuItem finds them. They are both hidden and
    // disabled. The comparisons with QLatin1String compare the text; comparing the bare pointers
    // would not.
    for (const char* hidden : {"mnuCopy", "mnuPaste", "mnuEditbar2"}) {
        QAction* a = AddItem(e, hidden, hidden == QLatin1String("mnuCopy") ? "&Copy"
                                        : hidden == QLatin1String("mnuPaste") ? "&Paste" : " -", "", {});
        a->setVisible(false);
        a->setEnabled(false);
    }
    AddItem(e, "mnuEditMasterdb", "Master Database...", "", [this] { mnuEditMasterdb_Click(); });
    AddKeyItem(e, "mnuEditJobSettings", "Job Information...", "", "JobSettings");
    AddKeyItem(e, "mnuEditMarkers", "&Markers...", "", "EditMarkers");
    AddItem(e, "mnuEditLabels", "&Labels...", "", [this] { LabelOrMarker_Click("frmLabel", "EditLabel", false); });
    AddItem(e, "mnuEditBar3", "-", "", {});
    // From the menu bar What If opens on the job's own station; the map's
    // pop-up, which borrows this item, keeps its clicked point.
    AddItem(e, "mnuDisplayWhatIf", "What If...", "", [this] {
        // This is a reference to the global itself, so the assignment below is seen by whatever
        // the command opens. The two map callers are kept and anything else is replaced: a
        // leftover "EditLabel", for example, becomes "frmMain.mnuDisplay". It has to be set before
        // RunItem, which is passed only the key.
        auto& c = Globals().gCallingForm;
        if (c != QLatin1String("frmDispJobMap|Map") && c != QLatin1String("frmDispZoom|Map"))
            c = QStringLiteral("frmMain.mnuDisplay");
        RunItem(QStringLiteral("WhatIf"));
    })->setProperty(kCommandKeyProperty, QStringLiteral("WhatIf"));
}

// Display: the map's view, its layers, markers and moves.
void frmMain::BuildDisplayMenu()
{
    QMenu* v = AddMenu(nullptr, "mnuView", "&Display");
    // The caller and the tick of Invert Map Colors are brought up to date just before the menu
    // shows, since both can change while it is closed.
    connect(v, &QMenu::aboutToShow, this, &frmMain::mnuView_Click);
    AddItem(v, "mnuPUViewAddNew", "Add New Station...", "", [this] { mnuPUGridAddNew_Click(); })->setVisible(false);
    AddKeyItem(v, "mnuDispCloseUp", "Close-Up...", "", "CloseupMode");
    AddKeyItem(v, "mnuEditContours", "Contours...", "", "Contours")->setVisible(false);
    AddItem(v, "mnuPUViewMapToClpBd", "Copy Map to Clipboard", "", [] { shelltools::CopyJobMapToClipboard(); })
        ->setVisible(false);
    AddItem(v, "mnuPUViewZoomMapToClpBd", "Copy Map to Clipboard", "", [] { shelltools::CopyCloseUpToClipboard(); })
        ->setVisible(false);
    QMenu* show = AddMenu(v, "mnuShow", "&View");
    AddKeyItem(show, "mnuMap", "Map Only", "Ctrl+M", "Map");
    AddItem(show, "mnuGrid", "Station Table Only", "Ctrl+G", {});
    AddItem(show, "mnuBoth", "Both", "Ctrl+B", {});
    AddItem(v, "mnuCircles", "Fill &Circles", "", [this] { ToggleMenu_Click("mnuCircles"); });
    AddItem(v, "mnuColors", "C&olor by Channel", "", [this] { ToggleMenu_Click("mnuColors"); });
    // The handler finds its own action by name because the variable invert has no value yet while
    // the lambda is being made.
    QAction* invert = AddItem(v, "mnuInvertMap", "Invert Map Colors", "Ctrl+I", [this] {
        if (JobMap().invertMap)
            JobMap().invertMap();
        // A checkable action flips its own tick before triggered is sent. The tick is therefore
        // set again from the map state, so that it shows what the map wants even when there is no
        // invertMap hook and the click changed nothing.
        if (QAction* a = menuItem(QStringLiteral("mnuInvertMap")))
            a->setChecked(MapState().gMapInvertWanted);
    });
    invert->setCheckable(true);
    AddItem(v, "mnuBar9", "-", "", {});
    AddItem(v, "mnuFM", "Show All &FM Stations...", "", FormItem("frmShowAllSelect", "The Show All FM Stations filter"));
    AddItem(v, "mnuAM", "Show All &AM Stations", "", [this] { ToggleMenu_Click("mnuAM"); });
    AddItem(v, "mnuBar5", "-", "", {});
    AddItem(v, "mnuBorders", "Show Map &Details", "", [this] { ToggleMenu_Click("mnuBorders"); });
    AddItem(v, "mnuCalls", "Hide Call&signs", "", [this] { ToggleMenu_Click("mnuCalls"); });
    AddItem(v, "mnuBar55", "-", "", {});
    AddItem(v, "mnuPULabel", "Add Map Label...", "", [this] { LabelOrMarker_Click("frmLabel", "AddLabel", false); })
        ->setVisible(false);
    QMenu* marker = AddMenu(v, "mnuPUMarker", "Add Marker...");
    AddItem(marker, "mnuPUMarkerAtJob", "At Job-Center...", "",
            [this] { LabelOrMarker_Click("frmMarkerAdd", "MarkerAtJobCenter", false); });
    AddItem(marker, "mnuPUMarkerAtCenter", "At Map-Center...", "",
            [this] { LabelOrMarker_Click("frmMarkerAdd", "MarkerAtMapCenter", false); });
    // Unlike the two items above, this one keeps the calling form as it stands, so the empty
    // caller text is not used. The marker window then sees the map window that was clicked, not a
    // text set here.
    AddItem(marker, "mnuPUMarkerAtMouse", "At Mouse-Click...", "",
            [this] { LabelOrMarker_Click("frmMarkerAdd", QString(), true); });
    QAction* build = AddItem(v, "mnuPUMapBuildatCenter", "Build Job at Map Center...", "",
                             [this] { mnuPUMapBuildatCenter_Click(); });
    build->setVisible(false);
    build->setEnabled(false);
    AddItem(v, "mnuMapCenterInfo", "Map Center Information...", "", FormItem("frmInfoMapCenter", "Map Center Information"));
    AddItem(v, "mnuMouseInfo", "One-Click Site Information...", "", FormItem("frmOneClickSiteInfo", "One-Click Site Information"));
    AddItem(v, "mnuBar56", "-", "", {});
    AddKeyItem(v, "mnuDisplayUndoMove", "&Undo Move", "Ctrl+Z", "UndoMove");
    AddKeyItem(v, "mnuDisplayRedoMove", "&Redo Move", "Ctrl+Y", "RedoMove");
    AddKeyItem(v, "mnuCenterHere", "&Recenter Map...", "", "RecenterMap")->setEnabled(false);
}

// Propagation (shown only while the path-loss server is available).
void frmMain::BuildPropagationMenu()
{
    QMenu* p = AddMenu(nullptr, "mnuManagePropagation", "&Propagation");
    AddRegisteredItem(p, "mnuPropRun_Stop", "&Start Processing", "", "PropRunStop", "The path-loss server");
    AddRegisteredItem(p, "mnuPropQueue", "&Path Loss Queue...", "", "PropQueue", "The path loss queue");
    AddRegisteredItem(p, "mnuPropCover", "Propagation Manager...", "", "PropCover", "The propagation manager");
    AddKeyItem(p, "mnuToolsCoverageManager", "&Coverage Manager...", "", "Coverage");
    // Hiding the menu's action takes its title off the bar. The menu and its items still exist and
    // can be found by name, so showing it again is one call on menuItem("mnuManagePropagation").
    p->menuAction()->setVisible(false);
}

// Manage: contours, polygons, field measurements, boundaries, maps and shape files.
void frmMain::BuildManageMenu()
{
    QMenu* m = AddMenu(nullptr, "mnuManage", "&Manage");
    AddKeyItem(m, "mnuToolsContourManager", "&Contours...", "", "Contours");
    AddItem(m, "mnuToolsPolygonManager", "&Polygons...", "", FormItem("frmPolyMgr", "The polygon manager", false));
    QMenu* field = AddMenu(m, "mnuToolsField", "&Field Measurements");
    AddRegisteredItem(field, "mnuToolsFieldSelect", "Select &Tests...", "", "FieldSelect", "Field measurements");
    AddRegisteredItem(field, "mnuToolsFieldSetVal", "Set &Values...", "", "FieldValues", "Field measurements");
    AddRegisteredItem(field, "mnuToolsFieldImport", "&Import Data...", "", "FieldImport", "Field measurement import");
    AddKeyItem(m, "mnuCityLic", "City &Boundaries...", "", "CityOfLicense");
    AddItem(m, "mnuToolsTopo", "&Topographic Maps...", "", FormItem("frmTopoMap", "The topographic map manager"));
    AddRegisteredItem(m, "mnuManageESRI", "&ESRI Shape Files...", "", "ManageESRI", "The shape-file manager");
}

// Tools: search, calculators, scans, databases, export and import.
void frmMain::BuildToolsMenu()
{
    QMenu* t = AddMenu(nullptr, "mnuTools", "&Tools");
    QMenu* prop = AddMenu(t, "mnuProp", "&Propagation");
    prop->menuAction()->setVisible(false);
    prop->menuAction()->setEnabled(false);
    AddItem(t, "mnuToolsBar3", "-", "", {})->setVisible(false);
    AddKeyItem(t, "mnuFindSimple", "&Basic Database Search...", "Ctrl+F7", "SrchBasic");
    AddItem(t, "mnutoolsbar4", "-", "", {});
    QMenu* calc = AddMenu(t, "mnuToolsCalculators", "C&alculators");
    AddKeyItem(calc, "mnuToolsCalculator", "&Lat/Lon Profiler...", "Ctrl+F9", "Prof");
    AddItem(calc, "mnuToolsMaxERP", "&Maximum ERP...", "", [this] {
        OpenForm("frmCalcERP", "The maximum ERP calculator");
        this->show();
    });
    AddItem(calc, "mnuToolsContourCalc", "&Contours...", "", [this] { mnuToolsContourCalc_Click(); });
    AddItem(calc, "mnuToolsTRough", "&Terrain Roughness...", "", [this] { mnuToolsTRough_Click(); });
    AddKeyItem(calc, "mnuToolsUnitConvert", "&Unit Conversion...", "", "UCon");
    AddRegisteredItem(t, "mnuToolsRegisterBMP", "&Register Bitmap...", "", "RegisterBMP", "Bitmap registration");
    AddKeyItem(t, "mnuAutoScan", "AutoScan for &Openings...", "", "AutoScan")->setEnabled(false);
    AddKeyItem(t, "mnuAutoScanContour", "Co&ntour AutoScan...", "", "AutoScanContour");
    AddRegisteredItem(t, "mnuToolsChkAntPat", "Chec&k Antenna Pattern", "", "ChkAntPat", "The antenna pattern check");
    AddKeyItem(t, "mnuSearchDB", "&Select Database...", "", "SearchDB");
    AddItem(t, "mnuToolsDownloadDB", "Do&wnload New Database", "", [this] { mnuToolsDownloadDB_Click(); });
    QAction* mk = AddItem(t, "mnuToolsMkDB", "Build New Master &Database...", "", {});
    mk->setVisible(false);
    mk->setEnabled(false);
    AddItem(t, "mnuToolsBar2", "-", "", {});
    QMenu* ex = AddMenu(t, "mnuToolsExport", "&Export");
    // The order here is the order on the menu, and a caption of "-" marks a separator. Apart from
    // the search export, an entry's name is also its command key, so renaming an item here changes
    // the key it runs.
    const std::pair<const char*, const char*> exports[] = {
        {"mnuToolsExportSearch", "&Search Results to CSV..."}, {"mnuToolsExportGrid", "S&tation Table to CSV..."},
        {"mnuToolsExportGridtoLatLon", "Station Table to &LatLon..."}, {"mnuToolsExportBar1", "-"},
        {"mnuToolsExportMarkerstoLatLon", "&Markers to LatLon..."}, {"mnuToolsExportProfile", "&Profile to CSV..."},
        {"mnuToolsExportITM", "&ITM Array to CSV..."}, {"mnuToolsExportLineWtColor", "Line &Weight and Color..."},
        {"mnuToolsExportMapLabels", "Map La&bels..."}, {"mnuToolsExportMapLinesArrows", "Map Lines/&Arrows..."},
        {"mnuToolsExportBar2", "-"}, {"mnuToolsExportView", "&Job View to BMP..."},
        {"mnuToolsExportLayers", "La&yers..."}, {"mnuToolsExportBar3", "-"},
        {"mnuToolsExportConductivityToTXT", "&Conductivity to TXT..."}, {"mnuToolsExportContours_xfr", "Contours to &XFR..."},
        {"mnuToolsExportCoverage_COV", "C&overage to COV..."}, {"mnuToolsExportCoverage_CSV", "Co&verage to CSV..."},
        {"mnuToolsExportCoverageContour", "Coverage to Co&ntour..."}};
    for (const auto& [name, caption] : exports) {
        // Three cases are told apart: a separator gets no handler, the search item runs the key
        // "ExportSearch", and the rest run their own name. "mnuToolsExportProfile", for instance,
        // is both the item's name and the command it looks for. The texts are compared as QString
        // because two const char* would be compared by address.
        QAction* a = AddItem(ex, name, caption, "",
                             QString::fromLatin1(caption) == "-"                ? std::function<void()>()
                             : QString::fromLatin1(name) == "mnuToolsExportSearch"
                                 ? std::function<void()>(RegisteredItem("ExportSearch", "This export"))
                                 : std::function<void()>(RegisteredItem(name, "This export")));
        // Repeats the choice of key made for the handler above; a new exception has to be added in
        // both places. Separators run nothing and get no key.
        if (QString::fromLatin1(caption) != "-")
            a->setProperty(kCommandKeyProperty, QString::fromLatin1(name) == "mnuToolsExportSearch"
                                                    ? QStringLiteral("ExportSearch")
                                                    : QString::fromLatin1(name));
        // The prefix catches three items: the COV export, the CSV export and Coverage to Contour.
        // They start disabled.
        if (QString::fromLatin1(name).startsWith("mnuToolsExportCoverage"))
            a->setEnabled(false);
    }
    QMenu* im = AddMenu(t, "mnuToolsImport", "&Import");
    const std::pair<const char*, const char*> imports[] = {
        {"mnuToolsImportMarkerstoLatLon", "&Markers from TXT..."}, {"mnuToolsImportContours_xfr", "&Contours from XFR..."},
        {"mnuToolsImportCoverage_cov", "C&overage from COV..."}, {"mnuToolsImportLineWtColor", "Line &Weight and Color..."},
        {"mnuToolsImportMapLabels", "Map &Labels..."}, {"mnuToolsImportMapLinesArrows", "Map Lines/&Arrows..."}};
    for (const auto& [name, caption] : imports)
        AddRegisteredItem(im, name, caption, "", name, "This import");
}

// Options: the settings windows, one item each.
void frmMain::BuildOptionsMenu()
{
    QMenu* o = AddMenu(nullptr, "mnuToolsOptions", "&Options");
    AddItem(o, "mnuOptCities", "Cities...", "", FormItem("frmSelectCity", "The city options"));
    AddItem(o, "mnuToolsOptionsColors", "Colors...", "", FormItem("frmOptionsColor", "The colour options"));
    AddKeyItem(o, "mnuOptionsCache", "Cache...", "", "CacheOptions");
    AddItem(o, "mnuOptionsCensusBlocks", "Census Blocks...", "", [this] { mnuOptionsCensusBlocks_Click(); });
    AddItem(o, "mnuToolsOptionsContours", "Contours...", "", [this] { mnuToolsOptionsContours_Click(); });
    AddKeyItem(o, "mnuOptionsDatabase", "Database...", "", "dbOptions");
    AddItem(o, "mnuToolsOptionsPro", "DB Builder...", "", [] {
        // The program's path is read at the click, so a path set after the menus were built is
        // used. With an empty path the click does nothing.
        const QString exe = Globals().gDbBuilderEXE;
        if (!exe.isEmpty())
            OpenThisDoc(modUtilForm::MainWindow(), exe, QString());
    })->setVisible(false);
    AddKeyItem(o, "mnuSelFields", "Display Fields...", "", "SelFields");
    AddItem(o, "mnuEditArrows", "&Drawing...", "", FormItem("frmDrawing", "The drawing tool", false));
    AddItem(o, "mnuOptDrawOrder", "Drawing Order...", "", FormItem("frmDrawOrder", "The drawing order dialog", false));
    AddItem(o, "mnuToolsOptionsFolders", "Folders...", "", [this] {
        // Only the folders change here: the settings held in memory (the
        // default database start-up chose, the database ticks) stay as they
        // are, for they are stored at the session's end.
        shelltools::ShowFolders(false);
        this->show();
    });
    AddItem(o, "mnuToolsOptionsGPS", "GPS...", "", FormItem("frmOptionsGPS", "The GPS options"));
    AddItem(o, "mnuToolsOptionsITM", "ITM...", "", [] { shelltools::ShowItmOptions(); });
    AddItem(o, "mnuOptionsLineWt", "Line Weights...", "", FormItem("frmOptionsLineWt", "The line weight options"));
    AddKeyItem(o, "mnuMapOptions", "Map...", "", "MapOptions");
    AddItem(o, "mnuOptionsProfiler", "Profiler...", "", [this] {
        // The shared profile tool may not exist, in which case the pointer is null and the user is
        // told instead.
        if (ProfileTool* t = ProfileTool::Shared())
            t->ShowOptions();
        else
            NotAvailable(QStringLiteral("The terrain profile tool"));
    });
    AddItem(o, "mnuOptionsScale", "Scales...", "", FormItem("frmMapScales", "The map scale options", false));
    AddItem(o, "mnuOptionsToolbar", "ToolBar...", "", [this] { mnuOptionsToolbar_Click(); });
}

// Window: arranging the child windows.
void frmMain::BuildWindowMenu()
{
    QMenu* w = AddMenu(nullptr, "mnuWindow", "&Window");
    // The number in the name, the argument to Arrange and the loop below go together: 0 cascades,
    // 1 and 2 tile, 3 lines up the minimised windows.
    AddItem(w, "mnuWindowArrange(0)", "&Cascade", "", [this] { Arrange(0); });
    AddItem(w, "mnuWindowArrange(1)", "Tile &Horizontal", "", [this] { Arrange(1); });
    AddItem(w, "mnuWindowArrange(2)", "Tile &Vertical", "", [this] { Arrange(2); });
    AddItem(w, "mnuWindowArrange(3)", "&Arrange Icons", "", [this] { Arrange(3); });
    // With no child window there is nothing to arrange.
    connect(w, &QMenu::aboutToShow, this, [this] {
        const bool any = !mdi_->subWindowList().isEmpty();
        for (int i = 0; i < 4; ++i)
            menuItem(QStringLiteral("mnuWindowArrange(%1)").arg(i))->setEnabled(any);
    });
    AddItem(w, "mnuWindowBar1", "-", "", {});
    AddItem(w, "mnuWindowBringTo00", "Bring Windows to 0,0", "", [this] { mnuWindowBringTo00_Click(); });
    // The desktop's keys between a document's windows; they work in every
    // window of the job (Job Control and the station table are windows of
    // their own beside the main window), so they are the application's.
    // Ctrl+Tab stays the work area's own, between its windows: taken here as
    // well, a real Ctrl+Tab moved twice (the item at the Tab, the work area
    // at the release of Ctrl) and, between two windows, changed nothing.
    AddItem(w, "mnuWindowBar2", "-", "", {});
    // The shortcut is set by hand, not through AddItem, because it needs the application context.
    // A shortcut given to AddItem keeps Qt's default context, the window, and would not work from
    // Job Control or a station table in a window of its own.
    QAction* next = AddItem(w, "mnuWindowNext", "&Next Window", "", [this] { ShowNextJobWindow(1); });
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    next->setShortcutContext(Qt::ApplicationShortcut);
    QAction* previous = AddItem(w, "mnuWindowPrevious", "&Previous Window", "", [this] { ShowNextJobWindow(-1); });
    previous->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6));
    previous->setShortcutContext(Qt::ApplicationShortcut);
    // Offered while there is a window to go to: the keys follow the windows
    // shown, as the focus moves between them.
    const auto offer = [this, next, previous] {
        const bool any = !KeyedJobWindows().isEmpty();
        next->setEnabled(any);
        previous->setEnabled(any);
    };
    // Sets the first state while the menu is being built. It goes through KeyedJobWindows, which
    // reads mdi_, so the work area must already have been created.
    offer();
    // A disabled action's shortcut does not fire, so the state has to be right even if the menu is
    // never opened; following the focus sees to that. The application object outlives this window,
    // and the kept handle allows the connection to be cut before the window is gone.
    windowKeysWatch_ = connect(qApp, &QApplication::focusChanged, this, offer);
    connect(w, &QMenu::aboutToShow, this, offer);
    // The job's windows, each with its number key, listed as the menu opens.
    QAction* listed = w->addSeparator();
    listed->setObjectName(QStringLiteral("mnuWindowList"));
    connect(w, &QMenu::aboutToShow, this, [this, w, listed] {
        // A copy of the list is walked, because removeAction changes the menu's own list. The old
        // entries are deleted later, from the event loop, so none is destroyed while Qt may still
        // be using it.
        const QList<QAction*> all = w->actions();
        for (qsizetype i = all.indexOf(listed) + 1; i < all.size(); ++i) {
            w->removeAction(all[i]);
            all[i]->deleteLater();
        }
        const QList<QWidget*> windows = KeyedJobWindows();
        listed->setVisible(!windows.isEmpty());
        QWidget* current = CurrentJobWindow();
        int n = 0;
        for (QWidget* win : windows) {
            ++n;
            QString title = win->windowTitle();
            // A single ampersand in a menu text marks the next letter as its access key and is not
            // shown. Doubled, it appears as itself, so a title "A & B" reads correctly.
            title.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // Only one digit can be an access key, so windows 1 to 9 get "&1" to "&9" before the
            // title and from the tenth on the title stands alone.
            QAction* a = w->addAction(n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title);
            a->setObjectName(QStringLiteral("mnuWindowChild%1").arg(n));
            a->setCheckable(true);
            a->setChecked(win == current);
            // A window can be closed and destroyed between the opening of the menu and the click.
            // QPointer turns null then, and the click does nothing.
            QPointer<QWidget> target(win);
            connect(a, &QAction::triggered, this, [this, target] {
                if (target)
                    ShowJobWindow(target);
            });
        }
    });
}

namespace {

// A job's windows in one order whatever opened them first: the map, Job
// Control, the station table, then the others by their titles. The Window
// menu numbers them so and Ctrl+F6 walks them so, so the number of a window
// is learnt once (the order the desktop lists its windows in changes from one
// program to the next).
int JobWindowRank(const QWidget* window)
{
    // A window in the work area is a QMdiSubWindow around the real form, and it is the form inside
    // that carries the name. A window of its own carries the name itself.
    const auto* sub = qobject_cast<const QMdiSubWindow*>(window);
    const QString name = sub && sub->widget() ? sub->widget()->objectName() : window->objectName();
    if (name == QLatin1String("frmDispJobMap"))
        return 0;
    if (name == QLatin1String("frmDispJobControl"))
        return 1;
    // Matched by its beginning, so station tables whose names continue after this prefix share the
    // rank and are ordered among themselves by title.
    if (name.startsWith(QLatin1String("FrmDispGridOnly")))
        return 2;
    return 3;
}

}  // namespace

// Collects from two places, since a job's windows are either children of the work area or tool
// windows owned by this one. The menu's numbers and the Ctrl+F6 walk both use this list, so a
// change to what it accepts changes both.
QList<QWidget*> frmMain::KeyedJobWindows() const
{
    QList<QWidget*> out;
    for (QMdiSubWindow* s : mdi_->subWindowList())
        if (s->isVisible() && s->widget())
            out << s;
    // A top-level widget counts only if it is visible, is a Qt::Tool window and has this window as
    // its parent. That leaves out the main window, ordinary dialogs and menus.
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t != this && t->isVisible() && t->parentWidget() == this && t->windowType() == Qt::Tool &&
            !qobject_cast<QMenu*>(t))
            out << t;
    // Qt promises no order for the top-level widgets, so the list is sorted by rank and then by
    // title. Windows equal in both keep the order in which they were found, which the stable sort
    // preserves.
    std::stable_sort(out.begin(), out.end(), [](const QWidget* a, const QWidget* b) {
        const int ra = JobWindowRank(a), rb = JobWindowRank(b);
        return ra != rb ? ra < rb : a->windowTitle() < b->windowTitle();
    });
    return out;
}

// When the main window is active, the answer is the work area's active child, which may be null.
// Otherwise it is the active window if it is one of the job's; a dialog, or no active window at
// all, gives null.
QWidget* frmMain::CurrentJobWindow() const
{
    QWidget* active = QApplication::activeWindow();
    if (active == this)
        return mdi_->activeSubWindow();
    return KeyedJobWindows().contains(active) ? active : nullptr;
}

void frmMain::ShowNextJobWindow(int step)
{
    const QList<QWidget*> windows = KeyedJobWindows();
    if (windows.isEmpty())
        return;
    const qsizetype at = windows.indexOf(CurrentJobWindow());
    const qsizetype n = windows.size();
    // With no current window, a forward step starts at the first and a backward step at the last.
    // Otherwise the walk wraps round. The extra + n is needed because % keeps the sign in C++:
    // with three windows, stepping back from 0 gives -1 % 3 = -1, then 2, the last. Stepping on
    // from 2 gives 3 % 3 = 0, the first.
    const qsizetype to = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    ShowJobWindow(windows[to]);
}

void frmMain::ShowJobWindow(QWidget* w)
{
    // A child of the work area can hold the keyboard only while the main window is active, so that
    // window is activated and raised before the child is chosen. A minimised child is restored
    // first.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
        if (sub->isMinimized())
            sub->showNormal();
        activateWindow();
        raise();
        mdi_->setActiveSubWindow(sub);
        if (QWidget* inner = sub->widget()) {
            // A form may pass its focus to another widget through a proxy, and then that widget is
            // the one to ask. If it takes no focus at all, the next widget in the tab order is
            // used.
            QWidget* first = inner->focusProxy() ? inner->focusProxy() : inner;
            if (first->focusPolicy() == Qt::NoFocus)
                first->nextInFocusChain()->setFocus(Qt::TabFocusReason);
            else
                first->setFocus(Qt::TabFocusReason);
        }
        return;
    }
    if (w->isMinimized())
        w->showNormal();
    w->raise();
    w->activateWindow();
    // The keys go to the window's first control that takes them.
    QWidget* focus = w->focusWidget();
    // The window may have no remembered focus widget, or one that does not lie inside it. Then its
    // children are searched for the first that is visible, enabled and reached by Tab. If none is
    // found, the focus is left alone.
    if (!focus || !w->isAncestorOf(focus)) {
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->isVisible() && c->isEnabled() && (c->focusPolicy() & Qt::TabFocus)) {
                focus = c;
                break;
            }
    }
    if (focus)
        focus->setFocus(Qt::TabFocusReason);
}

// Help (Contents shows the shipped documentation; the update client is a
// Windows program and not part of this system).
void frmMain::BuildHelpMenu()
{
    QMenu* h = AddMenu(nullptr, "mnuHelp", "&Help");
    AddItem(h, "mnuHelpContents", "&Contents...", "", [] { shelltools::ShowHelpContents(); });
    for (const char* hidden : {"mnuHelpIndex", "mnuHelpSearch"}) {
        QAction* a = AddItem(h, hidden, hidden == QLatin1String("mnuHelpIndex") ? "Index..." : "Search...", "", {});
        a->setVisible(false);
        a->setEnabled(false);
    }
    AddItem(h, "mnuHelpTOtD", "Tip Of the Day...", "", [this] { mnuHelpTOtD_Click(); });
    AddItem(h, "mnuHelpBar1", "-", "", {});
    AddItem(h, "mnuHelpTechSupport", "Technical Support...", "", [] {
        // One instance serves every click. It may already be open behind other windows, so it is
        // raised as well as shown.
        frmTechSupport& t = frmTechSupport::Instance();
        t.show();
        t.raise();
    });
    AddItem(h, "mnuHelpOnLine", "Webpage", "", [this] { mnuHelpOnLine_Click(); });
    AddItem(h, "mnuHelpBar2", "-", "", {});
    AddItem(h, "mnuHelpAbout", "&About", "", [this] { mnuHelpAbout_Click(); });
}

// The station table's pop-up, hidden until the table opens it.
void frmMain::BuildStationTablePopup()
{
    // Made directly, because AddMenu without a parent would put it on the menu bar. It is entered
    // in menus_ only, so menu("mnuPUGrid") finds it and menuItem("mnuPUGrid") gives null.
    auto* grid = new QMenu(this);
    grid->setObjectName(QStringLiteral("mnuPUGrid"));
    menus_[QStringLiteral("mnuPUGrid")] = grid;
    // The station table's pop-up: the table decides which items show
    // (stationgrid::PopupItemStates); each item acts on the right-clicked row.
    AddKeyItem(grid, "mnuPUGridSortAsc", "Sort Ascending", "", "SortAsc");
    AddKeyItem(grid, "mnuPUGridSortDesc", "Sort Descending", "", "SortDesc");
    AddItem(grid, "mnuBar7", "-", "", {});
    AddKeyItem(grid, "mnuPUGridSelFields", "Change Displayed Fields", "", "SelFields");
    AddRegisteredItem(grid, "mnuPUGridShowDetails", "Show Details", "", "ShowDetails", "The station details window");
    AddItem(grid, "mnuPUMapCenterHere", "Center Map Here", "", [] { gridactions::mnuPUMapCenterHere_Click(); });
    AddItem(grid, "mnuPUGridBldJob", "Build This Job", "", [this] {
        if (Globals().gBusy)
            return;
        // A wizard or data window still loaded from earlier is unloaded first, so the wizard
        // opened below starts anew for the row just chosen.
        for (const char* f : {"frmNewJob", "frmDispData", "frmTVDispData"})
            if (FormLoaded(QString::fromLatin1(f)))
                UnloadForm(QString::fromLatin1(f));
        OpenForm(QStringLiteral("frmNewJob"), QStringLiteral("The new-job wizard"), FormShow::Modeless, true);
    });
    AddItem(grid, "mnuBar8", "-", "", {});
    AddKeyItem(grid, "mnuPUGridWhatIf", "What If...", "", "WhatIf");
    AddItem(grid, "mnuPUGridAddNew", "Add New Station...", "", [this] { mnuPUGridAddNew_Click(); });
    AddItem(grid, "mnuPUGridHide", "Hide This Station", "", [] { gridactions::mnuPUGridHide_Click(); });
    AddItem(grid, "mnuPUGridunHide", "Unhide This Station", "", [] { gridactions::mnuPUGridunHide_Click(); });
    AddItem(grid, "mnuPUGridDeleteEdited", "Delete Edited Record", "", [] { gridactions::mnuPUGridDeleteEdited_Click(); });
    AddItem(grid, "mnuPUBar9", "-", "", {});
    AddRegisteredItem(grid, "mnuPUGridAddToContourList", "Add to Contour List", "",
            "AddToContourList", "Station contours");
    {
        QMenu* ext = AddMenu(grid, "mnuPUGridExternalList", "External List");
        AddItem(ext, "mnuPUGridExternalListAdd", "Add To List", "", [] { externallist::mnuPUGridExternalListAdd_Click(); });
        AddItem(ext, "mnuPUGridExternalListRemove", "Remove From List", "",
                [] { externallist::mnuPUGridExternalListRemove_Click(); });
        AddItem(ext, "mnuPUGridExternalListBar", "-", "", {});
        AddItem(ext, "mnuPUGridExternalListClear", "Clear List", "", [] { externallist::mnuPUGridExternalListClear_Click(); });
        AddItem(ext, "mnuPUGridExternalListSave", "Save List...", "", [] { externallist::mnuPUGridExternalListSave_Click(); });
        // What can be done with the external list depends on the selected station, so the four
        // items are set each time the submenu opens. They are used without a null check because
        // they were created just above.
        connect(ext, &QMenu::aboutToShow, this, [this] {
            const auto st = externallist::mnuPUGridExternalList_Click(modPanelState::Panel().gSelAppID);
            menuItem(QStringLiteral("mnuPUGridExternalListAdd"))->setEnabled(st.add);
            menuItem(QStringLiteral("mnuPUGridExternalListRemove"))->setEnabled(st.remove);
            menuItem(QStringLiteral("mnuPUGridExternalListClear"))->setEnabled(st.clear);
            menuItem(QStringLiteral("mnuPUGridExternalListSave"))->setEnabled(st.save);
        });
    }
    AddRegisteredItem(grid, "mnuPUGridAddToPropQueue", "Add to Path Loss Queue", "",
            "AddToPropQueue", "The path loss queue");
    AddKeyItem(grid, "mnuPUGridAddToFMDU", "Add to FM DU Analysis", "", "AddToFMDU");
    AddKeyItem(grid, "mnuPUGridAddToTV6", "Add to TV6 Analysis", "", "AddToTV6");
}

// The drawing pop-up, hidden until a drawn line is right-clicked.
void frmMain::BuildDrawingPopup()
{
    // Like the station table's pop-up, this belongs to the window without being on the menu bar.
    // The commands that act on the marked lines start hidden; Show All Lines does not, as it works
    // on all the user's lines and needs none marked.
    auto* draw = new QMenu(this);
    draw->setObjectName(QStringLiteral("mnuPUDraw"));
    menus_[QStringLiteral("mnuPUDraw")] = draw;
    AddItem(draw, "mnuPUDrawChangeToCurrent", "Change to Current Settings", "",
            [this] { mnuPUDrawChangeToCurrent_Click(); })->setVisible(false);
    AddItem(draw, "mnuPUDrawHide", "Hide Line", "", [this] { mnuPUDrawHide_Click(); })->setVisible(false);
    AddItem(draw, "mnuPUDrawBreak", "Break Line", "", [this] { mnuPUDrawBreak_Click(); })->setVisible(false);
    AddItem(draw, "mnuPUDrawDelete", "Delete Line", "", [this] { mnuPUDrawDelete_Click(); })->setVisible(false);
    AddItem(draw, "mnuPUDrawShowAll", "Show All Lines", "", [this] { mnuPUDrawShowAll_Click(); });
    AddItem(draw, "mnuPUModebar1", "-", "", {})->setVisible(false);
}

// --- Menu handlers with their own steps -------------------------------------------------------

void frmMain::mnuFileMRU_Click(int index)
{
    // A click while the program is busy is dropped. The index counts from 1, as in the item's
    // name.
    if (Globals().gBusy)
        return;
    // The full path is kept in the action's data, so the caption is free to be a number and a
    // shortened text.
    const QString path = mruItem(index)->data().toString();
    // A file that is no longer there goes no further. Otherwise the path travels as the command's
    // parameter, and because it is not empty OpenOrNewJob skips its file dialog.
    if (modJobFile::JobFileIsThere(path))
        RunItem(QStringLiteral("OpenJob"), path);
}

void frmMain::mnuFileExit_Click() { RunItem(QStringLiteral("Bye")); }

void frmMain::mnuEditMasterdb_Click()
{
    auto& g = Globals();
    if (g.gBusy)
        return;
    // The editor edits the FM master database; a TV job is not served by it.
    if (g.gProgramMode == ModeTV)
        return;
    // Choosing a database rewrites the database folder and the remembered
    // file name; without the editor to show, nothing may change.
    if (!FormRegistered(QStringLiteral("frmEditDatabase"))) {
        NotAvailable(QStringLiteral("The master database editor"));
        return;
    }
    // With no master database file on disk, an empty path included, the user is asked to choose
    // one; a cancel ends the command. The dialog's answer is only tested for being empty, and it
    // is gFMDBPath that decides below whether the editor opens.
    if (!QFileInfo::exists(g.gFMDBPath)) {
        QString none;
        if (GetFMDDialog(true, none).isEmpty())
            return;
    }
    if (!g.gFMDBPath.isEmpty())
        OpenForm("frmEditDatabase", "The master database editor");
}

void frmMain::mnuView_Click()
{
    // The inversion lives with the map state (a new job starts plain).
    if (QAction* a = menuItem(QStringLiteral("mnuInvertMap")))
        a->setChecked(MapState().gMapInvertWanted);
    // The same rule as for the What If item on the Edit menu: a caller set by one of the two map
    // windows stays, since the map's pop-up borrows items from this menu, and any other is
    // replaced by the menu bar's own name.
    auto& c = Globals().gCallingForm;
    if (c != QLatin1String("frmDispJobMap|Map") && c != QLatin1String("frmDispZoom|Map"))
        c = QStringLiteral("frmMain.mnuDisplay");
}

// The item's caption is the state: it says what the next click will do, and the command run for it
// is the one paired with that caption. Nothing is remembered here, so caption and map stay in step
// only as long as the command changes the caption.
void frmMain::ToggleMenu_Click(const QString& controlName)
{
    struct Pair {
        const char* item;
        const char* caption1;
        const char* key1;
        const char* caption2;
        const char* key2;
    };
    // The captions are compared exactly, ampersand included. A caption reworded where it is set
    // must be reworded here too, because a text that matches neither side of its pair runs
    // nothing.
    static const Pair pairs[] = {
        {"mnuCircles", "Empty &Circles", "EmptyCircles", "Fill &Circles", "FillCircles"},
        {"mnuColors", "C&olor by Channel", "ChannelColor", "C&olor by Clearance", "ClearColor"},
        {"mnuAM", "Show &AM Stations", "noAM", "Hide &AM Stations", "AM"},
        {"mnuBorders", "Show Map &Details", "Borders", "Hide Map &Details", "noBorders"},
        {"mnuCalls", "Show Call&signs", "Calls", "Hide Call&signs", "noCalls"},
    };
    const QAction* a = menuItem(controlName);
    if (!a)
        return;
    for (const Pair& p : pairs) {
        if (controlName != QLatin1String(p.item))
            continue;
        // With "Hide Call&signs" showing, for example, the second caption of mnuCalls matches and
        // "noCalls" is run. With "Show Call&signs" the first matches and "Calls" is run.
        if (a->text() == QLatin1String(p.caption1))
            RunItem(QString::fromLatin1(p.key1));
        else if (a->text() == QLatin1String(p.caption2))
            RunItem(QString::fromLatin1(p.key2));
        return;
    }
}

void frmMain::LabelOrMarker_Click(const QString& form, const QString& callerText, bool keepCaller)
{
    auto& g = Globals();
    if (g.gBusy)
        return;
    // The calling form is lent to the window while it opens and then put back, so the window must
    // read it during OpenForm. With keepCaller set, neither step is taken and the value already
    // there is what the window sees.
    const QString kept = g.gCallingForm;
    if (!keepCaller)
        g.gCallingForm = callerText;
    OpenForm(form, form == QLatin1String("frmLabel") ? "The label tool" : "The marker window");
    if (!keepCaller)
        g.gCallingForm = kept;
}

void frmMain::mnuPUGridAddNew_Click()
{
    // New stations are entered this way in AM mode only; in other modes, or while the program is
    // busy, the click is ignored without a message.
    if (Globals().gBusy || Globals().gProgramMode != ModeAM)
        return;
    if (modAMStationFile::AMstaActive()) {
        MsgBox(QStringLiteral("AM Editor is already active."), vbOKOnly + vbInformation);
        return;
    }
    AmFacility_Type fac;
    AmAntSys_Type sta;
    AmTowerArray twrs;
    AmAugArray augs;
    // The default station is read first and its position overwritten afterwards. In the other
    // order the file's own coordinates would replace the chosen site.
    modAMStationFile::ReadFromAMStationFile(fac, sta, twrs, augs, modAMStationFile::DefaultAMStationFile());
    // The site: the map point of the right-click on the job map, else the job centre; both are
    // the map's NAD 83, and the station's records hold the AM tables' NAD 27.
    std::optional<GeoPlace> site;
    // The clicked point counts only if the job map was the caller and the drawing code supplies
    // one. If either is missing, the job centre is used, provided the map offers it.
    if (Globals().gCallingForm == QLatin1String("frmDispJobMap|Map") && DrawHost().popupPoint) {
        const std::pair<double, double> at = DrawHost().popupPoint();
        site = GeoPlace::Nad83(at.first, at.second);
    } else if (JobMap().jobCentre) {
        site = JobMap().jobCentre();
    }
    // The shift from NAD 83 is made once, here, before the values go into the record. With neither
    // a clicked point nor a job centre, the station starts at 0, 0.
    const GeoPlace site27 = site ? site->ToNad27() : GeoPlace::Nad27(0.0, 0.0);
    sta.dLat = AmVariant::FromDouble(site27.Lat());
    sta.dLon = AmVariant::FromDouble(site27.Lon());
    modAMStationFile::EditAMStation(fac, sta, twrs, augs);
}

void frmMain::mnuPUMapBuildatCenter_Click()
{
    if (Globals().gBusy)
        return;
    // A wizard left open is unloaded, so the new one does not carry on with the earlier one's
    // entries.
    if (FormLoaded("frmNewJob"))
        UnloadForm("frmNewJob");
    OpenForm("frmNewJob", "The new-job wizard");
}

void frmMain::mnuWindowBringTo00_Click()
{
    // Tells the error report how far the work had come: 1 while asking, 3 while the stored
    // positions are removed, 2 while the windows are moved. The numbers are labels and do not run
    // in order.
    int line = 1;
    try {
        const int answer = MsgBox(QStringLiteral("Select 'YES' to reset current dialogs.") + kCrLf +
                                      QStringLiteral("Select 'NO' to reset ALL dialogs.") + kCrLf +
                                      QStringLiteral("Select 'CANCEL' to make no changes.") + kCrLf,
                                  vbYesNoCancel, QStringLiteral("Reset Dialog Positions:"));
        if (answer == vbCancel)
            return;
        line = 3;
        // Yes goes straight on to moving the open windows. No asks once more, deletes the file of
        // stored positions and then moves the open windows as well; anything but Yes to the second
        // question changes nothing.
        if (answer == vbNo) {
            if (MsgBox(QStringLiteral("Are you SURE that you want to reset ALL Dialog Sizes and Positions?"),
                       vbYesNo + vbExclamation, QStringLiteral("Reset ALL Dialog Postions:")) != vbYes)
                return;
            const QString file = QDir(Globals().gUserFolder).filePath(QStringLiteral("FormPosn.xml"));
            // A missing file is raised as an error, so the report below names it. It also ends the
            // command there: the open windows are then not moved.
            if (!QFileInfo::exists(file))
                throw FileError(QStringLiteral("File not found"), file);
            FileTools::DeleteFile(file);
        }
        line = 2;
        // Menus are top-level widgets too and are left out. Minimised and maximised windows are
        // skipped, as their place is not one the user gave them. The main window itself is among
        // those moved.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && !qobject_cast<QMenu*>(w) && !(w->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
                w->move(0, 0);
        // The children of the work area are placed relative to it, so 0, 0 is its upper left
        // corner and not the screen's.
        for (QMdiSubWindow* s : mdi_->subWindowList())
            if (!s->isMinimized() && !s->isMaximized())
                s->move(0, 0);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Form=frmMain|Procedure=mnuWindowBringTo00_Click|Line=" + std::to_string(line), show,
                              std::current_exception());
    }
}

void frmMain::mnuHelpTOtD_Click()
{
    auto& g = Globals();
    // The tip window runs with the main window as its caller, and the earlier caller is put back
    // afterwards so that a command in progress does not see the change.
    const QString kept = g.gCallingForm;
    g.gCallingForm = QStringLiteral("frmMain");
    frmTip::ShowTipOfTheDay();
    g.gCallingForm = kept;
    show();
}

void frmMain::mnuHelpOnLine_Click()
{
    // The address comes from the settings and may be empty; then the user is told which setting to
    // fill in and no browser is started.
    const QString address = SupportWebPage();
    if (address.isEmpty()) {
        MsgBox(QStringLiteral("No web page address is set for the program (the setting Support/WebPage)."),
               vbOKOnly + vbInformation);
        return;
    }
    if (!OpenThisDoc(this, address, QString()))
        MsgBox(QStringLiteral("Could not open ") + address + QStringLiteral(" in the web browser."),
               vbOKOnly + vbInformation);
}

void frmMain::Arrange(int how)
{
    const QList<QMdiSubWindow*> all = mdi_->subWindowList();
    if (how == 0) {
        mdi_->cascadeSubWindows();
        return;
    }
    QList<QMdiSubWindow*> shown, icons;
    // Minimised children are kept apart: tiling leaves them as they are, and arranging icons moves
    // only them.
    for (QMdiSubWindow* s : all)
        (s->isMinimized() ? icons : shown) << s;
    const QRect area = mdi_->viewport()->rect();
    if (how == 3) {
        // The minimised windows in a row along the bottom edge.
        int x = 0;
        // Each window is placed where the one before it ended. The row is not broken, so with many
        // windows it runs on past the right edge.
        for (QMdiSubWindow* s : icons) {
            s->move(x, area.bottom() - s->height());
            x += s->width();
        }
        return;
    }
    // The station tables are tool windows of their own over the work area,
    // not children of it; tiling only the children left the map alone, laid
    // out the same whichever way was asked. They share the work area with
    // the children. (The job control panel keeps its own size and place.)
    QList<QWidget*> tables;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->objectName().startsWith(QLatin1String("FrmDispGridOnly")) && t->isVisible() && !t->isMinimized())
            tables << t;
    // Children and station tables are counted together because they share the cells. The test for
    // 0 must come before cell is called, which divides by n.
    const int n = static_cast<int>(shown.size() + tables.size());
    if (n == 0)
        return;
    // 1: one above the other, full width; 2: side by side, full height.
    auto cell = [&](int i) {
        if (how == 1) {
            const int h = area.height() / n;
            return QRect(0, i * h, area.width(), h);
        }
        const int w = area.width() / n;
        return QRect(i * w, 0, w, area.height());
    };
    // The count runs on from the children into the tables, so no two windows get the same cell and
    // the children come first.
    int i = 0;
    for (QMdiSubWindow* s : shown) {
        // A maximised window has to be brought back to its normal state before it is given its
        // cell.
        s->showNormal();
        s->setGeometry(cell(i++));
    }
    // The cells are measured from the work area's corner, which suits its children. The tables are
    // top-level windows placed in screen coordinates, so their cells are moved by this origin.
    const QPoint origin = mdi_->viewport()->mapToGlobal(QPoint(0, 0));
    for (QWidget* t : tables) {
        const QRect c = cell(i++).translated(origin);
        // The cell holds the frame; the window's own geometry is its client.
        const QRect frame = t->frameGeometry(), client = t->geometry();
        // Suppose a frame has 8 pixels at the sides and bottom and 31 at the top. Then left is 8,
        // top 31, extraW 16 and extraH 39, and a cell of 300 by 600 gives a client of 284 by 561,
        // set in by 8 and 31. The frame then fills the cell exactly. The lower limit of 1 keeps a
        // very small cell from giving a negative size.
        const int left = client.left() - frame.left(), top = client.top() - frame.top();
        const int extraW = frame.width() - client.width(), extraH = frame.height() - client.height();
        t->showNormal();
        t->setGeometry(c.left() + left, c.top() + top, std::max(1, c.width() - extraW), std::max(1, c.height() - extraH));
    }
}

void frmMain::mnuHelpAbout_Click()
{
    // An error in the About window is dropped without a message, so the main window is shown again
    // below in either case.
    try {
        frmAbout::Instance().ShowAbout();
    } catch (...) {
    }
    show();
}

void frmMain::mnuToolsOptionsContours_Click()
{
    // TV mode gets the dialog's TV layout (the calculation settings).
    const int mode = Globals().gProgramMode;
    // Opened as a modal window, unlike the items built with FormItem. AM has a form of its own;
    // the other modes share one.
    OpenForm(mode == ModeAM ? "frmOptionsAMContour" : "frmOptionsContour", "The contour options", FormShow::Modal);
    show();
}

void frmMain::mnuOptionsCensusBlocks_Click()
{
    // A hook that is not set does not stop the command. Only one that is set and answers false
    // does, and then nothing is shown.
    if (ShellHooks().censusAvailable && !ShellHooks().censusAvailable())
        return;
    OpenForm("frmOptionsCensusBlocks", "The census block options");
}

void frmMain::mnuToolsContourCalc_Click() { OpenForm("frmCalcContour", "The contour calculator"); }
void frmMain::mnuToolsTRough_Click() { shelltools::ShowTerrainRoughness(50); }

void frmMain::mnuToolsDownloadDB_Click()
{
    const QString email = SupportEmail();
    // The line about reporting is added only when a support address is set. Once the box is
    // closed, the database options open in place of a download.
    MsgBox(QStringLiteral("This feature is under development.") +
           (email.isEmpty() ? QString() : kCrLf + QStringLiteral("Please report bugs to ") + email));
    RunItem(QStringLiteral("dbOptions"));
}

// --- Drawing pop-up -----------------------------------------------------------------------------

void frmMain::mnuPUDrawChangeToCurrent_Click()
{
    try {
        // A reference to the shared pointer itself, so the reset below ends the edit for the whole
        // program. Null means that no lines are marked and there is nothing to change.
        auto& edit = gEditLines();
        if (!edit)
            return;
        auto& lines = gUserLines();
        for (const auto& e : edit->Entries()) {
            // An entry without a line, or whose key is no longer among the user's lines, is passed
            // over; otherwise a line already removed would come back.
            if (!e.item || !modArrows::KeyInCollection(lines.get(), e.key))
                continue;
            // A fresh line with the current settings takes the old one's place. Only the four end
            // coordinates are carried over, so whatever else the old line had is given up.
            std::shared_ptr<clsArrow> nl = modArrows::GetDefaultArrow();
            if (!nl)
                continue;
            nl->SetXEndLon(e.item->XEndLon());
            nl->SetXStartLon(e.item->XStartLon());
            nl->SetYEndLat(e.item->YEndLat());
            nl->SetYStartLat(e.item->YStartLat());
            // The loop walks the marked lines and changes the user's lines, so its own list is not
            // altered under it. The new line is stored under its own key and not the old one.
            lines->Remove(e.key);
            lines->Add(nl, nl->Key());
        }
        // The marks still hold the keys of the lines just replaced, so they are dropped before the
        // map is drawn again.
        edit.reset();
        SetJobChanged();
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("mnuPUDrawChangeToCurrent_Click", 1);
    }
}

void frmMain::mnuPUDrawHide_Click()
{
    try {
        if (auto& edit = gEditLines())
            for (const auto& e : edit->Entries())
                if (e.item)
                    e.item->SetVisible(false);
        // Read before the edit is committed, so the answer does not depend on what that call
        // leaves behind. The job is marked as changed only if lines were being edited.
        const bool any = gEditLines() != nullptr;
        // The lines are made invisible before the edit is committed, while the marked collection
        // is still there to walk.
        modArrows::CommitLineEdit(QString());
        if (any)
            SetJobChanged();
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("mnuPUDrawHide_Click", 1);
    }
}

void frmMain::mnuPUDrawBreak_Click()
{
    try {
        // Taken before BreakLine for the same reason as in Hide: with nothing marked, the job must
        // not be marked as changed.
        const bool any = gEditLines() != nullptr;
        modArrows::BreakLine();
        if (any)
            SetJobChanged();
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("mnuPUDrawBreak_Click", 1);
    }
}

void frmMain::mnuPUDrawDelete_Click()
{
    try {
        const bool any = gEditLines() != nullptr;
        // This call takes no argument and works on the shared marks, so they are cleared only
        // after it.
        modArrows::DeleteMarkedLines();
        gEditLines().reset();
        if (any)
            SetJobChanged();
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("mnuPUDrawDelete_Click", 1);
    }
}

void frmMain::mnuPUDrawShowAll_Click()
{
    try {
        if (auto& lines = gUserLines()) {
            const ArrowCollection* edit = gEditLines().get();
            // Lines that are being edited are set invisible here and not shown with the rest. With
            // no edit in progress, edit is null.
            for (const auto& e : lines->Entries())
                if (e.item)
                    e.item->SetVisible(!modArrows::KeyInCollection(edit, e.item->Key()));
        }
        // The command table passes 3 for EditMode. In that mode the whole map is repainted; in the
        // others drawing the lines again is enough, and that is done only if the map has supplied
        // the hook.
        if (gMapMouseMode() == 3)
            RequestMapRepaint(100, false);
        else if (JobMap().drawArrows)
            JobMap().drawArrows();
    } catch (...) {
        Trap("mnuPUDrawShowAll_Click", 1);
    }
}


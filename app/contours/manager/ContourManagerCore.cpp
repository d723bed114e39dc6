/*
 * Runs the shared window of a contour manager: tabs for the groups, a five-column grid of records
 * and one pop-up menu serving both. A window calls the building methods first, then the connecting
 * ones, then Form_Load, which picks the first group and fills the grid. Commands take their rows
 * from the grid, change the data through calls_ or methods not defined here, and then call Refill.
 * LoadGrid rebuilds tabs and rows when store_ reports a refresh. The settingTabs_ flag keeps tab
 * changes made by code from being taken for clicks. Rows are 1-based here and 0-based in Qt's
 * table.
 */
#include "app/contours/manager/ContourManagerCore.h"

#include "app/contours/manager/ContourManager.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/windows/DesktopInput.h"
#include "platform/ui/windows/GridColumns.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// The manager depends on the job map's window, so loading is allowed just while that form is
// loaded.
bool ManagerMayLoad() { return modUtilForm::IsFormLoaded("frmDispJobMap"); }

ContourManagerCore::GroupState ContourManagerCore::GroupState::Of(const QString& name, bool empty, int groups)
{
    GroupState g;
    g.exists = true;
    g.name = name;
    g.empty = empty;
    // An exact, case-sensitive match of the name is what marks the deleted group; no separate flag
    // is kept with the group.
    g.deleted = name == QLatin1String(contourmgr::kDeletedGroup);
    g.groups = groups;
    return g;
}

void ContourManagerCore::NoteCurrentRow(int row) const
{
    // The callbacks in store_ are optional here and in the three readers below, which fall back to
    // false, a default state or an empty list. LoadGrid differs: once takeRefresh returns true it
    // calls count without a test, so a store that supplies one must supply both.
    if (store_.noteRow)
        store_.noteRow(row);
}

bool ContourManagerCore::HasRecord() const { return store_.hasRecord && store_.hasRecord(); }

ContourManagerCore::GroupState ContourManagerCore::CurrentGroup() const
{
    return store_.group ? store_.group() : GroupState{};
}

QStringList ContourManagerCore::GroupNames() const { return store_.groupNames ? store_.groupNames() : QStringList{}; }

// Creates the tab strip, the grid and an empty menu, but no layout, buttons or connections. Those
// come from Arrange, BuildMenu, the box builders and the Connect methods, which rely on these
// widgets existing.
ContourManagerCore::ContourManagerCore(QWidget* parent, const Frame& frame) : QWidget(parent), frame_(frame)
{
    setObjectName(QString::fromLatin1(frame.formName));
    setWindowTitle(QString::fromLatin1(frame.title));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sizes in the frame and in settings are twips, so they pass through PxX or PxY before Qt sees
    // them.
    setMinimumSize(modUtilForm::PxX(frame.minWidthTw), modUtilForm::PxY(3780));

    TabStrip1 = new QTabBar(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    TabStrip1->setExpanding(false);
    MSFlexGrid1 = new QTableWidget(frame.gridRows, 5, this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // A contiguous selection lets the record commands work on one lo..hi range instead of a list
    // of rows.
    MSFlexGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->verticalHeader()->hide();
    MSFlexGrid1->setContextMenuPolicy(frame.gridMenu);
    mnuPUContour = new QMenu(this);
}

// ---- the skeleton's parts ----------------------------------------------------

void ContourManagerCore::Form_Load()
{
    // The order matters: the units must be set before ResetToTab1 refills the grid. The radio
    // buttons must already exist, so FieldUnitsBox has to run before this. Calling setChecked does
    // not emit clicked, so optFieldU_Click does not run and cause a second refill.
    Guard("Form_Load", [this] {
        PlaceWindow();
        LoadColumnWidths();
        fieldUnits_ = frame_.fieldUnits;
        optFieldU[static_cast<std::size_t>(fieldUnits_)]->setChecked(true);
        ResetToTab1();
    });
}

void ContourManagerCore::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the saving starts, so a second close does nothing, even when the first one failed
    // part way.
    unloaded_ = true;
    Guard("Form_Unload", [this] {
        SaveWindow();
        SaveColumnWidths();
        CloseCompanions();
    });
    // Kept outside the guard above so that the main window is still brought forward when saving
    // failed. An error here is dropped, as the window is going away.
    try {
        contourmgr::ShowMain();
    } catch (...) {
    }
}

void ContourManagerCore::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

// Hides the window instead of closing it. No close event follows from hide(), so Form_Unload does
// not run here and position and column widths are not saved at this point.
void ContourManagerCore::cmdQuit_Click()
{
    Guard("cmdQuit_Click", [this] {
        RequestMapRepaint(100, false);
        // The inner try keeps a failure to raise the main window from skipping the hiding and
        // closing that follow.
        try {
            contourmgr::ShowMain();
        } catch (...) {
        }
        hide();
        contourmgr::UnloadWindow(QStringLiteral("frmMouseContour"));
        // Its details and editors work on its selection and grey it while
        // open: they go with it, not left behind it to come back hidden
        // under a greyed manager.
        CloseCompanions();
    });
}

void ContourManagerCore::OpenOptions(const char* form, const char* what)
{
    // Errors are reported under cmdOptions_Click whichever caller opened the window.
    Guard("cmdOptions_Click", [&] {
        contourmgr::OpenWindow(QString::fromLatin1(form), QString::fromLatin1(what));
        contourmgr::ShowMain();
    });
}

void ContourManagerCore::mnuContourEdit_Click()
{
    Guard("mnuContourEdit_Click", [this] {
        if (!HasRecord())
            return;
        // An error from the editor is swallowed here, while one from HasRecord still reaches Guard
        // and is reported.
        try {
            OpenEditor();
        } catch (...) {
        }
    });
}

void ContourManagerCore::mnuContourCenter_Click()
{
    Guard("mnuContourCenter_Click", [this] {
        if (!HasRecord())
            return;
        const auto [lat, lon] = CurrentRecordSite();
        // Without the map's hook the command quietly does nothing.
        if (contourmgr::Hooks().recenterMap)
            contourmgr::Hooks().recenterMap(lat, lon);
    });
}

QPushButton* ContourManagerCore::Button(QWidget* parent, const char* caption, const char* tip, int widthTw)
{
    auto* b = new QPushButton(QString::fromLatin1(caption), parent);
    // A null or empty tip leaves the button without a tooltip, which is how callers ask for none.
    if (tip && *tip)
        b->setToolTip(QString::fromLatin1(tip));
    b->setMinimumWidth(modUtilForm::PxX(widthTw));
    return b;
}

QGroupBox* ContourManagerCore::FieldUnitsBox(QWidget* parent)
{
    auto* units = new QGroupBox(QStringLiteral("Field Units"), parent);
    // The array index is the unit code kept in fieldUnits_: 0 for dB(uV/m), 1 for mV/m. Sharing
    // the group box as parent makes the two buttons exclude each other.
    optFieldU[0] = new QRadioButton(QStringLiteral("dB(uV/m)"), units);
    optFieldU[1] = new QRadioButton(QStringLiteral("mVolts/m"), units);
    auto* lu = new QHBoxLayout(units);
    lu->addWidget(optFieldU[0]);
    lu->addWidget(optFieldU[1]);
    return units;
}

QGroupBox* ContourManagerCore::InsertBox(QWidget* parent, const char* center, bool tableManual)
{
    auto* insert = new QGroupBox(QStringLiteral("Insert Record(s)"), parent);
    cmdAddShorts = Button(insert, "Affected", "Insert records for short stations.");
    cmdAddCenter = Button(insert, center, "Insert a record for the map center.");
    auto* li = new QHBoxLayout(insert);
    li->addWidget(cmdAddShorts);
    li->addWidget(cmdAddCenter);
    // These two buttons exist just for windows that ask for them. ConnectControls does not connect
    // them, so such a window must do it itself.
    if (tableManual) {
        cmdAll = Button(insert, "Table", "");
        cmdUserDefined = Button(insert, "Manual", "User Defined or Import from Spreadsheet.");
        li->addWidget(cmdAll);
        li->addWidget(cmdUserDefined);
    }
    return insert;
}

QGroupBox* ContourManagerCore::SetBox(QWidget* parent)
{
    auto* set = new QGroupBox(QStringLiteral("Set:"), parent);
    cmdOptions = Button(set, "Options", "Set Contour options.");
    (new QHBoxLayout(set))->addWidget(cmdOptions);
    return set;
}

// Installs the window's main layout, so it may run once per window. The bottom row is returned so
// that the caller can add its own boxes, which land to the right of the stretch.
QHBoxLayout* ContourManagerCore::Arrange(Qt::Alignment closeAlign, bool statusBar)
{
    cmdQuit = Button(this, "Close", "");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdQuit, 0, closeAlign);
    bottom->addStretch();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(TabStrip1);
    // Stretch 1 gives the grid the spare height when the window grows.
    main->addWidget(MSFlexGrid1, 1);
    main->addLayout(bottom);
    if (statusBar) {
        StatusBar1 = new QStatusBar(this);
        main->addWidget(StatusBar1);
    }
    return bottom;
}

// Fills the menu made by the constructor. The full form also fills records_, bars_, paste_ and
// groupItems_, which the two MouseDown handlers use, so ConnectGridMenu belongs with a full menu.
// The short form returns before that and has no Hide/Show item.
void ContourManagerCore::BuildMenu(bool full, bool multiEdit)
{
    auto item = [this](QAction*& a, const char* name, const char* caption, void (ContourManagerCore::*run)()) {
        a = mnuPUContour->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        // The member pointer is captured by copy because the connection outlives this local
        // helper.
        connect(a, &QAction::triggered, this, [this, run] { (this->*run)(); });
    };
    item(mnuContourEdit, "mnuContourEdit", "Show/Edit Details...", &ContourManagerCore::mnuContourEdit_Click);
    if (full)
        mnubar1 = mnuPUContour->addSeparator();
    if (multiEdit)
        item(mnuContourMultiEdit, "mnuContourMultiEdit", "MultiEdit...", &ContourManagerCore::mnuContourMultiEdit_Click);
    item(mnuContourCenter, "mnuContourCenter", "Center Here", &ContourManagerCore::mnuContourCenter_Click);
    if (full)
        item(mnuContourHide, "mnuContourHide", "Hide/Show", &ContourManagerCore::mnuContourHide_Click);
    item(mnuContourHighlight, "mnuContourHighlight", "Highlight/Dim", &ContourManagerCore::mnuContourHighlight_Click);
    if (full)
        mnuBar2 = mnuPUContour->addSeparator();
    item(mnuContourCopy, "mnuContourCopy", "Copy Contours", &ContourManagerCore::mnuContourCopy_Click);
    item(mnuContourPaste, "mnuContourPaste", "Paste Contours", &ContourManagerCore::mnuContourPaste_Click);
    item(mnuContourDelete, "mnuContourDelete", "Delete Contours", &ContourManagerCore::mnuContourDelete_Click);
    if (!full)
        mnuPUContour->addSeparator();
    item(mnuGroupAdd, "mnuGroupAdd", "Add Group...", &ContourManagerCore::mnuGroupAdd_Click);
    item(mnuGroupRename, "mnuGroupRename", "Rename Group...", &ContourManagerCore::mnuGroupRename_Click);
    item(mnuGroupRemove, "mnuGroupRemove", "Remove Group", &ContourManagerCore::mnuGroupRemove_Click);
    if (!full)
        return;
    mnuContourCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    mnuContourPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    mnuContourDelete->setShortcut(QKeySequence(QKeySequence::Delete));
    mnuGroupRemove->setEnabled(false);
    // The null test is for the MultiEdit item, which is created just when multiEdit is set.
    for (QAction* a : {mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHide, mnuContourHighlight,
                       mnuContourCopy, mnuContourPaste, mnuContourDelete})
        if (a)
            records_.push_back(a);
    bars_ = {mnubar1, mnuBar2};
    paste_ = mnuContourPaste;
    // TabStrip1_MouseDown addresses these by position: 1 is rename and 2 is remove. Keep the order
    // when adding items.
    groupItems_ = {mnuGroupAdd, mnuGroupRename, mnuGroupRemove};
    // The window takes the keys itself (KeyDown); the shortcuts only label the items.
    for (QAction* a : mnuPUContour->actions())
        a->setShortcutContext(Qt::WidgetShortcut);
}

// Needs the buttons from InsertBox, SetBox, FieldUnitsBox and Arrange to exist already.
void ContourManagerCore::ConnectControls()
{
    connect(cmdAddShorts, &QPushButton::clicked, this, [this] { cmdAddShorts_Click(); });
    connect(cmdAddCenter, &QPushButton::clicked, this, [this] { cmdAddCenter_Click(); });
    connect(cmdOptions, &QPushButton::clicked, this, [this] { cmdOptions_Click(); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { cmdQuit_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optFieldU[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optFieldU_Click(i); });
    // Unlike clicked, currentChanged also fires when code moves or rebuilds the tabs, which is why
    // TabStrip1_Click tests settingTabs_ first.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int) { TabStrip1_Click(); });
}

void ContourManagerCore::ConnectGridMenu()
{
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [this](int, int) {
        // The cellPressed signal does not say which button was used, so the state is read from the
        // application while the button is still down.
        MSFlexGrid1_MouseDown((QApplication::mouseButtons() & Qt::RightButton) ? Qt::RightButton : Qt::LeftButton);
    });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { MSFlexGrid1_DblClick(); });
    // The filter sees a press before the tab bar acts on it, so TabStrip1_MouseDown can still
    // record the tab that was selected until then.
    TabStrip1->installEventFilter(this);
    MSFlexGrid1->installEventFilter(this);
}

void ContourManagerCore::PlaceWindow()
{
    modUtilForm::UpdateFormList(frame_.formName, "Load");
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn(frame_.formName, top, left, width, height);
    // A width or height of -1 means there is no usable stored size. Both are then taken as shares
    // of the screen: a shareW of 0.5 on a screen 28800 twips wide gives 14400.
    if (width == -1 || height == -1) {
        long sw = 0, sh = 0;
        modUtilForm::ScreenSizeTwips(sw, sh);
        width = std::lround(frame_.shareW * static_cast<double>(sw));
        height = std::lround(frame_.shareH * static_cast<double>(sh));
    }
    resize(modUtilForm::PxX(width), modUtilForm::PxY(height));
    modUtilForm::RestoreFormPosn(this, frame_.formName, false);
}

void ContourManagerCore::SaveWindow()
{
    modUtilForm::SaveFormPosn(this, frame_.formName, true);
    modUtilForm::UpdateFormList(frame_.formName, "unLoad");
}

void ContourManagerCore::LoadColumnWidths()
{
    const QString app = Globals().AppTitle;
    const QString section = QString::fromLatin1(frame_.columnSection);
    for (int c = 0; c < 5; ++c) {
        const ColumnWidth& cw = frame_.columns[static_cast<std::size_t>(c)];
        const QString w = Settings().GetSetting(app, section, QString::fromLatin1(cw.key), QString::fromLatin1(cw.def));
        // The column's default is parsed first because it is handed to the parse of the stored
        // text, along with the bounds 0 to 1000000.
        const long long def = IntInRange(QString::fromLatin1(cw.def), 0, 0, 1000000, QStringLiteral("column width"));
        MSFlexGrid1->setColumnWidth(c, modUtilForm::PxX(static_cast<long>(
                                           IntInRange(w, def, 0, 1000000, QStringLiteral("%1 [%2] %3").arg(app, section, QString::fromLatin1(cw.key))))));
    }
}

void ContourManagerCore::SaveColumnWidths()
{
    const QString app = Globals().AppTitle;
    const QString section = QString::fromLatin1(frame_.columnSection);
    for (int c = 0; c < 5; ++c)
        Settings().SaveSetting(app, section, QString::fromLatin1(frame_.columns[static_cast<std::size_t>(c)].key),
                               QString::number(modUtilForm::TwipsX(MSFlexGrid1->columnWidth(c))));
}

// Removing and adding tabs fires currentChanged, so a caller must hold settingTabs_ while this
// runs, as SetTabs does. When no name equals the current one, the first tab is selected.
void ContourManagerCore::FillTabs(const QStringList& names, const QString& current)
{
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    int selected = 0;
    for (const QString& name : names) {
        const int i = TabStrip1->addTab(ListedName(name));
        // The tab's text is a display form of the name. The true name goes into the tab data,
        // which TabStrip1_Click reads back as the group's key.
        TabStrip1->setTabData(i, name);
        if (name == current)
            selected = i;
    }
    // The current group's tab stays selected after a rebuild.
    if (TabStrip1->count() > 0)
        TabStrip1->setCurrentIndex(selected);
    // A tab bar filled while the window is hidden does not tell its layout
    // that it grew, so the strip would open zero pixels high.
    TabStrip1->updateGeometry();
}

void ContourManagerCore::SetCells(int row, const QStringList& texts, bool bold, bool italic)
{
    for (int col = 0; col < texts.size(); ++col) {
        auto* it = new QTableWidgetItem(texts[col]);
        if (bold || italic) {
            QFont f = it->font();
            f.setBold(bold);
            f.setItalic(italic);
            it->setFont(f);
        }
        // Row 1 goes to table row 0. The table takes ownership of the item and deletes the one it
        // replaces, so refilling a row leaks nothing.
        MSFlexGrid1->setItem(row - 1, col, it);
    }
}

void ContourManagerCore::SetColourCell(int row, const QString& text, int colour, bool italic)
{
    auto* mark = new QTableWidgetItem(text);
    if (italic) {
        QFont f = mark->font();
        f.setItalic(true);
        mark->setFont(f);
    }
    // The colour is a VB colour number and must be converted before Qt can use it. This cell is
    // the fifth column, index 4.
    mark->setBackground(VbToQColor(colour));
    MSFlexGrid1->setItem(row - 1, 4, mark);
}

void ContourManagerCore::Trap(const char* procedure, bool ask)
{
    // Call this from inside a catch block: elsewhere current_exception is null and the error is
    // lost. The reported place reads as form name, colon, procedure, colon.
    modErrorTrap::ErrTrap(std::string(frame_.formName) + ":" + procedure + ":", ask, std::current_exception());
}

// Handlers run from Qt's event loop, which exceptions must not cross, so their bodies run inside
// this. A return in the body leaves just the body, not the method that called Guard.
void ContourManagerCore::Guard(const char* procedure, const std::function<void()>& body, bool ask)
{
    try {
        body();
    } catch (...) {
        Trap(procedure, ask);
    }
}

// ---- the grid ------------------------------------------------------------------

int ContourManagerCore::Row() const { return MSFlexGrid1->currentRow() + 1; }

// Returns the 1-based first and last selected rows, widened to take in the current row. With table
// rows 2..4 selected and Row() at 5 the result is 3..5; with Row() at 8 it is 3..8. With neither a
// selection nor a current cell both ends are 0.
std::pair<int, int> ContourManagerCore::SelectedRange() const
{
    const auto ranges = MSFlexGrid1->selectedRanges();
    if (ranges.isEmpty())
        return {Row(), Row()};
    int lo = ranges.front().topRow(), hi = ranges.front().bottomRow();
    for (const auto& r : ranges) {
        lo = std::min(lo, r.topRow());
        hi = std::max(hi, r.bottomRow());
    }
    return {std::min(lo + 1, Row()), std::max(hi + 1, Row())};
}

void ContourManagerCore::SelectRows(int lo, int hi)
{
    auto* model = MSFlexGrid1->model();
    auto* sel = MSFlexGrid1->selectionModel();
    const int last = MSFlexGrid1->rowCount();
    // Clamping to 1..last needs at least one row in the grid, since std::clamp is undefined when
    // its bounds are reversed.
    lo = std::clamp(lo, 1, last);
    hi = std::clamp(hi, 1, last);
    // NoUpdate moves the current cell without touching the selection, which the next call
    // replaces. The current row ends at hi, inside the range, so SelectedRange afterwards returns
    // the same lo..hi.
    sel->setCurrentIndex(model->index(hi - 1, 0), QItemSelectionModel::NoUpdate);
    sel->select(QItemSelection(model->index(lo - 1, 0), model->index(hi - 1, 4)),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ContourManagerCore::LoadGrid(int curRow)
{
    // The store is asked last, so a call turned away by settingTabs_ does not use up a pending
    // refresh.
    if (settingTabs_ || !store_.takeRefresh || !store_.takeRefresh())
        return;
    try {
        // The tabs come first because SetTabs also makes the Settle call on the groups, and the
        // records are counted and read after it.
        SetTabs();
        MSFlexGrid1->clearContents();
        if (!frame_.keepRows)
            MSFlexGrid1->setRowCount(1);
        MSFlexGrid1->setHorizontalHeaderLabels(Headers());
        for (int c = 0; c < 5 && frame_.leftHeaders; ++c)
            if (QTableWidgetItem* h = MSFlexGrid1->horizontalHeaderItem(c))
                h->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        const int n = store_.count();
        // The grid has at least gridRows rows: with 10, three records give 10 rows and 25 give 25.
        // An empty group without keepRows stays at the single blank row set above.
        if (n > 0 || frame_.keepRows)
            MSFlexGrid1->setRowCount(std::max(n, frame_.gridRows));
        for (int i = 1; i <= n; ++i)
            FillRow(i);
        // A row of 0, used for an empty group, leaves the current cell alone.
        if (const int row = n > 0 ? RowAfterRefill(curRow, n) : 0; row >= 1)
            MSFlexGrid1->setCurrentCell(row - 1, 0);
        if (frame_.fitColumns)
            gridcolumns::FitColumnsToContent(*MSFlexGrid1);
        RepaintWhenShown();
    } catch (...) {
        // Errors of the refill are reported as LoadStations, not LoadGrid.
        Trap("LoadStations");
    }
}

void ContourManagerCore::SetTabs()
{
    // While this is set, the tab changes made by FillTabs do not reach the group switch in
    // TabStrip1_Click, and LoadGrid cannot be entered again. The catch below stays inside the
    // method so that the flag is cleared after a failure too.
    settingTabs_ = true;
    try {
        const QString current = CurrentGroup().name;
        FillTabs(GroupNames(), current);
        ChangeGroups(GroupChange::Settle, current);
    } catch (...) {
        Trap("SetTabs", false);
    }
    settingTabs_ = false;
}

void ContourManagerCore::optFieldU_Click(int index)
{
    Guard("optFieldU_Click", [&] {
        fieldUnits_ = index;
        optFieldU[static_cast<std::size_t>(index)]->setChecked(true);
        // The level texts depend on the unit, so the rows have to be written again.
        Refill();
    });
}

// ---- the pop-up menu -------------------------------------------------------------

void ContourManagerCore::MSFlexGrid1_MouseDown(Qt::MouseButton button)
{
    Guard("MSFlexGrid1_MouseDown", [&] {
        // The store learns the pressed row before HasRecord is asked below.
        NoteCurrentRow(Row());
        // This disables the record items, so the lines after it only switch on what applies. Over
        // a blank row that leaves Paste alone, and just when something has been copied.
        ShowMenuPart(true);
        paste_->setEnabled(HasCopies());
        if (HasRecord())
            for (QAction* a : records_)
                if (a != paste_)
                    a->setEnabled(true);
        if (button == Qt::RightButton)
            mnuPUContour->popup(PopupPosition());
    });
}

// The grid and the tab strip share one menu, and this shows one half and hides the other. Record
// items start disabled and group items enabled; the caller then adjusts them, so it must call this
// first.
void ContourManagerCore::ShowMenuPart(bool records)
{
    for (QAction* a : records_) {
        a->setVisible(records);
        if (records)
            a->setEnabled(false);
    }
    for (QAction* b : bars_)
        b->setVisible(records);
    for (QAction* a : groupItems_) {
        a->setVisible(!records);
        if (!records)
            a->setEnabled(true);
    }
}

void ContourManagerCore::TabStrip1_MouseDown(Qt::MouseButton button)
{
    Guard("TabStrip1_MouseDown", [&] {
        // Recorded for any button, before the tab changes, so that TabStrip1_Click can go back
        // when the new group cannot be selected.
        lastTab_ = TabStrip1->currentIndex();
        const GroupState g = CurrentGroup();
        if (!g.exists || button != Qt::RightButton)
            return;
        ShowMenuPart(false);
        QAction* remove = groupItems_[2];
        // Only an empty group, not "Deleted" and not the job's last real group, may go.
        if (!g.empty || g.deleted || g.groups == 2)
            remove->setEnabled(false);
        // "Deleted" is recognised by its name alone, so renaming it would make it an ordinary
        // group.
        if (g.deleted)
            groupItems_[1]->setEnabled(false);
        mnuPUContour->popup(PopupPosition());
    });
}

// ---- tabs and groups -----------------------------------------------------------

void ContourManagerCore::TabStrip1_Click()
{
    if (settingTabs_)
        return;
    Guard(
        "TabStrip1_Click",
        [&] {
            const QString key = TabStrip1->tabData(TabStrip1->currentIndex()).toString();
            // When the group cannot be selected, moving back to lastTab_ fires currentChanged, and
            // this method runs again for the earlier group. If that tab is already current no
            // signal comes, so it cannot loop. A lastTab_ of 0 or out of range goes to
            // ResetToTab1.
            if (ChangeGroups(GroupChange::Select, key))
                Refill();
            else if (lastTab_ > 0 && lastTab_ < TabStrip1->count())
                TabStrip1->setCurrentIndex(lastTab_);
            else
                ResetToTab1();
        },
        false);
}

void ContourManagerCore::ResetToTab1()
{
    try {
        ChangeGroups(GroupChange::First, QString());
        // The group was chosen directly above, so the tab change must not choose it again. The
        // flag has to be down before Refill because LoadGrid returns at once while it is set; the
        // catch clears it for the same reason.
        settingTabs_ = true;
        if (TabStrip1->count() > 0)
            TabStrip1->setCurrentIndex(0);
        settingTabs_ = false;
        Refill();
    } catch (...) {
        settingTabs_ = false;
        Trap("ResetToTab1");
    }
}

namespace {

// Group names are compared without regard to case: a case variant would not be filed.
std::optional<QString> FindIgnoringCase(const QStringList& names, const QString& name)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return std::nullopt;
}

}  // namespace

std::optional<ContourManagerCore::Refusal> ContourManagerCore::AddRefusal(const QString& name) const
{
    // The naming rules are tested before the duplicate check, so a name that breaks both gets the
    // rule's message. RenameRefusal tests in the opposite order.
    if (const auto why = contourmgr::GroupNameProblem(name))
        return Refusal{*why, vbOKOnly + vbCritical};
    if (FindIgnoringCase(GroupNames(), name))
        return Refusal{QStringLiteral("That Group already exists."), vbOKOnly + vbInformation};
    return std::nullopt;
}

std::optional<ContourManagerCore::Refusal> ContourManagerCore::RenameRefusal(const QString&, const QString& name) const
{
    // The old name is not exempt: confirming the unchanged text, or changing only its letter case,
    // is answered with "already exists".
    if (const auto other = FindIgnoringCase(GroupNames(), name))
        return Refusal{QStringLiteral("Group ") + *other + QStringLiteral(" already exists."), vbOKOnly + vbInformation};
    if (const auto why = contourmgr::GroupNameProblem(name))
        return Refusal{*why, vbOKOnly + vbCritical};
    return std::nullopt;
}

bool ContourManagerCore::Refused(const std::optional<Refusal>& r)
{
    // A refusal with an empty message still refuses, but shows no box.
    if (r && !r->message.isEmpty())
        MsgBox(r->message, r->style);
    return r.has_value();
}

QString ContourManagerCore::DefaultGroupName() const { return FreeGroupName(GroupNames()); }

QString ContourManagerCore::FreeGroupName(const QStringList& names)
{
    // Takes the lowest free number, filling gaps: with Group_1 and Group_3 in use it returns
    // Group_2. The list is finite, so the loop ends.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Group_%1").arg(n);
        if (!names.contains(name))
            return name;
    }
}

void ContourManagerCore::mnuGroupAdd_Click()
{
    try {
        const auto answer =
            contourmgr::InputBox(QStringLiteral("Name of New Contour Group"), QString::fromLatin1(addGroupTitle_),
                                 proposeGroupName_ ? DefaultGroupName() : QString());
        const QString name = answer ? answer->trimmed() : QString();
        // Cancelling and entering only blanks both end here silently, without a message.
        if (name.isEmpty() || Refused(AddRefusal(name)))
            return;
        calls_.addGroup(name);
        Refill();
    } catch (...) {
        Trap("mnuGroupAdd_Click", false);
        // After a failure it is uncertain which group is current, so the window returns to the
        // first one. Guard alone would not do this, hence the separate try here and in the rename.
        ResetToTab1();
    }
}

void ContourManagerCore::mnuGroupRename_Click()
{
    try {
        const GroupState g = CurrentGroup();
        if (!g.exists)
            return;
        const QString old = g.name;
        const auto answer = contourmgr::InputBox(QStringLiteral("Enter a new name for the ") + old +
                                                     QStringLiteral(" Contour Group"),
                                                 QStringLiteral("Rename Contour Group:"), old);
        const QString name = answer ? answer->trimmed() : QString();
        if (name.isEmpty() || Refused(RenameRefusal(old, name)))
            return;
        calls_.renameGroup(old, name);
        Refill();
    } catch (...) {
        Trap("mnuGroupRename_Click", false);
        ResetToTab1();
    }
}

void ContourManagerCore::mnuGroupRemove_Click()
{
    Guard(
        "mnuGroupRemove_Click",
        [&] {
            // Nothing is asked or checked here; TabStrip1_MouseDown keeps the item disabled for
            // groups that must stay. The removed group was the current one, so the first tab is
            // selected next.
            calls_.removeGroup();
            ResetToTab1();
        },
        false);
}

// ---- record commands -------------------------------------------------------------

void ContourManagerCore::MarkRows(const char* procedure, void (*mark)(int, int))
{
    Guard(procedure, [&] {
        if (!HasRecord())
            return;
        // The range is read before the refill, which rebuilds the rows and may move the current
        // cell; SelectRows can then restore it.
        const auto [lo, hi] = SelectedRange();
        mark(lo, hi);
        Refill();
        if (reselectAfterMark_)
            SelectRows(lo, hi);
    });
}

void ContourManagerCore::mnuContourHide_Click() { MarkRows("mnuContourHide_Click", calls_.hide); }

void ContourManagerCore::mnuContourHighlight_Click() { MarkRows("mnuContourHighlight_Click", calls_.highlight); }

void ContourManagerCore::mnuContourCopy_Click()
{
    Guard("mnuContourCopy_Click", [&] {
        // The range 1..0 is empty. It is passed before the record test, so it also happens when
        // there is no record to copy.
        CopyRows(1, 0);
        if (!HasRecord())
            return;
        const auto [lo, hi] = SelectedRange();
        CopyRows(lo, hi);
    });
}

void ContourManagerCore::mnuContourPaste_Click()
{
    Guard("mnuContourPaste_Click", [&] {
        PasteRows();
        Refill();
    });
}

void ContourManagerCore::mnuContourDelete_Click()
{
    Guard("mnuContourDelete_Click", [&] {
        // The range is fixed before DeleteReady and the message box run, so the rows deleted are
        // those selected when the command was given.
        const auto [lo, hi] = SelectedRange();
        if (!DeleteReady(lo))
            return;
        // From "Deleted" a record goes for good, once the user agrees; elsewhere it moves there.
        if (CurrentGroup().deleted) {
            if (MsgBox(QStringLiteral("Delete Contours?"), vbOKCancel + deleteStyle_) == vbOK)
                calls_.deleteForGood(lo, hi);
            else if (cancelledDeleteKeepsJob_)
                return;
        } else {
            calls_.moveToDeleted(lo, hi);
        }
        Refill();
        SetJobChanged(true);
    });
}

// ---- keys and events ---------------------------------------------------------------

ContourManagerCore::Key ContourManagerCore::Classify(int key, Qt::KeyboardModifiers mods)
{
    // Other modifier bits, such as the keypad's, are dropped, so the keypad's Delete counts as the
    // plain key. Ctrl+Shift+C copies like Ctrl+C, while Ctrl+Alt+C and Shift+Delete come out as
    // Other.
    const Qt::KeyboardModifiers m = mods & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const bool ctrl = m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Delete && m == Qt::NoModifier)
        return Key::Delete;
    if (key == Qt::Key_C && ctrl)
        return Key::Copy;
    if (key == Qt::Key_V && ctrl)
        return Key::Paste;
    if (key == Qt::Key_Escape)
        return Key::Escape;
    return Key::Other;
}

// False means the key was not used and goes on to Qt's normal handling; true swallows it.
bool ContourManagerCore::KeyDown(int, Qt::KeyboardModifiers) { return false; }

void ContourManagerCore::keyPressEvent(QKeyEvent* event)
{
    if (!KeyDown(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

bool ContourManagerCore::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Catches keys while the grid or tab strip has the focus, before that widget acts on them.
        // A key refused here may travel up to keyPressEvent and be offered again, so KeyDown must
        // change nothing when it returns false.
        if (KeyDown(k->key(), k->modifiers()))
            return true;
    }
    // The press is not swallowed, so the tab bar still handles it after lastTab_ has been
    // recorded.
    if (watched == TabStrip1 && event->type() == QEvent::MouseButtonPress)
        TabStrip1_MouseDown(static_cast<QMouseEvent*>(event)->button());
    return QWidget::eventFilter(watched, event);
}

bool ContourManagerCore::event(QEvent* event)
{
    // Changes made while the window was away show when it comes back.
    if (refillOnActivate_ && event->type() == QEvent::WindowActivate)
        LoadGrid(0);
    return QWidget::event(event);
}

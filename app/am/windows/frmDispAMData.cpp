/*
 * Runs AM station searches and shows their result as a grid with a detail form for the current
 * row. The search methods fill a database, remember it in SearchDB and end in requeryAMGrid, which
 * rebuilds the display table, refills the grid and takes the current row. Taking a row reads its
 * three hidden keys, offers the station to the new-job wizard and passes on its antenna pattern.
 * Outside windows are reached only through the callables in AMResultsWindows. Closing sets
 * unloaded_, after which Loaded no longer returns the window.
 */
#include "app/am/windows/frmDispAMData.h"

#include "app/am/modAM.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/core/StationNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/windows/DesktopInput.h"
#include "platform/ui/windows/GridColumns.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFormLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A QPointer turns null by itself once the window is deleted, so no dangling pointer is left after
// a close.
QPointer<frmDispAMData>& TheInstance()
{
    static QPointer<frmDispAMData> p;
    return p;
}

// Tied to the scope so that the normal cursor returns on an exception too. In the searches it is a
// local of the try block, so it is already gone when the catch calls Fail and its message box
// opens.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

// One shared set of callables joining this window to the rest of the program. Any of them may be
// unset, so each is tested before it is called.
AMResultsHost& AMResultsWindows()
{
    static AMResultsHost h;
    return h;
}

frmDispAMData* frmDispAMData::Loaded()
{
    frmDispAMData* f = TheInstance().data();
    // A closed window with WA_DeleteOnClose is deleted only later, when control is back in the
    // event loop. Until then the pointer is still valid, and the flag keeps the dying window from
    // being reused.
    return f && !f->unloaded_ ? f : nullptr;
}

frmDispAMData* frmDispAMData::Get()
{
    if (frmDispAMData* f = Loaded())
        return f;
    auto* f = new frmDispAMData(nullptr);
    f->setAttribute(Qt::WA_DeleteOnClose);
    // Set before addWindow runs, so that code called from there already finds this window through
    // Loaded instead of creating a second one.
    TheInstance() = f;
    if (AMResultsWindows().addWindow)
        AMResultsWindows().addWindow(f);
    // In the main window the results sit in a frame of their own; closing
    // the results closes the frame too, or an empty one stays behind.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(f->parentWidget()))
        QObject::connect(f, &QObject::destroyed, frame, [frame] { frame->close(); });
    return f;
}

frmDispAMData::frmDispAMData(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDispAMData"));
    setWindowTitle(QStringLiteral("Database Search Results"));
    auto* bar = new QSplitter(Qt::Vertical, this);
    auto* view = new QScrollArea;
    view->setWidgetResizable(true);
    DataForm = new QWidget;
    // The form layout is owned by DataForm; DetailDisplay relies on this type when it casts the
    // layout back.
    new QFormLayout(DataForm);
    view->setWidget(DataForm);
    DataGrid1 = new QTableWidget(0, 0);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid's own context menu is off because the pop-ups are opened from the mouse press in
    // eventFilter.
    DataGrid1->setContextMenuPolicy(Qt::PreventContextMenu);
    bar->addWidget(view);
    bar->addWidget(DataGrid1);
    auto* status = new QStatusBar;
    panel_[0] = new QLabel;
    panel_[1] = new QLabel;
    status->addWidget(panel_[0], 1);
    status->addWidget(panel_[1]);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(bar, 1);
    l->addWidget(status);

    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn("frmDispAMData", top, left, width, height);
    long sw = 0, sh = 0;
    modUtilForm::ScreenSizeTwips(sw, sh);
    // Without a stored size the window takes six tenths of the screen: a screen 20000 twips wide
    // gives 12000.
    if (height <= 0)
        height = std::lround(0.6 * sh);
    if (width <= 0)
        width = std::lround(0.6 * sw);
    resize(modUtilForm::PxX(width), modUtilForm::PxY(height));
    modUtilForm::RestoreFormPosn(this, "frmDispAMData", false);
    bar->setSizes({modUtilForm::PxY(height / 2), modUtilForm::PxY(height / 2)});
    setMinimumSize(modUtilForm::PxX(8000), modUtilForm::PxY(1000));
    modUtilForm::UpdateFormList("frmDispAMData", "Load");

    connect(DataGrid1, &QTableWidget::currentCellChanged, this, [this](int, int, int, int) { DataGrid1_SelChange(); });
    connect(DataGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { DataGrid1_DblClick(); });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int, int, int) { save_ColWidth(); });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { selectColumn(c); });
    // Mouse presses reach the viewports of the table and its header, not the widgets themselves,
    // so the filter is installed on both.
    DataGrid1->viewport()->installEventFilter(this);
    DataGrid1->horizontalHeader()->viewport()->installEventFilter(this);
}

frmDispAMData::~frmDispAMData()
{
    // Covers a window deleted without having been closed.
    if (!unloaded_)
        Form_Unload();
}

void frmDispAMData::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the position is stored, so a second call returns at once and the place is kept a
    // single time, whether closing or deletion comes first.
    unloaded_ = true;
    companion::KeepPlace(this, "frmDispAMData", true, "unLoad");
}

void frmDispAMData::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmDispAMData::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmDispAMData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::RightButton) {
            // A right press on a row makes it current first, so that the pop-up acts on the row
            // under the pointer. Below the last row rowAt gives -1 and the current row stays. A
            // press on the header skips this and leaves a selected column as it is.
            if (watched == DataGrid1->viewport()) {
                const int row = DataGrid1->rowAt(m->position().toPoint().y());
                if (row >= 0)
                    selectRow(row);
            }
            DataGrid1_MouseDown(Qt::RightButton);
            // The press is swallowed, so neither the table nor the header changes the selection
            // after the pop-up.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDispAMData::Fail(const char* procedure, const std::exception& e)
{
    // Logged for the record; the user is told plainly, the window stays as it was.
    bool ask = false;
    modErrorTrap::ErrTrap(std::string("frmDispAMData:") + procedure + ":", ask, e);
    MsgBox(QStringLiteral("The search failed: ") + QString::fromStdString(e.what()), vbOKOnly + vbExclamation,
           QStringLiteral("Database Search Results"));
}

void frmDispAMData::NewAMSearchByLocation(const QString& dbFile, double range_km, double lat, double lonWest)
{
    const QString db = dbFile.isEmpty() ? DbState().gAMWorkDBPath : dbFile;
    try {
        WaitCursor wait;
        // Forgets a note left by the previous search. Otherwise the next row without a note would
        // put that search's old status text back over the new one.
        noting_ = false;
        ShowSearching(DbState().gAMDBPath);
        // Lets the status text be painted before the search blocks the event loop.
        QCoreApplication::processEvents();
        amsrch::SearchByLocation(db, range_km, lat, lonWest);
        // Set only once the search has returned, so after a failed one sorting and export keep
        // working on the database the grid came from.
        SearchDB = db;
        requeryAMGrid(QString());
    } catch (const std::exception& e) {
        Fail("NewAMSearchByLocation", e);
    }
}

void frmDispAMData::AMSearchByVarious(const QString& dbFile, const amsrch::VariousCriteria& c)
{
    const QString db = dbFile.isEmpty() ? DbState().gAMWorkDBPath : dbFile;
    try {
        WaitCursor wait;
        noting_ = false;
        ShowSearching(DbState().gAMDBPath);
        QCoreApplication::processEvents();
        // A negative result means there is nothing to show: the grid and SearchDB stay as they
        // were, without a message.
        if (amsrch::SearchByVarious(db, c) < 0)
            return;
        SearchDB = db;
        requeryAMGrid(QString());
    } catch (const std::exception& e) {
        Fail("AMSearchByVarious", e);
    }
}

void frmDispAMData::NewAMSearch(std::int32_t applicationId, const QString& dbFile)
{
    try {
        // Thrown inside the try so that an unset callable is reported through Fail like any other
        // search error.
        if (!AMResultsWindows().fillByApplication)
            throw std::runtime_error("the search by facility is not available");
        WaitCursor wait;
        // The callable returns the path of the database it filled, and the grid, sorting and
        // export read from that one afterwards.
        SearchDB = AMResultsWindows().fillByApplication(applicationId, dbFile);
        requeryAMGrid(QString());
    } catch (const std::exception& e) {
        Fail("NewAMSearch", e);
    }
}

void frmDispAMData::NewAMSearchByFacility(long long facilityId, const QString& dbFile)
{
    const QString db = dbFile.isEmpty() ? DbState().gAMWorkDBPath : dbFile;
    // Stays -1 when the facility has no application, and NewAMSearch is then called with -1.
    std::int32_t app = -1;
    try {
        // Every application of a facility leads to all its antenna systems.
        db::Database d(db, db::OpenMode::ReadOnly);
        const auto v = d.QueryValue(
            QStringLiteral("SELECT application_id FROM am_eng_data WHERE facility_id = ?1 ORDER BY application_id"),
            static_cast<qint64>(facilityId));
        if (v && !v->isNull())
            app = v->toInt();
    } catch (const std::exception& e) {
        Fail("NewAMSearch", e);
        return;
    }
    // Called after the try block has ended, so the read-only database object is gone before the
    // fill begins. NewAMSearch reports its own errors.
    NewAMSearch(app, db);
}

// Rebuilds datadisptbl in the given order and reloads the whole grid from it. The last three
// columns are the facility, application and antenna system keys; with 12 columns, 0 to 8 are shown
// and 9 to 11 hidden. The loops over visible columns here, in DetailDisplay, save_ColWidth and
// SortGrid all count on this layout.
void frmDispAMData::requeryAMGrid(const QString& orderBy)
{
    const QString db = SearchDB.isEmpty() ? DbState().gAMWorkDBPath : SearchDB;
    // Remembered before the refill, so that after a sort the same station is current again even
    // though its row number has changed. Zero means no row was taken yet.
    const std::int32_t keep = CurAntSysID;
    ResultCount = amsrch::BuildDisplayTable(db, orderBy);
    db::Database d(db, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM datadisptbl"));
    const int cols = st.ColumnCount();
    QStringList heads;
    for (int c = 0; c < cols; ++c)
        heads << st.ColumnName(c);
    // While the table is being rebuilt its current cell changes; with the signals blocked,
    // DataGrid1_SelChange does not run on half-filled rows.
    QSignalBlocker block(DataGrid1);
    DataGrid1->clear();
    DataGrid1->setColumnCount(cols);
    DataGrid1->setHorizontalHeaderLabels(heads);
    DataGrid1->setRowCount(ResultCount);
    int row = 0, keepRow = 0;
    // The row limit keeps the writing inside the rows the grid was given, should the table yield
    // more than the reported count.
    while (st.Step() && row < ResultCount) {
        for (int c = 0; c < cols; ++c)
            DataGrid1->setItem(row, c,
                               new QTableWidgetItem(stationnames::IsNameColumn(heads[c])
                                                        ? stationnames::NameCell(st.GetValue(c))
                                                        : st.GetValue(c).toString()));
        if (st.GetValue(cols - 1).toInt() == keep && keep != 0)
            keepRow = row;
        ++row;
    }
    for (int c = std::max(0, cols - 3); c < cols; ++c)
        DataGrid1->setColumnHidden(c, true);
    // Saved widths (twips) of the shown columns.
    for (int c = 0; c < cols - 3; ++c)
        for (const auto& f : amsrch::gAMDispFields())
            if (f.Caption == heads[c] && f.ColWidth >= 150)
                DataGrid1->setColumnWidth(c, modUtilForm::PxX(f.ColWidth));
    gridcolumns::FitColumnsToContent(*DataGrid1);
    {
        QString heading;
        bool ascending = true;
        // The ordering text is what SortGrid built, such as "[Frequency] asc". An empty one leaves
        // no column to mark, and -1 is passed.
        const bool sorted = gridcolumns::ParseOrdering(orderBy, heading, ascending);
        gridcolumns::MarkSortedColumn(*DataGrid1->horizontalHeader(), sorted ? static_cast<int>(heads.indexOf(heading)) : -1,
                                      ascending);
    }
    panel_[1]->setText(QStringLiteral("Found %1 Records").arg(ResultCount));
    if (ResultCount > 0)
        DataGrid1->setCurrentCell(keepRow, 0);
    block.unblock();
    // The selection signal was blocked, so its two effects are produced by hand: ShowResults
    // refills the details and TakeRow handles the row.
    ShowResults();
    if (ResultCount > 0)
        TakeRow(true);
}

void frmDispAMData::ShowResults()
{
    DetailDisplay();
    // A plain show would leave a minimized window minimized.
    if (isMinimized())
        showNormal();
    show();
    raise();
    // The table is the window's focus from its first showing on, so that
    // its next activation (Ctrl+Tab, a click on its title) gives the focus
    // to it, its current row drawn, not to the details, which draw none.
    if (!focusWidget() || qobject_cast<QScrollArea*>(focusWidget()))
        DataGrid1->setFocus(Qt::OtherFocusReason);
}

void frmDispAMData::DetailDisplay()
{
    auto* form = static_cast<QFormLayout*>(DataForm->layout());
    // removeRow also deletes the row's label and value, so rebuilding the form for each row leaves
    // no old widgets behind.
    while (form->rowCount() > 0)
        form->removeRow(0);
    // With no current row the headings still appear, each with an empty value.
    const int row = currentRow();
    for (int c = 0; c < DataGrid1->columnCount() - 3; ++c) {
        const QString head = DataGrid1->horizontalHeaderItem(c)->text();
        const QTableWidgetItem* it = row >= 0 ? DataGrid1->item(row, c) : nullptr;
        auto* value = new QLabel(it ? it->text() : QString());
        // The column heading serves as the object name, which is how detailValue finds the value
        // again.
        value->setObjectName(head);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(head + QLatin1Char(':'), value);
    }
}

// Writes the visible widths into the shared field list, in twips, where requeryAMGrid picks them
// up at the next refill. Fields are matched by caption, not by column number.
void frmDispAMData::save_ColWidth()
{
    for (int c = 0; c < DataGrid1->columnCount() - 3; ++c) {
        const QString head = DataGrid1->horizontalHeaderItem(c)->text();
        for (auto& f : amsrch::gAMDispFields())
            if (f.Caption == head)
                f.ColWidth = static_cast<int>(modUtilForm::TwipsX(DataGrid1->columnWidth(c)));
    }
}

void frmDispAMData::SortGrid(const QString& direction)
{
    try {
        const auto cols = DataGrid1->selectionModel()->selectedColumns();
        if (cols.isEmpty())
            return;
        const int c = cols.front().column();
        // The three hidden key columns are not offered for sorting.
        if (c >= DataGrid1->columnCount() - 3)
            return;
        // Copied before the refill, which replaces the header items. The brackets let a heading
        // with blanks in it stand as one name in the ordering.
        const QString head = DataGrid1->horizontalHeaderItem(c)->text();
        DataGrid1->clearSelection();
        requeryAMGrid(QLatin1Char('[') + head + QStringLiteral("] ") + direction);
    } catch (const std::exception& e) {
        Fail("SortGrid", e);
    }
}

// Exports from the database of the last search. Unlike the searches it catches nothing, so a
// failure reaches the caller.
void frmDispAMData::ExportDataToCSV(const QString& path)
{
    amsrch::ExportCsv(SearchDB.isEmpty() ? DbState().gAMWorkDBPath : SearchDB, path);
}

// The database's file name, as the search windows show it: its whole path,
// under a long data folder, would be cut in the panel. The path stays in
// the panel's tip.
void frmDispAMData::ShowSearching(const QString& dbPath)
{
    panel_[0]->setText(dbPath.isEmpty() ? QString() : QStringLiteral("Searching ") + QFileInfo(dbPath).fileName());
    panel_[0]->setToolTip(dbPath);
}

// Panels count from 1: statusText(2) returns the "Found ... Records" text, and a number outside 1
// and 2 gives an empty string.
QString frmDispAMData::statusText(int panel) const
{
    return panel >= 1 && panel <= 2 ? panel_[panel - 1]->text() : QString();
}

QString frmDispAMData::detailValue(const QString& caption) const
{
    const auto* l = DataForm->findChild<QLabel*>(caption);
    return l ? l->text() : QString();
}

int frmDispAMData::currentRow() const { return DataGrid1->currentRow(); }

// Changing the current cell raises the grid's signal, so this also refreshes the details and hands
// the row to the wizard.
void frmDispAMData::selectRow(int row) { DataGrid1->setCurrentCell(row, 0); }

void frmDispAMData::selectColumn(int column)
{
    DataGrid1->clearSelection();
    // Goes through the selection model because the grid itself is set to select single rows.
    // SortGrid and DataGrid1_MouseDown later find the column through selectedColumns.
    DataGrid1->selectionModel()->select(
        QItemSelection(DataGrid1->model()->index(0, column),
                       DataGrid1->model()->index(std::max(0, DataGrid1->rowCount() - 1), column)),
        QItemSelectionModel::Select | QItemSelectionModel::Columns);
    if (AMResultsWindows().setSortTarget)
        AMResultsWindows().setSortTarget(this);
}

// Loads the three Cur keys from the last columns; with 12 columns these are 9, 10 and 11. An empty
// or non-numeric cell counts as 0. When the row is out of range the members keep their former
// values.
bool frmDispAMData::ReadKeys(int row)
{
    const int n = DataGrid1->columnCount();
    if (row < 0 || row >= DataGrid1->rowCount() || n < 3)
        return false;
    auto key = [&](int c) {
        const QTableWidgetItem* it = DataGrid1->item(row, c);
        return it ? it->text().toInt() : 0;
    };
    CurFacID = key(n - 3);
    CurAppID = key(n - 2);
    CurAntSysID = key(n - 1);
    return true;
}

// Handles the current row in two independent steps: the station's data for the wizard, then its
// antenna pattern. With toWizard true the row was merely moved to, and remarks go to the status
// bar; with false the user double-clicked, the wizard is left alone and remarks come in a box.
void frmDispAMData::TakeRow(bool toWizard)
{
    if (!ReadKeys(currentRow()))
        return;
    const QString db = SearchDB.isEmpty() ? DbState().gAMWorkDBPath : SearchDB;
    // Declared outside the first try because the pattern step uses it as well; it stays empty when
    // the facility cannot be read.
    QString call;
    try {
        AmFacility_Type fac;
        modAM::InitAMFac(db, CurFacID, fac);
        if (CurAppID != 0)
            modAM::InitAMApp(db, CurAppID, fac);
        call = fac.fac_callsign.ToText().trimmed();
        const auto site = amsrch::SiteOf(db, CurAntSysID);
        if (toWizard && site && AMResultsWindows().newJobSelection)
            AMResultsWindows().newJobSelection(call, fac.fac_frequency.ToDouble(), site->first, site->second);
    } catch (const std::exception&) {
        // A row whose station cannot be read leaves the wizard as it was.
    }
    // What keeps the row's pattern from being shown as stored, in plain words:
    // told in a box when the user asked for the pattern (a double-click), on
    // the status bar while an open pattern window follows the rows.
    // The call sign is isolated, so that a right-to-left one takes neither the
    // colon nor the antenna system's number into its own direction.
    const QString named = call.isEmpty() ? QString() : ShownName(call) + QStringLiteral(": ");
    const QString station = named +
                            QStringLiteral("antenna system %1").arg(CurAntSysID);
    QString trouble, shortfall;
    try {
        modAM::AMState& s = modAM::State();
        AmAntSys_Type sys;
        AmTowerArray towers;
        AmAugArray augs;
        AmPattern_Type pattern;
        const bool hasTowers = modAM::InitAMAnt(db, CurAntSysID, sys, towers, augs, pattern, s.gAMGWave, &shortfall);
        const int kind = modAM::PatternKind(sys);
        // Kind 1 takes the EO field, kind 2 the EA field, and any other kind the ET field.
        const auto& field = kind == 1 ? pattern.EO : kind == 2 ? pattern.EA : pattern.ET;
        std::array<float, 72> v{};
        bool any = false;
        for (std::size_t i = 0; i < 72; ++i) {
            v[i] = static_cast<float>(field[i]);
            // One value above zero is enough for a pattern; with all 72 at zero or below the row
            // is reported as radiating no field.
            any = any || v[i] > 0;
        }
        if (!hasTowers)
            trouble = station + QStringLiteral(" lists no towers in the station database, so it has no pattern to show.");
        else if (!any)
            trouble = station + QStringLiteral(" radiates no field by its station database values, so it has no "
                                               "pattern to show.");
        else if (AMResultsWindows().showPattern)
            AMResultsWindows().showPattern(call, v, !toWizard);
    } catch (const std::exception& e) {
        // Said, not trapped: the trap counts its errors against the program,
        // and moving through the rows of a damaged database is no fault.
        trouble = named + QString::fromStdString(e.what());
        // Closes the error text with a full stop, unless it has one, before the next sentence is
        // added.
        if (!trouble.endsWith(u'.'))
            trouble += u'.';
        trouble += QStringLiteral(" No pattern is shown.");
    }
    if (!shortfall.isEmpty())
        shortfall = named + shortfall +
                    QStringLiteral(" Its theoretical pattern is shown.");
    // A reason for showing no pattern outranks a remark about the one shown. In a box the first
    // gets the exclamation icon, the second the information icon.
    const QString note = trouble.isEmpty() ? shortfall : trouble;
    if (!toWizard) {
        if (!note.isEmpty())
            MsgBox(note, vbOKOnly + (trouble.isEmpty() ? vbInformation : vbExclamation),
                   QStringLiteral("AM Antenna Pattern"));
        return;
    }
    // The search's own status comes back on a row whose pattern is whole.
    if (!note.isEmpty()) {
        // The panel is saved only at the first of several noted rows. Moving from noted row A to
        // noted row B keeps the text from before A, and a following row without a note brings that
        // text back.
        if (!noting_)
            keptStatus_ = panel_[0]->text();
        noting_ = true;
        panel_[0]->setText(note);
    } else if (noting_) {
        noting_ = false;
        panel_[0]->setText(keptStatus_);
    }
}

// Runs on every change of the current cell, so a move to another column of the same row repeats
// the work too.
void frmDispAMData::DataGrid1_SelChange()
{
    DetailDisplay();
    TakeRow(true);
}

void frmDispAMData::DataGrid1_DblClick() { TakeRow(false); }

// Returns true only when the contour entry was picked, in which case the window has been closed. A
// given choose replaces the contour pop-up with its own answer and also skips the sort menu.
bool frmDispAMData::DataGrid1_MouseDown(Qt::MouseButton button, const std::function<bool()>& choose)
{
    if (button != Qt::RightButton)
        return false;
    // With a whole column selected the pop-up offers sorting; this window is
    // the sort target.
    const auto cols = DataGrid1->selectionModel()->selectedColumns();
    if (!cols.isEmpty() && !choose) {
        QMenu menu(this);
        QAction* asc = menu.addAction(QStringLiteral("Sort Ascending"));
        QAction* desc = menu.addAction(QStringLiteral("Sort Descending"));
        // A dismissed menu returns null, which matches neither action, so nothing is sorted.
        QAction* chosen = menu.exec(PopupPosition());
        if (chosen == asc)
            SortGrid(QStringLiteral("asc"));
        else if (chosen == desc)
            SortGrid(QStringLiteral("desc"));
        return false;
    }
    // The keys are read afresh from the current row, so that what is handed on belongs to the row
    // the pop-up was opened for.
    if (!ReadKeys(currentRow()))
        return false;
    bool picked = false;
    if (choose) {
        picked = choose();
    } else {
        QMenu menu(this);
        QAction* add = menu.addAction(QStringLiteral("Add to Contour List"));
        picked = menu.exec(PopupPosition()) == add;
    }
    if (!picked)
        return false;  // a dismissed pop-up leaves the window open
    if (AMResultsWindows().addToContourList)
        AMResultsWindows().addToContourList(CurAntSysID, CurAppID, CurFacID);
    else
        MsgBox(QStringLiteral("Add to Contour List is not part of this program."), vbOKOnly + vbInformation);
    close();
    return true;
}

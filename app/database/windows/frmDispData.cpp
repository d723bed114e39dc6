/*
 * Shows the results of an FM or TV search as a grid with the current record's details above it,
 * one window per service. A search fills a result table in the searched database, requeryGrid
 * derives datadisptbl from it, and the model loads that; sorting repeats only the last two steps.
 * Moving the current row refreshes the detail labels, and ReadKey passes the row's application id
 * to the shared panel state, from which a rebuilt grid finds its row again. Captions tie grid
 * columns, detail labels and saved widths together. The host's hooks are optional, and Form_Unload
 * runs once per window, whether it is closed or simply destroyed.
 */
#include "app/database/windows/frmDispData.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/windows/GridColumns.h"
#include "app/database/DamagedDatabase.h"
#include "app/database/SearchFields.h"
#include "app/database/SearchPrint.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/modDbState.h"
#include "app/core/StationNames.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// One slot per service. QPointer turns null by itself when its window is destroyed, so a slot
// never dangles.
QPointer<frmDispData>& Slot(frmDispData::Service s)
{
    static QPointer<frmDispData> fm, tv;
    return s == frmDispData::Service::TV ? tv : fm;
}

// Both the narrowest width a drag can leave and the limit under which a stored width counts as not
// saved. At 15 twips to the pixel it is 10 pixels.
constexpr int kMinColWidth = 150;   // twips

}  // namespace

// The hooks the main window may set. Each one is tested before it is called, so the results
// windows also work without a host.
ResultsHost& ResultsWindows()
{
    static ResultsHost h;
    return h;
}

// The name is more than a label: it is the key of the saved position and of the form list, and
// what gCallingForm holds while the popup menu is up.
QString frmDispData::NameOf(Service service)
{
    return service == Service::TV ? QStringLiteral("frmTVDispData") : QStringLiteral("frmDispData");
}

// Makes the window on the first call and returns the same one until it is unloaded. The caller
// does not own it: it deletes itself on closing.
frmDispData* frmDispData::Get(Service service)
{
    QPointer<frmDispData>& slot = Slot(service);
    if (!slot) {
        slot = new frmDispData(service);
        if (ResultsWindows().addWindow)
            ResultsWindows().addWindow(slot);
        // The constructor has already placed the bare widget. If the host has since put it in an
        // MDI subwindow, that frame has to be sized instead, so the placing is repeated.
        slot->PlaceWindow();
    }
    slot->setEnabled(true);
    return slot;
}

// Unlike Get this creates nothing; it gives null when the service has no results window.
frmDispData* frmDispData::Loaded(Service service) { return Slot(service).data(); }

frmDispData::frmDispData(Service service, QWidget* parent) : QWidget(parent), service_(service)
{
    setObjectName(NameOf(service));
    setAttribute(Qt::WA_DeleteOnClose);
    modUtilForm::UpdateFormList(objectName().toStdString(), "load");
    setWindowTitle(QStringLiteral("Database Search Results"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    gBar = new QSplitter(Qt::Vertical, this);
    gBar->setObjectName(QStringLiteral("gBar"));
    ViewPort = new QScrollArea(gBar);
    ViewPort->setObjectName(QStringLiteral("ViewPort"));
    // Made without a parent because setWidget below hands its ownership to the scroll area.
    DataForm = new QWidget;
    DataForm->setObjectName(QStringLiteral("DataForm"));
    ViewPort->setWidget(DataForm);
    // DetailDisplay sizes DataForm by hand; a resizable widget would be fitted to the view
    // instead.
    ViewPort->setWidgetResizable(false);
    DataGrid1 = new QTableView(gBar);
    DataGrid1->setObjectName(QStringLiteral("DataGrid1"));
    Adodc1 = new StationTableModel(this);
    Adodc1->setObjectName(QStringLiteral("Adodc1"));
    DataGrid1->setModel(Adodc1);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectItems);
    DataGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    DataGrid1->hide();
    gBar->addWidget(ViewPort);
    gBar->addWidget(DataGrid1);
    // The stations' table takes the focus first as the window becomes the
    // active one (Ctrl+Tab, a click on its title), its current cell drawn;
    // the details above it come next by Tab.
    QWidget::setTabOrder(DataGrid1, ViewPort);
    layout->addWidget(gBar, 1);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    for (QLabel*& p : panel_) {
        p = new QLabel(StatusBar1);
        StatusBar1->addWidget(p, 1);
    }
    layout->addWidget(StatusBar1);

    // Mouse presses in a table arrive at its viewport and key presses at the table itself, so both
    // are watched.
    DataGrid1->viewport()->installEventFilter(this);
    DataGrid1->installEventFilter(this);
    ViewPort->viewport()->installEventFilter(this);
    DataForm->installEventFilter(this);
    // setModel gives the table a new selection model, so these connections have to come after it.
    // The details are refreshed first, then the record is offered to the new job window.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        UpdateDetails();
        DataGrid1_RowColChange();
    });
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { DataGrid1_SelChange(); });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { headingPicked_ = true; });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int) { DataGrid1_ColResize(column); });

    // A normal window is never narrower than 8000 twips or lower than 1000.
    setMinimumSize(modUtilForm::PxX(8000), modUtilForm::PxY(1000));
    PlaceWindow();
}

// Applies the stored position, or a default size when no width or height is stored: 70% of the
// screen's width and 50% (FM) or 40% (TV) of its height. On a 1920 by 1080 screen at 15 twips to
// the pixel, FM gets 20160 by 8100 twips, that is 1344 by 540 pixels.
void frmDispData::PlaceWindow()
{
    long top = 0, left = 0, width = 0, height = 0;
    modUtilForm::GetScrnPosn(objectName().toStdString(), top, left, width, height);
    const bool sizeStored = width > 0 && height > 0;
    // Inside an MDI area the subwindow is the frame the user sees; standing alone, the widget is
    // its own.
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    if (!sizeStored) {
        long sw = 0, sh = 0;
        modUtilForm::ScreenSizeTwips(sw, sh);
        frame->resize(modUtilForm::PxX(std::lround(0.7 * sw)),
                      modUtilForm::PxY(std::lround((service_ == Service::TV ? 0.4 : 0.5) * sh)));
    }
    modUtilForm::RestoreFormPosn(this, objectName().toStdString(), sizeStored);
}

// Covers a window destroyed without a close event, for example along with its parent. After a
// normal close unloading_ is already set and nothing runs twice.
frmDispData::~frmDispData()
{
    if (!unloading_)
        Form_Unload();
}

// The service's shared field list, not a copy: widths written through it outlast this window.
std::vector<DispField_Type>& frmDispData::fields() const
{
    return service_ == Service::TV ? searchfields::gTVDispFields() : searchfields::gDispFields();
}

// Call only from a catch block, since the current exception is read here. The line is the step
// counter the caller advances as it works, and tells the log which stage failed.
void frmDispData::Trap(const char* procedure, int line)
{
    const std::string where = objectName().toStdString() + ":" + procedure + ":" + std::to_string(line);
    // A damaged file is no fault of the program: it is named with what to
    // do, and logged, without the trap's question.
    const bool ofJob = resultFromJob_ && !Globals().gJobFilePath.isEmpty();
    // Stays empty for a result of the open job, where the job file is passed as the damaged file
    // instead.
    const QString packed = ofJob ? QString() : service_ == Service::TV ? DbState().gTVDBPath : Globals().gFMDBPath;
    if (const auto text = damageddb::DamagedSearchText(std::current_exception(), ofJob ? Globals().gJobFilePath : SearchDBPath,
                                                       packed)) {
        try {
            // Rethrown only to get at its text for the log entry.
            std::rethrow_exception(std::current_exception());
        } catch (const std::exception& e) {
            modErrorTrap::WriteErrorLog(where + ": damaged database " + SearchDBPath.toStdString() + ": " + e.what());
        }
        MsgBox(*text, vbOKOnly + vbExclamation,
               service_ == Service::TV ? QStringLiteral("TV Database Error") : QStringLiteral("FM Database Error"));
        return;
    }
    bool show = true;
    modErrorTrap::ErrTrap(where, show, std::current_exception());
}

// The database's file name, as the search windows show it: its whole path,
// under a long data folder, would be cut in the panel. The path stays in
// the panel's tip.
void frmDispData::ShowSearching(const QString& dbPath)
{
    panel_[0]->setText(dbPath.isEmpty() ? QString() : QStringLiteral("Searching ") + QFileInfo(dbPath).fileName());
    panel_[0]->setToolTip(dbPath);
}

// Panels count from 1: panel 2 is panel_[1], the "Found n Records" text. A number outside 1 to 3
// gives an empty string.
QString frmDispData::statusText(int panel) const
{
    return panel >= 1 && panel <= 3 ? panel_[panel - 1]->text() : QString();
}

// Runs a query against a database and shows what it finds. The steps depend on each other: the
// path and the job flag are set first because requeryGrid and Trap read them, then the result
// table is filled, then the grid is built from it. The column definition is used for FM only.
void frmDispData::NewSearch(const QString& dbPath, const modSrch::Query& query, const QString& columnDefinition)
{
    int line = 1;
    try {
        SearchDBPath = dbPath;
        // Absolute paths are compared so that two spellings of one file still match. With no job
        // open the first test keeps the flag false.
        resultFromJob_ = !Globals().gJobDBPath.isEmpty() &&
                         QFileInfo(dbPath).absoluteFilePath() == QFileInfo(Globals().gJobDBPath).absoluteFilePath();
        line = 2;
        // The file the user knows for what is searched: the open job's own
        // for a search of the job (the station table's details), else the
        // station database chosen, whose unpacked copy is searched.
        const QString packed = service_ == Service::TV ? DbState().gTVDBPath : Globals().gFMDBPath;
        const QString searched = resultFromJob_ && !Globals().gJobFilePath.isEmpty() ? Globals().gJobFilePath : packed;
        if (service_ == Service::TV) {
            // When no application matches, FillTVResult leaves its table as it was, and the grid
            // and the status text stay as they were too.
            if (modSrch::FillTVResult(dbPath, query) < 1)
                return;
            ShowSearching(searched);
        } else {
            ShowSearching(searched);
            // Lets the "Searching" text be painted before the query holds up the user interface.
            QCoreApplication::processEvents();
            line = 3;
            modSrch::FillFMResult(dbPath, query, columnDefinition);
        }
        line = 4;
        // No ordering: the rows come in the order the search returned them.
        requeryGrid(QString());
    } catch (...) {
        Trap("NewSearch", line);
    }
}

// Rebuilds the display table and everything shown from it. It starts from the stored result table,
// so a new ordering does not run the search again. The ordering is empty or a bracketed caption
// with a direction, as "[Caption] asc".
void frmDispData::requeryGrid(const QString& ordering)
{
    int line = 1;
    try {
        NumRecs = modSrch::BuildDisplayTable(SearchDBPath, service_ == Service::TV, ordering, resultFromJob_);
        line = 2;
        {
            // Opened after BuildDisplayTable has written the table. Reading by rowid keeps the
            // order in which its rows were inserted, so the sorting need not be repeated here.
            db::Database d(SearchDBPath, db::OpenMode::ReadOnly);
            Adodc1->Fill(d, QStringLiteral("SELECT * FROM datadisptbl ORDER BY rowid"));
        }
        panel_[1]->setText(QStringLiteral("Found ") + QString::number(NumRecs) + QStringLiteral(" Records"));
        line = 3;
        DataGrid1->hide();
        // Has to run before the key columns are hidden, because it shows or hides columns by their
        // field entry and could undo that.
        set_ColWidth();
        const int keys = service_ == Service::TV ? static_cast<int>(searchfields::TVKeyColumns().size()) : 1;
        // The keys are the last columns: an FM table of 12 columns hides column 11 alone. The
        // lower bound of 0 covers a table with fewer columns than keys.
        for (int c = std::max(0, Adodc1->columnCount() - keys); c < Adodc1->columnCount(); ++c)
            DataGrid1->setColumnHidden(c, true);
        line = 4;
        const int idCol = Adodc1->column(QStringLiteral("application_id"));
        int row = 0;
        for (int r = 0; r < Adodc1->rowCount(); ++r) {
            // Returns to the record last chosen, wherever the new order has put it. If it is not
            // in this result, the first row is taken.
            if (Adodc1->value(r, idCol).toLongLong() == modPanelState::Panel().gSelAppID) {
                row = r;
                break;
            }
        }
        // An empty result passes -1, which clears the current cell and blanks the details.
        selectRow(Adodc1->rowCount() > 0 ? row : -1);
        {
            QString heading;
            bool ascending = true;
            const bool sorted = gridcolumns::ParseOrdering(ordering, heading, ascending);
            // Column -1 stands for no sorted column, so an unsorted rebuild does not keep the mark
            // of an earlier sort.
            gridcolumns::MarkSortedColumn(*DataGrid1->horizontalHeader(), sorted ? Adodc1->column(heading) : -1,
                                          ascending);
        }
        // Comes after the row is chosen, since it fills its new labels from the current row. It
        // also brings the window up.
        DetailDisplay();
        DataGrid1->show();
        // Shown only now, the table could not take the focus as the window
        // first became active: the details held it, drawing none. It is the
        // table's from now on, so that the window's next activation gives it
        // the table.
        if (!focusWidget() || focusWidget() == ViewPort)
            DataGrid1->setFocus(Qt::OtherFocusReason);
    } catch (...) {
        Trap("requeryGrid", line);
    }
}

// Gives each column the visibility and width of the first field whose caption equals its heading;
// a column without such a field is left alone. A width under kMinColWidth is computed and written
// back to the field. With a caption of 40 pixels and contents needing 60, at 15 twips to the
// pixel, that is the larger of 40 * 15 + 100 = 700 and 900 twips, so 900.
void frmDispData::set_ColWidth()
{
    try {
        const QFontMetrics fm(font());
        for (int c = 0; c < Adodc1->columnCount(); ++c) {
            const QString heading = Adodc1->columns().at(c);
            for (DispField_Type& f : fields()) {
                if (f.Caption != heading)
                    continue;
                DataGrid1->setColumnHidden(c, !f.Disp);
                // A column without a saved width is as wide as its caption
                // and its values (no call sign cut off); a saved one stands
                // where it is wider (a saved width is in twips, and a
                // narrower one, from a larger font or another screen, would
                // cut the caption).
                if (f.ColWidth < kMinColWidth)
                    f.ColWidth = static_cast<int>(std::max<long>(
                        std::lround(fm.horizontalAdvance(heading) * modUtilForm::TwipsPerPixelX() + 100),
                        modUtilForm::TwipsX(gridcolumns::ContentWidth(*DataGrid1, c))));
                DataGrid1->setColumnWidth(
                    c, std::max(modUtilForm::PxX(f.ColWidth), gridcolumns::ContentWidth(*DataGrid1, c)));
                break;
            }
        }
    } catch (...) {
        Trap("set_ColWidth", 1);
    }
}

// Copies the grid's widths back into the shared field list, in twips so that they do not depend on
// the screen's resolution. Only the first field with a matching caption is written, the same one
// set_ColWidth reads.
void frmDispData::save_ColWidth()
{
    try {
        for (int c = 0; c < Adodc1->columnCount(); ++c) {
            const QString heading = Adodc1->columns().at(c);
            for (DispField_Type& f : fields()) {
                if (f.Caption == heading) {
                    f.ColWidth = static_cast<int>(modUtilForm::TwipsX(DataGrid1->columnWidth(c)));
                    break;
                }
            }
        }
    } catch (...) {
        Trap("save_ColWidth", 1);
    }
}

// Sorts by the first fully selected column, or by the second column when none is selected. The
// direction is added after the bracketed heading as it stands, so it must be "asc" or "desc".
void frmDispData::SortGrid(const QString& direction)
{
    try {
        QCoreApplication::processEvents();
        QString heading;
        const QModelIndexList cols = DataGrid1->selectionModel()->selectedColumns();
        if (!cols.isEmpty()) {
            // The heading is read before the selection is cleared, as the selection is what names
            // it.
            heading = Adodc1->columns().value(cols.first().column());
            DataGrid1->clearSelection();
        } else {
            // The default is column 1, so a table with fewer than two columns has nothing to sort
            // by. The exception ends in this method's own Trap.
            if (Adodc1->columnCount() < 2)
                throw std::runtime_error("Invalid column index");
            heading = Adodc1->columns().at(1);
        }
        requeryGrid(QStringLiteral("[") + heading + QStringLiteral("] ") + direction);
    } catch (...) {
        Trap("SortGrid", 1);
    }
}

// The row of the current cell, or -1 when there is none. Selected cells play no part in it.
int frmDispData::currentRow() const
{
    const QModelIndex i = DataGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

// Makes a row current and brings the details in line with it. Any row outside the table, -1
// included, clears both.
void frmDispData::selectRow(int row)
{
    if (row < 0 || row >= Adodc1->rowCount()) {
        DataGrid1->setCurrentIndex(QModelIndex());
        UpdateDetails();
        return;
    }
    // A current cell in a hidden column could not be seen, so the first visible one is taken. The
    // search stops at the last column even if all of them are hidden.
    int col = 0;
    while (col < Adodc1->columnCount() - 1 && DataGrid1->isColumnHidden(col))
        ++col;
    DataGrid1->setCurrentIndex(Adodc1->index(row, col));
    // Called directly because currentRowChanged is not emitted when the row number stays the same,
    // though the record in that row may be another.
    UpdateDetails();
}

// Reads the id through its text, so it works for a column stored as text. Without a current row,
// or when the text is not a number, it returns 0 and sets ok to false; ok itself may be null.
// Callers need ok to tell that 0 from an id.
std::int32_t frmDispData::currentApplicationId(bool* ok) const
{
    bool good = false;
    std::int32_t id = 0;
    const int row = currentRow();
    if (row >= 0) {
        const QString t = Adodc1->value(row, QStringLiteral("application_id")).toString();
        id = static_cast<std::int32_t>(t.toLong(&good));
    }
    if (ok)
        *ok = good;
    return id;
}

// Publishes the current row's id as the selected application. On failure the previous id stays in
// place and false tells the caller to stop.
bool frmDispData::ReadKey()
{
    bool ok = false;
    const std::int32_t id = currentApplicationId(&ok);
    if (ok)
        modPanelState::Panel().gSelAppID = id;
    return ok;
}

// Rebuilds the caption and value labels, since the set of shown fields may have changed, and then
// shows the window. The object names "lbl0", "lData0" and so on are a contract: UpdateDetails,
// detailValue and PrintDetails find the labels by them.
void frmDispData::DetailDisplay()
{
    try {
        // findChildren returns a list of its own, so deleting inside the loop is sound. The old
        // labels go at once because the new ones take the same names.
        for (QLabel* l : DataForm->findChildren<QLabel*>())
            if (l->objectName().contains(QLatin1String("lbl")) || l->objectName().contains(QLatin1String("lData")))
                delete l;
        // The captions' column as wide as the widest caption (the TV
        // fields' "Application Network Affil:" and the like are cut at the
        // FM fields' 1800 twips), the values beside it.
        const QStringList captions = modSrch::ShownCaptions(fields());
        int captionWidth = modUtilForm::PxX(1800);
        for (const QString& caption : captions)
            captionWidth =
                std::max(captionWidth, DataForm->fontMetrics().horizontalAdvance(caption + QStringLiteral(":")) + 2);
        const int valueLeft = modUtilForm::PxX(100) + captionWidth + modUtilForm::PxX(50);
        int n = 0;
        for (const QString& caption : captions) {
            // Lines are 275 twips apart and 250 high. The third one (n = 2) starts at 100 + 550 =
            // 650 twips.
            const int top = modUtilForm::PxY(100 + 275L * n);
            auto* cap = new QLabel(caption + QStringLiteral(":"), DataForm);
            cap->setObjectName(QStringLiteral("lbl") + QString::number(n));
            cap->setGeometry(modUtilForm::PxX(100), top, captionWidth, modUtilForm::PxY(250));
            auto* val = new QLabel(DataForm);
            val->setObjectName(QStringLiteral("lData") + QString::number(n));
            // Ties the value label to its grid column; UpdateDetails looks the value up by this
            // caption.
            val->setProperty("dataField", caption);
            val->move(valueLeft, top);
            // A label added to a form that is already visible stays hidden until it is shown.
            cap->show();
            val->show();
            ++n;
        }
        DataForm->resize(std::max(modUtilForm::PxX(5415), valueLeft + 400), modUtilForm::PxY(275L * n + 200));
        UpdateDetails();
        // In an MDI area the frame has to be shown and restored as well; showing only the inner
        // widget would leave a minimized frame minimized.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
            sub->show();
            if (sub->isMinimized())
                sub->showNormal();
        }
        show();
        if (isMinimized())
            showNormal();
    } catch (...) {
        Trap("DetailDisplay", 1);
    }
}

// Fills the value labels from the model's current row, without touching the database. With no
// current row, or a Null value, a label is blank rather than left with the previous record's text.
void frmDispData::UpdateDetails()
{
    const int row = currentRow();
    for (QLabel* l : DataForm->findChildren<QLabel*>()) {
        if (!l->objectName().startsWith(QLatin1String("lData")))
            continue;
        const QString field = l->property("dataField").toString();
        const QVariant v = row >= 0 ? Adodc1->value(row, field) : QVariant();
        l->setText(v.isNull()                          ? QString()
                   : stationnames::IsNameColumn(field) ? stationnames::NameCell(v)
                                                        : v.toString());
        // The printed details keep the values as read.
        l->setProperty("storedText", v.isNull() ? QString() : v.toString());
        // The labels are in no layout, so each has to be resized to its new text or a longer value
        // would be cut.
        l->adjustSize();
    }
}

// Gives the text as displayed, with name columns already formatted, not the stored value. A
// caption that is not among the shown fields gives an empty string.
QString frmDispData::detailValue(const QString& caption) const
{
    for (QLabel* l : DataForm->findChildren<QLabel*>())
        if (l->objectName().startsWith(QLatin1String("lData")) && l->property("dataField").toString() == caption)
            return l->text();
    return QString();
}

// Called from the event filter before the table handles the press, so ReadKey still sees the row
// that was current until then. A move to another row is followed up by DataGrid1_RowColChange.
void frmDispData::DataGrid1_MouseDown(Qt::MouseButton button)
{
    try {
        if (NumRecs == 0)
            return;
        if (!ReadKey())
            return;
        // Without the host's hook the window counts as active.
        const bool active = !ResultsWindows().isActiveChild || ResultsWindows().isActiveChild(this);
        if (modErrorTrap::IsActive(2) && active && button == Qt::LeftButton) {
            if (frmNewJob* w = frmNewJob::Loaded())
                w->PopulateFromSearchData();
            return;
        }
        if (!active || button != Qt::RightButton)
            return;
        // Both tests are needed: in a result of one row a single selected cell already makes a
        // fully selected column, so only a press on a heading tells that the user meant the
        // column.
        ShowPopup(headingPicked_ && !DataGrid1->selectionModel()->selectedColumns().isEmpty());
    } catch (...) {
        Trap("DataGrid1_MouseDown", 1);
    }
}

// Runs once the current row has moved, so moving by keyboard also carries the new record into the
// new job window. If that window is not loaded, only the selected id is updated.
void frmDispData::DataGrid1_RowColChange()
{
    try {
        if (!modErrorTrap::IsActive(2))
            return;
        if (!ReadKey())
            return;
        if (frmNewJob* w = frmNewJob::Loaded())
            w->PopulateFromSearchData();
    } catch (...) {
        Trap("DataGrid1_RowColChange", 1);
    }
}

// Widens a column pulled below the minimum, then saves all widths. A drag to 90 twips ends at 150.
void frmDispData::DataGrid1_ColResize(int column)
{
    try {
        if (modUtilForm::TwipsX(DataGrid1->columnWidth(column)) < kMinColWidth) {
            // Without the blocker the correction would emit sectionResized and enter this method
            // again.
            const QSignalBlocker block(DataGrid1->horizontalHeader());
            DataGrid1->setColumnWidth(column, modUtilForm::PxX(kMinColWidth));
        }
        save_ColWidth();
    } catch (...) {
        Trap("DataGrid1_ColResize", 1);
    }
}

// Tells the host which results window its sort commands now apply to.
void frmDispData::DataGrid1_SelChange()
{
    if (ResultsWindows().setSortTarget)
        ResultsWindows().setSortTarget(this);
}

// Shows the shared popup menu with either the two sort items or the two record items. Nothing
// happens when no popup shower is set.
void frmDispData::ShowPopup(bool forSort)
{
    const auto& shower = stationgrid::CurrentPopupShower();
    if (!shower)
        return;
    std::map<QString, stationgrid::ItemState> states;
    // Leaving out the third argument keeps the item's enabled state unspecified, which is enough
    // for items that are hidden.
    auto set = [&states](const char* item, bool visible, std::optional<bool> enabled = std::nullopt) {
        stationgrid::ItemState& s = states[QString::fromLatin1(item)];
        s.visible = visible;
        if (enabled)
            s.enabled = enabled;
    };
    // Every item of the shared menu that a results grid does not use is hidden.
    for (const char* item :
         {"mnuPUGridSortAsc", "mnuPUGridSortDesc", "mnuBar7", "mnuPUGridSelFields", "mnuPUGridShowDetails",
          "mnuPUMapCenterHere", "mnuPUGridBldJob", "mnuBar8", "mnuPUGridWhatIf", "mnuPUGridAddNew", "mnuPUGridHide",
          "mnuPUGridunHide", "mnuPUGridDeleteEdited", "mnuPUBar9", "mnuPUGridAddToContourList",
          "mnuPUGridExternalList", "mnuPUGridAddToPropQueue", "mnuPUGridAddToFMDU", "mnuPUGridAddToTV6"})
        set(item, false);
    if (forSort) {
        set("mnuPUGridSortAsc", true, true);
        set("mnuPUGridSortDesc", true, true);
    } else {
        set("mnuPUGridSelFields", true, true);
        set("mnuPUGridBldJob", true, true);
    }
    // A global names the window that called the menu. It is set only while the shower runs and put
    // back on both ways out, so a failing command does not leave this window's name behind.
    QString& key = Globals().gCallingForm;
    const QString kept = key;
    key = NameOf(service_);
    try {
        shower(states);
    } catch (...) {
        key = kept;
        throw;
    }
    key = kept;
}

// Handles presses in the grid and the details, and Esc in the widgets it watches. Returning true
// keeps the event from the widget it was meant for.
bool frmDispData::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (watched == DataGrid1->viewport()) {
            // Presses on a heading go to the header and do not pass here. A left press on the
            // cells ends the heading's choice; a right press keeps it, so the sort menu can be
            // opened over the cells.
            if (me->button() == Qt::LeftButton)
                headingPicked_ = false;
            DataGrid1_MouseDown(me->button());
            // A right press is kept from the table, so the selection and the current row that the
            // menu works on do not change.
            return me->button() == Qt::RightButton;
        }
        // The details belong to one record, so a right press there offers the record items
        // whatever column is selected. ReadKey sets the selected id before the menu appears.
        if ((watched == ViewPort->viewport() || watched == DataForm) && me->button() == Qt::RightButton &&
            NumRecs > 0 && ReadKey()) {
            ShowPopup(false);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Esc for the case where the focus is on a widget the event filter does not watch.
void frmDispData::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmDispData::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

// Cleans up first, then lets the close go ahead. The MDI frame is removed with deleteLater because
// it is the parent of this window, whose close event is still being handled.
void frmDispData::closeEvent(QCloseEvent* event)
{
    if (!unloading_)
        Form_Unload();
    event->accept();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->deleteLater();
}

// The clean-up shared by closing and destruction. The flag is set first so that neither can start
// it a second time, and a failure to save the position or drop the table does not stop the
// remaining steps.
void frmDispData::Form_Unload()
{
    unloading_ = true;
    try {
        modUtilForm::SaveFormPosn(this, objectName().toStdString(), true);
    } catch (...) {
    }
    hide();
    try {
        const QString job = Globals().gJobDBPath;
        // Only the open job's database loses its tmpTbl here. With no job open, or its file gone,
        // no database is opened.
        if (!job.isEmpty() && QFileInfo::exists(job)) {
            db::Database d(job, db::OpenMode::ReadWrite);
            d.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTbl"));
        }
    } catch (...) {
        // a locked file or no such table: nothing to drop
    }
    if (ResultsWindows().detailsClosed)
        ResultsWindows().detailsClosed();
    modUtilForm::UpdateFormList(objectName().toStdString(), "unload");
    QPointer<frmDispData>& slot = Slot(service_);
    // The object itself is deleted later, so the slot is emptied now: a Get in between makes a new
    // window instead of returning this closing one. The comparison protects a slot that already
    // holds another window.
    if (slot == this)
        slot = nullptr;
}

// Exports datadisptbl from the searched database, not the cells of the grid. The rows therefore
// follow the last ordering, and hidden columns are written as well.
void frmDispData::ExportDataToCSV(const QString& path)
{
    try {
        modSrch::ExportDataToCSV(SearchDBPath, path);
    } catch (...) {
        Trap("ExportDataToCSV", 1);
    }
}

namespace {

// Sets up a print target that measures in twips from the top left of the printable area: 8 by 10
// inches become 11520 by 14400. The target only points to the surface and the printer, so the
// caller must keep both alive until printing ends.
printgrid::Target PrinterTarget(QPrinter& printer, std::unique_ptr<DrawSurface>& surface)
{
    surface = std::make_unique<DrawSurface>(printer, true);
    const QRectF page = printer.pageRect(QPrinter::Inch);
    surface->Scale(0, 0, page.width() * 1440, page.height() * 1440);
    printgrid::Target t;
    t.surface = surface.get();
    t.newPage = [&printer] { printer.newPage(); };
    return t;
}

searchprint::Header HeaderOf(frmDispData::Service s)
{
    searchprint::Header h;
    h.masterDatabase = s == frmDispData::Service::TV ? DbState().gTVDBPath : Globals().gFMDBPath;
    h.version = Globals().gProgramVersion;
    return h;
}

}  // namespace

// Copies the grid as it stands, with its order, widths and hidden columns, into a form the
// printing code can use without the widget. Hidden columns are passed along marked as not visible,
// which keeps each row's values in step with the column list.
bool frmDispData::PrintGrid(QPrinter& printer)
{
    printgrid::Grid g;
    g.font = DataGrid1->font();
    for (int c = 0; c < Adodc1->columnCount(); ++c) {
        printgrid::Column col;
        col.caption = Adodc1->columns().at(c);
        col.widthTwips = modUtilForm::TwipsX(DataGrid1->columnWidth(c));
        col.visible = !DataGrid1->isColumnHidden(c);
        g.columns.push_back(col);
    }
    for (int r = 0; r < Adodc1->rowCount(); ++r) {
        std::vector<QVariant> row;
        for (int c = 0; c < Adodc1->columnCount(); ++c)
            row.push_back(Adodc1->value(r, c));
        g.rows.push_back(std::move(row));
    }
    std::unique_ptr<DrawSurface> surface;
    printgrid::Target t = PrinterTarget(printer, surface);
    return searchprint::PrintDataGrid(t, g, HeaderOf(service_));
}

// Prints the record now shown in the details, taking the captions from the labels and the values
// as stored rather than as displayed.
bool frmDispData::PrintDetails(QPrinter& printer)
{
    std::vector<std::pair<QString, QString>> lines;
    double widest = 0;
    const QFontMetrics fm(font());
    // DetailDisplay numbers the label pairs from 0 without a gap, so the first missing pair is the
    // end of the list.
    for (int n = 0;; ++n) {
        auto* cap = DataForm->findChild<QLabel*>(QStringLiteral("lbl") + QString::number(n));
        auto* val = DataForm->findChild<QLabel*>(QStringLiteral("lData") + QString::number(n));
        if (!cap || !val)
            break;
        lines.emplace_back(cap->text(), val->property("storedText").toString());
        // The widest caption in twips, measured in the window's font; 80 pixels at 15 twips each
        // make 1200.
        widest = std::max(widest, std::round(fm.horizontalAdvance(cap->text()) * modUtilForm::TwipsPerPixelX()));
    }
    std::unique_ptr<DrawSurface> surface;
    printgrid::Target t = PrinterTarget(printer, surface);
    return searchprint::PrintDetails(t, lines, widest, HeaderOf(service_));
}

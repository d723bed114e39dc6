/*
 * Shows one table of the open job in a read-only grid and turns clicks on it into selection,
 * sorting, pop-ups and highlight marks. The constructor builds the model, the view and the
 * connections, then runs Form_Load for title, size and place. Mouse presses come through an event
 * filter on the grid's viewport before the view handles them; row changes come through the
 * selection model to DataGrid1_SelChange. Both write the row's ids into the shared Panel() record.
 * Double and right clicks first ask StationOfRowIsGone, which looks the station up in the job
 * database and posts a rebuild when it is missing.
 */
#include "app/core/StoredFlags.h"
#include "app/jobview/windows/FrmDispGridOnly.h"

#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/StationTableModel.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/jobview/modStationTables.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/GridColumns.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

using modPanelState::Panel;

namespace {

// Call this from inside a catch block: std::current_exception() carries the error on, and outside
// a handler it would be null. The label passed on reads, for example,
// "frmDispGridOnly:Form_Load:1".
void Trap(const char* procedure, int step)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmDispGridOnly:") + procedure + ":" + std::to_string(step), ask,
                          std::current_exception());
}

// Reads an id through its text, so " 42 " gives 42, while an empty cell, "42.0" or "abc" throws
// error 13. Callers rely on the throw: it ends their try block before a wrong id is recorded or
// used in a query.
long ToLong(const QVariant& v)
{
    bool ok = false;
    const long n = v.toString().trimmed().toLong(&ok);
    if (!ok)
        throw ErrObject(13, "Type mismatch", "FrmDispGridOnly");
    return n;
}

// Removes the highlight mark when the call sign carries it, else puts it in
// front.
QString ToggleHighlight(const QString& stored)
{
    const QString mark = Globals().gHighlightMark;
    const QString call = stored.trimmed();
    // The empty test is needed because contains() is true for an empty string. With no mark set,
    // the text falls through to the last line and comes back merely trimmed.
    if (!mark.isEmpty() && call.contains(mark))
        return call.mid(mark.size());
    return (mark + call).trimmed();
}

// Sees the mouse events of the grid's viewport ahead of the view. It is a child of the window, so
// it is deleted with it and w_ needs no check. The event positions are in viewport coordinates,
// which is what indexAt expects.
class GridEvents : public QObject {
public:
    explicit GridEvents(FrmDispGridOnly* w) : QObject(w), w_(w) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            const QModelIndex at = w_->DataGrid1->indexAt(me->position().toPoint());
            // A right press moves the current row under the pointer first, because
            // DataGrid1_MouseDown below reads the current row and would otherwise open the pop-up
            // for the row chosen before.
            if (at.isValid() && me->button() == Qt::RightButton)
                w_->setCurrentRow(at.row());
            // A left press among the rows drops the header column chosen for sorting, so SortGrid
            // then does nothing until a header is clicked again.
            if (me->button() == Qt::LeftButton)
                w_->setSelectedColumn(-1);
            w_->DataGrid1_MouseDown(me->button());
            // The right press ends here, so the view does not handle it a second time; a left
            // press goes on to the view, which does the normal selecting.
            return me->button() == Qt::RightButton;
        }
        if (e->type() == QEvent::MouseButtonRelease)
            w_->DataGrid1_MouseUp();
        // The release goes on to the view as well, so the view can end its own press handling,
        // such as a drag selection.
        return false;
    }

private:
    FrmDispGridOnly* w_;
};

}  // namespace

// A tool window of the main window: it stays above it (a plain top-level
// window falls behind the main window as soon as that is clicked).
FrmDispGridOnly::FrmDispGridOnly(int gridType, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      gridType_(gridType)
{
    // The kind is part of the name, "FrmDispGridOnly2" for the AM station table, so each kind has
    // its own stored position and its own entry in the form list.
    setObjectName(QStringLiteral("FrmDispGridOnly%1").arg(gridType));
    // Shown as a job opens: the keys stay with the job's map.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Adodc1 = new StationTableModel(this);
    DataGrid1 = new QTableView(this);
    DataGrid1->setModel(Adodc1);
    DataGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DataGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    DataGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The table's own minimum (150 twips) rules, not the header's.
    DataGrid1->horizontalHeader()->setMinimumSectionSize(1);
    l->addWidget(DataGrid1);
    // The filter sits on the viewport and not on the view, since the mouse events over the cells
    // of an item view are delivered to its viewport.
    DataGrid1->viewport()->installEventFilter(new GridEvents(this));
    // Hiding or showing a column resizes its section from or to nothing;
    // that is no width the user chose, and storing it would give every
    // column of a fresh profile the header's default width, cutting the
    // longer captions off.
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int from, int to) {
        if (!inResize_ && from > 0 && to > 0)
            DataGrid1_ColResize(col);
    });
    connect(DataGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int col) { selectedColumn_ = col; });
    connect(DataGrid1, &QTableView::doubleClicked, this, [this] { DataGrid1_DblClick(); });
    // This must follow setModel, which gives the view a new selection model; a connection made
    // before it would listen to the old one. Moving between cells of the same row does not emit
    // this signal.
    connect(DataGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DataGrid1_SelChange(); });
    // Comes last because it sizes and places the finished window and uses gridType_ and the object
    // name set above.
    Form_Load();
}

FrmDispGridOnly::~FrmDispGridOnly()
{
    // Undoes the "load" entry made in Form_Load, under the same isStationTable test, so that the
    // two stay paired.
    if (isStationTable())
        modUtilForm::UpdateFormList(objectName().toStdString(), "unload");
}

void FrmDispGridOnly::Form_Load()
{
    try {
        const std::string key = objectName().toStdString();
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn(key, top, left, width, height);
        long sw = 0, sh = 0;
        modUtilForm::ScreenSizeTwips(sw, sh);
        // Both figures must be stored, otherwise the size is 60% of the screen's width and 30% of
        // its height. On a 1920 by 1080 screen at 15 twips a pixel that is 17280 by 4860 twips, or
        // 1152 by 324 pixels.
        const bool sizeStored = width > 0 && height > 0;
        if (!sizeStored) {
            width = std::lround(0.6 * sw);
            height = std::lround(0.3 * sh);
        }
        if (isStationTable())
            modUtilForm::UpdateFormList(key, "load");
        static const char* const prefixes[6] = {"", "Station Table - ", "Station Table - ", "Tower Table - ",
                                                "Augmentation Table - ", "Station Table - "};
        // The kind is the index into the prefixes, and a kind outside 1 to 5 is titled as a
        // station table. Entry 0 just fills the place before kind 1.
        const int k = gridType_ >= 1 && gridType_ <= 5 ? gridType_ : 1;
        setWindowTitle(QString::fromLatin1(prefixes[k]) + QFileInfo(Globals().gJobFilePath).completeBaseName());
        resize(modUtilForm::PxX(width), modUtilForm::PxY(height));
        modUtilForm::RestoreFormPosn(this, key, sizeStored);
    } catch (...) {
        Trap("Form_Load", 1);
    }
}

int FrmDispGridOnly::currentRow() const
{
    const QModelIndex i = DataGrid1->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void FrmDispGridOnly::setCurrentRow(int row)
{
    if (row < 0 || row >= Adodc1->rowCount())
        return;
    // The current column is kept so that choosing a row does not scroll the grid sideways. With
    // columns 0 and 1 hidden and 0 current, the loop below tries 0, then 1, and stops at 2.
    int col = DataGrid1->currentIndex().isValid() ? DataGrid1->currentIndex().column() : 0;
    // A hidden current column would leave no current cell: take the first shown.
    for (int c = 0; c < Adodc1->columnCount() && DataGrid1->isColumnHidden(col); ++c)
        col = c;
    DataGrid1->setCurrentIndex(Adodc1->index(row, col));
}

QVariant FrmDispGridOnly::cell(const QString& column) const { return Adodc1->value(currentRow(), column); }

int FrmDispGridOnly::columnWidthTwips(int col) const
{
    // Rounded to the nearest twip; a 10 pixel column at 15 twips a pixel gives 150.
    return static_cast<int>(std::lround(DataGrid1->columnWidth(col) * modUtilForm::TwipsPerPixelX()));
}

void FrmDispGridOnly::setColumnWidthTwips(int col, int twips)
{
    // setColumnWidth emits sectionResized at once, within the call. The flag keeps the handler
    // connected in the constructor from taking this for a drag by the user, which would store the
    // widths and could call back into here.
    inResize_ = true;
    DataGrid1->setColumnWidth(col, static_cast<int>(std::lround(twips / modUtilForm::TwipsPerPixelX())));
    inResize_ = false;
}

void FrmDispGridOnly::SortGrid(const QString& direction)
{
    try {
        // Without a clicked header, or in a tower or augmentation table, the command is passed
        // over silently. The upper bound matters because a refill may leave fewer columns than
        // when the header was clicked.
        if (selectedColumn_ < 0 || selectedColumn_ >= Adodc1->columnCount() || !isStationTable())
            return;
        const QString caption = Adodc1->columns().at(selectedColumn_);
        const auto& fields = stationtables::FieldsOfMode(Globals().gProgramMode);
        QString column = caption;   // the id columns carry their own names
        // The header shows a caption while the sort needs the field behind it, so the caption is
        // looked up among the fields of the job's mode. A caption found nowhere is used as the
        // column name itself.
        for (const auto& f : fields)
            if (f.Caption == caption)
                column = f.FieldName;
        // The order is set before the grid is filled again, as field, space and direction, so the
        // new rows can come in that order.
        jobview::SetMapOrderBy(column + QLatin1Char(' ') + direction);
        stationgrid::NewGridData();
    } catch (...) {
        Trap("SortGrid", 1);
    }
}

void FrmDispGridOnly::MarkSortedColumn(int column, bool ascending)
{
    gridcolumns::MarkSortedColumn(*DataGrid1->horizontalHeader(), column, ascending);
}

void FrmDispGridOnly::DataGrid1_ColResize(int col)
{
    try {
        // Reached for a drag by the user. A column pulled too narrow is put back to the minimum
        // before the widths are saved, so the stored width is the corrected one.
        if (columnWidthTwips(col) < stationtables::kMinColWidth)
            setColumnWidthTwips(col, stationtables::kMinColWidth);
        if (isStationTable())
            stationgrid::save_ColWidth();
    } catch (...) {
        Trap("DataGrid1_ColResize", 1);
    }
}

void FrmDispGridOnly::DataGrid1_MouseUp()
{
    try {
        // With no records there is no id to read, so the panel keeps the selection it had.
        if (isStationTable() && Panel().TotalRec > 0)
            Panel().gSelAppID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("application_id"))));
    } catch (...) {
        // a row without an id: nothing recorded
    }
}

void FrmDispGridOnly::FirstInit()
{
    try {
        // Runs the selection step for the row that is current already, since currentRowChanged
        // reports changes and says nothing of a row that was set earlier.
        DataGrid1_SelChange();
    } catch (...) {
    }
}

void FrmDispGridOnly::DataGrid1_SelChange()
{
    auto& p = Panel();
    try {
        if (isStationTable() && p.TotalRec >= 1 && currentRow() >= 0) {
            // The old id is kept to tell a new station from the same one selected again;
            // loadAMStation runs for a change and not for each refill of the table.
            const std::int32_t old = p.gSelAppID;
            p.gSelAppID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("application_id"))));
            if (p.gSelAppID != old && gridType_ == AMTable) {
                p.gSelFacID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("facility_id"))));
                p.gSelAntSysID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("ant_sys_id"))));
                if (stationgrid::Hooks().loadAMStation)
                    stationgrid::Hooks().loadAMStation(p.gSelAntSysID, p.gSelFacID, p.gSelAppID);
            }
        }
    } catch (...) {
        // the first step passes every error over
    }
    // This step has its own try so that an error passed over above does not stop it; an error in
    // here is reported, under step 2.
    try {
        // A grid of fewer than three columns holds no station rows to act on yet.
        if (Adodc1->columnCount() < 3)
            return;
        if (stationgrid::Hooks().setSortTarget)
            stationgrid::Hooks().setSortTarget();
        if (gridType_ == AMTable && currentRow() >= 0) {
            p.gSelAppID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("application_id"))));
            // While the AM table is hidden, its selection changes leave the tower and augmentation
            // tables as they are.
            if (DataGrid1->isVisible()) {
                const long ant = ToLong(cell(QStringLiteral("ant_sys_id")));
                // The tower table is a window the user asks for (the map
                // options' "Display Tower Grid."): unticked on a fresh profile,
                // it does not open over the map at every AM job open.
                // A table switched off forgets its station, so switching it
                // on again shows it at the next selection.
                if (storedflags::Read(storedflags::kAMTowerGrid)) {
                    stationgrid::NewAMTowerGridData(ant);
                } else {
                    setProperty("towerTableSystem", QVariant());
                    // deleteLater leaves the deletion to the event loop, so the window is not
                    // destroyed in the middle of the selection signal being handled.
                    if (stationgrid::gAMTowerGrid())
                        stationgrid::gAMTowerGrid()->deleteLater();
                }
                if (storedflags::Read(storedflags::kAMAugGrid)) {
                    stationgrid::NewAMAugGridData(ant);
                } else {
                    setProperty("augTableSystem", QVariant());
                    if (stationgrid::gAMAugGrid())
                        stationgrid::gAMAugGrid()->deleteLater();
                }
            }
        } else if (isStationTable() && currentRow() >= 0) {
            p.gSelAppID = static_cast<std::int32_t>(ToLong(cell(QStringLiteral("application_id"))));
        }
    } catch (...) {
        Trap("DataGrid1_SelChange", 2);
    }
}

std::optional<FrmDispGridOnly::StationKey> FrmDispGridOnly::StationKeyOfRow() const
{
    const int mode = Globals().gProgramMode;
    // In an AM job the call sign is kept with the facility, whatever the row's service. The
    // application id is not read on this path, so a row without one still gets a key.
    if (mode == ModeAM)
        return StationKey{QStringLiteral("facility"), QStringLiteral("facility_id"),
                          ToLong(cell(QStringLiteral("facility_id")))};
    // Read ahead of the service tests, so a row of an FM or TV job whose application_id is no
    // number throws here instead of yielding a key.
    const long id = ToLong(cell(QStringLiteral("application_id")));
    if (mode == ModeTV) {
        // The TV station list shows the facility's call sign where the job
        // has the facility, the application's only without it: the mark goes
        // where the table and the map read it.
        const long facility = ToLong(cell(QStringLiteral("Facility ID")));
        const bool listed = db::Database(Globals().gJobDBPath, db::OpenMode::ReadOnly)
                                .QueryValue(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?"),
                                            static_cast<qint64>(facility))
                                .has_value();
        if (listed)
            return StationKey{QStringLiteral("facility"), QStringLiteral("facility_id"), facility};
        return StationKey{QStringLiteral("application"), QStringLiteral("application_id"), id};
    }
    // In an FM job the list mixes services, and the service names the table: "FM" and "ED" are in
    // fm_data, "AM" in am_data, "TV" in tv6_data. Another service has no key, and the callers then
    // leave the row's data alone.
    const QString service = cell(QStringLiteral("Service")).toString();
    if (service == QLatin1String("FM") || service == QLatin1String("ED"))
        return StationKey{QStringLiteral("fm_data"), QStringLiteral("application_id"), id};
    if (service == QLatin1String("AM"))
        return StationKey{QStringLiteral("am_data"), QStringLiteral("application_id"), id};
    if (service == QLatin1String("TV"))
        return StationKey{QStringLiteral("tv6_data"), QStringLiteral("application_id"), id};
    return std::nullopt;
}

bool FrmDispGridOnly::StationOfRowIsGone()
{
    const std::optional<StationKey> key = StationKeyOfRow();
    // A row of no known table counts as still there, so the caller goes on and decides for itself.
    if (!key)
        return false;
    // The table and column names joined into the statement come from the fixed strings of
    // StationKeyOfRow; the id is bound as a parameter.
    const bool there =
        db::Database(Globals().gJobDBPath, db::OpenMode::ReadOnly)
            .QueryValue(QStringLiteral("SELECT 1 FROM ") + key->table + QStringLiteral(" WHERE ") + key->keyColumn +
                            QStringLiteral(" = ?"),
                        static_cast<qint64>(key->id))
            .has_value();
    if (there)
        return false;
    QString call = cell(QStringLiteral("Callsign")).toString().trimmed();
    // The user is told the bare call sign: the highlight mark is taken off first, then the hidden
    // mark, each once and only at the front.
    for (const QString& mark : {Globals().gHighlightMark, Globals().gHiddenMark})
        if (!mark.isEmpty() && call.startsWith(mark))
            call = call.mid(mark.size()).trimmed();
    MsgBox(call + QStringLiteral(" is no longer in the job's data: it was removed from the job's database after "
                                 "this table was built. The table is shown again from the job's data."),
           vbOKOnly + vbInformation, QStringLiteral("Station Not in the Job"));
    // Rebuilt once the action that asked has returned: the rows under it
    // stay as they are until then.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            try {
                // The job may have been closed between the posting and this run, and then there is
                // nothing to rebuild. The function captures nothing of the window, so it can run
                // after the window is gone.
                if (Globals().gJobDBPath.isEmpty())
                    return;
                db::Database job(Globals().gJobDBPath, db::OpenMode::ReadWrite);
                // The grid is filled again after a complete build of the station list; an
                // incomplete one leaves the rows as they are, though the map repaint is still
                // asked for.
                if (modStationList::NewData(job) == modStationList::BuildOutcome::Complete)
                    stationgrid::NewGridData();
                RequestMapRepaint(100, false);
            } catch (...) {
                Trap("StationOfRowIsGone", 2);
            }
        },
        Qt::QueuedConnection);
    // True tells the caller to stop. The rebuild has only been queued at this point, so the old
    // rows still show.
    return true;
}

void FrmDispGridOnly::DataGrid1_DblClick()
{
    try {
        if (Adodc1->rowCount() == 0 || !isStationTable() || currentRow() < 0)
            return;
        const QString call = cell(QStringLiteral("Callsign")).toString();
        const bool hidden = !Globals().gHiddenMark.isEmpty() && call.contains(Globals().gHiddenMark);
        // A hidden station keeps its mark; nothing the user sees changes.
        if (hidden)
            return;
        if (StationOfRowIsGone())
            return;
        const std::optional<StationKey> key = StationKeyOfRow();
        if (!key)
            return;
        db::Database job(Globals().gJobDBPath, db::OpenMode::ReadWrite);
        const QString where = QStringLiteral(" WHERE ") + key->keyColumn + QStringLiteral(" = ?");
        // The text toggled is the one in the database, not the one in the grid cell, which may
        // have been filled some time ago.
        const auto stored = job.QueryValue(QStringLiteral("SELECT fac_callsign FROM ") + key->table + where,
                                           static_cast<qint64>(key->id));
        if (!stored)
            return;   // gone in the instant since the look: the next action says so
        // The same table and key column serve the read above and this write, so the mark goes back
        // to the row it was read from. The grid cell itself is not changed here.
        job.Execute(QStringLiteral("UPDATE ") + key->table + QStringLiteral(" SET fac_callsign = ?") + where,
                    ToggleHighlight(stored->toString()), static_cast<qint64>(key->id));
        SetJobChanged(true);
        RequestMapRepaint(100, true);
    } catch (...) {
        Trap("DataGrid1_DblClick", 1);
    }
}

void FrmDispGridOnly::DataGrid1_MouseDown(Qt::MouseButton button)
{
    auto& p = Panel();
    try {
        if (p.TotalRec == 0 || !isStationTable())
            return;
        // Emptied on a press of either button, so that a call sign found in it after the pop-up
        // can only have been put there during this press.
        p.gNewCallsign.clear();
        if (button != Qt::RightButton || currentRow() < 0)
            return;
        // No pop-up acts on a station the job's data no longer holds.
        if (StationOfRowIsGone())
            return;
        const int mode = Globals().gProgramMode;
        stationgrid::PopupCase c;
        c.mode = mode;
        c.columnSelected = selectedColumn_ >= 0;
        c.service = cell(QStringLiteral("Service")).toString();
        c.callsign = cell(QStringLiteral("Callsign")).toString();
        // Read every id before the menu shows: a bad id shows no pop-up.
        const long appId = ToLong(cell(QStringLiteral("application_id")));
        long facId = 0;
        long antId = 0;
        if (mode == ModeAM) {
            facId = ToLong(cell(QStringLiteral("facility_id")));
            antId = ToLong(cell(QStringLiteral("ant_sys_id")));
        }
        // An AM row brings its own antenna system; in the other modes the pop-up is judged by the
        // one already selected in the panel.
        c.selAntSysID = mode == ModeAM ? antId : p.gSelAntSysID;
        // The hook is tested before it is called, so an unregistered one counts as "not loaded".
        c.fmduLoaded = stationgrid::Hooks().fmduLoaded && stationgrid::Hooks().fmduLoaded();
        c.tv6Loaded = stationgrid::Hooks().tv6Loaded && stationgrid::Hooks().tv6Loaded();
        const auto states = stationgrid::PopupItemStates(c);

        // The source tells the pop-up's commands where they were called from, such as
        // "frmDispJobMap:FM|Grid". The old text is kept to be put back afterwards.
        const QString oldSource = p.gPopupSource;
        p.gPopupSource = mode == ModeAM ? QStringLiteral("frmDispJobMap:AM|Grid")
                                        : QStringLiteral("frmDispJobMap:") + c.service + QStringLiteral("|Grid");
        // The ids are set before the menu shows, so that its commands find the row that was
        // clicked.
        if (mode == ModeAM) {
            p.gSelFacID = static_cast<std::int32_t>(facId);
            p.gSelAntSysID = static_cast<std::int32_t>(antId);
        }
        p.gSelAppID = static_cast<std::int32_t>(appId);
        p.gCurAppID = p.gSelAppID;
        // The destructor puts the old source back on every way out, an error thrown from the
        // pop-up included.
        struct Restore {
            QString& target;
            QString old;
            ~Restore() { target = old; }
        } restore{p.gPopupSource, oldSource};
        if (const auto& shower = stationgrid::CurrentPopupShower())
            shower(states);
        // A call sign set while the pop-up was open is shown in the current row at once, and the
        // map is asked to follow.
        if (!p.gNewCallsign.isEmpty()) {
            Adodc1->setValue(currentRow(), QStringLiteral("Callsign"), p.gNewCallsign.trimmed());
            RequestMapRepaint(100, true);
        }
    } catch (...) {
        Trap("DataGrid1_MouseDown", 1);
    }
}

void FrmDispGridOnly::closeEvent(QCloseEvent* event)
{
    // spontaneous() is true when the window system asks, as for the close box, and false for a
    // close() from code. The tower table is the kind that really closes on its close box.
    if (event->spontaneous() && gridType_ != AMTowerTable && !unloading_) {
        // While the job is open its tables stay: the close box minimises.
        event->ignore();
        showMinimized();
        return;
    }
    // Set before the rest so that a further close request during the unloading is not turned into
    // a minimise.
    unloading_ = true;
    modUtilForm::SaveFormPosn(this, objectName().toStdString(), true);
    // Closing a station table takes the map with it, provided the hook is registered and the map
    // is showing.
    if (isStationTable() && jobview::Map().unloadMap && jobview::MapVisible())
        jobview::Map().unloadMap();
    event->accept();
}

void FrmDispGridOnly::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QWidget* main = modUtilForm::MainWindow();
    // A minimised window, or one whose main window is minimised, reports sizes the user did not
    // choose, so the minimum is not forced on it.
    if (isMinimized() || (main && main->isMinimized()))
        return;
    const double tx = modUtilForm::TwipsPerPixelX();
    const double ty = modUtilForm::TwipsPerPixelY();
    // The minimum is 1000 by 500 twips, rounded up: at 15 twips a pixel that is 67 by 34 pixels.
    const int minW = static_cast<int>(std::ceil(1000 / tx));
    const int minH = static_cast<int>(std::ceil(500 / ty));
    // The resize calls this handler again, and it ends there because both sides now meet the
    // minimum.
    if (width() < minW || height() < minH)
        resize(std::max(width(), minW), std::max(height(), minH));
}

/*
 * Builds a modal grid of stations, one row per entry, and lets the user flip marks, edit a record,
 * recentre the map and load or save the list. The working copy entries_ is the truth: row n of the
 * grid stands for entries_[n - 1], and replaceGrid drops the entries without a key first to keep
 * the two in step. Row numbers passed between the methods count from 1, while the table widget
 * counts from 0. Edits stay in entries_ until cmdOK_Click copies them to result_, which from
 * construction on reads as cancelled. Column widths and the window's place are kept in the
 * settings, in twips.
 */
#include "app/studies/windows/frmShortList.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/studies/ListFiles.h"
#include "app/studies/StudyHooks.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/windows/GridColumns.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Column 0 is the mark and columns 1 to 10 are the station's texts, so the loops over the ten
// stored widths always address column k + 1.
constexpr int kColumns = 11;
// The mark cell also holds the row's key under Qt::UserRole; a role of its own keeps the flag from
// overwriting that key.
constexpr int kMarkRole = Qt::UserRole + 1;   // the row's Use flag
// Widths in twips, as text because they serve as the defaults of a settings read; entry k belongs
// to grid column k + 1.
const char* const kDefaultWidths[10] = {"1200", "900", "700", "700", "550", "550", "550", "550", "550", "1000"};

// Call this only from inside a catch block: std::current_exception() is empty anywhere else and
// there would be nothing to report.
void Trap(const char* where)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("|frmShortList|") + where, ask, std::current_exception());
}

// Horizontal twips to whole pixels: at 15 twips a pixel, 1200 becomes 80. Heights are divided by
// TwipsPerPixelY instead.
int Px(double twips) { return static_cast<int>(std::lround(twips / modUtilForm::TwipsPerPixelX())); }
long Tw(int px) { return std::lround(px * modUtilForm::TwipsPerPixelX()); }

}  // namespace

frmShortList::frmShortList(const ShortsList& list, const ShortRowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Tool), ctx_(context)
{
    setObjectName(QStringLiteral("frmShortList"));
    setWindowTitle(QStringLiteral("Contour Shorts List:"));
    setModal(true);
    try {
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmShortList", top, left, width, height);
        // A width or height of -1 is taken as no stored size, and the window opens at 60 % of the
        // screen: 768 by 480 pixels on the 1280 by 800 fallback. The result goes back to twips
        // because the resize below expects twips in either case.
        if (width == -1 || height == -1) {
            const QSize screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
            width = Tw(static_cast<int>(std::lround(screen.width() * 0.6)));
            height = Tw(static_cast<int>(std::lround(screen.height() * 0.6)));
        }
        modUtilForm::UpdateFormList("frmShortList", "load");

        auto* top_ = new QVBoxLayout(this);
        top_->setContentsMargins(0, 0, 0, 0);
        grid_ = new QTableWidget(0, kColumns, this);
        grid_->setObjectName(QStringLiteral("MSFlexGrid1"));
        grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid_->verticalHeader()->hide();
        grid_->horizontalHeader()->setSectionsMovable(false);
        grid_->setContextMenuPolicy(Qt::CustomContextMenu);
        top_->addWidget(grid_, 1);

        auto* controls = new QHBoxLayout;
        controls->addStretch(1);
        auto button = [&](const char* name, const QString& text) {
            auto* b = new QPushButton(text, this);
            b->setObjectName(QString::fromLatin1(name));
            // QDialog presses an auto-default button on Enter; turned off here, so Enter in the
            // grid does not close the dialog or open a file dialog by accident.
            b->setAutoDefault(false);
            controls->addWidget(b);
            return b;
        };
        QPushButton* ok = button("cmdOK", QStringLiteral("OK"));
        QPushButton* cancel = button("cmdCancel", QStringLiteral("Cancel"));
        QPushButton* load = button("cmdLoad", QStringLiteral("Load..."));
        QPushButton* save = button("cmdSave", QStringLiteral("Save As..."));
        top_->addLayout(controls);
        auto* status = new QStatusBar(this);
        status->setObjectName(QStringLiteral("StatusBar1"));
        top_->addWidget(status);

        mnuPopUp_ = new QMenu(this);
        mnuPopUp_->setObjectName(QStringLiteral("mnuPopUp"));
        mnuEditRecord = mnuPopUp_->addAction(QStringLiteral("Edit Station Record"));
        mnuToggleSelection = mnuPopUp_->addAction(QStringLiteral("Toggle Record Selection"));
        // Kept in the menu's order but never shown: a row leaves the list only
        // by its "Use" mark, so the study still sees every station it found.
        mnuRemoveRecord = mnuPopUp_->addAction(QStringLiteral("Remove from Shorts List"));
        mnuRemoveRecord->setVisible(false);
        mnuRemoveRecord->setEnabled(false);
        mnuCenterMapHere = mnuPopUp_->addAction(QStringLiteral("Center Map Here"));
        connect(mnuEditRecord, &QAction::triggered, this, &frmShortList::mnuEditRecord_Click);
        connect(mnuToggleSelection, &QAction::triggered, this, &frmShortList::mnuToggleSelection_Click);
        connect(mnuCenterMapHere, &QAction::triggered, this, &frmShortList::mnuCenterMapHere_Click);

        const QStringList captions = ShortListCaptions(ctx_.programMode);
        grid_->setHorizontalHeaderLabels(captions);
        // The bearing is the range-and-bearing service's, in whichever earth
        // model it is set to; the header says which, as the terrain profile's
        // great-circle bearing may differ by a few tenths of a degree.
        if (QTableWidgetItem* azimuth = grid_->horizontalHeaderItem(3))
            azimuth->setToolTip(BearingMethodText(GeoCalc::Instance().SphericalEarth()));
        // The mark column has a fixed width that is neither read from nor written to the settings.
        grid_->setColumnWidth(0, Px(400));
        const QString section = WidthSection();
        for (int k = 0; k < 10; ++k) {
            const QString v = Settings().GetSetting(Globals().AppTitle, section, QStringLiteral("CWfSL%1").arg(k),
                                                    QString::fromLatin1(kDefaultWidths[k]));
            // A stored width that does not parse as a number gives the column width 0, not its
            // default; the default applies only when the settings read falls back to it.
            bool okNum = false;
            const double w = v.trimmed().toDouble(&okNum);
            grid_->setColumnWidth(k + 1, okNum ? Px(w) : 0);
        }

        // A press has already set the view's selection (a right press keeps a
        // selected range it lands in): the handlers only note the row, so a
        // pop-up item acts on the range the user dragged.
        connect(grid_, &QTableWidget::cellPressed, this, [this](int row, int column) {
            NoteRow(row + 1);
            // Only a left press flips the mark. A right press in column 0 just notes the row, so
            // opening the menu there changes nothing.
            if (column == 0 && (QApplication::mouseButtons() & Qt::LeftButton))
                ToggleRow(row + 1);
        });
        connect(grid_, &QTableWidget::customContextMenuRequested, this, [this](const QPoint& p) {
            const int row = grid_->rowAt(p.y());
            // Below the last row rowAt gives -1; the menu still opens, and its items act on the
            // row noted before.
            if (row >= 0)
                NoteRow(row + 1);
            mnuPopUp_->popup(grid_->viewport()->mapToGlobal(p));
        });
        connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
            // Unlike a plain press, this moves the selection to the one row, and it must come
            // first because mnuEditRecord_Click reads curRow_.
            SetCurRow(row + 1);
            mnuEditRecord_Click();
        });
        connect(ok, &QPushButton::clicked, this, &frmShortList::cmdOK_Click);
        connect(cancel, &QPushButton::clicked, this, &frmShortList::cmdCancel_Click);
        connect(load, &QPushButton::clicked, this, &frmShortList::cmdLoad_Click);
        connect(save, &QPushButton::clicked, this, &frmShortList::cmdSave_Click);

        setMinimumSize(Px(5500), static_cast<int>(std::lround(2000 / modUtilForm::TwipsPerPixelY())));
        resize(std::max(Px(width), minimumWidth()),
               std::max(static_cast<int>(std::lround(height / modUtilForm::TwipsPerPixelY())), minimumHeight()));
        modUtilForm::RestoreFormPosn(this, "frmShortList", false);

        entries_ = list;
        // Any close other than OK or Cancel reads as a cancel.
        result_ = list;
        // The lines below write to front(), which needs at least one entry; an empty list gets a
        // blank one.
        if (result_.empty())
            result_.resize(1);
        // Both keys are set, so the caller sees -1 in whichever one its mode reads.
        result_.front().AltKey = -1;
        result_.front().Key = -1;
        replaceGrid();
        // Set last: until then resizeEvent saves nothing, so a half-built grid cannot overwrite
        // the stored widths. It also stays false if anything above throws.
        loaded_ = true;
    } catch (...) {
        Trap("Sub Form_Load");
    }
}

std::int32_t frmShortList::KeyOf(const ShortsListEntry& e) const
{
    // AM entries are identified by AltKey and those of the other modes by Key; code that needs a
    // row's key should come through here rather than pick a field.
    return ctx_.programMode == ModeAM ? e.AltKey : e.Key;
}

void frmShortList::SetCurRow(int row)
{
    curRow_ = row;
    // An out-of-range row is still recorded in curRow_, so each handler checks the range again
    // before using it.
    if (row >= 1 && row <= grid_->rowCount())
        grid_->setCurrentCell(row - 1, 0);
}

void frmShortList::NoteRow(int row)
{
    curRow_ = row;
    // NoUpdate moves the current cell without touching the selection; setCurrentCell, as in
    // SetCurRow, would collapse a dragged range to one row.
    if (row >= 1 && row <= grid_->rowCount())
        grid_->selectionModel()->setCurrentIndex(grid_->model()->index(row - 1, 0), QItemSelectionModel::NoUpdate);
}

QString frmShortList::WidthSection() const
{
    // AM keeps its widths apart from the other modes, so resizing a column in one does not disturb
    // the other.
    return ctx_.programMode == ModeAM ? QStringLiteral("AMContour") : QStringLiteral("Contour");
}

void frmShortList::SaveWidths()
{
    const QString section = WidthSection();
    for (int k = 0; k < 10; ++k)
        Settings().SaveSetting(Globals().AppTitle, section, QStringLiteral("CWfSL%1").arg(k),
                               QString::number(Tw(grid_->columnWidth(k + 1))));
}

bool frmShortList::IsTicked(const QTableWidget* grid, int row)
{
    const QTableWidgetItem* it = grid->item(row - 1, 0);
    // A row outside the grid, or one without a mark cell, reads as not ticked.
    return it && it->data(kMarkRole).toBool();
}

void frmShortList::SetSelectRow(int row, bool use)
{
    // Paints the mark only and leaves entries_ alone; a caller changing the choice itself must set
    // the entry's Use as well, as ToggleRow does.
    if (row < 1 || row > grid_->rowCount())
        return;
    QTableWidgetItem* it = grid_->item(row - 1, 0);
    if (!it) {
        it = new QTableWidgetItem;
        grid_->setItem(row - 1, 0, it);
    }
    it->setData(kMarkRole, use);
    it->setIcon(style()->standardIcon(use ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
    it->setToolTip(use ? QStringLiteral("Used") : QStringLiteral("Not used"));
}

namespace {
// The call sign (column 1) and an AM row's comments (column 10) show as names do.
void FillRow(QTableWidget* grid, int r, const QStringList& text, std::int32_t key)
{
    // Every column gets an item even when the text list is short: ten texts leave column 10 blank.
    // Later code relies on this when it uses the cell in column 0 without a null check.
    for (int c = 0; c < kColumns; ++c) {
        const QString cell = c < text.size() ? text[c] : QString();
        auto* it = new QTableWidgetItem(c == 1 || c == 10 ? ListedName(cell) : cell);
        if (c == 0)
            it->setTextAlignment(Qt::AlignCenter);
        else if (c == 1 || c == 5 || c == 10)
            it->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        else
            it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // setItem deletes the cell it replaces, and in column 0 the mark goes with it. Both
        // callers therefore run SetSelectRow after FillRow, never before.
        grid->setItem(r, c, it);
    }
    grid->item(r, 0)->setData(Qt::UserRole, key);
}
}  // namespace

void frmShortList::LoadGrid(std::int32_t key, bool use)
{
    // A zero key adds no row, which would shift later rows against entries_; replaceGrid filters
    // such entries out beforehand.
    if (key == 0)
        return;
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    FillRow(grid_, r, GetShortEntry(key, ctx_), key);
    SetSelectRow(r + 1, use);
}

void frmShortList::ReplaceGridRow(int row, std::int32_t key, bool use)
{
    if (key == 0 || row < 1 || row > grid_->rowCount())
        return;
    FillRow(grid_, row - 1, GetShortEntry(key, ctx_), key);
    SetSelectRow(row, use);
}

void frmShortList::replaceGrid()
{
    try {
        grid_->setRowCount(0);
        ShortsList kept;
        for (const ShortsListEntry& e : entries_)
            if (KeyOf(e) != 0)
                kept.push_back(e);
        // The grid is already cleared here. With curRow_ at 0 the pop-up items find no row to act
        // on.
        if (kept.empty()) {
            // Nothing to show: the list stays as it is.
            curRow_ = 0;
            return;
        }
        // Keys 12, 0 and 40 become rows 1 and 2 for 12 and 40, with entries_ cut down to the same
        // two before any row is added.
        entries_ = std::move(kept);
        for (const ShortsListEntry& e : entries_)
            LoadGrid(KeyOf(e), e.Use);
        gridcolumns::FitColumnsToContent(*grid_);
        // Keeps the user's place where it can: row 9 of a reloaded list of 4 becomes 4, and 0, as
        // at first load, becomes 1. The early return above guarantees at least one row, which
        // std::clamp needs for its bounds.
        const int row = std::clamp(curRow_, 1, grid_->rowCount());
        SetCurRow(row);
    } catch (...) {
        Trap("Sub replaceGrid");
    }
}

void frmShortList::ToggleRow(int row)
{
    // The row has to exist in both the list and the grid, as the entry is flipped first and the
    // mark then painted from it.
    if (row < 1 || row > static_cast<int>(entries_.size()) || row > grid_->rowCount())
        return;
    ShortsListEntry& e = entries_[static_cast<std::size_t>(row - 1)];
    e.Use = !e.Use;
    SetSelectRow(row, e.Use);
}

void frmShortList::mnuToggleSelection_Click()
{
    // From the picked row to the far end of the selection, each row flipped
    // on its own.
    int a = curRow_, b = curRow_;
    // The ranges merge into one span that includes the current row: with row 3 current and rows 5
    // to 6 selected, rows 3 to 6 are flipped, row 4 too.
    for (const QTableWidgetSelectionRange& r : grid_->selectedRanges()) {
        a = std::min({a, r.topRow() + 1});
        b = std::max({b, r.bottomRow() + 1});
    }
    for (int i = std::max(a, 1); i <= b; ++i)
        ToggleRow(i);
}

void frmShortList::mnuEditRecord_Click()
{
    if (curRow_ < 1 || curRow_ > grid_->rowCount())
        return;
    EditRec(grid_->item(curRow_ - 1, 0)->data(Qt::UserRole).toInt());
}

void frmShortList::EditRec(std::int32_t key)
{
    try {
        // In AM mode the entry is found by its key; in the others it is taken from curRow_, so the
        // caller must have set that row before passing its key.
        if (key < 1)
            return;
        if (ctx_.programMode == ModeAM) {
            const auto it = std::find_if(entries_.begin(), entries_.end(),
                                         [key](const ShortsListEntry& e) { return e.AltKey == key; });
            if (it == entries_.end()) {
                MsgBox(QStringLiteral("Record not found in the current job!"), vbOKOnly + vbCritical,
                       Globals().AppTitle);
                return;
            }
            if (StudyHooks().editAMStation)
                StudyHooks().editAMStation(it->AltKey, it->Aux);
            return;
        }
        if (ctx_.programMode == ModeTV || curRow_ < 1 || curRow_ > static_cast<int>(entries_.size()))
            return;
        // Starting from the old key means that without an edit hook the row is simply redrawn.
        std::int32_t newKey = key;
        if (StudyHooks().editFMStation)
            newKey = StudyHooks().editFMStation(key);
        ShortsListEntry& e = entries_[static_cast<std::size_t>(curRow_ - 1)];
        // A result of 0 or less leaves the entry on its old key.
        if (newKey > 0)
            e.Key = newKey;
        // Redrawn even when the key is the same, because the edit may have changed the texts shown
        // for it.
        ReplaceGridRow(curRow_, e.Key, e.Use);
    } catch (...) {
        Trap("Sub EditRec");
    }
}

void frmShortList::mnuCenterMapHere_Click()
{
    if (curRow_ < 1 || curRow_ > static_cast<int>(entries_.size()))
        return;
    // A station without a known position leaves both the map and the centre as they were.
    const auto at = ShortStationPosition(KeyOf(entries_[static_cast<std::size_t>(curRow_ - 1)]), ctx_);
    if (!at)
        return;
    // Rows built from now on measure from the new centre.
    ctx_.centreLat = at->first;
    ctx_.centreLonEast = at->second;
    if (StudyHooks().recenterMap)
        StudyHooks().recenterMap(at->first, at->second);
}

void frmShortList::cmdOK_Click()
{
    // Entries marked as not used are returned too; the caller has to look at Use.
    result_ = entries_;
    if (result_.empty()) {
        result_.resize(1);
        result_.front().AltKey = -1;
        result_.front().Key = -1;
    }
    accept();
}

void frmShortList::cmdCancel_Click()
{
    // Drops the whole list, leaving one blank entry with both keys at -1.
    result_.assign(1, ShortsListEntry{});
    result_.front().AltKey = -1;
    result_.front().Key = -1;
    reject();
}

QString frmShortList::BookFileName(bool write)
{
    try {
        const std::string mru = "|frmShortList|/GetBookFileName";
        const QString ext = ctx_.programMode == ModeAM ? QStringLiteral("amsb") : QStringLiteral("fmsb");
        FileDialogOptions o;
        o.parent = this;
        o.defaultSuffix = ext;
        o.filter = QStringLiteral("Data File|*.") + ext;
        o.initialFolder = QString::fromStdString(modUtilForm::GetMRUFolder(mru));
        const QString job = Globals().gJobFilePath;
        // Suggests the job's name with only its last suffix replaced: "Site.v2.job" gives
        // "Site.v2.amsb" in AM mode.
        if (write && !job.isEmpty())
            o.fileName = QFileInfo(job).completeBaseName() + QLatin1Char('.') + ext;
        std::optional<QString> chosen;
        if (write) {
            o.title = QStringLiteral("Destination of Shorts List File:");
            o.confirmOverwrite = true;
            chosen = CurrentDialogService().GetSaveFileName(o);
        } else {
            o.title = QStringLiteral("Source of Shorts List:");
            chosen = CurrentDialogService().GetOpenFileName(o);
        }
        if (!chosen || chosen->isEmpty())
            return QString();
        // Loading and saving share this key, so each starts in the folder the other last used; a
        // cancelled dialog does not change it.
        modUtilForm::SaveMRUFolder(mru, QFileInfo(*chosen).absolutePath().toStdString());
        return *chosen;
    } catch (...) {
        Trap(":GetBookFileName:");
        return QString();
    }
}

void frmShortList::cmdLoad_Click()
{
    const QString path = BookFileName(false);
    if (path.isEmpty())
        return;
    try {
        // The grid is rebuilt only after a successful read.
        if (ReadShortsListFile(path, entries_))
            replaceGrid();
    } catch (...) {
        Trap(":ReadFromBookFile:");
    }
}

void frmShortList::cmdSave_Click()
{
    const QString path = BookFileName(true);
    if (path.isEmpty())
        return;
    try {
        // Writes the working list as it stands, including changes not yet confirmed with OK.
        SaveShortsListFile(path, entries_);
    } catch (...) {
        Trap(":SaveToBookFile:");
    }
}

void frmShortList::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // Qt can send resize events while the constructor is still running, hence the check.
    if (loaded_)
        SaveWidths();
}

void frmShortList::done(int r)
{
    try {
        // OK, Cancel, Esc and the window's close button all end here, so place and widths are kept
        // even when the list is cancelled.
        modUtilForm::SaveFormPosn(this, "frmShortList", true);
        modUtilForm::UpdateFormList("frmShortList", "unload");
        SaveWidths();
    } catch (...) {
        Trap("Sub Form_Unload");
    }
    // Outside the try block, so a failure to save the settings does not keep the dialog open.
    QDialog::done(r);
}

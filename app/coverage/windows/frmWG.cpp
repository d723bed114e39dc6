/*
 * Builds and runs the modal station picker. The constructor copies the candidates twice: working_
 * is sorted, shown and ticked, while result_ starts as a cancelled answer, so a caller reading
 * Result() after exec() has a definite reply whichever way the window was closed. A press in the
 * tick column flips Selected in working_ and redraws that one cell; OK copies working_ into
 * result_. Column widths come from the settings while the window is built and are written back on
 * resize, OK, Cancel and close. GetBookFileName() stands apart and only asks for a file name.
 */
#include "app/coverage/windows/frmWG.h"

#include "app/core/BasicVal.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/tools/ShownName.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using modWhiteGray::WGStation_Type;
using namespace modUtilForm;

namespace {

const char* const kHeadings[11] = {"Use", "Call", "Status", "Distance", "Azimuth", "Class",
                                   "Chan", "ERP", "City", "HAAT", "Ant"};
// Entry c - 1 belongs to grid column c. Column 0 takes kUseWidth instead and its width is not
// stored.
const int kDefaultWidths[10] = {1200, 750, 900, 700, 700, 550, 550, 550, 550, 550};  // twips, columns 1..10
const int kUseWidth = 400;

// Keys count from 0 while these columns count from 1: column 1 is kept under CWfSL0 and column 10
// under CWfSL9. Another offset would load stored widths into the neighbouring columns.
QString WidthKey(int column) { return QStringLiteral("CWfSL%1").arg(column - 1); }

}  // namespace

QString frmWG::GetBookFileName(const QString& mode)
{
    static const std::string key = "frmWG/GetBookFileName";
    try {
        FileDialogOptions o;
        o.filter = QStringLiteral("Data File|*.WGb");
        o.defaultSuffix = QStringLiteral("WGb");
        o.parent = this;
        const bool remembered = !lastListFile_.isEmpty();
        // completeBaseName() drops only the last suffix, so a job file site.v2.dat proposes
        // site.v2.WGb. A list file chosen earlier in this window wins over the job and also
        // supplies the starting folder; otherwise the folder comes from the stored MRU entry.
        const QFileInfo proposed(remembered ? lastListFile_ : Globals().gJobFilePath);
        // Without a list file or an open job there is no name to propose: a
        // bare ".WGb" would be a hidden file.
        if (!proposed.completeBaseName().isEmpty())
            o.fileName = proposed.completeBaseName() + QStringLiteral(".WGb");
        o.initialFolder = remembered ? proposed.path() : QString::fromStdString(GetMRUFolder(key));
        std::optional<QString> answer;
        if (mode.toUpper() == QLatin1String("WRITE")) {
            o.title = QStringLiteral("Destination of White Gray List File:");
            o.confirmOverwrite = true;
            answer = CurrentDialogService().GetSaveFileName(o);
        } else {
            o.title = QStringLiteral("Source of White Gray List:");
            answer = CurrentDialogService().GetOpenFileName(o);
        }
        // Leaving here keeps lastListFile_ and the stored folder as they were, so a cancelled
        // dialog does not change what the next call proposes.
        if (!answer || answer->isEmpty())
            return QString();
        lastListFile_ = *answer;
        SaveMRUFolder(key, QFileInfo(lastListFile_).path().toStdString());
        return lastListFile_;
    } catch (...) {
        // A dialog that fails is a dialog without a choice.
        return QString();
    }
}

QString frmWG::TickText(bool selected)
{
    // A ticked box and an empty box.
    return selected ? QStringLiteral("\u2611") : QStringLiteral("\u2610");
}

// stations is copied into working_, not moved, because the end of the constructor still needs the
// list for result_. replaceGrid() runs last, since it relies on the columns and the database path
// being in place.
frmWG::frmWG(std::vector<WGStation_Type> stations, QString fmDbPath, const Nad83Place& centre, QWidget* owner)
    : QDialog(owner), working_(stations), fmDbPath_(std::move(fmDbPath)), centre_(centre)
{
    setObjectName(QStringLiteral("frmWG"));
    setWindowTitle(QStringLiteral("White Gray Select:"));
    setModal(true);
    setMinimumSize(PxX(5500), PxY(2000));

    MSFlexGrid1 = new QTableWidget(this);
    MSFlexGrid1->setObjectName(QStringLiteral("MSFlexGrid1"));
    MSFlexGrid1->setColumnCount(11);
    MSFlexGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MSFlexGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    MSFlexGrid1->verticalHeader()->hide();
    QStringList headings;
    for (const char* h : kHeadings)
        headings << QString::fromLatin1(h);
    MSFlexGrid1->setHorizontalHeaderLabels(headings);
    MSFlexGrid1->setColumnWidth(0, PxX(kUseWidth));
    for (int c = 1; c <= 10; ++c) {
        // Widths are stored in twips and converted to pixels below. A stored -200 is clamped to 0
        // and so closes the column, 40000 becomes 32767, and a missing setting gives the default,
        // 750 for column 2.
        const QString stored = Settings().GetSetting(Globals().AppTitle, QStringLiteral("WhiteGray"), WidthKey(c),
                                                     QString::number(kDefaultWidths[c - 1]));
        // A stored width that is not one number is the default, logged once.
        const long twips = std::clamp<long>(
            std::lround(NumberInRange(stored, kDefaultWidths[c - 1], -1e9, 1e9,
                                      Globals().AppTitle + QStringLiteral(" [WhiteGray] ") + WidthKey(c))),
            0, 32767);
        // Never narrower than its heading ("Azimuth" was cut at 700 twips); a
        // column the user closed up to nothing stays closed.
        const int heading = MSFlexGrid1->horizontalHeader()->sectionSizeHint(c);
        MSFlexGrid1->setColumnWidth(c, twips > 0 ? std::max(PxX(twips), heading) : 0);
    }
    // A press, not a release, toggles the tick, as the user expects of a check box column.
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this,
            [this](int row, int column) { MSFlexGrid1_MouseDown(Qt::LeftButton, row + 1, column); });

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &frmWG::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmWG::cmdCancel_Click);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(0, 0, 0, 0);
    all->addWidget(MSFlexGrid1, 1);
    all->addLayout(buttons);
    all->addWidget(StatusBar1);

    // A width or height of -1 after the call means there is no size to restore. The default is
    // then 60% of the screen's width and half its height, 1152 by 540 pixels on a 1920 by 1080
    // screen; the 1280 by 800 figures serve when Qt reports no screen.
    long top = 0, left = 0, width = -1, height = -1;
    GetScrnPosn("frmWG", top, left, width, height);
    if (width == -1 || height == -1) {
        width = std::lround(0.6 * TwipsX(1280));
        height = std::lround(0.5 * TwipsY(800));
        if (const QScreen* s = screen()) {
            width = std::lround(0.6 * TwipsX(s->size().width()));
            height = std::lround(0.5 * TwipsY(s->size().height()));
        }
    }
    resize(std::max(PxX(width), minimumWidth()), std::max(PxY(height), minimumHeight()));
    RestoreFormPosn(this, "frmWG", false);
    // Paired with the "unload" call in the destructor, so the form list follows the life of the
    // object and not whether it is visible.
    UpdateFormList("frmWG", "load");

    // Until OK or Cancel the hand-back is the list as it came, marked cancelled.
    result_ = stations;
    // front() needs an entry, and Cancelled() answers false for an empty vector, so an empty
    // candidate list gets one entry to carry the -1 mark.
    if (result_.empty())
        result_.resize(1);
    result_.front().AppID = -1;
    replaceGrid();
}

frmWG::~frmWG() { UpdateFormList("frmWG", "unload"); }

// Rebuilds the rows from scratch. The sorted list is written back to working_ because
// MSFlexGrid1_MouseDown() finds a station by its row number; sorting only what is shown would tick
// a different station from the one pressed.
void frmWG::replaceGrid()
{
    MSFlexGrid1->setRowCount(0);
    working_ = modWhiteGray::GridOrder(working_);
    for (const WGStation_Type& s : working_) {
        if (s.AppID == 0)
            continue;
        const int row = MSFlexGrid1->rowCount();
        MSFlexGrid1->insertRow(row);
        QStringList cells;
        try {
            cells = modWhiteGray::StationRowCells(fmDbPath_, s.AppID, centre_);
        } catch (...) {
            cells.clear();  // a row that cannot be read stays empty apart from its tick
        }
        // Starts at 1 because column 0 belongs to SetSelectRow(). The size test gives empty cells
        // when the read failed or returned a short list, so these columns still get items carrying
        // the AppID.
        for (int c = 1; c < 11; ++c) {
            // The call sign (column 1) and the city (column 8) show as names do.
            const QString cell = c < cells.size() ? cells[c] : QString();
            auto* item = new QTableWidgetItem(c == 1 || c == 8 ? ListedName(cell) : cell);
            if (c == 1 || c == 5 || c == 10)
                item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setData(Qt::UserRole, s.AppID);
            MSFlexGrid1->setItem(row, c, item);
        }
        SetSelectRow(row + 1, s.Selected);
    }
}

// row counts from 1, so row 1 is table row 0. setItem() takes ownership of the new item and
// deletes the one it replaces, which makes repeated toggling free of leaks.
void frmWG::SetSelectRow(int row, bool selected)
{
    auto* item = new QTableWidgetItem(TickText(selected));
    item->setTextAlignment(Qt::AlignCenter);
    QFont f = item->font();
    f.setPointSize(12);
    item->setFont(f);
    MSFlexGrid1->setItem(row - 1, 0, item);
}

// row counts from 1 as in SetSelectRow(): a press in row 3 flips working_[2]. The bounds are
// checked before the index is used, and the new tick stays in working_ until OK hands it over.
void frmWG::MSFlexGrid1_MouseDown(Qt::MouseButton button, int row, int column)
{
    rememberedRow_ = row;
    if (button != Qt::LeftButton || column != 0 || row < 1 || row > static_cast<int>(working_.size()))
        return;
    WGStation_Type& s = working_[static_cast<std::size_t>(row - 1)];
    s.Selected = !s.Selected;
    SetSelectRow(row, s.Selected);
}

// Hands back the whole working list, unticked stations included, so the caller has to look at
// Selected.
void frmWG::cmdOK_Click()
{
    result_ = working_;
    SaveColumnWidths();
    accept();
}

// Leaves a single default entry marked -1, whereas closing the window leaves the full list with
// its first entry marked. Test the outcome with Cancelled(), not by the length of the list.
void frmWG::cmdCancel_Click()
{
    result_.assign(1, WGStation_Type{});
    result_.front().AppID = -1;
    SaveColumnWidths();
    reject();
}

// Saving comes first because QDialog::closeEvent() hides the window, and SaveColumnWidths() leaves
// out the position of a hidden window.
void frmWG::closeEvent(QCloseEvent* e)
{
    SaveColumnWidths();
    QDialog::closeEvent(e);
}

void frmWG::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    SaveColumnWidths();
}

void frmWG::SaveColumnWidths() const
{
    if (!MSFlexGrid1)
        return;
    try {
        // Resizes that arrive before the window is on screen must not replace the remembered
        // position with one from a half-built window.
        if (isVisible())
            SaveFormPosn(this, "frmWG", true);
        // Pixels go back to twips, the unit the constructor reads. A column closed to 0 is stored
        // as 0 and comes back closed.
        for (int c = 1; c <= 10; ++c)
            Settings().SaveSetting(Globals().AppTitle, QStringLiteral("WhiteGray"), WidthKey(c),
                                   QString::number(TwipsX(MSFlexGrid1->columnWidth(c))));
    } catch (...) {
        // Remembering the layout is a convenience; a failure to store it loses nothing else.
    }
}

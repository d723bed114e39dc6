/*
 * Shows the station's towers in a table and edits them through ten line edits and a type list laid
 * over the cells, with arrows that step the phase and field ratio and buttons that rotate the
 * array. A cell shows a rounded number but may keep the full one beside it, and calculations read
 * the full one through Value. Changes go to the table first; AfterTableChange then has the station
 * editor copy it into the records and recompute the pattern, in that order. An edit runs from
 * GridTower_RequestEdit through EndEdit to NewTower_Validate, which reopens the box when the value
 * is refused.
 */
#include "components/am/station/frmTower.h"

#include "app/core/windows/modUtilForm.h"

#include "components/am/station/frmAMCreate.h"
#include "components/am/station/frmTowerMap.h"
#include "components/am/station/modCreateAMStation.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace amstation {

namespace {

// Describes one table column. The editor numbers do not follow the column order: Phase is the
// third column and uses box 3, while Orientation is the fifth and uses box 1. A null picture
// leaves the text unformatted.
struct ColumnDef {
    const char* key;
    const char* header;
    int width;   // pixels
    int editor;  // NewTower index, 10 the type list, -1 none
    const char* picture;
};
// The order is fixed by the column numbers used throughout: column c is entry c - 1. The stored
// widths go by position too, so moving an entry would give it another column's saved width.
constexpr std::array<ColumnDef, 12> kColumns{{{"twr_number", "Twr#", 40, -1, nullptr},
                                              {"E_height", "E Ht", 40, 0, "###.0"},
                                              {"Phase", "Phase", 50, 3, "##0.0"},
                                              {"FieldRatio", "F Ratio", 50, 4, "0.000"},
                                              {"Orientation", "Orient", 45, 1, "##0.0"},
                                              {"Spacing", "Space", 50, 2, "##0.0"},
                                              {"Twr_Type", "Twr Type", 150, 10, nullptr},
                                              {"Ref_Prev", "Prev", 40, 9, nullptr},
                                              {"TopA", "A", 35, 5, "##0.0##"},
                                              {"TopB", "B", 35, 6, "##0.0##"},
                                              {"TopC", "C", 35, 7, "##0.0##"},
                                              {"TopD", "D", 35, 8, "##0.0##"}}};

// The record field a refused box goes back to, by NewTower index.
const AmVariant& FieldOf(const AmTower_Type& t, int index)
{
    // The Y/N flag (9) and the type list (10) do not reach this switch: the flag is always
    // accepted, and the list skips NewTower_Validate.
    switch (index) {
    case 0: return t.elec_hgt_deg;
    case 1: return t.orientation_deg;
    case 2: return t.spacing_deg;
    case 3: return t.phasing_deg;
    case 4: return t.field_ratio;
    case 5: return t.topload_a;
    case 6: return t.topload_b;
    case 7: return t.topload_c;
    default: return t.topload_d;
    }
}

// A spacing is the distance to the reference tower in electrical degrees:
// 9999.9 degrees is over 15 km at 540 kHz, beyond any one site; a larger
// number (or a negative one) only draws a meaningless pattern, since the
// phase terms lose every digit that matters. `index` is the NewTower box.
bool SpacingOutOfRange(int index, const QString& text)
{
    // A text that is no finite number is not reported here; the callers refuse it themselves, with
    // another message. The limits are included: "9999.9" passes and "10000" does not. Written as a
    // negated range, the test below would refuse a NaN as well.
    constexpr double kMaxSpacing_deg = 9999.9;
    if (index != 2 || !IsFiniteNumeric(text))
        return false;
    const double v = TypedOr0(text);
    return !(v >= 0 && v <= kMaxSpacing_deg);
}

// What the height typed into the NewTower box `index` (E Ht, A or B) makes of
// tower `row` of type `type`: why its formula is not written for it, or
// empty when it is (or the box holds no height).
QString HeightFault(int index, const QString& text, int row, int type)
{
    if ((index != 0 && index != 5 && index != 6) || !IsFiniteNumeric(text) || row < 1 ||
        row > static_cast<int>(M().gTowers.size()))
        return QString();
    // Works on a copy, so that a height can be tried without changing the record. A row beyond the
    // records was left out above, as it has no tower to try it on.
    AmTower_Type t = M().gTowers[static_cast<std::size_t>(row - 1)];
    // The type comes from the caller, which reads it from the table's row, so the height is judged
    // against the type now shown.
    t.top_loaded_switch = AmVariant::FromInt16(static_cast<std::int16_t>(type));
    (index == 0 ? t.elec_hgt_deg : index == 5 ? t.topload_a : t.topload_b) = AmVariant::FromDouble(TypedOr0(text));
    return TowerHeightFault(t, row);
}

// The header of the column whose cells the NewTower box `index` edits.
QString ColumnOfEditor(int index)
{
    // Used to name the column in a message; box 4, for instance, gives "F Ratio".
    for (const ColumnDef& c : kColumns)
        if (c.editor == index)
            return QString::fromLatin1(c.header);
    return QString();
}

// A computed number as the cell keeps it: the shortest text that reads back to it.
QString NumberText(double v) { return QString::number(v, 'g', QLocale::FloatingPointShortest); }

// Text that is not numeric, or has no picture, comes back unchanged, so formatting does not hide
// what was typed.
QString Formatted(const QString& text, const char* picture)
{
    if (!picture || !IsNumeric(text))
        return text;
    return FormatPicture(TypedOr0(text), QString::fromLatin1(picture));
}

}  // namespace

frmTower::frmTower(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmTower"));
    setWindowTitle(QStringLiteral("Add/Remove Tower:"));
    GridTower = new QTableWidget(this);
    GridTower->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTower->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridTower->setSelectionMode(QAbstractItemView::SingleSelection);
    GridTower->verticalHeader()->hide();
    GridTower->installEventFilter(this);

    auto* frStepInc = new QGroupBox(QStringLiteral("Step Increment:"), this);
    frStepInc->setObjectName(QStringLiteral("frStepInc"));
    frStepInc->resize(112, 48);
    // Opens at a step every user of it takes: Rotate and the phase from 0.1,
    // the field ratio up to 0.1.
    tbxInc = new QLineEdit(QStringLiteral("0.100"), frStepInc);
    // The step changes only through its two arrows, which multiply or divide it by ten.
    tbxInc->setReadOnly(true);
    tbxInc->setAlignment(Qt::AlignCenter);
    tbxInc->setGeometry(6, 20, 72, 22);
    auto* up1 = new QToolButton(frStepInc);
    up1->setArrowType(Qt::UpArrow);
    up1->setGeometry(82, 18, 22, 13);
    auto* down1 = new QToolButton(frStepInc);
    down1->setArrowType(Qt::DownArrow);
    down1->setGeometry(82, 31, 22, 13);
    connect(up1, &QToolButton::clicked, this, [this] { UpDown1_Click(true); });
    connect(down1, &QToolButton::clicked, this, [this] { UpDown1_Click(false); });

    auto* frRotate = new QGroupBox(QStringLiteral("Rotate:"), this);
    frRotate->setObjectName(QStringLiteral("frRotate"));
    frRotate->resize(84, 48);
    // Button 0 adds the step to the orientations and button 1 subtracts it.
    for (int i = 0; i < 2; ++i) {
        cmdRotate[i] = new QPushButton(i == 0 ? QStringLiteral("\u21bb") : QStringLiteral("\u21ba"), frRotate);
        cmdRotate[i]->setGeometry(4 + i * 38, 19, 36, 26);
        connect(cmdRotate[i], &QPushButton::clicked, this, [this, i] { cmdRotate_Click(i); });
    }

    frControls = new QFrame(this);
    frControls->resize(364, 34);
    auto* info = new QPushButton(QStringLiteral("Tower Type Information..."), frControls);
    info->setGeometry(0, 4, 190, 28);
    cmdAddTower = new QPushButton(QStringLiteral("Add"), frControls);
    cmdAddTower->setGeometry(198, 4, 80, 28);
    cmdRemoveTower = new QPushButton(QStringLiteral("Remove"), frControls);
    cmdRemoveTower->setGeometry(284, 4, 80, 28);
    connect(info, &QPushButton::clicked, this, &frmTower::cmdTowerInfo_Click);
    connect(cmdAddTower, &QPushButton::clicked, this, &frmTower::cmdAddTower_Click);
    connect(cmdRemoveTower, &QPushButton::clicked, this, &frmTower::cmdRemoveTower_Click);

    // These boxes also hold the values of the next added tower, so what they start with is the
    // first default: 90 for the height, 0 for the other numbers and "N" for the flag.
    for (int i = 0; i < 10; ++i) {
        NewTower[i] = new QLineEdit(this);
        NewTower[i]->setAlignment(Qt::AlignCenter);
        NewTower[i]->hide();
        NewTower[i]->setReadOnly(!M().gEditable);
        NewTower[i]->installEventFilter(this);
        NewTower[i]->setText(i == 0 ? QStringLiteral("90") : QStringLiteral("0"));
    }
    NewTower[9]->setText(QStringLiteral("N"));
    NewTower[9]->setToolTip(QStringLiteral("Orientation and Spacing are referenced to the previous tower."));
    connect(NewTower[9], &QLineEdit::textChanged, this, [this] {
        // Only "Y" or "N": a typed y becomes "Y", anything else "N".
        const QString t = NewTower[9]->text().toUpper();
        const QString v = t == QLatin1String("Y") ? t : QStringLiteral("N");
        // Setting the text raises textChanged again, but the second pass finds the text already
        // equal to v and stops there.
        if (NewTower[9]->text() != v)
            NewTower[9]->setText(v);
    });
    cboFormula = new QComboBox(this);
    cboFormula->hide();
    cboFormula->setEnabled(M().gEditable);
    cboFormula->installEventFilter(this);
    // An entry's position is its formula number, because the list's index is passed on as the
    // type. The signal is connected only after filling, so the index change caused by the first
    // entry does not run the handler.
    for (int i = 0; i < 12; ++i)
        cboFormula->addItem(GetFormulaName(i));
    connect(cboFormula, &QComboBox::currentIndexChanged, this, [this](int i) { ChangeFormulaSettings(i); });

    // One pair of arrows serves both the phase and the field ratio; GridTower_RequestEdit moves it
    // to the cell being edited.
    UpDn = new QWidget(this);
    auto* upDnLayout = new QVBoxLayout(UpDn);
    upDnLayout->setContentsMargins(0, 0, 0, 0);
    upDnLayout->setSpacing(0);
    auto* up = new QToolButton(UpDn);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(UpDn);
    down->setArrowType(Qt::DownArrow);
    upDnLayout->addWidget(up);
    upDnLayout->addWidget(down);
    UpDn->hide();
    connect(up, &QToolButton::clicked, this, [this] { UpDn_Click(true); });
    connect(down, &QToolButton::clicked, this, [this] { UpDn_Click(false); });

    frControls->setVisible(M().gEditable);

    // Columns, with the widths the user left.
    GridTower->setColumnCount(12);
    for (int c = 0; c < 12; ++c) {
        GridTower->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromLatin1(kColumns[c].header)));
        // A stored width of -1 stands for none, and the column then takes its default from
        // kColumns.
        const int stored = static_cast<int>(SettingNumber(SettingsStore::instance().GetSetting(
            QString::fromLatin1(kAppTitle), QStringLiteral("Settings"), QStringLiteral("CW%1").arg(c), -1), -1));
        GridTower->setColumnWidth(c, stored == -1 ? kColumns[c].width : stored);
    }
    // Connected after the widths are set, so that restoring them does not write them straight back
    // to the settings.
    connect(GridTower->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { SaveColumnWidths(); });
    connect(GridTower, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { GridTower_RequestEdit(r + 1, c + 1, 0); });

    // At the least width the button frame starts at 600 - 364 - 6 = 230, clear of the Rotate
    // frame, which ends at 118 + 84 = 202.
    setMinimumSize(600, 200);
    resize(600, 240);
    if (modUtilForm::HasScrnPosn("frmTower"))
        modUtilForm::RestoreFormPosn(this, "frmTower", true);
    // Loads the first tower's type into the list, so an added tower starts with that type and the
    // matching boxes are enabled.
    if (!M().gTowers.empty())
        SelectType(TowerTypeOf(M().gTowers[0].top_loaded_switch));
}

frmTower::~frmTower()
{
    modUtilForm::SaveFormPosn(this, "frmTower", true);
}

void frmTower::resizeEvent(QResizeEvent*)
{
    // The table fills the window above one row of frames.
    const int bottom = height() - 52;
    GridTower->setGeometry(0, 0, width(), bottom - 2);
    // Both frames are found by the object names set in the constructor and used without a null
    // check, so the names here and there must change together.
    findChild<QGroupBox*>(QStringLiteral("frStepInc"))->move(2, bottom);
    findChild<QGroupBox*>(QStringLiteral("frRotate"))->move(118, bottom);
    frControls->move(width() - frControls->width() - 6, bottom + 12);
}

int frmTower::Rows() const { return GridTower->rowCount(); }

QString frmTower::Cell(int row, int col) const
{
    const QTableWidgetItem* item = GridTower->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

// Gives the full number kept under the cell's user role, or the shown text when none is kept. A
// cell showing "12.3" may thus give "12.34".
QString frmTower::Value(int row, int col) const
{
    const QTableWidgetItem* item = GridTower->item(row - 1, col - 1);
    if (!item)
        return QString();
    const QVariant kept = item->data(Qt::UserRole);
    return kept.isValid() ? kept.toString() : item->text();
}

void frmTower::SetCell(int row, int col, const QString& text, const QString& value)
{
    QTableWidgetItem* item = GridTower->item(row - 1, col - 1);
    if (!item) {
        item = new QTableWidgetItem;
        GridTower->setItem(row - 1, col - 1, item);
    }
    item->setText(text);
    // The role is cleared when there is nothing more exact to keep. Otherwise a number from an
    // earlier write would stay behind, and Value would return it instead of the new text.
    item->setData(Qt::UserRole, value.isEmpty() || value == text ? QVariant() : QVariant(value));
}

// Emptying the table also drops the arrows' target, whose row no longer exists.
void frmTower::ClearRows()
{
    GridTower->setRowCount(0);
    ResetStep();
}

// The direct call is needed because the list signals only a changed index: choosing the type
// already selected would leave the boxes as they were. A type outside 0 to 11 clears the list and
// disables the type's boxes.
void frmTower::SelectType(int type)
{
    cboFormula->setCurrentIndex(type >= 0 && type <= 11 ? type : -1);
    ChangeFormulaSettings(type);
}

void frmTower::AddTowerToGrid(int)
{
    try {
        // Painting is held back while the row is filled cell by cell, and is turned on again on
        // both the normal and the exception path.
        GridTower->setUpdatesEnabled(false);
        const int n = Rows() + 1;
        GridTower->setRowCount(n);
        SetCell(n, twr_number, QString::number(n));
        // The number column is already set. The others take the type list's name, the flag, or the
        // text left in their box, which may still come from the last edited cell.
        for (int c = E_height; c <= TopD; ++c) {
            const ColumnDef& def = kColumns[static_cast<std::size_t>(c - 1)];
            QString text;
            if (def.editor == 10)
                text = cboFormula->currentText();
            else if (def.editor == 9)
                text = NewTower[9]->text() == QLatin1String("Y") ? QStringLiteral("Y") : QStringLiteral("N");
            if (def.editor == 10 || def.editor == 9) {
                SetCell(n, c, text);
            } else {
                // Shown to its picture, kept as typed.
                const QString typed = NewTower[static_cast<std::size_t>(def.editor)]->text();
                SetCell(n, c, Formatted(typed, def.picture), IsNumeric(typed) ? typed.trimmed() : QString());
            }
        }
        GridTower->setUpdatesEnabled(true);
    } catch (...) {
        GridTower->setUpdatesEnabled(true);
        TrapCurrent("frmTower:AddTowerToGrid:0");
    }
}

void frmTower::ResetStep()
{
    // The arrows act on one cell; a changed table leaves them no cell to trust.
    StepEditor = 0;
    StepRow = 0;
    StepCol = 0;
    UpDn->hide();
}

// The arrays are refreshed first because Recalculate and the map work from the records, not the
// table. Asking for the map loads its window on first use.
void frmTower::AfterTableChange(bool reloadMap)
{
    if (frmAMCreate* editor = Forms().create) {
        editor->RefreshArraysFromGrids();
        editor->Recalculate();
    }
    if (reloadMap)
        TowerMapForm().LoadStations(M().gTowers, M().gFacility);
}

void frmTower::PlaceNewTowerApart()
{
    // A new tower repeats the last values its editors held, which with
    // spacings from tower 1 puts it on a tower already there, and two towers
    // on one site give no pattern at all: it moves out by a quarter wave at a
    // time along its own bearing until it stands apart. Each step passes at
    // most one tower, so as many steps as towers always suffice.
    frmAMCreate* editor = Forms().create;
    if (!editor)
        return;
    const int n = Rows();
    // The records are refreshed on each pass, because the test for a shared site reads them and
    // not the table. A new tower at spacing 90 on top of tower 2 moves to 180 and is tested again.
    for (int step = 0; step <= n; ++step) {
        editor->RefreshArraysFromGrids();
        if (TowerSharingSiteWithLast(M().gTowers) == 0)
            return;
        const double spacing = TypedOr0(Value(n, Spacing)) + 90.0;
        SetCell(n, Spacing, FormatPicture(spacing, QStringLiteral("##0.0")), NumberText(spacing));
    }
}

// The tower is placed before the pattern is computed, so the calculation does not see it on top of
// another one.
void frmTower::cmdAddTower_Click()
{
    try {
        AddTowerToGrid(0);
        PlaceNewTowerApart();
        ResetStep();
        AfterTableChange(false);
    } catch (...) {
        TrapCurrent("frmTower:cmdAddTower_Click:0");
    }
}

void frmTower::cmdRemoveTower_Click()
{
    try {
        const int rows = Rows();
        // Without a highlighted row the last one goes. The rows are then renumbered from 1, which
        // keeps the number column equal to the position.
        if (rows > 2) {
            const int selected = GridTower->currentRow() + 1;
            const int r = selected >= 1 && selected <= rows ? selected : rows;
            GridTower->removeRow(r - 1);
            for (int i = 1; i <= Rows(); ++i)
                SetCell(i, twr_number, QString::number(i));
            ResetStep();
            AfterTableChange(false);
        } else if (rows == 2) {
            // A directional array needs two towers: taking one away makes the
            // station non-directional, and the editor says so by its choice.
            ResetStep();
            // The table is not touched here; the editor's own switch to option 0 takes over what
            // follows.
            if (frmAMCreate* editor = Forms().create)
                editor->optDirectional_Click(0);
        }
    } catch (...) {
        TrapCurrent("frmTower:cmdRemoveTower_Click:0");
    }
}

// Returns the step only when it lies within least and most, both included. Otherwise it tells the
// user, moves the focus to the step box and returns nothing, so the caller must stop. Rotate with
// the box at 0.010, for example, is refused because its least step is 0.1.
std::optional<double> frmTower::ShownStep(const QString& steps, double least, double most, const QString& why)
{
    // The step shown is the step taken, or none is: a step moved into what the column takes
    // would turn the array by another amount than the box says, without a word. Read as the
    // double it is written as: a float's 0.1 adds 0.1000000015.
    const double step = TypedOr0(tbxInc->text());
    if (step >= least && step <= most)
        return step;
    MsgBox(QStringLiteral("Step Increment %1 is not taken: %2 by a step from %3 to %4%5; set the step with its arrows.")
               .arg(tbxInc->text().trimmed(), steps, QString::number(least), QString::number(most), why),
           vbOKOnly + vbExclamation, windowTitle());
    tbxInc->setFocus(Qt::OtherFocusReason);
    return std::nullopt;
}

void frmTower::cmdRotate_Click(int index)
{
    try {
        const std::optional<double> shown =
            ShownStep(QStringLiteral("Rotate turns the towers"), 0.1, 10.0,
                      QStringLiteral(" degrees, as their orientations are kept to the tenth"));
        if (!shown)
            return;
        double step = *shown;
        if (index == 1)
            step = -step;
        // Row 1 keeps its orientation. For the others 355 plus 10 gives 365 and wraps to 5, while
        // 5 less 10 gives -5, which fmod leaves negative, and 360 is added to make 355.
        for (int r = 2; r <= Rows(); ++r) {
            // Orientations stay bearings: 0 up to (not including) 360 degrees.
            double v = std::fmod(TypedOr0(Value(r, Orientation)) + step, 360.0);
            if (v < 0)
                v += 360.0;
            // A value just under the full circle, such as 359.96, would be shown as 360.0 at one
            // decimal; it becomes 0 so that the cell stays within the range.
            if (FormatPicture(v, QStringLiteral("##0.0")) == QLatin1String("360.0"))
                v = 0;
            SetCell(r, Orientation, FormatPicture(v, QStringLiteral("##0.0")), NumberText(v));
        }
        // Turning the towers moves them on the ground, so the map is reloaded as well.
        AfterTableChange(true);
    } catch (...) {
        TrapCurrent("frmTower:cmdRotate_Click:0");
    }
}

void frmTower::cmdTowerInfo_Click()
{
    OpenDocument(QDir(M().gResourceFolder).filePath(QString::fromLatin1(kHelpPageName)));
}

void frmTower::ChangeFormulaSettings(int type)
{
    const QPalette grey = [] {
        QPalette p;
        p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        return p;
    }();
    // The boxes that depend on the type are first all disabled, then those the type uses are
    // enabled again. An unknown type leaves them disabled, and GridTower_RequestEdit opens no
    // disabled box.
    for (int i : {0, 5, 6, 7, 8}) {
        NewTower[static_cast<std::size_t>(i)]->setEnabled(false);
        NewTower[static_cast<std::size_t>(i)]->setPalette(grey);
        NewTower[static_cast<std::size_t>(i)]->setToolTip(QStringLiteral("Not Used."));
    }
    if (type < 0 || type > 11)
        return;
    for (const TowerInput& in : TowerTypes()[static_cast<std::size_t>(type)].inputs) {
        // Input 0 is the height in box 0; inputs 1 to 4 are A to D in boxes 5 to 8.
        QLineEdit* box = NewTower[static_cast<std::size_t>(in.input == 0 ? 0 : in.input + 4)];
        box->setEnabled(true);
        box->setPalette(QPalette());
        box->setToolTip(QString::fromLatin1(in.help));
    }
}

// Returns true only when an editor was opened. Any earlier one is closed first without taking its
// value, and the arrows lose their target.
bool frmTower::GridTower_RequestEdit(int row, int col, int key)
{
    try {
        for (QLineEdit* b : NewTower)
            b->hide();
        cboFormula->hide();
        ResetStep();
        editIndex = -1;
        if (row < 1 || row > Rows() || col < 1 || col > 12)
            return false;
        // The row's own type decides which boxes are enabled, so this must come before the
        // isEnabled test below. It runs for a read-only station too.
        ChangeFormulaSettings(GetFormulaNo(Cell(row, Twr_Type)));
        M().gEditRow = row;
        if (!M().gEditable)
            return false;
        // 46 is what the event filter passes for Delete. The row is made current first, because
        // cmdRemoveTower_Click removes the current row.
        if (key == 46) {
            GridTower->setCurrentCell(row - 1, col - 1);
            cmdRemoveTower_Click();
            return false;
        }
        const ColumnDef& def = kColumns[static_cast<std::size_t>(col - 1)];
        if (def.editor < 0)
            return false;
        const QRect cell = GridTower->visualItemRect(GridTower->item(row - 1, col - 1));
        const QPoint at = GridTower->viewport()->mapTo(this, cell.topLeft());
        // Only the phase (3) and the field ratio (4) can be stepped; a nonzero StepEditor also
        // tells the code below to show the arrows.
        if (def.editor == 3 || def.editor == 4) {
            StepEditor = def.editor;
            StepRow = row;
            StepCol = col;
        }
        QWidget* box = def.editor == 10 ? static_cast<QWidget*>(cboFormula)
                                        : NewTower[static_cast<std::size_t>(def.editor)];
        if (!box->isEnabled())
            return false;
        if (def.editor == 10) {
            // A name with a formula number above 11 has no entry in the list, so nothing is
            // selected.
            cboFormula->setCurrentIndex(GetFormulaNo(Cell(row, col)) <= 11 ? GetFormulaNo(Cell(row, col)) : -1);
            cboFormula->setGeometry(at.x(), at.y(), cell.width(), cboFormula->sizeHint().height());
        } else {
            // The box gets the full number rather than the rounded text, so opening and accepting
            // a cell does not cost it digits.
            NewTower[static_cast<std::size_t>(def.editor)]->setText(Value(row, col));
            box->setGeometry(QRect(at, cell.size()));
            // The arrows cover the right 17 pixels of the cell and are raised here; the box is
            // raised after them further down.
            if (StepEditor != 0) {
                UpDn->setGeometry(at.x() + cell.width() - 17, at.y(), 17, cell.height());
                UpDn->show();
                UpDn->raise();
            }
        }
        editIndex = def.editor;
        editRow_ = row;
        editCol_ = col;
        box->show();
        box->raise();
        box->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(box))
            line->selectAll();
        return true;
    } catch (...) {
        TrapCurrent("frmTower:GridTower_RequestEdit:0");
        return false;
    }
}

void frmTower::EndEdit()
{
    if (editIndex < 0 || ending_)
        return;
    // Hiding the box takes its focus away, and the resulting FocusOut would call this again; the
    // flag stops that until validation is over.
    ending_ = true;
    const int index = editIndex;
    // The cell takes the box's text as typed when it is a number (the type
    // list's name, the Y/N flag always).
    if (index == 10)
        SetCell(editRow_, editCol_, cboFormula->currentText());
    else if (index == 9 || (IsFiniteNumeric(NewTower[static_cast<std::size_t>(index)]->text()) &&
                            !SpacingOutOfRange(index, NewTower[static_cast<std::size_t>(index)]->text()) &&
                            HeightFault(index, NewTower[static_cast<std::size_t>(index)]->text(), editRow_,
                                        GetFormulaNo(Cell(editRow_, Twr_Type)))
                                .isEmpty()))
        SetCell(editRow_, editCol_, NewTower[static_cast<std::size_t>(index)]->text());
    // Clears editIndex but leaves the box's text and the arrows' target alone, as
    // NewTower_Validate needs both when it reopens the box.
    CancelEdit();
    // Validation repeats the tests above on the same text, so a value that was not written to the
    // cell is reported there. A new type needs no such test and goes straight to the records.
    if (index != 10)
        NewTower_Validate(index);
    else
        AfterTableChange(false);
    ending_ = false;
}

void frmTower::CancelEdit()
{
    // The former state is restored because EndEdit calls this with the flag set and must keep it
    // set, while Escape calls it with the flag clear.
    const bool wasEnding = ending_;
    ending_ = true;
    for (QLineEdit* b : NewTower)
        b->hide();
    cboFormula->hide();
    // The step arrows are the box's: a closed box leaves none over the table.
    UpDn->hide();
    editIndex = -1;
    ending_ = wasEnding;
    GridTower->setFocus();
}

// Returns true once the value has been passed on to the records. On refusal it says why, puts the
// record's value back in the box and reopens it. The row comes from gEditRow, set when the cell
// was opened.
bool frmTower::NewTower_Validate(int index)
{
    try {
        QLineEdit* box = NewTower[static_cast<std::size_t>(index)];
        const bool spacingOut = SpacingOutOfRange(index, box->text());
        const int row = M().gEditRow;
        const QString heightFault = HeightFault(index, box->text(), row, GetFormulaNo(Cell(row, Twr_Type)));
        if (index == 9 || (IsFiniteNumeric(box->text()) && !spacingOut && heightFault.isEmpty())) {
            AfterTableChange(false);
            // Orientation, spacing and the flag decide where a tower stands. The map is reloaded
            // only when already visible, so an edit does not bring its window into being.
            if ((index == 1 || index == 2 || index == 9) && Forms().map && Forms().map->isVisible())
                TowerMapForm().LoadStations(M().gTowers, M().gFacility);
            return true;
        }
        // The most specific reason wins: a height fault, then the spacing range, then a number too
        // large to hold. The text set here remains for input that is no number at all.
        QString why = QStringLiteral("Numeric value required.");
        if (!heightFault.isEmpty())
            why = heightFault;
        else if (spacingOut)
            why = QStringLiteral("Spacing: enter electrical degrees from 0 to 9999.9.");
        else if (IsNumeric(box->text()))
            why = TooLargeForCell(ColumnOfEditor(index), row, box->text());
        MsgBox(why, vbOKOnly + vbCritical, QStringLiteral("Bad Data:"));
        // A row without a record yet keeps the refused text in its box for the user to correct.
        if (row >= 1 && row <= static_cast<int>(M().gTowers.size()))
            box->setText(FieldOf(M().gTowers[static_cast<std::size_t>(row - 1)], index).ToText());
        // Back into the box, over its cell, until a number is entered.
        editIndex = index;
        box->show();
        if (StepEditor != 0)
            UpDn->show();
        box->setFocus();
        return false;
    } catch (...) {
        TrapCurrent("frmTower:NewTower_Validate:0");
        return false;
    }
}

void frmTower::UpDn_Click(bool up)
{
    try {
        if (StepEditor == 0 || StepRow < 1 || StepRow > Rows())
            return;
        const bool phase = StepEditor == 3;
        const char* picture = phase ? "##0.0" : "0.000";
        const std::optional<double> shown =
            phase ? ShownStep(QStringLiteral("the arrows step the phase"), 0.1, 10.0,
                              QStringLiteral(" degrees, as it is kept to the tenth"))
                  : ShownStep(QStringLiteral("the arrows step the field ratio"), 0.001, 0.1, QString());
        if (!shown)
            return;
        const double inc = *shown;
        // Steps from the full number, not the shown one: a phase of 12.34 shown as 12.3 becomes
        // 12.44 after a step of 0.1, so repeated steps do not pile up rounding.
        const double v = TypedOr0(Value(StepRow, StepCol)) + (up ? 1.0 : -1.0) * inc;
        SetCell(StepRow, StepCol, FormatPicture(v, QString::fromLatin1(picture)), NumberText(v));
        // The open box must follow the cell; otherwise ending the edit would write the number from
        // before the step back over it.
        NewTower[static_cast<std::size_t>(StepEditor)]->setText(Value(StepRow, StepCol));
        // A refill of the table during the update would clear the target through ClearRows, so it
        // is held across the call and the next click steps the same cell.
        const int row = StepRow, col = StepCol, editor = StepEditor;
        AfterTableChange(false);
        StepRow = row;
        StepCol = col;
        StepEditor = editor;
    } catch (...) {
        TrapCurrent(up ? "frmTower:UpDn_UpClick:0" : "frmTower:UpDn_DownClick:0");
    }
}

void frmTower::UpDown1_Click(bool up)
{
    float v = static_cast<float>(TypedOr0(tbxInc->text()));
    // The step moves by factors of ten and stops at 0.001 and 10, so from 0.100 two clicks up
    // reach 10.000 and a third changes nothing.
    v = up ? std::min(v * 10.0f, 10.0f) : std::max(v / 10.0f, 0.001f);
    tbxInc->setText(FormatPicture(v, QStringLiteral("0.000")));
}

// Runs on each section resize and writes all twelve widths, under the same CW names the
// constructor reads.
void frmTower::SaveColumnWidths()
{
    for (int c = 0; c < 12; ++c)
        SettingsStore::instance().SaveSetting(QString::fromLatin1(kAppTitle), QStringLiteral("Settings"),
                                              QStringLiteral("CW%1").arg(c), GridTower->columnWidth(c));
}

bool frmTower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridTower && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int r = GridTower->currentRow() + 1;
        const int c = GridTower->currentColumn() + 1;
        if (key->key() == Qt::Key_Delete) {
            GridTower_RequestEdit(r, c, 46);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2) {
            GridTower_RequestEdit(r, c, 13);
            return true;
        }
    }
    // The boxes are handled only while an edit is open. Enter and Tab accept, Escape abandons, and
    // these keys are consumed, so Tab does not also move the focus.
    const bool isBox = watched == cboFormula || std::find(NewTower.begin(), NewTower.end(), watched) != NewTower.end();
    if (isBox && editIndex >= 0) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab) {
                EndEdit();
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                CancelEdit();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !ending_ && watched != cboFormula) {
            // Leaving a line edit accepts its value. The type list is exempt because opening its
            // drop-down takes the focus away, which would end the edit before a type could be
            // chosen.
            EndEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace amstation

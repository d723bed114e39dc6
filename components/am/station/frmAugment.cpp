/*
 * Shows the pattern augmentations in a table and lets the user add, remove and edit them through
 * three line edits laid over the cells. The methods count rows and columns from 1, the Qt calls
 * from 0. An edit runs from GridAugment_RequestEdit through EndEdit to NewAug_Validate, which has
 * the station editor copy the table into the records and then recompute the pattern. The event
 * filter turns keys and loss of focus into these calls, and ending_ keeps the hiding of a box from
 * ending the same edit twice.
 */
#include "components/am/station/frmAugment.h"

#include "app/core/windows/modUtilForm.h"

#include "components/am/station/frmAMCreate.h"
#include "components/am/station/modCreateAMStation.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace amstation {

frmAugment::frmAugment(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmAugment"));
    setWindowTitle(QStringLiteral("Add/Remove Augmentation:"));
    setMinimumSize(4000 / 15, 1750 / 15);
    GridAugment = new QTableWidget(this);
    GridAugment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridAugment->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridAugment->setSelectionMode(QAbstractItemView::SingleSelection);
    GridAugment->verticalHeader()->hide();
    GridAugment->setColumnCount(4);
    GridAugment->setHorizontalHeaderLabels(
        {QStringLiteral("Aug Number"), QStringLiteral("Azimuth"), QStringLiteral("Radiation"), QStringLiteral("Span")});
    GridAugment->installEventFilter(this);
    connect(GridAugment, &QTableWidget::cellDoubleClicked, this,
            [this](int r, int c) { GridAugment_RequestEdit(r + 1, c + 1, 0); });

    frControls = new QFrame(this);
    frControls->resize(2535 / 15, 495 / 15);
    cmdAddAugment = new QPushButton(QStringLiteral("Add "), frControls);
    cmdAddAugment->setGeometry(0, 8, 73, 25);
    cmdRemoveAugment = new QPushButton(QStringLiteral("Remove"), frControls);
    cmdRemoveAugment->setGeometry(88, 8, 73, 25);
    connect(cmdAddAugment, &QPushButton::clicked, this, &frmAugment::AddAugToGrid);
    connect(cmdRemoveAugment, &QPushButton::clicked, this, &frmAugment::AugmentRemove);
    frControls->setVisible(M().gEditable);

    // Box i edits column i + 2. The boxes also supply the values of an added row, so a hidden
    // box's text still matters.
    for (int i = 0; i < 3; ++i) {
        NewAug[i] = new QLineEdit(QStringLiteral("0"), this);
        NewAug[i]->setAlignment(Qt::AlignCenter);
        NewAug[i]->hide();
        NewAug[i]->setReadOnly(!M().gEditable);
        NewAug[i]->installEventFilter(this);
    }
    resize(4365 / 15, 1750 / 15);
    if (modUtilForm::HasScrnPosn("frmAugment"))
        modUtilForm::RestoreFormPosn(this, "frmAugment", true);
}

frmAugment::~frmAugment() { modUtilForm::SaveFormPosn(this, "frmAugment", true); }

// The button frame keeps its size and the table takes the rest: at 291 by 116 the table is 283 by
// 67 and the frame, 169 wide, sits at x 98, y 67.
void frmAugment::resizeEvent(QResizeEvent*)
{
    const int w = width() - 8;
    const int h = height() - frControls->height() - 16;
    GridAugment->setGeometry(0, 0, w, h);
    frControls->move(w - (frControls->width() + 16), h);
}

int frmAugment::Rows() const { return GridAugment->rowCount(); }

QString frmAugment::Cell(int row, int col) const
{
    const QTableWidgetItem* item = GridAugment->item(row - 1, col - 1);
    return item ? item->text() : QString();
}

// A cell has no item until it is first written; setItem then hands the new item to the table,
// which deletes it with the row.
void frmAugment::SetCell(int row, int col, const QString& text)
{
    QTableWidgetItem* item = GridAugment->item(row - 1, col - 1);
    if (!item) {
        item = new QTableWidgetItem;
        GridAugment->setItem(row - 1, col - 1, item);
    }
    item->setText(text);
}

void frmAugment::ClearRows() { GridAugment->setRowCount(0); }

void frmAugment::AddAugToGrid()
{
    const int n = Rows() + 1;
    GridAugment->setRowCount(n);
    SetCell(n, 1, QString::number(n));
    for (int c = 0; c < 3; ++c)
        SetCell(n, c + 2, NewAug[static_cast<std::size_t>(c)]->text());
}

void frmAugment::AugmentRemove()
{
    try {
        if (Rows() < 1)
            return;
        // The row the user highlighted goes, else the last one: never a row
        // named by an edit request of another table.
        const int selected = GridAugment->currentRow() + 1;
        // With no current row, selected is 0 and the last row goes.
        const int r = selected >= 1 && selected <= Rows() ? selected : Rows();
        GridAugment->removeRow(r - 1);
        // Rows above r keep their numbers; those that moved up are renumbered so that the first
        // column stays 1 to Rows().
        for (int k = r; k <= Rows(); ++k)
            SetCell(k, 1, QString::number(k));
        // The records must follow the table before the pattern is computed from them. With no
        // editor open only the table changes.
        if (frmAMCreate* editor = Forms().create) {
            editor->RefreshArraysFromGrids();
            editor->Recalculate();
        }
    } catch (...) {
        TrapCurrent("frmAugment:AugmentRemove:0");
    }
}

// Returns true only when a box was opened over the cell. The key is 46 for Delete, which removes
// the row instead, 13 for Enter or F2 and 0 for a double click.
bool frmAugment::GridAugment_RequestEdit(int row, int col, int key)
{
    for (QLineEdit* b : NewAug)
        b->hide();
    editIndex = -1;
    if (row < 1 || row > Rows() || col < 1 || col > 4)
        return false;
    // Set even when editing is off. NewAug_Validate later takes the row of a refused value from
    // here.
    M().gEditRow = row;
    if (!M().gEditable)
        return false;
    if (key == 46) {
        GridAugment->setCurrentCell(row - 1, col - 1);
        AugmentRemove();
        return false;
    }
    if (col == 1)
        return false;
    QLineEdit* box = NewAug[static_cast<std::size_t>(col - 2)];
    // The item's rectangle is relative to the table's viewport, while the box is a child of the
    // window, so its corner has to be mapped.
    const QRect cell = GridAugment->visualItemRect(GridAugment->item(row - 1, col - 1));
    box->setText(Cell(row, col));
    box->setGeometry(QRect(GridAugment->viewport()->mapTo(this, cell.topLeft()), cell.size()));
    editIndex = col - 2;
    editRow_ = row;
    editCol_ = col;
    box->show();
    box->raise();
    box->setFocus();
    box->selectAll();
    return true;
}

// The cell is written only with a finite number, but validation follows either way, since that is
// where a refused text is reported.
void frmAugment::EndEdit()
{
    if (editIndex < 0 || ending_)
        return;
    ending_ = true;
    const int index = editIndex;
    if (IsFiniteNumeric(NewAug[static_cast<std::size_t>(index)]->text()))
        SetCell(editRow_, editCol_, NewAug[static_cast<std::size_t>(index)]->text());
    // Closing resets editIndex, hence the copy in index; the text stays in the hidden box for
    // NewAug_Validate to read.
    CancelEdit();
    NewAug_Validate(index);
    ending_ = false;
}

void frmAugment::CancelEdit()
{
    // EndEdit calls this with ending_ already set and Escape calls it with ending_ clear, so the
    // former value is put back rather than false.
    const bool wasEnding = ending_;
    ending_ = true;
    for (QLineEdit* b : NewAug)
        b->hide();
    editIndex = -1;
    ending_ = wasEnding;
    GridAugment->setFocus();
}

bool frmAugment::NewAug_Validate(int index)
{
    try {
        QLineEdit* box = NewAug[static_cast<std::size_t>(index)];
        if (IsFiniteNumeric(box->text())) {
            if (frmAMCreate* editor = Forms().create) {
                editor->RefreshArraysFromGrids();
                editor->Recalculate();
            }
            return true;
        }
        const int row = M().gEditRow;
        // A text that is numeric but not finite gets the message about size. Header columns count
        // from 0 here, so box 0 names column 1, "Azimuth".
        MsgBox(IsNumeric(box->text())
                   ? TooLargeForCell(GridAugment->horizontalHeaderItem(index + 1)->text(), row, box->text())
                   : QStringLiteral("Numeric value required."),
               vbOKOnly + vbCritical, QStringLiteral("Bad Data:"));
        // A row added since the last transfer has no record: its cell's value comes back.
        if (row >= 1 && row <= static_cast<int>(M().gAugs.size()))
            box->setText(M().gAugs[static_cast<std::size_t>(row - 1)].Fields()[static_cast<std::size_t>(index)]->ToText());
        else
            box->setText(Cell(row, index + 2));
        // Reopens the same edit: the box's geometry, editRow_ and editCol_ survived CancelEdit, so
        // only the index has to be restored.
        editIndex = index;
        box->show();
        box->setFocus();
        return false;
    } catch (...) {
        TrapCurrent("frmAugment:NewAug_Validate:0");
        return false;
    }
}

bool frmAugment::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == GridAugment && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int r = GridAugment->currentRow() + 1;
        const int c = GridAugment->currentColumn() + 1;
        if (key->key() == Qt::Key_Delete) {
            GridAugment_RequestEdit(r, c, 46);
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F2) {
            GridAugment_RequestEdit(r, c, 13);
            return true;
        }
    }
    const bool isBox = std::find(NewAug.begin(), NewAug.end(), watched) != NewAug.end();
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
        } else if (event->type() == QEvent::FocusOut && !ending_) {
            // Leaving the box accepts its value as Enter does. The event still goes on to the base
            // class, so the line edit handles its own loss of focus.
            EndEdit();
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace amstation

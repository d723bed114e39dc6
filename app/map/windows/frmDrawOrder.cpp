/*
 * Shows the drawing order as list rows, lets the user shift selected rows, and turns the rows back
 * into place numbers when asked. The constructor builds the widgets and ends in Form_Load, which
 * fetches the layer names and fills the list from the shared gDrawOrder array. The moves touch
 * only the list; the shared array and its file change in update_array, reached through Apply or
 * OK. Rows carry no id, just the name text, so names_ is the link in both directions and must be
 * filled before either update runs.
 */
#include "app/map/windows/frmDrawOrder.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <cmath>

namespace {

// Rounds to the nearest pixel. At 15 twips per pixel a width of 2175 becomes 145.
int Px(double twips, double tpp) { return static_cast<int>(std::lround(twips / tpp)); }

}  // namespace

frmDrawOrder::frmDrawOrder(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("frmDrawOrder"));
    setWindowTitle(QStringLiteral("Drawing Order"));
    setModal(false);
    const double tx = modUtilForm::TwipsPerPixelX();
    const double ty = modUtilForm::TwipsPerPixelY();
    auto place = [tx, ty](QWidget* w, double left, double top, double width, double height) {
        w->setGeometry(Px(left, tx), Px(top, ty), Px(width, tx), Px(height, ty));
    };
    Frame1 = new QGroupBox(this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    place(Frame1, 0, 0, 4215, 5055);
    List_Order = new QListWidget(Frame1);
    List_Order->setObjectName(QStringLiteral("List_Order"));
    List_Order->setSelectionMode(QAbstractItemView::ExtendedSelection);
    List_Order->setSortingEnabled(false);
    // The list gives up some width so the move buttons show their captions
    // on one line.
    place(List_Order, 120, 200, 2175, 4740);

    struct Caption {
        int index;
        const char* text;
        double top, height;
    };
    // The index picks the slot in Label2 and the object name, not the screen order: Label2[1]
    // stands above Label2[0].
    const Caption labels[] = {{1, "Top of Stack", 240, 375},
                              {0, "Drawn Last.", 600, 375},
                              {2, "Drawn First.", 3960, 375},
                              {3, "Bottom of Stack", 4440, 495}};
    for (const Caption& c : labels) {
        auto* l = new QLabel(QString::fromLatin1(c.text), Frame1);
        l->setObjectName(QStringLiteral("Label2_%1").arg(c.index));
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        place(l, 2400, c.top, 1695, c.height);
        Label2[static_cast<std::size_t>(c.index)] = l;
    }
    // Each index must equal the matching Button value, because the click handler gets that number;
    // 5 is kMoveToTop, for example.
    const Caption moves[] = {{5, "Move to Top", 1200, 495},
                             {4, "Move Up", 1800, 495},
                             {3, "Move Down", 2400, 495},
                             {6, "Move to Bottom", 3000, 495}};
    for (const Caption& c : moves) {
        auto* b = new QPushButton(QString::fromLatin1(c.text), Frame1);
        place(b, 2400, c.top, 1695, c.height);
        cmdButton[static_cast<std::size_t>(c.index)] = b;
    }
    // In this table the third value is the left edge, not the top: all three buttons share top
    // 5160 and height 375, so the last value is not read.
    const Caption bottom[] = {{2, "OK", 480, 0}, {1, "Cancel", 1800, 0}, {0, "Apply", 3120, 0}};
    for (const Caption& c : bottom) {
        auto* b = new QPushButton(QString::fromLatin1(c.text), this);
        place(b, c.top, 5160, 1095, 375);
        cmdButton[static_cast<std::size_t>(c.index)] = b;
    }
    // Every slot is used here without a null check, so the two button tables above must together
    // fill indexes 0 to 6.
    for (int i = 0; i < static_cast<int>(cmdButton.size()); ++i) {
        cmdButton[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        // Buttons in a QDialog are auto-default at first, and a focused one would then take the
        // Enter key. Turning that off leaves Enter to OK, made the default below.
        cmdButton[static_cast<std::size_t>(i)]->setAutoDefault(false);
        connect(cmdButton[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { cmdButton_Click(i); });
    }
    cmdButton[kOK]->setDefault(true);
    // Must come last, since it fills List_Order.
    Form_Load();
}

frmDrawOrder::~frmDrawOrder() = default;

// Call this only from inside a catch block: it passes on the exception being handled. The line
// argument is a step number that the callers advance by hand, so a report reads like
// "frmDrawOrder:Form_Load:3".
void frmDrawOrder::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDrawOrder:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

void frmDrawOrder::Form_Load()
{
    int line = 1;
    try {
        long top = 0, left = 0, width = 0, height = 0;
        modUtilForm::GetScrnPosn("frmDrawOrder", top, left, width, height);
        const double tx = modUtilForm::TwipsPerPixelX();
        const double ty = modUtilForm::TwipsPerPixelY();
        setFixedSize(Px(4425, tx), Px(6015, ty));
        modUtilForm::RestoreFormPosn(this, "frmDrawOrder", false);
        line = 2;
        modUtilForm::UpdateFormList("frmDrawOrder", "load");
        if (QWidget* main = modUtilForm::MainWindow())
            setWindowIcon(main->windowIcon());
        line = 3;
        // The names come first, because update_List looks up each row's text in them.
        init();
        update_List();
    } catch (...) {
        Trap("Form_Load", line);
    }
}

void frmDrawOrder::init() { names_ = modMapping::LayerNames(); }

void frmDrawOrder::update_List()
{
    int line = 1;
    try {
        List_Order->clear();
        const auto& order = modMapping::gDrawOrder();
        // Walks from the highest place down, so the layer drawn last becomes row 0. Empty places
        // give no row, so a row number does not tell the place it came from.
        for (int p = modMapping::kDrawPlaces - 1; p >= 0; --p) {
            const std::int32_t id = order[static_cast<std::size_t>(p)];
            if (id == modMapping::mlEmpty)
                continue;
            line = 2;
            // An id equal to kDrawPlaces is allowed because names_ has one entry more than there
            // are places. Anything beyond stops the fill; the error is caught below and the rows
            // added so far stay.
            if (id < 0 || id > modMapping::kDrawPlaces)
                throw ErrObject(9, "Subscript out of range");
            List_Order->addItem(names_[static_cast<std::size_t>(id)]);
        }
    } catch (...) {
        Trap("update_List", line);
    }
}

QStringList frmDrawOrder::Rows() const
{
    QStringList rows;
    for (int r = 0; r < List_Order->count(); ++r)
        rows << List_Order->item(r)->text();
    return rows;
}

// Rebuilds the shared order from the rows by looking up each text in names_. The array is changed
// in place before the file is written, so the new order already holds in memory if writing throws.
void frmDrawOrder::update_array()
{
    int line = 1;
    try {
        auto& order = modMapping::gDrawOrder();
        // Clearing first matters when there are fewer rows than places: the rows fill from the
        // highest place down and the lowest ones stay empty. With 37 places and 35 rows, row 0
        // goes to place 36, row 34 to place 2, and places 1 and 0 remain mlEmpty.
        order.fill(modMapping::mlEmpty);
        for (int r = 0; r < List_Order->count() && r < modMapping::kDrawPlaces; ++r) {
            const QString text = List_Order->item(r)->text();
            for (int id = 0; id < modMapping::kDrawPlaces; ++id)
                if (names_[static_cast<std::size_t>(id)] == text) {
                    order[static_cast<std::size_t>(modMapping::kDrawPlaces - 1 - r)] = id;
                    break;
                }
        }
        line = 2;
        // The file is chosen by the program mode at the time of writing, not the mode in which the
        // list was filled.
        const QString service = modMapping::ServiceOfMode(Globals().gProgramMode);
        modMapping::WriteDrawOrderFile(modMapping::DrawOrderPath(service), modMapping::DrawOrderTitle(service),
                                       order);
    } catch (...) {
        Trap("update_array", line);
    }
}

bool frmDrawOrder::Selected(int row) const
{
    // item() returns null for a row outside the list, so such a row counts as not selected.
    const QListWidgetItem* item = List_Order->item(row);
    return item && item->isSelected();
}

// One step of a selected row: its text trades places with the neighbour's,
// and the selection travels with it.
void frmDrawOrder::StepRow(int row, int delta)
{
    // Both rows must exist, as neither pointer is checked; the passes ensure this by stopping when
    // the edge row is selected.
    QListWidgetItem* a = List_Order->item(row);
    QListWidgetItem* b = List_Order->item(row + delta);
    const QString t = b->text();
    b->setText(a->text());
    a->setText(t);
    a->setSelected(false);
    b->setSelected(true);
}

// Each pass runs against the direction of travel, so adjacent selected rows
// move as one block.
bool frmDrawOrder::MoveUpPass()
{
    // A selected top row blocks the whole pass, which keeps the spacing of a split selection: rows
    // 1 and 3 move to 0 and 2, and then no further.
    if (Selected(0))
        return false;
    // With rows A, B, C, D and C, D selected, row 2 steps first and gives A, C, B, D; row 3 then
    // steps past B and gives A, C, D, B.
    for (int r = 1; r < List_Order->count(); ++r)
        if (Selected(r))
            StepRow(r, -1);
    return true;
}

bool frmDrawOrder::MoveDownPass()
{
    const int last = List_Order->count() - 1;
    // An empty list has last = -1 and ends here.
    if (last < 0 || Selected(last))
        return false;
    for (int r = last - 1; r >= 0; --r)
        if (Selected(r))
            StepRow(r, 1);
    return true;
}

void frmDrawOrder::BringMainToFront()
{
    if (QWidget* main = modUtilForm::MainWindow()) {
        main->raise();
        main->activateWindow();
    }
}

void frmDrawOrder::cmdButton_Click(int index)
{
    try {
        // Guards the two loops below: with nothing selected, a pass on a filled list changes
        // nothing yet returns true, so the loop would never end.
        const bool anySelected = !List_Order->selectedItems().isEmpty();
        switch (index) {
        case kApply:
            update_array();
            break;
        case kOK:
            update_array();
            [[fallthrough]];
        case kCancel:
            close();
            BringMainToFront();
            break;
        case kMoveUp:
            if (anySelected)
                MoveUpPass();
            break;
        case kMoveDown:
            if (anySelected)
                MoveDownPass();
            break;
        case kMoveToTop:
            // Repeats single steps until the first selected row reaches row 0, where the pass
            // returns false.
            if (anySelected)
                while (MoveUpPass()) {
                }
            break;
        case kMoveToBottom:
            if (anySelected)
                while (MoveDownPass()) {
                }
            break;
        default:
            break;
        }
    } catch (...) {
        Trap("cmdButton_Click", 1);
    }
}

// Sends the Escape key through the same path as the Cancel button, so the position is saved and
// the main window comes forward.
void frmDrawOrder::reject() { cmdButton_Click(kCancel); }

void frmDrawOrder::closeEvent(QCloseEvent* event)
{
    try {
        modUtilForm::SaveFormPosn(this, "frmDrawOrder", false);
        modUtilForm::UpdateFormList("frmDrawOrder", "unload");
    } catch (...) {
        Trap("Form_Unload", 1);
    }
    // Not QDialog's close, which would reject (Cancel) once more.
    event->accept();
}

/*
 * Lists the job's polygons in a grid, one tab for each group, and lets the user import, copy,
 * paste, delete and regroup them. current_ is the open group, and gShownPolys() is the list behind
 * both the grid rows and the map, so curRow_ indexes that list. LoadPolys fills the two from
 * current_, but returns at once unless gPolysChanged() is set, so code that alters a group sets
 * the flag first. Form_Load must follow construction to build the tabs and open a group. Menu
 * commands act on curRow_, which a press, a double click or the current cell sets.
 */
#include "app/draw/windows/frmPolyMgr.h"

#include "app/core/ImportProgress.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/ShownName.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/windows/frmEditPolygon.h"
#include "app/draw/modPolyMgr.h"
#include "app/draw/modPolygonExchange.h"
#include "app/draw/modPolygonGroups.h"
#include "app/core/modFileDialogs.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QPointer<frmPolyMgr>& Loaded()
{
    static QPointer<frmPolyMgr> form;
    return form;
}

// This group receives polygons deleted from the others. It is recognised by this exact name, which
// is why GroupMenu allows it neither renaming nor removal.
const QString kDeleted = QStringLiteral("Deleted");

// The lowest byte is red, then green, then blue: 0xFF8040 gives red 64, green 128, blue 255. Bits
// above the lowest 24 are ignored.
QColor ToQColor(std::int32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

}  // namespace

frmPolyMgr* frmPolyMgr::Instance()
{
    return Loaded().data();
}

frmPolyMgr::frmPolyMgr(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPolyMgr"));
    setWindowTitle(QStringLiteral("Polygon Manager"));
    setAttribute(Qt::WA_DeleteOnClose);
    Loaded() = this;
    auto* top = new QVBoxLayout(this);
    TabStrip1 = new QTabBar(this);
    top->addWidget(TabStrip1);
    DataGrid = new QTableWidget(this);
    DataGrid->setColumnCount(5);
    DataGrid->setHorizontalHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("Area"), QStringLiteral("Population"), QStringLiteral("Color"), QStringLiteral("Fill")});
    DataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DataGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    top->addWidget(DataGrid);
    auto* bottom = new QHBoxLayout;
    cmdAddNew = new QPushButton(QStringLiteral("Add New"), this);
    cmdQuit = new QPushButton(QStringLiteral("Close"), this);
    bottom->addWidget(cmdAddNew);
    bottom->addStretch();
    bottom->addWidget(cmdQuit);
    // The manager has no button that takes what it shows (Close is its
    // cancel button, for Esc): Return presses only the focused button, never
    // "Add New", which the dialog would otherwise make its default.
    for (QPushButton* b : {cmdAddNew, cmdQuit})
        b->setAutoDefault(false);
    top->addLayout(bottom);
    // The status line says what an import read, with the file's name: a
    // line that wraps, so that a long name is shown whole in a narrow window.
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setWordWrap(true);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar1->setTextInteractionFlags(Qt::TextSelectableByMouse);
    StatusBar1->setMinimumHeight(modUtilForm::PxY(375));
    top->addWidget(StatusBar1);
    // One pop-up menu for the grid and the tab strip: each press shows the
    // items of the place pressed and enables what applies to it.
    mnuPUPolygon = new QMenu(this);
    mnuPolygonRecenter = mnuPUPolygon->addAction(QStringLiteral("Center Map Here"));
    mnuPolygonEdit = mnuPUPolygon->addAction(QStringLiteral("Show/Edit Details..."));
    mnubar1 = mnuPUPolygon->addSeparator();
    mnuPolygonCopy = mnuPUPolygon->addAction(QStringLiteral("Copy Polygon"));
    mnuPolygonCopy->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    mnuPolygonPaste = mnuPUPolygon->addAction(QStringLiteral("Paste Polygon"));
    mnuPolygonPaste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V)});
    mnuPolygonDelete = mnuPUPolygon->addAction(QStringLiteral("Delete Polygon"));
    mnuPolygonDelete->setShortcut(QKeySequence(Qt::Key_Delete));
    // The keys work without the menu shown, and only while their item is
    // enabled by the last press in the grid.
    addActions({mnuPolygonCopy, mnuPolygonPaste, mnuPolygonDelete});
    for (QAction* a : {mnuPolygonRecenter, mnuPolygonEdit, mnuPolygonCopy, mnuPolygonPaste, mnuPolygonDelete})
        a->setEnabled(false);
    connect(mnuPolygonRecenter, &QAction::triggered, this, &frmPolyMgr::mnuPolygonRecenter_Click);
    connect(mnuPolygonEdit, &QAction::triggered, this, &frmPolyMgr::mnuPolygonEdit_Click);
    connect(mnuPolygonCopy, &QAction::triggered, this, &frmPolyMgr::mnuPolygonCopy_Click);
    connect(mnuPolygonPaste, &QAction::triggered, this, &frmPolyMgr::mnuPolygonPaste_Click);
    connect(mnuPolygonDelete, &QAction::triggered, this, [this] {
        mnuPolygonDelete_Click();
        // A second Del deletes nothing until the grid is pressed again.
        mnuPolygonDelete->setEnabled(false);
    });
    DataGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A table's mouse presses arrive at its viewport, not at the table itself, so the filter has
    // to sit there.
    DataGrid->viewport()->installEventFilter(this);
    // The position is in viewport coordinates, hence the viewport in both calls. The row is set
    // again here because the menu can also be asked for from the keyboard, with no mouse press
    // before it. Below the last row rowAt gives -1, which leaves Paste as the one item that may be
    // enabled.
    connect(DataGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        DataGrid_MouseDown(DataGrid->rowAt(pos.y()));
        mnuPUPolygon->exec(DataGrid->viewport()->mapToGlobal(pos));
    });
    connect(DataGrid, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        curRow_ = row;
        mnuPolygonEdit_Click();
    });
    mnuGroupAdd = mnuPUPolygon->addAction(QStringLiteral("Add Group..."));
    mnuGroupRename = mnuPUPolygon->addAction(QStringLiteral("Rename Group..."));
    mnuGroupRemove = mnuPUPolygon->addAction(QStringLiteral("Remove Group"));
    mnuGroupRemove->setEnabled(false);
    connect(mnuGroupAdd, &QAction::triggered, this, &frmPolyMgr::mnuGroupAdd_Click);
    connect(mnuGroupRename, &QAction::triggered, this, &frmPolyMgr::mnuGroupRename_Click);
    connect(mnuGroupRemove, &QAction::triggered, this, &frmPolyMgr::mnuGroupRemove_Click);
    TabStrip1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TabStrip1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The tab under the pointer is opened before GroupMenu is asked, since that and the three
        // group commands work on current_. Beside the tabs tabAt gives -1, and the menu applies to
        // the group already open.
        const int tab = TabStrip1->tabAt(pos);
        if (tab >= 0)
            TabStrip1_Click(tab);
        if (!current_)
            return;
        const GroupMenuState st = GroupMenu();
        mnuGroupAdd->setEnabled(st.add);
        mnuGroupRename->setEnabled(st.rename);
        mnuGroupRemove->setEnabled(st.remove);
        ShowGroupItems(true);
        mnuPUPolygon->exec(TabStrip1->mapToGlobal(pos));
    });
    connect(cmdAddNew, &QPushButton::clicked, this, &frmPolyMgr::cmdAddNew_Click);
    // The arrow keys move the current cell without a press, so curRow_ has to follow it for the
    // shortcut keys to act on the right row.
    connect(DataGrid, &QTableWidget::currentCellChanged, this, [this](int row) { curRow_ = row; });
    connect(TabStrip1, &QTabBar::tabBarClicked, this, &frmPolyMgr::TabStrip1_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmPolyMgr::cmdQuit_Click);
}

// The group the manager shows stays the group the map draws: the polygons
// are the job's, not the window's, and closing the window leaves them drawn
// (the job's close releases them).
frmPolyMgr::~frmPolyMgr() = default;

// Meant for a catch block: std::current_exception() is null when no exception is being handled.
void frmPolyMgr::Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmPolyMgr:") + procedure + ":1", show, std::current_exception());
}

// When no map is loaded, close() also has the window deleted (WA_DeleteOnClose), so after false
// the caller must not go on using it. The search skips "Deleted" and empty groups: with an empty
// "Group 1" and three polygons in "User", the second tab opens. If nothing is found, the first tab
// does.
bool frmPolyMgr::Form_Load(bool mapLoaded)
{
    if (!mapLoaded) {
        close();
        return false;
    }
    modUtilForm::UpdateFormList("frmPolyMgr", "Load");
    gPolysChanged() = true;
    SetTabs();
    // Opens on the first group that holds polygons, so what was imported or
    // drawn (kept in "User") shows rather than an empty "Group 1".
    int first = 0;
    for (int i = 0; i < TabStrip1->count(); ++i) {
        const auto g = modPolygon::FindPolyGroup(GroupOfTab(i));
        if (g && g->Name != kDeleted && !g->Polygons.empty()) {
            first = i;
            break;
        }
    }
    ResetToTab(first);
    return true;
}

// Compares the full names kept in the tab data. When no tab matches, the open group stays and is
// refilled only if gPolysChanged() is set.
void frmPolyMgr::ShowGroup(const QString& name)
{
    for (int i = 0; i < TabStrip1->count(); ++i)
        if (GroupOfTab(i) == name) {
            ResetToTab(i);
            return;
        }
    LoadPolys();
}

// A tab shows its group's name as a list shows a name; the name itself rides
// in the tab's data.
QString frmPolyMgr::GroupOfTab(int index) const { return TabStrip1->tabData(index).toString(); }

// Rebuilds the strip from gPolyGroups() and keeps the open group by name, not by index, since
// groups may have come or gone. If that name no longer exists, the first group takes over.
// current_ can still be null afterwards, when there are no groups, so LoadPolys tests it again.
void frmPolyMgr::SetTabs()
{
    const QString name = current_ ? current_->Name : QString();
    // Removing and adding tabs shifts the current index step by step; the strip stays silent until
    // the right one is set.
    const QSignalBlocker block(TabStrip1);
    while (TabStrip1->count() > 0)
        TabStrip1->removeTab(0);
    for (const auto& e : gPolyGroups())
        if (e.item)
            TabStrip1->setTabData(TabStrip1->addTab(ListedName(e.item->Name)), e.item->Name);
    current_ = name.isEmpty() ? nullptr : modPolygon::FindPolyGroup(name);
    if (!current_ && gPolyGroups().Count() > 0)
        current_ = gPolyGroups().begin()->item;
    for (int i = 0; i < TabStrip1->count(); ++i)
        if (current_ && GroupOfTab(i) == current_->Name)
            TabStrip1->setCurrentIndex(i);
}

// Empties the shown list and the open group first, so an index without a tab leaves no row for a
// command to act on. Otherwise it sets the changed flag itself, and the reload is certain to pass
// the test in LoadPolys.
void frmPolyMgr::ResetToTab(int index)
{
    gShownPolys() = std::vector<std::shared_ptr<Polygon>>{};
    current_.reset();
    if (index < 0 || index >= TabStrip1->count())
        return;
    current_ = modPolygon::FindPolyGroup(GroupOfTab(index));
    if (!current_)
        return;
    TabStrip1->setCurrentIndex(index);
    gPolysChanged() = true;
    LoadPolys();
}

void frmPolyMgr::TabStrip1_Click(int index)
{
    if (index < 0)
        return;
    TabStrip1->setCurrentIndex(index);
    // A tab whose group is gone means the strip is out of date, so the first tab is opened
    // instead.
    if (const auto g = modPolygon::FindPolyGroup(GroupOfTab(index))) {
        current_ = g;
        gPolysChanged() = true;
        LoadPolys();
    } else {
        ResetToTab(0);
    }
}

void frmPolyMgr::LoadPolys()
{
    try {
        if (!current_ || !gPolysChanged())
            return;
        // Cleared before the work, so a second call does nothing until some change sets the flag
        // again.
        gPolysChanged() = false;
        SetTabs();
        if (!current_)
            return;
        const auto& polys = current_->Polygons;
        DataGrid->clearContents();
        // An empty group still gets one blank row. RowPolygon gives null for it, because the shown
        // list has no element 0.
        DataGrid->setRowCount(std::max<int>(1, static_cast<int>(polys.size())));
        // The list is copied but its pointers are shared: row i stays element i even when the
        // group's own list changes, while edits to a polygon are seen through both.
        gShownPolys() = polys;
        // The C locale keeps a decimal point and no thousands separator on every machine: an area
        // of 1234.56 reads "1234.6 km^2".
        const QLocale c(QLocale::C);
        ImportWorkCount() += static_cast<std::int64_t>(polys.size());
        for (int i = 0; i < static_cast<int>(polys.size()); ++i) {
            Polygon& p = *polys[static_cast<std::size_t>(i)];
            DataGrid->setItem(i, 0, new QTableWidgetItem(ListedName(QString::fromStdString(p.Name.toText()))));
            DataGrid->setItem(i, 1, new QTableWidgetItem(c.toString(p.Area(), 'f', 1) + QStringLiteral(" km^2")));
            // Listing never starts a census count.
            const QString pop = p.pointcount() <= 0 ? QStringLiteral("0")
                                : p.fRecalcP1 ? QStringLiteral("No Calc")
                                              : c.toString(static_cast<qlonglong>(p.P1Total()));
            // The cases are tested in order: a polygon without points reads "0" even when its
            // count is out of date; otherwise an outdated count reads "No Calc" instead of an old
            // figure.
            DataGrid->setItem(i, 2, new QTableWidgetItem(pop));
            auto* colour = new QTableWidgetItem;
            colour->setBackground(ToQColor(p.DrawColor.toInt32()));
            DataGrid->setItem(i, 3, colour);
            auto* fill = new QTableWidgetItem;
            fill->setBackground(ToQColor(p.FillColor.toInt32()));
            DataGrid->setItem(i, 4, fill);
        }
        RequestMapRepaint(100, false);
    } catch (...) {
        Trap("LoadPolys");
    }
}

// Setting the cell the grid already has emits no signal, so DataGrid_MouseDown is called directly
// to set curRow_ and the menu items.
void frmPolyMgr::SelectRow(int row)
{
    DataGrid->setCurrentCell(row, 0);
    DataGrid_MouseDown(row);
}

void frmPolyMgr::ShowGroupItems(bool group)
{
    for (QAction* a : {mnuPolygonRecenter, mnuPolygonEdit, mnubar1, mnuPolygonCopy, mnuPolygonPaste, mnuPolygonDelete})
        a->setVisible(!group);
    for (QAction* a : {mnuGroupAdd, mnuGroupRename, mnuGroupRemove})
        a->setVisible(group);
}

// curRow_ must be set before RowPolygon, which reads it. Paste depends on the copy buffer alone,
// so it also works in an empty group or below the last row.
void frmPolyMgr::DataGrid_MouseDown(int row)
{
    curRow_ = row;
    ShowGroupItems(false);
    const bool onPolygon = static_cast<bool>(RowPolygon());
    mnuPolygonRecenter->setEnabled(onPolygon);
    mnuPolygonEdit->setEnabled(onPolygon);
    mnuPolygonCopy->setEnabled(onPolygon);
    mnuPolygonDelete->setEnabled(onPolygon);
    mnuPolygonPaste->setEnabled(!copyBuffer_.empty());
}

// Runs before the table handles the press, so the items already fit the row when a menu opens or a
// key follows. The event is passed on, and the table still selects the row.
bool frmPolyMgr::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DataGrid->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        DataGrid_MouseDown(DataGrid->rowAt(press->position().toPoint().y()));
    }
    return QDialog::eventFilter(watched, event);
}

// The buffer is emptied first, so copying with no valid row leaves nothing to paste. It holds the
// polygon itself, not a duplicate: changes made to that polygon before the paste appear in the
// pasted copy.
void frmPolyMgr::mnuPolygonCopy_Click()
{
    copyBuffer_.clear();
    const auto& shown = gShownPolys();
    if (!shown || curRow_ < 0 || curRow_ >= static_cast<int>(shown->size()))
        return;
    copyBuffer_.push_back((*shown)[static_cast<std::size_t>(curRow_)]);
    // Ctrl+V can follow Ctrl+C (after choosing another tab) without a
    // press in the grid between them.
    mnuPolygonPaste->setEnabled(true);
}

void frmPolyMgr::mnuPolygonPaste_Click()
{
    try {
        if (copyBuffer_.empty() || !current_)
            return;
        // Each paste adds its own copy: editing one group's polygon leaves
        // the other group's as it was.
        for (const auto& p : copyBuffer_)
            modPolygon::AddPolygonSite(std::make_shared<Polygon>(p->Duplicate()), current_->Name);
        gPolysChanged() = true;
        LoadPolys();
        MarkJobChanged();
    } catch (...) {
        Trap("mnuPolygonPaste_Click");
    }
}

// Deleting has two stages. In an ordinary group the polygon moves to "Deleted" without a question,
// and that group is created if needed; inside "Deleted" the user confirms, and the polygon leaves
// the job's groups for good.
void frmPolyMgr::mnuPolygonDelete_Click()
{
    try {
        const auto& shown = gShownPolys();
        if (!current_ || !shown || curRow_ < 0 || curRow_ >= static_cast<int>(shown->size()))
            return;
        // This pointer is a copy, so the polygon survives its removal from the group, and the
        // later ResetToTab, which replaces the shown list.
        const std::shared_ptr<Polygon> chosen = (*shown)[static_cast<std::size_t>(curRow_)];
        const bool inDeleted = current_->Name == kDeleted;
        if (inDeleted && MsgBox(QStringLiteral("Delete Polygons?"), vbOKCancel) != vbOK) {
            ResetToTab(TabStrip1->currentIndex());
            return;   // nothing changed: the job is not marked
        }
        // Only the chosen polygon leaves its group, not its look-alikes.
        auto& list = current_->Polygons;
        list.erase(std::find(list.begin(), list.end(), chosen));
        if (!inDeleted) {
            auto deleted = modPolygon::FindPolyGroup(kDeleted);
            if (!deleted) {
                deleted = std::make_shared<PolyGroup>(kDeleted);
                gPolyGroups().Add(deleted, kDeleted);
            }
            if (!modPolygon::IsPolyInGroup(*chosen, *deleted))
                deleted->Polygons.push_back(chosen);
        }
        ResetToTab(TabStrip1->currentIndex());
        MarkJobChanged();
    } catch (...) {
        Trap("mnuPolygonDelete_Click");
    }
}

// Hides without closing: closeEvent does not run, the object is not deleted, and the open group
// and copy buffer are still there when the window is shown again.
void frmPolyMgr::cmdQuit_Click()
{
    RequestMapRepaint(100, false);
    hide();
}

void frmPolyMgr::closeEvent(QCloseEvent* event)
{
    modUtilForm::UpdateFormList("frmPolyMgr", "unLoad");
    event->accept();
}

// Null for -1, for the blank row of an empty group and before a list is set. The result shares
// ownership, so it stays valid if the list is replaced.
std::shared_ptr<Polygon> frmPolyMgr::RowPolygon() const
{
    const auto& shown = gShownPolys();
    if (!shown || curRow_ < 0 || curRow_ >= static_cast<int>(shown->size()))
        return nullptr;
    return (*shown)[static_cast<std::size_t>(curRow_)];
}

// A hook in DrawHost(), when set, answers in place of the dialog. No value means cancelled, which
// differs from an empty text that the user accepted.
std::optional<QString> frmPolyMgr::Ask(const QString& prompt, const QString& title, const QString& def)
{
    if (DrawHost().inputBox)
        return DrawHost().inputBox(prompt, title, def);
    bool ok = false;
    const QString t = QInputDialog::getText(this, title, prompt, QLineEdit::Normal, def, &ok);
    if (!ok)
        return std::nullopt;
    return t;
}

// Centres on the polygon's point 1, not on its middle, which is why a polygon without points is
// turned away first. Its coordinates are offsets from ZeroLat and ZeroLon.
void frmPolyMgr::mnuPolygonRecenter_Click()
{
    try {
        const std::shared_ptr<Polygon> poly = RowPolygon();
        if (!poly || poly->pointcount() <= 0)
            return;
        double lat = 0, lon = 0;
        // Axis 1 counts westward: its negation is the eastward offset.
        GeoCalc::Instance().LocalToLatLon(poly->ZeroLat(), poly->ZeroLon(), poly->Point(2, 1), -poly->Point(1, 1), lat,
                                          lon);
        if (DrawHost().recenterMap)
            DrawHost().recenterMap(lat, lon);
    } catch (...) {
        Trap("mnuPolygonRecenter_Click");
    }
}

void frmPolyMgr::mnuPolygonEdit_Click()
{
    const std::shared_ptr<Polygon> poly = RowPolygon();
    if (!poly)
        return;
    try {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<frmEditPolygon*>(w))
                e->close();
        // Editors already open were closed above, so one is open at a time. The new one is not a
        // child of this window, so it outlives the manager.
        auto* e = new frmEditPolygon(modUtilForm::MainWindow());
        e->setAttribute(Qt::WA_DeleteOnClose);
        e->show();
        e->Update(poly);
    } catch (...) {
        // The details are a convenience: a failure to show them changes
        // nothing and is not reported.
    }
}

void frmPolyMgr::cmdAddNew_Click()
{
    try {
        // Both kinds the program writes are offered; the file's first bytes
        // pick the reader, whatever its name says.
        const QString path = modFileDialogs::PutPolygonDialog(QString(), QString());
        if (path.isEmpty())
            return;
        std::int32_t colour = -1, weight = -1;
        QString format;
        const modPolygon::PolygonImport got = modPolygon::ImportPolyFromFile(path, colour, weight, format);
        if (got.cancelled) {
            StatusBar1->setText(QStringLiteral("Import cancelled: nothing was added from %1")
                                    .arg(QFileInfo(path).fileName()));
            return;
        }
        if (got.polygons.empty())
            return;
        // Every part of the file joins "User" (a KML may hold several), all
        // at once: the list is rebuilt once, not once a polygon.
        for (const auto& poly : got.polygons)
            if (QString::fromStdString(poly->Name.toText()).isEmpty())
                poly->Name = VariantValue(std::string("User Polygon"));
        if (const QString refused = modPolygon::AddPolygonsToGroup(got.polygons, QStringLiteral("User"));
            !refused.isEmpty()) {
            MsgBox(refused + QStringLiteral("\n\nFile: ") + path, vbExclamation, QStringLiteral("Import:"));
            return;
        }
        gPolysChanged() = true;
        // If the import created "User", its tab must exist before ShowGroup searches the tabs for
        // it.
        SetTabs();
        // The manager shows (and the map draws) the group it has open: it
        // turns to "User", where the import went.
        ShowGroup(QStringLiteral("User"));
        const auto& first = got.polygons.front();
        // One polygon is reported by name, several by their number. The texts go in through a
        // single arg call, so a "%1" or "%2" inside a polygon or file name is not taken as a
        // placeholder.
        StatusBar1->setText(got.polygons.size() == 1
                                    ? QStringLiteral("%1: read from the %2 file %3")
                                          .arg(QString::fromStdString(first->Name.toText()), format,
                                               QFileInfo(path).fileName())
                                    : QStringLiteral("%1 polygons read from the %2 file %3")
                                          .arg(got.polygons.size())
                                          .arg(format, QFileInfo(path).fileName()));
        modPolygon::TellLeftOut(got, path);
    } catch (...) {
        Trap("cmdAddNew_Click");
    }
}

// Starts from the defaults and takes permissions away. Removal needs an empty group other than
// "Deleted" and more than two groups in all: with "Group 1", "User" and "Deleted", an empty "Group
// 1" can go; with two groups neither can.
frmPolyMgr::GroupMenuState frmPolyMgr::GroupMenu() const
{
    GroupMenuState st;
    if (!current_)
        return {true, false, false};
    if (!current_->Polygons.empty())
        st.remove = false;
    if (current_->Name == kDeleted)
        st.remove = st.rename = false;
    if (gPolyGroups().Count() <= 2)
        st.remove = false;
    return st;
}

// An empty reply from AddGroup means no complaint, not that a group was made, so a blank name is
// tested for separately. SetTabs then adds the tab but keeps the group that was open.
void frmPolyMgr::mnuGroupAdd_Click()
{
    try {
        const auto answer = Ask(QStringLiteral("Name of New Polygon Group"), QStringLiteral("Create New Polygon Group"),
                                modPolyMgr::ProposeGroupName());
        if (!answer)
            return;
        const QString said = modPolyMgr::AddGroup(*answer);
        if (!said.isEmpty()) {
            // The icon is chosen by comparing the message itself, so a change of wording in
            // AddGroup must be made here too.
            MsgBox(said, said == QStringLiteral("That Group already exists.") ? vbInformation : vbCritical);
            return;
        }
        if (answer->trimmed().isEmpty())
            return;
        SetTabs();
        LoadPolys();
    } catch (...) {
        Trap("mnuGroupAdd_Click");
        ResetToTab(0);
    }
}

void frmPolyMgr::mnuGroupRename_Click()
{
    try {
        if (!current_)
            return;
        const QString old = current_->Name;
        const auto answer = Ask(QStringLiteral("Enter a new name for the ") + old + QStringLiteral(" Polygon Group"),
                                QStringLiteral("Rename Polygon Group:"), old);
        if (!answer)
            return;
        const QString said = modPolyMgr::RenameGroup(old, *answer);
        if (!said.isEmpty()) {
            MsgBox(said, said.endsWith(QStringLiteral(" already exists.")) ? vbInformation : vbCritical);
            return;
        }
        if (answer->trimmed().isEmpty())
            return;
        // Looked up under the new name before SetTabs, which finds the open group again by
        // current_->Name. If the lookup gave null, SetTabs would turn to the first group.
        current_ = modPolygon::FindPolyGroup(answer->trimmed());
        SetTabs();
        LoadPolys();
    } catch (...) {
        Trap("mnuGroupRename_Click");
        ResetToTab(0);
    }
}

void frmPolyMgr::mnuGroupRemove_Click()
{
    try {
        // Offered only for an empty ordinary group while another remains.
        const GroupMenuState st = GroupMenu();
        if (!current_ || !st.remove)
            return;
        gPolyGroups().Remove(current_->Name);
        // Released before SetTabs, which would otherwise look for the removed name; with no name
        // it takes the first group.
        current_.reset();
        gPolysChanged() = true;
        SetTabs();
        ResetToTab(0);
        MarkJobChanged();
    } catch (...) {
        Trap("mnuGroupRemove_Click");
    }
}

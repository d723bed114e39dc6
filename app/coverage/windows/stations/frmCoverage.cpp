/*
 * Runs the window that manages three lists of propagation stations, one per tab: coverage, best
 * server and interference. The lists live in Overlays().coverage and outlast the window; the grids
 * are copies that Refill rewrites, so grid row r shows list entry r, which is station number r + 1
 * where stations are counted from 1. Files enter through AddStations, which loads them, refills
 * the grids and lets ShowAdded build the composite and ask for a redraw. The map and the program's
 * commands are reached through three static function slots, tested before use because they may be
 * empty. Tab index, Grid() page and ListKind value must stay in the same order, since the code
 * casts one to the other.
 */
#include "app/coverage/windows/stations/frmCoverage.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <set>

using modCoverageStations::ListKind;

namespace {

// Columns: "ID", "Model", "Bin Size", and on the best-server and interference
// pages the station's colour or its part (carrier or interferer).
QTableWidget* MakeTable(QWidget* parent, const QString& name, const QString& fourth)
{
    // An empty `fourth` gives a table of three columns. Fill must then be called with
    // Fourth::None, because the other two choices write to column 3.
    QStringList heads{QStringLiteral("ID"), QStringLiteral("Model"), QStringLiteral("Bin Size")};
    if (!fourth.isEmpty())
        heads << fourth;
    auto* t = new QTableWidget(0, static_cast<int>(heads.size()), parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels(heads);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With this policy the table emits customContextMenuRequested, which the constructor connects
    // to the popup; under the default policy that signal would not come.
    t->setContextMenuPolicy(Qt::CustomContextMenu);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// What Fill puts in column 3: nothing, a cell painted in the station's colour, or the station's
// mode as text ("C" or "I" as AddStations sets it).
enum class Fourth { None, Colour, Mode };

// Rewrites the whole table from the list. Setting the row count drops surplus rows, and setItem
// hands the new item to the table, which deletes the one it replaces, so no item needs freeing
// here.
void Fill(QTableWidget* t, const std::vector<PropStation_Type>& list, Fourth fourth)
{
    t->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const PropStation_Type& st = list[static_cast<std::size_t>(r)];
        // The bin size is printed with up to seven significant digits and no trailing zeros: 0.5
        // shows as "0.5" and 1234567.8 as "1234568".
        const QStringList cells{ListedName(st.ID), st.Model, QString::number(static_cast<double>(st.Bin), 'g', 7)};
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (fourth == Fourth::Colour) {
            auto* item = new QTableWidgetItem;
            item->setBackground(VbToQColor(st.Color));
            t->setItem(r, 3, item);
        } else if (fourth == Fourth::Mode) {
            t->setItem(r, 3, new QTableWidgetItem(st.Mode));
        }
    }
}

// Returns the live list, not a copy, so a reference held over an add or a delete sees the changed
// list. A value other than Coverage or BestServer ends at the interference list.
std::vector<PropStation_Type>& ListOf(ListKind list)
{
    CoverageState& cov = Overlays().coverage;
    return list == ListKind::Coverage ? cov.gCovStations : list == ListKind::BestServer ? cov.gBstStations : cov.gIntStations;
}

// Reads a station's level key for the key window over the map; where the key
// is gone, the last key read stays on show.
void ShowKeyOf(const QString& keyFile)
{
    // The key is read into a local first. If the read throws, neither the shared key nor
    // gCovKeyFile has been touched, so the two still belong together.
    try {
        modPropagation::CovKeyArrays key;
        modCoverageStations::ReadLevelKey(keyFile, key);
        modPropagation::Key() = key;
        Overlays().coverage.gCovKeyFile = keyFile;
    } catch (const std::exception&) {
    }
}

}  // namespace

// The redraw slot, one for the whole program. The owner assigns through the returned reference;
// callers test it first, because calling an empty std::function throws.
std::function<void()>& frmCoverage::Repaint()
{
    static std::function<void()> repaint;
    return repaint;
}

// Receives a command by name, such as "mnuToolsExportCoverage_CSV" or "frmPropManager". Run() is
// the way to it from this window; the receiver must know the exact strings used here.
std::function<void(const QString&)>& frmCoverage::Command()
{
    static std::function<void(const QString&)> command;
    return command;
}

// Takes the latitude first, then the longitude, as mnuStationCenter_Click passes them.
std::function<void(double, double)>& frmCoverage::Recenter()
{
    static std::function<void(double, double)> recenter;
    return recenter;
}

// Qt::Window makes this a window of its own even when it has a parent. The order of the body
// matters: grids and buttons exist before the pages that take them in, and currentChanged is
// connected after the tabs are added, so building the pages does not run TabChanged.
frmCoverage::frmCoverage(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCoverage"));
    setWindowTitle(QStringLiteral("Coverage Manager"));
    auto* layout = new QHBoxLayout(this);
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    grdCov = MakeTable(this, QStringLiteral("grdCov"), QString());
    grdBst = MakeTable(this, QStringLiteral("grdBst"), QStringLiteral("Color"));
    grdInt = MakeTable(this, QStringLiteral("grdInt"), QStringLiteral("Mode"));
    // Indexed by the kind constants, so kCoverage to kCarrier must stay consecutive and below 5,
    // and the captions must follow their order. Entry 0 has no caption.
    const char* addCaptions[5] = {nullptr, "Add Station", "Add Station", "Add Interferer", "Add Carrier"};
    for (int k = kCoverage; k <= kCarrier; ++k) {
        cmdAddStation[static_cast<std::size_t>(k)] = new QPushButton(QString::fromLatin1(addCaptions[k]), this);
        cmdAddStation[static_cast<std::size_t>(k)]->setObjectName(QStringLiteral("cmdAddStation%1").arg(k));
        connect(cmdAddStation[static_cast<std::size_t>(k)], &QPushButton::clicked, this, [this, k] { AddClicked(k); });
    }
    cmdMaxSignal = new QPushButton(QStringLiteral("Max Signal"), this);
    cmdMaxSignal->setEnabled(false);
    lblMaxSignal = new QLabel(QStringLiteral("40 dBu"), this);
    int titled = 0;
    // Builds one tab page. Adding the grid and the buttons to the page's layout moves them from
    // the window to the page as their parent. `titled` picks the Label1 slot and then the object
    // name before it moves on, so slot 0 holds "Label1_0".
    auto page = [&](QTableWidget* grid, std::initializer_list<QWidget*> buttons, const QString& caption) {
        auto* w = new QWidget(TabStrip1);
        auto* l = new QVBoxLayout(w);
        l->addWidget(grid);
        auto* row = new QHBoxLayout;
        for (QWidget* b : buttons)
            row->addWidget(b);
        row->addStretch();
        // The panel's title at its bottom: which list the page holds.
        QLabel*& title = Label1[static_cast<std::size_t>(titled)];
        title = new QLabel(caption, w);
        title->setObjectName(QStringLiteral("Label1_%1").arg(titled++));
        row->addWidget(title);
        l->addLayout(row);
        TabStrip1->addTab(w, caption);
    };
    // The order of these three calls fixes the tab indexes: 0 coverage, 1 best server, 2
    // interference. Grid(), AddFiles and TabChanged depend on these numbers, so a page cannot be
    // moved or inserted here alone.
    page(grdCov, {cmdAddStation[kCoverage]}, QStringLiteral("Coverage"));
    page(grdBst, {cmdAddStation[kBestServer], cmdMaxSignal, lblMaxSignal}, QStringLiteral("Best Server"));
    page(grdInt, {cmdAddStation[kCarrier], cmdAddStation[kInterferer]}, QStringLiteral("Interference"));
    layout->addWidget(TabStrip1, 1);

    auto* fraControl = new QVBoxLayout;
    Frame2 = new QGroupBox(QStringLiteral("Show Station:"), this);
    auto* l2 = new QVBoxLayout(Frame2);
    const char* shows[2] = {"Single", "Composite"};
    for (int i = 0; i < 2; ++i) {
        OptShow[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(shows[i]), Frame2);
        l2->addWidget(OptShow[static_cast<std::size_t>(i)]);
        // clicked comes from the user and not from setChecked. Code that ticks a button and also
        // wants its effect must call OptShow_Click itself, as the double-click handler does.
        connect(OptShow[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { OptShow_Click(i); });
    }
    fraControl->addWidget(Frame2);
    auto* Frame1 = new QGroupBox(QStringLiteral("Line Weight:"), this);
    auto* l1 = new QVBoxLayout(Frame1);
    const char* weights[4] = {"Light", "Medium", "Heavy", "Solid"};
    for (int i = 0; i < 4; ++i) {
        OptLineWeight[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(weights[i]), Frame1);
        l1->addWidget(OptLineWeight[static_cast<std::size_t>(i)]);
        connect(OptLineWeight[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { OptLineWeight_Click(i); });
    }
    OptLineWeight[0]->setChecked(true);
    fraControl->addWidget(Frame1);
    // The caption always tells the form the composite is drawn in.
    cmdLineType = new QPushButton(Overlays().coverage.gCovHatchMode ? QStringLiteral("Hatch") : QStringLiteral("Lines"),
                                  this);
    cmdLineType->setObjectName(QStringLiteral("cmdLineType"));
    cmdReport = new QPushButton(QStringLiteral("LR Report"), this);
    cmdReport->setObjectName(QStringLiteral("cmdReport"));
    cmdPropFile = new QPushButton(QStringLiteral("Prop File"), this);
    cmdQuit = new QPushButton(QStringLiteral("Close"), this);
    for (QPushButton* b : {cmdLineType, cmdReport, cmdPropFile, cmdQuit})
        fraControl->addWidget(b);
    fraControl->addStretch();
    layout->addLayout(fraControl);

    mnuPUCoverage = new QMenu(this);
    mnuStationCenter = mnuPUCoverage->addAction(QStringLiteral("Center Map Here"));
    mnuPUCoverage->addSeparator();
    mnuStationDelete = mnuPUCoverage->addAction(QStringLiteral("Delete Station"));
    mnuStationDelete->setShortcut(QKeySequence::Delete);
    // Limits the Del key to the time when this window or one of its children has the focus. The
    // context is that of the widgets the action has been added to, hence the addAction on the
    // window itself.
    mnuStationDelete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(mnuStationDelete);   // Del works without the menu open
    mnuBar3 = mnuPUCoverage->addSeparator();
    mnuStationExport = mnuPUCoverage->addAction(QStringLiteral("Export to CSV file..."));
    mnuStationContour = mnuPUCoverage->addAction(QStringLiteral("Export to Contour..."));
    mnuStationSave = mnuPUCoverage->addAction(QStringLiteral("Save to COV file..."));
    connect(mnuStationCenter, &QAction::triggered, this, [this] { mnuStationCenter_Click(); });
    connect(mnuStationDelete, &QAction::triggered, this, [this] { DeleteSelected(); });
    connect(mnuStationExport, &QAction::triggered, this, [this] { Run(QStringLiteral("mnuToolsExportCoverage_CSV")); });
    connect(mnuStationContour, &QAction::triggered, this,
            [this] { Run(QStringLiteral("mnuToolsExportCoverageContour")); });
    connect(mnuStationSave, &QAction::triggered, this, [this] { Run(QStringLiteral("mnuToolsExportCoverage_COV")); });

    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdLineType, &QPushButton::clicked, this, [this] { cmdLineType_Click(); });
    connect(cmdPropFile, &QPushButton::clicked, this, [this] { Run(QStringLiteral("frmPropManager")); });
    connect(cmdQuit, &QPushButton::clicked, this, [this] { close(); });
    connect(grdCov, &QTableWidget::itemSelectionChanged, this, [this] { Selected(); });
    connect(grdBst, &QTableWidget::itemSelectionChanged, this, [this] { SelectedBestServer(); });
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this](int p) { TabChanged(p); });
    int p = 0;
    for (QTableWidget* t : {grdCov, grdBst, grdInt}) {
        // `t` and `p` are captured by value, so each table's handler keeps its own grid and page
        // number while the loop variable goes on.
        connect(t, &QTableWidget::customContextMenuRequested, this, [this, t, p](const QPoint& at) {
            if (PreparePopup(p))
                mnuPUCoverage->popup(t->viewport()->mapToGlobal(at));
        });
        // A double click in the composite shows the one station again.
        connect(t, &QTableWidget::cellDoubleClicked, this, [this] {
            if (Overlays().coverage.gCovShowMode == 1) {
                OptShow[0]->setChecked(true);
                OptShow_Click(0);
            }
        });
        ++p;
    }
    Refill();
    // The window opens on one station, the weight shown as "Light".
    OptShow[0]->setChecked(true);
    // Written directly because setChecked above does not run OptShow_Click. The mode is shared
    // state, so a composite mode left from an earlier window ends here.
    Overlays().coverage.gCovShowMode = 0;
    // The interference list may already hold a carrier when the window is built, so the button's
    // state has to be worked out from the list at once.
    EnableCarrier();
    resize(640, 340);
}

// To be called after a change to any list: the other methods use a grid row as an index into the
// list, and a stale grid would point at another station.
void frmCoverage::Refill()
{
    const CoverageState& cov = Overlays().coverage;
    Fill(grdCov, cov.gCovStations, Fourth::None);
    Fill(grdBst, cov.gBstStations, Fourth::Colour);
    Fill(grdInt, cov.gIntStations, Fourth::Mode);
}

// Returns null for any other page number, such as the -1 a tab widget gives when it has no current
// page.
QTableWidget* frmCoverage::Grid(int page) const
{
    return page == 0 ? grdCov : page == 1 ? grdBst : page == 2 ? grdInt : nullptr;
}

void frmCoverage::Run(const QString& command)
{
    if (Command())
        Command()(command);
}

// "Add Carrier" while the interference list has no carrier.
void frmCoverage::EnableCarrier()
{
    // The enabled state is more than looks: AddFiles reads it to decide whether its first file
    // becomes the carrier. It must therefore be renewed after each add or delete.
    const auto& list = Overlays().coverage.gIntStations;
    const bool hasCarrier =
        std::any_of(list.begin(), list.end(), [](const PropStation_Type& st) { return st.Mode == QLatin1String("C"); });
    cmdAddStation[kCarrier]->setEnabled(!hasCarrier);
}

// Asks for the files and passes them to AddStations. A cancelled dialog gives an empty optional,
// and nothing changes.
void frmCoverage::AddClicked(int kind)
{
    FileDialogOptions o;
    o.title = QStringLiteral("Open Propagation Files");
    o.filter = QStringLiteral("Propagation Files (*.qvprop)|*.qvprop;*.QVPROP|All Files (*.*)|*.*");
    o.initialFolder = Globals().CoverageFolder;
    o.parent = this;
    // One carrier at a time.
    if (kind == kCarrier) {
        if (const auto file = CurrentDialogService().GetOpenFileName(o))
            AddStations(kind, {*file});
    } else if (const auto files = CurrentDialogService().GetOpenFileNames(o)) {
        AddStations(kind, *files);
    }
}

// Adds files without a button having named their kind; the page in front decides. On the
// interference page with no carrier yet, files a, b, c become carrier a and interferers b and c.
// With a carrier present all three become interferers.
void frmCoverage::AddFiles(const QStringList& files)
{
    const int page = std::max(0, TabStrip1->currentIndex());
    if (page < 2) {
        AddStations(page == 0 ? kCoverage : kBestServer, files);
        return;
    }
    QStringList rest = files;
    if (!rest.isEmpty() && cmdAddStation[kCarrier]->isEnabled())
        AddStations(kCarrier, {rest.takeFirst()});
    if (!rest.isEmpty())
        AddStations(kInterferer, rest);
}

// Loads the files one by one; a file that fails is noted with its reason and the rest still go in,
// so one message at the end covers them all. Carrier and interferer share the interference list
// and differ in Mode and position.
void frmCoverage::AddStations(int kind, const QStringList& files)
{
    const ListKind list = kind == kCoverage ? ListKind::Coverage : kind == kBestServer ? ListKind::BestServer
                                                                                        : ListKind::Interference;
    QStringList refused;
    for (const QString& f : files) {
        if (!f.endsWith(QLatin1String(".qvprop"), Qt::CaseInsensitive)) {
            refused << QFileInfo(f).fileName() + QStringLiteral(": not a propagation file (.qvprop)");
            continue;
        }
        try {
            // The folder passed along is the program's temp folder or, when none is set, the
            // folder the propagation file lies in.
            modCoverageStations::AddStation(list, f, Globals().gTempFolder.isEmpty()
                                                          ? QFileInfo(f).absolutePath()
                                                          : Globals().gTempFolder);
            if (list == ListKind::Interference) {
                // The carrier leads the list, as the interference study reads it.
                CoverageState& cov = Overlays().coverage;
                auto& freqs = modCoverageStations::Lists().gIntFreqs;
                // back() is taken to be the station just loaded, so this counts on AddStation
                // appending to the end of the list. The mode must be set before the rotation below
                // moves the station away from the end.
                cov.gIntStations.back().Mode = kind == kCarrier ? QStringLiteral("C") : QStringLiteral("I");
                if (kind == kCarrier) {
                    // Moves the last entry to the front and keeps the others in order: I1, I2, C
                    // becomes C, I1, I2.
                    std::rotate(cov.gIntStations.begin(), cov.gIntStations.end() - 1, cov.gIntStations.end());
                    // The frequencies get the same turn so that entry n still goes with station n.
                    // Equal sizes are required first; as the station list is not empty here, that
                    // also keeps end() - 1 off an empty vector.
                    if (freqs.size() == cov.gIntStations.size())
                        std::rotate(freqs.begin(), freqs.end() - 1, freqs.end());
                }
            }
        } catch (const std::exception& e) {
            refused << QFileInfo(f).fileName() + QStringLiteral(": ") + QString::fromStdString(e.what());
        }
    }
    // The grids and the carrier button are renewed before anything is drawn, so they match the
    // lists even if ShowAdded throws.
    Refill();
    EnableCarrier();
    try {
        ShowAdded(list);
    } catch (const std::exception& e) {
        // The stations stay listed; what could not be drawn is said.
        refused << QString::fromStdString(e.what());
    }
    if (!refused.isEmpty())
        MsgBox(QStringLiteral("These propagation files were refused:\r\n") + refused.join(QStringLiteral("\r\n")),
               vbOKOnly + vbExclamation, QStringLiteral("Coverage Manager"));
}

namespace {

// A study switched on from here is ticked on the job control panel too: the
// panel works its flags out from its ticks at the user's next click there, so
// a flag without its tick would vanish from the map at that redraw while its
// key stayed. Rows 3, 4, 5: coverage, best server, interference.
void TickAnalysisRow(int row, bool on)
{
    // Goes through the panel's hook when one is set, and otherwise writes the selection straight
    // into the panel's state.
    auto& hooks = modPanelState::Hooks();
    if (hooks.setRow)
        hooks.setRow(modPanelState::PanelList::LbAnalysisA, row, on);
    else
        modPanelState::Panel().setRowSelected(modPanelState::PanelList::LbAnalysisA, row, on);
}

}  // namespace

// Brings the list just added to onto the map. An empty list is passed over, which covers the case
// where every file was refused. A composite that cannot be built throws out of here before the
// redraw, and AddStations reports it.
void frmCoverage::ShowAdded(modCoverageStations::ListKind list)
{
    if (list == ListKind::Coverage && !Overlays().coverage.gCovStations.empty()) {
        // Shown at once: the panel's coverage analysis is switched on.
        auto& panel = modPanelState::Panel();
        panel.gAnalysisFlags |= modPanelState::kAnalysisCoverage;
        panel.gCoverageMode = 1;
        TickAnalysisRow(3, true);
        // Single mode draws one station and needs no composite, so the build is left out unless
        // the composite is on show.
        if (Overlays().coverage.gCovShowMode == 1)
            modCoverageStations::MakeCompositeCovFile();
        if (Repaint())
            Repaint()();
    }
    if (list == ListKind::BestServer && !Overlays().coverage.gBstStations.empty()) {
        modCoverageStations::MakeCompositeBstFile();
        if (Repaint())
            Repaint()();
    }
    if (list == ListKind::Interference && !Overlays().coverage.gIntStations.empty()) {
        // The map draws one list at a time, coverage first: the study just
        // asked for is the one shown, with its key.
        auto& panel = modPanelState::Panel();
        // Clears just the coverage and best-server bits and leaves the other analysis flags as
        // they were. The three ticks set below must say the same as these flags.
        panel.gAnalysisFlags &= ~(modPanelState::kAnalysisCoverage | modPanelState::kAnalysisBestServer);
        panel.gAnalysisFlags |= modPanelState::kAnalysisInterference;
        TickAnalysisRow(3, false);
        TickAnalysisRow(4, false);
        TickAnalysisRow(5, true);
        modCoverageStations::MakeCompositeIntFile();
        if (Repaint())
            Repaint()();
    }
}

// Removes the selected rows of the page in front from their list, then renews the grids, the
// carrier button, the composite where one is rebuilt, and the map.
void frmCoverage::DeleteSelected()
{
    const int page = TabStrip1->currentIndex();
    QTableWidget* t = Grid(page);
    if (!t)
        return;
    // Collects station numbers counted from 1, so grid row 0 goes in as 1. The set keeps them
    // sorted and free of duplicates, which the loop below needs.
    std::set<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedRows())
        rows.insert(i.row() + 1);
    const ListKind list = static_cast<ListKind>(std::max(0, TabStrip1->currentIndex()));
    // Goes from the highest number down, so a removal does not shift those still to come. With 2
    // and 4 selected, 4 goes first and 2 still names the same station; the other way round, old 4
    // would have become 3.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        modCoverageStations::RemoveStation(list, *it);
    Refill();
    EnableCarrier();
    try {
        if (list == ListKind::Coverage && Overlays().coverage.gCovShowMode == 1)
            modCoverageStations::MakeCompositeCovFile();
        if (list == ListKind::Interference)
            modCoverageStations::MakeCompositeIntFile();
    } catch (const std::exception& e) {
        // The stations are already gone from the list at this point; a failed composite is
        // reported and the redraw below still takes place.
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage Manager"));
    }
    if (Repaint())
        Repaint()();
}

// Sets the menu's actions for the current row of the given page. False means there is no station
// to act on, and the caller then opens no menu.
bool frmCoverage::PreparePopup(int page)
{
    const ListKind list = static_cast<ListKind>(page);
    const auto& stations = ListOf(list);
    QTableWidget* t = Grid(page);
    const int row = t ? t->currentRow() : -1;
    for (QAction* a : {mnuStationCenter, mnuStationDelete, mnuStationExport, mnuStationContour, mnuStationSave})
        a->setEnabled(false);
    // The row is checked against the list and not the grid, because the list is what the actions
    // index.
    if (stations.empty() || row < 0 || row >= static_cast<int>(stations.size()))
        return false;
    mnuStationCenter->setEnabled(true);
    mnuStationDelete->setEnabled(true);
    mnuStationSave->setEnabled(true);
    // The grid exports are of a coverage station.
    mnuStationExport->setEnabled(list == ListKind::Coverage);
    mnuStationContour->setEnabled(list == ListKind::Coverage);
    return true;
}

void frmCoverage::mnuStationCenter_Click()
{
    const int page = std::max(0, TabStrip1->currentIndex());
    QTableWidget* t = Grid(page);
    const auto& stations = ListOf(static_cast<ListKind>(page));
    const int row = t ? t->currentRow() : -1;
    // currentRow is -1 when no cell is current. The row must lie inside the list before it is used
    // as an index, and without a recentre handler there is nothing to do.
    if (row < 0 || row >= static_cast<int>(stations.size()) || !Recenter())
        return;
    const PropStation_Type& st = stations[static_cast<std::size_t>(row)];
    Recenter()(st.CenterLat, st.CenterLon);
}

void frmCoverage::TabChanged(int page)
{
    // The interference overlay is always the composite of its list.
    Frame2->setVisible(page != 2);
    const auto& stations = ListOf(static_cast<ListKind>(std::max(0, page)));
    // Takes the key file of the first station on the new page. An empty list leaves the previous
    // key file in place.
    if (!stations.empty())
        Overlays().coverage.gCovKeyFile = stations.front().KeyFile;
    if (page == 2) {
        try {
            modCoverageStations::MakeCompositeIntFile();
        } catch (const std::exception&) {
            // Said when the study is drawn; the page still changes.
        }
    }
}

// Index 0 is single, 1 composite. The composite is built for the page in front, before the redraw
// that shows it; the interference page needs none here because TabChanged builds it.
void frmCoverage::OptShow_Click(int index)
{
    CoverageState& cov = Overlays().coverage;
    cov.gCovShowMode = index;
    if (index == 1 && TabStrip1->currentIndex() == 0)
        modCoverageStations::MakeCompositeCovFile();
    if (index == 1 && TabStrip1->currentIndex() == 1)
        modCoverageStations::MakeCompositeBstFile();
    if (Repaint())
        Repaint()();
}

void frmCoverage::OptLineWeight_Click(int index)
{
    // In the order of the radio buttons: Light 0.0, Medium 0.2, Heavy 0.6, Solid 1.0. The clamp
    // keeps the lookup inside the table, so an index of 5 would give 1.0 and -1 would give 0.0.
    static constexpr float kWeights[4] = {0.0f, 0.2f, 0.6f, 1.0f};
    Overlays().coverage.gCovLineWeight = kWeights[std::clamp(index, 0, 3)];
    if (Repaint())
        Repaint()();
}

void frmCoverage::cmdLineType_Click()
{
    CoverageState& cov = Overlays().coverage;
    cov.gCovHatchMode = !cov.gCovHatchMode;
    cmdLineType->setText(cov.gCovHatchMode ? QStringLiteral("Hatch") : QStringLiteral("Lines"));
    // The other form was not kept up to date with the list.
    modCoverageStations::Lists().gCovDirty = true;
    // In single mode nothing is rebuilt here and just the dirty mark is left behind. In composite
    // mode the mark has to be set before this build.
    if (cov.gCovShowMode == 1)
        modCoverageStations::MakeCompositeCovFile();
    if (Repaint())
        Repaint()();
}

void frmCoverage::cmdReport_Click()
{
    // The report describes the coverage station chosen in the list.
    const std::int32_t station = Overlays().coverage.gCovCurStation;
    // The number counts from 1, so 0 or less means no choice. It can also exceed the list after
    // stations were deleted, hence the upper bound.
    if (station < 1 || station > static_cast<std::int32_t>(Overlays().coverage.gCovStations.size())) {
        MsgBox(QStringLiteral("Choose a station in the coverage list first."), vbOKOnly + vbInformation,
               QStringLiteral("Coverage Manager"));
        return;
    }
    FileDialogOptions o;
    o.title = QStringLiteral("Save Longley-Rice Report");
    o.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*");
    o.parent = this;
    const auto file = CurrentDialogService().GetSaveFileName(o);
    // A name of four characters or fewer is treated like a cancelled dialog, as it has no room for
    // a stem before ".txt": ".txt" stops here, "a.txt" goes on.
    if (!file || file->trimmed().size() <= 4)
        return;
    try {
        modCoverageStations::ExportLRReport(station, file->trimmed());
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage Manager"));
    }
}

// Notes the chosen coverage station and redraws. An empty selection returns early, so the last
// chosen number stays.
void frmCoverage::Selected()
{
    const auto rows = grdCov->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    CoverageState& cov = Overlays().coverage;
    // Row 0 becomes station 1. This is set in composite mode too, since cmdReport_Click takes its
    // station from here whatever the map shows.
    cov.gCovCurStation = rows.front().row() + 1;
    if (cov.gCovShowMode != 1 && cov.gCovCurStation <= static_cast<std::int32_t>(cov.gCovStations.size())) {
        // The key (and its people) of the one station shown.
        ShowKeyOf(cov.gCovStations[static_cast<std::size_t>(cov.gCovCurStation - 1)].KeyFile);
    }
    if (Repaint())
        Repaint()();
}

// Loads the picked station's key but leaves gCovCurStation alone, because that number refers to
// the coverage list.
void frmCoverage::SelectedBestServer()
{
    // The composite shows every station at once: a row picks no key then.
    CoverageState& cov = Overlays().coverage;
    if (cov.gCovShowMode == 1)
        return;
    const auto rows = grdBst->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.front().row();
    if (row < 0 || row >= static_cast<int>(cov.gBstStations.size()))
        return;
    // The key of the station picked, for the key window over the map.
    ShowKeyOf(cov.gBstStations[static_cast<std::size_t>(row)].KeyFile);
    if (Repaint())
        Repaint()();
}

// A plain QWidget does not close on Escape as a dialog does, so it is handled here. It goes
// through the Close button's click to take the same way out, and other keys, or Escape with a
// modifier, pass to the base class.
void frmCoverage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdQuit->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

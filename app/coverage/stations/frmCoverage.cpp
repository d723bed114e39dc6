/*
 * Shows the coverage, best-server and interference station lists in three tabs and lets the user
 * add, delete and pick stations. The lists themselves live in Overlays().coverage; the grids are
 * copies that Refill rewrites after a change. Most actions follow one path: change the list or a
 * mode, rebuild the composite file where needed, then call the Repaint hook so that the map shows
 * it. Grid row r stands for station r + 1, which holds only while the grids keep the order of the
 * lists.
 */
#include "app/coverage/stations/frmCoverage.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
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

QTableWidget* MakeTable(QWidget* parent, const QString& name)
{
    auto* t = new QTableWidget(0, 5, parent);
    t->setObjectName(name);
    t->setHorizontalHeaderLabels({QStringLiteral("Station"), QStringLiteral("Model"), QStringLiteral("Bin"),
                                  QStringLiteral("Latitude"), QStringLiteral("Longitude")});
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

// Row r must show list entry r, since deleting and selecting work out the station number from the
// row; turning on sorting in these grids would break that. The table owns the items, and setItem
// deletes the one it replaces.
void Fill(QTableWidget* t, const std::vector<PropStation_Type>& list)
{
    t->setRowCount(static_cast<int>(list.size()));
    for (int r = 0; r < static_cast<int>(list.size()); ++r) {
        const PropStation_Type& st = list[static_cast<std::size_t>(r)];
        const QStringList cells{st.ID, st.Model, QString::number(static_cast<double>(st.Bin), 'f', 0),
                                QString::number(st.CenterLat, 'f', 5), QString::number(st.CenterLon, 'f', 5)};
        for (int c = 0; c < cells.size(); ++c)
            t->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

}  // namespace

// Holds the callback that redraws the map, shared by all instances. It starts empty, and calling
// an empty std::function throws, so callers test it first. In Repaint()() the first pair of
// brackets fetches the callback and the second runs it.
std::function<void()>& frmCoverage::Repaint()
{
    static std::function<void()> repaint;
    return repaint;
}

// Qt::Window gives the form a window of its own even when it has a parent. The controls belong to
// the form through Qt's parent chain and need no delete.
frmCoverage::frmCoverage(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmCoverage"));
    setWindowTitle(QStringLiteral("Coverage Manager"));
    auto* layout = new QVBoxLayout(this);
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    grdCov = MakeTable(this, QStringLiteral("grdCov"));
    grdBst = MakeTable(this, QStringLiteral("grdBst"));
    grdInt = MakeTable(this, QStringLiteral("grdInt"));
    // The tab index is cast straight to ListKind elsewhere in this class, so the order of these
    // three calls must match the values of that enum.
    TabStrip1->addTab(grdCov, QStringLiteral("Coverage"));
    TabStrip1->addTab(grdBst, QStringLiteral("Best Server"));
    TabStrip1->addTab(grdInt, QStringLiteral("Interference"));
    layout->addWidget(TabStrip1);
    auto* buttons = new QHBoxLayout;
    cmdAdd = new QPushButton(QStringLiteral("&Add..."), this);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    cmdDelete = new QPushButton(QStringLiteral("&Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    chkComposite = new QCheckBox(QStringLiteral("Show Composite"), this);
    chkComposite->setObjectName(QStringLiteral("chkComposite"));
    // The box is set before its toggled signal is connected below; the other way round, opening
    // the window with the composite on would rebuild the file and repaint the map.
    chkComposite->setChecked(Overlays().coverage.gCovShowMode == 1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    // The caption always tells the form the composite is drawn in.
    cmdLineType = new QPushButton(Overlays().coverage.gCovHatchMode ? QStringLiteral("Hatch") : QStringLiteral("Lines"),
                                  this);
    cmdLineType->setObjectName(QStringLiteral("cmdLineType"));
    cmdReport = new QPushButton(QStringLiteral("LR Report"), this);
    cmdReport->setObjectName(QStringLiteral("cmdReport"));
    buttons->addWidget(cmdReport);
    buttons->addStretch();
    buttons->addWidget(cmdLineType);
    buttons->addWidget(chkComposite);
    layout->addLayout(buttons);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { DeleteSelected(); });
    // Switching off leaves the composite file as it is and only changes what is drawn; switching
    // on builds the file before the repaint that needs it.
    connect(chkComposite, &QCheckBox::toggled, this, [](bool on) {
        Overlays().coverage.gCovShowMode = on ? 1 : 0;
        if (on)
            modCoverageStations::MakeCompositeCovFile();
        if (Repaint())
            Repaint()();
    });
    connect(cmdReport, &QPushButton::clicked, this, [this] { cmdReport_Click(); });
    connect(cmdLineType, &QPushButton::clicked, this, [this] { cmdLineType_Click(); });
    connect(grdCov, &QTableWidget::itemSelectionChanged, this, [this] { Selected(); });
    Refill();
    resize(560, 320);
}

void frmCoverage::Refill()
{
    const CoverageState& cov = Overlays().coverage;
    Fill(grdCov, cov.gCovStations);
    Fill(grdBst, cov.gBstStations);
    Fill(grdInt, cov.gIntStations);
}

void frmCoverage::cmdAdd_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Open Propagation Files");
    o.filter = QStringLiteral("Propagation Files (*.qvprop)|*.qvprop;*.QVPROP|All Files (*.*)|*.*");
    o.initialFolder = Globals().CoverageFolder;
    o.parent = this;
    if (const auto files = CurrentDialogService().GetOpenFileNames(o))
        AddFiles(*files);
}

void frmCoverage::AddFiles(const QStringList& files)
{
    // currentIndex is -1 when no tab is current; max turns that into 0, the first tab.
    const ListKind list = static_cast<ListKind>(std::max(0, TabStrip1->currentIndex()));
    QStringList refused;
    // Each file has its own try, so a refused one is noted with its reason and the rest are still
    // added. Without a temp folder set, the folder of the propagation file itself is passed on.
    for (const QString& f : files) {
        try {
            modCoverageStations::AddStation(list, f, Globals().gTempFolder.isEmpty()
                                                          ? QFileInfo(f).absolutePath()
                                                          : Globals().gTempFolder);
        } catch (const std::exception& e) {
            refused << QFileInfo(f).fileName() + QStringLiteral(": ") + QString::fromStdString(e.what());
        }
    }
    Refill();
    // The test is on the list, not on this call's success: if stations were there before, the map
    // is switched and redrawn even when all new files were refused.
    if (list == ListKind::Coverage && !Overlays().coverage.gCovStations.empty()) {
        // Shown at once: the panel's coverage analysis is switched on.
        auto& panel = modPanelState::Panel();
        // The flag is added to those already set, so other analyses stay on; only the interference
        // branch below clears any.
        panel.gAnalysisFlags |= modPanelState::kAnalysisCoverage;
        panel.gCoverageMode = 1;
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
        panel.gAnalysisFlags &= ~(modPanelState::kAnalysisCoverage | modPanelState::kAnalysisBestServer);
        panel.gAnalysisFlags |= modPanelState::kAnalysisInterference;
        modCoverageStations::MakeCompositeIntFile();
        if (Repaint())
            Repaint()();
    }
    // The message waits until the lists and the map are up to date, and names all refused files in
    // one box.
    if (!refused.isEmpty())
        MsgBox(QStringLiteral("These propagation files were refused:\r\n") + refused.join(QStringLiteral("\r\n")),
               vbOKOnly + vbExclamation, QStringLiteral("Coverage Manager"));
}

void frmCoverage::DeleteSelected()
{
    QTableWidget* t = qobject_cast<QTableWidget*>(TabStrip1->currentWidget());
    if (!t)
        return;
    // The set drops duplicates and sorts the station numbers, which start at 1 while grid rows
    // start at 0.
    std::set<int> rows;
    for (const QModelIndex& i : t->selectionModel()->selectedRows())
        rows.insert(i.row() + 1);
    const ListKind list = static_cast<ListKind>(std::max(0, TabStrip1->currentIndex()));
    // Highest number first, so that a removal cannot shift a number still waiting. With 2 and 4
    // chosen, taking 2 out first would make the old station 4 number 3, and the next removal would
    // hit the old station 5.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        modCoverageStations::RemoveStation(list, *it);
    Refill();
    // The coverage composite is rebuilt only while it is the form shown; checking the box later
    // builds it.
    if (list == ListKind::Coverage && Overlays().coverage.gCovShowMode == 1)
        modCoverageStations::MakeCompositeCovFile();
    if (list == ListKind::Interference)
        modCoverageStations::MakeCompositeIntFile();
    if (Repaint())
        Repaint()();
}

void frmCoverage::cmdLineType_Click()
{
    CoverageState& cov = Overlays().coverage;
    // The caption names the form now in use, not the one the next click brings, and the
    // constructor sets it by the same rule.
    cov.gCovHatchMode = !cov.gCovHatchMode;
    cmdLineType->setText(cov.gCovHatchMode ? QStringLiteral("Hatch") : QStringLiteral("Lines"));
    // The other form was not kept up to date with the list.
    modCoverageStations::Lists().gCovDirty = true;
    // With the composite off nothing is built here, and the mark just set stays for a later build.
    if (cov.gCovShowMode == 1)
        modCoverageStations::MakeCompositeCovFile();
    if (Repaint())
        Repaint()();
}

void frmCoverage::cmdReport_Click()
{
    // The report describes the coverage station chosen in the list.
    const std::int32_t station = Overlays().coverage.gCovCurStation;
    // Station numbers start at 1, so 0 means none was chosen. The upper bound catches a number
    // kept from a longer list: 3 with only two stations left brings up the message.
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
    // A cancelled dialog and a name of four characters or fewer both end quietly: ".txt" alone is
    // dropped, "a.txt" goes through.
    if (!file || file->trimmed().size() <= 4)
        return;
    try {
        modCoverageStations::ExportLRReport(station, file->trimmed());
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage Manager"));
    }
}

// Makes the first selected coverage row the current station, which cmdReport_Click and the map
// state then use. An empty selection changes nothing, so the last station stays current.
void frmCoverage::Selected()
{
    const auto rows = grdCov->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    CoverageState& cov = Overlays().coverage;
    cov.gCovCurStation = rows.front().row() + 1;
    // While the composite is shown its key stays in place. The size test keeps the index below
    // within the list if the grid has more rows than the list has stations.
    if (cov.gCovShowMode != 1 && cov.gCovCurStation <= static_cast<std::int32_t>(cov.gCovStations.size())) {
        // The key (and its people) of the one station shown.
        const QString keyFile = cov.gCovStations[static_cast<std::size_t>(cov.gCovCurStation - 1)].KeyFile;
        // The key is read into a local first, so a failed read leaves both the shared key and
        // gCovKeyFile at the last good station instead of half replaced.
        try {
            modPropagation::CovKeyArrays key;
            modCoverageStations::ReadLevelKey(keyFile, key);
            modPropagation::Key() = key;
            cov.gCovKeyFile = keyFile;
        } catch (const std::exception&) {
            // The key is gone: the last key read stays on show.
        }
    }
    if (Repaint())
        Repaint()();
}

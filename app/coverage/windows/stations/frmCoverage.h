// The coverage manager: the coverage, best-server and interference lists on
// three pages, stations added from propagation files (the interference list's
// carrier and interferers apart) and deleted from the lists' pop-up menu, the
// row chosen in the coverage list shown alone or the list's composite.
#pragma once

#include <QWidget>

#include <array>
#include <functional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;
class QAction;

namespace modCoverageStations {
enum class ListKind;
}

class frmCoverage : public QWidget {
public:
    explicit frmCoverage(QWidget* parent = nullptr);

    // Station kinds, as the four Add buttons number them.
    enum Kind { kCoverage = 1, kBestServer = 2, kInterferer = 3, kCarrier = 4 };

    // Adds the propagation files as stations of a kind; a refused file is
    // named in a message and the others are still added. The interference
    // list keeps its carrier first; a carrier replaces none (one at a time).
    void AddStations(int kind, const QStringList& files);
    // Adds the files to the list of the current page; on the interference
    // page the first file is the carrier when the list has none.
    void AddFiles(const QStringList& files);
    // Deletes the selected rows of the current page.
    void DeleteSelected();
    // Refills the three tables from the lists.
    void Refill();

    QTabWidget* TabStrip1 = nullptr;
    QTableWidget* grdCov = nullptr;
    QTableWidget* grdBst = nullptr;
    QTableWidget* grdInt = nullptr;
    // 1 "Add Station" (coverage), 2 "Add Station" (best server),
    // 3 "Add Interferer", 4 "Add Carrier"; element 0 unused.
    std::array<QPushButton*, 5> cmdAddStation{};
    QPushButton* cmdMaxSignal = nullptr;   // greyed: the best-server maximum is the key file's
    QLabel* lblMaxSignal = nullptr;
    // The panels' titles: "Coverage", "Best Server", "Interference".
    std::array<QLabel*, 3> Label1{};
    QGroupBox* Frame2 = nullptr;                // "Show Station:"
    std::array<QRadioButton*, 2> OptShow{};     // 0 "Single", 1 "Composite"
    std::array<QRadioButton*, 4> OptLineWeight{};   // "Light", "Medium", "Heavy", "Solid"
    QPushButton* cmdLineType = nullptr;   // "Lines" or "Hatch": how the composite coverage is drawn
    QPushButton* cmdReport = nullptr;     // "LR Report" of the selected coverage station
    QPushButton* cmdPropFile = nullptr;   // the propagation manager, where result files are made
    QPushButton* cmdQuit = nullptr;
    QMenu* mnuPUCoverage = nullptr;
    QAction* mnuStationCenter = nullptr;
    QAction* mnuStationDelete = nullptr;
    QAction* mnuBar3 = nullptr;   // the separator before the exports
    QAction* mnuStationExport = nullptr;
    QAction* mnuStationContour = nullptr;
    QAction* mnuStationSave = nullptr;

    // Switches the composite coverage between lines and hatch; the composite
    // shown is made again in the new form.
    void cmdLineType_Click();
    void cmdReport_Click();
    void OptShow_Click(int index);
    void OptLineWeight_Click(int index);
    // The pop-up menu of a page's table, for the row it would act on; false
    // (and nothing shown) when the page's list is empty or no row is chosen.
    bool PreparePopup(int page);
    void mnuStationCenter_Click();

    // Asks the map for a repaint (installed by the shell).
    static std::function<void()>& Repaint();
    // Runs a main-window command: "mnuToolsExportCoverage_CSV",
    // "mnuToolsExportCoverageContour", "mnuToolsExportCoverage_COV" or
    // "frmPropManager" (installed by the shell).
    static std::function<void(const QString&)>& Command();
    // Recentres the map (decimal degrees, east positive; installed by the shell).
    static std::function<void(double, double)>& Recenter();

protected:
    // Esc does what "Close" does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddClicked(int kind);
    void Selected();
    // A best-server row picked: its key file becomes the key shown and the
    // map is drawn again (in Single display; the composite has no one key).
    void SelectedBestServer();
    void TabChanged(int page);
    void Run(const QString& command);
    // The table of a page (0 coverage, 1 best server, 2 interference); nullptr for none.
    QTableWidget* Grid(int page) const;
    void EnableCarrier();
    // Shows a list that stations were added to (its composite made, the
    // panel's analysis switched to it, the map repainted).
    void ShowAdded(modCoverageStations::ListKind list);
};

// The coverage manager: the coverage, best-server and interference lists on
// three pages, stations added from propagation files and deleted, the row
// chosen in the coverage list shown alone or the list's composite.
#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTableWidget;

class frmCoverage : public QWidget {
public:
    explicit frmCoverage(QWidget* parent = nullptr);

    // Adds the propagation files to the list of the current page; a refused
    // file is named in a message and the others are still added.
    void AddFiles(const QStringList& files);
    // Deletes the selected rows of the current page.
    void DeleteSelected();
    // Refills the three tables from the lists.
    void Refill();

    QTabWidget* TabStrip1 = nullptr;
    QTableWidget* grdCov = nullptr;
    QTableWidget* grdBst = nullptr;
    QTableWidget* grdInt = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QCheckBox* chkComposite = nullptr;
    QPushButton* cmdLineType = nullptr;
    QPushButton* cmdReport = nullptr;     // "LR Report" of the selected coverage station   // "Lines" or "Hatch": how the composite coverage is drawn

    // Switches the composite coverage between lines and hatch; the composite
    // shown is made again in the new form.
    void cmdLineType_Click();
    void cmdReport_Click();

    // Asks the map for a repaint (installed by the shell).
    static std::function<void()>& Repaint();

private:
    void cmdAdd_Click();
    void Selected();
};

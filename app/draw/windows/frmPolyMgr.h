#pragma once
// "Polygon Manager": one tab per polygon group, a grid of the shown group's
// polygons (name, area, population, line and fill colour). The group shown
// here is the one the map draws (gShownPolys). Copy pastes independent
// copies; Delete moves only the chosen polygon to "Deleted".

#include "app/draw/DrawLayer.h"

#include <QDialog>

#include <memory>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QLabel;
class QPushButton;
class QTabBar;
class QTableWidget;

class frmPolyMgr : public QDialog {
    Q_OBJECT
public:
    explicit frmPolyMgr(QWidget* parent = nullptr);
    ~frmPolyMgr() override;
    static frmPolyMgr* Instance();

    // False (and the window closed) when no job's map is open.
    bool Form_Load(bool mapLoaded);
    void LoadPolys();
    void SetTabs();
    QString GroupOfTab(int index) const;
    // Turns to the tab of that group (LoadPolys alone when there is none).
    void ShowGroup(const QString& name);
    void ResetToTab(int index);
    void TabStrip1_Click(int index);
    // Row r of the grid (0-based) is polygon r of the shown group.
    void SelectRow(int row);
    // A press in the grid on row `row` (-1 below the rows): the pop-up menu
    // shows the polygon items, enabled for a polygon's row; Paste while
    // something is copied.
    void DataGrid_MouseDown(int row);
    void mnuPolygonCopy_Click();
    void mnuPolygonPaste_Click();
    void mnuPolygonDelete_Click();
    void cmdQuit_Click();
    void mnuPolygonRecenter_Click();
    void mnuPolygonEdit_Click();
    void cmdAddNew_Click();
    void mnuGroupAdd_Click();
    void mnuGroupRename_Click();
    void mnuGroupRemove_Click();
    // The tab strip's menu for the current group: which items it enables.
    struct GroupMenuState {
        bool add = true, rename = true, remove = true;
    };
    GroupMenuState GroupMenu() const;

    QTabBar* TabStrip1 = nullptr;
    QTableWidget* DataGrid = nullptr;
    QPushButton* cmdAddNew = nullptr;
    QPushButton* cmdQuit = nullptr;
    QLabel* StatusBar1 = nullptr;  // the status line
    QMenu* mnuPUPolygon = nullptr;
    QAction* mnuPolygonRecenter = nullptr;
    QAction* mnuPolygonEdit = nullptr;
    QAction* mnubar1 = nullptr;
    QAction* mnuPolygonCopy = nullptr;
    QAction* mnuPolygonPaste = nullptr;
    QAction* mnuPolygonDelete = nullptr;
    QAction* mnuGroupAdd = nullptr;
    QAction* mnuGroupRename = nullptr;
    QAction* mnuGroupRemove = nullptr;

    std::shared_ptr<PolyGroup> CurrentGroup() const { return current_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Trap(const char* procedure);
    void ShowGroupItems(bool group);
    std::shared_ptr<Polygon> RowPolygon() const;
    std::optional<QString> Ask(const QString& prompt, const QString& title, const QString& def);
    std::shared_ptr<PolyGroup> current_;
    std::vector<std::shared_ptr<Polygon>> copyBuffer_;
    int curRow_ = -1;
};

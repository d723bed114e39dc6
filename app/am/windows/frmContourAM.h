// frmContourAM, "AM Contour Manager": the tool window in which the user keeps
// the AM contours of the open AM job: one tab per contour group ("Deleted"
// last), the current group's records in the grid, the insert buttons, the
// record and group commands of the pop-up menu and the field-units switch.
//
// Whoever changes a group sets gContourListChanged and calls LoadStations;
// LoadStations refills the tabs and the grid only while the flag is set.
#pragma once

#include "app/contours/ContourFile.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;
class QTableWidget;

class frmContourAM : public QWidget {
    Q_OBJECT
public:
    // The one instance, loaded on first call; nullptr while no job map window
    // is loaded (the manager belongs to the open job).
    static frmContourAM* Load();
    static frmContourAM* Instance();
    // Refills the loaded manager (the flag set first); nothing when none.
    static void Refresh();

    ~frmContourAM() override;

    void LoadStations();
    int AMFieldUnits() const { return fieldUnits_; }

    int Row() const;
    void SelectRows(int lo, int hi);
    std::pair<int, int> SelectedRange() const;

    void cmdAddShorts_Click();
    void cmdAddCenter_Click();
    void cmdDefault_Click();
    void cmdOptions_Click();
    void cmdQuit_Click();
    void optFieldU_Click(int index);

    void MSFlexGrid1_MouseDown(Qt::MouseButton button);
    void MSFlexGrid1_DblClick();
    void mnuContourEdit_Click();
    void mnuContourCenter_Click();
    void mnuContourHide_Click();
    void mnuContourHighlight_Click();
    void mnuContourCopy_Click();
    void mnuContourPaste_Click();
    void mnuContourDelete_Click();

    void TabStrip1_Click();
    void TabStrip1_MouseDown(Qt::MouseButton button);
    void mnuGroupAdd_Click();
    void mnuGroupRename_Click();
    void mnuGroupRemove_Click();
    void ResetToTab1();
    bool IsValidGroupName(const QString& name);

    // Del, Ctrl+C and Ctrl+V act on the grid's selection; Esc is "Close".
    bool KeyDown(int key, Qt::KeyboardModifiers mods);

    QTabBar* TabStrip1 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QGroupBox* fraControl = nullptr;
    QPushButton* cmdAddShorts = nullptr;
    QPushButton* cmdAddCenter = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdOptions = nullptr;
    std::array<QRadioButton*, 2> optFieldU{};
    QPushButton* cmdQuit = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* mnuPUContour = nullptr;
    QAction* mnuContourEdit = nullptr;
    QAction* mnubar1 = nullptr;
    QAction* mnuContourCenter = nullptr;
    QAction* mnuContourHide = nullptr;
    QAction* mnuContourHighlight = nullptr;
    QAction* mnuBar2 = nullptr;
    QAction* mnuContourCopy = nullptr;
    QAction* mnuContourPaste = nullptr;
    QAction* mnuContourDelete = nullptr;
    QAction* mnuGroupAdd = nullptr;
    QAction* mnuGroupRename = nullptr;
    QAction* mnuGroupRemove = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    explicit frmContourAM(QWidget* parent);
    void Form_Load();
    void Form_Unload();
    void gridHead();
    void SetTabs();
    void FillRow(int row, const AMContourInfo& c);
    void Trap(const char* procedure, bool ask = true);

    int fieldUnits_ = 1;
    bool mSettingTabs = false;
    int mPrevTab = 0;
    std::vector<AMContourInfo> mCopyBuffer;
    bool unloaded_ = false;
};

// frmContour, "FM Contour Manager": the tool window in which the user keeps the
// FM contours of the open job: one tab per contour group, the records of the
// current group in the grid, the insert buttons, the record and group
// commands of the pop-up menu, and the field-units switch.
//
// Anything that changes the records of a group sets gRefreshContourGrid and
// calls LoadStations(0) while the window is loaded; LoadStations refills the
// tabs and the grid only while the flag is set.
#pragma once

#include "app/contours/manager/ContourManager.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabBar;
class QTableWidget;

class frmContour : public QWidget {
    Q_OBJECT
public:
    // The one instance, loaded on first call; nullptr (nothing loaded) while
    // no job map window is loaded.
    static frmContour* Load();
    static frmContour* Instance();
    // The manager's unit of levels (0 dB(uV/m), 1 mV/m); 0 when not loaded.
    static int CurrentFieldUnits();
    // The proposed site's heights, antenna and power: the site elevation
    // dialog, then the job centre information dialog; nullopt when either is
    // cancelled.
    static std::optional<JobCentreInput> AskJobCentre();
    // The engine's job-centre question: the answers "Proposed" has just
    // collected, else the two dialogs.
    static std::optional<JobCentreInput> JobCentreQuestion();

    ~frmContour() override;

    void LoadStations(int CurRow);
    int FieldUnits() const { return fieldUnits_; }
    void MultiUpdate(const contourmgr::MultiFlags& flags);

    // Selected rows (1-based, lower and higher) and the current row.
    int Row() const;
    void SelectRows(int lo, int hi);
    std::pair<int, int> SelectedRange() const;

    // Buttons.
    void cmdAddCenter_Click();
    void cmdAddShorts_Click();
    void cmdAll_Click();
    void cmdUserDefined_Click();
    void cmdOptions_Click();
    void cmdMouseContour_Click();
    void cmdQuit_Click();
    void cmdX_Click();
    void cmdXA_Click();
    void CmdTXB_Click();
    void optFieldU_Click(int index);

    // Grid and pop-up menu.
    void MSFlexGrid1_MouseDown(Qt::MouseButton button);
    void MSFlexGrid1_DblClick();
    void mnuContourEdit_Click();
    void mnuContourMultiEdit_Click();
    void mnuContourCenter_Click();
    void mnuContourHide_Click();
    void mnuContourHighlight_Click();
    void mnuContourCopy_Click();
    void mnuContourPaste_Click();
    void mnuContourDelete_Click();

    // Tabs and groups.
    void TabStrip1_Click();
    void TabStrip1_MouseDown(Qt::MouseButton button);
    void mnuGroupAdd_Click();
    void mnuGroupRename_Click();
    void mnuGroupRemove_Click();
    void ResetToTab1();
    bool IsValidGroupName(const QString& name);

    // Keys the window sees before its controls (Del, Ctrl+C, Ctrl+V, Esc).
    bool KeyDown(int key, Qt::KeyboardModifiers mods);

    QTabBar* TabStrip1 = nullptr;
    QTableWidget* MSFlexGrid1 = nullptr;
    QGroupBox* fraControl = nullptr;
    QGroupBox* Frame2 = nullptr;
    QPushButton* cmdAddShorts = nullptr;
    QPushButton* cmdAddCenter = nullptr;
    QPushButton* cmdAll = nullptr;
    QPushButton* cmdUserDefined = nullptr;
    QGroupBox* Frame1 = nullptr;
    QPushButton* cmdOptions = nullptr;
    QGroupBox* Frame7 = nullptr;
    std::array<QRadioButton*, 2> optFieldU{};
    QPushButton* cmdX = nullptr;
    QPushButton* cmdXA = nullptr;
    QPushButton* cmdMouseContour = nullptr;
    QPushButton* CmdTXB = nullptr;
    QPushButton* cmdQuit = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QMenu* mnuPUContour = nullptr;
    QAction* mnuContourEdit = nullptr;
    QAction* mnubar1 = nullptr;
    QAction* mnuContourMultiEdit = nullptr;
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
    explicit frmContour(QWidget* parent);
    void Form_Load();
    void Form_Unload();
    void gridHead();
    void SetTabs();
    void FillRow(int row, const FMContourInfo& c);
    void SwitchToGroup(const std::shared_ptr<ContourGroup>& group);
    void TranslatorStudies(const std::vector<int>& channels, bool quietSwitch);
    void Trap(const char* procedure, bool ask = true);

    int fieldUnits_ = 0;
    bool mSettingTabs = false;
    int mLastTabIndex = 0;
    std::vector<FMContourInfo> mCopiedContours;
    bool unloaded_ = false;
};

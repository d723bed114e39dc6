#pragma once
// "Show All FM Stations": the filter of the map's show-all FM layer (channel
// ranges and classes left out, the map-range limit), kept in settings section
// "ShowAllFM" where the station list and the repaint read it. "Apply" stores
// the filter and switches the layer on; while the program is busy the
// switch waits until it is free.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QSpinBox;

class frmShowAllSelect : public QDialog {
    Q_OBJECT
public:
    explicit frmShowAllSelect(QWidget* parent = nullptr);
    ~frmShowAllSelect() override;
    static frmShowAllSelect* Instance();

    // Switches the show-all layer on and asks for the map and station list
    // to be rebuilt (the main window's "AllFM" command). Set by the shell.
    static std::function<void()>& ApplyLayerHook();

    static constexpr int kRanges = 3;
    static constexpr int kClasses = 13;

    void Form_Load();
    void cmdApply_Click();
    void cmdClose_Click();
    void cmdClearAll_Click();
    void cmdSet_Click();
    void cmdInvert_Click();
    void ChanLower_chanChange(int index);
    void ChanUpper_chanChange(int index);
    // The deferred switch: runs it when the program is free, else waits on
    // (also after the window has closed).
    static void ApplyWhenFree();
    static bool ApplyPending();

    QCheckBox* ckRangeLimit = nullptr;
    QCheckBox* ckExcludeChan[kRanges] = {};
    QSpinBox* ChanLower[kRanges] = {};
    QSpinBox* ChanUpper[kRanges] = {};
    QCheckBox* ckExcludeClass[kClasses] = {};
    QPushButton* cmdClearAll = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdInvert = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdApply = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void GetFromRegistry();
    void UpdateRegistry();
    void Trap(const char* procedure);
    bool closed_ = false;
};

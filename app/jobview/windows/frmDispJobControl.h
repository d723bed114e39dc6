// frmDispJobControl: the "Job Control" panel beside the map of an open job:
// the proposed station of the service, six tabs of display choices, the range
// slider and the one delayed redraw. Its choices live in modPanelState, where
// the station list, the map and its layers read them; the widgets only show
// and edit them.
#pragma once

#include "app/allocation/modPanelState.h"
#include "app/jobview/modRedraw.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class AMFreqBox;
class ChannelBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QTabWidget;

class frmDispJobControl : public QWidget {
    Q_OBJECT
public:
    // The one panel; nullptr while none is loaded.
    static frmDispJobControl* Instance();
    // Loads the panel when it is not loaded (its load steps run) and returns it.
    static frmDispJobControl* Load(QWidget* parent = nullptr);
    // Unloads it (the job closes): its position is stored.
    static void Unload();

    ~frmDispJobControl() override;

    // The load steps again on the loaded window.
    void ReLoad();

    // --- the delayed redraw ---------------------------------------------------
    void UpdateDisp(int intervalMs, bool gridToo, const QString& callFrom = QString());
    RedrawScheduler& Timer1() { return timer_; }

    // --- proposed station ---------------------------------------------------------
    // Puts the job's FM station into the controls (the station list's setFMPage):
    // no rebuild is asked for. False when the international class is not offered.
    bool SetFMStation(int channel, const QString& cls, const QString& intlClass);
    void SetTVChannel(int channel);
    void SetAMFrequency(int kHz);
    void cboClass_Click();
    void cboIClass_Click();
    void DispChannel1_chanChange();
    void DispTVChan_chanChange();
    void Cbo_TVService_Click();
    void DispAMFreq1_FreqChange();

    // --- lists (a row was switched by the user; its new state is in the panel state)
    void LbAffected1_Click();
    void LbAffected2_Click();
    void LbAnalysisA_Click(int clickedRow);
    void LbAnalysisB_Click(int clickedRow);
    void LbUnderlayA_Click(int clickedRow);
    void LbUnderlayB_Click(int clickedRow);
    void lbVector_Click(modPanelState::PanelList list, int clickedRow);
    void SetVectorFlags();
    // Switches a row from code (the widget follows, no click handler runs).
    void SetRow(modPanelState::PanelList list, int row, bool on);
    // A station choice row set by the map window: the flags follow the rows
    // (the lists' click handling without a redraw request).
    void SetStationChoice(modPanelState::PanelList list, int row, bool on);
    // Switches a row as the user's click does (state, widget, handler).
    void ClickRow(modPanelState::PanelList list, int row);

    // --- range, towers, buttons ------------------------------------------------------
    void SetRange(int km);   // the slider's value (Change runs when it differs)
    void sliderClearance_Change();
    // The right-button entry "Set Range to:": the answer as a range and the
    // slider maximum it needs; nothing when the answer is not a number.
    struct RangeEntry {
        int value = 0;
        int maximum = 0;
    };
    static std::optional<RangeEntry> RangeFromEntry(const QString& answer, int mode);
    void ApplyRangeEntry(const QString& answer);
    void optASR_Click();
    void tbxMaxASRHt_Change();
    void tbxMinASRHt_Change();
    void ckASR_Click(QCheckBox* box);
    void cmdRefreshMap_Click();
    void cmdOptions_Click();
    void ASR_Save_Click();
    void cmdTest_Click();
    void SetKeyColors() {}
    // The map's click while the one-click site information window is open:
    // the site at (lat, lon), NAD-83 degrees, shown there and marked on the
    // map by the next repaint.
    void UpdateMouseInfoForm(double lat, double lon);
    QString rangeCaption() const;

    // --- controls (named as the window's controls) ---------------------------------------
    QComboBox* cboClass = nullptr;
    QComboBox* cboIClass = nullptr;
    ChannelBox* DispChannel1 = nullptr;
    ChannelBox* DispTVChan = nullptr;
    QComboBox* Cbo_TVService = nullptr;
    AMFreqBox* DispAMFreq1 = nullptr;
    QPushButton* cmdSetAMAnt = nullptr;
    QGroupBox* frameChannel = nullptr;
    QGroupBox* FrameTVChannel = nullptr;
    QStackedWidget* frTab0 = nullptr;
    QScrollArea* scrollControls = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    QSlider* sliderClearance = nullptr;
    QGroupBox* frameClearance = nullptr;
    QCheckBox* optASR = nullptr;
    QCheckBox* ckASRConstruct = nullptr;
    QCheckBox* ckASRGrant = nullptr;
    QCheckBox* ckASRTerm = nullptr;
    QCheckBox* ckASRHeight = nullptr;
    QCheckBox* ckASRRegNo = nullptr;
    QCheckBox* ckASRSiteAMSL = nullptr;
    QCheckBox* ckASRType = nullptr;
    QLineEdit* tbxMaxASRHt = nullptr;
    QLineEdit* tbxMinASRHt = nullptr;
    QPushButton* ASR_Save = nullptr;
    QPushButton* cmdRefreshMap = nullptr;
    QPushButton* cmdOptions = nullptr;
    QPushButton* cmdTest = nullptr;
    QListWidget* list(modPanelState::PanelList which) const { return lists_[static_cast<std::size_t>(which)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    explicit frmDispJobControl(QWidget* parent);
    void BuildControls();
    QWidget* BuildFMProposedPage();
    QWidget* BuildAMProposedPage();
    QWidget* BuildTVProposedPage();
    void BuildListPages();
    void BuildASRPage();
    void WireControls();
    void LoadSteps();
    void FillList(modPanelState::PanelList which);
    void SyncList(modPanelState::PanelList which);
    void OnItemChanged(modPanelState::PanelList which, int row);

    RedrawScheduler timer_;
    std::array<QListWidget*, modPanelState::kListCount> lists_{};
    bool syncing_ = false;
    bool guardAnalysisA_ = false;
    bool guardUnderlayA_ = false;
    bool guardUnderlayB_ = false;
    bool unloading_ = false;
};

#pragma once
// frmPickRadials: the modal dialog in which the user reviews the 8 or 12
// terrain radials of a site (gHATRadInfo) before its average terrain
// elevation is accepted: a star of the radials, the details of the radial on
// show, a check box per radial, a slider that shortens the radial on show,
// a manual override, and "12 Radials" / "8 Radials" to redo the set.
//
// The caller sets numRads, calls pInit8 or pInit12, shows the dialog modally
// (ShowModal), reads Result ("Cancel", "OK", "Manual", "Redo12", "Redo8") and
// tbxManual, then unloads it. numRads and Result outlive the window.
#include "app/draw/windows/ClickLabel.h"
#include "app/terrain/HATRadInfo.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <array>
#include <cstdint>
#include <functional>

// The star of radials: lines from the centre, azimuth 0 up, 90 right, in a
// user scale of -800..800 both ways.
class RadialStar : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    std::array<bool, 12> visible{};
    std::array<QColor, 12> colour{};
    std::array<int, 12> lineWidth{};
    std::array<QPointF, 12> tip{};  // line ends in the user scale

protected:
    void paintEvent(QPaintEvent*) override;
};

class frmPickRadials : public QDialog {
    Q_OBJECT
public:
    explicit frmPickRadials(QWidget* parent = nullptr);
    ~frmPickRadials() override;

    // Public properties that keep their values after the window is gone.
    static std::int16_t numRads;
    static QString Result;
    // The loaded window, or nullptr.
    static frmPickRadials* Loaded();

    void pInit8() { Is8Rads_ = true; }
    void pInit12() { Is8Rads_ = false; }

    // Loads (Form_Load) and runs the modal show; returns when the dialog has
    // hidden itself. Tests put a driver in place of the event loop.
    void ShowModal();
    static std::function<void(frmPickRadials&)>& ModalDriverForTesting();

    // Handlers, public so that tests and the map can drive them.
    void cbxRadial_Click(int index);
    void cmd8_Click(int index);
    void lbl8_Click(int index);
    void Slider1_Scroll();
    void Slider1_MouseUp();
    void cbxManual_Click();
    void cmdProfile_Click();
    void OKButton_Click();
    void CancelButton_Click();
    void cmdNumRads_Click();

    int CurrentRad() const { return CurrentRad_; }
    const HATRadInfo& WorkRad() const { return WorkRad_; }
    QString SliderTip() const { return Slider1->toolTip(); }

    QGroupBox* Frame1 = nullptr;
    QLabel* MinHt = nullptr;
    QLabel* MaxHt = nullptr;
    QLabel* MeanHt = nullptr;
    QLabel* lblCurrentRad = nullptr;
    QLabel* lblLength = nullptr;
    QPushButton* cmdProfile = nullptr;
    QGroupBox* Frame8 = nullptr;
    RadialStar* Picture8 = nullptr;
    std::array<ClickLabel*, 12> lbl8{};
    std::array<QToolButton*, 2> cmd8{};
    std::array<QCheckBox*, 12> cbxRadial{};
    QLabel* lblHAT = nullptr;
    QCheckBox* cbxManual = nullptr;
    QLineEdit* tbxManual = nullptr;
    QSlider* Slider1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* cmdNumRads = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Unload();
    void LayoutControls();
    void init(int n, int stepDeg);
    void InitStar(int n);
    void updateVals();
    void updateHAT(int r, int k);
    void ShowCheckedHat();
    void SetSlider(int value);
    void Choose(int index);
    void Trap(const char* procedure);

    bool Is8Rads_ = true;
    bool Updating_ = false;
    bool loaded_ = false;
    int CurrentRad_ = 0;
    int workRadFor_ = -1;  // the radial WorkRad_ was formed for in this showing
    static HATRadInfo WorkRad_;
};

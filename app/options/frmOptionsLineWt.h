#pragma once
// "Line Weight Settings:": the pen widths of the map's twelve kinds of line,
// on the screen (1 to 6 pixels) and on paper (1 to 12 screen pixels, scaled
// to the printer). Keys "0" to "11" of ScreenLineWt and PrinterLineWt.

#include <QDialog>

#include <array>

class QKeyEvent;
class QSlider;
class QTabWidget;
class QPushButton;

namespace lineweights {

inline constexpr int kKinds = 12;
// The frame caption of each key.
extern const std::array<const char*, kKinds> kKindNames;

struct Weights {
    std::array<int, kKinds> screen{}, printer{};
    // False for a key whose stored text holds no number: it is shown at 1
    // and written back only when the user moves its slider.
    std::array<bool, kKinds> screenRead{}, printerRead{};
};

// Reads the 24 values (missing keys are 1); values are clamped to the
// sliders' ranges.
Weights Load();
// Writes the values that were read or changed.
void Store(const Weights& w);

}  // namespace lineweights

class frmOptionsLineWt : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsLineWt(QWidget* parent = nullptr);

    QTabWidget* tbsOptions = nullptr;
    std::array<QSlider*, lineweights::kKinds> sldScreen{}, sldPrint{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    void InitMe();
    void UpdateMe();
    void cmdApply_Click();
    void cmdOK_Click();
    // The pen width of the sample line under the sliders of a page (0 screen,
    // 1 printer): the weight of the slider moved last on that page, back to 1
    // whenever the page is shown again.
    int SampleWidth(int page) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void done(int result) override;

private:
    void tbsOptions_Click();
    void sld_Scroll(int page, int value);

    lineweights::Weights loaded_;
    std::array<QWidget*, 2> picOptions{};
    // The frames of the twelve sliders on the screen and printer pages.
    QWidget* fraScreen = nullptr;
    QWidget* fraPrint = nullptr;
};

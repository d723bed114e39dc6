#pragma once
// "AM Contour Options": the AM mode's contour defaults, affected-station
// search ranges, ground-conductivity source, earth model, the two census
// switches shared with the FM contour options, and the colours of the seven
// AM contour relations. Modal; only OK writes.

#include <QDialog>

#include <array>
#include <cstdint>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace amcontouroptions {

// The seven relation colours, in legend order, with their keys and defaults.
inline constexpr int kColors = 7;
extern const std::array<const char*, kColors> kColorKeys;
extern const std::array<std::int32_t, kColors> kColorDefaults;
// Keys of the five range boxes, co-channel first, class A percentage last.
extern const std::array<const char*, 5> kRangeKeys;

// Conductivity sources; "User File" keeps its own value so that the AM
// contour computation can take the CSV named in Cond_File.
enum Source { M3 = 0, R2 = 1, Constant = 2, UserFile = 3 };

}  // namespace amcontouroptions

class frmOptionsAMContour : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsAMContour(QWidget* parent = nullptr);
    // Every way out stores the window's place and leaves the open-window list.
    void done(int result) override;

    // In option order 0..3: Affected, City Grade, Proposed, User Defined.
    std::array<QRadioButton*, 4> optContour{};
    QLineEdit* tbxManualVal = nullptr;
    QCheckBox* ChkAsk = nullptr;
    std::array<QRadioButton*, 2> optEarthProj{};  // 0 "Flat Earth.", 1 "Spherical Earth."
    QCheckBox* cbxUseSpreadCensusData = nullptr;
    QCheckBox* cbxUseHRCensusData = nullptr;
    QComboBox* cboCond = nullptr;
    QLineEdit* tbxConductivity = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QLineEdit* tbxUserConductivityFile = nullptr;
    std::array<QLineEdit*, 5> tbxAMRange{};
    std::array<QLabel*, amcontouroptions::kColors> Label1{};
    std::array<QLabel*, amcontouroptions::kColors> Shape1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    std::int32_t LegendColor(int i) const { return colors_[i]; }
    void Label1_Click(int i);

    void InitMe();
    // Checks the boxes, then writes; false (with a message naming the box and
    // its range, nothing written) when a box holds what cannot be stored.
    bool UpdateMe();
    void cmdOK_Click();

private:
    // One flag per stored value: false when its stored text could not be
    // read, so that OK leaves it as it is unless the user set it here.
    enum Key {
        kNumRads, kDefault, kAsk, kManual, kUserDef, kSource, kCond, kFile, kRange0,
        kColor0 = kRange0 + 5, kSpread = kColor0 + amcontouroptions::kColors, kHR, kFlat, kKeys
    };
    std::array<bool, kKeys> read_{};
    std::array<QString, kKeys> loadedText_{};
    int numRads_ = 360;
    QString userDef_;
    std::array<std::int32_t, amcontouroptions::kColors> colors_{};
    QButtonGroup* contourGroup_ = nullptr;
};

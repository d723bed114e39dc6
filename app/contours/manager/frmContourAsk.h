// frmContourAsk, "Add Contour Type:": the modal question the contour engine
// asks before it adds contours: which kind to build (a protected/interfering
// pair under the Domestic, Mexican, Canadian or Puerto Rican rules, the
// 70/60/54 dBu set, the Grade A/B set, or one contour at the user's level),
// and for a proposed pair toward which classes. Its whole result is written
// to section "Contour" of the settings.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;

class frmContourAsk : public QDialog {
    Q_OBJECT
public:
    explicit frmContourAsk(QWidget* parent = nullptr);
    ~frmContourAsk() override;

    void ShowModal();
    void InitMe();

    void TabStrip1_Click();
    void optContour_Click(int index);
    void optCurve_Click(int index);
    void tbxUserdBu_Change();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The frame in view (0 Domestic, 1 Mexican, 2 Canadian, 3 Puerto Rican).
    int VisibleFrame() const;

    QTabBar* TabStrip1 = nullptr;
    std::array<QGroupBox*, 4> Frame1{};
    std::array<QRadioButton*, 11> optContour{};
    QCheckBox* cbxIncludeB = nullptr;
    QCheckBox* cbxIncludeB1 = nullptr;
    QCheckBox* cbxIncludeO = nullptr;
    QCheckBox* cbxIncludeB_Mex = nullptr;
    QCheckBox* cbxIncludeB1_Mex = nullptr;
    QCheckBox* cbxIncludeO_Mex = nullptr;
    QCheckBox* cbxIncludeC_Can = nullptr;
    QCheckBox* cbxIncludeO_Can = nullptr;
    QCheckBox* cbxCoChan_PR = nullptr;
    QCheckBox* cbxFirstAdj_PR = nullptr;
    QCheckBox* cbx23Adj_PR = nullptr;
    QCheckBox* cbxIncB_PR = nullptr;
    QCheckBox* cbxIncB1_PR = nullptr;
    QCheckBox* cbxIncA_PR = nullptr;
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> optCurve{};
    QGroupBox* Frame3 = nullptr;
    QLineEdit* tbxUserdBu = nullptr;
    QCheckBox* ChkShowAgain = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Include {
        QCheckBox* box;
        const char* key;
        const char* def;
        int value;
    };
    void UpdateMe();

    int conDefault_ = 0;
    int conAsk_ = 1;
    int conUserCurve_ = 1;
    float conUserValue_ = 70;
    std::array<Include, 8> includes_{};
};

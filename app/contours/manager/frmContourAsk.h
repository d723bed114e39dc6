// frmContourAsk, "Add Contour Type:": the modal question the contour engine
// asks before it adds contours: which kind to build (a protected/interfering
// pair under the Domestic, Mexican, Canadian or Puerto Rican rules, the
// 70/60/54 dBu set, the Grade A/B set, or one contour at the user's level),
// and for a proposed pair toward which classes. Its whole result is written
// to section "Contour" of the settings.
#pragma once

#include "app/contours/manager/ContourCompanion.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabBar;

class frmContourAsk : public QDialog, public companion::OkCancel {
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
    // The proposed pairs' "Include Interfering for ..." boxes, in the order of
    // their settings: Domestic B, B1, others; Canadian C, others; Mexican B, B1, others.
    std::array<QCheckBox*, 8> cbxInclude{};
    // The Puerto Rican boxes: co-channel, first, second/third adjacent; classes B, B1, A.
    std::array<QCheckBox*, 6> cbxPR{};
    // The same boxes by their own names.
    QCheckBox*& cbxIncludeB = cbxInclude[0];
    QCheckBox*& cbxIncludeB1 = cbxInclude[1];
    QCheckBox*& cbxIncludeO = cbxInclude[2];
    QCheckBox*& cbxIncludeC_Can = cbxInclude[3];
    QCheckBox*& cbxIncludeO_Can = cbxInclude[4];
    QCheckBox*& cbxIncludeB_Mex = cbxInclude[5];
    QCheckBox*& cbxIncludeB1_Mex = cbxInclude[6];
    QCheckBox*& cbxIncludeO_Mex = cbxInclude[7];
    QCheckBox*& cbxCoChan_PR = cbxPR[0];
    QCheckBox*& cbxFirstAdj_PR = cbxPR[1];
    QCheckBox*& cbx23Adj_PR = cbxPR[2];
    QCheckBox*& cbxIncB_PR = cbxPR[3];
    QCheckBox*& cbxIncB1_PR = cbxPR[4];
    QCheckBox*& cbxIncA_PR = cbxPR[5];
    QGroupBox* Frame2 = nullptr;
    std::array<QRadioButton*, 2> optCurve{};
    QGroupBox* Frame3 = nullptr;
    QLineEdit* tbxUserdBu = nullptr;
    QCheckBox* ChkShowAgain = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateMe();

    int conDefault_ = 0;
    int conAsk_ = 1;
    int conUserCurve_ = 1;
    float conUserValue_ = 70;
    std::array<int, 8> includeValues_{};
};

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
    // their settings: Domestic B, B1, others; Canadian C, others; Mexican B, B1, others
    // (cbxIncludeB, cbxIncludeB1, cbxIncludeO, cbxIncludeC_Can, cbxIncludeO_Can,
    // cbxIncludeB_Mex, cbxIncludeB1_Mex, cbxIncludeO_Mex).
    std::array<QCheckBox*, 8> cbxInclude{};
    // The Puerto Rican boxes: co-channel, first, second/third adjacent; classes B, B1, A
    // (cbxCoChan_PR, cbxFirstAdj_PR, cbx23Adj_PR, cbxIncB_PR, cbxIncB1_PR, cbxIncA_PR).
    std::array<QCheckBox*, 6> cbxPR{};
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
    int conUserCurve_ = 0;
    float conUserValue_ = 70;
    std::array<int, 8> includeValues_{};
};

// frmTVContourAsk, "Add Contour Type:": the TV contour types a request builds.
// OK writes the choices to the settings (section "Contour") that the TV
// contour engine reads; Cancel writes Con_TVCancel True.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class frmTVContourAsk : public QDialog {
    Q_OBJECT
public:
    explicit frmTVContourAsk(QWidget* parent = nullptr);

    void InitMe();     // the stored choices into the controls
    void UpdateMe();   // the controls into the settings
    void cmdOK_Click();
    void cmdCancel_Click();

    std::array<QCheckBox*, 12> chkFixed{};
    std::array<QCheckBox*, 3> chkUser{};
    std::array<QLineEdit*, 3> tbxUserdBu{};
    std::array<QComboBox*, 3> cboUserCurve{};   // 0 "10", 1 "50", 2 "90"
    std::array<QCheckBox*, 3> chkDepAngle{};
    QComboBox* cboBand = nullptr;
    QComboBox* cboProtected = nullptr;
    QComboBox* cboInterfering = nullptr;
    std::array<QRadioButton*, 2> optMask{};   // 0 simple, 1 stringent
    std::array<QCheckBox*, 12> chkInter{};
};

// frmTVContourAsk, "Add Contour Type:": the TV contour types a request builds.
// OK writes the choices to the settings (section "Contour") that the TV
// contour engine reads; Cancel (or Esc) writes Con_TVCancel True only.
#pragma once

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmTVContourAsk : public QDialog {
    Q_OBJECT
public:
    explicit frmTVContourAsk(QWidget* parent = nullptr);

    void InitMe();     // the stored choices into the controls
    void UpdateMe(const std::array<double, 3>& levels);   // the controls, with the levels read, into the settings
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdClear_Click();
    void reject() override;   // Esc and the title-bar close are Cancel

    // The preset contours, bit i of Con_TVContours: 0-2 DTV community,
    // 3-5 DTV service, 6-8 digital LP/C/translator protected, 9-11 analog.
    std::array<QCheckBox*, 12> TV_Contours{};
    // Per service class t = 0..2: 2t "User Defined", 2t+1 "Use Depression Angle".
    std::array<QCheckBox*, 6> DTVUserDefined{};
    // Per service class t: 3t F(50,10), 3t+1 F(50,50), 3t+2 F(50,90).
    std::array<QRadioButton*, 9> optCurve{};
    std::array<QLineEdit*, 3> tbxUserdBu{};
    std::array<QRadioButton*, 3> optBand{};       // Lo-VHF, Hi-VHF, UHF
    std::array<QRadioButton*, 3> optProtect{};    // DTV, DLP,A,X, ALP,A,X
    std::array<QRadioButton*, 3> optInterfere{};  // DTV, DLP,A,X, ALP,A,X
    std::array<QRadioButton*, 2> optMask{};       // Simple, Stringent
    std::array<QCheckBox*, 12> Int_Contours{};    // channel relations, bits 9..20
    QTabWidget* TabStrip1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClear = nullptr;

    int BandIndex = 2;
    int ProtectIndex = 0;
    int InterfereIndex = 1;
    int MaskIndex = 0;

private:
    // Only the relations the protected service and band have rules for are
    // open; every change of band or service clears the chosen relations.
    void EnableIntContours();
};

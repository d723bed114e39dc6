// frmOptionsContour, "FM Contour Options" ("TV Contour Options" outside FM
// mode): the contour options of the settings store, edited in a working copy
// (ContourOptions) and written on OK only. A stored value that cannot be
// used is named in one message and keeps its default until changed.
#pragma once

#include "app/contours/ContourOptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class frmOptionsContour : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsContour(QWidget* parent = nullptr);

    void cmdOK_Click();
    const ContourOptions& Options() const { return options_; }

    QComboBox* cboCalcMeth = nullptr;
    QComboBox* tbxRadials = nullptr;
    QComboBox* cboTRes = nullptr;
    std::array<QRadioButton*, 2> OptionRadialLen{};
    QLabel* lbNumPoints = nullptr;
    QLineEdit* tbxNumPoints = nullptr;
    QCheckBox* cbxLimitFreespace = nullptr;
    std::array<QRadioButton*, 6> optContour{};
    QCheckBox* cbxIncludeB = nullptr;
    QCheckBox* cbxIncludeB1 = nullptr;
    QCheckBox* cbxIncludeO = nullptr;
    QCheckBox* ChkAsk = nullptr;
    QCheckBox* cbxUseSpreadCensusData = nullptr;
    QCheckBox* cbxUseHRCensusData = nullptr;
    std::array<QRadioButton*, 3> optCurrentCensus{};
    QPushButton* cmdCensusOptions = nullptr;
    std::array<QCheckBox*, 3> cbxContourID{};
    QComboBox* cboCond = nullptr;
    QLineEdit* tbxConductivity = nullptr;
    QLineEdit* tbxUserConductivityFile = nullptr;
    QRadioButton* optZoneIA_Always = nullptr;
    QRadioButton* optZoneIA_Never = nullptr;
    QRadioButton* optZoneIA_Ask = nullptr;
    std::array<QPushButton*, 6> Shape1{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

private:
    void BuildCalculation(QGridLayout* grid);
    void BuildFmGroups(QGridLayout* grid);
    void DeclareNumberBoxes();
    void BuildButtons(QGridLayout* grid);
    QStringList ShowTerrainChoices(const QString& app);
    void ShowCalculation();
    void ShowFmChoices();
    void ShowSwatch(int i);
    ContourOptions options_;
    std::vector<TerrainChoice> terrain_;
    bool loading_ = true;
};

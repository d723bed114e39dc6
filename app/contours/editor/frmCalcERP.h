// frmCalcERP, "Max ERP/Distance to Contour": the largest ERP an FM class
// allows at a HAAT and the distance to that ERP's 60 dBu F(50,50) contour,
// recomputed at every change; beside them the class's reference figures.
#pragma once

#include "app/contours/editor/CalcERP.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class frmCalcERP : public QDialog {
    Q_OBJECT
public:
    explicit frmCalcERP(QWidget* parent = nullptr);
    ~frmCalcERP() override;

    void cboClass_Click();
    void tbxHAAT_Change();
    void DispChannel1_chanChange();
    void CalcResults();

    QComboBox* cboClass = nullptr;
    QSpinBox* DispChannel1 = nullptr;
    QGroupBox* frameChannel = nullptr;
    QLineEdit* tbxHAAT = nullptr;
    QLabel* lblMaxERP = nullptr;
    QLabel* lblUnits = nullptr;
    QLabel* lblDistToContour = nullptr;
    QLabel* lblNote = nullptr;
    QLabel* lblMaxERPI = nullptr;
    QLabel* lblMinERPI = nullptr;
    QLabel* lblRefHAATI = nullptr;
    QLabel* lblRefDistI = nullptr;
    QPushButton* cmdClose = nullptr;
    CalcERPModel model;
};

// JobCentreDialog: what the FM and TV "Job Center Information:" dialogs share:
// the omni/directional choice, the "Antenna Pattern:" frame with its "Select"
// button, the pattern's caption and the rotation, the "ERP (kW)" box, and the
// OK and Cancel column. Each service adds its own limits, choices and checks.
#pragma once

#include "app/contours/manager/ContourCompanion.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class JobCentreDialog : public QDialog, public companion::OkCancel {
    Q_OBJECT
public:
    virtual void cmdOK_Click() = 0;
    virtual void cmdCancel_Click() = 0;

    std::array<QRadioButton*, 2> optOmni{};   // 0 Directional, 1 Omni
    QGroupBox* fraAnt = nullptr;
    QPushButton* cmdViewAnts = nullptr;
    QLabel* lblAntPat = nullptr;
    QLineEdit* txtRotation = nullptr;
    QLineEdit* tbxERP = nullptr;

protected:
    JobCentreDialog(QWidget* parent, const char* formName);

    // The two antenna choices in a box (titled `caption` when given), the
    // omni one first where `omniFirst`.
    QGroupBox* AntennaKindBox(const char* caption, bool omniFirst);
    // The pattern frame: "Select" and the caption side by side over
    // "Rotation:", or (`stacked`) each on its own row.
    QGroupBox* PatternFrame(bool stacked);
    // The "ERP (kW)" box with its centred entry; the layout is returned for
    // whatever else the service shows beside the power.
    QGroupBox* ErpBox(QVBoxLayout*& rows);
    // OK (the default button) over Cancel, their clicks connected.
    QVBoxLayout* OkCancelColumn();
};

#pragma once
// frmUnitConvert, "Unit Conversion": a value in one unit of a quantity
// (distance, power, field strength) shown in every unit of that quantity.

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;

class frmUnitConvert : public QDialog {
    Q_OBJECT
public:
    explicit frmUnitConvert(QWidget* parent = nullptr);
    void Recalculate();

    QComboBox* cboQuantity = nullptr;
    QComboBox* cboUnit = nullptr;
    QLineEdit* txtValue = nullptr;
    QListWidget* lstResults = nullptr;
};

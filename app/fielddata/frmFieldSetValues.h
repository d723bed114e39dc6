// "Set Values": the seven value ranges, their colours and units word, and
// key files to load and save. Works on a copy of the table in force; OK
// copies it back, Cancel drops it.
#pragma once

#include "components/mapdata/fielddata/ValueKey.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace fieldwin {

class frmSetValues : public QDialog {
    Q_OBJECT
public:
    explicit frmSetValues(QWidget* parent = nullptr);

    fielddata::ValueKeyType Working;   // the copy being edited

    std::array<QLineEdit*, 7> tbxGreaterThan{};
    std::array<QLabel*, 7> Label3{};
    std::array<QToolButton*, 7> shape1{};          // click opens the colour dialog
    std::array<QCheckBox*, 7> cbxDisable{};        // 1..6 only
    std::array<QRadioButton*, 3> optUnits{};
    QPushButton *cmdDefault, *cmdLoad, *cmdSaveAs, *cmdOK, *cmdCancel;

    void Init();
    // Stores the text of box i as its bound; false (focus kept) when it is no number.
    bool tbxGreaterThan_Validate(int i);

public slots:
    void optUnits_Click(int index);
    void imgcolor_Click(int index);
    void cbxDisable_Click(int index);
    void cmdLoad_Click();
    void cmdSaveAs_Click();
    void cmdDefault_Click();
    void cmdOK_Click();

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void ShowRow(int i);
};

}  // namespace fieldwin

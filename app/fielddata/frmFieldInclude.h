// "Include Data:": the frequencies of an import under way, each with the
// range of its values; the checked ones are kept in the working data.
#pragma once

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace fieldwin {

class frmInclude : public QDialog {
    Q_OBJECT
public:
    explicit frmInclude(QWidget* parent = nullptr);

    QLineEdit* tbxGreaterThan = nullptr;   // upper limit
    QLineEdit* tbxLessThan = nullptr;      // lower limit
    QListWidget* List1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Keeps the records of the checked frequencies (NumRecs -1 when none).
    void UpdatefFD();

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void done(int r) override;
};

}  // namespace fieldwin

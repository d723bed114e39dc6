#pragma once
// The modal "Print" dialog: the printable items of the open job on four tabs
// by service, the printer (or "PDF File"), orientation, copies, a description
// for the printed headers and the job map's scale. Each item prints through
// the routine its owner registered for the program mode; an item without one
// is disabled. The FM tab is refused in AM mode, the AM tab in FM and TV.

#include <QDialog>

#include <map>
#include <vector>

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmPrint : public QDialog {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);
    ~frmPrint() override;

    bool Printing() const { return printing_; }

    // Controls, named as the dialog's.
    QComboBox* Combo1 = nullptr;
    QRadioButton* optPortrait = nullptr;
    QRadioButton* optLandscape = nullptr;
    QLineEdit* txtCopies = nullptr;
    QLineEdit* txtScale = nullptr;
    QLineEdit* txtDesc = nullptr;
    QPushButton* btnScale = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnCancel = nullptr;
    // Beside a greyed Print: what it waits for (gone once a choice is made).
    QLabel* lblPrintWaits = nullptr;
    QTabWidget* TabStrip1 = nullptr;
    // The choices by item caption ("Job Map", "AM Tower Report", ...).
    std::map<QString, QRadioButton*> choices;

    void btnPrint_Click();
    void btnCancel_Click();
    void btnScale_Click();
    void TabStrip1_Click(int index);
    // The focus leaving the scale box: a typed scale below 6,000 becomes
    // 6000, one above 6,000,000 becomes 6000000 (Print still takes 1,200 to
    // 15,000,000, so a scale taken from the map is kept as it is).
    void txtScale_Validate();

protected:
    void reject() override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog's two parts, made as it opens, in the order the keys go through them.
    QHBoxLayout* BuildPrinterAndButtons();
    QGroupBox* BuildPrintWhat();
    // The arrow keys on a choice: the next (+1) or previous (-1) choice
    // offered on its tab, chosen as a radio group's arrow keys choose.
    bool MoveChoice(QRadioButton* from, int step);

    QString chosen_;
    std::vector<QRadioButton*> choiceOrder_;   // as the tabs list them
    int previousTab_ = 0;
    bool printing_ = false;
    int mode_ = 0;
};

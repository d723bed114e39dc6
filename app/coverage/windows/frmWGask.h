// frmWGask: the white/gray study's setup window "White-Gray Setup". It is
// made on first use and only hidden by its buttons, so what the user typed
// and ticked lasts for the program run.
#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;

class frmWGask : public QDialog {
    Q_OBJECT
public:
    explicit frmWGask(QWidget* owner = nullptr);

    // The program's one setup window, made on first use and kept.
    static frmWGask& Shared();

    // The analysis range, km; shown as "#,##0.0". -1 after "Cancel".
    float Range() const { return range_; }
    void SetRange(float km);
    // The leading number of the contour value box, dBu.
    double ContourVal() const;
    bool ShowFlag() const;
    bool NCEFlag() const;
    bool CommFlag() const;
    bool ClsDFlag() const;
    bool LPFlag() const;
    // The analysis chosen with "Open Existing..."; empty after "Run New
    // Analysis..."; "Cancel" leaves it.
    QString DataFile() const { return dataFile_; }

    // Asks for an existing analysis file (empty: none chosen). The program's
    // dialog by default; tests put their own answer here.
    std::function<QString(QWidget*)> chooseExisting;
    // Told when "Cancel" is pressed, so the panel can deselect its row.
    std::function<void()> cancelled;

    void cmdOK_Click();
    void cmdOpen_Click();
    void cmdCancel_Click();

    QLineEdit* tbxContourValue = nullptr;
    QLineEdit* tbxRange = nullptr;
    QCheckBox* ckNCE = nullptr;
    QCheckBox* ckComm = nullptr;
    QCheckBox* ckLP = nullptr;
    QCheckBox* ckClassD = nullptr;
    QCheckBox* ckShowList = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void reject() override;  // the close box closes nothing: the buttons decide
    // Esc is the Cancel button.
    void keyPressEvent(QKeyEvent* event) override;
    // What the boxes hold as the window comes up, for Cancel to give back.
    void showEvent(QShowEvent* event) override;

private:
    float range_ = 60;
    QString dataFile_;
    QString heldContour_;
    bool heldTicks_[5] = {};
};

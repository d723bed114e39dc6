#pragma once
// "Antenna Pattern": picks one horizontal pattern of the pattern database by
// its number (or the omni pattern) while showing it. Picking loads it into
// the current pattern at once; OK also publishes its number and name
// (antpick::Choice()) and sets Result to "OK". Closing the window is Cancel.
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QPushButton;

class frmAntPattern : public QDialog {
    Q_OBJECT
public:
    explicit frmAntPattern(QWidget* parent = nullptr);

    const QString& Result() const { return result_; }
    const QString& DatabasePath() const { return dbPath_; }
    bool Loaded() const { return loaded_; }

    // Form_Activate: reloads when the database setting names another file,
    // then draws. False when the database cannot be found (the window is then
    // of no use and the caller does not show it).
    bool Activate();
    // Picking a number typed or chosen in the list.
    void ddlbAntPat_Click();
    void cmdExit_Click();
    void cmdCancel_Click();
    void cmdDelete_Click();

    qvXAntDisp* qvXAntDisp1 = nullptr;
    QComboBox* ddlbAntPat = nullptr;
    QLabel* lblMfg = nullptr;
    QLabel* lblModelNum = nullptr;
    QLabel* lblLoading = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool InitLocalData();
    void drawgraph();
    void ShowNumber();
    bool tvMode() const;
    void Trap(const char* where);

    QString dbPath_;
    std::int32_t shownNumber_ = 0;
    QString shownName_;
    QString result_;
    bool loaded_ = false;
};

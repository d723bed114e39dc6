#pragma once
// The database options dialog: how current the four master databases in the
// database folder are against the newest archives on the update server, the
// download and unpacking of a newer archive, and the options of the default FM
// master database.
//
// The listings and the download run on a worker thread so the main window
// stays usable; the dialog's rows and buttons are updated when a job ends.
// Closing the dialog abandons a running job: the transfer stops, its partial
// file is removed and nothing is unpacked.

#include <QDate>
#include <QDialog>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <thread>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

class frmOptionsDB : public QDialog {
    Q_OBJECT
public:
    explicit frmOptionsDB(QWidget* parent = nullptr);
    ~frmOptionsDB() override;

    // Reads the local dates at once and starts reading the server's listings;
    // the on-line dates and the Update buttons follow when they arrive.
    void UpdateStatus();
    // True while a listing or download job runs.
    bool Busy() const { return busy_; }

    QTabBar* TabStrip1 = nullptr;
    QFrame* frDatabase[3] = {};   // [1] Status page, [2] Options page
    QGroupBox* frRow[4] = {};     // frFM, frAM, frASR, frAIR
    QLabel* lbLocal[4] = {};
    QLabel* lbOnline[4] = {};
    QLabel* lbStatus[4] = {};
    QPushButton* cmdUpdate[4] = {};
    QPushButton* cmdStatusOK = nullptr;
    QCheckBox *optLoadOnStartup = nullptr, *optMRUDef = nullptr, *optUseLocalDB = nullptr;
    QLineEdit* tbxDefDB = nullptr;
    QPushButton *cmdBrowse = nullptr, *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

    void TabStrip1_Click(int index);
    void cmdUpdate_Click(int row);
    void btnApply_Click();
    void btnOK_Click();
    void btnCancel_Click();
    void cmdBrowse_Click();
    void tbxDefDB_Change();

    QDate LocalDBDate(int row) const { return localDate_[row]; }
    QDate OnlineDBDate(int row) const { return onlineDate_[row]; }

signals:
    // A listing or update job has ended and the rows show its outcome.
    void jobFinished();

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;   // Esc: as Cancel

private:
    void showLocal();
    void showOnline(const std::array<QDate, 4>& dates);
    void startJob(std::function<void()> work);
    void stopJob();
    void unload();

    std::array<QDate, 4> localDate_{};
    std::array<QDate, 4> onlineDate_{};
    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool busy_ = false;
    bool hourglass_ = false;
    bool unloaded_ = false;
};

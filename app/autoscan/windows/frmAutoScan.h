// frmAutoScan, "AutoScan": the separation AutoScan window. It lists every FM
// channel 200 to 300 with the smallest separation clearance of a station of
// the job's class at the map centre, highest first, and makes a chosen
// channel the job's channel. The scan itself is SepScan.
//
// While a scan runs, Rescan and Display are disabled and Close reads
// "Cancel"; closing the window during a scan first cancels it.
#pragma once

#include "app/autoscan/SepScan.h"
#include "platform/db/Database.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class frmAutoScan : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoScan(QWidget* parent = nullptr);
    ~frmAutoScan() override;

    void InitValues(double lat, double lon, std::int16_t cls, std::int16_t intlCls, const QString& jobDatabasePath);
    void ScanChannels();
    bool scanning() const { return scanning_; }
    const autoscan::SepScanResult& lastResult() const { return result_; }

    void cmdRescan_Click();
    void cmdDisplay_Click();
    void cmdClose_Click();
    void List1_Click();
    void List1_DblClick();

    QListWidget* List1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblWhich = nullptr;
    QPushButton* cmdRescan = nullptr;
    QPushButton* cmdDisplay = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void Form_Unload();
    void ShowList(const QStringList& items);

    db::Database job_;
    autoscan::SepScanInput input_;
    autoscan::SepScanResult result_;
    bool abort_ = false;
    bool scanning_ = false;
    bool closeAfterScan_ = false;
    bool unloaded_ = false;
};

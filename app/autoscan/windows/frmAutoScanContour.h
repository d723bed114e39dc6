// frmAutoScanContour, "NCE Contour AutoScan": the inputs of the NCE contour
// AutoScan (site, heights, ERP), its Scan command and its three result
// lists ("Clear:", "Partial:", "Blocked:"). The scan itself is NCEScan.
//
// While a scan runs every other command is disabled and Close reads
// "Cancel"; closing the window during a scan first cancels it.
#pragma once

#include "app/autoscan/NCEScan.h"
#include "app/autoscan/ScanResults.h"
#include "platform/db/Database.h"

#include <QDialog>

class QVXLatLon;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class frmAutoScanContour : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoScanContour(QWidget* parent = nullptr);
    ~frmAutoScanContour() override;

    void InitValues();
    bool ReadyToScan();
    void ShowAutoScanResults(const autoscan::ChannelStatus& status, const autoscan::ChannelValues& pctClear);

    void cmdMapCenter_Click();
    void cmdHeights_Click();
    void cmdMaxERP_Click();
    void cmdScan_Click();
    void cmdClose_Click();
    void ChooseChannel(QListWidget* list);
    void QVXLatLon1_Change();
    void QVXLatLon1_DblClick();

    double SiteLat = 0, SiteLon = 0;
    bool scanning() const { return scanning_; }
    const autoscan::NCEScanResult& lastResult() const { return result_; }
    // The contour engine the scan uses (the program's unless a test sets one).
    autoscan::ScanContours contours;

    QGroupBox* frLatLon = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QPushButton* cmdMapCenter = nullptr;
    QPushButton* cmdHeights = nullptr;
    QLabel* lblAMSL = nullptr;
    QLabel* lblHAAT = nullptr;
    QPushButton* cmdMaxERP = nullptr;
    QLineEdit* txtPower = nullptr;
    QLabel* lblClass = nullptr;
    QPushButton* cmdScan = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblStatus = nullptr;
    QListWidget* lstClear = nullptr;
    QListWidget* lstPossible = nullptr;
    QListWidget* lstShort = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Unload();
    void SetBusy(bool busy);

    QString datum_;
    autoscan::StationChoices choices_;
    db::Database job_;
    autoscan::NCEScanResult result_;
    bool scanning_ = false;
    bool cancel_ = false;
    bool closeAfterScan_ = false;
    bool unloaded_ = false;
};

// frmAutoScanContourTranslator, "Contour AutoScan for Translators": the
// inputs of the translator contour AutoScan (site, channel range, heights,
// ERP), Scan and Cancel, and its three result lists ("Possible locations",
// "In another contour", "73.207 IF shorts"). The scan itself is
// TranslatorScan.
//
// While a scan runs every command but Cancel is disabled; closing the window
// during a scan first cancels it. A cancelled scan keeps the previous lists.
#pragma once

#include "app/autoscan/ScanResults.h"
#include "app/autoscan/TranslatorScan.h"
#include "platform/db/Database.h"

#include <QDialog>

class QVXLatLon;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmAutoScanContourTranslator : public QDialog {
    Q_OBJECT
public:
    explicit frmAutoScanContourTranslator(QWidget* parent = nullptr);
    ~frmAutoScanContourTranslator() override;

    void InitValues(double lat, double lon);
    bool ReadyToScan();
    void ShowAutoScanResults(const autoscan::ChannelStatus& status, const autoscan::ChannelValues& values);

    void cmdHeights_Click();
    void cmdMaxERP_Click();
    void cmdScan_Click();
    void cmdCancel_Click();
    void ChooseChannel(QListWidget* list);
    void QVXLatLon1_Change();

    double SiteLat = 0, SiteLon = 0;
    bool CancelScan = false;
    bool scanning() const { return scanning_; }
    const autoscan::TranslatorScanResult& lastResult() const { return result_; }
    autoscan::ScanContours contours;

    QGroupBox* frLatLon = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QComboBox* cboChannels = nullptr;
    QPushButton* cmdHeights = nullptr;
    QLabel* lblAMSL = nullptr;
    QLabel* lblHAAT = nullptr;
    QLineEdit* txtPower = nullptr;
    QPushButton* cmdMaxERP = nullptr;
    QPushButton* cmdScan = nullptr;
    QPushButton* cmdCancel = nullptr;
    QListWidget* lstAcceptable = nullptr;
    QListWidget* lstInside = nullptr;
    QListWidget* lstIFShort = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Unload();
    void SetBusy(bool busy);

    QString datum_;
    autoscan::StationChoices choices_;
    db::Database job_;
    autoscan::TranslatorScanResult result_;
    bool scanning_ = false;
    bool closeAfterScan_ = false;
    bool unloaded_ = false;
};

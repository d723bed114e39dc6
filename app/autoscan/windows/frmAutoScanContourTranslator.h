// frmAutoScanContourTranslator, "Contour AutoScan for Translators": the
// inputs of the translator contour AutoScan (site, channel range, heights,
// ERP), Scan and Cancel, and its three result lists ("Possible locations",
// "In another contour", "73.207 IF shorts"). The scan itself is
// TranslatorScan.
//
// While a scan runs every command but Cancel is disabled; closing the window
// during a scan first cancels it. A cancelled scan keeps the previous lists.
#pragma once

#include "app/autoscan/TranslatorScan.h"
#include "app/autoscan/windows/AutoScanContourWindow.h"

class QComboBox;

class frmAutoScanContourTranslator : public AutoScanContourWindow {
    Q_OBJECT
public:
    explicit frmAutoScanContourTranslator(QWidget* parent = nullptr);

    void InitValues(double lat, double lon);
    void ShowAutoScanResults(const autoscan::ChannelStatus& status, const autoscan::ChannelValues& values) override;

    void cmdHeights_Click() override;
    void cmdMaxERP_Click() override;
    void cmdScan_Click() override;
    void cmdCancel_Click();

    const autoscan::TranslatorScanResult& lastResult() const { return result_; }

    QComboBox* cboChannels = nullptr;
    QPushButton* cmdCancel = nullptr;
    QListWidget* lstAcceptable = nullptr;
    QListWidget* lstInside = nullptr;
    QListWidget* lstIFShort = nullptr;

private:
    void SetBusy(bool busy);

    autoscan::TranslatorScanResult result_;
};

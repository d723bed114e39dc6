// frmAutoScanContour, "NCE Contour AutoScan": the inputs of the NCE contour
// AutoScan (site, heights, ERP), its Scan command and its three result
// lists ("Clear:", "Partial:", "Blocked:"). The scan itself is NCEScan.
//
// While a scan runs every other command is disabled and Close reads
// "Cancel"; closing the window during a scan first cancels it.
#pragma once

#include "app/autoscan/NCEScan.h"
#include "app/autoscan/windows/AutoScanContourWindow.h"

class frmAutoScanContour : public AutoScanContourWindow {
    Q_OBJECT
public:
    explicit frmAutoScanContour(QWidget* parent = nullptr);

    void InitValues();
    void ShowAutoScanResults(const autoscan::ChannelStatus& status, const autoscan::ChannelValues& pctClear) override;

    void cmdMapCenter_Click();
    void cmdHeights_Click() override;
    void cmdMaxERP_Click() override;
    void cmdScan_Click() override;
    void cmdClose_Click();

    const autoscan::NCEScanResult& lastResult() const { return result_; }

    QPushButton* cmdMapCenter = nullptr;
    QLabel* lblClass = nullptr;
    QPushButton* cmdClose = nullptr;
    QListWidget* lstClear = nullptr;
    QListWidget* lstPossible = nullptr;
    QListWidget* lstShort = nullptr;

private:
    void SetBusy(bool busy);

    autoscan::NCEScanResult result_;
};

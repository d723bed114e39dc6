// The skeleton both contour AutoScan windows share (the NCE one and the
// translator one): the site entry in the map's datum, the heights and ERP
// controls, Scan, the status line, three result lists whose rows a double
// click makes the job's channel, the job database the scan reads, and the
// scan's life: busy while it runs, cancelled by Esc or the title bar's close
// box, the window closed once a scan it was asked to close during has ended.
//
// Each window supplies its rule: its form name and title, what its ERP box
// starts at, the names and captions of its lists; and its own layout, how
// heights and ERP are set, what Scan runs and how its lists are filled.
#pragma once

#include "app/autoscan/AutoScanReport.h"
#include "app/autoscan/ScanContours.h"
#include "app/autoscan/ScanQuery.h"
#include "app/autoscan/ScanResults.h"
#include "app/autoscan/ShortStations.h"
#include "app/core/ValueRange.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"

#include <QDialog>

#include <array>
#include <functional>
#include <initializer_list>

class QVXLatLon;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace autoscan {

struct ContourScanWindowRule {
    const char* formName;
    const char* title;
    // The ERP box's text when the window opens (kW).
    const char* initialPower;
    // The numbers the ERP box takes, the scan's own.
    valuerange::Range power;
    const char* heightsCaption;
    const char* maxErpCaption;
    // The three result lists, left to right.
    std::array<const char*, 3> listNames;
    std::array<const char*, 3> listCaptions;
    ReportKind report;
};

}  // namespace autoscan

class AutoScanContourWindow : public QDialog {
    Q_OBJECT
public:
    ~AutoScanContourWindow() override;

    // True when the ERP box holds a power the scan takes and the heights are
    // set; asks nothing, so that Max ERP and Heights stay silent.
    bool ReadyToScan();
    // What a greyed Scan waits for, in the user's words.
    QString ScanWaitsFor();
    virtual void cmdHeights_Click() = 0;
    virtual void cmdMaxERP_Click() = 0;
    virtual void cmdScan_Click() = 0;
    virtual void ShowAutoScanResults(const autoscan::ChannelStatus& status, const autoscan::ChannelValues& values) = 0;
    void ChooseChannel(QListWidget* list);
    void QVXLatLon1_Change();

    double SiteLat = 0, SiteLon = 0;
    // Set by Cancel (or a close during a scan); the running scan stops at its next step.
    bool CancelScan = false;
    bool scanning() const { return scanning_; }
    // The contour engine the scan uses (the program's unless a test sets one).
    autoscan::ScanContours contours;

    QGroupBox* frLatLon = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QPushButton* cmdHeights = nullptr;
    QLabel* lblAMSL = nullptr;
    QLabel* lblHAAT = nullptr;
    QPushButton* cmdMaxERP = nullptr;
    QLineEdit* txtPower = nullptr;
    QPushButton* cmdScan = nullptr;
    QLabel* lblStatus = nullptr;

protected:
    AutoScanContourWindow(const autoscan::ContourScanWindowRule& rule, QWidget* parent);

    // The window's size and saved place, once the window has laid out its controls.
    void FinishLoad();
    void Trap(const char* procedure, int line) const;
    // The site (NAD 83) shown in the map's datum, and the job database and the
    // panel's choices read afresh.
    void OpenSite(double lat, double lon);
    // Runs one scan over the job database with the window's progress, cancel
    // and result hooks; run starts the service's scan. Errors reach the trap
    // at "cmdScan_Click" and trapLine.
    void RunScan(int trapLine, const std::function<void(autoscan::ContourSearch&, autoscan::ContourScanHooks&)>& run);
    void FillList(int which, const QStringList& rows);
    QListWidget* ResultList(int which) const { return lists_[static_cast<std::size_t>(which)]; }
    // A result list's caption label, for the window's layout.
    QLabel* ListCaption(int which);
    // The Heights group (antenna AMSL and HAAT, the Heights button below them
    // or, `buttonBeside`, to their right).
    QGroupBox* HeightsBox(bool buttonBeside);
    // Tab goes through the controls in the order given.
    void ChainTabOrder(std::initializer_list<QWidget*> order);
    void CloseWhenAsked();
    // The ERP box read for a scan: false after telling the user what it takes.
    bool PowerTaken();

    void closeEvent(QCloseEvent* event) override;
    void reject() override;

    const autoscan::ContourScanWindowRule& rule_;
    Datum datum_ = Datum::NAD83;

private:
    void Form_Unload();

    std::array<QListWidget*, 3> lists_{};
    autoscan::StationChoices choices_;
    db::Database job_;
    bool scanning_ = false;
    bool closeAfterScan_ = false;
    bool unloaded_ = false;
};

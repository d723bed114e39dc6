#pragma once
// frmWhatIf ("What If?"): the modal dialog that adds a hypothetical FM station
// to the open job or writes edited values over a job station. The logic lives
// in modWhatIf; this window holds the working values and wires the controls.

#include "app/allocation/modWhatIf.h"
#include "platform/tools/Nad83Place.h"

#include <QDialog>

#include <optional>

class QVXLatLon;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QGroupBox;

// What the dialog reads of the program when it opens (the dispatcher fills it
// from the map window, the job control panel and the selection globals).
struct WhatIfContext {
    QString selectKey;              // gSelectKey
    std::int32_t selectAppId = 0;   // gSelectAppID
    Nad83Place click;      // the map point clicked (gClickLat, gClickLon)
    Nad83Place mapCentre;  // the map centre
    int jobChan = 220;
    QString jobClass, jobIClass, jobComments;
    QString panelClass, panelIClass;  // the job control panel's class boxes
    QString jobDbPath;              // gJobDBPath
    Datum datum = Datum::NAD83;  // the map's datum setting (Map/gMapDatum): the site is shown and typed in it
    QString conTRes = QStringLiteral("3"), conNumPoints = QStringLiteral("50");
};

class frmWhatIf : public QDialog {
    Q_OBJECT
public:
    explicit frmWhatIf(const WhatIfContext& ctx, QWidget* parent = nullptr);

    // The working values (tests read them).
    const modWhatIf::WhatIfStation& station() const { return s_; }
    Datum datum() const { return datum_; }

    QLineEdit* txtCallSign = nullptr;
    QSpinBox* DispChannel1 = nullptr;
    QGroupBox* fraChannel = nullptr;
    QComboBox* cboClass = nullptr;
    QComboBox* cboIClass = nullptr;
    QLineEdit* txtERP = nullptr;
    QLineEdit* txtHAAT = nullptr;
    QLineEdit* txtAMSL = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QGroupBox* fraLatLon = nullptr;
    QRadioButton* res[3] = {nullptr, nullptr, nullptr};
    QPushButton* cmdMapCtr = nullptr;
    QPlainTextEdit* JobComments = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    void cboClass_Click();
    void cboIClass_Click();
    void DispChannel1_chanChange();
    void txtCallSign_LostFocus();
    void txtERP_Change();
    void txtAMSL_Change();
    void LatLonChange();
    void cmdMapCtr_Click();
    void cmdAdd_Click();
    void cmdReplace_Click();
    void cmdCancel_Click();
    // Display resolution of the site: 0 seconds, 1 minutes, 2 degrees.
    void res_Click(int index);
    void QVXLatLon1_DblClick();

    // Closing by any road (Cancel, Esc, a finished Add or Replace): saves the
    // position and leaves the open-window list.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormLoad();
    // Asks for the HAAT of the site as the window now holds it; read from the
    // event loop (ReadHAT), never inside the handler of the box that changed.
    void UpdateHAT();
    void ReadHAT();
    // Before Add or Replace stores the station: true once the HAAT is that
    // of the site stored (a read still owed is made now). While a read is
    // under way beneath the click, the click is taken again after it, and
    // false.
    // Add's and Replace's reading of the site, ERP and AMSL boxes; false: one
    // was refused and said.
    bool ReadBoxes();
    // The box holds a number its reading at Add takes, or nothing: what the
    // window works out as it is typed.
    static bool Taken(const QLineEdit* box);
    bool HaatSettled(void (frmWhatIf::*again)());
    void ShowHAAT();
    void ShowSite();
    void Trap(const char* procedure, const std::exception& e);

    WhatIfContext ctx_;
    modWhatIf::WhatIfStation s_;
    Datum datum_ = Datum::NAD83;
    bool settingClasses_ = false;
    // The terrain read yields to the event loop, so keys and clicks the user
    // gave meanwhile are taken while it is under way.
    bool hatReading_ = false;  // a read under way
    bool hatWanted_ = false;   // the site changed since the last read began
    bool hatQueued_ = false;   // a read waits in the event loop
    bool closed_ = false;
};

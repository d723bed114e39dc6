#pragma once
// "Change Station Details:": one station of a study record (the FM or the
// channel 6 station of the TV channel 6 study, the protected or the
// interfering station of the FM D/U study). The dialog edits its own copy of
// the whole record; OK hands it back through the exchange copy
// (TV6DataEdit / gFMDUStudyEdit), Cancel and the close box discard it.

#include "app/studies/StudyRecords.h"

#include <QDialog>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVXLatLon;
class qvXAntDisp;

class frmTV6Input : public QDialog {
    Q_OBJECT
public:
    // 0 the FM station of the channel 6 study, 1 its TV station, 2 a station
    // of the D/U study (fmProtected: the protected one).
    enum StationKind { kTV6FM = 0, kTV6TV = 1, kFMDU = 2 };
    // The FM channels the channel 6 study applies to (47 CFR 73.525).
    static constexpr int kTV6FirstChannel = 201, kTV6LastChannel = 220;

    // Reads the exchange copy and shows the station.
    frmTV6Input(int staType, bool fmProtected, QWidget* parent = nullptr);
    ~frmTV6Input() override;

    int StaType() const { return staType_; }
    bool FMProtected() const { return fmProtected_; }
    const TV6Int_Type& TV6Work() const { return tv6_; }
    const FMDUStudy_Type& DUWork() const { return du_; }

    // FM channel number and its text ("Channel 221 (92.1 MHz)").
    static QString ChannelText(int channel);

    QLineEdit* tbxID = nullptr;
    QVXLatLon* LatLon = nullptr;
    QGroupBox* fraLocation = nullptr;
    QLineEdit* tbxAntAMSL = nullptr;
    QLineEdit* tbxERP = nullptr;
    qvXAntDisp* AntDisp = nullptr;
    QLabel* lblAntID = nullptr;
    QPushButton* cmdEdit = nullptr;
    QPushButton* cmdAntReset = nullptr;
    QGroupBox* FrAntRot = nullptr;
    QLineEdit* tbxAntRot = nullptr;
    QGroupBox* fraChan = nullptr;
    QSpinBox* DispChan = nullptr;
    QWidget* frFMDat = nullptr;
    QWidget* frTVDat = nullptr;
    qvXAntDisp* AntDispV = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;

public slots:
    // Loads pattern 0 of an .apf file; an FM station takes the rotation box's
    // value as its own rotation.
    void cmdEdit_Click();
    void cmdAntReset_Click();
    void cmdSave_Click();
    void cmdCancel_Click();

protected:
    void done(int r) override;

private:
    // The window is built a column at a time, then loaded, then wired.
    void BuildStationColumn(QGridLayout* grid);
    void BuildPatternColumn(QGridLayout* grid);
    void BuildFMPanel(QGridLayout* grid);
    void BuildTVPanel(QGridLayout* grid);
    void BuildButtons(QGridLayout* grid);
    void LoadStation();
    void WireControls();
    template <typename F>
    void Edit(F&& f);
    void ShowPattern();
    void ShowLocation();
    void StoreLocation(bool latitude);
    bool Nad27() const;

    int staType_ = kTV6FM;
    bool fmProtected_ = true;
    TV6Int_Type tv6_;
    FMDUStudy_Type du_;
    // The boxes typed into since the station was shown; OK reads those.
    bool amslEdited_ = false, erpEdited_ = false, rotEdited_ = false;
};

// The callers' contract: the study record into its exchange copy, the
// caller hidden, the editor shown modally, the exchange copy back into the
// record (unchanged after Cancel), the caller shown again. True after OK.
bool EditStudyStation(int staType, bool fmProtected, QWidget* caller);

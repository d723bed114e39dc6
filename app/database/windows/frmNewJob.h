// The new-job wizard (frmNewJob): six frames (centre method; name and centre;
// channel or frequency and scan radius; base-map layers; exclude and flag
// files and comments; build progress) that collect what a new FM, TV or AM
// job is built from, and the builds themselves: the job database around the
// centre, the base-map layers, packing into the job file and opening it.
//
// The wizard's values outlive the window (NewJobState): a later wizard starts
// from the previous centre, as the form-level state of the original did.
#pragma once

#include "platform/tools/GeoPlace.h"
#include "app/jobs/JobFileNames.h"

#include <QPointer>
#include <QDialog>
#include <QString>

#include <functional>

class ChannelBox;
class AMFreqBox;
class QVXLatLon;
class frmNewJob;
class QCheckBox;
class QComboBox;
class QVBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

struct NewJobState {
    int CurFrame = 0;
    int SelMethod = 0;            // 0 NAD-27 entry, 1 NAD-83 entry, 2 basic search
    GeoPlace Centre;   // the job's centre, NAD 83
    GeoPlace Entry;    // the same place as the entry shows it, in the entry's datum
    QString NewChan, NewClass, NewIClass;
    bool CloseRequested = false;
    bool NoStationData = false;   // the picked station has no site or channel to build from
    double MaxScanRange = 2000, MinScanRange = 150;   // km
    int ResSec = 0, ResMin = 1, ResDeg = 2;
    bool InChanChange = false;
    QString StatePath, CountyPath, Road1Path, Road2Path, RailPath, HydroPath, CityPath, ContourPath;
};
NewJobState& WizardState();
void ResetWizardState();

// What the wizard asks of the main window, set at registration.
struct NewJobHost {
    // Runs a command of the main window ("SrchBasic", "SearchDB", "OpenJob").
    std::function<void(const QString& key, const QString& param)> runItem;
    // Builds the AM job the wizard describes. Unset until the program can
    // build AM jobs: then the AM wizard says so on its first page and offers
    // no way forward.
    std::function<void(frmNewJob& wizard)> buildAMJob;
};

// What the AM build asks of the AM side once the wizard has checked its
// inputs, closed the open job and named the files: the job database made at
// names.dbPath around the wizard's centre (its Centre, NAD 83) for the frequency, channel span and hours bit set. comments is
// the wizard's comment text; the maker may rewrite it. True when the database
// was made.
struct AMJobRequest {
    GeoPlace centre;   // NAD 83
    int freq_kHz = 0;
    int channelSpan = 0;
    int opHours = 0;
    int scanRange_km = 0;
};
using AMJobDbMaker = std::function<bool(const AMJobRequest& request, const JobFileNames& names, QString& comments)>;
NewJobHost& NewJobHosts();

class frmNewJob : public QDialog {
    Q_OBJECT
public:
    explicit frmNewJob(QWidget* parent = nullptr);
    ~frmNewJob() override;

    // The loaded wizard, or nullptr.
    static frmNewJob* Loaded();
    // Loads the wizard (hidden) for the current program mode; a loaded one is
    // returned as it is.
    static frmNewJob* Load();

    bool Start();
    void ShowFrame(int frame);
    void PopulateFromSearchData();

    // Handlers (the tests drive them).
    void btnNext_Click();
    void btnBack_Click();
    void btnCancel_Click();
    void btnBuildJob_Click();
    // The AM build with the job database made by makeAM (the AM side fills
    // the buildAMJob hook with a call of this).
    void BuildAMJobWith(const AMJobDbMaker& makeAM);
    void CancelTimer_Timer();
    void optSelectionMethod_Click(int index);
    void res_Click(int index);
    void QVXLatLon1_DblClick();
    void LatLonChange();
    void DispChan_chanChange();
    void DispAMFreq1_FreqChange();
    // False (the focus stays) when the text is not numeric.
    bool tbxScanRange_Validate();
    void cbxScanRange_Click();
    void cmdExclude_Click();
    void cmdFIDFlag_Click();
    void tbxVectors_Change();
    void BuildVectorMaps(double lon, double lat);

    // Sets the centre as the user would type it (in the entry's datum).
    void EnterCentre(double lat, double lon);
    // Takes a station's site (the FCC tables give NAD 27; longitude east
    // positive) as the job centre: moved to NAD 83, shown in the entry's datum.
    void TakeStationSite(const GeoPlace& site);
    // Whether a typed character is refused (and beeped) in the job name.
    static bool RefusedNameChar(QChar c, bool* beep = nullptr);

    QGroupBox* WizardFrames[6] = {};
    QPushButton* btnBack = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnBuildJob = nullptr;
    QPushButton* btnCancel = nullptr;
    QRadioButton* optSelectionMethod[3] = {};
    QLineEdit* tbxJName = nullptr;
    QGroupBox* Frame8 = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QRadioButton* res[3] = {};
    QListWidget* ListAM = nullptr;
    QGroupBox* frFMChan = nullptr;
    QGroupBox* frAMFreq = nullptr;
    ChannelBox* DispChan = nullptr;
    QLabel* lblFMFreq = nullptr;
    // The FM job's class, shown and chosen on the channel page.
    QGroupBox* frFMClass = nullptr;
    QComboBox* cboClass = nullptr;
    AMFreqBox* DispAMFreq1 = nullptr;
    QLineEdit* tbxUserChans = nullptr;
    QCheckBox* cbxScanRange = nullptr;
    QLineEdit* tbxScanRange = nullptr;
    QCheckBox* cbxST = nullptr;
    QCheckBox* cbxCO = nullptr;
    QCheckBox* cbxR1 = nullptr;
    QCheckBox* cbxR2 = nullptr;
    QCheckBox* cbxRR = nullptr;
    QCheckBox* cbxHY = nullptr;
    QCheckBox* cbxPL = nullptr;
    QLineEdit* tbxVectors = nullptr;
    QLineEdit* tbxExclude = nullptr;
    QLineEdit* tbxFIDFlag = nullptr;
    QPlainTextEdit* JobComments = nullptr;
    QLabel* lblProgress[8] = {};
    QLabel* Label10 = nullptr;
    // Shown in AM mode while AM jobs cannot be built.
    QLabel* lblAMNotice = nullptr;
    QTimer* CancelTimer = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildUi();
    QVBoxLayout* NewFrame(QVBoxLayout* outer, int i);
    void BuildCentreMethodFrame(QVBoxLayout* l);
    void BuildNameAndCentreFrame(QVBoxLayout* l);
    void BuildChannelFrame(QVBoxLayout* l);
    void BuildVectorsFrame(QVBoxLayout* l);
    void BuildFilesFrame(QVBoxLayout* l);
    void BuildProgressFrame(QVBoxLayout* l);
    void BuildButtons(QVBoxLayout* outer);
    void initCommon();
    void initFM();
    void initTV();
    void initAM();
    void initChannelMode(bool tv);
    void BuildFMJob();
    void BuildTVJob();
    void BuildAMJob();
    void BuildJobOfService(int mode, const AMJobDbMaker& makeAM = {});
    bool CheckJobRequest(int mode, int& scan, int& step);
    bool ChooseJobFile(const QPointer<frmNewJob>& self, QString& chosen, bool& oldJobClosed, int& step);
    JobFileNames PrepareJobFiles(const QString& chosen, int mode, int& step);
    bool BuildJobData(int mode, const AMJobDbMaker& makeAM, const JobFileNames& n, int scan,
                      const QPointer<frmNewJob>& self, int& step);
    bool PackBuiltJob(const JobFileNames& n, int& step);
    void OpenBuiltJob(const JobFileNames& n, bool tv, bool oldJobClosed, int& step);
    void RuleD();
    void StepF();
    void ShowCentre();
    void SetChannel(int channel);
    // The frequency beside the channel box, in the one form every road shows.
    void ShowChannelFrequency();
    // The class box shows the class the job will be built with.
    void ShowJobClass();
    static void Trap(const char* procedure, int line);
    void Form_Unload();

    int mode_ = 0;
    bool settingCentre_ = false;
    bool unloaded_ = false;
};

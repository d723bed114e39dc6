// "<job> Information" (frmDispTgt): the open job's target record (the
// information row written when the job was built), the distance from the
// target site to the map centre coloured against the 47 CFR 73.207 class A
// and class C co-channel separations, and Save As with edited class,
// international class, channel and comments.
#pragma once

#include <QDialog>

class AMFreqBox;
class ChannelBox;
class QVXLatLon;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// What the window needs of the main window, set at registration.
struct TargetHost {
    std::function<bool()> saveAsJob;   // the main window's Save As; true when saved
    std::function<void()> showMain;
};
TargetHost& TargetHosts();

class frmDispTgt : public QDialog {
    Q_OBJECT
public:
    explicit frmDispTgt(QWidget* parent = nullptr);
    ~frmDispTgt() override;
    static frmDispTgt* Loaded();
    static frmDispTgt* Load();

    int UpdateFields();
    void OffDist();
    void cboClass_Click();
    void cmdSaveAs_Click();
    void cmdCancel_Click();
    void DispChannel1_chanChange();
    void tbxOffset_Change();

    // "#000.0" (12.34 -> "012.3").
    static QString OffsetText(double km);
    // White, yellow or red for an offset against the two separations.
    static QColor OffsetColour(const QString& offsetText, double aToC_km, double cToC_km);
    // The international class a station class sets ("" leaves it unchanged).
    static QString IntlClassOf(const QString& cls);
    // The database file name a job's Source names, without its tag and
    // version ("FM|/data/5_Oct_29.fmd|1.6" -> "5_Oct_29.fmd").
    static QString SourceFileName(const QString& source);

    QLineEdit* tbxJName = nullptr;
    QLineEdit* tbxScanRange = nullptr;
    QLineEdit* tbxOffset = nullptr;
    QLineEdit* tbxCDate = nullptr;
    QGroupBox* fraLatLon = nullptr;
    QVXLatLon* QVXLatLon1 = nullptr;
    QComboBox* cboClass = nullptr;
    QComboBox* cboIClass = nullptr;
    QGroupBox* fraChannel = nullptr;
    ChannelBox* DispChannel1 = nullptr;
    AMFreqBox* DispFreq1 = nullptr;   // AM jobs: the frequency, shown only
    QGroupBox* fraClass = nullptr;
    QPlainTextEdit* tbxJobComments = nullptr;
    QPushButton* cmdSaveAs = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    static void Trap(const char* procedure, int line);
    QString comments_;
    int channel_ = 0;
    QString class_;
    QString chosenClass_;   // the class list's last class taken
    int scanRange_ = 0;
    double siteLat83_ = 0, siteLon83_ = 0;   // degrees, east positive
    enum class Service { FM, TV, AM };
    Service service_ = Service::FM;   // the mode the window opened in
    bool am_ = false;                        // an AM job: no channel or classes
    bool unloaded_ = false;
};

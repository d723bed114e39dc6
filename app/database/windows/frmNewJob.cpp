#include "app/database/windows/frmNewJob.h"

#include "app/allocation/modPanelState.h"
#include "app/am/modAMSite.h"
#include "platform/tools/TextNumber.h"
#include "app/core/BiasedSite.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/NewJobLogic.h"
#include "app/core/FMRowClass.h"
#include "app/core/FmZones.h"
#include "app/jobs/FMClassLookup.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobFileNames.h"
#include "app/jobs/JobRecordSettings.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/NewTVJob.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/modJobFile.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/modMapScale.h"
#include "app/map/modMapState.h"
#include "platform/tools/ShownName.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/windows/WaitsFor.h"
#include "platform/ui/MsgBox.h"

#include <QFocusEvent>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The job name becomes its file's name, with the four characters of the
// extension (".fmj"); a file name holds 255 bytes at most on Linux
// (NAME_MAX), so a longer name could never be saved (the save dialog greys
// its Save without a word). Counted as the file system stores it (UTF-8).
constexpr int kJobNameMaxBytes = 255 - 4;

// A name too long for its file told so, by its limit; false then.
bool JobNameFits(const QString& name)
{
    if (name.trimmed().toUtf8().size() <= kJobNameMaxBytes)
        return true;
    MsgBox(QStringLiteral("That job name is too long.  %1 characters maximum (fewer where they are accented or "
                          "other than plain letters and digits).")
               .arg(kJobNameMaxBytes),
           vbInformation);
    return false;
}


constexpr double kUnitsPerDegree = 14400.0;   // job and FM station tables: 1/14400 degree, longitude positive west

// Build This Job on a station whose record lacks what a job needs: without a
// site (and, for FM and TV, a channel) there is no job, and a job at 0 N 0 W
// is none.
void SayNoEngineeringData(const QString& call, const char* data, const char* database)
{
    MsgBox((call.isEmpty() ? QStringLiteral("This station") : ShownName(call)) +
               QStringLiteral(" has no engineering data (%1) in the %2 database, so no job can be built from it.")
                   .arg(QLatin1String(data), QLatin1String(database)),
           vbOKOnly + vbInformation);
}

QPointer<frmNewJob>& NewJobSlot()
{
    static QPointer<frmNewJob> s;
    return s;
}

QString Title() { return Globals().AppTitle; }
QString Get(const char* key, const QString& def = QString())
{
    return Settings().GetSetting(Title(), QStringLiteral("Settings"), QString::fromLatin1(key), def);
}
void Put(const char* key, const QString& value)
{
    Settings().SaveSetting(Title(), QStringLiteral("Settings"), QString::fromLatin1(key), value);
}

void Yield() { QCoreApplication::processEvents(); }

// Two paths naming one file, whether or not it exists yet.
bool SameFile(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

}  // namespace

NewJobState& WizardState()
{
    static NewJobState s;
    return s;
}

void ResetWizardState() { WizardState() = NewJobState{}; }

NewJobHost& NewJobHosts()
{
    static NewJobHost h;
    return h;
}

frmNewJob* frmNewJob::Loaded() { return NewJobSlot().data(); }

frmNewJob* frmNewJob::Load()
{
    if (!NewJobSlot())
        NewJobSlot() = new frmNewJob(modUtilForm::MainWindow());
    return NewJobSlot();
}

frmNewJob::frmNewJob(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewJob"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    BuildUi();
    modUtilForm::RestoreFormPosn(this, "frmNewJob", false);
    modUtilForm::UpdateFormList("frmNewJob", "load");
    modErrorTrap::SetActiveFlag(2);
    WizardState().CloseRequested = false;
    WizardState().NoStationData = false;
    mode_ = Globals().gProgramMode;
    try {
        initCommon();
    } catch (...) {
        Trap("initCommon", 1);
    }
    if (mode_ == ModeAM && !NewJobHosts().buildAMJob) {
        // Said before any page is filled in, not after the last one; Cancel
        // stays.
        lblAMNotice->show();
        btnNext->hide();
        btnBack->hide();
        btnBuildJob->hide();
    }
    try {
        if (mode_ == ModeAM)
            initAM();
        else if (mode_ == ModeTV)
            initTV();
        else
            initFM();
    } catch (...) {
        Trap(mode_ == ModeAM ? "initAM" : mode_ == ModeTV ? "initTV" : "initFM", 1);
    }
    CancelTimer = new QTimer(this);
    CancelTimer->setInterval(200);
    connect(CancelTimer, &QTimer::timeout, this, &frmNewJob::CancelTimer_Timer);
    CancelTimer->start();
}

frmNewJob::~frmNewJob()
{
    if (!unloaded_)
        Form_Unload();
}

void frmNewJob::Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmNewJob:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

// The wizard's frames, one under the other (only the current one shown), then
// the AM notice and the row of buttons.
void frmNewJob::BuildUi()
{
    auto* outer = new QVBoxLayout(this);
    BuildCentreMethodFrame(NewFrame(outer, 0));
    BuildNameAndCentreFrame(NewFrame(outer, 1));
    BuildChannelFrame(NewFrame(outer, 2));
    BuildVectorsFrame(NewFrame(outer, 3));
    BuildFilesFrame(NewFrame(outer, 4));
    BuildProgressFrame(NewFrame(outer, 5));
    BuildButtons(outer);
}

// Frame `i` of the wizard, hidden, added to `outer`; its layout.
QVBoxLayout* frmNewJob::NewFrame(QVBoxLayout* outer, int i)
{
    WizardFrames[i] = new QGroupBox(this);
    WizardFrames[i]->setObjectName(QStringLiteral("WizardFrames%1").arg(i));
    outer->addWidget(WizardFrames[i]);
    WizardFrames[i]->hide();
    return new QVBoxLayout(WizardFrames[i]);
}

// Frame 0: centre method.
void frmNewJob::BuildCentreMethodFrame(QVBoxLayout* l)
{
    l->addWidget(new QLabel(QStringLiteral("How would you like to specify the Center of the New Job?")));
    const char* captions[3] = {"Enter latitude and longitude (NAD27)", "Enter latitude and longitude (NAD83)",
                               "Use the Basic Search Tool to find a template station."};
    for (int i = 0; i < 3; ++i) {
        optSelectionMethod[i] = new QRadioButton(QString::fromLatin1(captions[i]));
        optSelectionMethod[i]->setObjectName(QStringLiteral("optSelectionMethod%1").arg(i));
        l->addWidget(optSelectionMethod[i]);
        connect(optSelectionMethod[i], &QRadioButton::clicked, this, [this, i] { optSelectionMethod_Click(i); });
    }
}

// Frame 1: name and centre.
void frmNewJob::BuildNameAndCentreFrame(QVBoxLayout* l)
{
    l->addWidget(new QLabel(QStringLiteral("Specify the Job Center.")));
    auto* f1 = new QGroupBox(QStringLiteral("Job Name"));
    tbxJName = new QLineEdit(f1);
    tbxJName->setObjectName(QStringLiteral("tbxJName"));
    (new QVBoxLayout(f1))->addWidget(tbxJName);
    tbxJName->installEventFilter(this);
    connect(tbxJName, &QLineEdit::textChanged, this,
            [this] { btnNext->setEnabled(!tbxJName->text().trimmed().isEmpty()); });
    l->addWidget(f1);
    Frame8 = new QGroupBox(QStringLiteral("Latitude - Longitude NAD-83"));
    auto* f8 = new QVBoxLayout(Frame8);
    QVXLatLon1 = new QVXLatLon(Frame8);
    QVXLatLon1->DeclareBoxes(QStringLiteral("Job Center"));
    f8->addWidget(QVXLatLon1);
    auto* resRow = new QHBoxLayout;
    const char* rc[3] = {"Sec", "Min", "Deg"};
    for (int i = 0; i < 3; ++i) {
        res[i] = new QRadioButton(QString::fromLatin1(rc[i]));
        res[i]->setObjectName(QStringLiteral("res%1").arg(i));
        resRow->addWidget(res[i]);
        connect(res[i], &QRadioButton::clicked, this, [this, i] { res_Click(i); });
    }
    f8->addLayout(resRow);
    l->addWidget(Frame8);
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, &frmNewJob::LatLonChange);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, &frmNewJob::LatLonChange);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, &frmNewJob::QVXLatLon1_DblClick);
    auto* lab = new QLabel(QStringLiteral("Specify the Op Hours."));
    lab->setObjectName(QStringLiteral("LabelAM2"));
    l->addWidget(lab);
    ListAM = new QListWidget;
    ListAM->setObjectName(QStringLiteral("ListAM"));
    ListAM->setSelectionMode(QAbstractItemView::MultiSelection);
    l->addWidget(ListAM);
}

// Frame 2: channel and scan radius.
void frmNewJob::BuildChannelFrame(QVBoxLayout* l)
{
    frFMChan = new QGroupBox;
    frFMChan->setObjectName(QStringLiteral("frFMChan"));
    auto* fm = new QHBoxLayout(frFMChan);
    fm->addWidget(new QLabel(QStringLiteral("Specify Initial Channel of the Analysis.")));
    lblFMFreq = new QLabel;
    lblFMFreq->setObjectName(QStringLiteral("lblFMFreq"));
    fm->addWidget(lblFMFreq);
    l->addWidget(frFMChan);
    // The class the FM job is built with: the last job's or the picked
    // station's until the user picks another, so the build never refuses a
    // class the user cannot see.
    frFMClass = new QGroupBox;
    frFMClass->setObjectName(QStringLiteral("frFMClass"));
    auto* cls = new QHBoxLayout(frFMClass);
    cls->addWidget(new QLabel(QStringLiteral("Class of the Proposed Station:")));
    cboClass = new QComboBox;
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboClass->addItems(kJobFMClasses);
    cls->addWidget(cboClass);
    cls->addStretch();
    connect(cboClass, &QComboBox::activated, this, [this](int) {
        NewJobState& st = WizardState();
        st.NewClass = cboClass->currentText();
        st.NewIClass = IntlClassOfClass(st.NewClass);
    });
    frFMClass->hide();
    l->addWidget(frFMClass);
    frAMFreq = new QGroupBox;
    frAMFreq->setObjectName(QStringLiteral("frAMFreq"));
    auto* am = new QGridLayout(frAMFreq);
    am->addWidget(new QLabel(QStringLiteral("Specify Center Frequency of the Analysis.")), 0, 0, 1, 3);
    am->addWidget(new QLabel(QStringLiteral("Center Frequency:")), 1, 0);
    DispAMFreq1 = new AMFreqBox;
    DispAMFreq1->setObjectName(QStringLiteral("DispAMFreq1"));
    am->addWidget(DispAMFreq1, 1, 1);
    am->addWidget(new QLabel(QStringLiteral("kHz")), 1, 2);
    am->addWidget(new QLabel(QStringLiteral("Specify the Number of Channels in the Analysis.")), 2, 0, 1, 3);
    am->addWidget(new QLabel(QStringLiteral("+")), 3, 0);
    tbxUserChans = new QLineEdit(QStringLiteral("3"));
    tbxUserChans->setObjectName(QStringLiteral("tbxUserChans"));
    am->addWidget(tbxUserChans, 3, 1);
    am->addWidget(new QLabel(QStringLiteral("Channels.    (Zero for Co-channel only)")), 3, 2);
    l->addWidget(frAMFreq);
    connect(DispAMFreq1, &AMFreqBox::FreqChange, this, &frmNewJob::DispAMFreq1_FreqChange);
    l->addWidget(new QLabel(QStringLiteral("Specify how far to look from the Job Center for Station Data.")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Station Scan Radius:")));
    tbxScanRange = new QLineEdit;
    tbxScanRange->setObjectName(QStringLiteral("tbxScanRange"));
    tbxScanRange->installEventFilter(this);
    row->addWidget(tbxScanRange);
    row->addWidget(new QLabel(QStringLiteral("km")));
    cbxScanRange = new QCheckBox(QStringLiteral("Unlimited"));
    cbxScanRange->setObjectName(QStringLiteral("cbxScanRange"));
    row->addWidget(cbxScanRange);
    connect(cbxScanRange, &QCheckBox::clicked, this, &frmNewJob::cbxScanRange_Click);
    l->addLayout(row);
}

// Frame 3: vectors.
void frmNewJob::BuildVectorsFrame(QVBoxLayout* l)
{
    l->addWidget(new QLabel(QStringLiteral("Select Reference Vectors to include in the Job.")));
    l->addWidget(new QLabel(QStringLiteral("Include Vectors:")));
    auto* grid = new QGridLayout;
    auto box = [grid](QCheckBox*& b, const char* name, const char* caption, int r, int c) {
        b = new QCheckBox(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        grid->addWidget(b, r, c);
    };
    box(cbxST, "cbxST", "State Borders", 0, 0);
    box(cbxCO, "cbxCO", "County Borders", 0, 1);
    box(cbxR1, "cbxR1", "Primary Roads", 1, 0);
    box(cbxR2, "cbxR2", "Secondary Roads", 1, 1);
    box(cbxHY, "cbxHY", "Hydrology", 2, 0);
    box(cbxRR, "cbxRR", "Railroads", 2, 1);
    box(cbxPL, "cbxPL", "City Borders", 3, 0);
    l->addLayout(grid);
    l->addWidget(new QLabel(QStringLiteral("Specify how far to look from the Job Center for Vector Data.")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Vector Scan Radius:")));
    tbxVectors = new QLineEdit;
    tbxVectors->setObjectName(QStringLiteral("tbxVectors"));
    row->addWidget(tbxVectors);
    row->addWidget(new QLabel(QStringLiteral("km")));
    l->addLayout(row);
    GuardDecimalComma(tbxVectors, windowTitle());
    connect(tbxVectors, &QLineEdit::textChanged, this, &frmNewJob::tbxVectors_Change);
}

// Frame 4: files and comments.
void frmNewJob::BuildFilesFrame(QVBoxLayout* l)
{
    auto fileRow = [this, l](const char* caption, QLineEdit*& edit, const char* name, const char* button,
                             void (frmNewJob::*handler)()) {
        auto* g = new QGroupBox(QString::fromLatin1(caption));
        auto* h = new QHBoxLayout(g);
        edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        h->addWidget(edit);
        auto* b = new QPushButton(QStringLiteral("..."));
        b->setObjectName(QString::fromLatin1(button));
        h->addWidget(b);
        connect(b, &QPushButton::clicked, this, handler);
        l->addWidget(g);
    };
    fileRow("Exclude File:", tbxExclude, "tbxExclude", "cmdExclude", &frmNewJob::cmdExclude_Click);
    fileRow("FID Flag File:", tbxFIDFlag, "tbxFIDFlag", "cmdFIDFlag", &frmNewJob::cmdFIDFlag_Click);
    auto* g = new QGroupBox(QStringLiteral("Comments"));
    JobComments = new QPlainTextEdit;
    JobComments->setObjectName(QStringLiteral("JobComments"));
    (new QVBoxLayout(g))->addWidget(JobComments);
    l->addWidget(g);
}

// Frame 5: progress.
void frmNewJob::BuildProgressFrame(QVBoxLayout* l)
{
    for (int i = 0; i < 8; ++i) {
        lblProgress[i] = new QLabel;
        lblProgress[i]->setObjectName(QStringLiteral("lblProgress%1").arg(i));
        l->addWidget(lblProgress[i]);
    }
    auto* g = new QGroupBox(QStringLiteral("Stations found"));
    Label10 = new QLabel;
    Label10->setObjectName(QStringLiteral("Label10"));
    (new QVBoxLayout(g))->addWidget(Label10);
    l->addWidget(g);
}

void frmNewJob::BuildButtons(QVBoxLayout* outer)
{
    auto* buttons = new QHBoxLayout;
    auto button = [this, buttons](QPushButton*& b, const char* name, const char* caption, void (frmNewJob::*h)()) {
        b = new QPushButton(QString::fromLatin1(caption));
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, h);
    };
    // Each with an access key: a keyboard user goes on and back from any box.
    button(btnBack, "btnBack", "< &Back", &frmNewJob::btnBack_Click);
    button(btnNext, "btnNext", "&Next >", &frmNewJob::btnNext_Click);
    button(btnBuildJob, "btnBuildJob", "B&uild Job", &frmNewJob::btnBuildJob_Click);
    button(btnCancel, "btnCancel", "Cancel", &frmNewJob::btnCancel_Click);
    lblAMNotice = new QLabel(QStringLiteral("Building AM jobs is not part of this program."));
    lblAMNotice->setObjectName(QStringLiteral("lblAMNotice"));
    lblAMNotice->setWordWrap(true);
    lblAMNotice->hide();
    outer->addWidget(lblAMNotice);
    outer->addLayout(buttons);
    // Next or Build Job greyed as the page's main button says what it waits for.
    auto* waits = new QLabel;
    waits->setObjectName(QStringLiteral("lblWaits"));
    outer->addWidget(waits);
    waitsfor::Say(btnNext, waits, [this] {
        if (tbxJName->isVisible() && tbxJName->text().trimmed().isEmpty())
            return QStringLiteral("Type the job's name to go on.");
        if (DispAMFreq1->isVisible())
            return QStringLiteral("Type a frequency above 500 and below 2000 kHz to go on.");
        return QStringLiteral("Finish this page to go on.");
    });
    auto* buildWaits = new QLabel;
    buildWaits->setObjectName(QStringLiteral("lblBuildWaits"));
    outer->addWidget(buildWaits);
    waitsfor::Say(btnBuildJob, buildWaits, [] { return QStringLiteral("The job is being built."); });
}

// --- Set-up -------------------------------------------------------------------------------

void frmNewJob::initCommon()
{
    NewJobState& s = WizardState();
    s.Entry = s.Centre.InOrAsIs(newjob::MapDatum());
    for (QGroupBox* f : WizardFrames)
        f->hide();
    s.ResDeg = 2;
    s.ResMin = 1;
    s.ResSec = 0;
    res[s.ResSec]->setChecked(true);
    res_Click(s.ResSec);
    tbxJName->setEnabled(true);
    JobComments->setEnabled(true);
    tbxExclude->setText(Get("ExcludeList"));
    tbxFIDFlag->setText(Get("FIDFlagList"));
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {cbxST, "IncludeSTinJob"}, {cbxCO, "IncludeCOinJob"}, {cbxR1, "IncludeR1inJob"}, {cbxR2, "IncludeR2inJob"},
        {cbxRR, "IncludeRRinJob"}, {cbxHY, "IncludeHYinJob"}, {cbxPL, "IncludePLinJob"}};
    for (const auto& [box, key] : boxes)
        box->setChecked(Get(key, QStringLiteral("1")).trimmed().toInt() != 0);
    // A layer whose national source holds no data would only give the job an
    // empty file: it is offered unticked and disabled, and says why.
    const QString national = JobMapFiles::NationalMapFolder();
    for (int i = 0; i < JobMapFiles::kJobLayerCount; ++i) {
        QCheckBox* box = boxes[i].first;
        const bool has = JobMapFiles::LayerSourceHasData(national, static_cast<JobMapFiles::JobLayer>(i));
        box->setEnabled(has);
        if (!has) {
            box->setChecked(false);
            box->setToolTip(QStringLiteral("No data for this layer is installed (%1).")
                                .arg(QString::fromLatin1(JobMapFiles::LayerInfo(static_cast<JobMapFiles::JobLayer>(i)).source)));
        } else {
            box->setToolTip(QString());
        }
    }
    QString v = Get("VRange1");
    tbxVectors->setText(v.isEmpty() ? QStringLiteral("125") : v);
}

void frmNewJob::initChannelMode(bool tv)
{
    NewJobState& s = WizardState();
    setWindowTitle(tv ? QStringLiteral("Build New TV Job") : QStringLiteral("Build New FM Job"));
    DispChan = new ChannelBox(tv ? ChannelBox::Service::TV : ChannelBox::Service::FM, frFMChan);
    DispChan->setObjectName(QStringLiteral("DispChan"));
    static_cast<QHBoxLayout*>(frFMChan->layout())->insertWidget(1, DispChan);
    connect(DispChan, &ChannelBox::chanChange, this, &frmNewJob::DispChan_chanChange);
    frFMChan->show();
    frFMClass->setVisible(!tv);
    frAMFreq->hide();
    cbxScanRange->hide();
    ListAM->hide();
    if (QWidget* l = findChild<QLabel*>(QStringLiteral("LabelAM2")))
        l->hide();
    const QString r = Get("ScanRange");
    tbxScanRange->setText(r.isEmpty() ? QString::number(DefaultScanRange_km(tv ? ModeTV : ModeFM)) : r);
    s.MaxScanRange = tv ? 1500 : 2000;
    s.MinScanRange = 150;

    const QString key = newjob::CallerKey();
    const auto& m = MapState();
    if (key.contains(tv ? QLatin1String("frmTVDispData") : QLatin1String("frmDispData"))) {
        PopulateFromSearchData();
        return;
    }
    if (!key.contains(QLatin1String("frmDispJob"))) {
        s.SelMethod = 0;
        RuleD();
        ShowFrame(0);
        ShowCentre();
        s.NewChan = QString::number(JobChan());
        SetChannel(JobChan());
        if (!tv)
            s.NewClass = m.JobClass;
        return;
    }
    if (key.contains(QLatin1String("|Map"))) {
        res[s.ResSec]->setChecked(true);
        res_Click(s.ResSec);
        bool hundred = false;
        const QString name = newjob::RecenterName(Globals().gJobFilePath, &hundred);
        if (hundred)
            MsgBox(QStringLiteral("You really need to become more\r\ncreative with your file names!"), vbInformation);
        tbxJName->setText(name);
        s.Centre = m.Centre();
        s.NewChan = QString::number(JobChan());
        if (!tv)
            s.NewClass = m.JobClass;
        RuleD();
        StepF();
        return;
    }
    if (key.contains(QLatin1String("|Grid"))) {
        const qint64 id = modPanelState::Panel().gSelAppID;
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        bool found = false;
        auto take = [&](const QString& sql, bool biased, bool withChannel, bool withClass) {
            db::Statement st = d.Prepare(sql);
            st.Bind(1, id);
            if (!st.Step())
                return;
            found = true;
            tbxJName->setText(st.GetText(0).trimmed());
            // The job's own station tables hold NAD 83: each row's site was moved from the FCC's
            // NAD 27 as the job was built, so the row's figures are the centre as they stand. (The
            // master tables the other roads read hold NAD 27 and are moved here.)
            const GeoPlace centre = biased ? biasedsite::OfTVJob(st.GetDouble(1), st.GetDouble(2))
                                           : GeoPlace::Nad83(st.GetDouble(1) / kUnitsPerDegree,
                                                             -st.GetDouble(2) / kUnitsPerDegree);
            s.Centre = centre;
            s.NewChan = withChannel ? QString::number(st.GetInt(3)) : QString::number(JobChan());
            if (!tv)
                s.NewClass = withClass ? st.GetText(4).trimmed() : m.JobClass;
        };
        if (!tv && key.contains(QLatin1String("FM|")))
            take(QStringLiteral("SELECT fac_callsign, lat, lon, station_channel, ") + fmrow::ClassSql() +
                     QStringLiteral(", intl_class FROM fm_data WHERE application_id = ?1"),
                 false, true, true);
        else if (!tv && key.contains(QLatin1String("TV|")))
            take(QStringLiteral("SELECT fac_callsign, lat, lon FROM tv6_data WHERE application_id = ?1"), false, false,
                 false);
        else if (!tv && key.contains(QLatin1String("AM|")))
            take(QStringLiteral("SELECT fac_callsign, lat, lon FROM am_data WHERE application_id = ?1"), false, false,
                 false);
        else if (tv && key.contains(QLatin1String("TV|")))
            take(QStringLiteral("SELECT f.fac_callsign, tv.biased_lat, tv.biased_long, tv.station_channel, tv.vsd_service "
                                "FROM tv_eng_data tv, facility f WHERE tv.application_id = ?1 AND tv.facility_id = "
                                "f.facility_id"),
                 true, true, false);
        else if (tv && key.contains(QLatin1String("AM|")))
            take(QStringLiteral("SELECT fac_callsign, biased_lat, biased_long FROM am_data WHERE application_id = ?1"),
                 true, false, false);
        if (found)
            RuleD();
    }
    StepF();
}

void frmNewJob::initFM() { initChannelMode(false); }
void frmNewJob::initTV() { initChannelMode(true); }

void frmNewJob::initAM()
{
    NewJobState& s = WizardState();
    setWindowTitle(QStringLiteral("Build New AM Job"));
    frFMChan->hide();
    frAMFreq->show();
    ListAM->clear();
    ListAM->addItems(newjob::OpHoursEntries());
    for (int i : {1, 3, 5})
        ListAM->item(i)->setSelected(true);
    const QString r = Get("AMRange");
    tbxScanRange->setText(r.isEmpty() ? QString::number(DefaultScanRange_km(ModeAM)) : r);
    s.MaxScanRange = 20000;
    s.MinScanRange = 150;
    const QString key = newjob::CallerKey();
    if (key.contains(QLatin1String("frmDispData"))) {
        s.CurFrame = 0;
        const qint64 id = modPanelState::Panel().gSelAppID;
        db::Database d(DbState().gAMWorkDBPath, db::OpenMode::ReadOnly);
        // Without a site there is no job to build, as in FM and TV.
        const auto noData = [&] {
            const auto call =
                d.QueryValue(QStringLiteral("SELECT fac_callsign FROM application WHERE application_id = ?1"), id);
            SayNoEngineeringData(call ? call->toString().trimmed() : QString(), "site", "AM");
            s.NoStationData = s.CloseRequested = !isVisible();
        };
        if (!d.QueryValue(QStringLiteral("SELECT facility_id FROM am_eng_data WHERE application_id = ?1"), id)) {
            noData();
            return;
        }
        // The site in either layout of the station tables, east positive.
        const auto sys = d.QueryValue(QStringLiteral("SELECT ant_sys_id FROM am_ant_sys WHERE application_id = ?1"), id);
        const auto site = sys ? modAMSite::AntSysSite(d, sys->toLongLong()) : std::nullopt;
        if (!site) {
            noData();
            return;
        }
        s.Centre = GeoPlace::Nad27(site->first, site->second).ToNad83();
        db::Statement f = d.Prepare(QStringLiteral("SELECT fac_callsign, fac_frequency FROM application WHERE application_id = ?1"));
        f.Bind(1, id);
        if (!f.Step())
            return;
        tbxJName->setText(f.GetText(0).trimmed());
        DispAMFreq1->setFrequency(f.GetInt(1));
        s.CurFrame = 1;
        ShowFrame(1);
        RuleD();
        ShowCentre();
        return;
    }
    if (key.contains(QLatin1String("frmDispJobMap|Map"))) {
        bool hundred = false;
        const QString name = newjob::RecenterName(Globals().gJobFilePath, &hundred);
        if (hundred)
            MsgBox(QStringLiteral("You really need to become more\r\ncreative with your file names!"), vbInformation);
        tbxJName->setText(name);
        s.Centre = MapState().Centre();
        DispAMFreq1->setFrequency(JobChan());
        s.CurFrame = 1;
        ShowFrame(1);
        RuleD();
        ShowCentre();
        return;
    }
    s.CurFrame = 0;
    ShowFrame(0);
    DispAMFreq1->setFrequency(1000);
    s.SelMethod = 0;
    RuleD();
    ShowCentre();
}

void frmNewJob::RuleD()
{
    NewJobState& s = WizardState();
    s.Entry = s.Centre.InOrAsIs(s.Entry.GetDatum());
}

void frmNewJob::ShowCentre()
{
    const NewJobState& s = WizardState();
    settingCentre_ = true;
    QVXLatLon1->setDatum(s.Entry.GetDatum());
    QVXLatLon1->setPlace(s.Entry);
    settingCentre_ = false;
}

void frmNewJob::SetChannel(int channel)
{
    if (!DispChan)
        return;
    DispChan->setChannel(channel);
    // A channel set for the user (a picked station, the open job's) shows its
    // frequency as a typed one does.
    ShowChannelFrequency();
}

void frmNewJob::ShowChannelFrequency()
{
    if (!DispChan || mode_ == ModeAM)
        return;
    lblFMFreq->setText(mode_ == ModeTV ? DispChan->frequencyText()
                                       : mapscale::FormatNumber((DispChan->channel() - 200) * 0.2 + 87.9,
                                                                QStringLiteral("#00.0")));
}

void frmNewJob::ShowJobClass()
{
    if (mode_ != ModeFM || !cboClass)
        return;
    NewJobState& s = WizardState();
    // The job is built with "A" when its class is none the program knows, so
    // the box shows that; a known class the box does not list (a picked
    // station's "D", "DB", "C*") is shown as it is.
    const QString cls = s.NewClass.trimmed().toUpper();
    if (ClassStrToNum(cls) < 0)
        s.NewClass = QStringLiteral("A");
    else
        s.NewClass = cls;
    int at = cboClass->findText(s.NewClass);
    if (at < 0) {
        cboClass->insertItem(0, s.NewClass);
        at = 0;
    }
    cboClass->setCurrentIndex(at);
}

void frmNewJob::StepF()
{
    NewJobState& s = WizardState();
    s.CurFrame = 0;
    ShowFrame(0);
    ShowCentre();
    SetChannel(s.NewChan.toInt());
}

bool frmNewJob::Start()
{
    const auto& d = DbState();
    const QString& path = mode_ == ModeAM ? d.gAMWorkDBPath : mode_ == ModeTV ? d.gTVWorkDBPath : d.gFMWorkDBPath;
    if (!path.isEmpty() && QFileInfo::exists(path))
        return true;
    if (NewJobHosts().runItem)
        NewJobHosts().runItem(QStringLiteral("SearchDB"), QString());
    if (!path.isEmpty())
        return true;
    close();
    return false;
}

void frmNewJob::PopulateFromSearchData()
{
    NewJobState& s = WizardState();
    int line = 1;
    try {
        s.CurFrame = 1;
        res[s.ResSec]->setChecked(true);
        res_Click(s.ResSec);
        if (mode_ == ModeTV) {
            line = 2;
            db::Database d(DbState().gTVWorkDBPath, db::OpenMode::ReadOnly);
            QString call;
            {
                db::Statement st = d.Prepare(QStringLiteral("SELECT fac_callsign FROM application WHERE application_id = ?1"));
                st.Bind(1, static_cast<qint64>(modPanelState::Panel().gSelAppID));
                if (st.Step())
                    call = st.GetText(0).trimmed();
            }
            {
                db::Statement st = d.Prepare(QStringLiteral(
                    "SELECT biased_lat, biased_long, station_channel FROM tv_eng_data WHERE application_id = ?1 "
                    "AND biased_lat IS NOT NULL AND biased_long IS NOT NULL AND station_channel IS NOT NULL"));
                st.Bind(1, static_cast<qint64>(modPanelState::Panel().gSelAppID));
                if (!st.Step()) {
                    // Without a site and a channel there is no job to build;
                    // a job at 0 N 0 W is none.
                    SayNoEngineeringData(call, "site and channel", "TV");
                    s.NoStationData = s.CloseRequested = !isVisible();
                    return;
                }
                TakeStationSite(biasedsite::OfTVDatabase(st.GetDouble(0), st.GetDouble(1)));
                s.NewChan = QString::number(st.GetInt(2));
                SetChannel(s.NewChan.toInt());
            }
            tbxJName->setText(call);
            ShowFrame(1);
            return;
        }
        if (mode_ == ModeAM)
            return;
        line = 3;
        db::Database d(DbState().gFMWorkDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT fac_callsign, lat, lon, station_channel, ") +
                                     fmrow::ClassSql() +
                                     QStringLiteral(", intl_class FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, static_cast<qint64>(modPanelState::Panel().gSelAppID));
        const bool found = st.Step();
        if (!found || st.IsNull(1) || st.IsNull(2) || st.IsNull(3)) {
            const QString call = found && !st.IsNull(0) ? st.GetText(0).trimmed() : QString();
            SayNoEngineeringData(call, "site and channel", "FM");
            // Opened for this station, the wizard closes; already open, it
            // stays where the user is.
            s.NoStationData = s.CloseRequested = !isVisible();
            return;
        }
        {
            for (int c = 0; c < 5; ++c)
                if (st.IsNull(c))
                    throw std::runtime_error("Invalid use of Null");
            tbxJName->setText(st.GetText(0).trimmed());
            // The master database holds NAD 27; the job centre is NAD 83.
            const double lat27 = st.GetDouble(1) / kUnitsPerDegree;
            const double lon27 = -st.GetDouble(2) / kUnitsPerDegree;
            s.Centre = GeoPlace::Nad27(lat27, lon27).ToNad83();
            RuleD();
            ShowCentre();
            s.NewChan = QString::number(st.GetInt(3));
            SetChannel(s.NewChan.toInt());
            s.NewClass = st.GetText(4).trimmed();
            s.NewIClass = st.IsNull(5) ? QString() : st.GetText(5).trimmed();
            if (s.NewIClass.isEmpty())
                s.NewIClass = s.NewClass;
        }
        ShowFrame(1);
    } catch (...) {
        Trap("PopulateFromSearchData", line);
    }
}

// --- Frames and controls --------------------------------------------------------------------

void frmNewJob::ShowFrame(int frame)
{
    NewJobState& s = WizardState();
    for (QGroupBox* f : WizardFrames)
        f->hide();
    WizardFrames[frame]->show();
    btnCancel->setEnabled(frame <= 4);
    btnBack->setEnabled(frame >= 1 && frame <= 4);
    btnBuildJob->setEnabled(frame == 4);
    // Each page has its default button, pressed by Return: Next, and Build
    // Job on the last page. Next stays the default while a name is missing
    // (Return then does nothing, as Next is disabled).
    btnNext->setDefault(false);
    btnBuildJob->setDefault(false);
    switch (frame) {
    case 0: {
        btnNext->setEnabled(true);
        btnNext->setDefault(true);
        // A method is always shown chosen and holds the focus: Next goes on
        // with the method the page shows, the arrows move the choice (they
        // move only the focus while none is chosen), and a Return after Back
        // is not taken by the button the focus fell to.
        int chosen = -1;
        for (int i = 0; i < 3; ++i)
            if (optSelectionMethod[i]->isChecked())
                chosen = i;
        if (chosen < 0) {
            chosen = s.SelMethod == 2 ? 2 : s.Entry.GetDatum() == Datum::NAD27 ? 0 : 1;
            optSelectionMethod_Click(chosen);
        }
        optSelectionMethod[chosen]->setFocus();
        break;
    }
    case 1:
        btnNext->setEnabled(!tbxJName->text().trimmed().isEmpty());
        btnNext->setDefault(true);
        // The name is typed first; Next disabled, the focus would else be
        // moved on to Cancel, which the next Return presses.
        tbxJName->setFocus();
        Frame8->setTitle(QStringLiteral("Latitude - Longitude ") + DatumText(s.Entry.GetDatum()));
        QVXLatLon1->setDatum(s.Entry.GetDatum());
        break;
    case 2:
        ShowJobClass();
        [[fallthrough]];
    case 3:
        btnNext->setEnabled(true);
        btnNext->setDefault(true);
        btnNext->setFocus();
        break;
    case 4:
        btnNext->setEnabled(false);
        btnBuildJob->setDefault(true);
        JobComments->setFocus();
        break;
    default:
        btnNext->setEnabled(false);
        for (QLabel* l : lblProgress)
            l->clear();
        break;
    }
    s.CurFrame = frame;
    // The page's main button is chosen after it is greyed or put on.
    waitsfor::Update(btnNext);
    waitsfor::Update(btnBuildJob);
}

void frmNewJob::btnNext_Click()
{
    NewJobState& s = WizardState();
    try {
        // The channel or frequency typed is entered before the page is left: one the box does not
        // take is refused in sight and the wizard stays, never going on with the value kept.
        for (WholeEntryBox* box : {static_cast<WholeEntryBox*>(DispAMFreq1), static_cast<WholeEntryBox*>(DispChan)})
            if (box && box->isVisible() && !box->Commit())
                return;
        // Leaving frame 2 validates the radius box, as its focus moving would.
        if (s.CurFrame == 2 && !tbxScanRange_Validate())
            return;
        // The centre as shown, each box read through the one refusal (a
        // centre of no box at all is refused at its first box): a box
        // emptied or holding letters is not left to keep its last value.
        if (s.CurFrame == 1 && !JobNameFits(tbxJName->text())) {
            tbxJName->setFocus();
            tbxJName->selectAll();
            return;
        }
        if (s.CurFrame == 1) {
            const std::optional<bool> typed = QVXLatLon1->ReadBoxes();
            if (!typed || (!*typed && !numberbox::Read(QVXLatLon1->txtLatD)))
                return;
        }
        // The AM channel count (0: co-channel only) and the radius the
        // base-map layers are cut to: refused as they are left, not read as
        // some other number when the job is built. The AM band holds 117
        // channels; 1000 km lies past any job's map.
        if (s.CurFrame == 2 && mode_ == ModeAM && tbxUserChans->isVisible() &&
            !numberbox::Read(tbxUserChans, QStringLiteral("Channels"), {0, 117, false, true}))
            return;
        if (s.CurFrame == 3 && !numberbox::Read(tbxVectors, QStringLiteral("Vector Scan Radius (km)"), {0, 1000, true}))
            return;
        if (s.CurFrame == 0 && s.SelMethod == 2) {
            Globals().gCallingForm = QStringLiteral("frmNewJob");
            s.CurFrame = 1;
            ShowFrame(1);
            if (NewJobHosts().runItem)
                NewJobHosts().runItem(QStringLiteral("SrchBasic"), QString());
            return;
        }
        if (s.CurFrame == 0) {
            if (mode_ == ModeAM) {
                DispAMFreq1->setFrequency(1000);
            } else {
                SetChannel(mode_ == ModeTV ? 13 : 250);
                s.NewChan = QString::number(DispChan->channel());
            }
        }
        ShowFrame(s.CurFrame + 1);
    } catch (...) {
        Trap("btnNext_Click", 1);
    }
}

void frmNewJob::btnBack_Click()
{
    NewJobState& s = WizardState();
    ShowFrame(std::max(0, s.CurFrame - 1));
}

void frmNewJob::btnCancel_Click() { WizardState().CloseRequested = true; }

void frmNewJob::CancelTimer_Timer()
{
    // Not while a question is up (the build's "Save changes?" among them):
    // the wizard goes once it is answered.
    if (WizardState().CloseRequested && !QApplication::activeModalWidget())
        close();
}

void frmNewJob::optSelectionMethod_Click(int index)
{
    NewJobState& s = WizardState();
    s.SelMethod = index;
    s.Entry = s.Centre.InOrAsIs(index == 0 ? Datum::NAD27 : index == 1 ? Datum::NAD83 : newjob::MapDatum());
    btnNext->setEnabled(true);
    optSelectionMethod[index]->setChecked(true);
}

void frmNewJob::res_Click(int index)
{
    const NewJobState& s = WizardState();
    QVXLatLon1->setResolution(index == s.ResDeg ? 2 : index == s.ResMin ? 1 : 0);
}

void frmNewJob::QVXLatLon1_DblClick() { QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution())); }

void frmNewJob::LatLonChange()
{
    if (settingCentre_)
        return;
    NewJobState& s = WizardState();
    // A half emptied holds no place: Next refuses its box by name.
    if (const std::optional<GeoPlace> entry = QVXLatLon1->Place()) {
        s.Entry = *entry;
        // The job's centre is NAD 83, whichever datum the entry holds.
        s.Centre = entry->ToNad83();
    }
    btnNext->setEnabled(!tbxJName->text().trimmed().isEmpty());
}

void frmNewJob::EnterCentre(double lat, double lon)
{
    QVXLatLon1->UserSetPosition(lat, lon);
}

void frmNewJob::TakeStationSite(const GeoPlace& site)
{
    WizardState().Centre = site.ToNad83();
    RuleD();
    ShowCentre();
}

void frmNewJob::DispChan_chanChange()
{
    NewJobState& s = WizardState();
    if (s.InChanChange || !DispChan)
        return;
    s.InChanChange = true;
    const int previous = s.NewChan.toInt();
    if (mode_ == ModeFM) {
        if (previous < 200) {
            s.NewChan = QStringLiteral("220");
            SetChannel(220);
        }
    } else if (mode_ == ModeTV) {
        if (previous >= 70) {
            s.NewChan = QStringLiteral("14");
            SetChannel(14);
        }
    }
    ShowChannelFrequency();
    s.NewChan = QString::number(DispChan->channel());
    s.InChanChange = false;
}

void frmNewJob::DispAMFreq1_FreqChange()
{
    const double v = DispAMFreq1->frequencyText().toDouble();
    btnNext->setEnabled(v > 500 && v < 2000);
}

bool frmNewJob::tbxScanRange_Validate()
{
    const NewJobState& s = WizardState();
    if (!tbxScanRange->isEnabled())
        return true;   // AM "Unlimited": no radius is read
    // A radius outside the service's limits is refused, not held to them: a
    // "-5" that became 150 km would build a job the user never asked for.
    // The radius is a whole number of km (it is stored as one).
    const numberbox::Range limits{s.MinScanRange, s.MaxScanRange, false, true};
    const QString caption = QStringLiteral("Station Scan Radius (km)");
    const QString text = tbxScanRange->text();
    if (!numberbox::Read(tbxScanRange, caption, limits))
        return false;
    const int v = static_cast<int>(text.trimmed().toDouble());
    tbxScanRange->setText(QString::number(v));
    Put(mode_ == ModeAM ? "AMRange" : "ScanRange", QString::number(v));
    return true;
}

void frmNewJob::cbxScanRange_Click() { tbxScanRange->setEnabled(!cbxScanRange->isChecked()); }

void frmNewJob::cmdExclude_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Read Text From File:");
    o.filter = QStringLiteral("Text File (*.txt)|*.txt");
    tbxExclude->setText(CurrentDialogService().GetOpenFileName(o).value_or(QString()));
}

void frmNewJob::cmdFIDFlag_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Read Text From File:");
    o.filter = QStringLiteral("Text File (*.txt)|*.txt");
    tbxFIDFlag->setText(CurrentDialogService().GetOpenFileName(o).value_or(QString()));
}

void frmNewJob::tbxVectors_Change()
{
    try {
        // Only a text that is one number is remembered: "120abc" is no radius of 120 km.
        const textnumber::Reading typed = textnumber::Read(tbxVectors->text().toStdString());
        const float v = static_cast<float>(typed.value);
        if (typed.ok() && newjob::RememberVectorRadius(v))
            Put("VRange1", ShortestText(v));
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("Form; frmNewJob: tbxVectors_Change Line:1", show, std::current_exception());
    }
}

bool frmNewJob::RefusedNameChar(QChar c, bool* beep)
{
    if (beep)
        *beep = c == QLatin1Char('|') || c == QLatin1Char('[');
    static const QString refused = QStringLiteral("<>:\"/\\|?*[");
    return refused.contains(c);
}

bool frmNewJob::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tbxJName && event->type() == QEvent::KeyPress) {
        const QString t = static_cast<QKeyEvent*>(event)->text();
        bool beep = false;
        if (!t.isEmpty() && RefusedNameChar(t.at(0), &beep)) {
            if (beep)
                QApplication::beep();
            return true;
        }
    }
    // Judged as the user leaves the box for another of the wizard's boxes,
    // not as the wizard itself loses the focus (another window, a message),
    // nor as the focus goes to the wizard's buttons: Next judges the box
    // itself, once for each press, and Back and Cancel read nothing.
    const QWidget* to = QApplication::focusWidget();
    if (watched == tbxScanRange && event->type() == QEvent::FocusOut && isVisible() &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && to != btnNext && to != btnBack &&
        to != btnCancel)
        tbxScanRange_Validate();
    return QDialog::eventFilter(watched, event);
}

// --- Building -----------------------------------------------------------------------------

void frmNewJob::btnBuildJob_Click()
{
    try {
        if (mode_ == ModeFM)
            BuildFMJob();
        else if (mode_ == ModeAM)
            BuildAMJob();
        else if (mode_ == ModeTV)
            BuildTVJob();
    } catch (...) {
        Trap("btnBuildJob_Click", 1);
    }
}

void frmNewJob::BuildFMJob() { BuildJobOfService(ModeFM); }
void frmNewJob::BuildTVJob() { BuildJobOfService(ModeTV); }
void frmNewJob::BuildAMJobWith(const AMJobDbMaker& makeAM) { BuildJobOfService(ModeAM, makeAM); }

void frmNewJob::BuildJobOfService(int mode, const AMJobDbMaker& makeAM)
{
    const bool tv = mode == ModeTV;
    const bool am = mode == ModeAM;
    const char* proc = am ? "BuildAMJob" : tv ? "BuildTVJob" : "BuildFMJob";
    // The steps count on through the pieces so a fault names where it fell.
    int step = 1;
    QPointer<frmNewJob> self(this);
    try {
        int scan = 0;
        if (!CheckJobRequest(mode, scan, step))
            return;
        QString chosen;
        bool oldJobClosed = false;
        // Each piece past here may show a dialog that closes this window;
        // once it has gone, nothing of it is touched.
        if (!ChooseJobFile(self, chosen, oldJobClosed, step))
            return;
        const JobFileNames n = PrepareJobFiles(chosen, mode, step);
        if (!BuildJobData(mode, makeAM, n, scan, self, step))
            return;
        if (!PackBuiltJob(n, step))
            return;
        OpenBuiltJob(n, tv, oldJobClosed, step);
    } catch (...) {
        Trap(proc, step);
        if (self)
            ShowFrame(1);
    }
}

// The wizard's entries, checked before anything is asked or written; false
// when one is refused (the user has been told).
bool frmNewJob::CheckJobRequest(int mode, int& scan, int& step)
{
    NewJobState& s = WizardState();
    const bool tv = mode == ModeTV;
    const bool am = mode == ModeAM;
    if (am) {
        // The AM centre is the entry's place, read whole; the job's centre is NAD 83 whichever
        // datum the entry holds. An entry with no place typed is refused below as out of range.
        const QVXLatLon::PlaceReading entry = QVXLatLon1->ReadPlace();
        if (entry.kind == QVXLatLon::PlaceReading::Kind::Refused)
            return false;
        if (entry.kind == QVXLatLon::PlaceReading::Kind::Place) {
            s.Centre = entry.place.ToNad83();
        } else {
            s.Centre = GeoPlace::Nad83(QVXLatLon::NoPosition, QVXLatLon::NoPosition);
        }
    } else {
        Put("ExcludeList", tbxExclude->text().trimmed());
        Put("FIDFlagList", tbxFIDFlag->text().trimmed());
    }
    step = 2;
    // The radius the wizard shows is the one scanned.
    scan = newjob::BuildScanRange(tbxScanRange->text(), s.MinScanRange, s.MaxScanRange);
    if (scan > 32767 || scan < -32768)
        throw std::runtime_error("Overflow");
    btnBuildJob->setFocus();
    step = 4;
    if (tbxJName->text().isEmpty()) {
        MsgBox(QStringLiteral("Job Name missing!"), vbInformation);
        return false;
    }
    if (!JobNameFits(tbxJName->text()))
        return false;
    if (s.Centre.Lat() > 76.0 || s.Centre.Lat() < -76.0) {
        MsgBox(QStringLiteral("Latitude out of Range!"), vbInformation);
        return false;
    }
    if (s.Centre.Lat() == 0.0 && s.Centre.Lon() == 0.0) {
        MsgBox(QStringLiteral("Location Error! Check lat/lon."), vbInformation);
        return false;
    }
    // The job's class must be one its site's zone allows; the channel
    // page shows it and takes another.
    if (!tv && !am) {
        const QString refusal = FmZones::ClassRefusal(s.NewClass, s.Centre.Lat(), s.Centre.Lon());
        if (!refusal.isEmpty()) {
            MsgBox(refusal, vbInformation);
            return false;
        }
    }
    return true;
}

// The new job's file, asked of the user; false when the user stops or the
// window has gone.
bool frmNewJob::ChooseJobFile(const QPointer<frmNewJob>& self, QString& chosen, bool& oldJobClosed, int& step)
{
    step = 5;
    ShowFrame(5);
    step = 6;
    // The open job stays open until the new one is built: a cancelled
    // file dialog or a failed build leaves it as it was.
    chosen = modJobFile::SaveJobDialog(tbxJName->text());
    if (!self)
        return false;
    if (chosen.isEmpty()) {
        ShowFrame(1);
        return false;
    }
    step = 7;
    // Only a new job written over the open job's own file closes that job
    // first: its save afterwards would replace the new job.
    oldJobClosed = !modJobFile::JobIsOpen();
    if (!oldJobClosed && SameFile(chosen, Globals().gJobFilePath)) {
        if (modJobFile::CloseJob(false) == 2) {
            if (self)
                ShowFrame(1);
            return false;
        }
        if (!self)
            return false;
        oldJobClosed = true;
    }
    return true;
}

// The job's file names, held in the wizard's state, and the stale files of
// those names cleared away.
JobFileNames frmNewJob::PrepareJobFiles(const QString& chosen, int mode, int& step)
{
    NewJobState& s = WizardState();
    step = 8;
    btnBuildJob->setEnabled(false);
    btnCancel->setEnabled(false);
    btnBack->setEnabled(false);
    const JobFileNames n = WorkOutFilenames(chosen, QFileInfo(chosen).fileName(), mode);
    s.StatePath = n.mst;
    s.CountyPath = n.mco;
    s.Road1Path = n.mr1;
    s.Road2Path = n.mr2;
    s.RailPath = n.mrr;
    s.HydroPath = n.mhy;
    s.CityPath = n.mpl;
    s.ContourPath = n.ctr;
    step = 10;
    // Stale component files of this name go; the job file itself stays
    // until the new one replaces it whole.
    for (const QString& p : {n.dbPath, n.mst, n.mco, n.ctr, n.mr1, n.mr2, n.mrr, n.mhy, n.mpl})
        if (QFileInfo::exists(p))
            QFile::remove(p);
    return n;
}

// The job's database, made by the service's own maker; false when it failed
// (the user has been told) or the window has gone.
bool frmNewJob::BuildJobData(int mode, const AMJobDbMaker& makeAM, const JobFileNames& n, int scan,
                             const QPointer<frmNewJob>& self, int& step)
{
    NewJobState& s = WizardState();
    const bool tv = mode == ModeTV;
    const bool am = mode == ModeAM;
    step = 11;
    lblProgress[0]->setText(QStringLiteral("Scanning for Stations..."));
    Yield();
    step = 12;
    NewJobWizardText text;
    text.JobComments = JobComments->toPlainText();
    text.tbxExclude = tbxExclude->text();
    bool built = false;
    (void)TakeBuildRefusalTold();
    const double lonW = -s.Centre.Lon();
    if (am) {
        AMJobRequest r;
        r.centre = s.Centre;
        r.freq_kHz = DispAMFreq1->value();
        r.channelSpan = tbxUserChans->text().trimmed().toInt();
        QStringList hours;
        for (const QListWidgetItem* item : ListAM->selectedItems())
            hours << item->text();
        r.opHours = newjob::OpHoursSet(hours);
        r.scanRange_km = scan;
        built = makeAM && makeAM(r, n, text.JobComments);
    } else if (tv) {
        const int chan = s.NewChan.toInt();
        if (chan < 2 || chan > 69)
            s.NewChan = QStringLiteral("13");
        built = MakeNewTVJob(static_cast<std::int16_t>(scan), s.Centre.Lat(), lonW, s.NewChan, n.folder, n.dbName, true,
                             text);
    } else {
        const QString fmWork = DbState().gFMWorkDBPath;
        built = MakeNewJob(static_cast<std::int16_t>(scan), s.Centre.Lat(), lonW, s.NewClass, s.NewIClass, s.NewChan,
                           n.folder, n.dbName, QFileInfo(fmWork).absolutePath(), QFileInfo(fmWork).fileName(), true,
                           text);
    }
    if (!self)
        return false;
    JobComments->setPlainText(text.JobComments);
    if (!am)
        Label10->setText(text.Label10);
    if (!built) {
        // A refusal that named its row is the one box the user sees.
        if (!TakeBuildRefusalTold())
            MsgBox(am ? QStringLiteral("Error building job!") : QStringLiteral("Error Building Job!"), vbCritical);
        ShowFrame(1);
        return false;
    }
    lblProgress[0]->setText(QStringLiteral("Scanning for Stations... Done!"));
    Yield();
    return true;
}

// The maps drawn and everything packed into the one job file, its loose
// parts then removed; false when the packing failed (the user has been told).
bool frmNewJob::PackBuiltJob(const JobFileNames& n, int& step)
{
    NewJobState& s = WizardState();
    step = 14;
    BuildVectorMaps(s.Centre.Lon(), s.Centre.Lat());
    step = 15;
    const QString base = QDir(n.folder).filePath(QFileInfo(n.jobPath).fileName().chopped(4));
    const std::vector<QString> list = JobArchive::BuildPackList(base, QString(), QString());
    QString why;
    if (!JobArchive::PackJobFile(n.jobPath, list, &why)) {
        MsgBox(QStringLiteral("Error Creating Job."), vbCritical);
        ShowFrame(1);
        return false;
    }
    step = 16;
    for (const QString& p : {n.dbPath, n.mco, n.mst, n.mr1, n.mr2, n.mrr, n.mhy, n.mpl})
        if (QFileInfo::exists(p))
            QFile::remove(p);
    step = 17;
    const std::pair<QCheckBox*, const char*> boxes[] = {
        {cbxST, "IncludeSTinJob"}, {cbxCO, "IncludeCOinJob"}, {cbxR1, "IncludeR1inJob"},
        {cbxR2, "IncludeR2inJob"}, {cbxRR, "IncludeRRinJob"}, {cbxHY, "IncludeHYinJob"},
        {cbxPL, "IncludePLinJob"}};
    for (const auto& [box, key] : boxes)
        Put(key, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

// The old job gives way to the new one, which opens in its place.
void frmNewJob::OpenBuiltJob(const JobFileNames& n, bool tv, bool oldJobClosed, int& step)
{
    NewJobState& s = WizardState();
    step = 18;
    // The old job closes now, asked about its changes; its windows go
    // with it, and this window may go too, so nothing of it is used after.
    const QString job = n.jobPath;
    s.CloseRequested = true;
    if (!oldJobClosed && modJobFile::CloseJob(false) == 2) {
        MsgBox(QStringLiteral("The new job was saved as") + QStringLiteral("\r\n") + job + QStringLiteral("\r\n") +
                   QStringLiteral("The open job stays open."),
               vbInformation);
        return;
    }
    modJobFile::CloseJob(true);
    if (NewJobHosts().runItem)
        NewJobHosts().runItem(QStringLiteral("OpenJob"), job);
    else if (tv)
        modJobFile::OpenTVJob(job);
    else
        modJobFile::OpenJob(job);
}

void frmNewJob::BuildAMJob()
{
    try {
        if (tbxJName->text().isEmpty()) {
            MsgBox(QStringLiteral("Job Name missing!"), vbInformation);
            ShowFrame(1);
            return;
        }
        if (ListAM->selectedItems().isEmpty()) {
            MsgBox(QStringLiteral("No Op Hour Selected"), vbOKOnly);
            ShowFrame(1);
            return;
        }
        if (NewJobHosts().buildAMJob) {
            NewJobHosts().buildAMJob(*this);
            return;
        }
        MsgBox(QStringLiteral("Building AM jobs is not part of this program."), vbInformation);
        ShowFrame(1);
    } catch (...) {
        Trap("BuildAMJob", 1);
        ShowFrame(1);
    }
}

void frmNewJob::BuildVectorMaps(double lon, double lat)
{
    const NewJobState& s = WizardState();
    int line = 0;
    try {
        // Next has read the box as one number on its page.
        const float radius = static_cast<float>(textnumber::Read(tbxVectors->text().toStdString()).value);
        const QDir national(JobMapFiles::NationalMapFolder());
        // In the order of the job layers: state, county, roads 1 and 2,
        // railroads, hydrology, city borders.
        const std::pair<QCheckBox*, const QString*> layers[JobMapFiles::kJobLayerCount] = {
            {cbxST, &s.StatePath}, {cbxCO, &s.CountyPath}, {cbxR1, &s.Road1Path}, {cbxR2, &s.Road2Path},
            {cbxRR, &s.RailPath},  {cbxHY, &s.HydroPath},  {cbxPL, &s.CityPath}};
        static const char* const kTexts[JobMapFiles::kJobLayerCount] = {
            "Building State Maps...",    "Building County Maps...",    "Building Road 1 Maps...",
            "Building Road 2 Maps...",   "Building Railroad Maps...",  "Building Hydrology Maps...",
            "Building City Maps..."};
        for (int i = 0; i < JobMapFiles::kJobLayerCount; ++i) {
            line = i + 1;
            const JobMapFiles::JobLayerInfo& info = JobMapFiles::LayerInfo(static_cast<JobMapFiles::JobLayer>(i));
            QCheckBox* box = layers[i].first;
            QLabel* label = lblProgress[line];
            const QString text = QString::fromLatin1(kTexts[i]);
            if (!box->isChecked()) {
                // An unticked layer (secondary roads too) is reported and no
                // file of it is made.
                label->setText(text + QStringLiteral(" Skipped."));
                Yield();
                continue;
            }
            label->setText(text);
            const QString source = national.filePath(QString::fromLatin1(info.source));
            const float r = i == JobMapFiles::kLayerST ? JobMapFiles::kStateRadiusKm : radius;
            Yield();
            if (info.kind == 0)
                JobMapFiles::MakeJobMap(source, *layers[i].second, lon, lat, r);
            else if (info.kind == 1)
                JobMapFiles::MakeJobMap2(source, *layers[i].second, lon, lat, r);
            else
                JobMapFiles::MakePlaceMap(source, *layers[i].second, lon, lat, r);
            label->setText(text + QStringLiteral(" Done!"));
            Yield();
        }
    } catch (...) {
        Trap("BuildVectorMaps", line);
    }
}

// --- Closing --------------------------------------------------------------------------------

void frmNewJob::reject() { btnCancel_Click(); }

void frmNewJob::closeEvent(QCloseEvent* event)
{
    if (!unloaded_)
        Form_Unload();
    // Not QDialog's: it would ask reject(), which closes again, and the close
    // would be ignored.
    QWidget::closeEvent(event);
}

void frmNewJob::Form_Unload()
{
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, "frmNewJob", false);
    } catch (...) {
    }
    modUtilForm::UpdateFormList("frmNewJob", "unload");
    modErrorTrap::ToggleActiveFlag(2);
    if (CancelTimer)
        CancelTimer->stop();
    if (NewJobSlot() == this)
        NewJobSlot() = nullptr;
}

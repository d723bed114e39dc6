/*
 * Runs the job control panel: it builds the station boxes, the lists of choices, the tower page
 * and the range slider, fills them from the settings when a job opens and passes the user's
 * changes on to the map. Load makes the single panel and runs LoadSteps; Unload saves its place
 * and deletes it. A change goes from its widget to a handler, which updates the shared Panel(),
 * MapState() or station list View(), stores the choice where it is kept, and ends in UpdateDisp,
 * where the timer gathers the redraw. Widget changes made from code are kept silent by syncing_ or
 * by signals that fire for the user alone.
 */
#include "app/jobview/windows/frmDispJobControl.h"

#include "app/allocation/modStationList.h"
#include "app/core/BasicVal.h"
#include "app/core/StoredFlags.h"
#include "app/core/FmZones.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileDialogs.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/contours/TVAffected.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobTVStation.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/windows/modJobView.h"
#include "app/jobview/modOneClick.h"
#include "app/map/modMapState.h"
#include "app/terrain/TerrainUi.h"
#include "app/underlays/CoverageUnderlay.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QCoreApplication>
#include <QGroupBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

#include <cmath>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace {

// The one panel. A QPointer turns null when the panel is deleted, also when its parent window
// deletes it, so Instance() does not hand out a dead pointer.
QPointer<frmDispJobControl> gPanel;

QString AppTitle() { return Globals().AppTitle; }
QString Get(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(AppTitle(), section, key, def);
}
void Put(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(AppTitle(), section, key, value);
}

// "Signal Contours" is kept with the job it was ticked in, so that the job
// opens again as it was left: under the job file's own key (a digest of its
// path), never as one choice for every job, so a job opened for the first
// time shows no contours until its own box is ticked.
constexpr const char* kJobMapSection = "JobMap";
// The row of LbAnalysisA that holds the contours tick: the first in an AM job, the third in FM and
// TV.
int SignalContoursRow(int mode) { return mode == ModeAM ? 0 : 2; }
QString SignalContoursKey()
{
    // Without a job file there is no key; callers test for the empty key and then neither read nor
    // store the tick.
    const QString file = Globals().gJobFilePath;
    if (file.isEmpty())
        return {};
    // The path is made absolute first, so a job opened by a relative path finds the same key. A
    // job file moved elsewhere gets a new key and starts unticked.
    const QByteArray digest =
        QCryptographicHash::hash(QFileInfo(file).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1).toHex();
    // The first 16 hex digits of the digest are enough to tell the jobs apart and keep the key at
    // 31 characters.
    return QStringLiteral("SignalContours_") + QString::fromLatin1(digest.left(16));
}

// A stored selection: "True"/"False" or a number (non-zero is True); any other
// text is a conversion error.
bool StoredBool(const QString& section, const QString& key, bool def)
{
    // The default goes in as text and through the same reading as a stored value. "true" and "-1"
    // give true, "0" and "0.0" give false, "yes" throws.
    const QString t = Get(section, key, def ? QStringLiteral("True") : QStringLiteral("False")).trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    // In LoadSteps this throw ends the loading at the step that read the key, and the error label
    // shows which step it was.
    if (!ok)
        throw ErrObject(13, "Type mismatch", "frmDispJobControl");
    return v != 0.0;
}

// Rounds to nearest with halves to the even number, in the default rounding mode: 2.5 gives 2 and
// 3.5 gives 4.
long HalfEven(double v) { return static_cast<long>(std::nearbyint(v)); }

// FM has the plain "Settings" section, which also serves for a mode that is neither AM nor TV.
QString SectionOfMode(int mode)
{
    return mode == ModeAM ? QStringLiteral("AMSettings") : mode == ModeTV ? QStringLiteral("TVSettings")
                                                                           : QStringLiteral("Settings");
}

// Ties a row of one of the Affected lists to the key that stores its tick and to the tick it has
// when nothing is stored.
struct StoredRow {
    int row;
    const char* key;
    bool def;
};

// The row numbers are positions in the LbAffected1 list of the same mode, so a change in the order
// of the panel's rows has to be made here too, or a stored tick lands on another row.
const std::vector<StoredRow>& Affected1Keys(int mode)
{
    static const std::vector<StoredRow> fm{{0, "LI", true}, {1, "CP", true}, {2, "AP", true}, {3, "AD", true},
                                           {4, "VA", true}, {5, "DE", false}, {6, "ST", true}};
    static const std::vector<StoredRow> tv{{0, "LIC", true}, {1, "CP", true},  {2, "APP", true}, {3, "STA", true},
                                           {4, "ADD", true}, {5, "ALO", true}, {6, "ALL", true}};
    static const std::vector<StoredRow> am{{0, "LI", true}, {1, "CP", true}, {2, "AP", true},
                                           {3, "MV", true}, {4, "PL", true}, {5, "TE", true},
                                           {6, "DE", false}, {7, "IN", true}, {8, "UR", false}};
    return mode == ModeAM ? am : mode == ModeTV ? tv : fm;
}

const std::vector<StoredRow>& Affected2Keys(int mode)
{
    // Row 6 of the FM list has no entry: the loading reads no setting for it and leaves it as
    // FillList did.
    static const std::vector<StoredRow> fm{{0, "Pri", true},  {1, "First", true}, {2, "Second", true},
                                           {3, "Third", true}, {4, "IFreq", true}, {5, "TV6", true},
                                           {7, "Xlators", true}, {8, "LPFMs", true}};
    static const std::vector<StoredRow> tv{{0, "Pri", true},    {1, "First", true},   {2, "Second", true},
                                           {3, "Third", true},  {4, "Fourth", true},  {5, "Seventh", true},
                                           {6, "Eight", true},  {7, "14th", false},   {8, "15th", false}};
    static const std::vector<StoredRow> am{{0, "Pri", true},        {1, "First", true},
                                           {2, "Second", true},     {3, "Third", true},
                                           {4, "Day", true},        {5, "Night", true},
                                           {6, "Unlimited", true},  {7, "Critical", false},
                                           {8, "PreSunrise", false}, {9, "CanadianRestricted", false},
                                           {10, "Undefined", false}};
    return mode == ModeAM ? am : mode == ModeTV ? tv : fm;
}

// Keys of the vector rows (section "Map") with the default SetVectorFlags reads.
struct VectorKey {
    // The list and the row together identify a tick; key and def are the name and the default text
    // of its setting.
    PanelList list;
    int row;
    const char* key;
    const char* def;
};
// Used in both directions: SetVectorFlags reads the ticks through it and lbVector_Click stores
// them. Row 4 of lbVectorB is left out because the NCE Scan row is handled apart in both.
const VectorKey kVectorKeys[] = {
    {PanelList::lbVectorA, 0, "gMapOptLatLon", "1"},   {PanelList::lbVectorA, 1, "gMapOptCrosshair", "1"},
    {PanelList::lbVectorA, 2, "gMapOptScale", "1"},    {PanelList::lbVectorA, 3, "gMapOptHY", "0"},
    {PanelList::lbVectorA, 4, "gMapOptArrow", "0"},    {PanelList::lbVectorB, 0, "gMapOptMarkers", "1"},
    {PanelList::lbVectorB, 1, "gMapOptLabels", "1"},   {PanelList::lbVectorB, 2, "gMapOptShpFiles", "0"},
    {PanelList::lbVectorB, 3, "gMapOptUsrVect", "0"},  {PanelList::lbVectorC, 0, "gMapOptState", "1"},
    {PanelList::lbVectorC, 1, "gMapOptStateNm", "1"},  {PanelList::lbVectorC, 2, "gMapOptCounty", "1"},
    {PanelList::lbVectorC, 3, "gMapOptCountyNm", "1"}, {PanelList::lbVectorC, 4, "gMapOptCOL", "1"},
    {PanelList::lbVectorC, 5, "gMapOptbCities", "1"},  {PanelList::lbVectorC, 6, "gMapOptCities", "1"},
    {PanelList::lbVectorD, 0, "gMapOptR1", "0"},       {PanelList::lbVectorD, 1, "gMapOptR2", "0"},
    {PanelList::lbVectorD, 2, "gMapOptRR", "0"},       {PanelList::lbVectorD, 3, "gMapOptAirport", "0"},
    {PanelList::lbVectorD, 4, "gMapOptRunway", "0"},
};

// To be called from a catch block, because it passes std::current_exception() on. The step is part
// of the label, as in "frmDispJobControl:Form_Load:7".
void JobControlTrap(const char* procedure, int step)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":" + std::to_string(step), ask,
                          std::current_exception());
}

// FM class to international class (cboClass_Click).
QString IntlClassFor(const QString& cls, const QString& current)
{
    // Several classes share an international one: C3 goes with B1 and C2 with B. The results must
    // be among the entries of cboIClass, or cboClass_Click leaves that box unchanged.
    static const std::map<QString, QString> table{
        {QStringLiteral("L1"), QStringLiteral("L1")}, {QStringLiteral("L2"), QStringLiteral("L2")},
        {QStringLiteral("A3"), QStringLiteral("A")},  {QStringLiteral("A"), QStringLiteral("A")},
        {QStringLiteral("B1"), QStringLiteral("B1")}, {QStringLiteral("B"), QStringLiteral("B")},
        {QStringLiteral("C3"), QStringLiteral("B1")}, {QStringLiteral("C2"), QStringLiteral("B")},
        {QStringLiteral("C1"), QStringLiteral("C1")}, {QStringLiteral("C0"), QStringLiteral("C")},
        {QStringLiteral("C"), QStringLiteral("C")}};
    const auto it = table.find(cls);
    // A class not in the table keeps the international class already chosen.
    return it == table.end() ? current : it->second;
}

// The proposed FM class, international class (TV: the service) live in the
// map's state; the station list's copy follows at once.
void SetJobClass(const QString& cls)
{
    // Two records hold the class, one read for the map and one for the station list. Set it
    // through here, so that they do not come to differ.
    MapState().JobClass = cls;
    modStationList::View().JobClass = cls;
}
void SetJobIClass(const QString& cls)
{
    // Kept in two places for the same reason as the class above.
    MapState().JobIClass = cls;
    modStationList::View().JobIClass = cls;
}

// Twips to whole pixels, rounded to nearest: 4000 twips at 15 a pixel are 266.67 and give 267.
int Px(double twips) { return static_cast<int>(std::lround(twips / modUtilForm::TwipsPerPixelX())); }

// The row of Cbo_TVService for a TV job: the service of the station the job
// was built around; "Digital LPTV" for a job on a bare site. A job database
// that cannot be read here is reported where the job is opened; its service
// stays the bare site's.
int TVServiceRow(const QString& jobDBPath)
{
    // The position of "Digital LPTV" in the list LoadSteps puts into Cbo_TVService; the two must
    // be changed together.
    constexpr int kBareSite = 1;
    try {
        db::Database job(jobDBPath, db::OpenMode::ReadOnly);
        if (const auto own = FindJobTVStation(job)) {
            const int row = TVServiceOfStation(own->service);
            // A negative row means the station's service has no entry in the box, and the bare
            // site's row is used.
            if (row >= 0)
                return row;
        }
    } catch (const std::exception&) {
    }
    return kBareSite;
}

}  // namespace

frmDispJobControl* frmDispJobControl::Instance() { return gPanel.data(); }

// A second call hands back the panel already there without loading it again; ReLoad does that.
// Without a parent given, the main window becomes the parent.
frmDispJobControl* frmDispJobControl::Load(QWidget* parent)
{
    if (!gPanel) {
        // gPanel is set before LoadSteps runs, so Instance() already answers for code reached
        // during the loading.
        gPanel = new frmDispJobControl(parent ? parent : modUtilForm::MainWindow());
        gPanel->LoadSteps();
    }
    return gPanel.data();
}

void frmDispJobControl::Unload()
{
    if (!gPanel)
        return;
    frmDispJobControl* p = gPanel.data();
    // Lets closeEvent accept whatever close request arrives from now on, instead of minimising the
    // panel.
    p->unloading_ = true;
    // Stopped before anything is torn down, so that no redraw comes due while the panel is going
    // away.
    p->timer_.stop();
    // Only left and top are used again; the size follows the contents.
    modUtilForm::SaveFormPosn(p, "frmDispJobControl", false);
    modUtilForm::UpdateFormList("frmDispJobControl", "unload");
    Panel().loaded = false;
    // Deleted at once and not through the event loop; when Unload returns, Instance() is null and
    // Load can make a new panel.
    delete p;
}

frmDispJobControl::frmDispJobControl(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("frmDispJobControl"));
    // Shown as a job opens: the keys stay with the job's map.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The controls come before the loaded flag and the timer, since both tell other code that the
    // panel can be used.
    BuildControls();
    Panel().loaded = true;
    modUtilForm::UpdateFormList("frmDispJobControl", "load");
    timer_.startInitial();
}

frmDispJobControl::~frmDispJobControl()
{
    // Covers a panel deleted by its parent window without Unload. The test keeps a panel that is
    // not the current one from clearing the flag of the one that is.
    if (gPanel == this)
        Panel().loaded = false;
}

void frmDispJobControl::BuildControls()
{
    // The controls in a scroll area: on a screen shorter than they are (an
    // 800x600 one) the panel is made as short as the room below the main
    // window's menus, and the rest is reached by scrolling, the range slider
    // and the buttons included.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scrollControls = new QScrollArea(this);
    scrollControls->setObjectName(QStringLiteral("scrollControls"));
    scrollControls->setFrameShape(QFrame::NoFrame);
    scrollControls->setWidgetResizable(true);
    scrollControls->setFocusPolicy(Qt::NoFocus);   // Tab goes from control to control
    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("frControls"));
    auto* top = new QVBoxLayout(controls);
    top->setContentsMargins(2, 2, 2, 2);

    // Proposed station: one page per service (FM 0, AM 1, TV 2).
    frTab0 = new QStackedWidget(this);
    // The order of these three calls gives the page numbers LoadSteps chooses by: FM 0, AM 1, TV
    // 2.
    frTab0->addWidget(BuildFMProposedPage());
    frTab0->addWidget(BuildAMProposedPage());
    frTab0->addWidget(BuildTVProposedPage());
    top->addWidget(frTab0);

    // The list pages come first because BuildListPages makes TabStrip1, to which BuildASRPage adds
    // its own tab.
    BuildListPages();
    BuildASRPage();
    // The stretch of 1 gives spare height to the lists; the station boxes, the buttons and the
    // slider keep their own.
    top->addWidget(TabStrip1, 1);

    auto* buttons = new QHBoxLayout;
    cmdRefreshMap = new QPushButton(QStringLiteral("Refresh Map"));
    cmdTest = new QPushButton(QStringLiteral("X"));
    cmdOptions = new QPushButton(QStringLiteral("Map Options..."));
    buttons->addWidget(cmdRefreshMap);
    buttons->addWidget(cmdTest);
    buttons->addWidget(cmdOptions);
    top->addLayout(buttons);

    frameClearance = new QGroupBox(QStringLiteral("Range kM : Clearance = FCC"));
    auto* sl = new QHBoxLayout(frameClearance);
    sliderClearance = new QSlider(Qt::Horizontal);
    sliderClearance->setObjectName(QStringLiteral("sliderClearance"));
    // 0 to 100 km is the starting span; SetRange and ApplyRangeEntry change the maximum when a
    // longer range is stored or typed.
    sliderClearance->setRange(0, 100);
    sliderClearance->setValue(30);
    sliderClearance->setPageStep(10);
    sliderClearance->setSingleStep(1);
    sliderClearance->setTickInterval(5);
    sliderClearance->setTickPosition(QSlider::TicksBelow);
    sl->addWidget(sliderClearance);
    // eventFilter answers the right click and the arrow, page, Home and End keys of the slider.
    sliderClearance->installEventFilter(this);
    top->addWidget(frameClearance);
    scrollControls->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollControls->setWidget(controls);
    // The filter on the inner widget sees its LayoutRequest events, on which the panel's least
    // width is worked out anew.
    controls->installEventFilter(this);
    outer->addWidget(scrollControls);
    // Set by hand to match the slider's first value of 30, because the slider's signal is not
    // connected until the next line.
    Panel().MapRange = 30;
    // Comes last: it connects controls that all the calls above have to have made, and a null one
    // could not be connected.
    WireControls();
}

// The proposed FM station: class, international class and channel.
QWidget* frmDispJobControl::BuildFMProposedPage()
{
    // The page has no parent yet; adding it to the stack in BuildControls makes the stack its
    // owner. The same holds for the AM and TV pages.
    auto* fm = new QGroupBox(QStringLiteral("Proposed Station Settings:"));
    auto* row = new QHBoxLayout(fm);
    auto* frameClass = new QGroupBox(QStringLiteral("Class           Int'l Class"));
    auto* cl = new QHBoxLayout(frameClass);
    cboClass = new QComboBox;
    cboClass->setObjectName(QStringLiteral("cboClass"));
    cboClass->addItems(kJobFMClasses);
    cboIClass = new QComboBox;
    cboIClass->setObjectName(QStringLiteral("cboIClass"));
    cboIClass->addItems(kJobFMIntlClasses);
    cl->addWidget(cboClass);
    cl->addWidget(cboIClass);
    // Kept as a member because its title later shows the frequency of the chosen channel.
    frameChannel = new QGroupBox(QStringLiteral("Channel:"));
    auto* ch = new QHBoxLayout(frameChannel);
    DispChannel1 = new ChannelBox(ChannelBox::Service::FM);
    DispChannel1->setObjectName(QStringLiteral("DispChannel1"));
    ch->addWidget(DispChannel1);
    row->addWidget(frameClass);
    row->addWidget(frameChannel);
    return fm;
}

// The proposed AM station: frequency and antenna.
QWidget* frmDispJobControl::BuildAMProposedPage()
{
    auto* am = new QGroupBox(QStringLiteral("Proposed Station Settings:"));
    auto* arow = new QHBoxLayout(am);
    auto* ff = new QGroupBox(QStringLiteral("Frequency:"));
    auto* fl = new QHBoxLayout(ff);
    DispAMFreq1 = new AMFreqBox;
    DispAMFreq1->setObjectName(QStringLiteral("DispAMFreq1"));
    fl->addWidget(DispAMFreq1);
    auto* af = new QGroupBox(QStringLiteral("Antenna Settings:"));
    auto* al = new QHBoxLayout(af);
    cmdSetAMAnt = new QPushButton(QStringLiteral("Omni"));
    al->addWidget(cmdSetAMAnt);
    arow->addWidget(ff);
    arow->addWidget(af);
    return am;
}

// The proposed TV station: channel and service.
QWidget* frmDispJobControl::BuildTVProposedPage()
{
    auto* tv = new QGroupBox(QStringLiteral("Proposed Station Settings:"));
    auto* trow = new QHBoxLayout(tv);
    FrameTVChannel = new QGroupBox(QStringLiteral("Channel:"));
    auto* tl = new QHBoxLayout(FrameTVChannel);
    DispTVChan = new ChannelBox(ChannelBox::Service::TV);
    DispTVChan->setObjectName(QStringLiteral("DispTVChan"));
    tl->addWidget(DispTVChan);
    auto* sf = new QGroupBox(QStringLiteral("Service:"));
    auto* sl = new QHBoxLayout(sf);
    // Left empty here; LoadSteps fills it when the job is a TV one.
    Cbo_TVService = new QComboBox;
    Cbo_TVService->setObjectName(QStringLiteral("Cbo_TVService"));
    sl->addWidget(Cbo_TVService);
    trow->addWidget(FrameTVChannel);
    trow->addWidget(sf);
    return tv;
}

// The list pages, two lists side by side on each.
void frmDispJobControl::BuildListPages()
{
    TabStrip1 = new QTabWidget(this);
    TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    // Makes one page with two lists, names each after its PanelList and files it in lists_ under
    // the same number, which is how list() finds the widget.
    auto pair = [this](PanelList a, PanelList b) {
        auto* page = new QWidget;
        auto* l = new QHBoxLayout(page);
        l->setContentsMargins(1, 1, 1, 1);
        for (PanelList w : {a, b}) {
            auto* lw = new QListWidget;
            lw->setObjectName(modPanelState::ListName(w));
            lists_[static_cast<std::size_t>(w)] = lw;
            // itemChanged is emitted for ticks set from code as well as by the user. syncing_ lets
            // the user's through and holds back those made by SyncList and SetRow.
            connect(lw, &QListWidget::itemChanged, this, [this, w, lw](QListWidgetItem* item) {
                if (!syncing_)
                    OnItemChanged(w, lw->row(item));
            });
            l->addWidget(lw);
        }
        return page;
    };
    TabStrip1->addTab(pair(PanelList::LbAffected1, PanelList::LbAffected2), QStringLiteral("Affected"));
    TabStrip1->addTab(pair(PanelList::LbAnalysisA, PanelList::LbAnalysisB), QStringLiteral("Analysis"));
    TabStrip1->addTab(pair(PanelList::LbUnderlayA, PanelList::LbUnderlayB), QStringLiteral("Underlay"));
    TabStrip1->addTab(pair(PanelList::lbVectorA, PanelList::lbVectorB), QStringLiteral("Vectors"));
    TabStrip1->addTab(pair(PanelList::lbVectorC, PanelList::lbVectorD), QStringLiteral("Rds/Bdrs"));
}

// The registered towers' page: what is shown and printed, and the height range.
void frmDispJobControl::BuildASRPage()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    optASR = new QCheckBox(QStringLiteral("Show Registered Towers."));
    l->addWidget(optASR);
    auto* disp = new QGroupBox(QStringLiteral("ASR Display/Print:"));
    auto* dl = new QVBoxLayout(disp);
    ckASRConstruct = new QCheckBox(QStringLiteral("Constructed"));
    ckASRGrant = new QCheckBox(QStringLiteral("Granted"));
    ckASRTerm = new QCheckBox(QStringLiteral("Terminated"));
    ckASRHeight = new QCheckBox(QStringLiteral("Height AGL"));
    ckASRRegNo = new QCheckBox(QStringLiteral("Registration No."));
    ckASRSiteAMSL = new QCheckBox(QStringLiteral("Height AMSL"));
    ckASRType = new QCheckBox(QStringLiteral("Type"));
    for (QCheckBox* b : {ckASRConstruct, ckASRGrant, ckASRTerm, ckASRHeight, ckASRRegNo, ckASRSiteAMSL, ckASRType}) {
        dl->addWidget(b);
        // clicked is emitted for the user's clicks and not by setChecked, so the ticks LoadSteps
        // sets are not written back and ask for no redraw. optASR below is connected the same way.
        connect(b, &QCheckBox::clicked, this, [this, b] { ckASR_Click(b); });
    }
    l->addWidget(disp);
    // The box is passed as a reference to the member pointer, so the lambda makes the line edit
    // and fills the member in one go.
    auto heightBox = [&l](const char* caption, QLineEdit*& box, const char* text) {
        auto* f = new QGroupBox(QString::fromLatin1(caption));
        auto* hl = new QHBoxLayout(f);
        box = new QLineEdit(QString::fromLatin1(text));
        hl->addWidget(box);
        hl->addWidget(new QLabel(QStringLiteral("meters")));
        l->addWidget(f);
    };
    heightBox("Max Height AGL:", tbxMaxASRHt, "999");
    heightBox("Min Height AGL:", tbxMinASRHt, "0");
    ASR_Save = new QPushButton(QStringLiteral("Save"));
    l->addWidget(ASR_Save);
    TabStrip1->addTab(page, QStringLiteral("ASR"));
    connect(optASR, &QCheckBox::clicked, this, [this] { optASR_Click(); });
    GuardDecimalComma(tbxMaxASRHt, windowTitle());
    GuardDecimalComma(tbxMinASRHt, windowTitle());
    // textEdited reports typing and not setText, so the heights LoadSteps reads from the settings
    // do not run the handlers.
    connect(tbxMaxASRHt, &QLineEdit::textEdited, this, [this] { tbxMaxASRHt_Change(); });
    connect(tbxMinASRHt, &QLineEdit::textEdited, this, [this] { tbxMinASRHt_Change(); });
    connect(ASR_Save, &QPushButton::clicked, this, [this] { ASR_Save_Click(); });
}

// The proposed station's boxes, the clearance slider and the buttons to their handlers.
void frmDispJobControl::WireControls()
{
    // activated is emitted when the user picks an entry, not by setCurrentIndex. SetFMStation and
    // the handlers themselves can therefore set the boxes without being called back.
    connect(cboClass, &QComboBox::activated, this, [this] { cboClass_Click(); });
    connect(cboIClass, &QComboBox::activated, this, [this] { cboIClass_Click(); });
    connect(DispChannel1, &ChannelBox::chanChange, this, [this] { DispChannel1_chanChange(); });
    connect(DispTVChan, &ChannelBox::chanChange, this, [this] { DispTVChan_chanChange(); });
    connect(Cbo_TVService, &QComboBox::activated, this, [this] { Cbo_TVService_Click(); });
    connect(DispAMFreq1, &AMFreqBox::FreqChange, this, [this] { DispAMFreq1_FreqChange(); });
    // Unlike the signals above, valueChanged also comes from setValue in code. SetRange counts on
    // this to bring MapRange and the caption up to date.
    connect(sliderClearance, &QSlider::valueChanged, this, [this] { sliderClearance_Change(); });
    connect(cmdRefreshMap, &QPushButton::clicked, this, [this] { cmdRefreshMap_Click(); });
    connect(cmdOptions, &QPushButton::clicked, this, [this] { cmdOptions_Click(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { cmdTest_Click(); });
}

// --- loading ----------------------------------------------------------------------------

void frmDispJobControl::ReLoad() { LoadSteps(); }

void frmDispJobControl::FillList(PanelList which)
{
    // The rows depend on the job's mode. They go into the panel record first, and the widget is
    // then made to match it.
    Panel().fillList(which, modPanelState::PanelRows(which, Globals().gProgramMode));
    SyncList(which);
}

void frmDispJobControl::SyncList(PanelList which)
{
    QListWidget* lw = list(which);
    // A list with no widget is passed over; the panel record holds its state all the same.
    if (!lw)
        return;
    // Held for the whole update, since each new item, text and tick below would otherwise reach
    // OnItemChanged as if the user had clicked.
    syncing_ = true;
    const auto& p = Panel();
    const QStringList& rows = p.rows[static_cast<std::size_t>(which)];
    // The items are made anew when the number of rows differs, as after a change of mode. With the
    // same number they stay, and the loop below overwrites their texts and ticks.
    if (lw->count() != rows.size()) {
        lw->clear();
        for (const QString& r : rows) {
            auto* item = new QListWidgetItem(r, lw);
            // The items can be ticked but not selected, so no highlighted row suggests a second
            // kind of choice.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        }
    }
    for (int i = 0; i < lw->count(); ++i) {
        lw->item(i)->setText(rows.at(i));
        lw->item(i)->setCheckState(p.rowSelected(which, i) ? Qt::Checked : Qt::Unchecked);
    }
    syncing_ = false;
}

void frmDispJobControl::SetRow(PanelList which, int row, bool on)
{
    // The record is the master and the widget follows silently. No click handler runs: a caller
    // who wants flags, settings or a redraw sees to them itself.
    Panel().setRowSelected(which, row, on);
    QListWidget* lw = list(which);
    if (lw && row >= 0 && row < lw->count()) {
        syncing_ = true;
        lw->item(row)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        syncing_ = false;
    }
}

void frmDispJobControl::SetStationChoice(PanelList which, int row, bool on)
{
    // Ticks a station choice from code and takes the flags that follow from it, without storing
    // the tick or asking for a redraw.
    SetRow(which, row, on);
    auto& p = Panel();
    if (Globals().gProgramMode == ModeFM) {
        p.takeStatusFlags();
        jobview::SetMapAllFM(p.takeRelationFlags(true));
    } else {
        p.takeRelationFlags(false);
    }
}

void frmDispJobControl::ClickRow(PanelList which, int row)
{
    if (row < 0 || row >= Panel().rowCount(which))
        return;
    // Toggles the row as a click by the user would: SetRow changes record and widget silently,
    // then OnItemChanged runs the list's handler once.
    SetRow(which, row, !Panel().rowSelected(which, row));
    OnItemChanged(which, row);
}

void frmDispJobControl::OnItemChanged(PanelList which, int row)
{
    QListWidget* lw = list(which);
    if (lw && row >= 0 && row < lw->count())
        Panel().setRowSelected(which, row, lw->item(row)->checkState() == Qt::Checked);
    switch (which) {
    case PanelList::LbAffected1:
        LbAffected1_Click();
        break;
    case PanelList::LbAffected2:
        LbAffected2_Click();
        break;
    case PanelList::LbAnalysisA:
        LbAnalysisA_Click(row);
        break;
    case PanelList::LbAnalysisB:
        LbAnalysisB_Click(row);
        break;
    case PanelList::LbUnderlayA:
        LbUnderlayA_Click(row);
        break;
    case PanelList::LbUnderlayB:
        LbUnderlayB_Click(row);
        break;
    // The four vector lists share one handler, which is told the list as well as the row.
    default:
        lbVector_Click(which, row);
        break;
    }
}

void frmDispJobControl::LoadSteps()
{
    // One try covers all steps, so an error ends the loading there and leaves the later steps
    // undone; step tells the label how far it came.
    int step = 1;
    try {
        auto& p = Panel();
        const int mode = Globals().gProgramMode;
        const int height = modUtilForm::WindowTitleHeight() + 5750;
        // As tall as the controls need, unscrolled, where the screen has the
        // room (the places' fit shortens it where it has not), and as wide as
        // they must be (see eventFilter): no wider, so the panel leaves the
        // map its room.
        QWidget* controls = scrollControls->widget();
        // Polishing and activating the layout first makes sizeHint() give the true height of the
        // controls, even before the panel has been shown.
        controls->ensurePolished();
        controls->layout()->activate();
        // 4000 twips wide, and as high as the larger of the fixed height and what the controls ask
        // for.
        resize(Px(4000), std::max(Px(height), controls->sizeHint().height()));
        step = 2;
        p.GridTooPending = false;
        step = 3;
        // Without a job database the panel keeps its new size, and no list, setting or title is
        // touched.
        if (Globals().gJobDBPath.isEmpty() || !QFileInfo::exists(Globals().gJobDBPath))
            return;
        step = 4;
        p.StationWhere.clear();
        SetJobChanged(false);
        step = 5;
        frTab0->setCurrentIndex(mode == ModeAM ? 1 : mode == ModeTV ? 2 : 0);
        if (mode == ModeTV) {
            // Cleared first because ReLoad runs these steps again, and the entries would otherwise
            // be doubled.
            Cbo_TVService->clear();
            // The order is the row numbering TVServiceRow answers in, and the texts become the
            // job's class in the line after next.
            Cbo_TVService->addItems(
                {"Digital TV", "Digital LPTV", "Analog LPTV", "Digital Cls A", "Analog Cls A"});
            Cbo_TVService->setCurrentIndex(TVServiceRow(Globals().gJobDBPath));
            // setCurrentIndex does not run Cbo_TVService_Click, so the class is recorded by hand.
            SetJobClass(Cbo_TVService->currentText());
        }
        step = 6;
        // Fills every list before any stored tick is applied, since the ticks are set by row
        // number and need their rows.
        for (PanelList w : {PanelList::LbAnalysisA, PanelList::LbAnalysisB, PanelList::lbVectorA,
                            PanelList::lbVectorB, PanelList::lbVectorC, PanelList::lbVectorD,
                            PanelList::LbUnderlayA, PanelList::LbUnderlayB, PanelList::LbAffected1,
                            PanelList::LbAffected2})
            FillList(w);
        // The TV panel lists no field measurements: no row of its list is one.
        p.gFieldMeasRow = mode == ModeFM ? 6 : mode == ModeAM ? 1 : -1;
        if (const QString key = SignalContoursKey();
            !key.isEmpty() && Get(QString::fromLatin1(kJobMapSection), key, QStringLiteral("0")) == QLatin1String("1")) {
            const int row = SignalContoursRow(mode);
            SetRow(PanelList::LbAnalysisA, row, true);
            LbAnalysisA_Click(row);
        }
        step = 7;
        const QString section = SectionOfMode(mode);
        // Set in the record for all rows first and shown by a single SyncList afterwards.
        for (const auto& k : Affected1Keys(mode))
            p.setRowSelected(PanelList::LbAffected1, k.row, StoredBool(section, QString::fromLatin1(k.key), k.def));
        SyncList(PanelList::LbAffected1);
        if (mode == ModeFM)
            p.takeStatusFlags();
        step = 8;
        const QString map = QStringLiteral("Map");
        auto exactlyOne = [&](const char* key, const char* def) {
            // Stricter than StoredBool: just the text "1" ticks the box, so "True" or " 1" leaves
            // it off, and no text can raise an error.
            return Get(map, QString::fromLatin1(key), QString::fromLatin1(def)) == QLatin1String("1");
        };
        ckASRHeight->setChecked(exactlyOne("gMapOptASRHeight", "1"));
        ckASRRegNo->setChecked(exactlyOne("gMapOptASRRegNo", "1"));
        ckASRType->setChecked(exactlyOne("gMapOptASRType", "1"));
        ckASRSiteAMSL->setChecked(exactlyOne("gMapOptASRSAMSL", "1"));
        ckASRConstruct->setChecked(exactlyOne("gMapOptASRConstruct", "1"));
        ckASRTerm->setChecked(exactlyOne("gMapOptASRTerm", "1"));
        ckASRGrant->setChecked(exactlyOne("gMapOptASRGrant", "1"));
        tbxMinASRHt->setText(Get(map, QStringLiteral("gMinASRHt"), QStringLiteral("0")));
        tbxMaxASRHt->setText(Get(map, QStringLiteral("gMaxASRHt"), QStringLiteral("999")));
        // The ticks and texts set in this step are silent, so nothing read here is stored again.
        optASR->setChecked(exactlyOne("gMapOptRegTwr", "1"));
        step = 9;
        for (const auto& k : Affected2Keys(mode))
            p.setRowSelected(PanelList::LbAffected2, k.row, StoredBool(section, QString::fromLatin1(k.key), k.def));
        SyncList(PanelList::LbAffected2);
        if (mode == ModeFM) {
            // The separation rings last chosen are chosen again when a job
            // opens, as the TV analysis rows are.
            const QString rings = Get(map, QStringLiteral("gMapOptMinSepRings"), QStringLiteral("0"));
            // The setting holds the number of the rule part, not a row: "207" is row 0, "215" is
            // row 1, and anything else ticks neither.
            const int row = rings == QLatin1String("207") ? 0 : rings == QLatin1String("215") ? 1 : -1;
            if (row >= 0) {
                p.setRowSelected(PanelList::LbAnalysisA, row, true);
                SyncList(PanelList::LbAnalysisA);
                p.gAnalysisFlags = row == 0 ? 1 : 2;
            }
        }
        {
            // The flags are taken in every mode once the second list has its ticks; just an FM job
            // hands the show-all answer on to the map.
            const bool allFM = p.takeRelationFlags(mode == ModeFM);
            if (mode == ModeFM)
                jobview::SetMapAllFM(allFM);
        }
        step = 10;
        // The map and the station list each keep the job's database path, and both are set
        // together.
        MapState().JobName = Globals().gJobDBPath;
        modStationList::View().JobName = Globals().gJobDBPath;
        step = 11;
        jobview::SetMapCCRange(true);
        jobview::SetMapCallYes(true);
        jobview::SetMapAMon(false);
        // The toolbar is set to match the starting state of the map, when there is a main window
        // to show it.
        if (MainWindowLoaded()) {
            MainWindow()->SetButtonState(QStringLiteral("Colors"), QStringLiteral("ClearColor"), 1);
            MainWindow()->SetButtonState(QStringLiteral("Calls"), QStringLiteral("Calls"), 1);
            MainWindow()->SetButtonState(QStringLiteral("AM"), QStringLiteral("AM"), 1);
            MainWindow()->SetButtonState(QStringLiteral("Borders"), QStringLiteral("Borders"), 1);
        }
        step = 12;
        SetVectorFlags();
        step = 13;
        {
            // A stored range that is not one number is the default, logged once.
            const bool am = mode == ModeAM;
            // AM keeps its range under a key of its own with 600 km as default; FM and TV share
            // "Range" with 30 km.
            const QString key = am ? QStringLiteral("AMRange") : QStringLiteral("Range");
            const double def = am ? 600 : 30;
            const QString text = Get(QStringLiteral("Settings"), key, QString::number(def));
            // The limits are those of an int, so the rounded value fits the cast. A stored "42.5"
            // becomes 42, by rounding half to even.
            SetRange(static_cast<int>(HalfEven(NumberInRange(text, def, -2147483648.0, 2147483647.0,
                                                             Globals().AppTitle + QStringLiteral(" [Settings] ") + key))));
        }
        step = 14;
        setWindowTitle(QStringLiteral("Job Control"));
        step = 16;
        // The panel stays up while frmProcessing is loaded; otherwise it is hidden before it is
        // put in its place.
        if (!modUtilForm::IsFormLoaded("frmProcessing"))
            hide();
        step = 17;
        // Follows the sizing of step 1, so the stored place is fitted to the height the panel now
        // has.
        modUtilForm::RestoreFormPosn(this, "frmDispJobControl", false, true);
        step = 18;
        // The hook is tested first, as nothing may be registered for the status bar.
        if (jobview::Map().setStatusPanel) {
            jobview::Map().setStatusPanel(1, QStringLiteral("000"));
            jobview::Map().setStatusPanel(4, QStringLiteral("000"));
        }
        step = 19;
        // Written again at the end, so the caption shows the range set in step 13 in the form of
        // this job's mode.
        frameClearance->setTitle(rangeCaption());
        step = 20;
        SetKeyColors();
    } catch (...) {
        JobControlTrap("Form_Load", step);
    }
}

// --- redraw -----------------------------------------------------------------------------

void frmDispJobControl::UpdateDisp(int intervalMs, bool gridToo, const QString&)
{
    try {
        // The handlers' redraws all come through here. The interval is the delay in milliseconds,
        // and gridToo asks for the station table besides the map; the last argument is not used.
        timer_.UpdateDisp(intervalMs, gridToo);
    } catch (...) {
        JobControlTrap("UpdateDisp", 1);
    }
}

// --- proposed station ------------------------------------------------------------------------

bool frmDispJobControl::SetFMStation(int channel, const QString& cls, const QString& intlClass)
{
    auto& p = Panel();
    // While this is set, cboClass_Click skips the zone check, the matching international class and
    // the redraw, so a station loaded from data is taken as it is.
    p.LoadingStation = true;
    DispChannel1->setChannel(channel);
    frameChannel->setTitle(DispChannel1->frequencyText());
    // Set by hand because setChannel is silent and DispChannel1_chanChange does not run.
    modStationList::View().JobChan = static_cast<std::int16_t>(channel);
    const int ci = cboClass->findText(cls);
    if (ci >= 0)
        cboClass->setCurrentIndex(ci);
    // Called directly, since setCurrentIndex does not run it. Under LoadingStation it records the
    // class and refreshes the toolbar and does no more.
    cboClass_Click();
    const int ii = cboIClass->findText(intlClass);
    // An international class the box does not list falls back to the first entry. The return value
    // tells the caller so: false means the given class was not found.
    cboIClass->setCurrentIndex(ii >= 0 ? ii : 0);
    SetJobIClass(cboIClass->currentText());
    p.LoadingStation = false;
    return ii >= 0;
}

void frmDispJobControl::SetTVChannel(int channel)
{
    // Sets box, caption and station list without a redraw, the setter being silent; a caller who
    // needs one asks for it.
    DispTVChan->setChannel(channel);
    FrameTVChannel->setTitle(DispTVChan->frequencyText());
    modStationList::View().JobChan = static_cast<std::int16_t>(channel);
}

// Changes the box alone. DispAMFreq1_FreqChange does not run, so JobFreq in the map's state and
// the station list stays as it was.
void frmDispJobControl::SetAMFrequency(int kHz) { DispAMFreq1->setFrequency(kHz); }

void frmDispJobControl::cboClass_Click()
{
    try {
        if (!Panel().LoadingStation) {
            // A class the site's zone does not allow is refused by name, and
            // the class chosen before stays.
            const GeoPlace centre = modStationList::View().jobCentre.ToNad83();
            // The check needs the job's centre in NAD 83 coordinates, converted in the line above;
            // an empty answer means the class is allowed there.
            const QString refusal = FmZones::ClassRefusal(cboClass->currentText(), centre.Lat(), centre.Lon());
            if (!refusal.isEmpty()) {
                // JobClass has not been changed yet, so it still names the class to go back to.
                // Putting the box back emits no activated signal, and this handler is not run
                // again.
                const int before = cboClass->findText(MapState().JobClass);
                if (before >= 0)
                    cboClass->setCurrentIndex(before);
                MsgBox(refusal, vbExclamation + vbOKOnly, AppTitle());
                // Leaves before SetJobClass and UpdateDisp, so a refused class reaches neither the
                // map nor the list.
                return;
            }
            const QString intl = IntlClassFor(cboClass->currentText(), cboIClass->currentText());
            const int i = cboIClass->findText(intl);
            // The index is set when the box has that class; the next line records whatever the box
            // then shows, so record and box agree in either case.
            if (i >= 0)
                cboIClass->setCurrentIndex(i);
            SetJobIClass(cboIClass->currentText());
            UpdateDisp(1000, true);
        }
        // Also reached while a station is being loaded, for then the class must be recorded
        // although nothing else is done.
        SetJobClass(cboClass->currentText());
        if (MainWindowLoaded())
            MainWindow()->My_Buttons();
    } catch (...) {
        JobControlTrap("cboClass_Click", 1);
    }
}

void frmDispJobControl::cboIClass_Click()
{
    try {
        // The class is recorded in every case; just the redraw waits while a station is being
        // loaded.
        SetJobIClass(cboIClass->currentText());
        if (!Panel().LoadingStation)
            UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("cboIClass_Click", 1);
    }
}

void frmDispJobControl::DispChannel1_chanChange()
{
    try {
        frameChannel->setTitle(DispChannel1->frequencyText());
        // The station list gets the new channel before the redraw is asked for, because the redraw
        // with gridToo set works from that record.
        modStationList::View().JobChan = static_cast<std::int16_t>(DispChannel1->channel());
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("DispChannel1_chanChange", 1);
    }
}

void frmDispJobControl::DispTVChan_chanChange()
{
    try {
        FrameTVChannel->setTitle(DispTVChan->frequencyText());
        // The TV twin of DispChannel1_chanChange, with the same order: caption, record, redraw.
        modStationList::View().JobChan = static_cast<std::int16_t>(DispTVChan->channel());
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("DispTVChan_chanChange", 1);
    }
}

void frmDispJobControl::Cbo_TVService_Click()
{
    try {
        // In a TV job the service's text takes the place of the class, so "Digital TV" is stored
        // as JobClass.
        SetJobClass(Cbo_TVService->currentText());
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("Cbo_TVService_Click", 1);
    }
}

void frmDispJobControl::DispAMFreq1_FreqChange()
{
    try {
        const QString text = DispAMFreq1->frequencyText();
        // Stored under the common application name and not under this program's title, unlike the
        // panel's other settings.
        Settings().SaveSetting(kCommonApp, QStringLiteral("Settings"), QStringLiteral("OBXFreq"), text);
        bool ok = false;
        const float kHz = text.toFloat(&ok);
        if (!ok)
            throw ErrObject(13, "Type mismatch", "frmDispJobControl");
        // The map's state and the station list both hold the frequency and must be given the same
        // value.
        MapState().JobFreq = kHz;
        modStationList::View().JobFreq = kHz;
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("DispAMFreq1_FreqChange", 1);
    }
}

// --- the lists ------------------------------------------------------------------------------

void frmDispJobControl::LbAffected1_Click()
{
    try {
        auto& p = Panel();
        // The status flags are taken in an FM job; in the other modes the ticks stay in the panel
        // record as rows.
        if (Globals().gProgramMode == ModeFM)
            p.takeStatusFlags();
        // Asked even while a task of the runner is under way: the tick waits
        // for the task to end (a runner window merely left loaded, hidden
        // between tasks, holds nothing back), so the click is never lost.
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("LbAffected1_Click", 1);
    }
}

void frmDispJobControl::LbAffected2_Click()
{
    try {
        auto& p = Panel();
        const int mode = Globals().gProgramMode;
        if (mode == ModeAM)
            p.takeRelationFlags(false);
        if (mode == ModeFM) {
            // The return value says whether all FM stations are to be shown, and the map is told
            // before its redraw is asked for.
            jobview::SetMapAllFM(p.takeRelationFlags(true));
            // The show-all filter window belongs to the map's side; open or
            // close it through the main window when it is there.
            if (MainWindowLoaded()) {
                const bool loaded = modUtilForm::IsFormLoaded("frmShowAllSelect");
                if (jobview::MapAllFM() && !loaded)
                    MainWindow()->RunItem(QStringLiteral("ShowAllSelect"));
            }
        }
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("LbAffected2_Click", 1);
    }
}

void frmDispJobControl::LbAnalysisA_Click(int clicked)
{
    // Holds back a second run while this one is changing rows, opening windows or showing a
    // message.
    if (guardAnalysisA_)
        return;
    guardAnalysisA_ = true;
    // The destructor clears the guard on every way out. Were it left set after an error, the list
    // would stop answering clicks.
    struct Clear {
        bool& g;
        ~Clear() { g = false; }
    } clear{guardAnalysisA_};
    try {
        auto& p = Panel();
        const int mode = Globals().gProgramMode;
        const PanelList A = PanelList::LbAnalysisA;
        const auto on = [&p](int r) { return p.rowSelected(A, r); };
        // The flags are built up from zero out of the ticked rows at each click, so unticking a
        // row needs no code of its own to take its flag away.
        p.gAnalysisFlags = 0;
        p.gCoverageMode = 0;
        if (mode == ModeAM) {
            if (on(0))
                p.gAnalysisFlags = modPanelState::kAnalysisContours;
            // Rows 2 and 3 exclude each other in an AM job: ticking one unticks the other, and
            // unticking one leaves the other alone.
            if (clicked == 2 && on(2))
                SetRow(A, 3, false);
            if (clicked == 3 && on(3))
                SetRow(A, 2, false);
            // Both settings are written after the exclusion, so the row just unticked is stored as
            // "0" as well.
            Put(QStringLiteral("Map"), QStringLiteral("gMapOptM3"), on(2) ? QStringLiteral("1") : QStringLiteral("0"));
            Put(QStringLiteral("Map"), QStringLiteral("gMapOptAMR2"), on(3) ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (mode == ModeTV) {
            // The setting names of the eight TV rows in row order. The clicked row alone is
            // stored, for no TV row changes another.
            static const char* const keys[8] = {"74_709(a)(b)",   "74_709(e)",   "Signal_Contours",
                                                "Coverage_(Lines)", "Best_Server", "Interference",
                                                "DA09_1487_Areas", "Clearance"};
            if (clicked >= 0 && clicked < 8)
                Put(QStringLiteral("Map"), QString::fromLatin1(keys[clicked]),
                    on(clicked) ? QStringLiteral("1") : QStringLiteral("0"));
            // Row 7 gives 1 and row 2 adds 4, so both together give 5.
            if (on(7))
                p.gAnalysisFlags = 1;
            if (on(2))
                p.gAnalysisFlags += 4;
        } else {
            // In an FM job rows 0 and 1 exclude each other, and so do rows 3, 4 and 5, which set
            // coverage mode 1, 2 and 3. SetRow is silent, so unticking the others does not call
            // this handler.
            if (clicked == 1 && on(1)) {
                SetRow(A, 0, false);
            } else if (clicked == 0 && on(0)) {
                SetRow(A, 1, false);
            } else if (clicked == 3 && on(3)) {
                p.gCoverageMode = 1;
                SetRow(A, 4, false);
                SetRow(A, 5, false);
                if (MainWindowLoaded())
                    MainWindow()->RunItem(QStringLiteral("Coverage"));
            } else if (clicked == 4 && on(4)) {
                p.gCoverageMode = 2;
                SetRow(A, 3, false);
                SetRow(A, 5, false);
            } else if (clicked == 5 && on(5)) {
                p.gCoverageMode = 3;
                SetRow(A, 4, false);
                SetRow(A, 3, false);
            }
            // The two ring choices use the lowest values, 1 and 2. The loop below starts at 4, so
            // the sums stay distinct.
            if (on(0))
                p.gAnalysisFlags = 1;
            if (on(1))
                p.gAnalysisFlags = 2;
            // Stores the number LoadSteps looks for when it ticks the ring row again at the next
            // opening.
            Put(QStringLiteral("Map"), QStringLiteral("gMapOptMinSepRings"),
                on(0) ? QStringLiteral("207") : on(1) ? QStringLiteral("215") : QStringLiteral("0"));
            static const char* const refusals[4] = {"This Vandrik Job does not support Contour Analysis.",
                                                    "This Vandrik Job does not support Coverage Analysis.",
                                                    "This Vandrik Job does not support Best Server Analysis.",
                                                    "This Vandrik Job does not support Interference Analysis."};
            const bool antData = DbState().gJobHasAntennaData;
            // Each ticked row adds the bit of its own number: rows 2, 3, 4 and 5 add 4, 8, 16 and
            // 32. With rows 0, 2 and 4 ticked the flags are 1 + 4 + 16 = 21.
            for (int r = 2; r <= 5; ++r) {
                if (!on(r))
                    continue;
                if (antData) {
                    p.gAnalysisFlags += 1 << r;
                } else {
                    // A job without antenna data gets one message for each such row that is
                    // ticked, and the row is unticked again without adding its flag. The first
                    // text belongs to row 2, hence r - 2.
                    MsgBox(QString::fromLatin1(refusals[r - 2]), vbCritical + vbOKOnly, QStringLiteral("Job Error"));
                    SetRow(A, r, false);
                }
            }
            if (on(7))
                p.gAnalysisFlags += modPanelState::kAnalysisTV6;
            // The TV channel 6 row opens its analyzer and closes it again.
            if (clicked == 7) {
                // Tested for row 7 alone, so a click on another row neither opens the analyzer
                // again nor closes it.
                if (on(7) && jobview::Shell().openForm)
                    jobview::Shell().openForm(QStringLiteral("frmTV6Int"));
                else if (!on(7) && jobview::Shell().unloadForm)
                    jobview::Shell().unloadForm(QStringLiteral("frmTV6Int"));
            }
        }
        // Comes after the refusals, so a contours tick just taken back is stored as "0" and does
        // not return when the job is opened again.
        if (const QString key = SignalContoursKey(); !key.isEmpty() && clicked == SignalContoursRow(mode))
            Put(QString::fromLatin1(kJobMapSection), key,
                on(clicked) ? QStringLiteral("1") : QStringLiteral("0"));
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("LbAnalysisA_Click", 1);
    }
}

void frmDispJobControl::LbAnalysisB_Click(int clicked)
{
    try {
        // The record already has the new state of the row, put there by OnItemChanged.
        const bool on = Panel().rowSelected(PanelList::LbAnalysisB, clicked);
        const QString v = on ? QStringLiteral("1") : QStringLiteral("0");
        // The second row is the census options' "Display Individual Pop
        // Counts" tick, stored by its flag's one writer.
        static const char* const keys[7] = {"gMapHRCensusData", nullptr,            "gMapOpt1030a", "gMapOpt1030b",
                                            "gMapOptFCCMonSta", "gMapOptWGStudy",   "gMapOptDUStudy"};
        // The null entry at position 1 of the keys must not reach Put; this branch catches that
        // row first.
        if (clicked == 1)
            storedflags::Write(storedflags::kCensusBlockCounts, on);
        else if (clicked >= 0 && clicked < 7)
            Put(QStringLiteral("Map"), QString::fromLatin1(keys[clicked]), v);
        // Choosing "White/Gray" runs the study (registered by the shell).
        if (clicked == 5 && on && jobview::Shell().openForm)
            jobview::Shell().openForm(QStringLiteral("frmWGask"));
        // The "Desired/Undesired" row opens the D/U calculator and closes it.
        if (clicked == 6) {
            // Both ways test the hook first, so with no shell registered the tick is stored and no
            // window is opened or closed.
            if (on && jobview::Shell().openForm)
                jobview::Shell().openForm(QStringLiteral("frmFM_DU"));
            else if (!on && jobview::Shell().unloadForm)
                jobview::Shell().unloadForm(QStringLiteral("frmFM_DU"));
        }
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("LbAnalysisB_Click", 1);
    }
}

namespace {
void UnderlayClick(frmDispJobControl& w, PanelList which, int clicked, bool& guard)
{
    // Each underlay list has its own guard, passed in by its handler, and it is set while rows are
    // being changed below.
    if (guard)
        return;
    auto& p = Panel();
    // The colour keys belong to the underlay shown before; the next paint
    // opens the right one again.
    for (QWidget* k : QApplication::topLevelWidgets())
        if (k->objectName() == QLatin1String("frmKeyScale") || k->objectName() == QLatin1String("frmKeyLULC"))
            k->close();
    // Starts from no underlay. If the clicked row was unticked, this stays and the map is redrawn
    // without one.
    p.gUnderlaySel = modPanelState::kUnderlayNone;
    if (p.rowSelected(which, clicked)) {
        guard = true;
        // One underlay can show at a time over both lists, so all rows of both are unticked and
        // the clicked one is ticked again after.
        for (int r = 0; r < p.rowCount(PanelList::LbUnderlayB); ++r)
            w.SetRow(PanelList::LbUnderlayB, r, false);
        for (int r = 0; r < p.rowCount(PanelList::LbUnderlayA); ++r)
            w.SetRow(PanelList::LbUnderlayA, r, false);
        w.SetRow(which, clicked, true);
        guard = false;
        if (which == PanelList::LbUnderlayB) {
            // The position in the array is the row of LbUnderlayB: terrain, population, land use.
            // A row beyond them leaves the choice at none.
            static const std::int32_t sel[3] = {modPanelState::kUnderlayTerrain, modPanelState::kUnderlayPopulation,
                                                modPanelState::kUnderlayLandUse};
            if (clicked >= 0 && clicked < 3)
                p.gUnderlaySel = sel[clicked];
        } else {
            // The same for LbUnderlayA: topographic, user and coverage underlay, in row order.
            static const std::int32_t sel[3] = {modPanelState::kUnderlayTopo, modPanelState::kUnderlayUser,
                                                modPanelState::kUnderlayCoverage};
            if (clicked >= 0 && clicked < 3)
                p.gUnderlaySel = sel[clicked];
            if (clicked == 1) {
                // The user underlay choice is a window of the underlay component.
                if (MainWindowLoaded())
                    MainWindow()->RunItem(QStringLiteral("SelectUnderlays"));
            } else if (clicked == 2) {
                // The propagation file is chosen here, once, never by a paint.
                if (!p.gPropJobName.isEmpty() &&
                    MsgBox(QStringLiteral("The current Propagation Job is ") + p.gPropJobName +
                               QStringLiteral(". Do you wish to open a different Job?"),
                           vbYesNo, AppTitle()) == vbYes)
                    p.gPropJobName.clear();
                // Reached when no propagation job was chosen before or the user has just said yes
                // to another; after a no the name is still there and the file is kept.
                if (p.gPropJobName.isEmpty()) {
                    p.gPropJobName = modFileDialogs::GetPathLossDialog(QString(), false);
                    // The coverage file remembered so far belongs to the old choice, so it is
                    // dropped before the redraw below.
                    underlays::ForgetCoverageFile();
                }
            }
        }
    }
    // An underlay changes the map alone, so the station table is left out of the redraw and the
    // delay is short.
    w.UpdateDisp(100, false);
}
}  // namespace

void frmDispJobControl::LbUnderlayA_Click(int clicked)
{
    try {
        UnderlayClick(*this, PanelList::LbUnderlayA, clicked, guardUnderlayA_);
    } catch (...) {
        // UnderlayClick clears its guard itself just on the normal way through. After an error it
        // is cleared here, or the list would take no more clicks.
        guardUnderlayA_ = false;
        JobControlTrap("LbUnderlayA_Click", 1);
    }
}

void frmDispJobControl::LbUnderlayB_Click(int clicked)
{
    try {
        UnderlayClick(*this, PanelList::LbUnderlayB, clicked, guardUnderlayB_);
    } catch (...) {
        // Clears the guard of this list after an error, as in LbUnderlayA_Click.
        guardUnderlayB_ = false;
        JobControlTrap("LbUnderlayB_Click", 1);
    }
}

void frmDispJobControl::lbVector_Click(PanelList which, int clicked)
{
    // The name the error label carries, chosen by the list, since one handler serves four.
    const char* proc = which == PanelList::lbVectorA   ? "LbVectorA_Click"
                       : which == PanelList::lbVectorB ? "LbVectorB_Click"
                       : which == PanelList::lbVectorC ? "LbVectorC_Click"
                                                       : "LbVectorD_Click";
    try {
        auto& p = Panel();
        const bool on = p.rowSelected(which, clicked);
        bool handled = false;
        for (const auto& k : kVectorKeys) {
            // A row is found by list and number together, because each of the four lists counts
            // its rows from 0.
            if (k.list == which && k.row == clicked) {
                Put(QStringLiteral("Map"), QString::fromLatin1(k.key), on ? QStringLiteral("1") : QStringLiteral("0"));
                handled = true;
            }
        }
        // The NCE Scan row is known by its text, not by its number, so in a mode whose list lacks
        // it another row in that place is not taken for it. The bounds are tested before at() is
        // used.
        if (!handled && which == PanelList::lbVectorB && clicked >= 0 && clicked < p.rowCount(which) &&
            p.rows[static_cast<std::size_t>(which)].at(clicked) == QLatin1String("NCE Scan")) {
            Settings().SaveSetting(AppTitle(), QStringLiteral("Map"), QStringLiteral("gMapOptNCEScan"), on);
            // With a file already chosen the user is asked; "Yes" empties the name, which makes
            // the next block ask for a file, and "No" keeps it.
            if (on && !p.gNCEScanFile.isEmpty()) {
                if (MsgBox(QStringLiteral("The current NCE Scan Job is ") + p.gNCEScanFile +
                               QStringLiteral(". Do you wish to open a different Job?"),
                           vbYesNo, AppTitle()) == vbYes)
                    p.gNCEScanFile.clear();
            }
            if (on && p.gNCEScanFile.isEmpty()) {
                FileDialogOptions o;
                o.title = QStringLiteral("Specify NCE Scan Database");
                o.initialFolder = Globals().DatabaseFolder;
                o.filter = QStringLiteral("Access Database (*.mdb)|*.mdb");
                o.defaultSuffix = QStringLiteral("mdb");
                o.parent = this;
                if (const auto chosen = CurrentDialogService().GetOpenFileName(o); chosen && !chosen->isEmpty()) {
                    // The folder is remembered once a file has been chosen; a cancelled dialog
                    // changes neither the folder nor the file name.
                    modUtilForm::SaveMRUFolder("frmDispJobControl/GetNCEScanDialog",
                                               QFileInfo(*chosen).absolutePath().toStdString());
                    p.gNCEScanFile = *chosen;
                }
            }
        }
        UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap(proc, 1);
    }
}

void frmDispJobControl::SetVectorFlags()
{
    try {
        // SetRow is silent, so reading the settings into the rows does not write them back through
        // lbVector_Click.
        for (const auto& k : kVectorKeys)
            SetRow(k.list, k.row,
                   Get(QStringLiteral("Map"), QString::fromLatin1(k.key), QString::fromLatin1(k.def)) == QLatin1String("1"));
        if (Globals().gProgramMode == ModeFM) {
            // The row shows off: store it off too, so the map does not go on
            // drawing NCE openings the list says are switched off.
            SetRow(PanelList::lbVectorB, 4, false);
            Settings().SaveSetting(AppTitle(), QStringLiteral("Map"), QStringLiteral("gMapOptNCEScan"), false);
        }
    } catch (...) {
        JobControlTrap("SetVectorFlags", 1);
    }
}

// --- range, towers, buttons ------------------------------------------------------------------

QString frmDispJobControl::rangeCaption() const
{
    // In an FM job the caption has the map's own range text added, as in "Range: 30" and what
    // MapRangeCap() gives; AM and TV show the number alone.
    QString s = QStringLiteral("Range: ") + QString::number(Panel().MapRange);
    if (Globals().gProgramMode != ModeAM && Globals().gProgramMode != ModeTV)
        s += jobview::MapRangeCap();
    return s;
}

void frmDispJobControl::SetRange(int km)
{
    // A stored range beyond the slider raises its maximum first, so the value
    // is kept rather than cut to the design maximum.
    if (km > sliderClearance->maximum())
        sliderClearance->setMaximum(km);
    // setValue with the value the slider already has emits no valueChanged, so the handler is
    // called by hand. Without this a job opened at the slider's starting 30 km would not have its
    // caption and MapRange set.
    if (sliderClearance->value() == km)
        sliderClearance_Change();
    else
        sliderClearance->setValue(km);
}

void frmDispJobControl::sliderClearance_Change()
{
    try {
        // MapRange is what the rest of the program reads; it follows the slider at every move, and
        // the caption is made from it.
        Panel().MapRange = sliderClearance->value();
        frameClearance->setTitle(rangeCaption());
        // Before the map has been loaded there is nothing to redraw, so the range set by LoadSteps
        // at a first opening asks for no repaint.
        if (MapState().gMapLoaded || jobview::FirstLoadDoneHere())
            UpdateDisp(1000, true);
    } catch (...) {
        JobControlTrap("sliderClearance_Change", 1);
    }
}

namespace {

// The range a user may type: whole kilometres up to the mode's design
// maximum (4500 km AM, 750 km FM and TV).
numberbox::Range TypedRange(int mode)
{
    return {0, mode == ModeAM ? 4500.0 : 750.0, false, true};
}

}  // namespace

std::optional<frmDispJobControl::RangeEntry> frmDispJobControl::RangeFromEntry(const QString& answer, int mode)
{
    // A negative, fractional or too large range was once turned into some
    // other range without a word (-5 became 5, 1000 became 750, 12.5 became
    // 12); it is refused by the caller, and only a range as typed is taken.
    if (numberbox::Refusal(answer.trimmed(), QString(), TypedRange(mode)))
        return std::nullopt;
    // The cast loses nothing: what passed the test above is a whole number within the mode's
    // limits.
    const int km = static_cast<int>(answer.trimmed().toDouble());
    RangeEntry e;
    e.value = km;
    // The slider spans at least 500 km in AM and 100 km otherwise, and more when the entry needs
    // it. In an FM job an entry of 40 gives a maximum of 100, and 250 gives 250.
    e.maximum = std::max(km, mode == ModeAM ? 500 : 100);
    return e;
}

void frmDispJobControl::ApplyRangeEntry(const QString& answer)
{
    try {
        // One test decides, and the same limits then word the message, so the text the user reads
        // agrees with the refusal.
        const auto e = RangeFromEntry(answer, Globals().gProgramMode);
        if (!e) {
            // Said, not dropped: the slider keeps its range.
            if (const auto said = numberbox::Refusal(answer.trimmed(), QStringLiteral("Set Range to"),
                                                     TypedRange(Globals().gProgramMode)))
                MsgBox(*said, vbExclamation + vbOKOnly, QStringLiteral("New Range:"));
            return;
        }
        // This can lower the maximum as well as raise it. With an FM slider at 250 of 250, an
        // entry of 40 sets the maximum to 100, which pulls the value to 100, and SetRange then
        // takes it to 40. The redraws asked for on the way go through the one timer.
        sliderClearance->setMaximum(e->maximum);
        SetRange(e->value);
    } catch (...) {
        JobControlTrap("sliderClearance_MouseDown", 1);
    }
}

bool frmDispJobControl::eventFilter(QObject* watched, QEvent* event)
{
    // The panel is never narrower than its controls with the scroll bar
    // beside them: only its height scrolls.
    if (scrollControls && watched == scrollControls->widget() && event->type() == QEvent::LayoutRequest) {
        // The scroll bar's width is added whether or not the bar is showing, so the panel does not
        // change width when it appears.
        const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollControls);
        scrollControls->setMinimumWidth(scrollControls->widget()->minimumSizeHint().width() + bar);
        // The event goes on to the widget, whose own layout still has to act on it.
        return false;
    }
    if (watched == sliderClearance) {
        // A right press opens the entry box and is kept from the slider; a left press goes on to
        // it as usual.
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            bool ok = false;
            const QString answer = QInputDialog::getText(this, QStringLiteral("New Range:"), QStringLiteral("Set Range to:"),
                                                          QLineEdit::Normal, QString::number(Panel().MapRange), &ok);
            // Cancel leaves ok false and the range as it was; an empty text confirmed with OK is
            // passed on to be judged.
            if (ok)
                ApplyRangeEntry(answer);
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            // Up and Page Up enlarge the range, Down and Page Down narrow
            // it, as on an upright slider; Home and End go to the ends the
            // slider shows them at, Home to its left (0 km), End to its
            // right (the most). The move is the slider's own action, taken
            // here: handing the slider another key would bring it back
            // through this filter.
            auto* ke = static_cast<QKeyEvent*>(event);
            static const std::pair<int, QAbstractSlider::SliderAction> moves[] = {
                {Qt::Key_Up, QAbstractSlider::SliderSingleStepAdd},   {Qt::Key_Down, QAbstractSlider::SliderSingleStepSub},
                {Qt::Key_PageUp, QAbstractSlider::SliderPageStepAdd}, {Qt::Key_PageDown, QAbstractSlider::SliderPageStepSub},
                {Qt::Key_Home, QAbstractSlider::SliderToMinimum},     {Qt::Key_End, QAbstractSlider::SliderToMaximum}};
            for (const auto& [key, move] : moves) {
                if (ke->key() == key) {
                    // The action changes the slider's value, which emits valueChanged and so runs
                    // sliderClearance_Change as a drag would.
                    sliderClearance->triggerAction(move);
                    // Returning true keeps the slider from acting on the same key a second time;
                    // Left, Right and the other keys are not in the table and reach it.
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmDispJobControl::optASR_Click()
{
    try {
        // Stored before the redraw is asked for, so a paint that reads the setting finds the new
        // state.
        Put(QStringLiteral("Map"), QStringLiteral("gMapOptRegTwr"), optASR->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        UpdateDisp(100, false);
    } catch (...) {
        JobControlTrap("optASR_Click", 1);
    }
}

void frmDispJobControl::tbxMaxASRHt_Change()
{
    try {
        // Both boxes whole numbers, or nothing is stored ("5abc" is not 5 m).
        const auto typedMax = StoredNumber(tbxMaxASRHt->text()), typedMin = StoredNumber(tbxMinASRHt->text());
        // While one box is empty or half typed the other is not stored either, because the two are
        // checked against each other.
        if (!typedMax || !typedMin)
            return;
        const double mx = *typedMax, mn = *typedMin;
        // The check runs at each key typed. With a minimum of 50, typing 150 passes "1" and "15"
        // without storing them, and stores 150 when the last digit is in.
        if (mn <= mx && mx > 0) {
            Put(QStringLiteral("Map"), QStringLiteral("gMaxASRHt"), QString::number(mx));
            UpdateDisp(500, false);
        }
    } catch (...) {
        JobControlTrap("tbxMaxASRHt_Change", 1);
    }
}

void frmDispJobControl::tbxMinASRHt_Change()
{
    try {
        const auto typedMax = StoredNumber(tbxMaxASRHt->text()), typedMin = StoredNumber(tbxMinASRHt->text());
        // The same rule as for the maximum: both boxes must read as numbers before either is
        // compared.
        if (!typedMax || !typedMin)
            return;
        const double mx = *typedMax, mn = *typedMin;
        // 0 is a valid minimum (no lower limit); only the order is checked.
        if (mx >= mn && mn >= 0) {
            // Stores the minimum alone; the maximum has been stored by its own handler.
            Put(QStringLiteral("Map"), QStringLiteral("gMinASRHt"), QString::number(mn));
            UpdateDisp(500, false);
        }
    } catch (...) {
        JobControlTrap("tbxMinASRHt_Change", 1);
    }
}

void frmDispJobControl::ckASR_Click(QCheckBox* box)
{
    try {
        // Finds the setting by the box that was clicked. The last name stands for ckASRType, the
        // one box left of the seven connected to this handler; a new box needs its own line here.
        const char* key = box == ckASRConstruct  ? "gMapOptASRConstruct"
                          : box == ckASRGrant    ? "gMapOptASRGrant"
                          : box == ckASRTerm     ? "gMapOptASRTerm"
                          : box == ckASRHeight   ? "gMapOptASRHeight"
                          : box == ckASRRegNo    ? "gMapOptASRRegNo"
                          : box == ckASRSiteAMSL ? "gMapOptASRSAMSL"
                                                 : "gMapOptASRType";
        Put(QStringLiteral("Map"), QString::fromLatin1(key), box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        UpdateDisp(500, false);
    } catch (...) {
        JobControlTrap("ckASR_Click", 1);
    }
}

// A delay of 2 ms makes the repaint come almost at once, and the station table is not rebuilt.
void frmDispJobControl::cmdRefreshMap_Click() { UpdateDisp(2, false); }

void frmDispJobControl::cmdOptions_Click()
{
    try {
        if (MainWindowLoaded())
            MainWindow()->RunItem(QStringLiteral("MapOptions"));
    } catch (...) {
        JobControlTrap("cmdOptions_Click", 1);
    }
}

void frmDispJobControl::ASR_Save_Click()
{
    try {
        // With the towers switched off there is nothing to report, and the button does nothing.
        if (!optASR->isChecked())
            return;
        FileDialogOptions o;
        o.filter = QStringLiteral("Text Files (*.txt)|*.txt");
        o.defaultSuffix = QStringLiteral("txt");
        o.parent = this;
        // The file name is asked for first; a cancelled dialog or an empty name ends here without
        // a message.
        const auto path = CurrentDialogService().GetSaveFileName(o);
        if (!path || path->isEmpty())
            return;
        // The report needs the antenna structure database: without one there
        // is nothing to write, and the user is told so rather than "Done".
        if (StructWorkDB().isEmpty()) {
            MsgBox(QStringLiteral("No registered tower database was found; no report was written."),
                   vbOKOnly + vbExclamation, AppTitle());
            return;
        }
        // The report is written by a function registered from elsewhere; when none is there the
        // user is told, since calling an empty one would throw.
        if (!jobview::Map().printASR) {
            MsgBox(QStringLiteral("The registered tower report is not part of this program."), vbOKOnly + vbInformation,
                   AppTitle());
            return;
        }
        // "Done" is said when the report function returns true; on false nothing more is said
        // here.
        if (jobview::Map().printASR(*path, true))
            MsgBox(QStringLiteral("Done"), vbOKOnly, AppTitle());
    } catch (...) {
        JobControlTrap("ASR_Save_Click", 1);
    }
}

void frmDispJobControl::cmdTest_Click()
{
    try {
        // The registered opener gives the window the map centre and the
        // market file of the resource folder.
        if (modUtilForm::IsFormLoaded("frmLPFMGrid"))
            return;
        // A second press while the window is loaded ends above, so one grid window is open at a
        // time.
        if (jobview::Shell().openForm)
            jobview::Shell().openForm(QStringLiteral("frmLPFMGrid"));
    } catch (...) {
        JobControlTrap("cmdTest_Click", 1);
    }
}

// --- window events ----------------------------------------------------------------------------

void frmDispJobControl::closeEvent(QCloseEvent* event)
{
    // A close from code, or one while Unload is under way, goes through; only a close asked for by
    // the window system reaches the part below.
    if (unloading_ || event->spontaneous() == false) {
        event->accept();
        return;
    }
    // The user cannot close the panel while the job is open: it goes down to
    // an icon instead and unloads with the job.
    event->ignore();
    showMinimized();
}

void frmDispJobControl::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The toolbar is brought up to date when the panel takes the focus, provided the main window
    // exists.
    if (MainWindowLoaded())
        MainWindow()->My_Buttons();
}

void frmDispJobControl::UpdateMouseInfoForm(double lat, double lon)
{
    // The result is kept, as the notices must be shown between this call and the repaint it may
    // lead to.
    const bool shown = oneclick::UpdateMouseInfoForm(lat, lon);
    // What the click's terrain figures found missing is told now, before
    // the repaint that marks the site, never in the middle of it.
    FlushTerrainNotices();
    // A repaint is asked for after 1 ms, without the station table, when the click was shown;
    // otherwise the map stays as it is.
    if (shown)
        UpdateDisp(1, false);
}

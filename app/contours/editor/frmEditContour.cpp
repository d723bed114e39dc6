/*
 * Runs the window that edits one stored FM contour and prints its reports. LoadRecord copies the
 * entry that gContourIndex selects into the engine's shared gCurContour; the controls then write
 * to that working record, reached through Work(), and the stored list stays as it was until Apply.
 * ChangePending marks an open edit and closes Print and Export until Apply has read the boxes,
 * written the record back and had it computed or stored. The constructor must build the pages
 * before it connects them and connect them before LoadRecord fills them, with loading_ set so that
 * filling does not count as editing. The free functions turn a contour record into report data and
 * let the program's print code reach the open window.
 */
#include "app/contours/editor/frmEditContour.h"

#include "app/core/StoredFlags.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourOptions.h"
#include "app/contours/editor/PopArea.h"
#include "app/contours/editor/ContourRadialStar.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/EditBoxes.h"
#include "app/contours/reports/RadialERPCsv.h"
#include "app/contours/reports/ReportHeader.h"
#include "app/core/BasicVal.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modDegreesText.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/core/modBinDB.h"
#include "app/terrain/HATRadInfo.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/frmRadProfile.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/modData.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A QPointer goes null by itself when the window is destroyed, so Instance() gives null and not a
// dangling pointer. The constructor sets it, so a second window would take the place of the first
// here.
QPointer<frmEditContour> gInstance;

const char* kEditForm = "frmEditContour";

// Seven significant digits without trailing zeros: 45.0 gives "45", 22.5 gives "22.5" and 360/7
// gives "51.42857". The entries of Combo1 are made and looked up through this same function, so
// both sides must keep the same format.
QString Shortest(double v) { return QString::number(v, 'g', 7); }

// The layout is created with the box as its parent, which also installs it. Add depends on that:
// it uses g->layout() without a test, so it must be given a box made here.
QGroupBox* Group(const QString& caption, QWidget* parent)
{
    auto* g = new QGroupBox(caption, parent);
    new QVBoxLayout(g);
    return g;
}

void Add(QGroupBox* g, QWidget* w) { g->layout()->addWidget(w); }

// A captioned frame holding one new T, placed in the page's grid.
template <class T>
T* Framed(const QString& caption, QGridLayout* grid, int row, int col, int rowSpan = 1, int colSpan = 1)
{
    // parentWidget() finds the page because each page's grid is constructed directly on its
    // widget; a grid not yet installed on a widget would give the group no parent.
    auto* g = Group(caption, grid->parentWidget());
    auto* w = new T(g);
    Add(g, w);
    grid->addWidget(g, row, col, rowSpan, colSpan);
    return w;
}

// What the number boxes take: the FM class table's ERP; a contour's level
// in dB(uV/m) or mV/m and its antenna HAAT; a rotation in whole degrees.
constexpr numberbox::Range kFmErpKw = kFMErp_kW;
constexpr numberbox::Range kFmLevelDbu = kContourField_dBu;
constexpr numberbox::Range kFmLevelMvm = kContourField_mVm;
constexpr numberbox::Range kFmHaatM = kContourHaat_m;
constexpr numberbox::Range kFmRotation{0, 359, false, true};
// The channels from the curves' first TV channel to their last FM one: an
// FM contour, or a TV channel 6 station drawn as one. The engine refuses one
// between the bands (84 to 199) by name.
constexpr numberbox::Range kFmChannel{qvxFCCCurves02::modData::kTVChannels.least,
                                      qvxFCCCurves02::modData::kFMChannels.most, false, true};

// The text does two jobs: it is shown, and ConnectFields reads the count back from its leading
// number ("36 (10 deg)" gives 36). The order must match the counts array in RadialsItemIndex,
// which returns positions in this list.
const QStringList& RadialItems()
{
    static const QStringList items = {QStringLiteral("8 (45 deg)"),  QStringLiteral("12 (30 deg)"),
                                      QStringLiteral("24 (15 deg)"), QStringLiteral("36 (10 deg)"),
                                      QStringLiteral("72 (5 deg)"),  QStringLiteral("180 (2 deg)"),
                                      QStringLiteral("360 (1 deg)")};
    return items;
}

}  // namespace

// Brings any number into whole degrees from 0 to 359. It holds at the ends and does not wrap: 365
// gives 359, not 5, and -10 gives 0. NaN and both infinities give 0, tested first because their
// conversion to int is undefined. Halves go to the even neighbour under the default rounding mode,
// so 44.5 gives 44 and 45.5 gives 46.
int ClampRotation(double typed)
{
    if (!std::isfinite(typed) || typed < 0)
        return 0;
    if (typed > 359)
        return 359;
    return static_cast<int>(std::nearbyint(typed));
}

// Changes a visibility code to its shown or hidden partner. Each pair holds the shown code first:
// hiding 10 gives -10, and showing 0 gives -1. A code already in the state asked for, or in none
// of the pairs, comes back unchanged; LoadRecord relies on this to tell the state of a stored
// code.
std::int16_t VisibilityFor(std::int16_t code, bool show)
{
    static const std::int16_t pairs[][2] = {{-1, 0}, {10, -10}, {11, -11}, {12, -12}, {-13000, -13001}};
    for (const auto& p : pairs) {
        if (show && code == p[1])
            return p[0];
        if (!show && code == p[0])
            return p[1];
    }
    return code;
}

// Finds the row of the radial list for a stored count, after RadialListCount has turned it into a
// list count. A result that is not in the array selects the last row, 360, so the caller always
// gets a valid index.
int RadialsItemIndex(int numRads)
{
    const int count = RadialListCount(numRads);
    const int counts[] = {8, 12, 24, 36, 72, 180, 360};
    for (int i = 0; i < 7; ++i)
        if (counts[i] == count)
            return i;
    return 6;
}

// Copies out of a contour what the report printers need, so they work from plain data and not from
// the editor. LoadRecord also calls it, with 0 radials, to get the datum name and the coordinates
// as the reports give them.
ContourReportData ReportDataOf(const FMContourInfo& c, int numRadials)
{
    ContourReportData d;
    FillReportHeader(d, c.ID, c.Site.Lat(), c.Site.Lon());
    d.chan = c.Chan;
    d.stationClass = c.StnClass;
    d.dBu = c.dBu;
    d.curve = c.Curve;
    d.erpKw = c.mERP;
    d.haatM = c.Ant_HAAT;
    d.amslM = c.Ant_AMSL;
    // Terrain codes start at 1; with a lower one there is no database to ask for a name and
    // terrainName stays as it was constructed.
    if (c.Tres >= 1)
        d.terrainName = QString::fromStdString(modBinDB::GetDBDefn(c.Tres).DBName.trimmed()).trimmed();
    d.showSpreadPop = SpreadCensusOn();
    d.showBlockPop = BlockCensusOn();
    // The polygon is built once for both counts, and not at all when neither census is switched
    // on.
    if (d.showBlockPop || d.showSpreadPop) {
        ::Contour shape = BuildContourShape(c, c.Site.Lat(), c.Site.Lon());
        if (d.showBlockPop)
            d.blockPop = CensusBlockPopulation(shape.MyPolygon);
        if (d.showSpreadPop)
            d.spreadPop = SpreadPopulation(shape.MyPolygon);
    }
    d.numRadials = numRadials;
    d.dist = c.Dist_to_Cont;
    d.apat = c.APat;
    d.rotation = c.ant_rot;
    d.siteHatM = c.Site_HAT;
    // The number of HAT radials is read from element 1 of the array, not from its size. A count
    // outside 1 to 12 leaves hatRadials empty, which also keeps the loop inside the records a
    // contour can hold.
    const int hatCount = c.HAT_RadInfo[1].NumRadials;
    if (hatCount >= 1 && hatCount <= 12)
        for (int i = 0; i < hatCount; ++i) {
            const HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(i)];
            d.hatRadials.push_back({h.Valid != 0, h.AvgHeight, h.MaxHeight, h.MinHeight});
        }
    d.radialHat = c.Radial_HAT;
    return d;
}

bool SpreadCensusOn()
{
    return storedflags::Read(storedflags::kConSpreadCensus);
}

bool BlockCensusOn()
{
    return storedflags::Read(storedflags::kConBlockCensus);
}

// Gathers one census report: the contour header, the census in use and the counts. The coverage
// kinds take the list CountCoverageCensus returns, while the selected kinds wrap the single count
// of this contour in a list of one, so the printer handles both alike. The captions are filled
// last, when header and counts are in place.
CensusReportData CensusReportDataOf(const FMContourInfo& c, int numRadials, CensusReportKind kind)
{
    CensusReportData d;
    d.header = ReportDataOf(c, numRadials);
    d.censusLine = CensusLineInUse(true);
    if (kind == CensusReportKind::CoverageSummary || kind == CensusReportKind::CoverageDetail)
        d.counts = CountCoverageCensus(c, c.Site.Lat(), c.Site.Lon());
    else
        d.counts = {CountCensus(c, c.Site.Lat(), c.Site.Lon())};
    FillCensusCaptions(d);
    return d;
}

// Null when no editor window exists; callers must test it.
frmEditContour* frmEditContour::Instance() { return gInstance.data(); }

frmEditContour::frmEditContour(QWidget* parent) : ContourEditorDialog(parent, kEditForm)
{
    gInstance = this;
    setWindowTitle(QStringLiteral("Contour Details:"));
    // Set before any control exists and cleared after the load, so the change handlers that run
    // while the boxes are filled cannot mark the contour as edited.
    loading_ = true;
    auto* top = new QVBoxLayout(this);
    MakePages(4);
    top->addWidget(tbsOptions);
    // Each of these adds its tab and then sets a tooltip by fixed index, 0 to 4 in this order, and
    // LoadRecord enables the radials page as tab 2. Moving a page means changing those indexes
    // too.
    MakeGeneralPage();
    MakeAntennaPage();
    MakeRadialsPage();
    MakeAppearancePage();
    MakePopAreaPage();
    auto* buttons = new QHBoxLayout;
    AddEditButtons(buttons, true, {{&cmdPrint, "Print...", [this] { cmdPrint_Click(); }}});
    top->addLayout(buttons);
    ConnectFields();
    numberbox::Declare(tbxERP, QStringLiteral("ERP (kW)"), kFmErpKw);
    numberbox::Declare(tbxAntHAAT, QStringLiteral("HAAT (meters)"), kFmHaatM);
    numberbox::Declare(tbxRotation, QStringLiteral("Rotation"), kFmRotation);
    // The list holds the FM channels 200 to 300; a stored channel outside it
    // (a TV channel 6 studied beside FM) is shown and kept.
    numberbox::Declare(cbxChan->lineEdit(), QStringLiteral("Channel"), kFmChannel);
    DeclareLevel();

    try {
        // The contour manager is locked while this window is open, since both work on the same
        // engine list and index. closeEvent and the destructor release it.
        if (EditorHooks().lockManager)
            EditorHooks().lockManager(true);
        ContourEngine().gEditResult.clear();
        sigUnits_ = EditorHooks().managerFieldUnits ? EditorHooks().managerFieldUnits() : 0;
        // Any unit other than 1 selects the dB button. setChecked does not emit clicked, so
        // optSig_Click does not run and nothing is converted here.
        optSig[static_cast<std::size_t>(sigUnits_ == 1 ? 1 : 0)]->setChecked(true);
        // terrain_ and the items of cboTRes are filled in step, and the row number is later used
        // directly as an index into terrain_. Sorting or filtering one without the other would
        // store the wrong terrain code.
        terrain_ = TerrainChoices();
        for (const TerrainChoice& c : terrain_)
            cboTRes->addItem(c.text);
        LoadRecord();
    } catch (...) {
        Trap("Form_Load");
    }
    loading_ = false;
    // A freshly loaded record has no edits: Apply starts disabled, while Print and Export are
    // open. This also holds after a trapped failure in the load.
    changesPending_ = false;
    cmdApply->setEnabled(false);
    cmdPrint->setEnabled(true);
    cmdExport->setEnabled(true);
}

void frmEditContour::MakeGeneralPage()
{
    auto* general = new QWidget;
    auto* gl = new QGridLayout(general);
    tbxID = Framed<QLineEdit>(QStringLiteral("Contour ID"), gl, 0, 0, 1, 2);
    auto* chanBox = Group(QStringLiteral("Chan/Class"), general);
    cbxChan = new QComboBox(chanBox);
    // Being editable gives the combo box a line edit, which the constructor, CommitBoxes and
    // BoxesTakeTheirText take from it without a test. It also lets a channel outside 200 to 300 be
    // typed.
    cbxChan->setEditable(true);
    for (int ch = 200; ch <= 300; ++ch)
        cbxChan->addItem(QString::number(ch));
    cbxClass = new QComboBox(chanBox);
    cbxClass->setEditable(true);
    cbxClass->addItems({QStringLiteral("D"), QStringLiteral("DM"), QStringLiteral("DB"), QStringLiteral("DX"),
                        QStringLiteral("L2"), QStringLiteral("L1"), QStringLiteral("A3"), QStringLiteral("A"),
                        QStringLiteral("B1"), QStringLiteral("B"), QStringLiteral("C3"), QStringLiteral("C2"),
                        QStringLiteral("C1"), QStringLiteral("C0"), QStringLiteral("C")});
    Add(chanBox, cbxChan);
    Add(chanBox, cbxClass);
    gl->addWidget(chanBox, 1, 0);
    auto* radBox = Group(QStringLiteral("# of Radials"), general);
    tbxRadials = new QComboBox(radBox);
    tbxRadials->addItems(RadialItems());
    Add(radBox, tbxRadials);
    gl->addWidget(radBox, 1, 1);
    auto* sigBox = Group(QStringLiteral("Signal Level"), general);
    optSig[0] = new QRadioButton(QStringLiteral("dB(uV)"), sigBox);
    optSig[1] = new QRadioButton(QStringLiteral("mV/m"), sigBox);
    tbxdBu = new QLineEdit(sigBox);
    Add(sigBox, tbxdBu);
    Add(sigBox, optSig[0]);
    Add(sigBox, optSig[1]);
    gl->addWidget(sigBox, 2, 0);
    auto* llBox = Group(QStringLiteral("Latitude/Longitude {NAD-83}"), general);
    // LoadRecord finds this box by its object name to put the contour's datum in the title; the
    // NAD-83 caption is what stands there until then. A renamed box would silently keep it.
    llBox->setObjectName(QStringLiteral("fraLatLon"));
    lblLat = new QLabel(llBox);
    lblLon = new QLabel(llBox);
    Add(llBox, lblLat);
    Add(llBox, lblLon);
    gl->addWidget(llBox, 2, 1);
    tbsOptions->addTab(general, QStringLiteral("General"));
    tbsOptions->setTabToolTip(0, QStringLiteral("Set General Contour Options"));
}

void frmEditContour::MakeAntennaPage()
{
    auto* antenna = new QWidget;
    auto* al = new QGridLayout(antenna);
    tbxERP = Framed<QLineEdit>(QStringLiteral("ERP (kW)"), al, 0, 0);
    lblAntAMSL = Framed<QLabel>(QStringLiteral("AMSL (meters)"), al, 0, 1);
    tbxAntHAAT = Framed<QLineEdit>(QStringLiteral("HAAT (meters)"), al, 0, 2);
    auto* antBox = Group(QStringLiteral("Antenna Information:"), antenna);
    optPattern[0] = new QRadioButton(QStringLiteral("Omni"), antBox);
    optPattern[1] = new QRadioButton(QStringLiteral("Directional"), antBox);
    lblAntPat = new QLabel(antBox);
    Add(antBox, optPattern[0]);
    Add(antBox, optPattern[1]);
    Add(antBox, lblAntPat);
    Add(antBox, new QLabel(QStringLiteral("Rotation"), antBox));
    tbxRotation = new QLineEdit(antBox);
    Add(antBox, tbxRotation);
    cmdChoosePattern = new QPushButton(QStringLiteral("Edit Antenna"), antBox);
    Add(antBox, cmdChoosePattern);
    al->addWidget(antBox, 1, 0, 1, 3);
    tbsOptions->addTab(antenna, QStringLiteral("Antenna"));
    tbsOptions->setTabToolTip(1, QStringLiteral("Set Contour Antenna Options"));
}

void frmEditContour::MakeRadialsPage()
{
    auto* radials = new QWidget;
    auto* rl = new QGridLayout(radials);
    tbxSiteHAT = Framed<QLineEdit>(QStringLiteral("Site HAT"), rl, 0, 0);
    tbxSiteHAT->setReadOnly(true);
    cbxManual = new QCheckBox(QStringLiteral("Use Manual HAT"), radials);
    // Shown for information: LoadRecord sets the check by comparing heights, and the user cannot
    // change it.
    cbxManual->setEnabled(false);
    rl->addWidget(cbxManual, 1, 0);
    auto* selBox = Group(QStringLiteral("Selected Radials:"), radials);
    Picture8 = new ContourRadialStar(selBox);
    Add(selBox, Picture8);
    Combo1 = new QComboBox(selBox);
    Add(selBox, Combo1);
    cmdProfile = new QPushButton(QStringLiteral("Profile"), selBox);
    Add(selBox, cmdProfile);
    rl->addWidget(selBox, 0, 1, 2, 1);
    cmdExport = new QPushButton(QStringLiteral("Export"), radials);
    rl->addWidget(cmdExport, 2, 1);
    tbsOptions->addTab(radials, QStringLiteral("HAT Radials"));
    tbsOptions->setTabToolTip(2, QStringLiteral("HAT Radial Information"));
}

void frmEditContour::MakeAppearancePage()
{
    auto* look = new QWidget;
    auto* ll = new QGridLayout(look);
    auto* curveBox = Group(QStringLiteral("Curve"), look);
    optCurve[0] = new QRadioButton(QStringLiteral("50:50"), curveBox);
    optCurve[1] = new QRadioButton(QStringLiteral("50:10"), curveBox);
    tbxAdj = new QLineEdit(curveBox);
    Add(curveBox, optCurve[0]);
    Add(curveBox, optCurve[1]);
    Add(curveBox, tbxAdj);
    ll->addWidget(curveBox, 0, 0);
    auto* colorBox = Group(QStringLiteral("Color"), look);
    ColorSample = new QFrame(colorBox);
    ColorSample->setMinimumSize(40, 20);
    ColorSample->setAutoFillBackground(true);
    cmdColor = new QPushButton(QStringLiteral("Select"), colorBox);
    Add(colorBox, ColorSample);
    Add(colorBox, cmdColor);
    ll->addWidget(colorBox, 0, 1);
    cboTRes = Framed<QComboBox>(QStringLiteral("Terrain Resolution:"), ll, 1, 0);
    auto* visBox = Group(QStringLiteral("Visibility"), look);
    optVisible[0] = new QRadioButton(QStringLiteral("Show Contour"), visBox);
    optVisible[1] = new QRadioButton(QStringLiteral("Hide Contour"), visBox);
    Add(visBox, optVisible[0]);
    Add(visBox, optVisible[1]);
    ll->addWidget(visBox, 1, 1);
    tbsOptions->addTab(look, QStringLiteral("Appearance"));
    tbsOptions->setTabToolTip(3, QStringLiteral("Set Contour Appearance Options"));
}

void frmEditContour::MakePopAreaPage()
{
    auto* pop = new QWidget;
    auto* pl = new QGridLayout(pop);
    lblArea = Framed<QLabel>(QStringLiteral("Contour Area:"), pl, 0, 0);
    lblPopCount = Framed<QLabel>(QStringLiteral("Contour Pop-Count:"), pl, 0, 1);
    cbxOverlap = Framed<QComboBox>(QStringLiteral("Overlap With:"), pl, 1, 0, 1, 2);
    lblOLArea = Framed<QLabel>(QStringLiteral("Overlap Area:"), pl, 2, 0);
    lblOLPopCount = Framed<QLabel>(QStringLiteral("Overlap Pop-Count:"), pl, 2, 1);
    tbsOptions->addTab(pop, QStringLiteral("Pop/Area"));
    tbsOptions->setTabToolTip(4, QStringLiteral("Population Counts and Area in Contour"));
}

// The signal chosen for each control matters. clicked, activated and textEdited come from the user
// alone, while textChanged and currentTextChanged also fire when the code sets a text. The
// handlers on the latter therefore run during LoadRecord and write to the working record even
// though loading_ keeps ChangePending quiet.
void frmEditContour::ConnectFields()
{
    // The stored ID joins a name and a key, and the box shows the name alone. A rename splits off
    // the old key and joins it to the new name, so the contour keeps its number; a key that is not
    // numeric becomes 0.
    connect(tbxID, &QLineEdit::textChanged, this, [this](const QString& t) {
        QString name, key;
        SplitContourID(Work().ID, name, key);
        bool numeric = false;
        const int k = key.trimmed().toInt(&numeric);
        Work().ID = MakeContourID(t, numeric ? k : 0);
        ChangePending();
    });
    // Runs on each keystroke, so typing 201 passes through 2 and 20 on the way. A text that is no
    // whole number from 1 to 32767, the span of the 16-bit field, leaves the stored channel alone;
    // CommitBoxes reads the finished text again on Apply.
    connect(cbxChan, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        bool ok = false;
        const int ch = t.toInt(&ok);
        if (ok && ch >= 1 && ch <= 32767) {
            Work().Chan = static_cast<std::int16_t>(ch);
            ChangePending();
        }
    });
    connect(cbxClass, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        Work().StnClass = t.trimmed();
        ChangePending();
    });
    connect(tbxRadials, &QComboBox::activated, this, [this](int i) {
        Work().numRads = static_cast<std::int16_t>(Val(RadialItems()[i]));
        ChangePending();
    });
    for (int i = 0; i < 2; ++i)
        connect(optSig[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optSig_Click(i); });
    connect(tbxdBu, &QLineEdit::textEdited, this, [this] { ChangePending(); });
    // For the level, ERP and HAAT the work is split: typing marks the edit at once, and the value
    // is stored when the box is left. An unreadable text stores nothing here.
    connect(tbxdBu, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        if (ReadNumber(tbxdBu, v))
            Work().dBu = LevelOfBox(v, sigUnits_);
    });
    connect(tbxERP, &QLineEdit::textEdited, this, [this] { ChangePending(); });
    connect(tbxERP, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        if (ReadNumber(tbxERP, v))
            Work().mERP = static_cast<float>(v);
    });
    connect(tbxAntHAAT, &QLineEdit::textEdited, this, [this] { ChangePending(); });
    connect(tbxAntHAAT, &QLineEdit::editingFinished, this, [this] {
        double v = 0;
        if (ReadNumber(tbxAntHAAT, v)) {
            // The antenna's height above sea level moves with its HAAT, because the difference
            // siteHAT_ belongs to the site and stays fixed. With siteHAT_ at 120, a typed HAAT of
            // 100 gives an AMSL of 220.
            Work().Ant_HAAT = static_cast<float>(v);
            Work().Ant_AMSL = static_cast<float>(v) + siteHAT_;
            lblAntAMSL->setText(QString::number(std::lround(Work().Ant_AMSL)));
        }
    });
    connect(optPattern[0], &QRadioButton::clicked, this, [this] {
        Work().ant = QStringLiteral("Omni");
        cmdChoosePattern->setEnabled(false);
    });
    connect(optPattern[1], &QRadioButton::clicked, this, [this] {
        // Coming from Omni, the contour gets back the pattern name it has in the stored list, or
        // "Edited" if it was omnidirectional there too. When the working record already names a
        // pattern, a click changes nothing in it.
        if (Work().ant == QLatin1String("Omni")) {
            const FMContourInfo* e = Edited();
            Work().ant = e && e->ant != QLatin1String("Omni") ? e->ant : QStringLiteral("Edited");
        }
        cmdChoosePattern->setEnabled(true);
    });
    connect(tbxRotation, &QLineEdit::textChanged, this, [this] { tbxRotation_Change(); });
    connect(cmdChoosePattern, &QPushButton::clicked, this, [this] { cmdChoosePattern_Click(); });
    for (int i = 0; i < 2; ++i)
        connect(optCurve[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] {
            Work().Curve = static_cast<std::int16_t>(i);
            ChangePending();
        });
    connect(tbxAdj, &QLineEdit::textChanged, this, [this](const QString& t) { Work().Adjacency = t; });
    connect(cmdColor, &QPushButton::clicked, this, [this] { cmdColor_Click(); });
    connect(cboTRes, &QComboBox::activated, this, [this](int i) { cboTRes_Click(i); });
    for (int i = 0; i < 2; ++i)
        connect(optVisible[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { Work().Visible = VisibilityFor(Work().Visible, i == 0); });
    connect(cbxOverlap, &QComboBox::activated, this, [this](int i) { cbxOverlap_Click(i); });
    connect(Combo1, &QComboBox::activated, this, [this](int) { Combo1_Click(); });
    connect(Picture8, &ContourRadialStar::LabelClicked, this, [this](int i) { lbl8_Click(i); });
    connect(cmdProfile, &QPushButton::clicked, this, [this] { cmdProfile_Click(); });
}

frmEditContour::~frmEditContour()
{
    // Covers a window destroyed without being closed. After a normal close the hook has already
    // had its false from closeEvent and gets it a second time.
    if (EditorHooks().lockManager)
        EditorHooks().lockManager(false);
}

// This is the engine's own record, not a copy held by the window, so other code that uses
// gCurContour sees edits before they are applied.
FMContourInfo& frmEditContour::Work() { return ContourEngine().gCurContour; }

// gContourIndex counts from 1: with 3 selected, the entry is gContours[2]. Zero, a negative index
// or one past the end gives null. The pointer leads into the list itself, so ask again after
// anything that may change the list, as cmdApply_Click does.
const FMContourInfo* frmEditContour::Edited() const
{
    const ContourEngineState& s = ContourEngine();
    if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
        return nullptr;
    return &s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)];
}

// Takes the number in a box without checking its declared range; the range is tested by numberbox.
// On false v must not be used, since it may already hold the number that was turned down.
bool frmEditContour::ReadNumber(QLineEdit* box, double& v) const
{
    if (RefuseDecimalComma(box->text(), windowTitle()))
        return false;
    // The whole text or nothing: "5abc" leaves the record as it was, and OK refuses it by name.
    const std::optional<double> typed = modPropagation::TextNumber(box->text());
    if (!typed)
        return false;
    v = *typed;
    // The limit leaves ample room below the largest float (about 3.4e38), into which the callers
    // narrow the value.
    return std::isfinite(v) && std::abs(v) < 1e30;
}

// Starts the edit afresh from the stored entry and fills the controls from it. Setting texts runs
// the textChanged handlers, which write back to the working record, so fields they could alter
// (ID, class, channel) are saved first and put back after. With no entry selected it does nothing.
void frmEditContour::LoadRecord()
{
    const FMContourInfo* e = Edited();
    if (!e)
        return;
    // The earlier value is restored at the end, so a call from the constructor, already loading,
    // does not end that state too soon.
    const bool wasLoading = loading_;
    loading_ = true;
    Work() = *e;
    FMContourInfo& w = Work();
    QString name, key;
    SplitContourID(w.ID, name, key);
    setWindowTitle(QStringLiteral("Contour Details: ") + name.trimmed() + QStringLiteral(" -- ") + w.Adjacency);
    // A stored ID keeps its text exactly until the user renames the contour.
    const QString id = w.ID;
    tbxID->setText(name.trimmed());
    w.ID = id;
    numRadials_ = w.numRads;
    tbxRadials->setCurrentIndex(RadialsItemIndex(w.numRads));
    // A channel or class outside the lists is shown as stored and kept.
    const QString chan = QString::number(w.Chan);
    if (cbxChan->findText(chan) < 0)
        cbxChan->addItem(chan);
    cbxChan->setCurrentText(chan);
    const QString cls = w.StnClass;
    if (!cls.isEmpty() && cbxClass->findText(cls) < 0)
        cbxClass->addItem(cls);
    cbxClass->setCurrentText(cls);
    // The handler has just stored the trimmed text of the combo box, and selecting the channel may
    // have changed that field as well. Both go back to their stored values, so opening the window
    // alters nothing.
    w.StnClass = cls;
    w.Chan = e->Chan;
    ShowLevel(w.dBu);
    // The part of the sea-level height that is not HAAT: 350 AMSL with 230 HAAT leaves 120. It is
    // kept unrounded for the sums that follow a typed HAAT, while the box shows one decimal.
    siteHAT_ = w.Ant_AMSL - w.Ant_HAAT;
    tbxSiteHAT->setText(QString::number(siteHAT_, 'f', 1));
    const ContourReportData where = ReportDataOf(w, 0);
    if (auto* ll = findChild<QGroupBox*>(QStringLiteral("fraLatLon")))
        ll->setTitle(QStringLiteral("Latitude/Longitude {%1}").arg(where.datum));
    lblLat->setText(modMapping::LatDMS(where.lat));
    lblLon->setText(modMapping::LonDMS(where.lon));
    const bool omni = w.ant == QLatin1String("Omni");
    lblAntPat->setText(omni ? QString() : w.ant);
    optPattern[omni ? 0 : 1]->setChecked(true);
    cmdChoosePattern->setEnabled(!omni);
    tbxAntHAAT->setText(Shortest(w.Ant_HAAT));
    tbxERP->setText(Shortest(w.mERP));
    // A contour drawn by hand ("Manual Contour") has its distances typed, not
    // computed from a power, a height and a pattern: those boxes only show.
    const bool drawn = contourmgr::DrawnByHand(w);
    // Read-only rather than disabled, and CommitBoxes takes the state of tbxERP as its sign that
    // the contour is drawn by hand. Changing how this box is locked would break that test.
    for (QLineEdit* e : {tbxERP, tbxAntHAAT, tbxRotation})
        e->setReadOnly(drawn);
    cbxChan->setEnabled(!drawn);
    lblAntAMSL->setText(QString::number(std::lround(w.Ant_AMSL)));
    tbxRotation->setText(QString::number(w.ant_rot));
    hatRadCount_ = w.HAT_RadInfo[1].NumRadials;
    Combo1->clear();
    if (hatRadCount_ > 12) {
        // A record cannot hold more than 12 HAAT radials: a larger count is
        // damage, and the page is left without a star.
        Trap("InitStar");
        hatRadCount_ = 0;
    }
    if (hatRadCount_ > 0) {
        // The star, and the radials the profile window draws.
        Picture8->InitStar(hatRadCount_);
        // The profile window reads this shared list, so it must hold the radials of the contour on
        // screen.
        gHATRadInfo.assign(w.HAT_RadInfo.begin(), w.HAT_RadInfo.begin() + hatRadCount_);
        // With seven radials or more, a thick line marks those that hold terrain points and a thin
        // one those that do not.
        for (int i = 0; i < hatRadCount_ && hatRadCount_ >= 7; ++i)
            Picture8->SetWidth(i, w.HAT_RadInfo[static_cast<std::size_t>(i)].NumPoints >= 1 ? 3 : 1);
        // The text in row i is the bearing of radial i: with 8 radials the rows run 0, 45, 90 and
        // so on to 315. SelectedRadial turns the text back into the index.
        for (int i = 0; i < hatRadCount_; ++i)
            Combo1->addItem(Shortest(i * 360.0 / hatRadCount_));
        // Tells whether the site height was entered by hand: the mean over the radials that have
        // points is compared with siteHAT_, both rounded to a tenth. A mean of 100.04 against
        // 100.0 counts as equal; 112.3 against 100.0 ticks the box. With no usable radial the mean
        // is 0.
        double sum = 0;
        int used = 0;
        for (int i = 0; i < hatRadCount_; ++i)
            if (w.HAT_RadInfo[static_cast<std::size_t>(i)].NumPoints >= 1) {
                sum += w.HAT_RadInfo[static_cast<std::size_t>(i)].AvgHeight;
                ++used;
            }
        const double mean = used ? std::round(sum / used * 10) / 10 : 0;
        cbxManual->setChecked(mean != std::round(siteHAT_ * 10) / 10);
    }
    // Fewer than seven radials leave the page closed, even though its star and list were filled
    // above.
    tbsOptions->setTabEnabled(2, hatRadCount_ >= 7);
    // Every terrain source, a 1-second one included, shows as its reader's entry.
    cboTRes->setCurrentIndex(-1);
    // Entries with a code below 1 are no terrain source and are passed over. If none matches, the
    // combo box stays without a selection and the record keeps its code.
    for (std::size_t i = 0; i < terrain_.size(); ++i)
        if (terrain_[i].code >= 1 && terrain_[i].code == w.Tres)
            cboTRes->setCurrentIndex(static_cast<int>(i));
    ShowColor();
    optCurve[w.Curve == 1 ? 1 : 0]->setChecked(true);
    tbxAdj->setText(w.Adjacency);
    // If hiding would change the code it is a shown one, and the reverse: 10 would become -10, so
    // it is shown. A code outside the pairs answers false to both, and the buttons are disabled so
    // that the special code is kept.
    const bool shown = VisibilityFor(w.Visible, false) != w.Visible;
    const bool hidden = VisibilityFor(w.Visible, true) != w.Visible;
    optVisible[0]->setEnabled(shown || hidden);
    optVisible[1]->setEnabled(shown || hidden);
    if (shown)
        optVisible[0]->setChecked(true);
    else if (hidden)
        optVisible[1]->setChecked(true);
    popAreaLoaded_ = false;
    DeclareLevel();
    loading_ = wasLoading;
}

// The color is stored as a Visual Basic number and converted for the palette. The swatch shows it
// because its background is filled from the Window role.
void frmEditContour::ShowColor()
{
    QPalette p = ColorSample->palette();
    p.setColor(QPalette::Window, VbToQColor(Work().Color));
    ColorSample->setPalette(p);
}

// Opens the pending state: Apply becomes available, and Print and Export close because they must
// report a contour that has been applied. cmdApply_Click ends the state. During a load the call
// has no effect.
void frmEditContour::ChangePending()
{
    if (loading_)
        return;
    changesPending_ = true;
    cmdApply->setEnabled(true);
    cmdExport->setEnabled(false);
    cmdPrint->setEnabled(false);
}

// The accepted range and the name used in a refusal depend on the unit, so this must run again
// each time sigUnits_ changes.
void frmEditContour::DeclareLevel()
{
    numberbox::Declare(tbxdBu, sigUnits_ == 1 ? QStringLiteral("Signal Level (mV/m)") : QStringLiteral("Signal Level dB(uV)"),
                       sigUnits_ == 1 ? kFmLevelMvm : kFmLevelDbu);
}

void frmEditContour::optSig_Click(int index)
{
    const int before = sigUnits_;
    sigUnits_ = index;
    DeclareLevel();
    double v = 0;
    // A click on the unit already chosen has nothing to convert. An unreadable text is left in the
    // box, to be refused when Apply or OK reads it.
    if (before == index || !ReadNumber(tbxdBu, v))
        return;
    const bool wasLoading = loading_;
    loading_ = true;   // a change of units is no edit
    // The text is still in the old unit, so it is read with before, while ShowLevel writes it in
    // the new one. The record has to be set between the two: 60 dB(uV) is stored first and then
    // shown as its equal, 1 mV/m.
    Work().dBu = LevelOfBox(v, before);
    ShowLevel(Work().dBu);
    loading_ = wasLoading;
}

float frmEditContour::LevelOfBox(double v, int units)
{
    // The box shows a whole dB(uV) or a few decimals of mV/m: left as it was shown, it keeps the
    // contour's own level (0.5 mV/m is 53.98 dB(uV), shown "54"), so neither a Tab through it
    // nor a change of units nor an Apply for another box moves the contour.
    if (tbxdBu->text() == shownLevel_)
        return Work().dBu;
    // The unit is a parameter, not sigUnits_, because optSig_Click has already switched that when
    // it calls. A typed 1 in mV/m becomes 60 dB(uV), the unit the record holds.
    return units == 0 ? static_cast<float>(v) : modPropagation::mV_to_dB(static_cast<float>(v));
}

void frmEditContour::ShowLevel(float dBu)
{
    tbxdBu->setText(sigUnits_ == 0 ? QString::number(std::lround(dBu))
                                   : FormatDecimals(modPropagation::dB_to_mV(dBu), 1, 2));
    // Read back from the box, so the later comparison is with exactly the text it holds. Any other
    // place that set this text without updating shownLevel_ would make an untouched, rounded level
    // look typed.
    shownLevel_ = tbxdBu->text();
}

void frmEditContour::tbxRotation_Change()
{
    // A rotation outside 0..359 is kept as typed, never moved to the
    // nearest end: Apply refuses it by name.
    ChangePending();
    // A refused text leaves ant_rot at its last good value. Past this point the text is a whole
    // number from 0 to 359, so the conversion and the narrowing cannot fail.
    if (numberbox::Refusal(tbxRotation->text(), QStringLiteral("Rotation"), kFmRotation))
        return;
    Work().ant_rot = static_cast<std::int16_t>(tbxRotation->text().trimmed().toInt());
}

// Stores the terrain source picked. A row that stands for no source (code below 1) gives a beep
// and leaves the record as it was.
void frmEditContour::cboTRes_Click(int index)
{
    if (index < 0 || index >= static_cast<int>(terrain_.size()) || terrain_[static_cast<std::size_t>(index)].code < 1) {
        QApplication::beep();
        return;
    }
    ChangePending();
    Work().Tres = static_cast<std::int16_t>(terrain_[static_cast<std::size_t>(index)].code);
    const FMContourInfo* e = Edited();
    // Site_HAT belongs to the terrain it was stored with. Picking the stored source again brings
    // its value back; another source, or no stored entry, puts -999 in its place.
    Work().Site_HAT = e && e->Tres == Work().Tres ? e->Site_HAT : -999.0f;
}

void frmEditContour::cmdChoosePattern_Click()
{
    try {
        const FMContourInfo& w = Work();
        const int conDefault = static_cast<int>(ContourSettingNumber(QStringLiteral("Con_Default"), QStringLiteral("0")));
        // These protected contours keep their pattern: the editor does not open for Station_Rule
        // 40 to 49, nor for 99 while the Con_Default setting is 8.
        if (w.Adjacency == QLatin1String("Protected") &&
            ((w.Station_Rule >= 40 && w.Station_Rule <= 49) || (w.Station_Rule == 99 && conDefault == 8)))
            return;
        // The pattern editor works on the shared pattern record: it gets this
        // contour (an omnidirectional one as a pattern of 1.0 everywhere, not
        // the unused pattern it carries) and hands it back on OK.
        FMContourInfo& shared = contourmgr::gPatternContour();
        shared = w;
        // Written as "not above zero" so that NaN values count as missing too. One positive value
        // is enough to make it a pattern.
        const bool noPattern =
            std::all_of(shared.APat.begin(), shared.APat.end(), [](float v) { return !(v > 0.0f); });
        if (w.ant == QLatin1String("Omni") || noPattern)
            shared.APat.fill(1.0f);
        // The pattern editor offers its automatic designer by the window
        // that opened it.
        const std::optional<contourmgr::AntEditResult> r =
            contourmgr::EditAntPatternAs(QStringLiteral("frmEditContour"));
        // An empty result means the pattern editor gave nothing back, and the working record and
        // the boxes keep what they had. The shared record was filled above in either case.
        if (r) {
            Work().ant = r->ant;
            Work().APat = r->APat;
            Work().ant_rot = r->ant_rot;
            // An imported ERI pattern may have moved the ERP with it.
            Work().mERP = contourmgr::gPatternContour().mERP;
            tbxERP->setText(Shortest(Work().mERP));
            lblAntPat->setText(r->ant);
            tbxRotation->setText(QString::number(r->ant_rot));
            ChangePending();
        }
    } catch (...) {
        Trap("cmdChoosePattern_Click");
    }
}

// Turns the chosen bearing back into a radial number: with 8 radials the step is 45, so "135"
// gives 3. Rounding absorbs bearings that are not whole: with 7 radials "51.42857" becomes 51, and
// 51 / 51.43 rounds to 1. Both callers turn away a count of 0 first.
int frmEditContour::SelectedRadial() const
{
    const double bearing = std::nearbyint(Val(Combo1->currentText()));
    return static_cast<int>(std::nearbyint(bearing / (360.0 / hatRadCount_)));
}

void frmEditContour::Combo1_Click()
{
    if (hatRadCount_ == 0)
        return;
    Picture8->Highlight(SelectedRadial());
}

// A click on a label of the star lights that radial. For radials past the first, Combo1 follows,
// found by its text and so through the same Shortest formula that filled it. Setting it by code
// does not emit activated, so the two handlers do not call each other.
void frmEditContour::lbl8_Click(int index)
{
    if (hatRadCount_ == 0 || index < 0 || index >= hatRadCount_)
        return;
    Picture8->Highlight(index);
    if (index != 0)
        Combo1->setCurrentText(Shortest(index * 360.0 / hatRadCount_));
}

void frmEditContour::cmdProfile_Click()
{
    // One profile window at a time, and none without radials to draw.
    if (hatRadCount_ == 0 || findChild<frmRadProfile*>())
        return;
    // The profile window takes its radial and its caller from the global tag, for example
    // "3:frmEditContour", and the radial count from a hook. Both are borrowed: the old values are
    // put back after the catch block, so a failure restores them as well.
    const QString keptTag = gCallerTag;
    const auto keptCount = TerrainUi().currentContourNumRads;
    try {
        gCallerTag = Shortest(SelectedRadial()) + QStringLiteral(":frmEditContour");
        // Copied into a local so that the hook holds the number itself and no reference to this
        // window.
        const int count = hatRadCount_;
        TerrainUi().currentContourNumRads = [count] { return count; };
        frmRadProfile profile(this);
        profile.ShowModal();
    } catch (...) {
        Trap("cmdProfile_Click");
    }
    gCallerTag = keptTag;
    TerrainUi().currentContourNumRads = keptCount;
}

void frmEditContour::cmdColor_Click()
{
    std::int32_t c = Work().Color;
    const std::int32_t chosen = modUtils::getColorDialog(c);
    // A negative result stands for no choice, and the present color stays.
    if (chosen < 0)
        return;
    Work().Color = chosen;
    ShowColor();
}

bool frmEditContour::CommitBoxes()
{
    // The values typed but not yet left: taken as if the box had been left,
    // every one read before any is taken, so a refused box stores nothing. A
    // contour drawn by hand has no power, height or rotation to read.
    const bool drawn = tbxERP->isReadOnly();
    FMContourInfo& w = Work();
    // chan starts at the stored channel, so writing it back below is harmless when the combo box
    // is disabled and a null stands in for its box.
    double chan = w.Chan, level = 0, erp = 0, haat = 0, rotation = 0;
    if (!companion::ReadEach({{cbxChan->isEnabled() ? cbxChan->lineEdit() : nullptr, &chan},
                              {tbxdBu, &level},
                              {drawn ? nullptr : tbxERP, &erp},
                              {drawn ? nullptr : tbxAntHAAT, &haat},
                              {drawn ? nullptr : tbxRotation, &rotation}}))
        return false;
    w.Chan = static_cast<std::int16_t>(chan);
    w.dBu = LevelOfBox(level, sigUnits_);
    // Leaves before the antenna fields, because erp, haat and rotation were not read and still
    // hold 0; storing them would wipe the record's values.
    if (drawn)
        return true;
    w.mERP = static_cast<float>(erp);
    w.Ant_HAAT = static_cast<float>(haat);
    w.Ant_AMSL = static_cast<float>(haat) + siteHAT_;
    w.ant_rot = static_cast<std::int16_t>(rotation);
    return true;
}

// Carries an edit from the boxes to the stored contour: read the boxes, copy the working record
// into the list, compute or store it, then take the result back. A refused box returns before
// anything is written to the list and leaves changesPending_ set, which is how cmdOK_Click learns
// of it.
void frmEditContour::cmdApply_Click()
{
    try {
        ContourEngineState& s = ContourEngine();
        if (changesPending_) {
            if (!CommitBoxes())
                return;
            popAreaLoaded_ = false;
        }
        if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
            return;
        // The entry is replaced before the computation is asked for, and gEditResult says "Apply"
        // while it runs. "Change" replaces that after the call has come back without an exception.
        s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)] = Work();
        s.gEditResult = QStringLiteral("Apply");
        changesPending_ = false;
        // A contour drawn by hand has its distances typed: there is nothing to
        // compute (no power, height or pattern), and a computation of it fails.
        // Its level, name and look are stored as they are.
        if (contourmgr::DrawnByHand(Work()))
            StoreContours(ContourRequest::ForEditedContour(Work(), s.gContourKind), ContourRecords{Work()});
        else
            GetContourInfo(ContourRequestKind::EditedContour);
        // The reports use this count and not the combo box, so they give the radials of the last
        // load or Apply.
        numRadials_ = static_cast<int>(Val(tbxRadials->currentText()));
        s.gEditResult = QStringLiteral("Change");
        cmdApply->setEnabled(false);
        cmdPrint->setEnabled(true);
        cmdExport->setEnabled(true);
        // Fetches the entry anew, since the store or the computation may have changed the list,
        // and copies it so that the reports and the next edit start from the stored result.
        if (const FMContourInfo* e = Edited())
            Work() = *e;
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

bool frmEditContour::BoxesTakeTheirText()
{
    // Every number box open to typing holds a number it takes, edited or
    // not: OK never closes over a text it cannot take.
    for (QLineEdit* box : {cbxChan->lineEdit(), tbxdBu, tbxERP, tbxAntHAAT, tbxRotation})
        if (box->isEnabled() && !box->isReadOnly() && !numberbox::Read(box))
            return false;
    return true;
}

void frmEditContour::cmdOK_Click()
{
    if (!BoxesTakeTheirText())
        return;
    // Only pending edits are computed again: an unchanged contour stays as it is.
    if (changesPending_) {
        cmdApply_Click();
        // A refused box keeps the window open on the edit.
        if (changesPending_)
            return;
    }
    close();
}

void frmEditContour::cmdCancel_Click()
{
    // The list is not written, so the stored contour stays as at the last Apply. The working
    // record is not rolled back; the next LoadRecord overwrites it.
    ContourEngine().gEditResult = QStringLiteral("Cancel");
    close();
}

// Fills the population page for the working record and clears the overlap figures, which belong to
// an earlier pick. popAreaLoaded_ is set last, so a failure on the way leaves the page marked as
// not loaded.
void frmEditContour::LoadPopAreaTab()
{
    try {
        const FMContourInfo& w = Work();
        // The engine's index counts from 1 and OverlapChoices is given a position from 0, hence
        // the minus 1. overlapIndex_ links the rows of the combo box to contours and is what
        // cbxOverlap_Click looks a pick up in.
        FillOverlapList(cbxOverlap, OverlapChoices(ContourEngine().gContours, ContourEngine().gContourIndex - 1),
                        overlapIndex_);
        lblArea->setText(FormatAreaKm2(ContourAreaKm2(w)));
        lblPopCount->setText(ContourPopCountText(w, SpreadCensusOn(), BlockCensusOn()));
        lblOLArea->clear();
        lblOLPopCount->clear();
        popAreaLoaded_ = true;
    } catch (...) {
        Trap("LoadPopAreaTab");
    }
}

void frmEditContour::cbxOverlap_Click(int index)
{
    try {
        // Cleared before anything is measured, so a row without a contour, or a failure, does not
        // leave the last pick's figures on screen.
        lblOLArea->clear();
        lblOLPopCount->clear();
        const auto& list = ContourEngine().gContours;
        const int i = PickedOverlap(index, overlapIndex_, list.size());
        if (i < 0)
            return;
        const bool blocks = BlockCensusOn();
        const bool spread = SpreadCensusOn();
        const FMContourInfo& w = Work();
        ShowOverlapFigures(MeasureOverlap(w, list[static_cast<std::size_t>(i)], w.Site.Lat(), w.Site.Lon(), blocks, spread), spread,
                           blocks, lblOLArea, lblOLPopCount);
    } catch (...) {
        Trap("cbxOverlap_Click");
    }
}

bool frmEditContour::PrintContourReport(ReportDocument& doc) const
{
    return ::PrintContourReport(doc, ReportDataOf(ContourEngine().gCurContour, numRadials_));
}

// Not const like the other reports: terrain heights that were never computed are worked out here
// and kept in the working record, so the next print finds them.
bool frmEditContour::PrintRadialReport(ReportDocument& doc)
{
    FMContourInfo& w = Work();
    // The first radial stands for the whole set. It is tested again after the calculation, because
    // a call that reports success may still leave the marker there; in that case the document is
    // aborted and nothing is printed.
    if (w.Radial_HAT[0] <= kRadialsNotComputed) {
        std::int16_t count = 360;
        if (!modPropagation::CalcRadials(w.Site.Lat(), w.Site.Lon(), count, w.Radial_HAT, w.Tres) ||
            w.Radial_HAT[0] <= kRadialsNotComputed) {
            MsgBox(QStringLiteral("Terrain Error!"), vbOKOnly, QStringLiteral("Calculation Problem,"));
            doc.Abort();
            return false;
        }
    }
    return ::PrintRadialReport(doc, ReportDataOf(w, numRadials_));
}

bool frmEditContour::PrintPolarReport(ReportDocument& doc) const
{
    return ::PrintPolarReport(doc, ReportDataOf(ContourEngine().gCurContour, numRadials_));
}

// The data is gathered in a callback that the print function runs, so the counting happens under
// its control. The lambda captures by reference and must not be kept beyond this call.
bool frmEditContour::PrintCensus(ReportDocument& doc, CensusReportKind kind) const
{
    return PrintGatheredCensusReport(
        doc, [&] { return CensusReportDataOf(ContourEngine().gCurContour, numRadials_, kind); }, kind);
}

bool frmEditContour::PrintP4SummaryReportSelectedContour(ReportDocument& doc) const
{
    return PrintCensus(doc, CensusReportKind::SelectedSummary);
}

bool frmEditContour::PrintP4DetailReportSelectedContour(ReportDocument& doc) const
{
    return PrintCensus(doc, CensusReportKind::SelectedDetail);
}

bool frmEditContour::PrintP4SummaryReportCoverageContours(ReportDocument& doc) const
{
    return PrintCensus(doc, CensusReportKind::CoverageSummary);
}

bool frmEditContour::PrintP4DetailReportCoverageContours(ReportDocument& doc) const
{
    return PrintCensus(doc, CensusReportKind::CoverageDetail);
}

// These texts are the keys PrintChoice compares with as well as what the user sees, so a changed
// wording must be changed in both. The HAT report is offered when at least one radial is valid.
QStringList frmEditContour::PrintChoices() const
{
    QStringList reports = {QStringLiteral("Contour Summary Report"), QStringLiteral("Antenna Pattern Report")};
    const FMContourInfo& w = ContourEngine().gCurContour;
    if (std::any_of(w.HAT_RadInfo.begin(), w.HAT_RadInfo.end(), [](const HATRadInfo& h) { return h.Valid != 0; }))
        reports << QStringLiteral("HAT Radial Report");
    reports << QStringLiteral("Selected Contour Summary Report") << QStringLiteral("Selected Contour Detailed Report")
            << QStringLiteral("Coverage Contours Summary Report") << QStringLiteral("Coverage Contours Detailed Report");
    return reports;
}

bool frmEditContour::PrintChoice(const QString& which, ReportDocument& doc)
{
    if (which == QLatin1String("Contour Summary Report"))
        return PrintContourReport(doc);
    if (which == QLatin1String("Antenna Pattern Report"))
        return PrintPolarReport(doc);
    if (which == QLatin1String("HAT Radial Report"))
        return PrintRadialReport(doc);
    if (which == QLatin1String("Selected Contour Summary Report"))
        return PrintP4SummaryReportSelectedContour(doc);
    if (which == QLatin1String("Selected Contour Detailed Report"))
        return PrintP4DetailReportSelectedContour(doc);
    if (which == QLatin1String("Coverage Contours Summary Report"))
        return PrintP4SummaryReportCoverageContours(doc);
    if (which == QLatin1String("Coverage Contours Detailed Report"))
        return PrintP4DetailReportCoverageContours(doc);
    // An unknown name aborts the document, so the caller gets false and no report comes out of it.
    doc.Abort();
    return false;
}

// Lets the print dialog ask whether a report can be had now: an editor must be open, with no edit
// pending, and must offer that report for its contour.
bool EditorReportReady(const QString& item)
{
    const frmEditContour* f = frmEditContour::Instance();
    return f && !f->ChangesPending() && f->PrintChoices().contains(item);
}

// Prints one of the open editor's reports on a printer chosen elsewhere. The window and its
// pending state are checked before the document is made, so a refusal starts no print job. Each
// false return has already told the user why.
bool PrintEditorReport(const QString& item, QPrinter& printer)
{
    frmEditContour* f = frmEditContour::Instance();
    if (!f || f->ChangesPending()) {
        MsgBox(QStringLiteral("Open the contour in the contour editor and apply its changes, then print."),
               vbOKOnly + vbInformation, QStringLiteral("Print"));
        return false;
    }
    std::unique_ptr<PrinterReportDocument> doc;
    try {
        doc = std::make_unique<PrinterReportDocument>(printer);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Print"));
        return false;
    }
    if (f->PrintChoice(item, *doc))
        return true;
    MsgBox(ReportFailureText(*doc), vbOKOnly + vbExclamation, QStringLiteral("Print"));
    return false;
}

void frmEditContour::cmdPrint_Click()
{
    if (changesPending_)
        return;
    // The program's Print dialog offers the editor's reports once it is
    // registered; until then Qt's print dialog stands in.
    if (EditorHooks().openForm && EditorHooks().openForm(QStringLiteral("frmPrint")))
        return;
    try {
        const QStringList reports = PrintChoices();
        bool ok = false;
        const QString which =
            QInputDialog::getItem(this, QStringLiteral("Print"), QStringLiteral("Report:"), reports, 0, false, &ok);
        if (!ok)
            return;
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dlg(&printer, this);
        if (dlg.exec() != QDialog::Accepted)
            return;
        // Made after both dialogs are accepted, so cancelling either starts no document. Declared
        // after the printer, it is destroyed before it.
        std::unique_ptr<PrinterReportDocument> doc;
        try {
            doc = std::make_unique<PrinterReportDocument>(printer);
        } catch (const std::exception& e) {
            MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Print"));
            return;
        }
        if (!PrintChoice(which, *doc))
            MsgBox(ReportFailureText(*doc), vbOKOnly + vbExclamation, QStringLiteral("Print"));
    } catch (...) {
        Trap("cmdPrint_Click");
    }
}

void frmEditContour::cmdExportChoose_Click()
{
    if (changesPending_) {
        MsgBox(QStringLiteral("Apply changes, then try again."), vbOKOnly, QStringLiteral("Can't Export Data."));
        return;
    }
    if (!EditorHooks().openForm || !EditorHooks().openForm(QStringLiteral("frmExportData")))
        MsgBox(QStringLiteral("The export dialog is not part of this program."), vbOKOnly + vbInformation);
}

void frmEditContour::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab && (e->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab steps to the next page and wraps round: from the last of five, (4 + 1) % 5 is
        // 0.
        tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
        return;
    }
    ContourEditorDialog::keyPressEvent(e);
}

void frmEditContour::closeEvent(QCloseEvent* e)
{
    // Released at closing and not left to the destructor, since a closed window may live on for a
    // while and would keep the manager locked.
    if (EditorHooks().lockManager)
        EditorHooks().lockManager(false);
    ContourEditorDialog::closeEvent(e);
}

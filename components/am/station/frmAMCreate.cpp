#include "components/am/station/frmAMCreate.h"

#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"

#include "components/am/records/AmRecords.h"
#include "components/am/station/AMStation.h"
#include "components/am/station/AmStationFile.h"
#include "components/am/station/frmAMAnt.h"
#include "components/am/station/frmAugment.h"
#include "components/am/station/frmTower.h"
#include "components/am/station/frmTowerMap.h"
#include "components/am/station/modCreateAMStation.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/windows/DecimalCommaGuard.h"
#include "platform/ui/MsgBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLocale>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include <functional>

namespace amstation {

namespace {

std::function<void(const QString&)> gOpenDocument;

// The frequency box's caption and the AM engines' band it takes, whole kHz
// (the 10 kHz raster is checked after, in the job check's words).
const QString kFreqCaption = QStringLiteral("Freq (kHz)");
constexpr numberbox::Range kFreqKhz = kAmBand_kHz;
constexpr numberbox::Range kPowerKw = kAmPower_kW;
// A tower's heights in electrical degrees (a top-loading height of 0 is a
// plain tower), and its ratios and factors, numbers of no unit.
constexpr numberbox::Range kTowerDegrees{0, 360};
constexpr numberbox::Range kTowerRatio{-1000, 1000};
// The ground system of the theoretical RMS: 47 CFR 73.190 Figure 8 with its
// corrections, which run from 90 radials and from radials just over 0.15
// wavelengths long; shorter or fewer have no correction to give.
constexpr numberbox::Range kRadialCount{90, 32767, false, true};
constexpr numberbox::Range kRadialWavelengths{0.1501, 2};
// An RMS field in mV/m at 1 km: above 0, up to past what any station can
// radiate. The most efficient tower gives 441 mV/m at 1 kW (73.190 Fig. 8),
// about 13.9 V/m at the 1000 kW the power box takes; 20 V/m leaves room for
// the standard pattern's 1.05 and its Q.
constexpr numberbox::Range kRmsMvm{0, 20000, true};
// A custom Q, the quadrature field of the standard pattern (73.150), in mV/m
// at 1 km: 0 or more is the Q used, as large as the fields above; a negative
// number means none, the engine's own Q (-9999 is the records' own mark for
// it, the least the box takes).
constexpr numberbox::Range kCustomQ{-9999, 20000};

// An RMS box shows its figure to a tenth of a mV/m and keeps it whole: what is computed or saved
// from the box is the figure itself while the box still shows it, never the rounded text (an
// omni tower's 305.47 kept as 305.5). Kept on the box, set before its text so that the box's own
// change handlers already read it.
std::optional<double> Kept(const QLineEdit* box);
void ShowRounded(QLineEdit* box, double value);

// The figure `box` was shown with, while it still shows it.
std::optional<double> Kept(const QLineEdit* box)
{
    const QVariant shown = box->property("keptText");
    if (shown.isValid() && shown.toString() == box->text())
        return box->property("keptValue").toDouble();
    return std::nullopt;
}

void ShowRounded(QLineEdit* box, double value)
{
    const QString text = FormatPicture(value, QStringLiteral("#####.0"));
    const bool same = box->text() == text && Kept(box) == value;
    box->setProperty("keptText", text);
    box->setProperty("keptValue", value);
    // A new figure that rounds to the text shown is a change all the same: the box's handlers
    // take it as they take a new text.
    if (box->text() == text && !same)
        emit box->textChanged(text);
    else
        box->setText(text);
}

// A calculated box's figure: the one it was shown with, else its text read whole (0 for a text
// that is no number: the calculated boxes are the window's own, never typed).
double ShownNumber(const QLineEdit* box)
{
    if (const std::optional<double> k = Kept(box))
        return *k;
    const textnumber::Reading r = textnumber::Read(box->text().toStdString());
    return r.ok() ? r.value : 0.0;
}

// The number in `box` when it is one the box takes, else nothing: what is
// typed enters the records and the engine only once it is a number of its
// box (OK refuses the rest by the box's name). A figure the box was shown
// with and still shows is taken whole.
std::optional<double> TakenNumber(const QLineEdit* box)
{
    const std::optional<numberbox::Declared> d = numberbox::DeclaredOf(box);
    if (!d || numberbox::Refusal(box->text(), d->boxName, d->range))
        return std::nullopt;
    if (const std::optional<double> k = Kept(box))
        return *k;
    return textnumber::Read(box->text().toStdString()).value;
}

// Twips of the window's design to pixels. The design's 8-point captions are
// smaller than today's desktop fonts, so the layout is drawn a third larger
// than 15 twips to the pixel would give.
constexpr int kTwips = 11;
int Px(int twips) { return twips / kTwips; }
QRect Tw(int left, int top, int width, int height) { return QRect(Px(left), Px(top), Px(width), Px(height)); }

template <typename W>
W* Place(W* w, int left, int top, int width, int height)
{
    w->setGeometry(Tw(left, top, width, height));
    return w;
}

QLineEdit* Box(QWidget* parent, const QString& text, int l, int t, int w, int h, bool centred = true)
{
    auto* b = Place(new QLineEdit(text, parent), l, t, w, h);
    if (centred)
        b->setAlignment(Qt::AlignCenter);
    return b;
}

QLabel* Label(QWidget* parent, const QString& text, int l, int t, int w = 1200, int h = 255)
{
    return Place(new QLabel(text, parent), l, t, w, h);
}

SettingsStore& Settings() { return SettingsStore::instance(); }

QString Name(int type) { return GetFormulaName(type); }

}  // namespace

ComponentForms& Forms()
{
    static ComponentForms forms;
    return forms;
}

static QWidget* CompanionParent()
{
    if (QWidget* owner = OwnerForm())
        return owner;
    return Forms().create.data();
}

frmTower& TowerForm()
{
    if (!Forms().tower)
        Forms().tower = new frmTower(CompanionParent());
    return *Forms().tower;
}

frmAugment& AugmentForm()
{
    if (!Forms().augment)
        Forms().augment = new frmAugment(CompanionParent());
    return *Forms().augment;
}

frmAMAnt& AntForm()
{
    if (!Forms().ant)
        Forms().ant = new frmAMAnt(CompanionParent());
    return *Forms().ant;
}

frmTowerMap& TowerMapForm()
{
    if (!Forms().map)
        Forms().map = new frmTowerMap(CompanionParent());
    return *Forms().map;
}

void SetOpenDocumentHook(std::function<void(const QString&)> hook) { gOpenDocument = std::move(hook); }

void OpenDocument(const QString& path)
{
    if (gOpenDocument) {
        gOpenDocument(path);
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

frmAMCreate::frmAMCreate(QWidget* owner) : QWidget(owner, Qt::Window | Qt::Dialog | Qt::WindowCloseButtonHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmAMCreate"));
    setWindowTitle(QStringLiteral("Create an AM Station:"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    Forms().create = this;
    try {
        Form_Load();
    } catch (...) {
        TrapCurrent("frmAMCreate:Form_Load:0");
    }
}

frmAMCreate::~frmAMCreate() = default;

void frmAMCreate::BuildControls()
{
    setFixedSize(Px(6570), Px(4500) + 30);
    BuildStationFrame();
    BuildPatternButtons();
    BuildTower1Frame();
    BuildShowHideBoxes();
    BuildValueFrames();
    BuildCommandButtons();
    WireButtons();
    DeclareNumberBoxes();
    WireNumberBoxes();
}

// The station's name and site, and the buttons that choose which value frame shows.
void frmAMCreate::BuildStationFrame()
{
    auto* FrStation = Place(new QFrame(this), 0, 0, 5175, 1695);
    auto* Frame1 = Place(new QGroupBox(QStringLiteral("Station ID:"), FrStation), 0, 0, 2055, 615);
    tbxSiteID = Box(Frame1, QString(), 120, 240, 1815, 285, false);
    LatLon = Place(new QVXLatLon(FrStation), 120, 600, 1935, 885);
    LatLon->setResolution(0);
    // The station's site is kept as the FCC's AM tables give it; a place read off the map (NAD 83)
    // lies some seconds away, so the boxes say which they hold.
    LatLon->setDatum(Datum::NAD27);
    lblDatum = LatLon->lblDatum;

    auto* Frame12 = Place(new QFrame(this), 3960, 0, 1215, 1695);
    const std::array<const char*, 6> dispCaptions{"kW", "RMS t1k", "RMS std", "Qo", "RMS tkW", "RMS aug"};
    const std::array<QRect, 6> dispPlaces{Tw(0, 120, 615, 375),   Tw(0, 480, 615, 615), Tw(0, 1080, 615, 615),
                                          Tw(600, 120, 615, 375), Tw(600, 480, 615, 615), Tw(600, 1080, 615, 615)};
    for (int i = 0; i < 6; ++i) {
        optDisp[i] = new QPushButton(QString::fromLatin1(dispCaptions[i]).replace(' ', '\n'), Frame12);
        optDisp[i]->setCheckable(true);
        optDisp[i]->setGeometry(dispPlaces[i]);
        connect(optDisp[i], &QPushButton::clicked, this, [this, i] { optDisp_Click(i); });
    }
}

// Pattern type and directional choice, each a group of one-of buttons.
void frmAMCreate::BuildPatternButtons()
{
    Frame22 = Place(new QGroupBox(QStringLiteral("Pattern type:"), this), 0, 1680, 3735, 555);
    const std::array<const char*, 3> types{"Theoretical", "Standard", "Augmented"};
    auto* typeGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        // Side by side across the frame, each ending where the next begins.
        optType[i] = Place(new QRadioButton(QString::fromLatin1(types[i]), Frame22), 120 + i * 1165, 240, 1165, 255);
        typeGroup->addButton(optType[i], i);
        connect(optType[i], &QRadioButton::clicked, this, [this, i] { optType_Click(i); });
    }
    optType[0]->setChecked(true);

    auto* Frame3 = Place(new QFrame(this), 3720, 1680, 1455, 615);
    auto* dirGroup = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        optDirectional[i] = Place(new QPushButton(i == 0 ? QStringLiteral("NDA") : QStringLiteral("DA"), Frame3),
                                  i * 720, 120, 735, 495);
        optDirectional[i]->setCheckable(true);
        dirGroup->addButton(optDirectional[i], i);
        connect(optDirectional[i], &QPushButton::clicked, this, [this, i] { optDirectional_Click(i); });
    }
    optDirectional[0]->setChecked(true);
}

// The single tower's frame: its height, radials, formula parameters and type.
void frmAMCreate::BuildTower1Frame()
{
    frTower1 = Place(new QGroupBox(QStringLiteral("Tower 1 (omni):"), this), 0, 2280, 6375, 2055);
    lbT1 = Label(frTower1, QStringLiteral("Electrical Height:"), 120, 300, 1100, 500);
    lbT1->setWordWrap(true);
    tbxTower1Height = Box(frTower1, QStringLiteral("90"), 240, 840, 495, 285);
    lbT1u = Label(frTower1, QStringLiteral("degrees"), 240, 1200, 900);
    Label(frTower1, QStringLiteral("Radial Length:"), 1250, 300, 1100, 500)->setWordWrap(true);
    tbxLenRad = Box(frTower1, QStringLiteral("0.2500"), 1320, 840, 735, 285);
    Label(frTower1, QStringLiteral("wavelengths"), 1200, 1200, 1100);
    Label(frTower1, QStringLiteral("Number of Radials:"), 2350, 300, 1150, 500)->setWordWrap(true);
    tbxNumRad = Box(frTower1, QStringLiteral("120"), 2400, 840, 615, 285);
    const std::array<const char*, 4> params{"Parameter A:", "Parameter B:", "Parameter C:", "Parameter D:"};
    const std::array<int, 4> paramTops{240, 560, 880, 1200};
    for (int i = 0; i < 4; ++i) {
        lbParam[i] = Label(frTower1, QString::fromLatin1(params[i]), 3600, paramTops[i], 1500);
        tbxTower1Param[i] = Box(frTower1, QStringLiteral("0"), 5160, paramTops[i], 615, 285);
        lbParamUnit[i] = Label(frTower1, QStringLiteral("deg"), 5880, paramTops[i], 450);
        connect(tbxTower1Param[i], &QLineEdit::textChanged, this, [this, i] { tbxTower1Param_Change(i); });
    }
    cboFormulaTower1 = Place(new QComboBox(frTower1), 120, 1560, 3015, 315);
    cboFormulaTower1->addItem(QStringLiteral("Tower Type"));
    cmdTowerInfo = Place(new QPushButton(QStringLiteral("Tower Type Information..."), frTower1), 3600, 1560, 2655, 375);
}

// The boxes that show or hide the directional station's other windows.
void frmAMCreate::BuildShowHideBoxes()
{
    frShowHide = Place(new QGroupBox(QStringLiteral("Show/Hide Forms:"), this), 0, 6000, 6375, 735);
    frShowHide->hide();   // shown for a directional station
    const std::array<const char*, 4> boxes{"Antenna Pattern", "Tower Table", "Augmentation Table", "Tower Map"};
    const std::array<int, 4> boxLefts{120, 1560, 4560, 3120};
    for (int i = 0; i < 4; ++i) {
        cbxShowHide[i] = Place(new QCheckBox(QString::fromLatin1(boxes[i]), frShowHide), boxLefts[i], 240,
                               i == 2 ? 1800 : 1500, 375);
        // Each ends where the next to its right begins, its caption whole.
        int next = 1 << 30;
        for (int j = 0; j < 4; ++j)
            if (boxLefts[j] > boxLefts[i])
                next = std::min(next, Px(boxLefts[j]));
        QCheckBox* b = cbxShowHide[i];
        if (b->geometry().right() + 1 > next)
            b->resize(std::max(next - b->x(), b->sizeHint().width()), b->height());
        cbxShowHide[i]->setTristate(true);
        connect(cbxShowHide[i], &QCheckBox::clicked, this, [this, i] {
            // A click steps through grey; the user only checks and unchecks.
            if (cbxShowHide[i]->checkState() == Qt::PartiallyChecked)
                cbxShowHide[i]->setCheckState(Qt::Checked);
            cbxShowHide_Click(i);
        });
    }
}

void frmAMCreate::BuildValueFrames()
{
    // The six value frames, stacked at one place; optDisp brings one forward.
    auto valueFrame = [this](const char* caption, int width) {
        auto* f = Place(new QGroupBox(QString::fromLatin1(caption), this), 2160, 0, width, 1695);
        return f;
    };
    auto pair = [](QGroupBox* frame, const char* top, const char* bottom, QLineEdit*& upper, QLineEdit*& lower,
                   QRadioButton*& optUpper, QRadioButton*& optLower, const QString& upperText,
                   const QString& lowerText, int lowerWidth = 975) {
        auto* f1 = Place(new QGroupBox(QString::fromLatin1(top), frame), 0, 240, 1455, 615);
        upper = Box(f1, upperText, 120, 240, 975, 285);
        upper->setReadOnly(true);
        auto* f2 = Place(new QGroupBox(QString::fromLatin1(bottom), frame), 0, 840, 1455, 615);
        lower = Box(f2, lowerText, 120, 240, lowerWidth, 285);
        auto* group = new QButtonGroup(frame);
        optUpper = Place(new QRadioButton(frame), 1500, 480, 255, 255);
        optLower = Place(new QRadioButton(frame), 1500, 1080, 255, 255);
        group->addButton(optUpper);
        group->addButton(optLower);
        optUpper->setChecked(true);
    };
    valueFrames[0] = valueFrame("Freq and Power:", 1695);
    auto* Frame21 = Place(new QGroupBox(QStringLiteral("Freq (kHz)"), valueFrames[0]), 0, 240, 1455, 615);
    tbxFreq = Box(Frame21, QStringLiteral("1000"), 240, 240, 975, 285);
    auto* Frame2 = Place(new QGroupBox(QStringLiteral("Power (kW)"), valueFrames[0]), 0, 840, 1455, 615);
    tbxPower = Box(Frame2, QStringLiteral("1"), 240, 240, 975, 285);
    valueFrames[1] = valueFrame("Theo RMS@1kW:", 1815);
    pair(valueFrames[1], "Calculated", "Database Value", tbxRMS, tbxRMSUser, opRMSTheo[0], opRMSTheo[1],
         QStringLiteral("305.5"), QStringLiteral("305.5"));
    valueFrames[2] = valueFrame("Standard RMS:", 1815);
    pair(valueFrames[2], "Calculated", "Database Value", tbxRMSStd, tbxRMSUserStd, opRMSStd[0], opRMSStd[1],
         QStringLiteral("305.5"), QStringLiteral("305.5"));
    valueFrames[3] = valueFrame("Quadrature Value:", 1815);
    pair(valueFrames[3], "Calculated Q", "Custom Q", tbxCalcedQ, tbxCustomQ, optQo[0], optQo[1], QStringLiteral("0"),
         QStringLiteral("0"), 855);
    valueFrames[4] = valueFrame("Theo RMS@00kW:", 1815);
    pair(valueFrames[4], "Calculated", "Database Value", tbxRMSTheoPower, tbxRMSUserTheoPower, opRMSTheo[2],
         opRMSTheo[3], QStringLiteral("305.5"), QStringLiteral("305.5"));
    valueFrames[5] = valueFrame("Augmented RMS:", 1815);
    pair(valueFrames[5], "Calculated", "Database Value", tbxRMSAug, tbxRMSUserAug, opRMSAug[0], opRMSAug[1],
         QStringLiteral("305.5"), QStringLiteral("305.5"));
}

void frmAMCreate::BuildCommandButtons()
{
    cmdApply = Place(new QPushButton(QStringLiteral("OK"), this), 5280, 120, 1095, 375);
    cmdClose = Place(new QPushButton(QStringLiteral("Cancel"), this), 5280, 600, 1095, 375);
    cmdOpen = Place(new QPushButton(QStringLiteral("Import..."), this), 5280, 1320, 1095, 375);
    cmdSave = Place(new QPushButton(QStringLiteral("Export..."), this), 5280, 1800, 1095, 375);
}

void frmAMCreate::WireButtons()
{
    connect(cmdApply, &QPushButton::clicked, this, &frmAMCreate::cmdApply_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmAMCreate::cmdClose_Click);
    connect(cmdOpen, &QPushButton::clicked, this, &frmAMCreate::cmdOpen_Click);
    connect(cmdSave, &QPushButton::clicked, this, &frmAMCreate::cmdSave_Click);
    connect(cmdTowerInfo, &QPushButton::clicked, this, &frmAMCreate::cmdTowerInfo_Click);
    connect(tbxSiteID, &QLineEdit::textChanged, this, &frmAMCreate::tbxSiteID_Change);
    connect(tbxFreq, &QLineEdit::editingFinished, this, &frmAMCreate::tbxFreq_Validate);
}

void frmAMCreate::DeclareNumberBoxes()
{
    // The site's boxes: the hemisphere is the N/S and E/W buttons', so each
    // box holds a magnitude; 0 is a true latitude (the equator) and a true
    // longitude. Seconds are kept to a tenth.
    const struct {
        QLineEdit* box;
        const char* caption;
        numberbox::Range range;
    } site[] = {{LatLon->txtLatD, "Latitude degrees", {0, 90, false, true}},
                {LatLon->txtLatM, "Latitude minutes", {0, 59, false, true}},
                {LatLon->txtLatS, "Latitude seconds", {0, 59.9}},
                {LatLon->txtLonD, "Longitude degrees", {0, 180, false, true}},
                {LatLon->txtLonM, "Longitude minutes", {0, 59, false, true}},
                {LatLon->txtLonS, "Longitude seconds", {0, 59.9}}};
    for (const auto& b : site)
        numberbox::Declare(b.box, QString::fromLatin1(b.caption), b.range);
    numberbox::Declare(tbxFreq, kFreqCaption, kFreqKhz);
    numberbox::Declare(tbxPower, QStringLiteral("Power (kW)"), kPowerKw);
    numberbox::Declare(tbxNumRad, QStringLiteral("Number of Radials"), kRadialCount);
    numberbox::Declare(tbxLenRad, QStringLiteral("Radial Length (wavelengths)"), kRadialWavelengths);
    numberbox::Declare(tbxRMSUser, QStringLiteral("Theo RMS@1kW Database Value (mV/m)"), kRmsMvm);
    numberbox::Declare(tbxRMSUserStd, QStringLiteral("Standard RMS Database Value (mV/m)"), kRmsMvm);
    numberbox::Declare(tbxCustomQ, QStringLiteral("Custom Q (mV/m)"), kCustomQ);
    numberbox::Declare(tbxRMSUserTheoPower, QStringLiteral("Theo RMS@00kW Database Value (mV/m)"), kRmsMvm);
    numberbox::Declare(tbxRMSUserAug, QStringLiteral("Augmented RMS Database Value (mV/m)"), kRmsMvm);
}

// The site and number boxes to their handlers; the order of the connections is kept as built.
void frmAMCreate::WireNumberBoxes()
{
    connect(LatLon, &QVXLatLon::LatChange, this, &frmAMCreate::LatLon_LatChange);
    connect(LatLon, &QVXLatLon::LonChange, this, &frmAMCreate::LatLon_LonChange);
    // The number boxes are read as they are typed: a decimal comma is refused at the key.
    for (QLineEdit* box : {tbxFreq, tbxPower, tbxCustomQ, tbxTower1Height, tbxNumRad, tbxLenRad, tbxRMSUser,
                           tbxRMSUserStd, tbxRMSUserAug, tbxRMSUserTheoPower, tbxTower1Param[0], tbxTower1Param[1],
                           tbxTower1Param[2], tbxTower1Param[3]})
        GuardDecimalComma(box, windowTitle());
    // OK reads the boxes typed into; one the station filled and the user left
    // keeps the station's own figure (a database station may hold none).
    for (QLineEdit* box : {tbxPower, tbxTower1Height, tbxNumRad, tbxLenRad, tbxTower1Param[0], tbxTower1Param[1],
                           tbxTower1Param[2], tbxTower1Param[3], tbxRMSUser, tbxRMSUserStd, tbxCustomQ,
                           tbxRMSUserTheoPower, tbxRMSUserAug})
        connect(box, &QLineEdit::textEdited, this, [this, box] { typed_.insert(box); });
    connect(tbxPower, &QLineEdit::textChanged, this, &frmAMCreate::tbxPower_Change);
    connect(tbxCustomQ, &QLineEdit::textChanged, this, &frmAMCreate::tbxCustomQ_Change);
    connect(tbxCustomQ, &QLineEdit::editingFinished, this, &frmAMCreate::tbxCustomQ_Validate);
    connect(tbxTower1Height, &QLineEdit::textChanged, this, &frmAMCreate::tbxTower1Height_Change);
    connect(tbxNumRad, &QLineEdit::textChanged, this, &frmAMCreate::tbxNumRad_Change);
    connect(tbxLenRad, &QLineEdit::textChanged, this, &frmAMCreate::tbxLenRad_Change);
    connect(tbxRMS, &QLineEdit::textChanged, this, &frmAMCreate::tbxRMS_Change);
    connect(tbxRMSUser, &QLineEdit::textChanged, this, &frmAMCreate::tbxRMS_Change);
    connect(tbxRMSUserStd, &QLineEdit::textChanged, this, &frmAMCreate::tbxRMSUserStd_Change);
    connect(tbxRMSUserAug, &QLineEdit::textChanged, this, &frmAMCreate::tbxRMSUserAug_Change);
    for (int i = 0; i < 4; ++i)
        connect(opRMSTheo[i], &QRadioButton::clicked, this, [this, i] { opRMSTheo_Click(i); });
    for (int i = 0; i < 2; ++i) {
        connect(opRMSStd[i], &QRadioButton::clicked, this, [this, i] { opRMSStd_Click(i); });
        connect(opRMSAug[i], &QRadioButton::clicked, this, [this, i] { opRMSAug_Click(i); });
    }
    connect(cboFormulaTower1, &QComboBox::currentIndexChanged, this, [this] { cboFormulaTower1_Click(); });
}

void frmAMCreate::Form_Load()
{
    ModuleState& m = M();
    ownTheoRms_ = m.gAntSys.rms_Theoretical;
    RefreshBusy = false;
    TypeBusy = false;
    if (modUtilForm::HasScrnPosn("frmAMCreate"))
        modUtilForm::RestoreFormPosn(this, "frmAMCreate", false);
    valueFrames[0]->raise();
    optDisp[0]->setChecked(true);

    const bool editable = m.gEditable;
    cmdApply->setVisible(editable);
    cmdOpen->setVisible(editable);
    cmdSave->setVisible(editable);
    for (QLineEdit* b : {tbxSiteID, tbxFreq, tbxRMS, tbxPower, tbxCustomQ})
        b->setReadOnly(!editable);
    tbxRMS->setReadOnly(true);  // always the calculated value
    for (QLineEdit* b : tbxTower1Param)
        b->setReadOnly(!editable);
    cboFormulaTower1->setEnabled(editable);
    Frame22->setEnabled(editable);
    LatLon->setBoxesEnabled(editable);
    LatLon->setLocked(!editable);

    const QString height = m.gTowers.empty() ? QStringLiteral("90") : m.gTowers[0].elec_hgt_deg.ToText();
    tbxTower1Height->setText(height);
    if (tbxTower1Height->text() == height)
        tbxTower1Height_Change();
    tbxNumRad->setText(QStringLiteral("120"));
    tbxLenRad->setText(QStringLiteral("0.2500"));
    tbxNumRad_Change();
    m.gEditRow = 1;

    // The companions load hidden.
    AugmentForm().hide();
    TowerForm().hide();
    AntForm().hide();

    {
        const QSignalBlocker block(cboFormulaTower1);
        cboFormulaTower1->clear();
        for (int i = 0; i < 12; ++i)
            cboFormulaTower1->addItem(Name(i));
    }
    const int type = m.gTowers.empty() ? 0 : TowerTypeOf(m.gTowers[0].top_loaded_switch);
    {
        const QSignalBlocker block(cboFormulaTower1);
        cboFormulaTower1->setCurrentIndex(type >= 0 && type <= 11 ? type : -1);
    }
    cboFormulaTower1_Click();

    RefreshBusy = true;
    for (int i = 0; i < 4; ++i) {
        const int state = CInt(SettingNumber(Settings().GetSetting(QString::fromLatin1(kAppTitle), QStringLiteral("Settings"),
                                                                   QStringLiteral("frmShow%1").arg(i), 1),
                                             1));
        const Qt::CheckState cs = state == 0 ? Qt::Unchecked : state == 2 ? Qt::PartiallyChecked : Qt::Checked;
        if (cbxShowHide[i]->checkState() != cs) {
            cbxShowHide[i]->setCheckState(cs);
            cbxShowHide_Click(i);
        }
    }
    RefreshBusy = false;
    RefreshGridsFromArrays();
    Recalculate();
    valueFrames[0]->raise();
    optDisp_Click(0);
    raise();
}

void frmAMCreate::Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        for (int i = 0; i < 4; ++i) {
            const int state = cbxShowHide[i]->checkState() == Qt::Checked ? 1
                              : cbxShowHide[i]->checkState() == Qt::PartiallyChecked ? 2 : 0;
            Settings().SaveSetting(QString::fromLatin1(kAppTitle), QStringLiteral("Settings"),
                                   QStringLiteral("frmShow%1").arg(i), state);
        }
        modUtilForm::SaveFormPosn(this, "frmAMCreate", false);
    } catch (...) {
        TrapCurrent("frmAMCreate:Form_Unload:0");
    }
}

void frmAMCreate::closeEvent(QCloseEvent* event)
{
    // The close box is a Cancel: the host hears of it and every window closes.
    if (!ending_) {
        event->ignore();
        cmdClose_Click();
        return;
    }
    QWidget::closeEvent(event);
}

// --- Show/hide and buttons -------------------------------------------------------------------

void frmAMCreate::cbxShowHide_Click(int index)
{
    try {
        ShowPattern = cbxShowHide[0]->checkState() == Qt::Checked;
        ShowTowerTable = cbxShowHide[1]->checkState() == Qt::Checked;
        ShowAugTable = cbxShowHide[2]->checkState() == Qt::Checked;
        ShowTowerMap = cbxShowHide[3]->checkState() == Qt::Checked;
        if (TypeBusy)
            return;
        if (index != 2 || optType[2]->isChecked()) {
            RefreshGridsFromArrays();
            Recalculate();
        }
    } catch (...) {
        TrapCurrent("frmAMCreate:cbxShowHide_Click:0");
    }
}

void frmAMCreate::cmdApply_Click()
{
    if (ending_)
        return;
    ModuleState& m = M();
    // The site as typed: a box left empty or holding what it cannot take is
    // refused by name (a box held at 90 or 180 degrees only shows its 0).
    // Every box emptied is refused at the first, as any empty box is.
    const QVXLatLon::PlaceReading site = LatLon->ReadPlace();
    if (site.kind == QVXLatLon::PlaceReading::Kind::Refused ||
        (site.kind == QVXLatLon::PlaceReading::Kind::Empty && !numberbox::Read(LatLon->txtLatD)))
        return;
    if (m.gEditable && site.kind == QVXLatLon::PlaceReading::Kind::Place)
        TakeSite(site.place);
    // A frequency typed and not yet taken (OK pressed from its box) is checked
    // first; the station's own, shown untouched, is the host's to judge.
    if (tbxFreq->text() != FormatPicture(FieldNumber(m.gFacility.fac_frequency), QStringLiteral("#000")) &&
        !tbxFreq_Validate())
        return;
    if (!ReadPowerAndTower() || !ReadValueBoxes())
        return;
    // Only a sound station goes to the host: counts that fit the arrays,
    // towers numbered in order and numbers where numbers belong.
    if (const QString why = CheckStation(m.gAntSys, m.gTowers, m.gAugs); !why.isEmpty()) {
        MsgBox(why, vbOKOnly + vbExclamation, QStringLiteral("AM Station"));
        return;
    }
    // An array whose pattern cannot be computed has no RMS to keep: its
    // contour would be of a field of 0.
    if (m.gAntSys.ant_dir_ind.ToText() == QLatin1String("Y") && m.gDA && opRMSTheo[0]->isChecked() &&
        !(m.gDA->RMStheo() > 0)) {
        MsgBox(QStringLiteral("The directional pattern cannot be computed: ") + QString::fromStdString(m.gDA->Reason()),
               vbOKOnly + vbExclamation, QStringLiteral("AM Station"));
        return;
    }
    // An omni tower so short that its theoretical RMS shows 0.0 mV/m would be kept as a field of 0,
    // which only its contour refuses, later: the height is refused here, by its box.
    if (m.gAntSys.ant_dir_ind.ToText() != QLatin1String("Y") && opRMSTheo[0]->isChecked() &&
        !valuerange::Holds(kRmsMvm, ShownNumber(tbxRMS))) {
        // A tower's field along the ground falls to nothing as its height nears 0 and again as it nears a
        // whole wave (360 degrees, where the currents of its two halves cancel there): the way out is
        // away from the nearer of the two.
        const bool nearWholeWave = ShownNumber(tbxTower1Height) > 180.0;
        MsgBox(QStringLiteral("Tower 1, E Ht: %1 degrees gives a theoretical RMS of %2 mV/m at 1 kW; the station "
                              "keeps an RMS above 0 (to 0.1 mV/m): enter a %3 tower.")
                   .arg(tbxTower1Height->text().trimmed(), QString::number(ShownNumber(tbxRMS), 'f', 1),
                        nearWholeWave ? QStringLiteral("shorter") : QStringLiteral("taller")),
               vbOKOnly + vbExclamation, QStringLiteral("AM Station"));
        tbxTower1Height->setFocus();
        tbxTower1Height->selectAll();
        return;
    }
    // The row says what the window made: a directional mode beside the
    // directional indicator (a reader of the mode alone would take an array
    // for one tower), and the Q the pattern was computed with, marked custom
    // when it was the user's.
    const bool directional = m.gAntSys.ant_dir_ind.ToText() == QLatin1String("Y");
    m.gAntSys.ant_mode = AmVariant::FromText(
        AntennaModeFor(m.gAntSys.ant_mode.ToText(), directional, m.gAntSys.hours_operation.ToText()));
    if (directional && m.gDA) {
        if (const double q = m.gDA->Qo(); q > 0) {
            m.gAntSys.q_Factor = AmVariant::FromDouble(q);
            m.gAntSys.q_factor_custom_ind = AmVariant::FromText(m.gDA->CustomQ() ? QStringLiteral("Y") : QStringLiteral("N"));
        }
    }
    ending_ = true;
    if (AMStation* host = CurrentAMStation())
        host->StationSave(m.gFacility, m.gAntSys, m.gTowers, m.gAugs);
    UnloadForms();
}

void frmAMCreate::cmdClose_Click()
{
    if (ending_)
        return;
    ending_ = true;
    if (AMStation* host = CurrentAMStation())
        host->EditCancel();
    UnloadForms();
}

void frmAMCreate::cmdOpen_Click()
{
    try {
        ReadFromAMStationFile(QString());
        RefreshGridsFromArrays();
        Recalculate();
    } catch (...) {
        TrapCurrent("frmAMCreate:cmdOpen_Click:0");
    }
}

void frmAMCreate::cmdSave_Click() { SaveToAMStationFile(QString()); }

void frmAMCreate::cmdTowerInfo_Click()
{
    try {
        OpenDocument(QDir(M().gResourceFolder).filePath(QString::fromLatin1(kHelpPageName)));
    } catch (...) {
        TrapCurrent("frmAMCreate:cmdTowerInfo_Click:0");
    }
}

// --- Computations ------------------------------------------------------------------------------

void frmAMCreate::Recalculate()
{
    try {
        ModuleState& m = M();
        if (m.gAntSys.ant_dir_ind.ToText() != QLatin1String("Y") || !m.gDA)
            return;
        m.gDA->Towers(m.gTowers);
        m.gDA->PkW(FieldNumber(m.gAntSys.Power));
        m.gDA->Elevation(AntForm().Eld());
        if (PatternType == 2 && !(FieldNumber(m.gAntSys.aug_count) > 0))
            PatternType = 1;
        // Only the augmented pattern is computed with the augmentations: one
        // the user has not yet mended must not stop the others.
        m.gDA->Augs(PatternType == 2 ? m.gAugs : AmAugArray{});
        m.gErss = m.gDA->Erss();
        m.gQo = m.gDA->Qo();
        for (int i = 0; i < 72; ++i) {
            m.gDA->Azimuth(5.0 * i);
            const double e = PatternType == 1 ? m.gDA->Estd() : PatternType == 2 ? m.gDA->Eaug() : m.gDA->Etheo();
            m.gPatField[static_cast<std::size_t>(i)] = static_cast<float>(e);
        }
        // A pattern that cannot be computed draws as 0 everywhere: say why
        // rather than show a dead array as if it were one.
        std::string fault = m.gDA->Reason();
        if (fault.empty() && std::all_of(m.gPatField.begin(), m.gPatField.end(), [](float v) { return v == 0; }))
            fault = "The pattern is 0 in every direction.";
        if (fault.empty()) {
            PatternFaultShown.clear();
        } else if (fault != PatternFaultShown) {
            PatternFaultShown = fault;
            MsgBox(QStringLiteral("The directional pattern cannot be computed: ") + QString::fromStdString(fault),
                   vbOKOnly + vbExclamation);
        }
        const double rmsStd = m.gDA->RMSstd();
        const double rmsAug = m.gDA->RMSaug();
        // RMS values are read back from these boxes: no thousands separator, which a reader of
        // the leading number would stop at (1,234.5 read as 1).
        ShowRounded(tbxRMSStd, rmsStd);
        ShowRounded(tbxRMSAug, rmsAug);
        tbxCalcedQ->setText(FormatPicture(m.gQo, QStringLiteral("##0.00")));
        // A database value that is no RMS of its box leaves the record as it was.
        if (const std::optional<double> v = opRMSStd[0]->isChecked() ? rmsStd : TakenNumber(tbxRMSUserStd))
            m.gAntSys.rms_Standard = AmVariant::FromDouble(*v);
        // The augmented RMS follows its own frame's choice.
        if (const std::optional<double> v = opRMSAug[0]->isChecked() ? rmsAug : TakenNumber(tbxRMSUserAug))
            m.gAntSys.rms_Augmented = AmVariant::FromDouble(*v);
        // The theoretical RMS is the array's own (the engine's 47 CFR 73.150
        // multiplying constant for the nominal power): the box shows it per
        // kW as its caption says, the station's row keeps it at the nominal
        // power, the figure its contour's pattern is scaled to.
        const double rmsTheo = m.gDA->RMStheo();
        const double power = FieldNumber(m.gAntSys.Power);
        ShowRounded(tbxRMS, power > 0 ? rmsTheo / std::sqrt(power) : 0.0);
        opRMSTheo_Click(opRMSTheo[0]->isChecked() ? 0 : 1);
        ShowTheoRmsAtPower();
        // The pattern window's RMS is that of the pattern it shows.
        m.gRMS = PatternType == 1 ? rmsStd : PatternType == 2 ? rmsAug : rmsTheo;
        UpdateAntDisp();
    } catch (...) {
        TrapCurrent("Form; frmAMCreate: Recalculate Line:0");
    }
}

void frmAMCreate::UpdateAntDisp() { AntForm().UpdateList(); }

void frmAMCreate::ShowTheoRmsAtPower()
{
    // The array's own figure, or the omni tower's per kW at the power.
    ModuleState& m = M();
    const double power = FieldNumber(m.gAntSys.Power);
    const double rms = m.gAntSys.ant_dir_ind.ToText() == QLatin1String("Y") && m.gDA
                           ? m.gDA->RMStheo()
                           : ShownNumber(tbxRMS) * std::sqrt(std::max(power, 0.0));
    tbxRMSTheoPower->setText(FormatPicture(rms, QStringLiteral("#####.0")));
}

float frmAMCreate::UpdateTheoRMS()
{
    // A ground system the corrections do not cover, or a count no 16-bit
    // number holds, has no theoretical RMS while it is typed (OK refuses it
    // by name): it is not an overflow to trap.
    if (numberbox::Refusal(tbxNumRad->text(), QString(), kRadialCount) ||
        numberbox::Refusal(tbxLenRad->text(), QString(), kRadialWavelengths))
        return 0;
    try {
        return TheoRms1kW(TypedOr0(tbxTower1Height->text()), CInt(TypedOr0(tbxNumRad->text())),
                          static_cast<float>(TypedOr0(tbxLenRad->text())));
    } catch (...) {
        TrapCurrent("frmAMCreate:UpdateTheoRMS:0");
        return 0;
    }
}

void frmAMCreate::ShowCompanion(QWidget* w)
{
    w->show();
    w->raise();
}

void frmAMCreate::optDirectional_Click(int index)
{
    try {
        ModuleState& m = M();
        if (index == 0) {
            m.gDirectional = false;
            setFixedSize(Px(6570), Px(4500) + 30);
            // The frame not used is hidden as well as moved below the
            // window's edge, where it hung off the window (and the screen).
            frTower1->move(0, Px(2280));
            frTower1->show();
            frShowHide->move(0, Px(6000));
            frShowHide->hide();
            m.gAntSys.tower_count = AmVariant::FromInt16(1);
            m.gAntSys.ant_dir_ind = AmVariant::FromText(QStringLiteral("N"));
            optDirectional[0]->setChecked(true);
            // The omni tower's RMS again, in place of the array's.
            ShowRounded(tbxRMS, UpdateTheoRMS());
            optType_Click(0);
            optDisp_Click(0);
        } else if (index == 1) {
            m.gDirectional = true;
            setFixedSize(Px(6570), Px(3190) + 30);
            frTower1->move(0, Px(6000));
            frTower1->hide();
            frShowHide->move(0, Px(2280));
            frShowHide->show();
            if (m.gTowers.size() < 2) {
                AmTower_Type second = m.gTowers.empty() ? AmTower_Type{} : m.gTowers[0];
                second.spacing_deg = AmVariant::FromInt16(90);
                // The copy is tower 2: with tower 1's number the RMS study
                // report, which prints the numbers, would show two towers 1.
                second.tower_num = AmVariant::FromInt16(2);
                m.gTowers.resize(1);
                m.gTowers.push_back(second);
            }
            m.gAntSys.tower_count =
                AmVariant::FromInt16(static_cast<std::int16_t>(Max(static_cast<double>(m.gTowers.size()), 2)));
            m.gAntSys.ant_dir_ind = AmVariant::FromText(QStringLiteral("Y"));
            optDirectional[1]->setChecked(true);
            // The array's windows open as their boxes ask and its pattern is
            // computed at once, as a pattern type's click does.
            optType_Click(ChosenType());
            optDisp_Click(0);
        }
    } catch (...) {
        TrapCurrent("Form; frmAMCreate: optDirectional_Click Line:0");
    }
}

void frmAMCreate::optType_Click(int index)
{
    if (TypeBusy)
        return;
    TypeBusy = true;
    try {
        ModuleState& m = M();
        TowerForm().hide();
        AugmentForm().hide();
        AntForm().hide();
        if (Forms().map)
            Forms().map->hide();
        const bool directional = m.gAntSys.ant_dir_ind.ToText() == QLatin1String("Y");
        if (index == 0 && directional) {
            // The theoretical pattern of an array is still its towers': their
            // table, the pattern and the map stay up as for the other types.
            m.gAntSys.aug_count = AmVariant::FromInt16(0);
            if (ShowTowerTable)
                ShowCompanion(&TowerForm());
            if (ShowPattern)
                ShowCompanion(&AntForm());
            if (ShowTowerMap) {
                TowerMapForm().LoadStations(m.gTowers, m.gFacility);
                ShowCompanion(&TowerMapForm());
            }
        } else if (index == 0) {
            m.gAntSys.aug_count = AmVariant::FromInt16(0);
        } else if (index == 1 || index == 2) {
            if (ShowTowerTable)
                ShowCompanion(&TowerForm());
            if (ShowPattern)
                ShowCompanion(&AntForm());
            if (index == 2 && ShowAugTable)
                ShowCompanion(&AugmentForm());
            if (ShowTowerMap) {
                TowerMapForm().LoadStations(m.gTowers, m.gFacility);
                ShowCompanion(&TowerMapForm());
            }
            if (index == 1) {
                m.gAntSys.aug_count = AmVariant::FromInt16(0);
            } else {
                if (m.gAugs.empty()) {
                    AmAug_Type a;
                    a.azimuth_deg = AmVariant::FromInt16(0);
                    a.radiation_aug = AmVariant::FromSingle(m.gPatField[0]);
                    a.span_deg = AmVariant::FromInt16(0);
                    m.gAugs.assign(1, a);
                }
                m.gAntSys.aug_count = AmVariant::FromInt16(static_cast<std::int16_t>(m.gAugs.size()));
            }
        }
        if (index >= 0 && index <= 2) {
            // The chosen type is the one computed from now on, not the one of
            // the last table edit.
            PatternType = index;
            const std::array<std::array<bool, 6>, 3> enabled{{{true, true, false, false, true, false},
                                                               {true, true, true, true, true, false},
                                                               {true, true, true, true, true, true}}};
            for (int i = 0; i < 6; ++i)
                optDisp[i]->setEnabled(enabled[static_cast<std::size_t>(index)][static_cast<std::size_t>(i)]);
            optDisp_Click(0);
        }
        RefreshGridsFromArrays();
        Recalculate();
    } catch (...) {
        TrapCurrent("Form; frmAMCreate: optType_Click Line:0");
    }
    TypeBusy = false;
}

void frmAMCreate::optDisp_Click(int index)
{
    for (int i = 0; i < 6; ++i)
        optDisp[i]->setChecked(i == index);
    if (index >= 0 && index < 6) {
        // The frames share one place: only the chosen one is seen.
        for (int i = 0; i < 6; ++i)
            valueFrames[static_cast<std::size_t>(i)]->setVisible(i == index);
        valueFrames[static_cast<std::size_t>(index)]->raise();
    }
}

void frmAMCreate::opRMSTheo_Click(int index)
{
    if (!M().gEditable)
        return;
    ModuleState& m = M();
    // A directional station's calculated RMS is its array's, at the nominal
    // power (as the station tables keep it), taken whole, not as the box
    // rounds it; an omni tower's is the box's figure per kW.
    if (index == 0 && m.gAntSys.ant_dir_ind.ToText() == QLatin1String("Y") && m.gDA)
        m.gAntSys.rms_Theoretical = AmVariant::FromDouble(m.gDA->RMStheo());
    else if (index == 0)
        m.gAntSys.rms_Theoretical = AmVariant::FromDouble(ShownNumber(tbxRMS));
    else if (const std::optional<double> v = TakenNumber(tbxRMSUser))
        m.gAntSys.rms_Theoretical = AmVariant::FromDouble(*v);
}

void frmAMCreate::opRMSStd_Click(int) { tbxRMSUserStd_Change(); }
void frmAMCreate::opRMSAug_Click(int) { tbxRMSUserAug_Change(); }

void frmAMCreate::cboFormulaTower1_Click()
{
    try {
        const QPalette grey = [] {
            QPalette p;
            p.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
            return p;
        }();
        tbxTower1Height->setEnabled(false);
        tbxTower1Height->setPalette(grey);
        tbxTower1Height->setToolTip(QString());
        lbT1->setText(QString());
        lbT1u->setText(QString());
        const std::array<const char*, 4> names{"Parameter A:", "Parameter B:", "Parameter C:", "Parameter D:"};
        for (int i = 0; i < 4; ++i) {
            tbxTower1Param[i]->setEnabled(false);
            tbxTower1Param[i]->setPalette(grey);
            tbxTower1Param[i]->setToolTip(QStringLiteral("Not Used."));
            lbParam[i]->setText(QString::fromLatin1(names[i]));
            lbParamUnit[i]->setText(QString());
        }
        const int type = cboFormulaTower1->currentIndex();
        if (type < 0 || type > 11)
            return;
        for (const TowerInput& in : TowerTypes()[static_cast<std::size_t>(type)].inputs) {
            QLineEdit* box = in.input == 0 ? tbxTower1Height : tbxTower1Param[static_cast<std::size_t>(in.input - 1)];
            box->setEnabled(true);
            box->setReadOnly(false);
            box->setPalette(QPalette());
            box->setToolTip(QString::fromLatin1(in.help));
            QLabel* label = in.input == 0 ? lbT1 : lbParam[static_cast<std::size_t>(in.input - 1)];
            QLabel* unit = in.input == 0 ? lbT1u : lbParamUnit[static_cast<std::size_t>(in.input - 1)];
            label->setText(QString::fromLatin1(in.label));
            unit->setText(QString::fromLatin1(in.unit));
            // Read at OK under the caption and unit the type gives it.
            QString caption = QString::fromLatin1(in.label).trimmed();
            while (caption.endsWith(QLatin1Char(':')))
                caption.chop(1);
            const bool degrees = QString::fromLatin1(in.unit).startsWith(QLatin1String("deg"));
            numberbox::Declare(box, degrees ? caption + QStringLiteral(" (degrees)") : caption,
                               degrees ? kTowerDegrees : kTowerRatio);
        }
        if (M().gEditable && !M().gTowers.empty())
            M().gTowers[0].top_loaded_switch = AmVariant::FromInt16(static_cast<std::int16_t>(type));
    } catch (...) {
        TrapCurrent("frmAMCreate:cboFormulaTower1_Click:0");
    }
}

// --- Box handlers -----------------------------------------------------------------------------

void frmAMCreate::tbxSiteID_Change()
{
    if (!M().gEditable)
        return;
    M().gFacility.fac_callsign = AmVariant::FromText(tbxSiteID->text().trimmed().left(12));
}

bool frmAMCreate::tbxFreq_Validate()
{
    if (!M().gEditable)
        return true;
    // A text that is no number ("", "nan", "1000 kHz") is refused by the box's
    // name; a number off the band or its raster in the job check's words.
    const QString text = tbxFreq->text().trimmed();
    if (numberbox::Refusal(text, kFreqCaption, {-1e300, 1e300})) {
        numberbox::Read(tbxFreq);
        return false;
    }
    const double typed = TypedOr0(text);
    if (const std::optional<float> f = FrequencyOnRaster(typed)) {
        M().gFacility.fac_frequency = AmVariant::FromSingle(*f);
        return true;
    }
    // Refused as the job check would refuse it, never moved to a carrier the
    // user did not type; the typed text stays to be mended, so OK refuses it too.
    MsgBox(kFreqCaption + QStringLiteral(" \"") + text + QStringLiteral("\" is not taken: ") + AMFrequencyProblem(typed) +
               QLatin1Char('.'),
           vbOKOnly + vbExclamation, QStringLiteral("AM Station"));
    tbxFreq->setFocus();
    tbxFreq->selectAll();
    return false;
}

// As typed, both halves at once with the control's datum, so the records show what the boxes do:
// while a half reads no place the records hold none either, and a redraw of the window from them
// leaves the typed text in the boxes (OK reads the boxes whole and refuses such a half by name).
void frmAMCreate::LatLon_LatChange()
{
    TakeShownSite();
}

void frmAMCreate::LatLon_LonChange()
{
    TakeShownSite();
}

void frmAMCreate::TakeShownSite()
{
    if (!M().gEditable)
        return;
    if (const std::optional<GeoPlace> shown = LatLon->Place()) {
        TakeSite(*shown);
        return;
    }
    M().gAntSys.dLat = AmVariant::FromDouble(QVXLatLon::NoPosition);
    M().gAntSys.dLon = AmVariant::FromDouble(QVXLatLon::NoPosition);
}

void frmAMCreate::TakeSite(const GeoPlace& site)
{
    // The station's records hold the FCC's NAD 27.
    const GeoPlace nad27 = site.InOrAsIs(Datum::NAD27);
    M().gAntSys.dLat = AmVariant::FromDouble(nad27.Lat());
    M().gAntSys.dLon = AmVariant::FromDouble(nad27.Lon());
}

void frmAMCreate::tbxPower_Change()
{
    try {
        ModuleState& m = M();
        const std::optional<double> kW = TypedNumber(tbxPower->text());
        if (!kW || !m.gEditable)
            return;
        TakePower(*kW);
    } catch (...) {
        TrapCurrent("Form; frmAMCreate: tbxPower_Change Line:0");
    }
}

void frmAMCreate::TakePower(double kW)
{
    ModuleState& m = M();
    if (m.gDirectional && m.gDA)
        m.gDA->PkW(kW);
    else if (m.gND)
        m.gND->PkW(kW);
    m.gAntSys.Power = AmVariant::FromDouble(kW);
    // An array's fields and RMS are of its power: shown, and kept for OK,
    // at the power just typed.
    if (m.gDirectional)
        Recalculate();
    else
        ShowTheoRmsAtPower();
}

bool frmAMCreate::ReadPowerAndTower()
{
    ModuleState& m = M();
    // The power is read whichever value frame is in front; a refused one is
    // brought forward, so the user sees the box the message names.
    if (typed_.count(tbxPower) && !tbxPower->isReadOnly()) {
        const std::optional<double> kW = numberbox::Read(tbxPower);
        if (!kW) {
            optDisp_Click(0);
            tbxPower->setFocus();
            return false;
        }
        TakePower(*kW);
    }
    // The omni tower's boxes, those its type uses; a directional station's
    // towers are its tower table's.
    if (!frTower1->isVisibleTo(this))
        return true;
    if (typed_.count(tbxNumRad) && !tbxNumRad_Validate())
        return false;
    if (typed_.count(tbxLenRad) && !numberbox::Read(tbxLenRad))
        return false;
    std::array<std::optional<double>, 5> typed{};
    for (int i = 0; i < 5; ++i) {
        QLineEdit* box = i == 0 ? tbxTower1Height : tbxTower1Param[static_cast<std::size_t>(i - 1)];
        if (!typed_.count(box) || !box->isEnabled() || box->isReadOnly())
            continue;
        if (!(typed[static_cast<std::size_t>(i)] = numberbox::Read(box)))
            return false;
    }
    if (!m.gTowers.empty()) {
        AmTower_Type& t = m.gTowers[0];
        AmVariant* fields[] = {&t.elec_hgt_deg, &t.topload_a, &t.topload_b, &t.topload_c, &t.topload_d};
        for (std::size_t i = 0; i < typed.size(); ++i)
            if (typed[i])
                *fields[i] = AmVariant::FromDouble(*typed[i]);
    }
    return true;
}

bool frmAMCreate::ReadValueBoxes()
{
    // The database values and the custom Q the user typed, each in its value
    // frame; a refused one is brought forward with its frame. A frame its
    // pattern type does not offer is not read: what it holds is not used.
    const struct {
        QLineEdit* box;
        int frame;
    } boxes[] = {{tbxRMSUser, 1}, {tbxRMSUserStd, 2}, {tbxCustomQ, 3}, {tbxRMSUserTheoPower, 4}, {tbxRMSUserAug, 5}};
    for (const auto& b : boxes) {
        if (!typed_.count(b.box) || !optDisp[b.frame]->isEnabled() || b.box->isReadOnly())
            continue;
        if (!numberbox::Read(b.box)) {
            optDisp_Click(b.frame);
            b.box->setFocus();
            b.box->selectAll();
            return false;
        }
    }
    return true;
}

void frmAMCreate::tbxCustomQ_Change()
{
    ModuleState& m = M();
    if (!m.gEditable)
        return;
    const std::optional<double> typed = TakenNumber(tbxCustomQ);
    if (!typed)
        return;
    double q = *typed;
    if (q < 0)
        q = -9999;
    m.gAntSys.q_Factor = AmVariant::FromDouble(q);
    // The engine takes the custom Q while the station is edited, too.
    if (m.gDA) {
        m.gDA->CustomQ(q >= 0);
        if (q >= 0)
            m.gDA->Qo(q);
    }
}

void frmAMCreate::tbxCustomQ_Validate()
{
    // Any negative Q means none, written as -1; a text the box does not take
    // is left as typed, for OK to refuse by name.
    if (const std::optional<double> q = TakenNumber(tbxCustomQ); q && *q < 0)
        tbxCustomQ->setText(QStringLiteral("-1"));
}

void frmAMCreate::tbxTower1Height_Change()
{
    ModuleState& m = M();
    const std::optional<double> height = TypedNumber(tbxTower1Height->text());
    if (!height || !m.gEditable)
        return;
    ShowRounded(tbxRMS, UpdateTheoRMS());
    if (!m.gTowers.empty())
        m.gTowers[0].elec_hgt_deg = AmVariant::FromDouble(*height);
}

void frmAMCreate::tbxNumRad_Change()
{
    if (!IsNumeric(tbxNumRad->text()) || !M().gEditable)
        return;
    ShowRounded(tbxRMS, UpdateTheoRMS());
}

void frmAMCreate::tbxLenRad_Change() { tbxNumRad_Change(); }

bool frmAMCreate::tbxNumRad_Validate()
{
    // Fewer radials than the corrections cover are refused, not raised to 90.
    return numberbox::Read(tbxNumRad).has_value();
}

void frmAMCreate::tbxTower1Param_Change(int param)
{
    ModuleState& m = M();
    const std::optional<double> typed = TypedNumber(tbxTower1Param[param]->text());
    if (!typed || !m.gEditable || m.gTowers.empty())
        return;
    const AmVariant v = AmVariant::FromDouble(*typed);
    AmTower_Type& t = m.gTowers[0];
    (param == 0 ? t.topload_a : param == 1 ? t.topload_b : param == 2 ? t.topload_c : t.topload_d) = v;
}

void frmAMCreate::tbxRMS_Change()
{
    ShowTheoRmsAtPower();
    if (!M().gEditable)
        return;
    opRMSTheo_Click(opRMSTheo[0]->isChecked() ? 0 : 1);
}

void frmAMCreate::tbxRMSUserStd_Change()
{
    if (!M().gEditable || (!optType[1]->isChecked() && !optType[2]->isChecked()))
        return;
    const std::optional<double> v =
        opRMSStd[0]->isChecked() ? std::optional<double>(ShownNumber(tbxRMSStd)) : TakenNumber(tbxRMSUserStd);
    if (v)
        M().gAntSys.rms_Standard = AmVariant::FromDouble(*v);
}

void frmAMCreate::tbxRMSUserAug_Change()
{
    if (!M().gEditable || !optType[2]->isChecked())
        return;
    const std::optional<double> v =
        opRMSAug[0]->isChecked() ? std::optional<double>(ShownNumber(tbxRMSAug)) : TakenNumber(tbxRMSUserAug);
    if (v)
        M().gAntSys.rms_Augmented = AmVariant::FromDouble(*v);
}

// --- Transfer -------------------------------------------------------------------------------------

void frmAMCreate::SetTypeOption(int index)
{
    QButtonGroup* group = optType[0]->group();
    group->setExclusive(false);
    for (int i = 0; i < 3; ++i)
        optType[i]->setChecked(i == index);
    group->setExclusive(true);
}

int frmAMCreate::ChosenType() const
{
    return optType[0]->isChecked() ? 0 : optType[1]->isChecked() ? 1 : 2;
}

void frmAMCreate::RefreshGridsFromArrays()
{
    if (RefreshBusy)
        return;
    RefreshBusy = true;
    try {
        ModuleState& m = M();
        tbxSiteID->setText(m.gFacility.fac_callsign.ToText());
        tbxFreq->setText(FormatPicture(FieldNumber(m.gFacility.fac_frequency), QStringLiteral("#000")));

        frmAugment& aug = AugmentForm();
        aug.ClearRows();
        const int nAug = CInt(FieldNumber(m.gAntSys.aug_count));
        for (int i = 1; i <= nAug && i <= static_cast<int>(m.gAugs.size()); ++i) {
            const AmAug_Type& a = m.gAugs[static_cast<std::size_t>(i - 1)];
            aug.NewAug[0]->setText(a.azimuth_deg.ToText());
            aug.NewAug[1]->setText(a.radiation_aug.ToText());
            aug.NewAug[2]->setText(a.span_deg.ToText());
            aug.AddAugToGrid();
        }

        frmTower& twr = TowerForm();
        twr.ClearRows();
        const int nTwr = CInt(FieldNumber(m.gAntSys.tower_count));
        for (int i = 1; i <= nTwr && i <= static_cast<int>(m.gTowers.size()); ++i) {
            const AmTower_Type& t = m.gTowers[static_cast<std::size_t>(i - 1)];
            // The record's own number, which the table shows rounded and keeps whole: a pattern
            // recomputed from the table is the one the record gives.
            auto number = [](const AmVariant& v) {
                if (v.vt == AmVariant::String && !IsNumeric(v.ToText()))
                    return v.ToText();
                return QString::number(FieldNumber(v), 'g', QLocale::FloatingPointShortest);
            };
            twr.NewTower[0]->setText(number(t.elec_hgt_deg));
            twr.NewTower[3]->setText(number(t.phasing_deg));
            twr.NewTower[4]->setText(number(t.field_ratio));
            twr.NewTower[1]->setText(number(t.orientation_deg));
            twr.NewTower[2]->setText(number(t.spacing_deg));
            twr.SelectType(TowerTypeOf(t.top_loaded_switch));
            twr.NewTower[9]->setText(FieldNumber(t.tower_ref_switch) == 1.0 ? QStringLiteral("Y")
                                                                               : QStringLiteral("N"));
            twr.NewTower[5]->setText(t.topload_a.ToText());
            twr.NewTower[6]->setText(t.topload_b.ToText());
            twr.NewTower[7]->setText(t.topload_c.ToText());
            twr.NewTower[8]->setText(t.topload_d.ToText());
            twr.AddTowerToGrid(0);
            // The reference box takes only Y or N: a record's switch that is no
            // number is shown as it stands, for OK to refuse, never saved as N.
            if (const AmVariant& ref = t.tower_ref_switch; ref.vt == AmVariant::String && !AmIsAbsent(ref) &&
                                                           !TypedNumber(ref.ToText()))
                twr.SetCell(i, frmTower::Ref_Prev, ref.ToText());
        }

        SetTypeOption(-1);
        // The boxes are written only where the records hold another place than they read: a
        // redraw after a change elsewhere leaves what was typed, an emptied box among it.
        const GeoPlace held = GeoPlace::Nad27(FieldNumber(m.gAntSys.dLat), FieldNumber(m.gAntSys.dLon));
        if (LatLon->Place() != held)
            LatLon->setPlace(held);
        tbxPower->setText(m.gAntSys.Power.ToText());
        tbxCustomQ->setText(m.gAntSys.q_Factor.ToText());
        // The database box shows the station's own figure, and after that
        // the record's only while the record takes it from the box.
        if (ownTheoRms_ || opRMSTheo[1]->isChecked())
            ShowRounded(tbxRMSUser, FieldNumber(ownTheoRms_ ? *ownTheoRms_ : m.gAntSys.rms_Theoretical));
        ownTheoRms_.reset();
        ShowRounded(tbxRMSUserStd, FieldNumber(m.gAntSys.rms_Standard));
        ShowRounded(tbxRMSUserAug, FieldNumber(m.gAntSys.rms_Augmented));
        int type = m.gAntSys.ant_dir_ind.ToText() == QLatin1String("N") ? 0
                   : FieldNumber(m.gAntSys.aug_count) == 0               ? 1
                                                                           : 2;
        // The records cannot tell an array's theoretical pattern from its
        // standard one (neither has augmentations): the type the user has
        // just chosen is kept.
        if (TypeBusy && PatternType == 0 && type == 1)
            type = 0;
        SetTypeOption(type);
        optType_Click(type);
    } catch (...) {
        TrapCurrent("frmAMCreate:RefreshGridsFromArrays:0");
    }
    RefreshBusy = false;
}

void frmAMCreate::RefreshArraysFromGrids()
{
    try {
        ModuleState& m = M();
        if (!m.gEditable)
            return;
        PatternType = ChosenType();
        frmAugment& aug = AugmentForm();
        const int n = aug.Rows();
        AmAugArray augs;
        for (int i = 1; i <= n; ++i) {
            AmAug_Type a;
            a.azimuth_deg = CellValue(aug.Cell(i, 2));
            a.radiation_aug = CellValue(aug.Cell(i, 3));
            a.span_deg = CellValue(aug.Cell(i, 4));
            augs.push_back(a);
        }
        frmTower& twr = TowerForm();
        const int rows = twr.Rows();
        if (rows < 1)
            throw std::out_of_range("The tower table holds no tower.");
        AmTowerArray towers;
        for (int i = 1; i <= rows; ++i) {
            AmTower_Type t;
            t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i));
            t.elec_hgt_deg = CellValue(twr.Value(i, 2));
            t.phasing_deg = CellValue(twr.Value(i, 3));
            t.field_ratio = CellValue(twr.Value(i, 4));
            t.orientation_deg = CellValue(twr.Value(i, 5));
            t.spacing_deg = CellValue(twr.Value(i, 6));
            t.top_loaded_switch = AmVariant::FromInt16(static_cast<std::int16_t>(GetFormulaNo(twr.Cell(i, 7))));
            const QString ref = twr.Cell(i, frmTower::Ref_Prev);
            t.tower_ref_switch = ref == QLatin1String("Y") || ref == QLatin1String("N") || ref.trimmed().isEmpty()
                                     ? AmVariant::FromInt16(ref == QLatin1String("Y") ? 1 : 0)
                                     : AmVariant::FromText(ref);
            t.topload_a = CellValue(twr.Value(i, 9));
            t.topload_b = CellValue(twr.Value(i, 10));
            t.topload_c = CellValue(twr.Value(i, 11));
            t.topload_d = CellValue(twr.Value(i, 12));
            t.topload_apparent_hgt = AmVariant::FromText(QString());
            towers.push_back(t);
        }
        m.gAugs = std::move(augs);
        m.gAntSys.aug_count = AmVariant::FromInt32(n);
        m.gTowers = std::move(towers);
        m.gAntSys.tower_count = AmVariant::FromInt32(rows);
    } catch (...) {
        TrapCurrent("frmAMCreate:RefreshArraysFromGrids:0");
    }
}

// --- Station file -------------------------------------------------------------------------------

void frmAMCreate::SaveToAMStationFile(QString path)
{
    try {
        if (path.isEmpty())
            path = GetAMStationFileName(QStringLiteral("Write"));
        if (path.isEmpty())
            return;
        ModuleState& m = M();
        const StationRecords r{m.gFacility, m.gAntSys, m.gTowers, m.gAugs};
        FileTools::WriteFileAtomic(path, EncodeEditorStation(r, path));
        if (optDirectional[1]->isChecked() && m.gDA) {
            // The report answers for the engine's current values only.
            m.gDA->Erss();
            if (m.gDA->Valid()) {
                const QString report = RmsStudyReportPath(path);
                QFile::remove(report);
                m.gDA->MakeRMSStudyReport(report.toStdString(), 5.0);
            }
        }
    } catch (...) {
        TrapCurrent("frmAMCreate:SaveToAMStationFile:0");
    }
}

void frmAMCreate::ReadFromAMStationFile(QString path)
{
    try {
        if (!QFileInfo(path).isFile())
            path = GetAMStationFileName(QStringLiteral("Read"));
        if (path.isEmpty())
            return;
        ModuleState& m = M();
        const StationRecords current{m.gFacility, m.gAntSys, m.gTowers, m.gAugs};
        StationRecords read;
        try {
            if (!DecodeEditorStation(FileTools::ReadFile(path), current, read))
                return;
        } catch (const StationFileRefused& e) {
            MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("AM Station File"));
            return;
        }
        m.gFacility = read.fac;
        m.gAntSys = read.sta;
        ownTheoRms_ = m.gAntSys.rms_Theoretical;
        m.gTowers = read.twrs;
        m.gAugs = read.augs;
    } catch (...) {
        TrapCurrent("frmAMCreate:ReadFromAMStationFile:0");
    }
}

QString frmAMCreate::GetAMStationFileName(const QString& mode)
{
    try {
        FileDialogOptions o;
        o.defaultSuffix = QStringLiteral("amsd");
        o.filter = QStringLiteral("Data File|*.amsd");
        o.parent = this;
        std::optional<QString> chosen;
        if (mode.toUpper() == QLatin1String("WRITE")) {
            o.fileName = M().gFacility.fac_callsign.ToText() + QStringLiteral(".amsd");
            if (!LastStationFile.isEmpty())
                o.initialFolder = QFileInfo(LastStationFile).absolutePath();
            o.title = QStringLiteral("Destination of AM Station Data:");
            o.confirmOverwrite = true;
            chosen = CurrentDialogService().GetSaveFileName(o);
        } else {
            if (!LastStationFile.isEmpty()) {
                o.fileName = QFileInfo(LastStationFile).completeBaseName() + QStringLiteral(".amsd");
                o.initialFolder = QFileInfo(LastStationFile).absolutePath();
            }
            o.title = QStringLiteral("Source of AM Station Data:");
            chosen = CurrentDialogService().GetOpenFileName(o);
        }
        // A dialog that fails is a cancel: it never leaves the preset name to be written.
        LastStationFile = chosen ? *chosen : QString();
    } catch (...) {
        LastStationFile.clear();
        TrapCurrent("frmAMCreate:GetAMStationFileName:0");
    }
    return LastStationFile;
}

void frmAMCreate::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace amstation

#include "app/antenna/frmEditAnt.h"

#include "app/antenna/frmAntPattern.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/jobs/JobHooks.h"
#include "app/core/modGlobals.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/EriPattern.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("EditAnt");

QString Get(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kSection, key, def);
}

void Put(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kSection, key, value);
}

float Number(const QString& text, float def)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok ? v : def;
}

std::uint32_t BackgroundColor()
{
    bool ok = false;
    const qlonglong v =
        Settings().GetSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"),
                              QStringLiteral("0")).trimmed().toLongLong(&ok);
    return ok ? std::uint32_t(v) & 0xFFFFFFu : 0u;
}

QColor FromColorWord(std::uint32_t c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// A rotation is a bearing of the whole pattern, in whole degrees.
constexpr numberbox::Range kRotation{0, 359, false, true};
// The pattern's relative field, as the model takes it.
constexpr numberbox::Range kField = editant::kRelativeField;
constexpr numberbox::Range kFieldDb = editant::kRelativeFieldDb;

bool Flag(const QString& text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
           text == QLatin1String("-1");
}

}  // namespace

frmEditAnt::frmEditAnt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditAnt"));
    setWindowTitle(QStringLiteral("Antenna Pattern Editor"));
    // The editor's controls need more room than a small screen has: they
    // scroll within the window, and the file buttons, OK and Cancel stay
    // below them, always in reach.
    auto* outer = new QVBoxLayout(this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollControls"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    auto* top = new QGridLayout(body);
    top->setContentsMargins(0, 0, 0, 0);

    BuildPictureFrame(top);
    BuildSidePanel(top);
    BuildManualControls(top);
    BuildManualSliders(top);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto* bottom = new QGridLayout;
    outer->addLayout(bottom);
    BuildFileButtons(bottom);
    // Every control in sight where the screen has room; on a smaller screen
    // the window is cut to it and the controls scroll.
    const QMargins m = outer->contentsMargins();
    resize(std::max(body->sizeHint().width(), bottom->sizeHint().width()) + m.left() + m.right(),
           body->sizeHint().height() + outer->spacing() + bottom->sizeHint().height() + m.top() + m.bottom());
    WireButtons();
    // Form_Load: settings, then the contour's pattern, then the designer's offer.
    LoadContourPattern();
    OfferDesigner();
}

// The picture frame: polar pattern, grid of values, or contour view, with the
// map scale and the three view buttons beneath.
void frmEditAnt::BuildPictureFrame(QGridLayout* top)
{
    auto* left = new QVBoxLayout;
    picFrame = new QStackedWidget(this);
    qvXAntDisp1 = new qvXAntDisp(picFrame);
    qvXAntDisp1->setMinimumSize(260, 260);
    FGrid = new QTableWidget(360, 3, picFrame);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    gridHead();
    pbAntP = new AntMapView(picFrame);
    pbAntP->setObjectName(QStringLiteral("pbAntP"));
    pbAntP->setMinimumSize(260, 260);
    pbAntP->onMove = [this](double x, double y) { pbAntP_MouseMove(x, y); };
    pbAntP->onDoubleClick = [this] { pbAntP_DblClick(); };
    // A resized view keeps its scale and shows more or less ground.
    pbAntP->onResize = [this] {
        if (ShowReal) {
            Rescale();
            RepaintAntennaMap();
        }
    };
    picFrame->addWidget(qvXAntDisp1);
    picFrame->addWidget(FGrid);
    picFrame->addWidget(pbAntP);
    picFrame->setMinimumSize(420, 420);
    left->addWidget(picFrame, 1);
    sliderScale = new QSlider(Qt::Horizontal, this);
    sliderScale->setObjectName(QStringLiteral("sliderScale"));
    sliderScale->setRange(antmap::kScaleSliderMin, antmap::kScaleSliderMax);
    sliderScale->setSingleStep(1);
    sliderScale->setPageStep(5);
    sliderScale->setTickPosition(QSlider::NoTicks);
    sliderScale->setValue(antmap::kScaleSliderStart);
    sliderScale->hide();
    left->addWidget(sliderScale);
    auto* views = new QHBoxLayout;
    cmdShowPattern = new QPushButton(QStringLiteral("Pattern"), this);
    cmdShowGrid = new QPushButton(QStringLiteral("Grid"), this);
    cmdShowReal = new QPushButton(QStringLiteral("Contour"), this);
    views->addWidget(cmdShowPattern);
    views->addWidget(cmdShowGrid);
    views->addWidget(cmdShowReal);
    left->addLayout(views);
    top->addLayout(left, 0, 0, 3, 1);
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    connect(sliderScale, &QSlider::valueChanged, this, [this] {
        if (ShowReal)
            sliderScale_Scroll();
    });
    connect(cmdShowPattern, &QPushButton::clicked, this, [this] { cmdShowPattern_Click(); });
    connect(cmdShowGrid, &QPushButton::clicked, this, [this] { cmdShowGrid_Click(); });
    connect(cmdShowReal, &QPushButton::clicked, this, [this] { cmdShowReal_Click(); });
    connect(qvXAntDisp1, &qvXAntDisp::AzChange, this, &frmEditAnt::qvXAntDisp1_AzChange);
}

// The readout, the pattern's figures and design rules, the adjustment method
// and, below it, the designer's panel.
void frmEditAnt::BuildSidePanel(QGridLayout* top)
{
    auto* side = new QVBoxLayout;
    auto* readout = new QHBoxLayout;
    lblAz = new QLabel(this);
    lblMag = new QLabel(this);
    lbldB = new QLabel(this);
    readout->addWidget(new QLabel(QStringLiteral("Field Value"), this));
    readout->addWidget(lblAz);
    readout->addWidget(new QLabel(QStringLiteral("Attenuation"), this));
    readout->addWidget(lblMag);
    readout->addWidget(new QLabel(QStringLiteral("dB"), this));
    readout->addWidget(lbldB);
    side->addLayout(readout);
    auto* fRms = new QGroupBox(QStringLiteral("RMS:"), this);
    tbxRMS = new QLineEdit(QStringLiteral("1.000"), fRms);
    tbxRMS->setReadOnly(true);
    (new QVBoxLayout(fRms))->addWidget(tbxRMS);
    side->addWidget(fRms);
    // The contour's ERP: an imported ERI pattern rescaled to a maximum of 1
    // changes it, so the user sees it here.
    auto* fErp = new QGroupBox(QStringLiteral("ERP (kW):"), this);
    tbxERP = new QLineEdit(fErp);
    tbxERP->setReadOnly(true);
    (new QVBoxLayout(fErp))->addWidget(tbxERP);
    side->addWidget(fErp);
    auto* fMfg = new QGroupBox(QStringLiteral("Mfg:"), this);
    tbxAntMake = new QLineEdit(fMfg);
    // A name, not a number: any printable text is the make.
    tbxAntMake->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x00-\\x1f]*")), tbxAntMake));
    (new QVBoxLayout(fMfg))->addWidget(tbxAntMake);
    side->addWidget(fMfg);
    auto* fModel = new QGroupBox(QStringLiteral("Antenna Model/Description:"), this);
    tbxAntModel = new QLineEdit(QStringLiteral("Omni"), fModel);
    (new QVBoxLayout(fModel))->addWidget(tbxAntModel);
    side->addWidget(fModel);
    auto* fRot = new QGroupBox(QStringLiteral("Rotation"), this);
    tbxRotation = new QLineEdit(QStringLiteral("0"), fRot);
    numberbox::Declare(tbxRotation, QStringLiteral("Rotation"), kRotation);
    (new QVBoxLayout(fRot))->addWidget(tbxRotation);
    side->addWidget(fRot);
    auto* fRules = new QGroupBox(QStringLiteral("Design Rules:"), this);
    auto* lr = new QVBoxLayout(fRules);
    chkFCC = new QCheckBox(QStringLiteral("Force Compliance wth FCC rules."), fRules);
    chkSmoothing = new QCheckBox(QStringLiteral("Auto-Smooth."), fRules);
    lr->addWidget(chkFCC);
    lr->addWidget(chkSmoothing);
    side->addWidget(fRules);
    cmdEnvelope = new QPushButton(QStringLiteral("x"), this);
    cmdEnvelope->setToolTip(QStringLiteral("Envelope"));
    side->addWidget(cmdEnvelope);
    auto* fMethod = new QGroupBox(QStringLiteral("Adjustment Method:"), this);
    auto* lm = new QVBoxLayout(fMethod);
    optAdjustmentMethod[0] = new QRadioButton(QStringLiteral("Manual Pattern Control."), fMethod);
    optAdjustmentMethod[1] = new QRadioButton(QStringLiteral("Automatic Pattern Designer."), fMethod);
    for (int i = 0; i < 2; ++i) {
        lm->addWidget(optAdjustmentMethod[i]);
        connect(optAdjustmentMethod[i], &QRadioButton::clicked, this, [this, i] { optAdjustmentMethod_Click(i); });
    }
    side->addWidget(fMethod);
    BuildAutoAdjustFrame();
    side->addWidget(fraAutoAdjust);
    top->addLayout(side, 0, 1);
}

// The automatic pattern designer's panel, hidden until that method is chosen.
void frmEditAnt::BuildAutoAdjustFrame()
{
    fraAutoAdjust = new QGroupBox(this);
    fraAutoAdjust->setObjectName(QStringLiteral("fraAutoAdjust"));
    auto* la = new QGridLayout(fraAutoAdjust);
    auto* fConfigure = new QGroupBox(QStringLiteral("Configure:"), fraAutoAdjust);
    auto* lc = new QHBoxLayout(fConfigure);
    optAdjust[1] = new QRadioButton(QStringLiteral("Contain within Contour"), fConfigure);
    optAdjust[0] = new QRadioButton(QStringLiteral("Exclude from Contour"), fConfigure);
    lc->addWidget(optAdjust[1]);
    lc->addWidget(optAdjust[0]);
    la->addWidget(fConfigure, 0, 0, 1, 4);
    for (int i = 0; i < 2; ++i)
        connect(optAdjust[i], &QRadioButton::clicked, this, [this, i] { optAdjust_Click(i); });
    lbl1 = new QLabel(QStringLiteral("Adjust:"), fraAutoAdjust);
    la->addWidget(lbl1, 1, 0);
    lblAdjust = new QLabel(fraAutoAdjust);
    la->addWidget(lblAdjust, 1, 1, 1, 3);
    lbl2 = new QLabel(QStringLiteral("Clear of:"), fraAutoAdjust);
    cbxOverlap = new QComboBox(fraAutoAdjust);
    la->addWidget(lbl2, 2, 0);
    la->addWidget(cbxOverlap, 2, 1, 1, 3);
    auto row = [](QGridLayout* grid, int r, QLabel* caption, QLineEdit*& box, const QString& text, const QString& unit) {
        QWidget* owner = grid->parentWidget();
        grid->addWidget(caption, r, 0, 1, 2);
        box = new QLineEdit(text, owner);
        grid->addWidget(box, r, 2);
        grid->addWidget(new QLabel(unit, owner), r, 3);
    };
    lbl3 = new QLabel(QStringLiteral("Maintain a minimum clearance of:"), fraAutoAdjust);
    row(la, 3, lbl3, tbxClearBy, QStringLiteral("0.1"), QStringLiteral("kilometer"));
    row(la, 4, new QLabel(QStringLiteral("Begin adjustments at bearing:"), fraAutoAdjust), tbxFromRadial,
        QStringLiteral("0"), QStringLiteral("degrees"));
    row(la, 5, new QLabel(QStringLiteral("Stop adjustments at bearing:"), fraAutoAdjust), tbxToRadial,
        QStringLiteral("359"), QStringLiteral("degrees"));
    // The limits the designer keeps: the FCC's own (0 dB, -15 dB, 0.195 dB
    // a degree) or the three boxes, which are open only when those are not used.
    auto* fLimits = new QGroupBox(QStringLiteral("Antenna Design Limits:"), fraAutoAdjust);
    auto* ll = new QVBoxLayout(fLimits);
    cbxFCCDesign = new QCheckBox(QStringLiteral("Use FCC Default Values:"), fLimits);
    ll->addWidget(cbxFCCDesign);
    fraGainChange = new QGroupBox(QStringLiteral("Max Gain Change:"), fLimits);
    fraGainChange->setObjectName(QStringLiteral("fraGainChange"));
    auto* lgc = new QGridLayout(fraGainChange);
    row(lgc, 0, new QLabel(QString(), fraGainChange), tbxGainChange, QStringLiteral("0.2"), QStringLiteral("dB per degree"));
    ll->addWidget(fraGainChange);
    fraAntGain = new QGroupBox(QStringLiteral("Antenna Gain:"), fLimits);
    fraAntGain->setObjectName(QStringLiteral("fraAntGain"));
    auto* lag = new QGridLayout(fraAntGain);
    row(lag, 0, new QLabel(QStringLiteral("Maximum:"), fraAntGain), tbxAntMaxGain, QStringLiteral("0"), QStringLiteral("dB"));
    row(lag, 1, new QLabel(QStringLiteral("Minimum:"), fraAntGain), tbxAntMinGain, QStringLiteral("-15"), QStringLiteral("dB"));
    ll->addWidget(fraAntGain);
    la->addWidget(fLimits, 6, 0, 1, 4);
    // The designer's boxes: a clearance of 0 km lets the contours touch;
    // 100 km is past any clearance between neighbouring FM contours. The
    // gains are levels in dB, the pattern's own span (a field of at most
    // 1.023, down to the -100 dB floor); a change per degree above 0.
    numberbox::Declare(tbxClearBy, QStringLiteral("Maintain a minimum clearance of (km)"), {0, 100});
    numberbox::Declare(tbxFromRadial, QStringLiteral("Begin adjustments at bearing"), kRotation);
    numberbox::Declare(tbxToRadial, QStringLiteral("Stop adjustments at bearing"), kRotation);
    numberbox::Declare(tbxAntMaxGain, QStringLiteral("Antenna Gain Maximum (dB)"), kFieldDb);
    numberbox::Declare(tbxAntMinGain, QStringLiteral("Antenna Gain Minimum (dB)"), kFieldDb);
    numberbox::Declare(tbxGainChange, QStringLiteral("Max Gain Change (dB per degree)"), {0, 20, true});
    connect(cbxFCCDesign, &QCheckBox::toggled, this, [this] { cbxFCCDesign_Click(); });
    auto* fStatus = new QGroupBox(QStringLiteral("Status:"), fraAutoAdjust);
    lblAuto = new QLabel(QStringLiteral("Waiting for Configuration."), fStatus);
    (new QVBoxLayout(fStatus))->addWidget(lblAuto);
    la->addWidget(fStatus, 10, 0, 1, 3);
    cmdAutoAdjust = new QPushButton(QStringLiteral("Execute"), fraAutoAdjust);
    la->addWidget(cmdAutoAdjust, 10, 3);
    connect(cmdAutoAdjust, &QPushButton::clicked, this, [this] { cmdAutoAdjust_Click(); });
    fraAutoAdjust->hide();
}

// The manual method's choices: value type, slider group, resolution, reset and undo.
void frmEditAnt::BuildManualControls(QGridLayout* top)
{
    fraManualControls = new QWidget(this);
    fraManualControls->setObjectName(QStringLiteral("fraManualControls"));
    auto* controls = new QHBoxLayout(fraManualControls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* fType = new QGroupBox(fraManualControls);
    auto* lt = new QHBoxLayout(fType);
    const char* types[] = {"Field", "dB", "dB-diff"};
    for (int i = 0; i < 3; ++i) {
        OptTopType[i] = new QRadioButton(QString::fromLatin1(types[i]), fType);
        lt->addWidget(OptTopType[i]);
        connect(OptTopType[i], &QRadioButton::clicked, this, [this, i] { OptTopType_Click(i); });
    }
    controls->addWidget(fType);
    auto* fGroup = new QGroupBox(QStringLiteral("Slider Control Group Select"), fraManualControls);
    auto* lg = new QHBoxLayout(fGroup);
    cmdPreviousGroup = new QPushButton(QStringLiteral("<-Previous"), fGroup);
    cmdNextGroup = new QPushButton(QStringLiteral("Next->"), fGroup);
    lg->addWidget(cmdPreviousGroup);
    lg->addWidget(cmdNextGroup);
    controls->addWidget(fGroup);
    auto* fRes = new QGroupBox(QStringLiteral("Control Resolution:"), fraManualControls);
    auto* lres = new QHBoxLayout(fRes);
    const char* steps[] = {"1 Degree", "5 Degrees", "10 Degrees"};
    for (int i = 0; i < 3; ++i) {
        optDegPer[i] = new QRadioButton(QString::fromLatin1(steps[i]), fRes);
        lres->addWidget(optDegPer[i]);
        connect(optDegPer[i], &QRadioButton::clicked, this, [this, i] { optDegPer_Click(i); });
    }
    controls->addWidget(fRes);
    cmdResetAll = new QPushButton(QStringLiteral("Reset All"), fraManualControls);
    cmdUnDo = new QPushButton(QStringLiteral("Undo Last"), fraManualControls);
    controls->addWidget(cmdResetAll);
    controls->addWidget(cmdUnDo);
    top->addWidget(fraManualControls, 1, 1);
}

// The row of attenuation boxes and sliders, one per control.
void frmEditAnt::BuildManualSliders(QGridLayout* top)
{
    fraManualAdjust = new QWidget(this);
    fraManualAdjust->setObjectName(QStringLiteral("fraManualAdjust"));
    auto* manual = new QGridLayout(fraManualAdjust);
    manual->setContentsMargins(0, 0, 0, 0);
    for (int k = 0; k < editant::kSliders; ++k) {
        tbxAttn[k] = new QLineEdit(fraManualAdjust);
        tbxAttn[k]->setMaximumWidth(56);
        sldAttn[k] = new QSlider(Qt::Vertical, fraManualAdjust);
        // In hundredths of the relative field, within what the model takes
        // (a field above 0, at most what a record holds).
        sldAttn[k]->setRange(1, static_cast<int>(std::floor(kField.most * 100)));
        sldAttn[k]->setMinimumHeight(110);
        lblAttn[k] = new QLabel(QStringLiteral("000"), fraManualAdjust);
        manual->addWidget(tbxAttn[k], 0, k);
        manual->addWidget(sldAttn[k], 1, k, Qt::AlignHCenter);
        manual->addWidget(lblAttn[k], 2, k, Qt::AlignHCenter);
        connect(tbxAttn[k], &QLineEdit::editingFinished, this, [this, k] { tbxAttn_Validate(k); });
        connect(sldAttn[k], &QSlider::sliderReleased, this, [this, k] { sldAttn_Change(k); });
    }
    top->addWidget(fraManualAdjust, 3, 0, 1, 2);
}

// The pattern file's buttons, OK and Cancel.
void frmEditAnt::BuildFileButtons(QGridLayout* top)
{
    auto* fFile = new QGroupBox(QStringLiteral("Open or Save a Pattern File:"), this);
    auto* fileRow = new QHBoxLayout(fFile);
    cmdOpen = new QPushButton(QStringLiteral("Open..."), fFile);
    cmdSaveAs = new QPushButton(QStringLiteral("Save"), fFile);
    cmdExport = new QPushButton(QStringLiteral("Export..."), fFile);
    fileRow->addWidget(cmdOpen);
    fileRow->addWidget(cmdSaveAs);
    fileRow->addWidget(cmdExport);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(fFile);
    buttons->addStretch();
    cmdExit = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Return in a box is OK's, not "Pattern"'s, the editor's first button.
    cmdExit->setDefault(true);
    buttons->addWidget(cmdExit);
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons, 0, 0);
}

// The remaining buttons and boxes to their handlers.
void frmEditAnt::WireButtons()
{
    connect(cmdPreviousGroup, &QPushButton::clicked, this, [this] { cmdPreviousGroup_Click(); });
    connect(cmdNextGroup, &QPushButton::clicked, this, [this] { cmdNextGroup_Click(); });
    connect(cmdResetAll, &QPushButton::clicked, this, [this] { cmdResetAll_Click(); });
    connect(cmdUnDo, &QPushButton::clicked, this, [this] { cmdUnDo_Click(); });
    connect(cmdEnvelope, &QPushButton::clicked, this, [this] { cmdEnvelope_Click(); });
    connect(chkFCC, &QCheckBox::clicked, this, [this] { chkFCC_Click(); });
    connect(chkSmoothing, &QCheckBox::clicked, this, [this] { chkSmoothing_Click(); });
    connect(tbxRotation, &QLineEdit::textEdited, this, [this] { tbxRotation_Change(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdSaveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// The contour's pattern, rotation, centre and colour as the window opens.
void frmEditAnt::LoadContourPattern()
{
    InitMe();
    FMContourInfo& c = contourmgr::gPatternContour();
    atLoad_ = c;
    PatternFile = c.ant;
    // The map centre is the job's site; without a map window, the station's.
    if (const auto map = CurrentJobMapValues()) {
        MapCenterLat = map->joblat;
        MapCenterLon = map->joblon;
    } else {
        MapCenterLat = c.Lat;
        MapCenterLon = c.Lon;
    }
    JobLat_ = MapCenterLat;
    JobLon_ = MapCenterLon;
    pbAntP->frame.centerLat = MapCenterLat;
    pbAntP->frame.centerLon = MapCenterLon;
    // The edited contour is drawn in the inverse of the background so that
    // it stands out from the group's own copy; OK and Cancel put the colour
    // back.
    SavedContourColor = c.Color;
    c.Color = std::int32_t(0xFFFFFFu ^ (BackgroundColor() & 0xFFFFFFu));
    editant::Pattern p;
    if (c.ant == QLatin1String("Omni"))
        p.fill(1.0f);
    else
        p = antmap::LoadedPattern(c.APat);
    model.Load(p);
    model.Antenna_Rotation = ((c.ant_rot % 360) + 360) % 360;
    model.StoreUnDo();
    Updating = true;
    tbxRotation->setText(QString::number(model.Antenna_Rotation));
    Updating = false;
    cmdShowPattern_Click();
}

// The designer is offered to the FM contour editor only; the other
// contour is kept by its record, not by its list text.
// Each load starts in the stored method; a designer that is not offered
// is never the one shown.
void frmEditAnt::OfferDesigner()
{
    FMContourInfo& c = contourmgr::gPatternContour();
    const bool offer = Globals().gCallingForm.contains(QLatin1String("frmEditContour"), Qt::CaseInsensitive);
    const int method = offer ? AdjMethod : 0;
    optAdjustmentMethod[method]->setChecked(true);
    optAdjustmentMethod_Click(method);
    optAdjustmentMethod[1]->setEnabled(offer);
    if (offer) {
        cbxOverlap->addItem(QString());
        overlapRecord_.push_back(-1);
        if (Globals().gProgramMode == ModeFM) {
            const auto& group = ContourEngine().gContours;
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (group[i].ID == c.ID)
                    continue;
                QString name, key;
                SplitContourID(group[i].ID, name, key);
                cbxOverlap->addItem(name + QStringLiteral(" - ") + group[i].Adjacency);
                overlapRecord_.push_back(int(i));
            }
        }
        QString name, key;
        SplitContourID(c.ID, name, key);
        lblAdjust->setText(name + QStringLiteral(" ") + c.Adjacency);
    }
}

frmEditAnt::~frmEditAnt()
{
    UpdateMe();
}

void frmEditAnt::InitMe()
{
    int step = int(std::nearbyint(Number(Get(QStringLiteral("iDegStep"), QStringLiteral("5")), 5)));
    if (step != 1 && step != 5 && step != 10)
        step = 5;
    model.DegStep = step;
    TopType = std::clamp(int(std::nearbyint(Number(Get(QStringLiteral("iTopType"), QStringLiteral("0")), 0))), 0, 2);
    // A stored pair whose minimum lies above its maximum holds no gain: the
    // FCC's own limits are kept for it.
    if (const auto gain = editant::OrderedGain(Number(Get(QStringLiteral("AntMinGain"), QStringLiteral("-15")), -15.0f),
                                               Number(Get(QStringLiteral("AntMaxGain"), QStringLiteral("0")), 0.0f)))
        model.limits.AntGain_dB = *gain;
    model.limits.AntGainDelta = Number(Get(QStringLiteral("AntGainDelta"), QStringLiteral("0.195")), 0.195f);
    model.limits.AutoSmooth = Flag(Get(QStringLiteral("AutoSmooth"), QStringLiteral("True")));
    model.limits.ForceFCC = Flag(Get(QStringLiteral("ForceFCC"), QStringLiteral("True")));
    ClearBy = Number(Get(QStringLiteral("ClearBy"), QStringLiteral("0.1")), 0.1f);
    AdjMethod = Get(QStringLiteral("iAdjMethod"), QStringLiteral("0")).trimmed() == QLatin1String("1") ? 1 : 0;
    FlgAdjustClearOf = Flag(Get(QStringLiteral("FlgAdjustClearOf"), QStringLiteral("True")));
    FromRadial = std::clamp(int(Number(Get(QStringLiteral("iFromRadial"), QStringLiteral("0")), 0)), 0, 359);
    ToRadial = std::clamp(int(Number(Get(QStringLiteral("iToRadial"), QStringLiteral("359")), 359)), 0, 359);
    tbxClearBy->setText(QString::number(ClearBy));
    tbxFromRadial->setText(QString::number(FromRadial));
    tbxToRadial->setText(QString::number(ToRadial));
    tbxAntMaxGain->setText(QString::number(model.limits.AntGain_dB.most));
    tbxAntMinGain->setText(QString::number(model.limits.AntGain_dB.least));
    tbxGainChange->setText(QString::number(model.limits.AntGainDelta));
    cbxFCCDesign->setChecked(Flag(Get(QStringLiteral("FCCLimits"), QStringLiteral("True"))));
    optAdjust[FlgAdjustClearOf ? 0 : 1]->setChecked(true);
    lbl2->setText(FlgAdjustClearOf ? QStringLiteral("Clear of:") : QStringLiteral("Within:"));
    optDegPer[step == 1 ? 0 : step == 5 ? 1 : 2]->setChecked(true);
    OptTopType[TopType]->setChecked(true);
    chkFCC->setChecked(model.limits.ForceFCC);
    chkSmoothing->setChecked(model.limits.AutoSmooth);
    chkSmoothing->setEnabled(model.limits.ForceFCC);
}

void frmEditAnt::UpdateMe()
{
    Put(QStringLiteral("iDegStep"), QString::number(model.DegStep));
    Put(QStringLiteral("iTopType"), QString::number(TopType));
    Put(QStringLiteral("AntMaxGain"), QString::number(model.limits.AntGain_dB.most));
    Put(QStringLiteral("AntMinGain"), QString::number(model.limits.AntGain_dB.least));
    Put(QStringLiteral("AntGainDelta"), QString::number(model.limits.AntGainDelta));
    Put(QStringLiteral("AutoSmooth"), model.limits.AutoSmooth ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("ForceFCC"), model.limits.ForceFCC ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("ClearBy"), QString::number(ClearBy));
    Put(QStringLiteral("iAdjMethod"), QString::number(AdjMethod));
    Put(QStringLiteral("FlgAdjustClearOf"), FlgAdjustClearOf ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("iFromRadial"), QString::number(FromRadial));
    Put(QStringLiteral("iToRadial"), QString::number(ToRadial));
    Put(QStringLiteral("FCCLimits"), cbxFCCDesign->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmEditAnt::updateGraph()
{
    Updating = true;
    const auto& f = model.Field();
    for (int k = 0; k < editant::kSliders; ++k) {
        const int a = model.AzimuthOf(k);
        lblAttn[k]->setText(QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0')));
        QString text;
        if (TopType == 0)
            text = QString::number(f[a], 'f', 3);
        else if (TopType == 1)
            text = QString::number(model.PatternDB[a], 'f', 1);
        else
            text = QString::number(model.PatternDB[a] - model.PatternDB[model.AzimuthOf(k - 1)], 'f', 1);
        tbxAttn[k]->setText(text);
        shownAttn_[std::size_t(k)] = text;
        // A dB difference is shown, not typed: the level is typed as a field or in dB.
        tbxAttn[k]->setReadOnly(TopType == 2);
        if (TopType != 2)
            numberbox::Declare(tbxAttn[k], AttnCaption(k), TopType == 0 ? kField : kFieldDb);
        sldAttn[k]->setValue(int(std::lround(std::min(f[a], 1.5f) * 100)));
    }
    Updating = false;
    drawgraph();
    upGrid();
    upSldr();
}

void frmEditAnt::drawgraph()
{
    FMContourInfo& c = contourmgr::gPatternContour();
    c.APat = model.Field();
    c.ant_rot = static_cast<std::int16_t>(model.Antenna_Rotation);
    // A pattern edited away from omni must move the contour: under the name
    // "Omni" the distances would ignore it.
    const bool omni = std::all_of(c.APat.begin(), c.APat.end(), [](float v) { return v == 1.0f; });
    if (c.ant == QLatin1String("Omni") && !omni)
        c.ant = QStringLiteral("Edited Pattern");
    try {
        antmap::GetDistToContourInfo(c);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:drawgraph:1", show, std::current_exception());
    }
    tbxRMS->setText(QString::number(model.recalcRMS(), 'f', 3));
    tbxERP->setText(QString::number(static_cast<double>(c.mERP), 'g', 6));
    if (ShowReal) {
        RepaintAntennaMap();
        return;
    }
    const editant::Pattern shown = model.Displayed();
    const std::vector<double> v(shown.begin(), shown.end());
    const auto colors = model.GroupColors();
    qvXAntDisp1->setHPatColor(std::vector<std::uint32_t>(colors.begin(), colors.end()));
    qvXAntDisp1->SetField(v);
}

QString frmEditAnt::AttnCaption(int index) const
{
    return QStringLiteral("%1 at azimuth %2")
        .arg(TopType == 1 ? QStringLiteral("dB") : QStringLiteral("Field"))
        .arg(model.AzimuthOf(index), 3, 10, QLatin1Char('0'));
}

std::optional<std::vector<std::pair<int, double>>> frmEditAnt::ReadTypedLevels()
{
    std::vector<std::pair<int, double>> typed;
    if (TopType == 2)
        return typed;
    for (int k = 0; k < editant::kSliders; ++k) {
        if (tbxAttn[k]->text() == shownAttn_[std::size_t(k)])
            continue;   // left as shown
        const auto v = numberbox::Read(tbxAttn[k], AttnCaption(k), TopType == 0 ? kField : kFieldDb);
        if (!v)
            return std::nullopt;
        typed.emplace_back(k, *v);
    }
    return typed;
}

void frmEditAnt::TakeLevels(const std::vector<std::pair<int, double>>& typed)
{
    for (const auto& [k, v] : typed) {
        if (TopType == 1)
            model.TypeDb(k, v);
        else
            model.TypeField(k, v);
    }
}

void frmEditAnt::tbxAttn_Validate(int index)
{
    if (Updating || TopType == 2 || tbxAttn[index]->text() == shownAttn_[std::size_t(index)])
        return;
    // Left for OK or Cancel: OK reads the box itself (one message, not two)
    // and Cancel drops it.
    const QWidget* next = QApplication::focusWidget();
    if (next == cmdExit || next == cmdCancel)
        return;
    const auto v = numberbox::Read(tbxAttn[index], AttnCaption(index), TopType == 0 ? kField : kFieldDb);
    if (!v)
        return;
    TakeLevels({{index, *v}});
    updateGraph();
}

void frmEditAnt::sldAttn_Change(int index)
{
    if (Updating)
        return;
    model.TypeField(index, sldAttn[index]->value() / 100.0);
    updateGraph();
}

void frmEditAnt::cmdNextGroup_Click()
{
    model.GroupStart = (model.GroupStart + editant::kSliders * model.DegStep) % 360;
    updateGraph();
}

void frmEditAnt::cmdPreviousGroup_Click()
{
    model.GroupStart = ((model.GroupStart - editant::kSliders * model.DegStep) % 360 + 360) % 360;
    updateGraph();
}

void frmEditAnt::optDegPer_Click(int index)
{
    model.DegStep = index == 0 ? 1 : index == 1 ? 5 : 10;
    model.GroupStart = 0;
    updateGraph();
}

void frmEditAnt::OptTopType_Click(int index)
{
    TopType = index;
    updateGraph();
}

void frmEditAnt::tbxRotation_Change()
{
    if (Updating)
        return;
    // A rotation outside 0..359 is neither drawn nor rewritten: OK refuses it.
    if (numberbox::Refusal(tbxRotation->text(), QStringLiteral("Rotation"), kRotation))
        return;
    model.Antenna_Rotation = tbxRotation->text().trimmed().toInt();
    drawgraph();
}

void frmEditAnt::cmdResetAll_Click()
{
    model.ResetAll();
    updateGraph();
}

void frmEditAnt::cmdUnDo_Click()
{
    if (model.UnDo())
        updateGraph();
}

void frmEditAnt::cmdEnvelope_Click()
{
    model.MakeEnvelope();
    model.StoreUnDo();
    updateGraph();
}

void frmEditAnt::chkFCC_Click()
{
    model.limits.ForceFCC = chkFCC->isChecked();
    chkSmoothing->setEnabled(model.limits.ForceFCC);
}

void frmEditAnt::chkSmoothing_Click()
{
    model.limits.AutoSmooth = chkSmoothing->isChecked();
}

void frmEditAnt::qvXAntDisp1_AzChange(float az, double value)
{
    int a = int(std::nearbyint(double(az)));
    if (a == 360)
        a = 0;
    lblAz->setText(QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0')));
    lblMag->setText(QString::number(value, 'f', 3));
    lbldB->setText(value > 0 ? QString::number(20 * std::log10(value), 'f', 1) : QString());
}

void frmEditAnt::restoreAtLoad()
{
    contourmgr::gPatternContour() = atLoad_;
}

void frmEditAnt::cmdExit_Click()
{
    if (running_)
        return;
    // Every box typed into and not yet left is read as the user sees it; a
    // refused one keeps the window open with nothing handed back.
    const auto rotation = numberbox::Read(tbxRotation, QStringLiteral("Rotation"), kRotation);
    if (!rotation)
        return;
    const auto typed = ReadTypedLevels();
    if (!typed)
        return;
    if (fraAutoAdjust->isVisible() && !ReadDesignerBoxes())
        return;
    model.Antenna_Rotation = int(*rotation);
    if (!typed->empty()) {
        TakeLevels(*typed);
        updateGraph();
    }
    Result = QStringLiteral("OK");
    Timer1->stop();
    FMContourInfo& c = contourmgr::gPatternContour();
    c.Color = SavedContourColor;
    // An edited pattern under the name "Omni" would be taken for an omni
    // antenna by the contour engines.
    const bool omni = std::all_of(model.Field().begin(), model.Field().end(), [](float v) { return v == 1.0f; });
    if (PatternFile == QLatin1String("Omni") && !omni)
        c.ant = QStringLiteral("Edited Pattern");
    else
        c.ant = PatternFile.isEmpty() ? QStringLiteral("Edited Pattern") : PatternFile;
    c.APat = model.Field();
    c.ant_rot = static_cast<std::int16_t>(model.Antenna_Rotation);
    hide();
    accept();
}

void frmEditAnt::cmdCancel_Click()
{
    if (running_)
        return;
    Timer1->stop();
    Result = QStringLiteral("Cancel");
    restoreAtLoad();
    hide();
    reject();
}

void frmEditAnt::closeEvent(QCloseEvent* event)
{
    // A designer run in progress keeps the window open.
    if (running_) {
        event->ignore();
        return;
    }
    // The close box is Cancel: the opener gets its contour as it was.
    Result = QStringLiteral("Cancel");
    Timer1->stop();
    restoreAtLoad();
    QDialog::closeEvent(event);
}

void frmEditAnt::refuseUnstorable(const editant::PatternNotStorable& e)
{
    MsgBox(QStringLiteral("The relative field %1 at azimuth %2 cannot be stored: a pattern file holds "
                          "values from 0 to 1.023 only.\r\nNothing was written.")
               .arg(static_cast<double>(e.value), 0, 'g', 7)
               .arg(e.azimuth),
           vbExclamation, Globals().AppTitle);
}

void frmEditAnt::cmdSaveAs_Click()
{
    const GlobalState& g = Globals();
    std::int32_t number = 0;
    try {
        number = editant::NextLocalNumber(g.gLocalAntDescPath);
        PatternFile = QString::number(number);
        const QString make = tbxAntMake->text();
        const QString modelText = tbxAntModel->text();
        if (MsgBox(QStringLiteral("Save ") + modelText + QStringLiteral(" antenna pattern to \r\n") +
                       g.gLocalAntDescPath,
                   vbOKCancel, g.AppTitle) != vbOK)
            return;
        editant::SaveLocalPattern(g.gLocalAntDataPath, g.gLocalAntDescPath, number, make, modelText, model.Field());
        MsgBox(QStringLiteral("Pattern Saved"), vbInformation, g.AppTitle);
    } catch (const editant::PatternNotStorable& e) {
        refuseUnstorable(e);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdSaveAs_Click:1", show, std::current_exception());
    }
}

void frmEditAnt::cmdExport_Click()
{
    static QString lastName;  // the dialog keeps its file name from one use to the next
    const editant::ExportKind lastKind = editant::ExportKindOf(lastName);
    FileDialogOptions o;
    o.title = QStringLiteral("Export Antenna Pattern to an External File:");
    o.initialFolder = Globals().gResourceFolder;
    o.fileName = lastKind == editant::ExportKind::None ? QString() : lastName;
    o.filter = QStringLiteral("qvX Pattern File (*.apf)|*.apf|Spreadsheet File (*.csv)|*.csv");
    o.confirmOverwrite = true;
    o.parent = this;
    const std::optional<QString> chosen = CurrentDialogService().GetSaveFileName(o);
    if (!chosen)
        return;
    lastName = *chosen;
    const QFileInfo fi(*chosen);
    try {
        modUtilForm::SaveMRUFolder("frmEditAnt/cmdExport_Click", fi.absolutePath().toStdString());
        switch (editant::ExportKindOf(*chosen)) {
        case editant::ExportKind::Apf:
            editant::ExportApf(*chosen, model.Field());
            PatternFile = fi.fileName();
            break;
        case editant::ExportKind::Csv:
            editant::ExportCsv(*chosen, model.Field(), model.PatternDB);
            PatternFile = fi.fileName();
            break;
        case editant::ExportKind::None:
            PatternFile.clear();
            break;
        }
    } catch (const editant::PatternNotStorable& e) {
        refuseUnstorable(e);
        return;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdExport_Click:1", show, std::current_exception());
        return;
    }
    contourmgr::gPatternContour().ant = PatternFile;
}

void frmEditAnt::cmdOpen_Click()
{
    const std::string kExt = "frmEditAnt/cmdOpen_Clickx";
    const std::string kFolder = "frmEditAnt/cmdOpen_Click";
    const std::string kTitle = "frmEditAnt/cmdOpen_Clickf";
    QString ext = QString::fromStdString(modUtilForm::GetMRUFolder(kExt)).trimmed();
    if (ext.isEmpty())
        ext = QStringLiteral("apf");
    QString folder = QString::fromStdString(modUtilForm::GetMRUFolder(kFolder)).trimmed();
    if (folder.isEmpty())
        folder = Globals().gAntPatDIR;
    QString title = QString::fromStdString(modUtilForm::GetMRUFolder(kTitle)).trimmed();
    if (title.isEmpty())
        title = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.lpf"));
    FileDialogOptions o;
    o.title = QStringLiteral("Antenna Pattern Files");
    o.filter = QStringLiteral("Local Pattern Database (*.lpf)|*.lpf|qvX Pattern File (*.apf)|*.apf|"
                              "Spreadsheet File (*.csv)|*.csv|FCC Pattern Database (*.pat)|*.pat|"
                              "ERI Pattern File (*.fig)|*.fig|User Pattern File (*.txt)|*.txt|"
                              "TV Azimuth Pattern database (*.azd)|*.azd");
    static const char* const kKinds[] = {"lpf", "apf", "csv", "pat", "fig", "txt", "azd"};
    o.filterIndex = 1;
    for (int i = 1; i < 7; ++i)
        if (ext.toLower() == QLatin1String(kKinds[i]))
            o.filterIndex = i + 1;
    o.initialFolder = folder;
    o.fileName = title;
    o.parent = this;
    const std::optional<QString> chosen = CurrentDialogService().GetOpenFileName(o);
    if (!chosen)
        return;
    const QFileInfo fi(*chosen);
    try {
        modUtilForm::SaveMRUFolder(kExt, fi.suffix().toLower().toStdString());
        modUtilForm::SaveMRUFolder(kFolder, fi.absolutePath().toStdString());
        modUtilForm::SaveMRUFolder(kTitle, fi.fileName().toStdString());
        OpenPatternFile(*chosen);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:cmdOpen_Click:1", show, std::current_exception());
    }
}

bool frmEditAnt::ShowPatternPicker()
{
    if (showPicker)
        return showPicker();
    frmAntPattern dlg(modUtilForm::MainWindow());
    if (!dlg.Activate())
        return false;
    dlg.exec();
    return dlg.Result() == QLatin1String("OK");
}

// A pattern database (".pat", the local ".lpf", a TV azimuth database
// ".azd"): the picker lists it for the time it is shown, the settings that
// name its files are put back after, and the chosen number names the pattern.
bool frmEditAnt::OpenFromDatabase(const QString& path, const QString& kind)
{
    SettingsStore& st = Settings();
    const QString app = Globals().AppTitle, section = QStringLiteral("Contour");
    const QString dbKey = QStringLiteral("Con_PatternDatabase"), famKey = QStringLiteral("Con_AntDescript");
    antpick::AntennaChoice& choice = antpick::Choice();
    QString database = path, family;
    bool swapFamily = true;
    if (kind == QLatin1String("pat")) {
        choice.gAntPatName = QStringLiteral("FCC Pattern");
        family = path.left(path.size() - 3) + QStringLiteral("fam");
    } else if (kind == QLatin1String("lpf")) {
        choice.gAntPatName = QStringLiteral("Local Pattern Database");
        database = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.lpf"));
        family = QDir(Globals().gResourceFolder).filePath(QStringLiteral("LocalAntData.fam"));
    } else {
        choice.gAntPatName = QStringLiteral("TV Azimuth Pattern Database");
        database = DbState().gTVAzimuthDBPath;
        swapFamily = false;
    }
    choice.gAntMake.clear();
    choice.gAntModel.clear();
    const QString heldDb = st.GetSetting(app, section, dbKey, path);
    const QString heldFam = st.GetSetting(app, section, famKey, QStringLiteral("NoFile"));
    st.SaveSetting(app, section, dbKey, database);
    if (swapFamily)
        st.SaveSetting(app, section, famKey, family);
    bool ok = false;
    try {
        ok = ShowPatternPicker();
    } catch (...) {
        st.SaveSetting(app, section, dbKey, heldDb);
        if (swapFamily)
            st.SaveSetting(app, section, famKey, heldFam);
        throw;
    }
    st.SaveSetting(app, section, dbKey, heldDb);
    if (swapFamily)
        st.SaveSetting(app, section, famKey, heldFam);
    if (!ok)
        return false;
    if (choice.gAntMake.isEmpty() && choice.gAntModel.isEmpty()) {
        choice.gAntMake = kind == QLatin1String("pat") ? QStringLiteral("FCC") : QStringLiteral("USR");
        choice.gAntModel = QFileInfo(path).absoluteFilePath();
    }
    const QString name = (kind == QLatin1String("pat") ? QStringLiteral("FCC Pattern #") : QStringLiteral("User Pattern #")) +
                         QString::number(choice.gAntPatNum);
    tbxAntModel->setText(choice.gAntModel);
    tbxAntMake->setText(choice.gAntMake);
    const auto& picked = contourmgr::gAntPattern();
    editant::Pattern p;
    for (int a = 0; a < 360; ++a)
        p[std::size_t(a)] = std::clamp(picked[std::size_t(a) + 1], 0.00001f, 10.0f);
    model.Load(p);
    model.StoreUnDo();
    setWindowTitle(QStringLiteral("Antenna Pattern Editor -- ") + name);
    PatternFile = name;
    contourmgr::gPatternContour().ant = PatternFile;
    updateGraph();
    return true;
}

bool frmEditAnt::OpenPatternFile(const QString& path)
{
    const QFileInfo fi(path);
    const QString suffix = fi.suffix().toLower();
    if (suffix == QLatin1String("pat") || suffix == QLatin1String("lpf") || suffix == QLatin1String("azd"))
        return OpenFromDatabase(path, suffix);
    static const std::pair<const char*, const char*> kFileKinds[] = {
        {"apf", "APF File"}, {"csv", "CSV File"}, {"fig", "ERI File"}, {"txt", "Text File"}};
    for (const auto& [kind, name] : kFileKinds)
        if (suffix == QLatin1String(kind))
            antpick::Choice().gAntPatName = QString::fromLatin1(name);
    std::optional<float> newErp;
    {
        std::array<float, 361> buf{};  // azimuths -1..359
        buf.fill(1.0f);
        const std::span<float> values(buf.data() + 1, 360);
        switch (editant::ExportKindOf(path)) {
        case editant::ExportKind::Apf:
            modPropagation::GetAntPat(path, 0, std::span<float>(buf));
            break;
        case editant::ExportKind::Csv: {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return false;
            qvxAntData01::Pattern360 p;
            std::copy(values.begin(), values.end(), p.begin());
            qvxAntData01::TextFault fault;
            qvxAntData01::ReadPatternCsv(f.read(4 << 20), p, &fault);  // a pattern table is a few kilobytes
            if (fault.line > 0)  // the values before that line are read; the user learns why the rest is not
                MsgBox(QStringLiteral("%1, line %2: %3").arg(path).arg(fault.line).arg(QString::fromLatin1(fault.reason)),
                       vbOKOnly + vbExclamation);
            std::copy(p.begin(), p.end(), values.begin());
            break;
        }
        case editant::ExportKind::None:
            if (suffix == QLatin1String("fig")) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read " + path.toStdString());
                qvxAntData01::Pattern360 p;
                const qvxAntData01::EriRead r = qvxAntData01::ReadEriPattern(f.read(1 << 20), p);
                if (!r.ok) {
                    MsgBox(QStringLiteral("%1, line %2: %3. The pattern is unchanged.")
                               .arg(QDir::toNativeSeparators(path))
                               .arg(r.line)
                               .arg(r.reason),
                           vbOKOnly + vbExclamation, QStringLiteral("Error Reading File"));
                    return false;
                }
                qvxAntData01::PatternImporter importer;
                importer.SetClientApp(nullptr);
                float offset = 0;
                try {
                    offset = importer.PatternOffset(p);
                } catch (const std::invalid_argument&) {
                    MsgBox(QDir::toNativeSeparators(path) +
                               QStringLiteral(": every field is 0, so the pattern has no shape. The pattern is unchanged."),
                           vbOKOnly + vbExclamation, QStringLiteral("Error Reading File"));
                    return false;
                }
                if (qvxAntData01::OffsetChangesERP(offset))
                    newErp = static_cast<float>(
                        importer.AdjustERP(offset, static_cast<double>(contourmgr::gPatternContour().mERP)));
                std::copy(p.begin(), p.end(), values.begin());
                break;
            }
            if (suffix == QLatin1String("txt")) {
                QFile f(path);
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("cannot read " + path.toStdString());
                qvxAntData01::Pattern360 p;
                const QString title = QStringLiteral("Error Reading File");
                qvxAntData01::TextFault fault;
                switch (qvxAntData01::ReadTextPattern(f.read(16 << 20), p, &fault)) {
                case qvxAntData01::TextRead::Ok:
                    break;
                case qvxAntData01::TextRead::UnknownType:
                    MsgBox(QStringLiteral("Unknown File Type!"), vbOKOnly, title);
                    return false;
                case qvxAntData01::TextRead::BadFormat:
                    MsgBox(QStringLiteral("Bad File Format!"), vbOKOnly, Globals().AppTitle);
                    return false;
                case qvxAntData01::TextRead::BadData:
                    MsgBox(QStringLiteral("Bad Data in Scala File!"), vbOKOnly, title);
                    return false;
                case qvxAntData01::TextRead::Damaged:
                    throw std::runtime_error(
                        "damaged text pattern file " + path.toStdString() +
                        (fault.line > 0 ? ", line " + std::to_string(fault.line) + ": " + fault.reason.toStdString()
                                        : std::string()));
                }
                std::copy(p.begin(), p.end(), values.begin());
                break;
            }
            return false;
        }
        if (values[0] < 0.0f)
            return false;  // the read failed: the pattern stays as it was
        editant::Pattern p;
        std::copy(values.begin(), values.end(), p.begin());
        model.Load(p);
        model.StoreUnDo();
        PatternFile = fi.fileName();
        tbxAntMake->setText(QStringLiteral("USR"));
        tbxAntModel->setText(fi.absoluteFilePath());
        contourmgr::gPatternContour().ant = PatternFile;
        if (newErp)
            contourmgr::gPatternContour().mERP = *newErp;
        updateGraph();
        return true;
    }
}

// ---- the contour view's picture ---------------------------------------------

AntMapView::AntMapView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

double AntMapView::WidthTwips() const
{
    return double(width()) * 1440.0 / std::max(1, logicalDpiX());
}

double AntMapView::HeightTwips() const
{
    return double(height()) * 1440.0 / std::max(1, logicalDpiY());
}

QPointF AntMapView::ToPixel(double x, double y) const
{
    const double w = frame.widthKm > 0 ? frame.widthKm : 1;
    const double h = frame.heightKm > 0 ? frame.heightKm : 1;
    return {(w / 2 - x) / w * width(), (h / 2 - y) / h * height()};
}

void AntMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), FromColorWord(background));
    p.setRenderHint(QPainter::Antialiasing, false);
    for (const Item& it : items) {
        const QColor color = FromColorWord(it.color);
        if (it.outline.dot) {
            const QPointF c = ToPixel((*it.outline.dot)[0], (*it.outline.dot)[1]);
            const double r = frame.widthKm > 0 ? it.outline.dotRadiusKm / frame.widthKm * width() : 0;
            p.setPen(QPen(color, 1));
            p.setBrush(QBrush(color, Qt::DiagCrossPattern));
            p.drawEllipse(c, r, r);
            p.setBrush(Qt::NoBrush);
        }
        p.setPen(QPen(color, it.outline.lineWidth));
        for (const antmap::Segment& s : it.outline.segments)
            p.drawLine(ToPixel(s.x1, s.y1), ToPixel(s.x2, s.y2));
    }
}

void AntMapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!onMove || width() <= 0 || height() <= 0)
        return;
    const QPointF pos = event->position();
    const double x = frame.widthKm / 2 - pos.x() / width() * frame.widthKm;
    const double y = frame.heightKm / 2 - pos.y() / height() * frame.heightKm;
    onMove(x, y);
}

void AntMapView::resizeEvent(QResizeEvent*)
{
    if (onResize)
        onResize();
}

void AntMapView::mouseDoubleClickEvent(QMouseEvent*)
{
    if (onDoubleClick)
        onDoubleClick();
}

// ---- views ------------------------------------------------------------------

void frmEditAnt::cmdShowPattern_Click()
{
    sliderScale->hide();
    ShowReal = false;
    Timer1->stop();
    picFrame->setCurrentWidget(qvXAntDisp1);
    updateGraph();
}

void frmEditAnt::cmdShowGrid_Click()
{
    sliderScale->hide();
    ShowReal = false;
    Timer1->stop();
    picFrame->setCurrentWidget(FGrid);
    upGrid();
}

void frmEditAnt::cmdShowReal_Click()
{
    picFrame->setCurrentWidget(pbAntP);
    sliderScale->show();
    ShowReal = true;
    Timer1->start();
    MapScale = QStringLiteral("900000");
    Rescale();
    drawgraph();
}

void frmEditAnt::Rescale()
{
    pbAntP->frame.Rescale(MapScale, pbAntP->WidthTwips(), pbAntP->HeightTwips());
}

void frmEditAnt::sliderScale_Scroll()
{
    MapScale = antmap::MapScaleOfSlider(sliderScale->value());
    sliderScale->setToolTip(QStringLiteral("1:") + MapScale);
    Rescale();
    RepaintAntennaMap();
}

bool frmEditAnt::RepaintAntennaMap()
{
    try {
        antmap::MapFrame& f = pbAntP->frame;
        f.centerLat = MapCenterLat;
        f.centerLon = MapCenterLon;
        pbAntP->background = BackgroundColor();
        pbAntP->items.clear();
        for (const FMContourInfo& rec : ContourEngine().gContours)
            if (rec.Visible != 0)
                pbAntP->items.push_back({antmap::ContourOutline(rec, f), std::uint32_t(rec.Color)});
        const FMContourInfo& edited = contourmgr::gPatternContour();
        pbAntP->items.push_back({antmap::ContourOutline(edited, f), std::uint32_t(edited.Color)});
        pbAntP->update();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:RepaintAntennaMap:1", show, std::current_exception());
    }
    return true;
}

void frmEditAnt::pbAntP_MouseMove(double x, double y)
{
    if (!ShowReal)
        return;
    try {
        // The read-out is taken from the current contour's site; without a
        // current contour, from the edited station's.
        const ContourEngineState& s = ContourEngine();
        const FMContourInfo& site = s.gContourIndex >= 1 && s.gContourIndex <= int(s.gContours.size())
                                        ? s.gContours[std::size_t(s.gContourIndex - 1)]
                                        : contourmgr::gPatternContour();
        const antmap::ReadOut r = antmap::MouseReadOut(pbAntP->frame, x, y, site.Lat, site.Lon, model.Field(),
                                                       model.Antenna_Rotation);
        MouseLat = r.mouseLat;
        MouseLon = r.mouseLon;
        lblAz->setText(r.azText);
        lblMag->setText(r.fieldText);
        lbldB->setText(r.dBText);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:pbAntP_MouseMove:1", show, std::current_exception());
    }
}

void frmEditAnt::pbAntP_DblClick()
{
    MapCenterLat = MouseLat;
    MapCenterLon = MouseLon;
    RepaintAntennaMap();
}

void frmEditAnt::Timer1_Timer()
{
    if (!ShowReal) {
        Timer1->stop();
        return;
    }
    MouseNearContour(float(MouseLat), float(MouseLon));
}

void frmEditAnt::MouseNearContour(double lat, double lon)
{
    const QString tip = antmap::NearContourTip(ContourEngine().gContours, lat, lon, pbAntP->frame.kmPerMM);
    pbAntP->setToolTip(tip);
}

// ---- grid and slider tips ---------------------------------------------------

void frmEditAnt::gridHead()
{
    FGrid->setHorizontalHeaderLabels({QStringLiteral("Bearing"), QStringLiteral("Field"), QStringLiteral("Attenuation")});
    const int widths[] = {700, 900, 950};  // twips
    for (int c = 0; c < 3; ++c)
        FGrid->setColumnWidth(c, widths[c] * std::max(1, logicalDpiX()) / 1440);
    for (int r = 0; r < 360; ++r) {
        auto* item = new QTableWidgetItem(QStringLiteral("%1").arg(r, 3, 10, QLatin1Char('0')));
        item->setTextAlignment(Qt::AlignCenter);
        FGrid->setItem(r, 0, item);
        for (int c = 1; c < 3; ++c) {
            auto* v = new QTableWidgetItem;
            v->setTextAlignment(Qt::AlignCenter);
            FGrid->setItem(r, c, v);
        }
    }
}

void frmEditAnt::upGrid()
{
    const auto& f = model.Field();
    for (int a = 0; a < 360; ++a) {
        FGrid->item(a, 1)->setText(contourmgr::VbFormat(f[std::size_t(a)], QStringLiteral("0.000")));
        FGrid->item(a, 2)->setText(contourmgr::VbFormat(model.PatternDB[std::size_t(a)], QStringLiteral("#0.0 dB")));
    }
}

void frmEditAnt::upSldr()
{
    for (int k = 0; k < editant::kSliders; ++k)
        sldAttn[k]->setToolTip(FGrid->item(model.AzimuthOf(k), 2)->text());
}

// ---- the automatic designer -------------------------------------------------

// The designer's panel takes the place of the manual sliders and their
// controls; the stored method is not changed here (it is written back as read).
void frmEditAnt::optAdjustmentMethod_Click(int index)
{
    fraAutoAdjust->setVisible(index == 1);
    fraManualAdjust->setVisible(index != 1);
    fraManualControls->setVisible(index != 1);
}

void frmEditAnt::cbxFCCDesign_Click()
{
    const bool fcc = cbxFCCDesign->isChecked();
    fraAntGain->setEnabled(!fcc);
    fraGainChange->setEnabled(!fcc);
}

void frmEditAnt::optAdjust_Click(int index)
{
    FlgAdjustClearOf = index == 0;
    lbl2->setText(FlgAdjustClearOf ? QStringLiteral("Clear of:") : QStringLiteral("Within:"));
}

void frmEditAnt::autochange(int azimuth, float value)
{
    value = std::clamp(std::isnan(value) ? 0.00001f : value, 0.00001f, 10.0f);
    if (azimuth >= 360)
        azimuth -= 360;
    if (azimuth < 0)
        azimuth += 360;
    if (value == model.PatternField[0][std::size_t(azimuth)])
        return;
    model.PatternField[0][std::size_t(azimuth)] = value;
    model.PatternDB[std::size_t(azimuth)] = float(20.0 * std::log10(double(value)));
    model.EnforceFCC(azimuth);
    model.Smooth();
    updateGraph();
}

void frmEditAnt::cmdAutoAdjust_Click()
{
    // A second Execute while a run yields between bearings is refused.
    if (running_)
        return;
    running_ = true;
    cmdAutoAdjust->setEnabled(false);
    try {
        runDesigner();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:AdjustClearOf:1", show, std::current_exception());
    }
    lblAuto->setText(QStringLiteral("Done"));
    cmdAutoAdjust->setEnabled(true);
    running_ = false;
}

bool frmEditAnt::ReadDesignerBoxes()
{
    const auto clear = numberbox::Read(tbxClearBy);
    if (!clear)
        return false;
    const auto from = numberbox::Read(tbxFromRadial);
    if (!from)
        return false;
    const auto to = numberbox::Read(tbxToRadial);
    if (!to)
        return false;
    editant::Limits& lim = model.limits;
    std::optional<valuerange::Range> gain = lim.AntGain_dB;
    float delta = lim.AntGainDelta;
    // The three limit boxes are closed while the FCC's own limits are used.
    if (!cbxFCCDesign->isChecked()) {
        const auto mx = numberbox::Read(tbxAntMaxGain);
        if (!mx)
            return false;
        const auto mn = numberbox::Read(tbxAntMinGain);
        if (!mn)
            return false;
        const auto d = numberbox::Read(tbxGainChange);
        if (!d)
            return false;
        gain = editant::OrderedGain(float(*mn), float(*mx));
        delta = float(*d);
    }
    ClearBy = float(*clear);
    FromRadial = int(*from);
    ToRadial = int(*to);
    // A maximum below the minimum is refused, and the pattern keeps the
    // limits it had: every later edit holds its degrees to them.
    if (!gain) {
        MsgBox(QStringLiteral("Invalid Antenna Limits."), vbOKOnly, Globals().AppTitle);
        return false;
    }
    if (!cbxFCCDesign->isChecked()) {
        lim.AntGain_dB = *gain;
        lim.AntGainDelta = delta;
    }
    return true;
}

void frmEditAnt::runDesigner()
{
    const int pick = cbxOverlap->currentIndex();
    editant::Limits& lim = model.limits;
    if (cbxFCCDesign->isChecked()) {
        lim.AntGain_dB = editant::Limits{}.AntGain_dB;
        lim.AntGainDelta = 0.195f;
    }
    if (!ReadDesignerBoxes())
        return;
    lblAuto->setText(QStringLiteral("Analyzing"));
    QCoreApplication::processEvents();

    const auto& group = ContourEngine().gContours;
    if (pick < 0 || pick >= int(overlapRecord_.size()) || overlapRecord_[std::size_t(pick)] < 0 ||
        overlapRecord_[std::size_t(pick)] >= int(group.size()))
        return;
    const FMContourInfo otherRec = group[std::size_t(overlapRecord_[std::size_t(pick)])];
    FMContourInfo& rec = contourmgr::gPatternContour();
    Contour edited, other;
    edited.Create(rec.numRads, rec.Dist_to_Cont, rec.Lon, rec.Lat, JobLon_, JobLat_);
    other.Create(otherRec.numRads, otherRec.Dist_to_Cont, otherRec.Lon, otherRec.Lat, JobLon_, JobLat_);
    const PlanePoint site = edited.CenterXY();
    if (FlgAdjustClearOf) {
        std::vector<Polygon> pieces;
        if (edited.IntersectionWithContour(other, pieces) == 0) {
            MsgBox(QStringLiteral("The contours do not overlap."), vbOKOnly, Globals().AppTitle);
            return;
        }
        if (other.ContainsPoint(float(site.x), float(site.y))) {
            MsgBox(QStringLiteral("The station to be adjusted is within the other station's contour!"), vbOKOnly,
                   Globals().AppTitle);
            return;
        }
    } else if (!other.ContainsPoint(float(site.x), float(site.y))) {
        MsgBox(QStringLiteral("The station to be adjusted is outside the other stations contour!"), vbOKOnly,
               Globals().AppTitle);
        return;
    }

    const int keptStep = model.DegStep;
    model.DegStep = 1;
    const int rot = model.Antenna_Rotation;
    // One bearing's cut: the needed field goes to the antenna azimuth that
    // points along the true bearing.
    auto apply = [&](int bearing, double d) {
        const float f = antmap::NeededField(rec, bearing, d, lim.ForceFCC, float(lim.AntGain_dB.least));
        const int antAz = (((bearing - rot) % 360) + 360) % 360;
        if (f < rec.APat[std::size_t(antAz)]) {
            autochange(antAz, f);
            QCoreApplication::processEvents();
        }
    };
    try {
        if (FlgAdjustClearOf) {
            std::vector<double> lats, lons;
            if (edited.ContourCrossingPoints(other, lats, lons) == -1) {
                // The other contour lies wholly inside: pull the edited
                // contour back to the other station's site on that bearing.
                double range = 0, bearing = 0;
                GeoCalc::Instance().RangeBearing(edited.MyCenterLat, other.MyCenterLon, other.MyCenterLat,
                                                 edited.MyCenterLon, range, bearing);
                int b = int(std::nearbyint(bearing));
                if (b >= 360)
                    b = 0;
                apply(b, range);
            }
        }
        // The bearings from "Begin" to "Stop", clockwise, wrapping past north.
        const int span = ((ToRadial - FromRadial) % 360 + 360) % 360;
        for (int k = 0; k <= span; ++k) {
            const int i = (FromRadial + k) % 360;
            lblAuto->setText(QStringLiteral("Processing Radial ") + QString::number(i));
            QCoreApplication::processEvents();
            if (FlgAdjustClearOf) {
                const double d = antmap::GetDistToOverlap(i, rec, other, ClearBy, JobLat_, JobLon_);
                if (float(d) < rec.Dist_to_Cont[std::size_t(i)])
                    apply(i, d);
            } else {
                const double d = antmap::GetDistToUnderlap(i, rec, other, ClearBy, JobLat_, JobLon_);
                if (rec.Dist_to_Cont[std::size_t(i)] - ClearBy > float(d))
                    apply(i, d);
            }
        }
    } catch (...) {
        // What the run changed stays, as one undo step.
        model.StoreUnDo();
        model.DegStep = keptStep;
        updateGraph();
        throw;
    }
    lblAuto->setText(QString());
    model.StoreUnDo();
    model.DegStep = keptStep;
    updateGraph();
}

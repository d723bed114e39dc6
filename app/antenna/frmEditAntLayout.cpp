// The antenna pattern editor's window: its frames, boxes, sliders and buttons, and their signals.
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/frmEditAntParts.h"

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

using editantwindow::BackgroundColor;
using editantwindow::kField;
using editantwindow::kFieldDb;
using editantwindow::kRotation;

// Builds the pattern editor's window in code and fills it from the contour being edited. Each
// Build method creates its controls, keeps them in members and connects most of those with
// per-index or per-view handlers; WireButtons connects the rest through the same members. The
// order is therefore fixed: the controls must exist before WireButtons, LoadContourPattern and
// OfferDesigner run. Handlers are mostly reached through small lambdas, and controls that share a
// handler pass it their index. Ownership goes through the Qt parents and layouts, so nothing is
// deleted by hand.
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
    // Lets the scroll area stretch the body to fill its viewport. Without it the body would keep
    // its own size, and the picture would not grow when the user enlarges the window.
    scroll->setWidgetResizable(true);
    auto* body = new QWidget(scroll);
    // The Build methods share this grid by fixed cells: the picture takes column 0 over rows 0 to
    // 2, the side panel row 0 of column 1, the manual controls row 1 of column 1, and the sliders
    // row 3 across both columns. Moving one means checking the others.
    auto* top = new QGridLayout(body);
    top->setContentsMargins(0, 0, 0, 0);

    BuildPictureFrame(top);
    BuildSidePanel(top);
    BuildManualControls(top);
    BuildManualSliders(top);
    // The body has its layout and its contents before it is handed over, as QScrollArea needs in
    // order to size it. The scroll area owns the body from here on.
    scroll->setWidget(body);
    // The stretch factor of 1 gives spare height to the scroll area, so the row of file buttons
    // below keeps its own height.
    outer->addWidget(scroll, 1);
    auto* bottom = new QGridLayout;
    outer->addLayout(bottom);
    BuildFileButtons(bottom);
    // Every control in sight where the screen has room; on a smaller screen
    // the window is cut to it and the controls scroll.
    const QMargins m = outer->contentsMargins();
    // The width is the wider of the two parts and the height is their sum, plus spacing and
    // margins. For example, a body of 900 x 800 over buttons of 600 x 60, with spacing 6 and
    // margins of 9, gives 918 x 884. It has to follow the Build calls, because the hints come from
    // the finished layouts; the designer's panel is hidden by then and adds nothing.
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
    // One row for each whole degree, 0 to 359, so a row number is also the index into the model's
    // 360 values. The cells are empty pointers until gridHead fills them, which is why it is
    // called before anything can update the grid.
    FGrid = new QTableWidget(360, 3, picFrame);
    FGrid->setObjectName(QStringLiteral("FGrid"));
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->verticalHeader()->hide();
    gridHead();
    pbAntP = new AntMapView(picFrame);
    pbAntP->setObjectName(QStringLiteral("pbAntP"));
    pbAntP->setMinimumSize(260, 260);
    // The map view knows nothing of the editor: it reports through these callbacks. The position
    // arrives in kilometres from the map's centre, not in pixels.
    pbAntP->onMove = [this](double x, double y) { pbAntP_MouseMove(x, y); };
    pbAntP->onDoubleClick = [this] { pbAntP_DblClick(); };
    // A resized view keeps its scale and shows more or less ground.
    pbAntP->onResize = [this] {
        if (ShowReal) {
            Rescale();
            RepaintAntennaMap();
        }
    };
    // A stacked widget shows the first page added to it, so the polar pattern is the view the
    // window opens with. The buttons switch by widget and not by page number, so the order matters
    // only for this start.
    picFrame->addWidget(qvXAntDisp1);
    picFrame->addWidget(FGrid);
    picFrame->addWidget(pbAntP);
    picFrame->setMinimumSize(420, 420);
    left->addWidget(picFrame, 1);
    sliderScale = new QSlider(Qt::Horizontal, this);
    sliderScale->setObjectName(QStringLiteral("sliderScale"));
    // Range and start value are set before valueChanged is connected further down, so setting them
    // up does not run the scroll handler.
    sliderScale->setRange(antmap::kScaleSliderMin, antmap::kScaleSliderMax);
    sliderScale->setSingleStep(1);
    sliderScale->setPageStep(5);
    sliderScale->setTickPosition(QSlider::NoTicks);
    sliderScale->setValue(antmap::kScaleSliderStart);
    // The scale belongs to the contour view alone: cmdShowReal_Click shows the slider and the
    // other two views hide it again.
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
    // Only prepared here. It is started when the contour view opens, and then refreshes the map's
    // tool tip twice a second.
    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // valueChanged is sent for a drag, a key, a click on the groove and a value set by code alike.
    // The test of ShowReal keeps such a change from repainting a map that is not in view.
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
    // Shown for information only: the user can select and copy the figure but not type over it.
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
    // Declares the box's caption and its range, whole degrees from 0 to 359. One full turn is 0
    // and not 360, which fits the arrays of 360 values that bearings index.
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
    // The index is captured by value, so each button passes its own number: 0 brings back the
    // manual sliders and 1 opens the designer's panel. clicked is sent for the user's choice and
    // not when code checks a button, so code that does so must set the visible panels itself.
    for (int i = 0; i < 2; ++i) {
        lm->addWidget(optAdjustmentMethod[i]);
        connect(optAdjustmentMethod[i], &QRadioButton::clicked, this, [this, i] { optAdjustmentMethod_Click(i); });
    }
    side->addWidget(fMethod);
    // Creates fraAutoAdjust, so it has to run before the next line puts that panel into the
    // layout.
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
    // The buttons stand on screen in the reverse of their index. The index carries the meaning in
    // optAdjust_Click: 0 keeps the edited contour clear of the other one, 1 keeps it inside.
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
    // The chosen row is not itself a contour number: runDesigner looks it up in overlapRecord_ to
    // find the contour. Rows added or removed here must be matched there.
    cbxOverlap = new QComboBox(fraAutoAdjust);
    la->addWidget(lbl2, 2, 0);
    la->addWidget(cbxOverlap, 2, 1, 1, 3);
    // Lays out one line of caption, box and unit in columns 0 to 3. The box is a reference to the
    // member pointer, so the new QLineEdit is stored in the member named by the caller; passing
    // the pointer by value would leave that member unset.
    auto row = [](QGridLayout* grid, int r, QLabel* caption, QLineEdit*& box, const QString& text, const QString& unit) {
        // The grid must already be installed on its widget, as each caller's is, because the new
        // box and unit label take that widget as parent.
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
    // Begin 0 and Stop 359 together cover the full circle, since runDesigner counts both ends: 360
    // bearings.
    row(la, 5, new QLabel(QStringLiteral("Stop adjustments at bearing:"), fraAutoAdjust), tbxToRadial,
        QStringLiteral("359"), QStringLiteral("degrees"));
    // The limits the designer keeps: the FCC's own (0 dB, -15 dB, 0.195 dB
    // a degree) or the three boxes, which are open only when those are not used.
    auto* fLimits = new QGroupBox(QStringLiteral("Antenna Design Limits:"), fraAutoAdjust);
    auto* ll = new QVBoxLayout(fLimits);
    cbxFCCDesign = new QCheckBox(QStringLiteral("Use FCC Default Values:"), fLimits);
    ll->addWidget(cbxFCCDesign);
    // The gain change and the antenna gain each sit in a group box of their own, so
    // cbxFCCDesign_Click can close or open a whole set of boxes, with captions and units, by
    // disabling its frame.
    fraGainChange = new QGroupBox(QStringLiteral("Max Gain Change:"), fLimits);
    fraGainChange->setObjectName(QStringLiteral("fraGainChange"));
    auto* lgc = new QGridLayout(fraGainChange);
    // The 0.2 takes effect only with the FCC check box clear; with it ticked, runDesigner uses
    // 0.195 and this box is not read.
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
    // The two bearings have the same range as the rotation, but no order between them is asked
    // for: a Stop below Begin means a sweep that passes through north.
    numberbox::Declare(tbxFromRadial, QStringLiteral("Begin adjustments at bearing"), kRotation);
    numberbox::Declare(tbxToRadial, QStringLiteral("Stop adjustments at bearing"), kRotation);
    numberbox::Declare(tbxAntMaxGain, QStringLiteral("Antenna Gain Maximum (dB)"), kFieldDb);
    numberbox::Declare(tbxAntMinGain, QStringLiteral("Antenna Gain Minimum (dB)"), kFieldDb);
    numberbox::Declare(tbxGainChange, QStringLiteral("Max Gain Change (dB per degree)"), {0, 20, true});
    // toggled, unlike clicked, is also sent when code changes the check mark. The two limit frames
    // therefore follow the box however it is set, provided its state really changes.
    connect(cbxFCCDesign, &QCheckBox::toggled, this, [this] { cbxFCCDesign_Click(); });
    auto* fStatus = new QGroupBox(QStringLiteral("Status:"), fraAutoAdjust);
    lblAuto = new QLabel(QStringLiteral("Waiting for Configuration."), fStatus);
    (new QVBoxLayout(fStatus))->addWidget(lblAuto);
    la->addWidget(fStatus, 10, 0, 1, 3);
    cmdAutoAdjust = new QPushButton(QStringLiteral("Execute"), fraAutoAdjust);
    la->addWidget(cmdAutoAdjust, 10, 3);
    connect(cmdAutoAdjust, &QPushButton::clicked, this, [this] { cmdAutoAdjust_Click(); });
    // Hidden explicitly, so the layouts leave no room for the panel until
    // optAdjustmentMethod_Click shows it.
    fraAutoAdjust->hide();
}

// The manual method's choices: value type, slider group, resolution, reset and undo.
void frmEditAnt::BuildManualControls(QGridLayout* top)
{
    // A plain widget around all the manual choices, so that the change to the automatic designer
    // can hide them with a single call. The row of sliders has a holder of its own for the same
    // reason.
    fraManualControls = new QWidget(this);
    fraManualControls->setObjectName(QStringLiteral("fraManualControls"));
    auto* controls = new QHBoxLayout(fraManualControls);
    controls->setContentsMargins(0, 0, 0, 0);
    auto* fType = new QGroupBox(fraManualControls);
    auto* lt = new QHBoxLayout(fType);
    const char* types[] = {"Field", "dB", "dB-diff"};
    // Each group box makes its radio buttons exclusive among themselves, so the value type and the
    // resolution are chosen independently. The order of the captions fixes the index that
    // OptTopType_Click receives: 0 field, 1 dB, 2 dB-diff.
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
    // The handler gets the position and not the number of degrees: index 0 stands for 1 degree, 1
    // for 5 and 2 for 10. A new step needs a change here and in optDegPer_Click.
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
    // Box, slider and label of one control share the index k and the column k, and both handlers
    // receive k. Which bearing a control stands for is not fixed here: the model's AzimuthOf(k)
    // says so.
    for (int k = 0; k < editant::kSliders; ++k) {
        tbxAttn[k] = new QLineEdit(fraManualAdjust);
        tbxAttn[k]->setMaximumWidth(56);
        // A slider holds whole numbers, so the field is scaled by 100. A greatest field of 1.023
        // gives 102.3, cut to 102; rounding up would offer 1.03, above the limit. The lowest stop,
        // 1, is a field of 0.01, as a field of zero has no level in dB.
        sldAttn[k] = new QSlider(Qt::Vertical, fraManualAdjust);
        // In hundredths of the relative field, within what the model takes
        // (a field above 0, at most what a record holds).
        sldAttn[k]->setRange(1, static_cast<int>(std::floor(kField.most * 100)));
        sldAttn[k]->setMinimumHeight(110);
        lblAttn[k] = new QLabel(QStringLiteral("000"), fraManualAdjust);
        manual->addWidget(tbxAttn[k], 0, k);
        manual->addWidget(sldAttn[k], 1, k, Qt::AlignHCenter);
        manual->addWidget(lblAttn[k], 2, k, Qt::AlignHCenter);
        // editingFinished comes on Return or when the box loses focus, so a half-typed value such
        // as "0." is not judged while the user is still typing.
        connect(tbxAttn[k], &QLineEdit::editingFinished, this, [this, k] { tbxAttn_Validate(k); });
        // sliderReleased comes once, when the user lets go of the handle. The pattern is not
        // changed at each step of a drag, and code that sets the slider's value does not run this
        // handler.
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
    // Takes up the spare width, which keeps the file buttons at the left and OK and Cancel at the
    // right.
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
    // These connections need the buttons to exist already: the group buttons come from
    // BuildManualControls, the rotation and rule boxes from BuildSidePanel and the file buttons
    // from BuildFileButtons.
    connect(cmdPreviousGroup, &QPushButton::clicked, this, [this] { cmdPreviousGroup_Click(); });
    connect(cmdNextGroup, &QPushButton::clicked, this, [this] { cmdNextGroup_Click(); });
    connect(cmdResetAll, &QPushButton::clicked, this, [this] { cmdResetAll_Click(); });
    connect(cmdUnDo, &QPushButton::clicked, this, [this] { cmdUnDo_Click(); });
    connect(cmdEnvelope, &QPushButton::clicked, this, [this] { cmdEnvelope_Click(); });
    // clicked and not toggled: loading a pattern can set the two rule boxes from code without
    // running handlers meant for the user's own choice.
    connect(chkFCC, &QCheckBox::clicked, this, [this] { chkFCC_Click(); });
    connect(chkSmoothing, &QCheckBox::clicked, this, [this] { chkSmoothing_Click(); });
    // textEdited is sent for typing but not for setText, so a rotation written into the box by
    // code does not come back as an edit.
    connect(tbxRotation, &QLineEdit::textEdited, this, [this] { tbxRotation_Change(); });
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdSaveAs, &QPushButton::clicked, this, [this] { cmdSaveAs_Click(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

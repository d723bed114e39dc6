/*
 * Lets the user describe one path-loss job on four tabs, then queues it or saves it as a template.
 * The header `head` is the working copy: the boxes' textEdited handlers read into it, and code
 * that fills a box raises the same signal. The lookup site and the two boundary boxes are kept
 * beside it; the current box is copied into the header on Apply or when a template is saved. Init
 * loads the form from a template, a queued job or the client's settings; OK runs Apply and then
 * writes the queue file.
 */
#include "server/pathloss/windows/frmAdd.h"
#include "server/pathloss/windows/ServerPlaces.h"

#include "server/pathloss/TerrainNames.h"

#include "components/tools/latlon/QVXLatLon.h"

#include "app/core/windows/NumberBox.h"
#include "platform/itm/itm.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/TextNumber.h"
#include "platform/ui/MsgBox.h"
#include "server/pathloss/JobEstimate.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/RequestInfo.h"
#include "server/pathloss/windows/frmPropHeight.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QRegularExpression>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <charconv>
#include <cmath>

namespace fs = std::filesystem;

namespace pathloss {

namespace {

// Conductivities in S/m behind the first five buttons. The button's index is used as the index
// here, so captions and values must keep the same order; the dielectric presets below work the
// same way.
const double kCondPresets[5] = {0.001, 0.005, 0.010, 0.020, 5.000};
const double kDiePresets[4] = {4, 15, 25, 81};
// Seconds of arc, in the order of the cboBinSize entries, since the chosen row indexes this table.
const int kBinSeconds[5] = {3, 6, 9, 15, 30};

// A number with the window's own decimals where they hold it, else with as many as it
// takes: a filled box is read back into the job, so what it shows is what is queued.
QString Held(double v, int decimals)
{
    // Decimals are added until the text parses back to the same double: 0.0123 with three decimals
    // fails as "0.012" and is shown as "0.0123".
    for (int d = decimals; d < 24; ++d) {
        const QString fixed = QString::number(v, 'f', d);
        if (fixed.toDouble() == v) return fixed;
    }
    // Reached when no fixed text tried above reads back equal, as for very small values; this form
    // may use an exponent.
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}
// A whole number as a whole (none for 0); a dielectric constant of 15.5 or a
// refractivity of 301.5 as it is.
QString Whole(double v)
{
    if (v != std::nearbyint(v)) return Held(v, 1);
    return std::llround(v) == 0 ? QString() : QString::number(std::llround(v));
}
// A single-precision value (the receiver height): its shortest text, which reads back to it.
QString Whole(float v)
{
    // Without a precision, to_chars gives the shortest text that reads back to the same float:
    // 1.7f shows as "1.7", where widening it to double first would show 1.7000000476837158.
    if (v != std::nearbyint(v)) {
        char buf[32];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
    }
    return Whole(static_cast<double>(v));
}
// A conductivity as the window writes it (three decimals), unless that would change the
// value handed over: 0.0005 S/m (0.5 mS/m) or 0.0123 are shown, and so kept, whole.
QString Conductivity(double v)
{
    return Held(v, 3);
}
// "###.##": at most two decimals.
QString UpToTwo(double v) { return QString::number(std::round(v * 100.0) / 100.0, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

// A box's text while it is typed: taken when it is one number, else the job keeps what it had
// and Apply refuses the text by the box's name.
std::optional<double> Plain(const QString& text)
{
    const textnumber::Reading r = textnumber::Read(text.toStdString());
    return r.ok() ? std::optional<double>(r.value) : std::nullopt;
}

QLineEdit* Edit(const char* name, QWidget* parent, int max_length = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (max_length > 0) e->setMaxLength(max_length);
    return e;
}

// One resolution option group: "D-M-S", "D-Min", "Deg" into res[first..first+2].
QWidget* ResolutionGroup(QRadioButton* (&res)[6], int first, QWidget* parent)
{
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    // Each set of three has a group of its own, so the sets on the two tabs are kept equal by
    // SetResolution, not by Qt.
    auto* group = new QButtonGroup(w);
    const char* captions[3] = {"D-M-S", "D-Min", "Deg"};
    for (int i = 0; i < 3; ++i) {
        res[first + i] = new QRadioButton(QString::fromLatin1(captions[i]), w);
        res[first + i]->setObjectName(QStringLiteral("Res%1").arg(first + i));
        group->addButton(res[first + i], i);
        l->addWidget(res[first + i]);
    }
    return w;
}

QGroupBox* Framed(const QString& caption, QWidget* inner, QWidget* parent)
{
    auto* g = new QGroupBox(caption, parent);
    (new QVBoxLayout(g))->addWidget(inner);
    return g;
}

}  // namespace

// Steps the resolution round: 0 to 1, 1 to 2, 2 back to 0.
int latlonRes(int res) { return res + 1 > 2 ? 0 : res + 1; }

// Builds the pages first, since the connections, the hooks and Init all reach for their controls.
// `edit` holds the queued job to replace; without it OK makes a new queue file.
frmAdd::frmAdd(fs::path queue_folder, fs::path output_folder, QString client_app, SettingsStore& store,
               ElevationLookup lookup, std::optional<QueueFile_Type> edit, bool drop_work, QWidget* parent,
               TerrainNotice terrain_notice)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      queue_(std::move(queue_folder)),
      output_(std::move(output_folder)),
      clientApp_(std::move(client_app)),
      store_(store),
      lookup_(std::move(lookup)),
      edit_(std::move(edit)),
      dropWork_(drop_work),
      terrainNotice_(std::move(terrain_notice))
{
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Add Stations"));
    TabStrip1 = new QTabWidget(this);
    TabStrip1->addTab(StationPage(), QStringLiteral("Station Settings"));
    TabStrip1->addTab(ModelPage(), QStringLiteral("Model Settings"));
    TabStrip1->addTab(BoundaryPage(), QStringLiteral("Boundary Settings"));
    TabStrip1->addTab(TemplatePage(), QStringLiteral("Templates"));
    // Connected after the tabs are added: adding the first one already changes the current tab, at
    // a time when the model page does not exist yet.
    connect(TabStrip1, &QTabWidget::currentChanged, this, [this] { UpdateModelParms(currentModel_); });
    // Res0 to Res2 and Res3 to Res5 offer the same three choices on two tabs, so Res4 asks for
    // resolution 4 % 3 = 1.
    for (int i = 0; i < 6; ++i)
        connect(Res[i], &QRadioButton::clicked, this, [this, i] { SetResolution(i % 3); });
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    // Keeps Enter in a box from pressing one of these three, so ending an entry does not queue the
    // job.
    for (QPushButton* b : {cmdApply, cmdOK, cmdCancel}) b->setAutoDefault(false);
    connect(cmdApply, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmAdd::OK);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAdd::Cancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* all = new QVBoxLayout(this);
    all->addWidget(TabStrip1);
    all->addLayout(buttons);

    runHeightDialog = [this] {
        frmPropHeight d(site, lookup_, clientApp_, this);
        // A start while the dialog was made (over the box it asked) closed this window: the
        // dialog is not opened over a window that is gone.
        if (isVisible()) d.exec();
        // Runs even when the dialog was not opened or was cancelled: the buttons follow what
        // `site` holds.
        StationHeightClosed();
    };
    askTemplateName = [this](const QString& suggested) -> std::optional<QString> {
        bool ok = false;
        const QString name = QInputDialog::getText(this, QStringLiteral("Templates"), QStringLiteral("Save Template as:"),
                                                   QLineEdit::Normal, suggested, &ok);
        return ok ? std::optional<QString>(name) : std::nullopt;
    };

    RestorePlace(this);
    Init();
    load_array();
}

void frmAdd::SetText(QLineEdit* box, const QString& text)
{
    // setText raises textChanged but not textEdited, which the handlers listen to, so that one is
    // sent by hand.
    box->setText(text);
    emit box->textEdited(text);  // a filled box passes through the same reading as a typed one
}

// Called once `site` and the header hold the new position. The lookup is only marked as pending
// here; SettleSite carries it out on Enter, when the focus leaves the control, or from the queued
// call at the end.
void frmAdd::SiteMoved()
{
    // A box drawn round the station moves with it at once (the bins and the corners shown are
    // the new site's); only the ground lookup waits for the entry to be done.
    if (boxIndex_ == 1) {
        UpdateRadiusBd();
        ShowCorners();
        UpdateVals();
    }
    sitePending_ = true;
    const QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<const QLineEdit*>(focus) && QVXLatLon1->isAncestorOf(focus)) return;  // still typing
    // A position set whole (a hemisphere click, a map pick) raises a latitude and a longitude
    // change: one lookup after both.
    QTimer::singleShot(0, this, &frmAdd::SettleSite);
}

void frmAdd::SettleSite()
{
    // Several triggers may arrive for one move; the first clears the flag and the rest return
    // here, so terrain is asked once.
    if (!sitePending_) return;
    // Cleared before the lookup, whose message box takes the focus and could otherwise lead back
    // here.
    sitePending_ = false;
    InitializeAMSL(site, lookup_, [this] { return SiteTerrainDetail(); });
}

// Keeps both button sets and the three position controls on one format: res 1 checks Res1 and
// Res4. Values outside 0..2 are ignored.
void frmAdd::SetResolution(int res)
{
    if (res < 0 || res > 2) return;
    for (int i : {res, res + 3}) {
        const QSignalBlocker quiet(Res[i]);
        Res[i]->setChecked(true);
    }
    for (QVXLatLon* c : {QVXLatLon1, QVXLatLonNE, QVXLatLonSW}) c->setResolution(res);
}

void frmAdd::StepResolution(QVXLatLon* control) { control->setResolution(latlonRes(control->Resolution())); }

QWidget* frmAdd::StationPage()
{
    auto* page = new QWidget;
    tbxID = Edit("tbxID", page, 26);
    tbxFreq = Edit("tbxFreq", page, 5);
    QVXLatLon1 = new QVXLatLon(page);
    QVXLatLon1->setObjectName(QStringLiteral("QVXLatLon1"));
    // A study's sites and areas are the job's, which holds NAD 83.
    QVXLatLon1->setDatum(Datum::NAD83);
    cmdStationHt = new QPushButton(QStringLiteral("Set"), page);
    tbxTermHt = Edit("tbxTermHt", page, 3);
    List_Queued = new QListWidget(page);
    List_Queued->setEnabled(false);
    auto* latlon = new QWidget(page);
    auto* ll = new QHBoxLayout(latlon);
    ll->addWidget(QVXLatLon1);
    ll->addWidget(ResolutionGroup(Res, 0, latlon));
    ll->addStretch();
    auto* heights = new QWidget(page);
    auto* hl = new QFormLayout(heights);
    hl->addRow(QStringLiteral("Transmitter AMSL"), cmdStationHt);
    hl->addRow(QStringLiteral("Receiver AGL"), tbxTermHt);
    auto* grid = new QGridLayout(page);
    grid->addWidget(Framed(QStringLiteral("Station ID"), tbxID, page), 0, 0);
    grid->addWidget(Framed(QStringLiteral("Frequency (MHz)"), tbxFreq, page), 0, 1);
    grid->addWidget(Framed(QStringLiteral("Longitude/Latitude"), latlon, page), 1, 0, 1, 2);
    grid->addWidget(Framed(QStringLiteral("Antenna Height (meters)"), heights, page), 2, 0);
    grid->addWidget(Framed(QStringLiteral("Queued Files:"), List_Queued, page), 2, 1);

    connect(tbxID, &QLineEdit::textEdited, this, [this](const QString& t) { head.Site.ID = t.trimmed().toStdString(); });
    connect(tbxFreq, &QLineEdit::textEdited, this,
            [this](const QString& t) { if (const auto v = Plain(t)) head.Site.Frequency = static_cast<float>(*v); });
    connect(tbxTermHt, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Plain(t)) head.Site.RxHeightAGL = static_cast<float>(*v);
        else if (t.trimmed().isEmpty()) head.Site.RxHeightAGL = 0.0f;  // shown empty, as 0 is
    });
    // The site is NAD 83 whichever datum the control shows; a half left empty holds no place and
    // keeps the last one.
    auto takeSite = [this] {
        const std::optional<GeoPlace> p = QVXLatLon1->Place();
        if (!p) return;
        const GeoPlace at = p->ToNad83();
        // Header and lookup site are written together: the queue file is made from the header,
        // while UpdateRadiusBd and the ground lookup read `site`.
        head.Site.Lat = site.SiteLat = at.Lat();
        head.Site.Lon = site.SiteLon = at.Lon();
        SiteMoved();
    };
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, takeSite);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, takeSite);
    // Typing raises a change at every keystroke; the ground is looked up once the entry is done
    // (focus leaves the control, or Enter), so a half-typed position never asks for terrain.
    for (QLineEdit* box : {QVXLatLon1->txtLatD, QVXLatLon1->txtLatM, QVXLatLon1->txtLatS, QVXLatLon1->txtLonD,
                           QVXLatLon1->txtLonM, QVXLatLon1->txtLonS})
        connect(box, &QLineEdit::returnPressed, this, &frmAdd::SettleSite);
    // Moving between the control's own boxes does not count as leaving it; a null `now`, as when
    // another program takes the focus, does. Passing `this` as context ends the connection with
    // the dialog, which qApp outlives.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (sitePending_ && old && QVXLatLon1->isAncestorOf(old) && !(now && QVXLatLon1->isAncestorOf(now)))
            SettleSite();
    });
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, [this] { StepResolution(QVXLatLon1); });
    connect(cmdStationHt, &QPushButton::clicked, this, [this] { if (runHeightDialog) runHeightDialog(); });
    return page;
}

// Lays out the model tab: a stack with one page for each of the five models, the first holding the
// Longley-Rice settings. The preset buttons do not write to the header themselves but fill their
// text box, whose handler stores the value.
QWidget* frmAdd::ModelPage()
{
    auto* page = new QWidget;
    cboModel = new QComboBox(page);
    cboModel->addItems({QStringLiteral("Longley-Rice"), QStringLiteral("FCC Curves"), QStringLiteral("Okamura-Hata"),
                        QStringLiteral("Cost-231"), QStringLiteral("Generic")});
    fraModelParms = new QStackedWidget(page);
    auto* lr = new QWidget;
    cmdAntPol = new QPushButton(QStringLiteral("Horizontal"), lr);
    auto* cond = new QWidget(lr);
    auto* cl = new QVBoxLayout(cond);
    const char* condCaptions[5] = {"0.001 - Poor", "0.005 - Average", "0.010 - Fresh Water", "0.020 - Good",
                                   "5.000 - Sea Water"};
    auto* condGroup = new QButtonGroup(lr);
    // Button 5 has no caption and sits beside the text box; it marks a value that is none of the
    // presets.
    for (int i = 0; i < 6; ++i) {
        optCond[i] = new QRadioButton(i < 5 ? QString::fromLatin1(condCaptions[i]) : QString(), cond);
        condGroup->addButton(optCond[i], i);
    }
    tbxCond = Edit("tbxCond", cond);
    for (int i = 0; i < 5; ++i) cl->addWidget(optCond[i]);
    auto* customCond = new QHBoxLayout;
    customCond->addWidget(optCond[5]);
    customCond->addWidget(tbxCond);
    cl->addLayout(customCond);
    // The climate is stored as the row plus 1, so the order of the entries is part of the job's
    // meaning: row 4, Continental Temperate, is stored as 5.
    CboRadioClimate = new QComboBox(lr);
    CboRadioClimate->addItems({QStringLiteral("Equatorial"), QStringLiteral("Continental Subtropical"),
                               QStringLiteral("Maritime Tropical"), QStringLiteral("Desert"),
                               QStringLiteral("Continental Temperate"), QStringLiteral("Maritime Temperate, Over Land"),
                               QStringLiteral("Maritime Temperate, Over Sea")});
    tbxConf = Edit("tbxConf", lr);
    tbxRel = Edit("tbxRel", lr);
    auto* die = new QWidget(lr);
    auto* dl = new QVBoxLayout(die);
    const char* dieCaptions[4] = {" 4 - Poor", "15 - Average", "25 - Good", "81 - Water"};
    auto* dieGroup = new QButtonGroup(lr);
    for (int i = 0; i < 5; ++i) {
        optDie[i] = new QRadioButton(i < 4 ? QString::fromLatin1(dieCaptions[i]) : QString(), die);
        dieGroup->addButton(optDie[i], i);
    }
    tbxDie = Edit("tbxDie", die);
    for (int i = 0; i < 4; ++i) dl->addWidget(optDie[i]);
    auto* customDie = new QHBoxLayout;
    customDie->addWidget(optDie[4]);
    customDie->addWidget(tbxDie);
    dl->addLayout(customDie);
    sldrSurfRefract = new QSlider(Qt::Horizontal, lr);
    sldrSurfRefract->setRange(280, 370);
    sldrSurfRefract->setValue(301);
    sldrSurfRefract->setSingleStep(1);
    sldrSurfRefract->setPageStep(5);
    sldrSurfRefract->setTickInterval(5);
    sldrSurfRefract->setTickPosition(QSlider::TicksBelow);
    tbxSurfRefract = Edit("tbxSurfRefract", lr);
    auto* refr = new QWidget(lr);
    auto* rl = new QGridLayout(refr);
    rl->addWidget(sldrSurfRefract, 0, 0, 1, 7);
    const char* marks[7][2] = {{"280 D", "Desert"}, {"301 CT", "Continental Temperate "},
                               {"320 CS", "Continental Subtropical"}, {"320 MTL", "Maritime Temperate over Land"},
                               {"350 MTS", "Maritime Temperate over Sea"}, {"360  E", "Equatorial"},
                               {"370 MS", "Maritime Subtropical"}};
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(QString::fromLatin1(marks[i][0]), refr);
        l->setToolTip(QString::fromLatin1(marks[i][1]));
        rl->addWidget(l, 1, i);
    }
    rl->addWidget(tbxSurfRefract, 2, 0, 1, 2);
    auto* lrGrid = new QGridLayout(lr);
    lrGrid->addWidget(Framed(QStringLiteral("Antenna Polarization"), cmdAntPol, lr), 0, 0);
    lrGrid->addWidget(Framed(QStringLiteral("Radio Climate"), CboRadioClimate, lr), 0, 1);
    lrGrid->addWidget(Framed(QStringLiteral("Ground Conductivity (S/m)"), cond, lr), 1, 0);
    lrGrid->addWidget(Framed(QStringLiteral("Ground Dielectric"), die, lr), 1, 1);
    lrGrid->addWidget(Framed(QStringLiteral("Confidence"), tbxConf, lr), 2, 0);
    lrGrid->addWidget(Framed(QStringLiteral("Reliability"), tbxRel, lr), 2, 1);
    lrGrid->addWidget(Framed(QStringLiteral("Surface Refractivity"), refr, lr), 3, 0, 1, 2);
    fraModelParms->addWidget(lr);
    // The stack needs a page for each model index, since UpdateModelParms picks the page by it;
    // the last three are blank.
    fraModelParms->addWidget(new QLabel(QStringLiteral("No Parameter Settings for this Model.")));
    for (int i = 2; i < 5; ++i) fraModelParms->addWidget(new QWidget);
    auto* v = new QVBoxLayout(page);
    v->addWidget(Framed(QStringLiteral("Model"), cboModel, page));
    v->addWidget(fraModelParms, 1);

    // activated is raised by the user's choice only, so setCurrentIndex in Init or
    // UpdateModelParms does not come back here.
    connect(cboModel, &QComboBox::activated, this, [this](int i) { UpdateModelParms(i); });
    connect(cmdAntPol, &QPushButton::clicked, this, [this] {
        // The button's caption is its state: a press on "Horizontal" turns it to "Vertical" and
        // stores 1. Init sets the caption from the header.
        const bool toVertical = cmdAntPol->text() == QLatin1String("Horizontal");
        cmdAntPol->setText(toVertical ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
        head.ITM.Polarization = toVertical ? 1 : 0;
    });
    // Button 5 changes nothing by itself: the value in the box stays until another is typed.
    connect(condGroup, &QButtonGroup::idClicked, this, [this](int i) {
        if (i < 5) SetText(tbxCond, QString::number(kCondPresets[i], 'f', 3));
    });
    connect(tbxCond, &QLineEdit::textEdited, this, [this](const QString& t) {
        const auto v = Plain(t);
        if (!v) return;
        int match = 5;
        // The tolerance lets a decimal match its preset despite rounding: 0.005 finds button 1,
        // while 0.0051 stays with the custom button.
        for (int i = 0; i < 5; ++i)
            if (std::fabs(*v - kCondPresets[i]) < 1e-9) match = i;
        // setChecked raises no idClicked, so the box is not refilled under the user's typing:
        // "0.02" stays as typed instead of turning into "0.020".
        optCond[match]->setChecked(true);
        head.ITM.Conductivity = *v;
    });
    connect(dieGroup, &QButtonGroup::idClicked, this, [this](int i) {
        if (i < 4) SetText(tbxDie, QString::number(kDiePresets[i]));
    });
    connect(tbxDie, &QLineEdit::textEdited, this, [this](const QString& t) {
        const auto v = Plain(t);
        if (!v) return;
        // These presets are whole numbers, which a double holds exactly, so plain equality is
        // enough.
        int match = 4;
        for (int i = 0; i < 4; ++i)
            if (*v == kDiePresets[i]) match = i;
        optDie[match]->setChecked(true);
        head.ITM.Dielectric = *v;
    });
    connect(CboRadioClimate, &QComboBox::currentIndexChanged, this,
            [this](int i) { head.ITM.RadioClimate = static_cast<std::int16_t>(i + 1); });
    connect(tbxConf, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Plain(t)) head.ITM.Confidence = *v;
    });
    connect(tbxRel, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (const auto v = Plain(t)) head.ITM.Reliability = *v;
    });
    // actionTriggered comes before the slider has taken over its new value, so the read is queued
    // until it has. The signal belongs to the user's moves, not to setValue, so the box handler
    // below does not loop back here.
    connect(sldrSurfRefract, &QSlider::actionTriggered, this, [this] {
        QMetaObject::invokeMethod(this, [this] { SetText(tbxSurfRefract, QString::number(sldrSurfRefract->value())); },
                                  Qt::QueuedConnection);
    });
    connect(tbxSurfRefract, &QLineEdit::textEdited, this, [this](const QString& t) {
        const auto v = Plain(t);
        if (!v) return;
        // The slider follows to the nearest whole number: 301.5 puts it at 302, while the header
        // keeps 301.5.
        const long whole = std::lround(*v);
        if (whole >= 280 && whole <= 370) sldrSurfRefract->setValue(static_cast<int>(whole));
        head.ITM.SurfRef = *v;  // kept also beyond the slider's range
    });
    return page;
}

// Lays out the boundary tab. The area comes from typed corners (kind 0) or from a radius round the
// station (kind 1). Each kind has its own row in boxes_, so switching between them does not mix
// their values.
QWidget* frmAdd::BoundaryPage()
{
    auto* page = new QWidget;
    optBound[0] = new QRadioButton(QStringLiteral("Corner Values"), page);
    optBound[1] = new QRadioButton(QStringLiteral("Station Center and Radius"), page);
    auto* kinds = new QWidget(page);
    auto* kl = new QVBoxLayout(kinds);
    kl->addWidget(optBound[0]);
    kl->addWidget(optBound[1]);
    tbxRadius = Edit("tbxRadius", page, 3);
    QVXLatLonNE = new QVXLatLon(page);
    QVXLatLonNE->setObjectName(QStringLiteral("QVXLatLonNE"));
    QVXLatLonSW = new QVXLatLon(page);
    QVXLatLonSW->setObjectName(QStringLiteral("QVXLatLonSW"));
    QVXLatLonNE->setDatum(Datum::NAD83);
    QVXLatLonSW->setDatum(Datum::NAD83);
    auto* corners = new QGroupBox(QStringLiteral("Corner Values"), page);
    corners->setObjectName(QStringLiteral("fraCorners"));
    auto* cg = new QGridLayout(corners);
    cg->addWidget(new QLabel(QStringLiteral("Northeast Corner"), corners), 0, 0);
    cg->addWidget(new QLabel(QStringLiteral("Southwest Corner"), corners), 0, 1);
    cg->addWidget(QVXLatLonNE, 1, 0);
    cg->addWidget(QVXLatLonSW, 1, 1);
    cg->addWidget(ResolutionGroup(Res, 3, corners), 0, 2, 2, 1);
    cboTRes = new QComboBox(page);
    cboBinSize = new QComboBox(page);
    cboBinSize->addItems({QStringLiteral("3  Second"), QStringLiteral("6  Second"), QStringLiteral("9  Second"),
                          QStringLiteral("15 Second"), QStringLiteral("30 Second")});
    tbxNumBins = Edit("tbxNumBins", page);
    tbxEstTime = Edit("tbxEstTime", page);
    tbxNumBins->setReadOnly(true);
    tbxEstTime->setReadOnly(true);
    auto* est = new QWidget(page);
    auto* el = new QFormLayout(est);
    el->addRow(QStringLiteral("Number of Bins"), tbxNumBins);
    // The unit label says "Hours" until the first estimate fills the box as hours and minutes.
    lblTime = new QLabel(QStringLiteral("Hours"), est);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    auto* timeRow = new QHBoxLayout;
    timeRow->addWidget(tbxEstTime);
    timeRow->addWidget(lblTime);
    el->addRow(QStringLiteral("Est. Processing Time"), timeRow);
    auto* grid = new QGridLayout(page);
    grid->addWidget(Framed(QStringLiteral("Define Boundary By"), kinds, page), 0, 0);
    grid->addWidget(Framed(QStringLiteral("Radius (km)"), tbxRadius, page), 0, 1);
    grid->addWidget(corners, 1, 0, 1, 2);
    grid->addWidget(Framed(QStringLiteral("Terrain Resolution"), cboTRes, page), 2, 0);
    grid->addWidget(Framed(QStringLiteral("Bin Size"), cboBinSize, page), 2, 1);
    grid->addWidget(est, 3, 0, 1, 2);

    connect(optBound[0], &QRadioButton::clicked, this, [this] { SelectBound(0); });
    connect(optBound[1], &QRadioButton::clicked, this, [this] { SelectBound(1); });
    connect(tbxRadius, &QLineEdit::textEdited, this, [this](const QString& t) {
        const auto v = t.trimmed().isEmpty() ? std::optional<double>(0.0) : Plain(t);  // 0 is shown empty
        if (!v) return;
        // Held to 0..999 before the narrowing to 16 bits. Halves go to the even number: a typed
        // 12.5 is stored as 12.
        head.Site.Radius = static_cast<std::int16_t>(std::nearbyint(std::clamp(*v, 0.0, 999.0)));
        // The radius row is refreshed even while the corners are in use; only the display waits
        // for kind 1.
        UpdateRadiusBd();
        if (boxIndex_ == 1) ShowCorners();
        UpdateVals();
    });
    // The corner controls always edit box 0, whichever box is current.
    auto corner = [this](QVXLatLon* control, int north_or_south, int east_or_west) {
        // The box's bounds are NAD 83; a half left empty holds no place and keeps the last one.
        auto take = [this, control, north_or_south, east_or_west] {
            if (const std::optional<GeoPlace> p = control->Place()) {
                const GeoPlace at = p->ToNad83();
                boxes_[0][north_or_south] = at.Lat();
                boxes_[0][east_or_west] = at.Lon();
            }
            UpdateVals();
        };
        connect(control, &QVXLatLon::LatChange, this, take);
        connect(control, &QVXLatLon::LonChange, this, take);
        connect(control, &QVXLatLon::DblClick, this, [this, control] { StepResolution(control); });
    };
    // The numbers index a boxes_ row, held as north, south, east, west: the northeast corner sets
    // 0 and 2, the southwest 1 and 3.
    corner(QVXLatLonNE, 0, 2);
    corner(QVXLatLonSW, 1, 3);
    connect(cboTRes, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Emptying the list in Init raises row -1, which must not overwrite the header's code:
        // Init reads it after that.
        if (i >= 0) head.Site.TerrainCode = static_cast<std::int16_t>(cboTRes->itemData(i).toInt());
        UpdateVals();
    });
    connect(cboBinSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The header holds degrees: the 9 second row is stored as 9 / 3600 = 0.0025.
        if (i >= 0) head.Site.BinSize = kBinSeconds[i] / 3600.0;
        UpdateVals();
    });
    return page;
}

QWidget* frmAdd::TemplatePage()
{
    auto* page = new QWidget;
    List_Templates = new QListWidget(page);
    tbxTemplate = Edit("tbxTemplate", page, 26);
    auto* use = new QPushButton(QStringLiteral("Load Selected Template"), page);
    auto* del = new QPushButton(QStringLiteral("Delete Selected Template"), page);
    auto* add = new QPushButton(QStringLiteral("Add Current Settings As New Template"), page);
    for (QPushButton* b : {use, del, add}) b->setAutoDefault(false);
    auto* v = new QVBoxLayout(page);
    v->addWidget(Framed(QStringLiteral("Template Files:"), List_Templates, page), 1);
    v->addWidget(Framed(QStringLiteral("Template ID"), tbxTemplate, page));
    v->addWidget(use);
    v->addWidget(del);
    v->addWidget(add);
    connect(use, &QPushButton::clicked, this, &frmAdd::UseTemplate);
    connect(del, &QPushButton::clicked, this, &frmAdd::DelTemplate);
    connect(add, &QPushButton::clicked, this, &frmAdd::AddTemplate);
    return page;
}

// Loads a whole job into the form: the chosen template first, else the queued job being edited,
// else the client's settings. UseTemplate runs it again, so it has to set every page anew. The
// header is copied before the boxes are filled, because their handlers write into it.
void frmAdd::Init()
{
    filling_ = true;
    sitePending_ = false;  // the loaded site is looked up below
    SetResolution(0);
    std::optional<PathLossHead_Type> loaded;
    // -999 stands for no height handed over. Only the branch for the client's settings can fill
    // it, and site.AntAMSL is replaced only by a value above it.
    float antAMSL = -999.0f;
    if (editTemplate_ >= 0 && editTemplate_ < static_cast<int>(templates_.size())) {
        loaded = GetCurrentHeaderInfo(templates_[static_cast<std::size_t>(editTemplate_)].Path);
    } else if (edit_) {
        loaded = GetCurrentHeaderInfo(edit_->Path);
    } else {
        std::string refused;
        loaded = GetCurrentInfo(store_, clientApp_, &antAMSL, &refused);
        if (!refused.empty())
            MsgBox(QStringLiteral("The request holds values that are not numbers; their defaults are shown:\n") +
                       QString::fromStdString(refused),
                   vbOKOnly + vbExclamation);
    }
    if (!loaded) {
        // An unreadable job file shows as a header of zeros.
        loaded = PathLossHead_Type{};
        loaded->Site.ErrorFlag = -1;
    }
    head = *loaded;
    // A code above 4 has no page in the stack, so model 0 is shown and UpdateModelParms writes it
    // into the header.
    currentModel_ = head.ModelCode() <= 4 ? head.ModelCode() : 0;
    cboModel->setCurrentIndex(currentModel_);
    UpdateModelParms(currentModel_);

    cmdAntPol->setText(head.ITM.Polarization != 0 ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
    CboRadioClimate->setCurrentIndex(std::clamp<int>(head.ITM.RadioClimate - 1, 0, 6));
    SetText(tbxCond, Conductivity(head.ITM.Conductivity));
    SetText(tbxDie, Whole(head.ITM.Dielectric));
    SetText(tbxSurfRefract, Whole(head.ITM.SurfRef));
    SetText(tbxConf, UpToTwo(head.ITM.Confidence));
    SetText(tbxRel, UpToTwo(head.ITM.Reliability));

    const QString id = QString::fromStdString(head.Site.ID.trimmed());
    SetText(tbxID, id);
    // Plain setText, as this box has no handler; its text is only the name AddTemplate suggests.
    tbxTemplate->setText(id);
    // Copied before the boundary work below, since UpdateRadiusBd measures from `site`, not from
    // the header.
    site.SiteLat = head.Site.Lat;
    site.SiteLon = head.Site.Lon;
    QVXLatLon1->setLatDDeg(head.Site.Lat);
    QVXLatLon1->setLonDDeg(head.Site.Lon);
    QVXLatLon1->Refresh();
    SetText(tbxTermHt, Whole(head.Site.RxHeightAGL));
    // Only the value -9 shows as not set; another height is shown in whole metres, so 312.4 reads
    // "312 m AMSL".
    cmdStationHt->setText(head.Site.TxHeightAMSL > -9.0f || head.Site.TxHeightAMSL < -9.0f
                              ? QString::number(std::llround(head.Site.TxHeightAMSL)) + QStringLiteral(" m AMSL")
                              : QStringLiteral("Set"));
    QLocale plain(QLocale::English);
    plain.setNumberOptions(QLocale::OmitGroupSeparator);  // the box reads back what it shows
    // One decimal at most, and none for a whole number: 100.0 shows as "100", and 98.14 is shown
    // and read back as 98.1.
    SetText(tbxFreq, plain.toString(std::round(head.Site.Frequency * 10.0) / 10.0, 'f',
                                                        std::fmod(std::round(head.Site.Frequency * 10.0), 10.0) == 0 ? 0 : 1));
    if (antAMSL > -999.0f) site.AntAMSL = antAMSL;

    // Boundary page.
    const int kind = head.BoundFlag() == 0 ? 0 : 1;
    boxes_[kind][0] = head.North;
    boxes_[kind][1] = head.South;
    boxes_[kind][2] = head.East;
    boxes_[kind][3] = head.West;
    // The corner row gets a copy too, so switching from radius to corners starts from the loaded
    // area.
    if (kind == 1) {
        boxes_[0][0] = head.North;
        boxes_[0][1] = head.South;
        boxes_[0][2] = head.East;
        boxes_[0][3] = head.West;
    }
    // Goes through the radius handler, so row 1 is worked out even for a job bounded by corners.
    SetText(tbxRadius, Whole(static_cast<double>(head.Site.Radius)));
    const int seconds = static_cast<int>(std::lround(head.Site.BinSize * 3600.0));
    // A size that matches no row falls to the last, 30 seconds. Rounding to whole seconds first
    // takes up the error of the stored fraction.
    int binIndex = 4;
    for (int i = 0; i < 5; ++i)
        if (kBinSeconds[i] == seconds) binIndex = i;
    cboBinSize->setCurrentIndex(binIndex);
    // Written here as well: an unchanged row raises no signal, so the handler alone could leave
    // the header with a size the list does not show.
    head.Site.BinSize = kBinSeconds[binIndex] / 3600.0;
    cboTRes->clear();
    // The names come from the terrain definitions; a definitions file that is missing or
    // short would make all four read "Unknown Database", so each then keeps a plain name of
    // its own and the choice stays tied to its code, not to its text.
    const std::pair<std::int16_t, const char*> sources[4] = {
        {9, "SRTM 1 Second"}, {2, "USGS 3 Second"}, {1, "GLOBE 30 Second"}, {3, "FCC 30 Second"}};
    // Read before the rows are added: the first row added becomes current, and its handler writes
    // code 9 into the header.
    const int code = head.Site.TerrainCode;
    // A code that is none of the four shows the last row, FCC 30 Second, and takes its code.
    int tIndex = 3;
    for (int i = 0; i < 4; ++i) {
        QString path;
        const DBDefn d = modQBXMain::GetDBDefn(sources[i].first, path);
        QString name = QString::fromStdString(d.DBName.trimmed()).trimmed();
        if (name.isEmpty() || name == QStringLiteral("Unknown Database"))
            name = QString::fromLatin1(sources[i].second);
        cboTRes->addItem(name, sources[i].first);
        if (sources[i].first == code) tIndex = i;
    }
    cboTRes->setCurrentIndex(tIndex);
    head.Site.TerrainCode = static_cast<std::int16_t>(cboTRes->itemData(tIndex).toInt());
    site.TerrainCode = head.Site.TerrainCode;
    // Comes last, because it draws the box and counts the bins from the site, radius and bin size
    // loaded above.
    SelectBound(kind);
    filling_ = false;
    // Called directly rather than through SettleSite, so the loaded site is looked up whether or
    // not filling the boxes raised a change.
    InitializeAMSL(site, lookup_, [this] { return SiteTerrainDetail(); });
}

// Refills both lists from the queue folder. A row of List_Templates stands for the templates_
// entry of the same index, which UseTemplate and DelTemplate rely on.
void frmAdd::load_array()
{
    if (listing_) return;
    listing_ = true;
    List_Queued->clear();
    List_Templates->clear();
    std::string fault, queuedFault;
    templates_ = GetFileNamesFromDisk(queue_, "template", &fault);
    for (const QueueFile_Type& t : templates_) List_Templates->addItem(QString::fromStdString(t.ID));
    for (const QueueFile_Type& q : GetFileNamesFromDisk(queue_, "queued", &queuedFault))
        List_Queued->addItem(QString::fromStdString(q.ID));
    listing_ = false;
    // A queue that cannot be listed is said, not shown as one without jobs or templates.
    if (fault.empty()) fault = queuedFault;
    if (!fault.empty())
        MsgBox(QStringLiteral("The queue folder cannot be listed: %1.").arg(QString::fromStdString(fault)),
               vbOKOnly + vbExclamation);
}

// Shows a model's page and writes the model to the header. For models 2 to 4 the user is told they
// are not ready, and the list goes back to currentModel_.
void frmAdd::UpdateModelParms(int model)
{
    if (model < 0 || model > 4) return;
    if (model >= 2) {
        MsgBox(QStringLiteral("This area under construction"));
        cboModel->setCurrentIndex(currentModel_);
        model = currentModel_;
    }
    fraModelParms->setCurrentIndex(model);
    // Tab 1 is the model tab. On a tab change this method is called with the current model, so
    // that only the visibility changes.
    fraModelParms->setVisible(TabStrip1->currentIndex() == 1);
    currentModel_ = model;
    head.SetModelCode(static_cast<std::uint8_t>(model));
}

// Makes corners (0) or radius (1) the current kind: the choice goes into the header, the inputs of
// the other kind are disabled, and corners and bin count are shown for the new box.
void frmAdd::SelectBound(int kind)
{
    if (kind < 0 || kind > 1) return;
    boxIndex_ = kind;
    head.Head.Block[1] = static_cast<std::uint8_t>(kind);
    optBound[kind]->setChecked(true);
    tbxRadius->setEnabled(kind == 1);
    findChild<QGroupBox*>(QStringLiteral("fraCorners"))->setEnabled(kind == 0);
    // Drawn afresh, because the site may have moved while the corners were in use; SiteMoved
    // redraws this row only when it is current.
    if (kind == 1) UpdateRadiusBd();
    if (kind == 0) {
        QVXLatLonNE->setBoxesEnabled(true);
        QVXLatLonSW->setBoxesEnabled(true);
    }
    ShowCorners();
    UpdateVals();
}

void frmAdd::ShowCorners()
{
    const double(&b)[4] = boxes_[boxIndex_];
    QVXLatLonNE->setLatDDeg(b[0]);
    QVXLatLonNE->setLonDDeg(b[2]);
    QVXLatLonSW->setLatDDeg(b[1]);
    QVXLatLonSW->setLonDDeg(b[3]);
    QVXLatLonNE->Refresh();
    QVXLatLonSW->Refresh();
}

// Finds the corners of a square round the station whose half side is the radius. They lie on its
// diagonals at r * sqrt(2): for 100 km, 141.4 km out at 45 degrees (northeast) and at 225 degrees
// (southwest).
void frmAdd::UpdateRadiusBd()
{
    const double r = head.Site.Radius;
    const double d = std::sqrt(r * r + r * r);
    GeoCalc& g = GeoCalc::Instance();
    g.DestinationPoint(site.SiteLat, site.SiteLon, boxes_[1][0], boxes_[1][2], d, 45.0);
    g.DestinationPoint(site.SiteLat, site.SiteLon, boxes_[1][1], boxes_[1][3], d, 225.0);
}

void frmAdd::UpdateVals()
{
    // A header of zeros, as an unreadable job file gives, has no bin size yet when Init fills the
    // radius box; there is nothing to count until one is set.
    if (head.Site.BinSize <= 0.0) return;
    const GridBox b{boxes_[boxIndex_][0], boxes_[boxIndex_][1], boxes_[boxIndex_][2], boxes_[boxIndex_][3]};
    const std::int64_t bins = CountBins(b, head.Site.BinSize);
    // The header field has 16 bits: a last column of 40000 is stored as 32767 instead of wrapping
    // to a negative number.
    head.LastColumn = static_cast<std::int16_t>(std::min<std::int64_t>(LastColumnOf(b, head.Site.BinSize), 32767));
    tbxNumBins->setText(QLocale(QLocale::English).toString(static_cast<qlonglong>(bins)));
    lblTime->setText(QStringLiteral("Hours:Minutes"));
    tbxEstTime->setText(QString::fromStdString(ProcessingEstimate(bins)));
}

// Shows the problem the free function of the same name reports; an empty text means the box can be
// used. The call is qualified because the plain name would find this member.
bool frmAdd::ValidateBoundary()
{
    const GridBox b{boxes_[boxIndex_][0], boxes_[boxIndex_][1], boxes_[boxIndex_][2], boxes_[boxIndex_][3]};
    const std::string problem = pathloss::ValidateBoundary(b);
    if (problem.empty()) return true;
    MsgBox(QString::fromStdString(problem), vbOKOnly + vbInformation);
    return false;
}

// Checks the texts themselves, because the handlers keep the last good value when a text is no
// number: a box showing "abc" would otherwise queue a value that is not on the screen.
bool frmAdd::BoxesHoldNumbers()
{
    // The ranges are the job check's, but the radius, which the window itself holds to 999 km. A
    // receiver height or radius of 0 is shown empty (Whole), so those two boxes may be left so.
    return numberbox::ReadRows({
        {tbxFreq, "Frequency (MHz)", itm::kFrequency_MHz, false},
        {tbxTermHt, "Receiver AGL (meters)", {0, 11000}, true},
        {tbxRadius, "Radius (km)", {0, 999}, true},
        {tbxCond, "Ground Conductivity (S/m)", {0, 100, true}, false},
        {tbxDie, "Ground Dielectric", {itm::kPermittivity.least, 100}, false},
        {tbxConf, "Confidence (%)", {1, 99}, false},
        {tbxRel, "Reliability (%)", {1, 99}, false},
        {tbxSurfRefract, "Surface Refractivity (N-units)", itm::kRefractivity_N, false},
    });
}

// Checks the form, completes the header and stores it as the client's settings; the queue file is
// OK's part. `applied` is cleared first, so a failed check does not leave it true from an earlier
// press.
bool frmAdd::Apply()
{
    applied = false;
    if (!BoxesHoldNumbers()) return false;
    if (!ValidateBoundary()) return false;
    head.North = boxes_[boxIndex_][0];
    head.South = boxes_[boxIndex_][1];
    head.East = boxes_[boxIndex_][2];
    head.West = boxes_[boxIndex_][3];
    // The height is queued in whole metres, as its button shows it.
    if (cmdStationHt->text() != QLatin1String("Set"))
        head.Site.TxHeightAMSL = static_cast<float>(std::llround(head.Site.TxHeightAMSL));
    head.Site.ID = tbxID->text().toStdString();
    UpdateCurrentInfo(store_, clientApp_, head);
    applied = true;
    return true;
}

// Makes the job: Apply completes the header, then the file is written. Only a success sets
// queuedPath, and the notice about missing tiles is given only for a job that was queued.
void frmAdd::OK()
{
    if (!BoxesHoldNumbers()) return;  // the box is named; the job is not failed, only not made yet
    if (!Apply()) {
        MsgBox(QStringLiteral("Failed to Create File."), vbOKOnly + vbExclamation);
        return;
    }
    // Once a template has been loaded the form no longer counts as an edit of the queued job, so
    // it goes to a new file.
    if (edit_ && editTemplate_ < 0) {
        const QueueResult r = ReplaceQueuedJob(output_, *edit_, head, dropWork_);
        if (r.kind == QueueResult::Refused) MsgBox(QString::fromStdString(r.message));
        else queuedPath = QString::fromStdString(edit_->Path.string());
    } else {
        std::string error;
        const fs::path written = MakeQueueFile(queue_, output_, head, "queued", error);
        if (written.empty()) MsgBox(QString::fromStdString(error));
        else queuedPath = QString::fromStdString(written.string());
    }
    // A job over missing terrain is computed with holes: the user learns which tiles, now.
    if (!queuedPath.isEmpty() && terrainNotice_) {
        const std::string notice = terrainNotice_(head);
        if (!notice.empty()) MsgBox(QString::fromStdString(notice), vbOKOnly + vbInformation);
    }
    pathloss::SavePlace(this);
    accept();
}

// Shrinks a copy of the header to a box without extent at the site, so the notice speaks of the
// site's own tile and not of the whole job area. Without a notice callback the text is empty and
// the plain message is shown.
QString frmAdd::SiteTerrainDetail() const
{
    if (!terrainNotice_) return {};
    PathLossHead_Type at = head;
    at.North = at.South = at.Site.Lat = site.SiteLat;
    at.East = at.West = at.Site.Lon = site.SiteLon;
    // A failed lookup leaves the site's code as it was, so this is the code that was tried first.
    at.Site.TerrainCode = static_cast<std::int16_t>(site.TerrainCode);
    return QString::fromStdString(terrainNotice_(at));
}

void frmAdd::Cancel()
{
    sitePending_ = false;  // no terrain question after the dialog is gone
    pathloss::SavePlace(this);
    // The base class is named because this class's own reject() calls Cancel and would recurse.
    QDialog::reject();
}

// Esc and the window's close button arrive here, and so take the same way out as the Cancel
// button.
void frmAdd::reject() { Cancel(); }

void frmAdd::StationHeightClosed()
{
    // A missing elevation is held as -999, so the limit of -500 tells it from real ground, which
    // may lie below sea level.
    const bool set = site.SiteElevation >= -500.0f;
    cmdOK->setEnabled(set);
    cmdApply->setEnabled(set);
    if (set) {
        head.Site.TxHeightAMSL = site.AntAMSL;
        cmdStationHt->setText(QString::number(std::llround(site.AntAMSL)) + QStringLiteral(" m AMSL"));
    } else {
        cmdStationHt->setText(QStringLiteral("Set"));
    }
}

// Saves the form as a template. The name asked for becomes the header's ID, and the settings are
// stored for the client before the template files are compared. A No to replacing a template of
// the same job ends the save.
void frmAdd::AddTemplate()
{
    if (!ValidateBoundary()) return;
    head.North = boxes_[boxIndex_][0];
    head.South = boxes_[boxIndex_][1];
    head.East = boxes_[boxIndex_][2];
    head.West = boxes_[boxIndex_][3];
    const std::optional<QString> name = askTemplateName ? askTemplateName(tbxTemplate->text()) : std::nullopt;
    head.Site.ID = name.value_or(QString()).toStdString();  // a cancelled prompt saves a blank name
    UpdateCurrentInfo(store_, clientApp_, head);
    // A template of the same settings shares the file name: replaced only when the user agrees.
    for (const QueueFile_Type& t : GetFileNamesFromDisk(queue_, "template")) {
        const auto other = ReadHeaderFile(t.Path);
        if (!other || !SameJob(*other, head)) continue;
        if (MsgBox(QStringLiteral("A template with the same settings exists:\n") + QString::fromStdString(t.ID) +
                       QStringLiteral("\nReplace it?"),
                   vbYesNo + vbQuestion) != vbYes) {
            load_array();
            return;
        }
        std::error_code ec;
        fs::remove(t.Path, ec);
    }
    std::string error;
    if (MakeQueueFile(queue_, output_, head, "template", error).empty()) MsgBox(QString::fromStdString(error));
    load_array();
}

void frmAdd::UseTemplate()
{
    const int row = List_Templates->currentRow();
    if (row < 0 || row >= static_cast<int>(templates_.size())) return;
    std::error_code ec;
    // The list is a snapshot of the folder, so the file can be gone by now; the form is then left
    // as it is.
    if (!fs::exists(templates_[static_cast<std::size_t>(row)].Path, ec)) return;
    editTemplate_ = row;
    Init();
    load_array();
}

void frmAdd::DelTemplate()
{
    const int row = List_Templates->currentRow();
    if (row < 0 || row >= static_cast<int>(templates_.size())) return;
    // A copy, since load_array replaces the vector the entry lives in.
    const QueueFile_Type t = templates_[static_cast<std::size_t>(row)];
    std::error_code ec;
    // The question is asked only while the file exists; a No, or a file already gone, still leads
    // to the relisting.
    if (fs::exists(t.Path, ec) &&
        MsgBox(QStringLiteral("Are you sure you want to delete\n") + QString::fromStdString(t.ID), vbYesNo) == vbYes)
        fs::remove(t.Path, ec);
    if (editTemplate_ == row) editTemplate_ = -1;
    load_array();
}

}  // namespace pathloss

// The path-loss manager's window: its pages (station, model, antenna, coverage, best server,
// interference), their boxes and their commands.
#include "components/propmanager/windows/frmPropManager.h"
#include "components/propmanager/windows/frmPropManagerParts.h"

#include "app/core/windows/LinkedControls.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/IPopulationSource.h"

#include "app/core/modBinDB.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/itm/itm.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/windows/NoneLine.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

using propmgr::parts::ConvertsAt;
using propmgr::parts::kBinSeconds;

namespace propmgr {
namespace {

// A station page box: one number, or the 0 an empty box shows; nullopt for any other text.
std::optional<double> ShownNumber(const QString& text)
{
    // Only an empty or all-blank box counts as 0; anything else goes to BoxNumber, whose nullopt
    // tells the caller to leave the record alone. Testing for empty first is what separates a
    // cleared box from a half-typed one.
    return text.trimmed().isEmpty() ? std::optional<double>(0.0) : BoxNumber(text);
}

QLineEdit* Box(int maxLength = 0)
{
    // The box is made without a parent, and the layout it is added to hands it to the page. A
    // maxLength of 0 keeps QLineEdit's own limit. The limit also cuts text set by the program, so
    // it bounds what the textChanged handlers see.
    auto* e = new QLineEdit;
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setMaximumWidth(90);
    return e;
}

// The pattern in use as a plain polar plot of relative field, north up, clockwise.
class PatternPlot : public QWidget {
public:
    explicit PatternPlot(const Pattern* pattern) : pattern_(pattern) { setMinimumSize(200, 200); }

protected:
    // Everything is redrawn from the pattern on each paint, with nothing cached. Changing the
    // pattern's values does not trigger a paint, so code that changes them must also call update()
    // on this widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        // The radius takes 45% of the shorter side, which leaves a margin for the outer ring. A
        // 200 by 200 widget gives r = 90 around the centre (100, 100).
        const double r = 0.45 * std::min(width(), height());
        const QPointF c(width() / 2.0, height() / 2.0);
        p.setPen(QPen(Qt::lightGray, 1));
        for (double f : {0.25, 0.5, 0.75, 1.0})
            p.drawEllipse(c, r * f, r * f);
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        QPolygonF line;
        // The loop runs to 360 inclusive because drawPolyline does not join its ends: a = 360
        // wraps to entry 0 and closes the curve. The pattern therefore needs 360 entries, one for
        // each degree.
        for (int a = 0; a <= 360; ++a) {
            // Relative field above 1 is held at 1, so the curve cannot leave the outer ring. A
            // field of 0.5 with r = 90 is drawn 45 pixels from the centre.
            const double v = std::min(1.0, (*pattern_)[static_cast<std::size_t>(a % 360)]) * r;
            const double rad = a * M_PI / 180.0;
            // Screen y grows downward, hence the minus before the cosine. Angle 0 lands straight
            // above the centre and angle 90 to its right, which makes the bearings run clockwise.
            line << QPointF(c.x() + v * std::sin(rad), c.y() - v * std::cos(rad));
        }
        p.setPen(QPen(Qt::blue, 2));
        p.drawPolyline(line);
    }

private:
    // Not owned and not copied: the pattern has to stay at this address for as long as the widget
    // can be painted.
    const Pattern* pattern_;
};

}  // namespace

// The order matters. The pages create the controls, WirePageCommands then connects buttons that
// belong to several pages, and Init comes last so that whatever it writes into the boxes passes
// through handlers already connected. Moving Init forward would have it run against controls that
// do not exist yet.
frmPropManager::frmPropManager(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPropManager"));
    setWindowTitle(QStringLiteral("Propagation Manager"));
    auto* top = new QVBoxLayout(this);
    tabs = new QTabWidget;
    top->addWidget(tabs);

    BuildStationPage();
    BuildModelPage();
    BuildAntennaPage();
    BuildCoveragePage();
    BuildBestServerPage();
    BuildInterferencePage();

    cmdCancel = new QPushButton(QStringLiteral("Close"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    top->addLayout(buttons);

    // Needs all six pages and the Close button, since it connects swatches, build buttons and unit
    // choices by index across the pages.
    WirePageCommands();
    setMinimumWidth(720);
    BuildFileListMenu();
    // The window opens where it was last closed, by the program's one
    // window-place utility: the frame corner it was closed at, also before
    // the window manager has framed it again.
    if (modUtilForm::HasScrnPosn("frmPropManager"))
        modUtilForm::RestoreFormPosn(this, "frmPropManager", false);
    Init();
}

// Station Parameters: the selected grid's site as its header gives it.
void frmPropManager::BuildStationPage()
{
    // The file list fills column 0 over four rows, and the parameter frames take columns 1 and 2
    // beside it. The handlers at the end copy each control into SiteInfo, so writing to a control
    // is also the way to update the record.
    auto* station = new QWidget;
    auto* sl = new QGridLayout(station);
    auto* files = new QGroupBox(QStringLiteral("Path Loss Files:"));
    auto* fl = new QVBoxLayout(files);
    List_Prop = new QListWidget;
    List_Prop->setObjectName(QStringLiteral("List_Prop"));
    fl->addWidget(List_Prop);
    sl->addWidget(files, 0, 0, 4, 1);
    // Every parameter frame is disabled: the values come from the grid's header.
    const auto frame = [&](const char* caption, QWidget* inner, int row, int col, int span = 1) {
        // Wraps one control in a titled group and places it in the grid; span is the number of
        // columns it covers.
        auto* g = new QGroupBox(QString::fromLatin1(caption));
        auto* l = new QHBoxLayout(g);
        l->addWidget(inner);
        // Disabling the group disables the control inside it for the user only. Text or an index
        // set by the program still emits the change signals that the record depends on.
        g->setEnabled(false);
        sl->addWidget(g, row, col, 1, span);
        return g;
    };
    tbxID = Box(26);
    tbxID->setMaximumWidth(220);
    frame("Station ID", tbxID, 0, 1, 2);
    tbxFreq = Box(5);
    tbxFreq->setObjectName(QStringLiteral("tbxFreq"));
    frame("Frequency (MHz)", tbxFreq, 1, 1);
    auto* heights = new QWidget;
    auto* hl = new QHBoxLayout(heights);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(new QLabel(QStringLiteral("TX amsl")));
    tbxStationHt = Box(5);
    hl->addWidget(tbxStationHt);
    hl->addWidget(new QLabel(QStringLiteral("RX agl")));
    tbxTermHt = Box(3);
    hl->addWidget(tbxTermHt);
    frame("Ant Height (meters)", heights, 1, 2);
    cboBinSize = new QComboBox;
    frame("Bin Size", cboBinSize, 2, 1);
    tbxRadius = Box(3);
    frame("Radius (km)", tbxRadius, 2, 2);
    QVXLatLon1 = new QVXLatLon;
    QVXLatLon1->setObjectName(QStringLiteral("QVXLatLon1"));
    QVXLatLon1->setLocked(true);
    // The study's site as the job holds it.
    QVXLatLon1->setDatum(Datum::NAD83);
    frame("Longitude/Latitude", QVXLatLon1, 3, 1);
    cboTRes = new QComboBox;
    frame("Terrain Resolution", cboTRes, 3, 2);
    tabs->addTab(station, QStringLiteral("Station Parameters"));
    // The items must stay in the order of kBinSeconds, because the handler below looks up the
    // seconds by list position. They are added before that handler is connected: the first item
    // added to an empty combo box becomes current, and that signal must not overwrite the record's
    // bin size.
    for (const char* item : {"3  Second", "6  Second", "9  Second", "15 Second", "30 Second"})
        cboBinSize->addItem(QString::fromLatin1(item));
    // What the window writes into the page keeps the record in step.
    connect(tbxID, &QLineEdit::textChanged, this, [this](const QString& t) { SiteInfo.ID = t.toStdString(); });
    // A text that is not one number leaves the record as it was; an empty box is the 0 the
    // page shows empty ("###").
    connect(tbxFreq, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (const auto v = ShownNumber(t)) SiteInfo.Frequency = static_cast<float>(*v); });
    connect(tbxTermHt, &QLineEdit::textChanged, this,
            [this](const QString& t) { if (const auto v = ShownNumber(t)) SiteInfo.RxHeightAGL = static_cast<float>(*v); });
    // The radius is stored as a whole number. With the default rounding mode nearbyint takes
    // halves to the even neighbour, so 80.5 becomes 80 and 81.5 becomes 82. Clamping comes before
    // the cast because converting a double outside the 16-bit range is undefined.
    connect(tbxRadius, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (const auto v = ShownNumber(t))
            SiteInfo.Radius = static_cast<std::int16_t>(std::clamp(std::nearbyint(*v), -32768.0, 32767.0));
    });
    // Turns the list position into degrees: position 3 is 15 arc-seconds, stored as 15 / 3600,
    // about 0.00417. Position -1, which means no selection, leaves the stored size unchanged.
    connect(cboBinSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < 5)
            SiteInfo.BinSize = kBinSeconds[static_cast<std::size_t>(i)] / 3600.0;
    });
    // The site is NAD 83 whichever datum the control shows; a half left empty holds no place and
    // keeps the last one.
    auto take = [this] {
        // Both halves are read from the control at once, whichever of them changed, so latitude
        // and longitude in the record always come from the same place. The conversion needs the
        // pair as well, because a datum shift in one depends on the other.
        if (const std::optional<GeoPlace> p = QVXLatLon1->Place()) {
            const GeoPlace site = p->ToNad83();
            SiteInfo.Lat = site.Lat();
            SiteInfo.Lon = site.Lon();
        }
    };
    // One handler serves both signals. When the program sets the two halves one after the other it
    // may run twice, and the last run leaves the final pair.
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, take);
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, take);
    connect(QVXLatLon1, &QVXLatLon::DblClick, this, [this] { QVXLatLon1_DblClick(); });
}

// Model Parameters (the whole page disabled, as the values are the grid's).
void frmPropManager::BuildModelPage()
{
    auto* model = new QWidget;
    auto* ml = new QGridLayout(model);
    auto* pol = new QGroupBox(QStringLiteral("Antenna Polarization"));
    auto* pll = new QHBoxLayout(pol);
    cmdAntPol = new QPushButton(QStringLiteral("Horizontal"));
    pll->addWidget(cmdAntPol);
    ml->addWidget(pol, 0, 0);
    auto* climate = new QGroupBox(QStringLiteral("Radio Climate"));
    auto* cll = new QHBoxLayout(climate);
    CboRadioClimate = new QComboBox;
    // The order of this list is the climate numbering: WireModelPage stores position + 1.
    // Inserting or sorting items would change the number written for each later climate.
    for (const char* item : {"Equatorial", "Continental Subtropical", "Maritime Tropical", "Desert",
                             "Continental Temperate", "Maritime Temperate, Over Land", "Maritime Temperate, Over Sea"})
        CboRadioClimate->addItem(QString::fromLatin1(item));
    cll->addWidget(CboRadioClimate);
    ml->addWidget(climate, 0, 1);
    BuildGroundFrames(ml);
    BuildModelSliders(ml);
    // Disabling the page widget disables every control on it at once. Values set by the program
    // still emit their signals, so ITMInfo keeps following the page.
    model->setEnabled(false);
    tabs->addTab(model, QStringLiteral("Model Parameters"));
    // Comes after the frames and sliders are built because it connects them. It also means that
    // the climate list's first selection and the sliders' starting values are not taken as entries
    // and do not touch ITMInfo.
    WireModelPage();
}

// The ground's conductivity and dielectric constant: the usual values to pick, or one typed in.
void frmPropManager::BuildGroundFrames(QGridLayout* ml)
{
    auto* cond = new QGroupBox(QStringLiteral("Ground Conductivity (S/m)"));
    auto* cdl = new QGridLayout(cond);
    const char* condCaptions[] = {"0.001 - Poor", "0.005 - Average", "0.010 - Fresh Water", "0.020 - Good",
                                  "5.000 - Sea Water", ""};
    // Five usual values and a sixth button without a caption, which sits in row 5 beside tbxCond
    // and stands for a typed value. The buttons share one group box as parent, so Qt keeps them
    // exclusive without a QButtonGroup.
    for (int i = 0; i < 6; ++i) {
        optCond[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(condCaptions[i]));
        cdl->addWidget(optCond[static_cast<std::size_t>(i)], i, 0);
        // toggled fires for the button switched off as well as for the one switched on, so the
        // test on "on" gives one optCond_Click per change. Unlike clicked, it also fires when the
        // program checks a button.
        connect(optCond[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optCond_Click(i);
        });
    }
    tbxCond = Box();
    cdl->addWidget(tbxCond, 5, 1);
    ml->addWidget(cond, 1, 0, 2, 1);
    auto* die = new QGroupBox(QStringLiteral("Ground Dielectric"));
    auto* dl = new QGridLayout(die);
    const char* dieCaptions[] = {" 4 - Poor", "15 - Average", "25 - Good", "81 - Water", ""};
    // Same scheme as the conductivity: positions 0 to 3 are the listed values, and position 4 has
    // no caption because tbxDie in the same row holds the value.
    for (int i = 0; i < 5; ++i) {
        optDie[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(dieCaptions[i]));
        dl->addWidget(optDie[static_cast<std::size_t>(i)], i, 0);
        connect(optDie[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optDie_Click(i);
        });
    }
    tbxDie = Box();
    dl->addWidget(tbxDie, 4, 1);
    ml->addWidget(die, 1, 1, 2, 1);
}

// Surface refractivity with the climates' usual values marked, confidence and reliability.
void frmPropManager::BuildModelSliders(QGridLayout* ml)
{
    const auto slider = [](Qt::Orientation o, int lo, int hi, int tick, int initial) {
        auto* sl = new QSlider(o);
        // The range has to be set before the value. A new QSlider runs from 0 to 99, so a starting
        // value of 301 set first would be cut to 99.
        sl->setRange(lo, hi);
        sl->setTickInterval(tick);
        sl->setTickPosition(QSlider::TicksBelow);
        sl->setPageStep(5);
        sl->setSingleStep(1);
        sl->setValue(initial);
        return sl;
    };
    auto* refr = new QGroupBox(QStringLiteral("Surface Refractivity"));
    auto* rfl = new QGridLayout(refr);
    // The slider covers seven grid columns so that the seven marks below can have one column each;
    // its box goes in the eighth.
    sldrSurfRefract = slider(Qt::Horizontal, 280, 370, 5, 301);
    tbxSurfRefract = Box();
    rfl->addWidget(sldrSurfRefract, 0, 0, 1, 7);
    rfl->addWidget(tbxSurfRefract, 0, 7);
    const std::pair<const char*, const char*> marks[] = {
        {"280 D", "Desert"},
        {"301 CT", "Continental Temperate "},
        {"320 CS", "Continental Subtropical"},
        {"320 MTL", "Maritime Temperate over Land"},
        {"350 MTS", "Maritime Temperate over Sea"},
        {"360  E", "Equatorial"},
        {"370 MS", "Maritime Subtropical"},
    };
    int markCol = 0;
    // The marks are spread evenly by column, not placed at their exact point on the scale: the two
    // 320 marks stand side by side in separate columns. The tooltip gives the full climate name.
    for (const auto& [caption, tip] : marks) {
        auto* l = new QLabel(QString::fromLatin1(caption));
        l->setToolTip(QString::fromLatin1(tip));
        rfl->addWidget(l, 1, markCol++);
    }
    ml->addWidget(refr, 3, 0, 1, 2);
    auto* conf = new QGroupBox(QStringLiteral("Confidence"));
    auto* cfl = new QHBoxLayout(conf);
    sldrConf = slider(Qt::Vertical, 1, 100, 10, 1);
    tbxConf = Box();
    cfl->addWidget(sldrConf);
    cfl->addWidget(tbxConf);
    ml->addWidget(conf, 0, 2, 2, 1);
    auto* rel = new QGroupBox(QStringLiteral("Reliability"));
    auto* rll = new QHBoxLayout(rel);
    sldrRel = slider(Qt::Vertical, 1, 100, 10, 1);
    tbxRel = Box();
    rll->addWidget(sldrRel);
    rll->addWidget(tbxRel);
    ml->addWidget(rel, 2, 2, 2, 1);
}

// What the window writes into the model page keeps the record in step.
void frmPropManager::WireModelPage()
{
    connect(cmdAntPol, &QPushButton::clicked, this, [this] { cmdAntPol_Click(); });
    // The last item, at position 6, is stored as climate 7. When the list has no selection the
    // index is -1 and the previous climate stays.
    connect(CboRadioClimate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)  // list position 0 is climate 1: the file holds the model's own numbering
            ITMInfo.RadioClimate = static_cast<std::int16_t>(i + 1);
    });
    connect(tbxCond, &QLineEdit::textChanged, this, [this] { tbxCond_Change(); });
    connect(tbxDie, &QLineEdit::textChanged, this, [this] { tbxDie_Change(); });
    // Each row ties a slider and its box to the ITMInfo member they edit, through a pointer to
    // member, so one loop can wire all three alike. A further value of this kind needs only
    // another row.
    const std::tuple<QSlider*, QLineEdit*, double PathLossITM_Type::*> pairs[] = {
        {sldrSurfRefract, tbxSurfRefract, &PathLossITM_Type::SurfRef},
        {sldrConf, tbxConf, &PathLossITM_Type::Confidence},
        {sldrRel, tbxRel, &PathLossITM_Type::Reliability},
    };
    for (const auto& [sld, box, field] : pairs) {
        // A slider moved by the user writes its value; one set from the box does not write back.
        connect(sld, &QSlider::valueChanged, this, [this, box](int v) {
            // The slider holds whole numbers within its range, so writing back while the box is
            // being edited would spoil the entry: a typed 301.5 would lose its fraction, and a
            // typed 400 would come back as 370.
            if (!sliderGuard_)
                box->setText(QString::number(v));
        });
        // The box is the one road into the record. A drag writes the box, the box's change calls
        // SliderEntry, and SliderEntry receives the ITMInfo member by way of the field pointer.
        connect(box, &QLineEdit::textChanged, this,
                [this, sld, box, field] { SliderEntry(sld, box, ITMInfo.*field); });
    }
}

// Antenna/Power: the two power boxes, each written from the other, and the pattern.
void frmPropManager::BuildAntennaPage()
{
    auto* ant = new QWidget;
    auto* al = new QHBoxLayout(ant);
    auto* power = new QVBoxLayout;
    auto* erpBox = new QGroupBox(QStringLiteral("Max ERP"));
    auto* erpL = new QHBoxLayout(erpBox);
    tbxMaxERP = Box(9);
    tbxMaxERP->setObjectName(QStringLiteral("tbxMaxERP"));
    erpL->addWidget(tbxMaxERP);
    erpL->addWidget(new QLabel(QStringLiteral("kW")));
    auto* eirpBox = new QGroupBox(QStringLiteral("Max EiRP"));
    auto* eirpL = new QHBoxLayout(eirpBox);
    tbxMaxEiRP = Box(9);
    tbxMaxEiRP->setObjectName(QStringLiteral("tbxMaxEiRP"));
    // Each power is the other's times or over 1.64, filled in as the other is typed.
    linkedcontrols::DeclareFollows(tbxMaxEiRP, {QStringLiteral("tbxMaxERP")});
    linkedcontrols::DeclareFollows(tbxMaxERP, {QStringLiteral("tbxMaxEiRP")});
    eirpL->addWidget(tbxMaxEiRP);
    eirpL->addWidget(new QLabel(QStringLiteral("kW")));
    power->addWidget(erpBox);
    power->addWidget(eirpBox);
    auto* patBox = new QGroupBox(QStringLiteral("Antenna Pattern"));
    auto* patL = new QVBoxLayout(patBox);
    optAntPat[0] = new QRadioButton(QStringLiteral("Omni"));
    optAntPat[1] = new QRadioButton(QStringLiteral("Directional"));
    patL->addWidget(optAntPat[0]);
    patL->addWidget(optAntPat[1]);
    fraAntControls = new QWidget;
    auto* fc = new QVBoxLayout(fraAntControls);
    fc->setContentsMargins(0, 0, 0, 0);
    cmdSelectPat = new QPushButton(QStringLiteral("From File"));
    fc->addWidget(cmdSelectPat);
    auto* rot = new QGroupBox(QStringLiteral("Rotation:"));
    auto* rl0 = new QHBoxLayout(rot);
    tbxRotation = Box(4);
    // Set before tbxRotation is connected at the end of this function, so the starting 0 does not
    // run tbxRotation_Change while the page is still being built.
    tbxRotation->setText(QStringLiteral("0"));
    rl0->addWidget(tbxRotation);
    fc->addWidget(rot);
    patL->addWidget(fraAntControls);
    power->addWidget(patBox);
    power->addStretch();
    al->addLayout(power);
    // The plot is given the address of ShownPattern and reads it at each paint, so changes must be
    // made in place and followed by a repaint.
    qvXAntDisp1 = new PatternPlot(&ShownPattern);
    al->addWidget(qvXAntDisp1, 1);
    tabs->addTab(ant, QStringLiteral("Antenna/Power"));
    connect(tbxMaxERP, &QLineEdit::textChanged, this, [this] {
        // Setting the other box fires that box's own textChanged. The guard makes the nested call
        // return at once; without it the converted and formatted figure would come back and
        // replace the text while the user is typing it.
        if (powerGuard_)
            return;
        powerGuard_ = true;
        const auto erp = BoxNumber(tbxMaxERP->text());
        // Text that is not a number empties the other box, so that no power from an earlier entry
        // stays beside it. At the 1.64 ratio an ERP of 10 kW corresponds to an EiRP of 16.4 kW.
        tbxMaxEiRP->setText(erp ? PowerText(ErpToEirp(*erp)) : QString());
        powerGuard_ = false;
    });
    connect(tbxMaxEiRP, &QLineEdit::textChanged, this, [this] {
        if (powerGuard_)
            return;
        powerGuard_ = true;
        const auto eirp = BoxNumber(tbxMaxEiRP->text());
        tbxMaxERP->setText(eirp ? PowerText(EirpToErp(*eirp)) : QString());
        powerGuard_ = false;
    });
    // Set after both handlers are connected, so that this one assignment also fills the EiRP box.
    tbxMaxERP->setText(QStringLiteral("0"));
    // clicked answers only to the user. Code that checks one of these buttons with setChecked does
    // not run optAntPat_Click and has to bring the rest of the page into line itself.
    connect(optAntPat[0], &QRadioButton::clicked, this, [this] { optAntPat_Click(0); });
    connect(optAntPat[1], &QRadioButton::clicked, this, [this] { optAntPat_Click(1); });
    connect(cmdSelectPat, &QPushButton::clicked, this, [this] { cmdSelectPat_Click(); });
    connect(tbxRotation, &QLineEdit::textChanged, this, [this] { tbxRotation_Change(); });
}

// Coverage: the seven ranges with their colours, the units, the census data and the set file.
void frmPropManager::BuildCoveragePage()
{
    auto* cov = new QWidget;
    auto* cl = new QVBoxLayout(cov);
    auto* ranges = new QGroupBox(QStringLiteral("Predicted Signal Strength"));
    auto* rg = new QGridLayout(ranges);
    rg->addWidget(new QLabel(QStringLiteral("In the Range:")), 0, 0, 1, 3);
    // Range i occupies grid row i + 1, as row 0 holds the heading. The same index is used for the
    // box, upper-bound label, unit label, swatch and Disable box, and it is what the handlers
    // receive.
    for (int i = 0; i < 7; ++i) {
        tbxGreaterThan[i] = Box(5);
        tbxGreaterThan[i]->setObjectName(QStringLiteral("tbxGreaterThan%1").arg(i));
        // The first range has no upper limit and reads "Max"; the labels of the other six start
        // blank.
        lbGreaterThan[i] = new QLabel(i == 0 ? QStringLiteral("Max") : QString());
        Label3[i] = new QLabel(QStringLiteral("dB(uV/m)"));
        shape1[i] = new QPushButton;
        shape1[i]->setFixedWidth(40);
        rg->addWidget(tbxGreaterThan[i], i + 1, 0);
        rg->addWidget(new QLabel(QStringLiteral("to")), i + 1, 1);
        rg->addWidget(lbGreaterThan[i], i + 1, 2);
        rg->addWidget(Label3[i], i + 1, 3);
        rg->addWidget(shape1[i], i + 1, 4);
        // The top range cannot be disabled and gets no check box, so loops over cbxDisable have to
        // start at 1.
        if (i > 0) {
            cbxDisable[i] = new QCheckBox(QStringLiteral("Disable"));
            rg->addWidget(cbxDisable[i], i + 1, 5);
        }
        // textChanged runs at each keystroke and also when the program sets the text, so it sees
        // half-typed levels. editingFinished runs when the user presses Return or leaves the box,
        // which is when the finished entry can be judged.
        connect(tbxGreaterThan[i], &QLineEdit::textChanged, this, [this, i] { tbxGreaterThan_Change(i); });
        connect(tbxGreaterThan[i], &QLineEdit::editingFinished, this, [this, i] { tbxGreaterThan_Validate(i); });
    }
    cl->addWidget(ranges);
    auto* units = new QHBoxLayout;
    optUnits[0] = new QRadioButton(QStringLiteral("dB(uV)"));
    optUnits[1] = new QRadioButton(QStringLiteral("dB(mW)"));
    // This group makes the two unit buttons exclusive with each other only. The Best Server page
    // has its own pair in its own group, so checking a button here does not move the pair there.
    auto* ug = new QButtonGroup(this);
    ug->addButton(optUnits[0]);
    ug->addButton(optUnits[1]);
    units->addWidget(optUnits[0]);
    units->addWidget(optUnits[1]);
    units->addStretch();
    cl->addLayout(units);
    auto* popData = new QGroupBox(QStringLiteral("PopulationData:"));
    auto* pl = new QHBoxLayout(popData);
    auto* census = new QGroupBox(QStringLiteral("Census:"));
    auto* cyl = new QVBoxLayout(census);
    OpCensusYear[0] = new QRadioButton(QStringLiteral("2000"));
    // There may be no population source. An empty title is then handed to CensusYearOf together
    // with "2010", so the button is still created.
    const auto population = ::PopulationSource();
    OpCensusYear[1] = new QRadioButton(
        CensusYearOf(population ? population->DataTitle() : QString(), QStringLiteral("2010")));
    cyl->addWidget(OpCensusYear[0]);
    cyl->addWidget(OpCensusYear[1]);
    auto* res = new QGroupBox(QStringLiteral("Resolution:"));
    auto* rl = new QVBoxLayout(res);
    OpPopRes[0] = new QRadioButton(QStringLiteral("Low (Spread Data)"));
    OpPopRes[1] = new QRadioButton(QStringLiteral("High (Block Data)"));
    rl->addWidget(OpPopRes[0]);
    rl->addWidget(OpPopRes[1]);
    pl->addWidget(census);
    pl->addWidget(res);
    cl->addWidget(popData);
    auto* setRow = new QHBoxLayout;
    cmdGetColorsFromFile = new QPushButton(QStringLiteral("Read from File"));
    cmdSavecolorsToFile = new QPushButton(QStringLiteral("Save to File"));
    cmdSavecolors = new QPushButton(QStringLiteral("Save as default"));
    setRow->addWidget(cmdGetColorsFromFile);
    setRow->addWidget(cmdSavecolorsToFile);
    setRow->addWidget(cmdSavecolors);
    cl->addLayout(setRow);
    cmdBitMap[0] = new QPushButton(QStringLiteral("Build Prop Job"));
    cl->addWidget(cmdBitMap[0]);
    tabs->addTab(cov, QStringLiteral("Coverage"));
}

// Best Server: the maximum level and the station colour.
void frmPropManager::BuildBestServerPage()
{
    auto* bst = new QWidget;
    auto* bl = new QVBoxLayout(bst);
    auto* bf = new QGroupBox(QStringLiteral("Best Server Maximum Signal Strength:"));
    auto* bfl = new QHBoxLayout(bf);
    bfl->addWidget(new QLabel(QStringLiteral("Max Signal")));
    tbxBstSvrMax = Box(5);
    bfl->addWidget(tbxBstSvrMax);
    // Slot 7 follows the seven unit labels of the Coverage page, just as row 7 of gSigLevels
    // follows the seven range levels.
    Label3[7] = new QLabel(QStringLiteral("dB(uV/m)"));
    bfl->addWidget(Label3[7]);
    bl->addWidget(bf);
    auto* colour = new QGroupBox(QStringLiteral("Station Color:"));
    auto* stationColour = new QHBoxLayout(colour);
    // Swatch 10 belongs to this page; 0 to 6 are the coverage ranges and 7 to 9 the interference
    // classes. PickColor is told only this number.
    shape1[10] = new QPushButton;
    shape1[10]->setFixedWidth(40);
    stationColour->addWidget(shape1[10]);
    stationColour->addStretch();
    bl->addWidget(colour);
    auto* bu = new QHBoxLayout;
    // The indices run the other way round from the Coverage page: here 3 is dB(uV) and 2 is
    // dB(mW), while there 0 is dB(uV) and 1 is dB(mW). Code that handles optUnits by index must
    // treat 0 and 3 alike, and 1 and 2 alike.
    optUnits[3] = new QRadioButton(QStringLiteral("dB(uV)"));
    optUnits[2] = new QRadioButton(QStringLiteral("dB(mW)"));
    auto* bg = new QButtonGroup(this);
    bg->addButton(optUnits[3]);
    bg->addButton(optUnits[2]);
    bu->addWidget(optUnits[3]);
    bu->addWidget(optUnits[2]);
    bu->addStretch();
    bl->addLayout(bu);
    cmdBitMap[1] = new QPushButton(QStringLiteral("Build Prop Job"));
    bl->addWidget(cmdBitMap[1]);
    bl->addStretch();
    tabs->addTab(bst, QStringLiteral("Best Server"));
    connect(tbxBstSvrMax, &QLineEdit::textChanged, this, [this] {
        // While writing_ is set the text comes from the program and not from the user, so the
        // stored levels are left as they are.
        if (writing_)
            return;
        const auto typed = BoxNumber(tbxBstSvrMax->text());
        if (!typed)
            return;
        const double v = *typed;
        // Each level is kept in both units, dB(uV) in column 0 and dB(mW) in column 1. The typed
        // value goes unconverted into the column of the unit in use; with LevelUnits 1 that is
        // column 1, and column 0 is then worked out from it.
        gSigLevels[7][static_cast<std::size_t>(LevelUnits)] = static_cast<float>(v);
        const double f = Frequency();
        // The conversion depends on frequency. Without one the model accepts, the handler stops
        // here with only the typed unit's column written.
        if (!ConvertsAt(f))
            return;
        gSigLevels[7][LevelUnits == 0 ? 1 : 0] =
            static_cast<float>(LevelUnits == 0 ? dBuV_to_dBmW(v, f) : dBmW_to_dBuV(v, f));
    });
}

// Interference: the co-channel classes and the adjacent-channel isolations.
void frmPropManager::BuildInterferencePage()
{
    auto* intf = new QWidget;
    auto* il = new QGridLayout(intf);
    tbxCoChanModerate = Box();
    tbxCoChanSevere = Box();
    tbx1stModerate = Box();
    tbx2ndModerate = Box();
    tbx3rdModerate = Box();
    // Starting values in dB, which the user can overwrite; this function connects no handler to
    // the five boxes.
    tbxCoChanModerate->setText(QStringLiteral("-20"));
    tbxCoChanSevere->setText(QStringLiteral("-12"));
    tbx1stModerate->setText(QStringLiteral("6"));
    tbx2ndModerate->setText(QStringLiteral("9"));
    tbx3rdModerate->setText(QStringLiteral("20"));
    // Co-channel classes by carrier over interferer; adjacent channels by
    // the isolation a receiver gives at each separation.
    auto* coChan = new QGroupBox(QStringLiteral("Co-Channel Interferers:"));
    auto* ccl = new QGridLayout(coChan);
    ccl->addWidget(new QLabel(QStringLiteral("Greater Than or Equal To:")), 0, 0, 1, 4);
    // Both classes are lower bounds, and with the starting values they overlap: -15 dB reaches
    // only the moderate one, while -10 dB reaches both.
    const std::pair<QLineEdit*, const char*> classes[] = {{tbxCoChanModerate, "is Moderate Interference"},
                                                          {tbxCoChanSevere, "is Severe Interference"}};
    int r = 1;
    for (const auto& [box, what] : classes) {
        ccl->addWidget(box, r, 0);
        ccl->addWidget(new QLabel(QStringLiteral("dB")), r, 1);
        ccl->addWidget(new QLabel(QString::fromLatin1(what)), r++, 2);
    }
    il->addWidget(coChan, 0, 0, 1, 2);
    const std::tuple<const char*, QLineEdit*, const char*> isolations[] = {
        {"1st Adjacent Isolation:", tbx1stModerate, "200kHz"},
        {"2nd Adjacent Isolation:", tbx2ndModerate, "400kHz"},
        {"3rd Adjacent Isolation:", tbx3rdModerate, "600kHz"}};
    // The row counter starts again because it now counts in the page's grid, where row 0 holds the
    // co-channel frame. The three isolations take rows 1 to 3, the colour frame row 4 and the
    // build button row 5.
    r = 1;
    for (const auto& [title, box, offset] : isolations) {
        auto* f = new QGroupBox(QString::fromLatin1(title));
        auto* fl = new QHBoxLayout(f);
        fl->addWidget(box);
        for (const char* t : {"dB", "at", offset, "separation."})
            fl->addWidget(new QLabel(QString::fromLatin1(t)));
        fl->addStretch();
        il->addWidget(f, r++, 0, 1, 2);
    }
    for (QLineEdit* box : {tbxCoChanModerate, tbxCoChanSevere, tbx1stModerate, tbx2ndModerate, tbx3rdModerate})
        box->setAlignment(Qt::AlignCenter);
    auto* classesFrame = new QGroupBox(QStringLiteral("Interference:"));
    auto* cf = new QHBoxLayout(classesFrame);
    // Each caption is paired with its fixed swatch slot, so the order on screen can change without
    // changing which colour PickColor sets.
    const std::pair<const char*, int> swatches[] = {{"Severe", 7}, {"Moderate", 8}, {"None", 9}};
    for (const auto& [caption, index] : swatches) {
        shape1[static_cast<std::size_t>(index)] = new QPushButton;
        shape1[static_cast<std::size_t>(index)]->setFixedWidth(40);
        cf->addWidget(shape1[static_cast<std::size_t>(index)]);
        cf->addWidget(new QLabel(QString::fromLatin1(caption)));
    }
    il->addWidget(classesFrame, r++, 0, 1, 2);
    cmdBitMap[2] = new QPushButton(QStringLiteral("Build Prop Job"));
    il->addWidget(cmdBitMap[2], r, 0, 1, 2);
    tabs->addTab(intf, QStringLiteral("Interference"));
}

// The commands that recur across the pages: the colour swatches, the three
// build buttons, the unit choices and the settings buttons.
void frmPropManager::WirePageCommands()
{
    // All eleven slots must hold a button by now, filled by the Coverage, Interference and Best
    // Server pages together. A slot left empty would get no connection.
    for (int i = 0; i < 11; ++i)
        connect(shape1[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { PickColor(i); });
    // The three build buttons share one handler and pass it no index, so the click itself does not
    // say which page it came from.
    for (int i = 0; i < 3; ++i)
        connect(cmdBitMap[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this] { cmdBitMap_Click(); });
    // clicked is used so that the program can check a unit button without setting off
    // optUnits_Click.
    for (int i = 0; i < 4; ++i)
        connect(optUnits[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optUnits_Click(i); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdSavecolorsToFile, &QPushButton::clicked, this, [this] { SaveSettings(); });
    connect(cmdGetColorsFromFile, &QPushButton::clicked, this, [this] { ReadSettings(); });
    connect(cmdSavecolors, &QPushButton::clicked, this, [this] { SaveDefaults(); });
}

// The file list's selection and its pop-up menu.
void frmPropManager::BuildFileListMenu()
{
    // The row is -1 when the list has no current item, for instance after it is cleared, and
    // SelectFile is called with that too. The connection is made before Init, so a row that
    // becomes current there is reported as well.
    connect(List_Prop, &QListWidget::currentRowChanged, this, [this](int row) { SelectFile(row); });
    // The right button opens the menu without moving the selection: the commands act on the
    // grid selected before.
    List_Prop->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuPU = new QMenu(this);
    mnuPUToArchive = mnuPU->addAction(QStringLiteral("Send Prop File to Archive"), this, [this] { mnuPUToArchive_Click(); });
    mnuPUFromArchive =
        mnuPU->addAction(QStringLiteral("Get Prop File From Archive"), this, [this] { mnuPUFromArchive_Click(); });
    mnuLine1 = mnuPU->addSeparator();
    mnuPUDeleteFile = mnuPU->addAction(QStringLiteral("Delete Path Loss File"), this, [this] { mnuPUDeleteFile_Click(); });
    // For a scrolling view the requested position is in the viewport's coordinates, not the list's
    // own, so the viewport does the mapping to the screen. popup returns at once, and the chosen
    // action then runs its own handler.
    connect(List_Prop, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPU->popup(List_Prop->viewport()->mapToGlobal(at)); });
}

}  // namespace propmgr

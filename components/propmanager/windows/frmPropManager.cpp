#include "components/propmanager/windows/frmPropManager.h"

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

namespace propmgr {
namespace {

// A level's other unit is known only at a frequency the model takes: while
// the frequency box holds none, a level stands in the unit it was typed in.
bool ConvertsAt(double f_mhz) { return itm::kFrequency_MHz.Holds(f_mhz); }

// The bin sizes of the list, in its order, in arc-seconds.
constexpr std::array<int, 5> kBinSeconds{3, 6, 9, 15, 30};

// A station page box: one number, or the 0 an empty box shows; nullopt for any other text.
std::optional<double> ShownNumber(const QString& text)
{
    return text.trimmed().isEmpty() ? std::optional<double>(0.0) : BoxNumber(text);
}

QColor ToQColor(std::int32_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

std::int32_t FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

QLineEdit* Box(int maxLength = 0)
{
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
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), Qt::white);
        const double r = 0.45 * std::min(width(), height());
        const QPointF c(width() / 2.0, height() / 2.0);
        p.setPen(QPen(Qt::lightGray, 1));
        for (double f : {0.25, 0.5, 0.75, 1.0})
            p.drawEllipse(c, r * f, r * f);
        p.drawLine(QPointF(c.x(), c.y() - r), QPointF(c.x(), c.y() + r));
        p.drawLine(QPointF(c.x() - r, c.y()), QPointF(c.x() + r, c.y()));
        QPolygonF line;
        for (int a = 0; a <= 360; ++a) {
            const double v = std::min(1.0, (*pattern_)[static_cast<std::size_t>(a % 360)]) * r;
            const double rad = a * M_PI / 180.0;
            line << QPointF(c.x() + v * std::sin(rad), c.y() - v * std::cos(rad));
        }
        p.setPen(QPen(Qt::blue, 2));
        p.drawPolyline(line);
    }

private:
    const Pattern* pattern_;
};

}  // namespace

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
        auto* g = new QGroupBox(QString::fromLatin1(caption));
        auto* l = new QHBoxLayout(g);
        l->addWidget(inner);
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
    connect(tbxRadius, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (const auto v = ShownNumber(t))
            SiteInfo.Radius = static_cast<std::int16_t>(std::clamp(std::nearbyint(*v), -32768.0, 32767.0));
    });
    connect(cboBinSize, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < 5)
            SiteInfo.BinSize = kBinSeconds[static_cast<std::size_t>(i)] / 3600.0;
    });
    connect(QVXLatLon1, &QVXLatLon::LatChange, this, [this] { SiteInfo.Lat = QVXLatLon1->LatDDeg(); });
    connect(QVXLatLon1, &QVXLatLon::LonChange, this, [this] { SiteInfo.Lon = QVXLatLon1->LonDDeg(); });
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
    for (const char* item : {"Equatorial", "Continental Subtropical", "Maritime Tropical", "Desert",
                             "Continental Temperate", "Maritime Temperate, Over Land", "Maritime Temperate, Over Sea"})
        CboRadioClimate->addItem(QString::fromLatin1(item));
    cll->addWidget(CboRadioClimate);
    ml->addWidget(climate, 0, 1);
    BuildGroundFrames(ml);
    BuildModelSliders(ml);
    model->setEnabled(false);
    tabs->addTab(model, QStringLiteral("Model Parameters"));
    WireModelPage();
}

// The ground's conductivity and dielectric constant: the usual values to pick, or one typed in.
void frmPropManager::BuildGroundFrames(QGridLayout* ml)
{
    auto* cond = new QGroupBox(QStringLiteral("Ground Conductivity (S/m)"));
    auto* cdl = new QGridLayout(cond);
    const char* condCaptions[] = {"0.001 - Poor", "0.005 - Average", "0.010 - Fresh Water", "0.020 - Good",
                                  "5.000 - Sea Water", ""};
    for (int i = 0; i < 6; ++i) {
        optCond[static_cast<std::size_t>(i)] = new QRadioButton(QString::fromLatin1(condCaptions[i]));
        cdl->addWidget(optCond[static_cast<std::size_t>(i)], i, 0);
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
    connect(CboRadioClimate, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)  // list position 0 is climate 1: the file holds the model's own numbering
            ITMInfo.RadioClimate = static_cast<std::int16_t>(i + 1);
    });
    connect(tbxCond, &QLineEdit::textChanged, this, [this] { tbxCond_Change(); });
    connect(tbxDie, &QLineEdit::textChanged, this, [this] { tbxDie_Change(); });
    const std::tuple<QSlider*, QLineEdit*, double PathLossITM_Type::*> pairs[] = {
        {sldrSurfRefract, tbxSurfRefract, &PathLossITM_Type::SurfRef},
        {sldrConf, tbxConf, &PathLossITM_Type::Confidence},
        {sldrRel, tbxRel, &PathLossITM_Type::Reliability},
    };
    for (const auto& [sld, box, field] : pairs) {
        // A slider moved by the user writes its value; one set from the box does not write back.
        connect(sld, &QSlider::valueChanged, this, [this, box](int v) {
            if (!sliderGuard_)
                box->setText(QString::number(v));
        });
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
    tbxRotation->setText(QStringLiteral("0"));
    rl0->addWidget(tbxRotation);
    fc->addWidget(rot);
    patL->addWidget(fraAntControls);
    power->addWidget(patBox);
    power->addStretch();
    al->addLayout(power);
    qvXAntDisp1 = new PatternPlot(&ShownPattern);
    al->addWidget(qvXAntDisp1, 1);
    tabs->addTab(ant, QStringLiteral("Antenna/Power"));
    connect(tbxMaxERP, &QLineEdit::textChanged, this, [this] {
        if (powerGuard_)
            return;
        powerGuard_ = true;
        const auto erp = BoxNumber(tbxMaxERP->text());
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
    tbxMaxERP->setText(QStringLiteral("0"));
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
    for (int i = 0; i < 7; ++i) {
        tbxGreaterThan[i] = Box(5);
        tbxGreaterThan[i]->setObjectName(QStringLiteral("tbxGreaterThan%1").arg(i));
        lbGreaterThan[i] = new QLabel(i == 0 ? QStringLiteral("Max") : QString());
        Label3[i] = new QLabel(QStringLiteral("dB(uV/m)"));
        shape1[i] = new QPushButton;
        shape1[i]->setFixedWidth(40);
        rg->addWidget(tbxGreaterThan[i], i + 1, 0);
        rg->addWidget(new QLabel(QStringLiteral("to")), i + 1, 1);
        rg->addWidget(lbGreaterThan[i], i + 1, 2);
        rg->addWidget(Label3[i], i + 1, 3);
        rg->addWidget(shape1[i], i + 1, 4);
        if (i > 0) {
            cbxDisable[i] = new QCheckBox(QStringLiteral("Disable"));
            rg->addWidget(cbxDisable[i], i + 1, 5);
        }
        connect(tbxGreaterThan[i], &QLineEdit::textChanged, this, [this, i] { tbxGreaterThan_Change(i); });
        connect(tbxGreaterThan[i], &QLineEdit::editingFinished, this, [this, i] { tbxGreaterThan_Validate(i); });
    }
    cl->addWidget(ranges);
    auto* units = new QHBoxLayout;
    optUnits[0] = new QRadioButton(QStringLiteral("dB(uV)"));
    optUnits[1] = new QRadioButton(QStringLiteral("dB(mW)"));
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
    Label3[7] = new QLabel(QStringLiteral("dB(uV/m)"));
    bfl->addWidget(Label3[7]);
    bl->addWidget(bf);
    auto* colour = new QGroupBox(QStringLiteral("Station Color:"));
    auto* stationColour = new QHBoxLayout(colour);
    shape1[10] = new QPushButton;
    shape1[10]->setFixedWidth(40);
    stationColour->addWidget(shape1[10]);
    stationColour->addStretch();
    bl->addWidget(colour);
    auto* bu = new QHBoxLayout;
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
        if (writing_)
            return;
        const auto typed = BoxNumber(tbxBstSvrMax->text());
        if (!typed)
            return;
        const double v = *typed;
        gSigLevels[7][static_cast<std::size_t>(LevelUnits)] = static_cast<float>(v);
        const double f = Frequency();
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
    for (int i = 0; i < 11; ++i)
        connect(shape1[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] { PickColor(i); });
    for (int i = 0; i < 3; ++i)
        connect(cmdBitMap[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this] { cmdBitMap_Click(); });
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
    connect(List_Prop, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { mnuPU->popup(List_Prop->viewport()->mapToGlobal(at)); });
}

void frmPropManager::Init()
{
    SettingsStore& store = SettingsStore::instance();
    const auto& s = PropMgr();
    const PropJobInputs in = LoadCoverageSettings(store, s.ownTitle);
    backColor_ = static_cast<std::int32_t>(
        IntInRange(store.GetSetting(s.clientTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"), 0), 0, 0, 0xFFFFFF,
                   s.clientTitle + QStringLiteral(" [Colors] cBackground")));
    for (std::size_t i = 0; i < 7; ++i)
        gSigLevels[i][0] = in.levels[i][0];
    if (gSigLevels[7][0] == 0.0f)
        gSigLevels[7][0] = in.levels[7][0];
    for (int i = 0; i < 11; ++i)
        SetSwatch(i, in.swatch[static_cast<std::size_t>(i)]);
    for (int i = 1; i < 7; ++i)
        cbxDisable[static_cast<std::size_t>(i)]->setChecked(in.disabled[static_cast<std::size_t>(i)]);
    OpCensusYear[in.census2010 ? 1 : 0]->setChecked(true);
    OpPopRes[in.censusBlocks ? 1 : 0]->setChecked(true);
    LevelUnits = 0;
    LoadedPattern.fill(1.0);
    optAntPat_Click(0);

    FillTerrainList();
    gPLFiles = GetFileNamesFromDisk(s.pathLossFolder);
    List_Prop->blockSignals(true);
    List_Prop->clear();
    for (const auto& f : gPLFiles)
        List_Prop->addItem(f.id.isEmpty() ? QFileInfo(f.path).fileName() + QStringLiteral(" (not usable)") : f.id);
    if (gPLFiles.empty()) {
        // Said in the list itself, greyed: nothing can select it, so no
        // command of the list acts on it.
        const QString folder = QDir::toNativeSeparators(s.pathLossFolder);
        noneline::Add(List_Prop, QDir(s.pathLossFolder).exists()
                                     ? QStringLiteral("No path loss files in %1").arg(folder)
                                     : QStringLiteral("No path loss files: %1 was not found").arg(folder));
    }
    List_Prop->blockSignals(false);
    SelectFile(gPLFiles.empty() ? -1 : 0);
    optUnits_Click(0);
}

void frmPropManager::SelectFile(int index)
{
    gSelFile = index >= 0 && index < static_cast<int>(gPLFiles.size()) ? index : -1;
    if (gSelFile >= 0 && List_Prop->currentRow() != gSelFile) {
        List_Prop->blockSignals(true);
        List_Prop->setCurrentRow(gSelFile);
        List_Prop->blockSignals(false);
    }
    ShowSite();
}

void frmPropManager::ShowSite()
{
    // The site and model of the selected grid; a missing or unusable header
    // gives blank records marked -1.
    PathLossSite_Type site;
    PathLossITM_Type itm{-1, 0, 0.0, 0.0, 0.0, 0.0, 0.0};
    site.ErrorFlag = -1;
    if (gSelFile >= 0)
        if (const auto head = ReadPathLossHeadFile(gPLFiles[static_cast<std::size_t>(gSelFile)].path)) {
            site = head->Site;
            itm = head->ITM;
        }
    SiteInfo = site;
    ITMInfo = itm;

    // Model page (the handlers rewrite the records from the text shown).
    cmdAntPol->setText(itm.Polarization != 0 && gSelFile >= 0 ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
    ITMInfo.Polarization = itm.Polarization;
    CboRadioClimate->setCurrentIndex(itm.RadioClimate >= 1 && itm.RadioClimate <= 7 ? itm.RadioClimate - 1 : -1);
    tbxCond->setText(FormatPattern(itm.Conductivity, QStringLiteral("0.000")));
    tbxDie->setText(FormatPattern(itm.Dielectric, QStringLiteral("###")));
    tbxSurfRefract->setText(FormatPattern(itm.SurfRef, QStringLiteral("###")));
    tbxConf->setText(FormatPattern(itm.Confidence, QStringLiteral("###.##")));
    tbxRel->setText(FormatPattern(itm.Reliability, QStringLiteral("###.##")));

    // Station page.
    tbxID->setText(QString::fromLatin1(site.ID.trimmed().c_str()));
    QVXLatLon1->setLatDDeg(site.Lat);
    QVXLatLon1->setLonDDeg(site.Lon);
    QVXLatLon1->Refresh();
    tbxTermHt->setText(FormatPattern(site.RxHeightAGL, QStringLiteral("###")));
    tbxStationHt->setText(FormatPattern(site.TxHeightAMSL, QStringLiteral("###")));
    // The frequency keeps its tenth: it is the frequency every level
    // conversion of the window uses.
    tbxFreq->setText(site.Frequency > 0 ? QString::number(static_cast<double>(site.Frequency), 'f', 1) : QString());
    tbxRadius->setText(FormatPattern(site.Radius, QStringLiteral("###")));
    const long seconds = std::lround(site.BinSize * 3600.0);
    const int item = seconds == 3 ? 0 : seconds == 6 ? 1 : seconds == 9 ? 2 : seconds == 15 ? 3 : 4;
    if (item == 4 && seconds != 30)
        SiteInfo.BinSize = 30.0 / 3600.0;
    cboBinSize->blockSignals(true);
    cboBinSize->setCurrentIndex(item);
    cboBinSize->blockSignals(false);
    SiteInfo.BinSize = kBinSeconds[static_cast<std::size_t>(item)] / 3600.0;
    SiteInfo.Lat = site.Lat;
    SiteInfo.Lon = site.Lon;
    SiteInfo.TxHeightAMSL = site.TxHeightAMSL;
}

void frmPropManager::FillTerrainList()
{
    // The three terrain data sets the window names: the 3" set and the two
    // 30" sets. A set without data reads "Database Missing".
    const FolderTable folders;
    const std::string cache = folders.CacheFolder().toStdString();
    cboTRes->clear();
    const auto name = [&](TerrainFolderReader& reader, const QStringList& folderList) {
        std::vector<std::filesystem::path> search;
        for (const QString& f : folderList)
            search.push_back(f.toStdString());
        reader.Open(search, cache);
        const int code = reader.IsOpen() ? reader.SourceCode() : 0;
        if (code < 1)
            return QStringLiteral("Database Missing");
        QString path;
        return QString::fromLatin1(modBinDB::GetDBDefn(static_cast<std::int16_t>(code), path).DBName.trimmed().c_str());
    };
    TerrainReader2 usgs;
    TerrainReader1 globe(1);
    TerrainReader1 fcc(3);
    // Each set: the user's own folder and the shipped one.
    cboTRes->addItem(name(usgs, folders.USGSTerFolders()));
    cboTRes->addItem(name(globe, folders.GlobeFolders()));
    cboTRes->addItem(name(fcc, folders.FCCTerFolders()));
}

void frmPropManager::cmdAntPol_Click()
{
    if (cmdAntPol->text() == QStringLiteral("Horizontal")) {
        cmdAntPol->setText(QStringLiteral("Vertical"));
        ITMInfo.Polarization = 1;
    } else {
        cmdAntPol->setText(QStringLiteral("Horizontal"));
        ITMInfo.Polarization = 0;
    }
}

namespace {
const char* const kCondPresets[] = {"0.001", "0.005", "0.010", "0.020", "5.000"};
const double kCondValues[] = {0.001, 0.005, 0.01, 0.02, 5.0};
const char* const kDiePresets[] = {"4", "15", "25", "81"};
const double kDieValues[] = {4, 15, 25, 81};

// The text as a number; nullopt when it is not one.
std::optional<double> StrictNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// A preset-and-entry pair after the entry changed: the number selects the
// preset it equals exactly, else the free-entry button (the last one), and
// is stored; text that is not a number selects the free button and stores
// nothing.
template <std::size_t N, std::size_t B>
void PresetEntryChanged(const QString& text, const double (&presets)[N], const std::array<QRadioButton*, B>& buttons,
                        double& stored)
{
    static_assert(B == N + 1);
    const auto v = StrictNumber(text);
    std::size_t preset = N;
    for (std::size_t i = 0; i < N; ++i)
        if (v && *v == presets[i])
            preset = i;
    if (v)
        stored = *v;
    buttons[preset]->setChecked(true);
}
}  // namespace

void frmPropManager::optCond_Click(int index)
{
    if (index >= 0 && index < 5)
        tbxCond->setText(QString::fromLatin1(kCondPresets[index]));
}

void frmPropManager::tbxCond_Change() { PresetEntryChanged(tbxCond->text(), kCondValues, optCond, ITMInfo.Conductivity); }

void frmPropManager::optDie_Click(int index)
{
    if (index >= 0 && index < 4)
        tbxDie->setText(QString::fromLatin1(kDiePresets[index]));
}

void frmPropManager::tbxDie_Change() { PresetEntryChanged(tbxDie->text(), kDieValues, optDie, ITMInfo.Dielectric); }

void frmPropManager::SliderEntry(QSlider* slider, QLineEdit* box, double& stored)
{
    const auto v = StrictNumber(box->text());
    if (!v)
        return;
    const double rounded = std::nearbyint(*v);  // halves to the even neighbour
    if (rounded >= slider->minimum() && rounded <= slider->maximum()) {
        sliderGuard_ = true;
        slider->setValue(static_cast<int>(rounded));
        sliderGuard_ = false;
    }
    stored = *v;
}

void frmPropManager::QVXLatLon1_DblClick()
{
    QVXLatLon1->setResolution(latlonRes(QVXLatLon1->Resolution()));
}

void frmPropManager::done(int result)
{
    modUtilForm::SaveFormPosn(this, "frmPropManager", false);
    QDialog::done(result);
}

void frmPropManager::SetSwatch(int index, std::int32_t color)
{
    colors_[static_cast<std::size_t>(index)] = color;
    shape1[static_cast<std::size_t>(index)]->setStyleSheet(
        QStringLiteral("background-color: %1").arg(ToQColor(color).name()));
}

void frmPropManager::PickColor(int index)
{
    const auto c = CurrentDialogService().GetColor(QStringLiteral("Colour"), ToQColor(colors_[static_cast<std::size_t>(index)]), this);
    if (c)
        SetSwatch(index, FromQColor(*c));
}

void frmPropManager::optUnits_Click(int index)
{
    LevelUnits = (index == 1 || index == 2) ? 1 : 0;
    const QString unit = LevelUnits == 0 ? QStringLiteral("dB(uV/m)") : QStringLiteral("dB(mW)");
    for (std::size_t i = 0; i < 7; ++i) {
        Label3[i]->setText(unit);
        tbxGreaterThan[i]->setText(QString::number(static_cast<double>(gSigLevels[i][static_cast<std::size_t>(LevelUnits)]), 'f', 1));
    }
    Label3[7]->setText(unit);
    tbxBstSvrMax->setText(QString::number(static_cast<double>(gSigLevels[7][static_cast<std::size_t>(LevelUnits)]), 'f', 1));
    optUnits[LevelUnits == 0 ? 0 : 1]->setChecked(true);
    optUnits[LevelUnits == 0 ? 3 : 2]->setChecked(true);
}

void frmPropManager::tbxGreaterThan_Change(int index)
{
    const auto typed = BoxNumber(tbxGreaterThan[static_cast<std::size_t>(index)]->text());
    if (!typed)
        return;
    const double v = *typed;
    const bool inRange = LevelUnits == 0 ? (v >= -30 && v <= 140) : (v >= -160 && v <= 10);
    if (!inRange)
        return;
    const double f = Frequency();
    auto& row = gSigLevels[static_cast<std::size_t>(index)];
    row[static_cast<std::size_t>(LevelUnits)] = static_cast<float>(v);
    if (ConvertsAt(f))
        row[LevelUnits == 0 ? 1u : 0u] = static_cast<float>(LevelUnits == 0 ? dBuV_to_dBmW(v, f) : dBmW_to_dBuV(v, f));
    if (index <= 5)
        lbGreaterThan[static_cast<std::size_t>(index + 1)]->setText(QString::number(v - 0.01));
}

void frmPropManager::tbxGreaterThan_Validate(int index)
{
    std::array<float, 7> v{};
    for (std::size_t j = 0; j < 7; ++j)
        v[j] = gSigLevels[j][static_cast<std::size_t>(LevelUnits)];
    OrderLevels(v, index);
    for (std::size_t j = 0; j < 7; ++j)
        gSigLevels[j][static_cast<std::size_t>(LevelUnits)] = v[j];
    updateSigStrength();
    for (std::size_t j = 0; j < 7; ++j)
        tbxGreaterThan[j]->setText(QString::number(static_cast<double>(v[j])));
}

void frmPropManager::updateSigStrength()
{
    const double f = Frequency();
    if (ConvertsAt(f))
        ConvertLevels(gSigLevels, LevelUnits, f);
}

double frmPropManager::Frequency() const { return BoxNumber(tbxFreq->text()).value_or(0.0); }

bool frmPropManager::BoxesHoldNumbers()
{
    // The frequency may be left empty (the grid's own is used) and so may the best server's
    // greatest level (40); the levels' range is the one the level boxes take in their unit.
    const numberbox::Range level = LevelUnits == 0 ? numberbox::Range{-30, 140} : numberbox::Range{-160, 10};
    const numberbox::Range ratio{-1000, 1000};
    return numberbox::ReadRows({
        {tbxFreq, "Frequency (MHz)", itm::kFrequency_MHz, true},
        {tbxBstSvrMax, "Best Server Maximum Level", level, true},
        {tbxCoChanModerate, "Co-Channel Moderate Interference (dB)", ratio, false},
        {tbxCoChanSevere, "Co-Channel Severe Interference (dB)", ratio, false},
        {tbx1stModerate, "1st Adjacent Isolation (dB)", ratio, false},
        {tbx2ndModerate, "2nd Adjacent Isolation (dB)", ratio, false},
        {tbx3rdModerate, "3rd Adjacent Isolation (dB)", ratio, false},
    });
}

PropJobInputs frmPropManager::Inputs() const
{
    PropJobInputs in = DefaultInputs();
    if (gSelFile >= 0)
        in.pathLossFile = gPLFiles[static_cast<std::size_t>(gSelFile)].path;
    in.erp_kw = BoxNumber(tbxMaxERP->text()).value_or(0.0);
    in.pattern = ShownPattern;
    // The frequency box is the site's frequency as the user keeps it (a set file may set it).
    in.freq_mhz = Frequency();
    if (!(in.freq_mhz > 0.0) && gSelFile >= 0)
        if (const auto head = ReadPathLossHeadFile(in.pathLossFile))
            in.freq_mhz = head->Site.Frequency;
    in.levels = gSigLevels;
    in.units = static_cast<std::int16_t>(LevelUnits);
    in.swatch = colors_;
    for (std::size_t i = 1; i < 7; ++i)
        in.disabled[i] = cbxDisable[i]->isChecked();
    in.backColor = backColor_;
    // The build refuses a box that is not one number first (BoxesHoldNumbers).
    in.bstSvrMax = static_cast<float>(BoxNumber(tbxBstSvrMax->text()).value_or(40.0));
    in.intModerate = {static_cast<float>(BoxNumber(tbxCoChanModerate->text()).value_or(0.0)),
                      static_cast<float>(BoxNumber(tbx1stModerate->text()).value_or(0.0)),
                      static_cast<float>(BoxNumber(tbx2ndModerate->text()).value_or(0.0)),
                      static_cast<float>(BoxNumber(tbx3rdModerate->text()).value_or(0.0))};
    in.intSevere = static_cast<float>(BoxNumber(tbxCoChanSevere->text()).value_or(0.0));
    in.keyFreq_mhz = static_cast<float>(Frequency());
    in.census2010 = OpCensusYear[1]->isChecked();
    in.censusBlocks = OpPopRes[1]->isChecked();
    in.blockData = PropMgr().blocks;
    return in;
}

QString frmPropManager::GetPropagationFileName()
{
    auto& s = PropMgr();
    if (s.propSaveFolder.isEmpty())
        s.propSaveFolder = SettingsStore::instance().GetSetting(
            QStringLiteral("Common"), QStringLiteral("Folders"), QStringLiteral("CoverageFolder"),
            QDir(FolderTable::UserFolder()).filePath(QStringLiteral("PropJobs")));
    const QString id = gPLFiles[static_cast<std::size_t>(gSelFile)].id.trimmed();
    FileDialogOptions o;
    o.title = QStringLiteral("Save ") + id + QStringLiteral(" File As:");
    o.initialFolder = s.propSaveFolder;
    o.fileName = QString::fromStdString(JobBaseName(id.toStdString())) + QStringLiteral(".qvprop");
    o.filter = QStringLiteral("Zorvane Propagation File (*.qvprop)|*.qvprop");
    o.defaultSuffix = QStringLiteral("qvprop");
    o.parent = this;
    const auto chosen = CurrentDialogService().GetSaveFileName(o);
    if (!chosen || chosen->isEmpty())
        return {};
    s.propSaveFolder = QFileInfo(*chosen).absolutePath();
    return *chosen;
}

bool frmPropManager::cmdBitMap_Click()
{
    if (gSelFile < 0) {
        MsgBox(QStringLiteral("No Propagation Selected!"), vbOKOnly);
        return false;
    }
    const QString grid = gPLFiles[static_cast<std::size_t>(gSelFile)].path;
    if (!QFileInfo::exists(grid))
        return false;
    if (!(BoxNumber(tbxMaxERP->text()).value_or(0.0) > 0.0)) {
        MsgBox(QStringLiteral("Invalid Power Setting!"), vbOKOnly);
        return false;
    }
    if (!BoxesHoldNumbers())
        return false;
    const QString name = GetPropagationFileName();
    if (name.isEmpty())
        return false;  // a cancelled dialog builds nothing
    updateSigStrength();
    PropJobInputs in = Inputs();
    // Spread counts come from the grid of the census chosen on the window,
    // opened afresh for each build; without one, nobody is counted.
    std::unique_ptr<census::PopulationGridBase> spread;
    if (!in.censusBlocks) {
        const FolderTable folders;
        if (in.census2010)
            spread = std::make_unique<census::PopulationGrid2>();
        else
            spread = std::make_unique<census::PopulationGrid>();
        const QString path = in.census2010 ? folders.PopGridPath2010() : folders.PopGridPath2000();
        if (spread->Open(path.toStdString(), folders.CacheFolder().toStdString())) {
            in.spread.grid = spread.get();
            in.spread.cell_deg = spread->CellSize_deg();
        }
    }

    // The runner: a modal progress window that cannot be cancelled, kept alive between rows.
    QProgressDialog runner(QStringLiteral("Processing Data"), QString(), 0, 100, this);
    runner.setObjectName(QStringLiteral("frmProcessing2"));
    runner.setWindowTitle(QStringLiteral("Processing Data"));
    runner.setWindowModality(Qt::WindowModal);
    runner.setMinimumDuration(0);
    int lastPct = -1;
    const Progress progress = [&](const QString& doing, double pct) {
        const int p = static_cast<int>(pct);
        if (p == lastPct)
            return;
        lastPct = p;
        runner.setLabelText(doing);
        runner.setValue(std::clamp(p, 0, 100));
        QApplication::processEvents();
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        BuildPropJob(in, name, progress);
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        runner.close();
        MsgBox(QStringLiteral("The propagation file was not built.\n%1").arg(QString::fromStdString(e.what())), vbOKOnly,
               QStringLiteral("Build Prop Job"));
        return false;
    }
    QApplication::restoreOverrideCursor();
    runner.close();
    QApplication::beep();
    return true;
}

QString frmPropManager::SetFolder(QString& folder) const
{
    if (folder.isEmpty())
        folder = SettingsStore::instance().GetSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                                      QStringLiteral("CoverageFolder"),
                                                      QDir(FolderTable::UserFolder()).filePath(QStringLiteral("PropJobs")));
    return folder;
}

void frmPropManager::SaveSettings()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Coverage Settings File");
    o.initialFolder = SetFolder(setSaveFolder_);
    o.filter = QStringLiteral("Binary Data File (*.bin)|*.bin");
    o.defaultSuffix = QStringLiteral("bin");
    o.parent = this;
    const auto path = CurrentDialogService().GetSaveFileName(o);
    if (!path || path->isEmpty())
        return;
    const PropJobInputs in = Inputs();
    PropSetFile set;
    try {
        // A frequency the model does not take is refused here by its name.
        set.key = MakeCoverageKey(in);
        // The set file keeps the thresholds as typed, not rounded as in a key file.
        set.key.IntModerate = in.intModerate;
        set.key.IntSevere = {in.intSevere, 0.0f, 0.0f, 0.0f};
        set.key.BstSvrMax = gSigLevels[7][static_cast<std::size_t>(LevelUnits)];
        set.census2010 = in.census2010;
        set.censusBlocks = in.censusBlocks;
        WritePropSetFile(*path, set);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Coverage Settings File"));
    }
}

void frmPropManager::ReadSettings()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Coverage Settings File");
    o.initialFolder = SetFolder(setOpenFolder_);
    o.filter = QStringLiteral("Binary Data File (*.bin)|*.bin");
    o.defaultSuffix = QStringLiteral("bin");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (!path || path->isEmpty())
        return;
    PropSetFile set;
    try {
        set = ReadPropSetFile(*path);
    } catch (const PropFileError& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Coverage Settings File"));
        return;  // nothing of the window changes
    }
    const auto& k = set.key;
    const int u = k.Units == 0 ? 0 : 1;
    for (std::size_t i = 0; i < 7; ++i) {
        if (i > 0)
            cbxDisable[i]->setChecked(k.LevelDisabled[i] == 1);
        gSigLevels[i][static_cast<std::size_t>(u)] = k.Level[i];
        SetSwatch(static_cast<int>(i), k.LevelColor[i]);
    }
    gSigLevels[7][static_cast<std::size_t>(u)] = k.BstSvrMax;
    SetSwatch(10, k.BstSvrColor);
    tbxFreq->setText(QString::number(static_cast<double>(k.Freq[0]), 'g', 7));
    tbxCoChanModerate->setText(QString::number(static_cast<double>(k.IntModerate[0]), 'g', 7));
    tbxCoChanSevere->setText(QString::number(static_cast<double>(k.IntSevere[0]), 'g', 7));
    tbx1stModerate->setText(QString::number(static_cast<double>(k.IntModerate[1]), 'g', 7));
    tbx2ndModerate->setText(QString::number(static_cast<double>(k.IntModerate[2]), 'g', 7));
    tbx3rdModerate->setText(QString::number(static_cast<double>(k.IntModerate[3]), 'g', 7));
    SetSwatch(9, k.IntNoneColor);
    SetSwatch(8, k.IntModerateColor);
    SetSwatch(7, k.IntSevereColor);
    optUnits_Click(u);
    updateSigStrength();
}

void frmPropManager::ShowPattern()
{
    qvXAntDisp1->update();
}

void frmPropManager::optAntPat_Click(int index)
{
    optAntPat[index == 1 ? 1 : 0]->setChecked(true);
    fraAntControls->setEnabled(index == 1);
    if (index == 1)
        ShownPattern = RotatePattern(LoadedPattern, PatRotation);
    else
        ShownPattern.fill(1.0);
    ShowPattern();
}

void frmPropManager::cmdSelectPat_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("User Antenna Patterns");
    o.initialFolder = PropMgr().dataFolder;
    o.filter = QStringLiteral("Antenna Pattern File (*.apf)|*.apf");
    o.defaultSuffix = QStringLiteral("apf");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (!path || path->isEmpty())
        return;
    const auto pattern = GetAntPat(*path, 0);
    if (!pattern) {
        MsgBox(QStringLiteral("There was an Error reading ") + *path, vbExclamation, QStringLiteral("File Read Error"));
        return;
    }
    LoadedPattern = *pattern;
    ShownPattern = RotatePattern(LoadedPattern, PatRotation);
    ShowPattern();
}

void frmPropManager::tbxRotation_Change()
{
    const auto r = RotationFromText(tbxRotation->text());
    if (!r) {
        if (!BoxNumber(tbxRotation->text()) && StillTyping(tbxRotation->text()))
            return;  // "-" on the way to "-90"
        tbxRotation->setText(QString::number(lastRotation_));
        return;
    }
    PatRotation = lastRotation_ = *r;
    if (optAntPat[1]->isChecked()) {
        ShownPattern = RotatePattern(LoadedPattern, PatRotation);
        ShowPattern();
    }
}

void frmPropManager::mnuPUToArchive_Click()
{
    if (gSelFile < 0)
        return;
    try {
        SendToArchive(gPLFiles[static_cast<std::size_t>(gSelFile)], PropMgr().archiveFolder);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Send Prop File to Archive"));
        return;
    }
    Init();
    SelectFile(-1);
}

void frmPropManager::mnuPUFromArchive_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Archived Propagation Files:");
    o.initialFolder = PropMgr().archiveFolder;
    o.filter = QStringLiteral("Archived Propagation File (*.archive *.Archive *.ARCHIVE)|*.archive *.Archive *.ARCHIVE");
    o.defaultSuffix = QStringLiteral("archive");
    o.parent = this;
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (!path || !QFileInfo::exists(*path))
        return;
    try {
        RestoreFromArchive(*path, PropMgr().pathLossFolder);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Get Prop File From Archive"));
        return;
    }
    Init();
    SelectFile(-1);
}

void frmPropManager::mnuPUDeleteFile_Click()
{
    if (gSelFile < 0)
        return;
    const auto& f = gPLFiles[static_cast<std::size_t>(gSelFile)];
    if (MsgBox(QStringLiteral("Are you SURE you wish to permanently delete ") + f.id.trimmed() + QStringLiteral("?"),
               vbYesNo) != vbYes)
        return;
    try {
        DeletePathLossFiles(f);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Delete Path Loss File"));
    }
    Init();
    SelectFile(-1);
}

void frmPropManager::SaveDefaults()
{
    PropJobInputs in = Inputs();
    if (ConvertsAt(in.freq_mhz))
        ConvertLevels(in.levels, in.units, in.freq_mhz);
    SaveCoverageSettings(SettingsStore::instance(), PropMgr().ownTitle, in);
}

}  // namespace propmgr

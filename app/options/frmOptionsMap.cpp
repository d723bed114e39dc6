/*
 * Builds the map settings dialog, fills it from the stored settings and writes it back on Apply or
 * OK. The constructor lays out the controls, connects them, then loads them, so signals raised
 * while loading already reach their handlers. Most choices wait in the controls until
 * btnApply_Click has checked the number boxes and called LocalUpdateMap, after which the map is
 * redrawn if its window is loaded. The zoom divisor, the mile scale tick and the label overlap are
 * stored as they change instead. terrainCode_, zoom_ and datumApplied_ hold what the controls
 * alone can't tell: the source code to store, the current divisor and the datum of the last load
 * or Apply.
 */
#include "app/options/frmOptionsMap.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modBinDB.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "app/options/modOptionValues.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <tuple>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace mapoptions {

// Returns a reference, so assigning to the result registers the opener and calling the result uses
// it. It is an empty function until then, which is why callers test it first.
std::function<void(const QString&)>& OpenForm()
{
    // A function-local static is built on the first call, so a registration made during program
    // start can't run ahead of its construction.
    static std::function<void(const QString&)> open;
    return open;
}

// Object names, matched exactly by CloseNamed. The length is repeated in the header's extern
// declaration, so a new window needs both changed.
const char* const kDatumWindows[8] = {"frmPosn",       "frmDispTgt", "frmMarkerAdd", "frmMarkerEdit",
                                      "frmWhatIf",     "frmEditShort", "frmProfile", "frmRadProfile"};

// Matches by object name, not class, so two open windows with the same name are both closed and a
// name with no window does nothing.
void CloseNamed(const QString& name)
{
    // allWidgets() hands back a list of its own, so closing windows inside the loop doesn't
    // disturb the iteration.
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName() != name)
            continue;
        // An MDI child sits inside a QMdiSubWindow; closing the inner widget alone would leave the
        // frame to deal with, so the frame is closed. A plain child widget that happens to bear
        // the name is neither case and is left alone.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            sub->close();
        else if (w->isWindow())
            w->close();
    }
}

}  // namespace mapoptions

namespace {

// Section of the map's own keys. ZoomX is the exception here: Load and SetZoomX keep it under
// "Settings".
const QString kMap = QStringLiteral("Map");

// Reads text, with the default for a missing key. Text that is present but isn't a number has to
// be handled by the caller, as Load does with value_or.
QString Get(const QString& section, const char* key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, QString::fromLatin1(key), def);
}

// Stores text under the same application title and section scheme as Get, so a key must be given
// the same section in both.
void Put(const QString& section, const char* key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, section, QString::fromLatin1(key), value);
}



// The code is narrowed to 16 bits for the lookup, and the name is trimmed before it becomes a
// caption in the terrain box.
QString DefnName(int code) { return QString::fromStdString(modBinDB::GetDBDefn(static_cast<std::int16_t>(code)).DBName.trimmed()).trimmed(); }

// A printed map from the smallest the window shows (2 inches) to a plotter's
// sheet.
constexpr numberbox::Range kMapInches{2, 100};
// The manual scale: a length in km the map's width covers.
constexpr numberbox::Range kScaleKm{1, 99999999};

// The terrain box's entries, one per source (1-second, 3-second, GLOBE, FCC),
// each with the caption it shows where the source has no data here.
constexpr std::pair<int, const char*> kTerrainSources[] = {
    {7, "No 1-Sec Data"}, {8, "No 3-Sec Data"}, {1, "No GLOBE Data"}, {3, "No FCC Data"}};

// The size boxes show inches while the settings hold twips, 1440 to the inch: "6.5" becomes "9360"
// and "7.528" becomes "10840.32". Text that isn't a number would give "0", so btnApply_Click
// checks both boxes before this is used.
QString Twips(const QString& inches)
{
    const double v = optionvalues::OptionNumber(inches).value_or(0.0) * 1440.0;
    return QString::number(v, 'g', 12);
}

}  // namespace

// The order of the steps matters: ConnectControls and Load dereference the widgets made by the two
// column builders and the lines below them, so everything must exist before either runs.
frmOptionsMap::frmOptionsMap(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsMap"));
    setWindowTitle(QStringLiteral("Map Options"));

    // Both parts are built without a parent. They pass to the dialog when their layouts join the
    // outer one, which is created on the dialog itself.
    QVBoxLayout* left = MapSettingsColumn();
    QGroupBox* other = OtherOptionsBox();

    auto* overlap = new QGroupBox(QStringLiteral("Label Overlap:  <--- More Overlap | Less Overlap --->"));
    Slider1 = new QSlider(Qt::Horizontal);
    // Eleven steps stand for a stored overlap of 0.0 to 1.0, a tenth each; ConnectControls divides
    // by ten and Load multiplies back.
    Slider1->setRange(0, 10);
    Slider1->setPageStep(1);
    Slider1->setToolTip(QStringLiteral("Set amount of permitted label overlap."));
    (new QHBoxLayout(overlap))->addWidget(Slider1);

    btnOK = new QPushButton(QStringLiteral("OK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"));
    btnApply = new QPushButton(QStringLiteral("Apply"));
    btnOK->setDefault(true);
    // Buttons in a QDialog are auto-default unless told otherwise, so a focused Cancel or Apply
    // would take Enter away from OK.
    btnCancel->setAutoDefault(false);
    btnApply->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(other);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(overlap);
    all->addLayout(buttons);

    ConnectControls();
    Load();
    optionvalues::EnterWindow(this, "frmOptionsMap");
}

// The left column: resolution, datum, topo and zoom, size, scale, projection, and the
// service's own ticks.
QVBoxLayout* frmOptionsMap::MapSettingsColumn()
{
    auto* left = new QVBoxLayout;
    // Wraps a layout in a captioned box and appends it to the column, so call order is the order
    // on screen. Returning the box lets the combo boxes be added through the layout just handed
    // in.
    auto frame = [left](const QString& caption, QLayout* inner) {
        auto* g = new QGroupBox(caption);
        g->setLayout(inner);
        left->addWidget(g);
        return g;
    };
    cboTRes = new QComboBox;
    cboTRes->setObjectName(QStringLiteral("cboTRes"));
    frame(QStringLiteral("Display Resolution:"), new QHBoxLayout)->layout()->addWidget(cboTRes);
    cboDatum = new QComboBox;
    cboDatum->addItems({QStringLiteral("NAD-27"), QStringLiteral("NAD-83")});
    frame(QStringLiteral("Display Datum:"), new QHBoxLayout)->layout()->addWidget(cboDatum);
    auto* topoZoom = new QHBoxLayout;
    cboTopo = new QComboBox;
    // Editable, so a stored series that isn't in the list can still be shown by setCurrentText and
    // kept on Apply; a fixed list would ignore it.
    cboTopo->setEditable(true);
    cboTopo->addItems({QStringLiteral("Zoom"), QStringLiteral("7-1/2"), QStringLiteral("100k"), QStringLiteral("500k"),
                       QStringLiteral("2,000k")});
    auto* topo = new QGroupBox(QStringLiteral("Topo Maps:"));
    (new QHBoxLayout(topo))->addWidget(cboTopo);
    auto* zoom = new QGroupBox(QStringLiteral("Zoom X"));
    auto* zl = new QHBoxLayout(zoom);
    tbxZoomX = new QLineEdit;
    // The divisor changes through the two buttons, which keeps the text in step with zoom_.
    tbxZoomX->setReadOnly(true);
    cmdZoomDown = new QPushButton(QStringLiteral("-"));
    cmdZoomUp = new QPushButton(QStringLiteral("+"));
    zl->addWidget(tbxZoomX);
    zl->addWidget(cmdZoomDown);
    zl->addWidget(cmdZoomUp);
    topoZoom->addWidget(topo);
    topoZoom->addWidget(zoom);
    left->addLayout(topoZoom);
    auto* size = new QHBoxLayout;
    tbxMapHt = new QLineEdit;
    tbxMapWd = new QLineEdit;
    cmdASize = new QPushButton(QStringLiteral("\"A\""));
    size->addWidget(new QLabel(QStringLiteral("Ht")));
    size->addWidget(tbxMapHt);
    size->addWidget(new QLabel(QStringLiteral("Wd")));
    size->addWidget(tbxMapWd);
    size->addWidget(cmdASize);
    frame(QStringLiteral("Map Size (inches)"), size);
    auto* scale = new QHBoxLayout;
    // Radio buttons with the same parent exclude each other. The scale pair and the projection
    // pair each get a box of their own, so a choice in one doesn't clear the other.
    optScaleSel[0] = new QRadioButton(QStringLiteral("Automatic"));
    optScaleSel[1] = new QRadioButton(QStringLiteral("Manual"));
    tbxManScale = new QLineEdit;
    // Eight characters are just enough for the top of kScaleKm, 99999999.
    tbxManScale->setMaxLength(8);
    scale->addWidget(optScaleSel[0]);
    scale->addWidget(optScaleSel[1]);
    scale->addWidget(tbxManScale);
    scale->addWidget(new QLabel(QStringLiteral("km")));
    frame(QStringLiteral("Scale:"), scale);
    auto* proj = new QHBoxLayout;
    optEarthProj[0] = new QRadioButton(QStringLiteral("Flat Earth."));
    optEarthProj[1] = new QRadioButton(QStringLiteral("Spherical Earth."));
    proj->addWidget(optEarthProj[0]);
    proj->addWidget(optEarthProj[1]);
    frame(QStringLiteral("Projection:"), proj);
    ckMiles = new QCheckBox(QStringLiteral("Show Miles on Scale"));
    left->addWidget(ckMiles);
    // The FM and AM ticks sit in two plain containers, so Load can show one set and hide the other
    // by program mode with a single call each.
    frFM = new QWidget;
    auto* fl = new QVBoxLayout(frFM);
    optCZAzC0 = new QCheckBox(QStringLiteral("Force C's with HAAT <451 meters to C0"));
    optReduceRadii = new QCheckBox(QStringLiteral("Reduce 207/215 Radii by 0.5 km"));
    optRadioReadingService = new QCheckBox(QStringLiteral("Flag Radio Reading Service Stations"));
    // Nothing reads such a flag yet: shown, but not offered, and kept by nothing.
    optRadioReadingService->setEnabled(false);
    optRadioReadingService->setProperty(storedflags::kControlProperty, QString::fromLatin1(storedflags::kKeptByNothing));
    fl->addWidget(optCZAzC0);
    fl->addWidget(optReduceRadii);
    fl->addWidget(optRadioReadingService);
    frAM = new QWidget;
    auto* al = new QVBoxLayout(frAM);
    cbxTowerGrid = new QCheckBox(QStringLiteral("Display Tower Grid."));
    cbxAugmentGrid = new QCheckBox(QStringLiteral("Display Augmentation Grid."));
    al->addWidget(cbxTowerGrid);
    al->addWidget(cbxAugmentGrid);
    left->addWidget(frFM);
    left->addWidget(frAM);
    return left;
}

// The buttons that open the other map option windows.
QGroupBox* frmOptionsMap::OtherOptionsBox()
{
    auto* other = new QGroupBox(QStringLiteral("Other Options:"));
    auto* ol = new QVBoxLayout(other);
    // Each row ties a member pointer to its caption and to the form name passed to the opener. The
    // member's address is stored so that the loop can fill it in.
    const std::tuple<QPushButton**, const char*, const char*> others[] = {
        {&cmdCensusOpt, "Census...", "frmOptionsCensusBlocks"},
        {&cmdCities, "Cities...", "frmSelectCity"},
        {&cmdColorOpt, "Colors...", "frmOptionsColor"},
        {&cmdDrawOrder, "Draw Order...", "frmDrawOrder"},
        {&cmdLineOpt, "Lines...", "frmOptionsLineWt"}};
    for (const auto& [button, caption, form] : others) {
        auto* b = *button = new QPushButton(QString::fromLatin1(caption));
        b->setAutoDefault(false);
        // Captured by value below, because the click comes long after this loop variable is gone.
        const QString name = QString::fromLatin1(form);
        connect(b, &QPushButton::clicked, this, [name] {
            try {
                if (mapoptions::OpenForm())
                    mapoptions::OpenForm()(name);
            } catch (...) {
                // Opening another dialog never takes this one down.
            }
        });
        ol->addWidget(b);
    }
    ol->addStretch();
    return other;
}

// The buttons' and boxes' signals, and the stored flag each tick and box names.
void frmOptionsMap::ConnectControls()
{
    // OK goes through btnOK_Click, not straight to accept, so that a refused number can keep the
    // dialog open.
    connect(btnOK, &QPushButton::clicked, this, &frmOptionsMap::btnOK_Click);
    connect(btnApply, &QPushButton::clicked, this, &frmOptionsMap::btnApply_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdZoomDown, &QPushButton::clicked, this, [this] { DeltaZoomX(false); });
    connect(cmdZoomUp, &QPushButton::clicked, this, [this] { DeltaZoomX(true); });
    for (auto [box, name] : {std::pair{tbxZoomX, "tbxZoomX"}, std::pair{tbxMapHt, "tbxMapHt"},
                             std::pair{tbxMapWd, "tbxMapWd"}, std::pair{tbxManScale, "tbxManScale"}})
        box->setObjectName(QString::fromLatin1(name));
    // The caption and range belong to the box from here on: btnApply_Click later passes
    // numberbox::Read nothing but the box. The range of the scale is also given to
    // numberbox::Refusal in LocalUpdateMap, so both use kScaleKm.
    numberbox::Declare(tbxMapHt, QStringLiteral("Map Size (inches) Ht"), kMapInches);
    numberbox::Declare(tbxMapWd, QStringLiteral("Map Size (inches) Wd"), kMapInches);
    numberbox::Declare(tbxManScale, QStringLiteral("Scale (km)"), kScaleKm);
    // Fills the boxes without storing anything; the size takes effect with the next Apply.
    connect(cmdASize, &QPushButton::clicked, this, [this] {
        tbxMapHt->setText(QStringLiteral("7.528"));
        tbxMapWd->setText(QStringLiteral("7.528"));
    });
    // Listening to one button is enough, since choosing Manual switches Automatic off and raises
    // the same signal.
    connect(optScaleSel[0], &QRadioButton::toggled, this, [this](bool on) { tbxManScale->setEnabled(!on); });
    // Stored on each change without waiting for Apply. Load also fires this when it ticks the box,
    // which writes back the value just read.
    connect(ckMiles, &QCheckBox::toggled, this,
            [](bool on) { storedflags::Write(storedflags::kMileScale, on); });
    // One decimal matches the slider's step: position 3 is stored as "0.3", position 10 as "1.0".
    connect(Slider1, &QSlider::valueChanged, this,
            [](int v) { Put(kMap, "PermLabelOverlap", QString::number(v / 10.0, 'f', 1)); });
    // Each tick names the stored flag it shows, for whoever walks the window.
    const std::pair<QAbstractButton*, const char*> ticks[] = {
        {optReduceRadii, ""}, {optCZAzC0, ""}, {ckMiles, ""}, {optScaleSel[0], ""}, {optScaleSel[1], "!"},
        {optEarthProj[0], ""}, {optEarthProj[1], "!"}, {cbxTowerGrid, ""}, {cbxAugmentGrid, ""}};
    // Runs parallel to ticks, entry for entry, so a new tick needs its flag at the same place in
    // this array. The scale and earth flags appear twice because two radio buttons share one flag;
    // the "!" marks the button that is checked while the flag is off.
    const storedflags::Flag* flags[] = {&storedflags::kReduceRadii, &storedflags::kCZasC0, &storedflags::kMileScale,
                                        &storedflags::kMapScaleAuto, &storedflags::kMapScaleAuto, &storedflags::kFlatEarth,
                                        &storedflags::kFlatEarth, &storedflags::kAMTowerGrid, &storedflags::kAMAugGrid};
    for (std::size_t i = 0; i < std::size(ticks); ++i)
        ticks[i].first->setProperty(storedflags::kControlProperty,
                                    storedflags::Name(*flags[i]) + QString::fromLatin1(ticks[i].second));
    // The datum box shows its flag by entry: "NAD-27" off, "NAD-83" on.
    cboDatum->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kDatumNAD83));
    // activated is raised by the user's choice and not by setCurrentIndex, so the selection made
    // in Load doesn't overwrite terrainCode_.
    connect(cboTRes, &QComboBox::activated, this, &frmOptionsMap::cboTRes_Click);
    // This setting holds a source code instead of on or off, hence the choice property in place of
    // the one used for ticks.
    cboTRes->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kMapTerrain));
}

// Fills the controls from the stored settings, the map state and the terrain readers. An exception
// ends the filling at that point and is reported, and the dialog still opens.
void frmOptionsMap::Load()
{
    try {
        // Outside AM mode the grid ticks are neither read here nor written by LocalUpdateMap, so
        // an Apply in FM mode can't overwrite the AM choices with unticked boxes.
        const bool am = Globals().gProgramMode == ModeAM;
        frAM->setVisible(am);
        frFM->setVisible(!am);
        if (am) {
            // Off until the user ticks it, as the AM station table reads it.
            cbxTowerGrid->setChecked(storedflags::Read(storedflags::kAMTowerGrid));
            cbxAugmentGrid->setChecked(storedflags::Read(storedflags::kAMAugGrid));
        }
        (storedflags::Read(storedflags::kFlatEarth) ? optEarthProj[0] : optEarthProj[1])
            ->setChecked(true);
        // The map window's divisor, or the stored one before any map opened;
        // always within 1..3.
        int z = MapState().ZoomX;
        if (!modUtilForm::IsFormLoaded(std::string("frmDispJobMap")))
            z = static_cast<int>(optionvalues::OptionWhole(Get(QStringLiteral("Settings"), "ZoomX", QStringLiteral("1")))
                                     .value_or(1));
        // A divisor out of range falls back to 1, not to the nearest limit: a stored 5 shows X1.
        // SetZoomX also stores the result, so the fallback replaces the old value.
        SetZoomX(z < 1 || z > 3 ? 1 : z);
        cboTopo->setCurrentText(Get(kMap, "gMapTopoUL", QStringLiteral("Zoom")));
        // A stored value that is not one number shows its default.
        const auto inches = [](const QString& text, double defTwips) {
            // Turns twips into inches and holds the result to the 2 inch minimum of kMapInches:
            // 9360 gives 6.5, while 1440 would give 1 and is shown as 2.
            return std::max(2.0, optionvalues::OptionNumber(text).value_or(defTwips) / 1440.0);
        };
        tbxMapHt->setText(QString::number(inches(Get(kMap, "HeightTwips", QStringLiteral("7200")), 7200), 'f', 3));
        tbxMapWd->setText(QString::number(inches(Get(kMap, "WidthTwips", QStringLiteral("9360")), 9360), 'f', 3));
        // The FM ticks are read in AM mode too, though hidden there, because LocalUpdateMap writes
        // them in either mode and would otherwise switch them off.
        optReduceRadii->setChecked(storedflags::Read(storedflags::kReduceRadii));
        optCZAzC0->setChecked(storedflags::Read(storedflags::kCZasC0));
        const double overlap = optionvalues::OptionNumber(Get(kMap, "PermLabelOverlap", QStringLiteral("0"))).value_or(0);
        // Rounds before converting, so a product just under a whole step isn't cut down to the
        // step below. A stored "0.7" gives position 7, and "2.5" is held to 10.
        Slider1->setValue(std::clamp(static_cast<int>(std::nearbyint(overlap * 10)), 0, 10));
        ckMiles->setChecked(storedflags::Read(storedflags::kMileScale));
        cboDatum->setCurrentIndex(storedflags::Read(storedflags::kDatumNAD83) ? 1 : 0);
        // The datum in force when the window opens, which btnApply_Click compares with to see
        // whether the coordinate windows must close.
        datumApplied_ = cboDatum->currentText();

        // Each item holds the code it stands for: an installed source's own
        // (the 3" reader serves USGS or NED tiles, which bear one name), else
        // its slot's, as a source without data here can still be chosen.
        cboTRes->clear();
        // Items are added in table order, and the lookup further down relies on it: item i is
        // compared with the caption of kTerrainSources[i].
        for (const auto& [slot, none] : kTerrainSources) {
            const RasterGrid* reader = modPropagation::TerrainReaderFor(slot);
            const bool open = reader && reader->IsOpen();
            // For example, slot 8 with an open reader that reports a code above 0 takes that code;
            // with no open reader, or a code of 0, the item keeps 8.
            const int code = open && reader->SourceCode() > 0 ? reader->SourceCode() : slot;
            cboTRes->addItem(open ? DefnName(code) : QString::fromLatin1(none), code);
        }
        const auto scale = optionvalues::OptionNumber(Get(kMap, "MapScaleVal", QStringLiteral("600")));
        tbxManScale->setText(QString::number(scale.value_or(600.0), 'g', 12));
        const bool autoScale = storedflags::Read(storedflags::kMapScaleAuto);
        (autoScale ? optScaleSel[0] : optScaleSel[1])->setChecked(true);
        // Set outright, since checking Manual raises no toggled signal from an Automatic button
        // that was off already.
        tbxManScale->setEnabled(!autoScale);
        // The source the map draws. A code another item's reader serves (NED
        // where the item is USGS) shows that item, which then stands for and
        // names that code.
        terrainCode_ = modPropagation::MapTerrainCode();
        // findData gives -1 when no item carries the code; if the loop finds no match either,
        // index -1 leaves the box without a selection.
        int shown = cboTRes->findData(terrainCode_);
        // A code that is no source's shows no item, as the map draws none.
        const RasterGrid* drawn = modPropagation::StandInReaderFor(terrainCode_);
        for (int i = 0; drawn && shown < 0 && i < cboTRes->count(); ++i)
            if (modPropagation::StandInReaderFor(cboTRes->itemData(i).toInt()) == drawn) {
                shown = i;
                // The item takes over the drawn code, so choosing it again stores that code
                // instead of the one it was built with. Its caption follows, except where it still
                // says there is no data.
                cboTRes->setItemData(i, terrainCode_);
                if (cboTRes->itemText(i) != QLatin1String(kTerrainSources[i].second))
                    cboTRes->setItemText(i, DefnName(terrainCode_));
            }
        cboTRes->setCurrentIndex(shown);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsMap:Form_Load:1", show, std::current_exception());
    }
}

// The one place that changes the divisor, keeping four copies together: the member, the box, the
// live map state and the stored setting. It doesn't check its argument; both callers bring it
// within 1 to 3 first.
void frmOptionsMap::SetZoomX(int divisor)
{
    zoom_ = divisor;
    tbxZoomX->setText(QStringLiteral("X%1").arg(divisor));
    MapState().ZoomX = divisor;
    Put(QStringLiteral("Settings"), "ZoomX", QString::number(divisor));
}

// Steps around a ring of three: up from 3 gives 4 and wraps to 1, down from 1 gives 0 and wraps to
// 3.
void frmOptionsMap::DeltaZoomX(bool up)
{
    int z = zoom_ + (up ? 1 : -1);
    if (z < 1)
        z = 3;
    if (z > 3)
        z = 1;
    SetZoomX(z);
}

void frmOptionsMap::cboTRes_Click()
{
    // With nothing selected the data is invalid and the code stays as it was, so an Apply stores
    // the source the map already draws.
    if (const QVariant code = cboTRes->currentData(); code.isValid())
        terrainCode_ = code.toInt();
}

// Copies the controls to the settings. The sizes are written unchecked, so it must run after the
// checks in btnApply_Click.
void frmOptionsMap::LocalUpdateMap()
{
    Put(kMap, "gMapTopoUL", cboTopo->currentText());
    Put(kMap, "HeightTwips", Twips(tbxMapHt->text()));
    Put(kMap, "WidthTwips", Twips(tbxMapWd->text()));
    storedflags::Write(storedflags::kReduceRadii, optReduceRadii->isChecked());
    storedflags::Write(storedflags::kCZasC0, optCZAzC0->isChecked());
    storedflags::Write(storedflags::kDatumNAD83, cboDatum->currentIndex() == 1);
    // Stores the remembered code and not the box's item, as the box may show nothing for a code
    // that belongs to no source.
    storedflags::Write(storedflags::kMapTerrain, terrainCode_);
    // The earth model is the AM mode's choice: FM and TV distances stay on
    // 47 CFR 73.208, so it takes effect now only in AM mode (the mode switch
    // applies it on entering AM).
    if (Globals().gProgramMode == ModeAM)
        GeoCalc::Instance().SetSphericalEarth(optEarthProj[1]->isChecked());
    // Written in each mode, unlike the call above, so a choice stored in FM mode is there when AM
    // mode is entered.
    storedflags::Write(storedflags::kFlatEarth, optEarthProj[0]->isChecked());
    storedflags::Write(storedflags::kMapScaleAuto, optScaleSel[0]->isChecked());
    // An automatic scale leaves the manual box unread: a text there that is
    // no length keeps the one stored.
    if (!numberbox::Refusal(tbxManScale->text(), QString(), kScaleKm))
        Put(kMap, "MapScaleVal", tbxManScale->text().trimmed());
    if (Globals().gProgramMode == ModeAM) {
        storedflags::Write(storedflags::kAMTowerGrid, cbxTowerGrid->isChecked());
        storedflags::Write(storedflags::kAMAugGrid, cbxAugmentGrid->isChecked());
    }
}

// The result tells btnOK_Click whether the dialog may close; false means a box was refused.
bool frmOptionsMap::btnApply_Click()
{
    try {
        // The checks come before the first write, so a refused box leaves the stored settings
        // untouched. The first refusal ends the test, and so the width isn't looked at while the
        // height is wrong.
        if (!numberbox::Read(tbxMapHt) || !numberbox::Read(tbxMapWd))
            return false;
        // With Automatic selected the manual box is disabled, so its text mustn't block the Apply.
        if (optScaleSel[1]->isChecked() && !numberbox::Read(tbxManScale))
            return false;
        LocalUpdateMap();
        // The new datum is stored by now, and windows still showing coordinates in the old one are
        // closed. Updating datumApplied_ afterwards means a second Apply with the same datum
        // closes nothing.
        const QString chosen = cboDatum->currentText();
        if (chosen != datumApplied_)
            for (const char* name : mapoptions::kDatumWindows)
                mapoptions::CloseNamed(QString::fromLatin1(name));
        datumApplied_ = chosen;
        // Raised before the display update, and also when the map window isn't loaded and the
        // method returns early.
        MapState().gManualResizePending = true;
        if (!modUtilForm::IsFormLoaded(std::string("frmDispJobMap")))
            return true;
        // The hook may be unset, and calling an empty one would fail, hence the test. It runs
        // ahead of UpdateDisplay, so the redraw comes after the flags are set.
        if (modPanelState::Hooks().setVectorFlags)
            modPanelState::Hooks().setVectorFlags();
        modMapping::UpdateDisplay(100, true);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsMap:btnApply_Click:1", show, std::current_exception());
    }
    return true;
}

// accept ends in done below, the same way out that Cancel takes through reject.
void frmOptionsMap::btnOK_Click()
{
    if (btnApply_Click())
        accept();
}

void frmOptionsMap::done(int result)
{
    // Comes before the base call, which hides the dialog, so the window's place is taken while it
    // is still open.
    optionvalues::LeaveWindow(this, "frmOptionsMap");
    QDialog::done(result);
}

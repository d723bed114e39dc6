/*
 * Edits the program's display colours and the value ranges of the terrain and population scales.
 * The tables from Swatches drive the whole window: the constructor lays out one label per row,
 * InitMe loads each row's colour and UpdateMe stores it, with swatches, colors_ and keep_ all
 * indexed by group and row. The slider handlers hold each minimum below its maximum by pushing the
 * partner slider, and they note in underlayChanged_ that drawn images are out of date. While
 * InitMe moves the sliders, loading_ keeps that from counting as a change. Edits live in members
 * until Apply or OK, where UpdateMe also removes cached underlay images if needed.
 */
#include "app/options/frmOptionsColor.h"

#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/map/modMapping.h"
#include "app/map/modUnderlayKeys.h"
#include "app/options/modOptionValues.h"
#include "app/underlays/AutoScale.h"
#include "platform/tools/ColorRamp.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace coloroptions {

namespace {

// The section used by Table unless another is named; the contour colours have their own.
const QString kColors = QStringLiteral("Colors");

// Each row is a caption, a settings key and a default colour with red in the low byte. All rows of
// one call share one section.
std::vector<Swatch> Table(std::initializer_list<std::tuple<const char*, const char*, std::int32_t>> rows,
                          const QString& section = kColors)
{
    std::vector<Swatch> out;
    for (const auto& [caption, key, def] : rows)
        out.push_back({QString::fromLatin1(caption), section, QString::fromLatin1(key), def});
    return out;
}

// The land use arrays count from 1 and the returned list from 0, so swatch i stands for class i +
// 1.
std::vector<Swatch> LandUse()
{
    // An empty key for class 1 is taken as the sign that the names are not filled in yet. Without
    // this step the captions and keys could be copied while still blank.
    if (gLULCKey[1].isEmpty())
        InitLULCNames();
    std::vector<Swatch> out;
    for (int c = 1; c <= kLULCClasses; ++c)
        out.push_back({gLULCDesc[c], kColors, gLULCKey[c],
                       static_cast<std::int32_t>(gLULCColor[c])});
    return out;
}

// A clickable colour square.
class SwatchLabel : public QLabel {
public:
    std::function<void()> clicked;
    using QLabel::QLabel;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The callback is tested first because calling an empty std::function throws.
        if (e->button() == Qt::LeftButton && clicked)
            clicked();
    }
};

// Takes the colour apart from the low byte up: 33023 is 0x0080FF, which gives rgb(255,128,0).
QString Css(std::int32_t ref)
{
    const auto c = static_cast<std::uint32_t>(ref);
    return QStringLiteral("background-color: rgb(%1,%2,%3); border: 1px solid black;")
        .arg(c & 0xFF)
        .arg((c >> 8) & 0xFF)
        .arg((c >> 16) & 0xFF);
}

// Under the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QString Get(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, key, def);
}

void Put(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, section, key, value);
}

}  // namespace

// The tables are built once, at the first call, and stay for the life of the program, so the
// returned reference may be kept. Land use names are copied at that moment, and later changes to
// their arrays do not show here. A row's position is its index in colors_, keep_ and swatches too,
// so moving a row moves its swatch.
const std::vector<Swatch>& Swatches(Group g)
{
    static const std::array<std::vector<Swatch>, kGroups> all = [] {
        std::array<std::vector<Swatch>, kGroups> t;
        // Indexed as the map painters know them; the two-swatch frames hold
        // 3/4, 9/10, 11/15 and 12/17.
        t[MapFeatures] = Table({{"Lat/Lon", "cLonLat", 8355584},
                                {"County Borders", "cCounty", 8355711},
                                {"State Borders", "cState", 32895},
                                {"Roads 1 : 2", "cRoads1", 127},
                                {"Roads 1 : 2", "cRoads2", 32512},
                                {"Railroads", "cRailr", 32639},
                                {"Hydrology", "cHydro", 8323072},
                                {"Reg. Towers", "cRegTwr", 12517376},
                                {"Markers", "cMarker", 2097343},
                                {"Crosshair", "cCross1", 16711680},
                                {"Crosshair", "cCross2", 33023},
                                {"Scale ----  M3", "cScale", 2039583},
                                {"Sm City  Lg City", "cCOL", 16777215},
                                {"Background", "cBackground", 16777215},
                                {"Shapefile", "cShapefile", 65280},
                                {"Scale ----  M3", "cM3", 16776960},
                                {"Airports ", "cAirport", 16776960},
                                {"Sm City  Lg City", "bcCOL", 255}});
        t[FM] = Table({{"Short", "cShort", 255},
                       {"Close", "cClose", 65535},
                       {"Clear", "cClear", 65280},
                       {"Co-Channel", "coChan", 255},
                       {"1st Adjacent", "c1Adj", 65535},
                       {"2nd Adjacent", "c2Adj", 65280},
                       {"3-4th Adjacent", "c34Adj", 16776960},
                       {"IF", "cIF", 16711680},
                       {"TV-Channel 6", "cTV6", 16711935},
                       {"AM", "cAM", 33023}});
        t[Contours] = Table({{"Co-Channel", "Con_Color0", 65535},
                             {"1st Adjacent", "Con_Color1", 16776960},
                             {"2-3rd Adjacent", "Con_Color2", 16711935},
                             {"Protected", "Con_Color3", 255},
                             {"Service", "Con_Color4", 65280}},
                            QStringLiteral("Contour"));
        t[Profiler] = Table({{"Line-of-Sight", "cLOS", 16711680},
                             {"Fresnel", "cFresnel", 255},
                             {"Range ", "cRange", 16711935},
                             {"Elevation", "cElevation", 65280},
                             {"Cursor", "cStrobe", 255},
                             {"Markers", "cLRMarker", 16776960}});
        t[LULC] = LandUse();
        t[TV] = Table({{"74.709(a)", "c709a", 255},
                       {"74.709(b)", "c709b", 65280},
                       {"74.709(e)", "c709e", 16711680},
                       {"DA09 1487", "cDA09_1487", 16776960}});
        return t;
    }();
    // The group is used directly as an index and must lie between 0 and kGroups - 1.
    return all[g];
}

// Deletes the drawn images one level below the cache folder and returns how many went. The
// subfolders themselves stay, and a file that cannot be removed is just not counted.
int ClearUnderlayImages(const QString& cacheFolder)
{
    // An empty path must stop here, because QDir would take it as the current directory.
    if (cacheFolder.isEmpty())
        return 0;
    int removed = 0;
    const QDir cache(cacheFolder);
    for (const QString& sub : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Skips the first character and compares the next six, so a folder named "1qvXPop7" gives
        // "qvXPop" and is emptied. A shorter name gives a shorter tag, which matches none of the
        // three.
        const QString tag = sub.mid(1, 6);
        if (tag != QLatin1String("qvXLUL") && tag != QLatin1String("qvXTer") && tag != QLatin1String("qvXPop"))
            continue;
        const QDir folder(cache.filePath(sub));
        for (const QString& f : folder.entryList({QStringLiteral("*.bmp")}, QDir::Files))
            removed += QFile::remove(folder.filePath(f)) ? 1 : 0;
    }
    return removed;
}

// Hands out the function by reference, so a caller can put another one in its place, and
// SwatchClick then uses that. A replacement must keep the contract that a negative result means no
// colour was chosen.
Chooser& ColorChooser()
{
    static Chooser chooser = [](std::int32_t current) {
        std::int32_t c = current;
        return modUtils::getColorDialog(c);
    };
    return chooser;
}

}  // namespace coloroptions

using namespace coloroptions;

namespace {

struct TabInfo {
    const char* caption;
    const char* tip;
};
// In page order: entry p supplies the caption and tip of pages[p] in the constructor.
const TabInfo kTabs[] = {{"Map Features", "Set Map Feature Colors"}, {"FM", "Set 73.207 / 73.215 Colors"},
                         {"Contours", "Set Contour Colors"},         {"Profiler", "Set Profiler Colors"},
                         {"Terrain/Pop", "Set terrain and population colors"},
                         {"LULC", "Set Land Use/Land Coverage Colors"}, {"TV", ""}};
// The page of each swatch group (the scale page sits between profiler and land use).
constexpr int kPageOf[kGroups] = {0, 1, 2, 3, 5, 6};

}  // namespace

// The widgets and connections must all exist before InitMe runs, because it sets the sliders and
// relies on their handlers to settle the limits.
frmOptionsColor::frmOptionsColor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsColor"));
    setWindowTitle(QStringLiteral("Color Options"));
    tbsOptions = new QTabWidget;
    std::array<QWidget*, 7> pages{};
    for (int p = 0; p < 7; ++p) {
        pages[p] = new QWidget;
        tbsOptions->addTab(pages[p], QString::fromLatin1(kTabs[p].caption));
        tbsOptions->setTabToolTip(p, QString::fromLatin1(kTabs[p].tip));
    }
    for (int g = 0; g < kGroups; ++g) {
        auto* grid = new QGridLayout(pages[kPageOf[g]]);
        const auto& table = Swatches(static_cast<Group>(g));
        // Both lists get the table's length here, so InitMe and the click handler can index them
        // without resizing. Until InitMe has read a row it counts as not to be stored.
        colors_[g].assign(table.size(), 0);
        keep_[g].assign(table.size(), false);
        std::vector<std::pair<QString, QHBoxLayout*>> frames;
        for (size_t i = 0; i < table.size(); ++i) {
            auto* sw = new SwatchLabel;
            sw->setObjectName(QStringLiteral("swatch%1_%2").arg(g).arg(i));
            sw->setFixedSize(32, 18);
            // g and i are captured by value: each label has to remember its own position after the
            // loop has moved on.
            sw->clicked = [this, g, i] { SwatchClick(static_cast<Group>(g), static_cast<int>(i)); };
            swatches[g].push_back(sw);
            // Two swatches named by one caption share its frame (map features).
            QHBoxLayout* row = nullptr;
            // Only this group merges equal captions; elsewhere two rows with the same caption get
            // a frame each. "Roads 1 : 2" at rows 3 and 4 makes one frame with two swatches.
            if (g == MapFeatures)
                for (auto& [caption, lay] : frames)
                    if (caption == table[i].caption)
                        row = lay;
            if (!row) {
                auto* frame = new QGroupBox(table[i].caption);
                if (g == LULC)
                    frame->setToolTip(table[i].key);
                row = new QHBoxLayout(frame);
                const int n = static_cast<int>(frames.size());
                const int perColumn = g == LULC ? 8 : 5;
                // Fills column by column, counting frames and not swatches: with five to a column,
                // frame 7 lands in row 2 of column 1.
                grid->addWidget(frame, n % perColumn, n / perColumn);
                frames.emplace_back(table[i].caption, row);
            }
            row->addWidget(sw);
        }
        if (g == MapFeatures) {
            cboxWhiteAsBlack = new QCheckBox(QStringLiteral("Print White as Black"));
            cboxWhiteAsBlack->setProperty(storedflags::kControlProperty, storedflags::Name(storedflags::kPrintWhiteAsBlack));
            // The 18 swatches make 14 frames, which take up rows 0 to 4 of columns 0 to 2, so this
            // cell is free. More frames in the group could reach column 3, though not row 5.
            grid->addWidget(cboxWhiteAsBlack, 5, 3);
        }
    }
    {
        auto* grid = new QGridLayout(pages[4]);
        auto slider = [](int lo, int hi) {
            auto* s = new QSlider(Qt::Horizontal);
            s->setRange(lo, hi);
            s->setPageStep(1);
            return s;
        };
        // Each in hundreds, with the room its partner needs above or below
        // it (the lowest terrain shown at most 8,900 ft, the highest at
        // least 0; a population step between the two): an end the slider
        // shows is one it takes, by the keys or by a drag.
        sldElevMin = slider(-5, 89);
        sldElevMax = slider(0, 90);
        sldPopMin = slider(0, 199);
        sldPopMax = slider(1, 200);
        lblMinValT = new QLabel;
        lblMaxValT = new QLabel;
        lblMinValP = new QLabel;
        lblMaxValP = new QLabel;
        auto* terr = new QGroupBox(QStringLiteral("Terrain"));
        auto* tg = new QGridLayout(terr);
        tg->addWidget(new QLabel(QStringLiteral("Min:")), 0, 0);
        tg->addWidget(sldElevMin, 0, 1);
        tg->addWidget(lblMinValT, 0, 2);
        tg->addWidget(new QLabel(QStringLiteral("Max:")), 1, 0);
        tg->addWidget(sldElevMax, 1, 1);
        tg->addWidget(lblMaxValT, 1, 2);
        tg->addWidget(new QLabel(QStringLiteral("meters AMSL")), 2, 1);
        auto* pop = new QGroupBox(QStringLiteral("Population"));
        auto* pg = new QGridLayout(pop);
        pg->addWidget(new QLabel(QStringLiteral("Min:")), 0, 0);
        pg->addWidget(sldPopMin, 0, 1);
        pg->addWidget(lblMinValP, 0, 2);
        pg->addWidget(new QLabel(QStringLiteral("Max:")), 1, 0);
        pg->addWidget(sldPopMax, 1, 1);
        pg->addWidget(lblMaxValP, 1, 2);
        auto* curve = new QGroupBox(QStringLiteral("Curve:"));
        auto* cl = new QHBoxLayout(curve);
        UpDown1 = new QSpinBox;
        // Hundredths of the curve value, so the box covers 0.25 to 0.55.
        UpDown1->setRange(25, 55);
        lblCurve = new QLabel(QStringLiteral("0.37"));
        cl->addWidget(lblCurve);
        cl->addWidget(UpDown1);
        pg->addWidget(curve, 2, 1);
        ColorBarT = new QLabel;
        ColorBarP = new QLabel;
        for (QLabel* bar : {ColorBarT, ColorBarP}) {
            bar->setFixedHeight(18);
            bar->setMinimumWidth(200);
            // The bars are drawn one pixel high and thousands wide; scaling fits them to the
            // label.
            bar->setScaledContents(true);
        }
        cmdAutoScaleT = new QPushButton(QStringLiteral("AutoScale"));
        cmdAutoScaleP = new QPushButton(QStringLiteral("AutoScale"));
        for (QPushButton* b : {cmdAutoScaleT, cmdAutoScaleP}) {
            b->setAutoDefault(false);
        }
        // The limits come from the data under the job map's view.
        connect(cmdAutoScaleT, &QPushButton::clicked, this, &frmOptionsColor::cmdAutoScaleT_Click);
        connect(cmdAutoScaleP, &QPushButton::clicked, this, &frmOptionsColor::cmdAutoScaleP_Click);
        tg->addWidget(ColorBarT, 3, 0, 1, 3);
        tg->addWidget(cmdAutoScaleT, 4, 1);
        pg->addWidget(ColorBarP, 3, 0, 1, 3);
        pg->addWidget(cmdAutoScaleP, 4, 1);
        lblMinValP->setCursor(Qt::PointingHandCursor);
        lblMinValP->setToolTip(QStringLiteral("Click to type the minimum"));
        // A plain QLabel has no click signal, so the click is caught in eventFilter.
        lblMinValP->installEventFilter(this);
        grid->addWidget(terr, 0, 0);
        grid->addWidget(pop, 1, 0);
        // Connected only after the ranges and labels are set up: setRange(1, 200) already moves a
        // new slider from 0 to 1, and the handler would otherwise run in the middle of
        // construction.
        connect(sldElevMin, &QSlider::valueChanged, this, &frmOptionsColor::sldElevMin_Change);
        connect(sldElevMax, &QSlider::valueChanged, this, &frmOptionsColor::sldElevMax_Change);
        connect(sldPopMin, &QSlider::valueChanged, this, &frmOptionsColor::sldPopMin_Change);
        connect(sldPopMax, &QSlider::valueChanged, this, &frmOptionsColor::sldPopMax_Change);
        connect(UpDown1, &QSpinBox::valueChanged, this,
                [this](int v) { lblCurve->setText(QString::number(v / 100.0, 'f', 2)); });
    }
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    cmdApply = new QPushButton(QStringLiteral("Apply"));
    cmdOK->setDefault(true);
    cmdCancel->setAutoDefault(false);
    cmdApply->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto* all = new QVBoxLayout(this);
    all->addWidget(tbsOptions);
    all->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptionsColor::cmdOK_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptionsColor::cmdApply_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    InitMe();
    optionvalues::EnterWindow(this, "frmOptionsColor");
}

// Paints from colors_, so the colour has to be put there first.
void frmOptionsColor::ShowSwatch(Group g, int index)
{
    swatches[g][index]->setStyleSheet(Css(colors_[g][index]));
}

// One pixel stands for 10 people, from 0 at the left to 20000 at pixel 2000, hence 2001 pixels.
// The background is read from the settings and not from the swatch, so a newly picked one appears
// in the bar only after it is stored. Text that is no number counts as 16777215, white.
void frmOptionsColor::updateColorBarP()
{
    // Below the minimum the map shows its stored background.
    const auto bg = optionvalues::OptionWhole(Get(QStringLiteral("Colors"), QStringLiteral("cBackground"),
                                                   QStringLiteral("16777215")))
                        .value_or(16777215);
    PopulationColorRamp ramp(UpDown1->value() / 100.0);
    ramp.SetRange(popMin_, popMax_, static_cast<std::int32_t>(bg));
    QPixmap pm(2001, 1);
    QPainter p(&pm);
    // The loop has to reach each pixel, because a new pixmap starts with undefined content.
    for (int v = 0; v <= 20000; v += 10) {
        const auto c = static_cast<std::uint32_t>(v < popMin_ ? static_cast<std::int32_t>(bg) : ramp.ColorOf(v));
        p.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.drawPoint(v / 10, 0);
    }
    // The painter must let go of the pixmap before the label takes it.
    p.end();
    ColorBarP->setPixmap(pm);
}

// One pixel per unit of elevation from -490 to 9000, which makes 9491; the offset of 490 puts the
// lowest value at pixel 0.
void frmOptionsColor::updateColorBarT()
{
    TerrainColorRamp ramp;
    ramp.SetRange(terrMin_, terrMax_, 5636096);
    QPixmap pm(9491, 1);
    QPainter p(&pm);
    for (int v = -490; v <= 9000; ++v) {
        const auto c = static_cast<std::uint32_t>(ramp.ColorOf(v));
        p.setPen(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
        p.drawPoint(v + 490, 0);
    }
    p.end();
    ColorBarT->setPixmap(pm);
}

// Sets the population minimum to an exact number, which the slider, moving in hundreds, cannot do.
// The slider is left where it was, so popMin_ and the slider may differ until the slider next
// moves.
void frmOptionsColor::SetPopMinTyped(const QString& answer)
{
    // Nothing typed (or Cancel) is 0, as the question always took it; any other text is one
    // number or it is refused and the minimum stays.
    const auto typed = answer.trimmed().isEmpty() ? std::optional<long>(0) : optionvalues::OptionWhole(answer);
    if (!typed) {
        MsgBox(QStringLiteral("Minimum population \"%1\" is not taken: enter a whole number from 0 to 32767.")
                   .arg(answer.trimmed()),
               vbOKOnly | vbExclamation, windowTitle());
        return;
    }
    long v = std::clamp<long>(*typed, 0, 32767);
    // A minimum above the maximum is set one below it: 40000 is first cut to 32767 and then, with
    // a maximum of 20000, becomes 19999.
    if (v > popMax_)
        v = popMax_ - 1;
    popMin_ = static_cast<int>(v);
    ShowLimits();
    underlayChanged_ = true;
}

bool frmOptionsColor::eventFilter(QObject* watched, QEvent* e)
{
    // Any mouse button counts, and the event is consumed, so the label does not see the release.
    if (watched == lblMinValP && e->type() == QEvent::MouseButtonRelease) {
        bool ok = false;
        const QString answer = QInputDialog::getText(this, QStringLiteral("Change Min Pop Setting"),
                                                     QStringLiteral("Enter new minimum population value"),
                                                     QLineEdit::Normal, QString(), &ok);
        SetPopMinTyped(ok ? answer : QString());
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void frmOptionsColor::ShowLimits()
{
    lblMinValT->setText(QString::number(terrMin_));
    lblMaxValT->setText(QString::number(terrMax_));
    lblMinValP->setText(QString::number(popMin_));
    lblMaxValP->setText(QString::number(popMax_));
    // Repainting the bars takes thousands of points, so it is put off while InitMe moves the
    // sliders, and InitMe calls this once more at the end.
    if (ColorBarT && !loading_) {
        updateColorBarT();
        updateColorBarP();
    }
}

// Loads swatches, curve and limits, and then lets the slider handlers bring the limits into a
// valid state. A failure is reported and the window opens with what was read so far.
void frmOptionsColor::InitMe()
{
    try {
        for (int g = 0; g < kGroups; ++g) {
            const auto& table = Swatches(static_cast<Group>(g));
            for (size_t i = 0; i < table.size(); ++i) {
                const auto v = optionvalues::OptionWhole(
                    Get(table[i].section, table[i].key, QString::number(table[i].defaultColor)));
                colors_[g][i] = v ? static_cast<std::int32_t>(*v) : 0;
                // Text that is not a number shows as black but is marked not to be kept, so
                // UpdateMe leaves the stored text alone unless the user picks a colour for that
                // swatch.
                keep_[g][i] = v.has_value();
                ShowSwatch(static_cast<Group>(g), static_cast<int>(i));
            }
        }
        cboxWhiteAsBlack->setChecked(storedflags::Read(storedflags::kPrintWhiteAsBlack));

        const auto curve = optionvalues::OptionNumber(Get(QStringLiteral("Colors"), QStringLiteral("gPopCurve"),
                                                           QStringLiteral("0.37")));
        // The spin box limits what it is given: a stored 0.8 becomes 80 and then 55. Text that is
        // no number gives 37, the same as the default of 0.37.
        UpDown1->setValue(curve ? RoundHalfEven(*curve * 100) : 37);
        // Needed besides the connection, because setValue sends no signal when the value is the
        // one already there, as with a stored 0.25 on a box that starts at 25.
        lblCurve->setText(QString::number(UpDown1->value() / 100.0, 'f', 2));
        auto whole = [](const char* key, const char* def) {
            // The default applies only when nothing is stored; stored text that is no number gives
            // 0. Anything else is held to the range of a 16-bit integer.
            const auto v = optionvalues::OptionWhole(Get(QStringLiteral("Colors"), QString::fromLatin1(key),
                                                          QString::fromLatin1(def)));
            return v ? static_cast<int>(std::clamp<long>(*v, -32768, 32767)) : 0;
        };
        terrMin_ = whole("gTerrMin", "0");
        terrMax_ = whole("gTerrMax", "9000");
        popMin_ = std::clamp(whole("gPopMin", "0"), 0, 19900);
        popMax_ = std::clamp(whole("gPopMax", "20000"), 100, 20000);

        // The sliders take the loaded limits, which snap them to hundreds and
        // keep the pairs 100 apart. That is the dialog settling what it read,
        // not a change by the user: the cached underlay images stay.
        loading_ = true;
        // All four positions are worked out before the first slider moves, since each handler may
        // rewrite its partner's limit. A typed minimum of 250 comes back as 200, because 2.5
        // rounds to the even 2.
        const int pMin = RoundHalfEven(popMin_ / 100.0), pMax = RoundHalfEven(popMax_ / 100.0);
        const int tMin = RoundHalfEven(terrMin_ / 100.0), tMax = RoundHalfEven(terrMax_ / 100.0);
        sldPopMin->setValue(pMin);
        // Called directly as well, because an unmoved slider sends nothing: a stored minimum of 40
        // rounds to position 0, where the slider already stands, and popMin_ would stay 40.
        sldPopMin_Change();
        sldPopMax->setValue(pMax);
        // The maximum is applied last and therefore wins over a stored pair in the wrong order:
        // 5000 and 3000 first become 5000 and 5100, then 2900 and 3000.
        sldPopMax_Change();
        sldElevMin->setValue(tMin);
        sldElevMin_Change();
        sldElevMax->setValue(tMax);
        sldElevMax_Change();
        loading_ = false;
        ShowLimits();
    } catch (...) {
        // Must be cleared on this path too, or later slider moves by the user would neither
        // repaint the bars nor count as changes.
        loading_ = false;
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsColor:InitMe:1", show, std::current_exception());
    }
}

namespace {

// Tells the user why nothing happens when it returns false, so callers can simply return.
bool JobMapShown()
{
    if (modUtilForm::IsFormLoaded(std::string("frmDispJobMap")))
        return true;
    MsgBox(QStringLiteral("This option is only available when a job is displayed."), vbOKOnly, Globals().AppTitle);
    return false;
}

}  // namespace

void frmOptionsColor::cmdAutoScaleP_Click()
{
    try {
        if (!JobMapShown())
            return;
        // 1.5 times the largest count in view, up to a whole hundred; a view
        // without people gives the smallest scale, 0 to 100.
        const auto& hook = modUnderlayKeys::Underlay().populationInView;
        // The hook may be unset or may find nothing; both end as a count of 0.
        const auto largest = hook ? hook() : std::nullopt;
        const std::int64_t top = underlays::PopulationTop(static_cast<std::int64_t>(std::floor(largest.value_or(0))));
        // Turns the limit into a slider position: a largest count of 2950 gives 4425, up to 4500,
        // so position 45. The bounds keep it on the slider, with 20000 as the highest maximum.
        const int position = static_cast<int>(std::clamp<std::int64_t>(std::llround(top / 100.0), 1, 200));
        // Each limit is taken whether or not its slider moves (a typed
        // minimum leaves the slider where it was).
        sldPopMin->setValue(0);
        // The minimum goes to 0 first, so the maximum, at least one position, never has to push
        // it.
        sldPopMin_Change();
        sldPopMax->setValue(position);
        sldPopMax_Change();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsColor:cmdAutoScaleP_Click:1", show, std::current_exception());
    }
}

void frmOptionsColor::cmdAutoScaleT_Click()
{
    try {
        if (!JobMapShown())
            return;
        // Unlike the population scale, which falls back to 0 to 100, a missing hook or result here
        // changes nothing.
        const auto& hook = modUnderlayKeys::Underlay().terrainInView;
        const auto range = hook ? hook() : std::nullopt;
        if (!range)
            return;   // no terrain under the view: the limits stay
        // The lowest and highest elevation in view, already on whole hundreds;
        // the top gets a fifth more, up to a whole position.
        int low = static_cast<int>(std::floor(range->first / 100));
        // With 1200 and 3300 in view the low position is 12, and the high one is (3960 + 99) / 100
        // cut to 40, giving limits of 1200 and 4000.
        int high = static_cast<int>(std::floor((1.2 * range->second + 99) / 100));
        // Ground below zero does not lower the minimum, although the slider itself goes down to
        // -5.
        low = std::max(low, 0);
        // Level ground at 0 gives 0 for both positions, and one step is added so that the scale
        // has a width.
        if (low >= high)
            high = low + 1;
        // The slider ends at 90: a highest point of 8000 works out at 96 and is cut to 90.
        high = std::min(high, 90);
        sldElevMin->setValue(low);
        sldElevMin_Change();
        sldElevMax->setValue(high);
        sldElevMax_Change();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsColor:cmdAutoScaleT_Click:1", show, std::current_exception());
    }
}

void frmOptionsColor::sldElevMin_Change()
{
    terrMin_ = sldElevMin->value() * 100;
    if (terrMin_ > 8900) {
        sldElevMin->setValue(89);
        return;
    }
    // Pushes the maximum up when the minimum comes too near: a minimum of 5000 against 4000 moves
    // the maximum to 5100. Moving that slider runs sldElevMax_Change inside this call, which finds
    // the gap to be exactly 100 and pushes nothing back, so the two do not chase each other.
    if (terrMax_ < terrMin_ + 100) {
        terrMax_ = terrMin_ + 100;
        sldElevMax->setValue(terrMax_ / 100);
    }
    ShowLimits();
    // Once set it stays set through later moves; moves made by InitMe do not set it.
    underlayChanged_ = underlayChanged_ || !loading_;
}

void frmOptionsColor::sldElevMax_Change()
{
    terrMax_ = sldElevMax->value() * 100;
    if (terrMax_ < 0) {
        sldElevMax->setValue(0);
        return;
    }
    // The mirror case: a maximum taken down to 0 sends the minimum to -100, which is position -1
    // and still on its slider.
    if (terrMax_ - 100 < terrMin_) {
        terrMin_ = terrMax_ - 100;
        sldElevMin->setValue(terrMin_ / 100);
    }
    ShowLimits();
    underlayChanged_ = underlayChanged_ || !loading_;
}

// Moving the slider replaces a typed minimum by the slider's whole hundred.
void frmOptionsColor::sldPopMin_Change()
{
    popMin_ = sldPopMin->value() * 100;
    if (popMin_ > 19900) {
        sldPopMin->setValue(199);
        return;
    }
    // At the slider's top of 199 the minimum is 19900 and the maximum is pushed to 20000, the end
    // of its own slider.
    if (popMax_ < popMin_ + 100) {
        popMax_ = popMin_ + 100;
        sldPopMax->setValue(popMax_ / 100);
    }
    ShowLimits();
    underlayChanged_ = underlayChanged_ || !loading_;
}

void frmOptionsColor::sldPopMax_Change()
{
    popMax_ = sldPopMax->value() * 100;
    if (popMax_ < 100) {
        sldPopMax->setValue(1);
        return;
    }
    // The limit is set before the slider, so it holds even if the slider does not move: with a
    // typed minimum of 250 and the maximum at 300, popMin_ becomes 200 though its slider may
    // already stand at 2.
    if (popMax_ - 100 < popMin_) {
        popMin_ = popMax_ - 100;
        sldPopMin->setValue(popMin_ / 100);
    }
    ShowLimits();
    underlayChanged_ = underlayChanged_ || !loading_;
}

// Changes only this window: the colour goes to the settings when UpdateMe runs. A negative answer
// from the chooser leaves everything as it was.
void frmOptionsColor::SwatchClick(Group g, int index)
{
    try {
        const std::int32_t chosen = ColorChooser()(colors_[g][index]);
        if (chosen < 0)
            return;
        colors_[g][index] = chosen;
        // From here on the row is stored, even if its old text could not be read.
        keep_[g][index] = true;
        ShowSwatch(g, index);
        // Of the swatch groups only land use makes the cached underlay images out of date.
        if (g == LULC)
            underlayChanged_ = true;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsColor:lblColor_Click:1", show, std::current_exception());
    }
}

// Writes all groups and limits, and only then clears the cached images, so that an image drawn
// afterwards finds the new values in the settings.
void frmOptionsColor::UpdateMe()
{
    auto group = [this](Group g) {
        const auto& table = Swatches(g);
        // Rows that were unreadable and not touched are passed over; writing them would replace
        // the stored text by 0.
        for (size_t i = 0; i < table.size(); ++i)
            if (keep_[g][i])
                Put(table[i].section, table[i].key, QString::number(colors_[g][i]));
    };
    group(TV);
    group(MapFeatures);
    storedflags::Write(storedflags::kPrintWhiteAsBlack, cboxWhiteAsBlack->isChecked());
    group(FM);
    group(Contours);
    group(Profiler);
    Put(QStringLiteral("Colors"), QStringLiteral("gTerrMin"), QString::number(terrMin_));
    Put(QStringLiteral("Colors"), QStringLiteral("gTerrMax"), QString::number(terrMax_));
    Put(QStringLiteral("Colors"), QStringLiteral("gPopMin"), QString::number(popMin_));
    Put(QStringLiteral("Colors"), QStringLiteral("gPopMax"), QString::number(popMax_));
    // The label already holds the curve with two decimals and a point, such as "0.37", which
    // InitMe reads back.
    Put(QStringLiteral("Colors"), QStringLiteral("gPopCurve"), lblCurve->text());
    group(LULC);
    // Without a change to a limit or a land use colour the cached images and key windows are left
    // alone.
    if (underlayChanged_) {
        ClearUnderlayImages(Globals().gCacheFolder);
        // The key windows show the new colours when they are next opened.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmKeyLULC") || w->objectName() == QLatin1String("frmKeyScale"))
                w->close();
    }
}

// Stores first and redraws after, and the redraw is asked for only if the job map is open.
// Exceptions end here, so cmdOK_Click goes on to close the window even if storing failed.
void frmOptionsColor::cmdApply_Click()
{
    try {
        UpdateMe();
        if (modUtilForm::IsFormLoaded(std::string("frmDispJobMap")))
            modMapping::UpdateDisplay(100, false);
        // Turning the curve box changes only its label, so the bar takes on the new curve and the
        // stored background here.
        updateColorBarP();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmOptionsColor:cmdApply_Click:1", show, std::current_exception());
    }
}

void frmOptionsColor::cmdOK_Click()
{
    cmdApply_Click();
    accept();
}

// Ctrl+Tab steps through the pages and wraps round: from the last of seven, (6 + 1) % 7 is 0.
// Other keys go on to QDialog, which handles Escape and Return.
void frmOptionsColor::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        tbsOptions->setCurrentIndex((tbsOptions->currentIndex() + 1) % tbsOptions->count());
        return;
    }
    QDialog::keyPressEvent(e);
}

// OK and Cancel both end here, through accept() and reject(), so LeaveWindow matches the
// EnterWindow of the constructor whichever is pressed. It runs before the base class hides the
// window.
void frmOptionsColor::done(int result)
{
    optionvalues::LeaveWindow(this, "frmOptionsColor");
    QDialog::done(result);
}

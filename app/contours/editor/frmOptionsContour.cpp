/*
 * Builds the contour options window for FM or TV mode, fills its controls from the stored settings
 * and writes them back on OK. The constructor creates the widgets first, then loads options_, the
 * working copy, and then sets the controls, partly from options_ and partly through the
 * storedflags readers. A colour choice goes into options_ at once, while the other controls are
 * read when OK is pressed. Controls of the FM groups exist in FM mode alone, so code shared by
 * both modes tests such a pointer before using that part. The census year bypasses options_ and is
 * stored separately, after the rest has been saved.
 */
#include "app/contours/editor/frmOptionsContour.h"

#include "app/core/StoredFlags.h"

#include "app/contours/editor/EditorCommon.h"
#include "app/contours/ContourFile.h"
#include "app/core/BasicVal.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Names this window to EditorTrap when storing the options throws.
const char* kOptionsForm = "frmOptionsContour";

// Makes a titled box in one grid cell. The box gets its vertical layout here because Add puts
// widgets into g->layout() and would meet a null pointer without it.
QGroupBox* Group(const QString& caption, QGridLayout* into, int row, int col)
{
    auto* g = new QGroupBox(caption);
    // Constructing the layout with g as parent installs it on g, which then owns it, so no pointer
    // is kept.
    new QVBoxLayout(g);
    into->addWidget(g, row, col);
    return g;
}

// Appends a widget to the group and hands back the same pointer in its own type, so that a control
// can be created, placed and assigned to its member in one statement. The group box becomes the
// widget's parent and deletes it.
template <typename W>
W* Add(QGroupBox* g, W* w)
{
    g->layout()->addWidget(w);
    return w;
}

// A group of option buttons showing a stored choice: each names the value it
// stands for, and the one the choice's reader gives is checked.
void ShowChoice(const storedflags::Choice& c, int value, std::initializer_list<std::pair<QRadioButton*, int>> buttons)
{
    // A null button is passed over. When the value matches no button, none is checked here, and
    // the group may show no choice at all.
    for (auto [b, v] : buttons) {
        if (!b)
            continue;
        // The property carries the choice's name and the button's own value: the button for value
        // 4 gets the name followed by "=4", whether or not it is the checked one.
        b->setProperty(storedflags::kChoiceProperty, storedflags::Name(c) + QLatin1Char('=') + QString::number(v));
        if (v == value)
            b->setChecked(true);
    }
}

// A combo box showing a stored choice: the item whose value it is.
void ShowChoice(QComboBox* box, const storedflags::Choice& c, int value)
{
    // A value that matches no item leaves the current item as it was, which for a freshly filled
    // box is the first one.
    box->setProperty(storedflags::kChoiceProperty, storedflags::Name(c));
    for (int i = 0; i < box->count(); ++i)
        if (storedflags::ComboValue(c, i, box->itemData(i)) == value)
            box->setCurrentIndex(i);
}

// Each stored tick shows what the engines take (one reader), and names its
// flag for whoever walks the window to compare the two.
void ShowFlag(QAbstractButton* b, const storedflags::Flag& f)
{
    b->setProperty(storedflags::kControlProperty, storedflags::Name(f));
    b->setChecked(storedflags::Read(f));
}

}  // namespace

// The order of the steps matters: the groups are built before anything touches their controls, and
// options_ is loaded before the Show methods read it. Faults found on the way are collected and
// shown in one message once the controls are filled.
frmOptionsContour::frmOptionsContour(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsContour"));
    const bool fm = Globals().gProgramMode == ModeFM;
    setWindowTitle(fm ? QStringLiteral("FM Contour Options") : QStringLiteral("TV Contour Options"));
    auto* grid = new QGridLayout(this);
    BuildCalculation(grid);
    if (fm)
        BuildFmGroups(grid);
    // Comes after the groups because it uses tbxNumPoints and tells by tbxConductivity whether the
    // FM groups were built.
    DeclareNumberBoxes();
    BuildButtons(grid);

    // Fill the working copy and the controls.
    const QString app = Globals().AppTitle;
    // Must precede ShowTerrainChoices, which compares Con_TRes in the working copy with the source
    // it selects and may replace it there.
    QStringList problems = options_.Load(Settings(), app, fm ? QStringLiteral("1") : QStringLiteral("0"));
    problems << ShowTerrainChoices(app);
    ShowCalculation();
    if (fm)
        ShowFmChoices();
    loading_ = false;
    if (!problems.isEmpty())
        MsgBox(problems.join(QLatin1Char('\n')), vbOKOnly + vbExclamation, QStringLiteral("Contour Options Error"));
}

// The calculation and terrain groups, which both modes show.
void frmOptionsContour::BuildCalculation(QGridLayout* grid)
{
    auto* calc = Group(QStringLiteral("Calculation Settings:"), grid, 0, 0);
    cbxLimitFreespace = Add(calc, new QCheckBox(QStringLiteral("Limit Freespace to 1.61km.")));
    lbNumPoints = Add(calc, new QLabel(QStringLiteral("Number of data points:")));
    tbxNumPoints = Add(calc, new QLineEdit);
    for (QWidget* w : std::initializer_list<QWidget*>{lbNumPoints, tbxNumPoints})
        w->setToolTip(QStringLiteral("The number of equally spaced data points in each radial used to "
                                     "calculate average terrain height.  See 73.313(d)(3)."));
    // The array index is the stored value, 1 for the FM distances and 0 for the TV ones. The order
    // of creation affects just the order on screen.
    OptionRadialLen[1] = Add(calc, new QRadioButton(QStringLiteral("3.0 km to 16.0 km (FM)")));
    OptionRadialLen[0] = Add(calc, new QRadioButton(QStringLiteral("3.2 km to 16.1 km (TV)")));

    auto* terrain = Group(QStringLiteral("Terrain Resolution:"), grid, 0, 1);
    cboTRes = Add(terrain, new QComboBox);
    Add(terrain, new QLabel(QStringLiteral("Radials")));
    tbxRadials = Add(terrain, new QComboBox);
    // The rows follow the order of the kConRadials table, and OK turns the row number back into a
    // count through that table, so the rows must not be sorted or added to separately. The spacing
    // is a whole-number division: a count of 72 would read "72 (5 deg)".
    for (int i = 0; i < storedflags::kConRadials.count; ++i) {
        const int c = storedflags::kConRadials.values[i];
        tbxRadials->addItem(QStringLiteral("%1 (%2 deg)").arg(c).arg(360 / c));
    }
    Add(terrain, new QLabel(QStringLiteral("HAAT Calculation:")));
    cboCalcMeth = Add(terrain, new QComboBox);
    // OK stores the row number itself, 0 for Slope and 1 for FCC, so reordering these items would
    // change what existing settings mean.
    cboCalcMeth->addItems({QStringLiteral("Slope Method"), QStringLiteral("FCC Method")});
}

// The groups only the FM mode shows: the contour defaults, the census, the
// contour's label, the conductivity source, the translators' zone, the colours.
void frmOptionsContour::BuildFmGroups(QGridLayout* grid)
{
    // The indexes of optContour are the values stored in Con_Default, not screen positions. Index
    // 1 has no button, so loops over the array must expect a null there.
    auto* defaults = Group(QStringLiteral("Contour Defaults:"), grid, 1, 0);
    optContour[2] = Add(defaults, new QRadioButton(QStringLiteral("Protected/Interfering Pair (Proposed)")));
    cbxIncludeB = Add(defaults, new QCheckBox(QStringLiteral("Include Interfering for Class B")));
    cbxIncludeB1 = Add(defaults, new QCheckBox(QStringLiteral("Include Interfering for Class B1")));
    cbxIncludeO = Add(defaults, new QCheckBox(QStringLiteral("Include Interfering for Non-B's")));
    optContour[0] = Add(defaults, new QRadioButton(QStringLiteral("Protected/Interfering Pair (Affected)")));
    optContour[4] = Add(defaults, new QRadioButton(QStringLiteral("70dBu 60dBu 54dBu (F50:50)")));
    optContour[5] = Add(defaults, new QRadioButton(QStringLiteral("Grade A/B [68dBu 47dBu (F50:50)]")));
    optContour[3] = Add(defaults, new QRadioButton(QStringLiteral("User Defined")));
    // The button is hidden but still made: a stored 3 checks it, and OK then stores 3 again unless
    // the user picks another default.
    optContour[3]->setVisible(false);
    ChkAsk = Add(defaults, new QCheckBox(QStringLiteral("Ask Before Adding Contour")));

    auto* census = Group(QStringLiteral("Census:"), grid, 1, 1);
    cbxUseSpreadCensusData = Add(census, new QCheckBox(QStringLiteral("Use Spread Census Data.")));
    cbxUseHRCensusData = Add(census, new QCheckBox(QStringLiteral("Use Census Block Data [x].")));
    const char* years[] = {"1990", "2000", "2010"};
    // The index is the stored census value: 0 for 1990, 1 for 2000 and 2 for 2010.
    for (int i = 0; i < 3; ++i)
        optCurrentCensus[static_cast<std::size_t>(i)] = Add(census, new QRadioButton(QString::fromLatin1(years[i])));
    // Disabling stops the user from picking 1990, but ShowFmChoices can still check the button
    // when the value read is 0.
    optCurrentCensus[0]->setEnabled(false);
    // A year whose census is not installed is greyed, as in the census
    // block options.
    for (std::size_t y = 1; y < 3; ++y)
        optCurrentCensus[y]->setEnabled(storedflags::Offered(storedflags::kCurrentCensus, static_cast<int>(y)));
    // Further census options have no window of their own: the button stays greyed.
    cmdCensusOptions = Add(census, new QPushButton(QStringLiteral("More Census Options")));
    cmdCensusOptions->setEnabled(false);

    auto* ident = Group(QStringLiteral("Contour ID:"), grid, 2, 0);
    const char* ids[] = {"Facility Call Sign", "Class and Channel", "Application Status"};
    for (int i = 0; i < 3; ++i)
        cbxContourID[static_cast<std::size_t>(i)] = Add(ident, new QCheckBox(QString::fromLatin1(ids[i])));

    auto* cond = Group(QStringLiteral("Conductivity Data Source:"), grid, 2, 1);
    cboCond = Add(cond, new QComboBox);
    // As with the calculation method, the row number is what gets stored, from 0 for M3 to 3 for
    // User File, so new sources belong at the end.
    cboCond->addItems({QStringLiteral("M3"), QStringLiteral("R2"), QStringLiteral("Constant"),
                       QStringLiteral("User File")});
    tbxConductivity = Add(cond, new QLineEdit);
    Add(cond, new QLabel(QStringLiteral("mS/m")));
    tbxUserConductivityFile = Add(cond, new QLineEdit);

    auto* zone = Group(QStringLiteral("Proposed Translators:"), grid, 3, 0);
    optZoneIA_Always = Add(zone, new QRadioButton(QStringLiteral("Always in Zone I-A or East of the Mississippi.")));
    optZoneIA_Never = Add(zone, new QRadioButton(QStringLiteral("Never in Zone.")));
    optZoneIA_Ask = Add(zone, new QRadioButton(QStringLiteral("Ask for Zone before Adding Contour.")));

    auto* colours = Group(QString(), grid, 3, 1);
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    // Left to right: City, Protected, Co Chan, 1st Adj, 2-3 Adj, Manual.
    const char* names[] = {"Co Chan", "1st Adj", "2-3 Adj", "Protected", "City", "Manual"};
    // The list sets the screen order alone, while i stays the number in the setting's key: the
    // leftmost button, City, is index 4 and shows Con_Color4.
    for (int i : {4, 3, 0, 1, 2, 5}) {
        auto* b = new QPushButton(QString::fromLatin1(names[i]));
        b->setAutoFillBackground(true);
        Shape1[static_cast<std::size_t>(i)] = b;
        h->addWidget(b);
    }
    // The buttons' horizontal layout is wrapped in a plain widget because Add accepts widgets, not
    // layouts.
    Add(colours, row);
}

void frmOptionsContour::DeclareNumberBoxes()
{
    // The number of points per radial: 47 CFR 73.313(d)(3) asks at least 50,
    // the radial records hold 300. A ground conductivity the AM contour
    // engine takes.
    tbxNumPoints->setObjectName(QStringLiteral("tbxNumPoints"));
    numberbox::Declare(tbxNumPoints, QStringLiteral("Number of data points"), {50, 300, false, true});
    // Null in the TV window. The conductivity file box is made together with this one, so a single
    // test covers both.
    if (tbxConductivity) {
        tbxConductivity->setObjectName(QStringLiteral("tbxConductivity"));
        tbxUserConductivityFile->setObjectName(QStringLiteral("tbxUserConductivityFile"));
        numberbox::Declare(tbxConductivity, QStringLiteral("Conductivity (mS/m)"), kAmConductivity_mSm);
    }
}

void frmOptionsContour::BuildButtons(QGridLayout* grid)
{
    auto* buttons = new QVBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 2);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // Cancel leaves without calling Save, so colours picked meanwhile and a replaced terrain
    // source go no further than options_.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The installed terrain sources and the one in use; the faults to name.
QStringList frmOptionsContour::ShowTerrainChoices(const QString& app)
{
    QStringList problems;
    // Kept as a member because row i of the list stands for terrain_[i], and OK looks the source
    // code up by row. Each entry gets a row, even one without data, so that the two stay in step.
    terrain_ = TerrainChoices();
    // Each item holds the source code it stands for: the list is what is
    // installed, so an item's place says nothing of its source. A source
    // without data ("No GLOBE Data") is no choice: shown greyed, it holds none.
    for (const TerrainChoice& c : terrain_) {
        cboTRes->addItem(c.text, c.code >= 1 ? QVariant(c.code) : QVariant());
        // A combo box has no call to disable one item, so it is done through the standard item
        // model that Qt gives the box by default.
        if (c.code < 1)
            if (auto* m = qobject_cast<QStandardItemModel*>(cboTRes->model()))
                m->item(cboTRes->count() - 1)->setEnabled(false);
    }
    cboTRes->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kConTerrain));
    // Without a stored choice the program computes on a source that holds
    // tiles; that is the one to show, and no fault to report.
    const bool chosen = Settings().HasSetting(app, QStringLiteral("Contour"), QStringLiteral("Con_TRes"));
    const int wanted = modPropagation::StoredTerrainCode();
    // The source selected can differ from the one wanted. If 5 is wanted and the selection yields
    // 2, the row for 2 is shown and options_ takes 2. The accompanying message is passed on just
    // when the user had stored a choice.
    if (const auto sel = SelectTerrainSource(wanted, terrain_)) {
        cboTRes->setCurrentIndex(sel->index);
        if (sel->code != options_.Int(QStringLiteral("Con_TRes")))
            options_.SetInt(QStringLiteral("Con_TRes"), sel->code);
        if (chosen && !sel->message.isEmpty())
            problems << sel->message;
    } else {
        // Qt selects the first row as soon as it is added, so the selection has to be cleared
        // explicitly. OK sees the -1 and leaves Con_TRes alone.
        cboTRes->setCurrentIndex(-1);
        problems << QStringLiteral("No Valid Terrain Data!");
    }
    return problems;
}

// The choices and the tick come from the storedflags readers, the number of points from options_,
// so Load must have run before this.
void frmOptionsContour::ShowCalculation()
{
    cboCalcMeth->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kConCalcMethod));
    cboCalcMeth->setCurrentIndex(storedflags::Read(storedflags::kConCalcMethod));
    ShowChoice(tbxRadials, storedflags::kConRadials, storedflags::Read(storedflags::kConRadials));
    ShowChoice(storedflags::kConRadialExtent,
               storedflags::Read(storedflags::kConRadialExtent),
               {{OptionRadialLen[0], 0}, {OptionRadialLen[1], 1}});
    // Zero stands for no number and is shown as an empty box, which OK refuses until the user
    // types one.
    const int points = options_.Int(QStringLiteral("Con_NumPoints"));
    tbxNumPoints->setText(points == 0 ? QString() : QString::number(points));
    ShowFlag(cbxLimitFreespace, storedflags::kConLimitFreespace);
}

// Needs the controls from BuildFmGroups and must run once per window, since it also connects the
// colour buttons: a second run would open the colour dialog twice per click.
void frmOptionsContour::ShowFmChoices()
{
    ShowChoice(storedflags::kConDefault, storedflags::Read(storedflags::kConDefault),
               {{optContour[0], 0}, {optContour[2], 2}, {optContour[3], 3}, {optContour[4], 4}, {optContour[5], 5}});
    ShowFlag(cbxIncludeB, storedflags::kConIncludeB);
    ShowFlag(cbxIncludeB1, storedflags::kConIncludeB1);
    ShowFlag(cbxIncludeO, storedflags::kConIncludeOther);
    ShowFlag(ChkAsk, storedflags::kConAsk);
    ShowFlag(cbxUseSpreadCensusData, storedflags::kConSpreadCensus);
    ShowFlag(cbxUseHRCensusData, storedflags::kConBlockCensus);
    // No choice stored: the census in use, which the census module took
    // from what is installed; OK stores what is shown.
    ShowChoice(storedflags::kCurrentCensus, storedflags::Read(storedflags::kCurrentCensus),
               {{optCurrentCensus[0], 0}, {optCurrentCensus[1], 1}, {optCurrentCensus[2], 2}});
    ShowFlag(cbxContourID[0], storedflags::kConIDName);
    ShowFlag(cbxContourID[1], storedflags::kConIDChan);
    ShowFlag(cbxContourID[2], storedflags::kConIDStatus);
    ShowChoice(cboCond, storedflags::kCondSource, storedflags::Read(storedflags::kCondSource));
    tbxConductivity->setText(QString::number(options_.Number(QStringLiteral("Cond_User")), 'f', 1));
    tbxUserConductivityFile->setText(options_.Text(QStringLiteral("Cond_File")).trimmed());
    // Names the value of each zone button without checking any. The values are 1, -1 and 0, so
    // they cannot serve as array indexes like those of the other groups.
    for (auto [b, v] : {std::pair{optZoneIA_Always, 1}, std::pair{optZoneIA_Never, -1}, std::pair{optZoneIA_Ask, 0}})
        b->setProperty(storedflags::kChoiceProperty,
                       storedflags::Name(storedflags::kConTranslatorZone) + QLatin1Char('=') + QString::number(v));
    // A value other than these three leaves all the zone buttons unchecked, and OK then does not
    // touch Con_DXZone.
    switch (storedflags::Read(storedflags::kConTranslatorZone)) {
    case -1: optZoneIA_Never->setChecked(true); break;
    case 0: optZoneIA_Ask->setChecked(true); break;
    case 1: optZoneIA_Always->setChecked(true); break;
    default: break;
    }
    for (int i = 0; i < 6; ++i) {
        ShowSwatch(i);
        // The index is captured by value because the handler runs long after the loop has ended.
        // It builds the key from it, "Con_Color2" for the third entry.
        connect(Shape1[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i] {
            const QString key = QStringLiteral("Con_Color%1").arg(i);
            std::int32_t c = options_.Int(key);
            // The dialog opens on the colour in the working copy, which may be one picked earlier
            // in this same window. A negative result means no colour was chosen and changes
            // nothing.
            const std::int32_t chosen = modUtils::getColorDialog(c);
            if (chosen < 0)
                return;
            options_.SetText(key, QString::number(chosen));
            ShowSwatch(i);
        });
    }
}

// Paints button i from the working copy, so it must be called again after the colour there
// changes.
void frmOptionsContour::ShowSwatch(int i)
{
    QPushButton* b = Shape1[static_cast<std::size_t>(i)];
    const QColor c = VbToQColor(static_cast<std::int32_t>(options_.Number(QStringLiteral("Con_Color%1").arg(i))));
    // The caption turns black or white to stay readable. Lightness is midway between the strongest
    // and weakest colour component: pure red gives about 127 and a black caption, a dark blue of
    // 0, 0, 128 gives 64 and a white one.
    b->setStyleSheet(QStringLiteral("background-color: %1; color: %2").arg(c.name(), c.lightness() >= 100 ? "black" : "white"));
}

// Works in three stages: read the number boxes and stop if one is refused, copy the controls into
// options_, then save and close. An early return leaves the window open with nothing stored.
void frmOptionsContour::cmdOK_Click()
{
    // Refused before anything is stored, not held to a limit (an emptied
    // points box too: it is no number of points). The conductivity box is
    // the FM window's only: the TV window has none.
    const std::optional<double> points = numberbox::Read(tbxNumPoints);
    if (!points)
        return;
    std::optional<double> conductivity;
    if (tbxConductivity) {
        conductivity = numberbox::Read(tbxConductivity);
        if (!conductivity)
            return;
    }
    try {
        // Only what the user changed replaces a value the store could not give.
        const auto setIfChanged = [this](const char* key, int value) {
            const QString k = QString::fromLatin1(key);
            // Skips the write in one case: the stored value was refused and the control still
            // shows the substitute. If an unusable Con_IntB is shown as 0, leaving the box
            // unticked keeps the stored entry, while ticking it sets 1.
            if (options_.Int(k) != value || !options_.WasRefused(k))
                options_.SetInt(k, value);
        };
        setIfChanged("Con_CalcMeth", cboCalcMeth->currentIndex());
        // Falls back to 360 radials when the row stands for no count, as when nothing is selected.
        setIfChanged("Con_NumRads", storedflags::ComboValue(storedflags::kConRadials, tbxRadials->currentIndex()).value_or(360));
        const int tres = cboTRes->currentIndex();
        // The row is tested before it is used as an index, since it is -1 when no source could be
        // selected. The code test keeps a source without data from being stored.
        if (tres >= 0 && terrain_[static_cast<std::size_t>(tres)].code >= 1)
            setIfChanged("Con_TRes", terrain_[static_cast<std::size_t>(tres)].code);
        // Anything but a checked TV button counts as FM, including neither button being checked.
        setIfChanged("Con_FMTV", OptionRadialLen[0]->isChecked() ? 0 : 1);
        setIfChanged("Con_NumPoints", static_cast<int>(*points));
        setIfChanged("Con_LimitFreespace", cbxLimitFreespace->isChecked() ? 1 : 0);
        // Stands for "the FM groups exist": ChkAsk is made in BuildFmGroups along with the other
        // controls read in this block.
        if (ChkAsk) {
            // The null test covers index 1, which has no button. With no button checked,
            // Con_Default stays as it was.
            for (int i = 0; i <= 5; ++i)
                if (optContour[static_cast<std::size_t>(i)] && optContour[static_cast<std::size_t>(i)]->isChecked())
                    setIfChanged("Con_Default", i);
            setIfChanged("Con_IntB", cbxIncludeB->isChecked() ? 1 : 0);
            setIfChanged("Con_IntB1", cbxIncludeB1->isChecked() ? 1 : 0);
            setIfChanged("Con_IntOther", cbxIncludeO->isChecked() ? 1 : 0);
            setIfChanged("Con_Ask", ChkAsk->isChecked() ? 1 : 0);
            setIfChanged("Con_SpreadCensusData", cbxUseSpreadCensusData->isChecked() ? 1 : 0);
            setIfChanged("Con_HRCensusData", cbxUseHRCensusData->isChecked() ? 1 : 0);
            setIfChanged("Con_IDName", cbxContourID[0]->isChecked() ? 1 : 0);
            setIfChanged("Con_IDChan", cbxContourID[1]->isChecked() ? 1 : 0);
            setIfChanged("Con_IDStatus", cbxContourID[2]->isChecked() ? 1 : 0);
            setIfChanged("Cond_Source", cboCond->currentIndex());
            // The box was read above whenever this block runs, and the fallback, the present
            // value, would simply count as no change.
            const double cond = conductivity.value_or(options_.Number(QStringLiteral("Cond_User")));
            // Both are doubles, one of them parsed from text, so a difference up to 0.000001 is
            // taken as equal and the setting is not rewritten.
            if (std::abs(cond - options_.Number(QStringLiteral("Cond_User"))) > 1e-6)
                options_.SetNumber(QStringLiteral("Cond_User"), cond);
            // The typed name is trimmed but the stored one is compared as it is, so a stored name
            // with blanks around it is replaced by its trimmed form.
            if (tbxUserConductivityFile->text().trimmed() != options_.Text(QStringLiteral("Cond_File")))
                options_.SetText(QStringLiteral("Cond_File"), tbxUserConductivityFile->text().trimmed());
            if (optZoneIA_Never->isChecked())
                setIfChanged("Con_DXZone", -1);
            else if (optZoneIA_Ask->isChecked())
                setIfChanged("Con_DXZone", 0);
            else if (optZoneIA_Always->isChecked())
                setIfChanged("Con_DXZone", 1);
        }
        // Up to here the changes were in memory alone. The census year follows this call, so it is
        // not switched if saving throws.
        options_.Save(Settings(), Globals().AppTitle);
        if (ChkAsk)
            for (int y = 0; y < 3; ++y)
                if (optCurrentCensus[static_cast<std::size_t>(y)]->isChecked()) {
                    // The census module sets the year's data up from it at once.
                    gCurrentCensus = y;
                    // Written directly to the store, as the year is not among the values put into
                    // options_. With no year checked, neither the setting nor gCurrentCensus
                    // changes.
                    storedflags::Write(storedflags::kCurrentCensus, y);
                }
        // Reached only when everything above succeeded. After an exception the window stays open
        // with the user's entries still in it.
        accept();
    } catch (...) {
        // Catching everything here keeps exceptions from passing through Qt's signal delivery,
        // which does not support them.
        EditorTrap(kOptionsForm, "cmdOK_Click");
    }
}

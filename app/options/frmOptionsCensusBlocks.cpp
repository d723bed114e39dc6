/*
 * Builds the census block dialog, fills it from the stored settings and writes it back on request.
 * The constructor makes the widgets and tags them with the names of the flags they show, and then
 * InitMe loads their state. Click handlers change only widgets and blockColor, so nothing reaches
 * the settings until UpdateMe runs, called by cmdApply_Click, which cmdOK_Click also goes through.
 * On/off choices and the census year travel through storedflags, while the block colour and dot
 * size are kept as decimal text through the local Read and Write.
 */
#include "app/options/frmOptionsCensusBlocks.h"

#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/map/modMapping.h"
#include "platform/tools/SettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Section of the two values stored here as plain text, BlockColor and DotSize.
const QString kSection = QStringLiteral("CensusBlock");

// The trim matters to Leading, which stops at the first character that is not a digit: " 25"
// untrimmed would count as 0.
QString Read(const QString& section, const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, section, key, def).trimmed();
}

void Write(const QString& section, const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, section, key, value);
}

// The value of a text's leading digits (and sign): "12ab" 12, "ab" 0.
int Leading(const QString& text)
{
    int i = 0;
    // One sign at most is stepped over, so "-12x" gives -12, while a lone "-" leaves no digits and
    // ends as 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    bool ok = false;
    // Digits too many for an int make toInt fail, so "99999999999" gives 0 and not a cut-off
    // number.
    const int v = text.left(i).toInt(&ok);
    return ok ? v : 0;
}

// Call it only from inside a catch block: std::current_exception() is null anywhere else. The
// place is reported in the form "frmOptionsCensusBlocks:InitMe:1".
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmOptionsCensusBlocks:") + procedure + ":1", show, std::current_exception());
}

// Runs in step with kGroups and with storedflags::kCensusGroups: entry g of all three means the
// same group. "White" is entry 1, kGroups[1] is 4, so its box is cbxDemographic[4]. A group added
// or moved in one list must be added or moved in the others.
const char* const kGroupNames[] = {"Hispanic or Latino",
                                   "White",
                                   "Black or African American",
                                   "American Indian and Alaska Native",
                                   "Asian",
                                   "Native Hawaiian and Other Pacific Islander",
                                   "Some other race",
                                   "Two or more races mixed"};

}  // namespace

// The call to InitMe has to stay last, because it sets nearly all the widgets made here and a null
// one would crash.
frmOptionsCensusBlocks::frmOptionsCensusBlocks(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptionsCensusBlocks"));
    setWindowTitle(QStringLiteral("Census Block Display Options:"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* top = new QVBoxLayout(this);

    auto* census = new QGroupBox(this);
    auto* censusRow = new QHBoxLayout(census);
    auto* censusGroup = new QButtonGroup(this);
    const char* years[] = {"1990", "2000", "2010"};
    for (int i = 0; i < 3; ++i) {
        optCurrentCensus[i] = new QRadioButton(QString::fromLatin1(years[i]), census);
        censusGroup->addButton(optCurrentCensus[i], i);
        censusRow->addWidget(optCurrentCensus[i]);
        // clicked is sent for a press by the user but not for setChecked, so InitMe has to set up
        // ck18OrOlder itself when it picks the census.
        connect(optCurrentCensus[i], &QRadioButton::clicked, this, [this, i] { optCurrentCensus_Click(i); });
    }
    // The button stays although it cannot be pressed, so that a button's index is also the census
    // number that gets stored.
    optCurrentCensus[0]->setEnabled(false);
    // A year whose census is not installed is greyed: taken, it would leave
    // the program with no census at all.
    for (int y = 1; y < 3; ++y)
        optCurrentCensus[y]->setEnabled(storedflags::Offered(storedflags::kCurrentCensus, y));
    top->addWidget(census);

    auto* pop = new QGroupBox(this);
    auto* popCol = new QVBoxLayout(pop);
    auto* popGroup = new QButtonGroup(this);
    const char* popNames[] = {"Display All Population.", "Display Selected Population.",
                              "Display White/Gray Status. (Needs current W/G Database.)"};
    for (int i = 0; i < 3; ++i) {
        optDisplayPopType[i] = new QRadioButton(QString::fromLatin1(popNames[i]), pop);
        popGroup->addButton(optDisplayPopType[i], i);
    }
    // It sits under the first population option, but only the census year enables or disables it.
    ck18OrOlder = new QCheckBox(QStringLiteral("Born on or before 04/01/1992."), pop);
    popCol->addWidget(optDisplayPopType[0]);
    popCol->addWidget(ck18OrOlder);
    popCol->addWidget(optDisplayPopType[1]);
    // The boxes are filed under the kGroups values, not under g, so slots 0, 2 and 3 of
    // cbxDemographic stay null. Loops over the boxes must go through kGroups.
    for (std::size_t g = 0; g < kGroups.size(); ++g) {
        cbxDemographic[kGroups[g]] = new QCheckBox(QString::fromLatin1(kGroupNames[g]), pop);
        cbxDemographic[kGroups[g]]->setContentsMargins(20, 0, 0, 0);
        popCol->addWidget(cbxDemographic[kGroups[g]]);
    }
    // The shipped counts have no race or origin columns: say so where those
    // groups are chosen, so that an empty selection is not read as no people.
    auto* raceNote = new QLabel(QStringLiteral("The census data that ships (2020 block-group centres) holds total "
                                               "population only: the race and Hispanic or Latino groups count no "
                                               "one until census tables with those columns are installed "
                                               "(P.L. 94-171 files, read with censusdb --pl)."),
                                pop);
    raceNote->setObjectName(QStringLiteral("lblRaceNote"));
    raceNote->setWordWrap(true);
    raceNote->setContentsMargins(20, 0, 0, 0);
    popCol->addWidget(raceNote);
    popCol->addWidget(optDisplayPopType[2]);
    top->addWidget(pop);

    auto* color = new QGroupBox(this);
    auto* colorRow = new QHBoxLayout(color);
    auto* colorCol = new QVBoxLayout;
    // These two have no QButtonGroup: radio buttons that share a parent exclude each other, so
    // both must remain children of the same box.
    optPopColor[0] = new QRadioButton(QStringLiteral("Color Code by Population Density"), color);
    optPopColor[1] = new QRadioButton(QStringLiteral("Use Same Color for all Blocks"), color);
    cbxFillBlocks = new QCheckBox(QStringLiteral("Fill the Census Blocks"), color);
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(optPopColor[0]), static_cast<QWidget*>(optPopColor[1]),
                       static_cast<QWidget*>(cbxFillBlocks)})
        colorCol->addWidget(w);
    colorRow->addLayout(colorCol);
    auto* swatchBox = new QGroupBox(QStringLiteral("Block Color:"), color);
    lblBlockColor = new QPushButton(swatchBox);
    // A flat button paints no face of its own, so the filled background, coloured by ShowColor, is
    // what is seen as the swatch.
    lblBlockColor->setFlat(true);
    lblBlockColor->setAutoFillBackground(true);
    lblBlockColor->setFixedSize(40, 24);
    (new QVBoxLayout(swatchBox))->addWidget(lblBlockColor);
    colorRow->addWidget(swatchBox);
    // The swatch opens the colour dialog only when pressed: the dialog has
    // no default button, and Return presses nothing but the focused button.
    lblBlockColor->setAutoDefault(false);
    connect(lblBlockColor, &QPushButton::clicked, this, [this] { lblBlockColor_Click(); });
    top->addWidget(color);

    auto* size = new QGroupBox(QStringLiteral("Block Display Size"), this);
    auto* sizeRow = new QHBoxLayout(size);
    BlockSize = new QSlider(Qt::Horizontal, size);
    // InitMe clamps the stored DotSize to the same 1 to 100; change both together.
    BlockSize->setRange(1, 100);
    BlockSize->setSingleStep(1);
    BlockSize->setPageStep(5);
    BlockSize->setTickPosition(QSlider::TicksBelow);
    BlockSize->setTickInterval(1);
    sizeRow->addWidget(new QLabel(QStringLiteral("Small"), size));
    sizeRow->addWidget(BlockSize);
    sizeRow->addWidget(new QLabel(QStringLiteral("Large"), size));
    top->addWidget(size);

    auto* count = new QGroupBox(this);
    cbxShowCount = new QCheckBox(QStringLiteral("Display Individual Pop Counts with Census Blocks"), count);
    // Each stored tick names its flag, for whoever walks the window to
    // compare what it shows with what the map and the counts take.
    const auto names = [](QAbstractButton* b, const storedflags::Flag& f, bool opposite = false) {
        // A trailing "!" marks a button that is on when the flag is off. The two population
        // buttons thus share kCensusAllPopulation, the second as its opposite.
        b->setProperty(storedflags::kControlProperty, storedflags::Name(f) + (opposite ? QStringLiteral("!") : QString()));
    };
    names(optDisplayPopType[0], storedflags::kCensusAllPopulation);
    names(optDisplayPopType[1], storedflags::kCensusAllPopulation, true);
    names(ck18OrOlder, storedflags::kCensusAdults);
    for (std::size_t g = 0; g < kGroups.size(); ++g)
        names(cbxDemographic[kGroups[g]], storedflags::kCensusGroups[g]);
    names(optPopColor[0], storedflags::kCensusColorByDensity);
    names(optPopColor[1], storedflags::kCensusColorByDensity, true);
    names(cbxFillBlocks, storedflags::kCensusFillBlocks);
    names(cbxShowCount, storedflags::kCensusBlockCounts);
    // The white/gray status is stored as "Display Selected Population." is
    // and the window opens with that one chosen: nothing keeps this option.
    optDisplayPopType[2]->setProperty(storedflags::kControlProperty, QString::fromLatin1(storedflags::kKeptByNothing));
    // The tag is the flag's name, "=" and the button's index, so the 2010 button ends in "=2", the
    // value UpdateMe stores for it.
    for (int i = 0; i < 3; ++i)
        optCurrentCensus[i]->setProperty(storedflags::kChoiceProperty, storedflags::Name(storedflags::kCurrentCensus) +
                                                                           QStringLiteral("=%1").arg(i));
    (new QVBoxLayout(count))->addWidget(cbxShowCount);
    top->addWidget(count);

    auto* buttons = new QHBoxLayout;
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdApply = new QPushButton(QStringLiteral("Apply"), this);
    for (QPushButton* b : {cmdOK, cmdCancel, cmdApply}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdApply, &QPushButton::clicked, this, [this] { cmdApply_Click(); });
    // close() sends a close event, so Cancel also passes through closeEvent, which keeps the
    // window position and takes the form off the list.
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });

    modUtilForm::RestoreFormPosn(this, "frmOptionsCensusBlocks", false);
    // Paired with the "unLoad" entry made in closeEvent; both must use the same form name.
    modUtilForm::UpdateFormList("frmOptionsCensusBlocks", "Load");
    InitMe();
}

// Unpacks blockColor with red in the lowest byte: 65280 is 0x00FF00, so red is 0, green 255 and
// blue 0. The palette is changed on a copy and set back, since palette() hands out a read-only
// one.
void frmOptionsCensusBlocks::ShowColor()
{
    QPalette p = lblBlockColor->palette();
    p.setColor(QPalette::Button, QColor(blockColor & 0xFF, (blockColor >> 8) & 0xFF, (blockColor >> 16) & 0xFF));
    lblBlockColor->setPalette(p);
}

// Sets the census first, because the state of ck18OrOlder depends on it. If a read throws, the
// controls already set keep their values, the rest stay as built, and the window still opens.
void frmOptionsCensusBlocks::InitMe()
{
    try {
        // Opening only shows the census in force; it is stored by OK or Apply.
        // With no choice stored the census module took the set that is
        // installed: shown as it is, so that OK does not store another one
        // (a census that is not there, which would take the census away).
        const int current = storedflags::Read(storedflags::kCurrentCensus) == 2 ? 2 : 1;
        // Only a stored 2 picks 2010 and any other value picks 2000, so the disabled 1990 button
        // is never the one checked.
        optCurrentCensus[current]->setChecked(true);
        ck18OrOlder->setChecked(false);
        ck18OrOlder->setEnabled(current == 2);
        optDisplayPopType[0]->setChecked(storedflags::Read(storedflags::kCensusAllPopulation));
        // The opposite button is set explicitly, because setChecked(false) on the first would
        // leave a fresh window with neither chosen.
        optDisplayPopType[1]->setChecked(!optDisplayPopType[0]->isChecked());
        for (std::size_t g = 0; g < kGroups.size(); ++g)
            cbxDemographic[kGroups[g]]->setChecked(storedflags::Read(storedflags::kCensusGroups[g]));
        optPopColor[0]->setChecked(storedflags::Read(storedflags::kCensusColorByDensity));
        optPopColor[1]->setChecked(!optPopColor[0]->isChecked());
        // With no value stored the colour is 65280, green; text without leading digits becomes 0,
        // which is black.
        blockColor = Leading(Read(kSection, QStringLiteral("BlockColor"), QStringLiteral("65280")));
        ShowColor();
        cbxShowCount->setChecked(storedflags::Read(storedflags::kCensusBlockCounts));
        cbxFillBlocks->setChecked(storedflags::Read(storedflags::kCensusFillBlocks));
        // A stored "0" or "abc" becomes 1 and "250" becomes 100; with nothing stored the slider
        // starts at 25.
        BlockSize->setValue(std::clamp(Leading(Read(kSection, QStringLiteral("DotSize"), QStringLiteral("25"))), 1, 100));
        // With the 2000 census a stored tick is not shown, and the next OK or Apply then stores it
        // as off.
        if (current == 2)
            ck18OrOlder->setChecked(storedflags::Read(storedflags::kCensusAdults));
    } catch (...) {
        Trap("InitMe");
    }
}

// Leaving 2010 drops the tick for good: going to 2000 and back enables the box again but leaves it
// clear.
void frmOptionsCensusBlocks::optCurrentCensus_Click(int index)
{
    if (index != 2)
        ck18OrOlder->setChecked(false);
    ck18OrOlder->setEnabled(index == 2);
}

void frmOptionsCensusBlocks::lblBlockColor_Click()
{
    try {
        // The dialog gets a copy, so blockColor changes only once a colour is chosen. A negative
        // answer means none was, and the old one stays.
        std::int32_t start = blockColor;
        const std::int32_t chosen = modUtils::getColorDialog(start);
        if (chosen >= 0) {
            blockColor = chosen;
            ShowColor();
        }
    } catch (...) {
        Trap("lblBlockColor_Click");
    }
}

// Stores the window as it stands, value by value. If one write throws, those before it are already
// stored and those after it are not.
void frmOptionsCensusBlocks::UpdateMe()
{
    // The start value decides the case of no button being checked: 2000 is stored.
    int census = 1;
    for (int i = 0; i < 3; ++i) {
        if (optCurrentCensus[i]->isChecked())
            census = i;
    }
    storedflags::Write(storedflags::kCurrentCensus, census);
    // Both other population options store false here, so white/gray status comes back as the
    // selected population.
    storedflags::Write(storedflags::kCensusAllPopulation, optDisplayPopType[0]->isChecked());
    storedflags::Write(storedflags::kCensusAdults, ck18OrOlder->isChecked());
    for (std::size_t g = 0; g < kGroups.size(); ++g)
        storedflags::Write(storedflags::kCensusGroups[g], cbxDemographic[kGroups[g]]->isChecked());
    storedflags::Write(storedflags::kCensusColorByDensity, optPopColor[0]->isChecked());
    // Written as plain decimal digits, the form Leading reads back.
    Write(kSection, QStringLiteral("BlockColor"), QString::number(blockColor));
    storedflags::Write(storedflags::kCensusBlockCounts, cbxShowCount->isChecked());
    storedflags::Write(storedflags::kCensusFillBlocks, cbxFillBlocks->isChecked());
    Write(kSection, QStringLiteral("DotSize"), QString::number(BlockSize->value()));
}

void frmOptionsCensusBlocks::cmdApply_Click()
{
    try {
        UpdateMe();
        // Comes after the store, so that the redraw meets the new settings; if UpdateMe throws,
        // the map is not asked to redraw.
        modMapping::UpdateDisplay(100, false);
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

// Closes even when storing failed, because cmdApply_Click catches and reports its own exceptions.
void frmOptionsCensusBlocks::cmdOK_Click()
{
    cmdApply_Click();
    close();
}

// The position is saved before the base class handles the event, while the window is still up.
void frmOptionsCensusBlocks::closeEvent(QCloseEvent* e)
{
    modUtilForm::SaveFormPosn(this, "frmOptionsCensusBlocks", false);
    modUtilForm::UpdateFormList("frmOptionsCensusBlocks", "unLoad");
    QDialog::closeEvent(e);
}

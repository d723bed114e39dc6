#include "app/options/frmOptionsCensusBlocks.h"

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

const QString kSection = QStringLiteral("CensusBlock");

QString Read(const QString& section, const QString& key, const QString& def)
{
    return SettingsStore::instance().GetSetting(Globals().AppTitle, section, key, def).trimmed();
}

void Write(const QString& section, const QString& key, const QString& value)
{
    SettingsStore::instance().SaveSetting(Globals().AppTitle, section, key, value);
}

// The value of a text's leading digits (and sign): "12ab" 12, "ab" 0.
int Leading(const QString& text)
{
    int i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    while (i < text.size() && text[i].isDigit())
        ++i;
    bool ok = false;
    const int v = text.left(i).toInt(&ok);
    return ok ? v : 0;
}

bool Flag(const QString& text, bool def)
{
    if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || text == "1" || text == "-1")
        return true;
    if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == "0")
        return false;
    return def;
}

QString Bool(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

QString Box(const QCheckBox* b)
{
    return b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmOptionsCensusBlocks:") + procedure + ":1", show, std::current_exception());
}

const char* const kGroupNames[] = {"Hispanic or Latino",
                                   "White",
                                   "Black or African American",
                                   "American Indian and Alaska Native",
                                   "Asian",
                                   "Native Hawaiian and Other Pacific Islander",
                                   "Some other race",
                                   "Two or more races mixed"};

}  // namespace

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
        connect(optCurrentCensus[i], &QRadioButton::clicked, this, [this, i] { optCurrentCensus_Click(i); });
    }
    optCurrentCensus[0]->setEnabled(false);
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
    ck18OrOlder = new QCheckBox(QStringLiteral("Born on or before 04/01/1992."), pop);
    popCol->addWidget(optDisplayPopType[0]);
    popCol->addWidget(ck18OrOlder);
    popCol->addWidget(optDisplayPopType[1]);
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
    optPopColor[0] = new QRadioButton(QStringLiteral("Color Code by Population Density"), color);
    optPopColor[1] = new QRadioButton(QStringLiteral("Use Same Color for all Blocks"), color);
    cbxFillBlocks = new QCheckBox(QStringLiteral("Fill the Census Blocks"), color);
    for (QWidget* w : {static_cast<QWidget*>(optPopColor[0]), static_cast<QWidget*>(optPopColor[1]),
                       static_cast<QWidget*>(cbxFillBlocks)})
        colorCol->addWidget(w);
    colorRow->addLayout(colorCol);
    auto* swatchBox = new QGroupBox(QStringLiteral("Block Color:"), color);
    lblBlockColor = new QPushButton(swatchBox);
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
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });

    modUtilForm::RestoreFormPosn(this, "frmOptionsCensusBlocks", false);
    modUtilForm::UpdateFormList("frmOptionsCensusBlocks", "Load");
    InitMe();
}

void frmOptionsCensusBlocks::ShowColor()
{
    QPalette p = lblBlockColor->palette();
    p.setColor(QPalette::Button, QColor(blockColor & 0xFF, (blockColor >> 8) & 0xFF, (blockColor >> 16) & 0xFF));
    lblBlockColor->setPalette(p);
}

void frmOptionsCensusBlocks::InitMe()
{
    try {
        // Opening only shows the census in force; it is stored by OK or Apply.
        // With no choice stored the census module took the set that is
        // installed: shown as it is, so that OK does not store another one
        // (a census that is not there, which would take the census away).
        int current = Leading(Read(QStringLiteral("Files"), QStringLiteral("CurrentCensus"),
                                   QString::number(gCurrentCensus == 2 ? 2 : 1)));
        if (current < 0 || current > 2)
            current = 1;
        optCurrentCensus[current]->setChecked(true);
        ck18OrOlder->setChecked(false);
        ck18OrOlder->setEnabled(current == 2);
        optDisplayPopType[0]->setChecked(Flag(Read(kSection, QStringLiteral("0"), QStringLiteral("True")), true));
        optDisplayPopType[1]->setChecked(!optDisplayPopType[0]->isChecked());
        for (int g : kGroups)
            cbxDemographic[g]->setChecked(Leading(Read(kSection, QString::number(g), QStringLiteral("1"))) != 0);
        optPopColor[0]->setChecked(Flag(Read(kSection, QStringLiteral("ColorBy"), QStringLiteral("True")), true));
        optPopColor[1]->setChecked(!optPopColor[0]->isChecked());
        blockColor = Leading(Read(kSection, QStringLiteral("BlockColor"), QStringLiteral("65280")));
        ShowColor();
        cbxShowCount->setChecked(Leading(Read(kSection, QStringLiteral("BlockCount"), QStringLiteral("0"))) != 0);
        cbxFillBlocks->setChecked(Leading(Read(kSection, QStringLiteral("DotFill"), QStringLiteral("1"))) != 0);
        BlockSize->setValue(std::clamp(Leading(Read(kSection, QStringLiteral("DotSize"), QStringLiteral("25"))), 1, 100));
        if (current == 2)
            ck18OrOlder->setChecked(Leading(Read(kSection, QStringLiteral("18andOlder"), QStringLiteral("0"))) != 0);
    } catch (...) {
        Trap("InitMe");
    }
}

void frmOptionsCensusBlocks::optCurrentCensus_Click(int index)
{
    if (index != 2)
        ck18OrOlder->setChecked(false);
    ck18OrOlder->setEnabled(index == 2);
}

void frmOptionsCensusBlocks::lblBlockColor_Click()
{
    try {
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

void frmOptionsCensusBlocks::UpdateMe()
{
    int census = 1;
    for (int i = 0; i < 3; ++i) {
        if (optCurrentCensus[i]->isChecked())
            census = i;
    }
    Write(QStringLiteral("Files"), QStringLiteral("CurrentCensus"), QString::number(census));
    Write(kSection, QStringLiteral("0"), Bool(optDisplayPopType[0]->isChecked()));
    Write(kSection, QStringLiteral("18andOlder"), Box(ck18OrOlder));
    for (int g : kGroups)
        Write(kSection, QString::number(g), Box(cbxDemographic[g]));
    Write(kSection, QStringLiteral("ColorBy"), Bool(optPopColor[0]->isChecked()));
    Write(kSection, QStringLiteral("BlockColor"), QString::number(blockColor));
    Write(kSection, QStringLiteral("BlockCount"), Box(cbxShowCount));
    Write(kSection, QStringLiteral("DotFill"), Box(cbxFillBlocks));
    Write(kSection, QStringLiteral("DotSize"), QString::number(BlockSize->value()));
}

void frmOptionsCensusBlocks::cmdApply_Click()
{
    try {
        UpdateMe();
        modMapping::UpdateDisplay(100, false);
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

void frmOptionsCensusBlocks::cmdOK_Click()
{
    cmdApply_Click();
    close();
}

void frmOptionsCensusBlocks::closeEvent(QCloseEvent* e)
{
    modUtilForm::SaveFormPosn(this, "frmOptionsCensusBlocks", false);
    modUtilForm::UpdateFormList("frmOptionsCensusBlocks", "unLoad");
    QDialog::closeEvent(e);
}

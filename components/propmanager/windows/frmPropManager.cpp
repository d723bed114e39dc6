/*
 * Runs the window that lists finished path-loss grids, shows the selected grid's site and model,
 * and builds a ".qvprop" file from it. Init loads the saved settings and scans the folder;
 * SelectFile and ShowSite then fill the pages from the grid's header. Inputs gathers the boxes and
 * members such as gSigLevels, colors_ and ShownPattern into one PropJobInputs, the starting point
 * for a build, a settings file and the saved defaults. gSigLevels keeps every level in two
 * columns, 0 for dB(uV/m) and 1 for dB(mW), and LevelUnits names the column on show. The columns
 * match only at the frequency they were converted with, so updateSigStrength has to run before
 * levels are used for a build.
 */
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

// Colours are stored as one integer with red in the lowest byte, then green, then blue: 0x0000FF
// is pure red and 0xFF0000 pure blue. This is the reverse of the usual RRGGBB reading, so a stored
// value must not be handed to QColor as a whole.
QColor ToQColor(std::int32_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

// The inverse of ToQColor; alpha is dropped. Red 255, green 128, blue 0 gives 255 + 128 * 256 =
// 33023.
std::int32_t FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

}  // namespace

// Also runs after the file list commands, so it puts saved settings back over unsaved changes to
// the seven levels, swatches and check boxes.
void frmPropManager::Init()
{
    SettingsStore& store = SettingsStore::instance();
    const auto& s = PropMgr();
    const PropJobInputs in = LoadCoverageSettings(store, s.ownTitle);
    backColor_ = static_cast<std::int32_t>(
        IntInRange(store.GetSetting(s.clientTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"), 0), 0, 0, 0xFFFFFF,
                   s.clientTitle + QStringLiteral(" [Colors] cBackground")));
    // Only the dB(uV/m) column is loaded, because SaveDefaults brings the levels to that unit
    // before it stores them.
    for (std::size_t i = 0; i < 7; ++i)
        gSigLevels[i][0] = in.levels[i][0];
    // Row 7 is the best server's greatest level. It is loaded only while it is still zero, so a
    // value already held survives the reloads that follow a list command.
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
    // Signals stay off while the list is refilled: clearing and adding rows can change the current
    // row, and a selection handler would then act on a half-filled list.
    List_Prop->blockSignals(true);
    List_Prop->clear();
    // Every grid gets a row, usable or not, because the row number doubles as the index into
    // gPLFiles.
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
    // Comes last to write the loaded levels into their boxes, in dB(uV/m).
    optUnits_Click(0);
}

// An index outside the list counts as no selection, so elsewhere gSelFile >= 0 is enough to index
// gPLFiles. ShowSite runs in either case and blanks the pages when nothing is selected.
void frmPropManager::SelectFile(int index)
{
    gSelFile = index >= 0 && index < static_cast<int>(gPLFiles.size()) ? index : -1;
    if (gSelFile >= 0 && List_Prop->currentRow() != gSelFile) {
        // The row is moved with signals off so that this call does not come back in through the
        // list's own selection signal.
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
    // The records are set before any box is written, since the change handlers store into them
    // while the boxes are being filled.
    SiteInfo = site;
    ITMInfo = itm;

    // Model page (the handlers rewrite the records from the text shown).
    cmdAntPol->setText(itm.Polarization != 0 && gSelFile >= 0 ? QStringLiteral("Vertical") : QStringLiteral("Horizontal"));
    // The caption has only two states, so the header's own number is stored again rather than one
    // derived from the text.
    ITMInfo.Polarization = itm.Polarization;
    // Climates 1 to 7 sit at combo rows 0 to 6; any other number leaves the combo without a
    // choice.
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
    // The header holds the bin size in degrees, and rounding to whole seconds absorbs the error of
    // the fraction: 0.000833 * 3600 = 2.9988 becomes 3 and picks row 0. A size that is not 3, 6, 9
    // or 15 seconds falls to row 4.
    const long seconds = std::lround(site.BinSize * 3600.0);
    const int item = seconds == 3 ? 0 : seconds == 6 ? 1 : seconds == 9 ? 2 : seconds == 15 ? 3 : 4;
    if (item == 4 && seconds != 30)
        SiteInfo.BinSize = 30.0 / 3600.0;
    cboBinSize->blockSignals(true);
    cboBinSize->setCurrentIndex(item);
    cboBinSize->blockSignals(false);
    // The record takes the size of the row shown, so the combo and SiteInfo agree even when the
    // header's size was not in the list.
    SiteInfo.BinSize = kBinSeconds[static_cast<std::size_t>(item)] / 3600.0;
    // Position and height are stored again from the header after the controls are filled, because
    // the height box shows whole numbers only: 123.4 appears as "123", and a value read back from
    // the text would have lost its fraction.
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
    // Opens one terrain set over its search folders and returns the name to list. A set that does
    // not open gets code 0, and any code below 1 yields the missing text, so the combo has a row
    // for each set and the row order stays fixed.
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

// The button's caption is the state itself: it is compared and swapped, and ITMInfo follows with 0
// for horizontal and 1 for vertical. Changing the caption's wording means changing it here and in
// ShowSite together.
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
// Texts and values are parallel arrays and must stay in the same order. Each text has to parse to
// exactly the number beside it ("0.010" to 0.01), since PresetEntryChanged compares with == and
// would otherwise select the free-entry button after a preset was clicked.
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
    // There is one button more than there are presets; the extra one, at index N, is the free
    // entry. With the conductivities, "0.005" selects button 1, while "0.007" selects button 5 and
    // is stored as typed.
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

// Only writes the preset's text; storing the number is left to tbxCond_Change. Index 5, the free
// entry, leaves the text alone so that the user can edit from it.
void frmPropManager::optCond_Click(int index)
{
    if (index >= 0 && index < 5)
        tbxCond->setText(QString::fromLatin1(kCondPresets[index]));
}

void frmPropManager::tbxCond_Change() { PresetEntryChanged(tbxCond->text(), kCondValues, optCond, ITMInfo.Conductivity); }

// Works as optCond_Click does, with four presets; index 4 is the free entry.
void frmPropManager::optDie_Click(int index)
{
    if (index >= 0 && index < 4)
        tbxDie->setText(QString::fromLatin1(kDiePresets[index]));
}

void frmPropManager::tbxDie_Change() { PresetEntryChanged(tbxDie->text(), kDieValues, optDie, ITMInfo.Dielectric); }

// Brings a slider in line with its box without losing what was typed. 50.5 moves the slider to 50
// and 51.5 to 52, yet the unrounded number is what is stored. A number beyond the slider's ends is
// stored too, with the slider left where it was; text that is no number changes nothing.
void frmPropManager::SliderEntry(QSlider* slider, QLineEdit* box, double& stored)
{
    const auto v = StrictNumber(box->text());
    if (!v)
        return;
    const double rounded = std::nearbyint(*v);  // halves to the even neighbour
    if (rounded >= slider->minimum() && rounded <= slider->maximum()) {
        // The flag is up only while the slider is moved from here, which lets a slider handler
        // tell this move from the user's and not write the rounded value back into the box.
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

// QDialog sends accept() and reject() through done(), so this one override covers them. The
// position is saved before the base class hides the window.
void frmPropManager::done(int result)
{
    modUtilForm::SaveFormPosn(this, "frmPropManager", false);
    QDialog::done(result);
}

// Keeps the stored colour and the button's face in step, so colours should be changed through here
// and not in colors_ directly. Indexes 0 to 6 are the levels, 7 severe, 8 moderate and 9 no
// interference, and 10 the best server.
void frmPropManager::SetSwatch(int index, std::int32_t color)
{
    colors_[static_cast<std::size_t>(index)] = color;
    shape1[static_cast<std::size_t>(index)]->setStyleSheet(
        QStringLiteral("background-color: %1").arg(ToQColor(color).name()));
}

// A cancelled colour dialog returns nothing and leaves the swatch as it was.
void frmPropManager::PickColor(int index)
{
    const auto c = CurrentDialogService().GetColor(QStringLiteral("Colour"), ToQColor(colors_[static_cast<std::size_t>(index)]), this);
    if (c)
        SetSwatch(index, FromQColor(*c));
}

// Four radio buttons form two pairs that show the same choice: 0 and 3 mean dB(uV/m), 1 and 2 mean
// dB(mW). A click in one pair is mirrored in the other by the last two lines. Nothing is converted
// here; the boxes show the chosen column of gSigLevels as it stands, to one decimal.
void frmPropManager::optUnits_Click(int index)
{
    // Set before the boxes are written, because tbxGreaterThan_Change reads it to choose both the
    // accepted range and the column to store in.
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

// Follows the typing in a level box. Text that is no number, or a number out of range, is passed
// over without a message and the last accepted level stays in gSigLevels.
void frmPropManager::tbxGreaterThan_Change(int index)
{
    const auto typed = BoxNumber(tbxGreaterThan[static_cast<std::size_t>(index)]->text());
    if (!typed)
        return;
    const double v = *typed;
    // The limits depend on the unit shown: -30 to 140 in dB(uV/m), -160 to 10 in dB(mW).
    // BoxesHoldNumbers uses the same limits, so the two must be changed together.
    const bool inRange = LevelUnits == 0 ? (v >= -30 && v <= 140) : (v >= -160 && v <= 10);
    if (!inRange)
        return;
    const double f = Frequency();
    auto& row = gSigLevels[static_cast<std::size_t>(index)];
    row[static_cast<std::size_t>(LevelUnits)] = static_cast<float>(v);
    // The other column is converted at once so that a change of units shows the new level. At a
    // frequency that does not convert, it keeps its old value.
    if (ConvertsAt(f))
        row[LevelUnits == 0 ? 1u : 0u] = static_cast<float>(LevelUnits == 0 ? dBuV_to_dBmW(v, f) : dBmW_to_dBuV(v, f));
    // The next range ends just under this one: a level of 60 puts "59.99" in the label one row
    // down. Row 6 is the last, so it has no label to update.
    if (index <= 5)
        lbGreaterThan[static_cast<std::size_t>(index + 1)]->setText(QString::number(v - 0.01));
}

// Runs once an entry is complete. OrderLevels works on a copy of the shown column and is told
// which row was edited; since it may change other rows as well, the whole column is written back
// and all seven boxes are rewritten.
void frmPropManager::tbxGreaterThan_Validate(int index)
{
    std::array<float, 7> v{};
    for (std::size_t j = 0; j < 7; ++j)
        v[j] = gSigLevels[j][static_cast<std::size_t>(LevelUnits)];
    OrderLevels(v, index);
    for (std::size_t j = 0; j < 7; ++j)
        gSigLevels[j][static_cast<std::size_t>(LevelUnits)] = v[j];
    // Must follow the write-back, as the conversion works from gSigLevels and not from the local
    // copy.
    updateSigStrength();
    for (std::size_t j = 0; j < 7; ++j)
        tbxGreaterThan[j]->setText(QString::number(static_cast<double>(v[j])));
}

// Converts from the column on show, in the unit the user works in, at the frequency now in the
// box. When that frequency does not convert, both columns are left untouched.
void frmPropManager::updateSigStrength()
{
    const double f = Frequency();
    if (ConvertsAt(f))
        ConvertLevels(gSigLevels, LevelUnits, f);
}

double frmPropManager::Frequency() const { return BoxNumber(tbxFreq->text()).value_or(0.0); }

// Needed before Inputs, which quietly puts 0 or 40 in place of text it cannot read. The seven
// level boxes are not in the table because a build takes its levels from gSigLevels, not from
// their text.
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

// Changes nothing in the window. The spread population grid is not filled in here; cmdBitMap_Click
// adds it, because the grid has to stay open for as long as the build runs.
PropJobInputs frmPropManager::Inputs() const
{
    PropJobInputs in = DefaultInputs();
    if (gSelFile >= 0)
        in.pathLossFile = gPLFiles[static_cast<std::size_t>(gSelFile)].path;
    in.erp_kw = BoxNumber(tbxMaxERP->text()).value_or(0.0);
    in.pattern = ShownPattern;
    // The frequency box is the site's frequency as the user keeps it (a set file may set it).
    in.freq_mhz = Frequency();
    // Written as "not greater than zero" so that an empty box, read as 0, falls back to the
    // frequency in the grid's header. keyFreq_mhz below has no such fallback and carries the box's
    // own number.
    if (!(in.freq_mhz > 0.0) && gSelFile >= 0)
        if (const auto head = ReadPathLossHeadFile(in.pathLossFile))
            in.freq_mhz = head->Site.Frequency;
    in.levels = gSigLevels;
    in.units = static_cast<std::int16_t>(LevelUnits);
    in.swatch = colors_;
    // Starts at 1 because the lowest index has no Disable box.
    for (std::size_t i = 1; i < 7; ++i)
        in.disabled[i] = cbxDisable[i]->isChecked();
    in.backColor = backColor_;
    // The build refuses a box that is not one number first (BoxesHoldNumbers).
    in.bstSvrMax = static_cast<float>(BoxNumber(tbxBstSvrMax->text()).value_or(40.0));
    // The order is co-channel, then first, second and third adjacent; SaveSettings and
    // ReadSettings rely on the same order.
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

// Needs a selected grid: gSelFile indexes the list unchecked, and cmdBitMap_Click tests it first.
QString frmPropManager::GetPropagationFileName()
{
    auto& s = PropMgr();
    // The setting is read only while no folder is known. After that, the folder of the last chosen
    // file is offered, and it is shared through PropMgr() so that it outlasts this window.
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

// All refusals come before the save dialog, so the user is not asked for a file name that cannot
// be used. The selection is tested first because the steps after it index the list with gSelFile.
bool frmPropManager::cmdBitMap_Click()
{
    if (gSelFile < 0) {
        MsgBox(QStringLiteral("No Propagation Selected!"), vbOKOnly);
        return false;
    }
    const QString grid = gPLFiles[static_cast<std::size_t>(gSelFile)].path;
    if (!QFileInfo::exists(grid))
        return false;
    // An empty or unreadable power box counts as 0 and is refused here, which is why the power box
    // has no row in BoxesHoldNumbers.
    if (!(BoxNumber(tbxMaxERP->text()).value_or(0.0) > 0.0)) {
        MsgBox(QStringLiteral("Invalid Power Setting!"), vbOKOnly);
        return false;
    }
    if (!BoxesHoldNumbers())
        return false;
    const QString name = GetPropagationFileName();
    if (name.isEmpty())
        return false;  // a cancelled dialog builds nothing
    // The frequency may have changed since the levels were last converted, so both columns are
    // brought in line before Inputs copies them.
    updateSigStrength();
    PropJobInputs in = Inputs();
    // Spread counts come from the grid of the census chosen on the window,
    // opened afresh for each build; without one, nobody is counted.
    std::unique_ptr<census::PopulationGridBase> spread;
    // Block counting takes its data from in.blockData instead, so no grid is opened for it. The
    // reader class and the path are both chosen by census2010 and have to stay paired.
    if (!in.censusBlocks) {
        const FolderTable folders;
        if (in.census2010)
            spread = std::make_unique<census::PopulationGrid2>();
        else
            spread = std::make_unique<census::PopulationGrid>();
        const QString path = in.census2010 ? folders.PopGridPath2010() : folders.PopGridPath2000();
        if (spread->Open(path.toStdString(), folders.CacheFolder().toStdString())) {
            // A plain pointer: spread keeps ownership and is declared outside this block so that
            // it lives until BuildPropJob has returned.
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
    // Starts at -1 so that the first report, even 0 percent, is shown.
    int lastPct = -1;
    const Progress progress = [&](const QString& doing, double pct) {
        const int p = static_cast<int>(pct);
        // Reports are cut to whole percents and repeats are dropped: 42.1 and 42.9 both give 42,
        // and only the first repaints. This keeps event processing from running for every row, but
        // a new label arriving within the same percent is not shown either.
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
        // Override cursors stack, so each way out must restore exactly once. It is done before the
        // message so that the box does not appear under a wait cursor.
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

// Fills the caller's string on first use and returns it. The method can be const because it
// changes only the string passed in; opening and saving each keep their own.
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
    // MakeCoverageKey replaces the whole key, so it comes first and the fields that differ in a
    // set file are written over it. It may throw, and then no file is written.
    try {
        // A frequency the model does not take is refused here by its name.
        set.key = MakeCoverageKey(in);
        // The set file keeps the thresholds as typed, not rounded as in a key file.
        set.key.IntModerate = in.intModerate;
        // Only co-channel interference has a severe threshold; the other three slots are zero, and
        // ReadSettings takes just the first.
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
        // The file is read completely into a local record before any control is touched, so a
        // failed read cannot leave the window half changed.
        set = ReadPropSetFile(*path);
    } catch (const PropFileError& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Coverage Settings File"));
        return;  // nothing of the window changes
    }
    const auto& k = set.key;
    // Any unit code other than 0 is taken as dB(mW). The file's levels go into that one column;
    // the other is worked out at the end.
    const int u = k.Units == 0 ? 0 : 1;
    for (std::size_t i = 0; i < 7; ++i) {
        if (i > 0)
            cbxDisable[i]->setChecked(k.LevelDisabled[i] == 1);
        gSigLevels[i][static_cast<std::size_t>(u)] = k.Level[i];
        SetSwatch(static_cast<int>(i), k.LevelColor[i]);
    }
    gSigLevels[7][static_cast<std::size_t>(u)] = k.BstSvrMax;
    SetSwatch(10, k.BstSvrColor);
    // Seven significant digits suit a float: 98.1 is held as about 98.0999985 and is shown as
    // "98.1" again. The box must be filled before updateSigStrength below, which reads the
    // frequency from it.
    tbxFreq->setText(QString::number(static_cast<double>(k.Freq[0]), 'g', 7));
    tbxCoChanModerate->setText(QString::number(static_cast<double>(k.IntModerate[0]), 'g', 7));
    tbxCoChanSevere->setText(QString::number(static_cast<double>(k.IntSevere[0]), 'g', 7));
    tbx1stModerate->setText(QString::number(static_cast<double>(k.IntModerate[1]), 'g', 7));
    tbx2ndModerate->setText(QString::number(static_cast<double>(k.IntModerate[2]), 'g', 7));
    tbx3rdModerate->setText(QString::number(static_cast<double>(k.IntModerate[3]), 'g', 7));
    SetSwatch(9, k.IntNoneColor);
    SetSwatch(8, k.IntModerateColor);
    SetSwatch(7, k.IntSevereColor);
    // The order matters: this makes the file's unit the one on show, and updateSigStrength then
    // converts from that column. The other way round, the old column could overwrite the levels
    // just read.
    optUnits_Click(u);
    updateSigStrength();
}

void frmPropManager::ShowPattern()
{
    qvXAntDisp1->update();
}

// Index 1 uses the loaded pattern; any other gives 1.0 in every direction. LoadedPattern is kept,
// so switching back brings the user's pattern up again with its rotation.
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
    // A failed read leaves both the loaded and the shown pattern as they were.
    if (!pattern) {
        MsgBox(QStringLiteral("There was an Error reading ") + *path, vbExclamation, QStringLiteral("File Read Error"));
        return;
    }
    LoadedPattern = *pattern;
    ShownPattern = RotatePattern(LoadedPattern, PatRotation);
    ShowPattern();
}

// Runs on each change of the text, so it has to tell unfinished text from wrong text. Typing "-90"
// passes through "-", which is left alone; text that can no longer become a number, or a number
// RotationFromText does not take, is replaced by the last good rotation.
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
        // Turned from LoadedPattern each time, not from the pattern shown, so rotations do not add
        // up: 30 followed by 40 gives 40, not 70.
        ShownPattern = RotatePattern(LoadedPattern, PatRotation);
        ShowPattern();
    }
}

// When packing fails the list is still right, so the method leaves without a reload.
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
    // Init selects the first grid of the new list. The selection is dropped again so that
    // repeating the command does not act on a grid the user never picked.
    SelectFile(-1);
}

void frmPropManager::mnuPUFromArchive_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Archived Propagation Files:");
    o.initialFolder = PropMgr().archiveFolder;
    // Three spellings are listed because file name patterns can be case-sensitive, and
    // SendToArchive itself writes ".Archive".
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
    // A reference into gPLFiles, valid only until Init replaces the list; it must not be used
    // after the reload below.
    const auto& f = gPLFiles[static_cast<std::size_t>(gSelFile)];
    if (MsgBox(QStringLiteral("Are you SURE you wish to permanently delete ") + f.id.trimmed() + QStringLiteral("?"),
               vbYesNo) != vbYes)
        return;
    try {
        DeletePathLossFiles(f);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly, QStringLiteral("Delete Path Loss File"));
    }
    // Reloads after a failure too, unlike the archive command: several files are deleted in turn,
    // and some may be gone already when one fails.
    Init();
    SelectFile(-1);
}

// Init reads back only the dB(uV/m) column, so the levels are converted before they are stored.
// The conversion works on the copy in "in" and leaves the window's levels alone; its frequency may
// be the grid's own when the box is empty.
void frmPropManager::SaveDefaults()
{
    PropJobInputs in = Inputs();
    if (ConvertsAt(in.freq_mhz))
        ConvertLevels(in.levels, in.units, in.freq_mhz);
    SaveCoverageSettings(SettingsStore::instance(), PropMgr().ownTitle, in);
}

}  // namespace propmgr

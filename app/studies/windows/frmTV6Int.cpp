/*
 * Runs the window that pairs a channel 6 TV station with an FM station, draws their contours live
 * and supplies the interference study with its inputs. The stations and the protected level live
 * in the shared TV6Data() record; contour choices, colours and polygon sets live in StudyPolys().
 * Handlers write to that shared state first and then call Init, which reads it back into the
 * controls, recomputes the contours and refreshes the map. The overrides at the end serve the base
 * class: they check and read the study, prepare its plan, and store the polygons of a run or of a
 * reloaded analysis.
 */
#include "app/terrain/modPropagation.h"
#include "app/studies/windows/frmTV6Int.h"

#include "app/contours/ContourStudies.h"
#include "app/contours/StationRule.h"
#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/StudyLoaders.h"
#include "app/studies/StudyPolygons.h"
#include "app/studies/windows/StudyWindowSupport.h"
#include "app/studies/windows/frmTV6Input.h"
#include "app/studies/windows/frmTV6Options.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The two-entry lists are in slot order, TV first. The constructor's ids_ and edits_, EditStation
// and StationCallsign all count on slot 0 being the TV station.
const studywin::CalculatorRule kTV6Rule{
    "frmTV6Int",
    "TV Channel 6 Interference Analyzer",
    {"TV Station:", "FM Station:"},
    {"Edit &TV...", "Edit &FM..."},
    true,
    "Choose the TV station and the FM station (each with an ERP above 0) before Calculate.",
    "No Interference.",
    vbOKOnly,
    nullptr,
    "TV Channel 6 Interference Analyzer",
    "",
    "modTV6Int:MakeTV6IntFile:17",
    AnalysisKind::TV6};

// The protected contour's level, the analyzer lines' own; a level typed
// below the Grade B 47 dBu is taken (only the down arrow stops there).
constexpr numberbox::Range kTV6Protected_dBu = kTV6ProtectedLevel_dBu;

// Gives "0" when nothing has been saved, so the option starts switched off.
QString Option0()
{
    return Settings().GetSetting(Globals().AppTitle, QStringLiteral("TV6"), QStringLiteral("0"), QStringLiteral("0"));
}

// The terrain source of the study contours: the one the contour options show.
std::int16_t TV6ContourStep() { return static_cast<std::int16_t>(modPropagation::StoredTerrainCode()); }

}  // namespace

// Initial values are put into the controls before the signals are connected, so filling them
// neither writes settings nor draws contours. The closing steps then load the options and the
// level that the skipped handlers would have set.
frmTV6Int::frmTV6Int(QWidget* parent) : StudyCalculatorWindow(kTV6Rule, parent)
{
    lblTV = ids_[0];
    lblFM = ids_[1];
    cmdChangeTV = edits_[0];
    cmdChangeFM = edits_[1];

    auto* show = new QGroupBox(QStringLiteral("Show Contours:"), this);
    auto* shl = new QGridLayout(show);
    const char* shown[] = {"TV Grade A", "TV Grade B", "FM Interfering", "FM \"X\""};
    // The index is also the position in TV6ShowContour, so the order of the captions matters. The
    // boxes fill two rows of two: index 2 goes to row 1, column 0.
    for (int i = 0; i < 4; ++i) {
        ckShowContour[static_cast<std::size_t>(i)] = new QCheckBox(QString::fromLatin1(shown[i]), show);
        shl->addWidget(ckShowContour[static_cast<std::size_t>(i)], i / 2, i % 2);
    }
    top_->addWidget(show);

    auto* levels = new QHBoxLayout;
    auto* prot = new QGroupBox(QStringLiteral("TV Protected Contour:"), this);
    auto* pl = new QHBoxLayout(prot);
    // This text has to agree with the 47.0 stored in ProtdBu at the end of the constructor,
    // because no change handler is connected yet to copy it across.
    tbxProtdBu = new QLineEdit(QStringLiteral("47.0"), prot);
    tbxProtdBu->setObjectName(QStringLiteral("tbxProtdBu"));
    UpDown1Up = new QToolButton(prot);
    UpDown1Up->setArrowType(Qt::UpArrow);
    UpDown1Down = new QToolButton(prot);
    UpDown1Down->setArrowType(Qt::DownArrow);
    tbxInc = new QLineEdit(QStringLiteral("1"), prot);
    tbxInc->setObjectName(QStringLiteral("tbxInc"));
    pl->addWidget(tbxProtdBu);
    pl->addWidget(UpDown1Up);
    pl->addWidget(UpDown1Down);
    pl->addWidget(new QLabel(QStringLiteral("Step By:"), prot));
    pl->addWidget(tbxInc);
    levels->addWidget(prot);
    // The label is taken as a reference to the pointer, so each call fills in the member it is
    // given.
    auto readOut = [this, levels](const QString& title, QLabel*& label, const QString& name) {
        auto* frame = new QGroupBox(title, this);
        auto* fl = new QHBoxLayout(frame);
        label = new QLabel(frame);
        label->setObjectName(name);
        fl->addWidget(label);
        levels->addWidget(frame);
    };
    readOut(QStringLiteral("Interfering Contour:"), lblIntdBu, QStringLiteral("lblIntdBu"));
    readOut(QStringLiteral("U/D Ratio:"), lblU_D, QStringLiteral("lblU_D"));
    top_->addLayout(levels);

    auto* options = new QGroupBox(QStringLiteral("Options:"), this);
    auto* ol = new QHBoxLayout(options);
    chkOption = new QCheckBox(QStringLiteral("Do Not Apply 6dB Adjustment for Receive Antennas."), options);
    chkOption->setChecked(Option0().trimmed() == QLatin1String("1"));
    ol->addWidget(chkOption);
    top_->addWidget(options);

    // Each set with its colour swatch (a click picks the colour) and its Clear.
    auto* sets = new QGroupBox(QStringLiteral("Save To:"), this);
    auto* setl = new QGridLayout(sets);
    SaveTo[0] = new QRadioButton(QStringLiteral("Polygon 1"), sets);
    SaveTo[1] = new QRadioButton(QStringLiteral("Polygon 2"), sets);
    // The two buttons share a parent, which makes them exclusive: one set is always selected, and
    // Starting needs to test only the first.
    SaveTo[0]->setChecked(true);
    for (std::size_t i = 0; i < 2; ++i) {
        PolyColor[i] = studywin::ColourSwatch(sets, QStringLiteral("PolyColor%1").arg(i), 36, 18);
        cmdClearPoly[i] = new QPushButton(QStringLiteral("Clear"), sets);
        setl->addWidget(SaveTo[i], static_cast<int>(i), 0);
        setl->addWidget(PolyColor[i], static_cast<int>(i), 1);
        setl->addWidget(cmdClearPoly[i], static_cast<int>(i), 2);
    }
    top_->addWidget(sets);
    // The colours are not stored: each opening starts from green and blue.
    StudyPolys().PolyColor = StudyPolygons::kPolyColorDefaults;
    // Needs both the swatches and the default colours in place.
    ShowPolyColors();

    AddResults();

    cmdOptions = new QPushButton(QStringLiteral("&Options..."), this);
    cmdOptions->hide();

    AddButtons();

    // The clear handler counts the sets from 1, while the colour handler further down counts them
    // from 0.
    connect(cmdClearPoly[0], &QPushButton::clicked, this, [this] { cmdClearPoly_Click(1); });
    connect(cmdClearPoly[1], &QPushButton::clicked, this, [this] { cmdClearPoly_Click(2); });
    // The setting is saved before InitOpt rereads the options; in the other order TV6Opt would
    // keep the old choice and Plan would use it.
    connect(chkOption, &QCheckBox::toggled, this, [this](bool on) {
        Settings().SaveSetting(Globals().AppTitle, QStringLiteral("TV6"), QStringLiteral("0"),
                               on ? QStringLiteral("1") : QStringLiteral("0"));
        InitOpt();
    });
    connect(cmdOptions, &QPushButton::clicked, this, &frmTV6Int::cmdOptions_Click);
    for (int i = 0; i < 4; ++i)
        connect(ckShowContour[static_cast<std::size_t>(i)], &QCheckBox::toggled, this,
                [this, i] { ckShowContour_Click(i); });
    // Later reads of this box pass neither a name nor a range, so they depend on this declaration.
    // The step box is not declared here and passes both at each read.
    numberbox::Declare(tbxProtdBu, QStringLiteral("TV Protected Contour (dBu)"), kTV6Protected_dBu);
    connect(tbxProtdBu, &QLineEdit::textChanged, this, &frmTV6Int::tbxProtdBu_Change);
    // Shown to one decimal as it is left, when the box takes it.
    connect(tbxProtdBu, &QLineEdit::editingFinished, this, [this] {
        // Rewriting the text fires textChanged when it differs, so the rounded figure also becomes
        // the study's level: 52.36 is shown as 52.4, and 52.4 is then stored and drawn.
        const QString typed = tbxProtdBu->text();
        if (!numberbox::Refusal(typed, QString(), kTV6Protected_dBu))
            tbxProtdBu->setText(QString::number(typed.trimmed().toDouble(), 'f', 1));
    });
    connect(UpDown1Up, &QToolButton::clicked, this, &frmTV6Int::UpDown1_UpClick);
    connect(UpDown1Down, &QToolButton::clicked, this, &frmTV6Int::UpDown1_DownClick);
    for (int i = 0; i < 2; ++i)
        connect(PolyColor[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { PolyColorClick_Click(i); });
    InitOpt();
    // Every opening starts the protected contour at 47.0 dBu (TV Grade B).
    TV6Data().ProtdBu = 47.0f;
    Init();
}

// Safe to call after any change to the shared record. It never touches the protected level's box,
// so text being typed there is left alone.
void frmTV6Int::Init()
{
    try {
        ShowStations();
        const TV6ShowContour& show = StudyPolys().TV6ShowContour;
        for (std::size_t i = 0; i < 4; ++i) {
            // Without the blocker, setChecked would fire ckShowContour_Click, which calls Init
            // again from inside this loop.
            const QSignalBlocker quiet(ckShowContour[i]);
            ckShowContour[i]->setChecked(show[i]);
        }
        const TV6Int_Type& d = TV6Data();
        TV6Study study;
        // The TV side is fixed at channel 6; the FM side brings its own channel from the record.
        study.TV = studywin::ContourStation(d.TV, 6);
        study.FM = studywin::ContourStation(d.FM, d.FM.station_channel);
        study.Tres = TV6ContourStep();
        study.ProtLevel = d.ProtdBu;
        // Nothing to build while no box asks for a contour.
        if (std::any_of(show.begin(), show.end(), [](bool b) { return b; })) {
            // The read-outs are written only when a result comes back.
            if (const std::optional<TV6Labels> labels = GetContourInfoForTV6(study, show)) {
                lblIntdBu->setText(labels->intdBu);
                lblU_D->setText(labels->ratio);
            }
        }
        // Stands outside the test above so that the map is also refreshed when the last box has
        // just been cleared.
        studywin::RefreshMap();
    } catch (const std::exception& e) {
        Trap("Init:1", e);
    }
}

void frmTV6Int::ckShowContour_Click(int index)
{
    // Must come before Init, which sets the boxes from these stored flags and would otherwise undo
    // the click.
    StudyPolys().TV6ShowContour[static_cast<std::size_t>(index)] =
        ckShowContour[static_cast<std::size_t>(index)]->isChecked();
    Init();
}

void frmTV6Int::tbxProtdBu_Change()
{
    // Ignores a change of text that arrives while an earlier one is still being drawn.
    if (updating_)
        return;
    // A level the box takes is drawn as it is typed. Any other text stays as
    // typed (not rewritten at each key into the number it begins with, nor
    // held to 120) with the contours of the last level taken, and the arrows
    // and Calculate refuse it by name.
    const QString typed = tbxProtdBu->text();
    if (numberbox::Refusal(typed, QString(), kTV6Protected_dBu))
        return;
    updating_ = true;
    TV6Data().ProtdBu = typed.trimmed().toFloat();
    Init();
    updating_ = false;
}

namespace {

// A step moves the protected value within its 47 to 120 dBu: above 0 (a
// step of 0 stands still, a negative one turns the arrows round) and at
// most the whole span.
constexpr numberbox::Range kStep_dB{0, 73, true};

}  // namespace

// Changes only the text; the textChanged handler then stores the level and redraws. At the top of
// the range the text stays the same, so nothing is redrawn.
void frmTV6Int::UpDown1_UpClick()
{
    const auto level = numberbox::Read(tbxProtdBu);
    // The step is read only once the level has been accepted, so a bad level is refused on its
    // own.
    const auto step = level ? numberbox::Read(tbxInc, QStringLiteral("Step By"), kStep_dB) : std::nullopt;
    if (!step)
        return;
    // With a top of 120, a level of 119.5 and a step of 1 give 120.5, which is held to 120.0.
    const float v = std::min(static_cast<float>(*level + *step), static_cast<float>(kTV6Protected_dBu.most));
    tbxProtdBu->setText(QString::number(v, 'f', 1));
}

void frmTV6Int::UpDown1_DownClick()
{
    const auto level = numberbox::Read(tbxProtdBu);
    const auto step = level ? numberbox::Read(tbxInc, QStringLiteral("Step By"), kStep_dB) : std::nullopt;
    if (!step)
        return;
    // From 47.5 a step of 1 gives 46.5, which is held to 47.0. A typed 40 also lands on 47.0,
    // since the floor applies to the result and not to the starting level.
    const float v = std::max(static_cast<float>(*level - *step), 47.0f);
    tbxProtdBu->setText(QString::number(v, 'f', 1));
}

void frmTV6Int::ShowPolyColors()
{
    for (std::size_t i = 0; i < 2; ++i)
        studywin::PaintSwatch(PolyColor[i], StudyPolys().PolyColor[i]);
}

void frmTV6Int::PolyColorClick_Click(int index)
{
    // A reference into the shared colours, so the assignment below updates what the map uses. A
    // cancelled choice returns before it.
    auto& colour = StudyPolys().PolyColor[static_cast<std::size_t>(index)];
    const std::optional<std::int32_t> c = studywin::PickColour(colour, this);
    if (!c)
        return;
    colour = *c;
    ShowPolyColors();
    studywin::RefreshMap();
}

frmTV6Int::~frmTV6Int() = default;

// TV6Opt is a copy of the stored options, so whatever changes the settings has to call this before
// the next Plan.
void frmTV6Int::InitOpt() { TV6Opt = ReadTV6Options(); }

void frmTV6Int::EditStation(int slot)
{
    if (slot == 0)
        cmdChangeTV_Click();
    else
        cmdChangeFM_Click();
}

void frmTV6Int::cmdChangeFM_Click()
{
    // The click does nothing during a run, so the editor cannot change the stations under it.
    if (runner_->Running())
        return;
    // The result is not needed: after Cancel the record comes back unchanged and Init simply shows
    // it again. The false matters only to the D/U kind of station.
    EditStudyStation(frmTV6Input::kTV6FM, false, this);
    Init();
}

void frmTV6Int::cmdChangeTV_Click()
{
    if (runner_->Running())
        return;
    EditStudyStation(frmTV6Input::kTV6TV, false, this);
    Init();
}

void frmTV6Int::cmdOptions_Click()
{
    {
        // The inner braces destroy the dialog before the options are read back. They are reread
        // however it was closed.
        frmTV6Options d(modUtilForm::MainWindow());
        d.exec();
    }
    InitOpt();
    // Keeps setChecked from firing the toggled handler, which would save the setting again.
    const QSignalBlocker quiet(chkOption);
    chkOption->setChecked(TV6Opt[0] != 0);
}

QString frmTV6Int::StationCallsign(int slot) const
{
    return slot == 0 ? TV6Data().TV.fac_callsign : TV6Data().FM.fac_callsign;
}

bool frmTV6Int::TakeStation(int applicationId)
{
    try {
        // The station is loaded into a copy, and the shared record is replaced only after the load
        // succeeds. A failure therefore leaves both stations as they were.
        TV6Int_Type copy = TV6Data();
        const bool tv = IsTV6ByKey(applicationId, Globals().gJobDBPath);
        (tv ? copy.TV.application_id : copy.FM.application_id) = applicationId;
        // The id is put into the copy first because this call receives only the kind, the database
        // path and the record. Kind 1 is TV and 0 is FM, as in the station editor.
        GetInfoByKey(tv ? 1 : 0, Globals().gJobDBPath, copy);
        TV6Data() = copy;
        Init();
        return true;
    } catch (const StudyError& e) {
        // A value of the station's row no study can use: named, the study
        // left on the stations it had.
        MsgBox(QString::fromStdString(e.what()), vbOKOnly | vbExclamation, windowTitle());
        return false;
    } catch (const std::exception& e) {
        Trap("Change:1", e);
        return false;
    }
}

// Takes 1 for the first set; any other value clears the second.
void frmTV6Int::cmdClearPoly_Click(int index)
{
    (index == 1 ? StudyPolys().gTV6Polys1 : StudyPolys().gTV6Polys2).clear();
    studywin::RefreshMap();
}

bool frmTV6Int::StationsChosen() const
{
    const TV6Int_Type& study = TV6Data();
    // An ERP of 0 counts as no station chosen, in line with the message in kTV6Rule.
    return study.TV.ERP > 0 && study.FM.ERP > 0;
}

bool frmTV6Int::ReadStudy()
{
    // The box is read again because ProtdBu may still hold the last accepted level while the box
    // shows refused text. A refusal returns before the record is changed.
    const auto level = numberbox::Read(tbxProtdBu);
    if (!level)
        return false;
    TV6Data().ProtdBu = static_cast<float>(*level);
    TV6Data().TRes = TV6ContourStep();
    return true;
}

StudyInputs frmTV6Int::Inputs() const { return studywin::ProgramInputs(TV6Data().TV.lat, TV6Data().TV.lon); }

std::optional<StudyPlan> frmTV6Int::Plan(const StudyInputs& in)
{
    // Any nonzero option counts as 1. The value comes from TV6Opt and not from the check box.
    const int option = TV6Opt[0] != 0 ? 1 : 0;
    return PrepareTV6Study(TV6Data(), option, in, GeoCalc::Instance());
}

// The target set is fixed at the start, so changing the radio buttons during a run does not
// redirect its polygons.
void frmTV6Int::Starting(const StudyPlan&) { runToSet1_ = SaveTo[0]->isChecked(); }

void frmTV6Int::TakePolygons(const StudyOutputs& out)
{
    (runToSet1_ ? StudyPolys().gTV6Polys1 : StudyPolys().gTV6Polys2) = ZoneRings(out.regions);
}

void frmTV6Int::TakeAnalysis(const AnalysisFile& f, const std::vector<TracedRegion>& regions)
{
    // Only the stations are taken from the file; the protected level stays as it is. The polygons
    // go to set 1 whatever Save To says, and Init comes last so that its map refresh follows all
    // three assignments.
    TV6Data().FM = f.fm;
    TV6Data().TV = f.tv;
    StudyPolys().gTV6Polys1 = ZoneRings(regions);
    Init();
}

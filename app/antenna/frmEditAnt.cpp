/*
 * Edits a contour's antenna pattern, level by level or by rotation, and shows the effect on the
 * contour at once. The model holds the pattern being edited; edits by box, slider or button change
 * it and then call updateGraph, which refreshes the controls and, through drawgraph, copies the
 * pattern into the shared contour and recomputes its distances. Because that contour changes
 * during editing, LoadContourPattern keeps a copy that Cancel and the close box put back. OK first
 * reads all boxes typed into and changes nothing if one is refused. Working settings are read by
 * InitMe and saved by the destructor.
 */
#include "app/antenna/frmEditAnt.h"
#include "app/antenna/frmEditAntParts.h"

#include "app/antenna/frmAntPattern.h"
#include "app/antenna/modAntPick.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/jobs/JobHooks.h"
#include "app/core/modGlobals.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/modDbState.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/EriPattern.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <cmath>

using editantwindow::BackgroundColor;
using editantwindow::kField;
using editantwindow::kFieldDb;
using editantwindow::kRotation;

namespace {

const QString kSection = QStringLiteral("EditAnt");

QString Get(const QString& key, const QString& def)
{
    return Settings().GetSetting(Globals().AppTitle, kSection, key, def);
}

void Put(const QString& key, const QString& value)
{
    Settings().SaveSetting(Globals().AppTitle, kSection, key, value);
}

// Text that is not a number, an empty string included, gives the default, so a damaged setting
// cannot stop the window from opening.
float Number(const QString& text, float def)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok ? v : def;
}

// Accepts True in any case, 1 and -1; any other text, an empty one included, counts as False.
bool Flag(const QString& text)
{
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1") ||
           text == QLatin1String("-1");
}

}  // namespace

namespace editantwindow {

std::uint32_t BackgroundColor()
{
    bool ok = false;
    const qlonglong v =
        Settings().GetSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"),
                              QStringLiteral("0")).trimmed().toLongLong(&ok);
    // Only the low 24 bits are a colour: a stored -1 becomes 0xFFFFFF. Unreadable text gives 0,
    // black.
    return ok ? std::uint32_t(v) & 0xFFFFFFu : 0u;
}

}  // namespace editantwindow

// The contour's pattern, rotation, centre and colour as the window opens.
void frmEditAnt::LoadContourPattern()
{
    // The settings come first: they set the degree step and the limits of the model that the
    // pattern is then loaded into.
    InitMe();
    FMContourInfo& c = contourmgr::gPatternContour();
    // The copy must be taken before the colour below and before any drawing, since restoreAtLoad
    // writes it back whole.
    atLoad_ = c;
    PatternFile = c.ant;
    // The map centre is the job's site; without a map window, the station's.
    if (const auto map = CurrentJobMapValues()) {
        MapCenterLat = map->centre.ToNad83().Lat();
        MapCenterLon = map->centre.ToNad83().Lon();
    } else {
        MapCenterLat = c.Site.Lat();
        MapCenterLon = c.Site.Lon();
    }
    JobLat_ = MapCenterLat;
    JobLon_ = MapCenterLon;
    pbAntP->frame.centerLat = MapCenterLat;
    pbAntP->frame.centerLon = MapCenterLon;
    // The edited contour is drawn in the inverse of the background so that
    // it stands out from the group's own copy; OK and Cancel put the colour
    // back.
    SavedContourColor = c.Color;
    // Flipping the 24 bits gives the opposite colour: on a background of 0x000000 the contour is
    // 0xFFFFFF, on 0x0000FF it is 0xFFFF00.
    c.Color = std::int32_t(0xFFFFFFu ^ (BackgroundColor() & 0xFFFFFFu));
    editant::Pattern p;
    // An omni contour is recognised by its name; its APat is not read and the model gets 360
    // fields of 1.0.
    if (c.ant == QLatin1String("Omni"))
        p.fill(1.0f);
    else
        p = antmap::LoadedPattern(c.APat);
    model.Load(p);
    // Brings the rotation into 0 to 359. In C++ -10 % 360 is -10, so 360 is added and the second
    // modulo applied: -10 becomes 350, and 370 becomes 10.
    model.Antenna_Rotation = ((c.ant_rot % 360) + 360) % 360;
    // Stores the loaded pattern as the first state that an undo can return to.
    model.StoreUnDo();
    // The flag makes tbxRotation_Change return at once; otherwise filling the box would count as
    // an edit and redraw too early.
    Updating = true;
    tbxRotation->setText(QString::number(model.Antenna_Rotation));
    Updating = false;
    cmdShowPattern_Click();
}

// The designer is offered to the FM contour editor only; the other
// contour is kept by its record, not by its list text.
// Each load starts in the stored method; a designer that is not offered
// is never the one shown.
void frmEditAnt::OfferDesigner()
{
    FMContourInfo& c = contourmgr::gPatternContour();
    const bool offer = Globals().gCallingForm.contains(QLatin1String("frmEditContour"), Qt::CaseInsensitive);
    const int method = offer ? AdjMethod : 0;
    optAdjustmentMethod[method]->setChecked(true);
    optAdjustmentMethod_Click(method);
    optAdjustmentMethod[1]->setEnabled(offer);
    if (offer) {
        cbxOverlap->addItem(QString());
        // overlapRecord_ runs parallel to the list and gives the group index behind each line,
        // with -1 for the blank first line. In a group of three where record 1 is being edited, it
        // holds -1, 0 and 2. Both must be extended together.
        overlapRecord_.push_back(-1);
        if (Globals().gProgramMode == ModeFM) {
            const auto& group = ContourEngine().gContours;
            for (std::size_t i = 0; i < group.size(); ++i) {
                if (group[i].ID == c.ID)
                    continue;
                QString name, key;
                SplitContourID(group[i].ID, name, key);
                cbxOverlap->addItem(name + QStringLiteral(" - ") + group[i].Adjacency);
                overlapRecord_.push_back(int(i));
            }
        }
        QString name, key;
        SplitContourID(c.ID, name, key);
        lblAdjust->setText(name + QStringLiteral(" ") + c.Adjacency);
    }
}

frmEditAnt::~frmEditAnt()
{
    // Settings are saved when the window is destroyed, so they are kept after Cancel as well as
    // after OK.
    UpdateMe();
}

void frmEditAnt::InitMe()
{
    int step = int(std::nearbyint(Number(Get(QStringLiteral("iDegStep"), QStringLiteral("5")), 5)));
    // Only steps of 1, 5 and 10 degrees have a button below; a stored 7 falls back to 5.
    if (step != 1 && step != 5 && step != 10)
        step = 5;
    model.DegStep = step;
    TopType = std::clamp(int(std::nearbyint(Number(Get(QStringLiteral("iTopType"), QStringLiteral("0")), 0))), 0, 2);
    // A stored pair whose minimum lies above its maximum holds no gain: the
    // FCC's own limits are kept for it.
    if (const auto gain = editant::OrderedGain(Number(Get(QStringLiteral("AntMinGain"), QStringLiteral("-15")), -15.0f),
                                               Number(Get(QStringLiteral("AntMaxGain"), QStringLiteral("0")), 0.0f)))
        model.limits.AntGain_dB = *gain;
    model.limits.AntGainDelta = Number(Get(QStringLiteral("AntGainDelta"), QStringLiteral("0.195")), 0.195f);
    model.limits.AutoSmooth = Flag(Get(QStringLiteral("AutoSmooth"), QStringLiteral("True")));
    model.limits.ForceFCC = Flag(Get(QStringLiteral("ForceFCC"), QStringLiteral("True")));
    ClearBy = Number(Get(QStringLiteral("ClearBy"), QStringLiteral("0.1")), 0.1f);
    AdjMethod = Get(QStringLiteral("iAdjMethod"), QStringLiteral("0")).trimmed() == QLatin1String("1") ? 1 : 0;
    FlgAdjustClearOf = Flag(Get(QStringLiteral("FlgAdjustClearOf"), QStringLiteral("True")));
    // Radials are clamped to 0 to 359, so a stored 400 becomes 359.
    FromRadial = std::clamp(int(Number(Get(QStringLiteral("iFromRadial"), QStringLiteral("0")), 0)), 0, 359);
    ToRadial = std::clamp(int(Number(Get(QStringLiteral("iToRadial"), QStringLiteral("359")), 359)), 0, 359);
    tbxClearBy->setText(QString::number(ClearBy));
    tbxFromRadial->setText(QString::number(FromRadial));
    tbxToRadial->setText(QString::number(ToRadial));
    tbxAntMaxGain->setText(QString::number(model.limits.AntGain_dB.most));
    tbxAntMinGain->setText(QString::number(model.limits.AntGain_dB.least));
    tbxGainChange->setText(QString::number(model.limits.AntGainDelta));
    cbxFCCDesign->setChecked(Flag(Get(QStringLiteral("FCCLimits"), QStringLiteral("True"))));
    optAdjust[FlgAdjustClearOf ? 0 : 1]->setChecked(true);
    lbl2->setText(FlgAdjustClearOf ? QStringLiteral("Clear of:") : QStringLiteral("Within:"));
    // The button order 0, 1, 2 stands for steps of 1, 5 and 10 degrees, the same mapping as in
    // optDegPer_Click.
    optDegPer[step == 1 ? 0 : step == 5 ? 1 : 2]->setChecked(true);
    OptTopType[TopType]->setChecked(true);
    chkFCC->setChecked(model.limits.ForceFCC);
    chkSmoothing->setChecked(model.limits.AutoSmooth);
    // Smoothing can be switched only while the FCC limits are enforced; chkFCC_Click keeps the
    // same rule.
    chkSmoothing->setEnabled(model.limits.ForceFCC);
}

// Writes the same keys that InitMe reads. Flags are stored as True or False, a form that Flag
// understands.
void frmEditAnt::UpdateMe()
{
    Put(QStringLiteral("iDegStep"), QString::number(model.DegStep));
    Put(QStringLiteral("iTopType"), QString::number(TopType));
    Put(QStringLiteral("AntMaxGain"), QString::number(model.limits.AntGain_dB.most));
    Put(QStringLiteral("AntMinGain"), QString::number(model.limits.AntGain_dB.least));
    Put(QStringLiteral("AntGainDelta"), QString::number(model.limits.AntGainDelta));
    Put(QStringLiteral("AutoSmooth"), model.limits.AutoSmooth ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("ForceFCC"), model.limits.ForceFCC ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("ClearBy"), QString::number(ClearBy));
    Put(QStringLiteral("iAdjMethod"), QString::number(AdjMethod));
    Put(QStringLiteral("FlgAdjustClearOf"), FlgAdjustClearOf ? QStringLiteral("True") : QStringLiteral("False"));
    Put(QStringLiteral("iFromRadial"), QString::number(FromRadial));
    Put(QStringLiteral("iToRadial"), QString::number(ToRadial));
    Put(QStringLiteral("FCCLimits"), cbxFCCDesign->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void frmEditAnt::updateGraph()
{
    // Setting a slider fires its change handler. Without this flag the slider's coarser value
    // would be written back into the model: a field of 0.707 sets the slider to 71, which would
    // return as 0.71.
    Updating = true;
    const auto& f = model.Field();
    for (int k = 0; k < editant::kSliders; ++k) {
        const int a = model.AzimuthOf(k);
        lblAttn[k]->setText(QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0')));
        QString text;
        if (TopType == 0)
            text = QString::number(f[a], 'f', 3);
        else if (TopType == 1)
            text = QString::number(model.PatternDB[a], 'f', 1);
        else
            text = QString::number(model.PatternDB[a] - model.PatternDB[model.AzimuthOf(k - 1)], 'f', 1);
        tbxAttn[k]->setText(text);
        // The text as shown is kept so that later reads can tell a typed box from an untouched
        // one.
        shownAttn_[std::size_t(k)] = text;
        // A dB difference is shown, not typed: the level is typed as a field or in dB.
        tbxAttn[k]->setReadOnly(TopType == 2);
        if (TopType != 2)
            numberbox::Declare(tbxAttn[k], AttnCaption(k), TopType == 0 ? kField : kFieldDb);
        // The slider shows hundredths and stops at 150; a stronger field keeps its true value in
        // the model and in the box.
        sldAttn[k]->setValue(int(std::lround(std::min(f[a], 1.5f) * 100)));
    }
    Updating = false;
    drawgraph();
    upGrid();
    upSldr();
}

// Copies the model into the shared contour before the distances are computed, since
// GetDistToContourInfo works on that record.
void frmEditAnt::drawgraph()
{
    FMContourInfo& c = contourmgr::gPatternContour();
    c.APat = model.Field();
    c.ant_rot = static_cast<std::int16_t>(model.Antenna_Rotation);
    // A pattern edited away from omni must move the contour: under the name
    // "Omni" the distances would ignore it.
    const bool omni = std::all_of(c.APat.begin(), c.APat.end(), [](float v) { return v == 1.0f; });
    if (c.ant == QLatin1String("Omni") && !omni)
        c.ant = QStringLiteral("Edited Pattern");
    // A failed computation is reported and the drawing goes on, so the user can still edit the
    // pattern.
    try {
        antmap::GetDistToContourInfo(c);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmEditAnt:drawgraph:1", show, std::current_exception());
    }
    tbxRMS->setText(QString::number(model.recalcRMS(), 'f', 3));
    tbxERP->setText(QString::number(static_cast<double>(c.mERP), 'g', 6));
    // With ShowReal set, the map is repainted and the polar display is left as it is.
    if (ShowReal) {
        RepaintAntennaMap();
        return;
    }
    const editant::Pattern shown = model.Displayed();
    const std::vector<double> v(shown.begin(), shown.end());
    const auto colors = model.GroupColors();
    qvXAntDisp1->setHPatColor(std::vector<std::uint32_t>(colors.begin(), colors.end()));
    qvXAntDisp1->SetField(v);
}

QString frmEditAnt::AttnCaption(int index) const
{
    return QStringLiteral("%1 at azimuth %2")
        .arg(TopType == 1 ? QStringLiteral("dB") : QStringLiteral("Field"))
        .arg(model.AzimuthOf(index), 3, 10, QLatin1Char('0'));
}

// Reads the changed boxes without touching the model. An empty list means that nothing was typed;
// nullopt means that a box was refused and the caller must stop.
std::optional<std::vector<std::pair<int, double>>> frmEditAnt::ReadTypedLevels()
{
    std::vector<std::pair<int, double>> typed;
    if (TopType == 2)
        return typed;
    for (int k = 0; k < editant::kSliders; ++k) {
        // Reading an untouched box would lose precision: a field of 0.70711 is shown as 0.707 and
        // would be stored as that.
        if (tbxAttn[k]->text() == shownAttn_[std::size_t(k)])
            continue;   // left as shown
        const auto v = numberbox::Read(tbxAttn[k], AttnCaption(k), TopType == 0 ? kField : kFieldDb);
        if (!v)
            return std::nullopt;
        typed.emplace_back(k, *v);
    }
    return typed;
}

void frmEditAnt::TakeLevels(const std::vector<std::pair<int, double>>& typed)
{
    for (const auto& [k, v] : typed) {
        if (TopType == 1)
            model.TypeDb(k, v);
        else
            model.TypeField(k, v);
    }
}

void frmEditAnt::tbxAttn_Validate(int index)
{
    // Skips changes made by updateGraph, the read-only difference view and boxes left as shown, so
    // tabbing through the boxes alters nothing.
    if (Updating || TopType == 2 || tbxAttn[index]->text() == shownAttn_[std::size_t(index)])
        return;
    // Left for OK or Cancel: OK reads the box itself (one message, not two)
    // and Cancel drops it.
    const QWidget* next = QApplication::focusWidget();
    if (next == cmdExit || next == cmdCancel)
        return;
    const auto v = numberbox::Read(tbxAttn[index], AttnCaption(index), TopType == 0 ? kField : kFieldDb);
    if (!v)
        return;
    TakeLevels({{index, *v}});
    updateGraph();
}

void frmEditAnt::sldAttn_Change(int index)
{
    if (Updating)
        return;
    // The slider is a field in hundredths whatever the boxes show, so it goes through TypeField in
    // dB view too.
    model.TypeField(index, sldAttn[index]->value() / 100.0);
    updateGraph();
}

void frmEditAnt::cmdNextGroup_Click()
{
    model.GroupStart = (model.GroupStart + editant::kSliders * model.DegStep) % 360;
    updateGraph();
}

void frmEditAnt::cmdPreviousGroup_Click()
{
    // Going back from 0 gives a negative azimuth; adding 360 after the modulo brings it back into
    // 0 to 359.
    model.GroupStart = ((model.GroupStart - editant::kSliders * model.DegStep) % 360 + 360) % 360;
    updateGraph();
}

void frmEditAnt::optDegPer_Click(int index)
{
    model.DegStep = index == 0 ? 1 : index == 1 ? 5 : 10;
    // The groups are counted from azimuth 0 for every step, so a start reached with the old step
    // is dropped.
    model.GroupStart = 0;
    updateGraph();
}

void frmEditAnt::OptTopType_Click(int index)
{
    TopType = index;
    updateGraph();
}

void frmEditAnt::tbxRotation_Change()
{
    if (Updating)
        return;
    // A rotation outside 0..359 is neither drawn nor rewritten: OK refuses it.
    if (numberbox::Refusal(tbxRotation->text(), QStringLiteral("Rotation"), kRotation))
        return;
    // toInt needs no check here because Refusal has already passed the text. Rotation changes no
    // level, so drawgraph is enough and the boxes are not refilled.
    model.Antenna_Rotation = tbxRotation->text().trimmed().toInt();
    drawgraph();
}

void frmEditAnt::cmdResetAll_Click()
{
    model.ResetAll();
    updateGraph();
}

void frmEditAnt::cmdUnDo_Click()
{
    if (model.UnDo())
        updateGraph();
}

void frmEditAnt::cmdEnvelope_Click()
{
    model.MakeEnvelope();
    // The envelope is stored as an undo state of its own, after it has been made.
    model.StoreUnDo();
    updateGraph();
}

void frmEditAnt::chkFCC_Click()
{
    model.limits.ForceFCC = chkFCC->isChecked();
    chkSmoothing->setEnabled(model.limits.ForceFCC);
}

void frmEditAnt::chkSmoothing_Click()
{
    model.limits.AutoSmooth = chkSmoothing->isChecked();
}

void frmEditAnt::qvXAntDisp1_AzChange(float az, double value)
{
    int a = int(std::nearbyint(double(az)));
    // Rounding can reach 360, as for 359.6, which is the same direction as 0.
    if (a == 360)
        a = 0;
    lblAz->setText(QStringLiteral("%1").arg(a, 3, 10, QLatin1Char('0')));
    lblMag->setText(QString::number(value, 'f', 3));
    // A field of 0.5 shows as -6.0 dB. Zero has no logarithm, so its label stays blank.
    lbldB->setText(value > 0 ? QString::number(20 * std::log10(value), 'f', 1) : QString());
}

// Puts back the whole record, because drawgraph has by then overwritten its pattern, rotation and
// distances and perhaps its name.
void frmEditAnt::restoreAtLoad()
{
    contourmgr::gPatternContour() = atLoad_;
}

void frmEditAnt::cmdExit_Click()
{
    // While a designer run is going on, neither OK nor Cancel may end the window under it.
    if (running_)
        return;
    // Every box typed into and not yet left is read as the user sees it; a
    // refused one keeps the window open with nothing handed back.
    const auto rotation = numberbox::Read(tbxRotation, QStringLiteral("Rotation"), kRotation);
    if (!rotation)
        return;
    const auto typed = ReadTypedLevels();
    if (!typed)
        return;
    if (fraAutoAdjust->isVisible() && !ReadDesignerBoxes())
        return;
    // The model is changed only from here on, when every box has been accepted; a refusal above
    // leaves it as it was.
    model.Antenna_Rotation = int(*rotation);
    if (!typed->empty()) {
        TakeLevels(*typed);
        updateGraph();
    }
    Result = QStringLiteral("OK");
    Timer1->stop();
    FMContourInfo& c = contourmgr::gPatternContour();
    // Ends the inverse colour used while editing; Cancel gets the old colour back with the whole
    // record.
    c.Color = SavedContourColor;
    // An edited pattern under the name "Omni" would be taken for an omni
    // antenna by the contour engines.
    const bool omni = std::all_of(model.Field().begin(), model.Field().end(), [](float v) { return v == 1.0f; });
    // Loaded as Omni and then lowered at one azimuth, the contour becomes "Edited Pattern"; left
    // at 1.0 all round, it stays "Omni". A pattern loaded from a file keeps that name, and an
    // empty name is replaced.
    if (PatternFile == QLatin1String("Omni") && !omni)
        c.ant = QStringLiteral("Edited Pattern");
    else
        c.ant = PatternFile.isEmpty() ? QStringLiteral("Edited Pattern") : PatternFile;
    c.APat = model.Field();
    c.ant_rot = static_cast<std::int16_t>(model.Antenna_Rotation);
    hide();
    accept();
}

void frmEditAnt::cmdCancel_Click()
{
    if (running_)
        return;
    Timer1->stop();
    Result = QStringLiteral("Cancel");
    // The contour is restored before reject returns control, so the opener never sees the edited
    // state.
    restoreAtLoad();
    hide();
    reject();
}

void frmEditAnt::closeEvent(QCloseEvent* event)
{
    // A designer run in progress keeps the window open.
    if (running_) {
        event->ignore();
        return;
    }
    // The close box is Cancel: the opener gets its contour as it was.
    Result = QStringLiteral("Cancel");
    Timer1->stop();
    restoreAtLoad();
    QDialog::closeEvent(event);
}

// Reports a pattern that a file cannot hold, naming the value and azimuth carried by the
// exception, so the user knows which level to lower or raise.
void frmEditAnt::refuseUnstorable(const editant::PatternNotStorable& e)
{
    MsgBox(QStringLiteral("The relative field %1 at azimuth %2 cannot be stored: a pattern file holds "
                          "values from 0 to 1.023 only.\r\nNothing was written.")
               .arg(static_cast<double>(e.value), 0, 'g', 7)
               .arg(e.azimuth),
           vbExclamation, Globals().AppTitle);
}

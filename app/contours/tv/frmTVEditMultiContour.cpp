/*
 * Edits one group of fields across many TV contours at once, working on rec_, a private copy of
 * the manager's current record. Load fills the boxes from that copy; from then on the box handlers
 * write what they parse into rec_ and tick the group's check box. Apply hands rec_ and the ticks
 * to the manager, which alone knows the selection. The box numbers 0 to 7 passed to frame, Tick
 * and BoxEdited must agree, since they index the Checked array. While updating_ is set, nothing is
 * ticked, so filling the form does not count as an edit.
 */
#include "app/contours/tv/frmTVEditMultiContour.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/contours/tv/TVEditor.h"
#include "app/contours/tv/frmTVContour.h"
#include "components/antenna/antdisp/qvXAntDisp.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/modPropagation.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cmath>

namespace {

void Trap(const char* procedure) { companion::Trap("frmTVEditMultiContour", procedure); }

void LockManager(bool locked) { companion::LockManager(frmTVContour::Instance(), locked); }

QString LevelText(float dBu, bool mV)
{
    // Two decimals in mV/m, a whole number in dBu: a level of 40.4 shows as 40, so the text can be
    // coarser than the stored level.
    if (mV)
        return QString::number(static_cast<double>(modPropagation::dB_to_mV(dBu)), 'f', 2);
    const long v = std::lround(dBu);
    return v == 0 ? QString() : QString::number(v);   // a whole level, nothing for 0
}

// The TV engine's ERP.
constexpr numberbox::Range kMultiErpKw = kTVErp_kW;

}  // namespace

frmTVEditMultiContour* frmTVEditMultiContour::Instance() { return WindowSlot<frmTVEditMultiContour>().data(); }

frmTVEditMultiContour* frmTVEditMultiContour::Load()
{
    // The index counts from 1, so a value below 1 or past the list means there is no record, and
    // no window is opened.
    const int i = TVContourIndex();
    const auto& shown = TVContourEngine().gTVContours;
    if (i < 1 || i > static_cast<int>(shown.size()))
        return nullptr;
    auto* f = companion::OpenFresh(Instance(), [] { return new frmTVEditMultiContour(modUtilForm::MainWindow()); });
    TVContourEngine().gTVMultiEditResult.clear();
    // A copy of the record: the handlers change only this sample until Apply.
    f->rec_ = shown[static_cast<std::size_t>(i - 1)];
    const frmTVContour* m = frmTVContour::Instance();
    f->updating_ = true;
    // The unit follows the manager's and has to be set before UpdateForm, which reads optSig[1] to
    // choose how the level is written.
    f->optSig[m && m->FieldUnits() == 1 ? 1 : 0]->setChecked(true);
    f->updating_ = false;
    f->UpdateForm();
    // No check box has toggled yet, so no signal has set the Apply button; this call disables it
    // until a group is ticked.
    f->UpdateApply();
    LockManager(true);
    return f;
}

frmTVEditMultiContour::frmTVEditMultiContour(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmTVEditMultiContour"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Edit Multiple Contours:"));
    auto* grid = new QGridLayout;
    int at = 0;
    // Builds one captioned group with its check box and places it in the next cell of a two-column
    // grid: the group made third (at = 2) goes to row 1, column 0. The caller adds its own widgets
    // to the returned layout.
    auto frame = [&](int box, const char* caption) {
        auto* g = new QGroupBox(QString::fromLatin1(caption), this);
        auto* l = new QHBoxLayout(g);
        Checked[static_cast<std::size_t>(box)] = new QCheckBox(g);
        l->addWidget(Checked[static_cast<std::size_t>(box)]);
        grid->addWidget(g, at / 2, at % 2);
        ++at;
        connect(Checked[static_cast<std::size_t>(box)], &QCheckBox::toggled, this, [this] { UpdateApply(); });
        // clicked comes only from the user, while toggled above also follows setChecked. A tick
        // set by hand is therefore reported here, and one set by the program is reported in Tick.
        connect(Checked[static_cast<std::size_t>(box)], &QCheckBox::clicked, this, [this, box] { boxes_.Settled(box); });
        return l;
    };
    auto radio = [&](QHBoxLayout* l, const char* caption) {
        auto* b = new QRadioButton(QString::fromLatin1(caption), this);
        l->addWidget(b);
        return b;
    };
    tbxID = new QLineEdit(this);
    tbxID->setMaxLength(23);
    frame(0, "Contour ID")->addWidget(tbxID);
    tbxAdj = new QLineEdit(this);
    frame(1, "Description")->addWidget(tbxAdj);
    tbxERP = new QLineEdit(this);
    frame(2, "ERP (kW)")->addWidget(tbxERP);
    lbChangeColor = new QPushButton(QStringLiteral("Change..."), this);
    frame(3, "Color")->addWidget(lbChangeColor);
    QHBoxLayout* sig = frame(4, "Signal Level");
    tbxdBu = new QLineEdit(this);
    sig->addWidget(tbxdBu);
    // The position in each radio array is also the button's id in its group below, and the
    // handlers decide by it: 0 is dB(uV), 1 is mV/m.
    optSig = {radio(sig, "dB(uV)"), radio(sig, "mV/m")};
    QHBoxLayout* curve = frame(5, "Curve F(50,__)");
    optCurve = {radio(curve, "50"), radio(curve, "10"), radio(curve, "90")};
    cboTRes = new QComboBox(this);
    // terrainCodes_ grows in step with the list, so an entry's index finds its code.
    for (const TerrainChoice& t : TerrainChoices()) {
        cboTRes->addItem(t.text);
        terrainCodes_.push_back(t.code);
    }
    cboTRes->setCurrentIndex(-1);
    frame(6, "Terrain Resolution:")->addWidget(cboTRes);
    QHBoxLayout* ant = frame(7, "Antenna");
    optPattern = {radio(ant, "Omni"), radio(ant, "Directional")};
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    ant->addWidget(cmdBrowse);
    auto* rotation = new QGroupBox(QStringLiteral("Rotation"), this);
    auto* rl = new QHBoxLayout(rotation);
    tbxRotation = new QLineEdit(QStringLiteral("0"), rotation);
    rl->addWidget(tbxRotation);
    ant->addWidget(rotation);
    qvXAntDisp1 = new qvXAntDisp(this);
    qvXAntDisp1->setMinimumSize(120, 120);
    // With eight groups placed, at is 8, so the pattern display goes to row 5, below them and
    // across both columns.
    grid->addWidget(qvXAntDisp1, at / 2 + 1, 0, 1, 2);
    auto* sigGroup = new QButtonGroup(this);
    auto* curveGroup = new QButtonGroup(this);
    auto* patGroup = new QButtonGroup(this);
    // The button groups report idClicked for the user's clicks but not for setChecked, so
    // UpdateForm can set the radios without running these handlers.
    for (int i = 0; i < 2; ++i) {
        sigGroup->addButton(optSig[static_cast<std::size_t>(i)], i);
        patGroup->addButton(optPattern[static_cast<std::size_t>(i)], i);
    }
    for (int i = 0; i < 3; ++i)
        curveGroup->addButton(optCurve[static_cast<std::size_t>(i)], i);

    auto* buttons = new QHBoxLayout;
    companion::AddButtons(this, buttons,
                          {{&cmdApply, "Apply", [this] { cmdApply_Click(); }},
                           {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }}});
    auto* main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    connect(tbxID, &QLineEdit::textChanged, this, [this](const QString& t) {
        // A blank ID takes the group out of the edit, and the sample keeps its last non-blank ID.
        if (t.trimmed().isEmpty())
            return Tick(0, false);
        rec_.ID = t.trimmed();
        BoxEdited(0);
    });
    connect(tbxAdj, &QLineEdit::textEdited, this, [this] { BoxEdited(1); });
    connect(tbxERP, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.trimmed().isEmpty())
            return Tick(2, false);
        // Not one number: the sample keeps its ERP and the ERP is out of the edit, as the level
        // is, so that a pattern chosen meanwhile shows the sample's ERP again, not 0; OK and
        // Apply still refuse the text by the box's name while it is there.
        const auto erp = modPropagation::TextNumber(t);
        if (!erp)
            return Tick(2, false);
        rec_.mERP = static_cast<float>(*erp);
        BoxEdited(2);
    });
    connect(tbxdBu, &QLineEdit::textChanged, this, [this] { tbxdBu_Change(); });
    connect(tbxRotation, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Not one number (or past what a rotation holds): the sample keeps its rotation, which
        // the pattern editor is handed; the antenna stays in the edit with its pattern, and OK
        // and Apply refuse the text by the box's name.
        const auto rotation = modPropagation::TextNumber(t);
        // The limit keeps lround well inside its range, and the remainder fits 16 bits. The sign
        // stays: 725 becomes 5, -90 stays -90.
        if (rotation && std::abs(*rotation) < 1e6)
            rec_.ant_rot = static_cast<std::int16_t>(std::lround(*rotation) % 360);
        BoxEdited(7);
    });
    // The name and the description are words, not numbers: any printable text.
    for (QLineEdit* e : {tbxID, tbxAdj})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\x00-\\x1f]*")), e));
    boxes_.Declare(kMultiErpKw, false);
    connect(sigGroup, &QButtonGroup::idClicked, this, [this](int i) { optSig_Click(i); });
    connect(curveGroup, &QButtonGroup::idClicked, this, [this](int i) {
        rec_.Curve = static_cast<std::int16_t>(i == 0 ? TVCurve::kF5050 : i == 1 ? TVCurve::kF5010 : TVCurve::kF5090);
        Tick(5);
    });
    connect(patGroup, &QButtonGroup::idClicked, this, [this](int i) { optPattern_Click(i); });
    connect(cmdBrowse, &QPushButton::clicked, this, &frmTVEditMultiContour::cmdBrowse_Click);
    connect(cboTRes, &QComboBox::activated, this, [this](int i) { cboTRes_Change(i); });
    connect(lbChangeColor, &QPushButton::clicked, this, [this] {
        // Color holds red in the low byte, then green, then blue, so pure green is 65280.
        const QColor c = QColorDialog::getColor(
            QColor(rec_.Color & 0xFF, (rec_.Color >> 8) & 0xFF, (rec_.Color >> 16) & 0xFF), this);
        // A cancelled colour dialog returns an invalid colour, which leaves both the sample and
        // the tick as they were.
        if (c.isValid())
            SetColor(TVRgb(c.red(), c.green(), c.blue()));
    });
}

// Fills every control it sets from rec_, at opening and again after a pattern has been chosen. The
// textChanged handlers still run during the fill and store what they parse in rec_; updating_
// holds back only the ticks.
void frmTVEditMultiContour::UpdateForm()
{
    updating_ = true;
    try {
        tbxID->setText(ContourName(rec_.ID));
        tbxdBu->setText(LevelText(rec_.dBu, optSig[1]->isChecked()));
        // Called directly because setChecked on the next line does not raise idClicked; it enables
        // or disables the rotation box, the Browse button and the display to match the pattern.
        optPattern_Click(rec_.ant == QLatin1String("Omni") ? 0 : 1);
        optPattern[rec_.ant == QLatin1String("Omni") ? 0 : 1]->setChecked(true);
        tbxRotation->setText(QString::number(rec_.ant_rot));
        tbxERP->setText(QString::number(static_cast<double>(rec_.mERP)));
        // A curve that is neither F(50,10) nor F(50,50) shows as F(50,90).
        optCurve[rec_.Curve == TVCurve::kF5010 ? 1 : rec_.Curve == TVCurve::kF5050 ? 0 : 2]->setChecked(true);
        // The codes -1 and 0 select no entry. Any other code missing from the list leaves the
        // selection as it was.
        if (rec_.Tres == -1 || rec_.Tres == 0)
            cboTRes->setCurrentIndex(-1);
        for (std::size_t k = 0; k < terrainCodes_.size(); ++k)
            if (terrainCodes_[k] >= 1 && terrainCodes_[k] == rec_.Tres)
                cboTRes->setCurrentIndex(static_cast<int>(k));
        ShowPattern();
    } catch (...) {
        // Cleared on failure too; otherwise Tick would ignore every later edit.
        updating_ = false;
        Trap("UpdateForm");
        return;
    }
    boxes_.DeclareLevel(optSig[1]->isChecked());
    // Marks the texts just filled in as the ones shown, against which later typing is judged.
    boxes_.Shown();
    updating_ = false;
}

// Puts a group in or out of the edit. setChecked raises toggled, which refreshes Apply through
// UpdateApply, but not clicked, so Settled has to be called here when ticking.
void frmTVEditMultiContour::Tick(int box, bool on)
{
    if (updating_)
        return;
    Checked[static_cast<std::size_t>(box)]->setChecked(on);
    if (on)
        boxes_.Settled(box);
}

// Typed text goes through boxes_ rather than straight to Tick, because text put back to what the
// box showed must not tick its group.
void frmTVEditMultiContour::BoxEdited(int box)
{
    if (!updating_)
        boxes_.Typed(box);
}

void frmTVEditMultiContour::UpdateApply()
{
    bool any = false;
    for (QCheckBox* c : Checked)
        any = any || c->isChecked();
    cmdApply->setEnabled(any);
}

tvmgr::MultiFlags frmTVEditMultiContour::Ticks() const { return companion::ReadTicks<tvmgr::MultiFlags>(Checked, false); }

void frmTVEditMultiContour::tbxdBu_Change()
{
    const QString t = tbxdBu->text().trimmed();
    if (t.isEmpty())
        return Tick(4, false);
    bool ok = false;
    const float v = t.toFloat(&ok);
    // Not a number (a decimal comma, a sign typed alone): the level is out
    // of the edit until the box shows one again, so Apply never writes a
    // level the box does not show.
    if (!ok)
        return Tick(4, false);
    // rec_.dBu is kept in dBu whatever unit is shown: 1 typed as mV/m is stored as 60.
    rec_.dBu = optSig[1]->isChecked() ? modPropagation::mV_to_dB(v) : v;
    BoxEdited(4);
}

void frmTVEditMultiContour::optSig_Click(int i)
{
    bool ok = false;
    const float v = tbxdBu->text().trimmed().toFloat(&ok);
    if (!ok)
        return;
    // The box held the level in the other unit.
    rec_.dBu = i == 1 ? v : modPropagation::mV_to_dB(v);
    // setText below runs tbxdBu_Change, which stores the rounded text in rec_.dBu. For example, 54
    // dBu shows as 0.50 mV/m, which reads back as about 53.98; the kept value puts 54 back.
    const float keep = rec_.dBu;
    tbxdBu->setText(LevelText(keep, i == 1));
    rec_.dBu = keep;   // the shown, rounded text does not move the level
    boxes_.DeclareLevel(i == 1);
    boxes_.LevelShown();
}

// Switches the sample between omni and directional. An omni record turned directional gets the
// name "Edited", while a pattern that already has another name keeps it. APat is not touched, so
// going to Omni and back shows the same values, but under the name "Edited".
void frmTVEditMultiContour::optPattern_Click(int i)
{
    if (i == 1) {
        if (rec_.ant == QLatin1String("Omni"))
            rec_.ant = QStringLiteral("Edited");
    } else {
        rec_.ant = QStringLiteral("Omni");
    }
    tbxRotation->setEnabled(i == 1);
    cmdBrowse->setEnabled(i == 1);
    qvXAntDisp1->setVisible(i == 1);
    Tick(7);
}

void frmTVEditMultiContour::ShowPattern()
{
    // The sample's own pattern (the one Apply hands on).
    std::vector<double> values(rec_.APat.begin(), rec_.APat.end());
    qvXAntDisp1->setOrient(qvXAntDisp::Azimuth);
    qvXAntDisp1->SetField(values);
}

void frmTVEditMultiContour::cmdBrowse_Click()
{
    try {
        if (tvedit::ChoosePattern(rec_)) {
            // The refill uses rec_, which now holds the chosen pattern. Tick has to come after it,
            // since ticks are ignored during the fill.
            UpdateForm();
            Tick(7);
        }
    } catch (...) {
        Trap("cmdBrowse_Click");
    }
    // Runs whether the pattern was taken, cancelled or failed; the host may leave this hook unset.
    if (TVContourEngine().host.rescaleMap)
        TVContourEngine().host.rescaleMap();
}

void frmTVEditMultiContour::cboTRes_Change(int index)
{
    if (index < 0 || index >= static_cast<int>(terrainCodes_.size()))
        return;
    // An entry without data ("No 3-sec Data", ...) changes nothing.
    const int code = terrainCodes_[static_cast<std::size_t>(index)];
    // The list then shows that entry, but rec_.Tres and the tick stay as they were.
    if (code < 1)
        return;
    rec_.Tres = static_cast<std::int16_t>(code);
    Tick(6);
}

void frmTVEditMultiContour::SetColor(std::int32_t color)
{
    rec_.Color = color;
    Tick(3);
}

void frmTVEditMultiContour::cmdApply_Click()
{
    // Refused text stops here, before any contour or the manager's state is touched.
    if (!boxes_.ReadNumbers(rec_, optSig[1]->isChecked()))
        return;
    try {
        // The ticks are read before the texts are marked as shown and the button is disabled, so
        // the update works from what the user had chosen.
        const auto use = companion::ReadTicks<tvmgr::MultiFlags>(Checked, true);
        // What the boxes show now is what the selection holds.
        boxes_.Shown();
        cmdApply->setEnabled(false);
        TVContourEngine().gTVMultiEditResult = QStringLiteral("OK");
        // With the manager open, its selection is updated; without it, only the current record, as
        // a range of one.
        if (frmTVContour* m = frmTVContour::Instance()) {
            m->MultiUpdate(use, rec_);
        } else {
            const int r = TVContourIndex();
            tvmgr::MultiUpdateRange(r, r, rec_, use);
        }
        // The window stays open after Apply, so the manager must be locked again once the update
        // is done.
        LockManager(true);
        SetJobChanged(true);
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

void frmTVEditMultiContour::cmdOK_Click()
{
    // A refused box keeps the window open, whether or not Apply was offered.
    if (!boxes_.ReadNumbers(rec_, optSig[1]->isChecked()))
        return;
    companion::ApplyThenClose(this, cmdApply, [this] { cmdApply_Click(); });
}

// Edits since the last Apply exist only in rec_ and go with the window. Nothing here undoes an
// earlier Apply.
void frmTVEditMultiContour::cmdCancel_Click() { companion::CloseCancelled(this, TVContourEngine().gTVMultiEditResult); }

void frmTVEditMultiContour::closeEvent(QCloseEvent* event)
{
    // Releases the lock taken in Load. The title bar's close button comes here without passing
    // through cmdCancel_Click, so the release belongs here and not in the button handlers.
    LockManager(false);
    contourmgr::ShowMain();
    event->accept();
}

void frmTVEditMultiContour::keyPressEvent(QKeyEvent* event)
{
    // A plain QWidget, unlike a QDialog, does not close on Esc by itself. Esc with a modifier and
    // all other keys go on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdCancel_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

/*
 * Edits several contours at once through one sample record, work_, and eight groups of fields,
 * each behind its own tick box. Open loads the current contour into work_ and locks the contour
 * manager, and the handlers then write the edits into work_ and mark their groups. Apply puts
 * work_ in the engine's gCurContour and passes the ticks as flags to the manager's MultiUpdate.
 * updating_ tells the handlers that the form itself, not the user, is changing the widgets.
 * Form_Unload unlocks the manager again and has to run whichever way the window goes.
 */
#include "app/contours/manager/frmEditMultiContour.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/frmContour.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/core/modUtils.h"
#include "app/core/windows/modUtilsWindows.h"
#include "app/jobs/JobHooks.h"
#include "app/core/modBinDB.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/ui/VbColor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <optional>

namespace {

void EditMultiTrap(const char* procedure) { companion::Trap("frmEditMultiContour", procedure); }

QString DefnName(int code)
{
    return QString::fromStdString(modBinDB::GetDBDefn(static_cast<std::int16_t>(code)).DBName.trimmed()).trimmed();
}

// The source code of the reader in a slot; below 1 when it has no data.
int ReaderCode(int slotCode)
{
    const RasterGrid* r = modPropagation::TerrainReaderFor(slotCode);
    return r && r->IsOpen() ? r->SourceCode() : 0;
}

void EnableManager(bool on) { companion::LockManager(frmContour::Instance(), !on); }

// The FM class table's ERP.
constexpr numberbox::Range kMultiErpKw = kFMErp_kW;

// The first computed contour of the manager's selection (the current record
// alone without a manager); nullopt when all of it is drawn by hand.
std::optional<FMContourInfo> FirstComputedSelected()
{
    const ContourEngineState& s = ContourEngine();
    const frmContour* m = frmContour::Instance();
    // The range counts from 1, includes both ends and is cut to the contours that exist: with two
    // contours, a selection of 0 to 3 checks 1 and 2. An index of 0 without a manager checks
    // nothing.
    const auto [lo, hi] = m ? m->SelectedRange() : std::pair{s.gContourIndex, s.gContourIndex};
    for (int r = std::max(lo, 1); r <= std::min(hi, static_cast<int>(s.gContours.size())); ++r)
        if (!contourmgr::DrawnByHand(s.gContours[static_cast<std::size_t>(r - 1)]))
            return s.gContours[static_cast<std::size_t>(r - 1)];
    return std::nullopt;
}

}  // namespace


// ---- the dialog ----------------------------------------------------------------

frmEditMultiContour* frmEditMultiContour::Instance()
{
    frmEditMultiContour* f = WindowSlot<frmEditMultiContour>().data();
    // A closed window can stay in the slot until it is destroyed; unloaded_ keeps it from being
    // taken for an open one.
    return f && !f->unloaded_ ? f : nullptr;
}

// Form_Load runs here and not in the constructor, so the window is filled from the current record
// just before it shows.
frmEditMultiContour* frmEditMultiContour::Open()
{
    auto* f = companion::OpenFresh(Instance(), [] { return new frmEditMultiContour(modUtilForm::MainWindow()); });
    f->Form_Load();
    f->show();
    return f;
}

frmEditMultiContour::frmEditMultiContour(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditMultiContour"));
    setModal(false);
    // Makes the tick box of group i. The index identifies the group throughout: 0 name, 1
    // description, 2 ERP, 3 colour, 4 signal level, 5 curve, 6 terrain, 7 antenna with its
    // rotation. ReadTicks turns the array into MultiFlags, so a changed order has to match there
    // too.
    auto sw = [this](int i, QGroupBox* box) {
        Checked[static_cast<std::size_t>(i)] = new QCheckBox(box);
        // setChecked does not emit clicked, so code that ticks a group has to see to the Apply
        // button itself.
        connect(Checked[static_cast<std::size_t>(i)], &QCheckBox::clicked, this, [this, i] {
            boxes_.Settled(i);
            Checked_Click();
        });
        return Checked[static_cast<std::size_t>(i)];
    };
    auto frame = [this](const char* caption) { return new QGroupBox(QString::fromLatin1(caption), this); };
    // A frame of one text field behind its switch.
    auto textFrame = [&](int i, const char* caption, QLineEdit*& box) {
        QGroupBox* f = frame(caption);
        box = new QLineEdit(f);
        auto* l = new QHBoxLayout(f);
        l->addWidget(sw(i, f));
        l->addWidget(box);
        return f;
    };

    QGroupBox* fID = textFrame(0, "Contour ID", tbxID);
    QGroupBox* fAdj = textFrame(1, "Description", tbxAdj);
    QGroupBox* fErp = textFrame(2, "ERP (kW)", tbxERP);
    QGroupBox* fCol = frame("Color");
    ColorSample = new QLabel(fCol);
    ColorSample->setAutoFillBackground(true);
    ColorSample->setMinimumSize(40, 18);
    lbChangeColor = new QPushButton(QStringLiteral("Change..."), fCol);
    lbChangeColor->setFlat(true);
    auto* l3 = new QHBoxLayout(fCol);
    l3->addWidget(sw(3, fCol));
    l3->addWidget(ColorSample);
    l3->addWidget(lbChangeColor);
    QGroupBox* fSig = frame("Signal Level");
    tbxdBu = new QLineEdit(fSig);
    optSig[0] = new QRadioButton(QStringLiteral("dB(uV)"), fSig);
    optSig[1] = new QRadioButton(QStringLiteral("mV/m"), fSig);
    auto* l4 = new QHBoxLayout(fSig);
    l4->addWidget(sw(4, fSig));
    l4->addWidget(tbxdBu);
    l4->addWidget(optSig[0]);
    l4->addWidget(optSig[1]);
    QGroupBox* fCurve = frame("Curve");
    optCurve[0] = new QRadioButton(QStringLiteral("50:50"), fCurve);
    optCurve[1] = new QRadioButton(QStringLiteral("50:10"), fCurve);
    auto* l5 = new QHBoxLayout(fCurve);
    l5->addWidget(sw(5, fCurve));
    l5->addWidget(optCurve[0]);
    l5->addWidget(optCurve[1]);
    QGroupBox* fTer = frame("Terrain Resolution:");
    cboTRes = new QComboBox(fTer);
    cboTRes->setEditable(true);
    auto* l6 = new QHBoxLayout(fTer);
    l6->addWidget(sw(6, fTer));
    l6->addWidget(cboTRes, 1);
    QGroupBox* fAnt = frame("Antenna");
    optPattern[0] = new QRadioButton(QStringLiteral("Omni"), fAnt);
    optPattern[1] = new QRadioButton(QStringLiteral("Directional"), fAnt);
    cmdBrowse = new QPushButton(QStringLiteral("Browse..."), fAnt);
    fraRotation = new QGroupBox(QStringLiteral("Rotation"), fAnt);
    tbxRotation = new QLineEdit(fraRotation);
    (new QHBoxLayout(fraRotation))->addWidget(tbxRotation);
    qvXAntDisp1 = new qvXAntDisp(fAnt);
    auto* l7 = new QGridLayout(fAnt);
    l7->addWidget(sw(7, fAnt), 0, 0);
    l7->addWidget(optPattern[0], 0, 1);
    l7->addWidget(optPattern[1], 1, 1);
    l7->addWidget(cmdBrowse, 2, 1);
    l7->addWidget(fraRotation, 3, 1);
    l7->addWidget(qvXAntDisp1, 0, 2, 4, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    companion::AddButtons(this, buttons,
                          {{&cmdApply, "Apply", [this] { cmdApply_Click(); }},
                           {&cmdOK, "OK", [this] { cmdOK_Click(); }},
                           {&cmdCancel, "Cancel", [this] { cmdCancel_Click(); }}});
    // Return in a box is OK's, not the colour's "Change...".
    cmdOK->setDefault(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(fID, 0, 0);
    grid->addWidget(fAdj, 0, 1);
    grid->addWidget(fErp, 1, 0);
    grid->addWidget(fCol, 1, 1);
    grid->addWidget(fSig, 2, 0);
    grid->addWidget(fCurve, 2, 1);
    grid->addWidget(fTer, 3, 0, 1, 2);
    grid->addWidget(fAnt, 4, 0, 1, 2);
    grid->addLayout(buttons, 5, 0, 1, 2);

    // LoadRecord shuts these frames off when the selection holds no computed contour.
    computedFrames_ = {fErp, fCurve, fTer, fAnt};
    boxes_.Declare(kMultiErpKw, false);
    connect(tbxID, &QLineEdit::textChanged, this, &frmEditMultiContour::tbxID_Change);
    connect(tbxAdj, &QLineEdit::textChanged, this, &frmEditMultiContour::tbxAdj_Change);
    connect(tbxERP, &QLineEdit::textChanged, this, &frmEditMultiContour::tbxERP_Change);
    connect(tbxdBu, &QLineEdit::textChanged, this, &frmEditMultiContour::tbxdBu_Change);
    connect(tbxRotation, &QLineEdit::textChanged, this, &frmEditMultiContour::tbxRotation_Change);
    for (int i = 0; i < 2; ++i) {
        connect(optSig[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optSig_Click(i); });
        connect(optCurve[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optCurve_Click(i); });
        connect(optPattern[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { optPattern_Click(i); });
    }
    connect(cboTRes, &QComboBox::currentTextChanged, this, &frmEditMultiContour::cboTRes_Change);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmEditMultiContour::cmdBrowse_Click);
    connect(lbChangeColor, &QPushButton::clicked, this, &frmEditMultiContour::lbChangeColor_Click);
}

// Covers a window destroyed without a close event, which would otherwise leave the manager locked.
frmEditMultiContour::~frmEditMultiContour() { Form_Unload(); }

void frmEditMultiContour::Form_Load()
{
    try {
        updating_ = false;
        EnableManager(false);
        ContourEngine().gMultiEditResult.clear();
        modUtilForm::UpdateFormList("frmEditMultiContour", "Load");
        // Settled before LoadRecord, because UpdateForm formats the level in the unit that
        // sigIndex_ names.
        sigIndex_ = frmContour::CurrentFieldUnits() == 1 ? 1 : 0;
        optSig[static_cast<std::size_t>(sigIndex_)]->setChecked(true);
        companion::MoveToKept(this, "frmEditMultiContour");
        resize(modUtilForm::PxX(5400), modUtilForm::PxY(modUtilForm::WindowTitleHeight() + 4300));
        setWindowTitle(QStringLiteral("Edit Multiple Contours:"));
        // The list is filled before the record is loaded: its text changes run cboTRes_Change,
        // which can write to work_, and LoadRecord then overwrites that with the record.
        FillTerrainList();
        LoadRecord();
        cmdApply->setEnabled(false);
    } catch (...) {
        EditMultiTrap("Form_Load");
    }
}

void frmEditMultiContour::FillTerrainList()
{
    // The order matters: the captions in none and the indexes used by cboTRes_Change follow it, so
    // they have to change together. A reader without data gives 0, and its row then shows the
    // caption instead of a name.
    readerCodes_ = {ReaderCode(7), ReaderCode(2), ReaderCode(1), ReaderCode(3)};
    const char* none[4] = {"No 1-sec Data", "No 3-sec Data", "No GLOBE Data", "No FCC Data"};
    updating_ = true;
    cboTRes->clear();
    for (std::size_t i = 0; i < 4; ++i)
        cboTRes->addItem(readerCodes_[i] < 1 ? QString::fromLatin1(none[i]) : DefnName(readerCodes_[i]));
    // A combo box makes the first item added to it current, so that choice is taken back here.
    cboTRes->setCurrentIndex(-1);
    cboTRes->setEditText(QString());
    updating_ = false;
}

// gContourIndex counts from 1; with no such record the form is left as it is. work_ is a copy, so
// the engine's contour stays untouched while the user edits.
void frmEditMultiContour::LoadRecord()
{
    const ContourEngineState& s = ContourEngine();
    if (s.gContourIndex < 1 || s.gContourIndex > static_cast<int>(s.gContours.size()))
        return;
    work_ = s.gContours[static_cast<std::size_t>(s.gContourIndex - 1)];
    // A drawn sample shows the computed fields of a computed contour of the
    // selection, the ones Apply would hand on to it.
    const std::optional<FMContourInfo> computed = FirstComputedSelected();
    if (computed && contourmgr::DrawnByHand(work_))
        contourmgr::CopyMultiFields(work_, *computed, contourmgr::ComputedOnly());
    for (QGroupBox* f : computedFrames_)
        f->setEnabled(computed.has_value());
    UpdateForm();
}

// Shows work_ in the widgets. setText and setEditText run the change handlers at once, and these
// still write to work_; updating_ only stops them from ticking a group or enabling Apply.
void frmEditMultiContour::UpdateForm()
{
    updating_ = true;
    try {
        tbxID->setText(ContourName(work_.ID));
        // The record holds dBu whatever unit is shown: 60 dBu appears as 60, or as 1.0 in mV/m.
        if (sigIndex_ == 0)
            tbxdBu->setText(contourmgr::VbFormat(work_.dBu, QStringLiteral("###")));
        else
            tbxdBu->setText(contourmgr::VbFormat(modPropagation::dB_to_mV(work_.dBu), QStringLiteral("##.0#")));
        if (work_.ant != QLatin1String("Omni")) {
            optPattern[1]->setChecked(true);
            optPattern_Click(1);
            tbxRotation->setText(QString::number(work_.ant_rot));
            qvXAntDisp1->setOrient(qvXAntDisp::Azimuth);
            // The record's own pattern: the one Apply hands on.
            qvXAntDisp1->SetField(std::vector<double>(work_.APat.begin(), work_.APat.end()));
        } else {
            optPattern[0]->setChecked(true);
            optPattern_Click(0);
        }
        tbxERP->setText(QString::number(static_cast<double>(work_.mERP)));
        if (work_.Tres == -1 || work_.Tres == 0)
            cboTRes->setEditText(QString());
        else if (work_.Tres == 1 || work_.Tres == 3 || work_.Tres == 2 || work_.Tres == 8)
            cboTRes->setEditText(DefnName(work_.Tres));
        SetColor(work_.Color);
        optCurve[work_.Curve == 1 ? 1 : 0]->setChecked(true);
        tbxAdj->setText(work_.Adjacency);
    } catch (...) {
        // Without this reset an exception would leave updating_ set, and later edits would no
        // longer tick their groups.
        updating_ = false;
        EditMultiTrap("UpdateForm");
        return;
    }
    boxes_.DeclareLevel(sigIndex_ == 1);
    boxes_.Shown();
    updating_ = false;
}

// False means a box was refused, and the callers then stop before they hand anything on.
bool frmEditMultiContour::ReadBoxes() { return boxes_.ReadNumbers(work_, sigIndex_ == 1); }

void frmEditMultiContour::SetColor(std::int32_t color)
{
    QPalette pal = ColorSample->palette();
    pal.setColor(QPalette::Window, VbToQColor(color));
    ColorSample->setPalette(pal);
}

// For edits complete in one step, such as a colour or a curve: the group is ticked and Apply
// enabled outright.
void frmEditMultiContour::Edited(int sw)
{
    if (updating_)
        return;
    Checked[static_cast<std::size_t>(sw)]->setChecked(true);
    boxes_.Settled(sw);
    cmdApply->setEnabled(true);
}

// For text still being typed: boxes_ is told first, and Apply is then worked out from the ticks as
// they stand.
void frmEditMultiContour::BoxEdited(int sw)
{
    if (updating_)
        return;
    boxes_.Typed(sw);
    Checked_Click();
}

// Gives the trimmed text and whether there is any. On false the calling handler stops, so work_
// keeps the last value it took.
bool frmEditMultiContour::Typed(int sw, const QLineEdit* box, QString& text)
{
    text = box->text().trimmed();
    // An emptied box takes its group out of the edit.
    if (text.isEmpty())
        Checked[static_cast<std::size_t>(sw)]->setChecked(false);
    return !text.isEmpty();
}

void frmEditMultiContour::tbxID_Change()
{
    if (QString t; Typed(0, tbxID, t)) {
        work_.ID = t;
        BoxEdited(0);
    }
}

void frmEditMultiContour::tbxAdj_Change()
{
    if (QString t; Typed(1, tbxAdj, t)) {
        work_.Adjacency = t;
        BoxEdited(1);
    }
}

void frmEditMultiContour::tbxERP_Change()
{
    if (QString t; Typed(2, tbxERP, t)) {
        // A text that is not one number is not taken; Apply refuses it by the box's name.
        if (const auto erp = modPropagation::TextNumber(t))
            work_.mERP = static_cast<float>(*erp);
        BoxEdited(2);
    }
}

void frmEditMultiContour::tbxdBu_Change()
{
    try {
        QString t;
        if (!Typed(4, tbxdBu, t))
            return;
        bool ok = false;
        const double v = t.toDouble(&ok);
        // Not a number (a decimal comma, a sign typed alone): the level is
        // out of the edit until the box shows one again, so Apply never
        // writes a level the box does not show. The comma itself is told
        // once, when the box is left.
        if (!ok) {
            if (!updating_) {
                Checked[4]->setChecked(false);
                Checked_Click();
            }
            return;
        }
        // A level in mV/m is converted before it is stored: 1 typed as mV/m becomes 60 dBu.
        work_.dBu = sigIndex_ == 1 ? modPropagation::mV_to_dB(static_cast<float>(v)) : static_cast<float>(v);
        BoxEdited(4);
    } catch (...) {
        EditMultiTrap("tbxdBu_Change");
    }
}

void frmEditMultiContour::tbxRotation_Change()
{
    try {
        // NAN stands for a text that is no number; it fails both comparisons below, so the record
        // keeps its rotation. 90.5 gives 90 and 91.5 gives 92, while 40000 does not fit the 16-bit
        // field and is not stored.
        const double v = std::nearbyint(modPropagation::TextNumber(tbxRotation->text()).value_or(NAN));   // halves to even
        // A rotation being typed may pass for a while what a record holds:
        // it is refused by name at Apply or OK, not trapped key by key.
        if (v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max())
            work_.ant_rot = static_cast<std::int16_t>(v);
        BoxEdited(7);
    } catch (...) {
        EditMultiTrap("tbxRotation_Change");
    }
}

void frmEditMultiContour::optSig_Click(int index)
{
    try {
        if (index == sigIndex_)
            return;
        const double n = modPropagation::TextNumber(tbxdBu->text()).value_or(0.0);
        if (std::fabs(n) > std::numeric_limits<float>::max())
            return;
        // The unit has to change before the box is refilled, because setText runs tbxdBu_Change at
        // once, and that reads the text in the unit sigIndex_ names. Going from 60 dBu to mV/m
        // puts 1.0 in the box; under the old index it would be taken as 1 dBu.
        sigIndex_ = index;
        optSig[static_cast<std::size_t>(index)]->setChecked(true);
        if (index == 1) {
            work_.dBu = static_cast<float>(n);
            tbxdBu->setText(contourmgr::VbFormat(modPropagation::dB_to_mV(work_.dBu), QStringLiteral("##.0#")));
        } else {
            work_.dBu = modPropagation::mV_to_dB(static_cast<float>(n));
            tbxdBu->setText(contourmgr::VbFormat(work_.dBu, QStringLiteral("####")));
        }
        boxes_.DeclareLevel(index == 1);
        boxes_.LevelShown();
    } catch (...) {
        EditMultiTrap("optSig_Click");
    }
}

// Runs for typed text as well as list choices, so the source is found by name. The match gives a
// position in readerCodes_, and the record takes the code held there: the names of codes 2 and 8
// both lead to position 1, so work_.Tres gets the code that reader reported. A half-typed name
// that matches nothing changes nothing.
void frmEditMultiContour::cboTRes_Change()
{
    try {
        const QString t = cboTRes->currentText();
        int reader = -1;   // index into readerCodes_
        if (t == DefnName(1))
            reader = 2;
        else if (t == DefnName(3))
            reader = 3;
        else if (t == DefnName(2) || t == DefnName(8))
            reader = 1;
        if (reader < 0)
            return;
        work_.Tres = static_cast<std::int16_t>(readerCodes_[static_cast<std::size_t>(reader)]);
        work_.Site_HAT = -999.0f;
        Edited(6);
    } catch (...) {
        EditMultiTrap("cboTRes_Change");
    }
}

void frmEditMultiContour::optPattern_Click(int index)
{
    optPattern[static_cast<std::size_t>(index)]->setChecked(true);
    if (index == 0) {
        // More than a caption: UpdateForm decides by this name whether the record is directional.
        work_.ant = QStringLiteral("Omni");
        cmdBrowse->setEnabled(false);
        fraRotation->setEnabled(false);
        qvXAntDisp1->setVisible(false);
    } else {
        // Choosing Omni overwrote the pattern's name, so coming back to Directional gives
        // "Edited", while the values in APat were kept.
        if (work_.ant == QLatin1String("Omni"))
            work_.ant = QStringLiteral("Edited");
        cmdBrowse->setEnabled(true);
        fraRotation->setEnabled(true);
        qvXAntDisp1->setVisible(true);
    }
    Edited(7);
}

// The editor gets its starting pattern through gPatternContour, a copy of work_. After an
// exception the code still runs on to the last line, which gives gCallingForm its earlier name
// back.
void frmEditMultiContour::cmdBrowse_Click()
{
    QString& caller = Globals().gCallingForm;
    const QString kept = caller;
    try {
        caller = QStringLiteral("frmEditMultiContour");
        contourmgr::gPatternContour() = work_;
        if (const auto r = contourmgr::EditAntPattern()) {
            work_.ant = r->ant;
            work_.ant_rot = r->ant_rot;
            work_.APat = r->APat;
            UpdateForm();
            // UpdateForm works under updating_ and ticks nothing, so the antenna group is ticked
            // and Apply enabled by hand.
            Checked[7]->setChecked(true);
            cmdApply->setEnabled(true);
        }
    } catch (...) {
        EditMultiTrap("cmdBrowse_Click");
    }
    caller = kept;
}

void frmEditMultiContour::lbChangeColor_Click()
{
    try {
        std::int32_t start = work_.Color;
        const std::int32_t c = modUtils::getColorDialog(start);
        if (c == -1)
            return;
        work_.Color = c;
        SetColor(c);
        Edited(3);
    } catch (...) {
        EditMultiTrap("lbChangeColor_Click");
    }
}

void frmEditMultiContour::optCurve_Click(int index)
{
    optCurve[static_cast<std::size_t>(index)]->setChecked(true);
    // The button's index is the record's value: 0 for 50:50, 1 for 50:10. UpdateForm shows a value
    // other than 1 as 50:50.
    work_.Curve = static_cast<std::int16_t>(index);
    Edited(5);
}

void frmEditMultiContour::Checked_Click()
{
    bool any = false;
    for (QCheckBox* c : Checked)
        any = any || c->isChecked();
    cmdApply->setEnabled(any);
}

// The boxes are read before the engine is touched, so a refused one leaves gCurContour and the
// contours as they were.
void frmEditMultiContour::cmdApply_Click()
{
    if (!ReadBoxes())
        return;
    try {
        const auto flags = companion::ReadTicks<contourmgr::MultiFlags>(Checked, true);
        // What the boxes show now is what the selection holds.
        boxes_.Shown();
        cmdApply->setEnabled(false);
        ContourEngineState& s = ContourEngine();
        s.gMultiEditResult = QStringLiteral("OK");
        // MultiUpdate is given only the flags, so the edited values have to be in gCurContour
        // before the call.
        s.gCurContour = work_;
        if (frmContour* m = frmContour::Instance())
            m->MultiUpdate(flags);
        SetJobChanged(true);
    } catch (...) {
        EditMultiTrap("cmdApply_Click");
    }
}

void frmEditMultiContour::cmdOK_Click()
{
    // A refused box keeps the window open, whether or not Apply was offered.
    if (!ReadBoxes())
        return;
    companion::ApplyThenClose(this, cmdApply, [this] { cmdApply_Click(); });
}

// Edits not yet applied exist only in work_, so no contour has to be rolled back.
void frmEditMultiContour::cmdCancel_Click() { companion::CloseCancelled(this, ContourEngine().gMultiEditResult); }

// Esc is the Cancel button.
void frmEditMultiContour::reject() { cmdCancel_Click(); }

// Closing a window need not destroy it, so the manager is unlocked here and not left to the
// destructor.
void frmEditMultiContour::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmEditMultiContour::Form_Unload()
{
    if (unloaded_)
        return;
    // Set before the rest, because closeEvent and the destructor both come here and the second
    // call must do nothing. From this point Instance() returns null.
    unloaded_ = true;
    companion::KeepPlace(this, "frmEditMultiContour", true, "Unload");
    EnableManager(true);
}

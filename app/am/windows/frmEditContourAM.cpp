/*
 * Edits one AM contour record picked in the contour manager. Open builds the window, and Form_Load
 * locks the manager and has LoadRecord copy the record into mStored and into the shared
 * gEditAMContour. From then on the boxes and choices write into the shared copy as they change,
 * while mStored keeps the last stored state. mChangePending and mRecalc say whether something
 * waits for Apply and whether the distances must be computed again. Apply checks the boxes, hands
 * both copies to amedit::ApplyEdit and takes its result as the new starting point for both.
 * Form_Unload, reached by closing or by destruction, unlocks the manager.
 */
#include "app/am/windows/frmEditContourAM.h"

#include "app/am/AMContourGroup.h"
#include "app/am/modAMContour.h"
#include "app/am/windows/AMContourEdit.h"
#include "app/am/windows/AMContourManager.h"
#include "app/am/windows/AMContourPrint.h"
#include "app/am/windows/frmContourAM.h"
#include "app/contours/ContourFile.h"
#include "app/contours/FMContourInfo.h"
#include "components/am/records/AmRecords.h"
#include "app/contours/editor/PopArea.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/StoredFlags.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/TextNumber.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/VbColor.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Form_Load locks the manager and Form_Unload unlocks it, so any new way out of the editor has to
// pass through Form_Unload.
void LockManager(bool locked) { companion::LockManager(frmContourAM::Instance(), locked); }

// The area, population and overlap functions take an FMContourInfo, so the AM record is recast as
// one. Just the ID, the site and the 360 distances, narrowed to float, are carried over; every
// other field keeps its default and must not be relied on in the result.
FMContourInfo AsShape(const AMContourInfo& r)
{
    FMContourInfo f;
    f.ID = r.ID;
    f.Site = r.Site;
    for (std::size_t i = 0; i < 360; ++i)
        f.Dist_to_Cont[i] = static_cast<float>(r.Dist_to_Cont[i]);
    return f;
}

}  // namespace

// A window that has run Form_Unload may still exist for a while, so it is reported as gone here
// and callers get null instead of an editor that has already let go of the manager.
frmEditContourAM* frmEditContourAM::Instance()
{
    frmEditContourAM* f = WindowSlot<frmEditContourAM>().data();
    return f && !f->unloaded_ ? f : nullptr;
}

// Returns null when no record is selected; LoadRecord depends on this check, because it indexes
// the records by the selection. Form_Load runs after the constructor since it fills the boxes the
// constructor makes, and before show, so the window first appears with its record in place.
frmEditContourAM* frmEditContourAM::Open()
{
    if (!ammgr::HasSelectedRecord())
        return nullptr;
    auto* f = companion::OpenFresh(Instance(), [] { return new frmEditContourAM(modUtilForm::MainWindow()); });
    f->Form_Load();
    f->show();
    return f;
}

namespace {

// What the number boxes take: the AM engines' power and band and the AM
// contour's level and conductivity.
constexpr numberbox::Range kAmPowerKw = kAmPower_kW;
constexpr numberbox::Range kAmFreqKhz = kAmBand_kHz;
constexpr numberbox::Range kAmLevelMvm = kAmContourLevel_mVm;
constexpr numberbox::Range kAmLevelDbu = kAmContourLevel_dBu;

}  // namespace

// The order matters: the build methods add their tabs to tbsOptions and set tool tips by the fixed
// indexes 0, 1 and 2, and the wiring needs every box to exist. Text set while building, such as
// the preset conductivity, comes before the wiring and so does not reach the shared edit.
frmEditContourAM::frmEditContourAM(QWidget* parent) : ContourEditorCore(parent, "frmEditContourAM")
{
    setWindowTitle(QStringLiteral("Contour Details:"));

    MakePages(2);
    BuildGeneralPage();
    BuildConductivityPage();
    BuildPopAreaPage();
    BuildButtonColumn();
    WireGeneralBoxes();
    WireChoices();
    DeclareNumberBoxes();
}

// The first page: the contour's name, colour, power, visibility, level and place.
void frmEditContourAM::BuildGeneralPage()
{
    auto* general = new QWidget;
    auto* gl = new QFormLayout(general);
    tbxID = new QLineEdit;
    tbxDesc = new QLineEdit;
    // The button doubles as the colour sample: flat and filled, it shows the Button colour of its
    // palette, which LoadRecord and cmdColor_Click set.
    cmdColor = new QPushButton;
    cmdColor->setFlat(true);
    cmdColor->setAutoFillBackground(true);
    tbxPwrKW = new QLineEdit;
    // Radio buttons under one parent exclude each other. Show/Hide and the two level units
    // therefore each get a widget of their own; placed directly on the page, all four would form
    // one group and picking a unit would clear the visibility.
    auto* vis = new QWidget;
    auto* vl = new QHBoxLayout(vis);
    vl->setContentsMargins(0, 0, 0, 0);
    optVisible[0] = new QRadioButton(QStringLiteral("Show"));
    optVisible[1] = new QRadioButton(QStringLiteral("Hide"));
    vl->addWidget(optVisible[0]);
    vl->addWidget(optVisible[1]);
    auto* sig = new QWidget;
    auto* sl = new QHBoxLayout(sig);
    sl->setContentsMargins(0, 0, 0, 0);
    tbxmVm = new QLineEdit;
    // The index of a unit button is the value of mFieldUnits: 0 is dB(uV), 1 is mV/m.
    optSig[0] = new QRadioButton(QStringLiteral("dB(uV)"));
    optSig[1] = new QRadioButton(QStringLiteral("mV/m"));
    sl->addWidget(tbxmVm);
    sl->addWidget(optSig[0]);
    sl->addWidget(optSig[1]);
    tbxFreq = new QLineEdit;
    // LoadRecord replaces this caption with the datum the coordinates are really shown in.
    Frame17 = new QLabel(QStringLiteral("Latitude/Longitude {NAD-83}"));
    lblLat = new QLabel;
    lblLon = new QLabel;
    companion::AddRows(gl, {{"Contour ID:", tbxID}, {"Description:", tbxDesc}, {"Color", cmdColor}, {"Power (kW)", tbxPwrKW},
                            {"Visibility", vis}, {"Signal Level", sig}, {"Frequency (kHz)", tbxFreq}});
    gl->addRow(Frame17);
    gl->addRow(lblLat, lblLon);
    tbsOptions->addTab(general, QStringLiteral("General"));
    tbsOptions->setTabToolTip(0, QStringLiteral("Set General Contour Options"));
}

// The ground the contour is computed over: a database, a constant or the user's file.
void frmEditContourAM::BuildConductivityPage()
{
    // All four ground buttons end up with this page as their parent, even the one in the nested
    // row, so they form a single exclusive group. Their positions 0 to 3 are also the option
    // numbers used by LoadRecord and optConductivity_Click.
    auto* cond = new QWidget;
    auto* cl = new QVBoxLayout(cond);
    optConductivity[0] = new QRadioButton(QStringLiteral("Use M3 Database"));
    optConductivity[1] = new QRadioButton(QStringLiteral("Use R2 Database"));
    optConductivity[2] = new QRadioButton(QStringLiteral("Use Constant Value:"));
    optConductivity[3] = new QRadioButton(QStringLiteral("Use User Conductivity File:"));
    // This preset stays in the box when the loaded record has no constant rule, and becomes the
    // value used if the user then picks the constant.
    tbxConductivity = new QLineEdit(QStringLiteral("2.0"));
    tbxUserConductivityFile = new QLineEdit;
    cmdBrowse = new QPushButton(QStringLiteral("Browse"));
    cl->addWidget(optConductivity[0]);
    cl->addWidget(optConductivity[1]);
    auto* cr = new QHBoxLayout;
    cr->addWidget(optConductivity[2]);
    cr->addWidget(tbxConductivity);
    cr->addWidget(new QLabel(QStringLiteral("mS/m")));
    cl->addLayout(cr);
    cl->addWidget(optConductivity[3]);
    auto* fileBox = new QGroupBox(QStringLiteral("User Conductivity File:"));
    auto* fl = new QHBoxLayout(fileBox);
    fl->addWidget(tbxUserConductivityFile);
    fl->addWidget(cmdBrowse);
    cl->addWidget(fileBox);
    cl->addStretch();
    tbsOptions->addTab(cond, QStringLiteral("Conductivity"));
    tbsOptions->setTabToolTip(1, QStringLiteral("Set Conductivity Options"));
}

// What the contour holds, and what it overlaps.
void frmEditContourAM::BuildPopAreaPage()
{
    auto* pop = new QWidget;
    auto* pl = new QFormLayout(pop);
    lblArea = new QLabel;
    lblPop = new QLabel;
    cboOverlap = new QComboBox;
    lblOverlap = new QLabel;
    companion::AddRows(pl, {{"Contour Area:", lblArea}, {"Contour Pop-Count:", lblPop}, {"Overlap with:", cboOverlap},
                            {"", lblOverlap}});
    tbsOptions->addTab(pop, QStringLiteral("Pop/Area"));
    tbsOptions->setTabToolTip(2, QStringLiteral("Population Counts and Area in Contour"));
}

// The edit's buttons down the right of the pages.
void frmEditContourAM::BuildButtonColumn()
{
    auto* buttons = new QVBoxLayout;
    AddEditButtons(buttons, false);
    buttons->addSpacing(modUtilForm::PxY(300));
    companion::AddButtons(this, buttons,
                          {{&cmdExportChoose, "Export...", [this] { cmdExportChoose_Click(); }},
                           {&cmdPrint, "Print...", [this] { cmdPrint_Click(); }}});
    buttons->addStretch();
    auto* main = new QHBoxLayout(this);
    // The stretch of 1 gives extra width to the pages and leaves the button column at its own
    // size.
    main->addWidget(tbsOptions, 1);
    main->addLayout(buttons);
}

// The first page's boxes write into the edit as they are typed.
void frmEditContourAM::WireGeneralBoxes()
{
    // Runs during loading too, so setting the name rebuilds the ID from the name and App_ID;
    // LoadRecord puts the record's own ID back afterwards.
    connect(tbxID, &QLineEdit::textChanged, this, [this](const QString& t) {
        auto& e = ammgr::Shared().gEditAMContour;
        e.ID = MakeContourID(t, e.App_ID);
        ChangePending();
    });
    connect(tbxDesc, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!mLoading)
            ammgr::Shared().gEditAMContour.Descript = t;
        ChangePending();
    });
    // A box's text enters the edit only when the whole of it is a number ("12x" is none, not 12):
    // what the edit holds is what was typed, and OK refuses the rest by the box's name.
    const auto whole = [](const QString& t) -> std::optional<float> {
        const textnumber::Reading r = textnumber::Read(t.toStdString());
        if (!r.ok())
            return std::nullopt;
        return static_cast<float>(r.value);
    };
    // A text that is no whole number leaves the last good value in the edit but still marks a
    // change, so Apply is enabled and ReadBoxes gets to refuse the text. The frequency box works
    // the same way.
    connect(tbxPwrKW, &QLineEdit::textChanged, this, [this, whole](const QString& t) {
        if (const std::optional<float> v = whole(t))
            ammgr::Shared().gEditAMContour.PwrKW = *v;
        ChangePending();
        mRecalc = true;
    });
    connect(tbxFreq, &QLineEdit::textChanged, this, [this, whole](const QString& t) {
        if (const std::optional<float> v = whole(t))
            ammgr::Shared().gEditAMContour.Freq = *v;
        ChangePending();
        mRecalc = true;
    });
    // The edit holds the level in mV/m whatever unit is shown, so a dB(uV) entry is converted on
    // the way in. Nothing is written while mLoading is set, because the text is then a rounded
    // display of the level already held.
    connect(tbxmVm, &QLineEdit::textChanged, this, [this, whole](const QString& t) {
        // A level in dB(uV) past the box's range stays out of the edit as OK refuses it: its
        // conversion to mV/m would overflow (1000 dBu) while it is being typed.
        if (const std::optional<float> v = whole(t);
            v && !mLoading && (mFieldUnits == 1 || valuerange::Holds(kAmLevelDbu, *v)))
            ammgr::Shared().gEditAMContour.mVm = mFieldUnits == 1 ? *v : modPropagation::dB_to_mV(*v);
        ChangePending();
        mRecalc = true;
    });
}

// The choices and the conductivity page's boxes to their handlers.
void frmEditContourAM::WireChoices()
{
    // Qt emits clicked for a user's click but not for setChecked, so loading a record or setting a
    // button back does not run these handlers. Visibility is held as -1 for Show and 0 for Hide.
    for (int i = 0; i < 2; ++i) {
        connect(optSig[static_cast<std::size_t>(i)], &QRadioButton::clicked, this, [this, i] { optSig_Click(i); });
        connect(optVisible[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [i] { ammgr::Shared().gEditAMContour.Visible = i == 0 ? -1 : 0; });
    }
    for (QRadioButton* o : optConductivity)
        connect(o, &QRadioButton::clicked, this, &frmEditContourAM::optConductivity_Click);
    connect(tbxConductivity, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Text put here while another ground is chosen must not replace that rule. It waits in the
        // box until optConductivity_Click reads it.
        if (!optConductivity[2]->isChecked())
            return;
        ammgr::Shared().gEditAMContour.Cond_Rule = amedit::ConstantRule(t);
        MarkRecalc();
    });
    connect(tbxUserConductivityFile, &QLineEdit::textChanged, this, [this](const QString& t) {
        // Another file is other ground: the contour is computed anew on Apply.
        QString& rule = ammgr::Shared().gEditAMContour.Cond_Rule;
        // A half-typed path normally names no file and so leaves the rule alone. The comparison
        // keeps the same path from asking for another computation.
        if (optConductivity[3]->isChecked() && QFileInfo(t).isFile() && rule != t) {
            rule = t;
            MarkRecalc();
        }
    });
    connect(cmdColor, &QPushButton::clicked, this, &frmEditContourAM::cmdColor_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmEditContourAM::cmdBrowse_Click);
    // activated comes from a user's pick, so filling the list in LoadPopAreaTab does not start an
    // overlap measurement.
    connect(cboOverlap, &QComboBox::activated, this, [this](int) { ShowOverlap(); });
}

void frmEditContourAM::DeclareNumberBoxes()
{
    numberbox::Declare(tbxPwrKW, QStringLiteral("Power (kW)"), kAmPowerKw);
    numberbox::Declare(tbxFreq, QStringLiteral("Frequency (kHz)"), kAmFreqKhz);
    numberbox::Declare(tbxConductivity, QStringLiteral("Use Constant Value (mS/m)"), kAmConductivity_mSm);
    // A file's path, not a number: any printable text.
    tbxUserConductivityFile->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^\\x00-\\x1f]*")), tbxUserConductivityFile));
    DeclareLevel();
}

// The one level box has two names and two ranges, one for each unit. This has to run again
// whenever mFieldUnits changes, or a level would be judged by the other unit's limits; ShowLevel
// sees to that.
void frmEditContourAM::DeclareLevel()
{
    numberbox::Declare(tbxmVm, mFieldUnits == 1 ? QStringLiteral("Signal Level (mV/m)") : QStringLiteral("Signal Level dB(uV)"),
                       mFieldUnits == 1 ? kAmLevelMvm : kAmLevelDbu);
}

// Stops at the first box refused, so the user hears of one at a time. The values read are dropped:
// the result just tells Apply whether it may go on with what the handlers have written.
bool frmEditContourAM::ReadBoxes()
{
    // Read in the order of the page, each refusal naming its box.
    const auto power = numberbox::Read(tbxPwrKW);
    if (!power)
        return false;
    const auto level = numberbox::Read(tbxmVm);
    if (!level)
        return false;
    const auto freq = numberbox::Read(tbxFreq);
    if (!freq)
        return false;
    // The constant counts when it is the chosen ground; otherwise a leftover text in its box does
    // not hold up Apply.
    if (optConductivity[2]->isChecked() && !numberbox::Read(tbxConductivity))
        return false;
    // Each box's own handler has already put a number it holds into the
    // edit, as typed: read here, a text it cannot take goes no further.
    return true;
}

// Covers a window destroyed without a close event, which would otherwise leave the manager locked.
frmEditContourAM::~frmEditContourAM()
{
    if (!unloaded_)
        Form_Unload();
}


void frmEditContourAM::Form_Load()
{
    try {
        LockManager(true);
        ammgr::Shared().gEditAction.clear();
        resize(modUtilForm::PxX(6200), modUtilForm::WindowTitleHeight() + modUtilForm::PxY(3700));
        modUtilForm::RestoreFormPosn(this, "frmEditContourAM", false);
        modUtilForm::UpdateFormList("frmEditContourAM", "Load");
        const frmContourAM* m = frmContourAM::Instance();
        // The level opens in the unit the manager window uses, or in mV/m when there is no manager
        // window. It must be set before LoadRecord, whose ShowLevel reads it.
        mFieldUnits = m ? m->AMFieldUnits() : 1;
        optSig[static_cast<std::size_t>(mFieldUnits)]->setChecked(true);
        LoadRecord();
        // Filling the boxes has fired their handlers and set both flags, enabled Apply and
        // disabled Print. Resetting all of this after LoadRecord is what makes a freshly opened
        // record count as unchanged.
        mChangePending = false;
        mRecalc = false;
        cmdApply->setEnabled(false);
        cmdPrint->setEnabled(true);
    } catch (...) {
        Trap("Form_Load");
    }
}

// May be called twice, from closeEvent and then from the destructor; unloaded_ is set first so the
// second call does nothing. Errors in saving the position are swallowed because an exception must
// not leave a destructor, and the unlock stands after the try so that it happens even then.
void frmEditContourAM::Form_Unload()
{
    if (unloaded_)
        return;
    unloaded_ = true;
    try {
        modUtilForm::SaveFormPosn(this, "frmEditContourAM", false);
        modUtilForm::UpdateFormList("frmEditContourAM", "unLoad");
    } catch (...) {
    }
    LockManager(false);
}

void frmEditContourAM::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmEditContourAM::ShowLevel()
{
    const float v = ammgr::Shared().gEditAMContour.mVm;
    mLoading = true;
    tbxmVm->setText(mFieldUnits == 1 ? modAMContour::FormatMvm(v)
                                     : contourmgr::VbFormat(modPropagation::mV_to_dB(v), QStringLiteral("###.0")));
    DeclareLevel();
    mLoading = false;
}

void frmEditContourAM::LoadRecord()
{
    ammgr::SharedState& s = ammgr::Shared();
    // gSelContourIndex counts from 1, so selection 1 is element 0. A selection of 0 would fall
    // outside the list, which is why Open checks for a selected record first.
    mStored = AMContours().gAMContours[static_cast<std::size_t>(s.gSelContourIndex - 1)];
    s.gEditAMContour = mStored;
    // A separate copy, because the box handlers change gEditAMContour while the boxes are filled.
    // QString::number gives six significant digits, so a power of 1.2345678 is shown as 1.23457
    // and written back as that; assigning this copy afterwards restores the full values.
    const AMContourInfo r = mStored;
    QString name, key;
    SplitContourID(r.ID, name, key);
    name = name.trimmed();
    setWindowTitle(QStringLiteral("Contour Details: ") + name + QStringLiteral(" -- ") + QString::number(r.AntSys_ID));
    mLoading = true;
    tbxID->setText(name);
    tbxPwrKW->setText(QString::number(static_cast<double>(r.PwrKW)));
    tbxFreq->setText(QString::number(static_cast<double>(r.Freq)));
    tbxDesc->setText(r.Descript);
    mLoading = false;
    // The box handlers above rebuilt the ID from the name; the record keeps
    // its own ID until the user edits the box.
    s.gEditAMContour = r;
    ShowLevel();

    // Affects the display alone, not the record's site. NAD-27 is shown when the setting asks for
    // it and the conversion succeeds; if it fails, both the coordinates and the caption stay
    // NAD-83, so the two agree.
    const QString datum = storedflags::ReadText(storedflags::kDatumNAD83);
    double lat = r.Site.Lat(), lon = r.Site.Lon();
    QString shown = QStringLiteral("NAD-83");
    if (DatumNamed(datum) == Datum::NAD27) {
        if (const auto p27 = r.Site.In(Datum::NAD27)) {
            lat = p27->Lat();
            lon = p27->Lon();
            shown = datum;
        }
    }
    Frame17->setText(QStringLiteral("Latitude/Longitude {%1}").arg(shown));
    lblLat->setText(modMapping::fDDtoDMS(lat));
    lblLon->setText(modMapping::fDDtoDMS(lon));

    QPalette pal = cmdColor->palette();
    pal.setColor(QPalette::Button, VbToQColor(r.Color));
    cmdColor->setPalette(pal);
    // Any nonzero Visible counts as shown.
    optVisible[r.Visible != 0 ? 0 : 1]->setChecked(true);

    // The box texts are set before the button is checked, so their handlers leave the rule alone.
    // Since setChecked emits no clicked signal, optConductivity_Click is called by hand; it
    // enables or disables the constant's box and writes the rule again from what the page now
    // shows.
    const amedit::CondChoice c = amedit::ReadConductivity(r.Cond_Rule);
    if (c.option == amedit::UseConstant)
        tbxConductivity->setText(c.constant);
    if (c.option == amedit::UseUserFile)
        tbxUserConductivityFile->setText(c.file);
    optConductivity[static_cast<std::size_t>(c.option)]->setChecked(true);
    optConductivity_Click();
    popAreaLoaded_ = false;
}

// Print goes off until the change is applied or the record is loaded anew; cmdPrint_Click and
// cmdExportChoose_Click also return at once while mChangePending is set.
void frmEditContourAM::ChangePending()
{
    mChangePending = true;
    cmdApply->setEnabled(true);
    cmdPrint->setEnabled(false);
}

// Used by the conductivity choices. It leaves mChangePending alone, so whoever asks whether work
// is waiting must look at mRecalc as well, as cmdOK_Click does.
void frmEditContourAM::MarkRecalc()
{
    mRecalc = true;
    cmdApply->setEnabled(true);
}

void frmEditContourAM::optSig_Click(int index)
{
    // The level is shown again in the other unit from what the box holds: a text it cannot take
    // is refused by the box's name first, and the unit stays, rather than shown converted from
    // the level it held before.
    if (index != mFieldUnits && !numberbox::Read(tbxmVm)) {
        // The click has already checked the new button, so the old one must be checked again to
        // match the unit that stays.
        optSig[static_cast<std::size_t>(mFieldUnits)]->setChecked(true);
        return;
    }
    // The unit has to change before ShowLevel, which takes both the text and the box's range from
    // it. The level in mV/m is the same before and after.
    mFieldUnits = index;
    optSig[static_cast<std::size_t>(index)]->setChecked(true);
    ShowLevel();
    ChangePending();
    mRecalc = true;
}

// Turns the chosen button into the text of Cond_Rule: R2, a constant rule built from the box, the
// path of the user's file, or M3. M3 also stands in when no button is checked.
void frmEditContourAM::optConductivity_Click()
{
    int chosen = -1;
    for (int i = 0; i < 4 && chosen < 0; ++i)
        if (optConductivity[static_cast<std::size_t>(i)]->isChecked())
            chosen = i;
    tbxConductivity->setEnabled(chosen == 2);
    QString& rule = ammgr::Shared().gEditAMContour.Cond_Rule;
    switch (chosen) {
    case 1: rule = QStringLiteral("R2"); break;
    case 2: rule = amedit::ConstantRule(tbxConductivity->text()); break;
    case 3: rule = tbxUserConductivityFile->text(); break;
    default: rule = QStringLiteral("M3"); break;
    }
    MarkRecalc();
}

void frmEditContourAM::cmdColor_Click()
{
    const auto c = CurrentDialogService().GetColor(QStringLiteral("Select Color"),
                                                    VbToQColor(ammgr::Shared().gEditAMContour.Color), this);
    // A cancelled dialog gives no colour, and the edit and the sample keep the one they had.
    if (c) {
        ammgr::Shared().gEditAMContour.Color = QColorToVb(*c);
        QPalette pal = cmdColor->palette();
        pal.setColor(QPalette::Button, *c);
        cmdColor->setPalette(pal);
    }
    ChangePending();
}

void frmEditContourAM::cmdBrowse_Click()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Read From 'Comma Separated Value' File");
    o.filter = QStringLiteral("Comma Separated Value (*.csv)|*.csv");
    const auto path = CurrentDialogService().GetOpenFileName(o);
    // Setting the text fires the box's handler, which takes the file into the rule if the user
    // file is the chosen ground. Otherwise the path waits until that choice is clicked.
    if (path && !path->isEmpty())
        tbxUserConductivityFile->setText(*path);
}

void frmEditContourAM::cmdApply_Click()
{
    ammgr::SharedState& s = ammgr::Shared();
    const bool wasPending = mChangePending;
    // A box refused keeps the edit in the editor, nothing computed or stored.
    if (!ReadBoxes())
        return;
    try {
        // Work goes on in a local copy, so a failure while the pattern is refreshed or the contour
        // computed leaves the shared edit as the user had it.
        AMContourInfo edited = s.gEditAMContour;
        amedit::RefreshPattern(edited, Globals().gJobDBPath);
        s.gEditAction = mRecalc ? QStringLiteral("Apply|Recalc") : QStringLiteral("Apply");
        // With mRecalc set the distances are computed again through ComputeContour. The record
        // returned replaces mStored, which the Pop/Area page measures from.
        mStored = amedit::ApplyEdit(edited, mStored, mRecalc, amedit::ComputeContour);
        // The stored record (new distances included) is what a later Apply starts from.
        s.gEditAMContour = mStored;
    } catch (const std::exception& e) {
        // The edit stays in the editor, Apply stays enabled: nothing was stored.
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Apply"));
        return;
    }
    if (wasPending)
        popAreaLoaded_ = false;
    // Reached on success alone. Both flags must stay as they were after a refusal or an error,
    // because cmdOK_Click judges the outcome by them.
    mChangePending = false;
    mRecalc = false;
    cmdApply->setEnabled(false);
    cmdPrint->setEnabled(true);
    frmContourAM::Refresh();
}

// Apply returns no result, so the flags tell: both clear means nothing is left waiting and the
// window closes. After a refused box or a failed computation, a flag that was set is still set,
// and the window stays open with the edit.
void frmEditContourAM::cmdOK_Click()
{
    cmdApply_Click();
    if (!mChangePending && !mRecalc)
        close();
}

void frmEditContourAM::cmdCancel_Click() { companion::CloseCancelled(this, ammgr::Shared().gEditAction); }

void frmEditContourAM::cmdPrint_Click()
{
    if (mChangePending)
        return;
    try {
        // The Print dialog offers this contour's census reports while the
        // calling form names this window.
        const QString kept = Globals().gCallingForm;
        Globals().gCallingForm = QStringLiteral("frmEditContourAM");
        contourmgr::OpenWindow(QStringLiteral("frmPrint"), QStringLiteral("The print dialog"));
        // The name is lent for the length of the call and then put back, so windows opened later
        // do not take the editor for their caller.
        Globals().gCallingForm = kept;
    } catch (...) {
        Trap("cmdPrint_Click");
    }
}

// Lends gCallingForm to the export dialog in the same way as cmdPrint_Click does for the print
// dialog.
void frmEditContourAM::cmdExportChoose_Click()
{
    if (mChangePending)
        return;
    const QString kept = Globals().gCallingForm;
    Globals().gCallingForm = QStringLiteral("frmEditContourAM");
    contourmgr::OpenWindow(QStringLiteral("frmExportData"), QStringLiteral("The export dialog"));
    Globals().gCallingForm = kept;
}

// Measures mStored and not the edit, so the figures belong to the contour as last applied,
// whatever has been typed since.
void frmEditContourAM::LoadPopAreaTab()
{
    try {
        const AMContourInfo& r = mStored;
        const FMContourInfo shape = AsShape(r);
        lblArea->setText(FormatAreaKm2(ContourAreaKm2(shape)));
        lblPop->setText(ContourPopCountText(shape, SpreadCensusOn(), BlockCensusOn()));
        cboOverlap->clear();
        // Every record is recast in list order, so an index into this list is also an index into
        // gAMContours. ShowOverlap relies on that.
        std::vector<FMContourInfo> list;
        for (const auto& c : AMContours().gAMContours)
            list.push_back(AsShape(c));
        // FindRecord counts from 1 like the selection, while the list counts from 0: record 3
        // becomes self index 2.
        const int self = amedit::FindRecord(mStored, ammgr::Shared().gSelContourIndex) - 1;
        // Each entry carries the record's index as its data, because its position in the box need
        // not be the same as its position in the list.
        for (const auto& choice : OverlapChoices(list, self))
            cboOverlap->addItem(ContourName(list[static_cast<std::size_t>(choice.index)].ID), choice.index);
        lblOverlap->clear();
        // Set last, so a failure above leaves the page marked as not loaded.
        popAreaLoaded_ = true;
    } catch (...) {
        Trap("LoadPopAreaTab");
    }
}

void frmEditContourAM::ShowOverlap()
{
    try {
        // The index was stored when the list was filled, and records may have been removed since;
        // one past the end is ignored and the label stays as it is.
        const int i = cboOverlap->currentData().toInt();
        const auto& recs = AMContours().gAMContours;
        if (i < 0 || i >= static_cast<int>(recs.size()))
            return;
        const OverlapFigures f = MeasureOverlap(AsShape(mStored), AsShape(recs[static_cast<std::size_t>(i)]),
                                                mStored.Site.Lat(), mStored.Site.Lon(), BlockCensusOn(),
                                                SpreadCensusOn());
        lblOverlap->setText(f.overlap ? QStringLiteral("Overlap Area: ") + FormatAreaKm2(f.areaKm2)
                                      : QStringLiteral("No Overlap"));
    } catch (...) {
        Trap("ShowOverlap");
    }
}

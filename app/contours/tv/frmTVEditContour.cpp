/*
 * Edits one TV contour record through a working copy, work_, which the boxes, the Pop/Area page
 * and the exports share. Load opens the window on the current record and locks the manager's grid;
 * LoadRecord copies the record and fills the boxes. Edits raise pending_, and Apply passes the
 * boxes through TakeFields into work_, stores it with tvedit::ApplyToGroup, refreshes the manager
 * and loads the record afresh. Closing the window unlocks the manager again.
 */
#include "app/contours/tv/frmTVEditContour.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourEngine.h"
#include "components/curves/modData.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/EditBoxes.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/tv/TVEditor.h"
#include "app/contours/tv/TVPopArea.h"
#include "app/contours/tv/TVContourCsv.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/core/modErrorTrap.h"
#include "app/core/windows/NumberBox.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Dialogs.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QGroupBox>
#include <QVBoxLayout>

#include <limits>

namespace {

// What the boxes take: the TV channels of the curves (2 to 69, and the old
// UHF channels 70 to 83 records still carry); a contour's level in dB(uV/m);
// the TV engine's ERP; a contour's antenna HAAT; a rotation in whole degrees.
constexpr numberbox::Range kEditChannel = qvxFCCCurves02::modData::kTVChannels;
constexpr numberbox::Range kEditLevelDbu = kContourField_dBu;
constexpr numberbox::Range kEditErpKw = kTVErp_kW;
constexpr numberbox::Range kEditHaatM = kContourHaat_m;
constexpr numberbox::Range kEditRotation{0, 359, false, true};

// The manager's grid and tabs stay disabled while the editor is open.
void LockManager(bool locked) { companion::LockManager(frmTVContour::Instance(), locked); }

}  // namespace

frmTVEditContour* frmTVEditContour::Instance() { return WindowSlot<frmTVEditContour>().data(); }

frmTVEditContour* frmTVEditContour::Load()
{
    // The index is 1-based, so 0 and anything beyond the list mean there is no record to edit, and
    // nothing is opened. LoadRecord relies on this check when it subtracts 1.
    const int i = TVContourIndex();
    if (i < 1 || i > static_cast<int>(TVContourEngine().gTVContours.size()))
        return nullptr;
    auto* f = companion::OpenFresh(Instance(), [] { return new frmTVEditContour(modUtilForm::MainWindow()); });
    // Cleared for each opening, so that the result of an earlier edit is not taken for this one's.
    TVContourEngine().gEditResult.clear();
    f->LoadRecord();
    LockManager(true);
    return f;
}

frmTVEditContour::frmTVEditContour(QWidget* parent) : ContourEditorCore(parent, "frmTVEditContour")
{
    tbxID = new QLineEdit(this);
    tbxID->setMaxLength(23);
    cbxChan = new QLineEdit(this);
    tbxdBu = new QLineEdit(this);
    optCurve = new QComboBox(this);
    optCurve->addItems({QStringLiteral("F(50,50)"), QStringLiteral("F(50,10)"), QStringLiteral("F(50,90)")});
    tbxERP = new QLineEdit(this);
    lblAntAMSL = new QLabel(this);
    tbxAntHAAT = new QLineEdit(this);
    tbxRotation = new QLineEdit(this);
    lblAntPat = new QLabel(this);
    auto* form = new QFormLayout;
    cmdChoosePattern = new QPushButton(QStringLiteral("Edit Antenna"), this);
    companion::AddRows(form, {{"Contour ID", tbxID}, {"Channel: ", cbxChan}, {"Signal Level dB(uV)", tbxdBu}, {"Curve", optCurve},
                              {"ERP (kW)", tbxERP}, {"AMSL (meters)", lblAntAMSL}, {"HAAT (meters)", tbxAntHAAT},
                              {"Rotation", tbxRotation}, {"Antenna", lblAntPat}, {"", cmdChoosePattern}});
    cboTRes = new QComboBox(this);
    for (const TerrainChoice& t : TerrainChoices()) {
        cboTRes->addItem(t.text);
        // Kept in step with the entries of cboTRes: position k in the list stands for
        // terrainCodes_[k], both when a record is shown and when the user picks one.
        terrainCodes_.push_back(t.code);
    }
    form->addRow(QStringLiteral("Terrain Resolution:"), cboTRes);
    MakePages(1);
    auto* general = new QWidget(tbsOptions);
    cmdExportContour = new QPushButton(QStringLiteral("Export"), general);
    form->addRow(QString(), cmdExportContour);
    general->setLayout(form);
    tbsOptions->addTab(general, QStringLiteral("General"));
    auto* pop = new QWidget(tbsOptions);
    auto* popLayout = new QVBoxLayout(pop);
    // Takes the label pointer by reference so that the member receives the new label. The text is
    // selectable, which lets the user copy a figure.
    auto labelBox = [&](const QString& caption, QLabel*& label) {
        auto* box = new QGroupBox(caption, pop);
        label = new QLabel(box);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        (new QVBoxLayout(box))->addWidget(label);
        popLayout->addWidget(box);
    };
    labelBox(QStringLiteral("Contour Area:"), lblArea);
    labelBox(QStringLiteral("Contour Pop-Count:"), lblPopCount);
    auto* olBox = new QGroupBox(QStringLiteral("Overlap With:"), pop);
    cbxOverlap = new QComboBox(olBox);
    (new QVBoxLayout(olBox))->addWidget(cbxOverlap);
    popLayout->addWidget(olBox);
    labelBox(QStringLiteral("Overlap Area:"), lblOLArea);
    labelBox(QStringLiteral("Overlap Pop-Count:"), lblOLPopCount);
    tbsOptions->addTab(pop, QStringLiteral("Pop/Area"));
    auto* buttons = new QHBoxLayout;
    AddEditButtons(buttons, true);
    auto* main = new QVBoxLayout(this);
    main->addWidget(tbsOptions);
    main->addLayout(buttons);
    connect(cbxOverlap, &QComboBox::activated, this, [this](int i) { cbxOverlap_Click(i); });
    connect(cmdChoosePattern, &QPushButton::clicked, this, [this] { cmdChoosePattern_Click(); });
    connect(cboTRes, &QComboBox::activated, this, [this](int i) { cboTRes_Click(i); });
    connect(cmdExportContour, &QPushButton::clicked, this, [this] { cmdExportContour_Click(); });
    // textEdited fires for typing but not for setText, so filling the boxes marks nothing as
    // changed. Code that sets a box on the user's behalf must call SetPending itself.
    for (QLineEdit* e : {tbxID, cbxChan, tbxdBu, tbxERP, tbxAntHAAT, tbxRotation})
        connect(e, &QLineEdit::textEdited, this, [this] { SetPending(true); });
    numberbox::Declare(cbxChan, QStringLiteral("Channel"), kEditChannel);
    numberbox::Declare(tbxdBu, QStringLiteral("Signal Level dB(uV)"), kEditLevelDbu);
    numberbox::Declare(tbxERP, QStringLiteral("ERP (kW)"), kEditErpKw);
    numberbox::Declare(tbxAntHAAT, QStringLiteral("HAAT (meters)"), kEditHaatM);
    numberbox::Declare(tbxRotation, QStringLiteral("Rotation"), kEditRotation);
    // Unlike textEdited, this signal also fires when code changes the index; the loading_ flag
    // keeps LoadRecord from raising pending_ through it.
    connect(optCurve, &QComboBox::currentIndexChanged, this, [this] { SetPending(true); });
}

void frmTVEditContour::LoadRecord()
{
    loading_ = true;
    const auto& shown = TVContourEngine().gTVContours;
    // A copy, so edits stay out of the list until Apply.
    work_ = shown[static_cast<std::size_t>(TVContourIndex() - 1)];
    const tvedit::Fields f = tvedit::FieldsOf(work_);
    setWindowTitle(QStringLiteral("TV Contour: ") + f.name);
    tbxID->setText(f.name);
    cbxChan->setText(QString::number(f.chan));
    tbxdBu->setText(QString::number(static_cast<double>(f.dBu), 'f', 1));
    // A curve outside 0 to 2 is shown as entry 2, F(50,90).
    optCurve->setCurrentIndex(f.curve >= 0 && f.curve <= 2 ? f.curve : 2);
    tbxERP->setText(QString::number(static_cast<double>(f.erpKw), 'f', 3));
    lblAntAMSL->setText(QString::number(static_cast<double>(work_.Ant_AMSL), 'f', 1));
    tbxAntHAAT->setText(QString::number(static_cast<double>(f.haat_m), 'f', 1));
    tbxRotation->setText(QString::number(f.rotation));
    // The rounded texts are remembered so that TakeFields can tell a box the user changed from one
    // merely shown.
    shownDbu_ = tbxdBu->text();
    shownErp_ = tbxERP->text();
    shownHaat_ = tbxAntHAAT->text();
    lblAntPat->setText(work_.ant);
    // The last matching code wins; with no match the box keeps its current entry.
    for (std::size_t k = 0; k < terrainCodes_.size(); ++k)
        if (terrainCodes_[k] == work_.Tres)
            cboTRes->setCurrentIndex(static_cast<int>(k));
    // Must be cleared before SetPending, which does nothing while loading_ is set; the other way
    // round Apply would stay enabled after a load.
    loading_ = false;
    SetPending(false);
    // The figures belong to the previous state of the record. They are worked out at once only if
    // their page, index 1, is in front, since area and population need not be computed for a page
    // nobody sees.
    popAreaLoaded_ = false;
    if (tbsOptions->currentIndex() == 1)
        LoadPopAreaTab();
}

void frmTVEditContour::LoadPopAreaTab()
{
    try {
        FillOverlapList(cbxOverlap, tvpop::OverlapChoices(TVContourEngine().gTVContours, work_.ID), overlapIndex_);
        lblArea->setText(FormatAreaKm2(tvpop::AreaKm2(work_)));
        lblPopCount->setText(tvpop::PopCountText(work_, SpreadCensusOn(), BlockCensusOn()));
        // The overlap figures belong to a pick from the old list, so they are emptied until a
        // contour is picked again.
        lblOLArea->clear();
        lblOLPopCount->clear();
        // Set last: if a calculation throws, the page still counts as not loaded.
        popAreaLoaded_ = true;
    } catch (...) {
        Trap("LoadPopAreaTab");
    }
}

void frmTVEditContour::cbxOverlap_Click(int index)
{
    try {
        // Cleared before anything can return or throw, so that old figures never stand beside a
        // new choice.
        lblOLArea->clear();
        lblOLPopCount->clear();
        const auto& list = TVContourEngine().gTVContours;
        // overlapIndex_, filled together with the list box, leads from the entry picked to a
        // position in gTVContours; a negative answer means there is nothing to compare.
        const int i = PickedOverlap(index, overlapIndex_, list.size());
        if (i < 0)
            return;
        const bool blocks = BlockCensusOn();
        const bool spread = SpreadCensusOn();
        // The two census flags go into the two calls in opposite order. Both are bool, so the
        // compiler would not notice a swap.
        ShowOverlapFigures(tvpop::Overlap(work_, list[static_cast<std::size_t>(i)], blocks, spread), spread, blocks,
                           lblOLArea, lblOLPopCount);
    } catch (...) {
        Trap("cbxOverlap_Click");
    }
}

void frmTVEditContour::cmdChoosePattern_Click()
{
    try {
        // Works on work_ directly. The rotation box is refilled too, because TakeFields reads the
        // rotation from the box and would otherwise put the old one back.
        if (tvedit::ChoosePattern(work_)) {
            lblAntPat->setText(work_.ant);
            tbxRotation->setText(QString::number(work_.ant_rot));
            SetPending(true);
        }
    } catch (...) {
        Trap("cmdChoosePattern_Click");
    }
    // Accepted or not, the pattern editor has drawn with its own scale.
    if (TVContourEngine().host.rescaleMap)
        TVContourEngine().host.rescaleMap();
}

void frmTVEditContour::cboTRes_Click(int index)
{
    try {
        if (index < 0 || index >= static_cast<int>(terrainCodes_.size()))
            return;
        const auto& shown = TVContourEngine().gTVContours;
        const int row = TVContourIndex();
        // The stored record is handed over beside the working copy; if the current row is out of
        // range, work_ stands in for it.
        const TVContourInfo stored =
            row >= 1 && row <= static_cast<int>(shown.size()) ? shown[static_cast<std::size_t>(row - 1)] : work_;
        if (tvedit::ChooseTerrain(work_, stored, terrainCodes_[static_cast<std::size_t>(index)]))
            SetPending(true);
    } catch (...) {
        Trap("cboTRes_Click");
    }
}

void frmTVEditContour::cmdExportContour_Click()
{
    try {
        // The export writes work_, which lacks values typed but not yet applied, so it waits until
        // nothing is pending.
        if (pending_)
            return;
        const QString details = QStringLiteral("Contour details (*.csv)");
        const QString bearings = QStringLiteral("Antenna height, field and ERP per bearing (*.csv)");
        // The dialog reports the chosen filter as a 1-based number: 1 is the contour details, 2
        // the values per bearing.
        int chosen = 1;
        FileDialogOptions o;
        o.title = QStringLiteral("Export");
        o.filter = details + QStringLiteral(";;") + bearings;
        o.defaultSuffix = QStringLiteral("csv");
        o.parent = this;
        o.chosenFilter = &chosen;
        // A cancelled dialog gives no value, which becomes an empty path and ends the export.
        const QString path = CurrentDialogService().GetSaveFileName(o).value_or(QString());
        if (path.isEmpty())
            return;
        if (chosen == 2)
            tvcsv::ExportBearingERPToCSV(path, work_);
        else
            tvcsv::ExportContourToCSV(path, work_);
    } catch (...) {
        Trap("cmdExportContour_Click");
    }
}

void frmTVEditContour::cmdExportChoose_Click()
{
    if (pending_) {
        MsgBox(QStringLiteral("Apply changes, then try again."), vbOKOnly, QStringLiteral("Can't Export Data."));
        return;
    }
    if (!EditorHooks().openForm || !EditorHooks().openForm(QStringLiteral("frmExportData")))
        MsgBox(QStringLiteral("The export dialog is not part of this program."), vbOKOnly + vbInformation);
}

// Apply and the two export buttons are opposites: one is open while there are changes, the others
// while there are none.
void frmTVEditContour::SetPending(bool on)
{
    if (loading_)
        return;
    pending_ = on;
    cmdApply->setEnabled(on);
    cmdExportChoose->setEnabled(!on);
    cmdExportContour->setEnabled(!on);
}

bool frmTVEditContour::TakeFields()
{
    // Starts from the record's own values, so a field whose box was not changed goes back with its
    // full precision.
    tvedit::Fields f = tvedit::FieldsOf(work_);
    f.name = tbxID->text();
    double chan = 0, dBu = 0, erp = 0, haat = 0, rotation = 0;
    if (!companion::ReadEach({{cbxChan, &chan}, {tbxdBu, &dBu}, {tbxERP, &erp}, {tbxAntHAAT, &haat},
                              {tbxRotation, &rotation}}))
        return false;
    f.chan = static_cast<int>(chan);
    // The box shows one decimal: a level of 40.96 appears as 41.0, and storing the box unread by
    // the user would turn it into 41. Comparing the text with what was shown keeps 40.96; ERP and
    // HAAT are treated the same way.
    if (tbxdBu->text() != shownDbu_)
        f.dBu = static_cast<float>(dBu);
    f.curve = optCurve->currentIndex();
    if (tbxERP->text() != shownErp_)
        f.erpKw = static_cast<float>(erp);
    if (tbxAntHAAT->text() != shownHaat_)
        f.haat_m = static_cast<float>(haat);
    f.rotation = static_cast<int>(rotation);
    // Applied to a second copy, so that a refusal, told to the user in a message, leaves work_ as
    // it was.
    TVContourInfo next = work_;
    if (const auto why = tvedit::Apply(f, next)) {
        MsgBox(*why, vbOKOnly + vbExclamation, QStringLiteral("TV Contour"));
        return false;
    }
    work_ = next;
    return true;
}

void frmTVEditContour::cmdApply_Click()
{
    try {
        if (!pending_)
            return;
        // A refusal returns with pending_ still set, which is how cmdOK_Click learns that the
        // window must stay open.
        if (!TakeFields())
            return;
        tvedit::ApplyToGroup(work_);
        // Set after the record is stored and before LoadStations, which would otherwise skip the
        // refill.
        TVContourEngine().gContourListChanged = true;
        if (frmTVContour* m = frmTVContour::Instance())
            m->LoadStations(TVContourIndex());
        // Locked again after the refill, because the editor is still open.
        LockManager(true);
        // Shows the record as it was stored and clears pending_, which ends a successful Apply.
        LoadRecord();
    } catch (...) {
        Trap("cmdApply_Click");
    }
}

void frmTVEditContour::cmdOK_Click()
{
    if (pending_) {
        cmdApply_Click();
        // Still pending means Apply was refused or failed, so the edits are kept on screen instead
        // of being lost with the window.
        if (pending_)
            return;
    }
    close();
}

void frmTVEditContour::cmdCancel_Click() { companion::CloseCancelled(this, TVContourEngine().gEditResult); }

void frmTVEditContour::closeEvent(QCloseEvent* event)
{
    // Placed in the close event so that the manager is released however the window is closed, by
    // OK or by its title bar.
    LockManager(false);
    contourmgr::ShowMain();
    event->accept();
}

#include "app/contours/tv/frmTVContour.h"

#include "app/allocation/modPanelState.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/TVManager.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/contours/tv/frmTVEditMultiContour.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>

namespace {

const ContourManagerCore::Frame kFrame{"frmTVContour", "TV Contour Manager", 6840, 2, Qt::CustomContextMenu, "Contour",
                                       {{{"CWID", "1430"}, {"CWCU", "1000"}, {"CWDB", "700"}, {"CWRE", "950"}, {"CWCO", "600"}}},
                                       0.6, 0.3, 0, false, true};

bool HasTVRecord()
{
    const int row = TVContourIndex();
    return row >= 1 && row <= static_cast<int>(TVContourEngine().gTVContours.size());
}

const ContourManagerCore::StoreCalls kStore{nullptr, HasTVRecord};

void RepaintWhenContoursShown()
{
    const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
    if (flags == 4 || flags == 5 || flags == 6)
        RequestMapRepaint(100, false);
}


}  // namespace

frmTVContour* frmTVContour::Instance() { return ManagerInstance<frmTVContour>(); }

frmTVContour* frmTVContour::Load()
{
    return LoadManagerOnce<frmTVContour>([] { return new frmTVContour(modUtilForm::MainWindow()); });
}

frmTVContour::frmTVContour(QWidget* parent) : ContourManagerCore(parent, kFrame)
{
    refillOnActivate_ = false;
    store_ = kStore;
    QGroupBox* insert = InsertBox(this, "Proposed", true);
    // Neither has a TV action: the station table's "Add to Contour List"
    // files a station's contours.
    cmdAll->setEnabled(false);
    cmdUserDefined->setEnabled(false);
    QGroupBox* set = SetBox(this);
    QGroupBox* units = FieldUnitsBox(this);
    auto* controls = new QGridLayout;
    controls->addWidget(insert, 0, 0, 1, 2);
    controls->addWidget(set, 1, 0);
    controls->addWidget(units, 1, 1);
    Arrange(Qt::AlignBottom, false)->insertLayout(0, controls);

    BuildMenu(false, true);

    ConnectControls();
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [](int row, int) { TVContourIndex() = row + 1; });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { mnuContourEdit_Click(); });
    connect(MSFlexGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const bool onRecord = HasRecord();
        for (QAction* a : {mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHighlight, mnuContourCopy,
                           mnuContourDelete})
            a->setEnabled(onRecord);
        mnuContourPaste->setEnabled(HasCopies());
        mnuGroupRemove->setEnabled(tvmgr::CanRemoveCurrentGroup());
        mnuPUContour->popup(MSFlexGrid1->viewport()->mapToGlobal(at));
    });
    MSFlexGrid1->installEventFilter(this);
}

frmTVContour::~frmTVContour() { Form_Unload(); }

void frmTVContour::CloseCompanions()
{
    if (frmTVEditContour* e = frmTVEditContour::Instance())
        e->close();
}

void frmTVContour::cmdOptions_Click() { OpenOptions("frmOptionsContour", "Contour options"); }

void frmTVContour::Refill()
{
    TVContourEngine().gContourListChanged = true;
    if (frmTVContour* f = frmTVContour::Instance())
        f->LoadStations(0);
}

bool frmTVContour::KeyDown(int key, Qt::KeyboardModifiers)
{
    // Esc closes the manager; it never starts a computation.
    if (key != Qt::Key_Escape)
        return false;
    cmdQuit_Click();
    return true;
}

bool frmTVContour::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == MSFlexGrid1 && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            mnuContourDelete_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTVContour::SetTabs()
{
    TVContourEngineState& s = TVContourEngine();
    settingTabs_ = true;
    const QString current = s.gTVContourGroup ? s.gTVContourGroup->Name : QString();
    QStringList names;
    for (const auto& e : s.gTVContourGroups)
        names << e.item->Name;
    FillTabs(names, current, false);
    if (const auto g = s.gTVContourGroups.Find(current))
        s.gTVContourGroup = g;
    RefreshTVContours();
    settingTabs_ = false;
}

void frmTVContour::LoadStations(int CurRow)
{
    TVContourEngineState& s = TVContourEngine();
    if (!s.gContourListChanged)
        return;
    s.gContourListChanged = false;
    try {
        SetTabs();
        MSFlexGrid1->clearContents();
        MSFlexGrid1->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Curve"),
                                                fieldUnits_ == 1 ? QStringLiteral("mV/m") : QStringLiteral("dBu"),
                                                QStringLiteral("Resolution"), QStringLiteral("Color")});
        const auto& shown = s.gTVContours;
        const int n = static_cast<int>(shown.size());
        MSFlexGrid1->setRowCount(std::max(n, 2));
        for (int k = 1; k <= n; ++k) {
            const TVContourInfo& r = shown[static_cast<std::size_t>(k - 1)];
            SetCells(k, {ContourName(r.ID), tvmgr::CurveLabel(r.Curve), tvmgr::LevelText(r.dBu, fieldUnits_),
                         tvmgr::ResolutionLabel(r.Tres)},
                     true, false);
            SetColourCell(k, QString(), r.Color, false);
        }
        if (CurRow >= 1 && CurRow <= n)
            MSFlexGrid1->selectRow(CurRow - 1);
        RepaintWhenContoursShown();
    } catch (...) {
        Trap("LoadStations");
    }
}

void frmTVContour::ResetToTab1()
{
    TVContourEngineState& s = TVContourEngine();
    if (s.gTVContourGroups.Count() > 0)
        s.gTVContourGroup = s.gTVContourGroups.Item(1);
    RefreshTVContours();
    s.gContourListChanged = true;
    LoadStations(0);
    if (TabStrip1->count() > 0)
        TabStrip1->setCurrentIndex(0);
}

void frmTVContour::TabStrip1_Click()
{
    if (settingTabs_)
        return;
    TVContourEngineState& s = TVContourEngine();
    const int i = TabStrip1->currentIndex();
    if (i < 0)
        return;
    if (const auto g = s.gTVContourGroups.Find(TabStrip1->tabText(i))) {
        s.gTVContourGroup = g;
        TVContourIndex() = 0;
        Refill();
    }
}

std::pair<int, int> frmTVContour::SelectedRange() const
{
    const auto ranges = MSFlexGrid1->selectedRanges();
    if (ranges.isEmpty()) {
        const int r = TVContourIndex();
        return {r, r};
    }
    return {ranges.front().topRow() + 1, ranges.front().bottomRow() + 1};
}

bool frmTVContour::AskProposal()
{
    std::optional<std::pair<float, float>> heights;
    if (contourmgr::Hooks().siteElevation)
        heights = contourmgr::Hooks().siteElevation();
    if (!heights)
        return false;
    frmTVContourJCDetails jc(JobClass(), ContourJobChan(), modUtilForm::MainWindow());
    contourmgr::ShowModalDialog(jc);
    contourmgr::ShowMain();
    if (jc.Result() == QLatin1String("Cancel") || jc.Result().isEmpty())
        return false;
    tvmgr::ProposalAnswers a;
    a.facility.siteAmsl = heights->first;
    a.facility.antAmsl = heights->second;
    a.facility.erpKw = jc.f_ERP();
    a.facility.patternLabel = jc.Result();
    a.facility.pattern = jc.Pattern();
    a.facility.antRot = jc.AntRot();
    a.mask = jc.PMask();
    a.offset = jc.POffset();
    tvmgr::PendingProposal() = a;
    return true;
}

void frmTVContour::cmdAddCenter_Click()
{
    try {
        if (!AskProposal())
            return;
        const TVContourRecords got = GetTVContourInfo(kTVProposalKey);
        tvmgr::PendingProposal().reset();
        if (!got.empty())
            proposed_ = got.front();
        Refill();
    } catch (...) {
        tvmgr::PendingProposal().reset();
        Trap("cmdAddCenter_Click");
    }
}

void frmTVContour::cmdAddShorts_Click()
{
    try {
        if (AskProposal()) {
            const tvmgr::ProposalAnswers answers = *tvmgr::PendingProposal();
            const TVContourRecords site = GetTVContourInfo(kTVJobSiteKey);
            tvmgr::PendingProposal().reset();
            if (!site.empty()) {
                proposed_ = site.front();
                QApplication::setOverrideCursor(Qt::WaitCursor);
                TVAffectedResult r;
                try {
                    r = tvmgr::RunAffected(proposed_, JobClass(), answers.mask, answers.offset,
                                           modPanelState::Panel().MapRange, tvmgr::JobStations(Globals().gJobDBPath));
                } catch (...) {
                    QApplication::restoreOverrideCursor();
                    throw;
                }
                QApplication::restoreOverrideCursor();
                if (!r.failed.isEmpty())
                    MsgBox(QStringLiteral("The contours of these stations could not be computed: ") +
                               r.failed.join(QStringLiteral(", ")),
                           vbOKOnly + vbExclamation);
                Refill();
                if (modPanelState::Panel().gAnalysisFlags == 4)
                    RequestMapRepaint(100, false);
            }
        }
        tvmgr::PendingProposal().reset();
        MsgBox(QStringLiteral("Done!"), vbOKOnly);
    } catch (...) {
        tvmgr::PendingProposal().reset();
        Trap("cmdAddShorts_Click");
    }
}

namespace {

void ShowOnTop(QWidget* w)
{
    if (w) {
        w->show();
        w->raise();
    }
}

}  // namespace

void frmTVContour::OpenEditor() { ShowOnTop(frmTVEditContour::Load()); }

void frmTVContour::mnuContourMultiEdit_Click()
{
    if (HasRecord())
        ShowOnTop(frmTVEditMultiContour::Load());
}

void frmTVContour::MultiUpdate(const tvmgr::MultiFlags& use, const TVContourInfo& values)
{
    Guard("MultiUpdate", [&] {
        const int n = static_cast<int>(TVContourEngine().gTVContours.size());
        const int row = TVContourIndex();
        if (row < 1 || row > n)
            return;
        const auto [lo, hi] = SelectedRange();
        tvmgr::MultiUpdateRange(lo, hi, values, use);
        LoadStations(row);
        const int top = std::max(lo, 1) - 1;
        const int bottom = std::min(hi, n) - 1;
        if (top <= bottom) {
            MSFlexGrid1->clearSelection();
            MSFlexGrid1->setRangeSelected(QTableWidgetSelectionRange(top, 0, bottom, MSFlexGrid1->columnCount() - 1),
                                          true);
        }
    });
}

std::pair<double, double> frmTVContour::CurrentRecordSite() const
{
    const TVContourInfo& r = TVContourEngine().gTVContours[static_cast<std::size_t>(TVContourIndex() - 1)];
    return {r.Lat, r.Lon};
}

void frmTVContour::mnuContourHighlight_Click()
{
    Guard("mnuContourHighlight_Click", [&] {
        const auto [lo, hi] = SelectedRange();
        tvmgr::HighlightDim(lo, hi);
        Refill();
    });
}

void frmTVContour::mnuContourDelete_Click()
{
    Guard("mnuContourDelete_Click", [&] {
        TVContourEngineState& s = TVContourEngine();
        const auto [lo, hi] = SelectedRange();
        const int n = static_cast<int>(s.gTVContours.size());
        if (lo < 1 || lo > n)
            return;
        if (s.gTVContourGroup && s.gTVContourGroup->Name == QLatin1String(contourmgr::kDeletedGroup) &&
            MsgBox(QStringLiteral("Delete Contours?"), vbOKCancel + vbQuestion) != vbOK)
            return;
        tvmgr::DeleteRows(lo, hi);
        Refill();
    });
}

void frmTVContour::mnuGroupAdd_Click()
{
    Guard("mnuGroupAdd_Click", [&] {
        const auto answer = contourmgr::InputBox(QStringLiteral("Name of New Contour Group"),
                                                 QStringLiteral("Add Contour Group:"), QString());
        if (!answer || answer->trimmed().isEmpty())
            return;
        if (const auto why = tvmgr::TVGroupNameProblem(*answer)) {
            MsgBox(*why, vbOKOnly + vbCritical);
            return;
        }
        tvmgr::AddTVGroupBeforeDeleted(*answer);
        Refill();
    });
}

void frmTVContour::mnuGroupRename_Click()
{
    Guard("mnuGroupRename_Click", [&] {
        TVContourEngineState& s = TVContourEngine();
        if (!s.gTVContourGroup)
            return;
        const QString current = s.gTVContourGroup->Name;
        const auto answer = contourmgr::InputBox(QStringLiteral("Enter a new name for the ") + current +
                                                     QStringLiteral(" Contour Group"),
                                                 QStringLiteral("Rename Contour Group:"), current);
        if (!answer || answer->trimmed().isEmpty() || answer->trimmed() == current)
            return;
        try {
            tvmgr::RenameCurrentGroup(*answer);
        } catch (const std::invalid_argument& e) {
            MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbCritical);
            return;
        }
        Refill();
    });
}

void frmTVContour::mnuGroupRemove_Click()
{
    Guard("mnuGroupRemove_Click", [&] {
        if (!tvmgr::CanRemoveCurrentGroup())
            return;
        tvmgr::RemoveCurrentGroup();
        ResetToTab1();
    });
}

void frmTVContour::mnuContourCopy_Click()
{
    const auto [lo, hi] = SelectedRange();
    copied_ = tvmgr::CopyRows(lo, hi);
}

void frmTVContour::PasteRows() { tvmgr::PasteRows(copied_); }

/*
 * Fits the shared contour manager window to the TV engine's groups and records. The constructor
 * hands the base class its store and command functions, and the overrides supply the cells, the
 * group changes and the refusals. TVContourIndex, the 1-based current row with 0 for none, is the
 * state that the grid, the menus and the editors share. The two proposal commands gather the
 * answers in AskProposal, let the engine read them through PendingProposal, and clear them
 * afterwards.
 */
#include "app/contours/tv/frmTVContour.h"

#include "app/allocation/modPanelState.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/contours/tv/TVManager.h"
#include "app/contours/tv/frmTVContourJCDetails.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/contours/tv/frmTVEditMultiContour.h"
#include "app/core/StationNames.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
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

#include <utility>

namespace {

// The TV grid keeps its rows through a refill, centres its captions and keeps its column widths.
const ContourManagerCore::Frame kTVManagerFrame{
    "frmTVContour", "TV Contour Manager", 6840, 2, Qt::CustomContextMenu, "Contour",
    {{{"CWID", "1430"}, {"CWCU", "1000"}, {"CWDB", "700"}, {"CWRE", "950"}, {"CWCO", "600"}}},
    0.6, 0.3, 0, true, false, true};

// The upper bound matters as well as the 0: the index is kept apart from the list, so it can point
// past the end once the list has become shorter.
bool HasTVRecord()
{
    const int row = TVContourIndex();
    return row >= 1 && row <= static_cast<int>(TVContourEngine().gTVContours.size());
}

// The entries go by position. The one for gContourListChanged reads the flag and clears it in one
// step, so a change is reported once and a second call gives false until the list changes again.
const ContourManagerCore::StoreCalls kTVStore{
    nullptr,
    HasTVRecord,
    [] { return std::exchange(TVContourEngine().gContourListChanged, false); },
    [] { return static_cast<int>(TVContourEngine().gTVContours.size()); },
    [] {
        const TVContourEngineState& s = TVContourEngine();
        return ContourManagerCore::GroupState::OfCurrent(s.gTVContourGroup, s.gTVContourGroups);
    },
    [] { return ContourManagerCore::GroupState::NamesOf(TVContourEngine().gTVContourGroups); }};

}  // namespace

frmTVContour* frmTVContour::Instance() { return ManagerInstance<frmTVContour>(); }

frmTVContour* frmTVContour::Load()
{
    // The lambda builds the window as a child of the main window, which therefore owns it.
    return LoadManagerOnce<frmTVContour>([] { return new frmTVContour(modUtilForm::MainWindow()); });
}

frmTVContour::frmTVContour(QWidget* parent) : ContourManagerCore(parent, kTVManagerFrame)
{
    refillOnActivate_ = false;
    store_ = kTVStore;
    // These too go by position. Both delete entries lead to DeleteRows, which itself handles
    // "Deleted" differently from the other groups. The rename drops its first argument because
    // RenameCurrentGroup acts on the current group, so the group to be renamed must be current by
    // then.
    calls_ = {nullptr,
              tvmgr::HighlightDim,
              tvmgr::DeleteRows,
              tvmgr::DeleteRows,
              tvmgr::AddTVGroupBeforeDeleted,
              [](const QString&, const QString& name) { tvmgr::RenameCurrentGroup(name); },
              tvmgr::RemoveCurrentGroup};
    addGroupTitle_ = "Add Contour Group:";
    proposeGroupName_ = false;
    deleteStyle_ = vbQuestion;
    cancelledDeleteKeepsJob_ = true;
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
    // The grid counts rows from 0 and the records from 1, so pressing the top row makes record 1
    // current.
    connect(MSFlexGrid1, &QTableWidget::cellPressed, this, [](int row, int) { TVContourIndex() = row + 1; });
    connect(MSFlexGrid1, &QTableWidget::cellDoubleClicked, this, [this](int, int) { mnuContourEdit_Click(); });
    connect(MSFlexGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The states are worked out each time the menu opens. Paste depends on held copies and not
        // on the current record, so it can be used in an empty group.
        const bool onRecord = HasRecord();
        for (QAction* a : {mnuContourEdit, mnuContourMultiEdit, mnuContourCenter, mnuContourHighlight, mnuContourCopy,
                           mnuContourDelete})
            a->setEnabled(onRecord);
        mnuContourPaste->setEnabled(HasCopies());
        mnuGroupRemove->setEnabled(tvmgr::CanRemoveCurrentGroup());
        mnuPUContour->popup(MSFlexGrid1->viewport()->mapToGlobal(at));
    });
    // Without the filter the Delete key would go straight to the table and eventFilter would not
    // see it.
    MSFlexGrid1->installEventFilter(this);
}

// Unloading starts here and not in the base destructor, because by then virtual calls would no
// longer reach this class's overrides.
frmTVContour::~frmTVContour() { Form_Unload(); }

void frmTVContour::CloseCompanions()
{
    // Instance gives the editor only if there is one; Load would create a window just to close it.
    if (frmTVEditContour* e = frmTVEditContour::Instance())
        e->close();
}

void frmTVContour::cmdOptions_Click() { OpenOptions("frmOptionsContour", "Contour options"); }

void frmTVContour::Refill()
{
    // The flag is raised even when no manager window exists, so the change is still on record for
    // whoever next reads it through the store. An existing window is also reloaded at once, with 0
    // as its current row.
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
        // Only the bare key deletes; Delete together with a modifier goes on to the grid.
        // Returning true stops the table from handling the key as well.
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            mnuContourDelete_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmTVContour::LoadStations(int CurRow) { LoadGrid(CurRow); }

QStringList frmTVContour::Headers() const
{
    // The captions stand in the order in which FillRow sets the cells. The third one follows
    // fieldUnits_ just as LevelText does, so caption and figures must be refreshed together when
    // the units change.
    return {QStringLiteral("ID"), QStringLiteral("Curve"), fieldUnits_ == 1 ? QStringLiteral("mV/m") : QStringLiteral("dBu"),
            QStringLiteral("Resolution"), QStringLiteral("Color")};
}

void frmTVContour::FillRow(int row)
{
    // Takes a 1-based row, so row 3 reads element 2. The row is not checked here and must lie
    // between 1 and the number of records.
    const TVContourInfo& r = TVContourEngine().gTVContours[static_cast<std::size_t>(row - 1)];
    SetCells(row, {stationnames::NameCell(ContourName(r.ID)), tvmgr::CurveLabel(r.Curve), tvmgr::LevelText(r.dBu, fieldUnits_),
                   tvmgr::ResolutionLabel(r.Tres)},
             true, false);
    SetColourCell(row, QString(), r.Color, false);
}

void frmTVContour::RepaintWhenShown()
{
    const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
    if (flags == 4 || flags == 5 || flags == 6)
        RequestMapRepaint(100, false);
}

bool frmTVContour::ChangeGroups(GroupChange what, const QString& name)
{
    // Select returns from inside the switch without reloading the records, and fails when the name
    // is unknown. Settle and First go on to RefreshTVContours even when they find no group to
    // switch to, so the records are read again in any case.
    TVContourEngineState& s = TVContourEngine();
    auto& groups = s.gTVContourGroups;
    switch (what) {
    case GroupChange::Select: {
        // A group chosen on its tab starts with no record selected.
        const auto g = groups.Find(name);
        if (!g)
            return false;
        s.gTVContourGroup = g;
        // The old index belongs to the previous group's records and would point at an unrelated
        // record in the new one.
        TVContourIndex() = 0;
        return true;
    }
    case GroupChange::Settle:
        if (const auto g = groups.Find(name))
            s.gTVContourGroup = g;
        break;
    case GroupChange::First:
        if (groups.Count() > 0)
            s.gTVContourGroup = groups.Item(1);
        break;
    }
    RefreshTVContours();
    return true;
}

std::optional<ContourManagerCore::Refusal> frmTVContour::AddRefusal(const QString& name) const
{
    if (const auto why = tvmgr::TVGroupNameProblem(name))
        return Refusal{*why, vbOKOnly + vbCritical};
    return std::nullopt;
}

std::optional<ContourManagerCore::Refusal> frmTVContour::RenameRefusal(const QString& old, const QString& name) const
{
    // This comes before the rules are tested. An unchanged name gives a Refusal without text,
    // which differs from nullopt: nullopt means that no rule stands against the new name.
    if (name == old)
        return Refusal{};   // nothing to do, nothing to say
    if (const auto why = tvmgr::RenameProblem(name))
        return Refusal{*why, vbOKOnly + vbCritical};
    return std::nullopt;
}

bool frmTVContour::DeleteReady(int lo) const
{
    return lo >= 1 && lo <= static_cast<int>(TVContourEngine().gTVContours.size());
}

std::pair<int, int> frmTVContour::SelectedRange() const
{
    // Only the first selected block counts. The table's 0-based rows become 1-based ones: a block
    // from row 2 to row 4 gives {3, 5}. Without a selection the current row stands for both ends,
    // which is {0, 0} when no record is current.
    const auto ranges = MSFlexGrid1->selectedRanges();
    if (ranges.isEmpty()) {
        const int r = TVContourIndex();
        return {r, r};
    }
    return {ranges.front().topRow() + 1, ranges.front().bottomRow() + 1};
}

bool frmTVContour::AskProposal()
{
    // The heights are fetched before the dialog opens, so without the hook, or without an answer
    // from it, the user is not asked anything. The first value is the site's height and the second
    // the antenna's.
    std::optional<std::pair<float, float>> heights;
    if (contourmgr::Hooks().siteElevation)
        heights = contourmgr::Hooks().siteElevation();
    if (!heights)
        return false;
    frmTVContourJCDetails jc(JobClass(), ContourJobChan(), modUtilForm::MainWindow());
    contourmgr::ShowModalDialog(jc);
    contourmgr::ShowMain();
    // Result serves two purposes: "Cancel" or an empty text means the user backed out, and any
    // other text is the pattern label stored below.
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
    // The answers stay pending after this returns true. The caller must clear them once the engine
    // has read them, or a later request could pick them up.
    tvmgr::PendingProposal() = a;
    return true;
}

void frmTVContour::cmdAddCenter_Click()
{
    try {
        if (!AskProposal())
            return;
        // The engine takes the pending answers during this call, so they must be set before it and
        // cleared only after it.
        const TVContourRecords got = GetTVContourInfo(kTVProposalKey);
        tvmgr::PendingProposal().reset();
        // With no record returned, proposed_ keeps the earlier proposal.
        if (!got.empty())
            proposed_ = got.front();
        Refill();
    } catch (...) {
        // An exception skips the reset above, so the answers are cleared here too.
        tvmgr::PendingProposal().reset();
        Trap("cmdAddCenter_Click");
    }
}

void frmTVContour::cmdAddShorts_Click()
{
    try {
        // A job with no station to study is told so before the proposal is
        // asked for: its answers would be wasted.
        if (const std::optional<QString> why = tvmgr::NoStationsToStudyText(Globals().gJobDBPath)) {
            MsgBox(*why, vbOKOnly + vbInformation);
            return;
        }
        if (AskProposal()) {
            // A copy, because the pending answers are cleared before RunAffected needs the mask
            // and the offset.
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
                    // Override cursors are stacked, so each one set needs its own restore.
                    // Restoring before the rethrow keeps the wait cursor from staying on while the
                    // outer handler deals with the error.
                    QApplication::restoreOverrideCursor();
                    throw;
                }
                QApplication::restoreOverrideCursor();
                // Some stations can fail while others are filed, so this message does not end the
                // command and the grid is still refilled below.
                if (!r.failed.isEmpty())
                    MsgBox(QStringLiteral("The contours of these stations could not be computed: ") +
                               r.failed.join(QStringLiteral(", ")),
                           vbOKOnly + vbExclamation);
                Refill();
                if (modPanelState::Panel().gAnalysisFlags == 4)
                    RequestMapRepaint(100, false);
                // Nothing filed and nothing failed: "Done!" alone would hide why.
                if (r.filed.empty() && r.failed.isEmpty()) {
                    tvmgr::PendingProposal().reset();
                    MsgBox(tvmgr::NoAffectedStationsText(r, proposed_.Chan, modPanelState::Panel().MapRange),
                           vbOKOnly + vbInformation);
                    return;
                }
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
        // Showing a window that is already visible does not bring it forward, so it is raised as
        // well.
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
        // Tested before anything is written: without a valid current row neither the records nor
        // the grid are touched.
        if (row < 1 || row > n)
            return;
        // The range is read before LoadStations refills the grid, because the selection is set
        // anew from it afterwards.
        const auto [lo, hi] = SelectedRange();
        tvmgr::MultiUpdateRange(lo, hi, values, use);
        LoadStations(row);
        // Clips the range to the records and turns it into 0-based grid rows: with 5 records, rows
        // 3 to 7 select grid rows 2 to 4. If nothing is left after clipping, the selection stays
        // as the refill left it.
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
    // Needs a current record: the index is used unchecked, and 0 would fall outside the list.
    const TVContourInfo& r = TVContourEngine().gTVContours[static_cast<std::size_t>(TVContourIndex() - 1)];
    return {r.Site.Lat(), r.Site.Lon()};
}

// The copies are held by the window and not by a group, so rows copied in one group can be pasted
// after another has been chosen.
void frmTVContour::PasteRows() { tvmgr::PasteRows(copied_); }

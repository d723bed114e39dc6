/*
 * Runs the FM contour window on top of the shared manager core. The constructor hands the core a
 * frame description, a table of store callbacks and a table of record commands, and the overrides
 * further down supply what is particular to FM records. The records live in the engine state and
 * are addressed from 1; of the contour data the window itself keeps only the copied rows. Code
 * that changes records raises gRefreshContourGrid and then calls LoadStations, which passes to the
 * core's LoadGrid. The insert buttons either start a contour request, open a dialog, or run
 * translator studies and then switch to the last group made.
 */
#include "app/contours/manager/frmContour.h"

#include "app/allocation/ModInHouseTools.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/manager/frmContourJCDetails.h"
#include "app/contours/manager/frmEditMultiContour.h"
#include "app/core/StationNames.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/TerrainUi.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>

namespace {

const ContourManagerCore::Frame kFrame{"frmContour", "FM Contour Manager", 6840, 1, Qt::PreventContextMenu, "Contour",
                                       {{{"CWID", "1430"}, {"CWCU", "1000"}, {"CWDB", "700"}, {"CWRE", "950"}, {"CWCO", "600"}}},
                                       0.4, 0.6, 0, true};

// The hourglass for the life of a command.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Filled by position, so the order must follow the members of StoreCalls. The lambdas fetch the
// engine state anew at each call and hold no reference to a group or record. The refresh flag is
// read and cleared in one step by std::exchange, so one request for a refill is served once: a
// second look without a new request finds false.
const ContourManagerCore::StoreCalls kStore{
    [](int row) { ContourEngine().gContourIndex = row; },
    contourmgr::HasCurrentRecord,
    [] { return std::exchange(ContourEngine().gRefreshContourGrid, false); },
    [] { return static_cast<int>(ContourEngine().gContours.size()); },
    [] {
        const ContourEngineState& s = ContourEngine();
        // There may be no current group; then a default GroupState is returned, because name and
        // count can only be read through a non-null pointer.
        const ContourGroup* g = s.gContourGroup.get();
        return g ? ContourManagerCore::GroupState::Of(g->Name, g->Count() == 0, s.gContourGroups.Count())
                 : ContourManagerCore::GroupState{};
    },
    [] {
        return ContourManagerCore::NamesOf(ContourEngine().gContourGroups, [](const auto& e) { return e.item->Name; });
    }};

}  // namespace

frmContour* frmContour::Instance() { return ManagerInstance<frmContour>(); }

int frmContour::CurrentFieldUnits()
{
    const frmContour* f = Instance();
    return f ? f->FieldUnits() : 0;
}

frmContour* frmContour::Load()
{
    // Raised before the window is created or found, so a grid load that happens during creation
    // already sees the flag.
    ContourEngine().gRefreshContourGrid = true;
    return LoadManagerOnce<frmContour>([] { return new frmContour(modUtilForm::MainWindow()); });
}

frmContour::frmContour(QWidget* parent) : ContourManagerCore(parent, kFrame)
{
    auto* controls = new QGroupBox(this);
    controls->setObjectName(QStringLiteral("fraControl"));
    QGroupBox* insert = InsertBox(controls, "Proposed", true);
    QGroupBox* set = SetBox(controls);
    QGroupBox* units = FieldUnitsBox(controls);
    cmdX = Button(controls, "TX1", "", 615);
    cmdXA = Button(controls, "TXAll", "", 615);
    cmdMouseContour = Button(controls, "Mouse", "", 615);
    CmdTXB = Button(controls, "TX3", "", 615);
    auto* small = new QGridLayout;
    small->addWidget(cmdX, 0, 0);
    small->addWidget(cmdXA, 0, 1);
    small->addWidget(cmdMouseContour, 1, 0);
    small->addWidget(CmdTXB, 1, 1);
    auto* lc = new QGridLayout(controls);
    lc->addWidget(insert, 0, 0, 1, 3);
    lc->addWidget(set, 1, 0);
    lc->addWidget(units, 1, 1);
    lc->addLayout(small, 1, 2);
    Arrange(Qt::AlignBottom, true)->insertWidget(0, controls);

    // The callbacks are in place before the menu is built and the signals are connected, so a
    // command that fires afterwards finds them filled.
    store_ = kStore;
    // Also filled by position: two entries of the same signature could be swapped here without a
    // compile error, and a menu command would then run the other one.
    calls_ = {contourmgr::HideShow, contourmgr::HighlightDim, contourmgr::MoveToDeleted, contourmgr::DeleteForGood,
              contourmgr::AddGroupNamed, contourmgr::RenameGroup, contourmgr::RemoveCurrentGroup};
    BuildMenu(true, true);

    // cmdAll and cmdUserDefined are neither created here nor declared in this class; they belong
    // to the core and must exist by now. The shared controls and the grid menu are wired by the
    // two calls at the end.
    connect(cmdAll, &QPushButton::clicked, this, &frmContour::cmdAll_Click);
    connect(cmdUserDefined, &QPushButton::clicked, this, &frmContour::cmdUserDefined_Click);
    connect(cmdMouseContour, &QPushButton::clicked, this, &frmContour::cmdMouseContour_Click);
    connect(cmdX, &QPushButton::clicked, this, &frmContour::cmdX_Click);
    connect(cmdXA, &QPushButton::clicked, this, &frmContour::cmdXA_Click);
    connect(CmdTXB, &QPushButton::clicked, this, &frmContour::CmdTXB_Click);
    ConnectControls();
    ConnectGridMenu();
}

// Called from this destructor and not left to the base class: here the object is still a
// frmContour, so any virtual that Form_Unload uses reaches the overrides of this class.
frmContour::~frmContour() { Form_Unload(); }

void frmContour::CloseCompanions()
{
    contourmgr::UnloadWindow(QStringLiteral("frmMouseContour"));
    contourmgr::UnloadWindow(QStringLiteral("frmEditContour"));
    // The multiple edit works on this window's selection; it goes with it.
    if (frmEditMultiContour* m = frmEditMultiContour::Instance())
        m->close();
}

void frmContour::OpenEditor()
{
    // An editor already open is unloaded first, so the window opened next is not one left over
    // from an earlier record.
    contourmgr::UnloadWindow(QStringLiteral("frmEditContour"));
    contourmgr::OpenWindow(QStringLiteral("frmEditContour"), QStringLiteral("The contour editor"));
}

std::pair<double, double> frmContour::CurrentRecordSite() const
{
    // gContourIndex counts from 1 and the vector from 0, so index 3 reads gContours[2]. The caller
    // must make sure there is a current record, since the index is not checked here. The pair is
    // latitude, then longitude.
    const FMContourInfo& c = ContourEngine().gContours[static_cast<std::size_t>(ContourEngine().gContourIndex - 1)];
    return {c.Site.Lat(), c.Site.Lon()};
}

void frmContour::cmdOptions_Click() { OpenOptions("frmOptionsContour", "The FM contour options"); }

// ---- the FM records and groups behind the shared commands ---------------------------

void frmContour::Refill()
{
    // LoadStations refills only while this flag is up, so it is raised first. Row 0 names no row;
    // RowAfterRefill answers it with the last one, so a list of 7 records gives row 7.
    ContourEngine().gRefreshContourGrid = true;
    if (frmContour* f = frmContour::Instance())
        f->LoadStations(0);
}

QStringList frmContour::Headers() const
{
    // The five titles pair with the cells FillRow sets: four through SetCells and the colour
    // through SetColourCell. The third title follows fieldUnits_, the same switch FillRow gives to
    // LevelText, so title and number change together.
    return {QStringLiteral("ID"), QStringLiteral("Curve"), fieldUnits_ == 1 ? QStringLiteral("mV/m") : QStringLiteral("dBu"),
            QStringLiteral("Resolution"), QStringLiteral("Color")};
}

void frmContour::FillRow(int row)
{
    const FMContourInfo& c = ContourEngine().gContours[static_cast<std::size_t>(row - 1)];
    // One mark, derived from visibility and colour, styles both the text cells and the colour cell
    // of the row.
    const contourmgr::RowMark m = contourmgr::MarkOf(c.Visible, c.Color);
    SetCells(row,
             {stationnames::NameCell(ContourName(c.ID)), c.Adjacency, contourmgr::LevelText(c.dBu, fieldUnits_),
              contourmgr::TerrainLabel(c.Tres)},
             m.bold, m.italic);
    SetColourCell(row, m.text, m.back, false);
}

// A redraw of the contours is wanted only while the panel shows contours
// (alone, with 73.207 or with 73.215).
void frmContour::RepaintWhenShown()
{
    const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
    if (flags == 4 || flags == 5 || flags == 6)
        RequestMapRepaint(100, false);
}

void frmContour::CopyRows(int lo, int hi)
{
    // Each copy replaces the one before. An empty range (lo above hi) clears it, which also turns
    // HasCopies false. The copies are held by the window and not by a group, so switching groups
    // leaves them as they are.
    mCopiedContours = lo <= hi ? contourmgr::CopyRange(lo, hi) : std::vector<FMContourInfo>{};
}

void frmContour::PasteRows()
{
    contourmgr::Paste(mCopiedContours);
    // Reached only when Paste has returned normally; an exception leaves the job's changed state
    // alone.
    SetJobChanged(true);
}

// Select reports whether the group was found. The other two changes empty gContours before they
// look for a group and return true even when there is none to take.
bool frmContour::ChangeGroups(GroupChange what, const QString& name)
{
    ContourEngineState& s = ContourEngine();
    switch (what) {
    case GroupChange::Select:
        return contourmgr::SelectGroup(name);
    case GroupChange::Settle:
        s.gContours.clear();
        if (const auto g = s.gContourGroups.Find(name)) {
            s.gContourGroup = g;
            // Copies the group's records into the working list, after the group itself has become
            // the current one.
            g->GetGroup(s.gContours);
        }
        break;
    case GroupChange::First:
        s.gContours.clear();
        if (s.gContourGroups.Count() > 0) {
            // Item counts from 1, so this is the first group of the list. With no groups at all
            // the branch is skipped and the working list stays empty.
            s.gContourGroup = s.gContourGroups.Item(1);
            RefreshContours();
        }
        break;
    }
    return true;
}

// ---- the window's own commands ---------------------------------------------------

void frmContour::LoadStations(int CurRow) { LoadGrid(CurRow); }
// ---- insert buttons ----------------------------------------------------------

std::optional<JobCentreInput> frmContour::AskJobCentre()
{
    // Both tags are set before the first dialog opens, so whatever reads them while the dialogs
    // run finds this caller.
    Globals().gCallingForm = QStringLiteral("Map Center");
    gCallerTag = QStringLiteral("Map Center");
    // The site's heights come from the HAAT dialog the shell registers.
    std::optional<std::pair<float, float>> heights;
    if (contourmgr::Hooks().siteElevation)
        heights = contourmgr::Hooks().siteElevation();
    // A hook that is not registered ends here too, with the same nullopt as a cancelled elevation
    // dialog.
    if (!heights)
        return std::nullopt;
    // The order in the pair is siteHat, then antAmsl. Both are floats, so a swap would compile and
    // reverse the sign of the difference passed on below: 450 less 100 gives 350.
    const auto [siteHat, antAmsl] = *heights;
    frmContourJCDetails jc(antAmsl - siteHat, modStationList::Current().gProposedClass, modUtilForm::MainWindow());
    jc.ShowModal();
    if (jc.Result() == QLatin1String("Cancel"))
        return std::nullopt;
    JobCentreInput in;
    in.siteHat = siteHat;
    in.antAmsl = antAmsl;
    in.result = jc.Result();
    in.erpKw = jc.f_ERP();
    in.antRot = jc.AntRot();
    const auto& pat = contourmgr::gAntPattern();
    // The picked pattern is used from index 1, so its element 1 lands in element 0 of
    // pickedPattern. std::copy checks no bounds: the target must hold at least one element fewer
    // than the source.
    std::copy(pat.begin() + 1, pat.end(), in.pickedPattern.begin());
    return in;
}

void frmContour::cmdAddCenter_Click()
{
    try {
        // The dialogs' answers are the request's subject: the proposed site is built of them.
        if (std::optional<JobCentreInput> in = AskJobCentre())
            RunContourRequest(ContourRequest::ForJobCentre(std::move(*in)));
    } catch (...) {
        Trap("cmdAddCenter_Click");
    }
}

void frmContour::cmdAddShorts_Click()
{
    Guard("cmdAddShorts_Click", [&] {
        // A DX job studies the job's own channel in place of the short-spaced request.
        // TranslatorStudies sets its own hourglass, so only the other branch needs one here.
        if (JobClass() == QLatin1String("DX"))
            TranslatorStudies({ContourJobChan()}, false);
        else {
            WaitCursor wait;
            GetContourInfo(ContourRequestKind::ShortSpaced);
        }
    });
}

void frmContour::cmdAll_Click()
{
    Guard("cmdAll_Click", [&] {
        GetContourInfo(ContourRequestKind::Table);
    });
}

void frmContour::cmdUserDefined_Click()
{
    Guard("cmdUserDefined_Click", [&] {
        contourmgr::OpenWindow(QStringLiteral("frmContourUserDef"), QStringLiteral("The manual contour dialog"));
    });
}

void frmContour::cmdMouseContour_Click()
{
    Guard("cmdMouseContour_Click", [&] {
        contourmgr::OpenWindow(QStringLiteral("frmMouseContour"), QStringLiteral("The contour at the mouse"));
    });
}

// Runs one study per channel, then switches to the group of the last study that gave one. A null
// result ends the loop but keeps earlier work: if channel 201 gives a group and 204 gives null,
// the window switches to the group of 201. With quietSwitch an exception from that switch is
// dropped; without it the caller's Guard receives it.
void frmContour::TranslatorStudies(const std::vector<int>& channels, bool quietSwitch)
{
    std::shared_ptr<ContourGroup> last;
    QStringList setAside;
    {
        // The inner block ends the hourglass before the message about the stations set aside.
        WaitCursor wait;
        for (int ch : channels) {
            auto g = contourmgr::RunTranslatorStudy(ch, &setAside);
            if (!g) {
                // No master database: the current group stays as it was.
                MsgBox(QStringLiteral("No translator study was made: no FM master database is open."),
                       vbOKOnly + vbInformation);
                break;
            }
            last = g;
        }
    }
    // A station whose row holds a power no study can use costs its own
    // contour only: the user is told which, once for the whole study.
    if (!setAside.isEmpty())
        MsgBox(QStringLiteral("The translator study drew no contour for these stations: their row in the station "
                              "database holds a power no study can use.\n") +
                   setAside.join(QLatin1Char('\n')),
               vbOKOnly + vbInformation);
    // Nothing to show: the channel list was empty or the first study gave no group.
    if (!last)
        return;
    try {
        SwitchToGroup(last);
    } catch (...) {
        if (!quietSwitch)
            throw;
    }
}

void frmContour::SwitchToGroup(const std::shared_ptr<ContourGroup>& group)
{
    // A failed selection becomes an exception, so the refill never runs against the group that was
    // current before.
    if (!contourmgr::SelectGroup(group->Name))
        throw std::runtime_error(("No contour group " + group->Name).toStdString());
    Refill();
}

void frmContour::cmdX_Click() { RunTranslatorButton("cmdX_Click", ModInHouseTools::TranslatorButton::TX1, false); }

void frmContour::cmdXA_Click() { RunTranslatorButton("cmdXA_Click", ModInHouseTools::TranslatorButton::TXAll, true); }

void frmContour::CmdTXB_Click() { RunTranslatorButton("cmdXB_Click", ModInHouseTools::TranslatorButton::TX3, true); }

void frmContour::RunTranslatorButton(const char* procedure, ModInHouseTools::TranslatorButton which, bool quietSwitch)
{
    // The channels are worked out inside Guard, so an exception from that step is also handled
    // under the button's procedure name.
    Guard(procedure, [&] { TranslatorStudies(ModInHouseTools::TranslatorChannels(which, ContourJobChan()), quietSwitch); });
}

// ---- grid and record commands ---------------------------------------------

void frmContour::mnuContourMultiEdit_Click()
{
    Guard("mnuContourMultiEdit_Click", [&] {
        if (!contourmgr::HasCurrentRecord())
            return;
        // A multiple edit still open is closed first, so the next one starts from the present
        // selection.
        if (frmEditMultiContour* m = frmEditMultiContour::Instance())
            m->close();
        // An exception while opening ends here and does not reach Guard; the command then has no
        // further effect.
        try {
            frmEditMultiContour::Open();
        } catch (...) {
        }
    });
}

bool frmContour::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    // The result tells whether the key is a recognised one, not whether a command ran: Del with
    // its menu item greyed does nothing and still returns true.
    const Key k = Classify(key, mods);
    if (k == Key::Delete && mnuContourDelete->isEnabled()) {
        mnuContourDelete_Click();
        // Greyed at once, so a repeated Del does not go on to another record until something
        // enables the item again.
        mnuContourDelete->setEnabled(false);
    } else if (k == Key::Copy && mnuContourCopy->isEnabled()) {
        mnuContourCopy_Click();
    } else if (k == Key::Paste && mnuContourPaste->isEnabled()) {
        mnuContourPaste_Click();
    } else if (k == Key::Escape) {
        // Esc closes the manager, as it closes the TV and AM managers; it
        // never files contours for the whole station table ("Table").
        cmdQuit_Click();
    }
    return k != Key::Other;
}

void frmContour::MultiUpdate(const contourmgr::MultiFlags& flags)
{
    Guard("MultiUpdate", [&] {
        if (!contourmgr::HasCurrentRecord())
            return;
        // The range is taken before the refill, which reloads the grid without regard to it, and
        // is selected again afterwards.
        const auto [lo, hi] = SelectedRange();
        contourmgr::MultiUpdateRange(lo, hi, flags);
        Refill();
        SelectRows(lo, hi);
    });
}

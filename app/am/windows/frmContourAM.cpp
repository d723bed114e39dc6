#include "app/am/windows/frmContourAM.h"

#include "app/allocation/modPanelState.h"
#include "app/am/AMContourGroup.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/AMContourManager.h"
#include "app/am/windows/frmEditContourAM.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/StationNames.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modAMStationFile.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

#include <cmath>

namespace {

const ContourManagerCore::Frame kFrame{"frmContourAM", "AM Contour Manager", 5520, 1, Qt::PreventContextMenu, "AMContour",
                                       {{{"CWID", "1000"}, {"CWHr", "600"}, {"CWmV", "600"}, {"CWDE", "1600"}, {"CWCO", "600"}}},
                                       0.6, 0.3, 1, true};

const ContourManagerCore::StoreCalls kStore{
    [](int row) { ammgr::Shared().gSelContourIndex = row; },
    ammgr::HasSelectedRecord,
    [] { return std::exchange(ammgr::Shared().gContourListChanged, false); },
    [] { return static_cast<int>(AMContours().gAMContours.size()); },
    [] {
        const AMContourState& st = AMContours();
        return st.gAMContourGroup ? ContourManagerCore::GroupState::Of(st.gAMContourGroup->Name, st.gAMContours.empty(),
                                                                       static_cast<int>(st.groups.size()))
                                  : ContourManagerCore::GroupState{};
    },
    [] { return ContourManagerCore::NamesOf(AMContours().groups, [](const auto& g) { return g->Name; }); }};

}  // namespace

frmContourAM* frmContourAM::Instance() { return ManagerInstance<frmContourAM>(); }

void frmContourAM::Refresh()
{
    ammgr::Shared().gContourListChanged = true;
    if (frmContourAM* f = Instance())
        f->LoadStations();
}

frmContourAM* frmContourAM::Load()
{
    return LoadManagerOnce<frmContourAM>([] { return new frmContourAM(modUtilForm::MainWindow()); });
}

frmContourAM::frmContourAM(QWidget* parent) : ContourManagerCore(parent, kFrame)
{
    reselectAfterMark_ = true;
    auto* controls = new QGroupBox(this);
    controls->setObjectName(QStringLiteral("fraControl"));
    QGroupBox* insert = InsertBox(controls, "Map Center", false);
    cmdDefault = Button(controls, "Set Default", "");
    QGroupBox* set = SetBox(controls);
    auto* lc = new QGridLayout(controls);
    lc->addWidget(insert, 0, 0);
    lc->addWidget(cmdDefault, 0, 1);
    lc->addWidget(set, 1, 0);
    lc->addWidget(FieldUnitsBox(controls), 1, 1);
    Arrange(Qt::AlignTop, true)->insertWidget(0, controls);

    store_ = kStore;
    calls_ = {ammgr::HideShow, ammgr::HighlightDim, ammgr::MoveToDeleted, ammgr::DeleteForGood,
              ammgr::AddGroupNamed, ammgr::RenameGroup, ammgr::RemoveCurrentGroup};
    BuildMenu(true, false);

    connect(cmdDefault, &QPushButton::clicked, this, &frmContourAM::cmdDefault_Click);
    ConnectControls();
    ConnectGridMenu();
}

frmContourAM::~frmContourAM() { Form_Unload(); }

void frmContourAM::CloseCompanions()
{
    if (frmEditContourAM* e = frmEditContourAM::Instance())
        e->close();
}

void frmContourAM::OpenEditor()
{
    CloseCompanions();
    frmEditContourAM::Open();
}

std::pair<double, double> frmContourAM::CurrentRecordSite() const
{
    const AMContourInfo& c = AMContours().gAMContours[static_cast<std::size_t>(ammgr::Shared().gSelContourIndex - 1)];
    return {c.Site.Lat(), c.Site.Lon()};
}

void frmContourAM::cmdOptions_Click() { OpenOptions("frmOptionsAMContour", "The AM contour options"); }

// ---- the AM records and groups behind the shared commands ----------------------------

QStringList frmContourAM::Headers() const
{
    return {QStringLiteral("ID"), QStringLiteral("Sigma"), fieldUnits_ == 0 ? QStringLiteral("dB(uV/m)") : QStringLiteral("mV/m"),
            QStringLiteral("Description"), QStringLiteral("Color")};
}

void frmContourAM::FillRow(int row)
{
    const AMContourInfo& c = AMContours().gAMContours[static_cast<std::size_t>(row - 1)];
    SetCells(row,
             {stationnames::NameCell(ContourName(c.ID).trimmed()), ammgr::SigmaText(c.Cond_Rule),
              ammgr::LevelText(c.mVm, fieldUnits_), stationnames::NameCell(c.Descript)},
             false, false);
    SetColourCell(row, c.Visible == 0 ? QStringLiteral("Hidden") : QString(), c.Color, c.Visible == 0);
}

int frmContourAM::RowAfterRefill(int, int n) const
{
    const int sel = ammgr::Shared().gSelContourIndex;
    return sel >= 1 && sel <= n ? sel : 1;
}

// A redraw is wanted only while the panel shows the contours alone.
void frmContourAM::RepaintWhenShown()
{
    if (modPanelState::Panel().gAnalysisFlags == 4)
        RequestMapRepaint(100, false);
}

void frmContourAM::CopyRows(int lo, int hi)
{
    mCopyBuffer = lo <= hi ? ammgr::CopyRange(lo, hi) : std::vector<AMContourInfo>{};
}

// An AM paste leaves the job as it was.
void frmContourAM::PasteRows() { ammgr::Paste(mCopyBuffer); }

bool frmContourAM::ChangeGroups(GroupChange what, const QString& name)
{
    switch (what) {
    case GroupChange::Select:
        // A group chosen on its tab starts with no record selected.
        if (!ammgr::SelectGroup(name))
            return false;
        ammgr::Shared().gSelContourIndex = 0;
        break;
    case GroupChange::Settle:
        if (!ammgr::SelectGroup(name))
            ammgr::SelectFirstGroup();
        break;
    case GroupChange::First:
        ammgr::SelectFirstGroup();
        ammgr::Shared().gSelContourIndex = 0;
        break;
    }
    return true;
}

// ---- the window's own commands ---------------------------------------------------

void frmContourAM::LoadStations() { LoadGrid(0); }

void frmContourAM::SelectRows(int lo, int hi)
{
    ContourManagerCore::SelectRows(lo, hi);
    ammgr::Shared().gSelContourIndex = std::clamp(hi, 1, MSFlexGrid1->rowCount());
}

bool frmContourAM::KeyDown(int key, Qt::KeyboardModifiers mods)
{
    const Key k = Classify(key, mods);
    // The menu's items are enabled by the last press on the grid; a key acts
    // on the current row even when the menu was never shown.
    ammgr::Shared().gSelContourIndex = Row();
    if (k == Key::Delete && ammgr::HasSelectedRecord())
        mnuContourDelete_Click();
    else if (k == Key::Copy)
        mnuContourCopy_Click();
    else if (k == Key::Paste && !mCopyBuffer.empty())
        mnuContourPaste_Click();
    else if (k == Key::Escape)
        cmdQuit_Click();
    return k != Key::Other;
}

// ---- buttons -----------------------------------------------------------------

void frmContourAM::cmdAddShorts_Click()
{
    Guard("cmdAddShorts_Click", [&] {
        // The affected stations are reviewed in the short-list window; the
        // added contours come back through the group's change notice.
        modAMContour::GetAMContourInfo(modAMContour::kAffectedStations, modAMContour::kAffectedStations);
    });
}

void frmContourAM::cmdAddCenter_Click()
{
    Guard("cmdAddCenter_Click", [&] {
        if (Globals().gProgramMode != ModeAM)
            return;
        if (modAMStationFile::AMstaActive()) {
            MsgBox(QStringLiteral("AM Editor is already active."), vbOKOnly + vbInformation);
            return;
        }
        AmFacility_Type fac;
        AmAntSys_Type sta;
        AmTowerArray twrs;
        AmAugArray augs;
        modAMStationFile::ReadFromAMStationFile(fac, sta, twrs, augs, modAMStationFile::DefaultAMStationFile());
        if (const auto map = CurrentJobMapValues()) {
            // The job is centred in NAD 83; an AM station's site is kept in
            // NAD 27, as the FCC's tables give it.
            const GeoPlace site = map->centre.ToNad27();
            sta.dLat = AmVariant::FromDouble(site.Lat());
            sta.dLon = AmVariant::FromDouble(site.Lon());
            // The station of the job's own study: on its frequency, as the job lists its stations by it.
            if (map->JobFreq > 0)
                fac.fac_frequency = AmVariant::FromDouble(map->JobFreq);
        }
        // A station made at the map centre is a proposal of unlimited hours:
        // listed under the Affected tab's applications unless the station
        // file says otherwise (with no status or hours it would match no box
        // and never be listed).
        if (sta.am_dom_status.ToText().trimmed().isEmpty())
            sta.am_dom_status = AmVariant::FromText(QStringLiteral("A"));
        if (sta.hours_operation.ToText().trimmed().isEmpty())
            sta.hours_operation = AmVariant::FromText(QStringLiteral("U"));
        // "Insert a record for the map center": OK keeps the station in the
        // job and makes its contours as the request dialog chooses them
        // (saying why when one cannot be made).
        modAMStationFile::SetAfterSave([](int key) { modAMContour::GetAMContourInfo(key, key); });
        modAMStationFile::EditAMStation(fac, sta, twrs, augs);
        if (!modAMStationFile::AMstaActive())
            modAMStationFile::SetAfterSave({});
    });
}

void frmContourAM::cmdDefault_Click()
{
    Guard("cmdDefault_Click", [&] {
        const QString path = modAMStationFile::GetAMStationFileName(QStringLiteral("read"));
        if (path.isEmpty() || !QFileInfo(path).isFile())
            return;
        Settings().SaveSetting(QStringLiteral("Common"), QStringLiteral("Settings"), QStringLiteral("DefaultAMStationFile"),
                               path);
    });
}

// ---- grid and record commands --------------------------------------------------


// The job control panel's connections to the rest of the program: the
// station list's host, the one delayed redraw, the panel's answers to the map
// window, its hit tests and table keys, and the registry through which its
// buttons open other folders' windows.
#include "app/shell/Registrations.h"

#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/modHitTests.h"
#include "app/jobview/windows/modJobView.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/jobview/modStationQuery.h"
#include "app/map/modMapState.h"
#include "app/shell/frmMain.h"

#include <QComboBox>
#include <QGroupBox>

#include <array>
#include <cmath>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace {

// What the station list asks of the program: the panel's where clause, the
// station table's refresh, the panel's FM page.
void InstallStationListHost()
{
    modStationList::Host host;
    host.buildWhereClause = [] {
        const int mode = Globals().gProgramMode;
        auto& p = Panel();
        const auto& n = modStationList::Current().neighbours;
        const std::array<int, 10> adj{n.ChanUp1, n.ChanDown1, n.ChanUp2, n.ChanDown2, n.ChanUp3,
                                      n.ChanDown3, n.ChanUp53, n.ChanDown53, n.ChanUp54, n.ChanDown54};
        const QString clause = stationquery::DJC_BuildWhereClause(mode, p, jobview::MapChoicesNow(), adj);
        if (mode == ModeFM)
            p.StationWhere = clause;
        return modStationList::SqlCondition{stationquery::ForSqlite(clause), {}};
    };
    host.refreshStationTable = [] {
        const int mode = Globals().gProgramMode;
        stationgrid::ShowStationTable(mode);
        stationgrid::NewGridData();
    };
    host.setFMPage = [](std::int16_t channel, const QString& cls, const QString& intl) {
        frmDispJobControl* panel = frmDispJobControl::Instance();
        return panel ? panel->SetFMStation(channel, cls, intl) : true;
    };
    modStationList::SetHost(host);
}

frmDispJobControl* LoadedPanel() { return frmDispJobControl::Instance(); }

// A hook that calls the panel's member while the panel is loaded (nothing without it).
template <auto Member, typename... Args>
auto OnPanel()
{
    return [](Args... args) {
        if (frmDispJobControl* p = LoadedPanel())
            (p->*Member)(args...);
    };
}

PanelList AffectedList(int list) { return list == 1 ? PanelList::LbAffected1 : PanelList::LbAffected2; }

// The panel's channel, frequency and class as the map window sets and reads them.
void InstallMapPanelChannels(MapPanelLink& mp)
{
    mp.setFMChannel = [](int c) {
        if (frmDispJobControl* p = LoadedPanel())
            p->SetFMStation(c, MapState().JobClass, MapState().JobIClass);
    };
    mp.setTVChannel = OnPanel<&frmDispJobControl::SetTVChannel, int>();
    mp.setAMFreqText = [](const QString& kHz) {
        if (frmDispJobControl* p = LoadedPanel())
            p->SetAMFrequency(static_cast<int>(std::lround(kHz.toDouble())));
    };
    mp.fmChannel = [] { return LoadedPanel() ? LoadedPanel()->DispChannel1->channel() : MapState().loadedChannel; };
    mp.tvChannel = [] { return LoadedPanel() ? LoadedPanel()->DispTVChan->channel() : MapState().loadedChannel; };
    mp.amFreqText = [] {
        return LoadedPanel() ? LoadedPanel()->DispAMFreq1->frequencyText() : QString::number(MapState().JobFreq);
    };
    mp.setClassList = [](const QStringList& items) {
        if (frmDispJobControl* p = LoadedPanel()) {
            p->cboClass->clear();
            p->cboClass->addItems(items);
        }
    };
}

// The rest of what the map window asks of the panel: its station choices,
// its range, its redraws.
void InstallMapPanelView(MapPanelLink& mp)
{
    mp.stationChoice = [](int list, int row) -> std::optional<bool> {
        const PanelList l = AffectedList(list);
        if (row < 0 || row >= Panel().rowCount(l))
            return std::nullopt;
        return Panel().rowSelected(l, row);
    };
    mp.setStationChoice = [](int list, int row, bool on) {
        if (frmDispJobControl* p = LoadedPanel())
            p->SetStationChoice(AffectedList(list), row, on);
    };
    mp.mapRange = [] { return Panel().MapRange; };
    mp.setMapRange = OnPanel<&frmDispJobControl::SetRange, int>();
    mp.setRangeCaption = [](const QString& caption) {
        if (frmDispJobControl* p = LoadedPanel())
            p->frameClearance->setTitle(caption);
    };
    mp.afterMapLoad = [] {
        if (frmDispJobControl* p = LoadedPanel()) {
            p->SetKeyColors();
            p->SetVectorFlags();
        }
    };
    mp.loadMapArray = [] {
        modJobLayers::LoadMapArray(JobFiles().gJobWorkFolder, Globals().gJobFilePath, Globals().gJobDBPath);
    };
    mp.changeStationData = [] {
        PublishMapState();
        modStationList::ChangeStationData();
    };
    mp.newData = [] { jobview::RebuildStationList(); };
    mp.showPanel = [] {
        if (frmDispJobControl* p = LoadedPanel()) {
            p->show();
            p->raise();
        }
    };
    mp.stopRedrawTimer = [] {
        if (frmDispJobControl* p = LoadedPanel())
            p->Timer1().stop();
    };
}

// What the panel's state asks of the map and the station table.
void InstallPanelStateHooks()
{
    auto& hooks = modPanelState::Hooks();
    hooks.mouseNearStation = [](const GeoPlace& pointer) { hittests::MouseNearStation(pointer); };
    hooks.mouseNearRegTwr = [](const GeoPlace& pointer) { hittests::MouseNearRegTwr(pointer); };
    hooks.selectedTableKeys = [] {
        std::vector<modPanelState::PanelHooks::TableKey> out;
        for (const auto& k : stationgrid::SelectedTableKeys())
            out.push_back({k.callsign, k.service, static_cast<std::int32_t>(k.applicationId)});
        return out;
    };
    hooks.newData = [] { jobview::RebuildStationList(); };
    hooks.setVectorFlags = OnPanel<&frmDispJobControl::SetVectorFlags>();
    hooks.setRow = [](modPanelState::PanelList list, int row, bool on) {
        if (frmDispJobControl* panel = LoadedPanel())
            panel->SetRow(list, row, on);
        else
            modPanelState::Panel().setRowSelected(list, row, on);
    };
}

}  // namespace

void RegisterPanelHooks()
{
    InstallStationListHost();
    // modMapping.UpdateDisplay: every redraw request of the program reaches
    // the panel's one timer; dropped while no panel is loaded.
    DrawHost().updateDisplay = [](int ms, bool gridToo) {
        if (frmDispJobControl* panel = LoadedPanel())
            panel->UpdateDisp(ms, gridToo);
    };
    InstallMapPanelChannels(MapPanel());
    InstallMapPanelView(MapPanel());
    InstallPanelStateHooks();
    // The panel's buttons open windows of other folders through the registry.
    jobview::Shell().openForm = [](const QString& form) { frmMain::OpenRegisteredForm(form); };
    jobview::Shell().unloadForm = [](const QString& form) { frmMain::UnloadRegisteredForm(form); };
}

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

void RegisterPanelHooks()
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

    // modMapping.UpdateDisplay: every redraw request of the program reaches
    // the panel's one timer; dropped while no panel is loaded.
    DrawHost().updateDisplay = [](int ms, bool gridToo) {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->UpdateDisp(ms, gridToo);
    };

    // What the map window asks of the panel.
    auto& mp = MapPanel();
    auto panel = [] { return frmDispJobControl::Instance(); };
    mp.setFMChannel = [panel](int c) {
        if (frmDispJobControl* p = panel())
            p->SetFMStation(c, MapState().JobClass, MapState().JobIClass);
    };
    mp.setTVChannel = [panel](int c) {
        if (frmDispJobControl* p = panel())
            p->SetTVChannel(c);
    };
    mp.setAMFreqText = [panel](const QString& kHz) {
        if (frmDispJobControl* p = panel())
            p->SetAMFrequency(static_cast<int>(std::lround(kHz.toDouble())));
    };
    mp.fmChannel = [panel] { return panel() ? panel()->DispChannel1->channel() : MapState().loadedChannel; };
    mp.tvChannel = [panel] { return panel() ? panel()->DispTVChan->channel() : MapState().loadedChannel; };
    mp.amFreqText = [panel] {
        return panel() ? panel()->DispAMFreq1->frequencyText() : QString::number(MapState().JobFreq);
    };
    mp.setClassList = [panel](const QStringList& items) {
        if (frmDispJobControl* p = panel()) {
            p->cboClass->clear();
            p->cboClass->addItems(items);
        }
    };
    mp.stationChoice = [](int list, int row) -> std::optional<bool> {
        const PanelList l = list == 1 ? PanelList::LbAffected1 : PanelList::LbAffected2;
        if (row < 0 || row >= Panel().rowCount(l))
            return std::nullopt;
        return Panel().rowSelected(l, row);
    };
    mp.setStationChoice = [panel](int list, int row, bool on) {
        const PanelList l = list == 1 ? PanelList::LbAffected1 : PanelList::LbAffected2;
        if (frmDispJobControl* p = panel())
            p->SetStationChoice(l, row, on);
    };
    mp.mapRange = [] { return Panel().MapRange; };
    mp.setMapRange = [panel](int km) {
        if (frmDispJobControl* p = panel())
            p->SetRange(km);
    };
    mp.setRangeCaption = [panel](const QString& caption) {
        if (frmDispJobControl* p = panel())
            p->frameClearance->setTitle(caption);
    };
    mp.afterMapLoad = [panel] {
        if (frmDispJobControl* p = panel()) {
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
    mp.showPanel = [panel] {
        if (frmDispJobControl* p = panel()) {
            p->show();
            p->raise();
        }
    };
    mp.stopRedrawTimer = [panel] {
        if (frmDispJobControl* p = panel())
            p->Timer1().stop();
    };

    auto& hooks = modPanelState::Hooks();
    hooks.mouseNearStation = [](double lat, double lon) { hittests::MouseNearStation(lat, lon); };
    hooks.mouseNearRegTwr = [](double lat, double lon) { hittests::MouseNearRegTwr(lat, lon); };
    hooks.selectedTableKeys = [] {
        std::vector<modPanelState::PanelHooks::TableKey> out;
        for (const auto& k : stationgrid::SelectedTableKeys())
            out.push_back({k.callsign, k.service, static_cast<std::int32_t>(k.applicationId)});
        return out;
    };
    hooks.newData = [] { jobview::RebuildStationList(); };
    hooks.setVectorFlags = [] {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->SetVectorFlags();
    };
    hooks.setRow = [](modPanelState::PanelList list, int row, bool on) {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->SetRow(list, row, on);
        else
            modPanelState::Panel().setRowSelected(list, row, on);
    };

    // The panel's buttons open windows of other folders through the registry.
    jobview::Shell().openForm = [](const QString& form) { frmMain::OpenRegisteredForm(form); };
    jobview::Shell().unloadForm = [](const QString& form) { frmMain::UnloadRegisteredForm(form); };
}

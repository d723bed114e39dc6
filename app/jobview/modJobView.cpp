/*
 * Connects the job's control panel, station list, station table and map through callbacks, and
 * opens, first loads and closes the job's windows. A refresh runs through RebuildStationList: the
 * panel's choices go into the list's view state, the map state is published, and the list is then
 * built from the job database. When FirstLoadWithoutMap does the first load, it sets
 * gFallbackLoaded, which lets redraw ticks run with no map visible. Opening and closing the job
 * windows both clear that flag, so it belongs to one job.
 */
#include "app/jobview/modJobView.h"

#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/ChannelControls.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/MapLink.h"
#include "app/map/modMapState.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/modHitTests.h"
#include "app/jobview/modStationGrid.h"
#include "app/jobview/modStationQuery.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>

#include <cmath>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace jobview {

namespace {

bool gFallbackLoaded = false;   // the first load ran here (no map window)

// Gathered afresh on each call, so a clause is built from the choices as they stand at that
// moment.
stationquery::MapChoices Choices()
{
    stationquery::MapChoices m;
    m.AllFM = MapAllFM();
    m.AllTV = MapAllTV();
    m.AMon = MapAMon();
    m.JobChan = modStationList::View().JobChan;
    m.Orderby = MapOrderBy();
    return m;
}

// The tick repaints only while a map shows; with no map window in the
// program at all, the list and table still follow the panel.
bool MapShowing() { return MapVisible() || gFallbackLoaded; }

}  // namespace

// ChangeStationData takes no arguments, so the panel's choices and the published map state have to
// be in shared state before it is called. The selection arrays are refreshed in an AM job only.
void RebuildStationList()
{
    const int mode = Globals().gProgramMode;
    auto& v = modStationList::View();
    const auto& p = Panel();
    if (mode == ModeAM) {
        for (int i = 0; i < static_cast<int>(v.amStatus.size()); ++i)
            v.amStatus[static_cast<std::size_t>(i)] = p.rowSelected(PanelList::LbAffected1, i);
        for (int i = 0; i < static_cast<int>(v.amAffected2.size()); ++i)
            v.amAffected2[static_cast<std::size_t>(i)] = p.rowSelected(PanelList::LbAffected2, i);
    }
    v.tv6Selected = p.gShowTV6;
    // The centre, class, frequency and channel as the map holds them.
    PublishMapState();
    modStationList::ChangeStationData();
    // Without a job file the station data has still been refreshed, but NewData is not run and no
    // database is opened.
    if (!QFileInfo::exists(Globals().gJobDBPath))
        return;
    db::Database job(Globals().gJobDBPath, db::OpenMode::ReadWrite);
    modStationList::NewData(job);
}

void InstallPanelHooks()
{
    modStationList::Host host;
    host.buildWhereClause = [] {
        const int mode = Globals().gProgramMode;
        auto& p = Panel();
        const auto& n = modStationList::Current().neighbours;
        // The entries go in by position: up before down, for the offsets 1, 2, 3, 53 and 54. A
        // changed order would pair channels with the wrong places.
        const std::array<int, 10> adj{n.ChanUp1, n.ChanDown1, n.ChanUp2, n.ChanDown2, n.ChanUp3,
                                      n.ChanDown3, n.ChanUp53, n.ChanDown53, n.ChanUp54, n.ChanDown54};
        // StationWhere keeps the clause as it was before ForSqlite converts it, and only an FM job
        // replaces it.
        const QString clause = stationquery::DJC_BuildWhereClause(mode, p, Choices(), adj);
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
    // The hooks look the panel up at each call instead of keeping its pointer, because
    // CloseJobWindows unloads the panel while the hooks stay installed. With no panel a setter
    // does nothing, and a channel or frequency read falls back to the map state.
    auto panel = [] { return frmDispJobControl::Instance(); };
    // The class comes from the map state, so a new channel alone leaves the station's class as it
    // is.
    mp.setFMChannel = [panel](int c) {
        if (frmDispJobControl* p = panel())
            p->SetFMStation(c, MapState().JobClass, MapState().JobIClass);
    };
    mp.setTVChannel = [panel](int c) {
        if (frmDispJobControl* p = panel())
            p->SetTVChannel(c);
    };
    mp.setAMFreqText = [panel](const QString& kHz) {
        // Rounds to a whole number, so 1189.6 becomes 1190. Text that is no number converts to 0
        // and is passed on as 0.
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
    // A row outside the list gives no value, which keeps it apart from false for a row that is
    // present but not selected. A list number other than 1 means the second list.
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
    // Publishes before changing the station data, in the same order as RebuildStationList, but
    // stops short of NewData.
    mp.changeStationData = [] {
        PublishMapState();
        modStationList::ChangeStationData();
    };
    mp.newData = [] { RebuildStationList(); };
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
    hooks.newData = [] { RebuildStationList(); };
    hooks.setVectorFlags = [] {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->SetVectorFlags();
    };
}

void OpenJobWindows(int mode)
{
    // Cleared before the panel loads, so the new job does not inherit the previous job's first
    // load.
    gFallbackLoaded = false;
    frmDispJobControl* panel = frmDispJobControl::Load(modUtilForm::MainWindow());
    panel->ReLoad();
    RedrawScheduler::Hooks h;
    h.mapVisible = [] { return MapShowing(); };
    h.rebuildList = [] { RebuildStationList(); };
    h.targetOffDist = [] {
        // The test runs inside the lambda, so a map that sets its callback later is still reached
        // and a missing one is passed over.
        if (Map().targetOffDist)
            Map().targetOffDist();
    };
    h.repaintMap = [](bool scaling) {
        if (Map().repaint)
            Map().repaint(scaling);
    };
    // The timer gets its hooks before the panel is shown, so a tick from then on finds them set.
    panel->Timer1().setHooks(h);
    panel->show();
    stationgrid::CreateStationTable(mode, modUtilForm::MainWindow());
}

void FirstLoadWithoutMap(int mode)
{
    // Names the stage for the error text: a failure while the map array loads is reported as
    // frmDispJobMap:FirstLoad:13.
    int step = 2;
    try {
        auto& v = modStationList::View();
        frmDispJobControl* panel = frmDispJobControl::Instance();
        {
            // The inner block ends this read-only connection's life before RebuildStationList
            // opens the same file for writing.
            db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            db::Statement st = job.Prepare(QStringLiteral("SELECT * FROM information;"));
            // An empty information table is no error here: the station and map values keep what
            // they held and the load goes on.
            if (st.Step()) {
                step = 4;
                auto& m = MapState();
                m.JobName = Globals().gJobDBPath;
                m.joblat = static_cast<float>(st.GetDouble(QStringLiteral("TLat")));
                m.joblon = static_cast<float>(st.GetDouble(QStringLiteral("TLon")));
                m.oLat = m.joblat;
                m.oLon = m.joblon;
                v.joblat = m.joblat;
                v.joblon = m.joblon;
                step = 5;
                if (mode == ModeFM) {
                    v.JobChan = static_cast<std::int16_t>(st.GetInt(QStringLiteral("TChan")));
                    MapState().loadedChannel = v.JobChan;
                    if (st.FindColumn(QStringLiteral("TClass")) >= 0)
                        MapState().JobClass = v.JobClass = st.GetText(QStringLiteral("TClass")).trimmed();
                    if (st.FindColumn(QStringLiteral("TIClass")) >= 0)
                        MapState().JobIClass = v.JobIClass = st.GetText(QStringLiteral("TIClass")).trimmed();
                    // When the table lacks a class column, the value already held in the view
                    // state is what the panel receives.
                    if (panel)
                        panel->SetFMStation(v.JobChan, v.JobClass, v.JobIClass);
                } else if (mode == ModeTV) {
                    v.JobChan = static_cast<std::int16_t>(st.GetInt(QStringLiteral("TChan")));
                    MapState().loadedChannel = v.JobChan;
                    if (panel)
                        panel->SetTVChannel(v.JobChan);
                } else if (st.FindColumn(QStringLiteral("TFreq")) >= 0) {
                    MapState().JobFreq = v.JobFreq = static_cast<float>(st.GetDouble(QStringLiteral("TFreq")));
                }
            }
        }
        step = 13;
        modJobLayers::LoadMapArray(JobFiles().gJobWorkFolder, Globals().gJobFilePath, Globals().gJobDBPath);
        step = 15;
        // Set once the map array is in, so an exception before this point leaves FirstLoadDoneHere
        // false. From here on MapShowing holds even without a map window.
        gFallbackLoaded = true;
        RebuildStationList();
        if (mode == ModeAM && panel)
            panel->SetAMFrequency(static_cast<int>(v.JobFreq));
        step = 19;
        if (panel) {
            panel->show();
            panel->raise();
        }
        step = 20;
        stationgrid::ShowStationTable(mode);
        if (mode == ModeAM)
            if (FrmDispGridOnly* g = stationgrid::gAMGrid().data())
                g->FirstInit();
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap("frmDispJobMap:FirstLoad:" + std::to_string(step), ask, std::current_exception());
    }
}

bool FirstLoadDoneHere() { return gFallbackLoaded; }

void CloseJobWindows()
{
    // With the flag down, MapShowing needs a visible map again. The station tables are released
    // while the panel still exists, and the panel goes last.
    gFallbackLoaded = false;
    stationgrid::ReleaseStationTables();
    frmDispJobControl::Unload();
}

}  // namespace jobview

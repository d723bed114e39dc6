/*
 * Joins an open job's control panel, its station tables and the station list, and lets the list
 * work even when no map window exists. OpenJobWindows loads the panel and gives its redraw timer
 * the hooks through which a tick reaches the list and the map. FirstLoadWithoutMap then reads the
 * job record, places the site and fills the list itself. The two share one flag, cleared on open
 * and close, that lets ticks through without a visible map. CloseJobWindows releases the tables
 * and the panel.
 */
#include "app/jobview/windows/modJobView.h"

#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/MapLink.h"
#include "app/map/modMapJob.h"
#include "app/map/modMapState.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/jobview/modStationQuery.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <QFileInfo>

#include <cmath>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace jobview {

namespace {

// Set only once the job is placed and its layers are loaded, so the mapVisible hook can't answer
// true on the strength of a half-loaded job.
bool gFallbackLoaded = false;   // the first load ran here (no map window)

}  // namespace

// Returns a snapshot by value: a later change of the choices shows only in a new call. The channel
// comes from the station list's view, the rest from the map's accessors.
stationquery::MapChoices MapChoicesNow()
{
    stationquery::MapChoices m;
    m.AllFM = MapAllFM();
    m.AllTV = MapAllTV();
    m.AMon = MapAMon();
    m.JobChan = modStationList::View().JobChan;
    m.Orderby = MapOrderBy();
    return m;
}

namespace {

// The tick repaints only while a map shows; with no map window in the
// program at all, the list and table still follow the panel.
bool MapShowing() { return MapVisible() || gFallbackLoaded; }

}  // namespace

// Pushes the panel's choices into the station list before the list is refreshed, so the order of
// the steps matters.
void RebuildStationList()
{
    const int mode = Globals().gProgramMode;
    auto& v = modStationList::View();
    const auto& p = Panel();
    if (mode == ModeAM) {
        // The bound is the size of the list's own array, and index equals panel row: with three
        // entries, rows 0 to 2 are copied.
        for (int i = 0; i < static_cast<int>(v.amStatus.size()); ++i)
            v.amStatus[static_cast<std::size_t>(i)] = p.rowSelected(PanelList::LbAffected1, i);
        for (int i = 0; i < static_cast<int>(v.amAffected2.size()); ++i)
            v.amAffected2[static_cast<std::size_t>(i)] = p.rowSelected(PanelList::LbAffected2, i);
    }
    v.tv6Selected = p.gShowTV6;
    // The centre, class, frequency and channel as the map holds them.
    PublishMapState();
    modStationList::ChangeStationData();
    // With no job database on disk the station data has already been changed, but NewData is
    // skipped.
    if (!QFileInfo::exists(Globals().gJobDBPath))
        return;
    db::Database job(Globals().gJobDBPath, db::OpenMode::ReadWrite);
    modStationList::NewData(job);
}

// The scheduler is a member of the panel, so a newly loaded panel needs its hooks set again.
void OpenJobWindows(int mode)
{
    gFallbackLoaded = false;
    frmDispJobControl* panel = frmDispJobControl::Load(modUtilForm::MainWindow());
    panel->ReLoad();
    RedrawScheduler::Hooks h;
    h.mapVisible = [] { return MapShowing(); };
    h.holdBack = [] { return ActiveRunnerDisplay() != nullptr; };
    h.rebuildList = [] { RebuildStationList(); };
    // The link's callbacks are tested at each call, not when the hook is set, so they may be
    // filled in or cleared later.
    h.targetOffDist = [] {
        if (Map().targetOffDist)
            Map().targetOffDist();
    };
    h.repaintMap = [](bool scaling) {
        if (Map().repaint)
            Map().repaint(scaling);
    };
    panel->Timer1().setHooks(h);
    panel->show();
    stationgrid::CreateStationTable(mode, modUtilForm::MainWindow());
}

void FirstLoadWithoutMap(int mode)
{
    // Names the stage reached; the catch block adds it to the location, so a failure in
    // LoadMapArray is reported as "frmDispJobMap:FirstLoad:13".
    int step = 2;
    try {
        auto& v = modStationList::View();
        frmDispJobControl* panel = frmDispJobControl::Instance();
        {
            // The one reader of the job's record and the one placing of its site and centre, as the map's
            // load: FM and TV keep the longitude positive west, and the centre lies at the offsets.
            db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            const mapjob::JobInformation info = mapjob::ReadInformation(job, mode);
            step = 4;
            auto& m = MapState();
            m.JobName = Globals().gJobDBPath;
            // Must come before the centre is copied to the station list's view on the next line.
            mapjob::PlaceJob(info);
            v.jobCentre = m.Centre();
            step = 5;
            if (mode == ModeFM) {
                v.JobChan = static_cast<std::int16_t>(info.TChan);
                m.loadedChannel = v.JobChan;
                // A class absent from the record leaves the previous values standing, and the
                // panel is then given whatever the view holds.
                if (info.TClass)
                    m.JobClass = v.JobClass = info.TClass->trimmed();
                if (info.TIClass)
                    m.JobIClass = v.JobIClass = info.TIClass->trimmed();
                if (panel)
                    panel->SetFMStation(v.JobChan, v.JobClass, v.JobIClass);
            } else if (mode == ModeTV) {
                v.JobChan = static_cast<std::int16_t>(info.TChan);
                m.loadedChannel = v.JobChan;
                if (panel)
                    panel->SetTVChannel(v.JobChan);
            } else {
                m.JobFreq = v.JobFreq = info.TFreq;
            }
        }
        step = 13;
        modJobLayers::LoadMapArray(JobFiles().gJobWorkFolder, Globals().gJobFilePath, Globals().gJobDBPath);
        step = 15;
        // Stays true if a later step throws, since the catch block doesn't reset it.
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
    gFallbackLoaded = false;
    stationgrid::ReleaseStationTables();
    frmDispJobControl::Unload();
}

}  // namespace jobview

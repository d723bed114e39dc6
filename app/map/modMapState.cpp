/*
 * Holds the one MapStateData and the one set of panel callbacks of the program, and hands out
 * references to both. The recentre history is a list plus a 1-based position, RDQcc, that pushes
 * and steps keep in range. PublishMapState copies values to the station lists' view, which stays
 * as it was until the next call.
 */
#include "app/map/modMapState.h"

#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"

#include <algorithm>
#include <cmath>

namespace {
MapStateData gState;
MapPanelLink gPanel;
}  // namespace

MapStateData& MapState() { return gState; }
void ResetMapState() { gState = MapStateData{}; }
// Assigning through the base replaces the job's part alone; scale, toggles and pointer survive.
void ResetMapJobState() { static_cast<MapJobState&>(gState) = MapJobState{}; }

MapPanelLink& MapPanel() { return gPanel; }
void ResetMapPanel() { gPanel = MapPanelLink{}; }

int JobChan()
{
    switch (Globals().gProgramMode) {
    case ModeFM:
        return gPanel.fmChannel ? gPanel.fmChannel() : gState.loadedChannel;
    case ModeTV:
        return gPanel.tvChannel ? gPanel.tvChannel() : gState.loadedChannel;
    case ModeAM: {
        if (!gPanel.amFreqText)
            return static_cast<int>(std::lround(gState.JobFreq));
        // An empty or non-numeric text answers 0; the loaded JobFreq serves only while no callback
        // is registered.
        bool ok = false;
        const double kHz = gPanel.amFreqText().trimmed().toDouble(&ok);
        return ok ? static_cast<int>(std::lround(kHz)) : 0;
    }
    case ModeNone:
        return 220;
    default:
        return 0;
    }
}

void StartRecentreQueue(double lat, double lon)
{
    gState.RDQs.clear();
    gState.RDQs.push_back(clsLatLon{lat, lon, {}});
    gState.RDQcc = 1;
    gState.RDQre = false;
}

void PushRecentre(double lat, double lon)
{
    // A recentre made after an undo starts a new branch: the undone centres
    // would otherwise sit between the current one and the new one, and the
    // next undo would jump to one of them instead of the centre shown before.
    const auto keep = static_cast<std::size_t>(std::max(gState.RDQcc, 0));
    // With three centres and one undo, RDQcc is 2: the third is dropped and the new one takes its
    // place.
    if (gState.RDQs.size() > keep)
        gState.RDQs.resize(keep);
    gState.RDQs.push_back(clsLatLon{lat, lon, {}});
    gState.RDQcc = static_cast<int>(gState.RDQs.size());
}

std::optional<clsLatLon> StepRecentre(int delta)
{
    const int target = gState.RDQcc + delta;
    // A refused step leaves RDQcc untouched.
    if (delta == 0 || target < 1 || target > static_cast<int>(gState.RDQs.size()))
        return std::nullopt;
    gState.RDQcc = target;
    return gState.RDQs[static_cast<std::size_t>(target - 1)];
}

bool CanUndoRecentre() { return gState.RDQcc > 1; }
bool CanRedoRecentre() { return gState.RDQcc >= 1 && gState.RDQcc < static_cast<int>(gState.RDQs.size()); }

void PublishMapState()
{
    auto& v = modStationList::View();
    v.JobName = gState.JobName;
    v.JobClass = gState.JobClass;
    v.JobIClass = gState.JobIClass;
    v.JobFreq = gState.JobFreq;
    v.jobCentre = gState.Centre();
    // In AM mode the view's JobChan keeps its earlier value; the frequency travels in JobFreq.
    if (Globals().gProgramMode != ModeAM)
        v.JobChan = static_cast<std::int16_t>(JobChan());
    v.closeUpCentre = gState.mouseDown;
}

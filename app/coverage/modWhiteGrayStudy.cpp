/*
 * Runs the white/gray study from the setup window to the redrawn map. ProcessWG leads: it asks for
 * the settings, then either adopts an existing analysis or gathers stations, has AddGroup name the
 * new file and starts the runner hook. P_ProcessWG is the runner's part and does the counting. The
 * steps pass their results through State() and the shared setup window instead of arguments, so
 * the order of calls matters. Each hook is tested before its call, and an unset one skips its
 * step.
 */
#include "app/coverage/modWhiteGrayStudy.h"

#include "app/coverage/frmWGask.h"
#include "app/coverage/modCensus.h"
#include "app/jobs/JobHooks.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>

namespace modWhiteGray {

namespace {

WGStudyHooks& HooksRef()
{
    static WGStudyHooks hooks;
    return hooks;
}

// Clears the busy flag on every way out of the study, errors included.
struct BusyGuard {
    BusyGuard() { State().busy = true; }
    ~BusyGuard() { State().busy = false; }
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

// The centre comes from State(), not from the window, so it must be set before this is called;
// ProcessWG asks the mapCentre hook first.
WGSettings SettingsFromSetup(const frmWGask& ask)
{
    WGSettings s;
    s.centerLat_deg = State().centerLat;
    s.centerLon_deg = State().centerLon;
    s.contour_dBu = static_cast<float>(ask.ContourVal());
    s.range_km = ask.Range();
    s.nce = ask.NCEFlag();
    s.comm = ask.CommFlag();
    s.clsD = ask.ClsDFlag();
    s.lp = ask.LPFlag();
    return s;
}

}  // namespace

WGState& State()
{
    static WGState state;
    return state;
}

void ResetStateForTesting() { State() = WGState{}; }

void SetStudyHooks(WGStudyHooks hooks) { HooksRef() = std::move(hooks); }
WGStudyHooks& StudyHooks() { return HooksRef(); }

void ProcessWG()
{
    const WGStudyHooks& h = HooksRef();
    {
        // The inner block ends the guard's life before updateDisplay runs. With the flag still
        // set, a redraw started there would leave out the analysis just made.
        BusyGuard busy;
        State().maxServers = 0;
        frmWGask& ask = frmWGask::Shared();
        ask.SetRange(h.mapRange ? h.mapRange() : 60.0f);
        ask.exec();
        float range = ask.Range();
        State().analysisPath = ask.DataFile();
        // A range of -1 from the setup window skips the whole study; only the display update
        // remains.
        if (range > -1) {
            if (!State().analysisPath.isEmpty()) {
                State().maxServers = -1;  // an existing analysis: its counts are read when needed
            } else {
                if (h.mapCentre)
                    h.mapCentre(State().centerLat, State().centerLon);
                const WGSettings settings = SettingsFromSetup(ask);
                // Clearing first keeps the stations of an earlier study from being taken for this
                // one's when no kind is ticked or no hook is set.
                State().stations.clear();
                // No kind ticked finds nothing, without asking anyone.
                if ((settings.nce || settings.comm || settings.clsD || settings.lp) && h.pickStations)
                    State().stations = h.pickStations(settings, ask.ShowFlag(), range);
                // An empty list is told, also after a refusal that set the
                // range to -1; a cancelled selection keeps its list and ends quietly.
                if (State().stations.empty()) {
                    MsgBox(QStringLiteral("No Stations Found."), vbOKOnly);
                } else if (range > -1) {
                    State().groupName = AddGroup();
                    if (!State().groupName.isEmpty() && h.runProcessing)
                        h.runProcessing();
                }
            }
        }
    }
    if (h.updateDisplay)
        h.updateDisplay();
}

QString AddGroup()
{
    const WGStudyHooks& h = HooksRef();
    // An unset save hook acts like a cancelled dialog: the path is empty, and the current analysis
    // is cleared with it.
    const QString path = h.saveAnalysisTo ? h.saveAnalysisTo() : QString();
    State().analysisPath = path;
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path)) {
        State().maxServers = -1;  // shown as it is; nothing is written over it
        return {};
    }
    const QString name = NextGroupName(path, h.contourGroups ? h.contourGroups() : QStringList{});
    if (h.addContourGroup)
        h.addContourGroup(name);
    return name;
}

void P_ProcessWG(RunnerDisplay& display)
{
    // The settings are read again from the shared setup window, so its values must still be those
    // the stations were picked with.
    const WGState& st = State();
    const WGSettings settings = SettingsFromSetup(frmWGask::Shared());
    // The stage is shown and pumped before the census read, which reports no progress of its own.
    display.SetDoing(QStringLiteral("Reading census blocks"));
    display.SetProgress(0);
    display.Pump();
    const WGBox box = AnalysisBox(settings.centerLat_deg, settings.centerLon_deg, settings.range_km);
    const std::vector<CensusBlock_Type> blocks = modCensus::GetCBlocksFromBox(box.NLat, box.SLat, box.ELon, box.WLon);
    State().maxServers = RunStudy(st.analysisPath, settings, blocks, st.stations, [&](int percent, const QString& stage) {
        display.SetDoing(stage);
        display.SetProgress(percent);
        display.Pump();
        return true;
    });
}

}  // namespace modWhiteGray

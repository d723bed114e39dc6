/*
 * Drives a white/gray study from setup to result. ProcessWG() shows the setup window, gathers
 * stations through a hook, has AddGroup() settle the output file, and starts the calculation
 * through another hook; P_ProcessWG() is the calculation itself. The steps share State(): centre,
 * stations, their records, file path and group name must be set before the calculation runs.
 * maxServers tells the outcome: 0 for no result, -1 for an existing file, otherwise what
 * RunStudy() returned. Station picking signals a refusal or a cancelled selection by setting range
 * to -1.
 */
#include "app/coverage/windows/modWhiteGrayStudy.h"

#include "app/contours/ContourByKey.h"
#include "app/contours/DistToContour.h"
#include "app/core/Contour.h"
#include "app/coverage/windows/frmWG.h"
#include "app/coverage/windows/frmWGask.h"
#include "app/coverage/modCensus.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QFileInfo>

namespace modWhiteGray {

namespace {

// The function-local static is built on first use, so hooks can be set during start-up without
// depending on the order in which files are initialised.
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

// Reads the window as it stands now, and the centre from State(). ProcessWG() must therefore store
// the map centre before calling this, and the window must keep its values until P_ProcessWG()
// reads them again.
WGSettings SettingsFromSetup(const frmWGask& ask)
{
    WGSettings s;
    s.centre = State().centre;
    s.contour_dBu = static_cast<float>(ask.ContourVal());
    s.range_km = ask.Range();
    s.nce = ask.NCEFlag();
    s.comm = ask.CommFlag();
    s.clsD = ask.ClsDFlag();
    s.lp = ask.LPFlag();
    return s;
}

}  // namespace

void SetStudyHooks(WGStudyHooks hooks) { HooksRef() = std::move(hooks); }
WGStudyHooks& StudyHooks() { return HooksRef(); }

void ProcessWG()
{
    // The hooks are optional and tested before use: without mapRange the setup opens at 60 km, and
    // without pickStations the station list stays empty.
    const WGStudyHooks& h = HooksRef();
    {
        // Holds the busy flag through the setup window, the station choice and runProcessing. The
        // inner block ends before updateDisplay is called, so the display is refreshed with the
        // flag already cleared.
        BusyGuard busy;
        State().maxServers = 0;
        frmWGask& ask = frmWGask::Shared();
        ask.SetRange(h.mapRange ? h.mapRange() : 60.0f);
        ask.exec();
        // A local copy, because the station picker receives it by reference and sets it to -1 to
        // stop the study. The window's own range is left alone.
        float range = ask.Range();
        State().analysisPath = ask.DataFile();
        if (range > -1) {
            if (!State().analysisPath.isEmpty()) {
                State().maxServers = -1;  // an existing analysis: its counts are read when needed
            } else {
                // The map's centre in whichever datum it is handed, kept in NAD 83; without
                // one the study stays where it last stood.
                if (const std::optional<GeoPlace> centre = h.mapCentre ? h.mapCentre() : std::nullopt)
                    State().centre = *centre;
                const WGSettings settings = SettingsFromSetup(ask);
                // Cleared before the picker is called, so a search that is skipped or refused
                // cannot run on the stations of the previous study.
                State().stations.clear();
                State().searchExplained = false;
                // No kind ticked finds nothing, without asking anyone.
                if ((settings.nce || settings.comm || settings.clsD || settings.lp) && h.pickStations)
                    State().stations = h.pickStations(settings, ask.ShowFlag(), range);
                // An empty list is told, also after a refusal that set the
                // range to -1; a cancelled selection keeps its list and ends quietly.
                const QStringList unknown = StationsWithoutContour(State().stations);
                if (State().stations.empty()) {
                    if (!State().searchExplained)
                        MsgBox(QStringLiteral("No Stations Found."), vbOKOnly);
                } else if (range > -1 && !unknown.isEmpty()) {
                    // Unknown is not none: no analysis is saved that would
                    // show their places as unserved.
                    MsgBox(WithoutContourMessage(unknown), vbOKOnly | vbExclamation);
                } else if (range > -1) {
                    // An empty name means the user chose no file or chose one that exists. In both
                    // cases nothing is calculated.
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

// Returns a group name only when a new analysis is to be written. The path goes into State() even
// when empty, so a cancelled file choice also drops the earlier path, while an existing file is
// kept there to be displayed.
QString AddGroup()
{
    const WGStudyHooks& h = HooksRef();
    const QString path = h.saveAnalysisTo ? h.saveAnalysisTo() : QString();
    State().analysisPath = path;
    if (path.isEmpty())
        return {};
    if (QFileInfo::exists(path)) {
        State().maxServers = -1;  // shown as it is; nothing is written over it
        return {};
    }
    // The names already in use are handed over with the path so that the new name can be chosen
    // with them in view; without the hook the list is empty.
    const QString name = NextGroupName(path, h.contourGroups ? h.contourGroups() : QStringList{});
    if (h.addContourGroup)
        h.addContourGroup(name);
    return name;
}

// Works out one station's contour at the given field strength. Returns nothing when the record
// cannot be read or the contour cannot be computed; only the second case fills nameOut, so after
// an unreadable record the caller falls back on the application ID.
std::optional<StudyContour> GetContourInfoForWtGry(std::int32_t appId, const QString& fmDbPath, const Nad83Place& centre,
                                                    float contour_dBu, QString* nameOut)
{
    if (nameOut)
        nameOut->clear();
    // The contour routine works on a vector, so a single station goes in as a vector of one. rec
    // refers into it and shows the results directly; work must not grow while rec is in use.
    std::vector<FMContourInfo> work(1);
    FMContourInfo& rec = work[0];
    rec.ID = MakeContourID(QString(), appId);
    // The study's stations come from the FM station database, whose sites are NAD 27.
    if (!GCI_ContourInfoByKeyForAutoScan(appId, fmDbPath, Datum::NAD27, rec, true))
        return std::nullopt;   // unreadable (no height, say): never a contour from a half-filled record
    // The study's values are set after the record is read and before the distances are computed,
    // so that they and not the record's own decide the contour.
    rec.dBu = contour_dBu;
    rec.Curve = 0;  // F(50,50)
    rec.Radial_HAT[0] = kRadialsNotComputed;
    rec.Adjacency = QStringLiteral("Unknown");
    rec.Color = 0;
    GCI_DistToContour(1, true, work);
    // Two signs of failure are checked: the height error flag and the -9999 mark in the first
    // distance. Drawing a polygon from such a distance would give a false service area.
    if (rec.Visible == ContourVisible::kHatError || rec.Dist_to_Cont[1] == -9999.0f) {
        if (nameOut)
            *nameOut = ContourName(rec.ID).trimmed();
        return std::nullopt;
    }
    Contour c;
    c.Create(rec.numRads, rec.Dist_to_Cont, rec.Site.Lon(), rec.Site.Lat(), centre.Lon(), centre.Lat());
    QString name, key;
    SplitContourID(rec.ID, name, key);
    StudyContour out;
    // The application ID stands in for a blank name, so serverId is not left empty.
    out.station.serverId = name.trimmed().isEmpty() ? QString::number(appId) : name.trimmed();
    out.station.appId = appId;
    out.station.contour = c.MyPolygon;
    out.record = rec;
    return out;
}

// Builds the station list and fills State().records beside it. Where the last loop runs, entry i
// of both belongs to the same station, which P_ProcessWG() relies on. A range of -1 on return
// tells ProcessWG() to stop; a search that simply finds nothing leaves range unchanged.
std::vector<WGStation> PickStudyStations(const QString& fmDbPath, const WGSettings& settings,
                                         const QStringList& statusCodes, bool showList, float& range)
{
    State().records.clear();
    std::vector<WGStation> out;
    if (fmDbPath.isEmpty() || !QFileInfo::exists(fmDbPath)) {
        range = -1;
        return out;
    }
    if (!(settings.nce || settings.comm || settings.clsD || settings.lp) || statusCodes.isEmpty()) {
        range = -1;
        return out;
    }
    const WGCandidates found = GetNCEKeys(fmDbPath, settings, statusCodes);
    if (found.tooOld) {
        MsgBox(QStringLiteral("This Database is too old!\r\nSpecify a database created\r\n   After May 3rd 2007"),
               vbOKOnly);
        range = -1;
        return out;
    }
    if (found.noFacilityTypes) {
        // Every record's type is empty: the study cannot tell NCE from
        // commercial stations, which is not the same as finding none.
        MsgBox(QStringLiteral("The station database has no facility types (NCE, commercial, LPFM), so the study "
                              "cannot choose its stations.\r\nSelect a database built with facility types."),
               vbOKOnly);
        // Keeps ProcessWG() from adding "No Stations Found." after this message.
        State().searchExplained = true;
        range = -1;
        return out;
    }
    if (!found.setAside.isEmpty())
        MsgBox(QStringLiteral("These stations are left out of the study: their power is none a study can use.\r\n") +
                   found.setAside.join(QStringLiteral("\r\n")),
               vbOKOnly);
    std::vector<WGStation_Type> list;
    // Candidates start ticked, so without the selection window the whole list is used.
    for (const WGCandidate& c : found.stations)
        list.push_back({c.channel, c.appId, c.stationClass, true});
    if (list.empty())
        return out;
    if (showList) {
        const WGStudyHooks& h = HooksRef();
        std::vector<WGStation_Type> back;
        if (h.selectStations) {
            back = h.selectStations(list, settings);
        } else {
            frmWG w(list, fmDbPath, settings.centre, QApplication::activeWindow());
            w.exec();
            back = w.Result();
        }
        if (frmWG::Cancelled(back)) {
            // records stays empty on this path although out has entries; that is harmless because
            // the range of -1 stops the study before records are read.
            range = -1;
            // The list as built: the driver ends quietly on the range.
            for (const WGStation_Type& s : list)
                out.push_back({QString::number(s.AppID), s.AppID, Polygon(), false});
            return out;
        }
        list = back;
    }
    // Each pass adds one entry to out and one to records. With A ticked, B unticked and C ticked,
    // C's record is records[2]; without B's empty placeholder it would move to records[1] and C
    // would be shown with the wrong record.
    for (const WGStation_Type& s : list) {
        std::optional<StudyContour> sc;
        QString name;
        // Contours are computed for ticked stations only, which saves the work for the rest.
        if (s.Selected)
            sc = GetContourInfoForWtGry(s.AppID, fmDbPath, settings.centre, settings.contour_dBu, &name);
        if (sc) {
            out.push_back(sc->station);
            State().records.push_back(sc->record);
        } else if (s.Selected) {
            // Ticked but no contour: its reach is unknown, which the driver
            // refuses to save as a study.
            WGStation unknown{name.isEmpty() ? QString::number(s.AppID) : name, s.AppID, Polygon(), true};
            // This flag separates a ticked station of unknown reach from one that is known to
            // serve nobody.
            unknown.contourUnknown = true;
            out.push_back(unknown);
            State().records.emplace_back();
        } else {
            // Unticked: kept in the list, never counted.
            out.push_back({QString::number(s.AppID), s.AppID, Polygon(), false});
            State().records.emplace_back();
        }
    }
    return out;
}

// Takes the record by value, so the changes reach the contour group and not State().records.
FMContourInfo GroupRecord(FMContourInfo record, const QString& fmDbPath)
{
    QString name, key;
    SplitContourID(record.ID, name, key);
    // A blank key, or one that is not a number, looks up 0.
    QString kind = GetRecordType(fmDbPath, key.trimmed().isEmpty() ? 0 : key.trimmed().toInt());
    static const QStringList kinds{QStringLiteral("NCE"), QStringLiteral("Comm"), QStringLiteral("Low-Power"),
                                   QStringLiteral("Class D")};
    // A kind outside the four becomes "Unknown" before the colour is chosen, so the label and the
    // colour agree.
    if (!kinds.contains(kind))
        kind = QStringLiteral("Unknown");
    record.Adjacency = kind;
    record.Color = KindColor(kind);
    return record;
}

// Runs the calculation on what ProcessWG() left in State() and in the setup window. st refers to
// the live state, so stations and records must stay unchanged until RunStudy() returns.
void P_ProcessWG(RunnerDisplay& display)
{
    const WGState& st = State();
    const WGSettings settings = SettingsFromSetup(frmWGask::Shared());
    display.SetDoing(QStringLiteral("Reading census blocks"));
    display.SetProgress(0);
    display.Pump();
    const WGBox box = AnalysisBox(settings.centre, settings.range_km);
    // The edges are passed in the order north, south, east, west; swapping two would compile
    // without complaint and select the wrong area.
    const std::vector<CensusBlock_Type> blocks = modCensus::GetCBlocksFromBox(box.NLat, box.SLat, box.ELon, box.WLon);
    const WGStudyHooks& h = HooksRef();
    const QString fmDb = DbState().gFMWorkDBPath;
    State().maxServers = RunStudy(
        st.analysisPath, settings, blocks, st.stations,
        [&](int percent, const QString& stage) {
            // Returns true at each step, so this display does not stop a study once it has begun.
            display.SetDoing(stage);
            display.SetProgress(percent);
            display.Pump();
            return true;
        },
        [&](std::size_t i) {
            // i is the station's place in the list and picks the matching record. The checks skip
            // drawing when there is no such record, no hook or no group, and the study itself goes
            // on.
            if (i < st.records.size() && h.addToContourGroup && !st.groupName.isEmpty())
                h.addToContourGroup(st.groupName, GroupRecord(st.records[i], fmDb));
        });
}

}  // namespace modWhiteGray

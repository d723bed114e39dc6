// The white/gray study from the panel's click to the map: the setup window,
// the choice between an existing analysis and a new one, the stations, the
// analysis file and its contour group, and the processing in the runner.
//
// What the study needs from the rest of the program (the panel's range, the
// map centre, the station query and its window, the save dialog and the job's
// contour groups, the display update) comes through WGStudyHooks, so this
// folder reaches no window of another one.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/coverage/modWhiteGray.h"
#include "app/coverage/modWhiteGrayList.h"
#include "app/coverage/modWhiteGrayState.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/Nad83Place.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class RunnerDisplay;
class QWidget;

namespace modWhiteGray {

struct WGStudyHooks {
    std::function<float()> mapRange;                         // the panel's range, km
    std::function<std::optional<GeoPlace>()> mapCentre;        // the map centre; empty while no job is open
    // The candidate stations with their contours; may show the selection
    // window, and sets `range` to -1 when the user cancels it.
    std::function<std::vector<WGStation>(const WGSettings& settings, bool showList, float& range)> pickStations;
    // "Save Analysis To:": the chosen file, empty when cancelled.
    std::function<QString()> saveAnalysisTo;
    std::function<QStringList()> contourGroups;               // the open job's groups
    std::function<void(const QString& name)> addContourGroup;  // placed before "Deleted"
    // A counted station's contour joins the named group (a missing group is
    // passed over).
    std::function<void(const QString& group, const FMContourInfo& record)> addToContourGroup;
    // The selection window: the list handed back (entry 1's AppID -1 when
    // cancelled). The program's window frmWG when not set.
    std::function<std::vector<WGStation_Type>(const std::vector<WGStation_Type>& list, const WGSettings& settings)>
        selectStations;
    std::function<void()> runProcessing;                       // shows the runner for "WGAnalysis"
    std::function<void()> updateDisplay;
};
void SetStudyHooks(WGStudyHooks hooks);
WGStudyHooks& StudyHooks();

// The runner task's name.
inline const QString kWGTask = QStringLiteral("WGAnalysis");

// The whole study (the panel's "White/Gray" row). Throws what its steps
// throw; the busy flag is cleared on every way out.
void ProcessWG();

// Names the new analysis and makes its contour group: the group's name, or
// empty when the dialog was cancelled or an existing file was chosen (that
// file is then the current analysis and nothing is written).
QString AddGroup();

// One station's contour at the study's value about the study centre, with
// its contour record (F(50,50), kind still "Unknown"); nullopt when the
// contour cannot be built (`nameOut`, when given, then gets the station's
// contour name, empty when its record could not be read). Throws when the
// database cannot be read.
struct StudyContour {
    WGStation station;
    FMContourInfo record;
};
std::optional<StudyContour> GetContourInfoForWtGry(std::int32_t appId, const QString& fmDbPath, const Nad83Place& centre,
                                                    float contour_dBu, QString* nameOut = nullptr);

// The candidates of a new study from the FM database with the given status
// codes: the query, the too-old refusal (its message), the selection window
// when showList is set, then each ticked station's contour (a ticked station
// without one stays in the list, marked contourUnknown). Sets `range` to
// -1 when the study must not go on (no database, too old, selection
// cancelled). Fills State().records beside the stations returned.
std::vector<WGStation> PickStudyStations(const QString& fmDbPath, const WGSettings& settings,
                                         const QStringList& statusCodes, bool showList, float& range);

// A counted station's record as its group keeps it: the kind of the station
// as Adjacency and the kind's colour.
FMContourInfo GroupRecord(FMContourInfo record, const QString& fmDbPath);

// The runner's step: the census blocks of the box, the stations' counts, the
// stage and share done shown on `display`.
void P_ProcessWG(RunnerDisplay& display);

}  // namespace modWhiteGray

// The white/gray study from the panel's click to the map: the setup window,
// the choice between an existing analysis and a new one, the stations, the
// analysis file and its contour group, and the processing in the runner.
//
// What the study needs from the rest of the program (the panel's range, the
// map centre, the station query and its window, the save dialog and the job's
// contour groups, the display update) comes through WGStudyHooks, so this
// folder reaches no window of another one.
#pragma once

#include "app/coverage/modWhiteGray.h"

#include <QString>

#include <functional>
#include <vector>

class RunnerDisplay;
class QWidget;

namespace modWhiteGray {

// The study handed on between its steps; it lives for the program run.
struct WGState {
    bool busy = false;          // true while ProcessWG runs; the map leaves the file alone
    int maxServers = 0;         // -1: to be read from the file
    QString analysisPath;       // the current analysis; empty when none
    double centerLat = 0, centerLon = 0;
    std::vector<WGStation> stations;
    QString groupName;
};
WGState& State();
void ResetStateForTesting();

struct WGStudyHooks {
    std::function<float()> mapRange;                         // the panel's range, km
    std::function<void(double& lat, double& lon)> mapCentre;  // the map centre, degrees
    // The candidate stations with their contours; may show the selection
    // window, and sets `range` to -1 when the user cancels it.
    std::function<std::vector<WGStation>(const WGSettings& settings, bool showList, float& range)> pickStations;
    // "Save Analysis To:": the chosen file, empty when cancelled.
    std::function<QString()> saveAnalysisTo;
    std::function<QStringList()> contourGroups;               // the open job's groups
    std::function<void(const QString& name)> addContourGroup;  // placed before "Deleted"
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

// The runner's step: the census blocks of the box, the stations' counts, the
// stage and share done shown on `display`.
void P_ProcessWG(RunnerDisplay& display);

}  // namespace modWhiteGray

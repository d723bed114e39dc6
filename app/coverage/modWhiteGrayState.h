// The white/gray study's state that the map's drawing of the analysis reads
// and the study (with its windows) sets.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/coverage/modWhiteGray.h"
#include "platform/tools/Nad83Place.h"

#include <QString>

#include <vector>

namespace modWhiteGray {

// The study handed on between its steps; it lives for the program run.
struct WGState {
    bool busy = false;          // true while ProcessWG runs; the map leaves the file alone
    int maxServers = 0;         // -1: to be read from the file
    QString analysisPath;       // the current analysis; empty when none
    Nad83Place centre;          // the study's centre, the map's
    std::vector<WGStation> stations;
    // The contour record of each station (same order as `stations`), for the
    // study's contour group; may be shorter when the stations came without.
    std::vector<FMContourInfo> records;
    QString groupName;
    // The last station search ended with its own message (the database has
    // no facility types), which stands in for "No Stations Found.".
    bool searchExplained = false;
};
WGState& State();
void ResetStateForTesting();

}  // namespace modWhiteGray

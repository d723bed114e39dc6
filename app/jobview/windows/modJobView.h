// The job's windows of this folder as a job opens and closes: the "Job
// Control" panel, the station table of the service and, while no map window
// is there to do it, the first load of the job (site, proposed station, layers,
// station list). The panel's connections to the rest of the program are
// made by the shell's registrations.
#pragma once

#include "app/jobview/modStationQuery.h"

namespace jobview {

// What the station query reads of the map window now: the all-FM/all-TV/AM
// switches, the job channel and the table's sort.
stationquery::MapChoices MapChoicesNow();

// Job open: loads the panel (ReLoad, shown) and the service's station table
// (hidden until the first load places it).
void OpenJobWindows(int mode);
// The first load of a job when no map window does it: the site and proposed
// station from the job's information row, the layers, the station list and
// the station table, shown.
void FirstLoadWithoutMap(int mode);
// True after FirstLoadWithoutMap until the job closes.
bool FirstLoadDoneHere();
// Job close: the tables and the panel go.
void CloseJobWindows();

// The redraw tick's rebuild: ChangeStationData, then NewData on the job.
void RebuildStationList();

}  // namespace jobview

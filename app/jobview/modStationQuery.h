// The station table's SQL: the filter clause that selects the job's stations
// into the station list (FM and TV), and the statement that reads the list
// back into the station table (every service).
//
// The clause is built as text in the job-file dialect, where "*" is the LIKE
// wildcard; ForSqlite() turns it into what SQLite runs. Every number in it is
// a whole number of our own (channels from the panel, bounds checked as whole
// numbers), so no user text ever enters the SQL.
#pragma once

#include "app/core/modSettings.h"

#include <QString>

#include <vector>

namespace modPanelState {
struct PanelState;
}

namespace stationquery {

// What the clause and the statement read of the map window.
struct MapChoices {
    bool AllFM = false;     // the map shows all FM stations
    bool AllTV = false;     // the map shows all TV stations
    bool AMon = false;      // AM stations are shown with an FM job
    int JobChan = 0;        // proposed FM/TV channel
    QString Orderby;        // "<column> asc|desc" of the last grid sort; "" none
};

// FM condition over fm_data and party (ends with the party join). With AllFM
// the exclusions of section "ShowAllFM" decide; a channel bound there that is
// not a whole number leaves its range out.
QString BuildFMWhereClause(const modPanelState::PanelState& panel, const MapChoices& map,
                           const std::array<int, 10>& adjChannels);
// TV condition over tv_eng_data t and application a.
QString BuildTVWhereClause(const modPanelState::PanelState& panel, const MapChoices& map);
// The clause of the mode (FM or TV; "" in AM, whose list filters itself).
QString DJC_BuildWhereClause(int mode, const modPanelState::PanelState& panel, const MapChoices& map,
                             const std::array<int, 10>& adjChannels);
// The clause as SQLite runs it: LIKE wildcards "*" become "%".
QString ForSqlite(const QString& clause);

// The station table statement over tempdisplay for the mode's column table.
QString BuildRecordSource(int mode, bool OdrBy, const std::vector<DispField_Type>& fields, int MapRange,
                          const MapChoices& map);
// The column the station table is sorted by, as BuildRecordSource orders it:
// the field name and whether it runs ascending (the user's Sort Ascending /
// Sort Descending, else the mode's own order).
struct SortOrder {
    QString field;
    bool ascending = true;
};
SortOrder TableSortOrder(int mode, const MapChoices& map);
// The AM tower and augmentation tables of one antenna system.
QString BuildAMTowerRecordSource(long antSysId);
QString BuildAMAugRecordSource(long antSysId);

}  // namespace stationquery

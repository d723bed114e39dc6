// The lookups that show one record in a results window, the set-up of the
// search forms of a mode, and the export of the current results.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

namespace modSrch {

// Shows the record of the application id from the database (the open job's
// for the station table's "Show Details") in the results window of the mode.
void SearchByKey(std::int32_t applicationId, const QString& dbPath);
void FMSearchByKey(std::int32_t applicationId, const QString& dbPath);
void TVsearchByKey(std::int32_t applicationId, const QString& dbPath);
// AM: gathers the facility's antenna systems into tmpTbl, then asks the AM
// results window (when one is registered) to show them.
void AMSearchByKey(std::int32_t applicationId, const QString& dbPath);
std::function<void(const QString& dbPath)>& AMResultsRequery();

// The search dialog of the mode is loaded and hidden.
void Load_Search_Forms();

// Tools > Export > "Search Results to CSV...": asks for the file and writes
// the results window of the mode.
void ExportSearchResults();

}  // namespace modSrch

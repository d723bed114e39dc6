#pragma once
// modMinSep: the program's minimum-separation tables, their loading at
// start-up and the two lookups.
//
// Start-up calls InitMinSeps once, after the folders and settings are loaded.
// It reads the eight installed separation files from
// <ResourceFolder>/separations (a rewritten copy in <UserFolder>/separations
// is read first when there is one and it is not older than the installed
// file), fills the TV and search distance tables,
// runs the nine writers (each sets its rule values, then writes its table) and
// keeps the rewritten files in the per-user folder: the install folder is
// never written.
//
// Deliberate differences from a plain "read, else zero" loader:
//   - every file is loaded on its own; a missing, unreadable, truncated or
//     wrongly named file leaves only its own table unavailable;
//   - a table that is not available is never read as zeros: the lookups throw
//     MinSepUnavailable, so no clearance is computed from it;
//   - a lookup index outside its table (unknown class, relation, zone) gives
//     0 and is logged, instead of an undefined value.

#include "app/allocation/FMStation.h"
#include "app/allocation/SepTables.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace modMinSep {

// Sub-folder of the resource and per-user folders that holds the files.
inline constexpr const char* kSeparationsFolder = "separations";
inline constexpr const char* kDiagnosticFileName = "minsep_check.txt";

// A lookup needed a table that start-up could not load.
class MinSepUnavailable : public std::runtime_error {
public:
    explicit MinSepUnavailable(const std::string& what) : std::runtime_error(what) {}
};

// One problem found while loading or writing.
struct LoadProblem {
    std::string fileName;
    minsep::SepReadStatus status = minsep::SepReadStatus::Ok;  // Ok for a write failure
    std::string message;   // the text shown to the user
    bool fatal = false;    // the table is unavailable
};

struct LoadReport {
    std::vector<LoadProblem> problems;
    std::vector<std::string> writeFailures;  // "<file>: <reason>"
    std::filesystem::path diagnosticFile;    // written when the LPFM/LPTV6 head was wrong
    bool ok() const;                          // every table available
};

// The load itself, for any pair of folders: reads the installed files from
// sourceDir (a sound copy in userDir is preferred unless the installed file
// is newer), applies the writers and
// writes the nine files to userDir (when userDir is empty nothing is written).
// Shows nothing; fills the module tables and returns what went wrong.
LoadReport LoadMinSeps(const std::filesystem::path& sourceDir, const std::filesystem::path& userDir);

// The start-up entry: LoadMinSeps over the resource and per-user folders, then
// every problem shown to the user ("Invalid Min Sep file - <name>") and
// logged. Returns false when a table is unavailable: the start-up then ends
// the program, as it does for a corrupted installation.
bool InitMinSeps();

// Registers InitMinSeps as the start-up step "InitMinSeps" at the
// separation-table hook (right after the class table). A table that cannot be
// loaded ends the start-up (StartupAbort), after its message was shown. The
// program's main calls this once before Main runs.
void RegisterMinSepStartupStep();

// The writers: each sets its table's rule values in memory and writes the
// table to the per-user folder given to the last load. A write failure is
// logged; the values in memory stay set.
void MakeNewTV();
void MakeNew207();
void MakeNewCan();
void MakeNewMex();
void MakeNewTV6();
void MakeNewLPTV6();
void MakeNewLPLPTV6();
void MakeNewPRVI();
void MakeNew215();

// The tables as loaded (read only for everyone but the loader).
const minsep::SepTables& Tables();

// Minimum separation in km between a proposed FM station and another station
// (FM, border FM, or TV channel 6). ruleFlag 0 selects 73.207, any other
// value 73.215. Reads the setting Map/gMapCZasC0 at each call ("1": C* is
// looked up as C0, else as C). Throws MinSepUnavailable when the table that
// applies was not loaded.
std::int16_t LookupMinSep(const FMStation_Type& proposed, const FMStation_Type& other,
                          std::int16_t ruleFlag);

// The C* choice as LookupMinSep reads it at each call, for callers that make
// many lookups at once (a station list reads it once per build).
bool CZasC0();

// The same over given tables with the C* choice given: the pure form, used by
// the AutoScan sweeps, the station lists and the benchmark.
std::int16_t LookupMinSep(const minsep::SepTables& tables, const FMStation_Type& proposed,
                          const FMStation_Type& other, bool rule215, bool czAsC0);

// TV separation in km by column (0 digital-to-digital, 1 digital-to-analog)
// and channel difference; 0 for a difference above 15. A column other than
// 0/1 or a negative difference gives 0 (logged). Throws MinSepUnavailable
// when the TV table was not filled.
std::int16_t LookupTVMinSep(std::int32_t column, std::int16_t difference);

// The AutoScan search distances (km): NCE table by proposed class, found
// class and relation; translator table by found class (relation 0 column).
// 0 for an index outside the table.
std::int16_t NCESearchDistance(int proposedClass, int foundClass, int relation);
std::int16_t TranslatorSearchDistance(int foundClass, int relation = 0);

// The two 73.207 entries the target display uses as colour limits (class A
// and class C against class C, co-channel).
std::int16_t TargetLimitAtoC();
std::int16_t TargetLimitCtoC();

// --- test and integration hooks ---------------------------------------------

// Where log lines go (default: the program's error log). At most the first
// 50 index errors of a run are logged, so a sweep over bad data cannot flood
// the log.
void SetLogSink(std::function<void(const std::string&)> sink);
// How the C* choice is read (default: the settings store, Map/gMapCZasC0).
void SetCZasC0Reader(std::function<bool()> reader);
// Empties every table, marks them unavailable, restores the default hooks.
void ResetForTests();
// Installs given tables (tests of the lookups and of the callers).
void InstallTablesForTests(const minsep::SepTables& tables);

}  // namespace modMinSep

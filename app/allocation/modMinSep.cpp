/*
 * Keeps one module-wide set of separation tables, fills it at start-up and answers distance
 * lookups from it. Loading reads each file, preferring a sound per-user copy, and then runs the
 * writers, which lay the rule values over what was read and save the result. Each table carries an
 * available flag that the lookups test before reading, so a failed load raises an error instead of
 * passing for a zero distance. LoadMinSeps therefore has to run before the lookups that use the
 * module's own tables.
 */
#include "app/core/StoredFlags.h"
#include "app/allocation/modMinSep.h"

#include "app/allocation/SepRules.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/StartupAbort.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QByteArray>
#include <QString>

#include <atomic>

using namespace minsep;

namespace modMinSep {
namespace {

SepTables g_tables;
// Set by LoadMinSeps and read by WriteTable. While it is empty the writers still change the tables
// in memory but save nothing.
std::filesystem::path g_userDir;
std::vector<std::string> g_writeFailures;

// Both hooks are empty by default; Log and ReadCZasC0 then use the program's error log and the
// stored flag.
std::function<void(const std::string&)> g_logSink;
std::function<bool()> g_czReader;
std::atomic<int> g_indexErrorsLogged{0};
constexpr int kMaxIndexErrorLogs = 50;

void Log(const std::string& text)
{
    try {
        if (g_logSink)
            g_logSink(text);
        else
            modErrorTrap::WriteErrorLog(text);
    } catch (...) {
        // Logging must never turn a lookup into a failure.
    }
}

void LogIndexError(const std::string& where, const std::string& what)
{
    // fetch_add returns the count before the increment, so values 0 to 49 pass and exactly 50
    // lines are logged. A new load does not restart the count; ResetForTests does.
    if (g_indexErrorsLogged.fetch_add(1) < kMaxIndexErrorLogs)
        Log("Subscript out of range (9) modMinSep:" + where + ": " + what + "; separation taken as 0");
}

bool ReadCZasC0()
{
    if (g_czReader)
        return g_czReader();
    return storedflags::Read(storedflags::kCZasC0);
}

// Tables whose writer sets every entry: they are complete after the writer
// whatever their file held.
bool WriterSetsWhole(TableId id)
{
    return id == TableId::LPTV6 || id == TableId::LPLPTV6 || id == TableId::TV;
}

std::string PathText(const std::filesystem::path& p) { return p.string(); }

// Records the header fields of a wrongly named LPLPTV6 file as text. The report gets the path only
// once the write has succeeded; a failure is logged and does not stop the load.
void WriteDiagnostic(const std::filesystem::path& dir, const BinHead_Type& head, LoadReport& report)
{
    const std::string found = head.Filename.raw().substr(0, 16);
    std::string text;
    text += "MsgBox : Invalid Min Sep file - MS207LPLPTV6.DAT\n Expected MS207LPLPTV6.DAT; found " + found + "\n";
    text += "CoName = " + head.CoName.raw() + "\n";
    text += "Filename = " + head.Filename.raw() + "\n";
    text += "Key1 = " + head.Key1.raw() + "\n";
    text += "Key2 = " + head.Key2.raw() + "\n";
    text += "Memo = " + head.Memo.raw() + "\n";
    text += "numRecs = " + std::to_string(head.numRecs) + "\n";
    const auto path = dir / kDiagnosticFileName;
    try {
        // The error code is not examined here: if the folder could not be made, the write that
        // follows fails and is logged.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        FileTools::WriteFileAtomic(QString::fromStdString(path.string()),
                                   QByteArray(text.data(), static_cast<qsizetype>(text.size())));
        report.diagnosticFile = path;
    } catch (const std::exception& e) {
        Log(std::string("modMinSep:InitMinSeps: cannot write ") + path.string() + ": " + e.what());
    }
}

// Saves one table for the next start. A failure is logged and also collected in g_writeFailures,
// which LoadMinSeps copies into its report; the table in memory stays usable.
void WriteTable(const char* procedure, TableId id)
{
    if (g_userDir.empty())
        return;
    const SepFileSpec& fileSpec = FileSpecOf(id);
    // An incomplete table is never written: the per-user copy is read first at
    // the next start and must not carry zeros in place of missing values.
    if (!g_tables.isAvailable(id))
        return;
    try {
        WriteSepFile(fileSpec, g_tables.get(id), g_userDir / std::string(fileSpec.name));
    } catch (const std::exception& e) {
        const std::string msg = std::string(fileSpec.name) + ": " + e.what();
        g_writeFailures.push_back(msg);
        Log(std::string("modMinSep:") + procedure + ": cannot write " + msg);
    }
}

// The rules are applied even to a table whose file failed to load. Unless the writer sets every
// entry, the flag stays false, so WriteTable skips the table and the lookups still refuse it. The
// flag must be set before WriteTable, which tests it.
void Writer(const char* procedure, TableId id, void (*rules)(SepTables&))
{
    rules(g_tables);
    if (WriterSetsWhole(id))
        g_tables.setAvailable(id, true);
    WriteTable(procedure, id);
}

}  // namespace

// Problems with tables that their writer fills completely are not fatal, and write failures are
// not considered, so the result can be true while the report still has entries.
bool LoadReport::ok() const
{
    for (const auto& p : problems)
        if (p.fatal)
            return false;
    return true;
}

// Each of these can also be called after start-up; it then saves to the folder given to the last
// load.
void MakeNewTV() { Writer("MakeNewTV", TableId::TV, SetTVRules); }
void MakeNew207() { Writer("MakeNew207", TableId::US207, SetUS207Rules); }
void MakeNewCan() { Writer("MakeNewCan", TableId::Canada, SetCanadaRules); }
void MakeNewMex() { Writer("MakeNewMex", TableId::Mexico, SetMexicoRules); }
void MakeNewTV6() { Writer("MakeNewTV6", TableId::TV6, SetTV6Rules); }
void MakeNewLPTV6() { Writer("MakeNewLPTV6", TableId::LPTV6, SetLPTV6Rules); }
void MakeNewLPLPTV6() { Writer("MakeNewLPLPTV6", TableId::LPLPTV6, SetLPLPTV6Rules); }
void MakeNewPRVI() { Writer("MakeNewPRVI", TableId::PRVI, SetPRVIRules); }
void MakeNew215() { Writer("MakeNew215", TableId::US215, SetUS215Rules); }

namespace {

// True when the installed file exists and was written after the copy.
bool InstalledIsNewer(const std::filesystem::path& installed, const std::filesystem::path& copy)
{
    // A time that cannot be read counts as "not newer". With the installed file missing, the
    // per-user copy is therefore still used, and equal times keep the copy too.
    std::error_code e1, e2;
    const auto ti = std::filesystem::last_write_time(installed, e1);
    const auto tc = std::filesystem::last_write_time(copy, e2);
    return !e1 && !e2 && ti > tc;
}

}  // namespace

LoadReport LoadMinSeps(const std::filesystem::path& sourceDir, const std::filesystem::path& userDir)
{
    LoadReport report;
    // Starting from an empty set makes every table unavailable, so nothing from an earlier load
    // survives a failed read. The folder must be stored before the writers run at the end.
    g_tables = SepTables{};
    g_userDir = userDir;
    g_writeFailures.clear();

    for (const SepFileSpec& fileSpec : kReadFiles) {
        const std::string name(fileSpec.name);
        // A rewritten copy in the per-user folder is read first; one that is
        // not sound is passed over (and logged) in favour of the installed file.
        // So is a copy older than the installed file: the installation has
        // been updated since (corrected values), and a stale copy must not
        // hide the new values for ever.
        if (!userDir.empty()) {
            const auto userPath = userDir / name;
            std::error_code ec;
            if (std::filesystem::exists(userPath, ec) && !InstalledIsNewer(sourceDir / name, userPath)) {
                SepReadResult copy = ReadSepFile(fileSpec, userPath);
                if (copy.status == SepReadStatus::Ok) {
                    // The copy replaces the installed file entirely for this table, and the
                    // installed file is not opened.
                    g_tables.get(fileSpec.table) = std::move(copy.body);
                    g_tables.setAvailable(fileSpec.table, true);
                    continue;
                }
                Log("modMinSep:InitMinSeps: per-user copy " + userPath.string() +
                    " is not a sound separation file; the installed file is read instead");
            }
        }

        const auto path = sourceDir / name;
        SepReadResult res = ReadSepFile(fileSpec, path);
        if (res.status == SepReadStatus::Ok) {
            g_tables.get(fileSpec.table) = std::move(res.body);
            g_tables.setAvailable(fileSpec.table, true);
            continue;
        }

        LoadProblem problem;
        problem.fileName = name;
        problem.status = res.status;
        // A missing LPTV6 file, for example, is reported but not fatal, since MakeNewLPTV6 later
        // sets every entry; a missing US207 file is fatal, since its writer leaves entries that
        // only the file can supply.
        problem.fatal = !WriterSetsWhole(fileSpec.table);
        switch (res.status) {
        case SepReadStatus::WrongName:
            if (fileSpec.table == TableId::LPLPTV6) {
                // The expected name has 16 characters, so the same number is taken from the header
                // field for the comparison shown to the user.
                problem.message = "Invalid Min Sep file - MS207LPLPTV6.DAT\n Expected MS207LPLPTV6.DAT\n Found      " +
                                  res.head.Filename.raw().substr(0, 16);
                const auto diagDir = userDir.empty() ? sourceDir : userDir;
                WriteDiagnostic(diagDir, res.head, report);
            } else {
                problem.message = "Invalid Min Sep file - " + name;
            }
            break;
        case SepReadStatus::Truncated:
            problem.message = "Invalid Min Sep file - " + name + "\n(the file is incomplete: " + PathText(path) + ")";
            break;
        case SepReadStatus::Missing:
            problem.message = "Invalid Min Sep file - " + name + "\n(the file is missing: " + PathText(path) + ")";
            break;
        case SepReadStatus::Unreadable:
            problem.message = "Invalid Min Sep file - " + name + "\n(the file cannot be read: " + PathText(path) + ")";
            break;
        case SepReadStatus::Ok:
            break;
        }
        // The body of a wrongly named file is read as it stands; only a table
        // that its writer sets whole can then be used.
        if (res.haveBody)
            g_tables.get(fileSpec.table) = std::move(res.body);
        report.problems.push_back(std::move(problem));
    }

    // These tables are filled from rules in the code and have no installed file to fail, so they
    // are marked available unconditionally.
    SetSearchDistances(g_tables);
    g_tables.setAvailable(TableId::NCESearch, true);
    g_tables.setAvailable(TableId::TxSearch, true);
    SetTVRules(g_tables);
    g_tables.setAvailable(TableId::TV, true);

    // The writers run after all files are read; run earlier, their rule values would be
    // overwritten by the file bodies.
    MakeNewTV();
    MakeNew207();
    MakeNewCan();
    MakeNewMex();
    MakeNewTV6();
    MakeNewLPTV6();
    MakeNewLPLPTV6();
    MakeNewPRVI();
    MakeNew215();

    // Copied only now because the writers above are what add to the list.
    report.writeFailures = g_writeFailures;
    return report;
}

bool InitMinSeps()
{
    const auto source = AppFolders::ResourceFolder() / kSeparationsFolder;
    std::filesystem::path user;
    // Without a per-user folder the path stays empty: the load goes on from the installed files
    // and the rewritten tables are not saved.
    try {
        user = AppFolders::UserFolder() / kSeparationsFolder;
    } catch (const std::exception& e) {
        Log(std::string("modMinSep:InitMinSeps: no per-user folder: ") + e.what());
    }
    const LoadReport report = LoadMinSeps(source, user);
    for (const auto& p : report.problems) {
        Log("modMinSep:InitMinSeps: " + p.message);
        // A fatal problem gets the critical icon, one that a writer has made good the exclamation
        // icon. Write failures are not shown; WriteTable has already logged them.
        MsgBox(QString::fromStdString(p.message), vbOKOnly + (p.fatal ? vbCritical : vbExclamation), QString());
    }
    return report.ok();
}

void RegisterMinSepStartupStep()
{
    RegisterStartupStep(kHookSeparationTables, QStringLiteral("InitMinSeps"), [] {
        if (!InitMinSeps())
            throw StartupAbort("the minimum separation tables could not be loaded");
    });
}

// The reference is to the live set, so a later load or writer changes what the holder sees.
const SepTables& Tables() { return g_tables; }

namespace {

inline std::int16_t Entry(const Table& t, int index) { return t[static_cast<std::size_t>(index)]; }

// Must precede each table read. Callers test their indexes first, so a bad index gives 0 even when
// the table is unavailable.
void Require(const SepTables& t, TableId id)
{
    if (!t.isAvailable(id))
        throw MinSepUnavailable("minimum separation table " + std::string(FileSpecOf(id).name) +
                                " was not loaded; no separation can be given");
}

bool ValidClass(int c) { return c >= 0 && c < kClassCount; }
bool ValidRelation(int r) { return r >= 0 && r < kFMRelationCount; }

// Proposed-station row of the Canada and Mexico tables when the proposed
// station has no international class. The agreements' notes (73.207(b)(2),
// (b)(3)): C3 counts as B1, C2 as B, C0 as C. A domestic class A (6 kW) is
// Canada's A and Mexico's AA. A1 and AA (no mapping in the list the tables
// follow) take the same logic: AA is the 6 kW class (Canada A, Mexico AA),
// A1 the smallest class (Canada A1, Mexico A).
int BorderRow(int cp, bool canada)
{
    switch (cp) {
    case L2: return L2;
    case L1: return L1;
    case A3: return A;
    case A1: return canada ? A1 : A;
    case A: return canada ? A : AA;
    case AA: return canada ? A : AA;
    case B1: return B1;
    case B: return B;
    case C3: return B1;
    case C2: return B;
    case C1: return C1;
    case C0: return C;
    case C: return C;
    case DX: case X2: case X3: return DX;
    default: return -1;  // D, DB and unknown: the agreements give no row
    }
}

bool IsService(const std::string& s, std::initializer_list<const char*> codes)
{
    for (const char* c : codes)
        if (s == c)
            return true;
    return false;
}

// Picks the table by proposed class, then by whether the proposed channel is in the reserved
// range. Classes L1 and L2 have a distance only in that range, and lowPower matters only for them;
// for other classes it is ignored.
std::int16_t TV6Lookup(const SepTables& t, int cp, int channel, int zone, bool lowPower)
{
    const bool reserved = channel >= kReservedFirst && channel <= kReservedLast;
    if (cp == L2 || cp == L1) {
        if (!reserved)
            return 0;
        if (lowPower) {
            Require(t, TableId::LPLPTV6);
            return Entry(t.lplptv6, LPLPTV6Index(cp, channel));
        }
        Require(t, TableId::LPTV6);
        return Entry(t.lptv6, LPTV6Index(cp, channel));
    }
    // Row 2 serves every proposed class other than L1 and L2, which is why the class is not
    // checked before this read.
    if (reserved) {
        Require(t, TableId::LPTV6);
        return Entry(t.lptv6, LPTV6Index(2, channel));
    }
    if (!ValidClass(cp)) {
        LogIndexError("LookupMinSep:TV6", "proposed class " + std::to_string(cp));
        return 0;
    }
    // Outside the reserved range the distance depends on class and zone; the zone is a column
    // number, so anything but 0 or 1 would index outside the row.
    if (zone != 0 && zone != 1) {
        LogIndexError("LookupMinSep:TV6", "TV zone column " + std::to_string(zone));
        return 0;
    }
    Require(t, TableId::TV6);
    return Entry(t.tv6, TV6Index(cp, zone));
}

}  // namespace

// Chooses the table by the other station's service, then by border code, state and rule. A class
// or relation of -1 means "not known" and mostly gives 0 quietly, while other values outside the
// tables are logged as well. A service in none of the lists gives 0.
std::int16_t LookupMinSep(const SepTables& t, const FMStation_Type& proposed, const FMStation_Type& other,
                          bool rule215, bool czAsC0)
{
    // DM and C* have no rows of their own, so they are folded before indexing. For a border lookup
    // without an international class the C* choice makes no difference, because BorderRow maps
    // both C0 and C to C.
    auto fold = [czAsC0](int c) {
        if (c == DM)
            return static_cast<int>(D);
        if (c == CStar)
            return static_cast<int>(czAsC0 ? C0 : C);
        return c;
    };
    const int cp = fold(proposed.station_class_num);
    const int co = fold(other.station_class_num);
    // The relation is taken from the other station's record, so the caller must have set it for
    // this proposed station beforehand.
    const int r = other.chan_adj;

    if (IsService(other.service, {"FM", "ED"})) {
        if (other.border_code == "A") {
            // A station across the border: the agreement tables. 73.215 does
            // not reach across the border, the treaty distance does, so the
            // 73.215 column carries the treaty distance too: a short-spaced
            // foreign station never reads as clear in either column.
            const int oi = other.intl_class_num;
            if (oi == -1)
                return 0;
            // Latitude alone decides the country: a station at 45.0 uses the Canada table, one at
            // 32.5 the Mexico table, and exactly 37.0 counts as Mexico.
            const bool canada = other.site.Lat() > 37.0;
            const int ip = proposed.intl_class_num != -1 ? proposed.intl_class_num : BorderRow(cp, canada);
            if (r == -1 || ip == -1)
                return 0;
            if (!ValidClass(ip) || !ValidClass(oi) || !ValidRelation(r)) {
                LogIndexError("LookupMinSep:border", "class " + std::to_string(ip) + "/" + std::to_string(oi) +
                                                         ", relation " + std::to_string(r));
                return 0;
            }
            const TableId id = canada ? TableId::Canada : TableId::Mexico;
            Require(t, id);
            return Entry(t.get(id), FMIndex(ip, oi, r));
        }
        // An unknown proposed class is not let through here; a cp of -1 fails ValidClass below and
        // is logged.
        if (co == -1 || r == -1)
            return 0;
        if (!ValidClass(co) || !ValidRelation(r) || !ValidClass(cp)) {
            LogIndexError("LookupMinSep:domestic", "class " + std::to_string(cp) + "/" + std::to_string(co) +
                                                       ", relation " + std::to_string(r));
            return 0;
        }
        // Tested before the rule choice, so for classes L1 and L2 against these stations the PRVI
        // table applies under both rules.
        if ((other.comm_state == "PR" || other.comm_state == "VI") && (cp == L2 || cp == L1)) {
            Require(t, TableId::PRVI);
            return Entry(t.prvi, PRVIIndex(cp, co, r));
        }
        const TableId id = rule215 ? TableId::US215 : TableId::US207;
        Require(t, id);
        return Entry(t.get(id), FMIndex(cp, co, r));
    }
    // The TV branches use the proposed station's channel and the other station's zone; chan_adj
    // plays no part.
    if (IsService(other.service, {"TV", "DD", "DS", "DT"}))
        return TV6Lookup(t, cp, proposed.station_channel, other.zone_index, false);
    if (IsService(other.service, {"TX", "LD", "DC", "CA"}))
        return TV6Lookup(t, cp, proposed.station_channel, other.zone_index, true);
    return 0;
}

bool CZasC0() { return ReadCZasC0(); }

std::int16_t LookupMinSep(const FMStation_Type& proposed, const FMStation_Type& other, std::int16_t ruleFlag)
{
    return LookupMinSep(g_tables, proposed, other, ruleFlag != 0, ReadCZasC0());
}

std::int16_t LookupTVMinSep(std::int32_t column, std::int16_t difference)
{
    // Tested before the column, so a difference of 16 gives 0 without a log line even when the
    // column is invalid.
    if (difference > 15)
        return 0;
    if ((column != 0 && column != 1) || difference < 0) {
        LogIndexError("LookupTVMinSep", "column " + std::to_string(column) + ", difference " +
                                            std::to_string(difference));
        return 0;
    }
    Require(g_tables, TableId::TV);
    return Entry(g_tables.tv, TVIndex(column, difference));
}

// Unlike LookupMinSep, an index outside the table gives 0 without being logged. Class and relation
// are used as given, with no folding of DM or C*.
std::int16_t NCESearchDistance(int proposedClass, int foundClass, int relation)
{
    if (!ValidClass(proposedClass) || !ValidClass(foundClass) || !ValidRelation(relation))
        return 0;
    Require(g_tables, TableId::NCESearch);
    return Entry(g_tables.nceSearch, FMIndex(proposedClass, foundClass, relation));
}

std::int16_t TranslatorSearchDistance(int foundClass, int relation)
{
    if (!ValidClass(foundClass) || !ValidRelation(relation))
        return 0;
    Require(g_tables, TableId::TxSearch);
    return Entry(g_tables.txSearch, TxSearchIndex(foundClass, relation));
}

// Read from the table at each call, so the limit follows the values in force after the writers
// have run. Throws MinSepUnavailable when US207 was not loaded.
std::int16_t TargetLimitAtoC()
{
    Require(g_tables, TableId::US207);
    return Entry(g_tables.us207, FMIndex(A, C, CoChannel));
}

std::int16_t TargetLimitCtoC()
{
    Require(g_tables, TableId::US207);
    return Entry(g_tables.us207, FMIndex(C, C, CoChannel));
}

// Passing an empty function brings back the default.
void SetLogSink(std::function<void(const std::string&)> sink) { g_logSink = std::move(sink); }
void SetCZasC0Reader(std::function<bool()> reader) { g_czReader = std::move(reader); }

// Clearing the folder as well keeps a writer called afterwards from saving into the folder of an
// earlier load.
void ResetForTests()
{
    g_tables = SepTables{};
    g_userDir.clear();
    g_writeFailures.clear();
    g_logSink = nullptr;
    g_czReader = nullptr;
    g_indexErrorsLogged = 0;
}

// Replaces the tables together with their available flags; the per-user folder and the hooks stay
// as they were.
void InstallTablesForTests(const SepTables& tables) { g_tables = tables; }

}  // namespace modMinSep

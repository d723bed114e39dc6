/*
 * Runs the station-database build from command line to exit status. RunStationDb checks the
 * arguments, has ReadInputs collect the stations of the inputs in one StationSet, hands that set
 * to WriteDatabases and lets WriteSummary report it. The set is the state the steps share: readers
 * add stations, refusals and counts to it, and the steps that look across inputs run once the
 * reading is done. Failures arrive as exceptions and become messages and status 1, while a wrong
 * command line gives status 2 before an input is opened.
 */
#include "tools/stationdb/Builder.h"

#include "platform/tools/DatumShift.h"
#include "tools/stationdb/CdbsListTables.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/PostAuction.h"
#include "tools/stationdb/Records.h"

#include <filesystem>
#include <map>

namespace stationdb {

namespace {

// The caller keeps `shown` between calls as its place in set.read, so a call prints just the
// entries added since the last one: with shown at 2 and five entries, the third to fifth are
// printed and shown becomes 5.
void reportRead(const StationSet& set, std::size_t& shown, std::ostream& progress)
{
    for (; shown < set.read.size(); ++shown)
        progress << "read " << set.read[shown].second << " records of " << set.read[shown].first << "\n";
    // Flushed here so the counts are visible before the next, possibly long, read starts.
    progress.flush();
}

// The text stored as the database's source. Folders are dropped from the paths, and the inputs are
// grouped by kind, not in command-line order: "query a.txt; lms dump".
std::string joinInputs(const BuildInputs& in)
{
    std::string s;
    // The separator depends on the whole text so far, not on the list at hand, so empty lists
    // leave no stray "; " between kinds.
    auto add = [&s](const char* what, const std::vector<std::string>& v) {
        for (const std::string& p : v)
            s += std::string(s.empty() ? "" : "; ") + what + " " + std::filesystem::path(p).filename().string();
    };
    add("query", in.query);
    add("tv-baseline", in.tvBaseline);
    add("tv-post-auction", in.tvPostAuction);
    add("cdbs", in.cdbs);
    add("lms", in.lms);
    return s;
}

}  // namespace

// The kinds are read in this fixed order whatever the order of the options. An exception from a
// reader leaves at once, and the partly filled set is dropped.
StationSet ReadInputs(const BuildInputs& inputs, std::ostream& progress)
{
    StationSet set;
    std::size_t shown = 0;
    for (const std::string& p : inputs.cdbs) {
        ReadCdbsDump(p, set);
        reportRead(set, shown, progress);
    }
    for (const std::string& p : inputs.lms) {
        ReadLmsDump(p, set);
        reportRead(set, shown, progress);
    }
    for (const std::string& p : inputs.query) {
        ReadQueryRows(p, set);
        reportRead(set, shown, progress);
    }
    for (const std::string& p : inputs.tvBaseline) {
        ReadTvBaseline(p, set);
        reportRead(set, shown, progress);
    }
    for (const std::string& p : inputs.tvPostAuction) {
        ReadTvPostAuction(p, set);
        reportRead(set, shown, progress);
    }
    // The join needs the baseline and the assignment both in the set, so it waits for the last
    // file. Without an assignment the baseline channels stand.
    if (!inputs.tvPostAuction.empty())
        JoinPostAuction(set);
    // Runs last so that it sees the stations of every input, after the join has settled the TV
    // ones.
    FillFacilityTypes(set);
    return set;
}

namespace {

// A list of the summary, cut after its first `shown` entries.
void listSome(std::ostream& out, const std::vector<std::string>& items, std::size_t shown)
{
    for (std::size_t i = 0; i < items.size() && i < shown; ++i)
        out << "  " << items[i] << "\n";
    // With 25 items and a limit of 20, this line says 5 more; with exactly 20 it is left out.
    if (items.size() > shown)
        out << "  ... and " << items.size() - shown << " more\n";
}

}  // namespace

void WriteSummary(const StationSet& set, const WriteResult& result, std::ostream& out)
{
    for (const auto& [table, n] : result.rows)
        out << "wrote " << n << " rows of " << table << "\n";
    for (const auto& [what, n] : set.skipped)
        out << "skipped " << n << " " << what << "\n";
    std::map<std::string, long> reasons;
    std::vector<std::string> bad;
    for (const Refusal& r : set.refused) {
        if (r.bad)
            bad.push_back(r.from.file + ":" + std::to_string(r.from.line) + ": " + r.reason);
        // Reasons are grouped by the text before the first " (", so details in parentheses do not
        // split a group. Without one, find gives npos and the whole reason is the key. Malformed
        // rows share one key here because they are listed singly below.
        ++reasons[r.bad ? std::string("malformed row") : r.reason.substr(0, r.reason.find(" ("))];
    }
    out << "refused " << set.refused.size() << " rows\n";
    for (const auto& [reason, n] : reasons)
        out << "  " << n << " x " << reason << "\n";
    if (!bad.empty())
        out << "malformed rows, each left out on its own:\n";
    listSome(out, bad, 200);
    constexpr std::size_t kListed = 20;
    if (!set.unconverted.empty())
        out << set.unconverted.size() << " positions outside every NADCON grid, kept as given (NAD 83):\n";
    std::vector<std::string> unconverted;
    for (const Refusal& r : set.unconverted)
        unconverted.push_back(r.from.file + ":" + std::to_string(r.from.line));
    listSome(out, unconverted, kListed);
    if (set.tvMoved || !set.tvOnlyInBaseline.empty() || !set.tvOnlyInPostAuction.empty()) {
        out << "post-auction channels: " << set.tvMoved << " stations moved channel; " << set.tvKeptOtherCountries
            << " stations of other countries kept on their baseline channels\n";
        out << set.tvOnlyInBaseline.size()
            << " US stations of the baseline without a post-auction channel, left out:\n";
        // The list's own size as the limit means nothing is cut: stations left out are named in
        // full.
        listSome(out, set.tvOnlyInBaseline, set.tvOnlyInBaseline.size());
        out << set.tvOnlyInPostAuction.size()
            << " post-auction stations without a baseline record, left out (it gives the application, file number "
               "and service):\n";
        listSome(out, set.tvOnlyInPostAuction, set.tvOnlyInPostAuction.size());
        if (!set.tvPatternMissing.empty())
            out << set.tvPatternMissing.size()
                << " post-auction directional antennas the baseline gives no pattern of (non-directional until "
                   "one is added):\n";
        listSome(out, set.tvPatternMissing, set.tvPatternMissing.size());
    }
    for (const std::string& f : result.files)
        out << "file " << f << "\n";
}

int RunStationDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    BuildInputs in;
    WriteOptions o;
    std::string nadcon;
    std::string cdbsTables;  // the CDBS tables of the in-house list tools
    static const char* const kUsage =
        "usage: stationdb [--date yyyy_Mmm_dd] --out FOLDER [--query FILE] [--tv-baseline FILE]\n"
        "                 [--tv-post-auction FILE] [--cdbs FOLDER] [--lms FOLDER] [--nadcon FOLDER]\n"
        "                 [--cdbs-tables FILE.db]\n"
        "       stationdb --help\n";
    // Returns 2 so that a failed check can report and leave in one return statement.
    auto usage = [&err](const std::string& why) {
        err << "stationdb: " << why << "\n" << kUsage;
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Asked for, the usage is the answer: standard output, status 0.
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        }
        // Tested before the option's name is looked at, so an unknown option in last place is
        // reported as lacking a value.
        if (i + 1 >= args.size())
            return usage(a + " needs a value");
        // The next argument is taken as the value even if it starts with "--". Input options add
        // to their lists when repeated; for the single settings the last one wins.
        const std::string& v = args[++i];
        if (a == "--out")
            o.folder = v;
        else if (a == "--date")
            o.dateName = QString::fromStdString(v);
        else if (a == "--query")
            in.query.push_back(v);
        else if (a == "--tv-baseline")
            in.tvBaseline.push_back(v);
        else if (a == "--tv-post-auction")
            in.tvPostAuction.push_back(v);
        else if (a == "--cdbs")
            in.cdbs.push_back(v);
        else if (a == "--lms")
            in.lms.push_back(v);
        else if (a == "--nadcon")
            nadcon = v;
        else if (a == "--cdbs-tables")
            cdbsTables = v;
        else
            return usage("unknown option " + a);
    }
    if (o.folder.empty())
        return usage("--out is required");
    // A post-auction assignment does not count as an input here, since it cannot stand without a
    // baseline.
    if (in.query.empty() && in.tvBaseline.empty() && in.cdbs.empty() && in.lms.empty())
        return usage("no input named");
    if (!in.tvPostAuction.empty() && in.tvBaseline.empty())
        return usage("--tv-post-auction needs --tv-baseline (it gives the fields the assignment lacks)");
    if (o.dateName.isEmpty())
        o.dateName = TodayDateName();
    // WriteDatabases makes the same check, but by exception after the reading; here a bad date
    // costs no time and gives status 2.
    if (!IsDateName(o.dateName))
        return usage("--date must look like 2025_Oct_29");
    // Must precede ReadInputs, which is where positions are converted with the grids.
    if (!nadcon.empty())
        DatumShift::Instance().SetGridFolder(nadcon);
    o.source = QString::fromStdString(joinInputs(in));
    try {
        const StationSet set = ReadInputs(in, err);
        const WriteResult result = WriteDatabases(set, o);
        WriteSummary(set, result, err);
        if (!cdbsTables.empty())
            err << cdbsTables << ": " << WriteCdbsListTables(set, cdbsTables) << " fm_eng_data rows\n";
        if (result.files.empty()) {
            err << "stationdb: the inputs hold no station, nothing written\n";
            return 1;
        }
        return 0;
    } catch (const InputError& e) {
        // Caught ahead of std::exception so that the message can blame the input. Both handlers
        // fall through to the final return of 1.
        err << "stationdb: bad input: " << e.what() << "\nnothing written\n";
    } catch (const std::exception& e) {
        err << "stationdb: " << e.what() << "\nnothing written\n";
    }
    return 1;
}

}  // namespace stationdb

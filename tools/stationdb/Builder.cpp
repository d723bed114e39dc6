#include "tools/stationdb/Builder.h"

#include "platform/tools/DatumShift.h"
#include "tools/stationdb/CdbsListTables.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/Records.h"

#include <filesystem>
#include <map>

namespace stationdb {

namespace {

void reportRead(const StationSet& set, std::size_t& shown, std::ostream& progress)
{
    for (; shown < set.read.size(); ++shown)
        progress << "read " << set.read[shown].second << " records of " << set.read[shown].first << "\n";
    progress.flush();
}

std::string joinInputs(const BuildInputs& in)
{
    std::string s;
    auto add = [&s](const char* what, const std::vector<std::string>& v) {
        for (const std::string& p : v)
            s += std::string(s.empty() ? "" : "; ") + what + " " + std::filesystem::path(p).filename().string();
    };
    add("query", in.query);
    add("tv-baseline", in.tvBaseline);
    add("cdbs", in.cdbs);
    add("lms", in.lms);
    return s;
}

}  // namespace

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
    return set;
}

void WriteSummary(const StationSet& set, const WriteResult& result, std::ostream& out)
{
    for (const auto& [table, n] : result.rows)
        out << "wrote " << n << " rows of " << table << "\n";
    std::map<std::string, long> reasons;
    for (const Refusal& r : set.refused)
        ++reasons[r.reason.substr(0, r.reason.find(" ("))];   // the reason without its particulars
    out << "refused " << set.refused.size() << " rows\n";
    for (const auto& [reason, n] : reasons)
        out << "  " << n << " x " << reason << "\n";
    if (!set.unconverted.empty())
        out << set.unconverted.size() << " positions outside every NADCON grid, kept as given (NAD 83):\n";
    constexpr std::size_t kListed = 20;
    for (std::size_t i = 0; i < set.unconverted.size() && i < kListed; ++i)
        out << "  " << set.unconverted[i].from.file << ":" << set.unconverted[i].from.line << "\n";
    if (set.unconverted.size() > kListed)
        out << "  ... and " << set.unconverted.size() - kListed << " more\n";
    for (const std::string& f : result.files)
        out << "file " << f << "\n";
}

int RunStationDb(const std::vector<std::string>& args, std::ostream& err)
{
    BuildInputs in;
    WriteOptions o;
    std::string nadcon;
    std::string cdbsTables;  // the CDBS tables of the in-house list tools
    auto usage = [&err](const std::string& why) {
        err << "stationdb: " << why << "\n"
            << "usage: stationdb [--date yyyy_Mmm_dd] --out FOLDER [--query FILE] [--tv-baseline FILE]\n"
               "                 [--cdbs FOLDER] [--lms FOLDER] [--nadcon FOLDER] [--cdbs-tables FILE.db]\n";
        return 2;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size())
            return usage(a + " needs a value");
        const std::string& v = args[++i];
        if (a == "--out")
            o.folder = v;
        else if (a == "--date")
            o.dateName = QString::fromStdString(v);
        else if (a == "--query")
            in.query.push_back(v);
        else if (a == "--tv-baseline")
            in.tvBaseline.push_back(v);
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
    if (in.query.empty() && in.tvBaseline.empty() && in.cdbs.empty() && in.lms.empty())
        return usage("no input named");
    if (o.dateName.isEmpty())
        o.dateName = TodayDateName();
    if (!IsDateName(o.dateName))
        return usage("--date must look like 2025_Oct_29");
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
        err << "stationdb: bad input: " << e.what() << "\nnothing written\n";
    } catch (const std::exception& e) {
        err << "stationdb: " << e.what() << "\nnothing written\n";
    }
    return 1;
}

}  // namespace stationdb

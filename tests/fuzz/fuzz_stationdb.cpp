// The FCC's public station data as the station-database builder reads it:
// FM/AM Query rows (both layouts), the TV baseline CSV, the post-auction
// channel assignment joined with a baseline, CDBS dumps and LMS dumps. A dump is a
// folder of tables; the input holds the tables one after the other, each
// after a line "@@" (a mutation that spoils a separator only moves text from
// one table into the next).
#include "FuzzTarget.h"

#include "platform/tools/DatumShift.h"
#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/Inputs.h"
#include "tools/stationdb/PostAuction.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

// Each target in this file calls this before it parses, so that datum shifts use the grids of the
// source tree and not whatever folder the process started with.
void UseProgramGrids()
{
    // The instance is shared by the whole process, so the folder is compared first and set only
    // when it differs; later runs skip the setter.
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
}

// The first `lines` lines of a file the program ships (real FCC rows).
QByteArray ShippedLines(const char* name, int lines)
{
    // Path and name are joined as text, so `name` is a bare file name under stations/.
    const QByteArray all = fuzz::FileBytes(QStringLiteral(ORBALYX_DATA_DIR "/stations/") + QLatin1String(name));
    qsizetype at = 0;
    // Each pass moves `at` to the next newline. With "ab\ncd\n" and lines = 1 the search from
    // index 1 finds 2, and left(3) gives "ab\n". A file with fewer lines turns `at` to -1, which
    // ends the loop and returns the whole file.
    for (int i = 0; i < lines && at >= 0; ++i)
        at = all.indexOf('\n', at + 1);
    return at < 0 ? all : all.left(at + 1);
}

// The newlines on both sides belong to the separator, so an "@@" within a row cuts nothing. The
// seeds put it after a table's own final newline, and that newline stays with the table; in
// "row\n@@\n" the table gets "row" with no line end.
const char* const kSeparator = "\n@@\n";

// Writes the tables of the input into a fresh folder under their names.
std::string DumpFolder(const QString& name, const QByteArray& input, const std::vector<const char*>& tables)
{
    // Tables are matched to names by position alone. With seven names and one separator, the first
    // two files get text and the other five are written empty. Text after a separator that follows
    // the last table is dropped.
    const QString folder = fuzz::FreshScratchFolder(name);
    QByteArray rest = input;
    for (const char* table : tables) {
        const qsizetype cut = rest.indexOf(kSeparator);
        const QByteArray text = cut < 0 ? rest : rest.left(cut);
        // Without a separator the current table takes all that is left, and `rest` must become
        // empty here, or the following tables would get the same text again.
        rest = cut < 0 ? QByteArray() : rest.mid(cut + static_cast<qsizetype>(std::strlen(kSeparator)));
        // `f` lives for one pass of the loop, so its destructor has flushed and closed each file
        // before the folder is handed to a reader.
        QFile f(QDir(folder).filePath(QLatin1String(table) + QStringLiteral(".dat")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }
    return folder.toStdString();
}

// One CDBS record in its table's layout: the named fields set, the rest empty.
QByteArray CdbsRecord(const std::string& table, const std::map<std::string, std::string>& values)
{
    // The table must be one that has a layout: `l` is dereferenced on the next line.
    const stationdb::CdbsLayout* l = stationdb::FindCdbsLayout(table);
    std::vector<std::string> fields(l->columns.size());
    for (const auto& [column, v] : values) {
        // A field goes to its column's place in the layout, whatever the order of the map. A name
        // the layout lacks is skipped silently, so a misspelt column in a seed shows up only as an
        // empty field.
        const auto it = std::find(l->columns.begin(), l->columns.end(), column);
        if (it != l->columns.end())
            fields[static_cast<std::size_t>(it - l->columns.begin())] = v;
    }
    QByteArray out;
    // The bar stands before each field but the first, and empty fields keep theirs so that later
    // columns do not shift: "a", "" and "c" give "a||c|^|".
    for (std::size_t i = 0; i < fields.size(); ++i)
        out += (i ? "|" : "") + QByteArray::fromStdString(fields[i]);
    return out + "|^|\n";
}

// The order here must stay that of the array in CdbsSeeds(), because DumpFolder() names the parts
// by position. A table added to one has to be added at the same place in the other.
const std::vector<const char*> kCdbsTables{"facility",    "application", "fm_eng_data", "tv_eng_data",
                                           "am_ant_sys", "ant_pattern", "ant_make"};

std::vector<QByteArray> CdbsSeeds()
{
    // One position in degrees, minutes and seconds for the three engineering tables: about 41.1724
    // N, 98.3417 W.
    const std::map<std::string, std::string> position{{"lat_deg", "41"}, {"lat_dir", "N"}, {"lat_min", "10"},
                                                      {"lat_sec", "20.5"}, {"lon_deg", "98"}, {"lon_dir", "W"},
                                                      {"lon_min", "20"}, {"lon_sec", "30"}};
    // map::insert leaves keys that are already there, so a record that names its own lat_deg, say,
    // would keep it.
    auto with = [&](std::map<std::string, std::string> v) {
        v.insert(position.begin(), position.end());
        return v;
    };
    // The rows are tied together by their ids: facility 555 and application 1234 recur in the FM
    // record, and its antenna 77 recurs in both pattern rows and the make. Changing an id in one
    // row breaks that link in the seed.
    const QByteArray tables[] = {
        CdbsRecord("facility", {{"facility_id", "555"}, {"fac_callsign", "KAAA"}, {"comm_city", "OMAHA"},
                                {"comm_state", "NE"}, {"fac_country", "US"}, {"fac_frequency", "97.9"}}),
        CdbsRecord("application", {{"application_id", "1234"}, {"facility_id", "555"}, {"app_arn", "20200101AAB"},
                                   {"file_prefix", "BLH"}, {"fac_callsign", "KAAA"}, {"fac_frequency", "97.9"}}),
        CdbsRecord("fm_eng_data", with({{"application_id", "1234"}, {"facility_id", "555"}, {"asd_service", "FM"},
                                        {"fm_dom_status", "LIC"}, {"station_class", "C1"},
                                        {"station_channel", "250"}, {"horiz_erp", "100"}, {"vert_erp", "100"},
                                        {"haat_horiz_rc_mtr", "299"}, {"rcamsl_horiz_mtr", "950"},
                                        {"antenna_id", "77"}, {"eng_record_type", "C"}})),
        CdbsRecord("tv_eng_data", with({{"application_id", "2000"}, {"facility_id", "600"}, {"vsd_service", "DT"},
                                        {"tv_dom_status", "LIC"}, {"station_channel", "30"},
                                        {"effective_erp", "1000"}, {"haat_rc_mtr", "300"},
                                        {"eng_record_type", "C"}})),
        CdbsRecord("am_ant_sys", with({{"application_id", "3000"}, {"ant_sys_id", "3001"}, {"ant_mode", "DA-N"},
                                       {"am_dom_status", "LIC"}, {"power", "5"}, {"eng_record_type", "C"}})),
        CdbsRecord("ant_pattern", {{"antenna_id", "77"}, {"azimuth", "0"}, {"field_value", "1.0"}}) +
            CdbsRecord("ant_pattern", {{"antenna_id", "77"}, {"azimuth", "180"}, {"field_value", "0.5"}}),
        CdbsRecord("ant_make", {{"antenna_id", "77"}, {"ant_make", "JAM"}, {"ant_model_num", "X-6"}}),
    };
    QByteArray all;
    for (const QByteArray& t : tables)
        all += (all.isEmpty() ? QByteArray() : QByteArray(kSeparator)) + t;
    // The second seed is the FM engineering record alone. It has no separator, so DumpFolder()
    // files it under the first name, facility, and leaves the other tables empty.
    return {all, tables[2]};
}

// Same rule as for kCdbsTables: this order and that of the array in LmsSeeds() have to agree.
const std::vector<const char*> kLmsTables{"license_filing_version", "application",          "app_location",
                                          "app_antenna",            "app_antenna_frequency", "application_facility"};

std::vector<QByteArray> LmsSeeds()
{
    // The application id that ties the filing version, application, location and facility rows
    // together; LOC1 and ANT1 then lead on to the antenna and its frequency row.
    const QByteArray app = "AAAA0000000000000000000000000001";
    // Unlike the CDBS records, these tables start with a row of column names. Some rows are
    // irregular: the antenna header ends in a bare CR LF without "|^|", its data row leaves the
    // rotation empty, and the facility row has a line break inside the licensee's name and eleven
    // values under ten columns.
    const QByteArray tables[] = {
        "filing_version_id|service_code|current_status_code|active_ind|^|\n" + app + "|FM|LIC|Y|^|\n",
        "aapp_application_id|aapp_callsign|aapp_file_num|^|\n" + app + "|KLMS-FM|BLH-20200101AAB|^|\n",
        "aloc_lat_deg|aloc_lat_dir|aloc_lat_mm|aloc_lat_ss|aloc_aapp_application_id|aloc_loc_record_id|"
        "aloc_long_deg|aloc_long_dir|aloc_long_mm|aloc_long_ss|aloc_loc_seq_id|^|\n41|N|10|20|" +
            app + "|LOC1|98|W|20|30|1|^|\n",
        "aant_aloc_loc_record_id|aant_antenna_record_id|aant_rc_amsl|aant_rc_haat|aant_rotation_deg\r\n"
        "LOC1|ANT1|900.5|150.0||^|\n",
        "aafq_aant_antenna_record_id|aafq_horiz_erp_kw|aafq_vert_erp_kw|^|\nANT1|50|45|^|\n",
        "aapp_callsign_unused|afac_channel|afac_application_id|afac_facility_id|afac_community_city|"
        "afac_community_state_code|country_code|licensee_name|station_class_code|active_ind|^|\nKLMS|250|" +
            app + "|777|OMAHA|NE|US|SOME\r\nLICENSEE|C1|Y|extra|^|\n",
    };
    QByteArray all;
    for (const QByteArray& t : tables)
        all += (all.isEmpty() ? QByteArray() : QByteArray(kSeparator)) + t;
    return {all};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"queryrows",
                     [](const QByteArray& b) {
                         UseProgramGrids();
                         // A new set for each input, so no station carries over from one run to
                         // the next.
                         stationdb::StationSet set;
                         stationdb::ReadQueryRows(fuzz::ScratchFile(QStringLiteral("q.txt"), b).toStdString(), set);
                     },
                     [] {
                         return std::vector<QByteArray>{ShippedLines("fcc-query-fm-am.txt", 4),
                                                        ShippedLines("fcc-query-fm-fl-2016.txt", 6)};
                     },
                     3000});

// The assignment is read and joined with the first rows of the shipped
// baseline (KYES-TV and KAKM, both in the assignment's first rows).
ORBALYX_FUZZ_TARGET({"tvpostauction",
                     [](const QByteArray& b) {
                         UseProgramGrids();
                         stationdb::StationSet set;
                         // Only the assignment varies in this target; the baseline is the same
                         // nine lines each time.
                         const std::string baseline =
                             fuzz::ScratchFile(QStringLiteral("base.csv"), ShippedLines("tv-baseline-2015.csv", 9))
                                 .toStdString();
                         stationdb::ReadTvBaseline(baseline, set);
                         stationdb::ReadTvPostAuction(fuzz::ScratchFile(QStringLiteral("pa.csv"), b).toStdString(), set);
                         // The join comes last because it works on what both readers have put into
                         // `set`.
                         stationdb::JoinPostAuction(set);
                     },
                     [] { return std::vector<QByteArray>{ShippedLines("tv-post-auction-parameters.csv", 4)}; }, 2000});

ORBALYX_FUZZ_TARGET({"tvbaseline",
                     [](const QByteArray& b) {
                         UseProgramGrids();
                         stationdb::StationSet set;
                         stationdb::ReadTvBaseline(fuzz::ScratchFile(QStringLiteral("tv.csv"), b).toStdString(), set);
                     },
                     [] { return std::vector<QByteArray>{ShippedLines("tv-baseline-2015.csv", 9)}; }, 2000});

ORBALYX_FUZZ_TARGET({"cdbsdump",
                     [](const QByteArray& b) {
                         UseProgramGrids();
                         stationdb::StationSet set;
                         // DumpFolder() starts from a fresh folder, so this run sees no table of
                         // an earlier one.
                         stationdb::ReadCdbsDump(DumpFolder(QStringLiteral("cdbs"), b, kCdbsTables), set);
                     },
                     CdbsSeeds, 2000});

ORBALYX_FUZZ_TARGET({"lmsdump",
                     [](const QByteArray& b) {
                         UseProgramGrids();
                         stationdb::StationSet set;
                         stationdb::ReadLmsDump(DumpFolder(QStringLiteral("lms"), b, kLmsTables), set);
                     },
                     LmsSeeds, 2000});

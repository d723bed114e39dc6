/*
 * Turns four kinds of station source into records of one StationSet: query rows, a TV baseline in
 * CSV, a CDBS dump folder and an LMS dump folder. A reader walks its main table record by record,
 * fills a station struct, gives it a status code and appends it as the last step, so a record
 * refused halfway leaves no station behind. Refusals and row counts go into the same set. The dump
 * readers first load their side tables into maps and join them by id while walking the main table.
 * The maps of numbers already taken live for one reader call, so repeats are caught inside one
 * file or folder, not between calls.
 */
#include "tools/stationdb/Inputs.h"

#include "app/terrain/patterns/AntPatterns.h"
#include "tools/stationdb/CdbsLayouts.h"
#include "tools/stationdb/Records.h"
#include "tools/stationdb/Statuses.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace stationdb {

namespace fs = std::filesystem;

// Cuts at the first hyphen: "BLED   -19860523KB" gives prefix "BLED" and arn "19860523KB", and a
// second hyphen would stay in the arn. An empty text or a lone "-" leaves both outputs empty.
void SplitFileNumber(const QString& fileNumber, QString& prefix, QString& arn)
{
    // This copy is taken before the outputs are cleared, so the input survives even if a caller
    // passes the same string as an output.
    const QString t = fileNumber.trimmed();
    prefix.clear();
    arn.clear();
    if (t.isEmpty() || t == QLatin1String("-"))
        return;
    const qsizetype dash = t.indexOf(QLatin1Char('-'));
    if (dash < 0) {
        // Without a hyphen the whole text becomes the arn and the prefix stays empty.
        // ReadTvBaseline depends on this to recognise file numbers written without one.
        arn = t;
        return;
    }
    // The older query output pads the prefix: "BLED   -19860523KB".
    prefix = t.left(dash).trimmed();
    arn = t.mid(dash + 1).trimmed();
}

namespace {

// Keeps a record only with a status the program's station filters classify;
// the FCC's own spelling is turned into the program's code.
bool settleStatus(StationSet& set, const Origin& from, StatusService service, QString& status,
                  const QString& filePrefix)
{
    // The file prefix goes in beside the status, so the callers must have filled it first; calling
    // this before the file number is split or joined would settle the status on an empty prefix.
    const auto code = SettleStatus(service, status, filePrefix);
    if (!code) {
        set.Refuse(from, "unknown status ('" + status.toStdString() + "', file prefix '" +
                             filePrefix.toStdString() + "')");
        return false;
    }
    // Written on success alone, so the refusal above still quotes the status as it was read.
    status = *code;
    return true;
}

// Lower-cases the id, because ids are used as map keys across tables and rows; the same id written
// "0A" in one place and "0a" in another has to meet.
std::string hexId(const Record& r, std::string_view column)
{
    return r.Text(column).toLower().toStdString();
}

// ---- FM Query / AM Query rows -----------------------------------------------

const std::vector<std::string> kQueryFM{
    "call", "frequency", "service", "channel", "da", "digital", "class", "intl_class", "status", "city", "state",
    "country", "file_number", "erp_h", "erp_v", "haat_h", "haat_v", "facility_id", "lat_dir", "lat_deg", "lat_min",
    "lat_sec", "lon_dir", "lon_deg", "lon_min", "lon_sec", "licensee", "dist_km", "dist_mi", "azimuth", "rcamsl_h",
    "rcamsl_v", "antenna_id", "rotation", "asrn", "hag", "cdbs_app_number", "lms_app_id", "lms_record_id"};
// The names are in field order, and the list's length is also how a row's layout is recognised, so
// adding or dropping a name changes which rows are accepted. The service is the third field here
// and in kQueryFM, which lets ReadQueryRows look at it before it knows the layout.
const std::vector<std::string> kQueryAM{
    "call", "frequency", "service", "channel", "mode", "mode_words", "class", "intl_class", "status", "city", "state",
    "country", "file_number", "power", "directional", "digital", "dash", "facility_id", "lat_dir", "lat_deg",
    "lat_min", "lat_sec", "lon_dir", "lon_deg", "lon_min", "lon_sec", "licensee", "dist_km", "dist_mi", "azimuth",
    "cdbs_app_number", "lms_app_id", "lms_record_id"};

// The FM services the FM database holds (full-power FM, translators, boosters,
// low-power FM), and the query's other FM-band record kinds, which it does not.
bool writtenFMService(std::string_view service)
{
    return service == "FM" || service == "FX" || service == "FB" || service == "FL";
}

// Serves as both test and label: the text returned is the name under which the row is counted as
// skipped, and nullptr sends the row on to the AM test and, failing that, to refusal.
const char* skippedFMService(std::string_view service)
{
    if (service == "FA")
        return "FA rows (FM allotments)";
    if (service == "FS")
        return "FS rows (auxiliary antennas)";
    if (service == "FR")
        return "FR rows (rule-making proposals)";
    return nullptr;
}

// The numbers an FM query file has handed out, so a repeated record or a
// number taken twice is refused rather than merged.
struct FMNumbers {
    // Stays empty for rows of the older layout, which have no record id.
    std::map<std::string, long> records;   // LMS record id -> line
    // Filled from both layouts, so a CDBS number of an older row and a number made from an LMS id
    // cannot both be taken within one file.
    std::map<std::int64_t, long> apps;     // application number -> line
};

// One FM-service row. The current layout (39 fields) keys a record by its LMS
// ids and prints NAD 83; the older one (37 fields, before LMS) has only the
// CDBS application number and prints the filed NAD 27 position.
void queryFM(const Record& r, StationSet& set, FMNumbers& seen)
{
    // The layout is told from the field count alone: 39 names less the two LMS ids leave 37.
    const bool older = r.Size() == kQueryFM.size() - 2;
    const std::string recordId = older ? std::string() : hexId(r, "lms_record_id");
    // An empty id stands for "no id" and is excluded here and at the insertion below; otherwise
    // the second row of the older layout would count as a repeat of the first.
    if (const auto it = seen.records.find(recordId); !recordId.empty() && it != seen.records.end()) {
        set.Refuse(r.From(), "repeats an earlier record (line " + std::to_string(it->second) + ")");
        return;
    }
    FMStation s;
    s.from = r.From();
    if (older) {
        const OptI number = r.Integer("cdbs_app_number");
        if (!number || *number <= 0) {
            set.Refuse(r.From(), "no CDBS application number");
            return;
        }
        s.applicationId = *number;
    } else {
        const std::string appId = hexId(r, "lms_app_id");
        if (appId.empty() || appId == "-") {
            set.Refuse(r.From(), "no LMS application id");
            return;
        }
        s.applicationId = NumberFromLmsId(appId);
    }
    // Catches a CDBS number given twice as well as two LMS ids that come out as the same number.
    // The earlier row keeps the number and the later one is refused.
    if (const auto it = seen.apps.find(s.applicationId); it != seen.apps.end()) {
        set.Refuse(r.From(), "application number already taken (line " + std::to_string(it->second) + ", number " +
                                 std::to_string(s.applicationId) + ")");
        return;
    }
    s.callsign = r.Text("call");
    s.service = r.Text("service");
    s.channel = static_cast<int>(r.NeedInteger("channel"));
    // The limits are inclusive: 200 and 300 pass, 199 and 301 make the row fail, which
    // ReadQueryRows turns into a refusal of this one row.
    if (s.channel < 200 || s.channel > 300)
        r.Fail("channel", "FM channel " + std::to_string(s.channel) + " outside 200-300");
    // The value is not stored; the call is here for its check, so that a row without a usable
    // frequency fails like one without a channel.
    r.NeedNumber("frequency", "MHz");
    s.directional = r.Text("da") == QLatin1String("DA");
    s.stationClass = r.Text("class");
    s.status = r.Text("status");
    s.city = r.Text("city");
    s.state = r.Text("state");
    s.country = r.Text("country");
    SplitFileNumber(r.Text("file_number"), s.filePrefix, s.arn);
    // The query has no column for the facility type, so it is derived from the file prefix. A
    // prefix with no known type leaves it empty.
    s.facType = FacilityTypeFromFilePrefix(s.filePrefix).value_or(QString());
    s.erpH_kw = r.Number("erp_h", "kW");
    s.erpV_kw = r.Number("erp_v", "kW");
    // The query gives a single horizontal power, which therefore also serves as the maximum. The
    // CDBS reader has a column of its own for it.
    s.maxErpH_kw = s.erpH_kw;
    // A horizontal height of 0 is doubted only when there is no horizontal power either. With
    // erp_h 0, haat_h 0 and haat_v 92 the height becomes 92; with erp_h 3 and haat_h 0 this step
    // leaves it at 0.
    s.haatH_m = r.Number("haat_h");
    if (!s.haatH_m || (*s.haatH_m == 0.0 && (!s.erpH_kw || *s.erpH_kw == 0.0)))
        s.haatH_m = r.Number("haat_v");   // a vertical-only station: its one antenna height
    // The query prints 0.0 where a translator's or booster's record has no
    // height: unknown, not a height of 0 m (the other polarization's when it
    // has one).
    if ((s.service == QLatin1String("FX") || s.service == QLatin1String("FB")) && s.haatH_m && *s.haatH_m == 0.0) {
        // Reached also when the translator has horizontal power, which the test above lets pass.
        // With erp_h 0.25, haat_h 0.0 and haat_v 40 the height becomes 40; with haat_v 0.0 it
        // becomes unknown.
        const OptD v = r.Number("haat_v");
        s.haatH_m = v && *v != 0.0 ? v : std::nullopt;
    }
    s.facilityId = r.Integer("facility_id");
    s.lat = DmsToDegrees(r, "lat_deg", "lat_min", "lat_sec", "lat_dir", false);
    s.lonW = DmsToDegrees(r, "lon_deg", "lon_min", "lon_sec", "lon_dir", true);
    s.licensee = r.Text("licensee");
    // A printed 0.0 is treated like a missing value and gives way to the vertical figure, which is
    // then kept as it is, even when it is itself 0 or missing.
    s.rcamslH_m = r.Number("rcamsl_h", "m");
    if (!s.rcamslH_m || *s.rcamslH_m == 0.0)
        s.rcamslH_m = r.Number("rcamsl_v", "m");
    s.antennaId = r.Integer("antenna_id");
    s.rotation_deg = r.Number("rotation");
    s.asrn = r.Integer("asrn");
    s.hagH_m = r.Number("hag", "m");
    // Every field is read before the status decides: a malformed row is named
    // as such, whatever its status.
    if (!settleStatus(set, s.from, StatusService::FM, s.status, s.filePrefix))
        return;
    // The older layout is already in NAD 27, so converting it too would shift its stations by the
    // datum difference. The conversion changes the two coordinates in place.
    if (!older)
        ToNad27(set, s.from, s.lat, s.lonW);
    // Ids and numbers are noted once the row is accepted. A row refused for its status therefore
    // does not block a later, usable row with the same id.
    if (!recordId.empty())
        seen.records.emplace(recordId, r.Line());
    seen.apps.emplace(s.applicationId, r.Line());
    set.fm.push_back(std::move(s));
}

// The numbers an AM build has handed out, so that two ids folded onto one
// number are refused rather than merged.
struct AMNumbers {
    std::map<std::string, long> records;                                // LMS record id -> line
    // One application can come in several rows, one for each of its records, so the LMS id is kept
    // beside the number: the same id may return, a different id with that number may not.
    std::map<std::int64_t, std::pair<std::string, long>> apps, systems;  // number -> LMS id, line
};

// The query's mode of operation as the one-letter hours code of the AM
// tables and the third letter of the antenna mode; nullopt for a mode the
// tables have no code for.
std::optional<std::pair<QString, QString>> amHours(const QString& mode)
{
    // The first letter of a pair is the hours code, the second the ending of the antenna mode.
    // They differ for unlimited operation alone: "U" for the hours, "1" for the mode.
    static const std::map<QString, std::pair<QString, QString>> codes = {
        {QStringLiteral("DAY"), {QStringLiteral("D"), QStringLiteral("D")}},
        {QStringLiteral("NIG"), {QStringLiteral("N"), QStringLiteral("N")}},
        {QStringLiteral("UNL"), {QStringLiteral("U"), QStringLiteral("1")}},
        {QStringLiteral("CRI"), {QStringLiteral("C"), QStringLiteral("C")}}};
    const auto it = codes.find(mode.toUpper());
    if (it == codes.end())
        return std::nullopt;
    return it->second;
}

// Takes `number` for `lmsId`; false (the row refused) when another id already has it.
bool takeAMNumber(StationSet& set, const Record& r, std::map<std::int64_t, std::pair<std::string, long>>& taken,
                  std::int64_t number, const std::string& lmsId, const char* what)
{
    // emplace leaves an existing entry alone, so when the number is not fresh the iterator points
    // at the first taker, whose id is compared and whose line appears in the refusal.
    const auto [it, fresh] = taken.emplace(number, std::make_pair(lmsId, r.Line()));
    if (fresh || it->second.first == lmsId)
        return true;
    set.Refuse(r.From(), std::string(what) + " number " + std::to_string(number) + " already taken by another id (line " +
                             std::to_string(it->second.second) + ")");
    return false;
}

// Reads one AM row into an AMStation. A row needs both LMS ids, because the application numbers
// come from one and the antenna system number from the other; empty and "-" both count as missing.
void queryAM(const Record& r, StationSet& set, AMNumbers& seen)
{
    const std::string recordId = hexId(r, "lms_record_id");
    if (const auto it = seen.records.find(recordId); !recordId.empty() && it != seen.records.end()) {
        set.Refuse(r.From(), "repeats an earlier record (line " + std::to_string(it->second) + ")");
        return;
    }
    const std::string appId = hexId(r, "lms_app_id");
    if (appId.empty() || appId == "-" || recordId.empty() || recordId == "-") {
        set.Refuse(r.From(), "no LMS application or record id");
        return;
    }
    AMStation s;
    s.from = r.From();
    // Two numbers come from the same application id by two different conversions: this one and
    // amDataApplicationId. They are separate fields and must not be swapped or merged. The antenna
    // system number comes from the record id instead, so several records of one application get
    // their own systems.
    s.applicationId = AMNumberFromLmsId(appId);
    s.amDataApplicationId = NumberFromLmsId(appId);
    s.antSysId = AMNumberFromLmsId(recordId);
    s.callsign = r.Text("call");
    s.frequency_khz = r.NeedNumber("frequency", "kHz");
    s.mode = r.Text("mode");
    // Looked up before the rest because the hours code and the antenna mode are both built from it
    // further down, where the optional is read without another test.
    const auto hours = amHours(s.mode);
    if (!hours) {
        set.Refuse(r.From(), "unknown mode of operation '" + r.Text("mode").toStdString() + "'");
        return;
    }
    s.domClass = r.Text("class");
    s.intlClass = r.Text("intl_class");
    // The query prints "-" for no international class; it is stored as empty so that the dash does
    // not pass for a class.
    if (s.intlClass == QLatin1String("-"))
        s.intlClass.clear();
    s.status = r.Text("status");
    s.city = r.Text("city");
    s.state = r.Text("state");
    s.country = r.Text("country");
    SplitFileNumber(r.Text("file_number"), s.filePrefix, s.arn);
    if (!settleStatus(set, s.from, StatusService::AM, s.status, s.filePrefix))
        return;
    s.power_kw = r.Number("power", "kW");
    // Compares the whole word with matching case, so other texts, an empty one included, make the
    // station non-directional.
    s.directional = r.Text("directional") == QLatin1String("Directional");
    s.hours = hours->first;
    // Joins the two-letter antenna kind with the mode letter: a directional station with mode UNL
    // becomes "DA1", a non-directional one with mode DAY becomes "NDD".
    s.antMode = (s.directional ? QStringLiteral("DA") : QStringLiteral("ND")) + hours->second;
    s.facilityId = r.Integer("facility_id");
    s.lat = DmsToDegrees(r, "lat_deg", "lat_min", "lat_sec", "lat_dir", false);
    s.lonW = DmsToDegrees(r, "lon_deg", "lon_min", "lon_sec", "lon_dir", true);
    s.licensee = r.Text("licensee");
    if (!takeAMNumber(set, r, seen.systems, s.antSysId, recordId, "antenna system") ||
        !takeAMNumber(set, r, seen.apps, s.applicationId, appId, "application"))
        return;
    // No test of the layout is needed as in queryFM: an AM row has a single accepted layout, and
    // its positions are converted.
    ToNad27(set, s.from, s.lat, s.lonW);
    seen.records.emplace(recordId, r.Line());
    set.am.push_back(std::move(s));
}

}  // namespace

// Reads a text of query rows in which FM and AM rows may be mixed. The number of fields and the
// service field together choose the reader, and a row that fits neither is refused without
// stopping the file.
void ReadQueryRows(const std::string& path, StationSet& set)
{
    // The rows and fields below are views into this buffer, so it has to stay alive and unchanged
    // until the loop is done.
    const std::string text = ReadWholeFile(path);
    // Dropping the last two names works because the LMS ids stand at the end of kQueryFM and
    // cdbs_app_number just before them. A new column appended to kQueryFM would break this.
    const std::vector<std::string> older(kQueryFM.begin(), kQueryFM.end() - 2);
    const Columns fmCols(kQueryFM), fmOlderCols(older), amCols(kQueryAM);
    FMNumbers seenFM;
    AMNumbers seenAM;
    std::map<std::string, long> readFM;   // rows per FM service
    long nAM = 0;
    ForEachTextLine(text, [&](long line, std::string_view raw) {
        const std::string_view row = Trim(raw);
        const Origin from{path, line};
        if (row.empty() || row.front() != '|') {
            set.RefuseBad(from, "not a query row: a query row starts and ends with |");
            return;
        }
        // The length test catches a lone "|", which both starts and ends with a bar. Without it
        // the size minus 2 taken below would wrap around to a huge number.
        if (row.size() < 2 || row.back() != '|') {
            // Begun as a row but ended before its last field closed: say how
            // far it got, so a truncated copy is told from a foreign line.
            const auto fieldsSeen = static_cast<std::size_t>(std::count(row.begin(), row.end(), '|'));
            // The count of bars equals the count of fields begun: "|a|b|c" has three bars and is
            // reported as 3 fields.
            set.RefuseBad(from, "query row cut short: " + std::to_string(fieldsSeen) +
                                    " fields begun, the last without its closing | (an FM row has 39 or 37 "
                                    "fields, an AM row 33)");
            return;
        }
        std::vector<std::string_view> fields;
        const std::string_view inner = row.substr(1, row.size() - 2);
        std::size_t f = 0;
        for (;;) {
            // Empty fields are kept, since the field count decides the layout: "|a||b|" gives "a",
            // "" and "b". When the inner text ends in a bar, f equals its length, which substr
            // accepts and answers with an empty last field.
            const std::size_t bar = inner.find('|', f);
            fields.push_back(inner.substr(f, bar == std::string_view::npos ? std::string_view::npos : bar - f));
            if (bar == std::string_view::npos)
                break;
            f = bar + 1;
        }
        // Copied into a string of its own, because it is still used after the fields have been
        // moved into a Record. Rows of fewer than three fields get an empty service and end in the
        // refusal below.
        const std::string service(fields.size() > 2 ? Trim(fields[2]) : std::string_view());
        const bool fmShape = fields.size() == kQueryFM.size() || fields.size() == older.size();
        // A row the reader cannot use is refused on its own, naming its line;
        // the rows around it are read as usual.
        try {
            if (fmShape && writtenFMService(service)) {
                // Counted before the row is parsed, so the totals are rows met, not stations kept;
                // the refusals account for the difference.
                ++readFM[service];
                // Chosen in a statement of its own, before the fields are moved away and their
                // count with them.
                const Columns& cols = fields.size() == older.size() ? fmOlderCols : fmCols;
                queryFM(Record(path, line, std::move(fields), cols), set, seenFM);
            } else if (fmShape && skippedFMService(service)) {
                set.CountSkipped(skippedFMService(service));
            } else if (fields.size() == kQueryAM.size() && service == "AM") {
                ++nAM;
                queryAM(Record(path, line, std::move(fields), amCols), set, seenAM);
            } else {
                set.RefuseBad(from, "field service: expected an FM row of 39 or 37 fields or an AM row of 33, found " +
                                        std::to_string(fields.size()) + " fields, service '" + service + "'");
            }
        } catch (const InputError& e) {
            set.RefuseBad(from, e.Detail());   // the summary prints file and line
        }
    });
    // The index operator creates the FM entry with 0 when there was none, so the FM count is
    // reported even for a file without FM rows. Other FM services are reported when at least one
    // row was met.
    set.CountRead("query FM rows", readFM["FM"]);
    for (const auto& [service, n] : readFM)
        if (service != "FM")
            set.CountRead("query " + service + " rows", n);
    set.CountRead("query AM rows", nAM);
}

// ---- TV baseline ----------------------------------------------------------------

namespace {

// The pattern columns of a baseline row: "0", "10", ... "350", then pairs of
// columns both named "Az" and "FV". A row with any of the 36 tabulated values
// missing has no pattern (a non-directional antenna).
void ReadTvBaselinePattern(const Record& r, const std::vector<std::string>& parts, const Columns& cols,
                           std::int32_t antennaId, StationSet& set)
{
    // Built locally and put into the set at the very end, so the early returns below drop the
    // pattern as a whole and leave no partial one.
    TvPattern p;
    for (int az = 0; az < 360; az += 10) {
        const std::string name = std::to_string(az);
        // One missing direction is enough to give up: the 36 values are taken together or not at
        // all.
        if (cols.Find(name) < 0 || !r.Has(name))
            return;
        const OptD v = r.Number(name);
        if (!v)
            return;
        if (*v < 0 || *v > 1.5)
            return;  // not a relative field: the station keeps no pattern
        p.points.emplace_back(az, *v);
    }
    const std::vector<std::string>& names = cols.Names();
    // The column names "Az" and "FV" repeat, so a lookup by name can find the first pair at best.
    // The further pairs are reached by position: if the first "Az" is column 50, the pairs are
    // 50/51, 52/53 and so on. A negative index, meaning no such column, skips the loop.
    const int first = cols.Find("Az");
    for (int k = first; k >= 0 && k + 1 < static_cast<int>(names.size()) && k + 1 < static_cast<int>(parts.size());
         k += 2) {
        if (Trim(names[static_cast<std::size_t>(k)]) != "Az" || Trim(names[static_cast<std::size_t>(k) + 1]) != "FV")
            break;
        const std::string_view az = Trim(parts[static_cast<std::size_t>(k)]);
        const std::string_view fv = Trim(parts[static_cast<std::size_t>(k) + 1]);
        // An empty cell is the normal end of the extra points and keeps what was read so far,
        // while an unreadable or out-of-range pair below discards the whole pattern.
        if (az.empty() || fv.empty())
            break;
        bool okA = false, okF = false;
        const double a = QString::fromUtf8(az.data(), static_cast<qsizetype>(az.size())).toDouble(&okA);
        const double f = QString::fromUtf8(fv.data(), static_cast<qsizetype>(fv.size())).toDouble(&okF);
        // An azimuth of 360 counts as out of range, since that direction is already covered by 0.
        if (!okA || !okF || a < 0 || a >= 360 || f < 0 || f > 1.5)
            return;
        p.points.emplace_back(a, f);
    }
    // Brings the extra points in among the tabulated ones, for example 13.5 between 10 and 20. It
    // also makes the comparison below independent of the order in which the columns gave them.
    std::sort(p.points.begin(), p.points.end());
    // The first pattern read for an antenna id stays. A later row with other points does not
    // replace it; it just raises the conflict count. The points are copied rather than moved
    // because they are compared afterwards.
    const auto [it, added] = set.tvPatterns.emplace(antennaId, p);
    if (!added && it->second.points != p.points)
        ++set.tvPatternConflicts;
}

}  // namespace

// Reads the baseline in one pass: lines up to the column names are passed over, then rows with an
// AppID become stations and rows without one become sites of a station read earlier.
void ReadTvBaseline(const std::string& path, StationSet& set)
{
    const std::string text = ReadWholeFile(path);
    Columns cols;
    bool haveHeader = false;
    long n = 0;
    std::map<std::int64_t, long> seenApps;
    // Holds positions in set.tv rather than pointers, because the vector grows while the map is in
    // use and a reallocation would leave pointers dangling.
    std::map<std::int64_t, std::size_t> parentBySource;   // SrcKey -> its record in set.tv
    const long lines = ForEachTextLine(text, [&](long line, std::string_view row) {
        std::vector<std::string> parts = SplitCsvLine(row);
        if (!haveHeader) {
            // Run information and group captions come first; the column names
            // start with FacID.
            if (Trim(parts.front()) == "FacID") {
                cols = Columns(parts);
                // These columns are checked once at the header, so a file of another layout stops
                // here with the missing name instead of failing row after row.
                for (const char* need : {"FacID", "AppID", "Call", "Ch", "Lat", "Lon", "ERP", "HAAT", "RCAMSL"})
                    if (cols.Find(need) < 0)
                        throw InputError(path, line, need, "missing from the column names");
                haveHeader = true;
            }
            return;
        }
        ++n;
        // The fields are views into parts, so parts must not be changed while r is in use. The
        // pattern reader also gets parts itself, to reach the columns by position.
        std::vector<std::string_view> fields(parts.begin(), parts.end());
        const Record r(path, line, std::move(fields), cols);
        // Rows of a border station's coverage in a second country carry no position.
        if (r.Size() <= static_cast<std::size_t>(cols.Find("Lat")) || r.Text("Lat").isEmpty()) {
            set.Refuse(r.From(), "no position (study row of a second country)");
            return;
        }
        const OptI app = r.Integer("AppID");
        // The engineering a row gives of its transmitter: a station's or a
        // distributed-transmission site's.
        auto engineering = [&](TVStation& s) {
            s.lat = r.NeedNumber("Lat");
            s.lonW = r.NeedNumber("Lon");
            if (std::fabs(s.lat) > 90)
                r.Fail("Lat", "latitude out of range");
            // Accepts west longitudes up to 360 as well as negative ones down to -180, so a place
            // east of Greenwich may be given in either form.
            if (s.lonW < -180 || s.lonW > 360)
                r.Fail("Lon", "longitude out of range");
            s.rcamsl_m = r.Number("RCAMSL");
            s.haat_m = r.Number("HAAT");
            s.erp_kw = r.Number("ERP");
            s.antennaId = r.Integer("AntID");
            s.rotation_deg = r.Number("Rot");
            s.tilt_deg = r.Number("Tilt");
            s.siteNumber = r.Integer("Site");
            // Ids of 0 and below are not looked at for a pattern. Stations naming the same antenna
            // share one entry in set.tvPatterns.
            if (s.antennaId && *s.antennaId > 0)
                ReadTvBaselinePattern(r, parts, cols, static_cast<std::int32_t>(*s.antennaId), set);
            // Comes after the range checks, so an impossible position fails as such and does not
            // reach the datum conversion.
            ToNad27(set, r.From(), s.lat, s.lonW);
        };
        if (!app) {
            // A distributed-transmission site: its DTSKey names the source key
            // of its station's reference record, whose application it shares.
            // A missing or empty site number reads as 0, which no site has (the
            // number read once, not through the optional: GCC's optimiser
            // warns falsely about a later read of it).
            const std::int64_t site = cols.Find("Site") >= 0 ? r.Integer("Site").value_or(0) : 0;
            const OptI dtsKey = cols.Find("DTSKey") >= 0 ? r.Integer("DTSKey") : std::nullopt;
            // The parent is found only if its row stood earlier in the file, because
            // parentBySource is filled as the rows go by. A site that precedes its station is
            // refused.
            const auto parent = dtsKey ? parentBySource.find(*dtsKey) : parentBySource.end();
            if (site < 1 || parent == parentBySource.end()) {
                set.Refuse(r.From(), "distributed-transmission site without an application of its own");
                return;
            }
            // Starts as a full copy of the parent, which supplies the channel, call sign,
            // community, status and file number that the site row is not asked for. It must be a
            // copy, not a reference: the push_back below may move the vector's elements.
            TVStation s = set.tv[parent->second];
            // A site has no application number of its own, so one is computed from the facility id
            // and the site number. Without a facility id, or outside the accepted numbers, the
            // site is refused.
            const auto number = s.facilityId ? DtsSiteApplicationId(*s.facilityId, site) : std::nullopt;
            if (!number) {
                set.Refuse(r.From(), "distributed-transmission site " + std::to_string(site) +
                                         " outside the numbers a site can be written under");
                return;
            }
            // Stations and sites share this map, so a computed site number that equals a real
            // application number is refused, whichever of the two came first.
            if (const auto it = seenApps.find(*number); it != seenApps.end()) {
                set.Refuse(r.From(), "site already taken (line " + std::to_string(it->second) + ")");
                return;
            }
            s.from = r.From();
            s.applicationId = *number;
            // The parent may already have been marked by an earlier site, and the copy would carry
            // that mark along; a second site would then be parent and site at once.
            s.dtsParent = false;
            s.dtsSite = true;
            // Overwrites the copied position, heights, power, antenna, rotation, tilt and site
            // number. A cell the row leaves empty becomes unknown and does not keep the parent's
            // value.
            engineering(s);
            set.tv[parent->second].dtsParent = true;
            seenApps.emplace(s.applicationId, line);
            set.tv.push_back(std::move(s));
            return;
        }
        if (const auto it = seenApps.find(*app); it != seenApps.end()) {
            set.Refuse(r.From(), "application already taken (line " + std::to_string(it->second) + ", application " +
                                     std::to_string(*app) + ")");
            return;
        }
        TVStation s;
        s.from = r.From();
        s.applicationId = *app;
        s.facilityId = r.Integer("FacID");
        s.callsign = r.Text("Call");
        // Kept in 64 bits until the range is checked, so a huge number cannot be narrowed into a
        // plausible channel.
        const std::int64_t channel = r.NeedInteger("Ch");
        if (channel < 2 || channel > 69)
            r.Fail("Ch", "TV channel " + std::to_string(channel) + " outside 2-69");
        s.channel = static_cast<int>(channel);
        s.city = r.Text("City");
        s.state = r.Text("St");
        s.country = r.Text("Country");
        SplitFileNumber(r.Text("FileNumber"), s.filePrefix, s.arn);
        // An arn equal to the whole text means that no hyphen was found. The length test leaves
        // short numbers as they are.
        if (s.arn == r.Text("FileNumber") && s.arn.size() > 12) {
            // TVStudy writes file numbers without their hyphen ("BLCDT20110307ACV").
            const qsizetype digits = s.arn.indexOf(QRegularExpression(QStringLiteral("\\d{8}")));
            // "BLCDT20110307ACV" has its first run of eight digits at index 5, which gives prefix
            // "BLCDT" and arn "20110307ACV". Index 0 means there is no prefix and -1 no such run;
            // both leave the number whole. The prefix has to be taken before the arn is shortened.
            if (digits > 0) {
                s.filePrefix = s.arn.left(digits);
                s.arn = s.arn.mid(digits);
            }
        }
        // The baseline gives no status; every row is a facility the auction
        // protected. A licence or permit file number says which it is; a
        // Canadian or Mexican record is its country's notified station and an
        // unnumbered US one ("BLANK...") a protected licence; anything else
        // is taken as an application.
        if (const auto st = StatusFromFilePrefix(StatusService::TV, s.filePrefix))
            s.status = *st;
        else if (s.country != QLatin1String("US") || s.filePrefix == QLatin1String("BLANK"))
            s.status = QStringLiteral("LIC");
        else
            s.status = QStringLiteral("APP");
        // A row without a type counts as full service. The last branch takes whatever is neither 1
        // nor 5, not just 3 and 4.
        const OptI type = r.Integer("Type");
        // TVStudy's record type: 1 full service, 3 and 4 Class A, 5 low power.
        s.service = !type || *type == 1 ? QStringLiteral("DT") : *type == 5 ? QStringLiteral("LD") : QStringLiteral("DC");
        engineering(s);
        // Records the position this station is about to get, so it has to run before the
        // push_back. If a source key comes twice, later sites attach to the later station.
        if (cols.Find("SrcKey") >= 0)
            if (const OptI key = r.Integer("SrcKey"))
                parentBySource[*key] = set.tv.size();
        seenApps.emplace(s.applicationId, line);
        set.tv.push_back(std::move(s));
    });
    // A file with column names but no rows under them is accepted and counted as 0; one without
    // the names is an error, reported at the number of lines read.
    if (!haveHeader)
        throw InputError(path, lines, "FacID", "no line of column names");
    set.CountRead("TV baseline rows", n);
}

// ---- CDBS dump -------------------------------------------------------------------

namespace {

struct AppRow {
    // The rows are filled by position from a braced list, and these members are all strings, so
    // changing their order here without changing ReadCdbsApplications would compile and silently
    // mix up the columns.
    QString arn, prefix, callsign, city, state, service;
    OptI facilityId;
    // ReadCdbsAM takes the station's frequency from here.
    OptD frequency;
};
// Fills the gaps an application row leaves, and is the source of the country and the facility
// type. As with AppRow, the member order has to match the braced list that fills it.
struct FacRow {
    QString callsign, city, state, country, service;
    OptD frequency;
    QString type;
};

// An empty result means that the table has no file in the folder, which the callers treat as "not
// there" rather than as an error.
std::string dumpFile(const std::string& folder, const std::string& table, const char* ext = ".dat")
{
    const fs::path p = fs::path(folder) / (table + ext);
    return fs::is_regular_file(p) ? p.string() : std::string();
}

// Reads one dump table of the folder when its file is there; false when not.
// CDBS tables are read by their layout, LMS tables by their header line.
bool forTable(const std::string& folder, const std::string& table, bool lms, StationSet& set,
              const std::function<void(const Record&)>& each)
{
    const std::string path = dumpFile(folder, table);
    if (path.empty())
        return false;
    // The layout is used without a test, so a CDBS table must have its entry in FindCdbsLayout
    // before it can be read here. For LMS the columns start empty, to be taken from the header
    // line.
    Columns cols = lms ? Columns() : Columns(FindCdbsLayout(table)->columns);
    const std::string text = ReadWholeFile(path);
    long n = 0;
    ForEachDumpRecord(path, text, cols, lms, [&](const Record& r) {
        // Counts the record before the callback sees it, so refused records are part of the number
        // reported.
        ++n;
        each(r);
    });
    set.CountRead(table, n);
    // True says that the file was there, even if it gave no usable record.
    return true;
}

bool forCdbs(const std::string& folder, const std::string& table, StationSet& set,
             const std::function<void(const Record&)>& each)
{
    return forTable(folder, table, false, set, each);
}

// An archived engineering record (eng_record_type "A") is refused; the
// current ones are read.
bool refusedAsArchived(const Record& r, StationSet& set)
{
    // The comparison ignores case, and a value other than "A", an empty one included, counts as
    // current.
    if (r.Text("eng_record_type").compare(QLatin1String("A"), Qt::CaseInsensitive) != 0)
        return false;
    set.Refuse(r.From(), "archived engineering record");
    return true;
}

// The current engineering record of an application not seen before; false
// (refused with the reason) otherwise.
bool admitEngineering(const Record& r, StationSet& set, std::set<std::int64_t>& seen, std::int64_t& applicationId,
                      const char* repeated)
{
    // The archived test has to come first: if an archived record entered its number in seen, the
    // current record of the same application would be refused as a repeat.
    if (refusedAsArchived(r, set))
        return false;
    applicationId = r.NeedInteger("application_id");
    if (!seen.insert(applicationId).second) {
        set.Refuse(r.From(), std::string(repeated) + " (application " + std::to_string(applicationId) + ")");
        return false;
    }
    return true;
}

// Fills call sign, community and file number of a station from its
// application and facility rows.
template <class S>
void fromApplication(S& s, std::int64_t appId, const std::unordered_map<std::int64_t, AppRow>& apps,
                     const std::unordered_map<std::int64_t, FacRow>& facs)
{
    // The application's values replace what the station holds, with one exception: a facility id
    // from the engineering record itself wins over the application's.
    if (const auto a = apps.find(appId); a != apps.end()) {
        s.callsign = a->second.callsign;
        s.city = a->second.city;
        s.state = a->second.state;
        s.arn = a->second.arn;
        s.filePrefix = a->second.prefix;
        if (!s.facilityId)
            s.facilityId = a->second.facilityId;
    }
    // Follows the application step because that step may have supplied the facility id. The
    // facility row fills in just what is still empty, apart from the country, which is taken as it
    // stands.
    if (s.facilityId)
        if (const auto f = facs.find(*s.facilityId); f != facs.end()) {
            if (s.callsign.isEmpty())
                s.callsign = f->second.callsign;
            // City and state are replaced together, so that one source's city is not paired with
            // the other's state.
            if (s.city.isEmpty()) {
                s.city = f->second.city;
                s.state = f->second.state;
            }
            s.country = f->second.country;
        }
    // Reached with no facility found or with a facility row that gives no country; both are taken
    // as US.
    if (s.country.isEmpty())
        s.country = QStringLiteral("US");
}

using FacRows = std::unordered_map<std::int64_t, FacRow>;
using AppRows = std::unordered_map<std::int64_t, AppRow>;

// The facilities by their ID.
FacRows ReadCdbsFacilities(const std::string& folder, StationSet& set)
{
    std::unordered_map<std::int64_t, FacRow> facs;
    forCdbs(folder, "facility", set, [&](const Record& r) {
        const OptI id = r.Integer("facility_id");
        // A row without an id cannot be joined to a station, so it is passed over without a
        // refusal.
        if (!id)
            return;
        // Filled by position in the member order of FacRow. When an id comes twice, the later row
        // replaces the earlier.
        facs[*id] = {r.Text("fac_callsign"), r.Text("comm_city"), r.Text("comm_state"), r.Text("fac_country"),
                     r.Text("fac_service"), r.Number("fac_frequency"), r.TextOr("fac_type")};
    });
    return facs;
}

// The applications by their ID.
AppRows ReadCdbsApplications(const std::string& folder, StationSet& set)
{
    std::unordered_map<std::int64_t, AppRow> apps;
    forCdbs(folder, "application", set, [&](const Record& r) {
        const OptI id = r.Integer("application_id");
        if (!id)
            return;
        // The arn comes before the prefix here, as in AppRow. A later row with the same id
        // replaces the earlier.
        apps[*id] = {r.Text("app_arn"), r.Text("file_prefix"), r.Text("fac_callsign"), r.Text("comm_city"),
                     r.Text("comm_state"), r.Text("app_service"), r.Integer("facility_id"), r.Number("fac_frequency")};
    });
    return apps;
}

// The FM stations of the engineering table; false when the dump lacks it.
bool ReadCdbsFM(const std::string& folder, StationSet& set, const AppRows& apps, const FacRows& facs)
{
    std::set<std::int64_t> seen;
    return forCdbs(folder, "fm_eng_data", set, [&](const Record& r) {
        FMStation s;
        s.from = r.From();
        if (!admitEngineering(r, set, seen, s.applicationId, "another engineering record of the same application"))
            return;
        const OptI chan = r.Integer("station_channel");
        if (!chan) {
            set.Refuse(r.From(), "no channel");
            return;
        }
        // Tested on the degree fields before the conversion, so that a record without coordinates
        // is refused with a plain reason instead of being read as a position.
        if (r.Text("lat_deg").isEmpty() || r.Text("lon_deg").isEmpty()) {
            set.Refuse(r.From(), "no position");
            return;
        }
        s.channel = static_cast<int>(*chan);
        s.facilityId = r.Integer("facility_id");
        s.service = r.Text("asd_service");
        s.status = r.Text("fm_dom_status");
        s.stationClass = r.Text("station_class");
        s.erpH_kw = r.Number("horiz_erp");
        s.erpV_kw = r.Number("vert_erp");
        s.maxErpH_kw = r.Number("max_horiz_erp");
        s.haatH_m = r.Number("haat_horiz_rc_mtr");
        s.rcamslH_m = r.Number("rcamsl_horiz_mtr");
        s.hagH_m = r.Number("hag_horiz_rc_mtr");
        s.elevAmsl_m = r.Number("elev_amsl");
        s.rotation_deg = r.Number("ant_rotation");
        s.antennaId = r.Integer("antenna_id");
        s.asrn = r.Integer("asrn");
        // Needs the antenna id read just above: a record that names an antenna counts as
        // directional even when its antenna type does not begin with D.
        s.directional = r.Text("antenna_type").startsWith(QLatin1Char('D'), Qt::CaseInsensitive) || s.antennaId;
        // No datum conversion follows in the CDBS readers; the coordinates are stored as filed,
        // like those of the older query layout.
        s.lat = DmsToDegrees(r, "lat_deg", "lat_min", "lat_sec", "lat_dir", false);
        s.lonW = DmsToDegrees(r, "lon_deg", "lon_min", "lon_sec", "lon_dir", true);
        fromApplication(s, s.applicationId, apps, facs);
        // Must follow fromApplication, which may have found the facility id. The facility's own
        // type has priority, and the file prefix is the fallback below.
        if (s.facilityId)
            if (const auto f = facs.find(*s.facilityId); f != facs.end())
                s.facType = f->second.type;
        if (s.facType.isEmpty())
            s.facType = FacilityTypeFromFilePrefix(s.filePrefix).value_or(QString());
        // The prefix used here came from the application row, so this check cannot move ahead of
        // fromApplication.
        if (!settleStatus(set, s.from, StatusService::FM, s.status, s.filePrefix))
            return;
        set.fm.push_back(std::move(s));
    });
}

// The TV stations of the engineering table; false when the dump lacks it.
bool ReadCdbsTV(const std::string& folder, StationSet& set, const AppRows& apps, const FacRows& facs)
{
    std::set<std::int64_t> seen;
    return forCdbs(folder, "tv_eng_data", set, [&](const Record& r) {
        TVStation s;
        s.from = r.From();
        if (!admitEngineering(r, set, seen, s.applicationId, "another site of the same application"))
            return;
        const OptI chan = r.Integer("station_channel");
        if (!chan || r.Text("lat_deg").isEmpty() || r.Text("lon_deg").isEmpty()) {
            // With both missing, the channel is the reason given.
            set.Refuse(r.From(), chan ? "no position" : "no channel");
            return;
        }
        s.channel = static_cast<int>(*chan);
        s.facilityId = r.Integer("facility_id");
        s.service = r.Text("vsd_service");
        s.status = r.Text("tv_dom_status");
        s.zone = r.Text("fac_zone");
        s.erp_kw = r.Number("effective_erp");
        s.haat_m = r.Number("haat_rc_mtr");
        s.rcamsl_m = r.Number("rcamsl_horiz_mtr");
        s.rotation_deg = r.Number("ant_rotation");
        s.tilt_deg = r.Number("electrical_deg");
        s.antennaId = r.Integer("antenna_id");
        s.siteNumber = r.Integer("site_number");
        s.lat = DmsToDegrees(r, "lat_deg", "lat_min", "lat_sec", "lat_dir", false);
        s.lonW = DmsToDegrees(r, "lon_deg", "lon_min", "lon_sec", "lon_dir", true);
        fromApplication(s, s.applicationId, apps, facs);
        if (!settleStatus(set, s.from, StatusService::TV, s.status, s.filePrefix))
            return;
        set.tv.push_back(std::move(s));
    });
}

// The AM stations of the antenna systems' table; false when the dump lacks it.
bool ReadCdbsAM(const std::string& folder, StationSet& set, const AppRows& apps, const FacRows& facs)
{
    // Unlike the FM and TV tables, repeats of an application are let through: one application can
    // have several antenna systems, such as a day and a night one, told apart by ant_sys_id.
    return forCdbs(folder, "am_ant_sys", set, [&](const Record& r) {
        if (refusedAsArchived(r, set))
            return;
        if (r.Text("lat_deg").isEmpty() || r.Text("lon_deg").isEmpty()) {
            set.Refuse(r.From(), "no position");
            return;
        }
        AMStation s;
        s.from = r.From();
        s.applicationId = r.NeedInteger("application_id");
        s.antSysId = r.NeedInteger("ant_sys_id");
        // CDBS application numbers are used as they are, so both application fields hold the same
        // number, whereas queryAM makes two different ones from the LMS id.
        s.amDataApplicationId = s.applicationId;
        s.mode = r.Text("ant_mode");
        s.antMode = s.mode;
        s.hours = r.TextOr("hours_operation");
        s.status = r.Text("am_dom_status");
        s.power_kw = r.Number("power");
        // "Y" as the AM tables mark a directional system; "D" as some dumps do.
        const QString dir = r.Text("ant_dir_ind").toUpper();
        s.directional = dir.startsWith(QLatin1Char('Y')) || dir.startsWith(QLatin1Char('D'));
        s.lat = DmsToDegrees(r, "lat_deg", "lat_min", "lat_sec", "lat_dir", false);
        s.lonW = DmsToDegrees(r, "lon_deg", "lon_min", "lon_sec", "lon_dir", true);
        fromApplication(s, s.applicationId, apps, facs);
        // The frequency is taken from the application row; a system whose application is not in
        // the dump keeps none.
        if (const auto a = apps.find(s.applicationId); a != apps.end())
            s.frequency_khz = a->second.frequency;
        if (!settleStatus(set, s.from, StatusService::AM, s.status, s.filePrefix))
            return;
        set.am.push_back(std::move(s));
    });
}

// The FM stations' directional patterns, with their antennas' make and model.
void ReadCdbsPatterns(const std::string& folder, StationSet& set)
{
    // Directional patterns of the FM antennas the stations name.
    std::set<std::int64_t> fmAntennas;
    // Works from the FM stations already in the set, so it has to run after ReadCdbsFM. Pattern
    // rows of other antennas are passed over unread.
    for (const FMStation& s : set.fm)
        if (s.antennaId)
            fmAntennas.insert(*s.antennaId);
    // Azimuths -1..359: element 0 is the fill-in's status cell, a value of -1
    // or less marks an azimuth the rows do not give.
    std::map<std::int32_t, std::pair<std::array<float, 361>, Origin>> points;
    forCdbs(folder, "ant_pattern", set, [&](const Record& r) {
        const std::int64_t id = r.NeedInteger("antenna_id");
        if (!fmAntennas.count(id))
            return;
        const double az = r.NeedNumber("azimuth");
        const double field = r.NeedNumber("field_value");
        if (field < 0 || field > 1.023)
            r.Fail("field_value", "relative field outside 0-1.023");
        // Rounds to a whole degree and wraps: 359.6 becomes 360 and then 0, while -10 stays -10
        // after the remainder and needs the added 360 to become 350.
        int a = static_cast<int>(std::lround(az)) % 360;
        if (a < 0)
            a += 360;
        auto [it, fresh] = points.try_emplace(static_cast<std::int32_t>(id));
        // try_emplace creates the array filled with zeros, which would read as a real field of 0,
        // so a new entry is first marked as having no values. The origin of its first row is kept
        // for a later refusal.
        if (fresh) {
            it->second.first.fill(-1.0f);
            it->second.first[0] = 0.0f;
            it->second.second = r.From();
        }
        // Element 0 is the status cell, so azimuth 0 goes to element 1 and 359 to element 360. If
        // two rows round to the same degree, the later one stays.
        it->second.first[static_cast<std::size_t>(a) + 1] = static_cast<float>(field);
    });
    std::map<std::int32_t, std::pair<QString, QString>> makes;
    forCdbs(folder, "ant_make", set, [&](const Record& r) {
        const OptI id = r.Integer("antenna_id");
        if (id && fmAntennas.count(*id))
            makes[static_cast<std::int32_t>(*id)] = {r.Text("ant_make"), r.Text("ant_model_num")};
    });
    for (auto& [id, p] : points) {
        modPropagation::FillInAntPattern(p.first);
        // The fill-in works on the array in place and reports through element 0, which was set to
        // 0 above; -1 there means failure. This antenna is dropped and the others go on.
        if (p.first[0] == -1.0f) {
            set.Refuse(p.second, "pattern gives no value at azimuth 0 (antenna " + std::to_string(id) + ")");
            continue;
        }
        Pattern pat;
        // Leaves out the status cell, so element 0 of the stored pattern is azimuth 0.
        std::copy(p.first.begin() + 1, p.first.end(), pat.field.begin());
        // Make and model are optional; a pattern without an ant_make row is stored all the same.
        if (const auto m = makes.find(id); m != makes.end()) {
            pat.make = m->second.first;
            pat.model = m->second.second;
        }
        set.patterns[id] = std::move(pat);
    }
}

}  // namespace

// The order of the calls matters: facilities and applications are joined into the stations, and
// the patterns are picked by the antennas the FM stations name.
void ReadCdbsDump(const std::string& folder, StationSet& set)
{
    if (!fs::is_directory(folder))
        throw InputError(folder, 0, {}, "not a folder");
    // A dump without the facility or application table is still read; the maps are then empty and
    // the stations lack what would have come from them.
    const auto facs = ReadCdbsFacilities(folder, set);
    const auto apps = ReadCdbsApplications(folder, set);
    bool any = false;
    // Uses |= because it evaluates the call on its right each time. With || a dump that has the FM
    // table would skip TV and AM.
    any |= ReadCdbsFM(folder, set, apps, facs);
    any |= ReadCdbsTV(folder, set, apps, facs);
    any |= ReadCdbsAM(folder, set, apps, facs);
    if (!any)
        throw InputError(folder, 0, {}, "holds none of fm_eng_data.dat, tv_eng_data.dat, am_ant_sys.dat");
    ReadCdbsPatterns(folder, set);
}

// ---- LMS dump --------------------------------------------------------------------

namespace {

bool forLms(const std::string& folder, const std::string& table, StationSet& set,
            const std::function<void(const Record&)>& each)
{
    return forTable(folder, table, true, set, each);
}

bool isFMService(const QString& code)
{
    static const QStringList fm{QStringLiteral("FM"), QStringLiteral("FL"), QStringLiteral("FX"), QStringLiteral("FB"),
                                QStringLiteral("FS")};
    return fm.contains(code.toUpper());
}

}  // namespace

// Walks application_facility and gathers the rest through a chain of ids: application id to
// filing, application and location, location record id to antenna, antenna record id to frequency.
// The side tables must be loaded before that walk. The two tables checked here are required;
// without the others their fields stay empty.
void ReadLmsDump(const std::string& folder, StationSet& set)
{
    if (!fs::is_directory(folder))
        throw InputError(folder, 0, {}, "not a folder");
    for (const char* need : {"application_facility", "app_location"})
        if (dumpFile(folder, need).empty())
            throw InputError(folder, 0, {}, std::string("the LMS dump lacks ") + need + ".dat");

    struct Filing {
        QString service, status;
        bool active = true;
    };
    std::unordered_map<std::string, Filing> filings;
    forLms(folder, "license_filing_version", set, [&](const Record& r) {
        // Stored under the filing version id and looked up below with the application id, so the
        // two must be the same id. Just an "N" makes a filing inactive; a missing mark leaves it
        // active.
        filings[hexId(r, "filing_version_id")] = {r.TextOr("service_code"), r.TextOr("current_status_code"),
                                                  r.TextOr("active_ind").compare(QLatin1String("N"), Qt::CaseInsensitive) != 0};
    });
    struct App {
        QString callsign, fileNumber;
    };
    std::unordered_map<std::string, App> applications;
    forLms(folder, "application", set, [&](const Record& r) {
        applications[hexId(r, "aapp_application_id")] = {r.TextOr("aapp_callsign"), r.TextOr("aapp_file_num")};
    });
    struct Loc {
        std::string recordId;
        OptI seq;
        double lat = 0, lonW = 0;
        Origin from;
    };
    std::unordered_map<std::string, Loc> locations;   // the first location of each application
    forLms(folder, "app_location", set, [&](const Record& r) {
        Loc l;
        l.recordId = hexId(r, "aloc_loc_record_id");
        l.lat = DmsToDegrees(r, "aloc_lat_deg", "aloc_lat_mm", "aloc_lat_ss", "aloc_lat_dir", false);
        l.lonW = DmsToDegrees(r, "aloc_long_deg", "aloc_long_mm", "aloc_long_ss", "aloc_long_dir", true);
        l.seq = r.Has("aloc_loc_seq_id") ? r.Integer("aloc_loc_seq_id") : OptI();
        l.from = r.From();
        const std::string app = hexId(r, "aloc_aapp_application_id");
        const auto it = locations.find(app);
        // The lowest sequence number wins whatever the file order: 3, then 1, then 2 keeps 1. A
        // location without a number is kept until a numbered one comes, and does not displace one
        // already there.
        if (it == locations.end() || (l.seq && (!it->second.seq || *l.seq < *it->second.seq)))
            locations[app] = std::move(l);
    });
    struct Ant {
        std::string recordId;
        OptD rcamsl, haat, rotation;
        OptI antennaId;
        bool directional = false;
    };
    std::unordered_map<std::string, Ant> antennas;   // by location record id
    forLms(folder, "app_antenna", set, [&](const Record& r) {
        Ant a;
        a.recordId = hexId(r, "aant_antenna_record_id");
        a.rcamsl = r.Has("aant_rc_amsl") ? r.Number("aant_rc_amsl") : OptD();
        a.haat = r.Has("aant_rc_haat") ? r.Number("aant_rc_haat") : OptD();
        a.rotation = r.Has("aant_rotation_deg") ? r.Number("aant_rotation_deg") : OptD();
        a.antennaId = r.Has("aant_antenna_id") ? r.Integer("aant_antenna_id") : OptI();
        a.directional = r.TextOr("aant_antenna_type_code").startsWith(QLatin1Char('D'), Qt::CaseInsensitive);
        // emplace keeps the first antenna of a location and ignores later ones. The frequencies
        // below follow the same rule for each antenna.
        antennas.emplace(hexId(r, "aant_aloc_loc_record_id"), std::move(a));
    });
    struct Freq {
        OptD erpH, erpV, erp;
        QString cls;
    };
    std::unordered_map<std::string, Freq> freqs;   // by antenna record id
    forLms(folder, "app_antenna_frequency", set, [&](const Record& r) {
        freqs.emplace(hexId(r, "aafq_aant_antenna_record_id"),
                      Freq{r.Has("aafq_horiz_erp_kw") ? r.Number("aafq_horiz_erp_kw") : OptD(),
                           r.Has("aafq_vert_erp_kw") ? r.Number("aafq_vert_erp_kw") : OptD(),
                           r.Has("aafq_power_erp_kw") ? r.Number("aafq_power_erp_kw") : OptD(),
                           r.TextOr("aafq_class_station_code")});
    });

    std::map<std::int64_t, long> seenApps;
    forLms(folder, "application_facility", set, [&](const Record& r) {
        if (r.TextOr("active_ind").compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
            set.Refuse(r.From(), "inactive record");
            return;
        }
        const std::string app = hexId(r, "afac_application_id");
        const auto filing = filings.find(app);
        const OptI chan = r.Integer("afac_channel");
        // The filing's service code decides when there is one; the channel range 200-300 is a
        // fallback for records without a filing or with an empty code.
        const bool fm = filing != filings.end() && !filing->second.service.isEmpty()
                            ? isFMService(filing->second.service)
                            : chan && *chan >= 200 && *chan <= 300;
        if (!fm) {
            set.Refuse(r.From(), "not an FM service");
            return;
        }
        if (filing != filings.end() && !filing->second.active) {
            set.Refuse(r.From(), "inactive filing version");
            return;
        }
        const auto loc = locations.find(app);
        if (loc == locations.end()) {
            set.Refuse(r.From(), "no location");
            return;
        }
        // Not a repeat of the test above: a record accepted by its service code has not had its
        // channel looked at, and the value is read further down without another test.
        if (!chan || *chan < 200 || *chan > 300)
            r.Fail("afac_channel", "FM channel missing or outside 200-300");
        FMStation s;
        s.from = r.From();
        s.applicationId = NumberFromLmsId(app);
        if (const auto it = seenApps.find(s.applicationId); it != seenApps.end()) {
            set.Refuse(r.From(), "application already taken (line " + std::to_string(it->second) + ")");
            return;
        }
        s.channel = static_cast<int>(*chan);
        s.facilityId = r.Integer("afac_facility_id");
        s.city = r.TextOr("afac_community_city");
        s.state = r.TextOr("afac_community_state_code");
        s.country = r.TextOr("country_code");
        s.licensee = r.TextOr("licensee_name");
        s.stationClass = r.TextOr("station_class_code");
        // Without a filing, service and status stay empty, and the status check below has the file
        // prefix to go by.
        if (filing != filings.end()) {
            s.service = filing->second.service.toUpper();
            s.status = filing->second.status;
        }
        if (const auto a = applications.find(app); a != applications.end()) {
            s.callsign = a->second.callsign;
            SplitFileNumber(a->second.fileNumber, s.filePrefix, s.arn);
        }
        s.facType = r.TextOr("afac_facility_type").toUpper();
        if (s.facType.isEmpty())
            s.facType = FacilityTypeFromFilePrefix(s.filePrefix).value_or(QString());
        s.lat = loc->second.lat;
        s.lonW = loc->second.lonW;
        if (const auto ant = antennas.find(loc->second.recordId); ant != antennas.end()) {
            s.rcamslH_m = ant->second.rcamsl;
            s.haatH_m = ant->second.haat;
            s.rotation_deg = ant->second.rotation;
            s.antennaId = ant->second.antennaId;
            s.directional = ant->second.directional || ant->second.antennaId;
            if (const auto f = freqs.find(ant->second.recordId); f != freqs.end()) {
                // Falls back to the antenna's single power figure when no horizontal one is given.
                // The vertical power has no such fallback.
                s.erpH_kw = f->second.erpH ? f->second.erpH : f->second.erp;
                s.erpV_kw = f->second.erpV;
                // The facility record's class has priority; the frequency row's class fills in
                // when that is empty.
                if (s.stationClass.isEmpty())
                    s.stationClass = f->second.cls;
            }
        }
        // Placed after the antenna join so that it takes the power found there; without an antenna
        // or frequency row both stay unknown.
        s.maxErpH_kw = s.erpH_kw;
        if (!settleStatus(set, s.from, StatusService::FM, s.status, s.filePrefix))
            return;
        ToNad27(set, s.from, s.lat, s.lonW);
        // Noted after the last refusal, so a record turned down for its status does not block a
        // later one with the same application number.
        seenApps.emplace(s.applicationId, r.Line());
        set.fm.push_back(std::move(s));
    });
}

}  // namespace stationdb

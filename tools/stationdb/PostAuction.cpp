/*
 * Reads the channel assignment's rows into set.tvAssignments, then merges them into set.tv. The
 * reader refuses bad rows one at a time and stores positions already shifted, so the join can copy
 * them straight into stations. The join needs the baseline stations and set.tvPatterns in the set
 * beforehand. It groups the assignment by facility, updates, keeps or drops the baseline records,
 * then appends the assigned transmitter sites. It empties set.tvAssignments at the end, so joining
 * again without reading again would treat every US station as unlisted.
 */
#include "tools/stationdb/PostAuction.h"

#include "tools/stationdb/Records.h"

#include <cmath>
#include <map>
#include <set>

namespace stationdb {

// Cuts the digits from the right: two of seconds, two of minutes, and the one to three left are
// degrees. "612009" gives 61 + 20/60 + 9/3600 = 61.3358, and "91530" gives 9 + 15/60 + 30/3600 =
// 9.2583.
std::optional<double> DdmmssToDegrees(const QString& text)
{
    QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    if (negative)
        t = t.mid(1);
    if (t.size() < 5 || t.size() > 7)
        return std::nullopt;
    for (const QChar c : t)
        if (!c.isDigit())
            return std::nullopt;
    const int sec = t.right(2).toInt();
    const int min = t.mid(t.size() - 4, 2).toInt();
    const int deg = t.left(t.size() - 4).toInt();
    // 60 seconds occurs: the FCC rounds positions taken to NAD 83.
    if (min >= 60 || sec > 60 || deg > 180)
        return std::nullopt;
    const double v = deg + min / 60.0 + sec / 3600.0;
    // The sign goes on after the sum, so minutes and seconds count in the same direction as the
    // degrees.
    return negative ? -v : v;
}

namespace {

const char* const kNeeded[] = {"FacID", "Site", "Call", "Ch", "PC", "City", "St", "Lat", "Lon",
                               "RCAMSL", "HAAT", "ERP", "DA", "AntID", "Az"};

// DdmmssToDegrees lets degrees run to 180 for either axis, so the tighter limit of a latitude is
// applied here, to both signs.
double position(const Record& r, const char* column, double limit)
{
    const auto v = DdmmssToDegrees(r.Text(column));
    if (!v || std::fabs(*v) > limit)
        r.Fail(column, "'" + r.Text(column).toStdString() + "' is not a position DDMMSS");
    return *v;
}

// Any field that cannot be used leaves by InputError, which ReadTvPostAuction turns into a refusal
// of the row.
TvAssignment assignment(const Record& r)
{
    TvAssignment a;
    a.from = r.From();
    a.facilityId = r.NeedInteger("FacID");
    // An empty Site is allowed: the join takes such a row as the station itself and a numbered one
    // as a transmitter site.
    a.site = r.Integer("Site");
    if (a.site && (*a.site < 1 || *a.site > 9))
        r.Fail("Site", "site " + std::to_string(*a.site) + " outside 1-9");
    a.callsign = r.Text("Call");
    a.city = r.Text("City");
    a.state = r.Text("St");
    // Range-checked as read: a number past int's range must not wrap onto a
    // channel ("4294967301" is not channel 5).
    for (const auto& [column, ch] : {std::pair{"Ch", &a.channel}, std::pair{"PC", &a.preAuctionChannel}}) {
        const std::int64_t n = r.NeedInteger(column);
        if (n < 2 || n > 69)
            r.Fail(column, "TV channel " + std::to_string(n) + " outside 2-69");
        *ch = static_cast<int>(n);
    }
    a.lat = position(r, "Lat", 90);
    a.lonW = position(r, "Lon", 180);
    a.rcamsl_m = r.Number("RCAMSL");
    a.haat_m = r.Number("HAAT");
    a.erp_kw = r.Number("ERP");
    const QString da = r.Text("DA").toUpper();
    if (da != QLatin1String("DA") && da != QLatin1String("ND"))
        r.Fail("DA", "'" + da.toStdString() + "' is neither DA nor ND");
    a.directional = da == QLatin1String("DA");
    // A nondirectional row keeps its antenna and rotation unset, whatever its AntID and Az columns
    // hold.
    if (a.directional) {
        // A few rows name the antenna by a text ("DA/93E") rather than a
        // pattern number: directional, with no pattern the baseline gives.
        bool number = false;
        const qlonglong id = r.Text("AntID").toLongLong(&number);
        if (number)
            a.antennaId = id;
        else
            a.antennaText = r.Text("AntID");
        a.rotation_deg = r.Number("Az");
    }
    return a;
}

QString named(const QString& call, std::int64_t facility, int channel)
{
    return QStringLiteral("%1 (facility %2, channel %3)").arg(call).arg(facility).arg(channel);
}

}  // namespace

// The first line that is not blank must name the columns. A column missing there ends the whole
// read, since that throw lies outside the try block; a fault in a later row costs that row alone.
void ReadTvPostAuction(const std::string& path, StationSet& set)
{
    std::string text = ReadWholeFile(path);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);   // the FCC's file starts with a byte-order mark
    Columns cols;
    bool haveHeader = false;
    long n = 0;
    const long lines = ForEachTextLine(text, [&](long line, std::string_view row) {
        const std::vector<std::string> parts = SplitCsvLine(row);
        if (!haveHeader) {
            cols = Columns(parts);
            for (const char* need : kNeeded)
                if (cols.Find(need) < 0)
                    throw InputError(path, line, need, "missing from the column names");
            haveHeader = true;
            return;
        }
        // Counted before parsing, so refused rows are part of the number read.
        ++n;
        try {
            // The record's fields are views into parts, so it must not outlive this call.
            const Record r(path, line, std::vector<std::string_view>(parts.begin(), parts.end()), cols);
            TvAssignment a = assignment(r);
            ToNad27(set, a.from, a.lat, a.lonW);
            set.tvAssignments.push_back(std::move(a));
        } catch (const InputError& e) {
            // Detail() leaves out the file and line, which are passed beside it.
            set.RefuseBad({path, line}, e.Detail());
        }
    });
    if (!haveHeader)
        throw InputError(path, lines, "FacID", "no line of column names");
    set.CountRead("TV post-auction rows", n);
}

namespace {

// A transmitter site of `parent` as the assignment gives it; nothing when the
// site cannot be numbered.
std::optional<TVStation> siteOf(const TVStation& parent, const TvAssignment& a, const TVStation* baselineSite)
{
    const auto number = DtsSiteApplicationId(a.facilityId, *a.site);
    if (!number)
        return std::nullopt;
    // Starts from the station's joined record, which already has its new channel and call sign;
    // what is not overwritten below stays the station's.
    TVStation s = parent;
    s.from = a.from;
    s.applicationId = *number;
    // The parent may already be marked by an earlier site of the same station, and its copy must
    // not carry that mark.
    s.dtsParent = false;
    s.dtsSite = true;
    s.siteNumber = a.site;
    s.lat = a.lat;
    s.lonW = a.lonW;
    s.rcamsl_m = a.rcamsl_m;
    // A height of 0 counts as not given, and the station's own height is not put in its place.
    s.haat_m = a.haat_m && *a.haat_m != 0.0 ? a.haat_m : std::nullopt;
    s.erp_kw = a.erp_kw;
    s.antennaId = a.antennaId;
    s.rotation_deg = a.rotation_deg;
    // The assignment gives no tilt: the baseline's for the same site.
    s.tilt_deg = baselineSite ? baselineSite->tilt_deg : std::nullopt;
    return s;
}

// Notes a directional antenna whose pattern the set does not hold, either because the row gives no
// number or because the number is not in tvPatterns.
void notePattern(StationSet& set, const TvAssignment& a)
{
    if (a.directional && (!a.antennaId || !set.tvPatterns.count(static_cast<std::int32_t>(*a.antennaId))))
        set.tvPatternMissing.push_back(QStringLiteral("%1 (antenna %2)")
                                           .arg(a.callsign, a.antennaId ? QString::number(*a.antennaId) : a.antennaText)
                                           .toStdString());
}

}  // namespace

void JoinPostAuction(StationSet& set)
{
    // The pointers lead into set.tvAssignments, so that vector must not change until the join is
    // done with this map.
    std::map<std::int64_t, std::vector<const TvAssignment*>> byFacility;
    for (const TvAssignment& a : set.tvAssignments)
        byFacility[a.facilityId].push_back(&a);
    // The baseline's own records per facility; its distributed-transmission
    // sites are replaced by the assignment's.
    std::map<std::int64_t, int> baselineRecords;
    std::map<std::pair<std::int64_t, std::int64_t>, TVStation> baselineSites;
    for (const TVStation& s : set.tv) {
        if (!s.facilityId)
            continue;
        if (s.dtsSite)
            baselineSites[{*s.facilityId, s.siteNumber.value_or(0)}] = s;
        else
            ++baselineRecords[*s.facilityId];
    }

    std::vector<TVStation> joined;
    std::set<std::int64_t> matched;
    // The record each assigned distributed-transmission station's sites are
    // written beside: its reference record, else its first.
    std::map<std::int64_t, std::size_t> parents;
    // US stations left out, by facility: a distributed-transmission station
    // has several records, of which only one may carry the call sign.
    std::map<std::int64_t, std::pair<QString, int>> leftOut;
    // A baseline record goes one of three ways: without an assignment it is left out or, if
    // foreign, kept as it is; a transmitter site is dropped; any other record takes the new
    // channel and call sign.
    for (TVStation& s : set.tv) {
        const auto it = s.facilityId ? byFacility.find(*s.facilityId) : byFacility.end();
        if (it == byFacility.end()) {
            // The baseline leaves the country of a distributed-transmission
            // site blank: it is its US station's.
            if (s.country.isEmpty() || s.country == QLatin1String("US")) {
                auto& [call, channel] = leftOut[s.facilityId.value_or(0)];
                // The first call sign found is kept, so a later record without one does not blank
                // it.
                if (call.isEmpty())
                    call = s.callsign;
                channel = s.channel;
            } else {
                ++set.tvKeptOtherCountries;
                joined.push_back(std::move(s));
            }
            continue;
        }
        if (s.dtsSite)
            continue;   // the assignment's sites stand in their place
        const TvAssignment& a = *it->second.front();
        // The insert stands first so that it runs for unmoved stations too, which must also count
        // as matched. It succeeds once a facility, so a station with several records is counted as
        // moved once.
        if (matched.insert(a.facilityId).second && a.channel != a.preAuctionChannel)
            ++set.tvMoved;
        s.channel = a.channel;
        s.callsign = a.callsign;
        // Position, power and antenna are copied only when one row faces one record; with several
        // on either side it would be unclear which record the row describes.
        const bool singleSite = it->second.size() == 1 && !a.site && baselineRecords[a.facilityId] == 1;
        if (singleSite) {
            s.city = a.city;
            s.state = a.state;
            s.lat = a.lat;
            s.lonW = a.lonW;
            s.rcamsl_m = a.rcamsl_m;
            if (a.haat_m && *a.haat_m != 0.0)   // 0: a Class A row without its HAAT
                s.haat_m = a.haat_m;
            s.erp_kw = a.erp_kw;
            s.antennaId = a.antennaId;
            s.rotation_deg = a.rotation_deg;
            s.dtsParent = false;
            notePattern(set, a);
        }
        const auto p = parents.find(a.facilityId);
        // joined.size() is the index this record gets from the push below. An index stays good
        // while the vector grows, where a pointer would not.
        if (p == parents.end() || (s.dtsParent && !joined[p->second].dtsParent))
            parents[a.facilityId] = joined.size();
        joined.push_back(std::move(s));
    }
    // The assignment's transmitter sites, each beside its station's record.
    std::vector<TVStation> sites;
    for (const auto& [facility, rows] : byFacility) {
        const auto p = parents.find(facility);
        // A facility without a parent matched no station record, so its sites have nothing to copy
        // from; it is named below as being in the assignment only.
        if (p == parents.end())
            continue;
        for (const TvAssignment* a : rows) {
            if (!a->site)
                continue;
            const auto b = baselineSites.find({facility, *a->site});
            auto site = siteOf(joined[p->second], *a, b == baselineSites.end() ? nullptr : &b->second);
            if (!site) {
                set.Refuse(a->from, "distributed-transmission site outside the numbers a site can be written under");
                continue;
            }
            joined[p->second].dtsParent = true;
            notePattern(set, *a);
            sites.push_back(std::move(*site));
        }
    }
    for (TVStation& s : sites)
        joined.push_back(std::move(s));
    for (const auto& [facility, station] : leftOut)
        set.tvOnlyInBaseline.push_back(named(station.first, facility, station.second).toStdString());
    for (const auto& [facility, rows] : byFacility)
        if (!matched.count(facility))
            set.tvOnlyInPostAuction.push_back(
                named(rows.front()->callsign, facility, rows.front()->channel).toStdString());
    // Replaces the list only now, because the loops above still read the old one.
    set.tv = std::move(joined);
    set.tvAssignments.clear();
}

}  // namespace stationdb

/*
 * Finds the stations too close to a proposed station and tests channels against the separation
 * tables, for the contour scans. Both kinds of work query the job's stations for one channel,
 * measure them from the proposed site and compare the distance with a required one. The range
 * functions touch only channels still marked kUndecided, so the order in which a caller runs them
 * decides which result a channel keeps. They share the ContourSearch object: its proposed station
 * is rewritten as channels change, and the commercial and NCE searches collect their stations in
 * its affected list. A failure in one channel is logged and does not stop the others.
 */
#include "app/autoscan/ShortStations.h"

#include "app/allocation/JobCoordinates.h"
#include "app/allocation/SepTables.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/GeoCalc.h"

#include <exception>

namespace autoscan {
namespace {


void Log(ContourSearch& s, const std::string& text)
{
    try {
        if (s.log)
            s.log(text);
        else
            modErrorTrap::WriteErrorLog(text);
    } catch (...) {
        // A log that cannot be written must not stop a search.
    }
}

// Rethrows the exception to reach its message. The pointer must not be null; the callers here pass
// std::current_exception() from inside a catch block.
std::string What(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "unknown error";
    }
}

void LocalDistance(const FMStation_Type& site, FMStation_Type& st)
{
    double north = 0, west = 0;
    st.target_distance = FlatEarth().LatLonToKm(site.site.Lat(), site.site.Lon(), st.site.Lat(), st.site.Lon(), north, west);
    st.offset_up = north;
    st.offset_right = west;
}

// Changes the shared proposed station, which the distance and separation lookups then read. Its
// site is left alone and must have been set by the caller.
void SetProposed(ContourSearch& s, int channel, std::int16_t cls)
{
    s.proposed.station_channel = static_cast<std::int16_t>(channel);
    s.proposed.station_class_num = cls;
}

// An unset callback counts as switched off, here and in Lp and TV6.
bool Xl(const ContourSearch& s) { return s.xlators && s.xlators(); }
bool Lp(const ContourSearch& s) { return s.lpfms && s.lpfms(); }

}  // namespace

// Returns the class to search with and leaves the record unchanged, so FindForChannel still
// records the station with its own class number.
std::int16_t SearchClass(ContourSearch& s, std::int16_t cls, const FMStation_Type& st)
{
    if (cls != minsep::kNoClass)
        return cls;
    Log(s, "AutoScan: station " + std::to_string(st.application_id) + " (" + st.fac_callsign +
               ") has no FM class; searched as class A");
    return minsep::A;
}

// --- line method --------------------------------------------------------------

std::vector<LINEAffectedStation_Type> LINEFindShortStationsForChannelNCE(ContourSearch& s, std::int16_t cls,
                                                                        int channel)
{
    std::vector<LINEAffectedStation_Type> list;
    SetProposed(s, channel, cls);
    const Where where = BuildWhere(WhereDialect::Line, channel, s.choices, Xl(s), Lp(s), 4);
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), where);
    FMStation_Type row;
    while (st.Step()) {
        ReadStationRow(st, channel, row);
        // A negative relation means the station has no bearing on this channel.
        if (row.chan_adj < 0)
            continue;
        // Replaced in the record itself, so the class stored in the result below is A as well, and
        // nothing is logged.
        if (row.station_class_num == minsep::kNoClass)
            row.station_class_num = minsep::A;
        double dist = 0, bearing = 0;
        FlatEarth().RangeBearing(row.site.Lat(), s.proposed.site.Lon(), s.proposed.site.Lat(), row.site.Lon(), dist,
                                 bearing);
        const int sep = modMinSep::NCESearchDistance(s.proposed.station_class_num, row.station_class_num, row.chan_adj);
        // Keeps only stations inside the search distance: with 100 km, a station at 99.9 is kept
        // and one at exactly 100 is not. A search distance of 0 or less excludes the pair.
        if (!(sep > 0 && dist - sep < 0))
            continue;
        LINEAffectedStation_Type a;
        a.site = row.site.Nad83();
        a.application_id = row.application_id;
        a.station_channel = row.station_channel;
        a.station_class = row.station_class_num;
        a.callsign = row.fac_callsign;
        a.bearing = static_cast<float>(bearing);
        a.distance = dist;
        // Tag "A" is split by the station's latitude: 45.2 gives "AC", 32.5 gives "AM", and 40.0
        // itself counts as "AC". Other codes pass through unchanged.
        if (row.border_code == "A")
            a.borderTag = row.site.Lat() >= 40.0 ? "AC" : "AM";
        else
            a.borderTag = row.border_code;
        LINEAddAffectedID(list, a);
    }
    return list;
}

// The application id identifies a station. The first entry is kept, so a station that is short to
// several channels appears once in the merged list.
void LINEAddAffectedID(std::vector<LINEAffectedStation_Type>& list, const LINEAffectedStation_Type& st)
{
    for (const auto& held : list)
        if (held.application_id == st.application_id)
            return;
    list.push_back(st);
}

// Returns the short stations of the whole range without duplicates and updates the status table on
// the way. Channels with short stations stay undecided; those without become clear.
std::vector<LINEAffectedStation_Type> LINEFindShortStationsNCE(ContourSearch& s, std::int16_t cls,
                                                              ChannelStatus& status)
{
    std::vector<LINEAffectedStation_Type> all;
    try {
        for (int c = s.firstChan; c <= s.lastChan; ++c) {
            if (status.at(static_cast<std::size_t>(c)) != kUndecided)
                continue;
            std::vector<LINEAffectedStation_Type> found;
            try {
                found = LINEFindShortStationsForChannelNCE(s, cls, c);
            } catch (...) {
                // Marked as failed so that an unexamined channel cannot pass for one without short
                // stations.
                status[static_cast<std::size_t>(c)] = kSearchFailed;
                Log(s, "AutoScan: the station search of channel " + std::to_string(c) +
                           " failed: " + What(std::current_exception()));
                continue;
            }
            // No station within the search distance settles the channel, so later steps skip it
            // and ShowNCEResults lists it as a bare row.
            if (found.empty()) {
                status[static_cast<std::size_t>(c)] = kClear;
                continue;
            }
            for (const auto& a : found)
                LINEAddAffectedID(all, a);
        }
    } catch (...) {
        // Reached by errors outside a single channel's search, such as a channel number beyond the
        // table. Channels already decided keep their status, and the partial station list is
        // dropped.
        Log(s, "AutoScan: the station search failed: " + What(std::current_exception()));
        // The range itself may be what failed, so both ends are checked before the unchecked index
        // is used.
        for (int c = s.firstChan; c <= s.lastChan && c < kChannelSlots; ++c)
            if (c >= 0 && status[static_cast<std::size_t>(c)] == kUndecided)
                status[static_cast<std::size_t>(c)] = kSearchFailed;
        return {};
    }
    return all;
}

// --- commercial and NCE members -------------------------------------------------

void AddAffectedID(std::vector<AffectedStation_Type>& list, const AffectedStation_Type& st)
{
    for (const auto& held : list)
        if (held.application_id == st.application_id)
            return;
    list.push_back(st);
}

namespace {

enum class Member { Commercial, NCE };

// Shared body of the commercial and NCE searches, which differ in the query mode and in the source
// of the required distance. Results are added to s.affected, which is not emptied here, so
// stations from earlier channels and calls remain.
void FindForChannel(ContourSearch& s, std::int16_t cls, int channel, Member m)
{
    SetProposed(s, channel, cls);
    const Where where = BuildWhere(WhereDialect::Contour, channel, s.choices, Xl(s), Lp(s), m == Member::NCE ? 1 : 3);
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), where);
    FMStation_Type row;
    while (st.Step()) {
        // Tested on the raw column before the row is read, so the fields of a skipped row are
        // never parsed.
        if (SkipHiddenOrUnnamed(st.GetValue(1)))
            continue;
        ReadStationRow(st, channel, row);
        if (row.chan_adj < 0)
            continue;
        // Must come before the clearance below, which uses the distance stored by this call.
        LocalDistance(s.proposed, row);
        if (m == Member::Commercial) {
            // The commercial search takes the distance from the 207 tables, with the 215 argument
            // off.
            row.radius_207 = modMinSep::LookupMinSep(modMinSep::Tables(), s.proposed, row, false, s.czAsC0);
        } else {
            // The NCE search uses its own search distance, with class A standing in for a station
            // without a class.
            row.radius_207 = modMinSep::NCESearchDistance(s.proposed.station_class_num,
                                                          SearchClass(s, row.station_class_num, row), row.chan_adj);
        }
        row.target_clearance_207 = row.target_distance - row.radius_207;
        // A negative clearance means too close: 80 km away with 95 km required gives -15, and the
        // station is added.
        if (row.radius_207 > 0 && row.target_clearance_207 < 0) {
            AffectedStation_Type a;
            a.site = row.site.Nad83();
            a.application_id = row.application_id;
            a.station_channel = row.station_channel;
            a.station_class = row.station_class_num;
            AddAffectedID(s.affected, a);
        }
    }
}

// Unlike LINEFindShortStationsNCE, a channel without short stations is not marked clear here;
// success leaves the status as it was.
void FindRange(ContourSearch& s, std::int16_t cls, ChannelStatus& status, Member m)
{
    for (int c = s.firstChan; c <= s.lastChan; ++c) {
        if (status.at(static_cast<std::size_t>(c)) != kUndecided)
            continue;
        try {
            FindForChannel(s, cls, c, m);
        } catch (...) {
            // Stations added before the failure stay in s.affected.
            status[static_cast<std::size_t>(c)] = kSearchFailed;
            Log(s, "AutoScan: the station search of channel " + std::to_string(c) +
                       " failed: " + What(std::current_exception()));
        }
    }
}

}  // namespace

// Exceptions pass to the caller here; only the range versions catch them and mark the channel.
void FindShortStationsForChannelCom(ContourSearch& s, std::int16_t cls, int channel)
{
    FindForChannel(s, cls, channel, Member::Commercial);
}
void FindShortStationsForChannelNCE(ContourSearch& s, std::int16_t cls, int channel)
{
    FindForChannel(s, cls, channel, Member::NCE);
}
void FindShortStationsCom(ContourSearch& s, std::int16_t cls, ChannelStatus& status)
{
    FindRange(s, cls, status, Member::Commercial);
}
void FindShortStationsNCE(ContourSearch& s, std::int16_t cls, ChannelStatus& status)
{
    FindRange(s, cls, status, Member::NCE);
}

// --- separation tests -----------------------------------------------------------------

namespace {

// The smallest clearance (km) of the channel over the FM rows of the mode and,
// when asked, the TV channel 6 rows; 350 when nothing has a separation.
float SmallestClearance(ContourSearch& s, int channel, int mode, bool rule215, bool tvRows)
{
    // Only the channel is set. The class is whatever s.proposed already holds, so it must be right
    // before a filter is run.
    s.proposed.station_channel = static_cast<std::int16_t>(channel);
    // This start value is positive, so a channel without constraining stations counts as clear and
    // never as a conflict.
    float minimum = 350.0f;
    const Where where = BuildWhere(WhereDialect::Contour, channel, s.choices, Xl(s), Lp(s), mode);
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), where);
    FMStation_Type row;
    while (st.Step()) {
        if (SkipHiddenOrUnnamed(st.GetValue(1)))
            continue;
        ReadStationRow(st, channel, row);
        if (row.chan_adj < 0)
            continue;
        LocalDistance(s.proposed, row);
        const double sep = modMinSep::LookupMinSep(modMinSep::Tables(), s.proposed, row, rule215, s.czAsC0);
        const float clearance = static_cast<float>(row.target_distance - sep);
        // Pairs without a required separation are ignored, however near the station is.
        if (sep > 0 && clearance < minimum)
            minimum = clearance;
    }
    if (tvRows) {
        db::Statement tv = s.job->Prepare(QStringLiteral("SELECT lat, lon, fac_zone FROM tv6_data;"));
        while (tv.Step()) {
            FMStation_Type t;
            t.service = "TV";
            t.site = GeoPlace::Nad83(jobcoords::LatDegrees(tv.GetDouble(0)), jobcoords::LonDegrees(tv.GetDouble(1)));
            // Only the text "1" gives index 0; null or any other zone gives 1.
            t.zone_index = tv.IsNull(2) || tv.GetText(2).trimmed() != QLatin1String("1") ? 1 : 0;
            LocalDistance(s.proposed, t);
            const double sep = modMinSep::LookupMinSep(modMinSep::Tables(), s.proposed, t, rule215, s.czAsC0);
            const float clearance = static_cast<float>(t.target_distance - sep);
            if (sep > 0 && clearance < minimum)
                minimum = clearance;
        }
    }
    return minimum;
}

bool TV6(const ContourSearch& s) { return s.tv6 && s.tv6(); }

}  // namespace

// Can only clear a channel, not block it. The smallest clearance must be above 0; at exactly 0 or
// below the channel stays undecided. With no constraining station the 350 km start value makes it
// clear with value 100.
void CheckFor207Clear(ContourSearch& s, int channel, std::int16_t& status, float& value)
{
    // The reset comes before the search so that an exception leaves the channel undecided with
    // value 0.
    status = 0;
    value = 0;
    if (SmallestClearance(s, channel, 3, false, false) > 0) {
        status = kClear;
        value = 100;
    }
}

// Can only block a channel. The value is then the negative clearance in km, so -4.2 means 4.2 km
// short; exactly 0 is no conflict. Channel 6 rows count on any channel when their option is on.
void CheckFor207ConflictNCE(ContourSearch& s, int channel, std::int16_t& status, float& value)
{
    status = 0;
    value = 0;
    const float m = SmallestClearance(s, channel, 2, false, TV6(s));
    if (m < 0) {
        status = k207Conflict;
        value = m;
    }
}

void CheckFor215Conflict(ContourSearch& s, int channel, std::int16_t& status, float& value)
{
    status = 0;
    value = 0;
    // Channel 6 rows are included on channel 253 alone, and only when their option is on.
    const float m = SmallestClearance(s, channel, 3, true, TV6(s) && channel == 253);
    if (m < 0) {
        status = k215Conflict;
        value = m;
    }
}

void CheckFor215ConflictNCE(ContourSearch& s, int channel, std::int16_t& status, float& value)
{
    status = 0;
    value = 0;
    // The NCE form of the 215 test leaves the channel 6 rows out altogether.
    const float m = SmallestClearance(s, channel, 2, true, false);
    if (m < 0) {
        status = k215Conflict;
        value = m;
    }
}

namespace {

using Test = void (*)(ContourSearch&, int, std::int16_t&, float&);

// Runs one test over a range and passes it the channel's own table slots to write to. Decided
// channels are skipped, so when several filters run in turn the first to decide a channel wins.
void Filter(ContourSearch& s, ChannelStatus& status, ChannelValues& values, int first, int last, Test test)
{
    for (int c = first; c <= last; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (status.at(i) != kUndecided)
            continue;
        try {
            test(s, c, status[i], values.at(i));
        } catch (...) {
            // A test that stops leaves its channel undecided (set on entry).
            status[i] = 0;
            values[i] = 0;
            Log(s, "AutoScan: the separation test of channel " + std::to_string(c) +
                       " failed: " + What(std::current_exception()));
        }
    }
}

}  // namespace

// Covers the fixed range 220 to 300, whereas the three filters below follow the channel range of
// the search.
void Filter207Clears(ContourSearch& s, ChannelStatus& status, ChannelValues& values)
{
    Filter(s, status, values, 220, 300, CheckFor207Clear);
}
void Filter207ConflictsNCE(ContourSearch& s, ChannelStatus& status, ChannelValues& values)
{
    Filter(s, status, values, s.firstChan, s.lastChan, CheckFor207ConflictNCE);
}
void Filter215Conflicts(ContourSearch& s, ChannelStatus& status, ChannelValues& values)
{
    Filter(s, status, values, s.firstChan, s.lastChan, CheckFor215Conflict);
}
void Filter215ConflictsNCE(ContourSearch& s, ChannelStatus& status, ChannelValues& values)
{
    Filter(s, status, values, s.firstChan, s.lastChan, CheckFor215ConflictNCE);
}

// Returns the part of the proposed contour left uncovered, not the overlap: an area of 200 with
// common pieces of 30 and 20 gives 75.
float ContourOverlapPercentage(const Contour* proposed, const Contour* other)
{
    float overlap = 0;
    // With either contour null this keeps the division defined, and the result is 100, meaning
    // nothing is covered.
    float area = 1;
    if (proposed && other) {
        area = proposed->Area();
        // Stops before the division, since a share of an empty area has no meaning.
        if (area <= 0)
            throw ErrObject(11, "Division by zero (proposed contour of no area)", "autoscan");
        std::vector<Polygon> pieces;
        // Two contours can meet in several separate pieces, so their areas are added up.
        if (proposed->IntersectionWithContour(*other, pieces) > 0)
            for (const Polygon& p : pieces)
                overlap += p.Area();
    }
    return 100.0f - overlap / area * 100.0f;
}

}  // namespace autoscan

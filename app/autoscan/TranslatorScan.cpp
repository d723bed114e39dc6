/*
 * Runs the translator scan as stages that narrow one pair of tables, status and values, indexed by
 * channel number. A channel starts as kTxPossible; the I.F. test and then the site-inside test can
 * move it to another code, and the last stage measures contours just for channels still possible.
 * The stage reached therefore decides what a value means: km short, number of stations, or percent
 * clear. Stations found by the search travel in s.affected, where a later stage adds their
 * protected contours. Cancel is checked between stages and by the station loops, and a cancelled
 * scan returns before run.Finish.
 */
#include "app/autoscan/TranslatorScan.h"

#include "app/allocation/ContourLevels.h"
#include "app/allocation/SepTables.h"
#include "app/allocation/modMinSep.h"
#include "app/core/modErrorTrap.h"
#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>

namespace autoscan {

using minsep::B;
using minsep::B1;

// The result is indexed by channel relation, the same index ShareClear calls k. The levels follow
// from the faced class's protected level alone, so B (54 dBu) and B1 (57) need contour sets of
// their own while the other classes share the 60 dBu set.
std::array<float, 3> TranslatorInterferingLevels(std::int16_t cls)
{
    const float prot = ProtectedLevel(cls);
    return {contourlevels::Interfering(prot, 0), contourlevels::Interfering(prot, 1), contourlevels::Interfering(prot, 2)};
}

float ProtectedLevel(std::int16_t cls) { return contourlevels::ProtectedOfClassNumber(cls); }

namespace {


// Stores the distance in the row as well as returning it, because the I.F. test subtracts from
// st.target_distance afterwards. The north and west parts are required outputs that are not used
// here.
double Distance(const FMStation_Type& site, FMStation_Type& st)
{
    double north = 0, west = 0;
    st.target_distance = FlatEarth().LatLonToKm(site.site.Lat(), site.site.Lon(), st.site.Lat(), st.site.Lon(), north, west);
    return st.target_distance;
}

Where TranslatorWhere(const ContourSearch& s, int channel)
{
    // The && guards an unset std::function, which would throw when called; an unset switch counts
    // as off.
    return BuildWhere(WhereDialect::Translator, channel, s.choices, s.xlators && s.xlators(), s.lpfms && s.lpfms());
}

// Surrounding blanks are accepted, but an empty text or trailing units such as "0.25 kW" fail the
// conversion and throw type mismatch 13 instead of reading as 0.
float NumberOf(const QString& text, const char* what)
{
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    if (!ok)
        throw ErrObject(13, std::string("Type mismatch (") + what + ")", "frmAutoScanContourTranslator");
    return v;
}

std::size_t At(int c) { return static_cast<std::size_t>(c); }

// Each named, shown station row the translator's condition selects for the
// channel, read into one record.
template <class Step>
void EachStationRow(ContourSearch& s, int channel, Step step)
{
    // The channel is written into the shared proposed station before the query, since LookupMinSep
    // later reads it from there. It stays at the last channel searched.
    s.proposed.station_channel = static_cast<std::int16_t>(channel);
    db::Statement st = PrepareStations(*s.job, QString::fromLatin1(kStationColumns), TranslatorWhere(s, channel));
    // One record is reused for each row, so a step must copy what it wants to keep, as
    // FindShortStationsForChannel does.
    FMStation_Type row;
    while (st.Step()) {
        if (SkipHiddenOrUnnamed(st.GetValue(1)))
            continue;
        ReadStationRow(st, channel, row);
        step(row);
    }
}

}  // namespace

void CheckForIFConflict(ContourSearch& s, int channel, std::int16_t& flag, float& shortfall)
{
    flag = 0;
    shortfall = 0;
    // Any start value of 0 or more would do, as only a negative result counts. With stations 12 km
    // and 20 km away and a required 15 km, the clearances are -3 and 5, so the flag becomes 1 and
    // the shortfall -3. A clearance of exactly 0 is no conflict.
    float smallest = 350.0f;
    EachStationRow(s, channel, [&](FMStation_Type& row) {
        if (row.chan_adj != 4)
            return;
        Distance(s.proposed, row);
        row.radius_207 = modMinSep::LookupMinSep(modMinSep::Tables(), s.proposed, row, false, s.czAsC0);
        row.target_clearance_207 = row.target_distance - row.radius_207;
        const float clearance = static_cast<float>(row.target_clearance_207);
        // A radius of 0 means there is no separation to hold against this row, so its clearance
        // must not enter the minimum.
        if (row.radius_207 > 0 && clearance < smallest)
            smallest = clearance;
    });
    if (smallest < 0) {
        flag = 1;
        shortfall = smallest;
    }
}

void FindShortStationsForChannel(ContourSearch& s, int channel)
{
    EachStationRow(s, channel, [&](FMStation_Type& row) {
        // The substitute class serves the search distance only. The record keeps the station's own
        // class number, which later picks the protected level and contour set.
        const std::int16_t cls = SearchClass(s, row.station_class_num, row);
        const int search = modMinSep::TranslatorSearchDistance(cls, 0);
        if (!(search > 0 && Distance(s.proposed, row) < search))
            return;
        AffectedStation_Type a;
        a.site = row.site.Nad83();
        a.application_id = row.application_id;
        a.station_channel = row.station_channel;
        a.station_class = row.station_class_num;
        AddAffectedID(s.affected, a);
    });
}

namespace {

// The translator's interfering contours: [facing 0 other, 1 B, 2 B1][relation 0, 1, 2-3].
using ProposedContours = std::array<std::array<std::shared_ptr<Contour>, 3>, 3>;

// The channels still open that an I.F. relation closes (a channel whose check fails is closed).
void CheckIFConflicts(ContourSearch& s, TranslatorScanResult& r)
{
    for (int c = s.firstChan; c <= s.lastChan; ++c) {
        if (r.status[At(c)] != kTxPossible)
            continue;
        try {
            CheckForIFConflict(s, c, r.status[At(c)], r.values[At(c)]);
        } catch (...) {
            r.status[At(c)] = 0;
            r.values[At(c)] = 0;
            bool ask = false;
            modErrorTrap::ErrTrap("frmAutoScanContourTranslator:CheckForIFConflict:" + std::to_string(c), ask,
                                  std::current_exception());
        }
    }
}

// The stations short-spaced to the translator on any channel still open, into s.affected.
void FindAffected(ContourSearch& s, const TranslatorScanResult& r)
{
    // The list belongs to the caller's search object, so stations left from an earlier scan must
    // go before this one collects its own.
    s.affected.clear();
    for (int c = s.firstChan; c <= s.lastChan; ++c) {
        if (r.status[At(c)] != kTxPossible)
            continue;
        try {
            FindShortStationsForChannel(s, c);
        } catch (...) {
            bool ask = false;
            modErrorTrap::ErrTrap("frmAutoScanContourTranslator:FindShortStationsForChannel:" + std::to_string(c), ask,
                                  std::current_exception());
        }
    }
}

// The translator's interfering contours facing other stations, and B and B1 stations where
// there are any.
ProposedContours BuildProposedContours(const ScanContours& contours, const TranslatorScanInput& in,
                                       const QString& workPath, bool haveB, bool haveB1)
{
    // Slots start null and stay null when no contour source is set or fewer than three outlines
    // come back; ShareClear checks for that.
    ProposedContours proposed{};
    auto build = [&](int set, std::int16_t facing) {
        const auto lv = TranslatorInterferingLevels(facing);
        std::vector<std::optional<std::array<float, 360>>> d;
        std::vector<std::shared_ptr<Contour>> outline;
        if (contours.contours)
            contours.contours(1, workPath, in.lat, in.lon, {1, 1, 1}, {lv[0], lv[1], lv[2]}, d, outline);
        for (std::size_t k = 0; k < 3 && k < outline.size(); ++k)
            proposed[static_cast<std::size_t>(set)][k] = outline[k];
    };
    // Set 0 is built in any case, as ShareClear falls back to it for classes other than B and B1.
    // The two other sets cost a contour run each and are built only when such a station was found.
    build(0, minsep::A);
    if (haveB)
        build(1, B);
    if (haveB1)
        build(2, B1);
    return proposed;
}

// The share of the translator's interfering contour facing a station that stays outside its
// protected contour, on channel c; nothing where the relation has no contour.
std::optional<float> ShareClear(const AffectedStation_Type& a, int c, const ProposedContours& proposed)
{
    // An empty result means this pair has nothing to compare, which differs from 100, a measured
    // pair without overlap.
    if (!a.protectedContour)
        return std::nullopt;
    // The class limits which relations count: L2 stations are never compared, and L1 stations only
    // co-channel and first adjacent. A class B station on 205 seen from channel 207 gives d = 2,
    // so k = 2 in set 1; an L1 station there gives no result.
    const int d = std::abs(c - a.station_channel);
    std::size_t k = 0;
    if (d == 0 && a.station_class != minsep::L2)
        k = 0;
    else if (d == 1 && a.station_class != minsep::L2)
        k = 1;
    else if ((d == 2 || d == 3) && a.station_class != minsep::L2 && a.station_class != minsep::L1)
        k = 2;
    else
        return std::nullopt;
    const std::size_t set = a.station_class == B ? 1 : a.station_class == B1 ? 2 : 0;
    const Contour* p = proposed[set][k].get();
    // A proposed contour that could not be computed (or has no area) measures nothing.
    if (!p || !(p->Area() > 0))
        return 100.0f;
    // The overlap can fall into several separate polygons, so their areas are summed. Pieces of 60
    // and 40 against a proposed area of 400 leave 100 - 100 / 400 * 100 = 75 percent.
    std::vector<Polygon> pieces;
    float overlap = 0;
    if (p->IntersectionWithContour(*a.protectedContour, pieces) > 0)
        for (const Polygon& piece : pieces)
            overlap += piece.Area();
    return 100.0f - overlap / p->Area() * 100.0f;
}

}  // namespace

TranslatorScanResult AutoScanContours(ContourSearch& s, const TranslatorScanInput& in, const ScanContours& contours,
                                      const ContourScanHooks& hooks)
{
    TranslatorScanResult r;
    ContourScanRun run(hooks, r.statusText);
    auto cancelled = [&]() {
        if (!run.Cancelled())
            return false;
        r.end = TranslatorScanEnd::Cancelled;
        return true;
    };
    auto stop = [&r]() {
        r.end = TranslatorScanEnd::Cancelled;
        return r;
    };

    // Any text other than 201-220, an empty one included, selects 221 to 300.
    const bool low = in.channelRange == QLatin1String("201-220");
    run.Start(s, low ? 201 : 221, low ? 220 : 300, in.lat, in.lon, minsep::DX, minsep::D);
    const float erp = NumberOf(in.power, "ERP");
    valuerange::Require(kTranslatorErp_kW, erp, QStringLiteral("The translator's ERP (kW)"));
    // The value is dropped here; parsing it now makes a bad HAAT throw before the database passes
    // start.
    NumberOf(in.haat, "HAAT");

    PrepareScanTable(*s.job);
    // Below 100 W the I.F. test is skipped. The text 0.1 parses to the same float as 0.1f, so
    // exactly 100 W is still tested.
    if (erp >= 0.1f) {
        run.Status(QStringLiteral("Checking for I.F. conflicts"));
        CheckIFConflicts(s, r);
    }
    if (cancelled())
        return r;

    run.Status(QStringLiteral("Identifying possible affected stations"));
    FindAffected(s, r);
    if (cancelled())
        return r;

    // The scratch database must outlive both the proposed contours and run.Finish, which use its
    // path, so it is a local of the whole function and goes away on each return or throw.
    ScratchJobDb work(ProposedRow{in.lat, in.lon, erp, false, QStringLiteral("DX"), 0, NumberOf(in.amsl, "AMSL"),
                                  NumberOf(in.haat, "HAAT"), 221});

    auto& list = s.affected;
    const auto n = list.size();
    // With no station to face, the channels still possible are wholly clear, and the I.F.-short
    // ones keep their shortfall.
    if (n == 0) {
        for (int c = s.firstChan; c <= s.lastChan; ++c)
            if (r.status[At(c)] == kTxPossible)
                r.values[At(c)] = 100;
    } else {
        bool haveB = false, haveB1 = false;
        auto ofN = [](const char* what) {
            return [what](std::size_t i, std::size_t count) {
                return QString::fromLatin1(what) + QString::number(i + 1) + QStringLiteral(" of ") +
                       QString::number(count);
            };
        };
        const bool generated = run.EachStation(n, ofN("Generating contours for station "), [&](std::size_t i) {
            AffectedStation_Type& a = list[i];
            std::vector<std::optional<std::array<float, 360>>> d;
            std::vector<std::shared_ptr<Contour>> outline;
            // The station's contour is requested with the translator's coordinates, as the
            // proposed contours are, so both share one origin and can be intersected. Curve 0 is
            // F(50,50); the interfering contours use 1, F(50,10).
            if (contours.contours)
                contours.contours(a.application_id, in.jobDbPath, in.lat, in.lon, {0}, {ProtectedLevel(a.station_class)},
                                  d, outline);
            a.protectedContour = outline.empty() ? nullptr : outline[0];
            haveB = haveB || a.station_class == B;
            haveB1 = haveB1 || a.station_class == B1;
        });
        if (!generated)
            return stop();

        const bool checked = run.EachStation(n, ofN("Checking site against protected contour "), [&](std::size_t i) {
            const AffectedStation_Type& a = list[i];
            // The origin of these contours is the proposed site, so the point (0, 0) asks whether
            // the site lies inside. A station without a contour is passed over.
            if (!a.protectedContour || !a.protectedContour->ContainsPoint(0, 0))
                return;
            const int lo = std::max(s.firstChan, a.station_channel - 3);
            const int hi = std::min(s.lastChan, a.station_channel + 3);
            for (int c = lo; c <= hi; ++c) {
                // kTxInside is accepted too so that the value counts stations: if those on 250 and
                // 252 both hold the site, channels 249 to 253 end at 2. I.F.-short channels are
                // left alone, which keeps their km value from being mixed with a count.
                if (r.status[At(c)] == kTxPossible || r.status[At(c)] == kTxInside) {
                    r.status[At(c)] = kTxInside;
                    r.values[At(c)] += 1;
                }
            }
        });
        if (!checked)
            return stop();

        run.Status(QStringLiteral("Building proposed contours"));
        // This follows the station loop because haveB and haveB1 are known only once it has seen
        // the whole list.
        const ProposedContours proposed = BuildProposedContours(contours, in, work.path(), haveB, haveB1);
        auto shareClear = [&](std::size_t i, int c) { return ShareClear(list[i], c, proposed); };
        // Only channels still kTxPossible are measured, so the station counts and I.F. shortfalls
        // already in r.values are not overwritten with percentages.
        if (!run.SmallestShareClear(
                s.firstChan, s.lastChan, [&r](int c) { return r.status[At(c)] == kTxPossible; },
                [](int c) { return QStringLiteral("Checking contour on channel ") + QString::number(c); }, n,
                shareClear, r.values))
            return stop();
    }

    run.Finish(r.status, r.values, work.path(), {});
    r.end = TranslatorScanEnd::Complete;
    return r;
}

}  // namespace autoscan

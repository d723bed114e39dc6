/*
 * Judges channels 201 to 220 for a proposed noncommercial station by ever finer tests. A search
 * finds the stations that could matter, then contour distances are worked out for the proposal and
 * for each station. Channels are next marked as lying in a protected contour, then in an
 * interfering one, and those left get a percentage clear of overlap. A mark is placed only on an
 * undecided channel, so the earlier verdict stands and the order of the passes matters. The scan
 * ends early on cancellation, when no station is found, or when no channel is left open.
 */
#include "app/autoscan/NCEScan.h"

#include "app/allocation/ContourLevels.h"
#include "app/allocation/SepTables.h"

#include <algorithm>
#include <cmath>

namespace autoscan {

using minsep::B;
using minsep::B1;

// Slot 0 is the station's protected level; slots 1 to 3 are its interfering levels for the same
// channel, the first adjacent, and the second and third adjacent together. Outside the Canadian
// case the interfering slots derive from the proposed station's level, so the station's class
// affects slot 0 alone, and only for tag "AM" or a channel above kReservedLast.
std::array<float, 4> NCEStationLevels(const std::string& tag, std::int16_t cls, int channel)
{
    using namespace contourlevels;
    // A station's interfering contours face the proposed noncommercial station
    // (protected like every class on the reserved channels); a Canadian
    // station's face its own protected level under the agreement.
    if (tag == "AC") {
        const float prot = CanadianProtectedOfClassNumber(cls);
        return {prot, Interfering(prot, 0, true), Interfering(prot, 1, true), Interfering(prot, 2, true)};
    }
    const float proposed = ProtectedOfClassNumber(minsep::kNoClass);
    const float prot = tag == "AM" || channel > kReservedLast ? ProtectedOfClassNumber(cls) : proposed;
    return {prot, Interfering(proposed, 0), Interfering(proposed, 1), Interfering(proposed, 2)};
}

// The label picks the group of proposed contours in FacingRow. Classes B and B1 count only for tag
// "AM" or above channel 220, so a class B station on 210 is "X" and one on 222 is "B".
std::string NCEClassLabel(const std::string& tag, std::int16_t cls, int channel)
{
    if (tag == "AC")
        return "X";
    if (tag == "AM" || channel > 220) {
        if (cls == B)
            return "B";
        if (cls == B1)
            return "B1";
    }
    return "X";
}

// Gives the opposite direction as a whole degree for indexing a 360-entry contour: 90 gives 270,
// and 200 gives 380, wrapped to 20. Only the upper end is wrapped, so the bearing must not round
// to less than -180.
int ProposedRadial(double bearing)
{
    int b = static_cast<int>(std::nearbyint(static_cast<float>(bearing))) + 180;
    while (b > 359)
        b -= 360;
    return b;
}

namespace {

constexpr int kFirst = 201;
constexpr int kLast = 220;
// Marks are accepted up to 223, three channels past the last one scanned, while Checkpoint looks
// at 201 to 220 only.
constexpr int kTableLast = 223;

std::size_t At(int c) { return static_cast<std::size_t>(c); }

// Row (0-based) of the proposed interfering contour facing a label on a relation.
int FacingRow(const std::string& label, int relation)
{
    // Row 0 is the proposed protected contour; the interfering rows follow in threes, 1 to 3 for
    // "X", 4 to 6 for "B" and 7 to 9 for "B1". Second and third adjacent share a row, so "B1" at
    // relation 3 gives 9, the last row. The order must match the levels the proposed contours are
    // built from.
    const int base = label == "B" ? 4 : label == "B1" ? 7 : 1;
    return base + std::min(relation, 2);
}

// Ignoring channels outside the table lets callers mark neighbours without checking the ends: a
// station on 202 may ask for 199. An existing verdict is never overwritten.
void Mark(ChannelStatus& status, int c, std::int16_t code)
{
    if (c < kFirst || c > kTableLast)
        return;
    if (status[At(c)] == kUndecided)
        status[At(c)] = code;
}

// Step 10 / 12: the caller's table and whether any channel is still open.
bool Checkpoint(const ChannelStatus& status, std::vector<std::int32_t>& caller)
{
    bool open = false;
    for (int c = kFirst; c <= kLast; ++c) {
        caller[At(c - kFirst)] = status[At(c)] == kUndecided ? 1 : 6;
        // A clear channel keeps the scan going just as an undecided one does.
        if (status[At(c)] == kUndecided || status[At(c)] == kClear)
            open = true;
    }
    return open;
}

std::string StationName(const LINEAffectedStation_Type& a)
{
    return a.callsign.empty() ? "application " + std::to_string(a.application_id) : a.callsign;
}

}  // namespace

NCEScanResult AutoScanContoursNCE(ContourSearch& s, const NCEScanInput& in, const ScanContours& contours,
                                  const ContourScanHooks& hooks)
{
    valuerange::Require(kNCEErp_kW, in.erp_kW, QStringLiteral("The proposed ERP (kW)"));
    NCEScanResult r;
    ContourScanRun run(hooks, r.statusText, QStringLiteral("Scan cancelled."));
    // Records the cancelled end as well as testing for it, so the callers below can return the
    // result at once.
    auto cancelled = [&]() {
        if (!run.Cancelled())
            return false;
        r.end = NCEScanEnd::Cancelled;
        return true;
    };

    // Filled before the first possible return, so even a scan cancelled at once hands back 20
    // entries.
    r.callerTable.assign(kLast - kFirst + 1, 1);
    run.Start(s, kFirst, kLast, in.lat, in.lon, minsep::C, minsep::C);

    run.Status(QStringLiteral("Identifying possible affected stations"));
    PrepareScanTable(*s.job);
    r.stations = LINEFindShortStationsNCE(s, s.proposed.station_class_num, r.status);
    // A reference, so the distances and failure flags set below end up in the returned result.
    auto& st = r.stations;
    if (cancelled())
        return r;
    if (st.empty()) {
        // Every undecided channel was marked clear by the search; a channel
        // whose search failed stays so.
        for (int c = kFirst; c <= kLast; ++c)
            r.callerTable[At(c - kFirst)] = r.status[At(c)] == kSearchFailed ? 6 : 3;
        r.end = NCEScanEnd::NoneAffected;
        if (hooks.showResults)
            hooks.showResults(r.status, r.pctClear);
        run.Status(QStringLiteral("Scan Complete.  No station is close enough to matter on any channel."));
        return r;
    }

    ScratchJobDb work(ProposedRow{in.lat, in.lon, in.erp_kW, true, QStringLiteral("C"), std::nullopt,
                                  in.antAmsl_m, 0, 201});

    run.Status(QStringLiteral("Building proposed contours"));
    std::vector<std::optional<std::array<float, 360>>> propDist;
    std::vector<std::shared_ptr<Contour>> outlines;
    const std::vector<int> curves(kNCEProposedCurves.begin(), kNCEProposedCurves.end());
    const std::vector<float> levels(kNCEProposedLevels.begin(), kNCEProposedLevels.end());
    if (contours.contours)
        contours.contours(1, work.path(), in.lat, in.lon, curves, levels, propDist, outlines);
    // One protected and nine interfering rows. Resizing leaves missing rows empty, so the later
    // lookup of rows 0 to 9 stays within bounds even when no contour function is connected.
    propDist.resize(10);
    if (cancelled())
        return r;

    run.Status(QStringLiteral("Generating contour lines for ") + QString::number(st.size()) +
               QStringLiteral(" stations"));
    const bool reached = run.EachStation(st.size(), {}, [&](std::size_t i) {
        auto& a = st[i];
        // Distances, curves and levels share one slot order, protected first. Zeroing the
        // distances keeps values from an earlier calculation out of this one.
        a.ContourDist = {0, 0, 0, 0};
        a.ContourCurve = {0, 1, 1, 1};
        a.ContourLevel = NCEStationLevels(a.borderTag, a.station_class, a.station_channel);
        // Without a connected reach function every station counts as failed, and so as blocking.
        const bool ok = contours.reach && contours.reach(a, in.jobDbPath);
        a.contourFailed = !ok;
        if (!ok)
            r.stationsWithoutContours.push_back(StationName(a));
    });
    if (!reached) {
        r.end = NCEScanEnd::Cancelled;
        return r;
    }

    run.Status(QStringLiteral("Checking site against Protected/Interfering contours"));
    // The 1.5 widens the protected contour: with a reach of 40, a site at distance 41 still counts
    // as inside.
    for (const auto& a : st) {
        // A station whose reach is unknown is taken as holding the site.
        if (a.contourFailed || a.ContourDist[0] + 1.5 > a.distance) {
            // A station holds its own channel and three on either side, or one for tag "AC", cut
            // to the scanned range. With a range of 201 to 220, a station on 219 blocks 216 to
            // 220.
            const int w = a.borderTag == "AC" ? 1 : 3;
            const int lo = std::max(s.firstChan, a.station_channel - w);
            const int hi = std::min(s.lastChan, a.station_channel + w);
            for (int c = lo; c <= hi; ++c)
                Mark(r.status, c, kInProtected);
        }
    }
    // The call also refreshes the caller's table, so it is needed even when the scan goes on.
    if (!Checkpoint(r.status, r.callerTable)) {
        r.end = NCEScanEnd::AllBlocked;
        run.Status(QStringLiteral("Scan Complete.  All Channels Inside Protected Contours."));
        return r;
    }

    for (const auto& a : st) {
        const int ch = a.station_channel;
        // From 224 up, the third adjacent channel below is 221 or higher, past the last one
        // scanned. Failed stations have no distances to compare and were dealt with in the pass
        // before.
        if (ch >= 224 || a.contourFailed)
            continue;
        const float d = static_cast<float>(a.distance);
        // The tests are nested, so a wider channel spacing is tried only when the site lies inside
        // the contour for the narrower one. With reaches of 60, 30 and 10 and the site at 25, the
        // station's channel and its first neighbours are marked, the second ones not.
        if (d < a.ContourDist[1]) {
            Mark(r.status, ch, kInInterfering);
            if (d < a.ContourDist[2]) {
                Mark(r.status, ch + 1, kInInterfering);
                Mark(r.status, ch - 1, kInInterfering);
                if (d < a.ContourDist[3]) {
                    Mark(r.status, ch + 2, kInInterfering);
                    Mark(r.status, ch - 2, kInInterfering);
                    if (a.borderTag != "AC") {
                        Mark(r.status, ch + 3, kInInterfering);
                        Mark(r.status, ch - 3, kInInterfering);
                    }
                }
            }
        }
    }
    if (!Checkpoint(r.status, r.callerTable)) {
        r.end = NCEScanEnd::AllBlocked;
        run.Status(QStringLiteral("Scan Complete.  All Channels Inside Protected or Interfering Contours."));
        return r;
    }

    // The share of the proposed contours clear of a station along the line
    // between the sites: its protected contour against the proposed
    // interfering contour facing it, its interfering contour against the
    // proposed protected contour.
    auto shareClear = [&](std::size_t i, int c) -> std::optional<float> {
        const auto& a = st[i];
        // An empty answer means the station has no bearing on this channel, which differs from a
        // station that bears on it and is 100 percent clear.
        const int relation = std::abs(a.station_channel - c);
        if (relation > 3 || (relation == 3 && a.borderTag == "AC"))
            return std::nullopt;
        const int b = ProposedRadial(a.bearing);
        const std::string label = NCEClassLabel(a.borderTag, a.station_class, a.station_channel);
        // Each pair holds a proposed row and the station distance set against it. Relations 2 and
        // 3 both use the station's slot 3, as they share a row in FacingRow.
        const std::array<std::pair<int, float>, 2> tests{
            std::pair<int, float>{FacingRow(label, relation), a.ContourDist[0]},
            std::pair<int, float>{0, a.ContourDist[static_cast<std::size_t>(1 + std::min(relation, 2))]}};
        std::optional<float> clear;
        for (const auto& [row, stationDist] : tests) {
            const auto& radials = propDist[static_cast<std::size_t>(row)];
            const float prop = radials ? (*radials)[static_cast<std::size_t>(b)] : 0.0f;
            // No proposed contour on this radial: nothing to measure the overlap by.
            if (!(prop > 0))
                continue;
            // A negative gap is the depth of overlap, taken as a percentage of the proposed
            // radius. At distance 100 with a station reach of 70 and a proposed reach of 40 the
            // gap is -10, the overlap 25 percent and the share clear 75. The lower share of the
            // two tests is kept.
            const float gap = static_cast<float>(a.distance) - stationDist - prop;
            const float overlap = gap >= 0 ? 0.0f : std::fabs(gap) / prop * 100.0f;
            if (!clear || 100.0f - overlap < *clear)
                clear = 100.0f - overlap;
        }
        // A station that bears on the channel but has no proposed contour to
        // be measured against leaves the channel as clear as it was.
        return clear.value_or(100.0f);
    };
    // The predicate admits undecided channels only, so those blocked or cleared earlier are not
    // measured. A false return ends the scan as cancelled.
    if (!run.SmallestShareClear(
            s.firstChan, s.lastChan, [&r](int c) { return r.status[At(c)] == kUndecided; },
            [](int) { return QStringLiteral("Checking contour overlap"); }, st.size(), shareClear, r.pctClear)) {
        r.end = NCEScanEnd::Cancelled;
        return r;
    }

    // The names of stations without contours go along with the results because those stations were
    // taken as blocking, not measured.
    run.Finish(r.status, r.pctClear, work.path(), r.stationsWithoutContours);
    r.end = NCEScanEnd::Complete;
    run.Status(QStringLiteral("Scan Complete."));
    return r;
}

}  // namespace autoscan

/*
 * Fills in the distance from a station to its contour on 360 one-degree radials, either record
 * after record (GCI_DistToContour) or split into units for worker threads (ConcurrentContours).
 * Both paths first ask NeedsComputing, which settles fixed-distance and circle records without
 * terrain, then get the radial terrain if asked and hand over to DistancesOf; a record that fails
 * there ends with Visible at kHatError. The terrain and curve services come from the shared
 * ContourEngine() state. The threaded path depends on its order: construct, check Available, run
 * each unit once, then Finish. The remaining functions interpolate 360-value arrays between known
 * azimuths or recompute a record of the older layout.
 */
#include "app/contours/DistToContour.h"

#include "app/contours/ContourEngine.h"
#include "app/core/modErrorTrap.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace {

// Must be called from inside a catch block: std::current_exception() is null once no exception is
// being handled.
void DistTrap(const std::string& location)
{
    bool ask = true;
    modErrorTrap::ErrTrap(location, ask, std::current_exception());
}

bool Between(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The curves' answer for a radial they cannot compute.
constexpr float kNoAnswer = -9999.0f;

// The radial terrain computed for the records of one request. The records of
// a station (its protected and interfering contours) ask for the very same
// radials; the answer depends only on the inputs kept here (the terrain and
// the settings do not change during a request), so a repeated request takes
// the earlier answer. Only successful answers are kept: a failure is computed
// again, with its notices.
class RadialsOfRequest {
public:
    // The fields ending in "In" are the request as it stood before the terrain call and form the
    // key; the others are what the call left behind. Both are kept because the call may change the
    // radial count and Tres as well as the radials.
    struct Entry {
        double lat = 0, lon = 0;
        std::int16_t numRadsIn = 0, tresIn = 0;
        std::array<float, 360> radialsIn{};
        std::int16_t numRads = 0, tres = 0;
        std::array<float, 360> radials{};
    };
    // Exact floating-point comparison is intended: only a bit-for-bit repeat of a request may
    // reuse an answer. The pointer is good until the next Keep, whose push_back may move the
    // entries.
    const Entry* Find(const FMContourInfo& r) const
    {
        for (const Entry& e : entries_)
            if (e.lat == r.Site.Lat() && e.lon == r.Site.Lon() && e.numRadsIn == r.numRads && e.tresIn == r.Tres &&
                e.radialsIn == r.Radial_HAT)
                return &e;
        return nullptr;
    }
    void Keep(Entry e) { entries_.push_back(std::move(e)); }

private:
    std::vector<Entry> entries_;
};

using DistanceFn = std::function<void(const std::array<float, 360>& erp, int curve, double dBu, int chan,
                                      float antAmsl, const std::array<float, 360>& radialHat,
                                      std::array<float, 360>& dist)>;

// After the radial terrain (ok: it could be had): the eight-radial smoothing
// where it applies and the distances; false when they could not be computed.
bool DistancesOf(FMContourInfo& r, bool ok, int kind, const DistanceFn& distances)
{
    const int rule = r.Station_Rule;
    // Rules 50 to 52 are smoothed here for interfering records, although the protected circles in
    // NeedsComputing stop at rule 49.
    if ((r.Adjacency == QLatin1String("Interfering") && Between(rule, 40, 52)) ||
        ((kind == 8 || kind == 9 || kind == 1 || kind == 6) && rule == 99))
        GCI_MexicanizeRadials(r.Radial_HAT);
    if (!ok || r.numRads <= 7 || !distances)
        return false;
    // Computed into a scratch array so that a refused radial leaves the record's own distances as
    // they were.
    std::array<float, 360> dist{};
    distances(ErpPerDegree(r), r.Curve, r.dBu, r.Chan, r.Ant_AMSL, r.Radial_HAT, dist);
    // A radial the curves refuse leaves the contour incomplete: the record is
    // marked like a terrain failure and keeps its old distances.
    for (float d : dist)
        if (d == kNoAnswer)
            return false;
    r.Dist_to_Cont = dist;
    return true;
}

// What a record needs before any terrain: nothing (a fixed distance), a
// Mexican circle (filled here), or its terrain and distances.
bool NeedsComputing(FMContourInfo& r, int kind)
{
    // Tested first, so that a fixed distance is never overwritten by a circle or by the curves.
    if (ContourVisible::IsFixedDistance(r.Visible))
        return false;
    if (r.Adjacency == QLatin1String("Protected") &&
        (Between(r.Station_Rule, 40, 49) || (kind == 8 && r.Station_Rule == 99))) {
        bool listed = true;
        // A listed class gives the same radius on all 360 radials, for example 45 km for "B1". An
        // unlisted one is still filled, with 92 km, but is then marked as failed.
        r.Dist_to_Cont.fill(MexicanCircleKm(r.StnClass, &listed));
        if (!listed)
            r.Visible = ContourVisible::kHatError;
        // False here means the record is finished, not that it failed; callers simply move on.
        return false;
    }
    return true;
}

// One record's distances; false when they could not be computed.
bool ComputeRecord(FMContourInfo& r, bool terrainFlag, int kind, RadialsOfRequest& known)
{
    ContourEngineState& s = ContourEngine();
    bool ok = true;
    if (terrainFlag) {
        // Works on copies, so a failed terrain call cannot leave the record with half-changed
        // radials, count or Tres.
        std::array<float, 360> radials = r.Radial_HAT;
        std::int16_t numRads = r.numRads, tres = r.Tres;
        if (const RadialsOfRequest::Entry* e = known.Find(r)) {
            radials = e->radials;
            numRads = e->numRads;
            tres = e->tres;
        } else {
            ok = s.terrain.calcRadials && s.terrain.calcRadials(r.Site.Lat(), r.Site.Lon(), numRads, radials, tres);
            // Has to come before the results are copied into the record: r still holds the inputs
            // here, and they are the key for the next Find.
            if (ok)
                known.Keep({r.Site.Lat(), r.Site.Lon(), r.numRads, r.Tres, r.Radial_HAT, numRads, tres, radials});
        }
        if (ok) {
            r.Radial_HAT = radials;
            r.numRads = numRads;
            r.Tres = tres;
        }
    }
    DistanceFn distances;
    // Without a curve service the function stays empty, which DistancesOf reports as a failure.
    if (s.terrain.calcDistToContour)
        distances = [&s](const std::array<float, 360>& erp, int curve, double dBu, int chan, float antAmsl,
                         const std::array<float, 360>& hat, std::array<float, 360>& dist) {
            s.terrain.calcDistToContour(erp, curve, dBu, chan, antAmsl, hat, dist);
        };
    return DistancesOf(r, ok, kind, distances);
}

}  // namespace

float MexicanCircleKm(const QString& c, bool* listed)
{
    struct Row {
        const char* cls;
        float km;
    };
    // Protected contour radii of the US-Mexico FM agreement by class.
    static const Row rows[] = {{"B", 65},  {"C2", 65}, {"B1", 45}, {"C3", 45}, {"A", 24},
                               {"AA", 28}, {"C1", 72}, {"C", 92},  {"C0", 92}};
    // The match is exact and case-sensitive, so "b1" counts as unlisted.
    for (const Row& row : rows)
        if (c == QLatin1String(row.cls)) {
            if (listed)
                *listed = true;
            return row.km;
        }
    if (listed)
        *listed = false;
    return 92;
}

void GCI_DistToContour(int count, bool terrainFlag, std::vector<FMContourInfo>& records)
{
    GCI_DistToContour(count, terrainFlag, records, ContourEngine().gContourKind);
}

void GCI_DistToContour(int count, bool terrainFlag, std::vector<FMContourInfo>& records, int kind)
{
    RadialsOfRequest known;
    // Counts from 1 and lives outside the try so that the handler can name the record that threw.
    // An exception ends the whole run: later records keep their state.
    int i = 1;
    try {
        // A count beyond the vector is cut to its size: count 5 with 3 records handles 1 to 3.
        for (; i <= count && i <= static_cast<int>(records.size()); ++i) {
            FMContourInfo& r = records[static_cast<std::size_t>(i - 1)];
            if (!NeedsComputing(r, kind))
                continue;
            if (!ComputeRecord(r, terrainFlag, kind, known))
                r.Visible = ContourVisible::kHatError;
        }
    } catch (...) {
        DistTrap("modContour:GCI_DistToContour:" + std::to_string(i));
    }
}

// ---- the same spread over worker threads --------------------------------

struct ConcurrentContours::Group {
    std::vector<std::size_t> records;                       // indexes, in order
    std::unique_ptr<modPropagation::RadialWork> radials;    // none without terrain
    // Stays true without terrain, so that the distances are then computed from the radials the
    // records already hold.
    bool ok = true;
};

ConcurrentContours::ConcurrentContours(std::vector<FMContourInfo>& records, bool terrainFlag)
    : ConcurrentContours(records, terrainFlag, ContourEngine().gContourKind)
{
}

// Keeps a reference to the caller's vector and addresses it by index, so the vector must outlive
// this object and must not be resized or reordered until Finish.
ConcurrentContours::ConcurrentContours(std::vector<FMContourInfo>& records, bool terrainFlag, int contourKind)
    : records_(records), terrainFlag_(terrainFlag), kind_(contourKind)
{
    const ContourEngineState& s = ContourEngine();
    const auto& prepare = s.terrain.calcRadials.split();
    const auto& distances = s.terrain.calcDistToContour.split();
    // Leaves before any record is touched, so the caller can pass the same records to
    // GCI_DistToContour.
    if (!distances || (terrainFlag && !prepare))
        return;   // a stand-in service: computed on this thread (GCI_DistToContour)
    available_ = true;
    const modPropagation::DistToContourFn fn = distances();
    distances_ = [fn](const std::array<float, 360>& erp, int curve, double dBu, int chan, float antAmsl,
                      const std::array<float, 360>& hat, std::array<float, 360>& dist) {
        fn(erp, curve, dBu, static_cast<std::int16_t>(chan), antAmsl, hat, dist);
    };
    // Records asking for the very same radials share one computation.
    std::vector<std::size_t> leaders;   // the first record of each group
    for (std::size_t i = 0; i < records_.size(); ++i) {
        FMContourInfo& r = records_[i];
        if (!NeedsComputing(r, kind_))
            continue;
        if (terrainFlag_) {
            bool joined = false;
            for (std::size_t g = 0; g < groups_.size() && !joined; ++g) {
                const FMContourInfo& l = records_[leaders[g]];
                // Comparing against the leader works because no radials change during
                // construction; RunUnit replaces them later.
                if (l.Site == r.Site && l.numRads == r.numRads && l.Tres == r.Tres &&
                    l.Radial_HAT == r.Radial_HAT) {
                    groups_[g]->records.push_back(i);
                    joined = true;
                }
            }
            if (joined)
                continue;
            leaders.push_back(i);
        } else {
            leaders.push_back(i);
        }
        auto g = std::make_unique<Group>();
        g->records.push_back(i);
        if (terrainFlag_)
            g->radials = prepare(r.Site.Lat(), r.Site.Lon(), r.Tres);
        groups_.push_back(std::move(g));
    }
}

ConcurrentContours::~ConcurrentContours() = default;

QString ConcurrentContours::UnitName(int unit) const
{
    return ContourName(records_.at(groups_.at(static_cast<std::size_t>(unit))->records.front()).ID);
}

// A record belongs to one group at most, so different units write to different records and need no
// lock. An out-of-range unit throws from at().
void ConcurrentContours::RunUnit(int unit)
{
    Group& g = *groups_.at(static_cast<std::size_t>(unit));
    std::array<float, 360> radials{};
    if (g.radials) {
        g.radials->Compute();
        g.ok = g.radials->Succeeded();
        radials = g.radials->Averages();
    }
    for (const std::size_t i : g.records) {
        FMContourInfo& r = records_[i];
        if (g.radials && g.ok) {
            r.Radial_HAT = radials;
            r.numRads = 360;
        }
        if (!DistancesOf(r, g.ok, kind_, distances_))
            r.Visible = ContourVisible::kHatError;
    }
    // Comes last, so a unit that threw is not counted and Finish refuses. Relaxed order is enough
    // for a bare count but does not publish the record writes: the caller has to join or otherwise
    // synchronise with the workers before Finish.
    ran_.fetch_add(1, std::memory_order_relaxed);
}

bool ConcurrentContours::Finish()
{
    // With no units at all this passes and Finish returns true, also when the object is not
    // available; hence Available has to be asked first.
    if (ran_.load() != Units())
        return false;
    for (auto& g : groups_) {
        if (!g->radials)
            continue;
        std::array<float, 360> radials{};
        // The call stands left of && so that it also runs for groups whose terrain failed; RunUnit
        // has already marked those records.
        if (!g->radials->Finish(radials) && g->ok) {
            // The answer changed on the way out (its report failed): as a terrain failure.
            for (const std::size_t i : g->records)
                records_[i].Visible = ContourVisible::kHatError;
        }
    }
    return true;
}

void Proc_DistToContour(bool terrainFlag, FMContourInfo& record)
{
    Proc_DistToContour(terrainFlag, record, ContourEngine().gContourKind);
}

void Proc_DistToContour(bool terrainFlag, FMContourInfo& record, int contourKind)
{
    // The list version needs a vector, so the record goes in as a copy and comes back whole,
    // including a Visible changed by a failure.
    std::vector<FMContourInfo> one{record};
    GCI_DistToContour(1, terrainFlag, one, contourKind);
    record = one.front();
}

void GCI_MexicanizeRadials(std::array<float, 360>& r)
{
    for (int s = 0; s < 8; ++s) {
        const int a = 45 * s;
        // The last sector runs from 315 back to 0, as there is no index 360.
        const int b = a + 45 == 360 ? 0 : a + 45;
        // Only the eight kept radials are read for the slope and none of them is written, so the
        // sectors do not affect each other. With 100 at 0 and 145 at 45 degrees the slope is 1,
        // giving 101, 102 and so on up to 144.
        const float slope = (r[static_cast<std::size_t>(b)] - r[static_cast<std::size_t>(a)]) / 45.0f;
        for (int d = a + 1; d <= a + 44; ++d)
            r[static_cast<std::size_t>(d)] = r[static_cast<std::size_t>(d - 1)] + slope;
    }
}

void FillIn(std::array<float, 360>& dist, int a, int b)
{
    // Also prevents a division by zero when a equals b. For 20 at azimuth 10 and 28 at 14 the step
    // is 2, and 11 to 13 become 22, 24 and 26.
    if (a >= b)
        return;
    const float step = (dist[static_cast<std::size_t>(b)] - dist[static_cast<std::size_t>(a)]) / static_cast<float>(b - a);
    for (int i = a + 1; i <= b - 1; ++i)
        dist[static_cast<std::size_t>(i)] = dist[static_cast<std::size_t>(i - 1)] + step;
}

void DistNtoDist360(std::array<float, 360>& d)
{
    auto at = [&d](int i) -> float& { return d[static_cast<std::size_t>(i)]; };
    int last = -1;
    for (int i = 359; i >= 0; --i)
        if (at(i) >= 0) {
            last = i;
            break;
        }
    // No azimuth is given: the array stays as it is. This also guarantees that the search for the
    // first one below ends.
    if (last < 0)
        return;
    int first = 0;
    while (at(first) < 0)
        ++first;
    // A single given value has no neighbour to draw a line to, so it becomes a circle.
    if (first == last) {
        d.fill(at(first));
        return;
    }
    int prev = first;
    // FillIn writes only behind j, so the test still sees the original values ahead. The first
    // pass has prev equal to j and does nothing.
    for (int j = first; j <= last; ++j)
        if (at(j) >= 0) {
            FillIn(d, prev, j);
            prev = j;
        }
    // The gap through north is 360 - last + first degrees wide. With 40 at 90 and 58 at 270 it is
    // 180 wide and the step is -0.1: 271 gets 57.9, 359 gets 49.1, 0 gets 49.0 and 89 gets 40.1.
    const float step = (at(first) - at(last)) / static_cast<float>(360 - last + first);
    for (int i = last + 1; i <= 359; ++i)
        at(i) = at(i - 1) + step;
    if (first == 0)
        return;
    if (first == 1) {
        at(0) = (at(359) + at(1)) / 2.0f;
        return;
    }
    // Azimuth 0 continues from 359 and is written on its own, because the loop below reads index i
    // - 1.
    at(0) = at(359) + step;
    for (int i = 1; i <= first - 1; ++i)
        at(i) = at(i - 1) + step;
}

void UpdateContourStation(FMContourInfo& old, FMContourInfo& target)
{
    try {
        // The cap is applied to the old record itself, so the caller's copy changes too.
        if (old.numRads > 360)
            old.numRads = 360;
        target = old;
        target.Radial_HAT = {};
        // A fixed-distance contour keeps the distances its old radial block gave.
        if (ContourVisible::IsFixedDistance(target.Visible))
            return;
        target.Dist_to_Cont = {};
        const ContourEngineState& s = ContourEngine();
        if (s.terrain.calcRadials)
            s.terrain.calcRadials(target.Site.Lat(), target.Site.Lon(), target.numRads, target.Radial_HAT, target.Tres);
        if (target.numRads > 7 && s.terrain.calcDistToContour)
            s.terrain.calcDistToContour(ErpPerDegree(target), target.Curve, target.dBu, target.Chan, target.Ant_AMSL,
                                        target.Radial_HAT, target.Dist_to_Cont);
    } catch (...) {
        DistTrap("modContour:UpdateContourStation:");
    }
}

/*
 * Finds what lies within reach of the resting pointer and puts its name in the map tooltip. The
 * station and tower tests gather candidates, sort them by distance and join their names; when
 * nothing turns up they hand over to PassOn, which picks a further test by the panel's analysis
 * flags. Those further tests show the single nearest hit or clear the tooltip. Contours and field
 * points come from two callbacks that must be installed first; until then those searches find
 * nothing. Distances are taken in NAD 83 and compared as floats in kilometres.
 */
#include "app/core/StoredFlags.h"
#include "app/jobview/modHitTests.h"

#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobview/MapLink.h"
#include "app/map/modMapState.h"
#include "platform/tools/ShownName.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "app/core/modSettings.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

using modPanelState::Panel;
using modPanelState::PanelList;

namespace hittests {

namespace {

ContourSource gContours;
FieldSource gFields;

void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":1", ask, std::current_exception());
}

float Reach()
{
    return static_cast<float>(MapState().MouseReach);
}

// Where the map's pointer rests, in the map's NAD 83.
const GeoPlace& Pointer() { return MapState().Pointer(); }

// The north and west parts that LatLonToKm also yields are dropped. The result is narrowed to
// float to match Reach, so the strict comparisons work on equal precision.
float DistanceKm(double lat1, double lon1, double lat2, double lon2)
{
    double n = 0, w = 0;
    return static_cast<float>(GeoCalc::Instance().LatLonToKm(lat1, lon1, lat2, lon2, n, w));
}

// The fallbacks when nothing of a test's own kind is near.
void PassOn()
{
    // The lowest set flag wins and one test runs. Flags 5 start rule 207, and MouseNearRing then
    // adds the contours by itself because the bit for 4 is set too. Rule 999 matches neither ring
    // query, so with flags 4 just the contours are searched.
    const auto& p = Panel();
    const GeoPlace pointer = Pointer();
    if (p.gAnalysisFlags & 1)
        MouseNearRing(pointer, 207);
    else if (p.gAnalysisFlags & 2)
        MouseNearRing(pointer, 215);
    else if (p.gAnalysisFlags & 4)
        MouseNearRing(pointer, 999);
    else if (p.rowSelected(PanelList::LbAnalysisA, p.gFieldMeasRow))
        MouseNearFieldMeasurement(pointer);
    else
        jobview::SetMapTooltip(QString());
}

}  // namespace

void SetContourSource(ContourSource source) { gContours = std::move(source); }
void SetFieldSource(FieldSource source) { gFields = std::move(source); }

// BuildListText compares this code with "AM", so it must be exactly two characters: "FMX" gives
// "FM", and "F" gives "F" and a blank.
QString ServiceCode(const QString& text) { return text.left(2).leftJustified(2, QLatin1Char(' ')); }

void SortByDistance(std::vector<NearItem_Type>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const NearItem_Type& a, const NearItem_Type& b) { return a.distance < b.distance; });
}

// A name taken into the list goes in with a comma and a blank before it, so A and B give ", A, B"
// and the callers remove the first comma. When no candidate is shown the text is empty, which they
// detect by a length below 2.
QString BuildListText(const std::vector<NearItem_Type>& sorted, int mode, bool amOn,
                      std::optional<std::pair<double, double>>& firstShown)
{
    const QString hidden = Globals().gHiddenMark;
    const QString highlight = Globals().gHighlightMark;
    QString text;
    for (const auto& c : sorted) {
        // An empty mark is contained in every string and would hide all the names, so it is ruled
        // out first.
        bool shown = hidden.isEmpty() || !c.name.contains(hidden);
        QString t;
        if (shown) {
            t = c.name.trimmed();
            if (!highlight.isEmpty() && t.contains(highlight))
                t = t.mid(highlight.size());
            // A right-to-left name keeps to itself, not taking the commas of
            // the list; a hidden character shows by its code.
            t = ListedName(t);
        }
        // In an AM job amOn is ignored, as AM rows are the job's own kind there. Candidates
        // without a service, such as towers, pass this test.
        if (mode != ModeAM && c.service == QLatin1String("AM"))
            shown = shown && amOn;
        if (shown) {
            if (!firstShown)
                firstShown = std::make_pair(c.lat, c.lon);
            if (!text.contains(QStringLiteral(", ") + t))
                text += QStringLiteral(", ") + t;
        }
    }
    return text;
}

// True when the two circles cut each other. With reach 2 and a ring of 10, a centre 9 km away
// hits, since 8 < 9 and 12 > 9. At 7 the pointer's circle lies wholly inside the ring, and at 12
// it just touches from outside, which does not count. A ring of radius 0 never hits, as d cannot
// be both above and below the reach.
bool RingHit(float reach, float rr, float d) { return std::fabs(reach - rr) < d && reach + rr > d; }

// Rounds to the nearest radial and wraps the top back to 0. With 72 radials a bearing of 358 gives
// 71.6, rounds to 72 and becomes 0, while 10 gives radial 2. An AM contour is read by whole
// degrees without regard to numRads, so it must carry at least 360 radials.
int RadialIndex(double bearing, int numRads, bool am)
{
    if (am) {
        int k = static_cast<int>(std::nearbyint(bearing));
        return k > 359 ? 0 : k;
    }
    int k = static_cast<int>(std::nearbyint(numRads / 360.0 * bearing));
    // Wrap at the contour's own radial count: the slot past the last radial
    // belongs to no bearing.
    return k >= numRads ? 0 : k;
}

QString FieldText(float freq, float value)
{
    return QStringLiteral("Freq =") + QString::number(freq, 'g', 7) + QStringLiteral(" : Value=") +
           QString::number(value, 'g', 7);
}

// Stations from tempdisplay and contour centres go into one list before sorting, so names of
// either kind mix by distance. Passing on depends on the names shown, not on the candidates found,
// so a pointer near hidden stations alone still reaches the ring and contour tests.
void MouseNearStation(const GeoPlace& pointer)
{
    const GeoPlace at = pointer.ToNad83();
    const double mLat = at.Lat(), mLon = at.Lon();
    try {
        const auto& p = Panel();
        const int mode = Globals().gProgramMode;
        const float r = Reach();
        std::vector<NearItem_Type> items;
        items.reserve(10);
        const QString job = Globals().gJobDBPath;
        if (QFileInfo::exists(job)) {
            db::Database d(job, db::OpenMode::ReadOnly);
            QString sql;
            if (mode == ModeAM) {
                const double w = MapState().MapWidth;
                const double h = MapState().MapHeight;
                // The factor is about the square root of 2, so the limit is the diagonal of a
                // square on the longer side: a map of 100 by 80 selects rows with target_distance
                // below 141.4.
                const float limit = static_cast<float>(std::max(w, h) * 1.414);
                sql = QStringLiteral("SELECT fac_callsign, lat, lon FROM tempdisplay WHERE target_distance <") +
                      QString::number(limit, 'g', 9) + QStringLiteral(";");
            } else if (mode == ModeTV) {
                sql = QStringLiteral("SELECT fac_callsign, lat83, lon83, vsd_service FROM tempdisplay WHERE target_clearance <") +
                      QString::number(p.MapRange) + QStringLiteral(";");
            } else {
                sql = QStringLiteral("SELECT fac_callsign, lat, lon, service FROM tempdisplay WHERE target_clearance_207 <") +
                      QString::number(p.MapRange) + QStringLiteral(";");
            }
            db::Statement st = d.Prepare(sql);
            while (st.Step()) {
                if (st.IsNull(1) || st.IsNull(2))
                    continue;   // a row without a position cannot be measured
                const double lat = st.GetDouble(1);
                const double lon = st.GetDouble(2);
                const float dist = DistanceKm(mLat, mLon, lat, lon);
                if (dist < r) {
                    NearItem_Type c;
                    c.name = st.GetText(0).trimmed();
                    // The AM query selects no service column, so the code is set here; there is no
                    // column 3 to read in that case.
                    c.service = mode == ModeAM ? QStringLiteral("AM") : ServiceCode(st.GetText(3).trimmed());
                    c.distance = dist;
                    c.lat = lat;
                    c.lon = lon;
                    items.push_back(c);
                }
            }
        }
        // An exact match and not a bit test: with further flags set, the contour centres stay out
        // of this list.
        if (p.gAnalysisFlags == 4 && mode != ModeTV && gContours) {
            for (const auto& c : gContours(mode)) {
                if (!c.counts)
                    continue;
                const float dist = DistanceKm(mLat, mLon, static_cast<float>(c.lat), static_cast<float>(c.lon));
                if (dist < r) {
                    NearItem_Type n;
                    n.name = mode == ModeAM ? c.namePart : c.namePart + QStringLiteral(": ") + c.suffix;
                    // An AM contour's suffix is a description and not a service, so the service is
                    // left empty.
                    n.service = mode == ModeAM ? QString() : ServiceCode(c.suffix);
                    n.distance = dist;
                    n.lat = c.lat;
                    n.lon = c.lon;
                    items.push_back(n);
                }
            }
        }
        SortByDistance(items);
        std::optional<std::pair<double, double>> first;
        QString text = BuildListText(items, mode, jobview::MapAMon(), first);
        if (text.size() < 2) {
            PassOn();
            return;
        }
        if (text.startsWith(QLatin1Char(',')))
            text.remove(0, 1);
        if (first && MapState().ShiftState == 1 && jobview::Map().snapTo &&
            mode != ModeTV) {
            const auto& st = modStationList::Current();
            const GeoPlace site =
                mode == ModeAM ? st.gJobAMStation.site.ToNad83() : st.gJobFMStation.site.Nad83().Place();
            // The snap needs the offset from the job's own station to the nearest listed position.
            // Note that snapTo takes west before north, the reverse of the order LatLonToKm fills
            // them in.
            double north = 0, west = 0;
            GeoCalc::Instance().LatLonToKm(site.Lat(), site.Lon(), first->first, first->second, north, west);
            jobview::Map().snapTo(west, north);
        }
        jobview::SetMapTooltip(text);
    } catch (...) {
        Trap("MouseNearStation");
    }
}

void MouseNearRegTwr(const GeoPlace& pointer)
{
    const GeoPlace at = pointer.ToNad83();
    const double mLat = at.Lat(), mLon = at.Lon();
    try {
        const QString structDb = StructWorkDB();
        std::vector<NearItem_Type> items;
        if (!structDb.isEmpty() && QFileInfo::exists(structDb)) {
            const double reach = MapState().MouseReach;
            // The query narrows the table to a box in degrees, and the distance test below then
            // decides, because the corners of the box lie farther away than the reach. At a reach
            // of 2 km and about 111 km per degree, dLat is near 0.018. Stored positions are in arc
            // seconds: 144000 / 3600 is 40 degrees.
            const double dLat = reach / GeoCalc::Instance().KmPerDegLat(mLat);
            const double dLon = reach / GeoCalc::Instance().KmPerDegLon(mLat);
            db::Database d(structDb, db::OpenMode::ReadOnly);
            // Ordered bounds, so BETWEEN selects the box whatever the signs.
            db::Statement st = d.Prepare(QStringLiteral(
                "SELECT * FROM Structure WHERE Lat/3600.0 BETWEEN ? AND ? AND Lon/3600.0 BETWEEN ? AND ?;"));
            st.Bind(1, std::min(mLat - dLat, mLat + dLat));
            st.Bind(2, std::max(mLat - dLat, mLat + dLat));
            st.Bind(3, std::min(mLon - dLon, mLon + dLon));
            st.Bind(4, std::max(mLon - dLon, mLon + dLon));
            const float r = static_cast<float>(reach);
            while (st.Step()) {
                try {
                    const double lat = st.GetDouble(QStringLiteral("Lat")) / 3600.0;
                    const double lon = st.GetDouble(QStringLiteral("Lon")) / 3600.0;
                    const float dist = DistanceKm(mLat, mLon, lat, lon);
                    if (r > dist) {
                        NearItem_Type c;
                        c.name = st.GetText(QStringLiteral("s_ID")).trimmed();
                        c.distance = dist;
                        c.lat = lat;
                        c.lon = lon;
                        items.push_back(c);
                    }
                } catch (...) {
                    // an unreadable row is passed over
                }
            }
        }
        if (!items.empty()) {
            SortByDistance(items);
            std::optional<std::pair<double, double>> first;
            QString text = BuildListText(items, Globals().gProgramMode, true, first);
            if (text.size() >= 2) {
                if (text.startsWith(QLatin1Char(',')))
                    text.remove(0, 1);
                jobview::SetMapTooltip(text);
            }
            return;
        }
        PassOn();
    } catch (...) {
        Trap("MouseNearRegTwr");
    }
}

void MouseNearRing(const GeoPlace& pointer, int rule)
{
    const GeoPlace at = pointer.ToNad83();
    const double mLat = at.Lat(), mLon = at.Lon();
    try {
        const auto& p = Panel();
        const float R = Reach();
        std::vector<NearItem_Type> hits;
        hits.reserve(10);
        if ((rule == 207 || rule == 215) && QFileInfo::exists(Globals().gJobDBPath)) {
            const QString sql =
                rule == 207
                    ? QStringLiteral("SELECT fac_callsign, lat, lon, service,  radius_207 as fclear FROM tempdisplay "
                                     "WHERE target_clearance_207 <") +
                          QString::number(p.MapRange) + QStringLiteral(";")
                    : QStringLiteral("SELECT fac_callsign, lat, lon, service, station_class, radius_215 as fclear FROM "
                                     "tempdisplay WHERE target_clearance_215 <") +
                          QString::number(p.MapRange) + QStringLiteral(";");
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            db::Statement st = d.Prepare(sql);
            const bool reduce = storedflags::Read(storedflags::kReduceRadii);
            while (st.Step()) {
                if (st.IsNull(QStringLiteral("lat")) || st.IsNull(QStringLiteral("lon")))
                    continue;
                const double lat = st.GetDouble(QStringLiteral("lat"));
                const double lon = st.GetDouble(QStringLiteral("lon"));
                const float dist = DistanceKm(mLat, mLon, lat, lon);
                float rr = static_cast<float>(st.GetDouble(QStringLiteral("fclear")));
                // The reduction takes 0.5 off each radius but stops at 0: 8.5 becomes 8.0 and 0.3
                // becomes 0, which RingHit then never reports.
                if (reduce) {
                    rr -= 0.5f;
                    if (rr < 0)
                        rr = 0;
                }
                if (RingHit(R, rr, dist)) {
                    NearItem_Type h;
                    h.name = st.GetText(QStringLiteral("fac_callsign")).trimmed();
                    h.service = ServiceCode(st.GetText(QStringLiteral("service")).trimmed());
                    h.distance = dist;
                    h.lat = lat;
                    h.lon = lon;
                    hits.push_back(h);
                }
            }
        }
        if (p.gAnalysisFlags & 4) {
            const NearItem_Type c = MouseNearContour(Pointer());
            if (!c.name.trimmed().isEmpty()) {
                NearItem_Type h;
                h.name = c.name.trimmed();
                h.distance = c.distance;
                hits.push_back(h);
            }
        }
        if (hits.empty()) {
            jobview::SetMapTooltip(QString());
            return;
        }
        // A ring hit carries the distance to its station, a contour hit the gap between pointer
        // and contour line, and the two are compared as they stand. On a tie the ring wins,
        // because min_element returns the first of equals and rings are added first.
        const auto best = std::min_element(hits.begin(), hits.end(), [](const NearItem_Type& a, const NearItem_Type& b) {
            return a.distance < b.distance;
        });
        jobview::SetMapTooltip(best->name);
    } catch (...) {
        Trap("MouseNearRing");
    }
}

void MouseNearFieldMeasurement(const GeoPlace& pointer)
{
    const GeoPlace at = pointer.ToNad83();
    const double mLat = at.Lat(), mLon = at.Lon();
    try {
        // Half the usual reach: at a reach of 2 km a point counts when it is under 1 km away.
        const float r = Reach() / 2.0f;
        struct Hit {
            float freq, value, distance;
        };
        std::vector<Hit> hits;
        if (gFields) {
            for (const auto& pt : gFields()) {
                if (pt.color < 1)
                    continue;
                const float d = DistanceKm(mLat, mLon, pt.lat, pt.lon);
                if (d < r)
                    hits.push_back({pt.freq, static_cast<float>(pt.val), d});
            }
        }
        if (hits.empty()) {
            jobview::SetMapTooltip(QString());
            return;
        }
        std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.distance < b.distance; });
        jobview::SetMapTooltip(FieldText(hits.front().freq, hits.front().value));
    } catch (...) {
        Trap("MouseNearFieldMeasurement");
    }
}

NearItem_Type MouseNearContour(const GeoPlace& pointer)
{
    const GeoPlace at = pointer.ToNad83();
    const double mLat = at.Lat(), mLon = at.Lon();
    NearItem_Type result;
    try {
        const float R = std::fabs(Reach());
        const int mode = Globals().gProgramMode;
        if (!gContours)
            return result;
        const auto list = gContours(mode);
        if (list.empty())
            return result;
        std::optional<NearItem_Type> best;
        for (const auto& c : list) {
            // A contour without radials has no entry to read, not even index 0, so it is skipped
            // before the lookup.
            if (!c.counts || c.radials.empty())
                continue;
            double range = 0, bearing = 0;
            const double cLat = static_cast<float>(c.lat);
            const double cLon = static_cast<float>(c.lon);
            GeoCalc::Instance().RangeBearing(cLat, mLon, mLat, cLon, range, bearing);
            const int k = RadialIndex(bearing, static_cast<int>(c.radials.size()), mode == ModeAM);
            // The gap counts in either direction, so a pointer inside the line is treated like one
            // outside: a range of 42 against a radial of 40.5 gives 1.5, which is near at a reach
            // of 2. On equal gaps the earlier contour stays.
            const float diff = static_cast<float>(std::fabs(range - c.radials[static_cast<std::size_t>(k)]));
            if (diff < R && (!best || diff < best->distance)) {
                NearItem_Type h;
                h.name = c.namePart + QStringLiteral(": ") + c.suffix;
                h.distance = diff;
                best = h;
            }
        }
        if (best)
            return *best;
        // A miss has distance 1000 here but 0 when there is no source or no contour at all, so
        // callers have to tell a miss by the empty name.
        result.distance = 1000;
    } catch (...) {
        Trap("MouseNearContour");
    }
    return result;
}

}  // namespace hittests

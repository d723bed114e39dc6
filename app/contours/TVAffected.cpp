/*
 * Tests a proposed TV facility against nearby stations by intersecting pairs of contour polygons.
 * RunTVAffected filters the station list, builds one station record and one proposal record per
 * remaining station, and asks GetTVContourDefn for levels twice, once with each side as the
 * protected one. Every record goes through the list `handled`, the shared state of a run, which
 * keeps a contour from being computed or filed twice. The caller supplies the computation, the
 * patterns and the check for used group names.
 */
#include "app/contours/TVAffected.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourDefn.h"
#include "app/core/Contour.h"

#include <exception>

int TVServiceOfJobClass(const QString& jobClass)
{
    // The array position is the service code returned, so the order must follow the TVService
    // constants 0 to 4.
    static const char* kClasses[5] = {"Digital TV", "Digital LPTV", "Analog LPTV", "Digital Cls A", "Analog Cls A"};
    for (int i = 0; i < 5; ++i)
        if (jobClass == QLatin1String(kClasses[i]))
            return i;
    return TVService::kNone;
}

// Case and outer spaces are ignored. An unlisted code gives kNone: such a station still counts as
// studied, but GetTVContourDefn has no rule for it, so it forms no pair.
int TVServiceOfStation(const QString& vsdService)
{
    const QString s = vsdService.trimmed().toUpper();
    if (s == QLatin1String("DT") || s == QLatin1String("DS") || s == QLatin1String("DD"))
        return TVService::kDigitalTV;
    if (s == QLatin1String("LD"))
        return TVService::kDigitalLPTV;
    if (s == QLatin1String("TX"))
        return TVService::kAnalogLPTV;
    if (s == QLatin1String("DC"))
        return TVService::kDigitalClassA;
    if (s == QLatin1String("CA"))
        return TVService::kAnalogClassA;
    return TVService::kNone;
}

// ID, Color and UseDepAngle take no part, so two stations with identical engineering values share
// one entry in a run, under the ID of whichever came first.
bool ContoursDiff(const TVContourInfo& a, const TVContourInfo& b)
{
    return a.ant == b.ant && a.Ant_AMSL == b.Ant_AMSL && a.ant_rot == b.ant_rot && a.APat == b.APat &&
           a.Chan == b.Chan && a.Curve == b.Curve && a.dBu == b.dBu && a.Site == b.Site &&
           a.mERP == b.mERP && a.Tres == b.Tres;
}

QString NextAffectedGroupName(int channel, const std::function<bool(const QString&)>& taken)
{
    // Ends at the first free number, so taken has to return false at some point. With Chan_30_1
    // and Chan_30_2 in use the answer is Chan_30_3.
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("Chan_%1_%2").arg(channel).arg(n);
        if (!taken(name))
            return name;
    }
}

namespace {

struct Handled {
    TVContourInfo record;
    bool ok = true;
    bool filed = false;
};

}  // namespace

TVAffectedResult RunTVAffected(const TVAffectedRun& run, const std::function<bool(const QString&)>& groupTaken)
{
    TVAffectedResult out;
    const TVContourInfo& p = run.proposal;
    const int band = GetTVBand(p.Chan);
    std::vector<Handled> handled;

    // The index in the list of a contour, computed when it is not there yet.
    auto take = [&](const TVContourInfo& r) -> std::size_t {
        // compute works on the stored copy and must leave the fields ContoursDiff compares
        // unchanged, or later look-ups would miss the entry and compute it again. Failed entries
        // stay listed too, so they are not retried.
        for (std::size_t i = 0; i < handled.size(); ++i)
            if (ContoursDiff(handled[i].record, r))
                return i;
        Handled h{r, true, false};
        try {
            if (run.compute)
                run.compute(h.record);
        } catch (const std::exception&) {
            h.ok = false;
        }
        handled.push_back(h);
        // An index rather than a reference, because the next take may grow the vector and move its
        // elements.
        return handled.size() - 1;
    };

    for (const TVAffectedStation& st : run.stations) {
        // Two channels outside the TV bands both give -1 and would pass as equal; the second test
        // drops them.
        if (GetTVBand(st.chan) != band || band < 0)
            continue;
        const int svc = TVServiceOfStation(st.service);
        const bool analogJob = run.jobService == TVService::kAnalogLPTV || run.jobService == TVService::kAnalogClassA;
        if (run.jobService < 0)
            continue;
        const double clearance = analogJob ? st.d2aClearance_km : st.d2dClearance_km;
        // As a negated less-than, this also skips a NaN clearance, along with one equal to the
        // range.
        if (!(clearance < run.mapRange_km))
            continue;
        ++out.studied;

        TVContourInfo s;
        s.ID = MakeContourID(QLatin1Char('*') + st.callsign.trimmed(), st.applicationId);
        s.Site = GeoPlace::Nad83(st.lat, st.lon);
        s.mERP = st.erpKw;
        s.Chan = static_cast<std::int16_t>(st.chan);
        s.Tres = p.Tres;
        s.numRads = 360;
        s.ant = QString::number(st.antennaId);
        // % keeps the sign of the dividend, hence the added 360: -90 becomes 270, and 450 becomes
        // 90.
        s.ant_rot = static_cast<std::int16_t>(((st.rotation % 360) + 360) % 360);
        s.Ant_AMSL = st.rcamsl_m;
        if (run.pattern) {
            s.APat = run.pattern(st.antennaId);
        } else {
            s.APat.fill(1.0f);
        }
        if (st.antennaId <= 0)
            s.ant = QStringLiteral("Omni");
        s.Color = 0xFF0000;
        // Rebuilt from the same proposal values for each station, so take finds the proposal's
        // contour again when a level and curve recur.
        TVContourInfo q;
        q.ID = MakeContourID(p.ID.left(23), kTVJobSiteKey);
        q.Site = p.Site;
        q.mERP = p.mERP;
        q.Chan = p.Chan;
        q.Tres = p.Tres;
        q.UseDepAngle = p.UseDepAngle;
        q.numRads = 360;
        q.ant = p.ant;
        q.ant_rot = p.ant_rot;
        q.Ant_AMSL = p.Ant_AMSL;
        q.APat = p.APat;
        q.Site_AMSL = p.Site_AMSL;
        q.Color = 0xFF;

        bool stationFailed = false;
        // A pair is filed when its two contours overlap: each contour once per
        // run, the first time it takes part in an overlapping pair.
        auto pair = [&](const TVContourInfo& sRec, const TVContourInfo& pRec) {
            const std::size_t si = take(sRec);
            const std::size_t pi = take(pRec);
            if (!handled[si].ok) {
                stationFailed = true;
                return;
            }
            if (!handled[pi].ok) {
                out.failed << ContourName(p.ID);
                return;
            }
            if (handled[si].filed && handled[pi].filed)
                return;
            Contour cs, cp;
            cs.Create(360, handled[si].record.Dist_to_Cont, handled[si].record.Site.Lon(), handled[si].record.Site.Lat(),
                      p.Site.Lon(), p.Site.Lat());
            cp.Create(360, handled[pi].record.Dist_to_Cont, handled[pi].record.Site.Lon(), handled[pi].record.Site.Lat(),
                      p.Site.Lon(), p.Site.Lat());
            std::vector<Polygon> pieces;
            if (cs.IntersectionWithContour(cp, pieces) < 1)
                return;
            if (out.groupName.isEmpty())
                out.groupName = NextAffectedGroupName(p.Chan, groupTaken);
            for (const std::size_t i : {si, pi})
                if (!handled[i].filed) {
                    handled[i].filed = true;
                    out.filed.push_back(handled[i].record);
                }
        };

        // The proposal interfering with the station.
        const int relToStation = TVRelationOfChannels(st.chan, p.Chan);
        // The desired service comes first: the station is protected here, so the proposal's mask
        // and offset apply. A digital TV station and a digital LPTV proposal, both on channel 30,
        // get 41 and 41 - 15 = 26.
        const TVContourDefn d1 =
            GetTVContourDefn(svc, run.jobService, band, run.proposalMask, run.proposalOffset, relToStation);
        if (d1.Valid()) {
            s.dBu = d1.ProtdBu;
            s.Curve = static_cast<std::int16_t>(d1.ProtCurve);
            q.dBu = d1.IntdBu;
            q.Curve = static_cast<std::int16_t>(d1.IntCurve);
            pair(s, q);
        }
        // The station interfering with the proposal.
        const int stMask = st.emissionMask.trimmed() == QLatin1String("T") ? 0 : 1;
        const bool stOffset = st.freqOffset.trimmed() == QLatin1String("+") || st.freqOffset.trimmed() == QLatin1String("-");
        const int relToProposal = TVRelationOfChannels(p.Chan, st.chan);
        const TVContourDefn d2 = GetTVContourDefn(run.jobService, svc, band, stMask, stOffset, relToProposal);
        if (d2.Valid()) {
            // The roles swap: q now carries the protected level and s the interfering one. take
            // stored copies, so overwriting both records leaves the earlier contours intact.
            q.dBu = d2.ProtdBu;
            q.Curve = static_cast<std::int16_t>(d2.ProtCurve);
            s.dBu = d2.IntdBu;
            s.Curve = static_cast<std::int16_t>(d2.IntCurve);
            pair(s, q);
        }
        if (stationFailed)
            out.failed << st.callsign.trimmed();
    }
    out.failed.removeDuplicates();
    return out;
}

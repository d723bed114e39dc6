/*
 * Fills the caller's list with the stations a group request can draw, taken from the job database
 * or from the host's station table. Each search replaces an empty result with one entry whose Key
 * is -1, so callers look at the first Key and not at the size. GetShortKeys passes a "DX" job to
 * the translator search and then, like GetTableKeys, lets ShowList offer the result for review.
 * Failures go to the error trap under the name of the function that met them.
 */
#include "app/contours/ContourKeys.h"

#include "app/allocation/ModInHouseTools.h"
#include "app/contours/StationRecord.h"
#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"

#include <exception>
#include <optional>

namespace {

void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modContour:") + procedure + ":", ask, std::current_exception());
}

ShortsList NoStation()
{
    ShortsListEntry e;
    e.Key = -1;
    return {e};
}

void ShowList(ShortsList& list, bool showList)
{
    const ContourQuestions& q = ContourEngine().questions;
    // The callback takes the list by reference and may empty it. An emptied list becomes the -1
    // entry again, so it does not look like a search that failed.
    if (showList && q.shortsList && !list.empty() && list.front().Key != -1) {
        q.shortsList(list);
        if (list.empty())
            list = NoStation();
    }
}

}  // namespace

void GetShortKeys(ShortsList& list, bool showList, float factor)
{
    try {
        if (JobClass().trimmed() == QLatin1String("DX")) {
            GCI_GetShortTranslators(list);
        } else {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            // With a factor of 1.2 and a radius_207 of 100, a station at 115 is listed (115 < 120)
            // and one at 120 is not.
            db::Statement st = d.Prepare(QStringLiteral(
                "SELECT application_id, target_distance, radius_207 FROM tempdisplay WHERE target_distance < radius_207 * ?1"
                " AND substr(fac_callsign, 1, 1) <> ?2 AND service <> 'AM' AND service <> 'TV' AND adjacency <> 'AdIF'"));
            st.BindAll(static_cast<double>(factor), Globals().gHiddenMark);
            // Rows are gathered apart from the caller's list, so an exception halfway leaves that
            // list as it was passed in.
            ShortsList rows;
            while (st.Step()) {
                ShortsListEntry e;
                e.Key = st.GetInt(0);
                const double dist = st.GetDouble(1), radius = st.GetDouble(2);
                // Read once here; the request builds the station's contours from the same rows.
                e.Station = std::make_shared<const StationRecord>(ReadStationRecord(d, e.Key));
                const int rule = Status_Rule(*e.Station, false);
                // At distance 110, radius 100 and factor 1.2 a row is listed, but under rule 45
                // its Use is false because 110 is not below 100.
                e.Use = (rule >= 40 && rule <= 49) ? dist < radius : true;
                rows.insert(rows.begin(), e);   // the last row of the query comes first
            }
            list = rows.empty() ? NoStation() : rows;
        }
        ShowList(list, showList);
    } catch (...) {
        Trap("GetShortKeys");
    }
}

void GetTableKeys(ShortsList& list, bool showList)
{
    try {
        const ContourHost& h = ContourEngine().host;
        const std::optional<std::vector<StationTableRow>> rows = h.stationTable ? h.stationTable() : std::nullopt;
        ShortsList out;
        if (rows) {
            for (const StationTableRow& r : *rows) {
                // The isEmpty test is needed because a QString contains the empty string, so an
                // empty mark would hide every row.
                if (!Globals().gHiddenMark.isEmpty() && r.callsign.contains(Globals().gHiddenMark))
                    continue;
                if (r.service == QLatin1String("FM") || r.service == QLatin1String("ED")) {
                    ShortsListEntry e;
                    e.Key = r.applicationId;
                    e.Use = true;
                    out.push_back(e);
                }
            }
        }
        list = out.empty() ? NoStation() : out;
        ShowList(list, showList);
    } catch (...) {
        Trap("GetTableKeys");
    }
}

void GCI_GetShortTranslators(ShortsList& list)
{
    list.clear();
    std::vector<ModInHouseTools::TranslatorNeighbour> found;
    try {
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        ModInHouseTools::FindTranslatorNeighbours(d, ContourJobChan(), 0.0, JobLat(), JobLon(), found);
    } catch (...) {
        Trap("GCI_GetShortTranslators");
    }
    // This also runs when the trap returns after a failed search; with nothing found the list then
    // ends as the -1 entry.
    for (const ModInHouseTools::TranslatorNeighbour& n : found) {
        ShortsListEntry e;
        e.Key = n.applicationId;
        e.Relation = static_cast<std::int16_t>(n.relation);
        e.StnClassText = n.stationClass;
        e.AltKey = -1;
        e.Use = true;
        list.push_back(e);
    }
    // Rows found but none near enough is the same as none found.
    if (list.empty())
        list = NoStation();
}

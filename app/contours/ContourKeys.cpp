#include "app/contours/ContourKeys.h"

#include "app/contours/StationRule.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

#include <cstdlib>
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
    if (showList && q.shortsList && !list.empty() && list.front().Key != -1) {
        q.shortsList(list);
        if (list.empty())
            list = NoStation();
    }
}

// Distance limit (km) by class and channel relation; nullopt: never taken.
std::optional<double> TranslatorLimit(const QString& cls, int relation)
{
    struct Row {
        const char* cls;
        double co, first, secondThird;   // < 0: never
    };
    static const Row rows[] = {{"B", 269, 223, 126},  {"B1", 241, 193, 108}, {"C", 239, 193, 117},
                               {"C0", 239, 193, 117}, {"C1", 239, 193, 117}, {"C2", 230, 184, 108},
                               {"C3", 221, 175, 99},  {"A", 206, 160, 84},   {"L1", 164, 118, -1},
                               {"DX", 173, 127, 51}};
    for (const Row& r : rows)
        if (cls == QLatin1String(r.cls)) {
            const double v = relation == 0 ? r.co : relation == 1 ? r.first : r.secondThird;
            return v < 0 ? std::nullopt : std::optional<double>(v);
        }
    return std::nullopt;
}

}  // namespace

void GetShortKeys(ShortsList& list, bool showList, float factor)
{
    try {
        if (JobClass().trimmed() == QLatin1String("DX")) {
            GCI_GetShortTranslators(list);
        } else {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
            db::Statement st = d.Prepare(QStringLiteral(
                "SELECT application_id, target_distance, radius_207 FROM tempdisplay WHERE target_distance < radius_207 * ?1"
                " AND substr(fac_callsign, 1, 1) <> ?2 AND service <> 'AM' AND service <> 'TV' AND adjacency <> 'AdIF'"));
            st.BindAll(static_cast<double>(factor), Globals().gHiddenMark);
            ShortsList rows;
            while (st.Step()) {
                ShortsListEntry e;
                e.Key = st.GetInt(0);
                const double dist = st.GetDouble(1), radius = st.GetDouble(2);
                const int rule = Status_Rule(e.Key, QString(), false);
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
    try {
        list.clear();
        const int chan = ContourJobChan();
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral(
            "SELECT application_id, lat, lon, station_channel, station_class FROM fm_data WHERE"
            " (app_service LIKE 'FX' OR app_service LIKE 'FL' OR app_service LIKE 'FM') AND"
            " (fm_dom_status LIKE 'LI%' OR fm_dom_status LIKE 'CP%' OR fm_dom_status LIKE 'STA'"
            " OR (fm_dom_status LIKE 'AP%' AND station_class LIKE 'FL')"
            " OR (fm_dom_status LIKE 'AP%' AND station_class LIKE 'DX'))"
            " AND station_channel BETWEEN ?1 AND ?2"));
        st.BindAll(chan - 3, chan + 3);
        bool anyRow = false;
        while (st.Step()) {
            anyRow = true;
            const int relation = std::abs(st.GetInt(3) - chan);
            const double lat = st.GetDouble(1) / 14400.0, lon = -st.GetDouble(2) / 14400.0;
            const double km = GeoCalc::Instance().Distance(JobLat(), JobLon(), lat, lon);
            const QString cls = st.IsNull(4) ? QString() : st.GetText(4).trimmed();
            const std::optional<double> limit = TranslatorLimit(cls, relation);
            if (!limit || !(km < *limit))
                continue;
            ShortsListEntry e;
            e.Key = st.GetInt(0);
            e.Relation = static_cast<std::int16_t>(relation);
            e.StnClassText = cls;
            e.AltKey = -1;
            e.Use = true;
            list.push_back(e);
        }
        // Rows found but none near enough is the same as none found.
        if (!anyRow || list.empty())
            list = NoStation();
    } catch (...) {
        Trap("GCI_GetShortTranslators");
    }
}

// The AM column set of the station lists: every antenna system of the AM job
// that passes the panel's frequency-relation, status and hours choices,
// measured from an origin (the proposed AM station for tempdisplay, the
// close-up centre for TempCloseUpDisplay). AM mode has no separations here.
#include "app/allocation/StationListSource.h"
#include "app/allocation/StationRecords.h"
#include "app/allocation/modStationList.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace modStationList {
namespace {

using source::Row;

const char* const kStatusLetters[9] = {"L", "C", "A", "MS", "P", "T", "D", "I", "U"};
const char* const kHoursLetters[6] = {"D", "N", "U", "C", "P", "R"};

QString Placeholders(int n)
{
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// The frequency windows of the close-up: each chosen relation stands for the
// frequencies within 5 kHz of its offset; windows that touch are merged.
std::vector<std::pair<double, double>> CloseUpWindows(float f, const std::array<bool, 11>& items)
{
    std::vector<std::pair<double, double>> w;
    if (items[0]) w.emplace_back(f - 5.0f, f + 5.0f);
    for (int r = 1; r <= 3; ++r) {
        if (!items[static_cast<std::size_t>(r)])
            continue;
        const float lo = 10.0f * static_cast<float>(r) - 5.0f, hi = 10.0f * static_cast<float>(r) + 5.0f;
        w.emplace_back(f + lo, f + hi);
        w.emplace_back(f - hi, f - lo);
    }
    std::sort(w.begin(), w.end());
    std::vector<std::pair<double, double>> merged;
    for (const auto& iv : w) {
        if (!merged.empty() && iv.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, iv.second);
        else
            merged.push_back(iv);
    }
    return merged;
}

struct Query {
    QString sql;
    QVariantList values;
};

Query StationQuery(const JobView& view, const AMBuildOptions& o, std::array<bool, 20>& flags)
{
    Query q;
    // Hours of operation. "Undefined" admits the systems whose code is none of
    // the six named codes (empty and Null included), as the hours word shows.
    QStringList hoursTerms;
    QVariantList hoursValues;
    QStringList letters;
    for (int i = 0; i < 6; ++i)
        if (view.amAffected2[static_cast<std::size_t>(4 + i)])
            letters << QLatin1String(kHoursLetters[i]);
    for (int i = 0; i < 7; ++i)
        flags[static_cast<std::size_t>(kAMHoursFlag0 + i)] = view.amAffected2[static_cast<std::size_t>(4 + i)];
    if (!letters.isEmpty()) {
        hoursTerms << QStringLiteral("UPPER(TRIM(hours_operation)) IN (%1)").arg(Placeholders(static_cast<int>(letters.size())));
        for (const auto& l : letters) hoursValues << l;
    }
    if (view.amAffected2[10]) {
        hoursTerms << QStringLiteral("(hours_operation IS NULL OR UPPER(TRIM(hours_operation)) NOT IN (%1))").arg(Placeholders(6));
        for (const char* l : kHoursLetters) hoursValues << QString::fromLatin1(l);
    }

    // Frequency relation.
    QString w;
    QVariantList wValues;
    const float f = view.JobFreq;
    if (o.closeUp) {
        const auto windows = CloseUpWindows(f, view.amAffected2);
        QStringList terms;
        for (const auto& [lo, hi] : windows) {
            terms << QStringLiteral("fac_frequency BETWEEN ? AND ?");
            wValues << lo << hi;
        }
        if (!terms.isEmpty())
            w = QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" OR "));
    } else {
        QVariantList freqs;
        if (view.amAffected2[0]) freqs << static_cast<double>(f);
        for (int r = 1; r <= 3; ++r)
            if (view.amAffected2[static_cast<std::size_t>(r)])
                freqs << static_cast<double>(f + 10.0f * static_cast<float>(r)) << static_cast<double>(f - 10.0f * static_cast<float>(r));
        for (int i = 0; i < 4; ++i)
            flags[static_cast<std::size_t>(kAMRelationFlag0 + i)] = view.amAffected2[static_cast<std::size_t>(i)];
        if (!freqs.isEmpty()) {
            w = QStringLiteral(" WHERE fac_frequency IN (%1)").arg(Placeholders(static_cast<int>(freqs.size())));
            wValues = freqs;
        }
    }

    // Status.
    QStringList status;
    for (int i = 0; i < 9; ++i) {
        flags[static_cast<std::size_t>(kAMStatusFlag0 + i)] = view.amStatus[static_cast<std::size_t>(i)];
        if (view.amStatus[static_cast<std::size_t>(i)])
            for (const QChar c : QString::fromLatin1(kStatusLetters[i])) status << QString(c);
    }

    q.sql = QStringLiteral(
                "SELECT dLon, dLat, power, am_dom_status, ant_mode, domestic_pattern, q_factor, q_factor_custom_ind, "
                "bad_data_switch, hours_operation, rms_theoretical, rms_standard, rms_augmented, ant_dir_ind, "
                "aug_count, tower_count, ant_sys_id, application_id, dummy_data_switch FROM am_ant_sys WHERE "
                "application_id IN (SELECT application_id FROM application WHERE "
                "facility_id IN (SELECT facility_id FROM application") +
            w + QStringLiteral("))");
    q.values = wValues;
    if (!status.isEmpty()) {
        q.sql += QStringLiteral(" AND UPPER(TRIM(am_dom_status)) IN (%1)").arg(Placeholders(static_cast<int>(status.size())));
        for (const auto& l : status) q.values << l;
    }
    if (!hoursTerms.isEmpty()) {
        q.sql += QStringLiteral(" AND (") + hoursTerms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
        q.values += hoursValues;
    }
    q.sql += QStringLiteral(";");
    return q;
}

// The first row of a one-parameter lookup, or nothing.
bool First(db::Statement& st, const QVariant& key)
{
    st.Reset();
    st.Bind(1, key);
    return st.Step();
}

// The list's text of a station-database number (a Null stays Null): a value that is not one
// number as a whole (stationlist::FieldNumber: "12abc", an infinity) is listed as no number, as
// an empty text is.
QVariant NumberText(const QVariant& v)
{
    if (v.isNull())
        return QVariant();
    const textnumber::Reading r = stationlist::FieldNumber(v);
    return QString::fromStdString(stationlist::HashNumberText(r.ok() ? r.value : 0.0));
}

QString CodeOf(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// The AM broadcast band in kHz (47 CFR 73.21: 535 to 1705 kHz; channel
// centres 540 to 1700), with room for a carrier 10 kHz beyond either end.
constexpr double kLowestKhz = 530.0;
constexpr double kHighestKhz = 1710.0;

// A stored frequency that is one: a number within the band.
std::optional<double> Khz(const QVariant& v)
{
    if (v.isNull())
        return std::nullopt;
    const textnumber::Reading r = stationlist::FieldNumber(v);
    if (!r.ok() || r.value < kLowestKhz || r.value > kHighestKhz)
        return std::nullopt;
    return r.value;
}

// The station a system is named by: its facility's call sign, else its
// application's key, else its own (for a system whose application key is
// none).
QString StationOf(db::Statement& callOf, const QVariant& application, const QVariant& system)
{
    QString call;
    if (First(callOf, application) && !callOf.IsNull(0))
        call = callOf.GetText(0).trimmed();
    callOf.Reset();
    if (!call.isEmpty())
        return call;
    bool whole = false;
    if (application.typeId() != QMetaType::QString && application.toLongLong(&whole) > 0 && whole)
        return QStringLiteral("application %1").arg(source::ShownValue(application));
    return QStringLiteral("antenna system %1").arg(source::ShownValue(system));
}

// The systems the list's query cannot select for a value of the file, not
// for the panel's choices: a key that is none, an application row missing,
// a status no choice names, or no frequency in the band. Each is named,
// once per build, as a row the list leaves out.
void NameSystemsNoQuerySelects(db::Database& job, db::Statement& callOf, std::vector<SetAsideRow>& setAside)
{
    db::Statement st = job.Prepare(QStringLiteral(
        "SELECT s.application_id, s.am_dom_status, (SELECT count(*) FROM application a WHERE a.application_id = "
        "s.application_id), (SELECT a.fac_frequency FROM application a WHERE a.application_id = s.application_id), "
        "s.ant_sys_id FROM am_ant_sys s;"));
    QStringList known;
    for (const char* letters : kStatusLetters)
        for (const QChar c : QString::fromLatin1(letters))
            known << QString(c);
    while (st.Step()) {
        const QVariant app = st.GetValue(0);
        const QVariant status = st.GetValue(1);
        const QVariant kHz = st.GetValue(3);
        const QString station = StationOf(callOf, app, st.GetValue(4));
        bool whole = false;
        const qlonglong key = app.toLongLong(&whole);
        if (st.IsNull(0) || !whole || key <= 0 || app.typeId() == QMetaType::QString) {
            setAside.push_back({station, QStringLiteral("application_id"), source::ShownValue(app),
                                QStringLiteral("is not a key (a whole number above 0)")});
        } else if (st.GetInt(2) == 0) {
            setAside.push_back({station, QStringLiteral("application_id"), source::ShownValue(app),
                                QStringLiteral("has no application row")});
        } else if (!known.contains(CodeOf(status).toUpper())) {
            setAside.push_back({station, QStringLiteral("am_dom_status"), source::ShownValue(status),
                                QStringLiteral("is no status the list knows (%1)").arg(known.join(QLatin1Char(' ')))});
        } else if (!Khz(kHz)) {
            setAside.push_back({station, QStringLiteral("fac_frequency"), source::ShownValue(kHz),
                                QStringLiteral("is not an AM frequency (%1 to %2 kHz)").arg(kLowestKhz).arg(kHighestKhz)});
        }
    }
}

}  // namespace

int BuildAMList(db::Database& job, const JobView& view, const AMBuildOptions& o, std::array<bool, 20>& flags,
                BuildProgress& progress)
{
    // AM distances on the sphere (great circle), as the AM rules measure them.
    const GeoCalc geo(true);
    db::Transaction tx(job);
    progress.step = 2;
    DropWorkTable(job, o.table);
    progress.step = 3;
    job.Exec(AMCreateSql(o.table));

    progress.step = 4;
    const Query q = StationQuery(view, o, flags);

    progress.step = 7;
    db::Statement st = job.Prepare(q.sql);
    int bind = 0;
    for (const QVariant& v : q.values)
        st.Bind(++bind, v);
    db::Statement app = job.Prepare(QStringLiteral(
        "SELECT DISTINCT facility_id, fac_frequency FROM application WHERE application_id = ?1;"));
    db::Statement facParty = job.Prepare(QStringLiteral("SELECT DISTINCT party_id FROM fac_party WHERE facility_id = ?1;"));
    db::Statement party = job.Prepare(QStringLiteral("SELECT DISTINCT party_name FROM party WHERE party_id = ?1;"));
    db::Statement eng = job.Prepare(QStringLiteral("SELECT station_class FROM am_eng_data WHERE facility_id = ?1;"));
    db::Statement intl = job.Prepare(QStringLiteral(
        "SELECT intl_class, intl_status FROM intl_tracking WHERE application_id = ?1;"));
    db::Statement facility = job.Prepare(QStringLiteral(
        "SELECT fac_callsign, comm_city, comm_state, fac_frequency FROM facility WHERE facility_id = ?1;"));
    db::Statement callOf = job.Prepare(QStringLiteral(
        "SELECT f.fac_callsign FROM application a JOIN facility f ON f.facility_id = a.facility_id WHERE "
        "a.application_id = ?1;"));
    stationlist::TableAppender table(job, o.table);

    progress.step = 9;
    const Row sys(st);
    const float f = view.JobFreq;
    int rows = 0;
    while (st.Step()) {
        // The system's keys and place: a value no system has costs the row,
        // which is named, not the list.
        double lon27 = 0, lat27 = 0;
        try {
            sys.IntIn(QStringLiteral("ant_sys_id"), 1, std::numeric_limits<std::int32_t>::max(),
                      QStringLiteral("is not a key (a whole number above 0)"));
            lat27 = sys.DoubleIn(QStringLiteral("dLat"), -90.0, 90.0, QStringLiteral("is not a latitude (-90 to 90)"));
            lon27 = sys.DoubleIn(QStringLiteral("dLon"), -180.0, 180.0, QStringLiteral("is not a longitude (-180 to 180)"));
            // A power no study can use costs the system, as its place does.
            sys.Power(QStringLiteral("power"));
        } catch (const source::BadValue& bad) {
            progress.setAside.push_back(
                {StationOf(callOf, sys.Value(QStringLiteral("application_id")), sys.Value(QStringLiteral("ant_sys_id"))),
                 bad.field(), bad.value(), bad.why()});
            continue;
        }
        const QVariant A = sys.Value(QStringLiteral("application_id"));
        QVariant F;
        // The application's frequency, else the facility's (the close-up's
        // own choice is the facility's); one outside the band is none.
        std::optional<double> g;
        if (First(app, A)) {
            F = app.GetValue(0);
            if (!o.closeUp)
                g = Khz(app.GetValue(1));
        }
        app.Reset();
        table.AddNew();

        QVariant partyName = QStringLiteral("Unknown");
        const bool hasParty = First(facParty, F) && !facParty.IsNull(0) && facParty.GetInt64(0) != 0;
        const QVariant P = hasParty ? facParty.GetValue(0) : QVariant();
        facParty.Reset();
        if (hasParty && First(party, P))
            partyName = party.GetValue(0);
        party.Reset();
        table.Set(QStringLiteral("party_name"), partyName);

        table.Set(QStringLiteral("station_class"), First(eng, F) ? eng.GetValue(0) : QVariant(QStringLiteral("?")));
        eng.Reset();
        if (First(intl, A)) {
            table.Set(QStringLiteral("intl_class"), intl.GetValue(0));
            table.Set(QStringLiteral("intl_status"), intl.GetValue(1));
        } else {
            table.Set(QStringLiteral("intl_class"), QStringLiteral("?"));
            table.Set(QStringLiteral("intl_status"), QStringLiteral("?"));
        }
        intl.Reset();
        if (First(facility, F)) {
            table.Set(QStringLiteral("fac_callsign"), facility.GetValue(0));
            table.Set(QStringLiteral("comm_city"), facility.GetValue(1));
            table.Set(QStringLiteral("comm_state"), facility.GetValue(2));
            if (const std::optional<double> ff = Khz(facility.GetValue(3)); o.closeUp || !g)
                g = ff ? ff : g;
        } else {
            table.Set(QStringLiteral("fac_callsign"), QStringLiteral("Unknown"));
            table.Set(QStringLiteral("comm_city"), QStringLiteral("Unknown"));
            // "Unknown" cannot fit the two-character column.
            table.Set(QStringLiteral("comm_state"), QStringLiteral("?"));
        }
        facility.Reset();

        const float kHz = static_cast<float>(g.value_or(0.0));
        table.Set(QStringLiteral("frequency"), static_cast<double>(kHz));
        table.Set(QStringLiteral("adjacency"), QString::fromStdString(stationlist::AMRelationText(kHz, f)));
        table.Set(QStringLiteral("application_id"), A);
        table.Set(QStringLiteral("facility_id"), F);
        table.Set(QStringLiteral("ant_sys_id"), sys.Value(QStringLiteral("ant_sys_id")));

        // The AM station database gives every system's site in NAD 27 (read and checked above).
        const GeoPlace site = GeoPlace::Nad27(lat27, lon27);
        stationlist::SiteToDBRec(site, table, false);

        for (const char* c : {"power", "ant_mode", "q_factor_custom_ind", "bad_data_switch", "ant_dir_ind", "aug_count",
                              "tower_count", "dummy_data_switch"})
            table.Set(QLatin1String(c), sys.Value(QLatin1String(c)));
        table.Set(QStringLiteral("am_dom_status"),
                  QString::fromStdString(stationlist::AMStatusWord(CodeOf(sys.Value(QStringLiteral("am_dom_status"))))));
        table.Set(QStringLiteral("domestic_pattern"),
                  QString::fromStdString(stationlist::AMPatternWord(CodeOf(sys.Value(QStringLiteral("domestic_pattern"))))));
        table.Set(QStringLiteral("hours_operation"),
                  QString::fromStdString(stationlist::AMHoursWord(CodeOf(sys.Value(QStringLiteral("hours_operation"))))));
        table.Set(QStringLiteral("q_Factor"), NumberText(sys.Value(QStringLiteral("q_factor"))));
        table.Set(QStringLiteral("rms_Theoretical"), NumberText(sys.Value(QStringLiteral("rms_theoretical"))));
        table.Set(QStringLiteral("rms_Standard"), NumberText(sys.Value(QStringLiteral("rms_standard"))));
        table.Set(QStringLiteral("rms_Augmented"), NumberText(sys.Value(QStringLiteral("rms_augmented"))));

        const auto m = source::MeasureFrom(geo, o.originLat, o.originLon, site);
        table.Set(QStringLiteral("target_bearing"), static_cast<int>(m.bearing));
        table.Set(QStringLiteral("offset_up"), m.north_km);
        table.Set(QStringLiteral("offset_right"), m.west_km);
        table.Set(QStringLiteral("target_distance"), m.distance_km);
        table.Update();
        ++rows;
    }
    if (!o.closeUp)
        NameSystemsNoQuerySelects(job, callOf, progress.setAside);
    progress.step = 10;
    tx.Commit();
    return rows;
}

}  // namespace modStationList

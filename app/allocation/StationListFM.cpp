// The FM column set of the station lists: FM stations of the job, TV channel 6
// stations when asked for, and every AM station, measured from an origin (the
// job centre for tempdisplay, the close-up centre for TempCloseUpDisplay).
#include "app/allocation/JobCoordinates.h"
#include "app/allocation/StationListSource.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modLookupTables.h"

#include <QRegularExpression>
#include <optional>

namespace modStationList {
namespace {

using source::Row;

// 73.211: a class C station needs at least 451 m HAAT; below that it is
// listed as "C*" (looked up as C, or as C0 when the map option says so).
constexpr double kClassCMinHaat_m = 451.0;

// Class text of a row as the lists normalise it.
std::string FMClassText(const Row& row, bool classCStarRule)
{
    std::string cls = QString::fromStdString(row.NoNull(QStringLiteral("station_class"))).trimmed().toStdString();
    if (classCStarRule && cls == "C") {
        // A class C station without a recorded height stays C: an unknown
        // height is no reason to lower its protection.
        const auto haat = row.OptDouble(QStringLiteral("haat_horiz_rc_mtr"));
        if (haat && *haat < kClassCMinHaat_m)
            cls = "C*";
    }
    return cls;
}

void SetPosition(FMStation_Type& s, double lat, double lon)
{
    s.lat = lat;
    s.lon = lon;
    stationlist::ToNad27(s.lon, s.lat, s.lon27, s.lat27);
}

void SetMeasure(FMStation_Type& s, const source::Measure& m)
{
    s.target_bearing = m.bearing;
    s.target_distance = m.distance_km;
    s.offset_up = m.north_km;
    s.offset_right = m.west_km;
}

// Adds the record as a new row; a failure inside the conversion is reported
// there and the row is stored with the columns written before it.
void AddRow(stationlist::TableAppender& table, const FMStation_Type& s)
{
    table.AddNew();
    try {
        stationlist::FMStationToDBRec(s, table);
    } catch (...) {
        bool ask = false;  // logged; the row keeps the columns written before
        modErrorTrap::ErrTrap("frmDispJobControl:FMStationToDBRec:1", ask, std::current_exception());
    }
    table.Update();
}

// Both clearances (distance less the separation) and their states.
void SetClearances(FMStation_Type& s)
{
    s.target_clearance_207 = s.target_distance - s.radius_207;
    s.clear_207 = stationlist::ClearanceState(s.target_clearance_207);
    s.target_clearance_215 = s.target_distance - s.radius_215;
    s.clear_215 = stationlist::ClearanceState(s.target_clearance_215);
}

// The engineering values of a TV channel 6 station from its tv6x_data row,
// read with failures ignored: a job without that table (or with a damaged
// one) lists its stations with service "TV" and the values cleared.
class TV6Extra {
public:
    explicit TV6Extra(db::Database& job)
    {
        try {
            if (job.TableExists(QStringLiteral("tv6x_data")))
                st_.emplace(job.Prepare(QStringLiteral("SELECT effective_erp, haat_rc_mtr, vsd_service, tv_dom_status "
                                                       "FROM tv6x_data WHERE application_id = ?1;")));
        } catch (const std::exception&) {
            st_.reset();
        }
    }
    void Fill(FMStation_Type& s)
    {
        s.service = "TV";
        if (!st_)
            return;
        try {
            st_->Reset();
            st_->Bind(1, static_cast<qint64>(s.application_id));
            if (st_->Step()) {
                const Row xr(*st_);
                s.service = xr.NoNull(QStringLiteral("vsd_service"));
                s.fm_dom_status = xr.NoNull(QStringLiteral("tv_dom_status"));
                if (auto v = xr.OptDouble(QStringLiteral("effective_erp"))) s.horiz_erp = static_cast<float>(*v);
                if (auto v = xr.OptDouble(QStringLiteral("haat_rc_mtr"))) s.haat_horiz_rc_mtr = static_cast<float>(*v);
            }
            st_->Reset();
        } catch (const std::exception&) {
            st_->Reset();
        }
    }

private:
    std::optional<db::Statement> st_;
};

bool TV6RowsWanted(const JobView& view)
{
    if (!view.tv6Selected)
        return false;
    const int c = view.JobChan;
    if (c >= 201 && c <= 220)
        return true;
    const QString cls = view.JobClass.trimmed();
    return c == 253 && cls != QLatin1String("L1") && cls != QLatin1String("L2");
}

// The list joins the party itself, keeping stations without one (a What-If
// station is written with party 0, which the job may not hold). A join term
// in the caller's clause would drop those rows again, so it is taken as made.
QString WithoutPartyJoin(const QString& clause)
{
    static const QRegularExpression join(QStringLiteral("party\\.party_id\\s*=\\s*fm_data\\.party_id"),
                                         QRegularExpression::CaseInsensitiveOption);
    return QString(clause).replace(join, QStringLiteral("1 = 1"));
}

}  // namespace

int BuildFMList(db::Database& job, const FMStation_Type& proposed, const JobView& view, const SqlCondition& where,
                const FMBuildOptions& o, BuildProgress& progress)
{
    const GeoCalc geo(false);  // 47 CFR 73.208(c), the method of the FM separation rules
    db::Transaction tx(job);
    progress.step = 2;
    DropWorkTable(job, o.table);
    progress.step = 3;
    job.Exec(FMCreateSql(o.table, o.withFacType));

    progress.step = 4;
    const QString fmSql = QStringLiteral(
                              "SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                              "asd_service, lat, lon, fm_dom_status, horiz_erp, haat_horiz_rc_mtr, station_class, "
                              "rule_73_215_req_ind, intl_class, border_code, application_id, party.party_name "
                              "FROM fm_data LEFT JOIN party ON party.party_id = fm_data.party_id WHERE (") +
                          WithoutPartyJoin(where.text) + QStringLiteral(");");
    stationlist::TableAppender table(job, o.table);
    FMStation_Type s;
    int rows = 0;

    progress.step = 7;
    {
        db::Statement st = job.Prepare(fmSql);
        int i = 0;
        for (const QVariant& v : where.values)
            st.Bind(++i, v);
        const Row row(st);
        while (st.Step()) {
            stationlist::ClearStation(s);
            s.application_id = row.Int32(QStringLiteral("application_id"));
            s.service = s.application_id >= kFirstUserApplicationId ? "ED" : "FM";
            s.station_channel = row.Int16(QStringLiteral("station_channel"));
            s.chan_adj = stationlist::ChannelRelation(proposed.station_channel, s.station_channel);
            s.adjacency = stationlist::RelationText(s.chan_adj);
            s.station_class_num = ClassStrToNum(QString::fromStdString(FMClassText(row, o.classCStarRule)));
            s.intl_class_num = ClassStrToNum(QString::fromStdString(row.NoNull(QStringLiteral("intl_class"))));
            SetPosition(s, jobcoords::LatDegrees(row.Double(QStringLiteral("lat"))),
                        jobcoords::LonDegrees(row.Double(QStringLiteral("lon"))));
            s.fac_callsign = QString::fromStdString(row.Text(QStringLiteral("fac_callsign"))).trimmed().toStdString();
            s.rule_73_215_req_ind =
                QString::fromStdString(row.NoNull(QStringLiteral("rule_73_215_req_ind"))).trimmed().toStdString();
            s.comm_city = row.NoNull(QStringLiteral("comm_city"));
            s.comm_state = row.NoNull(QStringLiteral("comm_state"));
            s.border_code = QString::fromStdString(row.NoNull(QStringLiteral("border_code"))).trimmed().toStdString();
            SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));

            s.radius_207 = modMinSep::LookupMinSep(proposed, s, 0);
            // 73.215 distances apply to commercial channels (221 and up) only;
            // a station across the border is held to its treaty distance in
            // both columns, whatever its channel.
            if (s.border_code == "A")
                s.radius_215 = s.radius_207;
            else
                s.radius_215 = s.station_channel <= 220 ? 0 : modMinSep::LookupMinSep(proposed, s, 1);
            SetClearances(s);

            // Optional values: one that is Null or unreadable stays cleared.
            if (auto v = row.OptDouble(QStringLiteral("horiz_erp"))) s.horiz_erp = static_cast<float>(*v);
            if (auto v = row.OptDouble(QStringLiteral("vert_erp"))) s.vert_erp = static_cast<float>(*v);
            if (auto v = row.OptDouble(QStringLiteral("facility_id"))) s.facility_id = static_cast<std::int32_t>(*v);
            s.asd_service = row.NoNull(QStringLiteral("asd_service"));
            if (auto v = row.OptDouble(QStringLiteral("haat_horiz_rc_mtr")))
                s.haat_horiz_rc_mtr = static_cast<float>(*v);
            s.fm_dom_status = row.NoNull(QStringLiteral("fm_dom_status"));
            s.party_name = row.NoNull(QStringLiteral("party_name"));
            AddRow(table, s);
            ++rows;
        }
    }

    progress.step = 9;
    if (TV6RowsWanted(view)) {
        db::Statement st = job.Prepare(QStringLiteral(
            "SELECT lat, lon, fac_callsign, fac_zone, comm_city, comm_state, application_id, party.party_name "
            "FROM tv6_data LEFT JOIN party ON party.party_id = tv6_data.party_id;"));
        TV6Extra extra(job);
        const Row row(st);
        while (st.Step()) {
            stationlist::ClearStation(s);
            s.application_id = row.Int32(QStringLiteral("application_id"));
            extra.Fill(s);
            s.chan_adj = 5;
            s.fac_callsign = row.Text(QStringLiteral("fac_callsign"));
            SetPosition(s, jobcoords::LatDegrees(row.Double(QStringLiteral("lat"))),
                        jobcoords::LonDegrees(row.Double(QStringLiteral("lon"))));
            s.zone_index = QString::fromStdString(row.NoNull(QStringLiteral("fac_zone"))).trimmed() == QLatin1String("1") ? 0 : 1;
            s.comm_city = row.Text(QStringLiteral("comm_city"));
            s.comm_state = row.Text(QStringLiteral("comm_state"));
            SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));
            // 73.207(c): the channel 6 distances hold under either rule.
            s.radius_207 = modMinSep::LookupMinSep(proposed, s, 0);
            s.radius_215 = modMinSep::LookupMinSep(proposed, s, 0);
            SetClearances(s);
            s.station_class_num = -1;
            s.intl_class_num = -1;
            s.adjacency = stationlist::RelationText(5);
            s.party_name = row.NoNull(QStringLiteral("party_name"));
            AddRow(table, s);
            ++rows;
        }
    }

    progress.step = 10;
    {
        db::Statement st = job.Prepare(QStringLiteral(
            "SELECT ant_mode, lat, lon, fac_callsign, comm_city, comm_state, application_id, party.party_name "
            "FROM am_data LEFT JOIN party ON party.party_id = am_data.party_id;"));
        const Row row(st);
        while (st.Step()) {
            stationlist::ClearStation(s);
            s.application_id = row.Int32(QStringLiteral("application_id"));
            s.service = "AM";
            s.ant_mode = row.Text(QStringLiteral("ant_mode"));
            s.fac_callsign = row.Text(QStringLiteral("fac_callsign"));
            s.comm_city = row.Text(QStringLiteral("comm_city"));
            s.comm_state = row.Text(QStringLiteral("comm_state"));
            SetPosition(s, jobcoords::LatDegrees(row.Double(QStringLiteral("lat"))),
                        jobcoords::LonDegrees(row.Double(QStringLiteral("lon"))));
            SetMeasure(s, source::MeasureFrom(geo, o.originLat, o.originLon, s.lat, s.lon));
            // The keep-away radius around an AM tower: larger for a
            // directional array. No clearance state is given.
            s.radius_207 = (!s.ant_mode.empty() && s.ant_mode[0] == 'D') ? 3.2 : 0.8;
            s.radius_215 = s.radius_207;
            s.target_clearance_207 = s.target_distance - s.radius_207;
            s.target_clearance_215 = s.target_distance - s.radius_215;
            s.station_class_num = -1;
            s.intl_class_num = -1;
            s.adjacency = stationlist::RelationText(-1);
            s.party_name = row.NoNull(QStringLiteral("party_name"));
            AddRow(table, s);
            ++rows;
        }
    }
    progress.step = 11;
    tx.Commit();
    return rows;
}

}  // namespace modStationList

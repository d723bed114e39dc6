// The TV column set of tempdisplay (and of the close-up's TempCloseUpDisplay):
// every TV engineering record of the job that the station table's choices
// admit, with its digital-into-digital and digital-into-analog clearances
// against the proposed channel.
#include "app/allocation/StationListSource.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/BiasedSite.h"
#include "app/core/TVChannels.h"
#include "app/core/modErrorTrap.h"
#include "platform/db/DbError.h"

#include <cstdlib>

namespace modStationList {
namespace {

using source::Row;

// The zone of an engineering row: -1 when blank (or Null), else its number.
std::int16_t ZoneNumber(const Row& row)
{
    const QString z = QString::fromStdString(row.NoNull(QStringLiteral("fac_zone"))).trimmed();
    if (z.isEmpty())
        return -1;
    bool ok = false;
    const int n = z.toInt(&ok);
    if (!ok || n < -32768 || n > 32767)
        throw source::BadValue(QStringLiteral("fac_zone"), source::ShownValue(z), QStringLiteral("is not a zone number"),
                               13, QStringLiteral("Type mismatch: fac_zone \"%1\"").arg(z));
    return static_cast<std::int16_t>(n);
}

// How a row is named to the user: its facility's call sign, else the
// application's, else its application id as stored.
QString StationNamed(const Row& row, db::Statement& callsign)
{
    const QVariant facility = row.Value(QStringLiteral("facility_id"));
    if (!facility.isNull()) {
        callsign.Reset();
        callsign.Bind(1, facility);
        const bool found = callsign.Step() && !callsign.IsNull(0);
        const QString name = found ? callsign.GetText(0).trimmed() : QString();
        callsign.Reset();
        if (!name.isEmpty())
            return name;
    }
    const QString own = QString::fromStdString(row.NoNull(QStringLiteral("fac_callsign"))).trimmed();
    if (!own.isEmpty())
        return own;
    return QStringLiteral("application %1").arg(source::ShownValue(row.Value(QStringLiteral("application_id"))));
}

}  // namespace

int BuildTVList(db::Database& job, const TVStation_Type& proposed, std::int16_t proposedChannel,
                const SqlCondition& where, BuildProgress& progress, const TVBuildOptions& options)
{
    // TV distances are measured as 47 CFR 73.208(c) prescribes for FM: the
    // same flat-earth method (73.611 refers to it).
    const GeoCalc geo(false);
    db::Transaction tx(job);
    progress.step = 2;
    DropWorkTable(job, options.table);
    progress.step = 3;
    job.Exec(TVCreateSql(options.table));
    const GeoPlace proposedSite = proposed.site.ToNad83();
    const double originLat = options.ownOrigin ? options.originLat : proposedSite.Lat();
    const double originLon = options.ownOrigin ? options.originLon : proposedSite.Lon();

    progress.step = 4;
    const QString sql =
        QStringLiteral("SELECT t.border_code, t.fac_zone, t.facility_id, t.effective_erp, t.tv_dom_status, "
                       "t.rcamsl_horiz_mtr, t.station_channel, t.biased_lat, t.biased_long, t.application_id, "
                       "a.app_arn, a.app_service, a.comm_city, a.comm_state, a.fac_callsign "
                       "FROM tv_eng_data t, application a WHERE ") +
        where.text + QStringLiteral(";");
    db::Statement st = job.Prepare(sql);
    int bind = 0;
    for (const QVariant& v : where.values)
        st.Bind(++bind, v);
    db::Statement callsign = job.Prepare(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?1;"));
    db::Statement owner = job.Prepare(QStringLiteral(
        "SELECT party_name FROM party WHERE party_id IN (SELECT party_id FROM fac_party WHERE facility_id = ?1);"));
    stationlist::TableAppender table(job, options.table);

    progress.step = 5;
    const Row row(st);
    TVStation_Type s;
    int rows = 0;
    while (st.Step()) {
        stationlist::ClearTVStation(s);
        // The values the list measures and judges by: one that cannot be
        // taken (a Null, a text in a number column, a channel or a place no
        // station has) costs its row, which is named, not the list.
        try {
            s.application_id = row.Int32(QStringLiteral("application_id"));
            s.facility_id = row.Int32(QStringLiteral("facility_id"));
            s.station_channel = static_cast<std::int16_t>(
                row.IntIn(QStringLiteral("station_channel"), kFirstTVChannel, kLastTVChannel,
                          QStringLiteral("is not a TV channel (%1 to %2)").arg(kFirstTVChannel).arg(kLastTVChannel)));
            s.site = biasedsite::OfTVJob(
                row.DoubleIn(QStringLiteral("biased_lat"), 0.0, 180.0, QStringLiteral("is not a biased latitude (0 to 180)")),
                row.DoubleIn(QStringLiteral("biased_long"), 0.0, 360.0,
                             QStringLiteral("is not a biased longitude (0 to 360)")));
            // A power no study can use costs the row here, so no study of
            // the list and no contour drawn from it meets it.
            if (auto v = row.Power(QStringLiteral("effective_erp")))
                s.effective_erp = static_cast<float>(*v);
        } catch (const source::BadValue& bad) {
            progress.setAside.push_back({StationNamed(row, callsign), bad.field(), bad.value(), bad.why()});
            continue;
        }
        const auto m = source::MeasureFrom(geo, originLat, originLon, s.site);
        s.target_bearing = m.bearing;
        s.offset_up = m.north_km;
        s.offset_right = m.west_km;
        s.target_distance = m.distance_km;
        s.chan_adj = static_cast<std::int16_t>(std::abs(proposedChannel - s.station_channel));
        s.D2A_clearance = s.target_distance - modMinSep::LookupTVMinSep(1, s.chan_adj);
        s.target_clearance = s.target_distance - modMinSep::LookupTVMinSep(0, s.chan_adj);
        // Descriptive values: a Null shows as empty (or 0) instead of ending
        // the whole list.
        s.vsd_service = row.NoNull(QStringLiteral("app_service"));
        s.border_code = row.NoNull(QStringLiteral("border_code"));
        s.comm_city = row.NoNull(QStringLiteral("comm_city"));
        s.comm_state = row.NoNull(QStringLiteral("comm_state"));
        s.tv_dom_status = row.NoNull(QStringLiteral("tv_dom_status"));
        try {
            s.fac_zone = ZoneNumber(row);
        } catch (const source::BadValue& bad) {
            progress.setAside.push_back({StationNamed(row, callsign), bad.field(), bad.value(), bad.why()});
            continue;
        }
        if (auto v = row.OptDouble(QStringLiteral("rcamsl_horiz_mtr"))) s.rcamsl_horiz_mtr = static_cast<float>(*v);

        callsign.Reset();
        callsign.Bind(1, static_cast<qint64>(s.facility_id));
        if (callsign.Step())
            s.fac_callsign = callsign.GetText(0).trimmed().toStdString();
        else
            s.fac_callsign = QString::fromStdString(row.NoNull(QStringLiteral("fac_callsign"))).trimmed().toStdString();
        callsign.Reset();

        owner.Reset();
        owner.Bind(1, static_cast<qint64>(s.facility_id));
        s.party_name = "Unknown";
        if (owner.Step() && !owner.IsNull(0))
            s.party_name = owner.GetText(0).trimmed().toStdString();
        owner.Reset();

        table.AddNew();
        try {
            stationlist::TVStationToDBRec(s, table);
            table.Set(QStringLiteral("offset_up"), s.offset_up);
            table.Set(QStringLiteral("offset_right"), s.offset_right);
        } catch (...) {
            bool ask = false;  // logged; the row keeps the columns written before
            modErrorTrap::ErrTrap("frmDispJobControl:TVStationToDBRec:1", ask, std::current_exception());
        }
        table.Update();
        ++rows;
    }
    // An engineering row whose application row is gone (or whose key no
    // longer matches one) is no station the query can see: it is named, not
    // silently missing from the list.
    db::Statement orphans = job.Prepare(QStringLiteral(
        "SELECT t.application_id, t.facility_id, NULL AS fac_callsign FROM tv_eng_data t WHERE NOT EXISTS "
        "(SELECT 1 FROM application a WHERE a.application_id = t.application_id) ORDER BY t.rowid;"));
    const Row orphan(orphans);
    while (orphans.Step())
        progress.setAside.push_back({StationNamed(orphan, callsign), QStringLiteral("application_id"),
                                     source::ShownValue(orphan.Value(QStringLiteral("application_id"))),
                                     QStringLiteral("has no application row")});
    progress.step = 6;
    tx.Commit();
    return rows;
}

}  // namespace modStationList

/*
 * Acts on the station held in the shared panel state, since the handlers take no arguments. Each
 * menu handler gives up while the program is busy and hands exceptions to the error trap. Value
 * and Pair do the reading and throw when there is nothing to read, so a missing row ends a handler
 * before it moves the map or writes. Hiding and deleting then signal the change, by the job's
 * changed state or a repaint.
 */
#include "app/jobview/modGridActions.h"

#include "app/allocation/JobCoordinates.h"
#include "app/allocation/modPanelState.h"
#include "app/core/BiasedSite.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/MapLink.h"
#include "platform/db/Database.h"

using modPanelState::Panel;

namespace gridactions {

namespace {
std::function<void(const QString&, long)> gRemover;

void Trap(const char* procedure)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + procedure + ":1", ask, std::current_exception());
}

// A missing row and a NULL column both end as error 3021, so callers get a usable value or an
// exception. The sql text must carry one placeholder for the id.
QVariant Value(db::Database& d, const QString& sql, long id)
{
    const auto v = d.QueryValue(sql, static_cast<qint64>(id));
    if (!v || v->isNull())
        throw ErrObject(3021, "No current record.", "frmMain");
    return *v;
}

// Table and column names are joined into the SQL text, so they have to be names fixed in the code;
// the id alone is bound. Either of the two queries throws when its value is NULL.
std::pair<double, double> Pair(db::Database& d, const QString& table, const QString& latCol, const QString& lonCol,
                               long id)
{
    const QString where = QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE application_id = ?");
    const double lat = Value(d, QStringLiteral("SELECT ") + latCol + where, id).toDouble();
    const double lon = Value(d, QStringLiteral("SELECT ") + lonCol + where, id).toDouble();
    return {lat, lon};
}
}  // namespace

void SetEditedRecordRemover(std::function<void(const QString&, long)> remover) { gRemover = std::move(remover); }

std::optional<GeoPlace> StationCentre()
{
    const auto& p = Panel();
    const QString& src = p.gPopupSource;
    if (!src.contains(QLatin1String("frmDispJob")))
        return std::nullopt;
    db::Database d(Globals().gJobDBPath, db::OpenMode::ReadOnly);
    // The program mode decides before the service in gPopupSource: an AM or TV job reads one fixed
    // table whatever suffix the source carries.
    const int mode = Globals().gProgramMode;
    if (mode == ModeAM) {
        const auto [lat27, lon27] =
            Pair(d, QStringLiteral("am_ant_sys"), QStringLiteral("dLat"), QStringLiteral("dLon"), p.gSelAppID);
        return GeoPlace::Nad27(lat27, lon27);
    }
    if (mode == ModeTV) {
        const auto [blat, blon] =
            Pair(d, QStringLiteral("tv_eng_data"), QStringLiteral("biased_lat"), QStringLiteral("biased_long"), p.gSelAppID);
        return biasedsite::OfTVJob(blat, blon);
    }
    // Later tests overwrite earlier ones, so a source holding both ":FM" and ":TV" ends with
    // tv6_data.
    QString table;
    if (src.contains(QLatin1String(":FM")) || src.contains(QLatin1String(":ED")))
        table = QStringLiteral("fm_data");
    if (src.contains(QLatin1String(":AM")))
        table = QStringLiteral("am_data");
    for (const char* tv : {":TV", ":TX", ":DT", ":CA"})
        if (src.contains(QLatin1String(tv)))
            table = QStringLiteral("tv6_data");
    if (table.isEmpty())
        return std::nullopt;
    // An FM job's tables hold NAD 83, where the job's builder moved every site.
    const auto [lat, lon] = Pair(d, table, QStringLiteral("lat"), QStringLiteral("lon"), p.gSelAppID);
    return GeoPlace::Nad83(jobcoords::LatDegrees(lat), jobcoords::LonDegrees(lon));
}

void mnuPUMapCenterHere_Click()
{
    if (Globals().gBusy)
        return;
    try {
        // The map's centre is NAD 83.
        if (const auto c = StationCentre(); c && jobview::Map().recenter)
            jobview::Map().recenter(c->ToNad83().Lat(), c->ToNad83().Lon());
    } catch (...) {
        Trap("mnuPUMapCenterHere_Click");
    }
}

namespace {
void SetHidden(bool hide, const char* procedure)
{
    if (Globals().gBusy)
        return;
    // Hiding marks the call sign in fm_data, which only FM jobs have.
    if (Globals().gProgramMode != ModeFM)
        return;
    try {
        auto& p = Panel();
        db::Database d(Globals().gJobDBPath, db::OpenMode::ReadWrite);
        // Reading first also proves that the row exists: Value throws for an unknown id, and
        // neither the update nor the changed state is reached.
        const QString stored =
            Value(d, QStringLiteral("SELECT fac_callsign FROM fm_data WHERE application_id = ?"), p.gSelAppID).toString();
        QString call;
        if (hide) {
            // The highlight mark comes off before the hidden mark goes on. If the marks were * and
            // #, a stored *ABC would become #ABC.
            QString bare = stored.trimmed();
            const QString hl = Globals().gHighlightMark;
            if (!hl.isEmpty() && bare.contains(hl))
                bare = bare.mid(hl.size());
            call = (Globals().gHiddenMark + bare).trimmed();
        } else {
            call = stored.mid(1);
        }
        d.Execute(QStringLiteral("UPDATE fm_data SET fac_callsign = ? WHERE application_id = ?"), call,
                  static_cast<qint64>(p.gSelAppID));
        // Set after the update, so a failed write leaves gNewCallsign and the job's changed state
        // as they were.
        p.gNewCallsign = call;
        SetJobChanged(true);
    } catch (...) {
        Trap(procedure);
    }
}
}  // namespace

void mnuPUGridHide_Click() { SetHidden(true, "mnuPUGridHide_Click"); }
void mnuPUGridunHide_Click() { SetHidden(false, "mnuPUGridunHide_Click"); }

void mnuPUGridDeleteEdited_Click()
{
    if (Globals().gBusy)
        return;
    const auto& p = Panel();
    // Only an AM job's own edited stations: an id left over from an earlier
    // AM job never reaches another job's tables.
    if (Globals().gProgramMode != ModeAM || p.gSelAntSysID <= 19999999)
        return;
    try {
        // An installed remover takes over the whole deletion and gets no facility or application
        // id; those serve the built-in path below.
        if (gRemover) {
            gRemover(Globals().gJobDBPath, p.gSelAntSysID);
        } else {
            db::Database d(Globals().gJobDBPath, db::OpenMode::ReadWrite);
            db::Transaction t(d);
            for (const QString& table : d.Tables())
                if (d.ColumnExists(table, QStringLiteral("ant_sys_id")))
                    d.Execute(QStringLiteral("DELETE FROM ") + db::Database::QuoteIdentifier(table) +
                                  QStringLiteral(" WHERE ant_sys_id = ?"),
                              static_cast<qint64>(p.gSelAntSysID));
            // These two tables are keyed by their own ids, and each id is tested by itself. An
            // edited system with facility 12345 and application 20000007 loses its application row
            // here but keeps the facility row.
            for (const char* t2 : {"facility", "application"}) {
                const QString table = QString::fromLatin1(t2);
                const QString key = table == QLatin1String("facility") ? QStringLiteral("facility_id") : QStringLiteral("application_id");
                const qint64 id = table == QLatin1String("facility") ? p.gSelFacID : p.gSelAppID;
                if (d.TableExists(table) && id >= 20000000)
                    d.Execute(QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE ") + key + QStringLiteral(" = ?"), id);
            }
            t.Commit();
        }
        RequestMapRepaint(100, true);
    } catch (...) {
        Trap("mnuPUGridDeleteEdited_Click");
    }
}

}  // namespace gridactions

/*
 * Reads one station out of an open job database as an editable record and writes an edited one
 * back to fm_data, as a new row or over an existing one. GetGridInfo fills a WhatIfStation from
 * the window key and application id; the Parse functions turn typed text into numbers, and
 * AddStation or ReplaceStation store the result. Both check their input before opening a
 * transaction, then take a fresh application id and save the job comments in that same
 * transaction. Average terrain comes from a terrain source that must be set beforehand. That
 * source and the change hook are process-wide state.
 */
#include "app/allocation/modWhatIf.h"

#include "app/allocation/JobCoordinates.h"
#include "app/core/FMRowClass.h"
#include "app/core/FmZones.h"
#include "app/core/StoredPower.h"
#include "app/core/ValueRange.h"
#include "app/core/modLookupTables.h"

#include <QVariant>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace modWhatIf {
namespace {

std::shared_ptr<TerrainSource> g_terrain;
std::function<void()> g_changedHook;

// Marks the station table puts in front of a call sign (hidden station,
// highlighted station), Windows-1252 codes 164 and 187.
const QChar kHiddenMark(0x00A4);
const QChar kSecondMark(0x00BB);

void CheckComments(const QString& comments)
{
    // QString counts UTF-16 units, and a text of exactly kCommentsMax units still passes.
    if (comments.size() > kCommentsMax)
        throw std::invalid_argument("Job comments are longer than 255 characters and cannot be stored.");
}

void WriteComments(db::Database& job, const QString& comments)
{
    // MIN(rowid) limits the update to the first row of information. In an empty table the subquery
    // gives NULL, which matches no row, so nothing is updated and no error is raised.
    job.Execute(QStringLiteral("UPDATE information SET Comments = ?1 WHERE rowid = (SELECT MIN(rowid) FROM information);"),
                comments);
}

QVariant HaatValue(const WhatIfStation& s)
{
    // An unknown HAAT is stored as unknown, never as a made-up number.
    return s.haat ? QVariant(static_cast<int>(*s.haat)) : QVariant();
}

int ChannelNumber(const QString& text)
{
    bool ok = false;
    const int ch = text.trimmed().toInt(&ok);
    // Surrounding blanks are accepted, so " 220 " gives 220, but "220A" or an empty text throws.
    if (!ok)
        throw std::invalid_argument("channel is not a number: " + text.toStdString());
    return ch;
}

// What Add and Replace store of the dialog's station, checked before anything
// is written: the channel number and the site in the table's units (NAD 83,
// longitude positive west).
struct StoredSite {
    int channel = 0;
    qint64 latUnits = 0;
    qint64 lonUnits = 0;
};

// Throws at the first value that cannot be stored. AddStation and ReplaceStation call it before
// they open their transaction, so a refused station leaves the database untouched. The table
// counts 14400 units to a degree, so 75 degrees west is stored as 1080000.
StoredSite PrepareForStore(const WhatIfStation& s, const QString& comments)
{
    CheckComments(comments);
    valuerange::Require(kFMErp_kW, s.erp, QStringLiteral("The station's ERP (kW)"));
    valuerange::Require(kAmsl_m, s.amsl, QStringLiteral("The station's AMSL (m)"));
    StoredSite out;
    out.channel = ChannelNumber(s.channel);
    out.latUnits = jobcoords::LatUnits(s.site.Lat());
    out.lonUnits = jobcoords::LonUnits(s.site.Lon());
    return out;
}

}  // namespace

// Keys are compared whole, not by prefix: "frmDispJobMap:FM" and "frmDispJobMap:FM|Grid" give
// SelectedStation, while another suffix after the code falls through to Nothing.
Opening OpeningFor(const QString& key)
{
    if (key == QLatin1String("frmDispJobMap|Map"))
        return Opening::MapPoint;
    if (key == QLatin1String("frmMain.mnuDisplay"))
        return Opening::JobStation;
    for (const char* code : {"FM", "AM", "TV", "TX", "ED"}) {
        const QString base = QStringLiteral("frmDispJobMap:") + QLatin1String(code);
        if (key == base || key == base + QStringLiteral("|Grid"))
            return Opening::SelectedStation;
    }
    return Opening::Nothing;
}

QString IntlClassFor(const QString& c)
{
    return IntlClassOfClass(c);
}

// Only '|' and '[' are refused with a beep; the other listed characters are refused silently.
// Apart from '[', the refused characters are those Windows does not allow in file names.
KeyVerdict CallSignKey(QChar c)
{
    if (c == QLatin1Char('|') || c == QLatin1Char('['))
        return KeyVerdict::RefuseWithBeep;
    for (char r : {'*', '?', '\\', '/', ':', '>', '<', '"'})
        if (c == QLatin1Char(r))
            return KeyVerdict::Refuse;
    return KeyVerdict::Accept;
}

// Finds which job table holds the id and puts that table's code in place of "ED":
// "frmDispJobMap:ED|Grid" becomes "frmDispJobMap:FM|Grid" when fm_data has it. Tables are tried in
// the order FM, AM, TV, so an id present in several resolves to the first. The key comes back
// unchanged when no table has the id.
QString EDWhat(db::Database& job, const QString& key, std::int32_t appId)
{
    const int at = key.indexOf(QStringLiteral("ED"));
    if (at < 1)
        return key;
    const struct {
        const char* table;
        const char* code;
    } tables[] = {{"fm_data", "FM"}, {"am_data", "AM"}, {"tv6_data", "TV"}};
    for (const auto& t : tables) {
        // A job need not hold all three tables, and a query on an absent one would fail.
        if (!job.TableExists(QLatin1String(t.table)))
            continue;
        const QString sql = QStringLiteral("SELECT fac_callsign FROM %1 WHERE application_id = ?1;").arg(QLatin1String(t.table));
        if (job.QueryValue(sql, static_cast<qint64>(appId)))
            return key.left(at) + QLatin1String(t.code) + key.mid(at + 2);
    }
    return key;
}

// Returns nothing for a key that is not the map's or names no known table, which includes an "ED"
// key that EDWhat could not resolve. A known table without the id throws instead.
std::optional<WhatIfStation> GetGridInfo(db::Database& job, const QString& key, std::int32_t appId)
{
    if (!key.contains(QStringLiteral("frmDispJobMap")))
        return std::nullopt;
    QString k = key;
    if (k.contains(QStringLiteral(":ED")))
        k = EDWhat(job, k, appId);
    QString sql;
    bool full = false;
    if (k.contains(QStringLiteral(":FM"))) {
        // The column order is fixed by the numeric indexes below: 3 channel, 4 class, 5
        // international class, 6 to 8 the ERPs, 9 HAAT, 10 AMSL. The class expression must
        // therefore stay a single column.
        sql = QStringLiteral("SELECT fac_callsign, lat, lon, station_channel, ") + fmrow::ClassSql() +
              QStringLiteral(", intl_class, max_horiz_erp, horiz_erp, vert_erp, haat_horiz_rc_mtr, rcamsl_horiz_mtr "
                             "FROM fm_data WHERE application_id = ?1;");
        full = true;
    } else if (k.contains(QStringLiteral(":AM"))) {
        sql = QStringLiteral("SELECT fac_callsign, lat, lon FROM am_data WHERE application_id = ?1;");
    } else if (k.contains(QStringLiteral(":TV")) || k.contains(QStringLiteral(":TX"))) {
        sql = QStringLiteral("SELECT fac_callsign, lat, lon FROM tv6_data WHERE application_id = ?1;");
    } else {
        return std::nullopt;
    }
    db::Statement st = job.Prepare(sql);
    st.Bind(1, static_cast<qint64>(appId));
    if (!st.Step())
        throw std::runtime_error("no station with application id " + std::to_string(appId));

    WhatIfStation s;
    // Each mark found costs the first character, the hidden mark being tested first, so "¤»WXYZ"
    // ends as "WXYZ".
    s.callSign = st.GetText(0).trimmed();
    if (s.callSign.contains(kHiddenMark))
        s.callSign = s.callSign.mid(1);
    if (s.callSign.contains(kSecondMark))
        s.callSign = s.callSign.mid(1);
    // An FM job's tables hold NAD 83: its builder moved every site from the station databases' NAD 27.
    s.site = GeoPlace::Nad83(jobcoords::LatDegrees(st.GetDouble(1)), jobcoords::LonDegrees(st.GetDouble(2)));

    // AM and TV rows supply only call sign and site, so they start as failed and receive the
    // default channel and classes at the end.
    bool failed = !full;
    if (full) {
        auto readText = [&](int col, QString& out) {
            if (st.IsNull(col)) failed = true;
            else out = st.GetValue(col).toString().trimmed();
        };
        readText(3, s.channel);
        readText(4, s.stationClass);
        // A NULL international class is left empty and does not count as a failure, unlike a NULL
        // channel or class.
        s.intlClass = st.IsNull(5) ? QString() : st.GetText(5).trimmed();
        // Only three NULLs together mean the power is unknown; one or two still leave a figure to
        // take.
        if (st.IsNull(6) && st.IsNull(7) && st.IsNull(8)) {
            failed = true;
        } else {
            // The largest usable ERP; one no study can use is shown as stored,
            // for the user to type over, never taken as 0 or outweighed.
            double erp = 0;
            for (int c = 6; c <= 8; ++c) {
                const QVariant stored = st.GetValue(c);
                if (!storedpower::Fault(stored).isEmpty() && s.erpStored.isEmpty())
                    s.erpStored = stored.toString().trimmed();
                // A column that yields no figure counts as 0 in the maximum, while erpStored keeps
                // the text of the first faulty one.
                erp = std::max(erp, storedpower::Figure(stored).value_or(0.0));
            }
            s.erp = static_cast<float>(erp);
        }
        // AMSL is read before HAAT because the average terrain is their difference: AMSL 450 and
        // HAAT 150 give 300.
        if (st.IsNull(10)) {
            failed = true;
        } else {
            s.amsl = static_cast<std::int16_t>(std::nearbyint(st.GetDouble(10)));
        }
        if (st.IsNull(9)) {
            failed = true;  // HAAT unknown: the average terrain stays unknown too
        } else {
            s.haat = static_cast<std::int16_t>(std::nearbyint(st.GetDouble(9)));
            if (!st.IsNull(10))
                s.avgTerrain = static_cast<std::int16_t>(s.amsl - *s.haat);
        }
    }
    // Channel and both classes are replaced together, even where some were read; call sign, site
    // and whatever power and heights were found stay.
    if (failed) {
        s.channel = QStringLiteral("220");
        s.stationClass = QStringLiteral("A");
        s.intlClass = QStringLiteral("A");
    }
    return s;
}

// An empty table gives a NULL maximum, taken as 0, so the first user station gets kFirstUserId and
// the next one kFirstUserId + 1. Callers run it inside their transaction, so the id is chosen and
// used in one unit.
std::int32_t NextUserApplicationId(db::Database& job)
{
    const auto v = job.QueryValue(QStringLiteral("SELECT MAX(application_id) FROM fm_data;"));
    const qint64 largest = (v && !v->isNull()) ? v->toLongLong() : 0;
    return largest < kFirstUserId ? kFirstUserId : static_cast<std::int32_t>(largest + 1);
}

std::int32_t AddStation(db::Database& job, const WhatIfStation& s, const QString& comments)
{
    const StoredSite site = PrepareForStore(s, comments);
    db::Transaction tx(job);
    const std::int32_t id = NextUserApplicationId(job);
    db::Statement st = job.Prepare(QStringLiteral(
        "INSERT INTO fm_data (cutoff_date, cp_exp_date, app_arn, file_prefix, comm_city, comm_state, asrn, "
        "border_code, border_dist, elev_amsl, hag_horiz_rc_mtr, ant_rotation, docket_num, bt_ind, "
        "rule_73_215_req_ind, da_ind, antenna_id, intl_status, application_id, party_id, lat, lon, "
        "station_channel, station_class, fac_callsign, intl_class, app_service, fm_dom_status, max_horiz_erp, "
        "horiz_erp, vert_erp, haat_horiz_rc_mtr, rcamsl_horiz_mtr) VALUES "
        "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22, "
        "?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33);"));
    // Date 0 of the classic date type is 30 December 1899.
    const QString dateZero = QStringLiteral("1899-12-30 00:00:00");
    // The values must follow the column list exactly, 33 in all. The single ERP fills all three
    // power columns, so GetGridInfo reads the same figure back as their maximum.
    st.BindAll(dateZero, dateZero, QStringLiteral("USER ADD    "), QStringLiteral("USER ADD  "),
               QStringLiteral("USER ADD"), QStringLiteral("XX"), 0, QStringLiteral("X"), 0.0, 0.0, 0.0, 0.0,
               QStringLiteral("USER ADD"), QStringLiteral("X"), QStringLiteral("N"), QStringLiteral("N"), 0,
               QStringLiteral("USRADD"), static_cast<qint64>(id), 0, site.latUnits, site.lonUnits, site.channel,
               s.stationClass, s.callSign, s.intlClass, QStringLiteral("ED"), QStringLiteral("LIC"),
               static_cast<double>(s.erp), static_cast<double>(s.erp), static_cast<double>(s.erp), HaatValue(s),
               static_cast<int>(s.amsl));
    st.Execute();
    WriteComments(job, comments);
    tx.Commit();
    return id;
}

// Overwrites the selected row in place and gives it a new application id, so selectedId no longer
// finds that row afterwards. The new id is not returned. Columns outside the UPDATE, such as the
// city or docket number, keep their old values.
bool ReplaceStation(db::Database& job, std::int32_t selectedId, const WhatIfStation& s, const QString& comments)
{
    const StoredSite site = PrepareForStore(s, comments);
    db::Transaction tx(job);
    const std::int32_t id = NextUserApplicationId(job);
    const auto row = job.QueryValue(QStringLiteral("SELECT rowid FROM fm_data WHERE application_id = ?1 ORDER BY rowid LIMIT 1;"),
                                    static_cast<qint64>(selectedId));
    // Nothing has been written yet, so an unknown id leaves both stations and comments as they
    // were.
    if (!row)
        return false;
    job.Execute(QStringLiteral(
                    "UPDATE fm_data SET application_id = ?1, lat = ?2, lon = ?3, station_channel = ?4, station_class = ?5, "
                    "fac_callsign = ?6, intl_class = ?7, app_service = 'ED', max_horiz_erp = ?8, vert_erp = ?8, "
                    "horiz_erp = ?8, haat_horiz_rc_mtr = ?9, rcamsl_horiz_mtr = ?10 WHERE rowid = ?11;"),
                static_cast<qint64>(id), site.latUnits, site.lonUnits, site.channel, s.stationClass, s.callSign,
                s.intlClass, static_cast<double>(s.erp), HaatValue(s), static_cast<int>(s.amsl), row->toLongLong());
    WriteComments(job, comments);
    tx.Commit();
    return true;
}

float ParseERP(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw std::invalid_argument("Type mismatch: ERP \"" + text.toStdString() + "\"");
    return static_cast<float>(v);
}

std::int16_t ParseAMSL(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const double v = std::nearbyint(t.toDouble(&ok));
    if (!ok || !std::isfinite(v))
        throw std::invalid_argument("Type mismatch: AMSL \"" + text.toStdString() + "\"");
    // The range is tested after rounding, so "32767.4" passes as 32767 and "32768" is refused
    // before the cast.
    if (v < -32768 || v > 32767)
        throw std::invalid_argument("Overflow: AMSL \"" + text.toStdString() + "\"");
    return static_cast<std::int16_t>(v);
}

HatRequest MakeHatRequest(const QString& stationClass, const QString& conTRes, const QString& conNumPoints)
{
    HatRequest r;
    r.radials = stationClass == QLatin1String("DX") ? 12 : 8;
    bool ok = false;
    const int points = static_cast<int>(std::nearbyint(conNumPoints.trimmed().toDouble(&ok)));
    // ok is reused by the next conversion, so the point count must be settled first. Unreadable or
    // blank text gives 50 points and terrain database 3; a database of 0 becomes 1, and -1 passes
    // through to make GetHAT return nothing.
    r.pointsPerRadial = ok ? points : 50;
    const int tres = static_cast<int>(std::nearbyint(conTRes.trimmed().toDouble(&ok)));
    r.terrainDatabase = ok ? (tres == 0 ? 1 : tres) : 3;
    return r;
}

// Returns the average terrain elevation rounded to a whole number, or nothing when no terrain is
// available. A station's height above it is not computed here.
std::optional<std::int16_t> GetHAT(TerrainSource* terrain, const Nad83Place& site, const HatRequest& req)
{
    if (req.terrainDatabase == -1 || terrain == nullptr)
        return std::nullopt;
    // The terrain is read at the NAD 83 place, the datum of the terrain files.
    const auto avg =
        terrain->AverageTerrain(site.Lat(), site.Lon(), req.radials, req.pointsPerRadial, req.terrainDatabase);
    // The terrain routine's -9999 ("no radial had data") is no elevation.
    if (!avg || *avg <= -9999.0 || !std::isfinite(*avg))
        return std::nullopt;
    return static_cast<std::int16_t>(std::nearbyint(*avg));
}

void SetTerrainSource(std::shared_ptr<TerrainSource> source) { g_terrain = std::move(source); }
// The pointer is borrowed: it can dangle once SetTerrainSource installs another source, so it
// should not be kept. It is null until one is set.
TerrainSource* CurrentTerrainSource() { return g_terrain.get(); }

void SetJobStationsChangedHook(std::function<void()> hook) { g_changedHook = std::move(hook); }
// AddStation and ReplaceStation do not call this, so announcing a change is left to their caller.
// The test is needed because calling an empty std::function throws.
void NotifyJobStationsChanged()
{
    if (g_changedHook)
        g_changedHook();
}

}  // namespace modWhatIf

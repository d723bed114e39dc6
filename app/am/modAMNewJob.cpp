/*
 * Builds an AM job database out of a station database, and later picks the stations near the job
 * from it. MakeNewAMJob attaches the station database as src beside the new job, copies the
 * antenna systems that pass the frequency, site and hours conditions, then pulls in the related
 * tables by the ids already copied. GetAMShortKeys reads the finished job, filters by the user's
 * hours and status choices, and sorts stations by channel relation and range. Both halves depend
 * on the one-letter codes: MakeNewAMJob shortens spelled-out hours, and ShortListSearch turns
 * codes into positions in its selection arrays.
 */
#include "app/am/modAMNewJob.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAMSite.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cmath>
#include <stdexcept>

using db::Database;
using db::OpenMode;
using db::Statement;
using db::Transaction;

namespace modAMNewJob {

namespace {

// Columns a job table and the same-named station table share.
QString SharedColumns(Database& d, const QString& table)
{
    const QStringList job = d.Columns(table);
    QStringList source;
    Statement st = d.Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'src')"));
    st.Bind(1, table);
    while (st.Step())
        source << st.GetText(0).toLower();
    QStringList both;
    for (const QString& c : job)
        if (source.contains(c.toLower()))
            both << c;
    return both.join(QStringLiteral(", "));
}

// `extraCols` are filled from the select expressions `extraValues`.
void Copy(Database& d, const QString& table, const QString& where, const QString& extraCols = QString(),
          const QString& extraValues = QString())
{
    QString cols = SharedColumns(d, table);
    // The same list names the target columns and the selected ones, so values land under their own
    // name whatever order the two tables use.
    QString values = cols;
    if (!extraCols.isEmpty()) {
        cols += (cols.isEmpty() ? QString() : QStringLiteral(", ")) + extraCols;
        values += (values.isEmpty() ? QString() : QStringLiteral(", ")) + extraValues;
    }
    // Nothing in common, as when the station database lacks the table, is no error: the job's
    // table just receives no rows.
    if (cols.isEmpty())
        return;
    // One arg call puts in the four texts in a single pass, so a percent sign inside the condition
    // is not taken for a place marker.
    d.Exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM src.%1 WHERE %4").arg(table, cols, values, where));
}

// Seventeen significant digits bring a double back unchanged, so a limit written into the SQL text
// does not shift.
QString Num(double v) { return QString::number(v, 'g', 17); }

}  // namespace

// Width and height are full sides: a 100 km square reaches 50 km each way, about 0.45 degrees at
// 111 km per degree of latitude. Longitude is scaled at the centre's latitude for the whole
// square.
Bounds GetBounds(double width_km, double height_km, double lat, double lon)
{
    const GeoCalc& g = GeoCalc::Instance();
    const double h = (height_km / 2) / g.KmPerDegLat(lat);
    const double w = (width_km / 2) / g.KmPerDegLon(lat);
    return {lat + h, lon + w, lat - h, lon - w};
}

void MakeNewAMJob(const NewJob& job, const QString& jobDb)
{
    // Tested before the job file is made, so a wrong station path leaves jobDb untouched.
    if (!QFileInfo::exists(job.stationDb))
        throw std::runtime_error((job.stationDb + QStringLiteral(": no AM station database")).toStdString());
    modAMJobDb::CreateEmptyAMJobDB(jobDb);
    try {
        Database d(jobDb, OpenMode::ReadWrite);
        d.Execute(QStringLiteral("ATTACH DATABASE ?1 AS src"), job.stationDb);
        {
            Transaction tx(d, true);
            // Every condition is built from numbers and fixed letters only.
            // A station database keeping the site as degrees, minutes and
            // seconds gives the job's dLat and dLon from them.
            const auto site = modAMSite::SiteColumns(d, QStringLiteral("src"));
            if (!site)
                throw std::runtime_error("The AM station database's am_ant_sys keeps no station site");
            // Ten kHz a channel: a span of 3 around 1000 kHz takes 970 to 1030, both ends
            // included.
            const double W = 10.0 * job.channelSpan;
            QStringList cond;
            // Goes from a matching application to its facility and back to that facility's
            // applications, so one on another frequency comes along when a sister application is
            // within the band.
            cond << QStringLiteral(
                        "application_id IN (SELECT application_id FROM src.application WHERE facility_id IN "
                        "(SELECT facility_id FROM src.application WHERE fac_frequency BETWEEN %1 AND %2))")
                        .arg(Num(job.freq_kHz - W), Num(job.freq_kHz + W));
            // A range of 0 or less sets no limit on the site.
            if (job.scanRange_km > 0) {
                // The station database keeps its sites in NAD 27: the square is laid out there.
                const GeoPlace centre27 = job.site.ToNad27();
                const Bounds b = GetBounds(job.scanRange_km, job.scanRange_km, centre27.Lat(), centre27.Lon());
                cond << QStringLiteral("%1 BETWEEN %2 AND %3 AND %4 BETWEEN %5 AND %6")
                            .arg(site->lat, Num(b.south), Num(b.north), site->lon, Num(b.west), Num(b.east));
            }
            // The empty letter stands for undefined hours. It matches a NULL or blank column,
            // which the condition below reduces to an empty text.
            static const std::pair<int, const char*> kHours[] = {{kCritical, "C"},   {kDaytime, "D"},
                                                                 {kCanadianRestricted, "R"}, {kUnlimited, "U"},
                                                                 {kPresunrise, "P"}, {kNighttime, "N"},
                                                                 {kUndefined, ""}};
            QStringList letters;
            for (const auto& [bit, letter] : kHours)
                if (job.opHours & bit)
                    letters << QStringLiteral("'%1'").arg(QLatin1String(letter));
            if (letters.isEmpty())
                throw std::invalid_argument("No Op Hour Selected");
            // The FCC's tables spell the hours out ("DAY", "NIG", "UNL", "CRI"):
            // the first letter is the code.
            cond << QStringLiteral("upper(substr(trim(IFNULL(hours_operation, '')), 1, 1)) IN (%1)")
                        .arg(letters.join(QStringLiteral(", ")));
            if (site->stored)
                Copy(d, QStringLiteral("am_ant_sys"), cond.join(QStringLiteral(" AND ")));
            else
                Copy(d, QStringLiteral("am_ant_sys"), cond.join(QStringLiteral(" AND ")), QStringLiteral("dLat, dLon"),
                     site->lat + QStringLiteral(", ") + site->lon);
            // These conditions look into job tables filled by earlier copies, so the order counts:
            // am_ant_sys first, am_eng_data before facility and fac_party, fac_party before party.
            // Out of order, the inner select finds no ids and the copy brings nothing.
            const QString bySys = QStringLiteral("ant_sys_id IN (SELECT ant_sys_id FROM main.am_ant_sys)");
            const QString byApp = QStringLiteral("application_id IN (SELECT application_id FROM main.am_ant_sys)");
            const QString byFac = QStringLiteral("facility_id IN (SELECT DISTINCT facility_id FROM main.am_eng_data)");
            Copy(d, QStringLiteral("am_augs"), bySys);
            Copy(d, QStringLiteral("am_towers"), bySys);
            for (const char* t : {"application", "am_eng_data", "amcmnts", "intl_tracking"})
                Copy(d, QLatin1String(t), byApp);
            Copy(d, QStringLiteral("facility"), byFac);
            Copy(d, QStringLiteral("fac_party"), byFac);
            Copy(d, QStringLiteral("party"), QStringLiteral("party_id IN (SELECT party_id FROM main.fac_party)"));
            // A NULL status does not match and stays NULL; GetAMShortKeys reads it as an empty
            // text, which ShortListSearch::status puts in the same slot as "I".
            d.Exec(QStringLiteral("UPDATE am_ant_sys SET am_dom_status = 'I' WHERE TRIM(am_dom_status) = ''"));
            // The FCC's tables spell the hours out and mark a directional
            // system "D"; the job keeps the one-letter hours codes the station
            // list and searches compare, and "Y" for directional, which the
            // station loading reads (an unchanged "D" would pass a directional
            // array off as non-directional).
            d.Exec(QStringLiteral("UPDATE am_ant_sys SET hours_operation = CASE UPPER(TRIM(hours_operation)) "
                                  "WHEN 'DAY' THEN 'D' WHEN 'NIG' THEN 'N' WHEN 'UNL' THEN 'U' WHEN 'CRI' THEN 'C' "
                                  "ELSE hours_operation END"));
            d.Exec(QStringLiteral("UPDATE am_ant_sys SET ant_dir_ind = 'Y' WHERE UPPER(TRIM(ant_dir_ind)) = 'D'"));
            // The site is recorded in NAD 83, although the scan square above was laid out in NAD
            // 27, and the range is rounded to whole kilometres.
            d.Execute(QStringLiteral("INSERT INTO Information (cdate, iGUID, comments, Source, TFreq, TLat, TLon, "
                                     "OffSetN, OffSetW, ScanRange) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 0, 0, ?8)"),
                      QDate::currentDate().toString(Qt::ISODate), QUuid::createUuid().toString(QUuid::WithBraces),
                      job.comments.isEmpty() ? QStringLiteral("No Comments") : job.comments,
                      QStringLiteral("|%1|%2").arg(job.sourcePath, job.sourceVersion), static_cast<double>(job.freq_kHz),
                      job.site.ToNad83().Lat(), job.site.ToNad83().Lon(),
                      static_cast<int>(std::lround(job.scanRange_km)));
            tx.Commit();
        }
        // Stands after the transaction's block because SQLite does not detach a database that an
        // open transaction is still using.
        d.Exec(QStringLiteral("DETACH DATABASE src"));
    } catch (...) {
        // The Database object is destroyed as the exception leaves the try block, so the
        // connection is gone before the file is removed; Windows can refuse to delete a file that
        // is still open.
        QFile::remove(jobDb);
        throw;
    }
}

bool ShortListSearch::hours(const QString& code) const
{
    static const QStringList codes = {"D", "N", "U", "C", "P", "R"};
    const qsizetype i = codes.indexOf(code.trimmed().left(1).toUpper());  // "DAY" is "D"
    // Slot 6 takes blank and unknown codes. The order of the list above has to match that of
    // hoursSel.
    return hoursSel[i < 0 ? 6 : i];
}

bool ShortListSearch::status(const QString& code) const
{
    QString c = code.trimmed().toUpper();
    // S has no slot of its own and follows the choice made for M.
    if (c == QLatin1String("S"))
        c = QStringLiteral("M");
    static const QStringList codes = {"L", "C", "A", "M", "P", "T", "D", "U", "I"};
    const qsizetype i = codes.indexOf(c);
    // The whole code is compared here, not its first letter as for the hours. Blank and unknown
    // codes share slot 8 with "I".
    return statusSel[i < 0 ? 8 : i];
}

std::vector<ShortListKey> GetAMShortKeys(const QString& jobDb, const ShortListSearch& s)
{
    // The percentage by which class A ranges are widened: 10 gives f = 0.1.
    const double f = s.rangePctA / 100.0;
    Database d(jobDb, OpenMode::ReadOnly);
    Statement rows = d.Prepare(QStringLiteral(
        "SELECT ant_sys_id, application_id, dLat, dLon, hours_operation, am_dom_status FROM am_ant_sys WHERE "
        "application_id IN (SELECT application_id FROM am_eng_data WHERE facility_id IN (SELECT facility_id FROM "
        "application WHERE fac_frequency BETWEEN ?1 AND ?2))"));
    rows.Bind(1, static_cast<double>(s.jobFreq_kHz - 30.0f));
    rows.Bind(2, static_cast<double>(s.jobFreq_kHz + 30.0f));
    std::vector<ShortListKey> out;
    while (rows.Step()) {
        if (!s.hours(rows.IsNull(4) ? QString() : rows.GetText(4)))
            continue;
        if (!s.status(rows.IsNull(5) ? QString() : rows.GetText(5)))
            continue;
        double north = 0, west = 0;
        const double dist = GeoCalc::Instance().LocalOffsets(s.jobLat, s.jobLon, rows.GetDouble(2), rows.GetDouble(3),
                                                             north, west);
        // A coarse cut before the further queries: with a co-channel range of 500 and f = 0.1, a
        // station at 550 or beyond is dropped whatever its channel relation.
        if (!((1 + f) * s.rangeCoChan > dist))
            continue;
        ShortListKey k;
        Statement eng = d.Prepare(QStringLiteral("SELECT facility_id, station_class FROM am_eng_data WHERE application_id = ?1"));
        eng.Bind(1, rows.GetInt64(1));
        if (!eng.Step())
            continue;
        k.Facility_ID = eng.GetInt(0);
        k.Class = eng.IsNull(1) ? QString() : eng.GetText(1).trimmed();
        Statement fac = d.Prepare(QStringLiteral("SELECT fac_frequency FROM facility WHERE facility_id = ?1"));
        fac.Bind(1, k.Facility_ID);
        if (!fac.Step() || fac.IsNull(0))
            continue;  // never classify a station by another station's frequency
        // Measured from the facility's frequency, while the query went by the applications'. The
        // two can differ, so a gap above 30 kHz can still turn up and is skipped below.
        const float df = std::fabs(static_cast<float>(fac.GetDouble(0)) - s.jobFreq_kHz);
        int range = 0;
        // The first three limits lie halfway between 10 kHz channels: 10 kHz off is relation 1, 20
        // kHz is relation 2. The last ends at 30 kHz exactly, the edge of the query.
        if (df <= 5) { k.Relation = 0; range = s.rangeCoChan; }
        else if (df <= 15) { k.Relation = 1; range = s.range1Adj; }
        else if (df <= 25) { k.Relation = 2; range = s.range2Adj; }
        else if (df <= 30) { k.Relation = 3; range = s.range3Adj; }
        else continue;
        if (!s.relation[k.Relation])
            continue;
        // With a range of 400 and f = 0.1 a class A station counts up to 440, another class up to
        // 400. A distance equal to the limit is left out.
        const double r = k.Class == QLatin1String("A") ? range * (1 + f) : range;
        if (dist < r) {
            k.AntSys_ID = static_cast<int>(rows.GetInt64(0));
            k.Include = true;
            out.push_back(k);
        }
    }
    // A search that finds nothing returns one placeholder key instead of an empty list, so the
    // size of the result is not a count of stations found.
    if (out.empty())
        out.push_back(ShortListKey{0, -1, 0, 0, QString(), false});
    return out;
}

}  // namespace modAMNewJob

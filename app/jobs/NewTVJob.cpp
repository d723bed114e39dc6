/*
 * Copies the part of a TV station database around a site into a staged job file and puts that file
 * in place once it passes the job check. The order of the copies matters: the facility,
 * application and indicator rows are found by joining on the engineering rows already in the job,
 * and the parties by joining on the facility-party rows copied just before. Coordinates are
 * selected as they stand in the station database and shifted only after they are in the job. The
 * copies and the information row share one transaction. The step counter has no effect on control
 * and only names the failing stage in the error report.
 */
#include "app/jobs/NewTVJob.h"

#include "app/core/BiasedSite.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtils.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

// Errors passed over while copying: a table or column the station database
// lacks, a required field left empty.
void tolerantExec(db::Database& database, const QString& sql)
{
    try {
        database.Exec(sql);
    } catch (const std::exception& e) {
        // A passable error costs only the rows of this one statement, and the build goes on with
        // the next table. Anything else travels up to the catch in MakeNewTVJob and ends the
        // build.
        if (!PassableBuildError(e))
            throw;
    }
}

// Columns of a table of the attached station database.
QStringList stationColumns(db::Database& job, const QString& table)
{
    QStringList cols;
    // The second argument ties the lookup to the attached database; without it SQLite would find
    // the job's own table of the same name first. A table the station database lacks gives no
    // rows, hence an empty list, and no error.
    auto st = job.Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'st')"));
    st.Bind(1, table);
    // SQLite ignores case in column names but QStringList::contains does not, so the names are
    // lowered here and again in commonColumns before they are compared.
    while (st.Step())
        cols << st.GetText(0).toLower();
    return cols;
}

// The job columns that the station table also has, in job order.
QString commonColumns(db::Database& job, const QString& table)
{
    const QStringList theirs = stationColumns(job, table);
    QStringList cols;
    // The table has to be one that TVJobTables() lists, as the definition found is used at once.
    // Going through the job's definition fixes the order, and the same text then serves as both
    // the INSERT and the SELECT list.
    for (const ColumnDef& c : FindTable(TVJobTables(), table)->columns)
        if (theirs.contains(c.name.toLower()))
            cols << c.name;
    // The text is empty when the station database has no such table or shares no column with it.
    // The caller must then leave the copy out, because an empty column list is not valid SQL.
    return cols.join(QStringLiteral(", "));
}

// Moves biased coordinates (degrees + 90 / + 180, longitude positive west) of
// every row from NAD 27 to NAD 83. Points outside every NADCON grid keep their
// values; a row without coordinates fails the build.
void convertBiased(db::Database& job, const QString& table)
{
    // All rows are read before the first UPDATE, and the inner block ends the SELECT. Changing a
    // table while a query is still stepping through it could make SQLite skip a row or deliver it
    // again already shifted.
    std::vector<std::tuple<qint64, double, double>> rows;
    {
        auto st = job.Prepare(QStringLiteral("SELECT rowid, biased_lat, biased_long FROM %1").arg(table));
        while (st.Step()) {
            if (st.IsNull(1) || st.IsNull(2))
                throw ErrObject(94, "Invalid use of Null: " + table.toStdString() + " coordinates",
                                "modFMdb.MakeNewTVJob");
            rows.emplace_back(st.GetInt64(0), st.GetDouble(1), st.GetDouble(2));
        }
    }
    auto upd = job.Prepare(QStringLiteral("UPDATE %1 SET biased_lat = ?1, biased_long = ?2 WHERE rowid = ?3").arg(table));
    for (const auto& [rowid, bLat, bLon] : rows) {
        // For example, biased_lat 130.5 and biased_long 255.25 stand for 40.5 north and 75.25
        // west. The result is empty when the point cannot be converted, and the row then stays as
        // it was copied.
        const auto site = biasedsite::OfTVDatabase(bLat, bLon).In(Datum::NAD83);
        if (!site)
            continue;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset has to come before BindAll on each round.
        upd.Reset();
        upd.BindAll(biasedsite::BiasedLat(*site), biasedsite::BiasedLong(*site), rowid);
        upd.Execute();
    }
}

}  // namespace

// Example for a site at 40 north, 75 west and 100 km, with a degree taken as about 111 km of
// latitude and 85 km of longitude: the bounds 40.9 and 39.1 become N1 = 131 and N2 = 129, and
// 76.17 and 73.83 become E1 = 256 and E2 = 254. Rounding to whole degrees can move an edge by up
// to half a degree either way.
BiasedBox TVSearchBox(double siteLat, double siteLonW, float scanRange_km)
{
    const GeoCalc geo(false);
    // Single precision throughout, as the bounds were always kept.
    const float dLat = scanRange_km / geo.KmPerDegLat(siteLat);
    float north = static_cast<float>(siteLat) + dLat;
    // The limit is applied before the bias, so N1 never exceeds 165; the southern limit below
    // keeps N2 at 75 or more in the same way.
    if (north > 75.0f)
        north = 75.0f;
    float south = static_cast<float>(siteLat) - dLat;
    if (south < -15.0f)
        south = -15.0f;
    const float dLon = scanRange_km / geo.KmPerDegLon(siteLat);
    const float upper = static_cast<float>(siteLonW) + dLon;
    const float lower = static_cast<float>(siteLonW) - dLon;
    BiasedBox b;
    // In the default rounding mode nearbyint takes a half to the even neighbour: 130.5 gives 130
    // and 131.5 gives 132. std::round would give 131 for the first and so select different rows.
    b.N1 = static_cast<qint64>(std::nearbyint(north + 90.0f));
    b.N2 = static_cast<qint64>(std::nearbyint(south + 90.0f));
    b.E1 = static_cast<qint64>(std::nearbyint(upper + 180.0f));
    b.E2 = static_cast<qint64>(std::nearbyint(lower + 180.0f));
    return b;
}

// The wizard's comments are rewritten in step 9, before the commit, so the caller finds them
// changed even when a later step fails.
bool MakeNewTVJob(std::int16_t scanRange, double siteLat, double siteLonW, const QString& channel,
                  const QString& jobFolder, const QString& jobDbName, bool keepFolder, NewJobWizardText& wizard)
{
    int step = 1;
    // Stays empty until the staged name is known, so a failure in the first steps makes
    // DiscardStagedJob in the catch do nothing.
    QString tempPath;
    try {
        const int chan = JobChannelNumber(channel, "modFMdb.MakeNewTVJob");
        // Writing the latitude test as a negated range also refuses NaN, for which every
        // comparison is false. A channel text that is no number does not get this far: it throws
        // and leaves through the catch.
        if (chan < 2 || chan > 69 || !(siteLat >= -76 && siteLat <= 76) || (siteLat == 0 && siteLonW == 0))
            return false;

        step = 2;
        auto& s = DbState();
        if (!QFileInfo(s.gTVWorkDBPath).isFile()) {
            QString none;
            // The chosen path goes into the shared database state, so later users of that state
            // see it too. If there is still no such file, the build ends before anything has been
            // created.
            s.gTVWorkDBPath = GetTVDDialog(true, none);
            if (!QFileInfo(s.gTVWorkDBPath).isFile())
                return false;
        }

        step = 3;
        const QString jobPath = QDir(jobFolder).filePath(jobDbName);
        tempPath = StagedJobPath(jobPath);
        if (!CreateEmptyTVJobDB(tempPath, true)) {
            tempPath.clear();
            return false;
        }

        step = 4;
        // The job's site is NAD 83; the station database's biased figures are
        // NAD 27 until they are copied, so the box is laid out about the site
        // as it stands there.
        const GeoPlace site = GeoPlace::Nad83(siteLat, -siteLonW);
        // GeoPlace counts longitude positive east while this function takes it positive west,
        // hence the sign change on the way in and again on each way out.
        const GeoPlace site27 = site.ToNad27();
        const BiasedBox box = TVSearchBox(site27.Lat(), -site27.Lon(), static_cast<float>(scanRange));
        // The bounds are sorted because the northern limit can turn them round. A site at 76 north
        // with a range of about 55 km has its north cut to 75, giving N1 = 165, while its south of
        // about 75.5 gives N2 = 166; BETWEEN with the larger value first would match nothing.
        const QString boxClause =
            QStringLiteral("(biased_lat BETWEEN %1 AND %2) AND (biased_long BETWEEN %3 AND %4)")
                .arg(std::min(box.N1, box.N2)).arg(std::max(box.N1, box.N2))
                .arg(std::min(box.E1, box.E2)).arg(std::max(box.E1, box.E2));

        step = 5;
        db::Database job(tempPath, db::OpenMode::ReadWrite);
        job.Execute(QStringLiteral("ATTACH DATABASE ?1 AS st"), s.gTVWorkDBPath);
        {
            db::Transaction tx(job);
            // Only the am_data copy adapts to the columns present. The other copies name fixed
            // columns, so a single one missing in the station database drops that whole table's
            // copy.
            const QString amCols = commonColumns(job, QStringLiteral("am_data"));
            if (!amCols.isEmpty())
                tolerantExec(job, QStringLiteral("INSERT OR IGNORE INTO main.am_data (%1) SELECT %1 FROM st.am_data WHERE %2;")
                                      .arg(amCols, boxClause));
            // digital_channel is carried too: the job's allotment table requires it.
            tolerantExec(job, QStringLiteral("INSERT OR IGNORE INTO main.dtv_allotment "
                                             "(state, city, analog_channel, digital_channel, erp, haat, biased_lat, biased_long) "
                                             "SELECT state, city, analog_channel, digital_channel, erp, haat, biased_lat, biased_long "
                                             "FROM st.dtv_allotment WHERE %1;").arg(boxClause));
            const QString engCols = FindTable(TVJobTables(), QStringLiteral("tv_eng_data"))->ColumnNames().join(QStringLiteral(", "));
            tolerantExec(job, QStringLiteral("INSERT OR IGNORE INTO main.tv_eng_data (%1) SELECT %1 FROM st.tv_eng_data WHERE %2;")
                                  .arg(engCols, boxClause));

            step = 6;
            // This must run once and only after the box selection: the box is laid out in NAD 27,
            // and a second pass would shift the coordinates again.
            for (const QString& t : {QStringLiteral("am_data"), QStringLiteral("dtv_allotment"), QStringLiteral("tv_eng_data")})
                convertBiased(job, t);

            // Related rows, joined on the job's engineering rows. Tables without
            // a key receive a row once per engineering row of its facility.
            step = 7;
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.facility (comm_city, comm_state, fac_callsign, fac_channel, fac_country, "
                "fac_service, fac_type, facility_id, fac_status, station_type, assoc_facility_id, tsid_ntsc, tsid_dtv, "
                "digital_status, sat_tv, network_affil, nielsen_dma) "
                "SELECT f.comm_city, f.comm_state, f.fac_callsign, f.fac_channel, f.fac_country, f.fac_service, f.fac_type, "
                "f.facility_id, f.fac_status, f.station_type, f.assoc_facility_id, f.tsid_ntsc, f.tsid_dtv, f.digital_status, "
                "f.sat_tv, f.network_affil, f.nielsen_dma FROM st.facility f, main.tv_eng_data k "
                "WHERE f.facility_id = k.facility_id;"));
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.application (application_id, app_arn, app_service, facility_id, file_prefix, "
                "comm_city, comm_state, station_channel, fac_callsign, app_type, assoc_facility_id, network_affil, sat_tv_ind, "
                "comm_county, comm_zip1) "
                "SELECT ap.application_id, ap.app_arn, ap.app_service, ap.facility_id, ap.file_prefix, ap.comm_city, "
                "ap.comm_state, ap.station_channel, ap.fac_callsign, ap.app_type, ap.assoc_facility_id, ap.network_affil, "
                "ap.sat_tv_ind, ap.comm_county, ap.comm_zip1 FROM st.application ap, main.tv_eng_data lk "
                "WHERE ap.facility_id = lk.facility_id;"));
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.dtv_facility (facility_id, dtv_fac_status, dtv_channel) "
                "SELECT df.facility_id, df.dtv_fac_status, df.dtv_channel FROM st.dtv_facility df, main.tv_eng_data lk "
                "WHERE df.facility_id = lk.facility_id;"));
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.fac_party (facility_id, party_id, party_type) "
                "SELECT fp.facility_id, fp.party_id, fp.party_type FROM st.fac_party fp, main.tv_eng_data lk "
                "WHERE fp.facility_id = lk.facility_id;"));
            // This join uses application_id, not facility_id as above, so an application copied
            // for its facility but without an engineering row of its own in the job gets no
            // indicator row.
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.gen_app_indicators (application_id, edu_comm_flg) "
                "SELECT ga.application_id, ga.edu_comm_flg FROM st.gen_app_indicators ga, main.tv_eng_data lk "
                "WHERE ga.application_id = lk.application_id;"));

            step = 8;
            tolerantExec(job, QStringLiteral(
                "INSERT OR IGNORE INTO main.party (party_id, party_company, party_legal_name, party_name) "
                "SELECT pa.party_id, pa.party_company, pa.party_legal_name, pa.party_name FROM st.party pa, main.fac_party lk "
                "WHERE pa.party_id = lk.party_id;"));

            step = 9;
            wizard.JobComments = ComposeJobComments(wizard.JobComments, wizard.tbxExclude);
            const QString source =
                SourceTag() + QLatin1Char('|') + s.gTVDBPath + QLatin1Char('|') + ShortestText(s.gTVDBVersion);
            // SQLite does not enforce a declared text length, so the limit is checked here. Source
            // includes the full database path, so a very long path alone can end the build.
            if (wizard.JobComments.size() > 255 || source.size() > 255)
                throw ErrObject(3163, "The field is too small to accept the amount of data you attempted to add.",
                                "modFMdb.MakeNewTVJob");
            step = 10;
            // Run without tolerantExec, so a failure here ends the build instead of leaving a job
            // without its information row. The site is stored as given in NAD 83, not as the NAD
            // 27 position used for the box.
            job.Execute(QStringLiteral("INSERT INTO main.information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, "
                                       "OffSetW, ScanRange, iGUID) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 0, 0, ?7, ?8)"),
                        QDate::currentDate().toString(Qt::ISODate), wizard.JobComments, source, chan, site.Lat(),
                        -site.Lon(), static_cast<int>(scanRange), QString::fromStdString(modUtils::CreateGUID()));
            tx.Commit();
        }
        // Detaching has to wait for the commit, since SQLite will not detach a database that an
        // open transaction is still using.
        job.Exec(QStringLiteral("DETACH DATABASE st"));
        // The connection is closed before the check opens the file by its path and before the
        // rename, which Windows refuses for a file that is in use.
        job.Close();

        if (!StagedJobOpens(tempPath, ModeTV)) {
            DiscardStagedJob(tempPath);
            return false;
        }
        PutStagedJobInPlace(tempPath, jobFolder, jobPath, keepFolder);
        return true;
    } catch (...) {
        // The step number is appended to the name, so an error in the related rows is reported as
        // MakeNewTVJob7.
        FMdbTrap("Function MakeNewTVJob" + std::to_string(step), std::current_exception());
        DiscardStagedJob(tempPath);
        return false;
    }
}

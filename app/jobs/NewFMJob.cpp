#include "app/jobs/NewFMJob.h"

#include "app/core/modErrorTrap.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtils.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/FMClassLookup.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationLists.h"
#include "app/jobs/WorkFolders.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

#include <sqlite3.h>
#include <QFile>
#include <QFileInfo>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr double kUnitsPerDegree = 14400.0;   // lat/lon columns: 1/14400 degree
constexpr double kPlaceRadius_km = 350.0;     // places and markers, whatever the scan range

// The build passes over some errors only while the FM station database lacks
// tv6x_data (an older database).
template <class F>
void tolerant(F&& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        if (DbState().gFMDBHasTV6x || !PassableBuildError(e))
            throw;
    }
}

// One table of a source database (station or local), reached by its key.
class SourceTable {
public:
    SourceTable(db::Database* database, const QString& table) : table_(table)
    {
        if (!database)
            return;
        tolerant([&] {
            seek_.emplace(database->Prepare(QStringLiteral("SELECT * FROM %1 WHERE application_id = ?1").arg(table)));
            for (int i = 0; i < seek_->ColumnCount(); ++i)
                columns_ << seek_->ColumnName(i);
        });
    }
    bool present() const { return seek_.has_value(); }
    // Seeks the key; true with the row current when found.
    bool Seek(qint64 applicationId)
    {
        if (!seek_)
            return false;
        seek_->Reset();
        seek_->Bind(1, applicationId);
        return seek_->Step();
    }
    db::Statement& row() { return *seek_; }
    const QStringList& columns() const { return columns_; }
    const QString& name() const { return table_; }

private:
    QString table_;
    std::optional<db::Statement> seek_;
    QStringList columns_;
};

// Adds rows to one job table, copying columns by name from a source row.
class JobTable {
public:
    JobTable(db::Database& job, const TableDef& def) : def_(def)
    {
        QStringList marks;
        for (int i = 1; i <= static_cast<int>(def.columns.size()); ++i)
            marks << QStringLiteral("?%1").arg(i);
        insert_.emplace(job.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                        .arg(def.name, def.ColumnNames().join(QStringLiteral(", ")),
                                             marks.join(QStringLiteral(", ")))));
        if (!def.keyColumn.isEmpty())
            exists_.emplace(job.Prepare(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?1").arg(def.name, def.keyColumn)));
    }
    const TableDef& def() const { return def_; }

    bool Holds(qint64 key)
    {
        exists_->Reset();
        exists_->Bind(1, key);
        return exists_->Step();
    }

    // Values of the job columns taken from the source's current row, by name.
    // A column the source lacks stays empty when the build tolerates it.
    std::vector<QVariant> CopyFrom(const QStringList& sourceColumns, db::Statement& source)
    {
        const std::vector<int>& map = mapFor(sourceColumns);
        std::vector<QVariant> values(def_.columns.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (map[i] >= 0) {
                values[i] = source.GetValue(map[i]);
            } else {
                tolerant([&] {
                    throw ErrObject(3265, "Item not found in this collection: " + def_.columns[i].name.toStdString(),
                                    "modFMdb.MakeNewJob");
                });
            }
        }
        return values;
    }

    int Index(const QString& column) const
    {
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            if (def_.columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
                return static_cast<int>(i);
        return -1;
    }

    void Save(const std::vector<QVariant>& values)
    {
        tolerant([&] {
            insert_->Reset();
            for (std::size_t i = 0; i < values.size(); ++i)
                insert_->Bind(static_cast<int>(i) + 1, values[i]);
            insert_->Execute();
        });
    }

private:
    const std::vector<int>& mapFor(const QStringList& sourceColumns)
    {
        const QString key = sourceColumns.join(QLatin1Char(','));
        auto it = maps_.find(key);
        if (it != maps_.end())
            return it->second;
        std::vector<int> map(def_.columns.size(), -1);
        for (std::size_t i = 0; i < def_.columns.size(); ++i)
            for (int j = 0; j < sourceColumns.size(); ++j)
                if (sourceColumns[j].compare(def_.columns[i].name, Qt::CaseInsensitive) == 0) {
                    map[i] = j;
                    break;
                }
        return maps_.emplace(key, std::move(map)).first->second;
    }

    TableDef def_;
    std::optional<db::Statement> insert_;
    std::optional<db::Statement> exists_;
    std::map<QString, std::vector<int>> maps_;
};

// Moves the row's lat/lon (1/14400 degree, longitude positive west) from NAD 27
// to NAD 83. A point outside every NADCON grid keeps its NAD 27 values: the
// shift is a few tens of metres, far less than any distance the job uses.
void convertDatum(JobTable& t, std::vector<QVariant>& values)
{
    const int iLat = t.Index(QStringLiteral("lat"));
    const int iLon = t.Index(QStringLiteral("lon"));
    if (iLat < 0 || iLon < 0 || values[iLat].isNull() || values[iLon].isNull())
        return;
    const double lat27 = values[iLat].toDouble() / kUnitsPerDegree;
    const double lonW27 = values[iLon].toDouble() / kUnitsPerDegree;
    const auto site = GeoPlace::Nad27(lat27, -lonW27).In(Datum::NAD83);
    if (!site)
        return;
    values[iLat] = static_cast<qint64>(std::nearbyint(site->Lat() * kUnitsPerDegree));
    values[iLon] = static_cast<qint64>(std::nearbyint(-site->Lon() * kUnitsPerDegree));
}

// The mark of a list in front of a call sign: the mark and the first (C - its
// length) characters of the trimmed call sign, so the marked call sign fits
// the column. C is the length of the call sign as the char(13) column holds
// it, blank-padded to 13: SQLite keeps the stored text unpadded, and taking
// its bare length would cut letters off a short call sign ("F" on "KBBB" must
// give "FKBBB", not "FKBB").
constexpr int kCallsignWidth = 13;   // fac_callsign char(13)

void applyMark(QVariant& callsign, const QString& mark)
{
    if (mark.isEmpty() || mark.size() >= kCallsignWidth)
        return;
    const QString copied = callsign.isNull() ? QString() : callsign.toString();
    const int width = std::max(kCallsignWidth, static_cast<int>(copied.size()));
    callsign = mark + copied.trimmed().left(width - static_cast<int>(mark.size()));
}

struct Builder {
    // Inputs. The site is the job's own place (NAD 83). The station rows of
    // the station and local databases hold NAD 27 until they are copied, so
    // they are measured from the site as it stands in NAD 27; the user's
    // markers hold NAD 83, as the job's do, and are measured from the site as
    // given.
    GeoPlace site;
    GeoPlace site27;
    float range = 0;
    GeoCalc geo{false};   // 47 CFR 73.208(c) flat earth, as FM allocation work uses
    bool useLocal = true;

    int fmCount = 0;

    void placeAt(const GeoPlace& jobSite)
    {
        site = jobSite.ToNad83();
        site27 = jobSite.ToNad27();
    }

    // Distance in km, single precision, from `from` to a point given in
    // 1/14400 degree (longitude positive west) in the datum of `from`.
    float distance(const GeoPlace& from, double latUnits, double lonUnits) const
    {
        return static_cast<float>(
            geo.Distance(from.Lat(), from.Lon(), latUnits / kUnitsPerDegree, -lonUnits / kUnitsPerDegree));
    }
    // A station row of the station or local database (NAD 27).
    float distanceTo(double latUnits, double lonUnits) const { return distance(site27, latUnits, lonUnits); }
    // A marker of the user's database (NAD 83).
    float markerDistanceTo(double latUnits, double lonUnits) const { return distance(site, latUnits, lonUnits); }

    void countFM()
    {
        if (++fmCount > std::numeric_limits<std::int16_t>::max())
            throw ErrObject(6, "Overflow", "modFMdb.MakeNewJob");
    }

    // A local row is taken in place of the station database's only when it
    // has a position: a row without one could not be placed or measured.
    static bool localRowRejected(JobTable& t, const std::vector<QVariant>& v)
    {
        const int iLat = t.Index(QStringLiteral("lat"));
        const int iLon = t.Index(QStringLiteral("lon"));
        if (iLat < 0 || iLon < 0)
            return false;
        return v[iLat].isNull() || v[iLon].isNull();
    }

    // Replacement by the local row; true when a row was added.
    bool replace(JobTable& t, SourceTable& localTable, bool withDatum)
    {
        std::vector<QVariant> v = t.CopyFrom(localTable.columns(), localTable.row());
        if (localRowRejected(t, v))
            return false;
        if (withDatum)
            convertDatum(t, v);
        t.Save(v);
        return true;
    }
};

QString boxSql(const QString& head)
{
    return head + QStringLiteral("(lat BETWEEN ?1 AND ?2) AND (lon BETWEEN ?3 AND ?4)");
}

void bindBox(db::Statement& st, const SearchBox& box)
{
    // BETWEEN wants its smaller bound first.
    st.BindAll(std::min(box.N, box.S), std::max(box.N, box.S), std::min(box.U, box.L), std::max(box.U, box.L));
}

QString joinPath(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

}  // namespace

bool PassableBuildError(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const ErrObject*>(&e))
        return err->Number == 3011 || err->Number == 3265 || err->Number == 3314 || err->Number == 91;
    // The statements are fixed text, so a plain SQL error means a table or
    // column the station database lacks; a NOT NULL failure means a row
    // without a value the job table requires. Both are told by SQLite's
    // (extended) result code, never by the wording of its message.
    if (const auto* err = dynamic_cast<const db::DbError*>(&e))
        return err->code() == SQLITE_ERROR || err->code() == SQLITE_CONSTRAINT_NOTNULL;
    return false;
}

int JobChannelNumber(const QString& channel, const char* source)
{
    bool numeric = false;
    const double chanValue = channel.trimmed().toDouble(&numeric);
    if (!numeric || !std::isfinite(chanValue) || std::fabs(chanValue) > 32767)
        throw ErrObject(13, "Type mismatch: channel " + channel.toStdString(), source);
    return static_cast<int>(std::nearbyint(chanValue));
}

QString StagedJobPath(const QString& jobPath)
{
    return FileTools::TemporaryPath(jobPath);
}

void PutStagedJobInPlace(const QString& stagedPath, const QString& jobFolder, const QString& jobPath, bool keepFolder)
{
    if (!keepFolder)
        CleanUpDir(jobFolder);
    FileTools::MoveFile(stagedPath, jobPath, true);
}

namespace {
bool gBuildRefusalTold = false;
}  // namespace

bool TakeBuildRefusalTold()
{
    const bool told = gBuildRefusalTold;
    gBuildRefusalTold = false;
    return told;
}

bool StagedJobOpens(const QString& stagedPath, int mode)
{
    const QString why = BuiltJobProblem(stagedPath, mode);
    if (why.isEmpty())
        return true;
    gBuildRefusalTold = true;
    modErrorTrap::WriteErrorLog(("New job refused by the job check: " + why).toStdString());
    MsgBox(QStringLiteral("The job was not built: its own record holds a value the job check refuses, so the job "
                          "could not be opened.") +
               QStringLiteral("\r\n") + why + QStringLiteral("\r\n") +
               QStringLiteral("Correct what was given for the job (its site, its channel or frequency) and build it "
                              "again."),
           vbOKOnly + vbExclamation);
    return false;
}

void DiscardStagedJob(const QString& stagedPath)
{
    if (stagedPath.isEmpty())
        return;
    try {
        FileTools::DeleteFile(stagedPath);
    } catch (const std::exception&) {
    }
}

QString ShortestText(float value)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, static_cast<int>(r.ptr - buf));
}

QString ComposeJobComments(const QString& comments, const QString& excludePath)
{
    const bool noComments = comments.trimmed().isEmpty();
    const bool noExclude = excludePath.trimmed().isEmpty();
    if (noComments && noExclude)
        return QStringLiteral("No Comments");
    // A comment with no exclusion file is the comment alone: the sentence
    // would name a list that does not exist.
    if (noExclude)
        return comments;
    const QString sentence = QStringLiteral("Stations listed in \r\n") + excludePath +
                             QStringLiteral("\r\nWere marked 'EX' in this study.");
    if (noComments)
        return sentence;
    return sentence + QStringLiteral("\r\n") + comments;
}

SearchBox FMSearchBox(double siteLat, double siteLonW, float scanRange_km)
{
    const GeoCalc geo(false);
    SearchBox b;
    const float dLat = scanRange_km / geo.KmPerDegLat(siteLat);
    b.north = siteLat + dLat;
    if (b.north > 75)
        b.north = 75;
    b.south = siteLat - dLat;
    if (b.south < 10)
        b.south = 10;
    const float dLon = scanRange_km / geo.KmPerDegLon(siteLat);
    b.upper = siteLonW + dLon;
    b.lower = siteLonW - dLon;
    // Halves to the even neighbour (the default rounding mode).
    b.N = static_cast<qint64>(std::nearbyint(b.north * kUnitsPerDegree));
    b.S = static_cast<qint64>(std::nearbyint(b.south * kUnitsPerDegree));
    b.U = static_cast<qint64>(std::nearbyint(b.upper * kUnitsPerDegree));
    b.L = static_cast<qint64>(std::nearbyint(b.lower * kUnitsPerDegree));
    return b;
}

namespace {

QStringList columnNames(db::Statement& st)
{
    QStringList cols;
    for (int i = 0; i < st.ColumnCount(); ++i)
        cols << st.ColumnName(i);
    return cols;
}

// The databases and table views of one build.
struct BuildContext {
    Builder& b;
    const SearchBox& box;
    db::Database& job;
    db::Database& station;
    db::Database* local;
    std::map<QString, std::unique_ptr<JobTable>> jobTables;
    SourceTable sTV6x;
    SourceTable lFM, lAM, lTV6, lTV6x;

    BuildContext(Builder& builder, const SearchBox& searchBox, db::Database& jobDb, db::Database& stationDb,
                 db::Database* localDb)
        : b(builder), box(searchBox), job(jobDb), station(stationDb), local(localDb),
          sTV6x(&stationDb, QStringLiteral("tv6x_data")), lFM(localDb, QStringLiteral("fm_data")),
          lAM(localDb, QStringLiteral("am_data")), lTV6(localDb, QStringLiteral("tv6_data")),
          lTV6x(localDb, QStringLiteral("tv6x_data"))
    {
        for (const TableDef& def : FMJobTables())
            jobTables.emplace(def.name, std::make_unique<JobTable>(job, def));
    }
    JobTable& jt(const char* name) { return *jobTables.at(QLatin1String(name)); }

    // The station database rows of one table inside the box and nearer than
    // the scan range; the statement returns full rows, so no second fetch by
    // key is needed.
    struct BoxRows {
        db::Statement sel;
        QStringList cols;
        int cLat, cLon, cId;
        explicit BoxRows(db::Statement st)
            : sel(std::move(st)), cols(columnNames(sel)), cLat(sel.ColumnIndex(QStringLiteral("lat"))),
              cLon(sel.ColumnIndex(QStringLiteral("lon"))), cId(sel.ColumnIndex(QStringLiteral("application_id")))
        {
        }
        bool NextInRange(const Builder& b)
        {
            while (sel.Step())
                if (b.distanceTo(sel.GetDouble(cLat), sel.GetDouble(cLon)) < b.range)
                    return true;
            return false;
        }
        qint64 Id() { return sel.GetInt64(cId); }
    };
    BoxRows boxRows(const char* table)
    {
        db::Statement sel = station.Prepare(boxSql(QStringLiteral("SELECT * FROM %1 WHERE ").arg(QLatin1String(table))));
        bindBox(sel, box);
        return BoxRows(std::move(sel));
    }

    // FM pass: marks from the lists, counted in the wizard.
    void fmPass(NewJobWizardText& wizard)
    {
        JobTable& jFM = jt("fm_data");
        BoxRows rows = boxRows("fm_data");
        db::Statement& sel = rows.sel;
        const int cArn = sel.FindColumn(QStringLiteral("app_arn"));
        const int cFid = sel.FindColumn(QStringLiteral("facility_id"));
        const int iCall = jFM.Index(QStringLiteral("fac_callsign"));
        while (rows.NextInRange(b)) {
            const qint64 id = rows.Id();
            if (b.useLocal && lFM.Seek(id)) {
                if (b.replace(jFM, lFM, true))
                    b.countFM();
                continue;
            }
            const QString arn = cArn >= 0 ? sel.GetText(cArn).trimmed() : QString();
            const QString fid = cFid >= 0 && !sel.IsNull(cFid) ? sel.GetText(cFid).trimmed() : QString();
            const QString m1 = CheckExclude(arn);
            const QString m2 = CheckFIDFlag(fid);
            b.countFM();
            std::vector<QVariant> v = jFM.CopyFrom(rows.cols, sel);
            applyMark(v[iCall], m1);
            applyMark(v[iCall], m2);
            convertDatum(jFM, v);
            jFM.Save(v);
        }
        wizard.Label10 = QString::number(b.fmCount);
        QCoreApplication::processEvents();
    }

    // TV channel 6 pass, with each station's extended row.
    void tv6Pass()
    {
        JobTable& jTV6 = jt("tv6_data");
        JobTable& jTV6x = jt("tv6x_data");
        BoxRows rows = boxRows("tv6_data");
        while (rows.NextInRange(b)) {
            const qint64 id = rows.Id();
            if (b.useLocal && lTV6.Seek(id)) {
                b.replace(jTV6, lTV6, true);
            } else {
                std::vector<QVariant> v = jTV6.CopyFrom(rows.cols, rows.sel);
                convertDatum(jTV6, v);
                jTV6.Save(v);
            }
            if (!sTV6x.Seek(id))
                continue;
            if (b.useLocal && lTV6x.Seek(id)) {
                b.replace(jTV6x, lTV6x, false);
                continue;
            }
            jTV6x.Save(jTV6x.CopyFrom(sTV6x.columns(), sTV6x.row()));
        }
    }

    void amPass()
    {
        JobTable& jAM = jt("am_data");
        BoxRows rows = boxRows("am_data");
        while (rows.NextInRange(b)) {
            const qint64 id = rows.Id();
            if (b.useLocal && lAM.Seek(id)) {
                b.replace(jAM, lAM, true);
                continue;
            }
            std::vector<QVariant> v = jAM.CopyFrom(rows.cols, rows.sel);
            convertDatum(jAM, v);
            jAM.Save(v);
        }
    }

    // The user's own stations that the job does not hold yet, whatever
    // gDBoptUseLocal says; neither counted nor marked.
    void localOnlyPass()
    {
        if (!local)
            return;
        JobTable& jTV6 = jt("tv6_data");
        JobTable& jTV6x = jt("tv6x_data");
        for (const char* table : {"fm_data", "am_data", "tv6_data"}) {
            JobTable& target = jt(table);
            std::optional<db::Statement> sel;
            tolerant([&] {
                sel.emplace(local->Prepare(
                    QStringLiteral("SELECT * FROM %1 ORDER BY application_id").arg(QLatin1String(table))));
            });
            if (!sel)
                continue;
            const QStringList cols = columnNames(*sel);
            const int cLat = sel->ColumnIndex(QStringLiteral("lat"));
            const int cLon = sel->ColumnIndex(QStringLiteral("lon"));
            const int cId = sel->ColumnIndex(QStringLiteral("application_id"));
            while (sel->Step()) {
                if (sel->IsNull(cLon) || sel->IsNull(cLat))
                    continue;
                if (!(b.distanceTo(sel->GetDouble(cLat), sel->GetDouble(cLon)) < b.range))
                    continue;
                const qint64 id = sel->GetInt64(cId);
                if (target.Holds(id))
                    continue;
                std::vector<QVariant> v = target.CopyFrom(cols, *sel);
                convertDatum(target, v);
                target.Save(v);
                if (&target == &jTV6 && lTV6x.Seek(id) && !jTV6x.Holds(id))
                    jTV6x.Save(jTV6x.CopyFrom(lTV6x.columns(), lTV6x.row()));
            }
        }
    }

    // One blank fm_data row, and call signs made from the status of rows
    // without one.
    void completeStationTables()
    {
        JobTable& jFM = jt("fm_data");
        std::vector<QVariant> blank;
        for (const ColumnDef& c : jFM.def().columns) {
            if (c.type == QLatin1String("int") || c.type == QLatin1String("float"))
                blank.emplace_back(0);
            else if (c.type == QLatin1String("timestamp"))
                blank.emplace_back(QStringLiteral("1899-12-30 00:00:00"));   // the date serial 0
            else
                blank.emplace_back(QString());
        }
        jFM.Save(blank);
        job.Exec(QStringLiteral("UPDATE fm_data SET fac_callsign = 'STAT:' || fm_dom_status "
                                "WHERE TRIM(fac_callsign) = '' AND TRIM(fm_dom_status) <> '';"));
        job.Exec(QStringLiteral("UPDATE fm_data SET fac_callsign = 'INTL:' || intl_status "
                                "WHERE TRIM(fac_callsign) = '' AND TRIM(intl_status) <> '';"));
    }

    // The parties of the job's stations, each once.
    void copyParties()
    {
        std::optional<db::Statement> partySeek;
        QStringList partyCols;
        tolerant([&] {
            partySeek.emplace(station.Prepare(QStringLiteral("SELECT * FROM party WHERE party_id = ?1")));
            partyCols = columnNames(*partySeek);
        });
        if (!partySeek)
            return;
        JobTable& jParty = jt("party");
        db::Statement ids = job.Prepare(QStringLiteral(
            "SELECT party_id FROM tv6_data UNION SELECT party_id FROM am_data UNION SELECT party_id FROM fm_data"));
        std::vector<QVariant> partyIds;
        while (ids.Step())
            partyIds.push_back(ids.GetValue(0));
        for (const QVariant& id : partyIds) {
            if (id.isNull())
                continue;
            partySeek->Reset();
            partySeek->Bind(1, id);
            if (partySeek->Step())
                jParty.Save(jParty.CopyFrom(partyCols, *partySeek));
        }
    }

    // Places of the station database and markers of the local database within
    // 350 km of the site, copied unchanged (no datum conversion); each is
    // measured from the site in its own database's datum.
    void copyPlacesAndMarkers()
    {
        tolerant([&] {
            db::Statement places = station.Prepare(QStringLiteral("SELECT name, pop, lat, lon FROM places"));
            db::Statement add =
                job.Prepare(QStringLiteral("INSERT INTO places (name, pop, lat, lon) VALUES (?1, ?2, ?3, ?4)"));
            while (places.Step()) {
                if (!(b.distanceTo(places.GetDouble(2), places.GetDouble(3)) < kPlaceRadius_km))
                    continue;
                add.Reset();
                add.BindAll(places.GetValue(0), places.GetValue(1), places.GetValue(2), places.GetValue(3));
                add.Execute();
            }
        });
        if (!local)
            return;
        tolerant([&] {
            db::Statement markers = local->Prepare(QStringLiteral("SELECT name, lat, lon FROM markers"));
            db::Statement add = job.Prepare(QStringLiteral("INSERT INTO markers (name, lat, lon) VALUES (?1, ?2, ?3)"));
            while (markers.Step()) {
                if (!(b.markerDistanceTo(markers.GetDouble(1), markers.GetDouble(2)) < kPlaceRadius_km))
                    continue;
                add.Reset();
                add.BindAll(markers.GetValue(0), markers.GetValue(1), markers.GetValue(2));
                add.Execute();
            }
        });
    }
};

}  // namespace

bool MakeNewJob(std::int16_t scanRange, double siteLat, double siteLonW, QString& cls, const QString& intlClass,
                const QString& channel, const QString& jobFolder, const QString& jobDbName,
                const QString& fmWorkFolder, const QString& stationDbName, bool keepFolder,
                NewJobWizardText& wizard)
{
    int step = 1;
    QString tempPath;
    try {
        const int chan = JobChannelNumber(channel, "modFMdb.MakeNewJob");
        if (chan < 200 || chan > 300) {
            MsgBox(QStringLiteral("Invalid channel"), vbOKOnly);
            return false;
        }
        step = 2;
        if (!(siteLat >= -76 && siteLat <= 76) || (siteLat == 0 && siteLonW == 0)) {
            MsgBox(QStringLiteral("Invalid location"), vbOKOnly);
            return false;
        }
        step = 3;
        const int classNum = ClassStrToNum(cls);
        if (classNum == -1 || classNum == 16)
            cls = QStringLiteral("A");

        step = 4;
        const QString jobPath = joinPath(jobFolder, jobDbName);
        QString stationPath = joinPath(fmWorkFolder, stationDbName);
        tempPath = StagedJobPath(jobPath);

        step = 5;
        if (!CreateEmptyJobDB(tempPath, true)) {
            tempPath.clear();   // nothing of ours is there
            return false;
        }

        step = 7;
        Builder b;
        b.placeAt(GeoPlace::Nad83(siteLat, -siteLonW));
        b.range = static_cast<float>(scanRange);
        b.useLocal = storedflags::Read(storedflags::kDBUseLocal);
        // The box selects station database rows: it is laid out in their NAD 27.
        const SearchBox box = FMSearchBox(b.site27.Lat(), -b.site27.Lon(), b.range);

        // The databases outlive every statement made on them: the statements
        // live in the block below and are finalized before the files close.
        db::Database job;
        db::Database station;
        std::optional<db::Database> localDb;
        {
            step = 8;
            job.Open(tempPath, db::OpenMode::ReadWrite);
            db::Transaction tx(job);

            step = 9;
            if (!QFileInfo(stationPath).isFile()) {
                QString none;
                stationPath = GetFMDDialog(true, none);
                if (stationPath.isEmpty())
                    throw ErrObject(static_cast<long>(0x80042711u - 0x100000000ll), "Missing Database",
                                    "modFMdb.MakeNewJob");
            }
            station.Open(stationPath, db::OpenMode::ReadOnly);

            step = 10;
            const QString localPath = Globals().gLocalWorkDBPath;
            if (!localPath.isEmpty() && QFileInfo(localPath).isFile())
                localDb.emplace(localPath, db::OpenMode::ReadOnly);
            BuildContext ctx(b, box, job, station, localDb ? &*localDb : nullptr);

            step = 12;
            ctx.fmPass(wizard);
            ctx.tv6Pass();
            ctx.amPass();
            step = 13;
            ctx.localOnlyPass();

            step = 14;
            ctx.completeStationTables();
            wizard.JobComments = ComposeJobComments(wizard.JobComments, wizard.tbxExclude);
            const QString source = SourceTag() + QLatin1Char('|') + Globals().gFMDBPath + QLatin1Char('|') +
                                   ShortestText(DbState().gFMDBVersion);
            // The column widths of the information row are enforced: a longer
            // text would not survive a round trip through the job's readers.
            // A job without an international class of its own takes the one
            // its class goes with, as the job information window shows it.
            const QString icls = intlClass.trimmed().isEmpty() ? IntlClassOfClass(cls) : intlClass;
            if (wizard.JobComments.size() > 255 || source.size() > 255 || cls.size() > 2 || icls.size() > 2)
                throw ErrObject(3163, "The field is too small to accept the amount of data you attempted to add.",
                                "modFMdb.MakeNewJob");
            job.Execute(QStringLiteral("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, "
                                       "TIClass, OffSetN, OffSetW, ScanRange, iGUID) "
                                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 0, 0, ?9, ?10)"),
                        QDate::currentDate().toString(Qt::ISODate), wizard.JobComments, source, chan, b.site.Lat(),
                        -b.site.Lon(), cls, icls, static_cast<int>(scanRange),
                        QString::fromStdString(modUtils::CreateGUID()));

            step = 15;
            ctx.copyParties();
            ctx.copyPlacesAndMarkers();

            step = 16;
            tx.Commit();
        }
        job.Close();
        station.Close();
        if (localDb)
            localDb->Close();

        if (!StagedJobOpens(tempPath, ModeFM)) {
            DiscardStagedJob(tempPath);
            return false;
        }
        // The build is whole: the new database replaces any older one of that name.
        PutStagedJobInPlace(tempPath, jobFolder, jobPath, keepFolder);
        return true;
    } catch (...) {
        FMdbTrap("Function MakeNewJob" + std::to_string(step), std::current_exception());
        DiscardStagedJob(tempPath);
        return false;
    }
}

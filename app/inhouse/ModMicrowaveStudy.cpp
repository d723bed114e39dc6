/*
 * Builds and evaluates interference studies for a studio link path, each kept in one SQLite file.
 * MakeMWChan900database cuts a licence database down to the stations near the path,
 * CombineOutFiles can join two such studies, and WeighMW900 then fills the Contributer table and
 * the segment weights. The mailing list and the map functions read that table, so they find
 * nothing before the weighing. New study files are built under a temporary name and moved into
 * place when whole, and failures are raised as std::runtime_error.
 */
#include "app/inhouse/ModMicrowaveStudy.h"

#include "app/core/Polygon.h"
#include "app/inhouse/SourceDb.h"
#include "app/inhouse/modMailList.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>

namespace ModMicrowave {

namespace {

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Tables cut down to the systems of the study. Each is replaced by a copy with _N added to its
// name, which is what the later steps read.
const QStringList kUlsTables{QStringLiteral("AN"), QStringLiteral("BC"), QStringLiteral("EM"), QStringLiteral("EN"),
                             QStringLiteral("HD"), QStringLiteral("LO"), QStringLiteral("MW")};

// A number written into a statement: always with a point, enough digits to
// give the double back.
QString Num(double v) { return QString::number(v, 'g', 17); }

// The result of the removal is ignored, since the destructor of TempFile calls this and must not
// throw while another error is on its way.
void RemoveQuietly(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        QFile::remove(path);
}

// A file being built beside its destination; removed unless Keep() was called.
class TempFile {
public:
    // A leftover from an earlier run is removed first, so the new file starts from nothing.
    explicit TempFile(const QString& path) : path_(path) { RemoveQuietly(path_); }
    ~TempFile()
    {
        if (!kept_)
            RemoveQuietly(path_);
    }
    const QString& path() const { return path_; }
    void Keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

// Writes a compact copy of the open database to `target`, replacing it only
// once the copy is whole.
void CompactInto(db::Database& d, const QString& target)
{
    // VACUUM INTO refuses a target that already holds data, which is why the leftover must go
    // first. It also cannot run inside a transaction, so callers commit before they come here.
    TempFile compact(target + QStringLiteral(".compact"));
    db::Statement v = d.Prepare(QStringLiteral("VACUUM INTO ?1"));
    v.BindAll(compact.path());
    v.Execute();
    // The database is closed before the move, so `target` may be a file this connection held open;
    // the caller cannot use d afterwards.
    d.Close();
    FileTools::MoveFile(compact.path(), target, true);
    compact.Keep();
}

// An empty cell stops the whole run with a message naming the value, so that it is not counted as
// 0.
double NumberOf(const db::Statement& q, int col, const QString& what)
{
    if (q.IsNull(col))
        Fail(QStringLiteral("A row of the study has no %1.").arg(what));
    return q.GetDouble(col);
}

// Text as stored in the contributor table: trimmed, a single blank for none.
QString StoredText(const db::Statement& q, int col)
{
    const QString t = q.IsNull(col) ? QString() : q.GetText(col).trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

QString Trimmed(const db::Statement& q, const QString& column)
{
    const int c = q.ColumnIndex(column);
    return q.IsNull(c) ? QString() : q.GetText(c).trimmed();
}

}  // namespace

// ---------------------------------------------------------------------------
// Study database

void MakeMWChan900database(const std::array<double, 2>& lat, const std::array<double, 2>& lon,
                           const QString& sourcePath, const QString& studyPath, const std::function<void()>& yield)
{
    const QString what = QStringLiteral("ULS microwave database");
    sourcedb::RequireFile(sourcePath, what);
    // The study keeps its own spherical-earth geodesy; the program's is not switched.
    const GeoCalc geo(true);
    // Two opposite corners of a square about the first site, one kSearchHalfSide_km out along both
    // axes, the other as far back.
    double northLat = 0, eastLon = 0, southLat = 0, westLon = 0;
    geo.LocalToLatLon(lat[0], lon[0], kSearchHalfSide_km, kSearchHalfSide_km, northLat, eastLon);
    geo.LocalToLatLon(lat[0], lon[0], -kSearchHalfSide_km, -kSearchHalfSide_km, southLat, westLon);
    // BETWEEN matches nothing when its lower bound is the larger one, so the corners are sorted
    // whatever the sign of the coordinates.
    const double latLo = std::min(northLat, southLat), latHi = std::max(northLat, southLat);
    const double lonLo = std::min(eastLon, westLon), lonHi = std::max(eastLon, westLon);
    double pathKm = 0, pathBearing = 0;
    // The order of arguments is near latitude, far longitude, far latitude, near longitude. The
    // calls below and in PlanMWFacility follow it too; swapping the longitudes would turn the
    // bearing round.
    geo.RangeBearing(lat[0], lon[1], lat[1], lon[0], pathKm, pathBearing);
    const std::shared_ptr<Polygon> keyhole = MakeKeyhole(lat[0], lon[0], pathBearing, geo);

    // All changes are made on a copy, so the source stays as it is. When anything below throws,
    // the destructor deletes the half-built copy.
    TempFile work(FileTools::TemporaryPath(studyPath));
    if (!QFile::copy(sourcePath, work.path()))
        Fail(QStringLiteral("The %1 could not be copied to %2.").arg(what, QDir::toNativeSeparators(work.path())));
    // QFile::copy carries the permissions over, so a read-only source would give a copy that
    // cannot be changed.
    QFile(work.path()).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    db::Database d(work.path());

    sourcedb::RequireColumns(d, what, QStringLiteral("LatLon"),
                             {QStringLiteral("unique_system_identifier"), QStringLiteral("Lat"), QStringLiteral("Lon"),
                              QStringLiteral("location_number")});
    // These columns are added further down, and SQLite rejects a second column of the same name;
    // checking here gives a clear message before any work is done.
    for (const char* added : {"InKeyhole", "distance", "azimuth", "LO_Type", "LO_Code"})
        if (d.ColumnExists(QStringLiteral("LatLon"), QLatin1String(added)))
            Fail(QStringLiteral("The %1's table LatLon already has a column %2.").arg(what, QLatin1String(added)));
    for (const QString& t : kUlsTables)
        sourcedb::RequireColumns(d, what, t, {QStringLiteral("unique_system_identifier")});
    sourcedb::RequireColumns(d, what, QStringLiteral("HD"), {QStringLiteral("license_status")});
    sourcedb::RequireColumns(d, what, QStringLiteral("LO"),
                             {QStringLiteral("location_number"), QStringLiteral("location_type_code"),
                              QStringLiteral("location_class_code")});
    // The names are needed for the tables created below; a source that is itself a finished study
    // is turned away here.
    for (const char* taken : {"LatLon_N", "AN_N", "BC_N", "EM_N", "EN_N", "HD_N", "LO_N", "MW_N", "Segments", "Info",
                              "Contributer"})
        if (d.TableExists(QLatin1String(taken)))
            Fail(QStringLiteral("The %1 already has a table %2.").arg(what, QLatin1String(taken)));

    {
        // The whole rebuild is one transaction, which also spares a disk sync for each inserted
        // row.
        db::Transaction tx(d);
        // The box is a cheap first cut; the exact distance is worked out below for the rows that
        // pass. Ordering by rowid keeps the source's row order in the copy.
        d.Exec(QStringLiteral("CREATE TABLE LatLon_N AS SELECT * FROM LatLon WHERE (Lat BETWEEN %1 AND %2) AND "
                              "(Lon BETWEEN %3 AND %4) ORDER BY rowid;")
                   .arg(Num(latLo), Num(latHi), Num(lonLo), Num(lonHi)));
        d.Exec(QStringLiteral("DROP TABLE LatLon;"));
        // The condition is never true, so this takes over the column names but no rows.
        d.Exec(QStringLiteral("CREATE TABLE LatLon AS SELECT * FROM LatLon_N WHERE 1 = 2;"));
        for (const char* column : {"InKeyhole TEXT", "distance DOUBLE", "azimuth DOUBLE", "LO_Type TEXT", "LO_Code TEXT"})
            d.Exec(QStringLiteral("ALTER TABLE LatLon ADD COLUMN %1;").arg(QLatin1String(column)));

        {
            // The four statements live in this inner block so that they are finalized before
            // LatLon_N is dropped; SQLite will not drop a table that a statement is still reading.
            db::Statement rows = d.Prepare(QStringLiteral(
                "SELECT unique_system_identifier, Lat, Lon, location_number FROM LatLon_N ORDER BY rowid"));
            db::Statement status = d.Prepare(QStringLiteral(
                "SELECT license_status FROM HD WHERE unique_system_identifier = ?1 ORDER BY rowid LIMIT 1"));
            db::Statement codes = d.Prepare(
                QStringLiteral("SELECT location_type_code AS LO_type, location_class_code AS LO_code FROM LO WHERE "
                               "unique_system_identifier = ?1 and location_number = ?2 ORDER BY rowid LIMIT 1"));
            db::Statement insert = d.Prepare(QStringLiteral(
                "INSERT INTO LatLon (unique_system_identifier, Lat, Lon, location_number, InKeyhole, distance, azimuth, "
                "LO_Type, LO_Code) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)"));
            while (rows.Step()) {
                // Called once for each row of the box, including rows that are then passed over;
                // an empty function is allowed.
                if (yield)
                    yield();
                const QVariant system = rows.GetValue(0);
                // SQLite takes new parameters only on a statement that has been reset, so Reset
                // comes before BindAll in each of these loops.
                status.Reset();
                status.BindAll(system);
                // A location whose system has no HD row is left out without a message.
                if (!status.Step())
                    continue;
                // Status A, status L and an empty status go on; any other letter drops the
                // location. Blanks and lower case make no difference.
                const QString st = status.IsNull(0) ? QString() : status.GetText(0).trimmed().toUpper();
                if (!st.isEmpty() && st != QLatin1String("A") && st != QLatin1String("L"))
                    continue;
                const double la = NumberOf(rows, 1, QStringLiteral("latitude"));
                const double lo = NumberOf(rows, 2, QStringLiteral("longitude"));
                double dist = 0, bearing = 0;
                geo.RangeBearing(lat[0], lo, la, lon[0], dist, bearing);
                // Both sides are rounded to single precision, and a station exactly at the limit
                // is left out.
                if (static_cast<float>(dist) >= static_cast<float>(kStudyReach_km))
                    continue;
                codes.Reset();
                codes.BindAll(system, rows.GetValue(3));
                // Unlike a missing HD row, a missing LO row ends the run, and no study is written.
                if (!codes.Step())
                    Fail(QStringLiteral("System %1 has no LO row for its location %2.")
                             .arg(system.toString(), rows.GetValue(3).toString()));
                // The point is rounded to single precision just as the keyhole's own vertices were
                // in MakeKeyhole. The answer is stored as Y or N, and WeighMW900 picks the distant
                // stations by it.
                const bool inside = InKeyhole(*keyhole, static_cast<float>(la), static_cast<float>(lo), geo);
                insert.Reset();
                insert.BindAll(system, rows.GetValue(1), rows.GetValue(2), rows.GetValue(3),
                               inside ? QStringLiteral("Y") : QStringLiteral("N"), dist, bearing, codes.GetValue(0),
                               codes.GetValue(1));
                insert.Execute();
            }
        }
        d.Exec(QStringLiteral("DROP TABLE LatLon_N;"));
        // LatLon now holds just the accepted locations, so it serves as the filter for the other
        // tables. The test is by system: one accepted location keeps the rows of all locations of
        // that system.
        for (const QString& t : kUlsTables) {
            d.Exec(QStringLiteral("CREATE TABLE %1_N AS SELECT * FROM %1 WHERE %1.unique_system_identifier IN "
                                  "(SELECT unique_system_identifier FROM LatLon) ORDER BY rowid;")
                       .arg(t));
            d.Exec(QStringLiteral("DROP TABLE %1;").arg(t));
        }
        d.Exec(QStringLiteral("CREATE TABLE Segments (Frequency float, Weight int);"));
        {
            db::Statement seg = d.Prepare(QStringLiteral("INSERT INTO Segments (Frequency, Weight) VALUES(?1, 0)"));
            // Gives 400 rows, from 942.0125 MHz (-79) to 951.9875 MHz (320), each starting with
            // weight 0. The centre is stored in double precision, not as the rounded value of
            // SegmentCentre.
            for (int i = kFirstSegment; i <= kLastSegment; ++i) {
                seg.Reset();
                seg.BindAll(943.9875 + 0.025 * i);
                seg.Execute();
            }
        }
        d.Exec(QStringLiteral("CREATE TABLE Info (Lat float, Lon float, Az float, AntType char(1), location_number int);"));
        {
            db::Statement info = d.Prepare(QStringLiteral(
                "INSERT INTO Info (Lat, Lon, Az, AntType, location_number) VALUES(?1, ?2, ?3, ?4, ?5)"));
            // The first site becomes location 1, type T, and the second location 2, type R. Both
            // rows carry the same bearing, from the first site to the second.
            for (int i = 0; i < 2; ++i) {
                info.Reset();
                info.BindAll(lat[static_cast<std::size_t>(i)], lon[static_cast<std::size_t>(i)], pathBearing,
                             i == 0 ? QStringLiteral("T") : QStringLiteral("R"), i + 1);
                info.Execute();
            }
        }
        // Created empty; WeighMW900 adds one row for each segment an emission covers.
        d.Exec(QStringLiteral(
            "CREATE TABLE Contributer (SegFreq float, unique_system_identifier float, Contrib float, Service char(2), "
            "location_number int, antenna_number int, distance float, az_from_prop float, Ant_Type char(1), "
            "Polar char(5), BeamWd float, az_of_contrib float, HAAT float, Call char(10), Parent char(10), "
            "centerFreq float, EM_Code char(10), dModType char(255), dModRate float );"));
        tx.Commit();
    }
    // Runs after the commit and after the inner block has ended. The copy leaves out the pages
    // freed by the dropped tables.
    CompactInto(d, studyPath);
}

// ---------------------------------------------------------------------------
// Combining the licence and application studies

void CombineOutFiles(const QString& firstPath, const QString& secondPath, const QString& destinationPath)
{
    const QString what = QStringLiteral("study database");
    for (const QString& p : {firstPath, secondPath})
        sourcedb::RequireFile(p, what);
    // The first study takes in the rows of the second and is itself altered; the destination is
    // then made from it.
    db::Database d(firstPath);
    {
        // The path is bound as a parameter, so quotes in a folder name do no harm.
        db::Statement attach = d.Prepare(QStringLiteral("ATTACH DATABASE ?1 AS second"));
        attach.BindAll(secondPath);
        attach.Execute();
    }
    {
        db::Transaction tx(d);
        // Segments and Contributer are not in this list: the combined study keeps those of the
        // first and is weighed afterwards.
        for (const char* table : {"AN_N", "BC_N", "EM_N", "EN_N", "HD_N", "LatLon", "LO_N", "MW_N"}) {
            const QString t = QLatin1String(table);
            sourcedb::RequireTable(d, what, t);
            // Rows are matched column by column by name, as the two source
            // databases may order their columns differently.
            QStringList common;
            QStringList theirs;
            {
                // The second argument names the attached database. A table that does not exist
                // gives no rows here rather than an error, which the test below relies on.
                db::Statement cols = d.Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1, 'second')"));
                cols.BindAll(t);
                while (cols.Step())
                    theirs << cols.GetText(0).toLower();
            }
            if (theirs.isEmpty())
                Fail(QStringLiteral("The second %1 has no table %2.").arg(what, t));
            // SQLite column names ignore case, so both sides are compared in lower case. A column
            // found only in the first study gets its default for the added rows; one found only in
            // the second is not carried over.
            for (const QString& c : d.Columns(t))
                if (theirs.contains(c.toLower()))
                    common << db::Database::QuoteIdentifier(c);
            const QString list = common.join(QStringLiteral(", "));
            // The same list stands on both sides, so a value lands in the column of its own name
            // even if the tables order them differently.
            d.Exec(QStringLiteral("INSERT INTO main.%1 (%2) SELECT %2 FROM second.%1 ORDER BY rowid;").arg(t, list));
        }
        sourcedb::RequireColumns(d, what, QStringLiteral("Info"),
                                 {QStringLiteral("Lat"), QStringLiteral("Lon"), QStringLiteral("Az"), QStringLiteral("AntType"),
                                  QStringLiteral("location_number")});
        // Path points of the second study are numbered on from the highest of the first: after 1
        // and 2 they become 3 and 4. That keeps each transmitter directly before its receiver,
        // which PlanMWFacility relies on.
        qint64 counter = 0;
        {
            db::Statement mx = d.Prepare(QStringLiteral("SELECT MAX(location_number) AS MaxLoc FROM main.Info;"));
            if (mx.Step() && !mx.IsNull(0))
                counter = mx.GetInt64(0);
        }
        {
            db::Statement rows = d.Prepare(QStringLiteral(
                "SELECT Lat, Lon, Az, AntType FROM second.Info ORDER BY location_number ASC;"));
            db::Statement add = d.Prepare(
                QStringLiteral("INSERT INTO main.Info (Lat, Lon, Az, AntType, location_number) VALUES (?1, ?2, ?3, ?4, ?5)"));
            while (rows.Step()) {
                // The counter is raised before the test, so number 32767 is still accepted and
                // 32768 ends the run.
                if (++counter > std::numeric_limits<std::int16_t>::max())
                    Fail(QStringLiteral("The combined study has more than 32767 path points."));
                add.Reset();
                add.BindAll(rows.GetValue(0), rows.GetValue(1), rows.GetValue(2), rows.GetValue(3), counter);
                add.Execute();
            }
        }
        tx.Commit();
    }
    // Lets go of the second file, which is deleted below.
    d.Exec(QStringLiteral("DETACH DATABASE second"));
    CompactInto(d, destinationPath);
    // The inputs are deleted last, once the destination is in place; an error before this leaves
    // both files on the disk.
    FileTools::DeleteFile(firstPath);
    FileTools::DeleteFile(secondPath);
}

// ---------------------------------------------------------------------------
// Weighing

QString ContributorListPath(const QString& studyPath)
{
    // Only the last extension is exchanged: "north.a.db" gives "north.a.csv" in the same folder.
    const QFileInfo f(studyPath);
    return f.dir().filePath(f.completeBaseName() + QStringLiteral(".csv"));
}

// Goes through the stations by distance class and records each emission twice: in `band`, which
// becomes the .csv list, and in Contributer, from which the segment weights are summed. The two
// choose segments by different rules, so they need not agree.
void WeighMW900(const QString& studyPath)
{
    const QString what = QStringLiteral("study database");
    sourcedb::RequireFile(studyPath, what);
    struct BandSegment {
        float freq;
        std::vector<MWContrib_Type> contribs;
    };
    // The list covers k = 1 to 320 only, and segment k sits at index k - 1.
    std::vector<BandSegment> band;
    for (int k = 1; k <= kLastSegment; ++k)
        band.push_back({SegmentCentre(k), {}});

    db::Database d(studyPath);
    sourcedb::RequireColumns(d, what, QStringLiteral("LatLon"),
                             {QStringLiteral("unique_system_identifier"), QStringLiteral("location_number"),
                              QStringLiteral("distance"), QStringLiteral("azimuth"), QStringLiteral("InKeyhole")});
    sourcedb::RequireColumns(d, what, QStringLiteral("AN_N"),
                             {QStringLiteral("location_number"), QStringLiteral("antenna_number"),
                              QStringLiteral("antenna_type_code"), QStringLiteral("polarization_code"),
                             QStringLiteral("beamwidth"), QStringLiteral("azimuth"), QStringLiteral("height_to_center_raat")});
    sourcedb::RequireColumns(d, what, QStringLiteral("BC_N"),
                             {QStringLiteral("callsign"), QStringLiteral("broadcast_callsign")});
    sourcedb::RequireColumns(d, what, QStringLiteral("EM_N"),
                             {QStringLiteral("location_number"), QStringLiteral("frequency_assigned"),
                              QStringLiteral("emission_code"), QStringLiteral("digital_mod_rate"),
                             QStringLiteral("digital_mod_type")});
    sourcedb::RequireColumns(d, what, QStringLiteral("HD_N"), {QStringLiteral("radio_service_code")});
    sourcedb::RequireColumns(d, what, QStringLiteral("Segments"),
                             {QStringLiteral("Frequency"), QStringLiteral("Weight")});
    sourcedb::RequireTable(d, what, QStringLiteral("Contributer"));

    AtomicFile listFile(ContributorListPath(studyPath));
    db::Transaction tx(d);
    struct Class {
        const char* where;
        float weight;
    };
    // The classes do not overlap: 60 km weighs 1000, 61 km weighs 250, and beyond 125 km a station
    // weighs 15 inside the keyhole and nothing outside it.
    const Class classes[3] = {{"distance <= 60", 1000.0f},
                              {"Distance > 60 AND Distance <= 125", 250.0f},
                              {"Distance > 125 AND InKeyhole = 'Y'", 15.0f}};
    {
        // The join pairs every antenna of a location with every emission there, and with the
        // system's BC_N and HD_N rows. Two antennas and three emissions make six rows, each with
        // the full weight; a system lacking a row in one of the tables adds nothing.
        db::Statement emissions = d.Prepare(QStringLiteral(
            "SELECT AN_N.location_number, AN_N.antenna_number, AN_N.antenna_type_code, AN_N.polarization_code, "
            "AN_N.beamwidth, AN_N.azimuth, AN_N.height_to_center_raat, BC_N.callsign, BC_N.broadcast_callsign, "
            "EM_N.frequency_assigned, EM_N.emission_code, EM_N.digital_mod_rate, EM_N.digital_mod_type, "
            "HD_N.radio_service_code FROM AN_N, BC_N, EM_N, HD_N WHERE (AN_N.unique_system_identifier = ?1 AND "
            "AN_N.location_number = ?2) AND (BC_N.unique_system_identifier = ?1) AND "
            "(EM_N.unique_system_identifier = ?1 AND EM_N.location_number = ?2) AND "
            "(HD_N.unique_system_identifier = ?1) ORDER BY AN_N.rowid, BC_N.rowid, EM_N.rowid, HD_N.rowid;"));
        db::Statement contributor = d.Prepare(QStringLiteral(
            "INSERT INTO Contributer (SegFreq, unique_system_identifier, Contrib, Service, location_number, "
            "antenna_number, distance, az_from_prop, Ant_Type, Polar, BeamWd, az_of_contrib, HAAT, Call, Parent, "
            "centerFreq, EM_Code, dModType, dModRate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
            "?14, ?15, ?16, ?17, ?18, ?19)"));
        // Nearer classes are handled first, so within a line of the list the heavier stations come
        // first.
        for (const Class& c : classes) {
            db::Statement locations = d.Prepare(
                QStringLiteral("SELECT unique_system_identifier, location_number, distance, azimuth FROM LatLon WHERE %1 "
                               "ORDER BY rowid;")
                    .arg(QLatin1String(c.where)));
            while (locations.Step()) {
                const double system = NumberOf(locations, 0, QStringLiteral("unique_system_identifier"));
                const double location = NumberOf(locations, 1, QStringLiteral("location_number"));
                const double distance = NumberOf(locations, 2, QStringLiteral("distance"));
                const double azimuth = NumberOf(locations, 3, QStringLiteral("azimuth"));
                const auto sysId = static_cast<std::int32_t>(std::llround(system));
                emissions.Reset();
                emissions.BindAll(system, location);
                while (emissions.Step()) {
                    const double freq = NumberOf(emissions, 9, QStringLiteral("frequency_assigned"));
                // An emission without a code has no bandwidth and adds nothing.
                const QString code = emissions.IsNull(10) ? QString() : emissions.GetText(10);
                const std::vector<float> segments = GetMWSegments(freq, code);
                    const MWContrib_Type edges = GetMWSegLoHi(freq, code);
                    // The list takes an emission only if it lies wholly inside 944 to 952 MHz. One
                    // without a bandwidth has both edges at 0 and fails here.
                    if (edges.Lo > 944.0f && edges.Hi < 952.0f) {
                        // Each edge goes to its nearest segment. At 950.0125 MHz "30K0" has the
                        // edges 949.9975 and 950.0275, which give 240.4 and 241.6, so the list
                        // names segments 240 to 242 while the centre test of GetMWSegments finds
                        // 241 alone.
                        const auto a = static_cast<long>(std::nearbyint((edges.Lo - 943.9875) / 0.025));
                        const auto b = static_cast<long>(std::nearbyint((edges.Hi - 943.9875) / 0.025));
                        // An edge just above 944 MHz can round to 0 and one just below 952 MHz to
                        // 321; the limits keep the index inside `band`.
                        for (long k = std::max(1L, a); k <= std::min<long>(kLastSegment, b); ++k)
                            band[static_cast<std::size_t>(k - 1)].contribs.push_back(
                                {sysId, static_cast<std::int16_t>(c.weight), edges.Lo, edges.Hi});
                    }
                    // These segments start at k = -79, so an emission below 944 MHz is stored in
                    // the table although the list leaves it out.
                    for (const float s : segments) {
                        // GetMWSegments answers with a single 0 when nothing is covered.
                        if (s <= 0.0f)
                            continue;
                        // Seven digits turn the single-precision centre back into its short
                        // decimal, so 950.0125 is stored rather than 950.01251.
                        contributor.Reset();
                        // The antenna's figures and the digital rate take no part in
                    // the weight; analogue links have no rate and some antennas
                    // no beamwidth: those are stored empty.
                    contributor.BindAll(QString::number(s, 'g', 7).toDouble(), sysId, static_cast<double>(c.weight),
                                        StoredText(emissions, 13), static_cast<int>(std::lround(location)),
                                        emissions.GetValue(1), distance, azimuth, StoredText(emissions, 2),
                                        StoredText(emissions, 3), emissions.GetValue(4), emissions.GetValue(5),
                                        emissions.GetValue(6), StoredText(emissions, 7), StoredText(emissions, 8), freq,
                                        StoredText(emissions, 10), StoredText(emissions, 12), emissions.GetValue(11));
                    contributor.Execute();
                    }
                }
            }
        }
    }

    // A segment without contributors still gets its line, holding the frequency alone. With one it
    // reads like "950.0125, 4711 (1000)".
    for (const BandSegment& s : band) {
        QString line = QString::number(s.freq, 'g', 7);
        for (const MWContrib_Type& e : s.contribs)
            line += QStringLiteral(", %1 (%2)").arg(e.SysID).arg(e.ClassWeight);
        listFile.write(line.toLatin1() + "\r\n");
    }

    {
        db::Statement segs = d.Prepare(QStringLiteral("SELECT rowid, Frequency FROM Segments ORDER BY rowid"));
        // SUM over no rows is null, and COALESCE makes it 0. An aggregate query gives exactly one
        // row, so the Step below needs no test.
        db::Statement sum = d.Prepare(
            QStringLiteral("SELECT COALESCE(SUM(Contrib), 0) FROM Contributer WHERE SegFreq BETWEEN ?1 AND ?2"));
        // The sum is added to the weight already there. It is right for a study whose weights are
        // still 0; weighing the same file again would add to both tables.
        db::Statement update = d.Prepare(QStringLiteral("UPDATE Segments SET Weight = Weight + ?1 WHERE rowid = ?2"));
        while (segs.Step()) {
            const double f = NumberOf(segs, 1, QStringLiteral("segment frequency"));
            sum.Reset();
            // Half a segment to either side catches this centre but not its neighbours, 0.025 MHz
            // away, and absorbs small rounding differences. Stations at 50 km and 100 km on the
            // same segment add 1000 + 250 = 1250.
            sum.BindAll(f - 0.0125, f + 0.0125);
            sum.Step();
            const qint64 add = std::llround(sum.GetDouble(0));
            if (add == 0)
                continue;
            update.Reset();
            update.BindAll(add, segs.GetInt64(0));
            update.Execute();
        }
    }
    // The database is committed before the list, so a failed commit leaves no new list behind.
    tx.Commit();
    listFile.Commit();
}

// ---------------------------------------------------------------------------
// Mailing list

bool CheckAddress(const EntityAddress_Type& a)
{
    // A post office box can stand in for the street, which otherwise needs three characters. City
    // and state need two each and the zip code five.
    return (a.street_address.size() > 2 || !a.po_box.isEmpty()) && a.City.size() > 1 && a.State.size() > 1 &&
           a.Zip.size() > 4;
}

// Gives contact, name, street and city, each followed by the separator. The count is fixed: an
// empty part leaves an empty line or column, so the columns of the tabbed form stay aligned.
QString FormatAddress(const EntityAddress_Type& a, bool tabSeparated)
{
    const QString sep = tabSeparated ? QStringLiteral("\t") : QStringLiteral("\r\n");
    const QString city = a.City + QLatin1Char(' ') + a.State + QLatin1Char(' ') + a.Zip + a.ZipExt;
    const QString street = modMailList::StreetLine(a.street_address, a.po_box);
    const QString person =
        a.first_name + QLatin1Char(' ') + a.mi + QLatin1Char(' ') + a.last_name + QLatin1Char(' ') + a.Suffix;
    // The joining blanks mean `person` is never an empty string, so the test is made on the
    // trimmed text.
    const QString personOrAttention = person.trimmed().isEmpty() ? a.attention_line : person;
    QString contact, name;
    // Without an entity name the person, or else the attention line, moves to the name line and
    // the contact stays empty.
    if (a.entity_name.trimmed().isEmpty()) {
        name = personOrAttention;
    } else {
        contact = personOrAttention;
        name = a.entity_name;
    }
    return contact + sep + name + sep + street + sep + city + sep;
}

// Writes at most one letter address per contributing system, once as a block of lines and once as
// a tab-separated row in a second file, with .csv added to the name.
void MakeEntityList(const QString& studyPath, const QString& outPath, double centre_mhz, double bandwidth_mhz)
{
    const QString what = QStringLiteral("study database");
    sourcedb::RequireFile(studyPath, what);
    db::Database d(studyPath, db::OpenMode::ReadOnly);
    sourcedb::RequireColumns(d, what, QStringLiteral("Contributer"),
                             {QStringLiteral("SegFreq"), QStringLiteral("unique_system_identifier")});
    sourcedb::RequireColumns(d, what, QStringLiteral("HD_N"),
                             {QStringLiteral("unique_system_identifier"), QStringLiteral("call_sign"),
                              QStringLiteral("uls_file_number")});
    const QStringList enColumns{QStringLiteral("entity_type"),    QStringLiteral("entity_name"),
                                QStringLiteral("first_name"),     QStringLiteral("mi"),
                                QStringLiteral("last_name"),      QStringLiteral("Suffix"),
                                QStringLiteral("attention_line"), QStringLiteral("street_address"),
                                QStringLiteral("po_box"),         QStringLiteral("City"),
                                QStringLiteral("State"),          QStringLiteral("zip_code")};
    sourcedb::RequireColumns(d, what, QStringLiteral("EN_N"),
                             QStringList{QStringLiteral("unique_system_identifier")} + enColumns);

    AtomicFile blocks(outPath);
    AtomicFile list(outPath + QStringLiteral(".csv"));
    list.write("\r\n");
    // The search reaches 1 MHz past the band on either side: a centre of 950 and a width of 0.5
    // give 948.75 to 951.25.
    const double lo = centre_mhz - 1.0 - bandwidth_mhz / 2.0;
    const double hi = centre_mhz + 1.0 + bandwidth_mhz / 2.0;
    // The position in this list is the order of preference among a system's entities. It has nine
    // entries, and bySlot must have as many.
    static const QStringList kSlots{QStringLiteral("CL"), QStringLiteral("L"),  QStringLiteral("O"),
                                    QStringLiteral("E"),  QStringLiteral("CE"), QStringLiteral("S"),
                                    QStringLiteral("CS"), QStringLiteral("R"),  QStringLiteral("CR")};
    // A system contributes to many segments; DISTINCT lets it receive one letter.
    db::Statement systems = d.Prepare(
        QStringLiteral("SELECT DISTINCT unique_system_identifier FROM Contributer WHERE SegFreq BETWEEN ?1 AND ?2;"));
    systems.BindAll(lo, hi);
    db::Statement hd = d.Prepare(QStringLiteral(
        "SELECT uls_file_number, call_sign FROM HD_N WHERE unique_system_identifier = ?1 ORDER BY rowid LIMIT 1;"));
    db::Statement en = d.Prepare(
        QStringLiteral("SELECT %1 FROM EN_N WHERE unique_system_identifier = ?1 ORDER BY rowid;")
            .arg(enColumns.join(QStringLiteral(", "))));
    while (systems.Step()) {
        const QVariant id = systems.GetValue(0);
        QString reLine;
        hd.Reset();
        hd.BindAll(id);
        if (hd.Step()) {
            const QString call = Trimmed(hd, QStringLiteral("call_sign"));
            const QString file = Trimmed(hd, QStringLiteral("uls_file_number"));
            // The call sign comes first and the file number serves when there is none; with
            // neither, the line stays empty.
            if (!call.isEmpty())
                reLine = QStringLiteral("RE: ") + call;
            else if (!file.isEmpty())
                reLine = QStringLiteral("RE: ULS File No. ") + file;
        }
        std::array<std::optional<EntityAddress_Type>, 9> bySlot;
        en.Reset();
        en.BindAll(id);
        while (en.Step()) {
            const int slot = static_cast<int>(kSlots.indexOf(Trimmed(en, QStringLiteral("entity_type")).toUpper()));
            if (slot < 0)
                continue;  // an entity type outside the list has no place in a letter
            EntityAddress_Type a;
            a.entity_name = Trimmed(en, QStringLiteral("entity_name"));
            a.first_name = Trimmed(en, QStringLiteral("first_name"));
            a.mi = Trimmed(en, QStringLiteral("mi"));
            a.last_name = Trimmed(en, QStringLiteral("last_name"));
            a.Suffix = Trimmed(en, QStringLiteral("Suffix"));
            a.attention_line = Trimmed(en, QStringLiteral("attention_line"));
            a.street_address = Trimmed(en, QStringLiteral("street_address"));
            a.po_box = Trimmed(en, QStringLiteral("po_box"));
            a.City = Trimmed(en, QStringLiteral("City"));
            a.State = Trimmed(en, QStringLiteral("State"));
            const modMailList::ZipParts zip = modMailList::SplitZip(Trimmed(en, QStringLiteral("zip_code")));
            a.Zip = zip.zip;
            a.ZipExt = zip.ext;
            a.ReLine = reLine;
            // When several rows have the same entity type, the last one replaces those before it.
            bySlot[static_cast<std::size_t>(slot)] = a;
        }
        // The first slot with a complete address is written and ends the search. An incomplete one
        // passes the turn to the next type, and a system with none gets no letter.
        for (const auto& a : bySlot) {
            if (!a || !CheckAddress(*a))
                continue;
            // After the four address lines come a blank line, the reference line and four blank
            // lines before the next block.
            blocks.write((FormatAddress(*a, false) + QStringLiteral("\r\n") + a->ReLine + QStringLiteral("\r\n") +
                          QStringLiteral("\r\n\r\n\r\n\r\n"))
                             .toLatin1());
            list.write((FormatAddress(*a, true) + a->ReLine + QStringLiteral("\r\n")).toLatin1());
            break;
        }
    }
    // Both files are committed after the last system, so an error on the way commits neither.
    blocks.Commit();
    list.Commit();
}

// ---------------------------------------------------------------------------
// Map of contributors

std::vector<std::int32_t> ContributorsInBand(const QString& studyPath, double centre_mhz, double bandwidth_mhz)
{
    // Tested before opening, so a missing study is reported by its path.
    if (!QFileInfo(studyPath).isFile())
        Fail(QStringLiteral("%1 Not Found.").arg(studyPath));
    db::Database d(studyPath, db::OpenMode::ReadOnly);
    sourcedb::RequireColumns(d, QStringLiteral("study database"), QStringLiteral("Contributer"),
                             {QStringLiteral("SegFreq"), QStringLiteral("unique_system_identifier")});
    db::Statement q = d.Prepare(
        QStringLiteral("SELECT DISTINCT unique_system_identifier FROM Contributer WHERE SegFreq BETWEEN ?1 AND ?2;"));
    // The band is taken as given, without the extra 1 MHz of MakeEntityList; segments centred
    // exactly on an edge are included.
    q.BindAll(centre_mhz - bandwidth_mhz / 2.0, centre_mhz + bandwidth_mhz / 2.0);
    std::vector<std::int32_t> out;
    // The id column is declared float, so the value is read as a double and rounded back to a
    // whole number.
    while (q.Step())
        out.push_back(static_cast<std::int32_t>(std::llround(q.GetDouble(0))));
    return out;
}

// Reads the study path, then turns the system's locations into hops between successive location
// numbers, and finally makes one arrow for each hop or lone transmitter.
FacilityDrawing PlanMWFacility(std::int32_t systemId, const QString& studyPath, bool drawStudyPath)
{
    const QString what = QStringLiteral("study database");
    db::Database d(studyPath, db::OpenMode::ReadOnly);
    FacilityDrawing out;
    {
        sourcedb::RequireColumns(d, what, QStringLiteral("Info"),
                                 {QStringLiteral("Lat"), QStringLiteral("Lon"), QStringLiteral("Az"), QStringLiteral("AntType"),
                                  QStringLiteral("location_number")});
        db::Statement q = d.Prepare(
            QStringLiteral("SELECT Lat, Lon, Az, AntType FROM Info ORDER BY location_number ASC;"));
        while (q.Step()) {
            if (q.IsNull(3))
                Fail(QStringLiteral("A path point of the study has no antenna type."));
            out.study.push_back({NumberOf(q, 0, QStringLiteral("latitude")), NumberOf(q, 1, QStringLiteral("longitude")),
                                 NumberOf(q, 2, QStringLiteral("azimuth")), q.GetText(3)});
        }
        // Callers and the bearing calculation below index the first point directly, so the list is
        // filled up to two.
        while (out.study.size() < 2)
            out.study.push_back({});
    }
    struct Location {
        double azimuth = 0;
        double startLat = 0, startLon = 0, endLat = 0, endLon = 0;
    };
    // Keyed by location number; a new entry starts with zeros, and a coordinate of 0 is read below
    // as not set.
    std::map<int, Location> locs;
    int lastLocation = 0;
    {
        sourcedb::RequireColumns(d, what, QStringLiteral("LO_N"),
                                 {QStringLiteral("unique_system_identifier"), QStringLiteral("location_number"),
                                  QStringLiteral("lat_degrees"), QStringLiteral("lat_minutes"), QStringLiteral("lat_seconds"),
                                 QStringLiteral("lat_direction"), QStringLiteral("long_degrees"),
                                 QStringLiteral("long_minutes"), QStringLiteral("long_seconds"),
                                 QStringLiteral("long_direction")});
        sourcedb::RequireColumns(d, what, QStringLiteral("AN_N"),
                                 {QStringLiteral("unique_system_identifier"), QStringLiteral("location_number"),
                                  QStringLiteral("azimuth"), QStringLiteral("antenna_type_code")});
        db::Statement lo = d.Prepare(QStringLiteral(
            "SELECT location_number, lat_degrees, lat_minutes, lat_seconds, lat_direction, long_degrees, "
            "long_minutes, long_seconds, long_direction FROM LO_N WHERE unique_system_identifier = ?1 "
            "ORDER BY location_number ASC;"));
        db::Statement an = d.Prepare(
            QStringLiteral("SELECT azimuth, antenna_type_code FROM AN_N WHERE unique_system_identifier = ?1 AND "
                           "location_number = ?2 ORDER BY rowid;"));
        lo.BindAll(systemId);
        while (lo.Step()) {
            const double n = NumberOf(lo, 0, QStringLiteral("location number"));
            // Anything below 1 or above 32767 is refused before the conversion to int.
            if (n < 1 || n > std::numeric_limits<std::int16_t>::max())
                Fail(QStringLiteral("System %1 has a location number %2.").arg(systemId).arg(n));
            const int L = static_cast<int>(n);
            lastLocation = L;
            // Degrees, minutes and seconds are joined into decimal degrees: 34, 30 and 36 give 34
            // + 0.5 + 0.01 = 34.51. South and west then turn negative; a missing direction leaves
            // the value positive.
            double la = NumberOf(lo, 1, QStringLiteral("latitude")) + NumberOf(lo, 2, QStringLiteral("latitude")) / 60 +
                        NumberOf(lo, 3, QStringLiteral("latitude")) / 3600;
            if ((lo.IsNull(4) ? QString() : lo.GetText(4)).trimmed().toUpper() == QLatin1String("S"))
                la = -la;
            double lg = NumberOf(lo, 5, QStringLiteral("longitude")) +
                        NumberOf(lo, 6, QStringLiteral("longitude")) / 60 +
                        NumberOf(lo, 7, QStringLiteral("longitude")) / 3600;
            if ((lo.IsNull(8) ? QString() : lo.GetText(8)).trimmed().toUpper() == QLatin1String("W"))
                lg = -lg;
            an.Reset();
            an.BindAll(systemId, lo.GetValue(0));
            while (an.Step()) {
                // With several antennas at one location the azimuth of the last row stands.
                locs[L].azimuth = NumberOf(an, 0, QStringLiteral("antenna azimuth"));
                if (an.IsNull(1))
                    Fail(QStringLiteral("An antenna of system %1 has no type.").arg(systemId));
                const QString type = an.GetText(1).trimmed().toUpper();
                // The hop ending here began at the location numbered one lower, so its end is
                // stored there; location 1 has none before it. A transmitter at 1, a repeater at 2
                // and a receiver at 3 give the hops 1 to 2 and 2 to 3.
                const auto endOfPrevious = [&] {
                    if (L > 1) {
                        locs[L - 1].endLat = la;
                        locs[L - 1].endLon = lg;
                    }
                };
                if (type == QLatin1String("R")) {
                    endOfPrevious();
                } else {
                    // A passive repeater both ends the hop before it and
                    // starts the next; any other code is taken as a transmitter.
                    if (type == QLatin1String("P"))
                        endOfPrevious();
                    locs[L].startLat = la;
                    locs[L].startLon = lg;
                }
            }
        }
    }
    const GeoCalc& geo = GeoCalc::Instance();
    // A number missing from the table is created here with zeros. The first location without a
    // start ends the loop, normally the receiver at the end of the chain.
    for (int i = 1; i <= lastLocation; ++i) {
        const Location& l = locs[i];
        if (l.startLat == 0 || l.startLon == 0)
            break;
        MWArrow a;
        a.key = systemId;
        a.lat0 = l.startLat;
        a.lon0 = l.startLon;
        // With both ends known, the arrow runs the whole hop; otherwise it is a 15 km pointer from
        // the transmitter.
        if (l.endLat != 0 && l.endLon != 0) {
            a.lat1 = l.endLat;
            a.lon1 = l.endLon;
            a.color = kHopColor;
        } else {
            double az = l.azimuth;
            a.color = kDirectionColor;
            // An azimuth outside 0 to 360, such as -1, gives no direction, so the pointer is aimed
            // at the study's first point and coloured differently.
            if (az < 0 || az > 360) {
                double dist = 0;
                geo.RangeBearing(l.startLat, out.study[0].lon, out.study[0].lat, l.startLon, dist, az);
                a.color = kTowardTxColor;
            }
            geo.DestinationPoint(l.startLat, l.startLon, a.lat1, a.lon1, 15.0, az);
        }
        out.arrows.push_back(a);
    }
    // Each point of type T is joined to the one after it. In a combined study of T, R, T, R this
    // draws 1 to 2 and 3 to 4 but nothing from 2 to 3. These arrows carry the system's id as key,
    // like its own.
    if (drawStudyPath)
        for (std::size_t i = 0; i + 1 < out.study.size(); ++i)
            if (out.study[i].antType == QLatin1String("T"))
                out.arrows.push_back({out.study[i].lat, out.study[i].lon, out.study[i + 1].lat, out.study[i + 1].lon,
                                      kPathColor, systemId});
    return out;
}

}  // namespace ModMicrowave

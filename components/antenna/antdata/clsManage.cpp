/*
 * Turns the station tables of an SQLite source into one binary pattern database: a head, one index
 * record per antenna, then the packed points in index order. The two builders check the tables
 * they need, collect the antenna ids in ascending order, join make texts and points to them, and
 * pass the result through Assemble to WriteWhole. Errors travel as exceptions up to RunBuild,
 * which turns them into false and a kept text. Index and point area must grow in step, since a
 * running count of points links them.
 */
#include "components/antenna/antdata/clsManage.h"

#include "components/antenna/antdata/AntDataFiles.h"
#include "components/antenna/antdata/modAntData.h"

#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QFileInfo>

#include <map>
#include <stdexcept>
#include <vector>

namespace qvxAntData01 {

namespace {

[[noreturn]] void Fail(const QString& text)
{
    throw std::runtime_error(text.toStdString());
}

// Runs before any row is read, so an unsuitable source is refused with a message naming the gap
// rather than by a query that fails halfway.
void RequireColumns(db::Database& src, const QString& table, const QStringList& columns)
{
    if (!src.TableExists(table))
        Fail(QStringLiteral("The source database has no table %1.").arg(table));
    for (const QString& c : columns)
        if (!src.ColumnExists(table, c))
            Fail(QStringLiteral("The table %1 of the source database has no column %2.").arg(table, c));
}

db::Database OpenSource(const QString& path)
{
    if (!QFileInfo(path).isFile())
        Fail(QStringLiteral("The source database %1 cannot be found.").arg(path));
    return db::Database(path, db::OpenMode::ReadOnly);
}

// A number the layout needs; a Null refuses the build, naming where it is.
double Number(const db::Cursor& c, const QString& column, const QString& table, std::int32_t id)
{
    const QVariant v = c.Field(column);
    if (v.isNull())
        Fail(QStringLiteral("The table %1 holds no %2 for antenna %3.").arg(table, column).arg(id));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        Fail(QStringLiteral("The table %1 holds a %2 that is not a number for antenna %3.").arg(table, column).arg(id));
    return d;
}

QString Text(const db::Cursor& c, const QString& column)
{
    const QVariant v = c.Field(column);
    return v.isNull() ? QString() : v.toString();
}

// A FileError becomes the std::runtime_error that the builders promise, with the destination
// named.
void WriteWhole(const QString& destination, const QByteArray& bytes)
{
    try {
        AtomicFile out(destination);
        out.write(bytes);
        out.Commit();
    } catch (const FileError&) {
        Fail(QStringLiteral("The pattern database %1 cannot be written.").arg(destination));
    }
}

// The order head, index, points is fixed: DbFile finds the point area by skipping NumAntennas
// index records, so that number must equal the records written.
QByteArray Assemble(const QString& banner, const std::vector<AntIndexRecord>& index, const QByteArray& points)
{
    PatternDbHead head;
    head.Title = banner;
    head.Created = OleDateNow();
    head.NumAntennas = static_cast<std::int32_t>(index.size());
    QByteArray out = PackHead(head);
    out.reserve(kHeadSize + kIndexRecordSize * int(index.size()) + points.size());
    for (const AntIndexRecord& r : index)
        out.append(PackIndexRecord(r));
    out.append(points);
    return out;
}

// First make row of each id, in source order.
std::map<std::int32_t, AntIndexRecord> MakeRows(db::Database& src, const QString& table, const QString& idColumn,
                                                bool elevation)
{
    // Ids without a row here end up with empty texts; rows for ids the builder does not list are
    // never looked up.
    std::map<std::int32_t, AntIndexRecord> rows;
    // Table and column names cannot be bound as parameters, hence the quoting. Ordering by rowid
    // makes the first row a stable choice.
    db::Cursor c(src, QStringLiteral("SELECT * FROM %1 WHERE %2 IS NOT NULL ORDER BY rowid")
                          .arg(db::Database::QuoteIdentifier(table), db::Database::QuoteIdentifier(idColumn)));
    for (; !c.Eof(); c.MoveNext()) {
        const auto id = static_cast<std::int32_t>(c.Int64(idColumn));
        // With two make rows for antenna 12, the one with the lower rowid is kept.
        if (rows.count(id))
            continue;
        AntIndexRecord r;
        r.AntMake = Text(c, QStringLiteral("ant_make"));
        r.AntModelNo = Text(c, QStringLiteral("ant_model_num")).trimmed();
        if (elevation) {
            r.Comment = Text(c, QStringLiteral("ant_comment")).trimmed();
        } else {
            r.Service = Text(c, QStringLiteral("app_service")).trimmed();
            // "y" and " Y " count as standard; a Null or any other text does not.
            r.Standard = Text(c, QStringLiteral("standard_ind")).trimmed().toUpper() == QLatin1String("Y");
        }
        rows.emplace(id, r);
    }
    return rows;
}

}  // namespace

void CreateAzimuthDB(const QString& sourceMdb, const QString& destination)
{
    db::Database src = OpenSource(sourceMdb);
    RequireColumns(src, QStringLiteral("fm_eng_data"), {QStringLiteral("antenna_id")});
    RequireColumns(src, QStringLiteral("tv_eng_data"), {QStringLiteral("antenna_id")});
    RequireColumns(src, QStringLiteral("ant_pattern"),
                   {QStringLiteral("antenna_id"), QStringLiteral("azimuth"), QStringLiteral("field_value")});
    RequireColumns(src, QStringLiteral("ant_make"),
                   {QStringLiteral("antenna_id"), QStringLiteral("ant_make"), QStringLiteral("ant_model_num"),
                    QStringLiteral("app_service"), QStringLiteral("standard_ind")});

    // Ids named by an engineering record; a record without an antenna names none.
    std::vector<std::int32_t> ids;
    {
        // UNION drops duplicates, so an antenna used by both FM and TV records gets one index
        // record. SearchIn needs the ascending order, as it compares ids to choose its direction.
        db::Cursor c(src, QStringLiteral("SELECT antenna_id FROM fm_eng_data WHERE antenna_id IS NOT NULL "
                                         "UNION SELECT antenna_id FROM tv_eng_data WHERE antenna_id IS NOT NULL "
                                         "ORDER BY 1"));
        for (; !c.Eof(); c.MoveNext())
            ids.push_back(static_cast<std::int32_t>(c.Int64(QStringLiteral("antenna_id"))));
    }
    const auto makes = MakeRows(src, QStringLiteral("ant_make"), QStringLiteral("antenna_id"), false);

    // All pattern rows in one query, by antenna and azimuth.
    std::map<std::int32_t, QByteArray> patternOf;
    std::map<std::int32_t, std::int32_t> countOf;
    {
        // GetAField takes the first of several points at the same azimuth, so rowid as the last
        // sort key lets the earliest source row win.
        db::Cursor c(src, QStringLiteral("SELECT antenna_id, azimuth, field_value FROM ant_pattern "
                                         "WHERE antenna_id IS NOT NULL ORDER BY antenna_id, azimuth, rowid"));
        const QString t = QStringLiteral("ant_pattern");
        for (; !c.Eof(); c.MoveNext()) {
            const auto id = static_cast<std::int32_t>(c.Int64(QStringLiteral("antenna_id")));
            AzPoint p;
            p.Azimuth = float(Number(c, QStringLiteral("azimuth"), t, id));
            p.RelField = float(Number(c, QStringLiteral("field_value"), t, id));
            patternOf[id].append(PackAzPoint(p));
            ++countOf[id];
        }
    }
    std::vector<AntIndexRecord> index;
    QByteArray points;
    // FirstPoint counts points from the start of the point area, not bytes. Antennas with 36, 0
    // and 72 points get FirstPoint 0, 36 and 36, and the running count ends at 108.
    std::int32_t first = 0;
    for (std::int32_t id : ids) {
        AntIndexRecord r;
        if (auto m = makes.find(id); m != makes.end())
            r = m->second;
        r.AntID = id;
        r.FirstPoint = first;
        // Without pattern rows no points are added, and A_Load later answers with its
        // omnidirectional default.
        if (auto p = patternOf.find(id); p != patternOf.end()) {
            r.NumPoints = countOf[id];
            points.append(p->second);
        }
        // Must follow the NumPoints assignment, with the points appended in this same loop;
        // otherwise later records would refer to another antenna's points.
        first += r.NumPoints;
        index.push_back(r);
    }
    WriteWhole(destination, Assemble(QString::fromLatin1(kAzimuthBanner), index, points));
}

void CreateElevationDB(const QString& sourceMdb, const QString& destination)
{
    db::Database src = OpenSource(sourceMdb);
    QStringList columns = {QStringLiteral("elevation_antenna_id"), QStringLiteral("depression_angle"),
                           QStringLiteral("field_value")};
    for (int a = 0; a < 360; a += 10)
        columns << QStringLiteral("field_value%1").arg(a);
    RequireColumns(src, QStringLiteral("elevation_pattern"), columns);
    RequireColumns(src, QStringLiteral("elevation_pattern_addl"),
                   {QStringLiteral("elevation_antenna_id"), QStringLiteral("azimuth"),
                    QStringLiteral("depression_angle"), QStringLiteral("field_value")});
    RequireColumns(src, QStringLiteral("elevation_ant_make"),
                   {QStringLiteral("elevation_antenna_id"), QStringLiteral("ant_make"),
                    QStringLiteral("ant_model_num"), QStringLiteral("ant_comment")});

    // The ids come from the pattern table itself, so an antenna found in elevation_ant_make alone
    // gets no record. SearchIn needs the ascending order here too.
    std::vector<std::int32_t> ids;
    {
        db::Cursor c(src, QStringLiteral("SELECT DISTINCT elevation_antenna_id AS id FROM elevation_pattern "
                                         "WHERE elevation_antenna_id IS NOT NULL ORDER BY 1"));
        for (; !c.Eof(); c.MoveNext())
            ids.push_back(static_cast<std::int32_t>(c.Int64(QStringLiteral("id"))));
    }
    const auto makes = MakeRows(src, QStringLiteral("elevation_ant_make"), QStringLiteral("elevation_antenna_id"), true);

    const QString tPlain = QStringLiteral("elevation_pattern");
    const QString tAddl = QStringLiteral("elevation_pattern_addl");
    db::Statement rowsSt = src.Prepare(QStringLiteral("SELECT * FROM elevation_pattern "
                                                      "WHERE elevation_antenna_id = ?1 ORDER BY rowid"));
    db::Statement addlSt = src.Prepare(QStringLiteral("SELECT depression_angle, field_value, azimuth "
                                                      "FROM elevation_pattern_addl "
                                                      "WHERE elevation_antenna_id = ?1 ORDER BY rowid"));
    std::vector<AntIndexRecord> index;
    QByteArray points;
    std::int32_t first = 0;
    for (std::int32_t id : ids) {
        AntIndexRecord r;
        if (auto m = makes.find(id); m != makes.end())
            r = m->second;
        r.AntID = id;
        r.FirstPoint = first;
        // SQLite accepts new bindings on a statement that has run only after a reset.
        rowsSt.Reset();
        rowsSt.BindAll(id);
        db::Cursor rows(rowsSt);
        // A pattern whose plain field values add up to 0 is tabulated per
        // azimuth in the field_value<az> columns.
        float sum = 0.0f;
        // Nulls are left out of the sum, but in a pattern then taken as plain a Null still refuses
        // the build in the loop below.
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            if (!rows.IsNull(QStringLiteral("field_value")))
                sum += float(rows.Double(QStringLiteral("field_value")));
        // Fields of 0, 0 and 0 choose the columns; 0.2, 1.0 and 0.3 add up to 1.5 and choose the
        // plain values.
        const bool perAzimuth = sum == 0.0f;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const float da = float(Number(rows, QStringLiteral("depression_angle"), tPlain, id));
            if (perAzimuth) {
                // Each depression row gives 36 points, one every 10 degrees, so 5 rows make 180
                // points.
                for (int a = 0; a < 360; a += 10) {
                    const float fv = float(Number(rows, QStringLiteral("field_value%1").arg(a), tPlain, id));
                    points.append(PackElevPoint({float(a), da, fv}));
                    ++r.NumPoints;
                }
            } else {
                const float fv = float(Number(rows, QStringLiteral("field_value"), tPlain, id));
                // Azimuth -1 marks a point that holds for all directions. GetEField looks at the
                // first point alone to tell the two kinds apart, so one antenna must not mix them.
                points.append(PackElevPoint({-1.0f, da, fv}));
                ++r.NumPoints;
            }
        }
        // The additional rows carry real azimuths, so they can join a tabulated pattern; for a
        // plain one they are passed over.
        if (perAzimuth) {
            addlSt.Reset();
            addlSt.BindAll(id);
            db::Cursor addl(addlSt);
            for (; !addl.Eof(); addl.MoveNext()) {
                ElevPoint p;
                p.Azimuth = float(Number(addl, QStringLiteral("azimuth"), tAddl, id));
                p.DepressionAngle = float(Number(addl, QStringLiteral("depression_angle"), tAddl, id));
                p.RelField = float(Number(addl, QStringLiteral("field_value"), tAddl, id));
                points.append(PackElevPoint(p));
                ++r.NumPoints;
            }
        }
        // The next antenna starts where this one's points end, additional rows included.
        first += r.NumPoints;
        index.push_back(r);
    }
    WriteWhole(destination, Assemble(QString::fromLatin1(kElevationBanner), index, points));
}

clsManage::clsManage() = default;

void clsManage::SetClientApp(std::shared_ptr<const ComponentClientApp> app)
{
    qvxAntData01::SetClientApp(std::move(app));
}

namespace {
// Both builders run through here so that failures are handled alike: a std::exception ends as
// false, with its text in lastError and an entry made through the trap under the name in where.
bool RunBuild(void (*build)(const QString&, const QString&), const char* where, const QString& src,
              const QString& dst, QString& lastError)
{
    // Clearing first keeps the text of an earlier failure from surviving a success.
    lastError.clear();
    try {
        build(src, dst);
        return true;
    } catch (const std::exception& e) {
        lastError = QString::fromStdString(e.what());
        bool show = false;  // a builder runs unattended: logged, not asked
        ErrorTrap().ErrTrap(where, show, e);
        return false;
    }
}
}  // namespace

bool clsManage::CreateElevationDatabase(const QString& sourceMdb, const QString& destinationElv)
{
    return RunBuild(&CreateElevationDB, "modAntData:CreateElevationDB:0", sourceMdb, destinationElv, lastError_);
}

bool clsManage::CreateAzimuthDatabase(const QString& sourceMdb, const QString& destinationAzi)
{
    return RunBuild(&CreateAzimuthDB, "modAntData:CreateAzimuthDB:0", sourceMdb, destinationAzi, lastError_);
}

}  // namespace qvxAntData01

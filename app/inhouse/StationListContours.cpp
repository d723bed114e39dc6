/*
 * Turns a text list of facility ids, call signs or application numbers into FM contours in a
 * contour group of the open job, plus a fixed-column text report. Id and call-sign lists both come
 * down to facility ids and share RunFacilityIds, while the application-number list has its own
 * loop over applications and engineering rows. On either path a database row becomes a record,
 * RunContourSteps fills in its distances and gives the outline, and the record then goes to the
 * group and to the report. The groups and the terrain functions live in the shared ContourEngine()
 * state, and the report is committed after the last entry.
 */
#include "app/terrain/modPropagation.h"
#include "app/inhouse/StationListContours.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/ContourGroup.h"
#include "app/core/BiasedSite.h"
#include "app/core/Contour.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modFileDialogs.h"
#include "app/core/StoredPower.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/inhouse/CdbsReports.h"
#include "app/inhouse/SourceDb.h"
#include "app/inhouse/frmTest.h"
#include "app/jobs/JobHooks.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "platform/tools/GeoPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTextStream>

#include <array>
#include <cmath>
#include <stdexcept>

namespace ModInHouseTools {

namespace {

[[noreturn]] void Fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

const QString kCdbs = QStringLiteral("CDBS database");

// A value the record cannot do without.
double Number(const db::Statement& q, int col, const char* what)
{
    // A missing value throws instead of passing as a number. Nothing in the run functions catches
    // it, so one such row ends the whole run.
    if (q.IsNull(col))
        Fail(QStringLiteral("An engineering row has no %1.").arg(QLatin1String(what)));
    return q.GetDouble(col);
}

// The larger of a horizontal and a vertical value; an empty horizontal value
// gives the vertical one, an empty vertical one cannot be read.
double Larger(const db::Statement& q, int horizontal, int vertical, const char* what)
{
    // Read before the horizontal test, so a missing vertical value throws even where a horizontal
    // one exists. With 120 horizontal and 95 vertical the result is 120.
    const double v = Number(q, vertical, what);
    if (q.IsNull(horizontal))
        return v;
    const double h = q.GetDouble(horizontal);
    return h > v ? h : v;
}

// Narrowed to 16 bits because that is the type the records carry in Tres.
std::int16_t TerrainSource() { return static_cast<std::int16_t>(modPropagation::StoredTerrainCode()); }

// The order is a contract: RecordFromRow, UnusablePower and the application-number loop read these
// columns by position, 0 to 8. The heights stand horizontal first (3, 4) but the powers vertical
// first (5, 6). A column added here also belongs in RequireEngineering.
const char* const kEngColumns =
    "antenna_id, biased_lat, biased_long, rcamsl_horiz_mtr, rcamsl_vert_mtr, vert_erp, horiz_erp, "
    "fm_dom_status, ant_rotation";

// Runs before the engineering and pattern statements are prepared, so an incomplete database is
// reported by table and column name instead of as a failed statement.
void RequireEngineering(db::Database& d)
{
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("fm_eng_data"),
            {QStringLiteral("application_id"), QStringLiteral("antenna_id"), QStringLiteral("biased_lat"),
             QStringLiteral("biased_long"), QStringLiteral("rcamsl_horiz_mtr"), QStringLiteral("rcamsl_vert_mtr"),
             QStringLiteral("vert_erp"), QStringLiteral("horiz_erp"), QStringLiteral("fm_dom_status"),
             QStringLiteral("ant_rotation")});
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("ant_pattern"),
            {QStringLiteral("antenna_id"), QStringLiteral("Azimuth"), QStringLiteral("field_value")});
}

// The power of an engineering row (columns 5 and 6 of kEngColumns) that no
// study can use, named with the station's call sign, logged; empty when both serve.
QString UnusablePower(const db::Statement& q, const QString& callSign)
{
    // The vertical power is tested first and the first fault ends the test, so a row with two bad
    // powers is logged and reported once.
    for (int c : {5, 6}) {
        if (const QString fault = storedpower::Named(q.ColumnName(c), q.GetValue(c)); !fault.isEmpty()) {
            const QString named = callSign + QStringLiteral(": ") + fault;
            modErrorTrap::WriteErrorLog("StationListContours: engineering row left out: " + named.toStdString());
            return named;
        }
    }
    return {};
}

// The record of one engineering row (columns in kEngColumns' order).
FMContourInfo RecordFromRow(db::Database& d, const db::Statement& q, const QString& callSign, qint64 applicationId,
                            const QString& adjacency)
{
    // The caller must have stepped q onto a row and had an empty answer from UnusablePower. Level
    // and curve are not set here; the callers fill them in before RunContourSteps.
    FMContourInfo r;
    // The job's contour group, like the map it is drawn on, holds NAD 83.
    r.Site = biasedsite::OfTVDatabase(Number(q, 1, "biased_lat"), Number(q, 2, "biased_long"));
    // A non-directional station has no antenna id: its pattern is 1 all round.
    r.ant = q.IsNull(0) ? QStringLiteral("Omni") : QString::number(static_cast<qint64>(q.GetDouble(0)));
    // Rounded to a whole degree, halves away from zero: 12.5 becomes 13.
    r.ant_rot = static_cast<std::int16_t>(std::lround(Number(q, 8, "ant_rotation")));
    r.Ant_AMSL = static_cast<float>(Larger(q, 3, 4, "rcamsl_vert_mtr"));
    // The column numbers run 6, 5 where the height above has 3, 4, because Larger wants the
    // horizontal column first and vert_erp comes before horiz_erp in kEngColumns.
    r.mERP = static_cast<float>(Larger(q, 6, 5, "vert_erp"));
    r.Tres = TerrainSource();
    r.Radial_HAT[0] = -999;
    for (HATRadInfo& h : r.HAT_RadInfo)
        h.Valid = 0;
    r.Visible = -1;
    const QString status = q.IsNull(7) ? QString() : q.GetText(7).trimmed();
    // FacilityLine later splits this ID again to get the call sign, the status and the application
    // id, so the underscore between the first two has to stay. Call sign ABCD with status LIC
    // gives the name ABCD_LIC.
    r.ID = MakeContourID(callSign + QLatin1Char('_') + status, static_cast<std::int32_t>(applicationId));
    r.Chan = 250;
    // One radial per degree, matching the 360 pattern values and the 360 powers that
    // RunContourSteps works with.
    r.numRads = 360;
    r.Adjacency = adjacency;
    r.Color = 0;

    // Working pattern for azimuths -1..359; -1 marks an azimuth not given.
    std::array<float, 361> pat;
    pat.fill(-1.0f);
    db::Statement p = d.Prepare(
        QStringLiteral("SELECT Azimuth, field_value FROM ant_pattern WHERE antenna_id = ?1 ORDER BY rowid"));
    p.BindAll(r.ant.toLongLong());
    bool any = false;
    // The null test keeps a non-directional station out of the loop. Its antenna text "Omni"
    // converts to 0 in the binding above, and without the test any pattern rows stored under
    // antenna 0 would be taken as its own.
    while (!q.IsNull(0) && p.Step()) {
        if (p.IsNull(0) || p.IsNull(1))
            Fail(QStringLiteral("A pattern row of antenna %1 has no azimuth or field value.").arg(r.ant));
        // Rounding comes before the wrap, so 359.6 becomes 360 and then 0. One turn is taken off
        // at most: 719 becomes 359, but 720 becomes 360 and is refused below.
        long az = std::lround(p.GetDouble(0));
        if (az > 359)
            az -= 360;
        if (az < -1 || az > 359)
            Fail(QStringLiteral("Antenna %1 has a pattern azimuth of %2.").arg(r.ant).arg(p.GetDouble(0)));
        // The slot is the azimuth plus one, so azimuth 0 lands in slot 1. Rows come in rowid order
        // and a later one overwrites an earlier one for the same azimuth, as with rows for both 0
        // and 360.
        pat[static_cast<std::size_t>(az + 1)] = static_cast<float>(p.GetDouble(1));
        any = true;
    }
    if (any)
        modPropagation::FillInAntPattern(pat);
    else
        pat.fill(1.0f);  // no pattern rows: non-directional
    // Shifts back by one: APat[0] comes from slot 1 and APat[359] from slot 360. Slot 0, which
    // stands for azimuth -1, is not copied.
    for (int k = 0; k < 360; ++k)
        r.APat[static_cast<std::size_t>(k)] = pat[static_cast<std::size_t>(k + 1)];
    return r;
}

QStringList GroupNames()
{
    // Collects the keys, since MakeGroup adds its group under the new name as key and that is
    // where a clash would occur.
    QStringList names;
    for (const auto& e : ContourEngine().gContourGroups)
        names << e.key;
    return names;
}

// A new group before "Deleted"; an FM job always has that group.
QString MakeGroup(const QString& reportPath)
{
    ContourEngineState& s = ContourEngine();
    // The test below takes 0 as "no such group", which here means that no FM job is open.
    // Otherwise the value is the position the new group is inserted at.
    const int deleted = s.gContourGroups.IndexOfKey(QStringLiteral("Deleted"));
    if (deleted == 0)
        Fail(QStringLiteral("Open an FM job first: the contours go into a new contour group of the job."));
    const QString name = ListGroupName(reportPath, GroupNames());
    auto group = std::make_shared<ContourGroup>();
    group->Name = name;
    // The name serves both as the group's own name and as its key, so AddToContourGroup can find
    // the group again from the text returned here.
    s.gContourGroups.Add(group, name, deleted);
    SetJobChanged(true);
    return name;
}

void AddToContourGroup(const QString& name, const FMContourInfo& record)
{
    // Looks the group up afresh for every record. If it was removed while run.yield let other
    // events run, the record is passed over without an error and its report line is still written.
    ContourEngineState& s = ContourEngine();
    if (const auto group = s.gContourGroups.Find(name)) {
        group->PutInGroup(record);
        // A redraw is needed only when the group receiving the record is the one currently
        // selected in the engine.
        if (group == s.gContourGroup)
            RefreshContours();
    }
    SetJobChanged(true);
}

std::int32_t Population(const std::optional<Contour>& shape)
{
    // Without an outline there is nothing to count; another station's count
    // must never stand in for it.
    if (!shape)
        return 0;
    // With no population source the count is 0. With one, its grid is preferred, and the polygon's
    // own total serves when there is no grid.
    const auto source = PopulationSource();
    if (!source)
        return 0;
    if (const RasterGrid* grid = source->SpreadGrid())
        return shape->CalcPop(*grid);
    Polygon outline = shape->MyPolygon;
    // A negative total is reported as 0, so the report holds no negative population.
    const std::int32_t p1 = outline.P1Total();
    return p1 < 0 ? 0 : p1;
}

// Uses the default locale's digit grouping, so 12345 may read 12,345. The extra characters do no
// harm because population is the last column of a report line.
QString PopulationText(std::int32_t pop) { return QLocale().toString(static_cast<qint64>(pop)); }

// Writes the two heading lines on construction and record lines as they come. The run functions
// call Commit once, after the last list entry; an exception on the way leaves the report
// uncommitted.
class Report {
public:
    explicit Report(const QString& path) : file_(path)
    {
        for (const QString& l : ListReportHead())
            Line(l);
    }
    // False when the line did not fit its columns (and was left out).
    bool Write(const std::optional<QString>& line)
    {
        // ListReportLine gives no value when a field would overrun its column. The callers count
        // the false result in linesNotFitting.
        if (!line)
            return false;
        Line(*line);
        return true;
    }
    void Commit() { file_.Commit(); }

private:
    // Latin-1 gives one byte per character, which keeps the columns aligned in the file.
    // Characters outside that set are not preserved.
    void Line(const QString& text) { file_.write(text.toLatin1() + "\r\n"); }
    AtomicFile file_;
};

// The report line of a computed record (facility-id and call-sign tools).
std::optional<QString> FacilityLine(db::Database& d, const FMContourInfo& r, std::int32_t facilityId,
                                    const ListRun& run, std::int32_t pop)
{
    QString name, key;
    SplitContourID(r.ID, name, key);
    // Undoes the joining done in RecordFromRow by cutting at the first underscore: ABCD_LIC gives
    // ABCD and LIC. Without an underscore the whole name is the call sign and the status is empty.
    const int cut = name.indexOf(QLatin1Char('_'));
    const QString call = cut < 0 ? name : name.left(cut);
    const QString status = cut < 0 ? QString() : name.mid(cut + 1).trimmed();
    QString prefix, arn;
    db::Statement q = d.Prepare(
        QStringLiteral("SELECT app_arn, file_prefix FROM application WHERE application_id = ?1 ORDER BY rowid"));
    q.BindAll(key.trimmed().toLongLong());
    // An application id without a row leaves both texts empty, and ArnField then gives a blank
    // field with its dash, so the line keeps its layout.
    if (q.Step()) {
        arn = q.IsNull(0) ? QString() : q.GetText(0).trimmed();
        prefix = q.IsNull(1) ? QString() : q.GetText(1).trimmed();
    }
    return ListReportLine(call.trimmed(), status, QString::number(facilityId), ArnField(prefix, arn),
                          LevelText(run.dBu), CurveText(run.curve), PopulationText(pop));
}

QStringList ReadList(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        Fail(QStringLiteral("The list file %1 could not be opened.").arg(QDir::toNativeSeparators(path)));
    // Blank lines are kept as empty entries, so positions and counts follow the lines of the file.
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine().trimmed();
    return lines;
}

ListRunResult RunFacilityIds(const ListRun& run, const QList<std::int32_t>& ids)
{
    ListRunResult result;
    // The database must be readable before the job gains a group.
    db::Database d = sourcedb::OpenReadOnly(run.cdbsPath, kCdbs);
    // Covers just the columns FacilityLine reads. Inhouse_GetStationDataFromFID opens the database
    // itself for each id and checks the tables it uses.
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("application"),
            {QStringLiteral("application_id"), QStringLiteral("app_arn"), QStringLiteral("file_prefix")});
    result.group = MakeGroup(run.reportPath);
    Report report(run.reportPath);
    // Read once before the loop, so all records of the run use the same terrain source even if the
    // setting changes while run.yield handles events.
    const std::int16_t tres = TerrainSource();
    for (const std::int32_t id : ids) {
        // Counts ids, including those that give no contour. Call signs that were not found have
        // already been dropped, so they are not in this count.
        ++result.listLines;
        for (FMContourInfo& r : Inhouse_GetStationDataFromFID(id, run.cdbsPath)) {
            if (r.ID.isEmpty())
                continue;  // a facility without engineering data has no contour
            // Level and curve must be in the record before RunContourSteps, which hands both to
            // the distance calculation.
            r.dBu = run.dBu;
            r.Curve = static_cast<std::int16_t>(run.curve);
            r.Tres = tres;
            // Comes before the record is stored because it writes the distances and the colour
            // into r; stored earlier, the group would receive a record without them.
            const std::optional<Contour> shape = RunContourSteps(r);
            AddToContourGroup(result.group, r);
            if (run.yield)
                run.yield();
            if (report.Write(FacilityLine(d, r, id, run, Population(shape))))
                ++result.recordsWritten;
            else
                ++result.linesNotFitting;
        }
    }
    report.Commit();
    return result;
}

}  // namespace

std::vector<FMContourInfo> Inhouse_GetStationDataFromFID(std::int32_t facilityId, const QString& cdbsPath)
{
    // Gives one record for each application of the facility that has a usable first engineering
    // row. The vector is not empty on return, so callers recognise "no data" by a record with an
    // empty ID.
    db::Database d = sourcedb::OpenReadOnly(cdbsPath, kCdbs);
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("facility"),
                             {QStringLiteral("facility_id"), QStringLiteral("fac_callsign")});
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("application"),
                             {QStringLiteral("facility_id"), QStringLiteral("application_id")});
    RequireEngineering(d);

    // Stays "Missing" only when the facility table has no row for the id. A row with a null call
    // sign gives an empty text instead.
    QString call = QStringLiteral("Missing");
    {
        db::Statement q =
            d.Prepare(QStringLiteral("SELECT fac_callsign FROM facility WHERE facility_id = ?1 ORDER BY rowid"));
        q.BindAll(static_cast<qint64>(facilityId));
        if (q.Step())
            call = q.IsNull(0) ? QString() : q.GetText(0).trimmed();
    }
    std::vector<FMContourInfo> out;
    db::Statement apps =
        d.Prepare(QStringLiteral("SELECT application_id FROM application WHERE facility_id = ?1 ORDER BY rowid"));
    apps.BindAll(static_cast<qint64>(facilityId));
    db::Statement eng = d.Prepare(QStringLiteral("SELECT %1 FROM fm_eng_data WHERE application_id = ?1 ORDER BY rowid")
                                      .arg(QLatin1String(kEngColumns)));
    while (apps.Step()) {
        const qint64 appId = apps.GetInt64(0);
        // The statement is prepared once and used again for each application, so it is reset
        // before the new id is bound.
        eng.Reset();
        eng.BindAll(appId);
        // Takes the first engineering row of an application, whereas the application-number loop
        // takes them all. A row with an unusable power is logged by UnusablePower, but its text is
        // dropped here and does not reach setAside.
        if (eng.Step() && UnusablePower(eng, call).isEmpty())
            out.push_back(RecordFromRow(d, eng, call, appId, QString::number(facilityId)));
    }
    // Stands in for a facility without usable data; its empty ID is what RunFacilityIds tests
    // before it skips the record.
    if (out.empty())
        out.emplace_back();
    return out;
}

std::optional<Contour> RunContourSteps(FMContourInfo& r)
{
    // The contour engine's terrain: the program's readers, or a test's.
    const ContourTerrain& t = ContourEngine().terrain;
    // A local copy goes to calcRadials, so the record's own Tres keeps its value whatever that
    // function does with its argument.
    std::int16_t tres = r.Tres;
    if (t.calcRadials)
        t.calcRadials(r.Site.Lat(), r.Site.Lon(), r.numRads, r.Radial_HAT, tres);
    const std::array<float, 360> erp = ErpPerDegree(r);
    // Needs the terrain heights that calcRadials has just put in Radial_HAT, so the two calls
    // cannot change places. Where the function is not set, the fill below marks every distance as
    // missing and no outline results.
    if (t.calcDistToContour)
        t.calcDistToContour(erp, r.Curve, r.dBu, r.Chan, r.Ant_AMSL, r.Radial_HAT, r.Dist_to_Cont);
    else
        r.Dist_to_Cont.fill(-9999.0f);
    std::optional<Contour> shape;
    // The value -9999 in element 1 is taken to mean that no distances were found. The caller then
    // gets no outline, and Population counts 0 for it.
    if (r.Dist_to_Cont[1] != -9999.0f) {
        shape.emplace();
        // Create takes longitude before latitude, the reverse of calcRadials above. Both are plain
        // numbers, so the compiler would not notice a swap.
        shape->Create(r.numRads, r.Dist_to_Cont, r.Site.Lon(), r.Site.Lat(), r.Site.Lon(), r.Site.Lat());
    }
    // Replaces the 0 set by RecordFromRow, and does so even when there is no outline.
    r.Color = 255;
    return shape;
}

QString CurveText(int curve)
{
    // The codes 0, 1 and 2 print as 50, 10 and 90. Any other code prints as itself, so 7 gives
    // "7".
    switch (curve) {
    case 0: return QStringLiteral("50");
    case 1: return QStringLiteral("10");
    case 2: return QStringLiteral("90");
    default: return QString::number(curve);
    }
}

QStringList ListReportHead()
{
    // The widths here match the start columns in ListReportLine: the status starts at column 11,
    // the 17 signs under ARN run from 27 to 43, and the population starts at 56. A change in one
    // place needs the same change in the other.
    return {QStringLiteral("Callsign  Status  Fac ID        ARN          Ctr  F50  Pop"),
            QStringLiteral("========  ======  ======  =================  ===  ===  ===")};
}

std::optional<QString> ListReportLine(const QString& callSign, const QString& status, const QString& facilityId,
                                      const QString& arn, const QString& level, const QString& curve,
                                      const QString& population)
{
    // Start columns count from 1. The call sign is not listed because it begins the line at column
    // 1.
    const std::array<std::pair<int, const QString*>, 6> fields{
        {{11, &status}, {19, &facilityId}, {27, &arn}, {46, &level}, {51, &curve}, {56, &population}}};
    QString line = callSign;
    for (const auto& [column, text] : fields) {
        // A field may fill its space right up to the next column but not pass it. A call sign of
        // 10 characters still fits before column 11, with no blank between; one of 11 rejects the
        // whole line.
        if (line.size() > column - 1)
            return std::nullopt;
        // Pads to just before the column and appends the field: after a 4-character call sign come
        // 6 blanks, and the status starts at column 11.
        line += QString(column - 1 - line.size(), QLatin1Char(' ')) + *text;
    }
    return line;
}

QString ArnField(const QString& filePrefix, const QString& appArn)
{
    // Gives 17 characters for any input, by cutting or padding both parts. BPH and 123 become
    // "BPH", two blanks, a dash, "123" and eight blanks.
    return filePrefix.left(5).leftJustified(5, QLatin1Char(' ')) + QLatin1Char('-') +
           appArn.left(11).leftJustified(11, QLatin1Char(' '));
}

QString LevelText(float dBu)
{
    // The decimal sign follows the default locale, so 54.5 may appear as 54,5.
    return QLocale().toString(dBu, 'g', QLocale::FloatingPointShortest);
}

QString ListGroupName(const QString& reportPath, const QStringList& groupNames)
{
    // Drops only the last extension, so list.v2.txt gives list.v2.
    const QString base = QFileInfo(reportPath).completeBaseName();
    // Tries _1, _2 and so on until a name is free: for fm.txt with fm_1 already present the result
    // is fm_2. The loop ends because the list of names is finite.
    for (int n = 1;; ++n) {
        const QString name = base + QLatin1Char('_') + QString::number(n);
        if (!groupNames.contains(name))
            return name;
    }
}

std::int32_t ListLineFacilityId(const QString& line)
{
    return frmTest::RoundHalfEven(frmTest::ReadNumber(line.trimmed()));
}

ListRunResult MakeContoursFromFIDList(const ListRun& run)
{
    // The whole list is read and converted first, so a list file that cannot be opened fails
    // before a group is added to the job.
    QList<std::int32_t> ids;
    for (const QString& line : ReadList(run.listFile))
        ids << ListLineFacilityId(line);
    return RunFacilityIds(run, ids);
}

ListRunResult MakeContoursFromCallsignList(const ListRun& run)
{
    const QStringList calls = ReadList(run.listFile);
    QList<std::int32_t> ids;
    {
        db::Database d = sourcedb::OpenReadOnly(run.cdbsPath, kCdbs);
        sourcedb::RequireColumns(d, kCdbs, QStringLiteral("facility"),
                                 {QStringLiteral("facility_id"), QStringLiteral("fac_callsign")});
        // The call sign is bound, so its text never changes the statement;
        // wildcards in it keep their LIKE meaning.
        db::Statement q = d.Prepare(
            QStringLiteral("SELECT facility_id FROM facility WHERE fac_callsign LIKE ?1 ORDER BY rowid LIMIT 1"));
        // The query returns the first match by rowid, so a wildcard entry such as AB% yields one
        // facility, not every one that fits.
        for (const QString& call : calls) {
            q.Reset();
            q.BindAll(call);
            // A call sign with no match, a null id or an id of 0 is dropped without a message and
            // leaves neither a contour nor a report line.
            if (q.Step() && !q.IsNull(0) && q.GetInt64(0) != 0)
                ids << static_cast<std::int32_t>(q.GetInt64(0));
        }
    }
    return RunFacilityIds(run, ids);
}

ListRunResult MakeContoursFromARNList(const ListRun& run)
{
    ListRunResult result;
    const QStringList arns = ReadList(run.listFile);
    db::Database d = sourcedb::OpenReadOnly(run.cdbsPath, kCdbs);
    sourcedb::RequireColumns(d, kCdbs, QStringLiteral("application"),
            {QStringLiteral("application_id"), QStringLiteral("app_arn"), QStringLiteral("facility_id"),
             QStringLiteral("fac_callsign")});
    // Checked before MakeGroup, so a database that lacks engineering columns does not leave an
    // empty group in the job.
    RequireEngineering(d);
    // A report of that name already there: the run only rewrites the report.
    if (!QFileInfo::exists(run.reportPath))
        result.group = MakeGroup(run.reportPath);
    Report report(run.reportPath);
    db::Statement byArn = d.Prepare(
        QStringLiteral("SELECT facility_id FROM application WHERE app_arn LIKE ?1 ORDER BY rowid LIMIT 1"));
    db::Statement apps = d.Prepare(QStringLiteral(
        "SELECT facility_id, application_id, fac_callsign FROM application WHERE facility_id = ?1 ORDER BY rowid"));
    db::Statement eng = d.Prepare(QStringLiteral("SELECT %1 FROM fm_eng_data WHERE application_id = ?1 ORDER BY rowid")
                                      .arg(QLatin1String(kEngColumns)));
    for (const QString& arn : arns) {
        ++result.listLines;
        byArn.Reset();
        byArn.BindAll(arn);
        // An entry without a match has already been counted in listLines but adds nothing to the
        // group or the report.
        if (!byArn.Step() || byArn.IsNull(0))
            continue;
        // The application number serves just to find the facility. The loop then goes through all
        // applications of that facility, not the matched one alone.
        apps.Reset();
        apps.BindAll(byArn.GetInt64(0));
        while (apps.Step()) {
            const qint64 facility = apps.GetInt64(0);
            const qint64 appId = apps.GetInt64(1);
            const QString call = apps.IsNull(2) ? QString() : apps.GetText(2).trimmed();
            eng.Reset();
            eng.BindAll(appId);
            // Every engineering row of the application gets its own contour and report line.
            while (eng.Step()) {
                if (const QString named = UnusablePower(eng, call); !named.isEmpty()) {
                    // Collected for the message shown after the run; the remaining rows of the
                    // application still go on.
                    result.setAside << named;
                    continue;
                }
                FMContourInfo r = RecordFromRow(d, eng, call, appId, QString::number(facility));
                r.dBu = run.dBu;
                r.Curve = static_cast<std::int16_t>(run.curve);
                const std::optional<Contour> shape = RunContourSteps(r);
                // The group name is empty when the report file existed at the start. The contour
                // is then still computed, since the report line needs its population.
                if (!result.group.isEmpty())
                    AddToContourGroup(result.group, r);
                if (run.yield)
                    run.yield();
                const QString status = eng.IsNull(7) ? QString() : eng.GetText(7).trimmed();
                // The fourth field holds the application id here, where FacilityLine puts the file
                // prefix and number.
                if (report.Write(ListReportLine(call, status, QString::number(facility), QString::number(appId),
                                                LevelText(run.dBu), CurveText(run.curve),
                                                PopulationText(Population(shape)))))
                    ++result.recordsWritten;
                else
                    ++result.linesNotFitting;
            }
            // A second call per application, so events are also handled for applications that have
            // no engineering rows.
            if (run.yield)
                run.yield();
        }
    }
    report.Commit();
    return result;
}

void Inhouse_MakeContoursFromList(int kind, float dBu, int curve, const QString& listFile, const QString& cdbsPath)
{
    // MakeGroup makes the same test, but only after a report has been named, and the
    // application-number run does not call it when the report file already exists.
    if (ContourEngine().gContourGroups.IndexOfKey(QStringLiteral("Deleted")) == 0) {
        MsgBox(QStringLiteral("Open an FM job first: the contours go into a new contour group of the job."),
               vbOKOnly + vbExclamation, Globals().AppTitle);
        return;
    }
    const QString report = AskReportName();
    // An empty name ends the command before anything in the job is changed.
    if (report.isEmpty())
        return;
    if (kind == 2)
        modUtilForm::SaveMRUFolder("ModInHouseTools/Inhouse_MakeContoursFromARNList",
                                   QFileInfo(report).absolutePath().toStdString());
    // The members are set by position, and the list, database and report paths are all texts, so
    // their order must follow ListRun. The yield function handles waiting events, which means the
    // job can change between two records.
    ListRun run{dBu, curve, listFile, cdbsPath, report, [] { QCoreApplication::processEvents(); }};
    ListRunResult result;
    try {
        // Kind 0 is a list of facility ids and 1 a list of call signs; any other value is treated
        // as application numbers.
        result = kind == 0   ? MakeContoursFromFIDList(run)
                 : kind == 1 ? MakeContoursFromCallsignList(run)
                             : MakeContoursFromARNList(run);
    } catch (const std::exception& e) {
        // The closing messages are skipped after a failure. Contours added to the group before it
        // remain in the job.
        MsgBox(QString::fromUtf8(e.what()), vbOKOnly + vbExclamation, Globals().AppTitle);
        return;
    }
    // A row whose power no study can use costs its own contour and report
    // line: the user is told which, once for the run.
    if (!result.setAside.isEmpty())
        MsgBox(QStringLiteral("No contour was drawn for these rows: their engineering data holds a power no study can "
                              "use.\n") +
                   result.setAside.join(QLatin1Char('\n')),
               vbOKOnly + vbInformation, Globals().AppTitle);
    if (result.linesNotFitting > 0)
        MsgBox(QStringLiteral("%1 report lines did not fit their columns and were left out.")
                   .arg(result.linesNotFitting),
               vbOKOnly + vbExclamation, Globals().AppTitle);
    // For application numbers the count is of list lines read, including those without a match,
    // and not of contours drawn.
    MsgBox(kind == 2 ? QString::number(result.listLines) + QStringLiteral(" Records Processed")
                     : QStringLiteral("done"));
}

}  // namespace ModInHouseTools

/*
 * Searches an AM station database by distance or by station particulars, and turns the matches
 * into grid and CSV output. Either search rebuilds tmpTbl with one row per antenna system: it
 * looks up the related engineering, facility, party, application and tracking rows, formats them
 * in RowValues and inserts them through WorkTable. BuildDisplayTable then copies the shown columns
 * of tmpTbl into datadisptbl, and ExportCsv writes that table out, so the calls have to come in
 * that order. The tables in the database file carry results from one step to the next, while the
 * choice of columns lives in the vector behind gAMDispFields.
 */
#include "app/am/windows/AMSearch.h"

#include "app/am/modAMSite.h"
#include "app/contours/manager/ContourManager.h"
#include "app/core/modDegreesText.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/tools/GeoCalc.h"

#include <QFile>
#include <QRegularExpression>
#include "platform/tools/FileTools.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace amsrch {

namespace {

// The caption is both the tmpTbl column name and the grid heading, and other code finds columns by
// its exact spelling: the lead list in Defaults and the test for "Comments" in BuildDisplayTable.
// The position matters too, because RowValues supplies its values in this order. Defaults repeats
// the length 56 as its loop bound.
struct Entry {
    const char* caption;
    const char* type;
};
// The work table's columns in index order (the search results' grid field table).
constexpr Entry kEntries[56] = {
    {"Ant Mode", "varchar(4)"},         {"Ant Sys ID", "varchar(9)"},        {"Aug Count", "varchar(2)"},
    {"Domestic Pattern", "varchar(11)"}, {"Bad Data", "char(1)"},            {"Latitude (NAD27)", "char(11)"},
    {"Longitude (NAD27)", "char(12)"},   {"Q Factor", "varchar(9)"},         {"Custom Q", "char(1)"},
    {"Dummy Data", "char(1)"},           {"Op Hours", "varchar(27)"},        {"RMS mV/m (Theo)", "varchar(9)"},
    {"Domestic Status", "char(1)"},      {"Dir Ant", "char(1)"},             {"Grandfathered", "char(1)"},
    {"Tower Count", "varchar(2)"},       {"Power kW", "varchar(8)"},         {"Spec Hour Range", "varchar(25)"},
    {"Class", "char(1)"},                {"R2 Class", "char(1)"},            {"Time Zone", "char(1)"},
    {"Bcst Schedule", "char(1)"},        {"Specified Hours", "varchar(25)"}, {"Feed Type", "varchar(25)"},
    {"ARN", "char(12)"},                 {"App ID", "varchar(12)"},          {"File Prefix", "char(10)"},
    {"App Type", "varchar(4)"},          {"City Served", "varchar(20)"},     {"State", "char(2)"},
    {"Callsign", "varchar(12)"},         {"Facility City", "varchar(20)"},   {"Country", "char(2)"},
    {"Freq kHz", "varchar(8)"},          {"Facility State", "char(2)"},      {"Facility ID", "varchar(9)"},
    {"Facility Status", "varchar(5)"},   {"Can Coord Status", "char(1)"},    {"Intl Op Hours", "char(1)"},
    {"Intl Class", "varchar(2)"},        {"ITU Coord Status", "char(1)"},    {"Mex Coord Status", "char(1)"},
    {"Negotiated Allotment", "varchar(4)"}, {"Notified Pattern", "char(1)"},  {"Notified Status", "char(1)"},
    {"R2 Status", "char(1)"},            {"Agency", "varchar(4)"},           {"Intl Status", "char(6)"},
    {"Owner Name", "varchar(60)"},       {"Owner City", "varchar(20)"},      {"Owner State", "char(2)"},
    {"Owner Country", "char(2)"},        {"Owner Legal Name", "varchar(255)"}, {"Comments", "varchar(255)"},
    {"RMS mV/m (Std)", "varchar(9)"},    {"RMS mV/m (Aug)", "varchar(9)"},
};

std::vector<DispField_Type> Defaults()
{
    std::vector<DispField_Type> v;
    for (int i = 0; i < 56; ++i) {
        DispField_Type f;
        f.FieldName = f.Caption = QString::fromLatin1(kEntries[i].caption);
        f.SqlType = QString::fromLatin1(kEntries[i].type);
        f.Disp = true;
        v.push_back(f);
    }
    // The grid opens, as the FM grid does, with the columns that say
    // which station a row is; the others follow in table order.
    LeadColumnsWith(v, {"Callsign", "Freq kHz", "Class", "Domestic Status", "Power kW", "Op Hours", "City Served",
                        "State", "Owner Name", "Facility ID"});
    return v;
}

// Captions contain blanks, slashes and parentheses, as in "RMS mV/m (Theo)", so they can stand in
// SQL only as quoted identifiers.
QString Bracket(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

using Row = std::map<QString, QVariant>;

QVariant Get(const Row& r, const char* name)
{
    // Row keys are stored in lower case, so the name is lowered before the search. A column that
    // is absent and a column that holds NULL both come back as a null QVariant, which means a
    // misspelt name raises no error here.
    const auto it = r.find(QString::fromLatin1(name).toLower());
    return it == r.end() ? QVariant() : it->second;
}

// The lookups of one search, each query prepared once.
class Lookups {
public:
    explicit Lookups(db::Database& d) : d_(d) {}
    // The first row of the query with one bound key; empty when there is none.
    Row First(const QString& sql, const QVariant& key)
    {
        // The SQL text itself is the cache key, so a lookup inside a loop is compiled on its first
        // use and only rebound after that.
        auto& st = cache_[sql];
        if (!st)
            st = std::make_unique<db::Statement>(d_.Prepare(sql));
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
        // has to come before Bind. The second reset, after the values are copied into the row,
        // ends the read so that no cursor stays open between lookups.
        st->Reset();
        st->Bind(1, key);
        Row row;
        if (st->Step())
            for (int c = 0; c < st->ColumnCount(); ++c)
                row.emplace(st->ColumnName(c).toLower(), st->GetValue(c));  // the first column of a name wins
        st->Reset();
        return row;
    }

private:
    db::Database& d_;
    std::map<QString, std::unique_ptr<db::Statement>> cache_;
};

QVariant Fmt(const QVariant& v, const char* pattern)
{
    if (v.isNull())
        return {};
    return contourmgr::VbFormat(v.toDouble(), QString::fromLatin1(pattern));
}

QVariant Text(const QVariant& v) { return v.isNull() ? QVariant(QString()) : v; }

QString PatternKind(const QVariant& v)
{
    // Trimming and upper-casing let "a " count as "A". Null becomes an empty text and ends as
    // "Unknown".
    const QString c = v.toString().trimmed().toUpper();
    if (c == QLatin1String("A"))
        return QStringLiteral("Augmented");
    if (c == QLatin1String("S"))
        return QStringLiteral("Standard");
    if (c == QLatin1String("T"))
        return QStringLiteral("Theoretical");
    return QStringLiteral("Unknown");
}

QString OpHours(const QVariant& v)
{
    static const std::map<QString, QString> names = {
        {"C", "Critical"}, {"D", "Daytime"}, {"N", "Nighttime"}, {"R", "Canadian Restricted"}, {"U", "Unlimited"},
        {"P", "PreSunrise"}};
    // Some station files spell the code out ("DAY", "NIG"); its first letter is the code.
    const auto it = names.find(v.toString().trimmed().toUpper().left(1));
    // Null or blank input gives an empty key, which is not in the map, so it gets the same
    // placeholder text as an unlisted letter.
    return it == names.end() ? QStringLiteral("?? AS_RST!hours_operaton ??") : it->second;
}

QVariant AntMode(const QVariant& v)
{
    if (v.isNull())
        return {};
    const QString m = v.toString();
    // Only three-character modes get the hyphen: "DA2" becomes "DA-2", which just fills the
    // varchar(4) column. Other lengths pass unchanged.
    return m.size() == 3 ? m.left(2) + QLatin1Char('-') + m.mid(2) : m;
}

// Tells RowValues which search is calling, since the two differ in when facility data replaces
// application data and in where the application ID comes from.
enum class Kind { Location, Various };

// A stored degree value as the grid shows it: degrees, minutes and seconds
// where the row holds a number within -limit..limit; anything else (a text,
// a number no place has) as it is stored, not a place made of it.
QVariant PlaceText(const QVariant& v, double limit, QString (*dms)(double))
{
    if (v.isNull())
        return {};
    bool ok = false;
    const double degrees = v.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(degrees) || std::abs(degrees) > limit)
        return v.toString().trimmed();
    return dms(degrees);
}

// The 59 values of one work-table row, in table order.
std::vector<QVariant> RowValues(Kind kind, const Row& s, const Row& e, const Row& f, const Row& o, const Row& p,
                                const Row& i, const QString& comment, const QVariant& matchApp)
{
    const QVariant q = Get(s, "q_factor");
    const QVariant lat = Get(s, "dlat"), lon = Get(s, "dlon");
    const QString domStatus = Get(s, "am_dom_status").toString().trimmed();
    // City, state, callsign and frequency come from either the facility row or the application
    // row. The facility is used when there is no application row, when a location search finds the
    // facility status "LICEN", or when a search by particulars finds the system's domestic status
    // "L".
    bool fromFacility = p.empty();
    if (kind == Kind::Location)
        fromFacility = fromFacility || Get(f, "fac_status").toString() == QLatin1String("LICEN");
    else
        fromFacility = fromFacility || domStatus == QLatin1String("L");
    const Row& src = fromFacility ? f : p;
    // These five helpers yield an empty text both when the whole related row is missing and when
    // one of its columns is NULL, so an optional row that was not found leaves blank cells.
    auto eng = [&](const char* n) { return e.empty() ? QVariant(QString()) : Text(Get(e, n)); };
    auto app = [&](const char* n) { return p.empty() ? QVariant(QString()) : Text(Get(p, n)); };
    auto intl = [&](const char* n) { return i.empty() ? QVariant(QString()) : Text(Get(i, n)); };
    auto own = [&](const char* n) { return o.empty() ? QVariant(QString()) : Text(Get(o, n)); };
    auto fac = [&](const char* n) { return f.empty() ? QVariant(QString()) : Text(Get(f, n)); };
    // A search by particulars started from an application, so it passes that ID in matchApp. A
    // location search passes nothing there and takes the ID from the application row, or null if
    // there is none.
    const QVariant appId = kind == Kind::Various ? matchApp : p.empty() ? QVariant() : Get(p, "application_id");
    const QVariant facId = Get(f, "facility_id");
    // WorkTable::Add binds these by position: the 56 captions of kEntries, then the unformatted
    // facility, application and antenna system keys. Adding or dropping a value in one place
    // without the other shifts every later value into the wrong column. A negative Q factor is
    // shown as "--", and the comment is cut to 255 characters here because SQLite does not enforce
    // a varchar length.
    return {AntMode(Get(s, "ant_mode")),
            Fmt(Get(s, "ant_sys_id"), "######"),
            Fmt(Get(s, "aug_count"), "##"),
            PatternKind(Get(s, "domestic_pattern")),
            Get(s, "bad_data_switch"),
            PlaceText(lat, 90.0, modMapping::LatDMS),
            PlaceText(lon, 180.0, modMapping::LonDMS),
            q.isNull() ? QVariant() : q.toDouble() < 0 ? QVariant(QStringLiteral("--")) : Fmt(q, "##,###.##"),
            Get(s, "q_factor_custom_ind"),
            Get(s, "dummy_data_switch"),
            OpHours(Get(s, "hours_operation")),
            Fmt(Get(s, "rms_theoretical"), "##,##0.0#"),
            Get(s, "am_dom_status").isNull() ? QVariant() : QVariant(domStatus),
            Get(s, "ant_dir_ind"),
            Get(s, "grandfathered_ind"),
            Fmt(Get(s, "tower_count"), "##"),
            Fmt(Get(s, "power"), "##0.0###"),
            Get(s, "specified_hrs_range"),
            eng("station_class"),
            eng("region_2_class"),
            eng("time_zone"),
            eng("broadcast_schedule"),
            eng("specified_hours"),
            eng("feed_circ_type"),
            app("app_arn"),
            appId.isNull() ? QVariant(QString()) : Fmt(appId, "############"),
            app("file_prefix"),
            app("app_type"),
            Get(src, "comm_city"),
            Get(src, "comm_state"),
            Get(src, "fac_callsign"),
            fac("fac_city"),
            fac("fac_country"),
            Fmt(Get(src, "fac_frequency"), "#,###"),
            fac("fac_state"),
            Fmt(facId, "#########"),
            fac("fac_status"),
            intl("can_coord_status"),
            intl("hours_operation"),
            intl("intl_class"),
            intl("itu_coord_status"),
            intl("mex_coord_status"),
            intl("neg_allot_ind"),
            intl("notified_pattern"),
            intl("notified_status"),
            intl("region_2_status"),
            intl("updating_agency"),
            intl("intl_status"),
            own("party_name"),
            own("party_city"),
            own("party_state"),
            own("party_country"),
            own("party_legal_name"),
            comment.left(255),
            Fmt(Get(s, "rms_standard"), "##,##0.0#"),
            Fmt(Get(s, "rms_augmented"), "##,##0.0#"),
            facId,
            appId,
            Get(s, "ant_sys_id")};
}

class WorkTable {
public:
    explicit WorkTable(db::Database& d) : d_(d)
    {
        // The table must exist before the INSERT is prepared, since SQLite compiles a statement
        // against the current schema. Both searches construct this object inside their
        // transaction, so the drop, the new table and its rows are committed together.
        d_.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTbl"));
        d_.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + TableDefinition() + QStringLiteral(")"));
        QStringList cols, marks;
        for (const auto& e : kEntries)
            cols << Bracket(QString::fromLatin1(e.caption));
        cols << QStringLiteral("facility_id") << QStringLiteral("application_id") << QStringLiteral("ant_sys_id");
        // SQLite numbers parameters from 1, so the 59 columns get ?1 to ?59, and Add binds v[i] to
        // parameter i + 1.
        for (int i = 1; i <= cols.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        ins_ = std::make_unique<db::Statement>(d_.Prepare(QStringLiteral("INSERT INTO tmpTbl (") +
                                                          cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                                          marks.join(QStringLiteral(", ")) + QStringLiteral(")")));
    }
    void Add(const std::vector<QVariant>& v)
    {
        // The one prepared INSERT serves every row, so it is reset before new values are bound.
        // count_ goes up only after Execute returns and becomes the result of the search.
        ins_->Reset();
        for (std::size_t i = 0; i < v.size(); ++i)
            ins_->Bind(static_cast<int>(i) + 1, v[i]);
        ins_->Execute();
        ++count_;
    }
    int Count() const { return count_; }

private:
    db::Database& d_;
    std::unique_ptr<db::Statement> ins_;
    int count_ = 0;
};

// The typed text as a LIKE pattern that matches only itself.
QString LiteralLike(const QString& text)
{
    QString out;
    for (const QChar ch : text) {
        // The backslash is escaped along with the wildcards, otherwise a typed backslash would act
        // as the escape for the character after it. "50%_A" becomes "50\%\_A". The result is meant
        // for a LIKE that carries an ESCAPE clause, as the like helper in SearchByVarious adds.
        if (ch == u'%' || ch == u'_' || ch == u'\\')
            out += u'\\';
        out += ch;
    }
    return out;
}

QString Comment(Lookups& look, const QVariant& app)
{
    const Row c = look.First(QStringLiteral("SELECT comment FROM amcmnts WHERE application_id = ?1"), app);
    // With no comment row, Get finds nothing and toString makes an empty text of it, so callers
    // need no separate case.
    return Get(c, "comment").toString();
}

// Names a station table or column the database lacks, before anything is read.
void RequireColumns(db::Database& d, const QString& table, const QStringList& columns)
{
    if (!d.TableExists(table))
        throw std::runtime_error(("The station database has no table " + table + ".").toStdString());
    // Both sides are lowered because SQLite ignores case in column names. The message keeps the
    // spelling the caller gave.
    QStringList have = d.Columns(table);
    for (QString& h : have)
        h = h.toLower();
    for (const QString& c : columns)
        if (!have.contains(c.toLower()))
            throw std::runtime_error(
                ("The station database's table " + table + " has no column " + c + ".").toStdString());
}

// The columns of am_ant_sys that RowValues and the searches read. A new field has to be listed
// here as well, otherwise it is not selected and Get quietly returns null for it.
const QStringList kAntSysColumns = {
    "ant_mode", "ant_sys_id", "application_id", "aug_count", "domestic_pattern", "bad_data_switch", "dLat", "dLon",
    "q_factor", "q_factor_custom_ind", "dummy_data_switch", "hours_operation", "rms_theoretical", "rms_standard",
    "rms_augmented", "am_dom_status", "ant_dir_ind", "grandfathered_ind", "tower_count", "power",
    "specified_hrs_range"};
// The select list of the antenna systems as the search reads them. dLat
// and dLon are decimal degrees, west negative, in either layout of the site
// (modAMSite); any other column the database lacks reads as NULL. Only the
// keys and the site are required; a database without them is refused
// naming the column.
QString AntSysSelect(db::Database& d)
{
    if (!d.TableExists(QStringLiteral("am_ant_sys")))
        throw std::runtime_error("The station database has no table am_ant_sys.");
    QStringList have = d.Columns(QStringLiteral("am_ant_sys"));
    for (QString& h : have)
        h = h.toLower();
    const auto site = modAMSite::SiteColumns(d);
    QStringList sel;
    for (const QString& c : kAntSysColumns) {
        const QString lc = c.toLower();
        // The site columns are tested first, so the expressions from SiteColumns win over a plain
        // column of the same name. The aliases give both layouts the names dLat and dLon, which
        // the location query and RowValues rely on.
        if (site && lc == QLatin1String("dlat")) {
            sel << site->lat + QStringLiteral(" AS dLat");
        } else if (site && lc == QLatin1String("dlon")) {
            sel << site->lon + QStringLiteral(" AS dLon");
        } else if (have.contains(lc)) {
            sel << c;
        } else if (lc == QLatin1String("ant_sys_id") || lc == QLatin1String("application_id") ||
                   lc == QLatin1String("dlat") || lc == QLatin1String("dlon")) {
            throw std::runtime_error(("The station database's table am_ant_sys has no column " + c + ".").toStdString());
        } else {
            sel << QStringLiteral("NULL AS ") + c;
        }
    }
    return sel.join(QStringLiteral(", "));
}

}  // namespace

std::vector<DispField_Type>& gAMDispFields()
{
    // Built on first use and then shared by all callers, who get a reference they can change. Such
    // a change takes effect at the next ShownCaptions.
    static std::vector<DispField_Type> f = Defaults();
    return f;
}

// Assigns into the same vector object, so the pointer that AMDisplayFieldTable hands out stays
// valid. Pointers or references to single elements do not survive the reset.
void ResetAMDispFields() { gAMDispFields() = Defaults(); }

DisplayFieldTable AMDisplayFieldTable()
{
    return {QStringLiteral("gAMdisp"), QStringLiteral("gAMdispOrdr"), QStringLiteral("gAMColWidth"), &gAMDispFields()};
}

QString TableDefinition()
{
    // Each entry ends in a comma because the keys follow. [Facility ID] holds the formatted text
    // and facility_id the raw integer; the blank and the underscore keep the two names distinct.
    QString s;
    for (const auto& e : kEntries)
        s += Bracket(QString::fromLatin1(e.caption)) + QLatin1Char(' ') + QString::fromLatin1(e.type) +
             QStringLiteral(", ");
    return s + QStringLiteral("facility_id int, application_id int, ant_sys_id int");
}

QStringList ShownCaptions()
{
    std::vector<const DispField_Type*> shown;
    for (const auto& f : gAMDispFields())
        if (f.Disp)
            shown.push_back(&f);
    // The stable sort leaves fields with equal DispOrdr in table order: orders 2, 1, 2 give the
    // second field, then the first, then the third.
    std::stable_sort(shown.begin(), shown.end(), [](auto* a, auto* b) { return a->DispOrdr < b->DispOrdr; });
    QStringList out;
    for (const auto* f : shown)
        out << f->Caption;
    return out;
}

std::optional<std::pair<double, double>> SiteOf(const QString& dbPath, std::int32_t antSysId)
{
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    const auto site = modAMSite::AntSysSite(d, antSysId);
    if (!site)
        return std::nullopt;
    // The sign of the longitude is turned for the caller: a stored -75.5 is returned as 75.5.
    return std::make_pair(site->first, -site->second);
}

int SearchByLocation(const QString& dbPath, double range_km, double lat, double lon)
{
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    // Built before the transaction and the work table, so a database refused for a missing column
    // throws while tmpTbl still holds its former rows.
    const QString select = AntSysSelect(d);
    // The box around the circle; GeoCalc takes longitudes east positive.
    const GeoCalc& geo = GeoCalc::Instance();
    // Each call below moves from the centre along one bearing and keeps only the coordinate that
    // bounds the box; tmp takes the other one. For latitude 40, longitude 75 and a range of 111
    // km, the longitude goes in as -75 and the box runs from about 39 to 41 degrees north. A
    // negative range is raised to 0 so the points cannot land on the opposite side.
    double north = lat, south = lat, east = -lon, west = -lon, tmp = 0;  // east positive
    const double r = std::max(range_km, 0.0);
    geo.DestinationPoint(lat, -lon, north, tmp, r, 0);
    geo.DestinationPoint(lat, -lon, tmp, east, r, 90);
    geo.DestinationPoint(lat, -lon, south, tmp, r, 180);
    geo.DestinationPoint(lat, -lon, tmp, west, r, 270);
    // BETWEEN wants the lower bound first.
    const double latLo = std::min(north, south), latHi = std::max(north, south);
    const double lonLo = std::min(east, west), lonHi = std::max(east, west);

    db::Transaction tx(d);
    WorkTable out(d);
    Lookups look(d);
    // A negative range matches nothing, yet tmpTbl has already been replaced by an empty table.
    // Committing that keeps the rows of an earlier search from reappearing in the next display
    // table. A range of 0 goes on and can still match a system exactly at the centre.
    if (range_km < 0) {
        tx.Commit();
        return 0;
    }
    // The inner SELECT gives dLat and dLon their meaning, and wrapping it lets the outer WHERE
    // test those aliased values instead of whatever the raw table holds.
    db::Statement q = d.Prepare(QStringLiteral("SELECT * FROM (SELECT ") + select +
                                QStringLiteral(" FROM am_ant_sys) WHERE dLat BETWEEN ?1 AND ?2 AND dLon BETWEEN ?3 "
                                               "AND ?4 ORDER BY ant_sys_id"));
    q.BindAll(latLo, latHi, lonLo, lonHi);
    // The scan of am_ant_sys runs to its end before the related rows are looked up and tmpTbl is
    // written.
    std::vector<Row> systems;
    while (q.Step()) {
        Row s;
        for (int c = 0; c < q.ColumnCount(); ++c)
            s.emplace(q.ColumnName(c).toLower(), q.GetValue(c));
        if (geo.Distance(lat, -lon, Get(s, "dlat").toDouble(), Get(s, "dlon").toDouble()) > range_km)
            continue;
        systems.push_back(std::move(s));
    }
    for (const Row& s : systems) {
        const QVariant app = Get(s, "application_id");
        const Row e = look.First(QStringLiteral("SELECT * FROM am_eng_data WHERE application_id = ?1"), app);
        if (e.empty())
            continue;  // no engineering row: the system cannot be described, it is left out
        // The facility is reached through the engineering row, not the application. Engineering
        // and facility rows are required; the party, application and tracking rows below are
        // optional and leave blanks when absent.
        const Row f = look.First(QStringLiteral("SELECT * FROM facility WHERE facility_id = ?1"), Get(e, "facility_id"));
        if (f.empty())
            continue;
        // A facility can be tied to several parties, but First reads one row, so the ORDER BY
        // makes the owner shown the one with the lowest party_id.
        const Row o = look.First(
                            QStringLiteral("SELECT party.* FROM party, fac_party WHERE party.party_id = "
                                           "fac_party.party_id AND fac_party.facility_id = ?1 ORDER BY party.party_id"),
                            Get(f, "facility_id"));
        const Row p = look.First(QStringLiteral("SELECT * FROM application WHERE application_id = ?1"),
                            Get(e, "application_id"));
        const Row i = look.First(QStringLiteral("SELECT * FROM intl_tracking WHERE application_id = ?1"),
                            Get(e, "application_id"));
        out.Add(RowValues(Kind::Location, s, e, f, o, p, i, Comment(look, app), {}));
    }
    tx.Commit();
    return out.Count();
}

QStringList HoursCodesOf(const QString& filter)
{
    QStringList codes;
    if (filter.trimmed().isEmpty())
        return codes;
    // Each piece between " OR " must match this form in full. "hours_operation LIKE 'D' OR
    // hours_operation LIKE '[^CDRUPN]'" gives the codes "D" and "?", which VariousCriteria::hours
    // takes as they are.
    static const QRegularExpression term(QStringLiteral("^\\s*hours_operation LIKE '([^']*)'\\s*$"));
    for (const QString& part : filter.split(QStringLiteral(" OR "))) {
        const auto m = term.match(part);
        if (!m.hasMatch())
            throw std::runtime_error("Unknown operating-hours condition: " + part.toStdString());
        const QString c = m.captured(1);
        // The bracket pattern is compared as plain text and stands for any unlisted code. For the
        // others contains() tests for a substring, which "" and "DR" would also pass, so the
        // length test is needed to admit single letters only.
        if (c == QLatin1String("[^CDRUPN]"))
            codes << QStringLiteral("?");
        else if (QStringLiteral("CDRUPN").contains(c) && c.size() == 1)
            codes << c;
        else
            throw std::runtime_error("Unknown operating-hours code: " + c.toStdString());
    }
    return codes;
}

QString Undouble(const QString& text)
{
    // replace() works in place, so it is given a copy. "O''Brien" becomes "O'Brien".
    QString t = text;
    return t.replace(QStringLiteral("''"), QStringLiteral("'"));
}

int SearchByVarious(const QString& dbPath, const VariousCriteria& in)
{
    const QString owner = in.owner.trimmed(), call = in.callSign.trimmed(), city = in.city.trimmed(),
                  state = in.state.trimmed();
    // A frequency outside 500 to 2000 counts as not given. With 450 and no other text the function
    // returns -1 before it opens the database.
    const double freq = in.freq_kHz >= 500 && in.freq_kHz <= 2000 ? in.freq_kHz : 0;
    const bool stationPart = !call.isEmpty() || !city.isEmpty() || !state.isEmpty() || freq != 0;
    if (owner.isEmpty() && !stationPart)
        return -1;

    // The values for the match query, in the order of their ?n numbers. The like helper first adds
    // the pattern and then uses the new size as its number, so the first text "WABC" is stored as
    // "%WABC%" and referred to as ?1.
    std::vector<QVariant> params;
    auto like = [&](const QString& text) {
        params.push_back(QLatin1Char('%') + LiteralLike(text) + QLatin1Char('%'));
        return QStringLiteral("?%1").arg(params.size()) + db::LikeEscapeClause();
    };
    // Each part selects application and facility IDs, and the parts are later joined by UNION. An
    // owner and a callsign given together therefore widen the result instead of narrowing it, and
    // an application found by several parts appears once.
    QStringList parts;
    if (!owner.isEmpty())
        parts << QStringLiteral("SELECT application_id, facility_id FROM application WHERE facility_id IN (SELECT "
                                "facility_id FROM fac_party WHERE party_id IN (SELECT party_id FROM party WHERE "
                                "party_name LIKE ") +
                     like(owner) + QStringLiteral("))");
    if (stationPart) {
        // Called once for the application table and once for the facility table, adding its own
        // parameters each time. With an owner and a callsign, the owner is ?1 and the callsign ?2,
        // then ?3. The conditions are joined by AND within one row, so a callsign found only in
        // the application and a city found only in the facility do not make a match.
        auto condition = [&]() {
            QStringList c;
            if (!call.isEmpty())
                c << QStringLiteral("fac_callsign LIKE ") + like(call);
            if (!city.isEmpty())
                c << QStringLiteral("comm_city LIKE ") + like(city);
            if (!state.isEmpty())
                c << QStringLiteral("comm_state LIKE ") + like(state);
            if (freq != 0) {
                params.push_back(freq);
                // The cast makes a frequency stored as text compare as a number with the bound
                // value.
                c << QStringLiteral("CAST(fac_frequency AS REAL) = ?%1").arg(params.size());
            }
            return c.join(QStringLiteral(" AND "));
        };
        parts << QStringLiteral("SELECT application_id, facility_id FROM application WHERE ") + condition();
        parts << QStringLiteral("SELECT application_id, facility_id FROM application WHERE facility_id IN (SELECT "
                                "facility_id FROM facility WHERE ") +
                     condition() + QStringLiteral(")");
    }

    // Kept apart from params because these belong to the antenna system query, where ?1 is the
    // application ID. The first hours code is therefore ?2, both in the text built here and in the
    // binding further down.
    QString hoursSql;
    std::vector<QVariant> hoursParams;
    if (!in.hours.isEmpty()) {
        QStringList terms;
        for (const QString& h : in.hours) {
            // coalesce matters here: NULL NOT IN (...) is NULL and would drop the row, while an
            // empty text passes, so systems without hours count as "other". Comparing the trimmed
            // first letter agrees with OpHours, so "DAY" is found under "D".
            if (h == QLatin1String("?")) {
                terms << QStringLiteral(
                    "upper(substr(trim(coalesce(hours_operation, '')), 1, 1)) NOT IN ('C','D','R','U','P','N')");
            } else {
                hoursParams.push_back(h.toUpper());
                terms << QStringLiteral("upper(substr(trim(hours_operation), 1, 1)) = ?%1").arg(hoursParams.size() + 1);
            }
        }
        hoursSql = QStringLiteral(" AND (") + terms.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }

    db::Database d(dbPath, db::OpenMode::ReadWrite);
    const QString select = AntSysSelect(d);
    RequireColumns(d, QStringLiteral("application"),
                   {"application_id", "facility_id", "fac_callsign", "comm_city", "comm_state", "fac_frequency"});
    std::vector<std::pair<QVariant, QVariant>> pairs;
    {
        // The block ends this statement before WorkTable drops tmpTbl, since SQLite refuses DROP
        // TABLE while a SELECT on the same connection is still open.
        db::Statement m = d.Prepare(parts.join(QStringLiteral(" UNION ")));
        for (std::size_t k = 0; k < params.size(); ++k)
            m.Bind(static_cast<int>(k) + 1, params[k]);
        while (m.Step())
            pairs.emplace_back(m.GetValue(0), m.GetValue(1));
    }
    db::Transaction tx(d);
    WorkTable out(d);
    Lookups look(d);
    for (const auto& [a, fId] : pairs) {
        // The related rows depend only on the application and its facility, so they are read once
        // and reused for every antenna system in the inner loop. Unlike the location search, a
        // missing engineering row does not leave the system out.
        const Row p = look.First(QStringLiteral("SELECT * FROM application WHERE application_id = ?1"), a);
        const Row e = look.First(QStringLiteral("SELECT * FROM am_eng_data WHERE application_id = ?1"), a);
        const Row i = look.First(QStringLiteral("SELECT * FROM intl_tracking WHERE application_id = ?1"), a);
        const QString comment = Comment(look, a);
        const Row o = look.First(
                            QStringLiteral("SELECT * FROM party WHERE party_id IN (SELECT party_id FROM fac_party "
                                           "WHERE facility_id = ?1) ORDER BY party_id"),
                            fId);
        Row f = look.First(QStringLiteral("SELECT * FROM facility WHERE facility_id = ?1"), fId);
        // Without a facility row the known ID is put in by itself, so the row keeps its facility
        // key and the other facility columns stay empty.
        if (f.empty())
            f.emplace(QStringLiteral("facility_id"), fId);
        db::Statement s = d.Prepare(QStringLiteral("SELECT * FROM (SELECT ") + select +
                                    QStringLiteral(" FROM am_ant_sys) WHERE application_id = ?1") + hoursSql +
                                    QStringLiteral(" ORDER BY ant_sys_id"));
        s.Bind(1, a);
        for (std::size_t k = 0; k < hoursParams.size(); ++k)
            s.Bind(static_cast<int>(k) + 2, hoursParams[k]);
        // An application with no antenna system, or none with the wanted hours, adds no row. The
        // inserts go to tmpTbl while this query reads am_ant_sys.
        while (s.Step()) {
            Row sys;
            for (int c = 0; c < s.ColumnCount(); ++c)
                sys.emplace(s.ColumnName(c).toLower(), s.GetValue(c));
            out.Add(RowValues(Kind::Various, sys, e, f, o, p, i, comment, a));
        }
    }
    tx.Commit();
    return out.Count();
}

int BuildDisplayTable(const QString& dbPath, const QString& ordering)
{
    const QStringList shown = ShownCaptions();
    QString order;
    if (!ordering.trimmed().isEmpty()) {
        static const QRegularExpression re(QStringLiteral("^\\[([^\\]]+)\\]\\s+(asc|desc)$"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = re.match(ordering.trimmed());
        // A column name cannot be a bound parameter, so the caption goes into the SQL text only
        // after it is found among the shown captions. Its case must match exactly, whereas "asc"
        // and "desc" may be in either case: "[Freq kHz] desc" gives ORDER BY [Freq kHz] DESC.
        if (!m.hasMatch() || !shown.contains(m.captured(1)))
            throw std::runtime_error("Unknown sort order: " + ordering.toStdString());
        order = QStringLiteral(" ORDER BY ") + Bracket(m.captured(1)) + QLatin1Char(' ') + m.captured(2).toUpper();
    }
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    // The three lists run in parallel: column definition, target column and source expression have
    // to be added together and in the same order. With no column shown, the table still gets its
    // three keys.
    QStringList defs, cols, sel;
    for (const QString& c : shown) {
        defs << Bracket(c) + (c == QLatin1String("Comments") ? QStringLiteral(" varchar(255)") : QStringLiteral(" varchar(64)"));
        cols << Bracket(c);
        sel << QStringLiteral("coalesce(%1, '')").arg(Bracket(c));
    }
    // The varchar type has text affinity in SQLite, so the integer keys of tmpTbl are stored here
    // as text, and a missing key as an empty text.
    defs << QStringLiteral("facility_id varchar(9)") << QStringLiteral("application_id varchar(12)")
         << QStringLiteral("ant_sys_id varchar(9)");
    cols << QStringLiteral("facility_id") << QStringLiteral("application_id") << QStringLiteral("ant_sys_id");
    sel << QStringLiteral("coalesce(facility_id, '')") << QStringLiteral("coalesce(application_id, '')")
        << QStringLiteral("coalesce(ant_sys_id, '')");
    db::Transaction tx(d);
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS datadisptbl"));
    d.Exec(QStringLiteral("CREATE TABLE datadisptbl (") + defs.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // The sort happens while the rows are copied. ExportCsv reads the table without an ORDER BY,
    // so the order of its lines comes from this insertion.
    d.Exec(QStringLiteral("INSERT INTO datadisptbl (") + cols.join(QStringLiteral(", ")) + QStringLiteral(") SELECT ") +
           sel.join(QStringLiteral(", ")) + QStringLiteral(" FROM tmpTbl") + order);
    const int n = d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM datadisptbl")).value_or(QVariant(0)).toInt();
    tx.Commit();
    return n;
}

QString CsvCell(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral(" ");
    // An empty text gives an empty cell, unlike null. The inner quotes are doubled before the
    // outer ones are added: 5" pipe, new becomes "5"" pipe, new".
    QString t = value.toString();
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r')))
        return QLatin1Char('"') + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QLatin1Char('"');
    return t;
}

void ExportCsv(const QString& dbPath, const QString& csvPath)
{
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    // Selects every column, so the three keys appear at the end of each line along with the shown
    // columns.
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM datadisptbl"));
    SaveFile file(csvPath);
    // In text mode Qt writes each line end as CR LF on Windows, so the code adds only a line feed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        throw std::runtime_error(("Cannot write " + csvPath).toStdString());
    // The column names are known once the statement is prepared, so an empty table still gives a
    // file with its header line.
    QStringList head;
    for (int c = 0; c < st.ColumnCount(); ++c)
        head << CsvCell(st.ColumnName(c));
    file.write((head.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    while (st.Step()) {
        QStringList cells;
        for (int c = 0; c < st.ColumnCount(); ++c)
            cells << CsvCell(st.GetValue(c));
        file.write((cells.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8());
    }
    // The export counts as done only when commit() succeeds, so a failure here is thrown just like
    // a failure to open the file.
    if (!file.commit())
        throw std::runtime_error(("Cannot write " + csvPath).toStdString());
}

}  // namespace amsrch

/*
 * Writes a StationSet out as dated FM, TV and AM databases, each made when the set has stations of
 * its kind, with antenna pattern files beside the FM and TV ones. A writer function fills a plain
 * SQLite file through Table or ExistingTable, which also count the rows for the summary;
 * WriteDatabases then packs that file. Party numbers are worked out once for the whole set, so a
 * licensee has the same number in all three databases. Outputs are staged under hidden ".part"
 * names and moved into place after the last one is built, and Staged clears up if anything throws
 * before the end.
 */
#include "tools/stationdb/DatabaseWriter.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/modDatedNames.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationDbPacker.h"
#include "app/terrain/patterns/AntPatterns.h"
#include "components/antenna/antdata/clsManage.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace stationdb {

namespace {

// There are 3600 arc seconds in a degree, so one unit is a quarter of a second.
constexpr double kUnitsPerDegree = 14400.0;

// An unset optional turns into an invalid QVariant, which ends as NULL in the database, so "not
// given" stays distinct from 0.
QVariant opt(const OptD& v) { return v ? QVariant(*v) : QVariant(); }
QVariant opt(const OptI& v) { return v ? QVariant(static_cast<qlonglong>(*v)) : QVariant(); }
// An empty string is stored as NULL as well, leaving one form of "no value" for queries to test.
QVariant text(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }
// Rounded, not cut: 33.12345 degrees is 476977.68 units and is stored as 476978. A plain cast
// would give 476977 and pull positions towards zero.
QVariant units(double degrees) { return static_cast<qlonglong>(std::nearbyint(degrees * kUnitsPerDegree)); }

// Columns may be NULL unless the caller says otherwise. Names and types must be plain Latin-1
// literals.
ColumnDef col(const char* name, const char* type, bool notNull = false)
{
    return ColumnDef{QString::fromLatin1(name), QString::fromLatin1(type), notNull};
}

TableDef jobTable(const std::vector<TableDef>& tables, const char* name)
{
    // The name must be in the given list, because the result of FindTable is dereferenced
    // directly. The definition is returned as a copy.
    return *FindTable(tables, QString::fromLatin1(name));
}

// The information row of a station database: the version its checker reads.
TableDef informationTable()
{
    return {QStringLiteral("information"),
            {col("version", "varchar(10)"), col("CDate", "timestamp"), col("Source", "varchar(255)"),
             col("Comments", "varchar(255)")},
            {},
            {}};
}

// Inserts rows given as values in the table's column order.
class Table {
public:
    // Creates the table and prepares its insert in one go. The slot is taken from the size of
    // counts before the new entry is added, so it is that entry's index. An index is kept instead
    // of a reference because tables made later grow the vector and may move its elements.
    Table(db::Database& d, const TableDef& def, std::vector<std::pair<std::string, long>>& counts, const char* db)
        : def_(def), counts_(counts), slot_(counts.size())
    {
        // Entered with 0 at once, so a table that gets no rows still appears in the summary, and
        // the entries follow the order of creation.
        counts_.emplace_back(std::string(db) + " " + def.name.toStdString(), 0);
        d.Exec(def.CreateSql());
        QStringList marks;
        // SQLite numbers its parameters from 1, hence the loop from 1 to the column count
        // inclusive.
        for (std::size_t i = 1; i <= def.columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        // Prepared only after the CREATE has run, since SQLite rejects an insert into an unknown
        // table. That is why the statement sits in an optional instead of the initializer list.
        insert_.emplace(d.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(def.name, def.ColumnNames().join(QStringLiteral(", ")),
                                           marks.join(QStringLiteral(", ")))));
    }
    // The count reaches the summary only when the object is destroyed. The writers therefore keep
    // their tables in an inner block that ends before the commit.
    ~Table() { counts_[slot_].second = rows_; }
    // A copy would have a second destructor writing its own count to the same slot.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Values by column name; columns not named stay NULL.
    void Add(const std::map<QString, QVariant>& values)
    {
        // A finished statement must be reset before it can be bound again, and a reset alone keeps
        // the old values, so the bindings are cleared too.
        insert_->Reset();
        insert_->ClearBindings();
        int i = 0;
        std::size_t used = 0;
        for (const ColumnDef& c : def_.columns) {
            ++i;
            const auto it = values.find(c.name);
            if (it == values.end()) {
                insert_->Bind(i, nullptr);
                continue;
            }
            ++used;
            insert_->Bind(i, it->second);
        }
        // Catches a misspelt column name: with three values given and two matched, used is 2 and
        // the row is refused with an exception instead of being stored with a value silently lost.
        if (used != values.size())
            throw std::logic_error("a value names no column of " + def_.name.toStdString());
        insert_->Execute();
        ++rows_;
    }

private:
    // Held by value because callers pass temporaries, such as the result of jobTable.
    TableDef def_;
    std::vector<std::pair<std::string, long>>& counts_;
    std::size_t slot_;
    std::optional<db::Statement> insert_;
    long rows_ = 0;
};

// Party numbers: one per distinct licensee name, numbered in name order so a
// rebuild from the same input gives the same numbers.
std::map<QString, int> partyNumbers(const StationSet& set)
{
    // The set both sorts the names and drops repeats. Licensees B, A, B give A = 1 and B = 2. A
    // name added to a later input shifts the numbers of those sorting after it, so the numbers
    // hold within one build, not across different inputs.
    std::set<QString> names;
    for (const auto& s : set.fm)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    for (const auto& s : set.am)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    for (const auto& s : set.tv)
        if (!s.licensee.isEmpty())
            names.insert(s.licensee);
    std::map<QString, int> ids;
    int n = 0;
    // Incremented before use, so numbering starts at 1.
    for (const QString& name : names)
        ids.emplace(name, ++n);
    return ids;
}

// The parties one database refers to.
class Parties {
public:
    // Keeps a reference only: the number map must outlive this object.
    explicit Parties(const std::map<QString, int>& numbers) : numbers_(numbers) {}
    // The licensee's party number (NULL for none), noted as used.
    QVariant Of(const QString& licensee)
    {
        // partyNumbers leaves out empty names, so a station without a licensee is not found here
        // and gets NULL.
        const auto it = numbers_.find(licensee);
        if (it == numbers_.end())
            return {};
        used_.insert(it->second);
        return it->second;
    }
    // Must be called after the last Of, or parties noted later would be missing from the table.
    // Rows come in name order and the numbers may have gaps: a party met only in TV stations is
    // absent from the FM database.
    void Write(Table& t) const
    {
        // The short name columns take the first 60 characters; party_legal_name keeps the full
        // name.
        for (const auto& [name, id] : numbers_)
            if (used_.count(id))
                t.Add({{QStringLiteral("party_id"), id},
                       {QStringLiteral("party_name"), name.left(60)},
                       {QStringLiteral("party_company"), name.left(60)},
                       {QStringLiteral("party_legal_name"), name}});
    }

private:
    const std::map<QString, int>& numbers_;
    std::set<int> used_;
};

void writeInformation(db::Database& d, const WriteOptions& o, std::vector<std::pair<std::string, long>>& counts,
                      const char* label)
{
    // The row count is stored when this local goes out of scope at the end of the function, before
    // the caller commits.
    Table info(d, informationTable(), counts, label);
    // The date comes from the database's name, not from the clock, so a database built under an
    // older date carries that date. SQLite does not enforce varchar lengths, so the source text is
    // cut to 255 characters here.
    info.Add({{QStringLiteral("version"), o.version},
              {QStringLiteral("CDate"), ParseDatedName(o.dateName).toString(Qt::ISODate)},
              {QStringLiteral("Source"), o.source.left(255)},
              {QStringLiteral("Comments"), QStringLiteral("Built by stationdb")}});
}

// The AM stations one row per application (the first mode row of each), as
// the FM- and TV-side am_data tables are keyed.
std::vector<const AMStation*> amByApplication(const StationSet& set)
{
    // The pointers refer to elements of set.am and are good only as long as the set lives and is
    // not changed.
    std::vector<const AMStation*> out;
    std::set<std::int64_t> seen;
    for (const AMStation& s : set.am)
        if (seen.insert(s.applicationId).second)
            out.push_back(&s);
    return out;
}

// All tables and the information row go into one transaction. Without it SQLite would commit each
// insert on its own, which is far slower for thousands of stations.
void writeFM(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    const auto& fmTables = FMJobTables();
    Parties used(parties);
    db::Transaction tx(d);
    {
        Table fm(d, jobTable(fmTables, "fm_data"), counts, "fmd");
        for (const FMStation& s : set.fm) {
            // Positions are stored here as whole units, latitude north and longitude west
            // positive: latitude 40.5 becomes 583200. The service is written twice, as app_service
            // and as asd_service.
            fm.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                    {QStringLiteral("party_id"), used.Of(s.licensee)},
                    {QStringLiteral("lat"), units(s.lat)},
                    {QStringLiteral("lon"), units(s.lonW)},
                    {QStringLiteral("app_arn"), text(s.arn)},
                    {QStringLiteral("app_service"), text(s.service)},
                    {QStringLiteral("file_prefix"), text(s.filePrefix)},
                    {QStringLiteral("comm_city"), text(s.city)},
                    {QStringLiteral("comm_state"), text(s.state)},
                    {QStringLiteral("fac_callsign"), text(s.callsign)},
                    {QStringLiteral("asrn"), opt(s.asrn)},
                    {QStringLiteral("elev_amsl"), opt(s.elevAmsl_m)},
                    {QStringLiteral("fm_dom_status"), text(s.status)},
                    {QStringLiteral("hag_horiz_rc_mtr"), opt(s.hagH_m)},
                    {QStringLiteral("max_horiz_erp"), opt(s.maxErpH_kw)},
                    {QStringLiteral("station_channel"), s.channel},
                    {QStringLiteral("station_class"), text(s.stationClass)},
                    {QStringLiteral("horiz_erp"), opt(s.erpH_kw)},
                    {QStringLiteral("vert_erp"), opt(s.erpV_kw)},
                    {QStringLiteral("facility_id"), opt(s.facilityId)},
                    {QStringLiteral("fac_type"), text(s.facType)},
                    {QStringLiteral("asd_service"), text(s.service)},
                    {QStringLiteral("haat_horiz_rc_mtr"), opt(s.haatH_m)},
                    {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamslH_m)},
                    {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                    {QStringLiteral("da_ind"), s.directional ? QStringLiteral("Y") : QStringLiteral("N")},
                    {QStringLiteral("antenna_id"), opt(s.antennaId)}});
        }
        Table am(d, jobTable(fmTables, "am_data"), counts, "fmd");
        for (const AMStation* s : amByApplication(set)) {
            // The row is keyed by amDataApplicationId, although amByApplication chose it by
            // applicationId.
            am.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s->amDataApplicationId)},
                    {QStringLiteral("comm_city"), text(s->city)},
                    {QStringLiteral("comm_state"), text(s->state)},
                    {QStringLiteral("party_id"), used.Of(s->licensee)},
                    {QStringLiteral("ant_mode"), text(s->mode)},
                    {QStringLiteral("lat"), units(s->lat)},
                    {QStringLiteral("lon"), units(s->lonW)},
                    {QStringLiteral("fac_callsign"), text(s->callsign)}});
        }
        Table tv6(d, jobTable(fmTables, "tv6_data"), counts, "fmd");
        Table tv6x(d, jobTable(fmTables, "tv6x_data"), counts, "fmd");
        for (const TVStation& s : set.tv) {
            // TV channel 6 lies just below the FM band, so it is the one TV channel this database
            // carries.
            if (s.channel != 6)
                continue;
            // One station is split over two tables, tv6_data and tv6x_data, which are joined by
            // application_id; both rows must be written together.
            tv6.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("party_id"), used.Of(s.licensee)},
                     {QStringLiteral("lat"), units(s.lat)},
                     {QStringLiteral("lon"), units(s.lonW)},
                     {QStringLiteral("antenna_id"), opt(s.antennaId)},
                     {QStringLiteral("fac_zone"), text(s.zone)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            tv6x.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                      {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                      {QStringLiteral("vsd_service"), text(s.service)},
                      {QStringLiteral("haat_rc_mtr"), opt(s.haat_m)},
                      {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamsl_m)},
                      {QStringLiteral("effective_erp"), opt(s.erp_kw)},
                      {QStringLiteral("tv_dom_status"), text(s.status)}});
        }
        Table party(d, jobTable(fmTables, "party"), counts, "fmd");
        // The FM, AM and channel 6 loops above have all called Of by now, so the used set is
        // complete.
        used.Write(party);
        // Created so that the table exists, and left without rows.
        Table places(d, jobTable(fmTables, "places"), counts, "fmd");
    }
    // Called after the block has closed, so the data tables' counts are already in place, and
    // before the commit, so the row belongs to the same transaction.
    writeInformation(d, o, counts, "fmd");
    tx.Commit();
}

// Fills three levels from one pass: an engineering row for every station, an application row for
// every station with a facility id, and facility rows for the first station of each facility.
void writeTV(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    const auto& tvTables = TVJobTables();
    Parties used(parties);
    db::Transaction tx(d);
    {
        Table eng(d, jobTable(tvTables, "tv_eng_data"), counts, "tvd");
        Table app(d, jobTable(tvTables, "application"), counts, "tvd");
        Table fac(d, jobTable(tvTables, "facility"), counts, "tvd");
        Table dtv(d, jobTable(tvTables, "dtv_facility"), counts, "tvd");
        Table facParty(d, jobTable(tvTables, "fac_party"), counts, "tvd");
        // Facilities already written. Later stations of the same facility add engineering and
        // application rows but do not alter its facility, channel or party rows.
        std::set<std::int64_t> facilities;
        for (const TVStation& s : set.tv) {
            // Unlike the FM database, positions here are degrees with an offset that keeps them
            // positive: latitude 40 is stored as 130 and west longitude 75 as 255.
            eng.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("antenna_id"), opt(s.antennaId)},
                     {QStringLiteral("electrical_deg"), opt(s.tilt_deg)},
                     {QStringLiteral("fac_zone"), text(s.zone)},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("haat_rc_mtr"), opt(s.haat_m)},
                     {QStringLiteral("effective_erp"), opt(s.erp_kw)},
                     {QStringLiteral("tv_dom_status"), text(s.status)},
                     {QStringLiteral("vsd_service"), text(s.service)},
                     {QStringLiteral("rcamsl_horiz_mtr"), opt(s.rcamsl_m)},
                     {QStringLiteral("ant_rotation"), opt(s.rotation_deg)},
                     {QStringLiteral("station_channel"), s.channel},
                     {QStringLiteral("site_number"), opt(s.siteNumber)},
                     {QStringLiteral("biased_lat"), s.lat + 90.0},
                     {QStringLiteral("biased_long"), s.lonW + 180.0}});
            if (!s.facilityId)
                continue;   // application and facility rows need the facility
            // An empty service is written as DT here, while the engineering row above keeps it as
            // NULL.
            app.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("app_arn"), text(s.arn)},
                     {QStringLiteral("app_service"), s.service.isEmpty() ? QStringLiteral("DT") : s.service},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                     {QStringLiteral("file_prefix"), text(s.filePrefix)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("station_channel"), s.channel},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            // From here on the first station of the facility speaks for it: its channel, callsign,
            // place and licensee are the ones stored.
            if (!facilities.insert(*s.facilityId).second)
                continue;
            fac.Add({{QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)},
                     {QStringLiteral("fac_channel"), s.channel},
                     {QStringLiteral("fac_country"), text(s.country)},
                     {QStringLiteral("fac_service"), text(s.service)},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)}});
            dtv.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                     {QStringLiteral("dtv_channel"), s.channel}});
            // Of is asked only at this point, so a TV licensee enters the party table through a
            // facility row. An invalid result means no licensee, and the link row is left out.
            if (const QVariant party = used.Of(s.licensee); party.isValid()) {
                facParty.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                              {QStringLiteral("party_id"), party},
                              {QStringLiteral("party_type"), QStringLiteral("LICEN")}});
            }
        }
        Table am(d, jobTable(tvTables, "am_data"), counts, "tvd");
        for (const AMStation* s : amByApplication(set)) {
            // The same AM rows as in the FM database, but with the positions in this database's
            // biased degrees.
            am.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s->amDataApplicationId)},
                    {QStringLiteral("comm_city"), text(s->city)},
                    {QStringLiteral("comm_state"), text(s->state)},
                    {QStringLiteral("party_id"), used.Of(s->licensee)},
                    {QStringLiteral("ant_mode"), text(s->mode)},
                    {QStringLiteral("biased_lat"), s->lat + 90.0},
                    {QStringLiteral("biased_long"), s->lonW + 180.0},
                    {QStringLiteral("fac_callsign"), text(s->callsign)}});
        }
        // This table and gen_app_indicators are created empty.
        Table allot(d, jobTable(tvTables, "dtv_allotment"), counts, "tvd");
        Table ind(d, jobTable(tvTables, "gen_app_indicators"), counts, "tvd");
        Table party(d, jobTable(tvTables, "party"), counts, "tvd");
        // Follows the TV and AM loops, both of which add to the used parties.
        used.Write(party);
    }
    writeInformation(d, o, counts, "tvd");
    tx.Commit();
}

// Inserts rows into a table that already exists, by column name.
class ExistingTable {
public:
    // The columns are read from the database itself, so the table must have been created first;
    // writeAM runs its schema statements before making any of these. Column order and parameter
    // numbers then follow the real table.
    ExistingTable(db::Database& d, const QString& name, std::vector<std::pair<std::string, long>>& counts,
                  const char* db)
        : name_(name), columns_(d.Columns(name)), counts_(counts), slot_(counts.size())
    {
        counts_.emplace_back(std::string(db) + " " + name.toStdString(), 0);
        QStringList marks;
        for (qsizetype i = 1; i <= columns_.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        insert_.emplace(d.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(name, columns_.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))));
    }
    // As with Table, the count is delivered on destruction, so these objects must be gone before
    // the summary is read.
    ~ExistingTable() { counts_[slot_].second = rows_; }
    ExistingTable(const ExistingTable&) = delete;
    ExistingTable& operator=(const ExistingTable&) = delete;

    // Values by column name (any case); columns not named stay NULL.
    void Add(const std::map<QString, QVariant>& values)
    {
        insert_->Reset();
        insert_->ClearBindings();
        std::size_t used = 0;
        for (qsizetype i = 0; i < columns_.size(); ++i) {
            // A map lookup would be case-sensitive, so the values are searched one by one. This
            // lets the schema spell a column differently in case from the code here.
            const auto it = std::find_if(values.begin(), values.end(), [&](const auto& v) {
                return v.first.compare(columns_[i], Qt::CaseInsensitive) == 0;
            });
            if (it == values.end()) {
                insert_->Bind(static_cast<int>(i) + 1, nullptr);
                continue;
            }
            ++used;
            insert_->Bind(static_cast<int>(i) + 1, it->second);
        }
        // Besides an unknown name, this catches two keys that differ only in case: the column
        // takes the first, used stays one short and the row is refused.
        if (used != values.size())
            throw std::logic_error("a value names no column of " + name_.toStdString());
        insert_->Execute();
        ++rows_;
    }

private:
    QString name_;
    QStringList columns_;
    std::vector<std::pair<std::string, long>>& counts_;
    std::size_t slot_;
    std::optional<db::Statement> insert_;
    long rows_ = 0;
};

// The new-station tower an AM system without tower rows is given: one
// quarter-wave (90 degree) radiator of field ratio 1, and the theoretical
// RMS field of such a tower for 1 kW at 1 km.
constexpr double kEstimatedTowerHeight_deg = 90.0;
constexpr double kEstimatedTowerRms = 305.5;

const QString kTowerEstimated = QStringLiteral(
    "Estimated tower: one 90 degree tower of field ratio 1 stands in for the non-directional antenna, whose "
    "towers the source rows do not give.");
const QString kArrayMissing = QStringLiteral(
    "Directional array not given by the source rows: enter its towers in the station editor before computing "
    "this station's contours.");

// The AM database has the station tables of an AM job, column for column, so
// a new job copies its rows table to table; the information row is the
// station database's own.
void writeAM(db::Database& d, const StationSet& set, const std::map<QString, int>& parties, const WriteOptions& o,
             std::vector<std::pair<std::string, long>>& counts)
{
    db::Transaction tx(d);
    for (const QString& statement : modAMJobDb::SchemaStatements()) {
        // The words are counted from 0 at single spaces: in "CREATE TABLE am_towers (...)" the
        // name is word 2, and in "CREATE INDEX x ON am_towers (...)" the indexed table is word 4.
        // The schema text must keep that spacing, with a blank after the table name.
        const QString table = statement.section(QLatin1Char(' '), 2, 2);
        const QString indexed = statement.section(QLatin1Char(' '), 4, 4);
        auto station = [](const QString& name) {
            return modAMJobDb::StationTables().contains(name, Qt::CaseInsensitive);
        };
        // Statements for tables outside the station list are skipped, along with the indexes on
        // them, so an index is never attempted without its table.
        if (statement.startsWith(QLatin1String("CREATE TABLE")) ? station(table) : station(indexed))
            d.Exec(statement);
    }
    // A facility is licensed when any of its rows is.
    std::set<std::int64_t> licensed;
    // A pass of its own, because the facility row below is written at the facility's first
    // station, which may come before the licensed one. With rows of another status first and L
    // second, the facility is still marked LICEN.
    for (const AMStation& s : set.am)
        if (s.facilityId && s.status == QLatin1String("L"))
            licensed.insert(*s.facilityId);
    {
        ExistingTable sys(d, QStringLiteral("am_ant_sys"), counts, "amd");
        ExistingTable towers(d, QStringLiteral("am_towers"), counts, "amd");
        ExistingTable eng(d, QStringLiteral("am_eng_data"), counts, "amd");
        ExistingTable comments(d, QStringLiteral("amcmnts"), counts, "amd");
        ExistingTable app(d, QStringLiteral("application"), counts, "amd");
        ExistingTable fac(d, QStringLiteral("facility"), counts, "amd");
        ExistingTable partyT(d, QStringLiteral("party"), counts, "amd");
        ExistingTable facParty(d, QStringLiteral("fac_party"), counts, "amd");
        ExistingTable intl(d, QStringLiteral("intl_tracking"), counts, "amd");
        // Notes on each application's systems, written once per application.
        std::map<std::int64_t, std::pair<bool, bool>> estimated;  // application -> (tower estimated, array missing)
        // Guard the two levels written once: rows per application and rows per facility. Within
        // each, the first station in input order supplies the values.
        std::set<std::int64_t> apps, facilities;
        std::set<int> partiesUsed;
        // Each station row is one antenna system, so an application with two mode rows gets two
        // am_ant_sys rows but a single application row.
        for (const AMStation& s : set.am) {
            // Ties the tower row to its antenna system; both must use the same number.
            const qlonglong key = static_cast<qlonglong>(s.antSysId);
            // dLon counts east as positive while the set counts west, so the sign is turned: 75.25
            // west becomes -75.25. The latitude needs no change. The columns that depend on
            // directionality are added below.
            std::map<QString, QVariant> row = {
                {QStringLiteral("ant_mode"), text(s.antMode)},
                {QStringLiteral("ant_sys_id"), key},
                {QStringLiteral("aug_count"), 0},
                {QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                {QStringLiteral("dLat"), s.lat},
                {QStringLiteral("dLon"), -s.lonW},
                {QStringLiteral("hours_operation"), s.hours},
                {QStringLiteral("am_dom_status"), text(s.status)},
                {QStringLiteral("ant_dir_ind"), s.directional ? QStringLiteral("Y") : QStringLiteral("N")},
                {QStringLiteral("power"), opt(s.power_kw)}};
            // Creates the entry with both flags false on first sight. One of the branches below
            // then sets a flag, so every application ends with at least one note and its comment
            // is never empty.
            auto& note = estimated[s.applicationId];
            if (s.directional) {
                // No array to compute a pattern from: no towers, so the
                // contour request names the station instead of drawing one.
                row.emplace(QStringLiteral("tower_count"), 0);
                row.emplace(QStringLiteral("dummy_data_switch"), QStringLiteral("N"));
                note.second = true;
            } else {
                // Must agree with the number of am_towers rows added below for this system.
                row.emplace(QStringLiteral("tower_count"), 1);
                row.emplace(QStringLiteral("domestic_pattern"), QStringLiteral("T"));
                row.emplace(QStringLiteral("q_factor"), -9999);
                row.emplace(QStringLiteral("q_factor_custom_ind"), QStringLiteral("N"));
                // This value belongs to the tower described below; a different height or more
                // towers would need a different RMS.
                row.emplace(QStringLiteral("rms_theoretical"), kEstimatedTowerRms);
                row.emplace(QStringLiteral("dummy_data_switch"), QStringLiteral("Y"));
                // A single tower is its own reference point, so spacing, orientation and phasing
                // are all 0. Its field ratio of 1 is relative to itself.
                towers.Add({{QStringLiteral("ant_sys_id"), key},
                            {QStringLiteral("elec_hgt_deg"), kEstimatedTowerHeight_deg},
                            {QStringLiteral("field_ratio"), 1.0},
                            {QStringLiteral("orientation_deg"), 0.0},
                            {QStringLiteral("phasing_deg"), 0.0},
                            {QStringLiteral("spacing_deg"), 0.0},
                            {QStringLiteral("top_loaded_switch"), QStringLiteral("0")},
                            {QStringLiteral("tower_num"), 1},
                            {QStringLiteral("tower_ref_switch"), QStringLiteral("0")}});
                note.first = true;
            }
            // Written before the duplicate test below, so later mode rows of an application are
            // not lost.
            sys.Add(row);
            if (!apps.insert(s.applicationId).second)
                continue;
            eng.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("station_class"), text(s.domClass)},
                     {QStringLiteral("region_2_class"), text(s.intlClass)}});
            app.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                     {QStringLiteral("app_arn"), text(s.arn)},
                     {QStringLiteral("general_app_service"), QStringLiteral("AM")},
                     {QStringLiteral("facility_id"), opt(s.facilityId)},
                     {QStringLiteral("file_prefix"), text(s.filePrefix)},
                     {QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_frequency"), opt(s.frequency_khz)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)}});
            // An application without an international class has no intl_tracking row at all,
            // rather than one with NULL.
            if (!s.intlClass.isEmpty())
                intl.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(s.applicationId)},
                          {QStringLiteral("intl_class"), s.intlClass}});
            // The test for a missing facility id comes first, so the optional is read only when
            // set. Stations without one keep their application row but get no facility or party
            // rows.
            if (!s.facilityId || !facilities.insert(*s.facilityId).second)
                continue;
            // The community's city and state also fill fac_city and fac_state. A facility with no
            // licensed row gets NULL as its status.
            fac.Add({{QStringLiteral("comm_city"), text(s.city)},
                     {QStringLiteral("comm_state"), text(s.state)},
                     {QStringLiteral("fac_callsign"), text(s.callsign)},
                     {QStringLiteral("fac_city"), text(s.city)},
                     {QStringLiteral("fac_country"), text(s.country)},
                     {QStringLiteral("fac_frequency"), opt(s.frequency_khz)},
                     {QStringLiteral("fac_state"), text(s.state)},
                     {QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                     {QStringLiteral("fac_status"), licensed.count(*s.facilityId) ? QVariant(QStringLiteral("LICEN"))
                                                                                  : QVariant()}});
            // The shared number map is searched directly, since Parties writes to a Table and this
            // database uses ExistingTable. An empty licensee is not in the map and gives no party
            // rows.
            if (const auto p = parties.find(s.licensee); p != parties.end()) {
                facParty.Add({{QStringLiteral("facility_id"), static_cast<qlonglong>(*s.facilityId)},
                              {QStringLiteral("party_id"), p->second},
                              {QStringLiteral("party_type"), QStringLiteral("LICEN")}});
                // A party that owns several facilities gets a link row for each but is itself
                // entered once.
                if (partiesUsed.insert(p->second).second)
                    partyT.Add({{QStringLiteral("party_id"), p->second},
                                {QStringLiteral("party_name"), s.licensee.left(60)},
                                {QStringLiteral("party_legal_name"), s.licensee}});
            }
        }
        // Written after the station loop, when both flags are final. An application with a
        // directional and a non-directional mode gets one comment holding both sentences, the
        // tower note first.
        for (const auto& [application, note] : estimated) {
            QStringList parts;
            if (note.first)
                parts << kTowerEstimated;
            if (note.second)
                parts << kArrayMissing;
            comments.Add({{QStringLiteral("application_id"), static_cast<qlonglong>(application)},
                          {QStringLiteral("comment_id"), QStringLiteral("ESTIM")},
                          {QStringLiteral("comment"), parts.join(QLatin1Char(' '))}});
        }
    }
    writeInformation(d, o, counts, "amd");
    tx.Commit();
}

QString joinPath(const std::string& folder, const QString& name)
{
    return QDir(QString::fromStdString(folder)).filePath(name);
}

// Removes staged files of a build that did not finish.
struct Staged {
    QStringList files;
    // Set at the very end of WriteDatabases, so any exception before that leaves it false and
    // triggers the removal.
    bool keep = false;
    ~Staged()
    {
        if (keep)
            return;
        // Names whose files were already moved or deleted are still in the list; removing a file
        // that does not exist simply fails and is ignored.
        for (const QString& f : files)
            QFile::remove(f);
    }
};

}  // namespace

bool IsDateName(const QString& name)
{
    // 4 + 1 + 3 + 1 + 2 characters make 11. The length is tested first, which keeps the two index
    // accesses within the string.
    if (name.size() != 11 || name[4] != QLatin1Char('_') || name[8] != QLatin1Char('_'))
        return false;
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The month must match in case as well: "Oct" passes, "OCT" and "oct" do not.
    if (!months.contains(name.mid(5, 3)))
        return false;
    // The shape is right by now; whether the year and day make a real date is left to
    // ParseDatedName.
    return ParseDatedName(name).isValid();
}

QString TodayDateName()
{
    // UTC, so builds started at the same moment in different time zones get the same name.
    const QDate d = QDateTime::currentDateTimeUtc().date();
    // The C locale gives English month names whatever the user's settings; a local form such as
    // "Okt" would fail IsDateName.
    return QLocale::c().toString(d, QStringLiteral("yyyy_MMM_dd"));
}

// Stages every output first and replaces the existing files last. Kinds without stations are
// skipped, so a set with no stations returns an empty file list, which RunStationDb reports as a
// failure.
WriteResult WriteDatabases(const StationSet& set, const WriteOptions& o)
{
    // Repeated here for callers that do not come through RunStationDb, and made before anything on
    // disk is touched.
    if (!IsDateName(o.dateName))
        throw std::invalid_argument("the date name must look like 2025_Oct_29: " + o.dateName.toStdString());
    FileTools::CheckFolder(QString::fromStdString(o.folder));
    WriteResult result;
    // Numbered over FM, AM and TV together and passed to all three writers, which keeps the
    // numbers equal across the databases.
    const std::map<QString, int> parties = partyNumbers(set);

    // name of the final file -> its staged copy
    std::vector<std::pair<QString, QString>> outputs;
    Staged staged;
    // Gives a writer the hidden path to fill: "2025_Oct_29.fmd" is built as
    // ".2025_Oct_29.fmd.part" in the same folder. The path is listed for removal before the file
    // exists, so a writer that fails halfway is covered, and the pair is queued for the final
    // move.
    auto stage = [&](const QString& finalName) {
        const QString part = joinPath(o.folder, QStringLiteral(".") + finalName + QStringLiteral(".part"));
        QFile::remove(part);
        staged.files << part;
        outputs.emplace_back(joinPath(o.folder, finalName), part);
        return part;
    };
    // The database is first written as plain SQLite and then packed into its staged file. The
    // plain copy is only listed for removal, not as an output, so it never gets a final name.
    auto database = [&](const char* ext, auto&& write) {
        const QString name = o.dateName + QLatin1Char('.') + QLatin1String(ext);
        const QString plain = joinPath(o.folder, QStringLiteral(".") + name + QStringLiteral(".sqlite.part"));
        QFile::remove(plain);
        staged.files << plain;
        {
            // The inner block makes sure the database is closed and its data is on disk before the
            // packer reads the file.
            db::Database d(plain, db::OpenMode::ReadWriteCreate);
            write(d);
            d.Close();
        }
        StationDbPacker::Pack(plain, stage(name), 9);
        QFile::remove(plain);
    };

    // Old pattern files are only noted while building and deleted after the moves. If the build
    // fails, the earlier database still has its patterns beside it.
    QStringList stale;
    if (!set.fm.empty()) {
        database("fmd", [&](db::Database& d) { writeFM(d, set, parties, o, result.rows); });
        // The pattern database beside it, in ascending antenna number. Inputs
        // without patterns (a query file holds none) give none: an empty
        // .pat beside the database would be taken by the program as its
        // pattern database. A .pat and .fam of an earlier build under this
        // name would be taken as this database's, so they go with the new
        // database in place.
        if (set.patterns.empty()) {
            for (const char* ext : {".pat", ".fam"})
                stale << joinPath(o.folder, o.dateName + QLatin1String(ext));
            // The summary prints this entry like a table, so the reader sees 0 rows along with the
            // reason.
            result.rows.emplace_back("pat patterns (none in the input: no .pat or .fam written)", 0L);
        } else {
            std::vector<std::array<std::uint8_t, antpat::kRecordSize>> records;
            QByteArray descriptions;
            // One walk over the map fills both files, so the pattern records and the descriptions
            // have the same antennas in the same ascending order.
            for (const auto& [number, p] : set.patterns) {
                records.push_back(antpat::PackAntPatRecord(number, p.field));
                const auto d = antpat::PackAntDescript(number, p.make.toStdString(), p.model.toStdString());
                descriptions.append(reinterpret_cast<const char*>(d.data()), static_cast<qsizetype>(d.size()));
            }
            antpat::WritePatternFile(stage(o.dateName + QStringLiteral(".pat")), records);
            FileTools::WriteFileAtomic(stage(o.dateName + QStringLiteral(".fam")), descriptions);
            result.rows.emplace_back("pat patterns", static_cast<long>(set.patterns.size()));
        }
    }
    if (!set.tv.empty()) {
        database("tvd", [&](db::Database& d) { writeTV(d, set, parties, o, result.rows); });
        // The TV antennas' azimuth and elevation pattern databases beside it
        // (".azd", ".eld"), which the program unpacks with the TV database.
        // They are built by the antenna component's builder from a pattern
        // source in the FCC's table layout; the station records carry no
        // elevation patterns, so the elevation database holds its head only.
        const QString source = joinPath(o.folder, QStringLiteral(".") + o.dateName + QStringLiteral(".antsrc.part"));
        QFile::remove(source);
        staged.files << source;
        {
            db::Database d(source, db::OpenMode::ReadWriteCreate);
            QString ep = QStringLiteral("CREATE TABLE elevation_pattern(elevation_antenna_id INTEGER, "
                                        "depression_angle REAL, field_value REAL");
            // Adds 36 columns, field_value0 to field_value350, in steps of 10 degrees.
            for (int a = 0; a < 360; a += 10)
                ep += QStringLiteral(", field_value%1 REAL").arg(a);
            // One call runs several statements. Only tv_eng_data and ant_pattern are filled below;
            // the remaining tables are there for the builder to query and stay empty.
            d.Exec(QStringLiteral("CREATE TABLE fm_eng_data(antenna_id INTEGER);"
                                  "CREATE TABLE tv_eng_data(antenna_id INTEGER);"
                                  "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
                                  "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT, "
                                  "app_service TEXT, standard_ind TEXT);"
                                  "CREATE TABLE elevation_pattern_addl(elevation_antenna_id INTEGER, azimuth REAL, "
                                  "depression_angle REAL, field_value REAL);"
                                  "CREATE TABLE elevation_ant_make(elevation_antenna_id INTEGER, ant_make TEXT, "
                                  "ant_model_num TEXT, ant_comment TEXT);") +
                   ep + QStringLiteral(");"));
            db::Transaction t(d);
            // Each antenna gets one tv_eng_data row, which names it as used by TV, and one
            // ant_pattern row for every point of its pattern.
            for (const auto& [id, p] : set.tvPatterns) {
                d.Execute("INSERT INTO tv_eng_data VALUES (?1)", id);
                for (const auto& [az, field] : p.points)
                    d.Execute("INSERT INTO ant_pattern VALUES (?1, ?2, ?3)", id, az, field);
            }
            t.Commit();
            // The source must be committed and closed before the antenna builder opens it by path.
            d.Close();
        }
        // Follows the same course as the database step: build a plain file, pack it into the
        // staged output, delete the plain one. Both calls read the same source file.
        auto pattern = [&](const char* ext, bool azimuth) {
            const QString plain = joinPath(o.folder, QStringLiteral(".") + o.dateName + QLatin1Char('.') +
                                                         QLatin1String(ext) + QStringLiteral(".plain.part"));
            QFile::remove(plain);
            staged.files << plain;
            if (azimuth)
                qvxAntData01::CreateAzimuthDB(source, plain);
            else
                qvxAntData01::CreateElevationDB(source, plain);
            StationDbPacker::Pack(plain, stage(o.dateName + QLatin1Char('.') + QLatin1String(ext)), 9);
            QFile::remove(plain);
        };
        pattern("azd", true);
        pattern("eld", false);
        // Removed only now, since the elevation build above still needed it.
        QFile::remove(source);
        result.rows.emplace_back("azd tv antenna patterns", static_cast<long>(set.tvPatterns.size()));
        // Reported only when it happened, so the line's presence in the summary is itself the
        // notice.
        if (set.tvPatternConflicts > 0)
            result.rows.emplace_back("azd records naming a kept antenna with other values (first kept)",
                                     set.tvPatternConflicts);
    }
    if (!set.am.empty())
        database("amd", [&](db::Database& d) { writeAM(d, set, parties, o, result.rows); });

    // The first step that touches final names. Everything has been built by now, so a failure in
    // any earlier step leaves the files of a previous build as they were.
    for (const auto& [finalPath, part] : outputs) {
        FileTools::MoveFile(part, finalPath, true);
        result.files.push_back(finalPath.toStdString());
    }
    // Comes after the moves, so old patterns disappear only once the new FM database is in place.
    for (const QString& file : stale)
        QFile::remove(file);
    // Nothing staged is left at this point, so the destructor has no more to do.
    staged.keep = true;
    return result;
}

}  // namespace stationdb

/*
 * Turns search inputs or an application id into bound SQL, runs it on a database file and leaves
 * the rows in work tables inside that same file. FillFMResult fills tmpTbl and FillTVResult fills
 * tmpTVDisplay; BuildDisplayTable then copies the shown columns of one of them to datadisptbl,
 * which ExportDataToCSV writes out. The order matters, since each step reads the table the step
 * before it left. FillAMDetails builds its own tmpTbl with other columns, so it replaces an FM
 * result kept in the same file. Which columns appear, and in what order, comes from the shared
 * tables in searchfields.
 */
#include "app/database/modSrch.h"

#include "app/am/modAMSite.h"
#include "app/core/modDegreesText.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/ValueRange.h"
#include "app/database/SearchFields.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/modDbState.h"
#include "app/map/modMapScale.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/TextNumber.h"

#include <QCoreApplication>
#include <QFileInfo>
#include "platform/tools/FileTools.h"

#include <cmath>
#include <map>
#include <optional>

namespace modSrch {

namespace {

// That is a quarter of a second of arc: 576000 units are 40 degrees.
constexpr double kUnitsPerDegree = 14400.0;   // fm_data lat/lon: 1/14400 degree, longitude positive west

// Captions such as "Latitude (NAD27)" hold spaces and parentheses, which SQL takes only in a
// quoted name. Nothing is escaped here, so a name must not hold a "]".
QString Bracket(const QString& name) { return QStringLiteral("[") + name + QStringLiteral("]"); }

// The typed pattern with each run of wildcards that holds a "*" written as
// its "?"s followed by one "*": the run matches any text of at least that
// many characters either way. SQLite's LIKE walks a run once for every
// character it tries against every row, so a pasted run of a few thousand
// "*" would cost that many steps per character per row; one pass here keeps
// the per-row work to the pattern's real length.
QString CollapsedWildcards(const QString& text)
{
    QString out;
    out.reserve(text.size());
    qsizetype singles = 0;
    bool any = false;   // the current run holds a "*"
    auto endRun = [&] {
        out += QString(singles, QLatin1Char('?'));
        if (any)
            out += QLatin1Char('*');
        singles = 0;
        any = false;
    };
    for (const QChar c : text) {
        if (c == QLatin1Char('*')) {
            any = true;
        } else if (c == QLatin1Char('?')) {
            ++singles;
        } else {
            endRun();
            out += c;
        }
    }
    // A run at the very end has no plain character after it to close it; without this call "abc*"
    // would lose its star.
    endRun();
    return out;
}

// "*text*" as a bound LIKE pattern: the user's "%", "_" and "\" match only
// themselves.
QVariant Contains(const QString& text)
{
    // The stars are added before collapsing, so one the user typed at either end merges with them:
    // "*FM" becomes "**FM*" and then "*FM*".
    return db::LikePattern(CollapsedWildcards(QStringLiteral("*") + text + QStringLiteral("*")));
}

// Markers count from 1 and the list from 0, so params[0] goes to ?1. The statement comes back
// bound but not yet stepped.
db::Statement Run(db::Database& d, const Query& q)
{
    db::Statement st = d.Prepare(q.sql);
    for (std::size_t i = 0; i < q.params.size(); ++i)
        st.Bind(static_cast<int>(i) + 1, q.params[i]);
    return st;
}

QString TextOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Gives table an index led by column unless one exists already. A column the
// table lacks gets none: the lookup that names it reports the fault.
void EnsureKeyIndex(db::Database& d, const QString& table, const QString& column)
{
    if (!d.ColumnExists(table, column))
        return;
    // Partial indexes are passed over: they cover only some of the rows, so a lookup by key alone
    // cannot count on them.
    db::Statement indexes = d.Prepare(QStringLiteral("SELECT name FROM pragma_index_list(?1) WHERE partial = 0"));
    indexes.Bind(1, table);
    while (indexes.Step()) {
        // The column with seqno 0 leads the index. One that holds the key further back does not
        // let SQLite seek by it, so it does not count.
        db::Statement lead = d.Prepare(QStringLiteral("SELECT name FROM pragma_index_info(?1) WHERE seqno = 0"));
        lead.Bind(1, indexes.GetText(0));
        if (lead.Step() && lead.GetText(0).compare(column, Qt::CaseInsensitive) == 0)
            return;
    }
    // The name is made of table and column, as in "search_facility_facility_id", so each pair has
    // its own and a second run creates nothing.
    d.Exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
           db::Database::QuoteIdentifier(QStringLiteral("search_") + table + QLatin1Char('_') + column) +
           QStringLiteral(" ON ") + db::Database::QuoteIdentifier(table) + QStringLiteral(" (") +
           db::Database::QuoteIdentifier(column) + QStringLiteral(")"));
}

}  // namespace

// Any mode other than ModeFM gets the TV range.
const valuerange::Range& SearchChannels(int mode) { return mode == ModeFM ? kFMSearchChannels : kTVSearchChannels; }

// The one gate for a typed channel: the check shown to the user and both search queries go through
// it, so a channel that is refused never becomes a condition.
std::optional<int> ChannelOf(int mode, const QString& channel)
{
    const textnumber::Reading read = textnumber::Read(channel.trimmed().toStdString());
    if (!read.ok() || !SearchChannels(mode).Holds(read.value))
        return std::nullopt;
    return static_cast<int>(read.value);
}

// A blank channel is not a mistake, it simply adds no condition. Invalid is kept for text that was
// typed and cannot be used.
ChannelCheck CheckChannel(int mode, const QString& channel)
{
    if (channel.trimmed().isEmpty())
        return ChannelCheck::NotCounted;
    return ChannelOf(mode, channel) ? ChannelCheck::Counts : ChannelCheck::Invalid;
}

QString ChannelRefusal(int mode, const QString& channel)
{
    // Both texts go in with a single arg call, which replaces in one pass. With two chained calls,
    // a "%2" typed by the user would be filled in as well.
    return QStringLiteral("Invalid channel number\nChannel \"%1\" is not taken: enter %2.")
        .arg(channel.trimmed(), valuerange::Wanted(SearchChannels(mode)));
}

// One filled text field is enough, whatever the channel holds; the query builders leave out a
// channel that does not pass. TVSearchQuery depends on this check: with no condition at all its
// SQL would end in a bare WHERE, which SQLite rejects.
bool InputsCount(int mode, const SearchInputs& in)
{
    if (!in.callSign.trimmed().isEmpty() || !in.owner.trimmed().isEmpty() || !in.city.trimmed().isEmpty() ||
        !in.state.trimmed().isEmpty())
        return true;
    return CheckChannel(mode, in.channel) == ChannelCheck::Counts;
}

// The select list already ends in a WHERE that joins the two tables, so each condition is simply
// appended with AND. With no inputs the query is still valid and returns all the joined stations.
Query FMSearchQuery(const SearchInputs& in, const QStringList& fmDataColumns)
{
    const auto& f = searchfields::gDispFields();
    Query q;
    q.sql = searchfields::FMSelectList(fmDataColumns);
    // The marker number is the list's size just after the push, so it matches the position Run
    // binds. Blank inputs return before the push and leave no gap in the numbers.
    auto like = [&q, &f](int entry, const QString& text) {
        if (text.trimmed().isEmpty())
            return;
        q.params.push_back(Contains(text.trimmed()));
        q.sql += QStringLiteral(" AND ") + f[static_cast<std::size_t>(entry)].FieldName + QStringLiteral(" LIKE ?") +
                 QString::number(q.params.size()) + db::LikeEscapeClause();
    };
    // The numbers are positions in gDispFields. The user's column order is held in DispOrdr and
    // not in the position, but an entry inserted or moved in the table would send a text to the
    // wrong column.
    like(1, in.callSign);
    like(0, in.owner);
    like(17, in.city);
    like(18, in.state);
    if (const std::optional<int> channel = ChannelOf(ModeFM, in.channel)) {
        q.params.push_back(*channel);
        q.sql += QStringLiteral(" AND ") + f[2].FieldName + QStringLiteral(" = ?") + QString::number(q.params.size());
    }
    return q;
}

Query TVSearchQuery(const SearchInputs& in)
{
    Query q;
    QStringList conds;
    // The condition carries "%1" where its marker number belongs. With a city and channel 7 the
    // first condition gets ?1 and the second "station_channel = ?2".
    auto add = [&q, &conds](const QString& cond, const QVariant& v) {
        q.params.push_back(v);
        conds << QString(cond).arg(q.params.size());
    };
    // Both sides are put in upper case, so the match does not rest on how LIKE treats case.
    if (!in.callSign.trimmed().isEmpty())
        add(QStringLiteral("upper(fac_callsign) LIKE ?%1") + db::LikeEscapeClause(),
            Contains(in.callSign.trimmed().toUpper()));
    if (!in.city.trimmed().isEmpty())
        add(QStringLiteral("comm_city LIKE ?%1") + db::LikeEscapeClause(), Contains(in.city.trimmed()));
    if (!in.state.trimmed().isEmpty())
        add(QStringLiteral("comm_state LIKE ?%1") + db::LikeEscapeClause(), Contains(in.state.trimmed()));
    if (const std::optional<int> channel = ChannelOf(ModeTV, in.channel))
        add(QStringLiteral("station_channel = ?%1"), *channel);
    // An owner is reached from the name to the party ids and from those to the facilities.
    // Subqueries are used and not a join, so an application whose facility has several matching
    // parties is still returned once.
    if (!in.owner.trimmed().isEmpty())
        add(QStringLiteral("facility_id IN (SELECT facility_id FROM fac_party WHERE party_id IN "
                           "(SELECT party_id FROM party WHERE party_name LIKE ?%1") +
                db::LikeEscapeClause() + QStringLiteral("))"),
            Contains(in.owner.trimmed()));
    q.sql = QStringLiteral("SELECT application_id, facility_id, assoc_facility_id FROM application WHERE ") +
            conds.join(QStringLiteral(" AND "));
    return q;
}

// Number ?1 can be written out because the select list brings no parameters of its own.
Query FMLookupQuery(std::int32_t applicationId, const QStringList& fmDataColumns)
{
    Query q;
    q.sql = searchfields::FMSelectList(fmDataColumns) + QStringLiteral(" AND fm_data.application_id = ?1");
    q.params.push_back(static_cast<qint64>(applicationId));
    return q;
}

// Selects the same three columns as TVSearchQuery, since TVKeys reads them by name from either
// query.
Query TVLookupQuery(std::int32_t applicationId)
{
    Query q;
    q.sql = QStringLiteral(
        "SELECT application_id, facility_id, assoc_facility_id FROM application WHERE application_id = ?1");
    q.params.push_back(static_cast<qint64>(applicationId));
    return q;
}

// Each value is stored under the name of its source column, so columnDefinition may list the
// columns in any order but must define every one the query returns.
void FillFMResult(const QString& dbPath, const Query& q, const QString& columnDefinition)
{
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    // Dropped and created before the transaction starts: if the query or an insert then throws,
    // the former result is already gone.
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTbl"));
    d.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + columnDefinition + QStringLiteral(")"));
    db::Transaction tx(d);
    db::Statement src = Run(d, q);
    QStringList names;
    for (int c = 0; c < src.ColumnCount(); ++c)
        names << Bracket(src.ColumnName(c));
    QStringList marks;
    for (int c = 1; c <= names.size(); ++c)
        marks << QStringLiteral("?") + QString::number(c);
    db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO tmpTbl (") + names.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                                  QStringLiteral(")"));
    // A NULL stays NULL, so a missing value can still be told from an empty one. Everything else
    // is stored as trimmed text, which SQLite turns back into a number in a column declared int,
    // such as application_id.
    while (src.Step()) {
        ins.Reset();
        for (int c = 0; c < names.size(); ++c) {
            if (src.IsNull(c))
                ins.Bind(c + 1, QVariant());
            else
                ins.Bind(c + 1, QVariant(src.GetText(c).trimmed()));
        }
        ins.Execute();
    }
    tx.Commit();
}

namespace {

// The keys of one row of a TV result, the first three from the query, the rest looked up.
struct TVKey {
    // app, fac and party are used to find rows in the source tables; assoc, antenna and elevation
    // are only carried into the key columns. A key that is not found stays 0.
    qint64 app = 0, fac = 0, assoc = 0, antenna = 0, elevation = 0, party = 0;
};

// A table a TV result's columns are taken from, and the key that finds its row.
struct TVSource {
    const char* table;
    const char* keyColumn;
    int which;   // 0 application id, 1 facility id, 2 party id
};
// The order carries meaning twice: it is the order in which PlanTVColumns lists its fallbacks, and
// FillTVResult takes entry 0 to be tv_eng_data.
constexpr TVSource kTVSources[] = {
    {"tv_eng_data", "application_id", 0},      {"application", "application_id", 0},
    {"facility", "facility_id", 1},            {"tv_app_indicators", "application_id", 0},
    {"supp_facility", "parent_facility_id", 1}, {"party", "party_id", 2},
    {"gen_app_indicators", "application_id", 0}, {"dtv_facility", "facility_id", 1}};
constexpr std::size_t kTVSourceCount = std::size(kTVSources);

// Where each column's value comes from, worked out once: the row of its own
// table when that row was found (Null when the table lacks the field),
// otherwise the first row found, in source order, holding the field with a
// value.
struct TVPick {
    // A source of -1 means the field's own table is not among the sources present. A column of -1
    // with a source set means the table is there but lacks the field.
    int source = -1;
    int column = -1;
};
struct TVPlan {
    TVPick own;
    // The field's own table can be listed here too. That does no harm: the list is read only when
    // that table gave no row, and its entry is then passed over.
    std::vector<TVPick> fallback;
};

// All keys are read and the statement is closed before FillTVResult makes indexes and replaces its
// table. SQLite refuses to drop a table while a read is still open on the connection.
std::vector<TVKey> TVKeys(db::Database& d, const Query& q)
{
    std::vector<TVKey> keys;
    db::Statement st = Run(d, q);
    while (st.Step()) {
        TVKey k;
        // A Null key counts as 0: the row is still shown, its sources find nothing.
        k.app = st.GetInt64(QStringLiteral("application_id"));
        k.fac = st.GetInt64(QStringLiteral("facility_id"));
        k.assoc = st.GetInt64(QStringLiteral("assoc_facility_id"));
        keys.push_back(k);
    }
    return keys;
}

// Every row of the result looks its sources up by key: with an index on
// each key column a lookup is a seek, without one a scan of the table.
void IndexTVSources(db::Database& d, const std::vector<bool>& present, bool hasFacParty)
{
    // One transaction, so up to nine index builds share a single commit. The indexes stay in the
    // file, and later searches find them there and build nothing.
    db::Transaction tx(d);
    if (hasFacParty)
        EnsureKeyIndex(d, QStringLiteral("fac_party"), QStringLiteral("facility_id"));
    for (std::size_t i = 0; i < kTVSourceCount; ++i)
        if (present[i])
            EnsureKeyIndex(d, QString::fromLatin1(kTVSources[i].table), QString::fromLatin1(kTVSources[i].keyColumn));
    tx.Commit();
}

// Each row's party (by its facility) and antennas (by its application), where the tables are.
void LookUpPartiesAndAntennas(db::Database& d, std::vector<TVKey>& keys, bool hasFacParty, bool hasEng)
{
    // SQLite cannot prepare a query on a table that does not exist, so each statement is made only
    // where its table is present; otherwise the keys it would fill stay 0.
    std::optional<db::Statement> partyOf, engOf;
    if (hasFacParty)
        partyOf.emplace(d.Prepare(QStringLiteral("SELECT party_id FROM fac_party WHERE facility_id = ?1")));
    if (hasEng)
        engOf.emplace(d.Prepare(QStringLiteral(
            "SELECT antenna_id, elevation_antenna_id FROM tv_eng_data WHERE application_id = ?1")));
    for (TVKey& k : keys) {
        if (partyOf) {
            partyOf->Reset();
            partyOf->Bind(1, k.fac);
            // Only the first row is taken: a facility with several parties is shown with one of
            // them and still makes a single result row.
            if (partyOf->Step())
                k.party = partyOf->GetValue(0).toLongLong();
        }
        if (engOf) {
            engOf->Reset();
            engOf->Bind(1, k.app);
            if (engOf->Step()) {
                k.antenna = engOf->GetInt64(0);
                k.elevation = engOf->GetInt64(1);
            }
        }
    }
}

// Works out the columns' sources once for the whole result, so no names are compared per row. For
// "facility.comm_city", own points at source 2, and fallback gets an entry for each present source
// that has a comm_city column.
std::vector<TVPlan> PlanTVColumns(const std::vector<DispField_Type>& fields, const std::vector<bool>& present,
                                  const std::vector<QStringList>& sourceColumns)
{
    std::vector<TVPlan> plans;
    plans.reserve(fields.size());
    for (const DispField_Type& f : fields) {
        // A field name without a dot gives an empty table and an empty field; its plan stays blank
        // and the column is NULL in every row.
        const int dot = f.FieldName.indexOf(QLatin1Char('.'));
        const QString table = dot < 0 ? QString() : f.FieldName.left(dot).toLower();
        const QString field = searchfields::What_Field(f).toLower();
        TVPlan plan;
        for (std::size_t i = 0; i < kTVSourceCount; ++i) {
            if (!present[i])
                continue;
            const int column = field.isEmpty() ? -1 : static_cast<int>(sourceColumns[i].indexOf(field));
            // Set even when the column is -1. PickTVValue then knows that the right table answered
            // without such a field, and does not borrow a value from another table.
            if (QLatin1String(kTVSources[i].table) == table)
                plan.own = {static_cast<int>(i), column};
            if (column >= 0 && !field.isEmpty())
                plan.fallback.push_back({static_cast<int>(i), column});
        }
        plans.push_back(std::move(plan));
    }
    return plans;
}

// A column's value by its plan, from the sources' rows found for one result row.
QVariant PickTVValue(const TVPlan& plan, const std::vector<std::vector<QVariant>>& rows,
                     const std::vector<bool>& found)
{
    QVariant value;
    // A row found in the field's own table settles the value, even when it is NULL: a facility row
    // with an empty comm_city gives an empty cell, not the city of the application.
    if (plan.own.source >= 0 && found[static_cast<std::size_t>(plan.own.source)]) {
        if (plan.own.column >= 0)
            value = rows[static_cast<std::size_t>(plan.own.source)][static_cast<std::size_t>(plan.own.column)];
    } else {
        // Reached when the own table is absent or has no row for this key. The first value that is
        // not NULL wins, in the order of kTVSources.
        for (const TVPick& p : plan.fallback) {
            if (!found[static_cast<std::size_t>(p.source)])
                continue;
            const QVariant& v = rows[static_cast<std::size_t>(p.source)][static_cast<std::size_t>(p.column)];
            if (!v.isNull()) {
                value = v;
                break;
            }
        }
    }
    return value;
}

}  // namespace

// Returns the number of result rows. At 0 it stops before touching tmpTVDisplay, which then still
// holds the former result or does not exist, so the caller must test for 0 before building the
// display table.
int FillTVResult(const QString& dbPath, const Query& q)
{
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    std::vector<TVKey> keys = TVKeys(d, q);
    if (keys.empty())
        return 0;

    std::vector<bool> present;
    for (const TVSource& s : kTVSources)
        present.push_back(d.TableExists(QString::fromLatin1(s.table)));
    const bool hasFacParty = d.TableExists(QStringLiteral("fac_party"));
    const bool hasEng = present[0];
    // The indexes have to come first, because the party and antenna lookups that follow already
    // search by those keys, once for each row.
    IndexTVSources(d, present, hasFacParty);
    LookUpPartiesAndAntennas(d, keys, hasFacParty, hasEng);

    const auto& fields = searchfields::gTVDispFields();
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTVDisplay"));
    d.Exec(QStringLiteral("CREATE TABLE tmpTVDisplay (") + searchfields::TVColumnDefinition() + QStringLiteral(")"));
    // The column list is the fields in table order and then the keys. The plans and the binds
    // below run in the same order, and nothing but that order ties a value to its column.
    QStringList cols, marks;
    for (const DispField_Type& f : fields)
        cols << Bracket(f.Caption);
    for (const QString& k : searchfields::TVKeyColumns())
        cols << k;
    for (int i = 1; i <= cols.size(); ++i)
        marks << QStringLiteral("?") + QString::number(i);
    db::Transaction tx(d);
    db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO tmpTVDisplay (") + cols.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    std::vector<std::optional<db::Statement>> sourceStatements(kTVSourceCount);
    std::vector<QStringList> sourceColumns(kTVSourceCount);   // lower case
    for (std::size_t i = 0; i < kTVSourceCount; ++i) {
        if (!present[i])
            continue;
        // LIMIT 1 keeps one row per source, so duplicate rows in a source table do not multiply
        // the result.
        sourceStatements[i].emplace(d.Prepare(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(kTVSources[i].table) +
                                              QStringLiteral(" WHERE ") + QString::fromLatin1(kTVSources[i].keyColumn) +
                                              QStringLiteral(" = ?1 LIMIT 1")));
        // Column names are known as soon as a statement is prepared, so the plans can be made
        // before any row is read.
        for (int c = 0; c < sourceStatements[i]->ColumnCount(); ++c)
            sourceColumns[i] << sourceStatements[i]->ColumnName(c).toLower();
    }

    const std::vector<TVPlan> plans = PlanTVColumns(fields, present, sourceColumns);

    std::vector<std::vector<QVariant>> rows(kTVSourceCount);
    std::vector<bool> found(kTVSourceCount);
    for (const TVKey& k : keys) {
        for (std::size_t i = 0; i < kTVSourceCount; ++i) {
            // Cleared for each result row, because rows[i] keeps the values of the last row found.
            // Without it, a source with no match would show the previous station's data.
            found[i] = false;
            if (!present[i])
                continue;
            db::Statement& st = *sourceStatements[i];
            st.Reset();
            // With which 0, 1 and 2 the key is the application, the facility and the party id: the
            // facility table is searched by fac, the party table by party.
            const qint64 key = kTVSources[i].which == 0 ? k.app : kTVSources[i].which == 1 ? k.fac : k.party;
            st.Bind(1, key);
            if (!st.Step())
                continue;
            found[i] = true;
            rows[i].resize(static_cast<std::size_t>(st.ColumnCount()));
            for (int c = 0; c < st.ColumnCount(); ++c)
                rows[i][static_cast<std::size_t>(c)] = st.GetValue(c);
        }
        ins.Reset();
        int idx = 1;
        for (const TVPlan& plan : plans)
            ins.Bind(idx++, PickTVValue(plan, rows, found));
        // This order has to be that of TVKeyColumns, which named the columns. All six are plain
        // integers, so a swap would go through without an error.
        for (qint64 v : {k.fac, k.assoc, k.antenna, k.elevation, k.party, k.app})
            ins.Bind(idx++, v);
        ins.Execute();
    }
    tx.Commit();
    return static_cast<int>(keys.size());
}

// Walks the table again and again, looking for order number k, until a pass adds nothing. With
// orders 2, 0, 1 the first pass takes 0 and 1 and the second takes 2. The numbers must run from 0
// without a gap: with 0, 1, 3 the search stops at 2 and the last column is not listed.
QStringList ShownCaptions(const std::vector<DispField_Type>& fields)
{
    QStringList out;
    int k = 0;
    bool added = true;
    while (added) {
        added = false;
        for (const DispField_Type& f : fields) {
            if (f.Disp && f.DispOrdr == k) {
                out << f.Caption;
                ++k;
                added = true;
            }
        }
    }
    return out;
}

QString FormatChan(int channel)
{
    // FM channels lie 0.2 MHz apart: channel 201 gives 88.1 and channel 300 gives 107.9.
    const double mhz = (channel - 200) * 0.2 + 87.9;
    return QString::number(channel) + QStringLiteral(" : ") + mapscale::FormatNumber(mhz, QStringLiteral("#00.0")) +
           QStringLiteral(" MHz");
}

namespace {

// The number a result column holds as a whole (a number, or a text that is
// one) within -limit..limit; none for a NULL or anything else.
std::optional<double> StoredNumberWithin(const db::Statement& st, int column, double limit)
{
    if (st.IsNull(column))
        return std::nullopt;
    bool ok = false;
    const double v = st.GetText(column).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > limit)
        return std::nullopt;
    return v;
}

// The FM channel a result cell holds: a whole number of the FM band.
std::optional<int> FMChannelText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // The text is read as a double, so "201.0" counts as channel 201 while "201.5" does not and
    // stays as it is stored.
    if (!ok || v != std::nearbyint(v) || !SearchChannels(ModeFM).Holds(v))
        return std::nullopt;
    return static_cast<int>(v);
}

}  // namespace

// Copies tmpTVDisplay or tmpTbl into datadisptbl with only the columns the user shows, followed by
// the keys that lead back to the record. Set fromJob when the coordinates are NAD83, so that they
// are converted to NAD27. Returns the number of rows copied.
int BuildDisplayTable(const QString& dbPath, bool tv, const QString& ordering, bool fromJob)
{
    const auto& fields = tv ? searchfields::gTVDispFields() : searchfields::gDispFields();
    const QStringList shown = ShownCaptions(fields);
    const QStringList keys = tv ? searchfields::TVKeyColumns() : QStringList{QStringLiteral("application_id")};
    QStringList defs, sel;
    for (const QString& c : shown) {
        // Text for every shown column, since a channel or a coordinate is stored here in its
        // written form.
        defs << Bracket(c) + QStringLiteral(" varchar(64)");
        sel << Bracket(c);
    }
    for (const QString& k : keys) {
        defs << k + QStringLiteral(" int");
        sel << k;
    }
    const QString latName = QStringLiteral("Latitude (NAD27)");
    const QString lonName = QStringLiteral("Longitude (NAD27)");
    // indexOf gives -1 for a column that is not shown, and no column index equals that, so the
    // matching conversion below never applies.
    const int latCol = tv ? -1 : static_cast<int>(shown.indexOf(latName));
    const int lonCol = tv ? -1 : static_cast<int>(shown.indexOf(lonName));
    const int chanCol = tv ? -1 : static_cast<int>(shown.indexOf(QStringLiteral("Channel")));
    // The raw coordinates ride along so either can be converted with the other.
    const int rawLat = static_cast<int>(sel.size());
    if (!tv)
        sel << Bracket(latName) << Bracket(lonName);

    db::Database d(dbPath, db::OpenMode::ReadWrite);
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS datadisptbl"));
    d.Exec(QStringLiteral("CREATE TABLE datadisptbl (") + defs.join(QStringLiteral(", ")) + QStringLiteral(")"));
    QString sql = QStringLiteral("SELECT ") + sel.join(QStringLiteral(", ")) +
                  (tv ? QStringLiteral(" FROM tmpTVDisplay") : QStringLiteral(" FROM tmpTbl"));
    // The ordering goes into the SQL as it stands, so it must be a valid ORDER BY list over the
    // columns of the table read.
    if (!ordering.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + ordering;
    QStringList marks;
    for (int i = 1; i <= defs.size(); ++i)
        marks << QStringLiteral("?") + QString::number(i);
    // Cuts off the raw coordinates at the end: they are read from the source but have no column in
    // datadisptbl.
    QStringList insCols = sel.mid(0, defs.size());
    db::Transaction tx(d);
    db::Statement src = d.Prepare(sql);
    db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO datadisptbl (") + insCols.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    int count = 0;
    const int shownCount = static_cast<int>(shown.size());
    while (src.Step()) {
        ins.Reset();
        // A place or channel the row does not hold as one (a NULL, a text, a
        // number no place or FM channel has) is shown as it is stored, not
        // as a place or channel made of it.
        std::optional<double> lat, lonE;
        if (!tv) {
            // In stored units the limits are 1296000 for latitude and 2592000 for longitude.
            lat = StoredNumberWithin(src, rawLat, 90.0 * kUnitsPerDegree);
            lonE = StoredNumberWithin(src, rawLat + 1, 180.0 * kUnitsPerDegree);
            if (lat)
                *lat /= kUnitsPerDegree;
            // The stored sign is positive west, while the conversion and the text below take east
            // as positive: 1065600 becomes -74 degrees.
            if (lonE)
                *lonE = -*lonE / kUnitsPerDegree;
            // The datum shift works on a whole position, so it is made only when the row holds
            // both coordinates.
            if (fromJob && lat && lonE) {
                const GeoPlace site = GeoPlace::Nad83(*lat, *lonE).ToNad27();
                lat = site.Lat();
                lonE = site.Lon();
            }
        }
        for (int c = 0; c < shownCount; ++c) {
            QString text = src.IsNull(c) ? QString() : src.GetText(c);
            // A converted form is used only where a value was accepted above; otherwise the stored
            // text passes through. TV texts are cut to 64 characters by hand, because SQLite does
            // not enforce the length in varchar(64).
            if (c == latCol && lat)
                text = modMapping::LatDMS(*lat);
            else if (c == lonCol && lonE)
                text = modMapping::LonDMS(*lonE);
            else if (c == chanCol && FMChannelText(text))
                text = FormatChan(*FMChannelText(text));
            else if (tv)
                text = text.left(64);
            ins.Bind(c + 1, QVariant(text));
        }
        // Keys are copied as they were read and not as text, so they can be used to look the
        // record up again.
        for (int c = shownCount; c < shownCount + static_cast<int>(keys.size()); ++c)
            ins.Bind(c + 1, src.GetValue(c));
        ins.Execute();
        ++count;
    }
    tx.Commit();
    return count;
}

// A NULL becomes one blank, while an empty text stays empty. The cell A "B", C is written as "A
// ""B"", C".
QString CsvCell(const QVariant& value)
{
    QString t = value.isNull() ? QStringLiteral(" ") : value.toString();
    // Drops one leading mark, character 164 or 187, so the exported call sign stands without it.
    // The test for empty text must come first, as there is no character 0 to look at.
    if (!t.isEmpty() && (t.at(0) == QChar(164) || t.at(0) == QChar(187)))
        t.remove(0, 1);
    // A quote or line break inside a cell needs the quoting too, with the
    // inner quotes doubled, or a reader splits the row in the wrong places.
    if (t.contains(QLatin1Char(',')) || t.contains(QLatin1Char('"')) || t.contains(QLatin1Char('\n')) ||
        t.contains(QLatin1Char('\r')))
        t = QStringLiteral("\"") + t.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QStringLiteral("\"");
    return t;
}

// Writes datadisptbl as it stands, key columns included, so BuildDisplayTable must have run on the
// same database. Failing to create or finish the file is thrown to the caller.
void ExportDataToCSV(const QString& dbPath, const QString& csvPath)
{
    // A path this short is turned down quietly: no file is written and nothing is thrown.
    if (csvPath.size() < 5)
        return;
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    // Rows were inserted in the order chosen for the display, and rowid keeps that order in the
    // export.
    db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM datadisptbl ORDER BY rowid"));
    SaveFile out(csvPath);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create " + csvPath.toStdString());
    QStringList header;
    for (int c = 0; c < st.ColumnCount(); ++c) {
        const QString n = st.ColumnName(c);
        header << (n.contains(QLatin1Char(',')) ? QStringLiteral("\"") + n + QStringLiteral("\"") : n);
    }
    if (header.isEmpty())
        return;
    // ANSI text: the marks before call signs are Latin-1 characters 164 and 187.
    out.write((header.join(QLatin1Char(',')) + QStringLiteral("\r\n")).toLatin1());
    while (st.Step()) {
        QStringList cells;
        for (int c = 0; c < st.ColumnCount(); ++c)
            cells << CsvCell(st.GetValue(c));
        const QString line = cells.join(QLatin1Char(','));
        // A table with one column can give an empty line, and that row is left out.
        if (!line.isEmpty())
            out.write((line + QStringLiteral("\r\n")).toLatin1());
    }
    if (!out.commit())
        throw std::runtime_error("Cannot write " + csvPath.toStdString());
}

namespace {

// Reads one field of an FM application for the two functions below. The path works both ways: an
// empty one is filled from the program's state, and one whose file is missing is replaced by the
// user's choice, so the caller keeps the path that was used. column goes into the SQL unquoted and
// must be a plain field name. No database error leaves this function; it is reported and the
// answer is empty.
QString FMValue(std::int32_t applicationId, QString& path, const char* column, const char* procedure)
{
    QString result;
    try {
        // While the program is busy the answer is empty, which a caller cannot tell from a record
        // that was not found.
        if (Globals().gBusy)
            return result;
        if (path.isEmpty())
            path = DbState().gFMWorkDBPath;
        // The new choice is stored in the program's state as well, so later lookups that pass an
        // empty path use it. If the dialog gives nothing, the lookup ends at the test below.
        if (!QFileInfo::exists(path)) {
            QString none;
            DbState().gFMWorkDBPath = GetFMDDialog(true, none);
            path = DbState().gFMWorkDBPath;
        }
        if (path.isEmpty())
            return result;
        db::Database d(path, db::OpenMode::ReadOnly);
        db::Statement st = d.Prepare(QStringLiteral("SELECT ") + QString::fromLatin1(column) +
                                     QStringLiteral(" FROM fm_data WHERE application_id = ?1"));
        st.Bind(1, static_cast<qint64>(applicationId));
        if (st.Step()) {
            // An empty field is no answer (as no row is), and the row is
            // named in the log: it is a value of the file, not a fault of
            // the program to ask about.
            if (st.IsNull(0)) {
                modErrorTrap::WriteErrorLog("modSrch: " + std::string(procedure) + ": " + path.toStdString() +
                                            ": fm_data application " + std::to_string(applicationId) + ": " +
                                            column + " is empty (NULL)");
                return result;
            }
            result = st.GetText(0);
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap(std::string("Module; modSrch: ") + procedure + " Line:1", show, std::current_exception());
    }
    return result;
}

}  // namespace

QString GetApplicationStatus(std::int32_t applicationId, QString& path)
{
    // Lets waiting window events run first, so handlers can run in the middle of this call, and
    // the caller must not count on program state staying unchanged across it.
    QCoreApplication::processEvents();
    return FMValue(applicationId, path, "fm_dom_status", "GetApplicationStatus");
}

QString GetApplicationFID(std::int32_t applicationId, QString& path)
{
    return FMValue(applicationId, path, "facility_id", "GetApplicationFID");
}

// AMDetailLine compares these words to decide which RMS column to fill, so changing one here means
// changing it there too. A NULL or an unlisted code gives "Unknown".
QString AMPatternKind(const QVariant& code)
{
    const QString c = TextOf(code).trimmed().toUpper();
    if (c == QLatin1String("A"))
        return QStringLiteral("Augmented");
    if (c == QLatin1String("S"))
        return QStringLiteral("Standard");
    if (c == QLatin1String("T"))
        return QStringLiteral("Theoretical");
    return QStringLiteral("Unknown");
}

QString AMOpHours(const QVariant& code)
{
    static const std::map<QString, QString> kHours{
        {QStringLiteral("C"), QStringLiteral("Critical")},  {QStringLiteral("D"), QStringLiteral("Daytime")},
        {QStringLiteral("N"), QStringLiteral("Nighttime")}, {QStringLiteral("R"), QStringLiteral("Canadian Restricted")},
        {QStringLiteral("U"), QStringLiteral("Unlimited")}, {QStringLiteral("P"), QStringLiteral("PreSunrise")}};
    const auto it = kHours.find(TextOf(code).trimmed().toUpper());
    // A NULL or an unlisted code shows this marker text and not an empty cell.
    return it == kHours.end() ? QStringLiteral("?? AS_RST!hours_operaton ??") : it->second;
}

// A mode of exactly three characters gets a hyphen before the last: "ND1" becomes "ND-1". Other
// lengths are returned unchanged.
QString AMAntMode(const QVariant& mode)
{
    const QString m = TextOf(mode);
    return m.size() == 3 ? m.left(2) + QLatin1Char('-') + m.right(1) : m;
}

namespace {

// A row by its columns' lower-case names.
using AMRow = std::map<QString, QVariant>;

// A column the row lacks reads the same as a NULL, which lets one piece of code serve tables with
// different sets of columns.
QVariant RowValue(const AMRow& row, const char* name)
{
    const auto it = row.find(QString::fromLatin1(name).toLower());
    return it == row.end() ? QVariant() : it->second;
}

// Only a NULL gives empty text; a stored 0 still goes through the pattern.
QString FormatOrEmpty(const QVariant& v, const char* pattern)
{
    return v.isNull() ? QString() : mapscale::FormatNumber(v.toDouble(), QString::fromLatin1(pattern));
}

// Every row the query gives for the key (?1).
std::vector<AMRow> AMRows(db::Database& d, const QString& sql, qint64 id)
{
    db::Statement st = d.Prepare(sql);
    st.Bind(1, id);
    std::vector<AMRow> rows;
    while (st.Step()) {
        AMRow row;
        for (int c = 0; c < st.ColumnCount(); ++c)
            row[st.ColumnName(c).toLower()] = st.GetValue(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The first row the query gives for the key (?1), empty when none.
AMRow FirstAMRow(db::Database& d, const QString& sql, qint64 id)
{
    // An empty map means that no row was found, since a found row has at least one column.
    // FillAMDetails uses that to pass over an unknown facility.
    AMRow row;
    db::Statement st = d.Prepare(sql);
    st.Bind(1, id);
    if (st.Step())
        for (int c = 0; c < st.ColumnCount(); ++c)
            row[st.ColumnName(c).toLower()] = st.GetValue(c);
    return row;
}

// The rows an antenna system's line is made of, each by the table it comes from.
struct AMDetailSources {
    // These are references and own nothing, so the rows must outlive the call that uses them.
    const AMRow& system;        // am_ant_sys
    const AMRow& eng;           // am_eng_data
    const AMRow& application;   // application
    const AMRow& facility;      // facility
    const AMRow& intl;          // intl_tracking
    const AMRow& party;         // party
    const AMRow& comment;       // amcmnts
};

// One antenna system's line of the details table, in the order of its columns.
std::vector<QVariant> AMDetailLine(db::Database& d, const AMDetailSources& src)
{
    const auto get = RowValue;
    const auto fmt = FormatOrEmpty;
    const AMRow& a = src.system;
    const AMRow& eng = src.eng;
    const AMRow& q4 = src.application;
    const AMRow& q6 = src.facility;
    const AMRow& q5 = src.intl;
    const AMRow& q2 = src.party;
    const AMRow& q8 = src.comment;
    // The kind selects one of the three RMS columns: theoretical for "Theoretical" and "Unknown",
    // standard for "Standard", augmented for "Augmented". The other two stay NULL.
    const QString kind = AMPatternKind(get(a, "domestic_pattern"));
    const QVariant q = get(a, "q_factor");
    // North and east positive, in either layout of the site.
    const auto site = modAMSite::AntSysSite(d, get(a, "ant_sys_id").toLongLong());
    const QVariant lat = site ? QVariant(site->first) : QVariant();
    const QVariant lon = site ? QVariant(site->second) : QVariant();
    // The values have to follow the 56 columns of AMColumns and then the three keys, 59 in all,
    // because they are bound by position. The ids therefore appear twice: formatted for display,
    // and unformatted at the end as keys. A negative Q factor is shown as "--".
    return {
        AMAntMode(get(a, "ant_mode")),
        fmt(get(a, "ant_sys_id"), "######"),
        fmt(get(a, "aug_count"), "##"),
        kind,
        get(a, "bad_data_switch"),
        lat.isNull() ? QVariant() : QVariant(modMapping::LatDMS(lat.toDouble())),
        lon.isNull() ? QVariant() : QVariant(modMapping::LonDMS(lon.toDouble())),
        q.isNull() ? QVariant() : QVariant(q.toDouble() < 0 ? QStringLiteral("--") : fmt(q, "##,###.##")),
        get(a, "q_factor_custom_ind"),
        get(a, "dummy_data_switch"),
        AMOpHours(get(a, "hours_operation")),
        kind == QLatin1String("Theoretical") || kind == QLatin1String("Unknown")
            ? QVariant(fmt(get(a, "rms_theoretical"), "##,##0.0#"))
            : QVariant(),
        get(a, "am_dom_status").isNull() ? QVariant() : QVariant(get(a, "am_dom_status").toString().trimmed()),
        get(a, "ant_dir_ind"),
        get(a, "grandfathered_ind"),
        fmt(get(a, "tower_count"), "##"),
        fmt(get(a, "power"), "##0.0###"),
        get(a, "specified_hrs_range"),
        get(eng, "station_class"),
        get(eng, "region_2_class"),
        get(eng, "time_zone"),
        get(eng, "broadcast_schedule"),
        get(eng, "specified_hours"),
        get(eng, "feed_circ_type"),
        get(q4, "app_arn"),
        fmt(get(q4, "application_id"), "############"),
        get(q4, "file_prefix"),
        get(q4, "app_type"),
        get(q6, "comm_city"),
        get(q6, "comm_state"),
        get(q6, "fac_callsign"),
        get(q6, "fac_city"),
        get(q6, "fac_country"),
        fmt(get(q6, "fac_frequency"), "#,###"),
        get(q6, "fac_state"),
        fmt(get(q6, "facility_id"), "#########"),
        get(q6, "fac_status"),
        get(q5, "can_coord_status"),
        get(q5, "hours_operation"),
        get(q5, "intl_class"),
        get(q5, "itu_coord_status"),
        get(q5, "mex_coord_status"),
        get(q5, "neg_allot_ind"),
        get(q5, "notified_pattern"),
        get(q5, "notified_status"),
        get(q5, "region_2_status"),
        get(q5, "updating_agency"),
        get(q5, "intl_status"),
        get(q2, "party_name"),
        get(q2, "party_city"),
        get(q2, "party_state"),
        get(q2, "party_country"),
        get(q2, "party_legal_name"),
        get(q8, "comment").isNull() ? QVariant() : QVariant(get(q8, "comment").toString().left(255)),
        kind == QLatin1String("Standard") ? QVariant(fmt(get(a, "rms_standard"), "##,##0.0#")) : QVariant(),
        kind == QLatin1String("Augmented") ? QVariant(fmt(get(a, "rms_augmented"), "##,##0.0#")) : QVariant(),
        get(q6, "facility_id"),
        get(q4, "application_id"),
        get(a, "ant_sys_id")};
}

}  // namespace

// Fills tmpTbl with one line per antenna system for the facility that the application belongs to.
// Returns the path it worked on, so a caller that passed an empty one learns where the table is,
// even when no line was found.
QString FillAMDetails(std::int32_t applicationId, const QString& path)
{
    const QString dbPath = path.isEmpty() ? DbState().gAMWorkDBPath : path;
    QCoreApplication::processEvents();
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    QStringList defs, cols, marks;
    for (const auto& c : searchfields::AMColumns()) {
        defs << Bracket(QString::fromLatin1(c.caption)) + QLatin1Char(' ') + QString::fromLatin1(c.type);
        cols << Bracket(QString::fromLatin1(c.caption));
    }
    // The keys follow the display columns in both lists, matching the last three values of
    // AMDetailLine.
    defs << QStringLiteral("facility_id int") << QStringLiteral("application_id int") << QStringLiteral("ant_sys_id int");
    cols << QStringLiteral("facility_id") << QStringLiteral("application_id") << QStringLiteral("ant_sys_id");
    for (int i = 1; i <= cols.size(); ++i)
        marks << QStringLiteral("?") + QString::number(i);
    // Replaced before the transaction begins, so the former table is gone even if filling the new
    // one fails.
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTbl"));
    d.Exec(QStringLiteral("CREATE TABLE tmpTbl (") + defs.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // Window events are let in here, before the transaction opens, so no handler runs from this
    // call while it is open.
    QCoreApplication::processEvents();

    db::Transaction tx(d);
    db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO tmpTbl (") + cols.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    std::vector<qint64> facilities;
    {
        db::Statement q1 = d.Prepare(QStringLiteral("SELECT DISTINCT facility_id FROM application WHERE application_id = ?1"));
        q1.Bind(1, static_cast<qint64>(applicationId));
        while (q1.Step())
            facilities.push_back(q1.GetInt64(0));
    }
    for (qint64 fac : facilities) {
        const AMRow q6 = FirstAMRow(d,
                                    QStringLiteral("SELECT DISTINCT comm_city, comm_state, fac_callsign, fac_city, "
                                                   "fac_country, fac_frequency, fac_state, facility_id, fac_status "
                                                   "FROM facility WHERE facility_id = ?1"),
                                    fac);
        // An application whose facility has no record adds no lines.
        if (q6.empty())
            continue;
        // Only the first party is used. When there is none the row is empty and its columns become
        // NULL, but the lines are still written.
        const AMRow q2 = FirstAMRow(d,
                                    QStringLiteral("SELECT DISTINCT party.party_name, party.party_city, "
                                                   "party.party_state, party.party_country, party.party_legal_name, "
                                                   "party.party_id FROM party, fac_party WHERE party.party_id = "
                                                   "fac_party.party_id AND fac_party.facility_id = ?1"),
                                    fac);
        // Searched by facility and not by the application asked for, so the table lists the
        // antenna systems of each application of that facility with engineering data.
        const std::vector<AMRow> engRows =
            AMRows(d,
                   QStringLiteral("SELECT DISTINCT station_class, region_2_class, time_zone, broadcast_schedule, "
                                  "specified_hours, feed_circ_type, application_id, facility_id FROM am_eng_data "
                                  "WHERE facility_id = ?1"),
                   fac);
        for (const auto& eng : engRows) {
            // From here on the key is the engineering row's application, which can differ from
            // applicationId.
            const qint64 app = RowValue(eng, "application_id").toLongLong();
            const AMRow q5 = FirstAMRow(d,
                                        QStringLiteral("SELECT DISTINCT can_coord_status, hours_operation, intl_class, "
                                                       "itu_coord_status, mex_coord_status, neg_allot_ind, "
                                                       "notified_pattern, notified_status, region_2_status, "
                                                       "updating_agency, intl_status FROM intl_tracking WHERE "
                                                       "application_id = ?1"),
                                        app);
            const AMRow q4 = FirstAMRow(d,
                                        QStringLiteral("SELECT DISTINCT app_arn, application_id, file_prefix, app_type "
                                                       "FROM application WHERE application_id = ?1"),
                                        app);
            const AMRow q8 = FirstAMRow(d, QStringLiteral("SELECT comment FROM amcmnts WHERE application_id = ?1"), app);
            // Every column the table has: the FCC's tables lack several of the
            // job's (they read as empty), and keep the site as degrees,
            // minutes and seconds where a job keeps dLat and dLon.
            const std::vector<AMRow> systems =
                AMRows(d, QStringLiteral("SELECT * FROM am_ant_sys WHERE application_id = ?1"), app);
            for (const auto& a : systems) {
                // The braces follow the field order of AMDetailSources: system, engineering,
                // application, facility, international, party, comment. All seven have the same
                // type, so the compiler would accept a swapped pair and the columns would show the
                // wrong table's data.
                const std::vector<QVariant> v = AMDetailLine(d, {a, eng, q4, q6, q5, q2, q8});
                // A statement that has been run must be reset before SQLite lets it be bound
                // again.
                ins.Reset();
                for (std::size_t i = 0; i < v.size(); ++i)
                    ins.Bind(static_cast<int>(i) + 1, v[i]);
                ins.Execute();
            }
        }
    }
    tx.Commit();
    return dbPath;
}

}  // namespace modSrch

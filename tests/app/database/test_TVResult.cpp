// The TV result table on a master of many applications: the keyed lookups it
// now makes through indexes give, row by row and value by value, what the
// plain per-row scans gave (kept below as the reference), and each lookup of
// a search is a seek once the first search has run.
#include "DatabaseFixture.h"

#include "app/database/SearchFields.h"
#include "app/database/modSrch.h"
#include "platform/db/Database.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>
#include <optional>
#include <random>

namespace {

// The result table as it was filled before the lookups had indexes: every
// source row is found by a scan of its table. Kept as the reference the
// indexed version must match exactly.
int ReferenceFillTVResult(const QString& dbPath, const modSrch::Query& q)
{
    // The ids of one result row. Those the search does not deliver, or whose table is absent, stay
    // 0.
    struct Key {
        qint64 app = 0, fac = 0, assoc = 0, antenna = 0, elevation = 0, party = 0;
    };
    db::Database d(dbPath, db::OpenMode::ReadWrite);
    // The search is read to its end and its statement closed before the result table is dropped
    // and rebuilt on the same connection.
    std::vector<Key> keys;
    {
        db::Statement st = d.Prepare(q.sql);
        for (std::size_t i = 0; i < q.params.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, q.params[i]);
        while (st.Step()) {
            Key k;
            k.app = st.GetInt64(QStringLiteral("application_id"));
            k.fac = st.GetInt64(QStringLiteral("facility_id"));
            k.assoc = st.GetInt64(QStringLiteral("assoc_facility_id"));
            keys.push_back(k);
        }
    }
    // Both tables are optional. Asking first matters because preparing a query on a missing table
    // fails.
    const bool hasFacParty = d.TableExists(QStringLiteral("fac_party"));
    const bool hasEng = d.TableExists(QStringLiteral("tv_eng_data"));
    for (Key& k : keys) {
        if (hasFacParty) {
            // With two rows for a facility, the first in table order decides the party. A Null
            // party_id becomes 0, which no party row made by MakeManyRowMaster has.
            if (auto v = d.QueryValue(QStringLiteral("SELECT party_id FROM fac_party WHERE facility_id = ?1"), k.fac))
                k.party = v->toLongLong();
        }
        if (hasEng) {
            db::Statement st = d.Prepare(
                QStringLiteral("SELECT antenna_id, elevation_antenna_id FROM tv_eng_data WHERE application_id = ?1"));
            st.Bind(1, k.app);
            // One step only: a second engineering row for the application is ignored, by the same
            // first-row rule as for the party.
            if (st.Step()) {
                k.antenna = st.GetInt64(0);
                k.elevation = st.GetInt64(1);
            }
        }
    }
    // Returning before the DROP and CREATE means that a search without results leaves an earlier
    // result table as it was.
    if (keys.empty())
        return 0;
    // One table to read from, with the column to look in and the key to look for: 0 is the
    // application, 1 the facility, 2 the party.
    struct Source {
        const char* table;
        const char* keyColumn;
        int which;
    };
    // The order matters: a field whose own table gave no row takes the first value that is not
    // Null from these tables, read from top to bottom. Moving an entry can therefore change the
    // result.
    static const Source kSources[] = {
        {"tv_eng_data", "application_id", 0},        {"application", "application_id", 0},
        {"facility", "facility_id", 1},              {"tv_app_indicators", "application_id", 0},
        {"supp_facility", "parent_facility_id", 1},  {"party", "party_id", 2},
        {"gen_app_indicators", "application_id", 0}, {"dtv_facility", "facility_id", 1}};
    // Found out once, ahead of the rows, and indexed in parallel with kSources.
    std::vector<bool> present;
    for (const Source& s : kSources)
        present.push_back(d.TableExists(QString::fromLatin1(s.table)));
    const auto& fields = searchfields::gTVDispFields();
    // The table is built anew, so no rows of an earlier search remain beside the new ones.
    d.Exec(QStringLiteral("DROP TABLE IF EXISTS tmpTVDisplay"));
    d.Exec(QStringLiteral("CREATE TABLE tmpTVDisplay (") + searchfields::TVColumnDefinition() + QStringLiteral(")"));
    QStringList cols, marks;
    // Captions serve as column names. The brackets are needed because some hold spaces or signs,
    // such as "Structure Reg #".
    for (const DispField_Type& f : fields)
        cols << QStringLiteral("[") + f.Caption + QStringLiteral("]");
    for (const QString& k : searchfields::TVKeyColumns())
        cols << k;
    // The placeholders run from ?1 to the number of columns, first the display fields and then the
    // keys. The binding further down has to follow the same order.
    for (int i = 1; i <= cols.size(); ++i)
        marks << QStringLiteral("?") + QString::number(i);
    db::Transaction tx(d);
    db::Statement ins = d.Prepare(QStringLiteral("INSERT INTO tmpTVDisplay (") + cols.join(QStringLiteral(", ")) +
                                  QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"));
    for (const Key& k : keys) {
        // A vector of pairs and not a map by table name, since the fallback search relies on the
        // order of kSources.
        std::vector<std::pair<QString, std::map<QString, QVariant>>> rows;
        for (std::size_t i = 0; i < std::size(kSources); ++i) {
            if (!present[i])
                continue;
            // Without an ORDER BY, a plain scan returns the first matching row in table order, and
            // LIMIT 1 keeps just that one. An index added by the version under test must lead to
            // the same row.
            db::Statement st = d.Prepare(QStringLiteral("SELECT * FROM ") + QString::fromLatin1(kSources[i].table) +
                                         QStringLiteral(" WHERE ") + QString::fromLatin1(kSources[i].keyColumn) +
                                         QStringLiteral(" = ?1 LIMIT 1"));
            // The key is bound as an integer. The text ids of dtv_facility still match, because
            // SQLite applies the column's text affinity to the bound value: 1007 is compared as
            // '1007'.
            st.Bind(1, kSources[i].which == 0 ? k.app : kSources[i].which == 1 ? k.fac : k.party);
            if (!st.Step())
                continue;
            std::map<QString, QVariant> row;
            // Names are stored in lower case, and the field names are lowered too before the
            // lookup, so differences in case do not hide a column.
            for (int c = 0; c < st.ColumnCount(); ++c)
                row[st.ColumnName(c).toLower()] = st.GetValue(c);
            rows.emplace_back(QString::fromLatin1(kSources[i].table), std::move(row));
        }
        // The one insert statement serves all rows and has to be reset before it is bound again.
        ins.Reset();
        int idx = 1;
        for (const DispField_Type& f : fields) {
            // A field name is "table.column" or has no dot. Without a dot the table stays empty,
            // matches no source, and the value comes from the fallback.
            const int dot = f.FieldName.indexOf(QLatin1Char('.'));
            const QString table = dot < 0 ? QString() : f.FieldName.left(dot).toLower();
            const QString field = searchfields::What_Field(f).toLower();
            QVariant value;
            bool tableRead = false;
            for (const auto& [t, row] : rows) {
                if (t == table) {
                    // Set as soon as the field's own table gave a row, even if that row lacks the
                    // column or holds Null in it. Such a Null stands and is not filled from
                    // another table.
                    tableRead = true;
                    if (auto it = row.find(field); it != row.end())
                        value = it->second;
                }
            }
            // The fallback for a field whose table is absent or has no row for the key. A field
            // "facility.comm_city" would then take application's comm_city or, if that is Null,
            // the one from supp_facility. If nothing is found, Null is bound.
            if (!tableRead && !field.isEmpty()) {
                for (const auto& [t, row] : rows) {
                    if (auto it = row.find(field); it != row.end() && !it->second.isNull()) {
                        value = it->second;
                        break;
                    }
                }
            }
            ins.Bind(idx++, value);
        }
        // This order has to match TVKeyColumns and differs from the order of the members in Key:
        // the application id comes last.
        for (qint64 v : {k.fac, k.assoc, k.antenna, k.elevation, k.party, k.app})
            ins.Bind(idx++, v);
        ins.Execute();
    }
    tx.Commit();
    return static_cast<int>(keys.size());
}

// A master of 600 applications (fixed seed). Each source table holds zero,
// one or two rows per key, in shuffled order, the second with other values,
// so the first row in table order is what counts; values are often Null, so
// a column read from another table falls back over the sources; some
// applications have a Null facility; dtv_facility keeps its facility ids as
// text; application already has an index on its key.
QString MakeManyRowMaster(const QString& file)
{
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    d.Exec("CREATE TABLE application (application_id int, facility_id int, assoc_facility_id int, fac_callsign "
           "char(12), comm_city varchar(20), comm_state char(2), station_channel int, app_arn char(12), "
           "network_affil varchar(20));"
           "CREATE INDEX app_by_id ON application (application_id);"
           "CREATE TABLE tv_eng_data (application_id int, facility_id int, antenna_id int, elevation_antenna_id int, "
           "station_channel int, tv_dom_status char(6), effective_erp float, haat_rc_mtr float, vsd_service char(2));"
           "CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign char(12), "
           "fac_channel int, network_affil varchar(20));"
           "CREATE TABLE supp_facility (parent_facility_id int, comm_city char(20), comm_state char(2), "
           "supp_callsign varchar(12), fac_channel int);"
           "CREATE TABLE fac_party (facility_id int, party_id int);"
           "CREATE TABLE party (party_id int, party_name varchar(60), party_legal_name varchar(255));"
           "CREATE TABLE tv_app_indicators (application_id int, rule_73_610_ind char(1));"
           "CREATE TABLE gen_app_indicators (application_id int, edu_comm_flg char(1));"
           "CREATE TABLE dtv_facility (facility_id char(10), dtv_channel int)");
    // The seed fixes the generator, but the standard leaves the algorithms of
    // uniform_int_distribution and shuffle to the library, so the data can differ between
    // toolchains. Tests on this master should compare results and not expect particular random
    // values.
    std::mt19937 rng(4517);
    auto pick = [&rng](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // Null one time in four, otherwise the stem and a number from i * 7 to i * 7 + 4. As the step
    // is larger than the spread, different i cannot give the same text: 1 gives 7 to 11, 2 gives
    // 14 to 18.
    auto text = [&pick](const char* stem, int i) {
        return pick(4) == 0 ? QVariant() : QVariant(QString("%1%2").arg(QLatin1String(stem)).arg(i * 7 + pick(5)));
    };
    struct Insert {
        QString sql;
        std::vector<QVariant> values;
    };
    // Collected first and run later, so that rows of all tables can be shuffled together.
    std::vector<Insert> inserts;
    // The values arrive as a braced list, which C++ evaluates from left to right. That keeps the
    // random draws in a fixed order.
    auto add = [&inserts](const char* sql, std::vector<QVariant> values) {
        inserts.push_back({QString::fromLatin1(sql), std::move(values)});
    };
    for (int i = 1; i <= 600; ++i) {
        // Ids run from 1000 to 1449, the range the facility loop below fills. Applications 1 and
        // 451 both get 1001, while 37, 74 and so on get Null.
        const QVariant fac = i % 37 == 0 ? QVariant() : QVariant(1000 + i % 450);   // some facilities shared
        // About half of the applications are on channel 7, so a search for it finds far more than
        // the 50 rows the comparison test asks for.
        const int channel = pick(2) == 0 ? 7 : 8 + pick(20);
        // Applications 53, 106 and so on have two rows, alike in id, facility and channel but with
        // texts drawn separately.
        for (int copy = 0, n = i % 53 == 0 ? 2 : 1; copy < n; ++copy)
            add("INSERT INTO application VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                {i, fac, pick(3) == 0 ? QVariant() : QVariant(2000 + i), text("K", i), text("APPTOWN", i),
                 text("S", i), channel, text("BLCDT-", i), text("NET", i)});
        // The number of copies is drawn once, in the loop's initialiser: 0, 1 or 2. Zero rows lead
        // to the fallback, two test that the first one counts.
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO tv_eng_data VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
                {i, fac, pick(4) == 0 ? QVariant() : QVariant(3000 + i + copy), 4000 + i + copy, channel,
                 text("LIC", copy), pick(2) == 0 ? QVariant() : QVariant(0.5 * (i + copy)), 100.25 + copy,
                 text("DT", copy)});
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO tv_app_indicators VALUES (?1, ?2)", {i, text("Y", copy)});
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO gen_app_indicators VALUES (?1, ?2)", {i, text("C", copy)});
    }
    for (int f = 1000; f < 1450; ++f) {
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO facility VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                {f, text("FACTOWN", f + copy), text("T", f), text("KF", f + copy), pick(70), text("NETF", f)});
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO supp_facility VALUES (?1, ?2, ?3, ?4, ?5)",
                {f, text("SUPPTOWN", f + copy), text("U", f), text("K", f + 50 * copy), pick(70)});
        // Party ids fall between 5000 and 5299, as in the party loop below. A link may still lead
        // nowhere, since that loop gives some parties no row.
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO fac_party VALUES (?1, ?2)", {f, pick(5) == 0 ? QVariant() : QVariant(5000 + pick(300))});
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO dtv_facility VALUES (?1, ?2)", {QString::number(f), pick(70)});
    }
    for (int p = 5000; p < 5300; ++p)
        for (int copy = 0, n = pick(3); copy < n; ++copy)
            add("INSERT INTO party VALUES (?1, ?2, ?3)", {p, text("Owner ", p + copy), text("Legal ", p)});
    // Insertion order becomes table order, so either copy of a doubled key may come first.
    std::shuffle(inserts.begin(), inserts.end(), rng);
    db::Transaction tx(d);
    for (const Insert& in : inserts) {
        // Prepared anew for each row, since after the shuffle neighbouring rows usually belong to
        // different tables.
        db::Statement st = d.Prepare(in.sql);
        for (std::size_t i = 0; i < in.values.size(); ++i)
            st.Bind(static_cast<int>(i) + 1, in.values[i]);
        st.Execute();
    }
    tx.Commit();
    return file;
}

// Every value of the result table as "storage class:value", in row order.
std::vector<QStringList> Dump(const QString& dbPath)
{
    db::Database d(dbPath, db::OpenMode::ReadOnly);
    const QStringList columns = d.Columns(QStringLiteral("tmpTVDisplay"));
    QStringList sel;
    // The storage class tells apart values that print alike: integer 7 gives "integer:7", the text
    // gives "text:7", and Null gives "null:" against "text:" for an empty text. The ifnull is
    // needed because joining with Null would make the whole expression Null.
    for (const QString& c : columns)
        sel << QStringLiteral("typeof([%1]) || ':' || ifnull([%1], '')").arg(c);
    // Rowid order is the order of insertion here, so the comparison also covers the order of the
    // result rows.
    db::Statement st = d.Prepare(QStringLiteral("SELECT ") + sel.join(QStringLiteral(", ")) +
                                 QStringLiteral(" FROM tmpTVDisplay ORDER BY rowid"));
    std::vector<QStringList> out;
    while (st.Step()) {
        QStringList row;
        for (int c = 0; c < st.ColumnCount(); ++c)
            row << st.GetText(c);
        out.push_back(row);
    }
    return out;
}

// "" when the tables agree, otherwise where they first differ.
std::string FirstDifference(const std::vector<QStringList>& got, const std::vector<QStringList>& want)
{
    // Checked first, because the loop below uses one row index for both tables.
    if (got.size() != want.size())
        return "rows " + std::to_string(got.size()) + " instead of " + std::to_string(want.size());
    for (std::size_t r = 0; r < got.size(); ++r)
        for (qsizetype c = 0; c < std::max(got[r].size(), want[r].size()); ++c) {
            const QString g = got[r].value(c, QStringLiteral("<none>")), w = want[r].value(c, QStringLiteral("<none>"));
            if (g != w)
                return "row " + std::to_string(r) + " column " + std::to_string(c) + ": " + g.toStdString() +
                       " instead of " + w.toStdString();
        }
    return {};
}

class TVResultTest : public DatabaseTest {};

TEST(TVResultColumns, GridOpensWithTheColumnsInTableOrder)
{
    // The fields are reset before they are read, so the test does not depend on what ran earlier
    // in the same process.
    searchfields::ResetSearchFields();
    const QStringList shown = modSrch::ShownCaptions(searchfields::gTVDispFields());
    // Every column once, in the order of the search table's rows.
    ASSERT_EQ(shown.size(), 92);
    EXPECT_EQ(shown.mid(0, 4), (QStringList{"Domestic Status", "Antenna ID", "Structure Reg #", "Border Code"}));
    // A set drops repeats, so a size of 92 means that no caption occurs twice.
    EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()).size(), 92);
    EXPECT_EQ(shown.indexOf("Station Channel"), 26);
    EXPECT_EQ(shown.indexOf("Fac CallSign"), 49);
    EXPECT_EQ(shown.indexOf("Owner"), 65);
    EXPECT_EQ(shown.last(), "rule_74_786e_notif_ind");
}

TEST_F(TVResultTest, IndexedLookupsGiveTheSameTableAsScans)
{
    const QString master = MakeManyRowMaster(path("tv.tdb"));
    struct Case {
        const char* what;
        const char* drop;   // a source table the master lacks, or ""
        modSrch::SearchInputs in;
    } cases[] = {
        {"a channel", "", {"", "", "", "", "7"}},
        {"a call sign", "", {"K1", "", "", "", ""}},
        {"without party", "party", {"", "", "", "", "7"}},
        {"without fac_party", "fac_party", {"", "", "", "", "7"}},
        {"without tv_eng_data", "tv_eng_data", {"", "", "", "", "7"}},
        {"without facility", "facility", {"", "", "", "", "7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file names are used again for each case. QFile::copy does not overwrite an existing
        // file, so the old ones have to go first; in the first case there is nothing to remove.
        const QString reference = path("reference.tdb"), indexed = path("indexed.tdb");
        QFile::remove(reference);
        QFile::remove(indexed);
        ASSERT_TRUE(QFile::copy(master, reference));
        // The table is dropped before the second copy is made, so both files lack it. The block
        // closes the connection before the file is copied.
        if (*c.drop) {
            db::Database d(reference, db::OpenMode::ReadWrite);
            d.Exec(QStringLiteral("DROP TABLE ") + QLatin1String(c.drop));
        }
        ASSERT_TRUE(QFile::copy(reference, indexed));
        const modSrch::Query q = modSrch::TVSearchQuery(c.in);
        const int expected = ReferenceFillTVResult(reference, q);
        // Guards against a comparison that passes because both tables are almost empty.
        ASSERT_GT(expected, 50);
        const auto want = Dump(reference);
        EXPECT_EQ(modSrch::FillTVResult(indexed, q), expected);
        // Comparing the description with "" makes a failure name the first row and column that
        // differ, instead of printing two whole tables.
        EXPECT_EQ(FirstDifference(Dump(indexed), want), "");
        // Again, now with the indexes in place.
        EXPECT_EQ(modSrch::FillTVResult(indexed, q), expected);
        EXPECT_EQ(FirstDifference(Dump(indexed), want), "");
    }
}

TEST_F(TVResultTest, EveryLookupOfASearchIsASeek)
{
    const QString master = MakeManyRowMaster(path("tv.tdb"));
    // This search has to find something: the indexes are made on the way to a result, and a search
    // without one adds none.
    ASSERT_GT(modSrch::FillTVResult(master, modSrch::TVSearchQuery({"", "", "", "", "7"})), 0);
    db::Database d(master, db::OpenMode::ReadOnly);
    // The eight sources of the result row and fac_party, which leads from the facility to the
    // party.
    const std::pair<const char*, const char*> lookups[] = {
        {"tv_eng_data", "application_id"}, {"application", "application_id"}, {"facility", "facility_id"},
        {"tv_app_indicators", "application_id"}, {"supp_facility", "parent_facility_id"}, {"party", "party_id"},
        {"gen_app_indicators", "application_id"}, {"dtv_facility", "facility_id"}, {"fac_party", "facility_id"}};
    for (const auto& [table, column] : lookups) {
        SCOPED_TRACE(table);
        // Table and column names cannot be bound as parameters, so they are put into the text.
        // SQLite's plan says SEARCH ... USING INDEX for a seek and SCAN for a pass over the table.
        // A covering index would read USING COVERING INDEX and fail this check.
        db::Statement plan = d.Prepare(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM %1 WHERE %2 = ?1 LIMIT 1")
                                           .arg(QLatin1String(table), QLatin1String(column)));
        ASSERT_TRUE(plan.Step());
        EXPECT_TRUE(plan.GetText(QStringLiteral("detail")).contains(QStringLiteral("USING INDEX")))
            << plan.GetText(QStringLiteral("detail")).toStdString();
    }
    // The index application had already is used, not doubled.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                                          "tbl_name = 'application'"))
                  ->toInt(),
              1);
}

TEST_F(TVResultTest, NothingFoundLeavesTheMasterUntouched)
{
    const QString master = MakeManyRowMaster(path("tv.tdb"));
    // Call signs in this master are "K" with a number, or Null, so this text matches none.
    EXPECT_EQ(modSrch::FillTVResult(master, modSrch::TVSearchQuery({"NOSUCH", "", "", "", ""})), 0);
    db::Database d(master, db::OpenMode::ReadOnly);
    // The one index is app_by_id, which came with the master.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index'"))->toInt(), 1);
    EXPECT_FALSE(d.TableExists(QStringLiteral("tmpTVDisplay")));
}

}  // namespace

namespace {

// A typed TV search of many thousand characters costs work in proportion to
// its length, in every box and for every shape of text (plain, wildcard
// runs between letters), also against fields that match its letters all the
// way: 16 times the input takes well under 16 times as long squared.
TEST_F(TVResultTest, ALongTypedSearchCostsInProportionToItsLength)
{
    const QString master = MakeManyRowMaster(path("tv.tdb"));
    {
        db::Database d(master, db::OpenMode::ReadWrite);
        db::Transaction tx(d);
        // Fields made of a single letter let a pattern of that letter match to their very end
        // before it fails, which is the costly case. The names have 60 letters and the cities 20,
        // far fewer than the shortest search needs.
        for (int i = 0; i < 300; ++i) {
            d.Execute("INSERT INTO party VALUES (?1, ?2, 'x')", 9000 + i, QString(60, 'A'));
            d.Execute("UPDATE application SET comm_city = ?1 WHERE application_id = ?2", QString(20, 'A'), i);
        }
        tx.Commit();
    }
    struct Case {
        const char* unit;   // repeated to the length searched
        int box;            // 0 call sign, 1 owner, 2 city
    } cases[] = {{"A", 1}, {"*A", 1}, {"A?", 1}, {"?*A", 2}, {"%_", 0}, {"A*", 2}};
    for (const Case& c : cases) {
        auto search = [&](int length) {
            // Whole units are added until the length is reached, so the text may run over
            // slightly: "?*A" gives 1002 characters for 1000.
            QString typed;
            while (typed.size() < length)
                typed += QString::fromLatin1(c.unit);
            modSrch::SearchInputs in{"", "", "", "", ""};
            (c.box == 0 ? in.callSign : c.box == 1 ? in.owner : in.city) = typed;
            // Built outside the returned function, so the timing covers the search itself and not
            // the making of the pattern.
            const modSrch::Query q = modSrch::TVSearchQuery(in);
            // Nothing can match: even "*A" typed to 1000 characters asks for 500 letters. An empty
            // result also leaves the master unwritten, so repeated runs work on the same data.
            return [&master, q] { EXPECT_EQ(modSrch::FillTVResult(master, q), 0); };
        };
        // Work in proportion to the length gives a ratio near 16, while work growing with its
        // square would come near 256. The factor 16 makes room for the longer input, and the
        // shared bound allows for noise in the timing.
        EXPECT_LT(testsupport::TimeRatio(search(1000), search(16000)), 16.0 * testsupport::kLinearGrowthBound)
            << c.unit << " in box " << c.box;
    }
}

}  // namespace

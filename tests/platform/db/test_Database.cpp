#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/db/SqlText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace db;

namespace {

// A small station table shaped like the job database's.
Database stationDb()
{
    Database d(":memory:");
    // Exec runs both statements in this one string, while Prepare refuses text that holds a second
    // statement.
    d.Exec("CREATE TABLE fm_data (call TEXT, city TEXT, chan INTEGER, erp REAL, lat REAL, comment TEXT, pattern BLOB);"
           "CREATE INDEX ix_fm_chan ON fm_data(chan);");
    // Two rows share channel 221 and one has 223. The tests on transactions, cursors and reused
    // statements count on this split, so a row added here changes their expected numbers.
    const struct {
        const char* call;
        const char* city;
        int chan;
        double erp;
    } rows[] = {{"WAAA", "Coeur d'Alene", 221, 6.0}, {"WBBB", "Boston", 223, 50.0}, {"KCCC", "Reno", 221, 0.1}};
    Transaction t(d);
    Statement ins = d.Prepare("INSERT INTO fm_data (call, city, chan, erp) VALUES (?1, ?2, ?3, ?4)");
    for (const auto& r : rows) {
        // The statement is prepared once and bound afresh for each row. No Reset is needed between
        // rounds after Execute, unlike after Step.
        ins.BindAll(r.call, r.city, r.chan, r.erp);
        ins.Execute();
    }
    // Without this the inserts would be rolled back when t is destroyed, and callers would get an
    // empty table.
    t.Commit();
    return d;
}

}  // namespace

TEST(Database, BoundTextWithQuotesAndWildcardsIsStoredAsIs)
{
    Database d = stationDb();
    // Holds both kinds of quote, a statement separator, a comment opener and the LIKE wildcards,
    // so splicing it into SQL anywhere would break the statement or alter the text.
    const QString nasty = "O'Brien\"; DROP TABLE fm_data; -- 100% _x_";
    d.Execute("INSERT INTO fm_data (call, city, chan) VALUES (?1, ?2, ?3)", "KDDD", nasty, 250);
    ASSERT_TRUE(d.TableExists("fm_data"));
    const auto city = d.QueryValue("SELECT city FROM fm_data WHERE call = ?1", "KDDD");
    ASSERT_TRUE(city.has_value());
    EXPECT_EQ(city->toString(), nasty);
    // Matching by the same bound text finds exactly that row.
    EXPECT_EQ(d.QueryValue("SELECT count(*) FROM fm_data WHERE city = ?1", nasty)->toInt(), 1);
    EXPECT_EQ(d.QueryValue("SELECT chan FROM fm_data WHERE city = ?1", QString("Coeur d'Alene"))->toInt(), 221);
}

TEST(Database, EveryBoundTypeReadsBack)
{
    Database d(":memory:");
    d.Exec("CREATE TABLE t (i INTEGER, big INTEGER, r REAL, s TEXT, n TEXT, b BLOB)");
    // The length is given because the first byte is zero and a plain C string would end there: 3
    // escaped bytes plus 14 letters and hyphens make 17.
    const QByteArray blob("\x00\xff\x10zero-in-middle", 17);
    Statement ins = d.Prepare("INSERT INTO t VALUES (:i, :big, :r, :s, :n, :b)");
    // The literal is split before "al" because a is a hex digit and would otherwise be read as
    // part of the \xa9 escape.
    ins.Bind(":i", -7).Bind(":big", qint64(1) << 40).Bind(":r", 98.1).Bind(":s", QString::fromUtf8("Montr\xc3\xa9""al"));
    ins.Bind(":n", nullptr).BindBlob(ins.ParameterIndex(":b"), blob);
    EXPECT_EQ(ins.Execute(), 1);

    Statement q = d.Prepare("SELECT * FROM t");
    ASSERT_TRUE(q.Step());
    EXPECT_EQ(q.GetInt(0), -7);
    // Column names are looked up without regard to case: the column is declared as big.
    EXPECT_EQ(q.GetInt64("BIG"), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(q.GetDouble("r"), 98.1);
    EXPECT_EQ(q.GetText("s"), QString::fromUtf8("Montr\xc3\xa9""al"));
    EXPECT_TRUE(q.IsNull("n"));
    EXPECT_FALSE(q.IsNull("s"));
    // QString compares a null string equal to an empty one, so this line cannot tell Null from an
    // empty text; the IsNull checks do that.
    EXPECT_EQ(q.GetText("n"), QString());
    EXPECT_EQ(q.GetBlob("b"), blob);
    EXPECT_TRUE(q.GetValue("n").isNull());
    EXPECT_EQ(q.GetValue("big").toLongLong(), qint64(1) << 40);
    EXPECT_FALSE(q.Step());
    EXPECT_THROW(q.GetInt(0), DbError);  // no current row
    EXPECT_THROW(ins.Bind(":nope", 1), DbError);
}

TEST(Database, ErrorsCarrySqliteMessage)
{
    Database d = stationDb();
    // Written as try and catch because the message and the SQL carried by the exception are both
    // examined.
    try {
        d.Exec("SELECT * FROM no_such_table");
        FAIL() << "no exception";
    } catch (const DbError& e) {
        EXPECT_NE(QString(e.what()).indexOf("no such table"), -1) << e.what();
        EXPECT_EQ(e.sql(), "SELECT * FROM no_such_table");
    }
    EXPECT_THROW(d.Prepare("SELEC oops"), DbError);
    EXPECT_THROW(d.Prepare("SELECT 1; SELECT 2"), DbError);  // a second statement would be ignored
    d.Exec("CREATE TABLE u (k TEXT UNIQUE)");
    d.Execute("INSERT INTO u VALUES (?1)", "a");
    EXPECT_THROW(d.Execute("INSERT INTO u VALUES (?1)", "a"), DbError);
}

TEST(Database, OpenModesAndNonDatabaseFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("job.tdb");
    EXPECT_THROW(Database(path, OpenMode::ReadWrite), DbError);  // must exist
    {
        // The default mode creates the file. The inner scope closes this connection before the
        // read-only ones open, and the ReadWrite attempt above has to come before it, while the
        // file does not yet exist.
        Database d(path);
        d.Exec("CREATE TABLE Information (k TEXT, v TEXT)");
        d.Execute("INSERT INTO Information VALUES (?1, ?2)", "Version", "3");
    }
    for (const OpenMode mode : {OpenMode::ReadOnly, OpenMode::ReadOnlyOneThread}) {
        Database ro(path, mode);
        EXPECT_EQ(ro.QueryValue("SELECT v FROM Information WHERE k = ?1", "Version")->toString(), "3");
        EXPECT_THROW(ro.Execute("INSERT INTO Information VALUES (?1, ?2)", "x", "y"), DbError);
        // A connection for one thread at a time has no lock of its own.
        EXPECT_EQ(sqlite3_db_mutex(ro.handle()) == nullptr, mode == OpenMode::ReadOnlyOneThread);
    }
    EXPECT_THROW(Database(tmp.filePath("missing.tdb"), OpenMode::ReadOnlyOneThread), DbError);

    QFile junk(tmp.filePath("junk.fmd"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    // Closing flushes the buffered bytes to disk, so SQLite finds 4096 bytes without its header.
    // SQLite itself reads a file lazily, so a throw from the constructor means that opening also
    // reads the file.
    junk.close();
    EXPECT_THROW(Database(tmp.filePath("junk.fmd"), OpenMode::ReadOnly), DbError);
}

TEST(Database, TransactionRollsBackUnlessCommitted)
{
    Database d = stationDb();
    try {
        Transaction t(d);
        d.Execute("DELETE FROM fm_data");
        // Leaving the block by an exception destroys t uncommitted, which restores the three
        // deleted rows.
        throw std::runtime_error("abandon");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(d.QueryValue("SELECT count(*) FROM fm_data")->toInt(), 3);
    {
        Transaction t(d);
        d.Execute("DELETE FROM fm_data WHERE chan = ?1", 221);
        t.Commit();
    }
    EXPECT_EQ(d.QueryValue("SELECT count(*) FROM fm_data")->toInt(), 1);
}

TEST(Database, SchemaHelpers)
{
    Database d = stationDb();
    d.Exec("CREATE TABLE \"tempdisplay\" (\"Call\" TEXT, dist REAL)");
    EXPECT_TRUE(d.TableExists("FM_DATA"));
    EXPECT_FALSE(d.TableExists("am_data"));
    EXPECT_TRUE(d.IndexExists("ix_fm_chan"));
    EXPECT_FALSE(d.IndexExists("fm_data"));  // a table is not an index
    EXPECT_TRUE(d.ColumnExists("fm_data", "ERP"));
    EXPECT_FALSE(d.ColumnExists("fm_data", "haat"));
    EXPECT_FALSE(d.ColumnExists("no_table", "x"));
    EXPECT_EQ(d.Tables(), (QStringList{"fm_data", "tempdisplay"}));
    EXPECT_EQ(d.Columns("tempdisplay"), (QStringList{"Call", "dist"}));
    // A table name with a quote is only ever bound, never spliced.
    EXPECT_FALSE(d.TableExists("x' OR '1'='1"));
    // An inner quote is doubled and the whole is wrapped in quotes: a"b becomes "a""b".
    EXPECT_EQ(Database::QuoteIdentifier("a\"b"), "\"a\"\"b\"");
}

TEST(Database, CursorWalksRows)
{
    Database d = stationDb();
    Cursor rs(d, "SELECT call, chan, erp, comment FROM fm_data WHERE chan = ?1 ORDER BY call", 221);
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.FieldCount(), 4);
    QStringList calls;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
        calls << rs.Text("CALL");
    EXPECT_EQ(calls, (QStringList{"KCCC", "WAAA"}));
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Field("call"), DbError);  // past the end
    // Moving to the last row works from past the end, so a finished walk does not use up the
    // cursor.
    rs.MoveLast();
    EXPECT_EQ(rs.Text("call"), "WAAA");
    EXPECT_DOUBLE_EQ(rs.Double("erp"), 6.0);
    EXPECT_TRUE(rs.IsNull("comment"));
    // Steps from WAAA back to KCCC; the next MovePrevious goes before the first row and sets Bof.
    rs.MovePrevious();
    EXPECT_EQ(rs.Int("chan"), 221);
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    EXPECT_THROW(rs.Field("no_field"), DbError);

    Cursor none(d, "SELECT call FROM fm_data WHERE chan = ?1", 999);
    EXPECT_EQ(none.RecordCount(), 0);
    // With no rows, both end flags hold at once, so a loop testing Eof never enters its body.
    EXPECT_TRUE(none.Eof());
    EXPECT_TRUE(none.Bof());
}

TEST(Database, StatementReusedAfterReset)
{
    Database d = stationDb();
    Statement q = d.Prepare("SELECT count(*) FROM fm_data WHERE chan = ?");
    struct Case {
        int chan;
        int count;
    };
    // Channel 100 matches no row, yet Step still succeeds, because count(*) without grouping
    // yields one row holding 0.
    for (const Case c : {Case{221, 2}, Case{223, 1}, Case{100, 0}}) {
        q.Bind(1, c.chan);
        ASSERT_TRUE(q.Step());
        EXPECT_EQ(q.GetInt(0), c.count) << c.chan;
        // SQLite refuses to bind to a statement that has been stepped and not reset, so the next
        // round's Bind depends on this.
        q.Reset();
    }
}

TEST(Database, JetLikePatternsMatchAsJetDid)
{
    Database d(":memory:");
    d.Exec("CREATE TABLE s (call TEXT)");
    for (const char* c : {"WAAA", "waab", "KAAA", "W%XY", "W_XY", "WZXY"})
        d.Execute("INSERT INTO s VALUES (?1)", c);
    struct Case {
        const char* jet;
        int matches;
    };
    const Case cases[] = {{"W*", 5},       // case-insensitive, like Jet
                          {"?AAA", 2},     // WAAA, KAAA
                          {"W%XY", 1},     // a literal percent matches only itself
                          {"W_XY", 1},     // likewise the underscore
                          {"W?XY", 3},
                          {"*", 6}};
    for (const Case& c : cases) {
        // The clause and the converted pattern belong together. As a raw LIKE pattern, W%XY would
        // match W%XY, W_XY and WZXY; here it must match one.
        const auto n = d.QueryValue("SELECT count(*) FROM s WHERE call LIKE ?1" + LikeEscapeClause(),
                                    LikePattern(c.jet));
        EXPECT_EQ(n->toInt(), c.matches) << c.jet;
    }
}

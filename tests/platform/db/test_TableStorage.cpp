// Storing a large table whole: row images and their insert, the digest a
// table is known by while it is unchanged, and a file's change moment.
#include "platform/db/ByteDigest.h"
#include "platform/db/FileMoment.h"
#include "platform/db/RowImage.h"
#include "platform/db/RowImageStore.h"
#include "platform/db/TableDigest.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace db;

namespace {

// Every value of a table with its storage type, in row order.
QStringList Cells(Database& d, const QString& table, int columns)
{
    QStringList out;
    Statement st = d.Prepare(QStringLiteral("SELECT * FROM %1 ORDER BY rowid;").arg(table));
    while (st.Step())
        for (int c = 0; c < columns; ++c) {
            const QVariant v = st.GetValue(c);
            out << (v.isNull() ? QStringLiteral("null") : QStringLiteral("%1:%2").arg(v.typeName(), v.toString()));
        }
    return out;
}

// One row of four values: an integer, a double, a text (not ASCII), a Null.
std::string Image(std::int64_t i, double d, std::string_view text)
{
    std::string out;
    rowimage::PutInt(out, i);
    rowimage::PutDouble(out, d);
    rowimage::PutText(out, text);
    rowimage::PutNull(out);
    return out;
}

}  // namespace

// The images go in as their values and kinds, in order, whether stored in one
// statement or row by row, and into the columns named (not the table's order).
TEST(RowImage, RowsAreStoredAsTheirValuesInTheColumnsNamed)
{
    Database d(QStringLiteral(":memory:"));
    d.Exec(QStringLiteral("CREATE TABLE t (d REAL, n TEXT, i INTEGER, s TEXT, extra TEXT DEFAULT 'x');"));
    const std::vector<std::string> rows = {Image(-7, 12.625, "Coeur d\xE2\x80\x99" "Alene"),
                                           Image(std::numeric_limits<std::int64_t>::max(), -0.5, ""),
                                           Image(3, 1e-300, "it's")};
    const QStringList columns = {QStringLiteral("i"), QStringLiteral("d"), QStringLiteral("s"), QStringLiteral("n")};
    const QStringList expected = {
        "double:12.625", "null", "qlonglong:-7", QString::fromUtf8("QString:Coeur d\xE2\x80\x99" "Alene"), "QString:x",
        "double:-0.5", "null", "qlonglong:9223372036854775807", "QString:", "QString:x",
        "double:1e-300", "null", "qlonglong:3", "QString:it's", "QString:x"};

    RowImageInserter inserter(d, QStringLiteral("t"), columns);
    std::size_t next = 0;
    inserter.Insert([&]() -> const char* { return next < rows.size() ? rows[next++].data() : nullptr; });
    EXPECT_EQ(Cells(d, QStringLiteral("t"), 5), expected);

    // Row by row, from the same images.
    d.Exec(QStringLiteral("DELETE FROM t;"));
    Statement insert = d.Prepare(QStringLiteral("INSERT INTO t (i, d, s, n) VALUES (?1, ?2, ?3, ?4);"));
    for (const std::string& r : rows) {
        const char* p = r.data();
        BindRowImage(insert, p, 4);
        EXPECT_EQ(p, r.data() + r.size());
        insert.Execute();
    }
    EXPECT_EQ(Cells(d, QStringLiteral("t"), 5), expected);

    // A run of no rows stores nothing; the inserter can be used again.
    inserter.Insert([]() -> const char* { return nullptr; });
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT count(*) FROM t;"))->toInt(), 3);
}

// More columns than one statement can take: stored row by row, the same rows.
TEST(RowImage, ATableWiderThanTheOneStatementFormIsStoredRowByRow)
{
    Database d(QStringLiteral(":memory:"));
    const int n = static_cast<int>(RowImageInserter::kMaxColumns) + 3;
    QStringList defs, columns;
    for (int c = 0; c < n; ++c) {
        defs << QStringLiteral("c%1 INTEGER").arg(c);
        columns << QStringLiteral("c%1").arg(c);
    }
    d.Exec(QStringLiteral("CREATE TABLE wide (%1);").arg(defs.join(QStringLiteral(", "))));
    std::vector<std::string> rows(2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < n; ++c)
            rowimage::PutInt(rows[static_cast<std::size_t>(r)], r * 1000 + c);
    RowImageInserter inserter(d, QStringLiteral("wide"), columns);
    std::size_t next = 0;
    inserter.Insert([&]() -> const char* { return next < rows.size() ? rows[next++].data() : nullptr; });
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT count(*) FROM wide;"))->toInt(), 2);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT c%1 FROM wide WHERE rowid = 2;").arg(n - 1))->toInt(),
              1000 + n - 1);
}

// Rows made on one thread are stored on another in the order made, side rows
// in their places; the digest tells the rows apart and is none with a side row.
TEST(RowImageStore, RowsAreStoredInTheOrderMadeAcrossThreads)
{
    const auto run = [](bool withSide, int first) {
        RowImageStore store(QStringLiteral("salt"));
        const int sideRow = 1234;
        std::thread making([&] {
            for (int i = 0; i < 3000; ++i) {
                if (withSide && i == 1500) {
                    store.AddSide(&sideRow);
                } else {
                    std::string image;
                    rowimage::PutInt(image, first + i);
                    store.Add(image);
                }
                store.Whole();
            }
            store.Finish(nullptr, 7);
        });
        std::vector<std::int64_t> stored;
        store.Store(
            [&](const std::function<const char*()>& next) {
                for (const char* p = next(); p; p = next()) {
                    ++p;  // the tag
                    stored.push_back(rowimage::Take<std::int64_t>(p));
                }
            },
            [&](const void* side) { stored.push_back(-*static_cast<const int*>(side)); });
        making.join();
        EXPECT_EQ(stored.size(), 3000u);
        for (int i = 0; i < 3000; ++i)
            EXPECT_EQ(stored[static_cast<std::size_t>(i)], withSide && i == 1500 ? -1234 : first + i) << i;
        EXPECT_EQ(store.Error(), nullptr);
        return store.Digest();
    };
    const QString a = run(false, 0);
    EXPECT_EQ(a.size(), 32);
    EXPECT_EQ(run(false, 0), a);
    EXPECT_NE(run(false, 1), a);
    EXPECT_TRUE(run(true, 0).isEmpty());
}

// A recorded digest holds while the table is as it was stored, and is gone
// after any change to its rows or make-up.
TEST(TableDigest, ARecordedDigestHoldsOnlyWhileTheTableIsUnchanged)
{
    struct Change {
        const char* what;
        const char* sql;  // nullptr: no change
    };
    const Change changes[] = {
        {"none", nullptr},
        {"a row added", "INSERT INTO list VALUES ('KXYZ', 2.5);"},
        {"a value changed", "UPDATE list SET km = 9 WHERE call = 'KABC';"},
        {"a row deleted", "DELETE FROM list WHERE call = 'KABC';"},
        {"the table made again", "DROP TABLE list; CREATE TABLE list (call TEXT, km REAL);"},
        {"a column added", "ALTER TABLE list ADD COLUMN extra TEXT;"},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Database d(QStringLiteral(":memory:"));
        d.Exec(QStringLiteral("CREATE TABLE list (call TEXT, km REAL); INSERT INTO list VALUES ('KABC', 1.5);"));
        TableDigest digest(d, QStringLiteral("digests"), QStringLiteral("list"));
        EXPECT_FALSE(digest.Read());
        digest.Record(QStringLiteral("d1"));
        ASSERT_EQ(digest.Read().value_or(QString()), QStringLiteral("d1"));
        if (change.sql)
            d.Exec(QString::fromLatin1(change.sql));
        EXPECT_EQ(digest.Read().has_value(), change.sql == nullptr);
    }
    // Another table's record is its own; Update keeps the record, Forget drops it.
    Database d(QStringLiteral(":memory:"));
    d.Exec(QStringLiteral("CREATE TABLE a (x); CREATE TABLE b (x);"));
    TableDigest a(d, QStringLiteral("digests"), QStringLiteral("a"));
    TableDigest b(d, QStringLiteral("digests"), QStringLiteral("b"));
    a.Record(QStringLiteral("da"));
    b.Record(QStringLiteral("db"));
    d.Exec(QStringLiteral("INSERT INTO a VALUES (1);"));
    EXPECT_FALSE(a.Read());
    EXPECT_EQ(b.Read().value_or(QString()), QStringLiteral("db"));
    b.Update(QStringLiteral("db2"));
    EXPECT_EQ(b.Read().value_or(QString()), QStringLiteral("db2"));
    b.Forget();
    EXPECT_FALSE(b.Read());
}

// The moment moves with every commit that changes the file, whichever
// connection made it; a database in memory or with an attached one has none.
TEST(FileMoment, MovesWithEveryCommitThatChangesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.db"));
    Database d(path);
    d.Exec(QStringLiteral("CREATE TABLE t (x);"));
    const auto read = [&] {
        Transaction tx(d);
        d.QueryValue(QStringLiteral("SELECT count(*) FROM t;"));
        auto m = FileMoment::Read(d);
        tx.Commit();
        return m;
    };
    const auto first = read();
    ASSERT_TRUE(first);
    EXPECT_EQ(read(), first);  // reading changes nothing
    {
        Database other(path, OpenMode::ReadWrite);
        other.Exec(QStringLiteral("INSERT INTO t VALUES (1);"));
    }
    const auto second = read();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->counter, first->counter + 1);
    d.Exec(QStringLiteral("INSERT INTO t VALUES (2);"));
    EXPECT_EQ(read(), FileMoment::AfterCommit(second));

    d.Exec(QStringLiteral("CREATE TEMP TABLE own (y);"));
    EXPECT_FALSE(read());
    EXPECT_FALSE(MainFileAlone(d));
    Database memory(QStringLiteral(":memory:"));
    EXPECT_FALSE(FileMoment::Read(memory));
}

TEST(ByteDigest, OrderAndLengthOfTheBytesCount)
{
    const auto hex = [](std::initializer_list<std::string_view> parts, std::uint64_t count = 0) {
        ByteDigest d;
        for (std::string_view p : parts)
            d.Add(p.data(), p.size());
        return d.Hex(count);
    };
    EXPECT_EQ(hex({"ab", "cd"}), hex({"ab", "cd"}));
    EXPECT_NE(hex({"ab", "cd"}), hex({"cd", "ab"}));
    EXPECT_NE(hex({"abc", "d"}), hex({"ab", "cd"}));
    EXPECT_NE(hex({"12345678x"}), hex({"12345678y"}));  // a byte past the first eight
    EXPECT_NE(hex({"ab"}, 1), hex({"ab"}, 2));
}

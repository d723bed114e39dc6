// Storing a large table whole: row images and their insert, the digest a
// table is known by while it is unchanged, and a file's change moment.
#include "platform/db/ByteDigest.h"
#include "platform/db/FileMoment.h"
#include "platform/db/RowImage.h"
#include "platform/db/RowImageStore.h"
#include "platform/db/TableDigest.h"
#include "platform/db/TableImage.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <utility>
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

namespace {

// Every value of a table as SQLite gives it back (its text and storage class)
// and, where the build can tell, the bytes its rows take on the pages: two
// tables that agree on both hold the same records.
QStringList Stored(Database& d, const QString& table, int columns)
{
    QStringList parts;
    for (int c = 0; c < columns; ++c)
        parts << QStringLiteral("quote(c%1) || ':' || typeof(c%1)").arg(c);
    QStringList out;
    Statement st = d.Prepare(
        QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;").arg(parts.join(QStringLiteral(" || ' ' || ")), table));
    while (st.Step())
        out << st.GetValue(0).toString();
    try {
        out << QStringLiteral("payload %1").arg(
                   d.QueryValue(QStringLiteral("SELECT sum(payload) FROM dbstat WHERE name = ?1;"), table)
                       ->toLongLong());
    } catch (const DbError&) {
        // A build without the dbstat table: the values alone.
    }
    return out;
}

}  // namespace

// Rows laid out as SQLite stores them and copied in whole are the rows that
// storing their values gives, byte for byte: each column's affinity applied
// (a whole double in a numeric column kept as an integer, read back as a real
// in a real one, a NaN as Null), integers at every width's edge, texts whose
// type takes two bytes and headers that do, across many pages. A value that
// affinity would convert, and a table with a key, go the ordinary way.
TEST(TableImage, RowsCopiedWholeAreTheRowsStoringTheirValuesGives)
{
    QTemporaryDir dir;
    const QString types[] = {QStringLiteral("int"),        QStringLiteral("float"), QStringLiteral("varchar(20)"),
                             QStringLiteral("numeric"),    QStringLiteral(""),      QStringLiteral("double precision"),
                             QStringLiteral("bigint"),     QStringLiteral("text")};
    constexpr int kTypes = 8;
    constexpr int kColumns = 48;
    QStringList defs, columns;
    for (int c = 0; c < kColumns; ++c) {
        defs << QStringLiteral("c%1 %2").arg(c).arg(types[c % kTypes]);
        columns << QStringLiteral("c%1").arg(c);
    }
    const double two63 = 9223372036854775808.0;
    const std::vector<std::int64_t> integers = {0, 1, -1, 2, 127, 128, -128, -129, 32767, 32768, 8388607, 8388608,
                                                2147483647, 2147483648LL, 140737488355327LL, 140737488355328LL,
                                                std::numeric_limits<std::int64_t>::max(),
                                                std::numeric_limits<std::int64_t>::min()};
    const std::vector<double> reals = {0.0, -0.0, 1.0, 2.5, -3.0, 1e15, 140737488355328.0, 1e300, two63, -two63,
                                       4503599627370497.0, std::nan(""), 97.7, -95.000001};
    const std::string long58(58, 'x');
    const std::vector<std::string> texts = {"", "K", long58, std::string(300, 'w'), "Coeur d\xE2\x80\x99" "Alene"};
    // Each row's value of a column by kind: an integer, a real, a text, a Null
    // or (for the text columns only) a long text, turn by turn.
    std::vector<std::string> rows;
    for (int r = 0; r < 3000; ++r) {
        std::string image;
        for (int c = 0; c < kColumns; ++c) {
            const int type = c % kTypes;
            const bool textual = type == 2 || type == 7;
            const int kind = (r + c) % 4;
            if (textual && r % 3 != 0)
                rowimage::PutText(image, texts[static_cast<std::size_t>(r + c) % texts.size()]);
            else if (textual && kind != 3)
                rowimage::PutText(image, c % 6 == 2 ? long58 : texts[static_cast<std::size_t>(r) % 2]);
            else if (kind == 0 || (textual && kind == 3 && r % 2 == 0))
                rowimage::PutNull(image);
            else if (kind == 1 && !textual)
                rowimage::PutInt(image, integers[static_cast<std::size_t>(r * 7 + c) % integers.size()]);
            else if (!textual)
                rowimage::PutDouble(image, reals[static_cast<std::size_t>(r * 5 + c) % reals.size()]);
            else
                rowimage::PutNull(image);
        }
        rows.push_back(std::move(image));
    }
    const auto store = [&](const QString& name, bool whole, const std::vector<std::string>& which) {
        Database d(dir.filePath(name));
        d.Exec(QStringLiteral("CREATE TABLE t (%1);").arg(defs.join(QStringLiteral(", "))));
        {
            ImageTransfer transfer(d);
            Transaction tx(d);
            RowImageInserter inserter(d, QStringLiteral("t"), columns, whole ? &transfer : nullptr);
            std::size_t next = 0;
            inserter.Insert([&]() -> const char* { return next < which.size() ? which[next++].data() : nullptr; });
            tx.Commit();
        }
        // Nothing of the copy is left on the connection.
        EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT count(*) FROM pragma_database_list;"))->toInt(), 1);
        EXPECT_EQ(d.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
        return Stored(d, QStringLiteral("t"), static_cast<int>(columns.size()));
    };
    const QStringList expected = store(QStringLiteral("values.db"), false, rows);
    ASSERT_EQ(expected.size(), 3001);
    EXPECT_TRUE(expected.at(0).contains(QStringLiteral("NULL:null")));
    EXPECT_EQ(store(QStringLiteral("whole.db"), true, rows), expected);
    // One row (a root that is its own leaf), and none.
    const std::vector<std::string> one(rows.begin(), rows.begin() + 1);
    EXPECT_EQ(store(QStringLiteral("one.db"), true, one), store(QStringLiteral("one-values.db"), false, one));
    EXPECT_EQ(store(QStringLiteral("none.db"), true, {}).size(), expected.size() - 3000);

    // The image itself is a sound database file of those rows, found by rowid.
    {
        Database d(dir.filePath(QStringLiteral("layout.db")));
        d.Exec(QStringLiteral("CREATE TABLE t (%1);").arg(defs.join(QStringLiteral(", "))));
        const std::optional<RecordLayout> layout = LayoutOf(d, QStringLiteral("t"), columns);
        ASSERT_TRUE(layout);
        TableImage image(*layout);
        for (const std::string& r : rows)
            ASSERT_TRUE(image.Add(r.data()));
        TableImage::File file = image.Finish();
        ASSERT_TRUE(file.data);
        Database copy(QStringLiteral(":memory:"));
        ASSERT_EQ(sqlite3_deserialize(copy.handle(), "main", file.data.get(), file.size, file.size,
                                      SQLITE_DESERIALIZE_READONLY),
                  SQLITE_OK);
        EXPECT_EQ(copy.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
        EXPECT_EQ(copy.QueryValue(QStringLiteral("SELECT count(*) FROM %1;").arg(TableImage::kTable))->toInt(), 3000);
        EXPECT_EQ(copy.QueryValue(QStringLiteral("SELECT quote(c2) FROM %1 WHERE rowid = 2718;").arg(TableImage::kTable))
                      ->toString(),
                  d.QueryValue(QStringLiteral("SELECT quote(?1);"),
                               QString::fromStdString(texts[static_cast<std::size_t>(2717 + 2) % texts.size()]))
                      ->toString());
        copy.Close();
    }

    // A text in the real column: the ordinary way, the same rows.
    std::vector<std::string> mixed = rows;
    std::string odd;
    for (int c = 0; c < kColumns; ++c)
        c == 1 ? rowimage::PutText(odd, "12.5") : rowimage::PutNull(odd);
    mixed.insert(mixed.begin() + 1500, odd);
    EXPECT_EQ(store(QStringLiteral("mixed.db"), true, mixed), store(QStringLiteral("mixed-values.db"), false, mixed));

    // A header over 126 bytes (its size then takes two): seventy texts whose
    // types take two bytes each; and one of 127 bytes of types exactly (57
    // texts of two-byte types, 13 of one).
    defs.clear();
    columns.clear();
    std::vector<std::string> wide(41);
    for (int c = 0; c < 70; ++c) {
        defs << QStringLiteral("c%1 TEXT").arg(c);
        columns << QStringLiteral("c%1").arg(c);
        for (std::size_t r = 0; r + 1 < wide.size(); ++r)
            rowimage::PutText(wide[r], std::string(58 + r + static_cast<std::size_t>(c), 'a'));
        rowimage::PutText(wide.back(), std::string(c < 57 ? 58 : 3, 'b'));
    }
    EXPECT_EQ(store(QStringLiteral("wide.db"), true, wide), store(QStringLiteral("wide-values.db"), false, wide));

    // The layout is known only for a table whose rows nothing but the
    // columns' affinities decides.
    Database d(dir.filePath(QStringLiteral("layouts.db")));
    d.Exec(QStringLiteral("CREATE TABLE plain (a INT, b REAL, c TEXT, d, e NUMERIC); "
                          "CREATE TABLE keyed (a INTEGER PRIMARY KEY, b REAL); "
                          "CREATE TABLE indexed (a INT, b REAL); CREATE INDEX ib ON indexed (b); "
                          "CREATE TABLE defaulted (a INT, b REAL DEFAULT 1.5);"));
    const QStringList ab = {QStringLiteral("a"), QStringLiteral("b")};
    const auto plain = LayoutOf(d, QStringLiteral("plain"),
                                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                                 QStringLiteral("e")});
    ASSERT_TRUE(plain);
    EXPECT_EQ(std::string(plain->affinity.begin(), plain->affinity.end()), "DEBAC");
    EXPECT_TRUE(plain->zeroAndOne);
    EXPECT_FALSE(LayoutOf(d, QStringLiteral("plain"), ab));  // not every column
    EXPECT_FALSE(LayoutOf(d, QStringLiteral("keyed"), ab));
    EXPECT_FALSE(LayoutOf(d, QStringLiteral("indexed"), ab));
    EXPECT_FALSE(LayoutOf(d, QStringLiteral("defaulted"), ab));
    Database memory(QStringLiteral(":memory:"));
    memory.Exec(QStringLiteral("CREATE TABLE plain (a INT, b REAL);"));
    EXPECT_FALSE(LayoutOf(memory, QStringLiteral("plain"), ab));  // no file header to read
}

// A row made from an earlier image's record with some of its columns made
// anew is, byte for byte, the record its whole image gives (and so the row
// SQLite stores from its values), whatever the values before and after: of
// other kinds and sizes, in the first and last columns and in between, from
// records read whole and from records made so themselves; a value its
// column's affinity would convert is refused as Add refuses it.
TEST(TableImage, RowsMadeFromEarlierRecordsAreTheRecordsTheirWholeImagesGive)
{
    QTemporaryDir dir;
    const QString types[] = {QStringLiteral("int"),     QStringLiteral("float"),  QStringLiteral("varchar(20)"),
                             QStringLiteral("numeric"), QStringLiteral(""),       QStringLiteral("double precision"),
                             QStringLiteral("bigint"),  QStringLiteral("text")};
    constexpr int kColumns = 40;
    QStringList defs, columns;
    for (int c = 0; c < kColumns; ++c) {
        defs << QStringLiteral("c%1 %2").arg(c).arg(types[c % 8]);
        columns << QStringLiteral("c%1").arg(c);
    }
    const auto textual = [](int c) { return c % 8 == 2 || c % 8 == 7; };
    // A value of column c in row r, generation g: numbers of every integer
    // width (whole reals too), reals, NaN, Null, texts short and long.
    const std::vector<std::int64_t> integers = {0, 1, -1, 127, -129, 32768, 8388608, 2147483648LL,
                                                140737488355328LL, std::numeric_limits<std::int64_t>::min()};
    const std::vector<double> reals = {0.0, 2.5, -3.0, 1e15, 9223372036854775808.0, std::nan(""), 97.7, -95.000001};
    // (Generations of kept kinds give each row real numbers with a fraction;
    // the last two some of them integers, a few a leaf, whose rows change
    // size.)
    const std::vector<bool> keptKinds = {false, false, false, false, false, false,
                                         false, true,  true,  true,  true,  false};
    const auto value = [&](int r, int c, int g) {
        std::string v;
        const int pick = r * 7 + c * 3 + g * 5;
        if (g > 0 && keptKinds[static_cast<std::size_t>(g - 1)])
            (g >= 9 && r % 41 == 7) ? rowimage::PutInt(v, r) : rowimage::PutDouble(v, 0.25 + r * 3 + g);
        else if (pick % 9 == 0)
            rowimage::PutNull(v);
        else if (textual(c))
            rowimage::PutText(v, std::string(static_cast<std::size_t>(pick % 70), static_cast<char>('a' + g)));
        else if (pick % 2 == 0)
            rowimage::PutInt(v, integers[static_cast<std::size_t>(pick) % integers.size()]);
        else
            rowimage::PutDouble(v, reals[static_cast<std::size_t>(pick) % reals.size()]);
        return v;
    };
    constexpr int kRows = 2500;
    std::vector<std::vector<std::string>> cells(kRows);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            cells[static_cast<std::size_t>(r)].push_back(value(r, c, 0));
    const auto images = [&] {
        std::vector<std::string> out;
        for (const auto& row : cells) {
            std::string image;
            for (const std::string& v : row)
                image += v;
            out.push_back(std::move(image));
        }
        return out;
    };
    Database d(dir.filePath(QStringLiteral("t.db")));
    d.Exec(QStringLiteral("CREATE TABLE t (%1);").arg(defs.join(QStringLiteral(", "))));
    const std::optional<RecordLayout> layout = LayoutOf(d, QStringLiteral("t"), columns);
    ASSERT_TRUE(layout);
    const auto whole = [&](const std::vector<std::string>& rows) {
        TableImage image(*layout);
        image.DigestRecords();
        for (const std::string& r : rows)
            EXPECT_TRUE(image.Add(r.data()));
        const QString digest = image.RecordDigest()->Hex(0);
        TableImage::File file = image.Finish();
        EXPECT_TRUE(file.data);
        return std::make_pair(std::move(file), digest);
    };
    const auto record = [](const TableImage::File& f, std::size_t row) {
        const TableImage::RecordPlace& p = f.records.at(row);
        return std::string(reinterpret_cast<const char*>(f.data.get()) + p.at, p.size);
    };
    // SQLite's own insert of the rows' values.
    const auto storedValues = [&](const QString& name, const std::vector<std::string>& rows) {
        Database v(dir.filePath(name));
        v.Exec(QStringLiteral("CREATE TABLE t (%1);").arg(defs.join(QStringLiteral(", "))));
        Transaction tx(v);
        RowImageInserter inserter(v, QStringLiteral("t"), columns);
        std::size_t next = 0;
        inserter.Insert([&]() -> const char* { return next < rows.size() ? rows[next++].data() : nullptr; });
        tx.Commit();
        return Stored(v, QStringLiteral("t"), kColumns);
    };

    TableImage::File from = whole(images()).first;
    // Edited column sets: the first column and the last; a text and the
    // numbers around it; one column alone; a first column other than the
    // last edit's (its place then unknown); reals that keep their kinds and
    // sizes, which the second time round every row does (each row in place).
    const std::vector<std::vector<std::uint16_t>> edits = {
        {0, 5, 17, 18, 21, 39}, {0, 5, 17, 18, 21, 39}, {7}, {2, 3, 4, 30, 31}, {2, 3, 4, 30, 31}, {1, 38},
        {9, 13, 21}, {9, 13, 21}, {9, 13, 21}, {9, 13, 21}, {9, 13, 21}, {1, 13, 38}};
    ASSERT_EQ(edits.size(), keptKinds.size());
    for (std::size_t g = 0; g < edits.size(); ++g) {
        SCOPED_TRACE(g);
        const std::vector<std::uint16_t>& edit = edits[g];
        TableImage image(*layout);
        image.DigestRecords();
        for (int r = 0; r < kRows; ++r) {
            std::string values;
            for (const std::uint16_t c : edit) {
                std::string v = value(r, c, static_cast<int>(g) + 1);
                values += v;
                cells[static_cast<std::size_t>(r)][c] = std::move(v);
            }
            ASSERT_TRUE(image.AddEdited(from, static_cast<std::size_t>(r), edit.data(), edit.size(), values.data()));
        }
        const QString digest = image.RecordDigest()->Hex(0);
        TableImage::File edited = image.Finish();
        ASSERT_TRUE(edited.data);
        const std::vector<std::string> rows = images();
        auto [expected, expectedDigest] = whole(rows);
        ASSERT_EQ(edited.records.size(), expected.records.size());
        {
            // A sound database file of those rows.
            Database copy(QStringLiteral(":memory:"));
            ASSERT_EQ(sqlite3_deserialize(copy.handle(), "main", edited.data.get(), edited.size, edited.size,
                                          SQLITE_DESERIALIZE_READONLY),
                      SQLITE_OK);
            EXPECT_EQ(copy.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString().toStdString(), "ok");
            EXPECT_EQ(copy.QueryValue(QStringLiteral("SELECT max(rowid) FROM %1;").arg(TableImage::kTable))->toInt(),
                      kRows);
            copy.Close();
        }
        for (std::size_t r = 0; r < edited.records.size(); ++r)
            ASSERT_EQ(record(edited, r), record(expected, r)) << "row " << r;
        EXPECT_EQ(digest, expectedDigest);
        // Copied in, the rows SQLite's own insert of their values gives.
        Database e(dir.filePath(QStringLiteral("edited%1.db").arg(g)));
        e.Exec(QStringLiteral("CREATE TABLE t (%1);").arg(defs.join(QStringLiteral(", "))));
        {
            ImageTransfer transfer(e);
            Transaction tx(e);
            TableImage again(*layout);
            for (int r = 0; r < kRows; ++r)
                ASSERT_TRUE(again.AddEdited(edited, static_cast<std::size_t>(r), edit.data(), 1,
                                            cells[static_cast<std::size_t>(r)][edit[0]].data()));
            ASSERT_TRUE(transfer.Copy(again, QStringLiteral("t")));
            tx.Commit();
            TableImage::File released = transfer.Release();
            EXPECT_TRUE(released.data);
            EXPECT_EQ(released.records.size(), static_cast<std::size_t>(kRows));
        }
        EXPECT_EQ(e.QueryValue(QStringLiteral("SELECT count(*) FROM pragma_database_list;"))->toInt(), 1);
        EXPECT_EQ(Stored(e, QStringLiteral("t"), kColumns), storedValues(QStringLiteral("values%1.db").arg(g), rows));
        TableImage::GiveBack(std::move(expected));
        TableImage::GiveBack(std::move(from));
        from = std::move(edited);
    }

    // A text edited into a number column, a number into a text column:
    // refused, and nothing taken after.
    {
        TableImage image(*layout);
        std::string text, number;
        rowimage::PutText(text, "12.5");
        rowimage::PutDouble(number, 12.5);
        const std::uint16_t real = 1, varchar = 2;
        EXPECT_FALSE(image.AddEdited(from, 0, &real, 1, text.data()));
        EXPECT_FALSE(image.AddEdited(from, 1, &real, 1, number.data()));
        TableImage other(*layout);
        EXPECT_FALSE(other.AddEdited(from, 0, &varchar, 1, number.data()));
        EXPECT_FALSE(other.AddEdited(from, kRows, &real, 1, number.data()));  // no such row
    }
}

// A column's affinity from its declared type, by SQLite's rules in their order.
TEST(TableImage, AffinityFollowsTheDeclaredType)
{
    const std::pair<const char*, char> cases[] = {
        {"int", 'D'},         {"BIGINT", 'D'},     {"point", 'D'},  // "INT" in it
        {"char(13)", 'B'},    {"varchar(60)", 'B'}, {"clob", 'B'}, {"Text", 'B'},
        {"", 'A'},            {"blob", 'A'},
        {"float", 'E'},       {"real", 'E'},       {"double precision", 'E'},
        {"numeric", 'C'},     {"decimal(10,5)", 'C'}, {"boolean", 'C'}, {"timestamp", 'C'},
        {"floating point", 'D'},  // "INT" wins over "FLOA"
        {"charint", 'D'}};
    for (const auto& [type, affinity] : cases)
        EXPECT_EQ(AffinityOf(QString::fromLatin1(type)), affinity) << type;
}

// The largest record a 65536-byte table leaf holds whole is 65501 bytes (the
// usable size less 35, SQLite's file format): one of that size is laid out in
// the image; one byte more SQLite would spill to an overflow page, so the
// image refuses it and the row is stored the ordinary way. Either way the
// row reads back whole from a sound file.
TEST(TableImage, TheLargestRecordALeafHoldsIsTheLastOneTheImageTakes)
{
    QTemporaryDir dir;
    // One text column: the record is its header (its own size, one byte, and
    // the text's serial type 2n+13, three bytes for these n) and the text.
    struct Case { std::size_t record; bool image; };
    const Case cases[] = {{65501, true}, {65502, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        std::string text(c.record - 4, 'q');
        text.front() = 'A';
        text.back() = 'Z';  // the end of a text laid out wrongly would not come back
        std::string row;
        rowimage::PutText(row, text);
        const QString name = QStringLiteral("big%1.db").arg(c.record);
        Database d(dir.filePath(name));
        d.Exec(QStringLiteral("CREATE TABLE t (c0 TEXT);"));
        const std::optional<RecordLayout> layout = LayoutOf(d, QStringLiteral("t"), {QStringLiteral("c0")});
        ASSERT_TRUE(layout);
        {
            TableImage image(*layout);
            EXPECT_EQ(image.Add(row.data()), c.image);
            if (c.image) {
                TableImage::File file = image.Finish();
                ASSERT_TRUE(file.data);
                Database copy(QStringLiteral(":memory:"));
                ASSERT_EQ(sqlite3_deserialize(copy.handle(), "main", file.data.get(), file.size, file.size,
                                              SQLITE_DESERIALIZE_READONLY),
                          SQLITE_OK);
                EXPECT_EQ(copy.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
                EXPECT_EQ(copy.QueryValue(QStringLiteral("SELECT c0 FROM %1;").arg(TableImage::kTable))
                              ->toString()
                              .toStdString(),
                          text);
                copy.Close();
            }
        }
        {
            ImageTransfer transfer(d);
            Transaction tx(d);
            RowImageInserter inserter(d, QStringLiteral("t"), {QStringLiteral("c0")}, &transfer);
            bool given = false;
            inserter.Insert([&]() -> const char* { return given ? nullptr : (given = true, row.data()); });
            tx.Commit();
        }
        EXPECT_EQ(d.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
        EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT c0 FROM t;"))->toString().toStdString(), text);
    }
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

template <class Digest>
std::string DigestHex(std::initializer_list<std::string_view> parts, std::uint64_t count = 0)
{
    Digest d;
    for (std::string_view p : parts)
        d.Add(p.data(), p.size());
    return d.Hex(count).toStdString();
}

TEST(ByteDigest, OrderAndLengthOfTheBytesCount)
{
    const auto hex = [](std::initializer_list<std::string_view> parts, std::uint64_t count = 0) {
        return DigestHex<ByteDigest>(parts, count);
    };
    EXPECT_EQ(hex({"ab", "cd"}), hex({"ab", "cd"}));
    EXPECT_NE(hex({"ab", "cd"}), hex({"cd", "ab"}));
    EXPECT_NE(hex({"abc", "d"}), hex({"ab", "cd"}));
    EXPECT_NE(hex({"12345678x"}), hex({"12345678y"}));  // a byte past the first eight
    EXPECT_NE(hex({"ab"}, 1), hex({"ab"}, 2));
}

// The four-lane digest: every byte counts in whichever lane it falls, and so
// do the order and sizes of the pieces; the same bytes give another digest
// than ByteDigest's.
TEST(WideDigest, EveryByteOrderAndLengthCount)
{
    const auto hex = [](std::initializer_list<std::string_view> parts, std::uint64_t count = 0) {
        return DigestHex<WideDigest>(parts, count);
    };
    const std::string base(75, 'q');  // two steps of 32 bytes, a word and three bytes
    EXPECT_EQ(hex({base}), hex({base}));
    for (std::size_t at : {0u, 9u, 17u, 31u, 32u, 45u, 63u, 64u, 71u, 72u, 74u}) {
        SCOPED_TRACE(at);
        std::string changed = base;
        changed[at] = 'r';
        EXPECT_NE(hex({changed}), hex({base}));
    }
    const std::string a(40, 'a'), b(40, 'b');
    EXPECT_NE(hex({a, b}), hex({b, a}));
    EXPECT_NE(hex({"abc", "d"}), hex({"ab", "cd"}));
    EXPECT_NE(hex({base.substr(0, 74)}), hex({base}));
    EXPECT_NE(hex({"ab"}, 1), hex({"ab"}, 2));
    EXPECT_NE(hex({base}), DigestHex<ByteDigest>({base}));
}

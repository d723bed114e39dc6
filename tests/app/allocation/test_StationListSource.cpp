// Reading the source rows of the station lists: a column found once and read
// from each row gives what reading it by name gives, whatever SQLite holds.
#include "app/allocation/StationListSource.h"

#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

using modStationList::source::Row;

TEST(StationListSource, ColumnsFoundOnceReadAsTheirNames)
{
    db::Database d(QStringLiteral(":memory:"));
    // One row per stored kind: numbers as numbers, a number as text, other
    // text, UTF-8, Null, bytes, the empty text, a number beyond 32 bits.
    d.Exec(QStringLiteral("CREATE TABLE t (k int, v);"
                          "INSERT INTO t VALUES (1, 250), (2, 450.9), (3, -7), (4, '12.5'), (5, 'KABC'),"
                          " (7, NULL), (8, x'4142'), (9, ''), (10, 3000000000);"));
    d.Execute(QStringLiteral("INSERT INTO t VALUES (6, ?1);"), QString::fromUtf8("Ca\xc3\xb1on"));
    struct Case {
        int key;
        std::optional<double> number;  // nullopt: Double throws, OptDouble gives nullopt
        const char* text;              // NoNull
        bool textThrows;               // Text of a Null
    };
    const Case cases[] = {
        {1, 250.0, "250", false},     {2, 450.9, "450.9", false},   {3, -7.0, "-7", false},
        {4, 12.5, "12.5", false},   {5, std::nullopt, "KABC", false}, {6, std::nullopt, "Ca\xc3\xb1on", false},
        {7, std::nullopt, "", true},  {8, std::nullopt, "AB", false},   {9, std::nullopt, "", false},
        {10, 3000000000.0, "3000000000", false},
    };
    db::Statement st = d.Prepare(QStringLiteral("SELECT k, v AS Value FROM t ORDER BY k;"));
    const Row row(st);
    const Row::Column v = row.Find(QStringLiteral("value"));
    EXPECT_EQ(v.index, 1);
    EXPECT_THROW(row.Find(QStringLiteral("missing")), db::DbError);
    // No current row yet: the reads fail as reads by name do.
    EXPECT_THROW(row.Double(v), db::DbError);
    EXPECT_THROW(row.NoNull(v), db::DbError);
    for (const Case& c : cases) {
        ASSERT_TRUE(st.Step());
        SCOPED_TRACE(c.key);
        ASSERT_EQ(st.GetInt(0), c.key);
        if (c.number) {
            EXPECT_EQ(row.Double(v), *c.number);
            EXPECT_EQ(row.Double(QStringLiteral("Value")), *c.number);
            EXPECT_EQ(row.OptDouble(v), c.number);
        } else {
            EXPECT_THROW(row.Double(v), db::DbError);
            EXPECT_EQ(row.OptDouble(v), std::nullopt);
            EXPECT_EQ(row.OptDouble(QStringLiteral("value")), std::nullopt);
        }
        EXPECT_EQ(row.NoNull(v), c.text);
        EXPECT_EQ(row.NoNull(QStringLiteral("VALUE")), c.text);
        if (c.textThrows)
            EXPECT_THROW(row.Text(v), db::DbError);
        else
            EXPECT_EQ(row.Text(v), c.text);
    }
    // Whole numbers: rounded, and refused beyond their range.
    st.Reset();
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(row.Int16(v), 250);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(row.Int32(v), 451);
    for (int k = 3; k <= 10; ++k)
        ASSERT_TRUE(st.Step());
    EXPECT_THROW(row.Int32(v), db::DbError);
    EXPECT_THROW(row.Int16(QStringLiteral("value")), db::DbError);
}

// A station database field kept as text is a number only as a whole: a required one that is not
// fails naming the column and the text as it stands, an optional one is no value (as Null is).
// SQLite's REAL keeps its exact double.
TEST(StationListSource, ANumberKeptAsTextIsReadWholeOrRefusedByColumnAndText)
{
    db::Database d(QStringLiteral(":memory:"));
    d.Exec(QStringLiteral("CREATE TABLE t (k int, v); INSERT INTO t VALUES (0, 0.1);"));
    struct Case {
        const char* text;
        std::optional<double> number;
        const char* said;
    };
    const Case cases[] = {
        {"12abc", std::nullopt, "is not a number"},  {"2OOO", std::nullopt, "is not a number"},
        {"+95", 95.0, ""},                            {" \t95", 95.0, ""},
        {"1e-400", std::nullopt, "is a number too small to hold (not 0)"},
        {"1e400", std::nullopt, "is a number too large to hold"},
        {"1,5", std::nullopt, "is not a number"},     {"", std::nullopt, "is empty"},
        {"inf", std::nullopt, "is not a number"},     {"-nan", std::nullopt, "is not a number"},
        {"-4.25e1", -42.5, ""},
    };
    int k = 1;
    for (const Case& c : cases)
        d.Execute(QStringLiteral("INSERT INTO t VALUES (?1, ?2);"), k++, QString::fromLatin1(c.text));
    db::Statement st = d.Prepare(QStringLiteral("SELECT k, v FROM t ORDER BY k;"));
    const Row row(st);
    const Row::Column v = row.Find(QStringLiteral("v"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(row.Double(v), 0.1);
    for (const Case& c : cases) {
        ASSERT_TRUE(st.Step());
        SCOPED_TRACE(std::string("[") + c.text + "]");
        EXPECT_EQ(row.OptDouble(v), c.number);
        if (c.number) {
            EXPECT_EQ(row.Double(v), *c.number);
            continue;
        }
        try {
            const double read = row.Double(v);
            ADD_FAILURE() << "read as " << read;
        } catch (const db::DbError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Type mismatch: v \"") + c.text + "\" " + c.said);
        }
    }
}

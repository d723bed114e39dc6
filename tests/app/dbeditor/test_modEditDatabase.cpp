/*
 * Runs EditorSession against two small SQLite files, a master with four fm_data rows and a local
 * one with the same columns and no rows. A test builds a Fixture, opens a session on its two paths
 * and calls OpenTable before it moves, edits or searches. The two sides are paired by
 * application_id, and what the session changes is read back through LocalValues and MasterValues.
 */
#include "app/dbeditor/modEditDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace modEditDatabase;
using db::Database;
using db::OpenMode;

namespace {

// Column order matters: the tests read values by position, [0] the key, [1] call_sign, [4]
// comm_city.
const char* kSchema =
    "CREATE TABLE fm_data (application_id INTEGER, call_sign CHAR(8), facility_id INTEGER, erp REAL, "
    "comm_city VARCHAR(20));";

// The paths are built from dir, so dir must be declared before them. In the tests the session is
// declared after the Fixture and so is destroyed before the folder is removed.
struct Fixture {
    QTemporaryDir dir;
    QString master = dir.filePath(QStringLiteral("master.sqlite"));
    QString local = dir.filePath(QStringLiteral("local.sqlite"));
    Fixture()
    {
        Database m(master);
        m.Exec(QString::fromLatin1(kSchema));
        struct Row {
            qint64 id;
            const char* call;
            qint64 fac;
            double erp;
            const char* city;
        };
        // Keys rise with the row position but erp does not, so a sort on erp puts another record
        // first. Three facility ids lie above 5000, at positions 1 to 3.
        const Row rows[] = {{1001, "KAAA", 4000, 6.0, "AUSTIN"},
                            {1002, "KBBB", 5200, 50.0, "DALLAS"},
                            {1003, "KCCC", 6100, 3.3, "WACO"},
                            {1004, "KDDD", 7000, 25.0, "TYLER"}};
        for (const Row& r : rows)
            m.Execute(QStringLiteral("INSERT INTO fm_data VALUES (?1, ?2, ?3, ?4, ?5)"), r.id, r.call, r.fac, r.erp,
                      r.city);
        Database l(local);
        l.Exec(QString::fromLatin1(kSchema));
    }
    // Call this before a session is opened on the local file; the columns not named here stay
    // NULL.
    void LocalRow(qint64 id, const char* call = nullptr)
    {
        Database l(local, OpenMode::ReadWrite);
        if (call)
            l.Execute(QStringLiteral("INSERT INTO fm_data (application_id, call_sign) VALUES (?1, ?2)"), id, call);
        else
            l.Execute(QStringLiteral("INSERT INTO fm_data (application_id) VALUES (?1)"), id);
    }
};

}  // namespace

TEST(EditDatabase, SidesMatchByKeyAndDifferingFieldsShow)
{
    Fixture f;
    EditorSession s(f.master, f.local);
    s.OpenTable(QStringLiteral("fm_data"));
    ASSERT_EQ(s.MasterCount(), 4);
    EXPECT_EQ(s.MasterKey(), 1001);
    EXPECT_FALSE(s.LocalValues(1001));
    EXPECT_TRUE(s.DifferingFields().isEmpty());  // no local row: nothing marked
    s.Add();
    EXPECT_TRUE(s.DifferingFields().isEmpty());
    // The text is stored trimmed and in capitals, while erp is compared as a number.
    s.Edit(1001, {{QStringLiteral("comm_city"), QStringLiteral("round rock ")}, {QStringLiteral("erp"), QStringLiteral("6")}});
    EXPECT_EQ(s.DifferingFields(), QStringList{QStringLiteral("comm_city")});  // 6 and 6.0 are one value
    EXPECT_EQ((*s.LocalValues(1001))[4].toString(), QStringLiteral("ROUND ROCK"));
    // Moving never writes; moving wraps at either end.
    s.MoveTo(-1);
    // Positions count from 0: from 0, -1 lands on the last of four rows, and 4, one past the end,
    // lands on the first.
    EXPECT_EQ(s.MasterKey(), 1004);
    s.MoveTo(4);
    EXPECT_EQ(s.MasterKey(), 1001);
    EXPECT_EQ(s.LocalCount(), 1);
}

TEST(EditDatabase, AValueItsFieldCannotHoldChangesNothing)
{
    Fixture f;
    EditorSession s(f.master, f.local);
    s.OpenTable(QStringLiteral("fm_data"));
    s.Add();
    // A copy, so later edits cannot change what the row is compared with.
    const auto before = *s.LocalValues(1001);
    // In turn: a fraction and a non-number for an INTEGER, a word for a REAL, and 11 characters
    // for a CHAR(8).
    const std::pair<const char*, const char*> bad[] = {
        {"facility_id", "12.5"}, {"facility_id", "1 OR 1=1"}, {"erp", "six"}, {"call_sign", "TOOLONGCALL"}};
    for (const auto& [field, text] : bad) {
        // The valid comm_city goes along with the bad field, so an edit applied halfway would show
        // as "X" in the row.
        EXPECT_THROW(s.Edit(1001, {{QStringLiteral("comm_city"), QStringLiteral("X")},
                                   {QString::fromLatin1(field), QString::fromLatin1(text)}}),
                     ValueError)
            << field << " " << text;
        EXPECT_EQ(*s.LocalValues(1001), before);
    }
}

TEST(EditDatabase, InsertTakesTheFirstFreeKeyOfTheLocalRange)
{
    struct Case {
        std::vector<qint64> used;
        qint64 expected;
    };
    // No keys used gives the start of the range, a run gives the key after it, and a gap is filled
    // before the range grows.
    const Case cases[] = {{{}, 22000001}, {{22000001, 22000002}, 22000003}, {{22000001, 22000003}, 22000002}};
    for (const Case& c : cases) {
        Fixture f;
        for (qint64 k : c.used)
            f.LocalRow(k, "NEW");
        EditorSession s(f.master, f.local);
        s.OpenTable(QStringLiteral("fm_data"));
        EXPECT_EQ(s.Insert(), c.expected);
        ASSERT_TRUE(s.LocalValues(c.expected));
        EXPECT_TRUE((*s.LocalValues(c.expected))[1].isNull());  // a blank record
    }
    Fixture f;
    EditorSession s(f.master, f.local);
    s.OpenTable(QStringLiteral("fm_data"));
    s.MoveTo(2);
    // Clone takes its key from the same range as Insert but copies the current master record, here
    // position 2.
    EXPECT_EQ(s.Clone(), 22000001);
    EXPECT_EQ((*s.LocalValues(22000001))[1].toString(), QStringLiteral("KCCC"));
}

TEST(EditDatabase, KillOfAKeyOnlyRowRestoresTheMasterRecord)
{
    Fixture f;
    EditorSession s(f.master, f.local);
    s.OpenTable(QStringLiteral("fm_data"));
    s.MoveTo(1);
    // Delete leaves a local row with the key alone; Kill removes that row, and returns false once
    // there is none.
    s.Delete();
    const auto row = s.LocalValues(1002);
    ASSERT_TRUE(row);
    EXPECT_EQ((*row)[0].toLongLong(), 1002);
    EXPECT_TRUE((*row)[1].isNull());
    EXPECT_TRUE(s.Kill(1002));
    EXPECT_FALSE(s.LocalValues(1002));
    EXPECT_FALSE(s.Kill(1002));
    EXPECT_EQ(s.MasterValues()[1].toString(), QStringLiteral("KBBB"));  // the master is never written
}

TEST(EditDatabase, FindStepsThroughMatchesAndRefusesUnsafeCriteria)
{
    Fixture f;
    EditorSession s(f.master, f.local);
    s.OpenTable(QStringLiteral("fm_data"));
    const EditorSession::Criterion over5000{QStringLiteral("facility_id"), QStringLiteral(">"), QStringLiteral("5000")};
    // The search starts beyond the current row, so from position 0 (facility 4000) the first match
    // is 1.
    EXPECT_EQ(s.Find(over5000, 1), 1);
    EXPECT_EQ(s.Find(over5000, 1), 2);
    EXPECT_EQ(s.Find(over5000, 1), 3);
    EXPECT_EQ(s.Find(over5000, 1), 1);  // wraps
    // Going back from 1, position 0 does not match, so the search wraps to 3.
    EXPECT_EQ(s.Find(over5000, -1), 3);
    // SQL text is added to the value, the field and the operator in turn; each must be refused on
    // its own.
    const EditorSession::Criterion refused[] = {
        {QStringLiteral("facility_id"), QStringLiteral("="), QStringLiteral("1 OR 1=1")},
        {QStringLiteral("facility_id; DROP TABLE fm_data"), QStringLiteral("="), QStringLiteral("1")},
        {QStringLiteral("facility_id"), QStringLiteral("= 1 OR"), QStringLiteral("1")},
    };
    for (const auto& c : refused)
        EXPECT_THROW(s.Find(c, 1), ValueError) << c.field.toStdString();
    EXPECT_FALSE(s.Find({QStringLiteral("call_sign"), QStringLiteral("="), QStringLiteral("NONE")}, 1));
    // The sort field comes from the table's list; anything else leaves it unsorted.
    s.OpenTable(QStringLiteral("fm_data"), QStringLiteral("erp"), false);
    // With false the order is descending, so erp 50.0 comes first.
    EXPECT_EQ(s.MasterKey(), 1002);
    s.OpenTable(QStringLiteral("fm_data"), QStringLiteral("erp; DROP TABLE fm_data"), false);
    EXPECT_EQ(s.MasterKey(), 1001);
}

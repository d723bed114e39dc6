/*
 * Checks the international coordination report and the K and W call sign lists against small
 * SQLite-style databases built for each case. Tests write tables through Make, hand the resulting
 * path to the code under test, then compare whole output lines, so a shift of one column fails.
 * The call sign tests share a fixture whose SetUp fills one set of inputs, and they read the
 * written lists back from disk. Failure cases check both the error text and what is left in the
 * output files.
 */
#include "app/inhouse/CdbsReports.h"

#include "platform/db/Database.h"
#include "tests/testmain/TextLines.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace ModInHouseTools;

namespace {

// Runs the statements in list order, so a CREATE must come before its INSERT. The local Database
// is gone by the time the caller uses the returned path, so the code under test opens the file on
// its own. The file lives in dir, which must outlast each use of the path.
QString Make(const QTemporaryDir& dir, const char* name, const QStringList& sql)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    db::Database d(path);
    for (const QString& s : sql)
        d.Exec(s);
    return path;
}

TEST(IntlReport, DatesAsTheReportWritesThem)
{
    // Slash dates are padded to two digits, ISO dates are reordered and lose their time part.
    // 12/30/1899, null and unreadable text all give the same ten-character placeholder, which
    // keeps later columns in place.
    const struct {
        QVariant in;
        const char* out;
    } cases[] = {
        {QVariant(QStringLiteral("3/5/2001")), "03/05/2001"},
        {QVariant(QStringLiteral("11/22/1999")), "11/22/1999"},
        {QVariant(QStringLiteral("2001-03-05")), "03/05/2001"},
        {QVariant(QStringLiteral("2001-03-05 00:00:00")), "03/05/2001"},
        {QVariant(QStringLiteral("12/30/1899")), "--/--/----"},
        {QVariant(), "--/--/----"},
        {QVariant(QStringLiteral("not a date")), "--/--/----"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IntlDate(c.in), QLatin1String(c.out)) << c.in.toString().toStdString();
}

TEST(IntlReport, OneLinePerTrackedApplicationAtItsColumns)
{
    QTemporaryDir dir;
    const QString db = Make(
        dir, "cdbs.db",
        {"CREATE TABLE application (application_id INTEGER, facility_id INTEGER, app_arn TEXT)",
         "CREATE TABLE intl_tracking (application_id INTEGER, can_coord_status TEXT, mex_coord_status TEXT, "
         "referred_date TEXT, proposed_date TEXT, accepted_date TEXT)",
         "INSERT INTO application VALUES (1001, -5, '20010315ABC'), (1002, -5, '19990101ZZZ'), "
         "(1003, -5, '20050102XYZ'), (2000, 7, 'OTHER')",
         // 1002 has no tracking row; 1003 has two, the first counts.
         "INSERT INTO intl_tracking VALUES (1001, 'O', NULL, '03/15/2001', '12/30/1899', NULL), "
         "(1003, 'A', 'P', '2005-01-02', '02/03/2005', '04/05/2005'), (1003, 'Z', 'Z', NULL, NULL, NULL)"});
    // Application 2000 belongs to facility 7 and must stay out. Of the three under -5, 1002 drops
    // out for lack of a tracking row, which leaves two report lines.
    const QStringList l = IntlReportLines(-5, db);
    // Five head lines, two applications, three lines between, seven key lines: 17 in all. The
    // assertion is fatal because the checks below index up to 16.
    ASSERT_EQ(l.size(), 5 + 2 + 3 + 7);
    EXPECT_EQ(l[0], QStringLiteral(" Facility ID: -5"));
    EXPECT_EQ(l[1], QString());
    // 74 is also the length of a full row: the last date starts at column 64 and takes 10
    // characters.
    EXPECT_EQ(l[4].size(), 74);
    // A null status leaves its column blank; later fields keep their columns.
    const auto sp = [](int n) { return QString(n, QLatin1Char(' ')); };
    // Counting from 0, the first status sits at column 25, the second at 34 and the first date at
    // 40. With the second status null, the gap after O is 8 + 1 + 5 = 14 blanks.
    EXPECT_EQ(l[5], QStringLiteral("20010315ABC") + sp(2) + "1001" + sp(8) + "O" + sp(14) + "03/15/2001" + sp(2) +
                        "--/--/----" + sp(2) + "--/--/----");
    EXPECT_EQ(l[6], QStringLiteral("20050102XYZ") + sp(2) + "1003" + sp(8) + "A" + sp(8) + "P" + sp(5) + "01/02/2005" +
                        sp(2) + "02/03/2005" + sp(2) + "04/05/2005");
    EXPECT_EQ(l[7], QString());
    EXPECT_EQ(l[9], QString());
    EXPECT_EQ(l[10], QStringLiteral("    Status Key:"));
    EXPECT_EQ(l[16], QStringLiteral("        Z - Test record."));
}

TEST(IntlReport, AFacilityWithoutApplicationsGivesHeadsAndKey)
{
    QTemporaryDir dir;
    const QString db = Make(dir, "cdbs.db",
                            {"CREATE TABLE application (application_id INTEGER, facility_id INTEGER, app_arn TEXT)",
                             "CREATE TABLE intl_tracking (application_id INTEGER, can_coord_status TEXT, "
                             "mex_coord_status TEXT, referred_date TEXT, proposed_date TEXT, accepted_date TEXT)"});
    // Empty tables are no error: the heads, the three lines between and the key remain, 15 lines
    // with no application among them.
    EXPECT_EQ(IntlReportLines(0, db).size(), 5 + 3 + 7);
}

TEST(IntlReport, AMissingTableOrDatabaseIsNamed)
{
    QTemporaryDir dir;
    const QString db = Make(dir, "cdbs.db",
                            {"CREATE TABLE application (application_id INTEGER, facility_id INTEGER, app_arn TEXT)"});
    // A try block is used because the message matters as well as the type. FAIL returns from the
    // test and throws nothing, so the handler below does not swallow it.
    try {
        IntlReportLines(1, db);
        FAIL() << "a CDBS database without intl_tracking was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("intl_tracking"), std::string::npos) << e.what();
    }
    EXPECT_THROW(IntlReportLines(1, dir.filePath(QStringLiteral("absent.db"))), std::runtime_error);
}

// GoogleTest builds a new fixture for each test, so a test may change in or leave files in dir
// without affecting the next.
struct CallSignFixture : ::testing::Test {
    QTemporaryDir dir;
    UnassignedListInputs in;
    void SetUp() override
    {
        // The rows cover a suffix, a leading D, a duplicate and a trailing blank. Insertion order
        // matters for KAAA: 123 goes in before 999 and is the one expected in the list.
        in.cdbsPath = Make(dir, "cdbs.db",
                           {"CREATE TABLE facility (facility_id INTEGER, fac_callsign TEXT)",
                            "INSERT INTO facility VALUES (123, 'KAAA-FM'), (999, 'KAAA-FM'), (77, 'DKAAB'), "
                            "(5, 'KAAC'), (6, 'DKAAC'), (42, 'WZZZ-TV'), (8, 'KAAF-CD ')"});
        in.shipPath = Make(dir, "ship.db", {"CREATE TABLE SH (callsign TEXT)", "INSERT INTO SH VALUES ('KAAD')"});
        in.reservedPath = Make(dir, "rc.db",
                               {"CREATE TABLE RC (callsign TEXT, resby TEXT)",
                                "INSERT INTO RC VALUES ('KAAD', 'NAVY'), ('KAAE', '   '), ('KAAG', 'FAA')"});
        in.publisher = QStringLiteral("Acme Broadcast");  // 14 characters
        in.year = 2026;
    }
    QString K() const { return dir.filePath(QStringLiteral("K_calls.txt")); }
    QString W() const { return dir.filePath(QStringLiteral("W_calls.txt")); }
};

TEST_F(CallSignFixture, FieldsShowTheFacilitiesShipsAndReservations)
{
    ASSERT_TRUE(WriteUnassignedCallSignLists(in, K(), W()));
    const QStringList k = testutil::CrLfLines(K());
    // Guards the indexing below. Entry 0 is the empty line and 1 to 3 are heads, so KAAA is at 4
    // and each later sign follows alphabetically.
    ASSERT_GT(k.size(), 12);
    EXPECT_EQ(k[0], QString());  // the K list opens with an empty line
    const QString blank(8, QLatin1Char(' '));
    // KAAA: -FM field, the first facility of two; KAAB: only the D form;
    // KAAC: the bare form wins over the D form; KAAD: ship and reservation;
    // KAAE: a blank reservation leaves it available; KAAF: suffix, trailing blank.
    EXPECT_EQ(k[4], QStringLiteral("KAAA ") + blank + QStringLiteral("123     ") + QString(48, QLatin1Char(' ')));
    // After the sign and a blank come eight fields of 8 characters, 64 in all. A D form goes in
    // the same first field as a bare sign, with the D kept before the facility number.
    EXPECT_EQ(k[5], QStringLiteral("KAAB D77     ") + QString(56, QLatin1Char(' ')));
    EXPECT_EQ(k[6], QStringLiteral("KAAC 5       ") + QString(56, QLatin1Char(' ')));
    EXPECT_EQ(k[7], QStringLiteral("KAAD ") + QString(64, QLatin1Char(' ')) + QStringLiteral("COASTGNAVY"));
    EXPECT_EQ(k[8], QStringLiteral("KAAE <----This Call Sign May Be Available."));
    EXPECT_EQ(k[9], QStringLiteral("KAAF ") + QString(56, QLatin1Char(' ')) + QStringLiteral("8       "));
    // Without a ship entry the reservation starts right after the 64 field characters; no room is
    // held for the COASTG mark.
    EXPECT_EQ(k[10], QStringLiteral("KAAG ") + QString(64, QLatin1Char(' ')) + QStringLiteral("FAA"));
    EXPECT_EQ(k[11], QStringLiteral("KAAH <----This Call Sign May Be Available."));

    const QStringList w = testutil::CrLfLines(W());
    EXPECT_EQ(w[0].left(4), QStringLiteral("Call"));  // no leading empty line
    // The -TV field is the fourth: 24 blanks, 8 characters of number, then 32 blanks make up the
    // 64.
    EXPECT_TRUE(w.contains(QStringLiteral("WZZZ ") + QString(24, QLatin1Char(' ')) + QStringLiteral("42      ") +
                           QString(32, QLatin1Char(' '))));
}

TEST_F(CallSignFixture, PagesAreFullAndFootsCentred)
{
    ASSERT_TRUE(WriteUnassignedCallSignLists(in, K(), W()));
    const QStringList k = testutil::CrLfLines(K());
    const QStringList w = testutil::CrLfLines(W());
    // 3 heads, 26 lines, empty line, 26 lines, empty line, 4 foot lines, form feed.
    EXPECT_EQ(w.size(), kCallSignPages * 62);
    // Each page holds 52 signs, and 338 * 52 = 17576 = 26 * 26 * 26, one line for every
    // three-letter ending. The K list is one longer for its opening empty line.
    EXPECT_EQ(k.size(), 1 + kCallSignPages * 62);
    EXPECT_EQ(w[3 + 26], QString());
    EXPECT_EQ(w[3 + 52 + 1], QString());
    // The expected indents fit centring in 77 columns, rounded down: this text has 53 characters,
    // so (77 - 53) / 2 = 12.
    EXPECT_EQ(w[3 + 53 + 1], QString(12, QLatin1Char(' ')) +
                                 QStringLiteral("Data Source: CDBS Facility Table, ULS l_Ship Database"));
    EXPECT_EQ(w[3 + 53 + 2], QString(24, QLatin1Char(' ')) + QStringLiteral("And other Government Sources"));
    // The sign, year, blank and 14-character publisher make 20 characters, and (77 - 20) / 2
    // rounds down to 28. A longer name in SetUp would move this indent.
    EXPECT_EQ(w[3 + 53 + 3], QString(28, QLatin1Char(' ')) + QChar(0xA9) + QStringLiteral("2026 Acme Broadcast"));
    EXPECT_EQ(w[3 + 53 + 4], QString(30, QLatin1Char(' ')) + QStringLiteral("--Page 1 of 338--"));
    EXPECT_EQ(w[61], QString(QChar(12)));
    // 99 full pages come first, and offset 60 is the last foot line. Two more digits than on page
    // 1 make the text 19 characters, so the indent falls from 30 to 29.
    EXPECT_EQ(w[99 * 62 + 60], QString(29, QLatin1Char(' ')) + QStringLiteral("--Page 100 of 338--"));
    EXPECT_EQ(w.last(), QString(QChar(12)));
    EXPECT_EQ(w[w.size() - 2], QString(29, QLatin1Char(' ')) + QStringLiteral("--Page 338 of 338--"));
    EXPECT_EQ(k.last(), QString(QChar(12)));
}

TEST_F(CallSignFixture, AStoppedOrFailedRunReplacesNothing)
{
    {
        // The inner scope closes the file, which flushes the old text to disk before the run
        // starts.
        QFile old(K());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier list");
    }
    // The callback returns false once done reaches 20000, which stops the run. That is more than
    // the 17576 signs of one list, yet the old K file must be intact and no W file may appear.
    EXPECT_FALSE(WriteUnassignedCallSignLists(in, K(), W(), [](int done) { return done < 20000; }));
    EXPECT_EQ(testutil::CrLfLines(K()), QStringList{QStringLiteral("earlier list")});
    EXPECT_FALSE(QFileInfo::exists(W()));

    // The file name has underscores and capitals, so a message that merely quotes the path cannot
    // match the words searched for below.
    in.reservedPath = dir.filePath(QStringLiteral("Reserved_Call_List.db"));
    try {
        WriteUnassignedCallSignLists(in, K(), W());
        FAIL() << "a missing reserved call list was accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("reserved call list"), std::string::npos) << e.what();
    }
    EXPECT_EQ(testutil::CrLfLines(K()), QStringList{QStringLiteral("earlier list")});
}

TEST(CallSignLists, FileNamesFollowTheChosenName)
{
    // The letter goes before the file name, not the directory, and further dots in the name are
    // kept.
    EXPECT_EQ(LetterListPath(QStringLiteral("/tmp/out/calls.txt"), QLatin1Char('K')),
              QStringLiteral("/tmp/out/K_calls.txt"));
    EXPECT_EQ(LetterListPath(QStringLiteral("/tmp/out/my.calls.txt"), QLatin1Char('W')),
              QStringLiteral("/tmp/out/W_my.calls.txt"));
}

}  // namespace

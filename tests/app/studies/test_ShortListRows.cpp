/*
 * Checks the rows of text shown for the stations of an AM or FM job, from the single rules and
 * number forms up to whole rows read out of a job database. A test builds a job file in a
 * temporary directory, wraps its path and the program mode in a context, and asks for a station by
 * key. A found station gives 11 cells, whose meaning depends partly on the mode; an empty list
 * means there is no row to show. The relation names are shared state, so the fixture sets them up
 * before each row test.
 */
#include "app/studies/ShortListRows.h"

#include "ShortListFixture.h"
#include "tests/integration/StoredPowerColumns.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"

#include <QTemporaryDir>

#include <tuple>

#include <gtest/gtest.h>

namespace {

using namespace shortfix;

TEST(ShortListRules, AMRelationBoundsAreInclusive)
{
    // The relation follows the distance in kHz in either direction: 10 is still first adjacent, 15
    // and 20 are second, 30 is still third, and 31 gives an empty text.
    const struct { float f; const char* text; } cases[] = {
        {830, "CoChan"}, {840, "1st Adj"}, {820, "1st Adj"}, {815, "2st Adj"},
        {850, "2st Adj"}, {860, "3st Adj"}, {861, ""}, {1000, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AMRelationText(c.f, 830), QString::fromLatin1(c.text)) << c.f;
}

TEST(ShortListRules, FMRelationOfNeighbourChannels)
{
    // Channel 221: neighbours 222/220, 223/219, 224/218 and the IF pairs 274/168, 275/167.
    const struct { int chan, rel; } cases[] = {
        {221, 0}, {222, 1}, {220, 1}, {223, 2}, {219, 2}, {224, 3}, {218, 3},
        {274, 4}, {168, 4}, {275, 4}, {167, 4}, {225, -1}, {276, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FMRelation(c.chan, 221), c.rel) << c.chan;
}

TEST(ShortListRules, RuleWordsAndFormats)
{
    EXPECT_EQ(ShortListRuleText(19), QStringLiteral("Rule Error."));
    EXPECT_EQ(ShortListRuleText(44), QStringLiteral("Rule Error."));
    EXPECT_EQ(ShortListRuleText(17), QStringLiteral("Use Class Values"));
    // -1 has its own text, apart from the error text given for numbers such as 19 and 44.
    EXPECT_EQ(ShortListRuleText(-1), QStringLiteral("No record found."));
    EXPECT_EQ(ShortListRuleText(11), QStringLiteral("High-Power 213 converted to a 215 Directional."));
    EXPECT_EQ(FormatOneDecimal(0.04), QStringLiteral("0.0"));
    EXPECT_EQ(FormatOneDecimal(1234.56), QStringLiteral("1234.6"));
    // Power shows at least one decimal and at most three: 5 becomes 5.0, 0.25 stays, 1.23456 is
    // rounded to 1.235. FormatOneDecimal has exactly one, so 0.04 reads 0.0.
    EXPECT_EQ(FormatPower(5), QStringLiteral("5.0"));
    EXPECT_EQ(FormatPower(0.25), QStringLiteral("0.25"));
    EXPECT_EQ(FormatPower(1.23456), QStringLiteral("1.235"));
    EXPECT_EQ(ShortListCaptions(ModeAM)[6], QStringLiteral("Power"));
    EXPECT_EQ(ShortListCaptions(ModeFM)[10], QStringLiteral("Rule"));
}

class ShortRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Globals outlive a test, so they are reset before the mode is set; otherwise a row could
        // depend on which test ran earlier.
        ResetGlobals();
        Globals().gProgramMode = ModeFM;
        InitClasses();   // the shared relation names, set at start-up
    }
    QTemporaryDir tmp;
};

TEST_F(ShortRows, FMRowShowsDistanceRelationErpAndRule)
{
    const QString db = tmp.filePath(QStringLiteral("job.tdb"));
    // The last three numbers of a station are its ERP figures, and the row shows the greatest: 4
    // for the first station, 6 for the second. Channel 303 is 53 above the proposal's 250, hence
    // an IF relation, while 254 is four away and has none.
    MakeFmJob(db, {{1, " WAAA ", 250, 40.5, -100.0, 3.0, 2.5, 4.0},
                   {2, "WBBB", 303, 40.0, -100.0, QVariant(), 6.0, 2.0},
                   {3, "WCCC", 254, 40.0, -100.0, 1.0, 1.0, 1.0},
                   {4, "WDDD", 250, 40.0002, -99.9997, 1.0, 1.0, 1.0}});
    const ShortRowContext c = Context(db, ModeFM);
    const QStringList a = GetFMEntry(1, c);
    ASSERT_EQ(a.size(), 11);
    EXPECT_EQ(a[0], QString());
    EXPECT_EQ(a[1], QStringLiteral("WAAA"));
    // 47 CFR 73.208(c): half a degree of latitude at 40.25 N is 55.52 km, due north.
    EXPECT_EQ(a[2], QStringLiteral("55.5"));
    EXPECT_EQ(a[3], QStringLiteral("0.0"));
    EXPECT_EQ(a[4], QStringLiteral("A"));
    EXPECT_EQ(a[5], QStringLiteral("Co-Chan"));
    EXPECT_EQ(a[6], QStringLiteral("4"));
    EXPECT_EQ(a[7], QStringLiteral("350"));
    EXPECT_EQ(a[8], QStringLiteral("100"));
    EXPECT_EQ(a[9], QStringLiteral("77"));
    EXPECT_FALSE(a[10].isEmpty());
    const QStringList b = GetFMEntry(2, c);
    ASSERT_EQ(b.size(), 11);
    EXPECT_EQ(b[5], QStringLiteral("IF"));
    EXPECT_EQ(b[6], QStringLiteral("6"));   // a missing ERP never wins
    EXPECT_EQ(b[2], QStringLiteral("0.0"));
    // At 0.0 km (the proposal's own licence) no bearing is shown: 22 m north
    // and 26 m east of the centre would otherwise read 49.4 degrees.
    EXPECT_EQ(b[3], QString());
    // Station 4 lies near the centre, not on it as station 2 does. Its 34 m or so round to 0.0 km,
    // and the bearing is left blank to match the distance shown.
    const QStringList d = GetFMEntry(4, c);
    ASSERT_EQ(d.size(), 11);
    EXPECT_EQ(d[2], QStringLiteral("0.0"));
    EXPECT_EQ(d[3], QString());
    EXPECT_EQ(GetFMEntry(3, c)[5], QString());   // four channels away
    // An unknown key, a job file that does not exist and a mode without such rows all give an
    // empty list instead of throwing, so a caller must check the size before reading a cell.
    EXPECT_TRUE(GetFMEntry(9, c).isEmpty());
    EXPECT_TRUE(GetFMEntry(1, Context(tmp.filePath(QStringLiteral("none.tdb")), ModeFM)).isEmpty());
    EXPECT_TRUE(GetShortEntry(1, Context(db, ModeTV)).isEmpty());
    const auto at = ShortStationPosition(1, c);
    ASSERT_TRUE(at.has_value());
    EXPECT_DOUBLE_EQ(at->first, 40.5);
    EXPECT_DOUBLE_EQ(at->second, -100.0);
    EXPECT_FALSE(ShortStationPosition(9, c).has_value());
}

TEST_F(ShortRows, AMRowTakesInternationalStatusAndEmptyComment)
{
    const QString db = tmp.filePath(QStringLiteral("am.tdb"));
    // The key asked for is the first number (10), while cell 9 shows the third (1000). The first
    // station's own status is blank, so cell 7 takes LIC from its intl_tracking row.
    MakeAmJob(db, {{10, 100, 1000, "KAAA", 840, 40.0, -100.0, 5, "", "B", "LIC", nullptr},
                   {11, 101, 1001, "KBBB", 830, 40.0, -100.0, 0.25, "L", "", nullptr, "Night only"},
                   {12, 102, 1002, "KCCC", 861, 40.0, -100.0, 1, "", "C", nullptr, nullptr}});
    const ShortRowContext c = Context(db, ModeAM);
    const QStringList a = GetShortEntry(10, c);
    ASSERT_EQ(a.size(), 11);
    EXPECT_EQ(a[1], QStringLiteral("KAAA"));
    EXPECT_EQ(a[4], QStringLiteral("B"));
    EXPECT_EQ(a[5], QStringLiteral("1st Adj"));
    EXPECT_EQ(a[6], QStringLiteral("5.0"));
    EXPECT_EQ(a[7], QStringLiteral("LIC"));
    EXPECT_EQ(a[8], QStringLiteral("DA2"));
    EXPECT_EQ(a[9], QStringLiteral("1000"));
    EXPECT_EQ(a[10], QString());
    const QStringList b = GetShortEntry(11, c);
    ASSERT_EQ(b.size(), 11);
    EXPECT_EQ(b[4], QString());   // no intl_tracking row: the class stays empty
    EXPECT_EQ(b[5], QStringLiteral("CoChan"));
    EXPECT_EQ(b[6], QStringLiteral("0.25"));
    EXPECT_EQ(b[10], QStringLiteral("Night only"));
    const QStringList e = GetShortEntry(12, c);
    // 861 is 31 kHz from the proposal's 830, one past the third adjacent.
    EXPECT_EQ(e[5], QString());
    EXPECT_EQ(e[7], QString());   // empty status and no intl_tracking row
    EXPECT_TRUE(GetShortEntry(99, c).isEmpty());
}

}  // namespace

TEST_F(ShortRows, ATV6StationOfTheJobHasItsOwnRow)
{
    const QString db = tmp.filePath(QStringLiteral("job.tdb"));
    MakeFmJob(db, {{1, "WAAA", 250, 40.5, -100.0, 3.0, 2.5, 4.0}});
    {
        // The inner block closes this connection before the row is read through another one.
        db::Database d(db);
        // Positions are stored here in units of 1/14400 degree with west longitude positive: 100 W
        // goes in as +1440000, where the FM stations are given as -100.0. The blank after the call
        // sign must not show in the row.
        d.Execute(QStringLiteral("INSERT INTO tv6_data (application_id, lat, lon, antenna_id, fac_callsign)"
                                 " VALUES (66, ?1, ?2, NULL, 'KWNB-TV ')"),
                  static_cast<qint64>(40.3 * 14400), static_cast<qint64>(100.0 * 14400));
        d.Execute(QStringLiteral("INSERT INTO tv6x_data (application_id, haat_rc_mtr, rcamsl_horiz_mtr, effective_erp,"
                                 " vsd_service) VALUES (66, 300, 1100, 15, 'DT')"));
    }
    const QStringList r = GetFMEntry(66, Context(db, ModeFM));
    ASSERT_EQ(r.size(), 11);
    EXPECT_EQ(r[1], QStringLiteral("KWNB-TV"));
    // 47 CFR 73.208(c): 0.3 degree of latitude at 40.15 N is 33.31 km, due north.
    EXPECT_EQ(r[2], QStringLiteral("33.3"));
    EXPECT_EQ(r[3], QStringLiteral("0.0"));
    // A TV station has its service in the class cell, and the next cell reads TV6 instead of a
    // channel relation.
    EXPECT_EQ(r[4], QStringLiteral("DT"));
    EXPECT_EQ(r[5], QStringLiteral("TV6"));
    EXPECT_EQ(r[6], QStringLiteral("15"));
    EXPECT_EQ(r[7], QStringLiteral("1100"));
    EXPECT_EQ(r[8], QStringLiteral("300"));
    EXPECT_EQ(r[9], QString());  // no antenna number: non-directional
    EXPECT_EQ(r[10], QStringLiteral("TV Station."));
}

// A power another program left negative or no number is shown in the list as
// stored, in every power column the job's station tables declare: never as 0,
// never outweighed by the station's other figures.
TEST_F(ShortRows, APowerNoStudyCanUseIsShownAsStored)
{
    const QString fm = tmp.filePath(QStringLiteral("fm.tdb")), am = tmp.filePath(QStringLiteral("am.tdb"));
    MakeFmJob(fm, {{1, "WAAA", 250, 40.5, -100.0, 3.0, 2.5, 4.0}});
    MakeAmJob(am, {{10, 100, 1000, "KAAA", 840, 40.0, -100.0, 5, "", "B", "LIC", nullptr}});
    // Counts the cases really run. The loops below filter by table name, so a renamed table or
    // column would otherwise let the test pass without checking anything.
    int walked = 0;
    using Job = std::tuple<int, QString, const char*, int>;
    for (const auto& [mode, path, table, key] : {Job{ModeFM, fm, "fm_data", 1}, Job{ModeAM, am, "am_ant_sys", 10}}) {
        for (const integration::PowerColumn& col : integration::PowerColumnsOf(path)) {
            if (col.table != QLatin1String(table))
                continue;
            for (const integration::BadPower& bad : integration::BadPowers()) {
                const QString keyCol = mode == ModeAM ? QStringLiteral("ant_sys_id") : QStringLiteral("application_id");
                // The old value is kept, null included, and put back after each case. A bad figure
                // left behind would still be in the station when the next column is tried, and the
                // row could show that one instead.
                QVariant before;
                {
                    db::Database d(path);
                    before = d.QueryValue(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?1").arg(col.column, col.table, keyCol), key)
                                 .value_or(QVariant());
                    d.Execute(QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(col.table, col.column, keyCol),
                              bad.value, key);
                }
                const QStringList row = GetShortEntry(key, Context(path, mode));
                ASSERT_EQ(row.size(), 11) << col.column.toStdString();
                // The expected text carries its own quotes, so the cell is wrapped in them before
                // comparing; this also makes stray blanks visible in a failure.
                EXPECT_EQ(QStringLiteral("'%1'").arg(row[6]).toStdString(), bad.shown)
                    << table << "." << col.column.toStdString();
                db::Database(path).Execute(
                    QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3 = ?2").arg(col.table, col.column, keyCol), before, key);
                ++walked;
            }
        }
    }
    // Two bad values in each of 3 FM columns and 1 AM column make 8 cases.
    EXPECT_EQ(walked, 2 * 4);   // the three FM ERPs and the AM power, each bad value
}

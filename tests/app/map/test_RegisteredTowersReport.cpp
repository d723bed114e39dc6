/*
 * Writes the registered towers report from a small database and checks the text file it leaves,
 * line by line. The fixture stores four towers and fills one request with the site, the range and
 * the height limits; each test changes that request before it calls PrintASR again. The call
 * returns the number of towers written, or -1 when it wrote nothing, and the file is then read
 * back from the path in the request.
 */
#include "app/map/RegisteredTowersReport.h"

#include "platform/db/Database.h"
#include "tests/testmain/TextLines.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Towers : ::testing::Test {
    QTemporaryDir dir;
    asrreport::Request q;
    void SetUp() override
    {
        q.structDb = dir.filePath(QStringLiteral("struct.db"));
        // The database is local to the setup; the report gets only its path.
        db::Database d(q.structDb);
        d.Exec(QStringLiteral("CREATE TABLE Structure (s_ID TEXT, Lat REAL, Lon REAL, Height REAL, Site_AMSL REAL, "
                              "Type TEXT, Status TEXT)"));
        // Around 40 N 100 W (seconds of arc): heights at the limits, one too
        // tall, one far away.
        d.Exec(QStringLiteral("INSERT INTO Structure VALUES ('1000001', 144000, -360000, 45, 1234.5, 'TOWER', 'C'), "
                              "('1000002', 144036, -360036, 300, 800, 'MAST', 'C'), "
                              "('1000003', 144000, -360000, 301, 800, 'MAST', 'C'), "
                              "('1000004', 150000, -360000, 100, 800, 'TOWER', 'C')"));
        q.outFile = dir.filePath(QStringLiteral("towers.txt"));
        q.mapWidth_km = q.mapHeight_km = 100;
        q.siteLat = 40.0;
        q.siteLon = -100.0;
        q.mapRange_km = 30;
        q.minHeight_m = 45;
        q.maxHeight_m = 300;
    }
};

TEST_F(Towers, HeadAndOneLineATowerWithinRangeAndHeights)
{
    // Two of four remain: the limits 45 and 300 are inclusive, 301 m is too tall, and 150000
    // seconds is 41.67 degrees north, about 185 km away.
    EXPECT_EQ(asrreport::PrintASR(q), 2);
    const QStringList l = testutil::CrLfLines(q.outFile);
    ASSERT_EQ(l.size(), 8);
    EXPECT_EQ(l[0], QStringLiteral("Registered towers within 30km of 40:00:00North 100:00:00West"));
    EXPECT_EQ(l[1], QStringLiteral("  between 45-meters and 300-meters tall."));
    EXPECT_EQ(l[4], QStringLiteral("  Number       North        West       AGL    AMSL     Type"));
    // 144000 seconds of arc are 40:00:00; the second tower's 144036 seconds are 40:00:36.
    EXPECT_EQ(l[6], QStringLiteral("  1000001     40:00:00    100:00:00    45.0  1234.5   TOWER"));
    EXPECT_TRUE(l[7].startsWith(QStringLiteral("  1000002     40:00:36    100:00:36   300.0   800.0   MAST")));
}

TEST_F(Towers, RangeRulesFilterAndNothingToWrite)
{
    // A range of up to 200 km is used as it is, 250 is widened to 600, and 0 becomes 1.
    EXPECT_EQ(asrreport::SearchRange(250), 600);
    EXPECT_EQ(asrreport::SearchRange(0), 1);
    EXPECT_EQ(asrreport::SearchRange(200), 200);
    // A tower inside a shown contour is left out.
    q.insideContour = [](double lat, double) { return lat > 40.005; };
    // The second tower, at 40.01 degrees, counts as inside the contour; the first, at 40.0, does
    // not and is the one left.
    EXPECT_EQ(asrreport::PrintASR(q), 1);
    // No tower in the height range: no file, an earlier one stays.
    {
        QFile f(q.outFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    q.minHeight_m = 500;
    q.maxHeight_m = 600;
    EXPECT_EQ(asrreport::PrintASR(q), -1);
    EXPECT_EQ(testutil::CrLfLines(q.outFile), QStringList{QStringLiteral("earlier")});
    // An empty database path gives the same -1 as an empty result.
    q.structDb.clear();
    EXPECT_EQ(asrreport::PrintASR(q), -1);
}

}  // namespace

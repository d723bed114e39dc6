// The external spacing-list entry, the NCE openings reader and the LPFM grid.
#include "app/allocation/clsSPRIL.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/allocation/modNCESearchDatabase.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <cmath>

TEST(clsSPRIL, NewEntryIsEmpty)
{
    clsSPRIL e;
    EXPECT_EQ(e.FacID(), 0);
    EXPECT_EQ(e.AppID(), 0);
    EXPECT_EQ(e.Clear207(), 0.f);
    EXPECT_EQ(e.Chan(), 0);
    EXPECT_TRUE(e.ID().isEmpty());
    EXPECT_FALSE(e.Clear215().isValid());
    // Thirteen fields even when empty: number fields print 0, while text fields and the unset
    // Clear215 print nothing, so the line ends in a comma.
    EXPECT_EQ(e.CsvLine(), QStringLiteral(",,,0,,,,,0,0,0,0,"));
}

TEST(clsSPRIL, WritesConvertToTheStoredType)
{
    clsSPRIL e;
    e.setChan(QStringLiteral("6"));
    EXPECT_EQ(e.Chan(), 6);
    // Clear215 keeps what it was given, so "12.00" retains its decimals and "N/A" is accepted;
    // Clear207 turns the same text into the float 12.
    e.setClear215(QStringLiteral("12.00"));
    EXPECT_EQ(e.Clear215().toString(), QStringLiteral("12.00"));
    e.setClear207(QStringLiteral("12.00"));
    EXPECT_EQ(e.Clear207(), 12.f);
    e.setDistance(QStringLiteral("123.45"));
    EXPECT_EQ(e.Distance(), 123.45f);
    e.setClear215(QStringLiteral("N/A"));
    EXPECT_EQ(e.Clear215().toString(), QStringLiteral("N/A"));
    e.setAppID(1234567);
    // The key is the application number written as text, without separators.
    EXPECT_EQ(e.Key(), QStringLiteral("1234567"));
}

TEST(clsSPRIL, BadWritesRaiseAndKeepTheValue)
{
    clsSPRIL e;
    e.setChan(6);
    EXPECT_THROW(e.setChan(QVariant()), std::invalid_argument);
    EXPECT_THROW(e.setChan(QStringLiteral("six")), std::invalid_argument);
    // 40000 is a proper number but too large for the channel, and it is refused with the same
    // exception as a null or a word.
    EXPECT_THROW(e.setChan(40000), std::invalid_argument);
    // Each refused write must leave the stored value alone, so the 6 set at the start survives all
    // three.
    EXPECT_EQ(e.Chan(), 6);
    e.setCity(QStringLiteral("Austin"));
    EXPECT_THROW(e.setCity(QVariant()), std::invalid_argument);
    EXPECT_EQ(e.City(), QStringLiteral("Austin"));
}

TEST(clsSPRIL, CsvLineInFieldOrder)
{
    clsSPRIL e;
    e.setID(QStringLiteral("KXYZ"));
    e.setCity(QStringLiteral("Austin"));
    e.setState(QStringLiteral("TX"));
    e.setChan(QStringLiteral("250"));
    e.setClass(QStringLiteral("C2"));
    e.setStatus(QStringLiteral("LIC"));
    e.setPrefix(QStringLiteral("BLH"));
    e.setARN(QStringLiteral("20050101AAA"));
    e.setFacID(4711);
    e.setDistance(QStringLiteral("150.00"));
    e.setMin207(166);
    e.setClear207(QStringLiteral("-16.00"));
    e.setClear215(QStringLiteral("7.00"));
    EXPECT_EQ(clsSPRIL::CsvHeader(), QStringLiteral("ID,City,St,Chan,CL,Stat,Prefix,ARN,FID,Dist,Min 207,Clear 207,Clear 215"));
    // Number fields lose their trailing decimals ("150.00" prints 150, "-16.00" prints -16), while
    // Clear215 prints its text unchanged as 7.00.
    EXPECT_EQ(e.CsvLine(), QStringLiteral("KXYZ,Austin,TX,250,C2,LIC,BLH,20050101AAA,4711,150,166,-16,7.00"));
}

namespace {

// Writes a scan file with three points and returns its path. The database object closes on return,
// before a reader opens the file, and the caller's temporary directory must outlive the use of the
// path.
QString MakeNceDb(const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("scan.mdb"));
    db::Database d(path);
    d.Exec(QStringLiteral("CREATE TABLE data_points (Latitude REAL, Longitude REAL, Chan INTEGER, Pop INTEGER, "
                          "Status INTEGER, Source_DB TEXT);"));
    d.Execute(QStringLiteral("INSERT INTO data_points VALUES (?1, ?2, ?3, ?4, ?5, ?6);"), 30.0, -97.0, 205, 1000, 3,
              QStringLiteral("fm2024"));
    // This point carries a null population and lies exactly on a corner of the rectangle searched
    // below, so it serves both the bounds check and the null check.
    d.Execute(QStringLiteral("INSERT INTO data_points VALUES (?1, ?2, ?3, ?4, ?5, ?6);"), 30.5, -97.5, 210, nullptr, 1,
              QStringLiteral("fm2024"));
    // Lies outside the rectangles the tests search, so finding it would mean the filter is not
    // applied.
    d.Execute(QStringLiteral("INSERT INTO data_points VALUES (?1, ?2, ?3, ?4, ?5, ?6);"), 35.0, -90.0, 215, 5, 2,
              QStringLiteral("fm2024"));
    return path;
}

}  // namespace

TEST(NCEOpenings, RectangleIsInclusiveAndOrderFree)
{
    QTemporaryDir dir;
    const QString path = MakeNceDb(dir);
    const auto a = modNCESearchDatabase::GetNCEOpenings(path, 30.5, 29.5, -96.5, -97.5);
    // The same rectangle with both latitude and longitude bounds swapped must find the same two
    // points.
    const auto b = modNCESearchDatabase::GetNCEOpenings(path, 29.5, 30.5, -97.5, -96.5);
    ASSERT_EQ(a.size(), 2u);  // 30.5 / -97.5 lies on the bounds
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0].Chan, 205);
    EXPECT_EQ(a[0].Pop, 1000);
    EXPECT_EQ(a[0].Source_DB, QStringLiteral("fm2024"));
    EXPECT_EQ(a[1].Pop, 0);  // null population reads as 0, the rest as stored
    EXPECT_EQ(a[1].Chan, 210);
    EXPECT_EQ(a[1].Status, 1);
}

TEST(NCEOpenings, NothingToReadGivesOneEmptyElement)
{
    QTemporaryDir dir;
    const QString path = MakeNceDb(dir);
    QFile junk(dir.filePath(QStringLiteral("junk.mdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database");
    junk.close();
    // A file that does not exist and a file that is no database are treated alike: no exception,
    // one blank element.
    const QString cases[] = {dir.filePath(QStringLiteral("missing.mdb")), junk.fileName()};
    for (const auto& p : cases) {
        const auto r = modNCESearchDatabase::GetNCEOpenings(p, 29, 31, -98, -96);
        ASSERT_EQ(r.size(), 1u) << p.toStdString();
        EXPECT_EQ(r[0].Latitude, 0);
        EXPECT_TRUE(r[0].Source_DB.isEmpty());
    }
    // A readable file with no point inside the rectangle gives the same result, so a size of 1
    // alone does not tell a caller that something was found; the element's contents must be looked
    // at.
    const auto none = modNCESearchDatabase::GetNCEOpenings(path, 10, 11, 10, 11);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Chan, 0);
}

TEST(NCEOpenings, NumbersOutOfRangeAreAnOverflowNotAValue)
{
    struct Case {
        QVariant chan, pop;
    };
    // 32-bit fields: a value beyond them cannot be stored.
    const Case cases[] = {{QVariant(3.0e9), QVariant(1)},  {QVariant(205), QVariant(-3.0e10)},
                          {QVariant(1e308), QVariant(1)},  {QVariant(205), QVariant(-1e300)}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("scan.mdb"));
        {
            // The inner block closes the database before GetNCEOpenings opens the same file.
            db::Database d(path);
            // Chan and Pop are declared without a type, so SQLite stores the doubles as given
            // instead of converting them towards integers.
            d.Exec(QStringLiteral("CREATE TABLE data_points (Latitude REAL, Longitude REAL, Chan, Pop, Status, "
                                  "Source_DB TEXT);"));
            d.Execute(QStringLiteral("INSERT INTO data_points VALUES (30.0, -97.0, ?1, ?2, 1, 'x');"), c.chan, c.pop);
        }
        const auto r = modNCESearchDatabase::GetNCEOpenings(path, 29, 31, -98, -96);
        // One row was stored and one element comes back, so the size proves little; Latitude 0
        // instead of the stored 30 shows that the whole point was given up, not just the field
        // that overflowed.
        ASSERT_EQ(r.size(), 1u) << c.chan.toString().toStdString();
        EXPECT_EQ(r[0].Chan, 0);   // the file reads as having no points
        EXPECT_EQ(r[0].Latitude, 0);
    }
    // The largest values the fields hold still read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("scan.mdb"));
    {
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE data_points (Latitude REAL, Longitude REAL, Chan, Pop, Status, "
                              "Source_DB TEXT);"));
        d.Execute(QStringLiteral("INSERT INTO data_points VALUES (30.0, -97.0, 300, ?1, 1, 'x');"),
                  QVariant(2147483647.0));
    }
    const auto r = modNCESearchDatabase::GetNCEOpenings(path, 29, 31, -98, -96);
    // An empty result would also have one element; the Pop check below is what proves the row was
    // read.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].Pop, 2147483647);
}

// A pause lasts at least its length (a busy machine only makes it longer);
// a pause of 0 returns.
TEST(NCEOpenings, PauseWaitsAndZeroReturns)
{
    QElapsedTimer t;
    t.start();
    modNCESearchDatabase::Pause(0.1f);
    // The length is in seconds, so 0.1 means 100 ms; the bound leaves 5 ms of slack for timer
    // granularity.
    EXPECT_GE(t.elapsed(), 95);
    modNCESearchDatabase::Pause(0);
}

TEST(LPFMGrid, DmsAndMarketFile)
{
    // 40 + 45/60 + 12/3600 = 40.753333.
    EXPECT_NEAR(modLPFMGrid::DmsToDegrees(QStringLiteral("40-45-12")), 40.753333, 1e-6);
    EXPECT_THROW(modLPFMGrid::DmsToDegrees(QStringLiteral("40-45")), std::invalid_argument);
    // Qt's own number conversion accepts "nan" and "inf", so a successful conversion is not enough
    // to take a part as a coordinate.
    EXPECT_THROW(modLPFMGrid::DmsToDegrees(QStringLiteral("nan-0-0")), std::invalid_argument);
    EXPECT_THROW(modLPFMGrid::DmsToDegrees(QStringLiteral("40-inf-0")), std::invalid_argument);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("LPFM_Official_Coordinates.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    out << "1|1|New York|40-45-12|73-59-39|x\n";
    out << "2|7|Near|35-00-00|80-00-00|y\n";
    out << "3|9|Same place|35-00-00|80-00-00|z\n";
    // Closing the file makes the text stream flush its buffer first, so the reader finds the three
    // lines on disk.
    f.close();
    const auto list = modLPFMGrid::InitArbitron(path, 35.0, -80.0);
    EXPECT_FALSE(list.error.has_value());
    // The list has a fixed 156 places whatever the file holds; here three are read and 153 stay
    // blank.
    ASSERT_EQ(list.markets.size(), 156u);
    // The two markets at the centre (distance 0) keep their file order ahead
    // of the unread entries (also distance 0); New York comes last.
    const auto& ny = list.markets[155];
    EXPECT_EQ(ny.Name, QStringLiteral("New York"));
    EXPECT_NEAR(ny.Lat, 40.7533333, 1e-6);
    // The file gives west longitudes without a sign and the reader makes them negative: 73-59-39
    // becomes -(73 + 59/60 + 39/3600).
    EXPECT_NEAR(ny.Lon, -73.9941667, 1e-6);
    EXPECT_EQ(list.markets[0].Name, QStringLiteral("Near"));
    EXPECT_EQ(list.markets[1].Name, QStringLiteral("Same place"));
    EXPECT_TRUE(list.markets[2].Name.isEmpty());
}

TEST(LPFMGrid, BadLineStopsReadingUnsorted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("m.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    // The second line's latitude has only two parts, which stops the reading; the third line is
    // well formed but is not reached.
    f.write("1|1|Far|45-00-00|70-00-00|x\n2|2|Broken|45-00|70-00-00|x\n3|3|Never|35-00-00|80-00-00|x\n");
    f.close();
    const auto list = modLPFMGrid::InitArbitron(path, 35.0, -80.0);
    ASSERT_TRUE(list.error.has_value());
    // Sorting by distance would have moved this market behind the blank entries, so finding it at
    // 0 shows the sort was skipped after the error.
    EXPECT_EQ(list.markets[0].Name, QStringLiteral("Far"));  // not sorted
    EXPECT_TRUE(list.markets[2].Name.isEmpty());
}

// The market numbers and the coordinate parts of the market file are each one number as a whole:
// a line whose field only begins with one stops the reading there, naming the line, the field
// and the text as it stands (before, "12abc" was market 12). An empty market number is 0.
TEST(LPFMGrid, AFieldThatIsNotOneNumberStopsTheReadingByItsLineAndText)
{
    struct Case {
        const char* market;
        const char* seconds;
        int number;          // -1: refused
        const char* said;
    };
    // The rows cover what counts as one number: a leading plus sign or leading blanks are
    // accepted, trailing letters and a comma are not, and "2OOO" is spelt with letters O. "1e-400"
    // is too small for a double and would otherwise silently turn into 0, which is a market number
    // in its own right.
    const Case cases[] = {
        {"12abc", "12", -1, "market number \"12abc\" is not a number"},
        {"2OOO", "12", -1, "market number \"2OOO\" is not a number"},
        {"+95", "12", 95, ""},
        {" \t95", "12", 95, ""},
        {"1e-400", "12", -1, "market number \"1e-400\" is a number too small to hold (not 0)"},
        {"1e400", "12", -1, "market number \"1e400\" is a number too large to hold"},
        {"1,5", "12", -1, "market number \"1,5\" is not a number"},
        {"", "12", 0, ""},
        {"7", "12abc", -1, "coordinate part \"12abc\" of \"40-45-12abc\" is not a number"},
        {"7", "1,5", -1, "coordinate part \"1,5\" of \"40-45-1,5\" is not a number"},
        {"7", "+12", 7, ""},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("[") + c.market + "] [" + c.seconds + "]");
        const QString path = dir.filePath(QStringLiteral("m.csv"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("3|4|Before|35-00-00|80-00-00|x\n") + c.market + "|2|Here|40-45-" + c.seconds +
                "|73-59-39|x\n");
        f.close();
        const auto list = modLPFMGrid::InitArbitron(path, 35.0, -80.0);
        if (c.number < 0) {
            ASSERT_TRUE(list.error.has_value());
            // Both places are filled in one arg call, so a percent sign in the path cannot be
            // mistaken for a place to fill.
            EXPECT_EQ(*list.error, QStringLiteral("Line 2 of %1: %2").arg(path, QString::fromLatin1(c.said)));
            // What was read before the bad line stays, and the bad line leaves nothing behind, not
            // even the fields that were valid.
            EXPECT_EQ(list.markets[0].Name, QStringLiteral("Before"));
            EXPECT_TRUE(list.markets[1].Name.isEmpty());
        } else {
            EXPECT_FALSE(list.error.has_value());
            EXPECT_EQ(list.markets[155].Name, QStringLiteral("Here"));   // the farthest, sorted last
            EXPECT_EQ(list.markets[155].MarketNumber, c.number);
            EXPECT_NEAR(list.markets[155].Lat, 40.7533333, 1e-6);
        }
    }
}

TEST(LPFMGrid, GridListAndGeometry)
{
    modLPFMGrid::GridList g;
    // A new list already holds an entry at 0, 0, which is why this first Add is refused as a
    // duplicate and the first real grid lands at index 1.
    EXPECT_FALSE(g.Add(0, 0, true));  // equals the zero entry
    EXPECT_TRUE(g.Add(35.0, -80.0, false));
    // Only the position decides what is a duplicate; the different flag does not make this a new
    // grid.
    EXPECT_FALSE(g.Add(35.0, -80.0, true));
    ASSERT_EQ(g.entries().size(), 2u);
    EXPECT_EQ(g.entries()[1].PointsAcross, 30);

    const auto lines = modLPFMGrid::GridLines(g.entries()[1]);
    // Thirty spacings need 31 lines in each direction.
    ASSERT_EQ(lines.size(), 62u);  // 31 each way
    // The limits start inside out, so the first line replaces them.
    double minLat = 90, maxLat = -90, minLon = 180, maxLon = -180;
    for (const auto& l : lines) {
        minLat = std::min({minLat, l.lat1, l.lat2});
        maxLat = std::max({maxLat, l.lat1, l.lat2});
        minLon = std::min({minLon, l.lon1, l.lon2});
        maxLon = std::max({maxLon, l.lon1, l.lon2});
    }
    // The grid is half a degree wide and centred on its point: 35 - 0.25 = 34.75 and 35 + 0.25 =
    // 35.25, likewise for longitude. Thirty spacings across that make each one a minute.
    EXPECT_NEAR(minLat, 34.75, 1e-9);
    EXPECT_NEAR(maxLat, 35.25, 1e-9);
    EXPECT_NEAR(minLon, -80.25, 1e-9);
    EXPECT_NEAR(maxLon, -79.75, 1e-9);

    // Stands in for the map: it counts the calls, checks width and colour on each, and keeps the
    // outline's figures for the checks after drawing.
    struct Canvas : modLPFMGrid::LPFMGridCanvas {
        int lines = 0, outlines = 0;
        double dist = 0, x1 = 0, x2 = 0;
        void DrawLineOnMap(double, double, double, double, int w, int c) override
        {
            EXPECT_EQ(w, 1);
            EXPECT_EQ(c, 255);
            ++lines;
        }
        void DrawDistFromRectangle(double a, double b, double, double, double d, int w, int c) override
        {
            EXPECT_EQ(w, 2);
            EXPECT_EQ(c, 16711680);
            ++outlines;
            // Each call overwrites these, so they describe a single outline only because the count
            // below is 1.
            dist = d;
            x1 = a;
            x2 = b;
        }
    } canvas;
    modLPFMGrid::DrawGrids(g, 35.0, -80.0, canvas);
    // The list has two entries but only one grid's lines and one outline arrive, so the entry at
    // 0, 0 is not drawn.
    EXPECT_EQ(canvas.lines, 62);
    EXPECT_EQ(canvas.outlines, 1);
    EXPECT_EQ(canvas.dist, 39.0);
    EXPECT_LT(canvas.x1, 0);  // the north-east corner lies east: negative west offset
    EXPECT_GT(canvas.x2, 0);
}

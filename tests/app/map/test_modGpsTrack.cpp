// The GPS tracking logic: poll rate, fix light, the run's log and its reader,
// trail points and fixes stored as markers.
#include "app/map/modGpsTrack.h"

#include "platform/db/Database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <stdexcept>

using namespace modGpsTrack;

namespace {

// Opening with WriteOnly empties an existing file, so a test can write one path again and again.
// The helper returns void because ASSERT_TRUE needs that.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The file is read without text mode, so "\r\n" line ends reach the comparison unchanged. A file
// that cannot be opened gives empty bytes, which no expected log text equals.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(GpsTrack, PollIntervalFromTheRate)
{
    // The rate is turned from seconds into milliseconds, 7.5 giving 7500. Both limits, 5 and 3600,
    // are accepted, and values just outside them throw.
    struct Case {
        double rate_s;
        int ms;   // 0: refused
    } cases[] = {
        {10, 10000}, {7.5, 7500}, {5, 5000}, {3600, 3600000}, {4.999, 0}, {3600.5, 0}, {-20, 0},
    };
    for (const Case& c : cases) {
        if (c.ms)
            EXPECT_EQ(PollInterval_ms(c.rate_s), c.ms) << c.rate_s;
        else
            EXPECT_THROW(PollInterval_ms(c.rate_s), std::out_of_range) << c.rate_s;
    }
    // NaN compares false with both limits, so a check of the form "below 5 or above 3600" would
    // let it through.
    EXPECT_THROW(PollInterval_ms(std::nan("")), std::out_of_range);
}

TEST(GpsTrack, FixLight)
{
    // An invalid fix is red whatever its HDOP. For a valid one 1.5 is still green and 2.0 already
    // yellow.
    struct Case {
        bool valid;
        float hdop;
        std::int32_t colour;
    } cases[] = {
        {true, 0.9f, kGreen}, {true, 1.5f, kGreen}, {true, 2.0f, kYellow}, {true, 7.0f, kYellow}, {false, 0.9f, kRed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixLightColour(c.valid, c.hdop), c.colour) << c.hdop;
}

TEST(GpsTrack, FixLineAndHeader)
{
    // Positions are doubles written with 15 significant digits, so 11.516666666666667 ends in
    // ...667 after 13 decimals. The float fields use few enough digits that 84.4f reads 84.4 and
    // not its longer binary value.
    FixRecord f;
    f.utcDate = QStringLiteral("1994-03-23");
    f.utcTime = QStringLiteral("12:35:19");
    f.lat_deg = 48.1173;
    f.lon_deg = 11.516666666666667;
    f.heading_deg = 84.4f;
    f.amsl_m = 545.4f;
    f.speed_mph = 25.7774f;
    f.magneticVariation = QStringLiteral("3.1 W");
    f.satellites = 8;
    f.hdop = 0.9f;
    EXPECT_EQ(FixLine(f), QStringLiteral("1994-03-23,12:35:19,48.1173,11.5166666666667,84.4,545.4,25.7774,3.1 W,8,0.9"));
    EXPECT_EQ(GeneralNumber(-3.0, 7), QStringLiteral("-3"));
    // Rounding to 7 digits fills up with a zero instead of changing to exponent form; the small
    // number below stays in plain decimals too.
    EXPECT_EQ(GeneralNumber(12345678.0, 7), QStringLiteral("12345680"));
    EXPECT_EQ(GeneralNumber(0.0, 7), QStringLiteral("0"));
    EXPECT_EQ(GeneralNumber(0.00001234, 7), QStringLiteral("0.00001234"));
}

TEST(GpsTrack, LogNamesFollowTheJobFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir d(dir.path());
    const QString job = d.filePath(QStringLiteral("Tower1.fmj"));
    // The job's base name is put in lower case and followed by "gps" and a number of at least
    // three digits; the folder keeps its own spelling.
    EXPECT_EQ(NewLogPath(job), d.filePath(QStringLiteral("tower1gps001")));
    WriteFile(d.filePath(QStringLiteral("TOWER1GPS001")), "x");   // names compared without case
    EXPECT_EQ(NewLogPath(job), d.filePath(QStringLiteral("tower1gps002")));
    // Only the last extension is dropped, so a dot inside the job name stays.
    EXPECT_EQ(NewLogPath(d.filePath(QStringLiteral("my.site.fmj"))), d.filePath(QStringLiteral("my.sitegps001")));
    // An empty result stands for no job name or a folder that does not exist.
    EXPECT_FALSE(NewLogPath(QString()));
    EXPECT_FALSE(NewLogPath(QStringLiteral("/no/such/folder/job.fmj")));
    // The number is padded with zeros to three places, 7 giving "fullgps007", so that every
    // three-digit name is taken.
    for (int n = 1; n <= 999; ++n)
        WriteFile(d.filePath(QStringLiteral("fullgps%1").arg(n, 3, 10, QLatin1Char('0'))), "");
    EXPECT_EQ(NewLogPath(d.filePath(QStringLiteral("full.fmj"))), d.filePath(QStringLiteral("fullgps1001")));
}

TEST(GpsTrack, TwoRunsGiveTwoLogsEachWithTheHeader)
{
    QTemporaryDir dir;
    const QString job = QDir(dir.path()).filePath(QStringLiteral("Tower1.fmj"));
    // The log state is shared by the whole process, so the test clears it before it starts and
    // again at its end.
    ResetLog();
    EXPECT_FALSE(CreateSaveLog(QString()));   // no job: no log, and the search ends
    EXPECT_FALSE(Log().LogStarted);
    ASSERT_TRUE(CreateSaveLog(job));
    const QString first = Log().LogPath;
    FixRecord f;
    f.satellites = 4;
    AppendFix(f);
    ASSERT_TRUE(CreateSaveLog(job));   // started: nothing new
    EXPECT_EQ(Log().LogPath, first);
    // Only the flag is cleared. The next call then searches for a free name, finds 001 on disk and
    // takes 002.
    Log().LogStarted = false;          // "Shut Down"
    ASSERT_TRUE(CreateSaveLog(job));
    EXPECT_TRUE(first.endsWith(QStringLiteral("tower1gps001")));
    EXPECT_TRUE(Log().LogPath.endsWith(QStringLiteral("tower1gps002")));
    // A record with only the satellite count set has empty date, time and variation fields and a 0
    // in every other number field. The fix went to the first log alone, so the second holds just
    // its header.
    EXPECT_EQ(ReadFile(first), (kLogHeader + "\r\n,,0,0,0,0,0,,4,0\r\n").toLatin1());
    EXPECT_EQ(ReadFile(Log().LogPath), (kLogHeader + "\r\n").toLatin1());
    ResetLog();
}

TEST(GpsTrack, ReadingALog)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("track"));
    // The fields are date, time, latitude, longitude, heading, height, speed, variation,
    // satellites and HDOP. The heading is rounded before its range is checked, which is why 359.5
    // drops out while -0.4 stays as 0.
    const QByteArray lines =
        "d,t,75,180,359.4,0,0,v,5,1.99\r\n"        // limits accepted, 359.4 -> 359, green
        "d,t,75.0001,0,0,0,0,v,5,1\r\n"            // latitude out of range
        "d,t,0,-180,0,0,0,v,5,1\r\n"               // longitude -180 refused
        "d,t,-75,10,359.5,0,0,v,5,1\r\n"           // 359.5 -> 360: skipped
        "d,t,-75,10,0.5,0,0,v,5,2\r\n"             // 0.5 -> 0, HDOP 2 yellow
        "d,t,1,2,-0.4,0,0,v,5,\r\n"                // -0.4 -> 0, empty HDOP yellow
        "d,t,1,2,45,0,0,v,5,0,extra,more\r\n"      // eleven or more fields read as ten; HDOP 0 yellow
        "d,t,1,2\r\n"                              // short: skipped and counted
        "d,t,1,2,99999,0,0,v,5,1\r\n"              // heading beyond 16 bits: skipped and counted
        "d,t,3,4,90,0,0,v,5,1.5\r\n";              // a line after the damage still counts
    // Either header form is accepted with blanks around it, but its letter case must match.
    struct Case {
        QByteArray header;
        bool valid;
    } cases[] = {
        {kLogHeader.toLatin1(), true},
        {"  " + kLogHeaderShort.toLatin1() + " ", true},
        {kLogHeader.toUpper().toLatin1(), false},
        {"", false},
    };
    for (const Case& c : cases) {
        WriteFile(path, c.header + "\r\n" + lines);
        // The reader appends to the trail it is given and leaves it as it was when the header is
        // not valid.
        std::vector<clsLatLon> trail(1);   // a point already there stays first
        const LogReadResult r = ReadGpsLog(path, trail);
        EXPECT_EQ(r.validHeader, c.valid) << c.header.constData();
        if (!c.valid) {
            EXPECT_EQ(trail.size(), 1u);
            continue;
        }
        // The three counts cover all ten lines: 5 added, 3 out of range (latitude 75.0001,
        // longitude -180, heading 360) and 2 damaged.
        EXPECT_EQ(r.added, 5);
        EXPECT_EQ(r.outOfRange, 3);
        EXPECT_EQ(r.damaged, 2);
        ASSERT_EQ(trail.size(), 6u);
        // Each value is the heading in three digits, a bar and the colour in nine digits; 65280 is
        // green and 65535 yellow. Index i + 1 steps over the point that was there before.
        const char* values[] = {"359|000065280", "000|000065535", "000|000065535", "045|000065535", "090|000065280"};
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(QString::fromStdString(trail[i + 1].Value.toText()), QString::fromLatin1(values[i])) << i;
        EXPECT_EQ(trail[1].Lat, 75);
        EXPECT_EQ(trail[1].Lon, 180);
    }
    // An empty file is only an invalid header, whereas a missing file, checked at the end of this
    // test, throws.
    WriteFile(path, "");
    std::vector<clsLatLon> trail;
    EXPECT_FALSE(ReadGpsLog(path, trail).validHeader);

    // A number field is read whole: a line with one that is not all one number is skipped and named.
    struct Text {
        const char* lat;   // the latitude field of the log's one fix
        bool added;
        const char* said;  // the refusal, or "" when added
    };
    // A sign and surrounding white space are allowed. 1e-400 is refused because a double would
    // hold it as 0, which would pass for a real latitude.
    const Text texts[] = {
        {"3O.5", false, "Line 2, field 3 (latitude) is not a number: \"3O.5\""},
        {"00x10", false, "Line 2, field 3 (latitude) is not a number: \"00x10\""},
        {"30.5abc", false, "Line 2, field 3 (latitude) is not a number: \"30.5abc\""},
        {"+30.5", true, ""},
        {"\t30.5 ", true, ""},
        {"1e-400", false, "Line 2, field 3 (latitude) is a number too small to hold (not 0): \"1e-400\""},
        {"1e400", false, "Line 2, field 3 (latitude) is a number too large to hold: \"1e400\""},
    };
    for (const Text& t : texts) {
        WriteFile(path, kLogHeader.toLatin1() + "\r\nd,t," + t.lat + ",-81.25,45,0,0,v,5,1\r\n");
        // Without this the points of earlier cases would stay in the trail and the size check
        // would fail.
        trail.clear();
        const LogReadResult r = ReadGpsLog(path, trail);
        EXPECT_EQ(r.added, t.added ? 1 : 0) << t.lat;
        EXPECT_EQ(r.damaged, t.added ? 0 : 1) << t.lat;
        EXPECT_EQ(r.refused, t.added ? QStringList() : QStringList{QString::fromLatin1(t.said)}) << t.lat;
        if (t.added) {
            ASSERT_EQ(trail.size(), 1u);
            EXPECT_EQ(trail[0].Lat, 30.5);
        }
    }
    EXPECT_THROW(ReadGpsLog(QDir(dir.path()).filePath(QStringLiteral("missing")), trail), std::exception);
}

TEST(GpsTrack, TrailPointValue)
{
    std::vector<clsLatLon> trail;
    AddToGPSTrail(trail, 45, 30.0, -84.0, kGreen);
    EXPECT_EQ(QString::fromStdString(trail.back().Value.toText()), QStringLiteral("045|000065280"));
    // The split is made at every comma: quotes give no protection, and empty fields and trailing
    // blanks are kept.
    EXPECT_EQ(ParseText(QStringLiteral("a,\"b,c\",,d "), QLatin1Char(',')),
              (QStringList{"a", "\"b", "c\"", "", "d "}));
}

TEST(GpsTrack, MarkersFromFixes)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("job.tdb"));
    {
        // The inner block closes this connection before AddMarker opens the same file by its path.
        db::Database d(path);
        d.Exec(QStringLiteral("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, "
                              "ShowDot Bit, ShowRing Bit, RingRadius single)"));
        // A name that a LIKE pattern would match ("_" any one character).
        d.Execute(QStringLiteral("INSERT INTO markers (name, lat, lon) VALUES (?1, ?2, ?3)"), QStringLiteral("GPS:1_"),
                  439200, -1213200);
    }
    // A degree is 14400 units, so 30.5 * 14400 = 439200 and -84.25 * 14400 = -1213200.
    EXPECT_EQ(MarkerUnits(30.5), 439200);
    EXPECT_EQ(MarkerUnits(-84.25), -1213200);
    EXPECT_EQ(MarkerUnits(1.0 / 28800), 0);        // a half goes to the even neighbour
    // 3 / 28800 of a degree is 1.5 units, and its even neighbour is 2.
    EXPECT_EQ(MarkerUnits(3.0 / 28800), 2);
    // The cases build on each other and must run in this order. A duplicate needs the same name,
    // letter case aside, and the same position in units; a difference in either adds a row.
    struct Case {
        const char* name;
        double lat, lon;
        MarkResult result;
    } cases[] = {
        {"GPS:12:35:19", 30.5, -84.25, MarkResult::Added},
        {"GPS:12:35:19", 30.5, -84.25, MarkResult::Duplicate},     // same fix, same time
        {"gps:12:35:19", 30.5, -84.25, MarkResult::Duplicate},     // letter case aside
        {"GPS:12:35:20", 30.5, -84.25, MarkResult::Added},         // another time: a new row
        {"GPS:1x", 30.5, -84.25, MarkResult::Added},               // no pattern matching
        {"GPS:1_", 30.5, -84.25, MarkResult::Duplicate},
        {"GPS:12:35:19", 30.6, -84.25, MarkResult::Added},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddMarker(path, c.lat, c.lon, QString::fromLatin1(c.name)), c.result) << c.name;
    db::Database d(path, db::OpenMode::ReadOnly);
    // The row inserted at the start plus the four cases marked Added make 5.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM markers"))->toInt(), 5);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT lon FROM markers WHERE name = 'GPS:12:35:20'"))->toInt(), -1213200);
    EXPECT_EQ(AddMarker(QString(), 1, 1, QStringLiteral("x")), MarkResult::NoJob);
}

}  // namespace

/*
 * Feeds contour files held in memory to the readers for delimited, AMV, GC and AMC data, and
 * checks the station fields and the distance per azimuth that come out. Whatever the format, the
 * points are resampled around the circle, with gaps filled from the neighbouring points. Input
 * that can't be used has to end in a ContourImportError, whose message names the file. The last
 * test goes through a real file on disk, where the extension picks the reader.
 */
#include "app/contours/ContourImport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lays out an AMV text line by line: start line, station name, level, curve label, colour,
// latitude, longitude, then the points. The blanks around 35.25 and the CRLF ends check that
// fields are trimmed.
QByteArray Amv(const char* first, const char* colour, const char* points)
{
    return QByteArray(first) + "\r\nKAAA Night\r\n0.5 mV/m\r\nAM 0.5 mV/m\r\n" + colour +
           "\r\n 35.25 \r\n-97.5\r\n" + points;
}

// Lays out a GC text: the name is the first word of line two, the level is on line three and the
// centre on line four. Three lines are then skipped, so the points start on line eight.
QByteArray Con(const char* centre, const char* points)
{
    return QByteArray(" 1 , M\nWBBB-FM      x\n") + "Field strength   3.16   mV\n" + centre +
           "\nignored\nignored\nignored\n" + points;
}

TEST(ContourImport, DelimitedFilesResampleBetweenPoints)
{
    const ImportedContour c = ReadDelimitedContour("0,10\n90,20\n180,10\n270,20\n", ',', QStringLiteral("a.csv"));
    EXPECT_FALSE(c.HasStation);
    EXPECT_FLOAT_EQ(c.Dist[0], 10);
    // Azimuth 45 is halfway from 10 at 0 degrees to 20 at 90, which gives 15. Azimuth 315 is
    // halfway from 20 at 270 to 10 at 360, so the last point must join up with the first.
    EXPECT_NEAR(c.Dist[45], 15, 1e-4);
    EXPECT_NEAR(c.Dist[315], 15, 1e-4);
    // A third of the way from 10 to 20: 10 + 10 * 30 / 90 = 13.3333.
    EXPECT_NEAR(c.Dist[30], 13.3333, 1e-3);
    EXPECT_NEAR(c.Dist[60], 16.6667, 1e-3);

    // A single point has no neighbour to interpolate with, so its distance holds all the way
    // round.
    const ImportedContour one = ReadDelimitedContour("30,7.5\r\n", ',', QStringLiteral("b.csv"));
    for (float d : one.Dist)
        ASSERT_FLOAT_EQ(d, 7.5f);

    // Tabs; a short line and a one-field line are passed over; a later point
    // on the same azimuth wins; points off the circle or past 2000 km are dropped.
    const ImportedContour t =
        ReadDelimitedContour("x\nheading only\n10\t5\n10\t6\t extra\n400\t9\n20\t2500\n-1\t3\n", '\t',
                             QStringLiteral("c.tsv"));
    // Only the two points at azimuth 10 are usable, and the second replaces 5 with 6, so 6 fills
    // the circle.
    for (float d : t.Dist)
        ASSERT_FLOAT_EQ(d, 6.0f);
}

TEST(ContourImport, UnreadableFilesAreRefusedByName)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        char sep;
    };
    const Case cases[] = {
        {"only points off the circle", "400,5\n", ','},
        {"only distances too far", "10,2500\n", ','},
        {"negative azimuth", "-1,5\n", ','},
        {"commas in a tab file", "0,10\n90,20\n", '\t'},
        {"a heading line of words", "Azimuth,Distance\n0,10\n", ','},
    };
    for (const Case& c : cases) {
        // The exception is caught by hand because its message is compared too; reaching
        // ADD_FAILURE means that the file was accepted.
        try {
            ReadDelimitedContour(c.bytes, c.sep, QStringLiteral("x.csv"));
            ADD_FAILURE() << c.what;
        } catch (const ContourImportError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("x.csv is not a contour file this program can read.")) << c.what;
        }
    }
    // An empty file is said to be empty.
    try {
        ReadDelimitedContour(QByteArray(), ',', QStringLiteral("x.csv"));
        ADD_FAILURE() << "empty";
    } catch (const ContourImportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The CSV contour file is empty (0 bytes); no contour was read.\n\n"
                                              "File: x.csv"));
    }
}

TEST(ContourImport, AmvFile)
{
    const ImportedContour c = ReadAMVContour(Amv("Orbalyx contour file Start.", "FF,80,0", "0,10\n180,30\n"),
                                             QStringLiteral("k.amv"));
    EXPECT_TRUE(c.HasStation);
    EXPECT_EQ(c.ID, QStringLiteral("KAAA Night"));
    EXPECT_FLOAT_EQ(c.mVm, 0.5f);
    EXPECT_EQ(c.CurveLabel, QStringLiteral("AM 0.5 mV/m"));
    // The colour fields are hexadecimal, with red in the lowest byte: FF,80,0 is 255 + 128 * 256.
    // Blue is in the third byte, so 0,0,FF below gives 255 * 65536 = 16711680.
    EXPECT_EQ(c.Color, 255 + 256 * 128);
    EXPECT_DOUBLE_EQ(c.Site.Lat(), 35.25);
    EXPECT_DOUBLE_EQ(c.Site.Lon(), -97.5);
    // Halfway from 10 at 0 degrees to 30 at 180.
    EXPECT_NEAR(c.Dist[90], 20, 1e-4);
    EXPECT_EQ(ReadAMVContour(Amv("Orbalyx contour file Start.", "FF,0,0", "0,1\n"), QString()).Color, 255);
    EXPECT_EQ(ReadAMVContour(Amv("Orbalyx contour file Start.", "0,0,FF", "0,1\n"), QString()).Color, 16711680);

    // In turn: a start line in the wrong case, a colour that is not hexadecimal, a file without
    // points, and one that stops within its first line.
    for (const QByteArray& bad : {Amv("orbalyx contour file start.", "FF,0,0", "0,1\n"),
                                  Amv("Orbalyx contour file Start.", "red,0,0", "0,1\n"),
                                  Amv("Orbalyx contour file Start.", "FF,0,0", ""), QByteArray("Orbalyx contour")})
        EXPECT_THROW(ReadAMVContour(bad, QStringLiteral("k.amv")), ContourImportError) << bad.constData();
}

TEST(ContourImport, GcFile)
{
    const ImportedContour c = ReadGCContour(Con("40,30,0,75,15,0", "0,12\n"), QStringLiteral("WBBB.con"));
    EXPECT_EQ(c.ID, QStringLiteral("WBBB-FM"));
    EXPECT_FLOAT_EQ(c.mVm, 3.16f);
    // The centre is degrees, minutes and seconds, latitude first: 40 + 30 / 60 = 40.5. The
    // longitude is written without a sign and counts as west, so 75 + 15 / 60 becomes -75.25.
    EXPECT_DOUBLE_EQ(c.Site.Lat(), 40.5);
    EXPECT_DOUBLE_EQ(c.Site.Lon(), -75.25);
    EXPECT_EQ(c.CurveLabel, QStringLiteral("WBBB.con"));
    // This format yields no colour, so the optional stays empty instead of holding 0, which would
    // be black. The curve label is the file name.
    EXPECT_FALSE(c.Color.has_value());
    EXPECT_FLOAT_EQ(c.Dist[200], 12);
    EXPECT_THROW(ReadGCContour(Con("40,xx,0,75,15,0", "0,12\n"), QString()), ContourImportError);
    EXPECT_THROW(ReadGCContour(Con("40,30,0,75,15,0", ""), QString()), ContourImportError);
    EXPECT_THROW(ReadGCContour("2,M\n", QString()), ContourImportError);
    // A centre field that only begins with a number is no centre (before, "4O" was 4 degrees).
    EXPECT_THROW(ReadGCContour(Con("4O,30,0,75,15,0", "0,12\n"), QString()), ContourImportError);
    EXPECT_THROW(ReadGCContour(Con("40,30,0,75x,15,0", "0,12\n"), QString()), ContourImportError);
    // A leading plus sign and blanks or tabs around a number are still allowed.
    EXPECT_DOUBLE_EQ(ReadGCContour(Con("+40,30,0,\t75 ,15,0", "0,12\n"), QString()).Site.Lon(), -75.25);
}

// The station lines of a text AM contour are each one number (the level with its unit), or the
// file is refused; before, "35.25x" was a latitude of 35.25 and "2OOO" one of 2.
TEST(ContourImport, AmvStationFieldsAreWholeNumbers)
{
    // Varies only the level and the latitude, so a refusal can be put down to one of these two
    // fields.
    const auto amv = [](const char* level, const char* lat) {
        return QByteArray("Orbalyx contour file Start.\r\nKAAA Night\r\n") + level + "\r\nAM\r\nFF,0,0\r\n" + lat +
               "\r\n-97.5\r\n0,10\r\n";
    };
    struct Case {
        const char* level;
        const char* lat;
        bool read;
    };
    // The unit after the level may be left out, as in the last case. 1e400 is refused because it
    // is too large for a double, and 12,5 because a comma is no decimal point.
    const Case cases[] = {{"0.5 mV/m", "2OOO", false},  {"0.5 mV/m", "00x10", false}, {"0.5 mV/m", "35.25x", false},
                          {"0.5 mV/m", "+35.25", true}, {"0.5 mV/m", " \t35.25 ", true}, {"0.5 mV/m", "1e400", false},
                          {"0.5 mV/m", "12,5", false},  {"5abc mV/m", "35.25", false}, {"+0.5 mV/m", "35.25", true},
                          {"0.5", "35.25", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.level) + " / " + c.lat);
        if (c.read) {
            const ImportedContour r = ReadAMVContour(amv(c.level, c.lat), QStringLiteral("k.amv"));
            EXPECT_FLOAT_EQ(r.mVm, 0.5f);
            EXPECT_DOUBLE_EQ(r.Site.Lat(), 35.25);
        } else {
            EXPECT_THROW(ReadAMVContour(amv(c.level, c.lat), QStringLiteral("k.amv")), ContourImportError);
        }
    }
}

TEST(ContourImport, AmcFileUsesEveryAzimuthAndRefusesTruncation)
{
    ImportedContour in;
    in.ID = QStringLiteral("KCCC");
    in.CurveLabel = QStringLiteral("2 mV/m");
    in.mVm = 2;
    in.Color = 16711680;
    in.Site = GeoPlace::Nad83(13.45, 144.75);
    in.Dist.fill(20.0f);
    // Azimuths 0 to 4 differ from the rest so that skipped ones would show: with only every fifth
    // azimuth read, 1 would be interpolated between 10 and 20 and come out as 12.
    for (int a = 0; a < 5; ++a)
        in.Dist[static_cast<std::size_t>(a)] = 10.0f;
    in.Dist[100] = -1.0f;   // no value: filled between its neighbours
    const QByteArray bytes = WriteAMCContourForTesting(in);
    const ImportedContour c = ReadAMCContour(bytes, QStringLiteral("k.amc"));
    EXPECT_EQ(c.ID, in.ID);
    EXPECT_EQ(c.CurveLabel, in.CurveLabel);
    EXPECT_FLOAT_EQ(c.mVm, 2);
    EXPECT_EQ(c.Color, 16711680);
    EXPECT_DOUBLE_EQ(c.Site.Lat(), 13.45);
    EXPECT_DOUBLE_EQ(c.Site.Lon(), 144.75);
    // Every azimuth of the file, not every fifth one.
    for (int a = 0; a < 5; ++a)
        EXPECT_FLOAT_EQ(c.Dist[static_cast<std::size_t>(a)], 10) << a;
    EXPECT_FLOAT_EQ(c.Dist[5], 20);
    // Both neighbours, 99 and 101, hold 20, so the filled value is 20 as well.
    EXPECT_FLOAT_EQ(c.Dist[100], 20);

    // The cuts run from an empty file to one lacking just its last byte; even that one must be
    // refused.
    for (qsizetype cut : {qsizetype(0), qsizetype(10), bytes.size() / 2, bytes.size() - 1})
        EXPECT_THROW(ReadAMCContour(bytes.left(cut), QStringLiteral("k.amc")), ContourImportError) << cut;
    // A text length pointing past the end of the file.
    QByteArray longId = bytes;
    longId[0] = '\xff';
    longId[1] = '\xff';
    EXPECT_THROW(ReadAMCContour(longId, QStringLiteral("k.amc")), ContourImportError);
    // No usable distance at all.
    ImportedContour none = in;
    // Filling gaps needs at least one usable distance to start from.
    none.Dist.fill(-1.0f);
    EXPECT_THROW(ReadAMCContour(WriteAMCContourForTesting(none), QString()), ContourImportError);
}

TEST(ContourImport, FileByExtension)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString csv = dir.filePath(QStringLiteral("CONTOUR.CSV"));
    {
        // The inner block destroys f, which flushes and closes the file before it is read back.
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0,4\n");
    }
    // The extension is in capitals, so the match must ignore case.
    EXPECT_EQ(ContourImportKindOf(csv), ContourImportKind::Csv);
    EXPECT_FLOAT_EQ(ReadContourImportFile(csv).Dist[123], 4);
    EXPECT_EQ(ContourImportKindOf(QStringLiteral("a.txt")), ContourImportKind::Unknown);
    try {
        // A file that can't be opened gives the same message as an unreadable one, with the name
        // but not the folder.
        ReadContourImportFile(dir.filePath(QStringLiteral("missing.amv")));
        ADD_FAILURE();
    } catch (const ContourImportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("missing.amv is not a contour file this program can read."));
    }
}

}  // namespace

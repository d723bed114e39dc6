// The AM distance-to-contour report: head, the 36 table rows and the number
// pictures, in any locale.
#include "app/export/AMDistanceReport.h"
#include "platform/tools/GeoCalc.h"
#include "tests/testmain/PublishedPairs.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each value tells which entry it came from: Pattern[i] is 100 + i for 72 entries, shown five
// degrees apart, and Dist_to_Cont[a] is 10 + 10a for each whole degree. The row at 185.0 therefore
// shows Pattern[37] = 137 and Dist_to_Cont[185] = 1,860.
AMContourInfo Station()
{
    AMContourInfo c;
    c.ID = QStringLiteral(" WAAA-AM  ");
    c.Freq = 1230.0f;
    c.Descript = QStringLiteral("night, proposed");
    c.mVm = 0.5f;
    c.Site = GeoPlace::Nad83(41.82, -71.41);
    c.RMS = 1234.5;
    for (int i = 0; i < 72; ++i)
        c.Pattern[i] = 100.0f + i;
    for (int a = 0; a < 360; ++a)
        c.Dist_to_Cont[a] = 10.0 + a * 10.0;
    // These three break the regular run in the first table row, to show the thousands comma in a
    // pattern value and the rounding of 45.678 to 45.68.
    c.Pattern[0] = 123.45f;
    c.Pattern[36] = 1234.5f;
    c.Dist_to_Cont[0] = 45.678;
    return c;
}

TEST(AMDistanceReport, HeadTableAndPictures)
{
    // A comma locale must not reach the numbers.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QStringList l = amreport::ReportLines(Station(), 1.23);
    // Put back before the first assertion: the default locale holds for the whole process, and a
    // failing ASSERT_EQ leaves the test at once.
    QLocale::setDefault(before);
    ASSERT_EQ(l.size(), 17 + 36 + 1);
    struct Line {
        int index;
        const char* text;
    };
    const Line lines[] = {
        {0, "Station ID: WAAA-AM"},
        {1, "Station Freq: 1230.0 kHz"},
        {2, "Calc Freq: 1.23 MHz"},
        {3, "Latitude (NAD 83): 41-49-12"},
        {4, "Longitude (NAD 83): -71-24-36"},
        {6, "Comments: night, proposed"},
        {8, "RMS = 1,234.50"},
        {10, "Distance to the 0.5 mV/m Contour"},
        {11, "-------------------------------------------------------"},
        {17, "   0.0     123.45    45.68 |  180.0   1,234.50 1,810.00"},
        {18, "   5.0     101.00    60.00 |  185.0     137.00 1,860.00"},
        {52, " 175.0     135.00 1,760.00 |  355.0     171.00 3,560.00"},
        {53, "-------------------------------------------------------"},
    };
    for (const Line& x : lines)
        EXPECT_EQ(l[x.index].toStdString(), x.text) << x.index;
}

TEST(AMDistanceReport, AShortPathWritesNothing)
{
    QTemporaryDir tmp;
    const QDir dir(tmp.path());
    // Six characters with its blanks but four without them, and the name is refused.
    const QString shortPath = QStringLiteral(" a.tx ");
    EXPECT_FALSE(amreport::MakeAMReportFile(Station(), shortPath));
    EXPECT_FALSE(QFile::exists(shortPath.trimmed()));
    const QString out = dir.filePath(QStringLiteral("am.txt"));
    ASSERT_TRUE(amreport::MakeAMReportFile(Station(), out));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One line end for each of the 17 + 36 + 1 report lines, so the last line is ended too. The
    // file is opened without text mode, which keeps the carriage returns countable.
    EXPECT_EQ(f.readAll().count("\r\n"), 54);
}

}  // namespace

// A contour record made from a station's NAD 27 row reports the NAD 83 place it names, at each
// published pair; its NAD 27 figures print otherwise in whole seconds, so the shift shows.
TEST(AMDistanceReport, ASiteGivenInNad27IsReportedAtItsPublishedNad83Place)
{
    for (const published::Pair& p : published::kPairs) {
        AMContourInfo c = Station();
        c.Site = GeoPlace::Nad27(p.at27.lat, p.at27.lon);
        const QStringList l = amreport::ReportLines(c, 1.23);
        ASSERT_GT(l.size(), 4) << p.name;
        const QString lat = QString::fromStdString(GeoCalc::DegreesToDMS(p.at83.lat));
        const QString lon = QString::fromStdString(GeoCalc::DegreesToDMS(p.at83.lon));
        // One differing coordinate is enough. If both printed alike, the checks below would pass
        // even with no datum shift.
        ASSERT_TRUE(lat != QString::fromStdString(GeoCalc::DegreesToDMS(p.at27.lat)) ||
                    lon != QString::fromStdString(GeoCalc::DegreesToDMS(p.at27.lon)))
            << p.name << ": the two datums print alike";
        EXPECT_EQ(l[3].toStdString(), (QStringLiteral("Latitude (NAD 83): ") + lat).toStdString()) << p.name;
        EXPECT_EQ(l[4].toStdString(), (QStringLiteral("Longitude (NAD 83): ") + lon).toStdString()) << p.name;
    }
}

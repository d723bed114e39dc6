/*
 * Pins the text of the NIF sheets: number forms, the column header, one station's line, the
 * summary file and the names chosen on saving. Lines are split at bare commas and cells are
 * checked by position, so the header and the station line must keep the same column order. Both
 * begin with an empty, unnamed column, which puts the call sign at index 1.
 */
#include "app/studies/NIFSheets.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(NIFSheets, SumAndNumberForms)
{
    // Sums keep six significant digits, and a whole number keeps its bare point: 3 becomes "3.".
    // NIFNumber drops that point, hides binary noise such as 0.30000000000000004 and uses no
    // exponent.
    EXPECT_EQ(NIFSumForm(12.345678), QStringLiteral("12.3457mV/m"));
    EXPECT_EQ(NIFSumForm(0.5), QStringLiteral("0.5mV/m"));
    EXPECT_EQ(NIFSumForm(3), QStringLiteral("3.mV/m"));
    EXPECT_EQ(NIFSumForm(-1), QStringLiteral("-1.mV/m"));
    EXPECT_EQ(NIFNumber(812.25), QStringLiteral("812.25"));
    EXPECT_EQ(NIFNumber(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(NIFNumber(0.00001), QStringLiteral("0.00001"));
    EXPECT_EQ(NIFNumber(-84.5), QStringLiteral("-84.5"));
    EXPECT_EQ(NIFNumber(1234567.0), QStringLiteral("1234567"));
    // A float widened to double carries its rounding error into the later digits; asking for 7
    // significant digits gives back the number as written.
    EXPECT_EQ(NIFNumber(static_cast<float>(223.6068f), 7), QStringLiteral("223.6068"));
}

TEST(NIFSheets, HeaderAndStationLine)
{
    EXPECT_EQ(NIFSheetHeader(),
              QStringLiteral(",Callsign,Distance,Azimuth,Slant Dist,Class,Status,Country,Elev 1,Elev 2,Elev peak,"
                             "Field H Plane,Field 1km,Field 10%,Freq kHz,Mid Point Lat,Geo MP Lat,SkyWave Mult,"
                             "Include,RSS25 Include,RSS50 Include,Facility ID,Antenna ID,Application ID,"
                             "FCC Staff Comments"));
    AmNifStation_Type s;
    s.Call = QStringLiteral("WA,B");
    s.Dist = 812.25;
    s.Class = QStringLiteral("B");
    s.Country = QStringLiteral("US");
    s.Freq_kHz = 830;
    s.Include = true;
    // The two flags together show as 3 in the RSS50 column, while RSS25, left unset, shows 0.
    s.RSS50_Inc = RSS_Eligible | RSS_Selected;
    s.Fac_ID = 33;
    s.Ant_ID = 22;
    s.App_ID = 11;
    s.Comments = QStringLiteral("night, only");
    const QStringList f = NIFSheetLine(s).split(QLatin1Char(','));
    // The call sign holding a comma is quoted, so it splits in two here but
    // every later field keeps its place in a spreadsheet reader.
    EXPECT_TRUE(NIFSheetLine(s).startsWith(QStringLiteral(",\"WA,B\",812.25,0,0,B,,US,")));
    // A comma in the comments is dropped, not quoted as in the call sign, so the comment stays one
    // cell even in this plain split.
    EXPECT_EQ(f.last(), QStringLiteral("night only"));
    EXPECT_EQ(f.size(), 26);   // 25 fields and the quoted comma
    EXPECT_TRUE(NIFSheetLine(s).contains(QStringLiteral(",830,0,0,0,True,0,3,33,22,11,")));
}

TEST(NIFSheets, SummaryFileAndEmptyList)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath(QStringLiteral("a.csv"));
    // The empty list comes first because the same path is written later; after that the file's
    // absence would prove nothing.
    WriteNIFSummarySheet(path, 34.5, -84.25, 830, NIFSums{}, {});
    EXPECT_FALSE(QFile::exists(path));
    AmNifStation_Type s;
    s.Call = QStringLiteral("WAAA");
    s.Ant_ID = 1;
    WriteNIFSummarySheet(path, 34.5, -84.25, 830, NIFSums{1.5, 2, 3.25}, {s});
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("Lat = 34.5"));
    EXPECT_EQ(lines[1], QStringLiteral("Lon = -84.25"));
    EXPECT_EQ(lines[2], QStringLiteral("Freq = 830"));
    EXPECT_EQ(lines[3], QStringLiteral("RSS50 = 1.5mV/m"));
    EXPECT_EQ(lines[4], QStringLiteral("RSS25 = 2.mV/m"));
    EXPECT_EQ(lines[5], QStringLiteral("RSS00 = 3.25mV/m"));
    EXPECT_EQ(lines[6], NIFSheetHeader());
    EXPECT_TRUE(lines[7].startsWith(QStringLiteral(",WAAA,")));
}

}  // namespace

TEST(NIFSheets, NoValueIsAnEmptyCellNeverZero)
{
    AmNifStation_Type s;
    s.Call = QStringLiteral("KNSS");
    // NaN marks a value that is not there. Printed as 0 it would read as a computed field of
    // nothing.
    s.Field1 = s.Field10 = s.SkyWaveMult = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(NIFNumber(std::numeric_limits<double>::quiet_NaN()), QString());
    const QStringList cells = NIFSheetLine(s).split(QLatin1Char(','));
    ASSERT_GE(cells.size(), 18);
    EXPECT_EQ(cells[12], QString());  // Field 1km
    EXPECT_EQ(cells[13], QString());  // Field 10%
    EXPECT_EQ(cells[17], QString());  // SkyWave Mult
    EXPECT_EQ(cells[2], QStringLiteral("0"));  // a distance of 0 is still a number
}

TEST(NIFSheets, SaveAsNamesTheListAndTheSheetOnce)
{
    // A chosen .csv name, in either case, is kept for the sheet and the list swaps the ending:
    // Nif2.CSV gives Nif2.AM_NIF. With another ending or none, the list takes the name as typed
    // and the sheet adds .csv.
    struct Case {
        const char* chosen;
        const char* list;
        const char* sheet;
    } cases[] = {
        {"/j/a.AM_NIF", "/j/a.AM_NIF", "/j/a.AM_NIF.csv"},
        {"/j/nif1.csv", "/j/nif1.AM_NIF", "/j/nif1.csv"},
        {"/j/Nif2.CSV", "/j/Nif2.AM_NIF", "/j/Nif2.CSV"},
        {"/j/plain", "/j/plain", "/j/plain.csv"},
    };
    for (const Case& c : cases) {
        const NIFSavePaths p = NIFSaveAsPaths(QString::fromLatin1(c.chosen));
        EXPECT_EQ(p.list, QString::fromLatin1(c.list)) << c.chosen;
        EXPECT_EQ(p.sheet, QString::fromLatin1(c.sheet)) << c.chosen;
    }
}

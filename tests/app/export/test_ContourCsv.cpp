/*
 * Checks the CSV text that contourcsv makes from contour records: detail lines by bearing, terrain
 * lines by radial and point, and the summary of all groups. The fixture functions return fresh
 * records by value, so a test can change its own copy without touching another. The line tests
 * pick rows by index, counted after three head lines. The summary test compares a whole file byte
 * for byte, first in the locale the process has and then in a decimal-comma one, with lambdas
 * supplying the service, facility and terrain texts.
 */
#include "app/export/ContourCsv.h"
#include "tests/testmain/DecimalCommaLocale.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

namespace {

// The same distance and terrain height at every bearing make the detail rows easy to work out: 25
// km is 15.53 miles, and the last column is 470.5 - 380 = 90.5. The comma and quotes in the name
// force CSV quoting, with each inner quote doubled.
FMContourInfo Contour(int radials)
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("KNTK \"FM\", Lincoln"), 1234);
    c.Site = GeoPlace::Nad83(40.5826, -96.6211);
    c.Site_HAT = 400;
    // Each count used in these tests, 32767 included, fits in 16 bits, so the cast leaves it
    // unchanged.
    c.numRads = static_cast<std::int16_t>(radials);
    c.ant = QStringLiteral("Omni");
    c.Ant_AMSL = 470.5f;
    c.mERP = 6;
    c.Curve = 2;
    c.dBu = 60;
    c.Dist_to_Cont.fill(25.0f);
    c.Radial_HAT.fill(380.0f);
    return c;
}

}  // namespace

TEST(ContourCsv, DetailLinesByRadialCount)
{
    const QStringList eight = contourcsv::ContourDetailLines(Contour(8));
    // Three head lines and one row for each of the eight radials, 45 degrees apart.
    ASSERT_EQ(eight.size(), 11);
    QString name, key;
    // The key is read back from the identifier, so the expected line does not depend on how
    // MakeContourID lays it out.
    SplitContourID(Contour(8).ID, name, key);
    EXPECT_EQ(eight[1], QStringLiteral("\"KNTK \"\"FM\"\", Lincoln\", ") + key
                            + QStringLiteral(", 40.5826, -96.6211, 400, 8, Omni, 470.5, 50:10 , 60"));
    EXPECT_EQ(eight[3], QStringLiteral("000.0,25.000,15.53, 6.0000, 1.0000, 380.000, 90.500"));
    EXPECT_TRUE(eight[4].startsWith(QStringLiteral("045.0,")));
    EXPECT_TRUE(eight[10].startsWith(QStringLiteral("315.0,")));
    EXPECT_EQ(contourcsv::ContourDetailLines(Contour(360)).size(), 363);
    // More than 360 radials give no more than 360 rows; from 720 on, the counts tried below are
    // refused.
    EXPECT_EQ(contourcsv::ContourDetailLines(Contour(719)).size(), 363);

    // A directional antenna rotated 90 degrees takes bearing 0 from APat[270].
    FMContourInfo d = Contour(8);
    d.ant = QStringLiteral("12345");
    d.ant_rot = 90;
    d.APat.fill(0.5f);
    d.APat[270] = 0.8f;
    const QStringList dir = contourcsv::ContourDetailLines(d);
    // Bearing 0 less the rotation of 90 is -90, which wraps to 270. The field there is 0.8, and
    // power goes with its square: 6 * 0.64 = 3.84. The next row meets a field of 0.5, so its power
    // is 6 * 0.25 = 1.5.
    EXPECT_EQ(dir[3], QStringLiteral("000.0,25.000,15.53, 3.8400, 0.8000, 380.000, 90.500"));
    EXPECT_TRUE(dir[4].contains(QStringLiteral(", 1.5000, 0.5000, ")));

    for (int bad : {0, -8, 720, 721, 32767})
        EXPECT_THROW(contourcsv::ContourDetailLines(Contour(bad)), std::invalid_argument) << bad;
}

// Every height rises by one from radial to radial, so a figure shows which radial it came from.
// The highest, 121.5, is radial 11's maximum and the lowest, 100, is radial 0's minimum.
TEST(ContourCsv, RadialDetailsOfTwelveRadials)
{
    FMContourInfo c = Contour(360);
    for (int k = 0; k < 12; ++k) {
        HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(k)];
        h.NumRadials = 12;
        // Validity is kept as -1 for yes and 0 for no, and is printed as Yes or No.
        h.Valid = k == 5 ? 0 : -1;
        h.NumPoints = 2;
        h.Heights[0] = 100.0f + k;
        h.Heights[1] = 110.5f + k;
        h.MaxHeight = 110.5f + k;
        h.MinHeight = 100.0f + k;
        h.AvgHeight = 105.0f + k;
    }
    const QStringList lines = contourcsv::RadialDetailLines(c, 51, QStringLiteral("NED 3-sec"));
    // Twelve radials of two points each, with one line for each point.
    ASSERT_EQ(lines.size(), 3 + 24);
    // Radial 5 is not used but still counts in the highest, lowest and mean.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"KNTK \"\"FM\"\", Lincoln\", ")));
    // The 11 counts the used radials, while the mean 110.5 is that of all twelve averages, 1326 /
    // 12. Without radial 5 it would be 1216 / 11, about 110.55.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(", 400, 11, 121.5, 100, 110.5, NED 3-sec"))) << lines[1].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("000, 3.000, 100, Yes, 110.5, 100, 105, 1"));
    EXPECT_EQ(lines[4], QStringLiteral("000, 3.260, 110.5, Yes, 110.5, 100, 105, 2"));
    // Radial 5 starts ten lines into the table, after five radials of two points, and its bearing
    // is 5 * 30 = 150.
    EXPECT_EQ(lines[3 + 10], QStringLiteral("150, 3.000, 105, No, 115.5, 105, 110, 1"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("330, ")));
    // A zero count in the second radial alone is enough to refuse the record, though the first
    // still says 12.
    c.HAT_RadInfo[1].NumRadials = 0;
    EXPECT_THROW(contourcsv::RadialDetailLines(c, 51, QString()), std::invalid_argument);
}

// Radial k of r lies at 360 k / r degrees, shown to the nearest degree: with seven
// radials the last lies at 308.57, shown 309, not cut to 308.
TEST(ContourCsv, RadialDetailBearingsOfACountThatDoesNotDivide360AreRounded)
{
    FMContourInfo c = Contour(360);
    for (int k = 0; k < 7; ++k) {
        HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(k)];
        h.NumRadials = 7;
        h.Valid = -1;
        // One point for each radial gives one line for each bearing, so the loop below can step
        // line by line.
        h.NumPoints = 1;
    }
    const QStringList lines = contourcsv::RadialDetailLines(c, 51, QString());
    ASSERT_EQ(lines.size(), 3 + 7);
    QStringList bearings;
    for (int k = 0; k < 7; ++k)
        bearings << lines[3 + k].section(QLatin1Char(','), 0, 0);
    EXPECT_EQ(bearings.join(QLatin1Char(' ')).toStdString(), "000 051 103 154 206 257 309");
}

namespace {

// Takes the finished identifier rather than a name and key, so that a record without a key can be
// made too.
FMContourInfo SummaryRecord(const QString& id, std::int16_t visible)
{
    FMContourInfo c;
    c.ID = id;
    c.Visible = visible;
    return c;
}

// Three groups beside a deleted and an empty one; hidden contours (0 and the
// hidden fixed code) among the shown ones.
std::vector<contourcsv::SummaryGroup> SummaryFixture()
{
    FMContourInfo a = SummaryRecord(MakeContourID(QStringLiteral("WAAA-FM"), 1234567), ContourVisible::kShown);
    a.Adjacency = QStringLiteral("Protected");
    a.ant = QStringLiteral("Omni");
    a.Ant_AMSL = 512.5f;
    a.Chan = 250;
    a.StnClass = QStringLiteral("C1");
    a.Color = 255;
    a.dBu = 60;
    a.Site = GeoPlace::Nad83(40.5, -96.25);
    a.mERP = 100;
    a.Site_HAT = 300.25f;
    // The rule codes 4, 31 and 2 in this fixture come out as 207 omni, Translator and 215 omni.
    a.Station_Rule = 4;
    a.Tres = 8;

    FMContourInfo c = SummaryRecord(MakeContourID(QStringLiteral("Proposed \"B\", site"), kUserContourKey),
                                    ContourVisible::kFixedShown);
    c.ant = QStringLiteral("12345");
    c.Ant_AMSL = 100;
    c.ant_rot = 90;
    c.Chan = 221;
    c.StnClass = QStringLiteral("A");
    c.Color = 65280;
    c.Curve = 1;
    c.dBu = 54;
    c.Site = GeoPlace::Nad83(-33.5, 151.2);
    c.mERP = 6;
    c.Site_HAT = 20;
    c.Station_Rule = 31;
    c.Tres = 5;

    // An error state in Visible still counts as shown, so this record has its row in the summary.
    // Its terrain code 0 prints as Unknown.
    FMContourInfo e = SummaryRecord(QStringLiteral("short id"), ContourVisible::kHatError);
    e.Adjacency = QStringLiteral("Interfering");
    e.ant = QStringLiteral("Omni");
    e.Ant_AMSL = 75;
    e.Chan = 201;
    e.StnClass = QStringLiteral("A");
    e.Color = 16711680;
    e.Curve = 2;
    e.dBu = 40;
    e.Site = GeoPlace::Nad83(28.5, -81.25);
    e.mERP = 0.5f;
    e.Site_HAT = 10.5f;
    e.Station_Rule = 2;
    e.Tres = 0;

    // An eight-digit application id, as the newer filings carry.
    FMContourInfo k = a;
    // Copied once all of a's fields are set, so the two rows differ only in group, name, key and
    // the texts looked up by key. A change to a changes this row as well.
    k.ID = MakeContourID(QStringLiteral("KNTK"), 78847121);

    return {
        {QStringLiteral("Deleted"), {a}},
        {QStringLiteral("Study, North"),
         {a, SummaryRecord(MakeContourID(QStringLiteral("HIDDEN"), 7), ContourVisible::kHidden), c,
          SummaryRecord(MakeContourID(QStringLiteral("FIXED OFF"), kUserContourKey), ContourVisible::kFixedHidden)}},
        {QStringLiteral("Empty"), {}},
        {QStringLiteral("South"), {e, k}},
    };
}

}  // namespace

TEST(ContourCsv, SummaryOfAllContoursGoldenFile)
{
    // Both key lambdas append to this one vector, so a record that is looked up leaves its key
    // twice. The hidden record's key 7 must not turn up.
    std::vector<std::int32_t> asked;
    contourcsv::SummaryLookups lookups;
    lookups.service = [&asked](std::int32_t key) {
        asked.push_back(key);
        return key == 1234567 ? QStringLiteral("LIC") : key == 78847121 ? QStringLiteral("CP") : QString();
    };
    lookups.facility = [&asked](std::int32_t key) {
        asked.push_back(key);
        return key == 1234567 ? QStringLiteral("50010") : key == 78847121 ? QStringLiteral("65317") : QString();
    };
    // The trailing blanks must be gone in the file. Code 8 gets an empty text here yet prints as
    // NED 3-sec, so that name does not come from this lookup.
    lookups.terrainName = [](int code) { return code == 5 ? QStringLiteral("SRTM 1-sec   ") : QString(); };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("summary.csv"));
    contourcsv::ExportAllContourSummaryToCSV(path, SummaryFixture(), lookups);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray golden =
        "'Group', 'ID', 'Adjacency', 'Antenna', 'Antenna AMSL', 'Antenna Rotation','Channel', 'Class', 'Color', "
        "'Curve', 'dB(uV/m)', 'Latitude (NAD 83)', 'Longitude (NAD 83)','ERP(kW)', 'Avg Terrain AMSL', 'Station Rule', 'Terrain', 'App ID', "
        "'Service', 'Fac ID'\r\n"
        "\"Study, North\", WAAA-FM, Protected, Omni, 512.5, 0, 250, C1, 255, F(50:50), 60, +040:30:00, -096:15:00, "
        "100, 300.25, 207 omni, NED 3-sec, 1234567, LIC, 50010\r\n"
        "\"Study, North\", \"Proposed \"\"B\"\", site\", , 12345, 100, 90, 221, A, 65280, F(50:10), 54, -033:30:00, "
        "+151:12:00, 6, 20, Translator, SRTM 1-sec, User, User, User\r\n"
        "South, short id, Interfering, Omni, 75, 0, 201, A, 16711680, F(50:50), 40, +028:30:00, -081:15:00, 0.5, "
        "10.5, 215 omni, Unknown, , , \r\n"
        "South, KNTK, Protected, Omni, 512.5, 0, 250, C1, 255, F(50:50), 60, +040:30:00, -096:15:00, "
        "100, 300.25, 207 omni, NED 3-sec, 78847121, CP, 65317\r\n";
    EXPECT_EQ(f.readAll(), golden);
    f.close();
    // Facility first, then status; a user contour asks nothing, an identifier
    // without a key asks for application 0.
    EXPECT_EQ(asked, (std::vector<std::int32_t>{1234567, 1234567, 0, 0, 78847121, 78847121}));

    // The same bytes whatever the user's number format.
    const QString german = dir.filePath(QStringLiteral("de.csv"));
    {
        const DecimalCommaLocale de(LC_ALL);
        // Without a decimal-comma locale in force, equal bytes would prove nothing about number
        // formats.
        ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
        // The same lookups add their keys to asked again, so asked has to be compared before this
        // call.
        contourcsv::ExportAllContourSummaryToCSV(german, SummaryFixture(), lookups);
    }
    QFile g(german);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), golden);

    // A cancelled dialog's name (and any name under 5 characters) writes nothing.
    for (const QString& shortName : {QString(), QStringLiteral("a.cs")}) {
        contourcsv::ExportAllContourSummaryToCSV(shortName, SummaryFixture(), lookups);
        EXPECT_FALSE(QFile::exists(shortName));
    }
}

TEST(ContourCsv, SummaryTerrainNames)
{
    // No lookup is set, so the names below come from the export code itself, and 7, which has
    // none, falls back to its number.
    contourcsv::SummaryLookups none;
    const std::pair<int, const char*> cases[] = {{0, "Unknown"},    {1, "GLOBE 30-sec"}, {2, "USGS 3-sec"},
                                                 {3, "FCC 30-sec"}, {8, "NED 3-sec"},    {7, "Code 7"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(contourcsv::SummaryTerrainText(code, none), QString::fromLatin1(name)) << code;
    // A head line only when no group holds a shown contour.
    EXPECT_EQ(contourcsv::ContourSummaryLines({}, none).size(), 1);
}

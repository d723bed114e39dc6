/*
 * Runs the contour exporters on real files in a temporary folder and compares the bytes, file
 * names and coordinates they leave. FM, TV and AM records become a ContourShape through FromFM or
 * FromTV, and the shape goes with a GeoCalc to the writers of coordinate pairs, GEO and KML. Zero
 * distances make the expected coordinates known text, while the 30 and 45 km contour serves where
 * the geometry of a ring matters. The group tests depend on files left by the call before.
 */
#include "app/contours/ContourFile.h"
#include "app/contours/TVContourInfo.h"
#include "app/export/ContourExports.h"
#include "app/export/ExportText.h"
#include "platform/tools/GeoCalc.h"
#include "tests/testmain/DecimalCommaLocale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using namespace contourexport;

namespace {

// A file that cannot be opened reads as empty, so a missing export shows up as a mismatch with the
// expected bytes.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A contour 30 km out on every bearing except a bulge to 45 km at 90 degrees.
ContourShape Fixture(const QString& name = QStringLiteral("WXYZ-FM"))
{
    FMContourInfo r;
    r.ID = MakeContourID(name, 1234);
    r.Site = GeoPlace::Nad83(33.5, -87.2);
    // Red is the low byte: 255, 128 and 10 pack to 0x0A80FF, which the KML test finds again as
    // ff0A80FF, full opacity and then blue, green, red.
    r.Color = 255 | (128 << 8) | (10 << 16);
    r.Adjacency = QStringLiteral("Protected");
    r.Visible = ContourVisible::kShown;
    r.Dist_to_Cont.fill(30.0f);
    r.Dist_to_Cont[90] = 45.0f;
    return FromFM(r);
}

// Zero distance puts the whole ring on the site, so the expected coordinates need no geodesic
// arithmetic. Colour and adjacency stay as Fixture sets them.
ContourShape AtSite(const QString& name)
{
    ContourShape c = Fixture(name);
    c.dist.fill(0.0f);
    return c;
}

class ContourExportsTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder. Each test gets a new
    // fixture, so a name such as c.kml never meets an earlier test's file.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString file(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    GeoCalc flat{false};
};

}  // namespace

TEST_F(ContourExportsTest, RingClosesAndEveryPointLiesOnItsBearing)
{
    const ContourShape c = Fixture();
    const std::vector<LatLon> ring = ContourRing(c, flat);
    ASSERT_EQ(ring.size(), 361u);
    EXPECT_EQ(ring.front().lat, ring.back().lat);
    EXPECT_EQ(ring.front().lon, ring.back().lon);
    for (int b = 0; b < 360; ++b) {
        double d = 0, az = 0;
        // The two places are interleaved: site latitude, point longitude, point latitude, site
        // longitude. The calculator that made the ring also measures it, so agreement to a
        // millionth can be asked.
        flat.RangeBearing(c.site.Lat(), ring[b].lon, ring[b].lat, c.site.Lon(), d, az);
        EXPECT_NEAR(d, c.dist[b], 1e-6) << b;
        // remainder folds the difference into -180 to 180, so 359.9999999 for b = 0 counts as a
        // tiny error and not as nearly 360.
        EXPECT_NEAR(std::remainder(az - b, 360.0), 0.0, 1e-6) << b;
    }
}

TEST_F(ContourExportsTest, PairAndGeoFilesByteForByte)
{
    // Every point of a contour at zero distance is the site itself.
    const ContourShape c = AtSite(QStringLiteral("ABC"));
    ExportContourToLatLonSegs(file("pairs.txt"), c, flat);
    QByteArray pairs = "Latitude, Longitude (NAD 83 decimal degrees)\r\n";
    for (int i = 0; i < 361; ++i)
        pairs += "33.5, -87.2\r\n";
    EXPECT_EQ(ReadAll(file("pairs.txt")), pairs);

    ExportContourToGEO(file("one.geo"), c, flat);
    // A GEO record is one line: quoted name, point count, then the pairs with longitude first, the
    // reverse of the pair file.
    QByteArray geo = "\"ABC\",361";
    for (int i = 0; i < 361; ++i)
        geo += ",-87.2,33.5";
    EXPECT_EQ(ReadAll(file("one.geo")), geo + "\r\n");

    // A real ring: one line, 361 points, longitude first, last pair = first.
    ExportContourToGEO(file("ring.geo"), Fixture(), flat);
    const QList<QByteArray> fields = ReadAll(file("ring.geo")).trimmed().split(',');
    // Two leading fields and 2 x 361 = 722 numbers. Point n starts at field 2 + 2n, so the closing
    // point, n = 360, is in fields 722 and 723.
    ASSERT_EQ(fields.size(), 2 + 722);
    EXPECT_EQ(fields[0], "\"WXYZ-FM\"");
    EXPECT_EQ(fields[1], "361");
    EXPECT_EQ(fields[2], fields[722]);
    EXPECT_EQ(fields[3], fields[723]);
    EXPECT_LT(fields[2].toDouble(), 0);   // a US longitude
}

TEST_F(ContourExportsTest, ShortOrEmptyPathsWriteNothing)
{
    const QDir before(dir.path());
    ExportContourToGEO(QString(), Fixture(), flat);
    ExportContourToKML(QStringLiteral("a.kl"), Fixture(), flat);
    EXPECT_TRUE(ExportContourGroupToGEO(QString(), {Fixture()}, flat).isEmpty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(ContourExportsTest, KmlIsTheTemplateAndParsesWithAnAmpersand)
{
    ContourShape c = AtSite(QStringLiteral("A&B <FM>"));
    ExportContourToKML(file("c.kml"), c, flat);
    const QByteArray bytes = ReadAll(file("c.kml"));
    const QList<QByteArray> lines = bytes.split('\n');
    // 39 lines up to the opening coordinates tag, 361 points and 7 closing lines make 407, which
    // is 47 + 360. The fixed indexes 39, 400 and 406 below rest on this count.
    ASSERT_EQ(lines.size(), 47 + 360 + 1);   // the last line end leaves an empty tail
    for (int i = 0; i < lines.size() - 1; ++i)
        ASSERT_TRUE(lines[i].endsWith('\r')) << i;
    QByteArray head;
    for (int i = 0; i < 39; ++i)
        head += lines[i].chopped(1) + "\n";
    const QByteArray expectedHead =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
        "  <Document>\n"
        "    <description>Coordinates in NAD 83 (decimal degrees)</description>\n"
        "    <Style id=\"highlightPlacemark\">\n"
        "      <IconStyle>\n"
        "        <Icon>\n"
        "          <href>http://maps.google.com/mapfiles/kml/paddle/red-stars.png</href>\n"
        "        </Icon>\n"
        "      </IconStyle>\n"
        "    </Style>\n"
        // KML 2.2: both styles before the first feature.
        "    <Style id=\"OrbalyxContour\">\n"
        "      <LineStyle>\n"
        "        <width>1.5</width>\n"
        "        <color>ff0A80FF</color>            <!-- kml:color -->\n"
        "        <colorMode>normal</colorMode>      <!-- colorModeEnum: normal or random -->\n"
        "      </LineStyle>\n"
        "      <PolyStyle>\n"
        "        <color>ff0A80FF</color>\n"
        "        <fill>0</fill>\n"
        "      </PolyStyle>\n"
        "    </Style>\n"
        "    <Placemark>\n"
        "      <name>A&amp;B &lt;FM&gt;</name>\n"
        "      <description>Protected</description>\n"
        "      <styleUrl>#highlightPlacemark</styleUrl>\n"
        "      <Point>\n"
        "        <coordinates>-87.2,33.5,0</coordinates>\n"
        "      </Point>\n"
        "    </Placemark>\n"
        "    <Placemark>\n"
        "      <name>A&amp;B &lt;FM&gt;</name>\n"
        "      <styleUrl>#OrbalyxContour</styleUrl>\n"
        "      <Polygon>\n"
        "        <tessellate>1</tessellate>\n"
        "        <altitudeMode>clampToGround</altitudeMode>\n"
        "        <outerBoundaryIs>\n"
        "          <LinearRing>\n"
        "            <coordinates>\n";
    EXPECT_EQ(head, expectedHead);
    for (int i = 39; i < 39 + 361; ++i)
        EXPECT_EQ(lines[i], "              -87.2,33.5,0\r") << i;
    EXPECT_EQ(lines[400], "            </coordinates>\r");
    EXPECT_EQ(lines[406], "</kml>\r");

    QXmlStreamReader xml(bytes);
    QString firstName;
    // atEnd is also true after a parse error, so malformed XML ends the loop and hasError tells
    // the two apart. The first name element is that of the site's placemark.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QStringLiteral("name") && firstName.isEmpty())
            firstName = xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(firstName, QStringLiteral("A&B <FM>"));

    // A TV contour: its adjacency code as the description.
    std::array<float, 360> dist{};
    ExportContourToKML(file("tv.kml"), FromTV(MakeContourID(QStringLiteral("KTV"), 7), GeoPlace::Nad83(40, -100), dist, 0, 3), flat);
    EXPECT_TRUE(ReadAll(file("tv.kml")).contains("      <description>3</description>\r\n"));
}

// Whatever datum a contour's site was given in, the files hold it in the NAD 83
// they name: the grid's own example (data/nadcon/README.md), NAD 27
// 46.0656290 N, 120.0669370 W, is NAD 83 46.0654821 N, 120.0680908 W.
TEST_F(ContourExportsTest, ASiteGivenInNad27IsWrittenAtItsPublishedNad83Place)
{
    ContourShape c = AtSite(QStringLiteral("N27"));
    // The datum shift is about 0.00015 degrees of latitude and 0.00115 of longitude, hundreds of
    // times the tolerance, so a site written unshifted fails.
    c.site = GeoPlace::Nad27(46.0656290, -120.0669370);
    const QStringList kml = KmlLines(c, flat);
    const qsizetype point = kml.indexOf(QStringLiteral("      <Point>"));
    ASSERT_GE(point, 0);
    // Only the opening tag is removed; the third part still carries the closing tag and is counted
    // but not read as a number.
    const QStringList site = kml[point + 1].trimmed().remove(QStringLiteral("<coordinates>")).split(QLatin1Char(','));
    ASSERT_EQ(site.size(), 3);
    EXPECT_NEAR(site[0].toDouble(), -120.0680908, 5e-7);
    EXPECT_NEAR(site[1].toDouble(), 46.0654821, 5e-7);
    const QStringList pairs = LatLonPairLines(c, flat);
    ASSERT_EQ(pairs.size(), 1 + 361);
    const QStringList first = pairs[1].split(QStringLiteral(", "));
    EXPECT_NEAR(first[0].toDouble(), 46.0654821, 5e-7);
    EXPECT_NEAR(first[1].toDouble(), -120.0680908, 5e-7);
    // A contour record given the NAD 27 site, FM, TV and AM, is written the same.
    FMContourInfo fm;
    fm.ID = c.id;
    fm.Site = GeoPlace::Nad27(46.0656290, -120.0669370);
    TVContourInfo tv;
    tv.Site = GeoPlace::Nad27(46.0656290, -120.0669370);
    AMContourInfo am;
    am.ID = c.id;
    am.Site = GeoPlace::Nad27(46.0656290, -120.0669370);
    for (const ContourShape& shape : {FromFM(fm), FromTV(c.id, tv.Site, c.dist, 0, 0), FromFM(ReadAMCFile(am))}) {
        // value(1) gives an empty string if the line is missing, which then fails the size check
        // instead of reading out of range.
        const QStringList line = LatLonPairLines(shape, flat).value(1).split(QStringLiteral(", "));
        ASSERT_EQ(line.size(), 2);
        EXPECT_NEAR(line[0].toDouble(), 46.0654821, 5e-7);
        EXPECT_NEAR(line[1].toDouble(), -120.0680908, 5e-7);
    }
}

TEST_F(ContourExportsTest, SameBytesUnderAGermanLocale)
{
    ExportContourToKML(file("c.kml"), Fixture(), flat);
    ExportContourToLatLonSegs(file("p.txt"), Fixture(), flat);
    {
        // The reference files are written before this switch. Without a decimal-comma locale in
        // force the comparison would prove nothing, hence the assertion.
        const DecimalCommaLocale de(LC_ALL);
        ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
        ExportContourToKML(file("de.kml"), Fixture(), flat);
        ExportContourToLatLonSegs(file("de.txt"), Fixture(), flat);
    }
    EXPECT_EQ(ReadAll(file("de.kml")), ReadAll(file("c.kml")));
    EXPECT_EQ(ReadAll(file("de.txt")), ReadAll(file("p.txt")));
    // 33.5, -87.2 has one comma; with decimal commas it would have three. Trimming removes the
    // last line end, which would otherwise leave an empty line without a comma.
    for (const QByteArray& line : ReadAll(file("de.txt")).trimmed().split('\n'))
        EXPECT_EQ(line.count(','), 1) << line.constData();   // no decimal commas
}

TEST_F(ContourExportsTest, GroupExportsNeverOverwriteAndCleanNames)
{
    ContourShape hidden = Fixture(QStringLiteral("Hidden"));
    hidden.visible = false;
    const std::vector<ContourShape> group{Fixture(QStringLiteral("WXYZ")), hidden,
                                          Fixture(QStringLiteral("\u00bbWXYZ*")), Fixture(QStringLiteral("../up/KAB:C"))};
    const QString chosen = file("Study.geo");
    QFile keep(chosen);
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.write("mine");
    keep.close();

    const QStringList first = ExportContourGroupToGEO(chosen, group, flat);
    // The hidden contour is passed over. The third loses its mark and asterisk, becomes WXYZ like
    // the first and so gets _2. The last loses its slashes, its colon and one of two leading dots,
    // and stays in the folder.
    EXPECT_EQ(first, (QStringList{file("WXYZ.geo"), file("WXYZ_2.geo"), file(".upKABC.geo")}));
    const QStringList second = ExportContourGroupToGEO(chosen, group, flat);
    // Numbering goes on from the files on disk: WXYZ.geo and WXYZ_2.geo exist, so _3 and _4
    // follow.
    EXPECT_EQ(second, (QStringList{file("WXYZ_3.geo"), file("WXYZ_4.geo"), file(".upKABC_2.geo")}));
    EXPECT_TRUE(ReadAll(file("WXYZ_2.geo")).startsWith("\"WXYZ\",361,"));   // the mark is gone inside too
    EXPECT_EQ(ReadAll(chosen), QByteArray("mine"));   // the chosen file is neither deleted nor written

    const QString kml = file("Study.kml");
    const std::vector<ContourShape> two{Fixture(QStringLiteral("Proposed-WXYZ")), hidden,
                                        Fixture(QStringLiteral("Mexican-XHAB"))};
    // KML names start with the chosen base name and are numbered from _1, separately for each
    // contour name, so both get 1 here and 2 on the next call.
    EXPECT_EQ(ExportContourGroupToKML(kml, two, flat),
              (QStringList{file("Study_Proposed-WXYZ_1.kml"), file("Study_Mexican-XHAB_1.kml")}));
    EXPECT_EQ(ExportContourGroupToKML(kml, two, flat),
              (QStringList{file("Study_Proposed-WXYZ_2.kml"), file("Study_Mexican-XHAB_2.kml")}));
    EXPECT_FALSE(QFileInfo::exists(kml));
    EXPECT_TRUE(ExportContourGroupToKML(kml, {hidden}, flat).isEmpty());
}

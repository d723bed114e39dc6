// Polygons out and in as GEO lines and KML documents.
#include "DrawTestSupport.h"

#include "app/draw/modBMP.h"
#include "app/draw/modPolygonExchange.h"
#include "platform/tools/GeoCalc.h"

#include <cmath>

using namespace modPolygon;

namespace {

// Sends polygons out as one-line GEO text or KML documents and reads them back, comparing
// vertices, names and messages. A polygon keeps its points as kilometres west and north of an
// origin, the files hold longitude and latitude, and imports place their points about the map
// centre, which is either passed in or asked of the host. The fixture sets that centre and offers
// one triangle to most round trips. Refusals show up as a null or empty result together with the
// message recorded by the fake message box, so loops clear that record before each case.
constexpr double kLat = 38.9;
constexpr double kLon = -77.0;

// A polygon about the map centre through three or four geographic points.
std::shared_ptr<Polygon> FromPoints(const std::vector<std::pair<double, double>>& latLon)
{
    // The polygon's own origin is the map centre, the same one the imports use; otherwise the
    // offsets of an imported copy could not be compared with these.
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(kLat);
    p->SetZeroLon(kLon);
    for (const auto& [lat, lon] : latLon) {
        double north = 0, west = 0;
        // The conversion gives north before west, while AddPoint takes x, which is west, first.
        // The two are swapped on the next line on purpose.
        GeoCalc::Instance().LatLonToKm(kLat, kLon, lat, lon, north, west);
        p->AddPoint(static_cast<float>(west), static_cast<float>(north));
    }
    return p;
}

// Compares two polygons vertex by vertex. Points are numbered from 1, and the first index of Point
// selects x (1) or y (2).
void ExpectSameVertices(const Polygon& a, const Polygon& b)
{
    // A different count leaves this helper at once, so Point is not read past the shorter polygon.
    // The calling test itself goes on.
    ASSERT_EQ(a.pointcount(), b.pointcount());
    for (int i = 1; i <= a.pointcount(); ++i) {
        // The offsets are in kilometres, so the allowance of 0.002 is two metres.
        EXPECT_NEAR(a.Point(1, i), b.Point(1, i), 0.002) << "vertex " << i;  // whole metres
        EXPECT_NEAR(a.Point(2, i), b.Point(2, i), 0.002) << "vertex " << i;
    }
}

}  // namespace

// Gives each test a known map centre and a triangle about it. Message box, error log and repaint
// counter come from the base fixture.
class PolygonExchange : public DrawTest {
protected:
    void SetUp() override
    {
        DrawTest::SetUp();
        // Imports called without a centre ask this function for it. It is set again for every
        // test, so a test may clear it without harming the next.
        DrawHost().mapCentre = [] { return std::optional<GeoPlace>(GeoPlace::Nad83(kLat, kLon)); };
    }
    // The KML text written as the user's file `name` and imported as the
    // polygon tool's import does.
    PolygonImport ImportKml(const QByteArray& doc, const QString& name)
    {
        const QString path = Path(name);
        WriteAll(path, doc);
        // The import takes colour and weight by reference, so it needs variables and not literals.
        std::int32_t colour = 1, weight = 1;
        return ImportPolysFromKML(path, colour, weight, kLat, kLon);
    }
    // Built with the fixture and so before SetUp runs, which works because FromPoints uses the
    // constants and not the host's map centre.
    std::shared_ptr<Polygon> triangle = FromPoints({{38.95, -77.05}, {38.85, -76.95}, {38.90, -77.10}});
};

TEST_F(PolygonExchange, VectorsStartWithTheOrigin)
{
    std::vector<double> lats, lons;
    PolygonToVectors(*triangle, lats, lons);
    // Three vertices and the origin in front of them. Index 0 is the origin, so the vertices sit
    // at 1 to 3, the same numbers Point uses.
    ASSERT_EQ(lats.size(), 4u);
    EXPECT_EQ(lats[0], kLat);
    EXPECT_EQ(lons[0], kLon);
    // The offsets are kept as floats, so a vertex comes back to within 0.00001 degrees, about a
    // metre, while the origin above is compared exactly.
    EXPECT_NEAR(lats[1], 38.95, 1e-5);
    EXPECT_NEAR(lons[1], -77.05, 1e-5);
    EXPECT_NEAR(lons[3], -77.10, 1e-5);
}

TEST_F(PolygonExchange, GeoLineLayoutAndRoundTrip)
{
    const QString path = Path(QStringLiteral("tri.geo"));
    ASSERT_TRUE(ExportPolyToGEO(path, *triangle, true, QStringLiteral("A")));
    const QByteArray text = ReadAll(path);
    // The count is 4 for a triangle, because the pair that closes the ring is written and counted
    // too.
    EXPECT_TRUE(text.startsWith("\"A\",4,"));
    EXPECT_TRUE(text.endsWith("\r\n"));
    const QList<QByteArray> f = text.trimmed().split(',');
    // The name and the count, then a longitude and a latitude for each of the four pairs: ten
    // fields. The first pair is in fields 2 and 3, the closing one in 8 and 9.
    ASSERT_EQ(f.size(), 2 + 2 * 4);
    EXPECT_EQ(f[2], f[8]);  // the ring closed on its first vertex
    EXPECT_EQ(f[3], f[9]);
    std::vector<double> lats, lons;
    PolygonToVectors(*triangle, lats, lons);
    QString expected = QStringLiteral("\"A\",4");
    // The indexes start at 1 to leave out the origin at 0 and end with 1 again to close the ring.
    for (const std::size_t j : {1, 2, 3, 1})
        expected += QLatin1Char(',') + GeoNumber(lons[j]) + QLatin1Char(',') + GeoNumber(lats[j]);
    EXPECT_EQ(QString::fromLatin1(text), expected + QStringLiteral("\r\n"));
    EXPECT_EQ(GeoNumber(-77.05), QStringLiteral("-77.05"));  // general form: no trailing zeros
    EXPECT_EQ(GeoNumber(38.0), QStringLiteral("38"));
    EXPECT_EQ(GeoNumber(1.0 / 3.0), QStringLiteral("0.333333333333333"));  // 15 significant digits

    // An empty line tells the import to read the line from the file, and the text it read is
    // handed back through this variable.
    QString line;
    std::int32_t colour = 255, weight = 2;
    const auto back = ImportPolyFromGEO(path, line, colour, weight);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(line.isEmpty());  // handed back
    EXPECT_EQ(back->Name, VariantValue(std::string("A")));
    EXPECT_EQ(back->DrawColor, VariantValue(std::int32_t{255}));
    EXPECT_EQ(back->DrawWeight, VariantValue(std::int32_t{2}));
    // No centre was passed, so this value came from the host's map centre.
    EXPECT_EQ(back->ZeroLat(), kLat);
    ExpectSameVertices(*triangle, *back);
    // The export and the import together cause one repaint.
    EXPECT_EQ(repaints, 1);
}

TEST_F(PolygonExchange, UnnamedExportImportsUnderTheFileName)
{
    const QString path = Path(QStringLiteral("Site 7.geo"));
    ASSERT_TRUE(ExportPolyToGEO(path, *triangle, true, QString()));
    // Without a name the first field is a bare 1 and not a quoted text, which is how the import
    // knows to use the file's name instead.
    EXPECT_TRUE(ReadAll(path).startsWith("1,4,"));
    QString line;
    // With -1 in both, the import puts in the default values and writes them back. 16711680 is
    // 0xFF0000, which in the byte order tested by GetRGB below is blue 255 with no red or green.
    std::int32_t colour = -1, weight = -1;
    const auto back = ImportPolyFromGEO(path, line, colour, weight);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, VariantValue(std::string("Site 7")));
    EXPECT_EQ(colour, 16711680);  // the settings' defaults, handed back
    EXPECT_EQ(weight, 1);
}

TEST_F(PolygonExchange, GeoLinesMadeElsewhere)
{
    struct Case {
        const char* line;
        int vertices;
        const char* name;
    };
    // The number after the name counts coordinate pairs, the closing one included when there is
    // one. The case with too few fields still gives a polygon with its name but without vertices,
    // and a lone last number does not count as a pair.
    const Case cases[] = {
        {"\"Ring\",4,-77,38,-76,38,-76,39,-77,38", 3, "Ring"},      // closed: last pair dropped
        {"\"Open\",3,-77,38,-76,38,-76,39", 3, "Open"},             // unclosed: every vertex kept
        {"\"Odd\",3,-77,38,-76,38,-76,39,-75", 3, "Odd"},           // dangling field ignored
        {"\"A, B\",4,-77,38,-76,38,-76,39,-77,38", 3, "A, B"},      // comma inside the quoted name
        {"\"X\",1,-77", 0, "X"},                                     // fewer than four fields
        {"  \"Sp\", 3, -77 , 38 , -76, 38, -76, 39 \r", 3, "Sp"},   // blanks around the numbers
    };
    for (const auto& c : cases) {
        QString line = QString::fromLatin1(c.line);
        std::int32_t colour = 1, weight = 1;
        // The line is given, so the file is not needed and the path may lead nowhere.
        const auto p = ImportPolyFromGEO(QStringLiteral("/nowhere/x.geo"), line, colour, weight, kLat, kLon);
        ASSERT_NE(p, nullptr) << c.line;
        EXPECT_EQ(p->pointcount(), c.vertices) << c.line;
        EXPECT_EQ(p->Name, VariantValue(std::string(c.name))) << c.line;
    }
    // Too few fields give an empty polygon, but a word where a number belongs gives no polygon.
    QString bad = QStringLiteral("\"B\",3,-77,north,-76,38");
    std::int32_t colour = 1, weight = 1;
    EXPECT_EQ(ImportPolyFromGEO(QString(), bad, colour, weight, kLat, kLon), nullptr);
    // With no line given the file has to be read, and a missing one also gives a null result.
    QString none;
    EXPECT_EQ(ImportPolyFromGEO(Path(QStringLiteral("missing.geo")), none, colour, weight, kLat, kLon), nullptr);
}

TEST_F(PolygonExchange, ImportNeedsAMapCentre)
{
    // Takes away the centre that SetUp provided. The import below passes none either, so the
    // points have no origin to be measured from and the result is null.
    DrawHost().mapCentre = nullptr;
    QString line = QStringLiteral("\"A\",4,-77,38,-76,38,-76,39,-77,38");
    std::int32_t colour = 1, weight = 1;
    EXPECT_EQ(ImportPolyFromGEO(QString(), line, colour, weight), nullptr);
}

TEST_F(PolygonExchange, APolygonWithoutVerticesIsNotExported)
{
    Polygon empty;
    // One answer for each of the two exports, so that a question from the error trap finds a reply
    // waiting.
    msg->QueueAnswer(vbYes);
    msg->QueueAnswer(vbYes);
    EXPECT_FALSE(ExportPolyToGEO(Path(QStringLiteral("e.geo")), empty, true, QString()));
    EXPECT_FALSE(ExportPolyToKML(Path(QStringLiteral("e.kml")), empty, true, 0, QString(), 0, 0));
    // A refused export must not leave an empty file behind that looks like a result.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("e.geo"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("e.kml"))));
    // The failure is also written to the log under the module's and the function's name.
    EXPECT_NE(ErrorLog().find("Module; modPolygon: ExportPolyToGEO Line:"), std::string::npos);
}

TEST_F(PolygonExchange, KmlColourText)
{
    struct Case {
        std::int32_t colour;
        const char* text;
    };
    // The text is "ff" for full opacity followed by the colour as six hexadecimal digits, padded
    // with zeros: 10 becomes 00000A. The bytes are not reordered, because KML writes blue, green,
    // red and the colour value has red in its low byte as well.
    for (const auto& c : {Case{255, "ff0000FF"}, Case{10, "ff00000A"}, Case{0x123456, "ff123456"},
                          Case{0xABCDEF, "ffABCDEF"}}) {
        // The same file is written in each round, so the check also relies on an export replacing
        // what was there.
        const QString path = Path(QStringLiteral("c.kml"));
        ASSERT_TRUE(ExportPolyToKML(path, *triangle, true, c.colour, QString(), 0, 0));
        EXPECT_TRUE(ReadAll(path).contains(QByteArray("<color>") + c.text + "</color>")) << c.text;
    }
}

TEST_F(PolygonExchange, KmlDocumentAndRoundTrip)
{
    const QString path = Path(QStringLiteral("p.kml"));
    ASSERT_TRUE(ExportPolyToKML(path, *triangle, true, 255, QString(), 0, 0));
    const QByteArray doc = ReadAll(path);
    EXPECT_TRUE(doc.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\r\n"));
    EXPECT_FALSE(doc.contains("<Point>"));  // no site placemark for 0, 0 and no name
    // An unnamed polygon is named after its file, never left blank.
    EXPECT_TRUE(doc.contains("      <name>p</name>\r\n"));
    EXPECT_FALSE(doc.contains("<name></name>"));
    // Fourteen blanks and a minus sign mark a coordinate line here, as the longitudes are west and
    // so negative. A polygon east of Greenwich could not be counted in this way.
    EXPECT_EQ(doc.count("              -"), 4);  // three vertices and the closing one

    std::int32_t colour = -1, weight = -1;
    const auto back = ImportPolyFromKML(path, colour, weight);
    ASSERT_NE(back, nullptr);
    ExpectSameVertices(*triangle, *back);
    // The name was taken from the file on export and is now read from the document, not from the
    // path.
    EXPECT_EQ(back->Name, VariantValue(std::string("p")));

    // A name together with a site adds the site placemark. The characters with a meaning in XML
    // are there to show that they are escaped on the way out and restored on the way in.
    ASSERT_TRUE(ExportPolyToKML(path, *triangle, true, 255, QStringLiteral("KABC <FM> & co"), 38.9, -77.0));
    const QByteArray site = ReadAll(path);
    EXPECT_TRUE(site.contains("<coordinates>-77,38.9,0</coordinates>"));
    EXPECT_TRUE(site.contains("<name>KABC &lt;FM&gt; &amp; co</name>"));
    // The document now has two placemarks and the first holds just a point, so the import has to
    // pass over it to reach the polygon.
    const auto named = ImportPolyFromKML(path, colour, weight);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->Name, VariantValue(std::string("KABC <FM> & co")));
}

TEST_F(PolygonExchange, KmlDocumentLineByLine)
{
    // The whole document as the layout gives it, lines ended by CR LF; only
    // the coordinate numbers come from the polygon.
    std::vector<double> lats, lons;
    PolygonToVectors(*triangle, lats, lons);
    // Builds one coordinate line. The argument is the vertex number from 1, since index 0 in the
    // vectors is the origin.
    const auto tuple = [&](int j) {
        return QStringLiteral("              ") + GeoNumber(lons[static_cast<std::size_t>(j)]) + QLatin1Char(',') +
               GeoNumber(lats[static_cast<std::size_t>(j)]) + QStringLiteral(",0");
    };
    // The fixed opening of the document, ending with the style of the site placemark. That style
    // is written even when no site is given.
    QStringList head = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"),
        QStringLiteral("  <Document>"),
        QStringLiteral("    <Style id=\"highlightPlacemark\">"),
        QStringLiteral("      <IconStyle>"),
        QStringLiteral("        <Icon>"),
        QString(),  // the icon address, checked below
        QStringLiteral("        </Icon>"),
        QStringLiteral("      </IconStyle>"),
        QStringLiteral("    </Style>"),
    };
    // The placemark of the site, present in the second export alone. Its longitude comes first,
    // although the export takes latitude before longitude.
    const QStringList site = {
        QStringLiteral("    <Placemark>"),
        QStringLiteral("      <name>WXYZ</name>"),
        QStringLiteral("      <description> Orbalyx Polygon </description>"),
        QStringLiteral("      <styleUrl>#highlightPlacemark</styleUrl>"),
        QStringLiteral("      <Point>"),
        QStringLiteral("        <coordinates>-77.25,38.5,0</coordinates>"),
        QStringLiteral("      </Point>"),
        QStringLiteral("    </Placemark>"),
    };
    // KML 2.2: the Document's styles come before its features.
    const QStringList polygonStyle = {
            QStringLiteral("    <Style id=\"OrbalyxPolygon\">"),
            QStringLiteral("      <LineStyle>"),
            QStringLiteral("        <width>1.5</width>"),
            QStringLiteral("        <color>ff0000FF</color>            <!-- kml:color -->"),
            QStringLiteral("        <colorMode>normal</colorMode>      <!-- colorModeEnum: normal or random -->"),
            QStringLiteral("      </LineStyle>"),
            QStringLiteral("      <PolyStyle>"),
            QStringLiteral("        <color>ff0000FF</color>"),
            QStringLiteral("        <fill>0</fill>"),
            QStringLiteral("      </PolyStyle>"),
            QStringLiteral("    </Style>"),
    };
    // The closing part with the polygon. The name is a parameter because it is the file's base
    // name in the first export and the given name in the second.
    const auto polygonPart = [&](const QString& name) {
        QStringList l = {
            QStringLiteral("    <Placemark>"),
            QStringLiteral("      <name>") + name + QStringLiteral("</name>"),
            QStringLiteral("      <styleUrl>#OrbalyxPolygon</styleUrl>"),
            QStringLiteral("      <Polygon>"),
            QStringLiteral("        <tessellate>1</tessellate>"),
            QStringLiteral("        <altitudeMode>clampToGround</altitudeMode>"),
            QStringLiteral("        <outerBoundaryIs>"),
            QStringLiteral("          <LinearRing>"),
            QStringLiteral("            <coordinates>"),
            tuple(1), tuple(2), tuple(3), tuple(1),  // the ring closed on its first vertex
            QStringLiteral("            </coordinates>"),
            QStringLiteral("          </LinearRing>"),
            QStringLiteral("        </outerBoundaryIs>"),
            QStringLiteral("      </Polygon>"),
            QStringLiteral("    </Placemark>"),
            QStringLiteral("  </Document>"),
            QStringLiteral("</kml>"),
        };
        return l;
    };
    // Compares a document with the expected lines. The order of its checks matters: the closing CR
    // LF is confirmed before the empty last element is taken off, and the sizes are compared
    // before the lines are indexed.
    const auto check = [&](const QByteArray& doc, const QStringList& expected) {
        EXPECT_FALSE(doc.startsWith("\xEF\xBB\xBF"));  // no byte-order mark
        ASSERT_TRUE(doc.endsWith("</kml>\r\n"));
        QStringList lines = QString::fromUtf8(doc).split(QStringLiteral("\r\n"));
        lines.removeLast();  // after the last CR LF
        ASSERT_EQ(lines.size(), expected.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i == 6) {
                EXPECT_TRUE(lines[i].startsWith(QStringLiteral("          <href>"))) << lines[i].toStdString();
                EXPECT_TRUE(lines[i].endsWith(QStringLiteral("</href>"))) << lines[i].toStdString();
                continue;
            }
            EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        }
    };

    const QString path = Path(QStringLiteral("exact.kml"));
    ASSERT_TRUE(ExportPolyToKML(path, *triangle, true, 255, QString(), 0, 0));
    // Without a site the polygon's placemark follows directly on the styles.
    check(ReadAll(path), head + polygonStyle + polygonPart(QStringLiteral("exact")));
    ASSERT_TRUE(ExportPolyToKML(path, *triangle, true, 255, QStringLiteral("WXYZ"), 38.5, -77.25));
    // With a site its placemark stands between the styles and the polygon, so both styles still
    // come before the first feature.
    check(ReadAll(path), head + polygonStyle + site + polygonPart(QStringLiteral("WXYZ")));
}

TEST_F(PolygonExchange, KmlMadeByAnotherProgram)
{
    // The same triangle as other software may write it: a namespace prefix on the elements, nested
    // folders, blanks round the name, tabs and empty lines between the points, altitudes, and an
    // inner ring that must not be taken for the outline.
    const QByteArray kml =
        "<?xml version='1.0' encoding='UTF-8'?>\n"
        "<kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\">\n"
        " <kml:Document><kml:Folder><kml:Placemark>\n"
        "  <kml:name>  Service Area </kml:name>\n"
        "  <kml:Polygon><kml:outerBoundaryIs><kml:LinearRing>\n"
        "   <kml:coordinates>\n"
        "\t-77.05,38.95,120.5 \n   -76.95,38.85,0\t-77.10,38.90,33\n\n"
        "    -77.05,38.95,120.5\n"
        "   </kml:coordinates>\n"
        "  </kml:LinearRing></kml:outerBoundaryIs>\n"
        "  <kml:innerBoundaryIs><kml:LinearRing><kml:coordinates>0,0 1,1 1,0</kml:coordinates></kml:LinearRing></kml:innerBoundaryIs>\n"
        "  </kml:Polygon>\n"
        " </kml:Placemark></kml:Folder></kml:Document>\n"
        "</kml:kml>\n";
    const QString path = Path(QStringLiteral("other.kml"));
    WriteAll(path, kml);
    // Colour and weight other than -1 are kept and given to the polygon, as the check on 7 shows.
    std::int32_t colour = 7, weight = 3;
    const auto p = ImportPolyFromKML(path, colour, weight);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, VariantValue(std::string("Service Area")));
    EXPECT_EQ(p->DrawColor, VariantValue(std::int32_t{7}));
    // Agreement with the triangle shows that the altitudes are ignored, the order of the points is
    // kept and the closing point is dropped.
    ExpectSameVertices(*triangle, *p);

    // A document without an outline gives a null result and not an empty polygon.
    WriteAll(path, "<kml><Document/></kml>");
    msg->QueueAnswer(vbYes);
    EXPECT_EQ(ImportPolyFromKML(path, colour, weight), nullptr);
}

// Elements nested far deeper than any real document (a hostile file) are
// searched without recursion: the outline deep inside is still found, and a
// deep file without one is refused as usual, instead of overflowing the stack.
TEST_F(PolygonExchange, DeeplyNestedKmlIsSearchedSafely)
{
    // Enough levels to exhaust an ordinary stack if one call were made for each of them.
    constexpr int kDepth = 200000;
    const auto nested = [](const QByteArray& inner) {
        QByteArray kml = "<kml><Document>";
        // One level costs 17 bytes, 8 for the opening and 9 for the closing tag. For 200000 levels
        // that is 3.4 million bytes, reserved once so that the text does not grow step by step.
        kml.reserve(kDepth * 17 + inner.size() + 64);
        for (int i = 0; i < kDepth; ++i)
            kml += "<Folder>";
        kml += inner;
        for (int i = 0; i < kDepth; ++i)
            kml += "</Folder>";
        return kml + "</Document></kml>";
    };
    const QString path = Path(QStringLiteral("deep.kml"));
    WriteAll(path, nested("<Placemark><name>Deep</name><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                          "-77.05,38.95 -76.95,38.85 -77.10,38.90 -77.05,38.95"
                          "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"));
    std::int32_t colour = 7, weight = 3;
    const auto p = ImportPolyFromKML(path, colour, weight);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, VariantValue(std::string("Deep")));
    ExpectSameVertices(*triangle, *p);

    // The same depth without a polygon, so the whole tree is searched before the import gives up.
    WriteAll(path, nested("<Placemark><name>None</name></Placemark>"));
    msg->QueueAnswer(vbYes);
    EXPECT_EQ(ImportPolyFromKML(path, colour, weight), nullptr);
}

TEST_F(PolygonExchange, VectorArrayChainsEndAtZeroOrMinus999)
{
    // Each entry is longitude, then latitude. The fifth entry begins with -999 and ends the chain,
    // so the sixth is not read although the count passed in is 6.
    std::vector<std::array<float, 2>> pts = {
        {-77.0f, 38.9f}, {-76.9f, 38.9f}, {-76.9f, 39.0f}, {-77.0f, 39.0f}, {-999.0f, 0.0f}, {-76.0f, 38.0f}};
    auto p = MakePolygonFromVectorArray(pts, 6, kLat, kLon);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pointcount(), 4);
    EXPECT_EQ(p->ZeroLat(), kLat);
    // The first point lies on the origin's meridian, so its x is 0.
    EXPECT_NEAR(p->Point(1, 1), 0.0f, 0.001f);
    // The third point is 0.1 degrees north of the origin. The expected distance uses the
    // kilometres per degree at 38.95, the latitude halfway between the two: about 111 times 0.1,
    // or 11.1 km.
    EXPECT_NEAR(p->Point(2, 3), GeoCalc::Fcc73208KmPerDegLat(38.95) * 0.1, 0.01);
    // A longitude of 0 in the first entry ends the chain at once. The result is then an empty
    // polygon and not a null pointer, so its count can be read directly.
    pts[0][0] = 0.0f;
    EXPECT_EQ(MakePolygonFromVectorArray(pts, 6, kLat, kLon)->pointcount(), 0);
}

TEST(ColourBytes, GetRGBSplitsTheLowThreeBytes)
{
    struct Case {
        std::int32_t colour;
        int r, g, b;
    };
    // Red is the low byte, green the second and blue the third; the top byte is dropped.
    // 0x80102030 gives 0x30, 0x20 and 0x10, and as a signed value it is negative, so the split has
    // to work with the sign bit set.
    for (const auto& c : {Case{255, 255, 0, 0}, Case{0xFFFFFF, 255, 255, 255}, Case{0x123456, 0x56, 0x34, 0x12},
                          Case{-1, 255, 255, 255}, Case{static_cast<std::int32_t>(0x80102030), 0x30, 0x20, 0x10}}) {
        std::uint8_t r = 0, g = 0, b = 0;
        modBMP::GetRGB(c.colour, r, g, b);
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
}

// A GEO line or KML ring with a point off the globe is refused whole with one
// plain message naming the file, the line and the point; nothing is built and
// the error trap's question is never asked.
TEST_F(PolygonExchange, PointsOffTheGlobeAreRefusedWithTheirPlace)
{
    struct Case {
        const char* what;
        QByteArray content;
        const char* suffix;
        const char* point;  // "point N" the message must name
    };
    // Wraps one ring in a small document whose line breaks are fixed, since the message has to
    // tell a line.
    const auto kml = [](const char* ring) {
        return QByteArray("<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n<Placemark>"
                          "<name>Off</name>\n<Polygon><outerBoundaryIs><LinearRing>\n<coordinates>") +
               ring + "</coordinates>\n</LinearRing></outerBoundaryIs></Polygon></Placemark></kml>\n";
    };
    // Points are counted from 1 in the message. The bad value stands in the first, second or third
    // place by turns, and the limits are 90 degrees for latitude and 180 for longitude in both
    // directions.
    const Case cases[] = {
        {"latitude 140", "\"Box\",4,-77.25,38.5,-76.75,140,-76.5,39.25,-77.25,38.5\r\n", "geo", "point 2"},
        {"latitude 95", "\"Box\",4,-77.25,38.5,-76.75,38.6,-76.5,95,-77.25,38.5\r\n", "geo", "point 3"},
        {"latitude -100.7", "\"Box\",3,-77.25,-100.7,-76.75,38.6,-76.5,39.25\r\n", "geo", "point 1"},
        {"longitude -196.8", "\"Box\",3,-77.25,38.5,-196.8,38.6,-76.5,39.25\r\n", "geo", "point 2"},
        {"longitude 400 in a KML ring", kml("-77.25,38.5,0 -76.75,38.6,0 400,39.25,0 -77.25,38.5,0"), "kml",
         "point 3"},
    };
    for (const Case& c : cases) {
        // The count of messages is checked for each case, so those of the case before have to go
        // first.
        msg->Clear();
        const QString path = Path(QStringLiteral("off.") + QString::fromLatin1(c.suffix));
        WriteAll(path, c.content);
        std::int32_t colour = 1, weight = 1;
        QString line;
        const bool isKml = QByteArray(c.suffix) == "kml";
        // The kind is found from the content even though the coordinates are unusable, as
        // recognising a file does not check its points.
        EXPECT_EQ(SniffPolygonFile(path), isKml ? PolygonFileKind::KML : PolygonFileKind::GEO) << c.what;
        const auto p = isKml ? ImportPolyFromKML(path, colour, weight, kLat, kLon)
                             : ImportPolyFromGEO(path, line, colour, weight, kLat, kLon);
        EXPECT_EQ(p, nullptr) << c.what;
        // One message per file, even though an import passes through several steps. The next lines
        // index this one entry, hence the assertion.
        ASSERT_EQ(msg->asked().size(), 1u) << c.what;
        const QString text = msg->asked()[0].text;
        EXPECT_TRUE(text.contains(path)) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.point))) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Line"))) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("off the globe"))) << c.what;
        // The low four bits of the buttons value hold the set of buttons and the higher ones the
        // icon, so the mask compares the buttons alone.
        EXPECT_EQ(msg->asked()[0].buttons & 0xF, vbOKOnly) << c.what;
    }
    // The edges themselves are places: the poles and the date line read.
    QString edges = QStringLiteral("\"Edge\",3,-180,90,180,-90,0.5,0");
    // These variables are passed by reference; the outer names are free again because the loop's
    // own ended with it.
    std::int32_t colour = 1, weight = 1;
    const auto p = ImportPolyFromGEO(QString(), edges, colour, weight, kLat, kLon);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->pointcount(), 3);
}

// The polygon tool reads both files the program writes: the file's first
// bytes tell which, whatever its name.
TEST_F(PolygonExchange, TheFileKindComesFromItsContent)
{
    // A KML document under a GEO name, so a check of the suffix would answer wrongly.
    const QString kmlPath = Path(QStringLiteral("looks.geo"));
    ASSERT_TRUE(ExportPolyToKML(kmlPath, *triangle, true, 255, QStringLiteral("Box"), 0, 0));
    EXPECT_EQ(SniffPolygonFile(kmlPath), PolygonFileKind::KML);
    std::int32_t colour = 1, weight = 1;
    const auto back = ImportPolyFromKML(kmlPath, colour, weight, kLat, kLon);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Name, VariantValue(std::string("Box")));
    const QString geoPath = Path(QStringLiteral("box.geo"));
    ASSERT_TRUE(ExportPolyToGEO(geoPath, *triangle, true, QStringLiteral("Box")));
    EXPECT_EQ(SniffPolygonFile(geoPath), PolygonFileKind::GEO);
    QByteArray noise;
    // The high bit is set in each byte, so the noise holds no quote, digit, angle bracket or NUL.
    // The first byte is 7 with the high bit, 0x87. It resembles neither format.
    for (int i = 0; i < 300; ++i)
        noise.append(static_cast<char>((i * 89 + 7) % 256 | 0x80));
    WriteAll(Path(QStringLiteral("noise.geo")), noise);
    EXPECT_EQ(SniffPolygonFile(Path(QStringLiteral("noise.geo"))), PolygonFileKind::Unknown);
    // A file that is not there gives Unknown as well, without an exception.
    EXPECT_EQ(SniffPolygonFile(Path(QStringLiteral("absent.geo"))), PolygonFileKind::Unknown);
}

// A GEO or KML export into a folder that cannot be written is one plain
// message naming the file and the reason, never the trap's question.
TEST_F(PolygonExchange, AnExportWhereNothingCanBeWrittenSaysSoPlainly)
{
    // A path below an ordinary file cannot be created whatever rights the user has, so the failure
    // does not depend on the account that runs the tests.
    WriteAll(Path(QStringLiteral("afile")), "x");   // a file where a folder is wanted
    const QString geo = Path(QStringLiteral("afile/box.geo"));
    const QString kml = Path(QStringLiteral("afile/box.kml"));
    for (const QString& path : {geo, kml}) {
        msg->Clear();
        // The message must come from the exports themselves: both return false, and the loop asks
        // the same of the two formats.
        const bool written = path == geo ? ExportPolyToGEO(path, *triangle, true, QStringLiteral("Box"))
                                         : ExportPolyToKML(path, *triangle, true, 255, QStringLiteral("Box"), 0, 0);
        EXPECT_FALSE(written);
        ASSERT_EQ(msg->asked().size(), 1u) << path.toStdString();
        EXPECT_TRUE(msg->asked()[0].text.contains(path)) << msg->asked()[0].text.toStdString();
        // These words belong to the error trap's question, so finding them would mean that the
        // failure was handled as a program error.
        EXPECT_FALSE(msg->asked()[0].text.contains(QStringLiteral("Attempt to Continue")));
        EXPECT_EQ(msg->asked()[0].buttons & 0xF, vbOKOnly);
    }
}

// A GIS outline beyond the polygon's 16-bit vertex count is refused whole
// with the limit named, never the trap; one at the limit reads.
TEST_F(PolygonExchange, OutlinesBeyondTheVertexLimitAreRefusedNamingIt)
{
    // n points on an off-centre ellipse, ring closed on the first point.
    const auto ring = [](int n, bool kml) {
        // The GEO count is n + 1, since the loop below writes the first point once more at the
        // end.
        QByteArray b = kml ? QByteArray("<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>")
                           : QByteArray("\"Big\",") + QByteArray::number(n + 1);
        for (int i = 0; i <= n; ++i) {
            // Taking i modulo n makes the last point the very numbers of the first. An angle of a
            // full turn could differ in the last digit and leave the ring open.
            const double a = 2 * M_PI * (i % n) / n;
            // Seven decimals keep neighbours apart: with 100001 points the steps are at least
            // 0.000006 degrees, some sixty units of the last digit.
            const QByteArray lon = QByteArray::number(-77.2 + 0.3 * std::cos(a), 'f', 7);
            const QByteArray lat = QByteArray::number(38.7 + 0.1 * std::sin(a), 'f', 7);
            b += kml ? lon + ',' + lat + ' ' : ',' + lon + ',' + lat;
        }
        return b + (kml ? QByteArray("</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>")
                        : QByteArray("\r\n"));
    };
    struct Case {
        int points;
        bool kml;
        bool reads;
    };
    // The limit is 32767, so 32768 is the first count refused and 100001 is far beyond it. Each
    // size is tried in both formats.
    const Case cases[] = {{100001, false, false}, {100001, true, false}, {32768, false, false}, {32768, true, false},
                          {Polygon::kMaxPoints, false, true}, {Polygon::kMaxPoints, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << (c.kml ? " KML" : " GEO"));
        msg->Clear();
        const QString path = Path(c.kml ? QStringLiteral("big.kml") : QStringLiteral("big.geo"));
        WriteAll(path, ring(c.points, c.kml));
        std::int32_t colour = 1, weight = 1;
        QString line;
        const auto p = c.kml ? ImportPolyFromKML(path, colour, weight, kLat, kLon)
                             : ImportPolyFromGEO(path, line, colour, weight, kLat, kLon);
        if (c.reads) {
            ASSERT_NE(p, nullptr);
            // The file held one point more than this, the closing one. The limit therefore applies
            // to the vertices that are kept and not to the pairs in the file.
            EXPECT_EQ(p->pointcount(), c.points);
            EXPECT_TRUE(msg->asked().empty());
            continue;
        }
        EXPECT_EQ(p, nullptr);
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString text = msg->asked()[0].text;
        // The message gives both counts: for 32768 vertices it says 32768 points and 32769 in the
        // file.
        EXPECT_TRUE(text.contains(QStringLiteral("%1 points").arg(c.points))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("at most 32767 points"))) << text.toStdString();
        // The file's own count, closing point included, as the user counts.
        EXPECT_TRUE(text.contains(QStringLiteral("(%1 in the file, the last closing the ring)").arg(c.points + 1)))
            << text.toStdString();
        EXPECT_TRUE(text.contains(path));
        EXPECT_FALSE(text.contains(QStringLiteral("Attempt to Continue")));
        EXPECT_FALSE(text.contains(QStringLiteral("Overflow")));
        // An outline that is too large must not end the program.
        EXPECT_EQ(programEnds, 0);
    }
}

// Placemark names the group file cannot keep are changed and told by name:
// up to ten placemarks named, the rest counted.
TEST_F(PolygonExchange, ChangedPlacemarkNamesAreToldByTheFirstTen)
{
    // Ten is the largest number of placemarks told by name, and eleven is the first that leaves
    // one to be counted.
    for (const int count : {10, 11}) {
        SCOPED_TRACE(count);
        QByteArray kml = "<kml><Document>";
        for (int k = 0; k < count; ++k) {
            // The last character is not in the Windows-1252 code page, so the import turns it into
            // a question mark and reports one changed character.
            const QString name = QStringLiteral("Zone %1 \u6771").arg(k + 1);
            // The triangles start 0.01 degrees apart and are 0.005 wide, so they do not touch.
            const double lon = -77.3 + k * 0.01;
            kml += "<Placemark><name>" + name.toUtf8() + "</name><Polygon><outerBoundaryIs><LinearRing><coordinates>" +
                   QByteArray::number(lon, 'f', 3) + ",38.6 " + QByteArray::number(lon + 0.005, 'f', 3) + ",38.61 " +
                   QByteArray::number(lon, 'f', 3) + ",38.62</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                   "</Placemark>";
        }
        const QString path = Path(QStringLiteral("zones.kml"));
        WriteAll(path, kml + "</Document></kml>");
        std::int32_t colour = 1, weight = 1;
        const PolygonImport got = ImportPolysFromKML(path, colour, weight, kLat, kLon);
        ASSERT_EQ(got.polygons.size(), static_cast<std::size_t>(count));
        // The last polygon shows that the change is made for the eleventh name too, even though
        // that one is not told.
        EXPECT_EQ(QString::fromStdString(got.polygons.back()->Name.toText()), QStringLiteral("Zone %1 ?").arg(count));
        const QString told = got.leftOut.join(QLatin1Char('\n'));
        // Counts the entries that name a placemark; the closing sentence about the rest begins
        // differently and is not among them.
        EXPECT_EQ(got.leftOut.filter(QStringLiteral("The name of the placemark")).size(), 10) << told.toStdString();
        // The quoted name stands between two invisible marks, U+2068 and U+2069, which keep its
        // writing direction from affecting the text around it.
        EXPECT_TRUE(told.contains(QStringLiteral("placemark \"\u2068Zone 10 \u6771\u2069\": 1 character(s)"))) << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral("Zone 11"))) << told.toStdString();
        // Compares two truth values, so the sentence must be there with eleven placemarks and must
        // be missing with ten.
        EXPECT_EQ(told.contains(QStringLiteral("The names of 1 more placemark(s) were changed")), count == 11)
            << told.toStdString();
    }
}

// Placemark names told as they are: a right-to-left name keeps the count and
// the colon after it in their place, a name holding a direction override
// reads as itself, not as another, and a tab (which the group file would keep
// and the map would draw as a box) becomes a space, told.
TEST_F(PolygonExchange, PlacemarkNamesAreToldAsTheyAre)
{
    struct Case {
        const char* what;
        QString name;
        QString kept;  // the polygon's name after the import
        QString told;
    };
    // The first strong isolate and the pop directional isolate, put round a name in a message so
    // that its direction ends with it.
    const QString fsi = QString(QChar(0x2068)), pdi = QString(QChar(0x2069));
    const QString hebrew = QStringLiteral("\u05D0\u05D6\u05D5\u05E8");
    const Case cases[] = {
        {"right to left", hebrew, QStringLiteral("????"),
         QStringLiteral("placemark \"") + fsi + hebrew + pdi + QStringLiteral("\": 4 character(s)")},
        {"override", QStringLiteral("\u202Elmk.evilA"), QStringLiteral("?lmk.evilA"),
         QStringLiteral("placemark \"") + fsi + QStringLiteral("<U+202E>lmk.evilA") + pdi + QStringLiteral("\": 1 character(s)")},
        {"tab", QStringLiteral("North\tZone"), QStringLiteral("North Zone"),
         QStringLiteral("placemark \"") + fsi + QStringLiteral("North<U+0009>Zone") + pdi +
             QStringLiteral("\": its control characters (tabs, line breaks, escape codes) became spaces; it is now \"") +
             fsi + QStringLiteral("North Zone") + pdi + QStringLiteral("\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The name is escaped and written as UTF-8, so it reaches the reader exactly as listed
        // above.
        const QByteArray kml = "<kml><Document><Placemark><name>" + c.name.toHtmlEscaped().toUtf8() +
                               "</name><Polygon><outerBoundaryIs><LinearRing><coordinates>-77.3,38.6 -77.295,38.61 "
                               "-77.3,38.62</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>"
                               "</Document></kml>";
        const PolygonImport got = ImportKml(kml, QStringLiteral("named.kml"));
        ASSERT_EQ(got.polygons.size(), 1u);
        EXPECT_EQ(QString::fromStdString(got.polygons[0]->Name.toText()), c.kept);
        const QString told = got.leftOut.join(QLatin1Char('\n'));
        EXPECT_TRUE(told.contains(c.told)) << told.toStdString();
    }
    // The file's own name, told under the changes, reads as itself too.
    PolygonImport some;
    // Filled by hand, because the message is made from the list of things left out and needs no
    // import before it.
    some.leftOut << QStringLiteral("One name was changed.");
    msg->Clear();
    TellLeftOut(some, Path(QStringLiteral("zones\u202Elmk.kml")));
    ASSERT_EQ(msg->asked().size(), 1u);
    // The override character in the file name is written as its code, and the path stands between
    // the isolating marks like the placemark names.
    EXPECT_TRUE(msg->asked()[0].text.endsWith(QStringLiteral("File: ") + fsi + Path(QStringLiteral("zones<U+202E>lmk.kml")) +
                                              pdi))
        << msg->asked()[0].text.toStdString();
}

// A GEO file is Windows-1252 text: a name with a character the code page
// lacks would be written as another name ('?'), so the export is refused
// plainly, naming the character and offering KML; a name the code page
// holds (its curly quotes and euro sign too) is written.
TEST_F(PolygonExchange, GeoExportRefusesANameTheCodePageCannotHold)
{
    struct Case {
        QString name;
        bool written;
    };
    // U+0080 is refused although it fits in one byte: in Windows-1252 the byte 0x80 is the euro
    // sign, so the name would be read back with another character.
    const Case cases[] = {{QStringLiteral("Caf\u00E9 \u201CNorth\u201D \u20AC"), true},
                          {QStringLiteral("Tract \u6771"), false},
                          {QStringLiteral("Ring \u0080"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        msg->Clear();
        const QString path = Path(QStringLiteral("named.geo"));
        // A file from the case before would make the existence check below fail for a refused
        // name.
        QFile::remove(path);
        EXPECT_EQ(ExportPolyToGEO(path, *triangle, true, c.name), c.written);
        if (c.written) {
            QString line;
            std::int32_t colour = 1, weight = 1;
            const auto back = ImportPolyFromGEO(path, line, colour, weight, kLat, kLon);
            ASSERT_NE(back, nullptr);
            // Reading the file back shows that the accented letter, the curly quotes and the euro
            // sign pass through the code page in both directions.
            EXPECT_EQ(QString::fromStdString(back->Name.toText()), c.name);
            continue;
        }
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString text = msg->asked()[0].text;
        // The message prints U+0080 as its code, because the character itself would not be
        // visible. For the other name the replacement finds nothing and changes nothing.
        EXPECT_TRUE(text.contains(QStringLiteral("\"\u2068%1\u2069\" holds characters a GEO file cannot keep")
                                      .arg(QString(c.name).replace(QChar(0x80), QStringLiteral("<U+0080>")))))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("as KML"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Attempt to Continue"))) << text.toStdString();
    }
}

// The count after the name says how many pairs follow: a file that says
// otherwise is refused naming both figures; a Windows-1252 name reads as
// typed and is written back in the same code page.
TEST_F(PolygonExchange, GeoCountMustMatchThePairsAndNamesAreWindows1252)
{
    // Five pairs, the last equal to the first, so 5 is the right count and four vertices remain.
    const QByteArray pairs = ",-77.31,38.62,-77.02,38.58,-77.05,38.81,-77.29,38.77,-77.31,38.62\r\n";
    struct Case {
        QByteArray count;
        const char* told;  // nullptr: read
    };
    // Too high, too low and not a number: each is told in the file's own words, beside the five
    // pairs found.
    const Case cases[] = {{"5", nullptr},
                          {"9", "says it holds 9 coordinate pairs, but 5 follow"},
                          {"4", "says it holds 4 coordinate pairs, but 5 follow"},
                          {"five", "says it holds five coordinate pairs, but 5 follow"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count.toStdString());
        msg->Clear();
        const QString path = Path(QStringLiteral("count.geo"));
        // The name is written as raw bytes: 0xE9 is the accented e, 0x93 and 0x94 are the curly
        // quotes and 0x80 is the euro sign. Read as UTF-8 these bytes would be invalid.
        WriteAll(path, "\"Caf\xE9 \x93North\x94 \x80\"," + c.count + pairs);
        std::int32_t colour = 1, weight = 1;
        QString line;
        const auto p = ImportPolyFromGEO(path, line, colour, weight, kLat, kLon);
        if (!c.told) {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->pointcount(), 4);
            EXPECT_EQ(QString::fromStdString(p->Name.toText()), QStringLiteral("Caf\u00E9 \u201CNorth\u201D \u20AC"));
            EXPECT_TRUE(msg->asked().empty());
            const QString out = Path(QStringLiteral("out.geo"));
            // The polygon just read is exported again to show that the name returns to the same
            // bytes.
            ASSERT_TRUE(ExportPolyToGEO(out, *p, true, QString::fromStdString(p->Name.toText())));
            QFile f(out);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The count is 5 again: four vertices and the closing pair the export adds.
            EXPECT_TRUE(f.readAll().startsWith("\"Caf\xE9 \x93North\x94 \x80\",5,"));
            continue;
        }
        EXPECT_EQ(p, nullptr);
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains(QString::fromLatin1(c.told))) << msg->asked()[0].text.toStdString();
        EXPECT_TRUE(msg->asked()[0].text.contains(path));
    }
}

// Every part of a MultiGeometry is kept, each with its own area; the inner
// ring, which a polygon here cannot hold, is named as left out.
TEST_F(PolygonExchange, KmlMultiGeometryKeepsEveryPartAndNamesTheHole)
{
    // Part 1: an off-centre box 0.5 x 0.3 degrees with a hole in its east
    // half; part 2: a triangle to the north-west.
    const QByteArray doc =
        "<?xml version=\"1.0\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n"
        "<Placemark><name>Area</name><MultiGeometry>\n"
        "<Polygon><outerBoundaryIs><LinearRing><coordinates>\n"
        "-77.5,38.5 -77.0,38.5 -77.0,38.8 -77.5,38.8 -77.5,38.5\n"
        "</coordinates></LinearRing></outerBoundaryIs>\n"
        "<innerBoundaryIs><LinearRing><coordinates>\n"
        "-77.2,38.6 -77.1,38.6 -77.1,38.7 -77.2,38.7 -77.2,38.6\n"
        "</coordinates></LinearRing></innerBoundaryIs></Polygon>\n"
        "<Polygon><outerBoundaryIs><LinearRing><coordinates>\n"
        "-78.0,39.0 -77.8,39.0 -77.9,39.2 -78.0,39.0\n"
        "</coordinates></LinearRing></outerBoundaryIs></Polygon>\n"
        "</MultiGeometry></Placemark></Document></kml>\n";
    const QString path = Path(QStringLiteral("multi.kml"));
    WriteAll(path, doc);
    std::int32_t colour = 1, weight = 1;
    const PolygonImport got = ImportPolysFromKML(path, colour, weight, kLat, kLon);
    ASSERT_EQ(got.polygons.size(), 2u);
    // A placemark with several polygons gives each one its name with a part number, so that the
    // parts can be told apart.
    EXPECT_EQ(got.polygons[0]->Name, VariantValue(std::string("Area part 1")));
    EXPECT_EQ(got.polygons[1]->Name, VariantValue(std::string("Area part 2")));
    EXPECT_EQ(got.polygons[0]->pointcount(), 4);
    EXPECT_EQ(got.polygons[1]->pointcount(), 3);
    // Areas on the plane: about 43.4 km by 33.3 km, and a triangle of base
    // 17.3 km and height 22.2 km (not the box's 4,512-odd km2 twice).
    const auto degreeKm = [](double lat) { return 111.32 * std::cos(lat * M_PI / 180); };
    // The box comes to 43.5 by 33.3 km, about 1,448 square kilometres, and the triangle to half of
    // 17.3 by 22.2 km, about 192. A degree of longitude is taken at the middle latitude of each
    // part.
    const double boxKm2 = 0.5 * degreeKm(38.65) * 0.3 * 111.0, triangleKm2 = 0.5 * 0.2 * degreeKm(39.1) * 0.2 * 111.0;
    EXPECT_NEAR(got.polygons[0]->Area(), boxKm2, 0.03 * boxKm2);
    EXPECT_NEAR(got.polygons[1]->Area(), triangleKm2, 0.03 * triangleKm2);
    // The expected ratio is about 7.5. Two parts that shared one area, or took the area of a
    // common outline, would fail here.
    EXPECT_GT(got.polygons[0]->Area(), 5 * got.polygons[1]->Area());
    // One entry for the hole; taking both polygons is no loss and adds none.
    ASSERT_EQ(got.leftOut.size(), 1);
    EXPECT_TRUE(got.leftOut[0].contains(QStringLiteral("Area part 1"))) << got.leftOut[0].toStdString();
    EXPECT_TRUE(got.leftOut[0].contains(QStringLiteral("1 inner ring"))) << got.leftOut[0].toStdString();
    EXPECT_TRUE(got.leftOut[0].contains(QStringLiteral("Line 4"))) << got.leftOut[0].toStdString();

    // Through the file reader the polygon tool uses: both parts, the hole told
    // by the caller; the one-polygon reader says what it did not take.
    msg->Clear();
    QString format;
    // The centre is not passed here and comes from the host. The losses are returned in the result
    // and no message is shown, so the caller decides when to tell them.
    const PolygonImport viaFile = ImportPolyFromFile(path, colour, weight, format);
    EXPECT_EQ(format, QStringLiteral("KML"));
    EXPECT_EQ(viaFile.polygons.size(), 2u);
    EXPECT_TRUE(msg->asked().empty());
    // This reader returns a single polygon, so it has to tell by itself what it passed over: the
    // second part and the hole, in one message.
    const auto first = ImportPolyFromKML(path, colour, weight, kLat, kLon);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("1 more polygon(s)")));
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("inner ring")));
}

TEST_F(PolygonExchange, SelfCrossingRings)
{
    using Ring = std::vector<std::pair<double, double>>;
    struct Case {
        const char* what;
        Ring ring;
        bool crosses;
        // Edges are numbered from 1 by the point they start from, and the last one runs back to
        // the first point. In a ring of four points, edge 3 goes from point 3 to point 4.
        std::size_t edgeA, edgeB;
    };
    // A repeated or closing point makes an edge without length, which is no crossing, while a ring
    // that returns to an earlier vertex does count. In the spike, edge 3 reaches latitude 38.5 at
    // longitude -77.48, just inside edge 1. In the folded rings edge 2 also lies on edge 1, but
    // the pair reported is 1 and 3.
    const Case cases[] = {
        {"off-centre quadrilateral", {{-77.5, 38.5}, {-77.0, 38.55}, {-77.1, 38.9}, {-77.45, 38.8}}, false, 0, 0},
        {"bow-tie", {{-77.5, 38.5}, {-77.0, 38.9}, {-77.0, 38.5}, {-77.5, 38.8}}, true, 1, 3},
        {"repeated vertex is no crossing", {{-77.5, 38.5}, {-77.0, 38.5}, {-77.0, 38.5}, {-77.2, 38.9}}, false, 0, 0},
        {"closed on its first point", {{-77.5, 38.5}, {-77.0, 38.5}, {-77.2, 38.9}, {-77.5, 38.5}}, false, 0, 0},
        {"touches itself at a vertex",
         {{-77.5, 38.5}, {-77.0, 38.5}, {-77.25, 38.7}, {-77.0, 38.9}, {-77.5, 38.9}, {-77.25, 38.7}}, true, 2, 5},
        {"spike back over an edge", {{-77.5, 38.5}, {-77.0, 38.5}, {-77.0, 38.9}, {-77.6, 38.4}}, true, 1, 3},
        // No two edges cross at an angle: edges 1 and 3 lie on one another from -77.3 to -77.0.
        {"folded back along one line", {{-77.5, 38.5}, {-77.0, 38.5}, {-77.3, 38.5}, {-76.8, 38.5}}, true, 1, 3},
        {"folded back along a slanted line", {{-77.5, 38.5}, {-77.1, 38.7}, {-77.3, 38.6}, {-76.9, 38.8}}, true, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto x = FindSelfCrossing(c.ring);
        // Asserted, so that the result is read below only when there is one and the expected pair
        // applies.
        ASSERT_EQ(x.has_value(), c.crosses);
        if (!x)
            continue;
        EXPECT_EQ(x->edgeA, c.edgeA);
        EXPECT_EQ(x->edgeB, c.edgeB);
    }
    // The bow-tie's edges 1 (slope 0.8) and 3 (slope -0.6) meet 0.3 / 1.4
    // degrees east of its first point.
    const auto bow = FindSelfCrossing(cases[1].ring);
    // With t degrees east of the first point, 38.5 + 0.8 t equals 38.8 - 0.6 t at t = 0.2143. That
    // is longitude -77.2857 and latitude 38.6714, the place the GEO bow-tie message in the next
    // test has to name.
    EXPECT_NEAR(bow->lon, -77.5 + 0.3 / 1.4, 1e-9);
    EXPECT_NEAR(bow->lat, 38.5 + 0.8 * 0.3 / 1.4, 1e-9);
}

// A crossing outline, an empty file and a binary one: refused with one plain
// message each, naming what is wrong, from either reader.
TEST_F(PolygonExchange, CrossingEmptyAndBinaryFilesAreRefusedPlainly)
{
    QByteArray withNul("\"Box\",4,-77.5,38.5,-77,38.5");
    // Appended on its own, because a plain string literal would end at its first NUL. The text
    // before it is 27 bytes long, so the NUL is byte 28 when counted from 1.
    withNul.append('\0');
    withNul.append(",-77,38.9\r\n");
    struct Case {
        const char* what;
        QByteArray content;
        const char* suffix;
        const char* says;
    };
    // The GEO bow-tie is closed and the KML one is left open, yet both name edges 1 and 3: the
    // closing point does not shift the numbering. The folded outline is placed at -77.3, where the
    // overlap begins.
    const Case cases[] = {
        {"GEO bow-tie", "\"Tie\",5,-77.5,38.5,-77,38.9,-77,38.5,-77.5,38.8,-77.5,38.5\r\n", "geo",
         "crosses itself (edge 1 meets edge 3 at longitude -77.285714285714"},
        {"KML bow-tie",
         "<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>-77.5,38.5 -77,38.9 -77,38.5 "
         "-77.5,38.8</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>",
         "kml", "crosses itself (edge 1 meets edge 3"},
        {"GEO folded back along one line", "\"Fold\",4,-77.5,38.5,-77,38.5,-77.3,38.5,-76.8,38.5\r\n", "geo",
         "crosses itself (edge 1 meets edge 3 at longitude -77.3"},
        {"empty GEO", "", "geo", "empty (0 bytes)"},
        {"empty KML", "", "kml", "empty (0 bytes)"},
        {"GEO with a NUL byte", withNul, "geo", "line 1 holds a NUL byte (byte 28)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        const QString path = Path(QStringLiteral("bad.") + QString::fromLatin1(c.suffix));
        // For the two empty cases this makes a file of 0 bytes, which has to be told apart from a
        // missing one.
        WriteAll(path, c.content);
        std::int32_t colour = 1, weight = 1;
        QString line;
        const bool kml = QByteArray(c.suffix) == "kml";
        const auto p = kml ? ImportPolyFromKML(path, colour, weight, kLat, kLon)
                           : ImportPolyFromGEO(path, line, colour, weight, kLat, kLon);
        EXPECT_EQ(p, nullptr);
        ASSERT_EQ(msg->asked().size(), 1u);
        EXPECT_TRUE(msg->asked()[0].text.contains(QString::fromLatin1(c.says))) << msg->asked()[0].text.toStdString();
        // The path is in the message for every kind of refusal, so the user can tell which file
        // was meant.
        EXPECT_TRUE(msg->asked()[0].text.contains(path));
        EXPECT_FALSE(msg->asked()[0].text.contains(QStringLiteral("Attempt to Continue")));
    }
    // The polygon tool's reader names an empty file for what it is.
    msg->Clear();
    // The file has a GEO name but no content from which a kind could be found, and the message
    // still says what is wrong.
    WriteAll(Path(QStringLiteral("zero.geo")), "");
    std::int32_t colour = 1, weight = 1;
    QString format;
    // This reader returns a list, so a refusal is an empty list and not a null pointer.
    EXPECT_TRUE(ImportPolyFromFile(Path(QStringLiteral("zero.geo")), colour, weight, format).polygons.empty());
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("empty (0 bytes)")));
}

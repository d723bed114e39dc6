// Polygons from other programs: GEO lines and KML documents.
#include "FuzzTarget.h"

#include <QFile>

#include "app/core/modUtils.h"
#include "app/draw/modPolygonExchange.h"
#include "platform/db/Database.h"

namespace {

// Registers four fuzz targets that write each input to a scratch file, pass its path to a reader
// and ignore the result. The GEO and KML seeds begin with files the program's own exporters make
// from one small triangle, and KML adds handwritten documents. The polygon kind target reuses both
// seed lists. The triangle and the two importers share this zero point, so an exported seed is
// read back against the position it was written for. The marker target keeps one job database for
// the whole process.
constexpr double kExchangeLat = 38.9, kExchangeLon = -77.0;

Polygon Triangle()
{
    Polygon p;
    p.SetZeroLat(kExchangeLat);
    p.SetZeroLon(kExchangeLon);
    p.AddPoint(0.0f, 0.0f);
    p.AddPoint(10.0f, 2.5f);
    p.AddPoint(-3.0f, 8.0f);
    return p;
}

std::vector<QByteArray> GeoSeeds()
{
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.geo"), {});
    std::vector<QByteArray> out;
    // The name holds a comma, so the seed carries text that a plain split at commas would cut in
    // two.
    modPolygon::ExportPolyToGEO(path, Triangle(), true, QStringLiteral("Service, area"));
    // Read out before the second export goes to the same path, since the list keeps bytes and not
    // file names.
    out.push_back(fuzz::FileBytes(path));
    modPolygon::ExportPolyToGEO(path, Triangle(), false, QString());
    out.push_back(fuzz::FileBytes(path));
    return out;
}

std::vector<QByteArray> KmlSeeds()
{
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.kml"), {});
    std::vector<QByteArray> out;
    // Angle brackets and the ampersand are markup in XML, so this name exercises escaping in the
    // exporter and its reversal in the importer.
    modPolygon::ExportPolyToKML(path, Triangle(), true, 255, QStringLiteral("KABC <FM> & co"), kExchangeLat, kExchangeLon);
    out.push_back(fuzz::FileBytes(path));
    // The form other programs write: prefixes, altitudes, free whitespace.
    out.push_back("<?xml version='1.0'?><kml:kml xmlns:kml=\"http://www.opengis.net/kml/2.2\"><kml:Folder>"
                  "<kml:Placemark><kml:name>A</kml:name><kml:Polygon><kml:outerBoundaryIs><kml:LinearRing>"
                  "<kml:coordinates>-77.05,38.95,1 -76.95,38.85,0\t-77.1,38.9 -77.05,38.95</kml:coordinates>"
                  "</kml:LinearRing></kml:outerBoundaryIs></kml:Polygon></kml:Placemark></kml:Folder></kml:kml>");
    // Several parts, one with a hole, and a bare ring.
    out.push_back("<kml><Placemark><name>M</name><MultiGeometry><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                  "-77.5,38.5 -77,38.5 -77,38.8 -77.5,38.8</coordinates></LinearRing></outerBoundaryIs>"
                  "<innerBoundaryIs><LinearRing><coordinates>-77.2,38.6 -77.1,38.6 -77.1,38.7</coordinates>"
                  "</LinearRing></innerBoundaryIs></Polygon><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                  "-78,39 -77.8,39 -77.9,39.2</coordinates></LinearRing></outerBoundaryIs></Polygon>"
                  "</MultiGeometry></Placemark><Placemark><LinearRing><coordinates>-76,38 -75.9,38 -75.9,38.1 "
                  "-76,38.2</coordinates></LinearRing></Placemark></kml>");
    // Names a polygon record cannot keep: CJK letters, one beyond the 16-bit
    // plane, and Latin-1 letters that are two bytes each in UTF-8.
    out.push_back("<kml><Placemark><name>\xe6\x9d\xb1\xe4\xba\xac \xf0\x9f\x93\xa1 \xc3\xa9\xc3\xbf</name>"
                  "<Polygon><outerBoundaryIs><LinearRing><coordinates>-77.05,38.95 -76.95,38.85 -77.1,38.9"
                  "</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark></kml>");
    return out;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"geo",
                     [](const QByteArray& b) {
                         QString line;
                         std::int32_t colour = 1, weight = 1;
                         (void)modPolygon::ImportPolyFromGEO(fuzz::ScratchFile(QStringLiteral("in.geo"), b), line,
                                                             colour, weight, kExchangeLat, kExchangeLon);
                     },
                     GeoSeeds, 6000});

ORBALYX_FUZZ_TARGET({"kml",
                     [](const QByteArray& b) {
                         std::int32_t colour = 1, weight = 1;
                         (void)modPolygon::ImportPolyFromKML(fuzz::ScratchFile(QStringLiteral("in.kml"), b), colour,
                                                             weight, kExchangeLat, kExchangeLon);
                     },
                     KmlSeeds, 6000});

// The polygon tool's choice of reader from a file's first bytes.
ORBALYX_FUZZ_TARGET({"polygonkind",
                     [](const QByteArray& b) {
                         (void)modPolygon::SniffPolygonFile(fuzz::ScratchFile(QStringLiteral("in.poly"), b));
                     },
                     [] {
                         // Two GEO seeds come first and four KML ones follow, six in all, so both
                         // kinds of file are there from the start.
                         std::vector<QByteArray> seeds = GeoSeeds();
                         for (const QByteArray& k : KmlSeeds())
                             seeds.push_back(k);
                         return seeds;
                     },
                     6000});

// The marker import of "Markers from TXT...": latitude, longitude, "name"
// lines into the job database's marker table.
ORBALYX_FUZZ_TARGET({"markers",
                     [](const QByteArray& b) {
                         // Set up on the first input only. Later inputs go into the same table,
                         // which is not emptied here, so an import may meet rows from earlier
                         // ones.
                         static const QString job = [] {
                             const QString path = fuzz::ScratchFile(QStringLiteral("markers.tdb"), {});
                             // Clears the path so that CREATE TABLE starts on a new database and
                             // does not fail on a markers table already there.
                             QFile::remove(path);
                             db::Database d(path);
                             d.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, "
                                    "ShowDot Bit, ShowRing Bit, RingRadius int)");
                             return path;
                         }();
                         (void)modUtils::ImportMarkersFromLatLon(
                             fuzz::ScratchFile(QStringLiteral("in.txt"), b).toStdString(), job.toStdString());
                     },
                     [] {
                         // Arrays with zero bytes need their length, because a plain literal would
                         // end at the first one: 12 bytes for the first line and 13 for the second
                         // make 25. There the escape \000 uses up its three octal digits, so the 2
                         // after it stays a character. Other literals are split so that \x1b does
                         // not take in the e of "escape", nor \0 the 4. The UTF-16 seed with the
                         // mark has the low byte first, the other the high byte first.
                         return std::vector<QByteArray>{
                             "40.5,-100,\"Tower A\"\r\n40.25, -99.5 ,\"Site 50%\"\r\n\r\noops,1,\"bad\"\r\n",
                             QByteArray("41,-99,\"N\"\r\n4\0002,-98,\"Z\"\r\n", 25), QByteArray(),
                             // Control characters in a name, and UTF-16 text with and without its mark.
                             "40.5,-100,\"Tab\tand\x1b\x1b" "escape\"\r\n41,-99,\"\x7f\"\r\n",
                             QByteArray("\xff\xfe" "4\0000\0,\0" "1\0,\0\"\0N\0\"\0", 18),
                             QByteArray("\0" "4\0" "0\0,\0" "1\0,\0\"\0N\0\"", 16)};
                     },
                     2000});

/*
 * Turns one contour, reduced to a ContourShape by FromFM or FromTV, into coordinate text and
 * writes it to disk. LatLonPairLines, GeoLine and KmlLines all take their points from ContourRing,
 * so the formats share the same 361 points in NAD 83 and differ in order and wrapping: the pairs
 * put latitude first, GEO and KML longitude. The single-contour writers ignore a path that
 * UsablePath rejects. The group writers use the chosen path only to derive names, skip hidden
 * contours and search for a free name just before each write, so the disk itself is the record of
 * names already taken.
 */
#include "app/export/ContourExports.h"

#include "app/export/ExportText.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFileInfo>

namespace contourexport {

using exporttext::NumberText;

namespace {

// The KML 2.2 (OGC) namespace and the mapping service's red-star placemark icon.
const char* const kKmlNamespace = "http://www.opengis.net/kml/2.2";
const char* const kStarIcon = "http://maps.google.com/mapfiles/kml/paddle/red-stars.png";
// KML reads its figures as WGS 84; they are written as the contour holds them, in NAD 83, which in
// North America lies within a couple of metres of it, and said so.
const char* const kKmlDatumNote = "Coordinates in NAD 83 (decimal degrees)";

// Characters the job station list puts before call signs (Windows-1252 164
// and 187), and the "*" of a marked row.
QString WithoutMarks(QString name)
{
    name.remove(QChar(0x00A4));
    name.remove(QChar(0x00BB));
    name.remove(QLatin1Char('*'));
    return name;
}

}  // namespace

ContourShape FromFM(const FMContourInfo& r)
{
    ContourShape c;
    c.id = r.ID;
    c.site = r.Site.Place();
    c.dist = r.Dist_to_Cont;
    c.color = r.Color;
    c.description = r.Adjacency;
    c.visible = r.Visible != 0;
    return c;
}

ContourShape FromTV(const QString& id, const GeoPlace& site, const std::array<float, 360>& dist,
                    std::int32_t color, int adjacencyCode)
{
    // visible keeps its default of true, so the group writers export a shape built here unless the
    // caller hides it.
    ContourShape c;
    c.id = id;
    c.site = site;
    c.dist = dist;
    c.color = color;
    c.description = QString::number(adjacencyCode);
    return c;
}

std::vector<LatLon> ContourRing(const ContourShape& c, const GeoCalc& geo)
{
    std::vector<LatLon> ring;
    ring.reserve(361);
    // Converted once, before the loop, so all bearings start from the same NAD 83 centre that
    // KmlLines writes as the site placemark.
    const GeoPlace site = c.site.ToNad83();
    for (int b = 0; b < 360; ++b) {
        LatLon p;
        // The index into dist is the bearing in whole degrees, so dist[90] places the point due
        // east of the site.
        geo.DestinationPoint(site.Lat(), site.Lon(), p.lat, p.lon, static_cast<double>(c.dist[b]), b);
        ring.push_back(p);
    }
    // The first point is copied, not computed again for bearing 360, so the ring closes on exactly
    // the same figures and both ends print as identical text.
    ring.push_back(ring.front());
    return ring;
}

QString ContourNamePart(const QString& id)
{
    QString name, key;
    SplitContourID(id, name, key);
    return name.trimmed();
}

QStringList LatLonPairLines(const ContourShape& c, const GeoCalc& geo)
{
    QStringList lines{QString::fromLatin1(kPairsHead)};
    for (const LatLon& p : ContourRing(c, geo))
        lines << NumberText(p.lat) + QStringLiteral(", ") + NumberText(p.lon);
    return lines;
}

QString GeoLine(const QString& name, const ContourShape& c, const GeoCalc& geo)
{
    // The 361 is the point count that precedes the coordinates and must agree with the size of the
    // ring. A contour named WXYZ starts "WXYZ",361 and then carries 722 figures, longitude before
    // latitude.
    QString line = QLatin1Char('"') + name + QStringLiteral("\",361");
    for (const LatLon& p : ContourRing(c, geo))
        line += QLatin1Char(',') + NumberText(p.lon) + QLatin1Char(',') + NumberText(p.lat);
    return line;
}

QStringList KmlLines(const ContourShape& c, const GeoCalc& geo)
{
    // Escaped here once because the same name goes into both placemarks; a raw & or < would make
    // the document malformed.
    const QString name = exporttext::XmlEscaped(ContourNamePart(c.id));
    const QString color = exporttext::KmlColor(c.color);
    const GeoPlace site = c.site.ToNad83();
    QStringList l;
    // In this chain + binds tighter than <<, so a text joined with + is one list entry and one
    // line of the file. Replacing a + by << would break an element across two lines.
    l << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
      << QStringLiteral("<kml xmlns=\"%1\">").arg(QString::fromLatin1(kKmlNamespace))
      // KML 2.2 wants a Document's styles before its features: both
      // styles first, then the site and the contour placemarks.
      << QStringLiteral("  <Document>")
      << QStringLiteral("    <description>") + QString::fromLatin1(kKmlDatumNote) + QStringLiteral("</description>")
      << QStringLiteral("    <Style id=\"highlightPlacemark\">")
      << QStringLiteral("      <IconStyle>") << QStringLiteral("        <Icon>")
      << QStringLiteral("          <href>%1</href>").arg(QString::fromLatin1(kStarIcon))
      << QStringLiteral("        </Icon>") << QStringLiteral("      </IconStyle>") << QStringLiteral("    </Style>")
      << QStringLiteral("    <Style id=\"OrbalyxContour\">") << QStringLiteral("      <LineStyle>")
      << QStringLiteral("        <width>1.5</width>")
      << QStringLiteral("        <color>") + color + QStringLiteral("</color>            <!-- kml:color -->")
      << QStringLiteral("        <colorMode>normal</colorMode>      <!-- colorModeEnum: normal or random -->")
      << QStringLiteral("      </LineStyle>") << QStringLiteral("      <PolyStyle>")
      << QStringLiteral("        <color>") + color + QStringLiteral("</color>")
      << QStringLiteral("        <fill>0</fill>") << QStringLiteral("      </PolyStyle>") << QStringLiteral("    </Style>")
      << QStringLiteral("    <Placemark>") << QStringLiteral("      <name>") + name + QStringLiteral("</name>")
      << QStringLiteral("      <description>") + exporttext::XmlEscaped(c.description) + QStringLiteral("</description>")
      << QStringLiteral("      <styleUrl>#highlightPlacemark</styleUrl>") << QStringLiteral("      <Point>")
      << QStringLiteral("        <coordinates>") + NumberText(site.Lon()) + QLatin1Char(',') + NumberText(site.Lat())
             + QStringLiteral(",0</coordinates>")
      << QStringLiteral("      </Point>") << QStringLiteral("    </Placemark>")
      << QStringLiteral("    <Placemark>") << QStringLiteral("      <name>") + name + QStringLiteral("</name>")
      << QStringLiteral("      <styleUrl>#OrbalyxContour</styleUrl>") << QStringLiteral("      <Polygon>")
      << QStringLiteral("        <tessellate>1</tessellate>")
      << QStringLiteral("        <altitudeMode>clampToGround</altitudeMode>")
      << QStringLiteral("        <outerBoundaryIs>") << QStringLiteral("          <LinearRing>")
      << QStringLiteral("            <coordinates>");
    // KML separates points by white space and the parts of a point by commas, so each point gets
    // its own line with no space inside it. The height is 0 because the polygon is clamped to the
    // ground.
    for (const LatLon& p : ContourRing(c, geo))
        l << QString(14, QLatin1Char(' ')) + NumberText(p.lon) + QLatin1Char(',') + NumberText(p.lat)
                 + QStringLiteral(",0");
    l << QStringLiteral("            </coordinates>") << QStringLiteral("          </LinearRing>")
      << QStringLiteral("        </outerBoundaryIs>") << QStringLiteral("      </Polygon>")
      << QStringLiteral("    </Placemark>") << QStringLiteral("  </Document>") << QStringLiteral("</kml>");
    return l;
}

void ExportContourToLatLonSegs(const QString& path, const ContourShape& c, const GeoCalc& geo)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, LatLonPairLines(c, geo));
}

void ExportContourToGEO(const QString& path, const ContourShape& c, const GeoCalc& geo)
{
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, {GeoLine(ContourNamePart(c.id), c, geo)});
}

void ExportContourToKML(const QString& path, const ContourShape& c, const GeoCalc& geo)
{
    // The encoding must stay UTF-8 to match the XML declaration that KmlLines writes.
    if (exporttext::UsablePath(path))
        exporttext::WriteLines(path, KmlLines(c, geo), exporttext::Encoding::Utf8);
}

QStringList ExportContourGroupToGEO(const QString& chosenPath, const std::vector<ContourShape>& group,
                                    const GeoCalc& geo)
{
    QStringList written;
    if (chosenPath.isEmpty())
        return written;
    // Only the folder of the chosen path counts here; its file name and suffix are ignored.
    const QDir folder = QFileInfo(chosenPath).absoluteDir();
    for (const ContourShape& c : group) {
        if (!c.visible)
            continue;
        // The cleaned name serves both the file name and the GEO line. Since cleaning removes
        // double quotes, the name cannot end its own quoted field early.
        const QString name = exporttext::CleanFileName(WithoutMarks(ContourNamePart(c.id)));
        QString file = folder.filePath(name + QStringLiteral(".geo"));
        // Each file is written before the next name is looked for, so two contours named WXYZ in
        // one group give WXYZ.geo and WXYZ_2.geo.
        for (int n = 2; QFileInfo::exists(file); ++n)
            file = folder.filePath(name + QStringLiteral("_%1.geo").arg(n));
        // A failed write throws out of the loop: files already written stay on disk, but their
        // list does not reach the caller.
        exporttext::WriteLines(file, {GeoLine(name, c, geo)});
        written << file;
    }
    return written;
}

QStringList ExportContourGroupToKML(const QString& chosenPath, const std::vector<ContourShape>& group,
                                    const GeoCalc& geo)
{
    QStringList written;
    if (chosenPath.isEmpty())
        return written;
    const QFileInfo chosen(chosenPath);
    const QDir folder = chosen.absoluteDir();
    // completeBaseName cuts only the last suffix, so area.v2.kml gives the base "area.v2" and the
    // suffix "kml".
    const QString base = chosen.completeBaseName();
    const QString ext = chosen.suffix().isEmpty() ? QStringLiteral("kml") : chosen.suffix();
    for (const ContourShape& c : group) {
        if (!c.visible)
            continue;
        const QString stem = base + QLatin1Char('_') + exporttext::CleanFileName(ContourNamePart(c.id)) + QLatin1Char('_');
        QString file;
        // The search restarts at 1 for each contour and so fills gaps: with area_WXYZ_1.kml and
        // area_WXYZ_3.kml present, the next file is area_WXYZ_2.kml.
        for (int n = 1;; ++n) {
            file = folder.filePath(stem + QString::number(n) + QLatin1Char('.') + ext);
            if (!QFileInfo::exists(file))
                break;
        }
        // The path built above is longer than the writer's minimum of 5 characters, so the file is
        // written or an exception leaves before the path is listed.
        ExportContourToKML(file, c, geo);
        written << file;
    }
    return written;
}

}  // namespace contourexport

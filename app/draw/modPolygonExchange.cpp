#include "app/draw/modPolygonExchange.h"

#include "app/core/ImportProgress.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFileContent.h"
#include "app/core/modGlobals.h"
#include "app/core/modPlainFailure.h"
#include "app/draw/DrawHost.h"
#include "app/draw/modBMP.h"
#include "app/draw/modPolygonFile.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/ShownName.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace modPolygon {

namespace {

// GEO files are text in the Windows ANSI code page, Windows-1252: it differs
// from Latin-1 in 0x80..0x9F, where it holds the euro sign, curly quotes and
// dashes that names typed on Windows carry (0 marks the five unused codes).
constexpr char16_t kCp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

QString FromCp1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out.append(b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0 ? QChar(kCp1252High[b - 0x80]) : QChar(b));
    }
    return out;
}

// Whether the code page holds the character.
bool InCp1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    for (const char16_t c : kCp1252High)
        if (c != 0 && c == u)
            return true;
    return false;
}

// A character outside the code page becomes '?'.
QByteArray ToCp1252(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = static_cast<char>(u);
        } else {
            for (int i = 0; i < 32; ++i)
                if (kCp1252High[i] == u && u != 0)
                    b = static_cast<char>(0x80 + i);
        }
        out.append(b);
    }
    return out;
}

void TrapModule(const char* procedure, int step, const std::exception& e)
{
    // A file that is not what it claims, or that places a vertex off the
    // globe, is the user's to mend: said plainly, never the trap's question.
    const std::string location = std::string("modPolygon:") + procedure + ":" + std::to_string(step);
    if (const auto* plain = dynamic_cast<const PlainFailure*>(&e)) {
        modPlainFailure::TellPlainFailure(std::make_exception_ptr(*plain), location);
        return;
    }
    // A GEO or KML file that cannot be written (a folder without rights).
    if (const auto* file = dynamic_cast<const FileError*>(&e)) {
        modPlainFailure::TellPlainFailure(std::make_exception_ptr(*file), location);
        return;
    }
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("Module; modPolygon: ") + procedure + " Line:" + std::to_string(step), ask, e);
}

void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

std::int32_t SettingInt(const char* key, const QString& def)
{
    const QString text = SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Map"),
                                                              QString::fromLatin1(key), def);
    // A stored value that is not one whole number ("2px") is not the number its head reads
    // as: the default is.
    const VariantValue stored(text.toStdString());
    return (stored.Number() ? stored : VariantValue(def.toStdString())).toInt32();
}

void DefaultColourAndWeight(std::int32_t& colour, std::int32_t& weight)
{
    if (weight == -1)
        weight = SettingInt("ArrowPolyWeight", QStringLiteral("1"));
    if (colour == -1)
        colour = SettingInt("ArrowPolyColor", QStringLiteral("16711680"));
}

std::pair<double, double> MapCentre()
{
    const auto& hook = DrawHost().mapCentre;
    const auto centre = hook ? hook() : std::nullopt;
    if (!centre)
        throw ErrObject(91, "No map window: the map centre is not known", "modPolygon");
    const GeoPlace at = centre->ToNad83();   // polygons are drawn in the map's NAD 83
    return {at.Lat(), at.Lon()};
}

// A polygon about the origin from (longitude, latitude) points.
std::shared_ptr<Polygon> PolygonFromPoints(const std::vector<std::pair<double, double>>& lonLat, double originLat,
                                           double originLon, std::int32_t colour, std::int32_t weight,
                                           const QString& name)
{
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(originLat);
    p->SetZeroLon(originLon);
    p->DrawColor = VariantValue(colour);
    p->DrawWeight = VariantValue(weight);
    p->Name = VariantValue(name.toStdString());
    const GeoCalc& geo = GeoCalc::Instance();
    for (const auto& [lon, lat] : lonLat) {
        double north = 0.0, west = 0.0;
        geo.LatLonToKm(originLat, originLon, lat, lon, north, west);
        p->AddPoint(static_cast<float>(west), static_cast<float>(north));
    }
    return p;
}

// Drops the closing point of a ring that repeats its first point.
void DropClosingPoint(std::vector<std::pair<double, double>>& lonLat)
{
    if (lonLat.size() >= 2 && lonLat.back() == lonLat.front())
        lonLat.pop_back();
}

// The 1-based line of a byte offset, for a message that points into a file:
// the file's line ends are found once, and each offset looked up among them.
class LineIndex {
public:
    explicit LineIndex(const QByteArray& bytes)
    {
        for (qsizetype i = bytes.indexOf('\n'); i >= 0; i = bytes.indexOf('\n', i + 1))
            ends_.push_back(i);
        ImportWorkCount() += bytes.size();
    }
    qsizetype LineOf(std::ptrdiff_t offset) const
    {
        ++ImportWorkCount();
        return static_cast<qsizetype>(std::lower_bound(ends_.begin(), ends_.end(), offset) - ends_.begin()) + 1;
    }

private:
    std::vector<qsizetype> ends_;
};

double ParseCoordinate(const QString& field, const QString& where, const QString& path)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw PlainFailure(where + QStringLiteral(": \"") + field.trimmed().left(40) +
                               QStringLiteral("\" is not a coordinate in decimal degrees; no polygon was read"),
                           path);
    return v;
}

// Every vertex on the globe (latitude -90..90, longitude -180..180), else the
// file is refused whole, naming the first vertex that is not.
void NeedOnTheGlobe(const std::vector<std::pair<double, double>>& lonLat, const QString& where, const QString& path)
{
    for (std::size_t i = 0; i < lonLat.size(); ++i) {
        const auto [lon, lat] = lonLat[i];
        if (std::abs(lat) > 90.0 || std::abs(lon) > 180.0)
            throw PlainFailure(where + QStringLiteral(", point %1 (longitude %2, latitude %3) lies off the globe: "
                                                      "latitude must lie within -90..90 and longitude within "
                                                      "-180..180; no polygon was read")
                                   .arg(i + 1)
                                   .arg(GeoNumber(lon), GeoNumber(lat)),
                               path);
    }
}

// A polygon keeps its vertex count in a signed 16-bit number (the polygon
// group file and every routine over the outline count that way): a larger
// outline from a GIS is refused whole, naming the limit, rather than cut.
// `count` the vertices kept (a closing point dropped), `inFile` the points
// the file holds, which the user counts too.
void NeedCountWithinLimit(std::size_t count, std::size_t inFile, const QString& where, const QString& path)
{
    if (count <= static_cast<std::size_t>(Polygon::kMaxPoints))
        return;
    const QString closing = inFile == count ? QString()
                                            : QStringLiteral(" (%1 in the file, the last closing the ring)").arg(inFile);
    throw PlainFailure(where + QStringLiteral(" holds a polygon of %1 points%3; a polygon may have at most %2 "
                                              "points. Simplify the outline (in the GIS it came from) to "
                                              "%2 points or fewer; no polygon was read")
                           .arg(count)
                           .arg(Polygon::kMaxPoints)
                           .arg(closing),
                       path);
}


// The vertices as geographic points for an exporter (element 0 the origin);
// returns their count. A polygon without a vertex cannot be closed: error.
std::size_t RingPoints(const Polygon& polygon, std::vector<double>& lats, std::vector<double>& lons,
                       const char* source)
{
    PolygonToVectors(polygon, lats, lons);
    const std::size_t n = lats.empty() ? 0 : lats.size() - 1;
    if (n < 1)
        throw ErrObject(9, "Subscript out of range: the polygon has no vertex", source);
    return n;
}

QString XmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}


// A name read from a file is made what a polygon record holds, and each
// change is told naming the polygon, so the job save never meets a text it
// cannot write and never writes a name other than the one shown: a run of
// control characters (a tab, a line break) becomes one space, characters
// outside Latin-1 (the record keeps one Latin-1 byte a character) become '?',
// and a name longer than the record holds is cut.
void FitNamesToRecord(PolygonImport& got, const QString& what)
{
    // A file of thousands of such names is told by its first few.
    constexpr int kToldByName = 10;
    int changed = 0;
    QStringList told;
    for (const auto& poly : got.polygons) {
        const QString original = QString::fromStdString(poly->Name.toText());
        QString name = original;
        QStringList why;
        if (ControlRunsToSpaces(name))
            why << QStringLiteral("its control characters (tabs, line breaks, escape codes) became spaces");
        if (const qsizetype outside = CharactersOutsideRecord(name); outside > 0) {
            name = AsRecordKeepsIt(name);
            why << QStringLiteral("%1 character(s) a polygon group file cannot keep (it keeps Latin-1 letters and "
                                  "signs only) became \"?\"")
                       .arg(outside);
        }
        if (name.size() > kMaxPolygonText) {
            why << QStringLiteral("it is %1 characters long; a polygon holds a name of at most %2 characters, so "
                                  "it was cut to that")
                       .arg(name.size())
                       .arg(kMaxPolygonText);
            name.truncate(kMaxPolygonText);
        }
        if (why.isEmpty())
            continue;
        poly->Name = VariantValue(name.toStdString());
        if (++changed > kToldByName)
            continue;
        told << QStringLiteral("The name of the %1 %2: %3; it is now %4.")
                    .arg(what, QuotedName(original, 40), why.join(QStringLiteral("; ")), QuotedName(name, 40));
    }
    if (changed > kToldByName)
        told << QStringLiteral("The names of %1 more %2(s) were changed the same way.")
                    .arg(changed - kToldByName)
                    .arg(what);
    got.leftOut << told;
}

}  // namespace

PolygonFileKind SniffPolygonFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return PolygonFileKind::Unknown;
    QByteArray head = f.read(512);
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    if (head.startsWith('<'))
        return PolygonFileKind::KML;
    if (!head.isEmpty() && (head[0] == '"' || head[0] == '-' || head[0] == '+' || (head[0] >= '0' && head[0] <= '9')) &&
        head.contains(','))
        return PolygonFileKind::GEO;
    return PolygonFileKind::Unknown;
}

PolygonImport ImportPolyFromFile(const QString& path, std::int32_t& colour, std::int32_t& weight, QString& format)
{
    format.clear();
    PolygonImport got;
    const PolygonFileKind kind = SniffPolygonFile(path);
    if (kind == PolygonFileKind::Unknown) {
        const QFileInfo info(path);
        const QString why = info.exists() && info.size() == 0
                                ? QStringLiteral("The file is empty (0 bytes): it holds no polygon.")
                                : QStringLiteral("Not a polygon file: it is neither a GEO line nor a KML document.");
        MsgBox(why + QStringLiteral("\n\nFile: ") + path, vbCritical, QStringLiteral("Import Error:"));
        return got;
    }
    format = kind == PolygonFileKind::KML ? QStringLiteral("KML") : QStringLiteral("GEO");
    if (kind == PolygonFileKind::KML) {
        try {
            DefaultColourAndWeight(colour, weight);
            const auto [lat, lon] = MapCentre();
            got = ImportPolysFromKML(path, colour, weight, lat, lon);
        } catch (const std::exception& e) {
            TrapModule("ImportPolyFromFile", 1, e);
            return PolygonImport();
        }
    } else {
        QString line;
        if (auto poly = ImportPolyFromGEO(path, line, colour, weight))
            got.polygons.push_back(std::move(poly));
        FitNamesToRecord(got, QStringLiteral("polygon"));
    }
    for (const auto& poly : got.polygons)
        if (poly->pointcount() < 3) {
            MsgBox(QStringLiteral("The %1 file holds %2 point(s): a polygon needs at least 3.\n\nFile: %3")
                       .arg(format)
                       .arg(poly->pointcount())
                       .arg(path),
                   vbCritical, QStringLiteral("Import Error:"));
            return PolygonImport();
        }
    return got;
}

QString GeoNumber(double value)
{
    return QString::number(value, 'g', 15);
}

void PolygonToVectors(const Polygon& polygon, std::vector<double>& latitudes, std::vector<double>& longitudes)
{
    try {
        const int n = polygon.pointcount();
        latitudes.assign(static_cast<std::size_t>(n) + 1, 0.0);
        longitudes.assign(static_cast<std::size_t>(n) + 1, 0.0);
        latitudes[0] = polygon.ZeroLat();
        longitudes[0] = polygon.ZeroLon();
        const GeoCalc& geo = GeoCalc::Instance();
        for (int j = 1; j <= n; ++j) {
            const double y = polygon.Point(2, j);
            const double x = polygon.Point(1, j);
            geo.LocalToLatLon(polygon.ZeroLat(), polygon.ZeroLon(), y, -x, latitudes[static_cast<std::size_t>(j)],
                              longitudes[static_cast<std::size_t>(j)]);
        }
    } catch (const std::exception& e) {
        Trap("PolygonToVectors", 1, e);
    }
}

std::shared_ptr<Polygon> MakePolygonFromVectorArray(const std::vector<std::array<float, 2>>& points, int count,
                                                    double centreLat, double centreLon)
{
    try {
        auto p = std::make_shared<Polygon>();
        p->SetZeroLat(centreLat);
        p->SetZeroLon(centreLon);
        const GeoCalc& geo = GeoCalc::Instance();
        const int n = std::min<int>(count, static_cast<int>(points.size()));
        for (int i = 0; i < n; ++i) {
            const float lon = points[static_cast<std::size_t>(i)][0];
            const float lat = points[static_cast<std::size_t>(i)][1];
            if (lon == 0.0f || lon == -999.0f)
                break;
            double north = 0.0, west = 0.0;
            geo.LatLonToKm(centreLat, centreLon, lat, lon, north, west);
            p->AddPoint(static_cast<float>(west), static_cast<float>(north));
        }
        return p;
    } catch (const std::exception& e) {
        Trap("MakePolygonFromVectorArray", 1, e);
        return nullptr;
    }
}

bool ExportPolyToGEO(const QString& path, const Polygon& polygon, bool close, const QString& name)
{
    return ExportPolyToGEO(path, polygon, {}, close, name);
}

bool ExportPolyToGEO(const QString& path, const Polygon& polygon,
                     const std::vector<std::shared_ptr<Polygon>>& holes, bool close, const QString& name)
{
    int step = 1;
    try {
        if (path.isEmpty())
            return false;
        step = 2;
        QString safeName = name;
        safeName.replace(QLatin1Char('"'), QLatin1Char('\''));
        // The file would hold another name than the polygon's ('?' for each
        // character the code page lacks): refused, and KML offered.
        for (const QChar c : safeName)
            if (!InCp1252(c.unicode()))
                throw PlainFailure(QStringLiteral("The polygon's name %1 holds characters a GEO file cannot keep "
                                                  "(it is Windows-1252 text; the first is %2). Export it as KML, "
                                                  "which keeps any name, or rename it; no file was written")
                                       .arg(QuotedName(safeName, 40), QuotedName(QString(c))),
                                   path);
        const QString head = safeName.isEmpty() ? QStringLiteral("1,") : QLatin1Char('"') + safeName + QStringLiteral("\",");
        QString text;
        // The outline first, so that a reader of one line finds it; each
        // hole follows on a line of its own under the same name.
        std::vector<const Polygon*> rings{&polygon};
        for (const auto& h : holes)
            if (h && h->pointcount() > 0)
                rings.push_back(h.get());
        for (const Polygon* r : rings) {
            std::vector<double> lats, lons;
            const std::size_t n = RingPoints(*r, lats, lons, "modPolygon.ExportPolyToGEO");
            step = 3;
            text += head + QString::number(close ? n + 1 : n);
            for (std::size_t k = 1; k <= n; ++k)
                text += QLatin1Char(',') + GeoNumber(lons[k]) + QLatin1Char(',') + GeoNumber(lats[k]);
            if (close)
                text += QLatin1Char(',') + GeoNumber(lons[1]) + QLatin1Char(',') + GeoNumber(lats[1]);
            text += QStringLiteral("\r\n");
        }
        step = 4;
        FileTools::WriteFileAtomic(path, ToCp1252(text));
        return true;
    } catch (const std::exception& e) {
        TrapModule("ExportPolyToGEO", step, e);
        return false;
    }
}

namespace {
void NeedNoSelfCrossing(const std::vector<std::pair<double, double>>& lonLat, const QString& where,
                        const QString& path);
}  // namespace

std::shared_ptr<Polygon> ImportPolyFromGEO(const QString& path, QString& line, std::int32_t& colour,
                                           std::int32_t& weight)
{
    try {
        DefaultColourAndWeight(colour, weight);
        const auto [lat, lon] = MapCentre();
        return ImportPolyFromGEO(path, line, colour, weight, lat, lon);
    } catch (const std::exception& e) {
        TrapModule("ImportPolyFromGEO", 1, e);
        return nullptr;
    }
}

std::shared_ptr<Polygon> ImportPolyFromGEO(const QString& path, QString& line, std::int32_t& colour,
                                           std::int32_t& weight, double originLat, double originLon)
{
    int step = 1;
    try {
        DefaultColourAndWeight(colour, weight);
        step = 2;
        // A line handed in comes from the program's own data; a file is the
        // user's and is checked for a crossing outline too.
        const bool fromFile = line.isEmpty();
        if (line.isEmpty()) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw PlainFailure(QStringLiteral("The GEO file cannot be read (%1)").arg(f.errorString()), path);
            // A GEO file is one line; more than the largest polygon's line
            // is not read.
            const QByteArray first = f.readLine(std::int64_t{64} * 1024 * 1024);
            modFileContent::NeedText(first, QStringLiteral("GEO"), QStringLiteral("no polygon was read"), path);
            line = FromCp1252(first);
            while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        }
        step = 3;
        // The name: a quoted first field is taken whole up to its closing
        // quotation mark, so a comma inside it does not shift the pairs.
        QString name;
        QString rest;
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('"')) && trimmed.indexOf(QLatin1Char('"'), 1) > 0) {
            const int endQuote = static_cast<int>(trimmed.indexOf(QLatin1Char('"'), 1));
            name = trimmed.mid(1, endQuote - 1);
            rest = trimmed.mid(endQuote + 1);
            if (rest.startsWith(QLatin1Char(',')))
                rest.remove(0, 1);
        } else {
            const int comma = static_cast<int>(trimmed.indexOf(QLatin1Char(',')));
            const QString f0 = comma < 0 ? trimmed : trimmed.left(comma);
            name = f0.size() >= 3 ? f0.mid(1, f0.size() - 2) : QString();
            rest = comma < 0 ? QString() : trimmed.mid(comma + 1);
        }
        if (name.isEmpty())
            name = path.isEmpty() ? QString() : QFileInfo(path).completeBaseName();
        step = 4;
        // rest: the count (not read) and then the pairs; a dangling last field
        // is ignored.
        const QStringList fields = rest.isEmpty() ? QStringList() : rest.split(QLatin1Char(','));
        std::vector<std::pair<double, double>> lonLat;
        const QString where = QStringLiteral("Line 1 of the GEO file");
        for (qsizetype k = 1; k + 1 < fields.size(); k += 2)
            lonLat.emplace_back(ParseCoordinate(fields[k], where, path), ParseCoordinate(fields[k + 1], where, path));
        // The user's file says how many pairs follow: a line cut short, or
        // one whose count was typed wrong, is refused rather than read as a
        // smaller polygon without a word.
        if (fromFile && !fields.isEmpty()) {
            bool whole = false;
            const qlonglong said = fields[0].trimmed().toLongLong(&whole);
            if (!whole || said != static_cast<qlonglong>(lonLat.size()))
                throw PlainFailure(where + QStringLiteral(" says it holds %1 coordinate pairs, but %2 follow; no "
                                                          "polygon was read")
                                       .arg(fields[0].trimmed())
                                       .arg(lonLat.size()),
                                   path);
        }
        NeedOnTheGlobe(lonLat, where, path);
        const std::size_t inFile = lonLat.size();
        DropClosingPoint(lonLat);
        NeedCountWithinLimit(lonLat.size(), inFile, where, path);
        if (fromFile)
            NeedNoSelfCrossing(lonLat, where, path);
        step = 5;
        auto p = PolygonFromPoints(lonLat, originLat, originLon, colour, weight, name);
        RequestMapRepaint(100, false);
        return p;
    } catch (const std::exception& e) {
        TrapModule("ImportPolyFromGEO", step, e);
        return nullptr;
    }
}

bool ExportPolyToKML(const QString& path, const Polygon& polygon, bool close, std::int32_t colour,
                     const QString& name, double latitude, double longitude)
{
    return ExportPolyToKML(path, polygon, {}, close, colour, name, latitude, longitude);
}

bool ExportPolyToKML(const QString& path, const Polygon& polygon, const std::vector<std::shared_ptr<Polygon>>& holes,
                     bool close, std::int32_t colour, const QString& name, double latitude, double longitude)
{
    int step = 1;
    try {
        if (path.isEmpty())
            return false;
        step = 2;
        std::vector<double> lats, lons;
        const std::size_t n = RingPoints(polygon, lats, lons, "modPolygon.ExportPolyToKML");
        step = 3;
        std::uint8_t r = 0, g = 0, b = 0;
        modBMP::GetRGB(colour, r, g, b);
        const auto hex = [](std::uint8_t v) { return QString::asprintf("%02X", v); };
        const QString colourText = QStringLiteral("ff") + hex(b) + hex(g) + hex(r);
        // A GIS lists a placemark by its name: an unnamed polygon is called
        // after its file rather than left blank.
        const QString shownName = name.trimmed().isEmpty() ? QFileInfo(path).completeBaseName() : name;
        const QString safeName = XmlEscaped(shownName);

        QStringList out;
        out << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")
            << QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">") << QStringLiteral("  <Document>")
            << QStringLiteral("    <Style id=\"highlightPlacemark\">") << QStringLiteral("      <IconStyle>")
            << QStringLiteral("        <Icon>")
            << QStringLiteral("          <href>http://maps.google.com/mapfiles/kml/paddle/red-stars.png</href>")
            << QStringLiteral("        </Icon>") << QStringLiteral("      </IconStyle>") << QStringLiteral("    </Style>");
        // KML 2.2 wants a Document's styles before its features.
        out << QStringLiteral("    <Style id=\"OrbalyxPolygon\">") << QStringLiteral("      <LineStyle>")
            << QStringLiteral("        <width>1.5</width>")
            << QStringLiteral("        <color>") + colourText + QStringLiteral("</color>            <!-- kml:color -->")
            << QStringLiteral("        <colorMode>normal</colorMode>      <!-- colorModeEnum: normal or random -->")
            << QStringLiteral("      </LineStyle>") << QStringLiteral("      <PolyStyle>")
            << QStringLiteral("        <color>") + colourText + QStringLiteral("</color>")
            << QStringLiteral("        <fill>0</fill>") << QStringLiteral("      </PolyStyle>") << QStringLiteral("    </Style>");
        // The site placemark only for a site: a name alone would put a
        // point at 0, 0 off the coast of Africa.
        if (longitude != 0.0 || latitude != 0.0) {
            out << QStringLiteral("    <Placemark>") << QStringLiteral("      <name>") + safeName + QStringLiteral("</name>")
                << QStringLiteral("      <description> Orbalyx Polygon </description>")
                << QStringLiteral("      <styleUrl>#highlightPlacemark</styleUrl>") << QStringLiteral("      <Point>")
                << QStringLiteral("        <coordinates>") + GeoNumber(longitude) + QLatin1Char(',') + GeoNumber(latitude) +
                       QStringLiteral(",0</coordinates>")
                << QStringLiteral("      </Point>") << QStringLiteral("    </Placemark>");
        }
        out << QStringLiteral("    <Placemark>") << QStringLiteral("      <name>") + safeName + QStringLiteral("</name>")
            << QStringLiteral("      <styleUrl>#OrbalyxPolygon</styleUrl>") << QStringLiteral("      <Polygon>")
            << QStringLiteral("        <tessellate>1</tessellate>")
            << QStringLiteral("        <altitudeMode>clampToGround</altitudeMode>")
            << QStringLiteral("        <outerBoundaryIs>");
        const QString indent(14, QLatin1Char(' '));
        const auto linearRing = [&](const std::vector<double>& la, const std::vector<double>& lo, std::size_t count) {
            out << QStringLiteral("          <LinearRing>") << QStringLiteral("            <coordinates>");
            for (std::size_t j = 1; j <= count; ++j)
                out << indent + GeoNumber(lo[j]) + QLatin1Char(',') + GeoNumber(la[j]) + QStringLiteral(",0");
            if (close)
                out << indent + GeoNumber(lo[1]) + QLatin1Char(',') + GeoNumber(la[1]) + QStringLiteral(",0");
            out << QStringLiteral("            </coordinates>") << QStringLiteral("          </LinearRing>");
        };
        linearRing(lats, lons, n);
        out << QStringLiteral("        </outerBoundaryIs>");
        for (const auto& h : holes) {
            if (!h || h->pointcount() == 0)
                continue;
            std::vector<double> hl, ho;
            const std::size_t hn = RingPoints(*h, hl, ho, "modPolygon.ExportPolyToKML");
            out << QStringLiteral("        <innerBoundaryIs>");
            linearRing(hl, ho, hn);
            out << QStringLiteral("        </innerBoundaryIs>");
        }
        out << QStringLiteral("      </Polygon>")
            << QStringLiteral("    </Placemark>") << QStringLiteral("  </Document>") << QStringLiteral("</kml>");
        step = 4;
        FileTools::WriteFileAtomic(path, (out.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return true;
    } catch (const std::exception& e) {
        TrapModule("ExportPolyToKML", step, e);
        return false;
    }
}

namespace {

// The element's name without a namespace prefix ("kml:Polygon" -> "Polygon").
std::string LocalName(const pugi::xml_node& n)
{
    const std::string name = n.name();
    const auto colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The first element of that name below `from` in document order. The walk
// follows parent and sibling links instead of recursing, so a file nested
// however deeply cannot exhaust the stack.
// Walks the elements below `from` in document order without a stack, calling
// `found` for each named `local` and not looking inside it; stops where
// `found` returns false.
template <class Found>
void WalkNamed(const pugi::xml_node& from, const char* local, Found found)
{
    pugi::xml_node c = from.first_child();
    while (c) {
        if (c.type() == pugi::node_element) {
            if (LocalName(c) == local) {
                if (!found(c))
                    return;
            } else if (c.first_child()) {
                c = c.first_child();
                continue;
            }
        }
        while (c && !c.next_sibling() && c != from)
            c = c.parent();
        if (!c || c == from)
            break;
        c = c.next_sibling();
    }
}

pugi::xml_node FindDescendant(const pugi::xml_node& from, const char* local)
{
    pugi::xml_node first;
    WalkNamed(from, local, [&first](const pugi::xml_node& c) { return first = c, false; });
    return first;
}

pugi::xml_node ChildNamed(const pugi::xml_node& from, const char* local)
{
    for (pugi::xml_node c = from.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && LocalName(c) == local)
            return c;
    return pugi::xml_node();
}

// Every element of that name below `from` in document order, not looking
// inside one that was found.
std::vector<pugi::xml_node> FindAll(const pugi::xml_node& from, const char* local)
{
    std::vector<pugi::xml_node> found;
    WalkNamed(from, local, [&found](const pugi::xml_node& c) { return found.push_back(c), true; });
    return found;
}

bool Inside(pugi::xml_node n, const char* local)
{
    for (n = n.parent(); n; n = n.parent())
        if (LocalName(n) == local)
            return true;
    return false;
}

QString PlacemarkName(pugi::xml_node n)
{
    for (; n; n = n.parent())
        if (LocalName(n) == "Placemark")
            return QString::fromUtf8(ChildNamed(n, "name").child_value()).trimmed();
    return QString();
}

// The tuples "lon,lat[,alt]" of a coordinates element, separated by any
// whitespace, each on the globe.
// `inFile` gets the number of tuples before a closing one is dropped.
std::vector<std::pair<double, double>> ReadTuples(const pugi::xml_node& coords, const LineIndex& lines,
                                                  const QString& path, QString& where, std::size_t* inFile = nullptr)
{
    const QString text = QString::fromUtf8(coords.child_value());
    std::vector<std::pair<double, double>> lonLat;
    const std::ptrdiff_t at = coords.offset_debug();
    where = at < 0 ? QStringLiteral("Line ? of the KML file")
                   : QStringLiteral("Line %1 of the KML file").arg(lines.LineOf(at));
    // Made once: a file of many thousand outlines would otherwise compile it
    // for each.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    for (const QString& tuple : text.split(blanks, Qt::SkipEmptyParts)) {
        const QStringList parts = tuple.split(QLatin1Char(','));
        if (parts.size() < 2)
            throw PlainFailure(where + QStringLiteral(": \"") + tuple.left(40) +
                                   QStringLiteral("\" is not a longitude,latitude tuple; no polygon was read"),
                               path);
        lonLat.emplace_back(ParseCoordinate(parts[0], where, path), ParseCoordinate(parts[1], where, path));
    }
    NeedOnTheGlobe(lonLat, where, path);
    if (inFile)
        *inFile = lonLat.size();
    DropClosingPoint(lonLat);
    return lonLat;
}

// The coordinates of a LinearRing (or of the LinearRing inside a boundary).
pugi::xml_node RingCoordinates(const pugi::xml_node& ringOrBoundary)
{
    pugi::xml_node ring =
        LocalName(ringOrBoundary) == "LinearRing" ? ringOrBoundary : FindDescendant(ringOrBoundary, "LinearRing");
    return ring ? ChildNamed(ring, "coordinates") : pugi::xml_node();
}

}  // namespace

std::optional<OutlineCrossing> FindSelfCrossing(const std::vector<std::pair<double, double>>& ring)
{
    // Repeated neighbours make edges of no length that would meet their
    // neighbours' neighbours: they are not crossings.
    std::vector<std::pair<double, double>> p;
    p.reserve(ring.size());
    for (const auto& q : ring)
        if (p.empty() || p.back() != q)
            p.push_back(q);
    while (p.size() >= 2 && p.back() == p.front())
        p.pop_back();
    const std::size_t n = p.size();
    if (n < 4)
        return std::nullopt;
    const auto orient = [](const std::pair<double, double>& a, const std::pair<double, double>& b,
                           const std::pair<double, double>& c) {
        const double v = (b.first - a.first) * (c.second - a.second) - (b.second - a.second) * (c.first - a.first);
        return v > 0 ? 1 : (v < 0 ? -1 : 0);
    };
    const auto onSegment = [](const std::pair<double, double>& a, const std::pair<double, double>& b,
                              const std::pair<double, double>& c) {
        return std::min(a.first, b.first) <= c.first && c.first <= std::max(a.first, b.first) &&
               std::min(a.second, b.second) <= c.second && c.second <= std::max(a.second, b.second);
    };
    // Edge i runs from p[i] to p[i + 1], the last one back to p[0].
    const auto meet = [&](std::size_t i, std::size_t j) -> std::optional<std::pair<double, double>> {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % n];
        const auto& c = p[j];
        const auto& d = p[(j + 1) % n];
        const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
        if (o1 != o2 && o3 != o4 && o1 * o2 <= 0 && o3 * o4 <= 0) {
            if (o1 == 0)
                return c;
            if (o2 == 0)
                return d;
            if (o3 == 0)
                return a;
            if (o4 == 0)
                return b;
            const double den =
                (b.first - a.first) * (d.second - c.second) - (b.second - a.second) * (d.first - c.first);
            const double t =
                ((c.first - a.first) * (d.second - c.second) - (c.second - a.second) * (d.first - c.first)) / den;
            return std::make_pair(a.first + t * (b.first - a.first), a.second + t * (b.second - a.second));
        }
        if (o1 == 0 && onSegment(a, b, c))
            return c;
        if (o2 == 0 && onSegment(a, b, d))
            return d;
        if (o3 == 0 && onSegment(c, d, a))
            return a;
        if (o4 == 0 && onSegment(c, d, b))
            return b;
        return std::nullopt;
    };
    const auto adjacent = [n](std::size_t i, std::size_t j) {
        return j == i + 1 || i == j + 1 || (i == 0 && j == n - 1) || (j == 0 && i == n - 1);
    };
    // Edges are put in the cells of a grid over the ring's box that their
    // own boxes touch, and only edges sharing a cell are compared: a GIS
    // outline of thousands of points is checked in about linear time.
    double minX = p[0].first, maxX = minX, minY = p[0].second, maxY = minY;
    for (const auto& q : p) {
        minX = std::min(minX, q.first);
        maxX = std::max(maxX, q.first);
        minY = std::min(minY, q.second);
        maxY = std::max(maxY, q.second);
    }
    const int cells = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, 512);
    const double w = (maxX - minX) / cells, h = (maxY - minY) / cells;
    const auto cellOf = [cells](double v, double lo, double size) {
        if (size <= 0)
            return 0;
        return std::clamp(static_cast<int>((v - lo) / size), 0, cells - 1);
    };
    std::vector<std::vector<std::size_t>> grid(static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells));
    for (std::size_t i = 0; i < n; ++i) {
        const auto& a = p[i];
        const auto& b = p[(i + 1) % n];
        const int x0 = cellOf(std::min(a.first, b.first), minX, w);
        const int x1 = cellOf(std::max(a.first, b.first), minX, w);
        const int y0 = cellOf(std::min(a.second, b.second), minY, h);
        const int y1 = cellOf(std::max(a.second, b.second), minY, h);
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(cells) + static_cast<std::size_t>(x)]
                    .push_back(i);
    }
    std::optional<OutlineCrossing> first;
    for (const auto& cell : grid)
        for (std::size_t u = 0; u < cell.size(); ++u)
            for (std::size_t v = u + 1; v < cell.size(); ++v) {
                const std::size_t i = std::min(cell[u], cell[v]), j = std::max(cell[u], cell[v]);
                if (adjacent(i, j))
                    continue;
                if (first && (i > first->edgeA || (i == first->edgeA && j >= first->edgeB)))
                    continue;
                if (const auto at = meet(i, j))
                    first = OutlineCrossing{i, j, at->first, at->second};
            }
    if (first) {
        ++first->edgeA;  // 1-based for the user
        ++first->edgeB;
    }
    return first;
}

namespace {

// A crossing outline has no proper inside (its shoelace area counts the two
// lobes against each other): refused, naming where it crosses.
void NeedNoSelfCrossing(const std::vector<std::pair<double, double>>& lonLat, const QString& where,
                        const QString& path)
{
    if (const auto x = FindSelfCrossing(lonLat))
        throw PlainFailure(where + QStringLiteral(": the outline crosses itself (edge %1 meets edge %2 at longitude "
                                                  "%3, latitude %4); a crossing outline has no proper inside or "
                                                  "area. Mend the outline; no polygon was read")
                               .arg(x->edgeA)
                               .arg(x->edgeB)
                               .arg(GeoNumber(x->lon), GeoNumber(x->lat)),
                           path);
}

}  // namespace

std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight)
{
    try {
        DefaultColourAndWeight(colour, weight);
        const auto [lat, lon] = MapCentre();
        return ImportPolyFromKML(path, colour, weight, lat, lon);
    } catch (const std::exception& e) {
        TrapModule("ImportPolyFromKML", 1, e);
        return nullptr;
    }
}

std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight,
                                           double originLat, double originLon)
{
    PolygonImport got = ImportPolysFromKML(path, colour, weight, originLat, originLon);
    if (got.polygons.empty())
        return nullptr;
    if (got.polygons.size() > 1)
        got.leftOut.prepend(QStringLiteral("%1 more polygon(s) of the file were not taken: only the first one "
                                           "was read here.")
                                .arg(got.polygons.size() - 1));
    TellLeftOut(got, path);
    return got.polygons.front();
}

void TellLeftOut(const PolygonImport& got, const QString& path)
{
    if (got.leftOut.isEmpty())
        return;
    MsgBox(got.leftOut.join(QStringLiteral("\n")) + QStringLiteral("\n\nFile: ") + ShownName(path), vbExclamation,
           QStringLiteral("Import:"));
}

PolygonImport ImportPolysFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight, double originLat,
                                 double originLon)
{
    PolygonImport got;
    int step = 1;
    try {
        DefaultColourAndWeight(colour, weight);
        step = 2;
        const QByteArray bytes = FileTools::ReadFile(path);
        modFileContent::NeedText(bytes, QStringLiteral("KML"), QStringLiteral("no polygon was read"), path);
        pugi::xml_document doc;
        const auto parsed = doc.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        if (!parsed)
            throw PlainFailure(QStringLiteral("Not a KML file: the XML does not read (%1 at byte %2)")
                                   .arg(QString::fromLatin1(parsed.description()))
                                   .arg(parsed.offset),
                               path);
        step = 3;
        // Every Polygon of the file (several placemarks, or the parts of a
        // MultiGeometry), each its outer ring; a bare LinearRing outside any
        // Polygon counts as an outline of its own.
        struct Part {
            pugi::xml_node coords;
            int holes = 0;
            QString name;
        };
        std::vector<Part> parts;
        for (const pugi::xml_node& poly : FindAll(doc, "Polygon")) {
            Part part;
            if (auto outer = ChildNamed(poly, "outerBoundaryIs"))
                part.coords = RingCoordinates(outer);
            for (pugi::xml_node c = poly.first_child(); c; c = c.next_sibling())
                if (c.type() == pugi::node_element && LocalName(c) == "innerBoundaryIs")
                    part.holes += static_cast<int>(FindAll(c, "LinearRing").size());
            part.name = PlacemarkName(poly);
            if (part.coords)
                parts.push_back(part);
        }
        for (const pugi::xml_node& ring : FindAll(doc, "LinearRing"))
            if (!Inside(ring, "Polygon"))
                if (auto coords = ChildNamed(ring, "coordinates"))
                    parts.push_back({coords, 0, PlacemarkName(ring)});
        if (parts.empty())
            throw PlainFailure(QStringLiteral("The KML file holds no polygon outline (no LinearRing with "
                                              "coordinates)"),
                               path);
        step = 4;
        // Parts of one placemark are told apart by their number.
        QHash<QString, int> perName, seen;
        for (const Part& part : parts)
            ++perName[part.name];
        std::vector<std::shared_ptr<Polygon>> built;
        built.reserve(parts.size());
        const LineIndex lines(bytes);
        ImportProgress progress(QStringLiteral("Import Polygons"), static_cast<std::int64_t>(parts.size()));
        const QString reading = QStringLiteral("Reading the %1 polygon(s) of %2...")
                                    .arg(parts.size())
                                    .arg(QFileInfo(path).fileName());
        for (const Part& part : parts) {
            if (!progress.Step(static_cast<std::int64_t>(built.size()), reading)) {
                got = PolygonImport();
                got.cancelled = true;
                return got;
            }
            QString where;
            std::size_t inFile = 0;
            const auto lonLat = ReadTuples(part.coords, lines, path, where, &inFile);
            NeedCountWithinLimit(lonLat.size(), inFile, where, path);
            NeedNoSelfCrossing(lonLat, where, path);
            QString name = part.name.isEmpty() ? QFileInfo(path).completeBaseName() : part.name;
            const int k = ++seen[part.name];
            if (perName[part.name] > 1)
                name += QStringLiteral(" part %1").arg(k);
            if (part.holes > 0)
                got.leftOut << QStringLiteral("%1 (%2): %3 inner ring(s) (holes) left out; a polygon here has no "
                                              "holes, so its area and what it counts include them.")
                                   .arg(name, where)
                                   .arg(part.holes);
            built.push_back(PolygonFromPoints(lonLat, originLat, originLon, colour, weight, name));
        }
        step = 5;
        progress.Finish();
        got.polygons = std::move(built);
        FitNamesToRecord(got, QStringLiteral("placemark"));
        RequestMapRepaint(100, false);
    } catch (const std::exception& e) {
        got = PolygonImport();
        TrapModule("ImportPolysFromKML", step, e);
    }
    return got;
}

}  // namespace modPolygon

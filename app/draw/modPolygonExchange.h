#pragma once
// Polygons out and in as text: the GEO line (one polygon a line, comma
// separated: the name in quotation marks or "1", the pair count, then
// longitude,latitude pairs in degrees with the ring closed on its first
// vertex; CR LF at the end) and the KML 2.2 document for earth viewers; the
// conversions between a Polygon and lists of geographic points.
//
// A polygon's plane vertex is (west km, north km) about its origin (GeoCalc's
// local plane, x growing westward): GeoCalc::LatLonToKm gives (north, west)
// and the vertex is (west, north); LocalToLatLon takes (north, east), so a
// vertex (x, y) goes back to a point through (y, -x).
//
// Numbers are written in the general form of a double: at most 15
// significant digits, no trailing zeros, a point as decimal separator.
// Files are written whole to a temporary name and renamed into place.

#include "app/core/Polygon.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace modPolygon {

// Element 0 of each list is the polygon's origin (ZeroLat, ZeroLon); elements
// 1..pointcount are the vertices' latitudes and longitudes.
void PolygonToVectors(const Polygon& polygon, std::vector<double>& latitudes, std::vector<double>& longitudes);

// A polygon about the centre from a chain of (longitude, latitude) points in
// degrees: points[0..count-1] in order, the chain ending early at the first
// longitude of 0 or -999 (the base-map layers' chain end).
std::shared_ptr<Polygon> MakePolygonFromVectorArray(const std::vector<std::array<float, 2>>& points, int count,
                                                    double centreLat, double centreLon);

// Writes the polygon as one GEO line, ring closed on the first vertex. An
// empty name is written as 1; quotation marks in a name become apostrophes.
// Returns true when the file was written; a polygon without vertices or a
// file that cannot be written goes to the error trap and gives false. A name
// with a character Windows-1252 lacks is refused with a plain message (the
// file would hold another name); nothing is written.
bool ExportPolyToGEO(const QString& path, const Polygon& polygon, bool close, const QString& name);
// The outline and then each of its holes, one GEO line a ring under the one
// name (a reader that takes the first line finds the outline).
bool ExportPolyToGEO(const QString& path, const Polygon& polygon,
                     const std::vector<std::shared_ptr<Polygon>>& holes, bool close, const QString& name);

// Reads the first line of the file (when `line` is empty; the line is handed
// back) and builds a polygon about the map centre (the host's map window)
// with DrawColor `colour` and DrawWeight `weight`; -1 for either takes the
// setting ("Map"/"ArrowPolyColor", default 16711680; "Map"/"ArrowPolyWeight",
// default 1) and hands it back. The name is the quoted first field, else the
// file's base name. The last pair is dropped only when it repeats the first
// (a closed ring); an unclosed ring keeps every vertex. nullptr after an
// error (no map window: the trap). A file that cannot be read, a coordinate
// that is no number or a point off the globe (latitude outside -90..90,
// longitude outside -180..180) is refused with a plain message naming the
// file, the line and the point; nothing is built. So is an empty or binary
// file, a ring of more than Polygon::kMaxPoints points (the limit named) and
// a ring that crosses itself (FindSelfCrossing).
std::shared_ptr<Polygon> ImportPolyFromGEO(const QString& path, QString& line, std::int32_t& colour,
                                           std::int32_t& weight);
// The same about an explicit origin.
std::shared_ptr<Polygon> ImportPolyFromGEO(const QString& path, QString& line, std::int32_t& colour,
                                           std::int32_t& weight, double originLat, double originLon);

// Writes the KML 2.2 document (xmlns http://www.opengis.net/kml/2.2): a site
// placemark (when the site is not 0, 0) and the polygon placemark named
// `name` (the file's base name when empty) styled in `colour` (0x00BBGGRR,
// written as KML's aabbggrr "ff" + blue + green + red). Returns true when
// written; false after an error (reported).
bool ExportPolyToKML(const QString& path, const Polygon& polygon, bool close, std::int32_t colour,
                     const QString& name, double latitude, double longitude);
// The same with the polygon's holes, each an innerBoundaryIs ring.
bool ExportPolyToKML(const QString& path, const Polygon& polygon, const std::vector<std::shared_ptr<Polygon>>& holes,
                     bool close, std::int32_t colour, const QString& name, double latitude, double longitude);

// What an import read: the polygons, and plain sentences on what the file
// held that could not be kept (a KML polygon's holes).
struct PolygonImport {
    std::vector<std::shared_ptr<Polygon>> polygons;
    QStringList leftOut;
    // The user pressed Cancel in the progress window: nothing was read.
    bool cancelled = false;
};

// Reads every polygon of a KML file (any KML version, with or without
// namespace prefixes, altitudes and free whitespace between tuples): each
// Polygon element, in several placemarks or the parts of a MultiGeometry,
// gives one polygon of its outer ring about the origin, and a LinearRing
// outside any Polygon one of its own. Names from the placemark, else the
// file's base name, with " part k" where one placemark holds several;
// colour and weight as ImportPolyFromGEO. A polygon here has no holes: inner
// rings are left out and named in leftOut. A name the polygon record cannot
// hold (a character outside Latin-1, more than kMaxPolygonText characters) is
// changed to one it holds, and the change told in leftOut naming the
// placemark. A long read shows its progress and may be cancelled (nothing is
// read then, `cancelled` set). Nothing at all is read (and the
// user is told plainly) when the file is empty or binary, is no KML, holds
// no outline, places a point off the globe, holds an outline of more than
// Polygon::kMaxPoints points or one that crosses itself.
PolygonImport ImportPolysFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight, double originLat,
                                 double originLon);
// The first polygon of ImportPolysFromKML, about the map centre or the
// origin; what else the file held is told (TellLeftOut). nullptr after an
// error.
std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight);
std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight,
                                           double originLat, double originLon);
// Shows the import's leftOut sentences (nothing when there are none).
void TellLeftOut(const PolygonImport& got, const QString& path);

// Where a ring of (longitude, latitude) points crosses or touches itself:
// the first pair of edges (1-based; edge k runs from point k to point k + 1,
// the last back to point 1) that meet, and a point where they meet.
// Repeated neighbouring points are no crossing. Nothing for a simple ring.
struct OutlineCrossing {
    std::size_t edgeA = 0, edgeB = 0;
    double lon = 0.0, lat = 0.0;
};
std::optional<OutlineCrossing> FindSelfCrossing(const std::vector<std::pair<double, double>>& ring);

// What a chosen polygon file holds, judged by its first bytes: a KML (XML)
// document, a GEO line (a quoted name or a number first), or neither.
enum class PolygonFileKind { GEO, KML, Unknown };
PolygonFileKind SniffPolygonFile(const QString& path);

// Reads a polygon file of either kind the program writes, the reader chosen
// by the file's first bytes whatever its name says, about the map centre;
// colour and weight as ImportPolyFromGEO. `format` is handed back as "GEO"
// or "KML". A file of neither kind (an empty file is named so), or one with
// a ring of fewer than three vertices, is refused with a message ("Import
// Error:") that names the file or the format found; the readers report their
// own errors. No polygon then. The caller tells leftOut (TellLeftOut).
PolygonImport ImportPolyFromFile(const QString& path, std::int32_t& colour, std::int32_t& weight, QString& format);

// The general decimal form used in GEO and KML files.
QString GeoNumber(double value);

}  // namespace modPolygon

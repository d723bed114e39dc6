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

#include <array>
#include <cstdint>
#include <memory>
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
// file that cannot be written goes to the error trap and gives false.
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
// file, the line and the point; nothing is built.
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

// Reads the outer ring of the first polygon of a KML file (any KML version,
// with or without namespace prefixes, altitudes and free whitespace between
// tuples) into a polygon about the map centre; name from the placemark, else
// the file's base name; colour and weight as ImportPolyFromGEO. nullptr after
// an error; a file that is no KML, holds no outline or places a point off
// the globe is refused with a plain message as ImportPolyFromGEO.
std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight);
std::shared_ptr<Polygon> ImportPolyFromKML(const QString& path, std::int32_t& colour, std::int32_t& weight,
                                           double originLat, double originLon);

// What a chosen polygon file holds, judged by its first bytes: a KML (XML)
// document, a GEO line (a quoted name or a number first), or neither.
enum class PolygonFileKind { GEO, KML, Unknown };
PolygonFileKind SniffPolygonFile(const QString& path);

// Reads a polygon file of either kind the program writes, the reader chosen
// by the file's first bytes whatever its name says, about the map centre;
// colour and weight as ImportPolyFromGEO. `format` is handed back as "GEO"
// or "KML". A file of neither kind, or one whose ring has fewer than three
// vertices, is refused with a message ("Import Error:") that names the file
// or the format found; the readers report their own errors. nullptr then.
std::shared_ptr<Polygon> ImportPolyFromFile(const QString& path, std::int32_t& colour, std::int32_t& weight,
                                            QString& format);

// The general decimal form used in GEO and KML files.
QString GeoNumber(double value);

}  // namespace modPolygon

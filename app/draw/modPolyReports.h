#pragma once
// The reports of the user polygon: its summary, the registered towers inside
// it, and the FM and AM stations inside it. Each writer builds the whole file
// and puts it in place only when it is complete, so a failure or a cancelled
// choice never leaves a half or empty file behind. Station and tower
// databases are opened read-only on their own connection; the program's
// current databases are never swapped.
//
// Plane convention of the polygon (see Polygon.h): kilometres about its
// origin, y northward and x WESTWARD.

#include <QString>

#include <stdexcept>

class GeoCalc;
class Polygon;

namespace polyreports {

// The polygon's search box: the corners of its bounding rectangle (already
// 1 km wider on every side) taken back to latitude and longitude, degrees,
// east positive. Bounds are inclusive; Low/High order each pair.
struct SearchBox {
    double nwLat = 0, nwLon = 0, seLat = 0, seLon = 0;
    double LatLow() const { return nwLat < seLat ? nwLat : seLat; }
    double LatHigh() const { return nwLat < seLat ? seLat : nwLat; }
    double LonLow() const { return nwLon < seLon ? nwLon : seLon; }
    double LonHigh() const { return nwLon < seLon ? seLon : nwLon; }
};

// Thrown by a writer that has nothing to write (a polygon without vertices);
// what() is the user's message.
class NothingToReport : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws NothingToReport for a polygon without vertices.
SearchBox PolySearchBox(const Polygon& polygon, const GeoCalc& geo);
SearchBox PolySearchBox(const Polygon& polygon);

// The point, projected about the polygon's origin into its plane (single
// precision, as the vertices of an imported GEO file are), lies inside.
bool InsidePolygon(const Polygon& polygon, double lat_deg, double lon_deg, const GeoCalc& geo);
bool InsidePolygon(const Polygon& polygon, double lat_deg, double lon_deg);

// "+038:53:52" with the latitude's first two characters dropped ("38:53:52")
// and the longitude's first ("077:02:12"): the report columns of 8 and 9.
QString LatColumn(double lat_deg);
QString LonColumn(double lon_deg);

// One CSV field by RFC 4180: quoted when it holds a comma, a quote or a line
// break, inner quotes doubled; otherwise as it is.
QString CsvField(const QString& text);

// Hemisphere words of the tower report's head, by the sign of the origin:
// 0 counts as north and east (the origin lies on the equator or meridian, not
// south or west of it).
QString LatHemisphere(double lat_deg);
QString LonHemisphere(double lon_deg);

// "Polygon Summary": population, area, segments and the search box bounds.
// Counts the population when the polygon changed since the last count.
// Throws NothingToReport ("No Polygon Data!") without vertices; a file error
// throws std::runtime_error naming the file.
void PrintPolySummary(const QString& path, Polygon& polygon);

struct TowerReport {
    int inBox = 0;      // structures of the box within the height limits
    int inside = 0;     // rows written
    bool written = false;  // false: nothing in the box, no file made
};
// The registered towers inside the polygon from the antenna structure
// database at structDb (table Structure), heights between the two limits in
// either order. No candidate in the box: no file.
TowerReport PrintASRInPoly(const QString& path, const Polygon& polygon, const QString& structDb, double minHeight_m,
                           double maxHeight_m);

struct StationsReport {
    bool fmSection = false;  // the FM database was read
    bool amSection = false;  // the AM database was read
    int fmInside = 0;
    int amInside = 0;
    int amSkipped = 0;  // stations inside without an engineering or facility row
};
// The FM stations (fm_data with party) and AM stations (am_ant_sys and its
// companions) whose sites lie inside the polygon, as one CSV file with an FM
// and an AM section. An empty database path leaves its section out. The file
// is written even when both are empty (an empty file).
StationsReport ExportStationsInPoly(const QString& path, const Polygon& polygon, const QString& fmDb,
                                    const QString& amDb);

}  // namespace polyreports

#pragma once
// Builds the program's national base-map sources from public data:
//   US states and counties (TopoJSON, US Census cartographic boundaries),
//   Canada and Mexico national outlines (TopoJSON, Natural Earth),
//   populated places of the US, Canada and Mexico (CSV, GeoNames).
// Written into one folder:
//   stmapH.dat   state outlines (chain id = state FIPS number; Canada 124,
//                Mexico 484 by their ISO numbers), one chain per ring,
//                reference point = centre of the whole outline's box
//   comapH.dat   county outlines (chain id = county FIPS, state x 1000 +
//                county), likewise
//   fips.mdb     fipsloc (county boxes in micro-degrees) and places (every
//                US place of the list inside a county outline, numbered
//                1, 2, ... within its county in list order)
//   Places.mdb   table Places (Name, Pop, Lat, Lon): every place of the list
//   census2k.mdb County and State (pname, Lat, Lon): names ("Douglas County")
//                and label points (centroid of the largest ring)
//   2000_Jan_01_airport.mdb  Airport (names, positions) and an empty Runway
//   maprd1.mdb, maprd2.mdb, maprr.mdb, maphy.mdb, mappla.mdb: the vector
//                sources with one empty table per state; the public data
//                has no roads, railroads, hydrography or place outlines.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <utility>
#include <vector>

namespace BaseMap {

using Ring = std::vector<std::pair<double, double>>;  // (lon, lat) degrees
struct Outline {
    QString id;                                  // "31", "31055", "124"
    QString name;
    std::vector<std::vector<Ring>> polygons;     // outer ring first, then holes
};

// Decodes the geometries of one object of a TopoJSON topology (quantised
// delta-coded arcs; a negative arc index j means arc ~j reversed). The points
// stitched into rings stay within one per byte of the file: a file that names
// its arcs far more often than a topology does is refused, as is a position
// that is not a finite number. `pointsStitched`, when given, counts the points
// stitched (the work done), also when the file is refused.
std::vector<Outline> ReadTopoJson(const QByteArray& json, const QString& object,
                                  std::size_t* pointsStitched = nullptr);

// One row of an RFC 4180 CSV line (quoted fields, doubled quotes).
std::vector<QString> SplitCsvLine(const QString& line);

// Even-odd test of a point against all rings of an outline.
bool Contains(const Outline& outline, double lon, double lat);

// The national chain file of the outlines: 4 head bytes, chains, and the
// closing separator with a chain id of 0. Ids are the outlines' numeric ids.
QByteArray ChainFile(const std::vector<Outline>& outlines);

struct Place {
    QString name;
    QString country;   // "US", "CA", "MX"
    QString admin1;
    qint64 population = 0;
    double lat = 0;
    double lon = 0;
};
std::vector<Place> ReadPlaces(const QByteArray& csv);

// The USPS code of a state FIPS number ("NE" for 31); "" when unknown.
QString StateAbbreviation(int stateFips);

// Builds every output from the four source files of sourceFolder into
// outFolder (created when missing). Throws on a missing or unreadable source.
void Build(const QString& sourceFolder, const QString& outFolder);

}  // namespace BaseMap

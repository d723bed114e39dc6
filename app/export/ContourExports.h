#pragma once
// A contour written as coordinates: the closed ring of 361 points from the
// site along bearings 0, 1, ... 359 and 0 again, each at the contour distance
// of its bearing; and the writers of that ring as lat/lon pairs, a Maptitude
// GEO polygon line and a KML document (site placemark and unfilled polygon).
//
// Every file names the datum of its figures, the contour's own NAD 83.
//
// Numbers are written as NumberText (15 significant digits, "." always), so
// the files are the same bytes under every locale. Text files end lines with
// CR LF; GEO and pairs are Latin-1, KML UTF-8.

#include "app/contours/FMContourInfo.h"
#include "platform/tools/GeoPlace.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <vector>

class GeoCalc;

namespace contourexport {

struct LatLon {
    double lat = 0;   // degrees, north positive
    double lon = 0;   // degrees, east positive
};

// What the writers need of an FM or TV contour record.
struct ContourShape {
    QString id;                       // a ContourID; only its name part is written
    GeoPlace site;                    // a contour is centred in NAD 83
    std::array<float, 360> dist{};    // km on each true bearing
    std::int32_t color = 0;           // red in the low byte
    QString description;              // FM: the adjacency text; TV: the adjacency code
    bool visible = true;
};

ContourShape FromFM(const FMContourInfo& r);
ContourShape FromTV(const QString& id, const GeoPlace& site, const std::array<float, 360>& dist,
                    std::int32_t color, int adjacencyCode);

// The 361-point ring (last == first) by the given earth model.
std::vector<LatLon> ContourRing(const ContourShape& c, const GeoCalc& geo);

// The name part of the ID (key dropped, trimmed).
QString ContourNamePart(const QString& id);

// The pairs file's head line, naming the datum; then one "lat, lon" a point.
inline constexpr const char* kPairsHead = "Latitude, Longitude (NAD 83 decimal degrees)";
QStringList LatLonPairLines(const ContourShape& c, const GeoCalc& geo);
QString GeoLine(const QString& name, const ContourShape& c, const GeoCalc& geo);
QStringList KmlLines(const ContourShape& c, const GeoCalc& geo);

// The single-contour writers: nothing for a path shorter than 5 characters;
// the file is replaced whole or, on failure, left as it was (throws).
void ExportContourToLatLonSegs(const QString& path, const ContourShape& c, const GeoCalc& geo);
void ExportContourToGEO(const QString& path, const ContourShape& c, const GeoCalc& geo);
void ExportContourToKML(const QString& path, const ContourShape& c, const GeoCalc& geo);

// One GEO file per shown contour in the folder of the chosen path, named
// after the contour (call-sign marks, "*" and characters a file name cannot
// hold removed): name.geo, or name_2.geo, name_3.geo ... when taken. The
// chosen file itself is neither written nor deleted. Returns the files
// written, in group order.
QStringList ExportContourGroupToGEO(const QString& chosenPath, const std::vector<ContourShape>& group,
                                    const GeoCalc& geo);

// One KML file per shown contour: <folder>/<base>_<name>_<n>.<ext> with the
// smallest n from 1 not yet taken. The chosen file itself is neither written
// nor deleted. Returns the files written.
QStringList ExportContourGroupToKML(const QString& chosenPath, const std::vector<ContourShape>& group,
                                    const GeoCalc& geo);

}  // namespace contourexport

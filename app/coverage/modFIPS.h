// modFIPS: a job's state and county outline files (".mst", ".mco") as lists of
// polygons named by FIPS code ("53033") and described by name ("King,
// Washington"), the names looked up in NCES_FIPS.mdb (tables CountyPoly: Poly,
// Name, CFIPS, SFIPS; StatePoly: Poly, Name, FIPS; Poly is the chain number).
//
// Outline file: chains, each a 32-bit 0 (the first is the file's head), the
// chain number (float), the chain's reference point (longitude, latitude
// floats; it becomes the polygon's origin), then its points as (longitude,
// latitude) float pairs. The pair that follows a chain's last point starts
// with 0; its second value is the next chain's number, or 0 at the end. The
// polygon's plane is plain longitude and latitude in degrees: ContainsPoint is
// asked with (lon, lat).
//
// Chain numbers are kept whole (county chains are state x 1000 + county) and
// a chain number that comes again (a state of several rings) gives another
// polygon under the same key.
#pragma once

#include "app/core/Polygon.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace modFIPS {

struct FIPSRecord {
    std::int32_t Poly = 0;    // the chain number asked for
    std::int16_t SFIPS = 0;   // state code
    std::int16_t CFIPS = 0;   // county code, 0 for a state
    QString StateName;
    QString CountyName;
};

struct OutlinePolygon {
    QString key;   // the chain number as decimal text
    Polygon poly;  // Name: FIPS code; Description: the names
};
using OutlineList = std::vector<OutlinePolygon>;

// The names database the program uses (NCES_FIPS.mdb of the national map folder).
QString NamesDatabasePath();

// Lookups in the names database at `dbPath`; a chain without a row gives the
// not-found record (codes 0, names empty, Poly the number asked). Throws when
// the database cannot be read.
FIPSRecord GetStateFIPSfromPoly(std::int32_t poly, const QString& dbPath);
FIPSRecord GetCountyFIPSfromPoly(std::int32_t poly, const QString& dbPath);

// The outline file's polygons, named through the database. An empty list for
// a missing file; throws for a file that cannot be read or is damaged (a
// chain number that is not a whole number, a point that is not finite).
// `unnamed`, when given, receives the chain numbers of US states, territories
// and counties that had no name (the neighbouring countries' chains are
// expected to have none and are left out).
OutlineList MakeStatePolyCollection(const QString& path, const QString& dbPath,
                                    std::vector<std::int32_t>* unnamed = nullptr);
OutlineList MakeCountyPolyCollection(const QString& path, const QString& dbPath,
                                     std::vector<std::int32_t>* unnamed = nullptr);

// The open job's lists (none between jobs).
const std::optional<OutlineList>& StatePolys();
const std::optional<OutlineList>& CountyPolys();
// What the job file code calls: a job opens (release, then the files of its
// work folder), a job closes (release). A failure goes to the error trap and
// leaves the list none; chains without a name are logged.
void ReleaseOutlines();
void ReadStates(const QString& path);
void ReadCounties(const QString& path);

// The outline in kilometres about its origin, the plane census blocks and
// contours use (the degree plane's on-edge tolerance, 1 m in that plane, is
// far too coarse there to count population with).
Polygon ToKmPlane(const Polygon& outline);

// The description of the first state of the open job holding the point
// ("Washington"); empty when none does.
QString StateAt(double lat_deg, double lon_deg);
// The first state holding the point, as its polygon (Name its FIPS code,
// Description its name); nullptr when none does.
const Polygon* StatePolyAt(double lat_deg, double lon_deg);
// The first county holding the point, as its polygon (nullptr when none).
const Polygon* CountyAt(double lat_deg, double lon_deg);

// The FIPS code of the US state or territory holding the point in the national
// state outlines the program ships (not the open job's cut), 0 when none does or
// the outlines cannot be read. The outlines are read once, at the first call.
int NationalStateFipsAt(double lat_deg, double lon_deg);

}  // namespace modFIPS

#pragma once
// The job's own base-map files, cut out of the national map data around the
// job site when a job is built, and their readers.
//
// All seven files are little-endian streams of 4-byte items, no file head:
//
// Outline files ".mst", ".mco" (one chain per kept outline):
//   off  size  field
//    0    4    separator, int32 0
//    4    4    chain id, float (the outline's polygon number)
//    8    4    reference point longitude, float
//   12    4    reference point latitude, float
//   16   8n    n vertices (longitude, latitude), floats
// Line files ".mr1", ".mr2", ".mrr", ".mhy" (one chain per source chain):
//    0    4    separator, int32 0
//    4    4    chain number, float (1.0, 2.0, ... through the file)
//    8   8n    n vertices (longitude, latitude), floats
//   Neither kind has a terminator; an empty selection is a 0-byte file.
// Place file ".mpl" (one record per place and county):
//    0    4    separator, int32 0
//    4    4    county code, int32 (state x 1000 + county)
//    8    4    place code, int32
//   12   52    place name, one byte a character, blank-padded, cut
//   64    2    state abbreviation, same rules
//   66   22    county name, same rules
//   88   8n    boundary points (longitude, latitude), floats
//   then a terminator of two int32 zeros (an empty file is those 8 bytes).
// A vertex whose longitude is -999 is a pen-up break inside a chain; a
// longitude of exactly 0 therefore cannot be stored (it reads as the next
// separator).
//
// National sources in the resource folder:
//   stmapH.dat, comapH.dat: 4 bytes skipped, then chains laid out as the
//     outline files from the chain id on; an id of 0 (or the end) ends them.
//   maprd1.mdb, maprd2.mdb, maprr.mdb, maphy.mdb, mappla.mdb (SQLite): one
//     table "data<state>" per state with id (county FIPS), chain or city,
//     seq, and ten point slots long1/lat1 .. long10/lat10 in micro-degrees
//     (a slot with a 0 in either column is empty).
//   fips.mdb (SQLite): fipsloc (fips, minlong, maxlong, minlat, maxlat in
//     micro-degrees) and places (fipsstco, fipsplace, placename, statealpha,
//     countyname).

#include "app/map/MapPrimitives.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace JobMapFiles {

// Each maker writes the target whole (temporary name, then rename). A
// missing source writes nothing and says nothing; any other failure goes to
// the error trap and leaves no target.
void MakeJobMap(const QString& source, const QString& target, double lon, double lat, float radius_km);
void MakeJobMap2(const QString& source, const QString& target, double lon, double lat, float radius_km);
void MakePlaceMap(const QString& source, const QString& target, double lon, double lat, float radius_km);

// The micro-degree box around the site that selects counties.
struct SiteBox {
    std::int64_t lonMin = 0, lonMax = 0, latMin = 0, latMax = 0;
};
SiteBox MakeSiteBox(double lon, double lat, float radius_km);
bool BoxMeets(const SiteBox& box, std::int64_t minlong, std::int64_t maxlong, std::int64_t minlat,
              std::int64_t maxlat);

// The seven layers of a job, in the order the new-job builder makes them.
enum JobLayer { kLayerST, kLayerCO, kLayerR1, kLayerR2, kLayerRR, kLayerHY, kLayerPL, kJobLayerCount };
struct JobLayerInfo {
    const char* extension;   // ".mst"
    const char* source;      // "stmapH.dat"
    const char* settingKey;  // Settings/IncludeSTinJob
    int kind;                // 0 outline, 1 line, 2 place
};
const JobLayerInfo& LayerInfo(JobLayer layer);

// The folder of the national sources the program ships: "basemap" in the
// resource folder; for a program run from its build tree (whose resource
// folder is the source tree's data/), "basemap" in the build's data folder,
// where the build writes them.
QString NationalMapFolder();

// Whether the national source of a layer holds anything to cut from: an
// outline file that is not empty, a line or place database with a row in one
// of its tables. A layer whose source has none gives an empty job layer.
bool LayerSourceHasData(const QString& nationalFolder, JobLayer layer);

// The state outline radius; the other layers use the job's vector radius.
inline constexpr float kStateRadiusKm = 5000.0f;

// Cuts every chosen layer of a new job: targets are jobBase + extension, an
// older file of that name is removed first, sources are taken from
// nationalFolder. `include` says which layers are wanted.
void BuildVectorMaps(const QString& nationalFolder, const QString& jobBase, double lon, double lat,
                     float vectorRadius_km, const std::array<bool, kJobLayerCount>& include);

// Little-endian 4-byte items as the files hold them (the national-data
// builder writes its chain files with them too).
void AppendInt32(QByteArray& out, std::int32_t value);
void AppendFloat(QByteArray& out, float value);

// --- readers ------------------------------------------------------------------

struct MapChain {
    float id = 0;           // chain id (outline) or chain number (line)
    float refLon = 0;       // outline files only
    float refLat = 0;
    ChainArray points;      // -999 breaks kept as they stand
};
// Reads an outline file (withReference) or a line file; a missing file gives
// no chains. A chain holding a number that is not finite (NaN, infinity: a
// damaged file) is left out whole; so is such a place record, and such a
// chain of a national source is not copied into the job.
std::vector<MapChain> ReadChainFile(const QString& path, bool withReference);

struct PlaceRecord {
    std::int32_t county = 0;
    std::int32_t place = 0;
    QString name;        // trailing blanks removed
    QString state;
    QString countyName;
    ChainArray points;
};
std::vector<PlaceRecord> ReadPlaceFile(const QString& path);

}  // namespace JobMapFiles

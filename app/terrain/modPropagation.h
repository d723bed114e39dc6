#pragma once
// Terrain under a site: elevations at a point, radial profiles, the terrain
// grid around a site and its cache, average terrain on 360 radials, the
// distance to a contour level, HAAT on 8 or 12 radials, and the field-strength
// conversions.
//
// Units everywhere: positions in decimal degrees (north and east positive),
// distances in km, bearings in degrees clockwise from true north, elevations
// in metres above mean sea level (32-bit floats), powers in kW.
//
// Elevation marks: -9999 no terrain data, -9998 a cell the database marks as
// void, -999 a source code without a reader (FCC method); a value of exactly
// -500 reads as 0 (sea level). A mark is never a height: a point whose
// interpolation nodes hold one carries the mark itself, and a marked point
// takes no part in a mean, a minimum or a maximum (IsTerrainMark).
//
// Terrain source codes: -1 undefined, 0 unknown, 1 GLOBE 30", 2 USGS 3"
// (.hgt), 3 FCC 30", 7 NED 1" (GridFloat), 8 NED 3" (GridFloat), 9 SRTM 1"
// (.hgt). Codes 2/8 share one reader, and so do 7/9.
#include "app/core/BasicVal.h"
#include "app/core/ValueRange.h"
#include "app/terrain/HATRadInfo.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/geodata/TerrainReader.h"

class RasterGrid;
namespace qvxFCCCurves02 {
class Model;
}

namespace modPropagation {

inline constexpr float kNoData = -9999.0f;
inline constexpr float kVoidCell = -9998.0f;
inline constexpr float kNoReader = -999.0f;

// True for the marks a lookup gives in place of a height, by identity: a
// blend of a mark with a height is no mark, so no routine may make one.
constexpr bool IsTerrainMark(float h) { return h == kNoData || h == kVoidCell || h == kNoReader; }

// ---- terrain readers -------------------------------------------------------

// The program-wide reader of a source code (1, 3, 2/8, 7/9), created and
// opened on its data folder on first use, and opened anew when tiles have
// come or gone in that folder since; nullptr for a code without one. A
// replaced reader stays valid until ResetTerrainReaders.
RasterGrid* TerrainReaderFor(int code);
// The reader the whole-computation routines take for a code: 0 counts as 1.
RasterGrid* ComputationReaderFor(int code);
// The reader of a code a computation borrows heights from, node by node (a
// void of its own source filled from the others): its folders are looked at
// once for each TerrainReaderFor request at most, not once for each node.
RasterGrid* StandInReaderFor(int code);
// Tests and start-up put a reader in a code's slot (nullptr empties it, so
// the next use opens it again from the settings).
void SetTerrainReader(int code, std::shared_ptr<RasterGrid> reader);
void ResetTerrainReaders();
// The data folders a code's reader opens, searched in order: the user's
// folder (the one set under "Folders" of "Common", else the per-user folder's
// "terrain", "ter01sec", "globe" or "fccter", where a user puts tiles), then
// the shipped one of the same name in the resource folder.
std::vector<std::filesystem::path> TerrainFoldersFor(int code);
// The first of them: the folder a user is told to put tiles in.
std::filesystem::path TerrainFolderFor(int code);

// The SRTM tile name ("N40W097.hgt") of the one-degree cell holding a point.
QString SrtmTileName(double lat, double lon);
// The SRTM names of the one-degree cells in which the reader has no data
// within reach_km of the site (north-south and east-west), sorted: cells no
// tile covers and cells whose tile is void there (those also in `voids`).
QStringList MissingTileNames(const RasterGrid& reader, double lat, double lon, double reach_km,
                             QStringList* voids = nullptr);
// Where a site's radials found no terrain: notes the missing tiles for the
// next terrain notice (NoteMissingTiles).
void NoteMissingTerrain(const RasterGrid& reader, double lat, double lon);

// The reader's whole-metre value at a position, -9998 for a void and -9999
// outside its data.
std::int32_t ReaderValue(const RasterGrid& reader, double lon, double lat);
// Its spacing in whole arc-seconds (longitude, latitude).
void ReaderSpacing(const RasterGrid& reader, int& lonSec, int& latSec);

// ---- elevation at a point --------------------------------------------------

// One database, Akima interpolation over the 3 x 3 nodes around the point
// (1" databases: the node value itself). A node without data stands in with
// the centre's value; a void node among them makes the point a void (-9998).
float GetAMSL(double lat, double lon, std::int16_t code);
// The same on the code's reader a computation holds (TerrainReaderFor(code),
// taken once for all its points).
float GetAMSL(const RasterGrid& reader, double lat, double lon, std::int16_t code);
// Codes 7, 9, 8, 2, 1, 3 in turn; code receives the last one tried.
float BestDataHeight(double lon, double lat, std::int32_t& code);
// The FCC method: linear interpolation between the four surrounding nodes,
// weighted by distances in km. A corner without a height (one no source
// fills) makes the point a mark: -9999 when a corner has no data, else -9998.
float GetFCCAMSL(double lat, double lon, std::int16_t code);
// The same on a reader already chosen (code 1, 2, 3, 7, 8 or 9); throws where
// GetFCCAMSL reports, step naming where. Callable from worker threads.
float FccElevation(const RasterGrid& reader, std::int16_t code, double lat, double lon, int& step);
// FccElevation of many points on one reader, point by point the same values,
// for one thread: the reader's spacing is read once, the nodes of a program
// tile are read from its samples directly, and the mean latitudes' cosines
// are turned from a nearby latitude's (a point whose answer they could
// change is computed as FccElevation computes it).
class FccPointReader {
public:
    FccPointReader(const RasterGrid& reader, std::int16_t code);
    float At(double lat, double lon, int& step);

private:
    std::int32_t Node(double lon, double lat);
    std::int32_t TileNode(std::int64_t i, std::int64_t j);
    double KmPerDegLat(double ml_deg);

    const RasterGrid& reader_;
    const TerrainFolderReader* folder_ = nullptr;
    TerrainPostTile tile_;
    std::int16_t code_;
    bool direct_ = true;        // FccElevation answers every point (a sphere, an odd spacing)
    bool oneSecond_ = false;
    double dLat_ = 0, dLon_ = 0, hLat_ = 0, hLon_ = 0;
    double latsPerDeg_ = 0, lonsPerDeg_ = 0;   // 1 / dLat_, 1 / dLon_
    double nodesPerDeg_ = 0;    // the reader's nodes per degree
    // KPD_lat near the middle of a tenth of a degree of latitude: its Taylor
    // coefficients (degrees), for the last two bands met.
    struct Band {
        std::int64_t index = INT64_MIN;
        double mid_deg = 0, k0 = 0, k1 = 0, k2 = 0, k3 = 0;
    };
    std::array<Band, 2> bands_{};
    std::size_t lastBand_ = 0;
};

// GetFCCAMSL of a point read through the reader a computation holds (of the
// code given): the same answer, the same trap, no look for the code's reader.
float GetFCCAMSL(FccPointReader& points, double lat, double lon, std::int16_t code);

// ---- radials ---------------------------------------------------------------

// The extent of a radial from Con_FMTV (its one reader): 0 3.2 km + 12.9 km,
// "TV" (47 CFR 73.684(d)); 1 3.0 km + 13.0 km, "FM" (47 CFR 73.313(d)).
// Without a stored Con_FMTV the program mode's own: TV in TV mode, else FM.
struct RadialExtent {
    double start_km;
    float length_km;
    const char* service;
};
RadialExtent ReadRadialExtent();

// The distance in km of point k (0..n-1) of a radial of n points from its first point:
// k * length_km / (n - 1), so that the points span the whole length; 0 for n < 2.
double PointDistance(float length_km, int n, int k);
// Points 1..n of a radial at indexes 0..n-1: point k lies PointDistance(length, n, k - 1)
// km from the start (the last at the full length), each computed from the start point.
void GetRadialArray(double startLat, double startLon, std::int16_t n, float length_km, float bearing,
                    std::vector<double>& lats, std::vector<double>& lons);
// The points of several radials, each exactly as GetRadialArray places them
// (faster than one by one): radial r's point k at index r * n + k. Throws for
// n < 1.
struct RadialStart {
    double lat, lon;    // the radial's first point
    float bearing;
};
void GetRadialArrays(std::span<const RadialStart> starts, std::int16_t n, float length_km, std::vector<double>& lats,
                     std::vector<double>& lons);
// The n elevations of one radial of a site (GetAMSL of each point).
std::vector<float> GetRadialPointHeights(double siteLat, double siteLon, float bearing, std::int16_t n,
                                         std::int16_t code);
// The mean elevation of one radial (Con_NumPoints, default "300", points).
float CalcOneRadial(double siteLat, double siteLon, float bearing, std::int16_t code);

// ---- terrain grid around a site --------------------------------------------

// heights(c, r) with column 1 west and row 1 south; stored with the column
// running fastest, as the interpolation takes it. lons[0] and lats[0] hold 0.
struct TerrainGrid {
    std::vector<double> lons;   // 0..nLon
    std::vector<double> lats;   // 0..nLat
    std::vector<float> heights; // nLon * nLat
    int nLon() const { return lons.empty() ? 0 : static_cast<int>(lons.size()) - 1; }
    int nLat() const { return lats.empty() ? 0 : static_cast<int>(lats.size()) - 1; }
    float& at(int c, int r) { return heights[static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(nLon()) * static_cast<std::size_t>(r - 1)]; }
    float at(int c, int r) const { return heights[static_cast<std::size_t>(c - 1) + static_cast<std::size_t>(nLon()) * static_cast<std::size_t>(r - 1)]; }
    void Resize(int nLonCols, int nLatRows);
};

// The terrain-array cache file name of a grid.
QString TerrainArrayFileName(float reach_km, double lat, double lon, int lonSec, int latSec, int kind);
bool GetTerrainArray(double lat, double lon, float reach_km, TerrainGrid& grid, const RasterGrid& reader);
// Its three parts: the cache file path (empty without a cache folder;
// throws for a reader without spacing), the grid from that file when it is
// there and lies on the reader's posts (one that does not is removed), and
// the grid sampled from the reader (false when holes remain; callable from
// worker threads, step naming where it throws).
QString TerrainArrayPath(double lat, double lon, float reach_km, const RasterGrid& reader);
bool TerrainArrayFromCache(const QString& path, const RasterGrid& reader, TerrainGrid& grid);
bool SampleTerrainArray(double lat, double lon, float reach_km, TerrainGrid& grid, const RasterGrid& reader,
                        int& step);
// Fills points below -1000 (see the .cpp); False when the grid is too small
// or nothing could be filled. Works on any bounds: a grid of nCols x nRows.
bool FixBadPts(std::vector<float>& heights, int nCols, int nRows);
bool FixBadPts(TerrainGrid& grid);

// ---- cache files -----------------------------------------------------------

void PutTerrainArrayInFile(const QString& path, const TerrainGrid& grid);
bool GetTerrainArrayFromFile(const QString& path, TerrainGrid& grid);
bool PutRadialArrayInFile(const QString& path, std::span<const float> radials, std::int16_t count);
bool GetRadialArrayFromFile(const QString& path, std::span<float> radials);
inline constexpr const char* kRadialMemoTitle = "Radial Height Above Average Terrain File: ";

// ---- average terrain on 360 radials ----------------------------------------

// The radial cache file name (without folder) for a method ('s' slope, 'f'
// FCC), the point count used and the extent's service label.
QString RadialArrayFileName(int count, double lat, double lon, int points, const QString& service, int code,
                            char method);
// averages: indexes 0..359. count is set to 360. A non-blank listing path
// recomputes and writes the point listing there.
bool CalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                 const QString& listingPath = QString());
bool FCCCalcRadials(double lat, double lon, std::int16_t& count, std::span<float> averages, std::int16_t code,
                    const QString& listingPath = QString());

// The same averages in three steps, so that the terrain work of many sites
// can be spread over threads: PrepareRadials (UI thread: the settings, the
// datum, the cache look-up, the readers), Compute (any thread; terrain reads
// and arithmetic only, nothing shared is written), Finish (UI thread: the
// cache write, the notices, the error report). Prepare, Compute and Finish
// in turn give exactly what CalcRadials gives.
class RadialWork {
public:
    ~RadialWork();
    RadialWork(const RadialWork&) = delete;
    RadialWork& operator=(const RadialWork&) = delete;
    void Compute();
    // After Compute, on any thread: the answer Finish will give.
    bool Succeeded() const;
    const std::array<float, 360>& Averages() const;
    // Writes the averages computed into averages (indexes 0..359) and
    // returns CalcRadials' answer.
    bool Finish(std::span<float> averages);
    struct Impl;

private:
    RadialWork();
    friend std::unique_ptr<RadialWork> PrepareRadials(double, double, std::int16_t, std::int16_t, const QString&, char);
    std::unique_ptr<Impl> d_;
};
// By Con_CalcMeth, 360 radials, no listing.
std::unique_ptr<RadialWork> PrepareRadials(double lat, double lon, std::int16_t code);
// One method ('f' FCC, 's' slope) with count radials and an optional listing.
std::unique_ptr<RadialWork> PrepareRadials(double lat, double lon, std::int16_t count, std::int16_t code,
                                           const QString& listingPath, char method);

// ---- distance to a contour -------------------------------------------------

// The program's one curves object.
qvxFCCCurves02::Model& Curves();
// ERP, RadialHAT and DistToCont hold indexes 0..359 (azimuth i degrees).
void CalcDistToContour(std::span<const float> ERP, std::int32_t Curve, double dBu, std::int16_t Chan,
                       float AntAMSL, std::span<const float> RadialHAT, std::span<float> DistToCont);
// CalcDistToContour for worker threads: made on the UI thread (it reads
// Con_LimitFreespace then), callable from several threads at once (each
// thread computes with a curves object of its own).
using DistToContourFn = std::function<void(std::span<const float> ERP, std::int32_t Curve, double dBu,
                                           std::int16_t Chan, float AntAMSL, std::span<const float> RadialHAT,
                                           std::span<float> DistToCont)>;
DistToContourFn ConcurrentDistToContour();

// ---- HAAT on 8 or 12 radials -----------------------------------------------

// The heights a proposal's site and antenna are settled in (m), as the site
// elevation dialog's boxes take them: a site from a valley below sea level to
// above the highest ground; an antenna on it at most 2000 m above ground and
// 10,000 m above sea level; its height above average terrain within 5000 m
// either way. The FM and TV job centres refuse a proposal outside them by name.
inline constexpr valuerange::Range kSiteElevation_m{-500, 9000};
inline constexpr valuerange::Range kAntennaAgl_m{0, 2000};
inline constexpr valuerange::Range kAntennaAmsl_m{-500, 10000};
inline constexpr valuerange::Range kAntennaHaat_m{-5000, 5000};


// The site's average terrain elevation over N radials; -9999 when no radial
// is in use or the slope grid cannot be read; records 0..N-1 of rads filled.
// Callers preset Valid = -1 and NumPoints = Con_NumPoints in each record.
float HAT_N_RadsSilent(double lat, double lon, const RasterGrid& reader, std::int16_t& N,
                       std::span<HATRadInfo> rads);
float HAT_N_RadsSilent_FCC_Method(double& lat, double& lon, const RasterGrid& reader, std::int16_t& N,
                                  std::span<HATRadInfo> rads);

// Shared pieces of the dialog pair (the radial picker's HAAT).
// The radials of a site without the site value: slope (grid) or FCC method
// by Con_CalcMeth, with P points per radial. False when the slope grid cannot
// be read. Throws on a bad point count.
bool ComputeHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P,
                       std::span<HATRadInfo> rads);
// One method each, on a position already in the database's datum.
bool SlopeHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads);
void FccHatRadials(double lat, double lon, const RasterGrid& reader, int N, int P, std::span<HATRadInfo> rads);
// The mean of AvgHeight over the records in use; -9999 when none is.
float SiteAverage(std::span<const HATRadInfo> rads, int N);
// The radial statistics over points 1..P of a record's Heights.
void RadialStatistics(HATRadInfo& rec, int P);

// ---- field strength and power ----------------------------------------------

double LOG10(double x);
float mV_to_dB(float mV);
float dB_to_mV(float dBu);
QString RoundPower(float kW);

// ---- positions --------------------------------------------------------------

// What is wrong with a position given to a terrain routine, as a sentence
// that starts with `what` ("Point A"), or an empty text for a position on the
// earth (latitude -90..90, longitude -180..180, both finite). The terrain
// lookups answer "no data" for any other position; the entry points that take
// a position from the user say this text instead.
QString PositionProblem(double lat, double lon, const QString& what);
// Throws std::invalid_argument with that text (the routines of a site end in
// the error trap with it, before any node number or file name is made).
void RequirePosition(double lat, double lon, const QString& what = QStringLiteral("The site"));

// ---- settings helpers ------------------------------------------------------

// A setting of section "Contour" under the program's title. The terrain
// choice Con_TRes, while none is stored, answers DefaultTerrainCode() in
// place of the caller's default: the traditional default (GLOBE 30") is
// seldom installed, and a source without data fails every contour.
QString ContourSetting(const QString& key, const QString& def);
// The terrain source the program computes on: the stored choice Con_TRes,
// read by its one reader ("0" as 1), or DefaultTerrainCode() without one.
// The contour options show it; every engine takes it.
int StoredTerrainCode();
// The terrain source the map draws and the map centre's details read: the
// stored choice Map_iTRes by its one reader, or DefaultTerrainCode() without
// one (or with a code that is no source's). The map options show it.
int MapTerrainCode();
// A contour setting read whole as one number, or `def` (logged once) for a
// stored text that is not one.
double ContourNumber(const QString& key, double def);
// The terrain source code to use when the user has chosen none: the first
// of 1, 3, the 3" folder and the 1" folder whose reader holds tiles (the
// code it reports); 2 when none does.
int DefaultTerrainCode();
// Con_NumPoints, points per radial: rounded halves to even; a stored value no
// int holds reads as `def` (logged once).
int PointsSetting(int def);
// The number a text begins with, read by Val (app/core/BasicVal.h); read now
// only by the AM contour windows, whose boxes are mended with the AM ones.
inline double LeadingNumber(const QString& text) { return Val(text); }
// A box's text read whole as one number (textnumber::Read: "5abc", "12 m" and
// "2OOO" are none); nullopt when it is not one.
std::optional<double> TextNumber(const QString& text);
// Rounded to a whole number, halves to even.
int RoundHalfEven(double v);
// Lets pending window events run once.
void YieldToEvents();

}  // namespace modPropagation

#pragma once
// A terrain profile between two points: the elevations along the great
// circle from A to B read from one terrain source, the earth bulge for an
// effective earth radius of k times the real one, the line of sight between
// the antennas, the first Fresnel zone about it, and the Longley-Rice
// point-to-point loss along the path. No widgets: the profile window and the
// exports draw and write what this computes.
//
// Units: positions in decimal degrees (NAD-83, north and east positive),
// distances in km, heights in metres (terrain above mean sea level, antennas
// above the ground under them), frequency in MHz.
//
// A point the terrain source cannot give keeps its mark (-9999 no data,
// -9998 a void cell of the source) and is a gap, never a height of 0 m.

#include "platform/itm/itm.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace terrainprofile {

inline constexpr double kEarthRadius_km = 6370.997;
inline constexpr int kMaxPoints = 4001;
inline constexpr int kMaxTerrainCode = 32767;           // codes are 16-bit numbers

// The effective earth radius factor the bulge and the loss are drawn for:
// from 0.1 (air bending the path strongly away) to 100 (the earth as good
// as flat); the usual 4/3 lies between.
inline constexpr valuerange::Range kKFactor{0.1, 100};
// An antenna's height above the ground under it at either end (m): the
// Longley-Rice model's terminal heights.
inline constexpr valuerange::Range kAntennaHeight_m = itm::kTerminalHeight_m;

// The profiler's own choices (section "Profile" of the program's settings)
// and the Longley-Rice parameters it shares with the coverage requests
// (section "ITM").
struct Options {
    double freq_MHz = 950;          // Prf_Freq
    double kFactor = 4.0 / 3.0;     // Prf_KFactor: effective earth radius factor
    double heightA_m = 30;          // Prf_HeightA: antenna at A above ground
    double heightB_m = 10;          // Prf_HeightB: antenna at B above ground
    int terrainCode = 0;            // Prf_TRes: 0 takes the contour terrain choice
    itm::Environment env;           // ITM iHor, iRadioClimate, dDielectric, dCond, dSurfRef
    double reliability = 0.5;       // ITM dReliability: fraction of time
    double confidence = 0.5;        // ITM dConfidence
};

Options ReadOptions();
void SaveOptions(const Options& o);
// The first reason the options cannot make a profile, or an empty text: a
// frequency outside itm::kFrequency_MHz, a refractivity or ground constant
// the model does not take, a k outside kKFactor, an antenna
// height at A or B outside kAntennaHeight_m (named by its end), a time or
// confidence not between 0 and 1.
QString CheckOptions(const Options& o);

struct Profile {
    double latA = 0, lonA = 0, latB = 0, lonB = 0;
    double distance_km = 0;
    double bearing_deg = 0;       // from A towards B, 0 to 360
    double backBearing_deg = 0;   // from B towards A
    double spacing_km = 0;
    int terrainCode = 0;
    std::vector<double> lats, lons;
    std::vector<float> heights;   // terrain, or a gap mark

    // Filled by Analyse.
    std::vector<double> bulge_m;      // earth bulge at each point
    std::vector<double> sight_m;      // line of sight, on the same datum as terrain + bulge
    std::vector<double> fresnel_m;    // first Fresnel zone radius
    int gaps = 0;
    bool sightKnown = false;          // both ends have terrain
    bool sightClear = false;
    double worstClearance = 0;        // smallest (sight - terrain - bulge) / Fresnel radius
    double worstAt_km = 0;
    std::optional<itm::Result> itm;
    QString itmNote;                  // why there is no loss, or what was bridged

    double DistanceAt(std::size_t i) const { return static_cast<double>(i) * spacing_km; }
    static bool IsGap(float h) { return h < -1000.0f; }
};

// The terrain height at a position (NAD-83), a gap mark when there is none.
using HeightFn = std::function<float(double lat, double lon)>;

struct Built {
    std::optional<Profile> profile;
    QString error;   // what is wrong with the request when there is no profile
};

// Points for a path: one per post spacing, at least 2, at most kMaxPoints.
int PointCount(double distance_km, double postSpacing_km);
// The profile from A to B over heights taken from fn; postSpacing_km is the
// source's spacing. Fails on identical points and on a path with no terrain
// at all (missingTiles then names the tiles to install).
Built Build(double latA, double lonA, double latB, double lonB, const Options& o, const HeightFn& fn,
            double postSpacing_km, const QStringList& missingTiles = {});
// The same over the program's terrain source of the options.
Built Build(double latA, double lonA, double latB, double lonB, const Options& o);

// Bulge, line of sight, Fresnel zone and the Longley-Rice loss.
void Analyse(Profile& p, const Options& o);
// The heights handed to the Longley-Rice model: runs of void cells between
// two heights bridged in a straight line; nullopt when a point has no data
// at all (note says which).
std::optional<std::vector<float>> ItmHeights(const Profile& p, QString& note);
// The model's warning as a sentence.
QString WarningText(int warning);

// "Profile to CSV": one row a point. "ITM Array to CSV": the loss from A to
// each point in turn. Both with "." decimals whatever the locale.
QByteArray ProfileCsv(const Profile& p);
QByteArray ItmArrayCsv(const Profile& p, const Options& o);
// Writes the bytes whole to a temporary name and renames it into place; the
// message when it could not.
QString WriteCsv(const QString& path, const QByteArray& bytes);

}  // namespace terrainprofile

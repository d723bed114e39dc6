// The Longley-Rice census block study: for every census block of a box, the
// field strength of one or two FM stations predicted by the ITM point-to-point
// model over the terrain profile from the station to the block, at receive
// heights of 2 m and 9 m, and the people of the blocks that reach 48, 54, 60
// and 70 dBu, per station and (with two stations) reached by both.
//
// Terrain, the census blocks and their people come through functions, so the
// study runs on fixtures in tests and on the program's data in the window.
//
// Units: degrees (east positive), m, kW, MHz, dB, dBu.
#pragma once

#include "app/core/CensusTypes.h"
#include "app/core/ValueRange.h"
#include "platform/tools/GeoPlace.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace modLRPopStudy {

inline constexpr std::array<int, 4> kLevels{48, 54, 60, 70};   // dBu

// The powers the study takes: above 0 up to 5,000 kW, the largest UHF ERP;
// its frequencies are the Longley-Rice model's (itm::kFrequency_MHz).
inline constexpr valuerange::Range kErp_kW{0, 5000, true};
// Its other entries: a radius within which the census blocks are studied;
// an antenna above sea level from below the lowest ground to above the
// highest towers on the highest ground; an FCC antenna pattern number as the
// pattern file holds it. Its site is the earth's (kLatitude_deg, kLongitude_deg).
inline constexpr valuerange::Range kRadius_km{0, 500, true};
inline constexpr valuerange::Range kAntennaAmsl_m{-500, 10000};
inline constexpr valuerange::Range kPatternNumber{1, 2147483647, false, true};

struct StudyStation {
    QString id;
    double lat = 0, lon = 0;
    double antHeight_m = 0;          // above ground
    double erp_kW = 0;
    double freq_MHz = 0;
    std::array<float, 360> pattern;  // relative field by whole degree of azimuth
    StudyStation() { pattern.fill(1.0f); }
};

// Terrain heights (m above sea level) at n equally spaced points from the
// first point to the second, both included.
using ProfileFn = std::function<std::vector<float>(double lat1, double lon1, double lat2, double lon2, int n)>;

// Profile points of a path: 80 a km plus 1 (12.5 m apart), at most 800.
int ProfilePoints(double distance_km);
// Spacing of n points over the path: d / (n - 1), in metres.
double ProfileSpacing_m(double distance_km, int n);

// The pattern azimuth of a bearing: nearest whole degree (halves to even), 0..359.
int PatternAzimuth(double bearing_deg);

// The field at a receive point from its path loss: 10 log10(F^2 ERP) + 106.92 +
// 20 log10 f + 32.4 - loss (1 kW, F = 1, 100 MHz, 100 dB: 79.32 dBu).
double FieldFromLoss(double erp_kW, double relField, double f_MHz, double loss_dB);

// Losses at 2 m and 9 m over one path; nullopt when the profile cannot be
// used (a height between -500 and -100 m after the -500 m and below voids
// became 0).
struct PathLosses {
    double loss2_dB = 0, loss9_dB = 0;
    double bearing_deg = 0;
    double distance_km = 0;
};
std::optional<PathLosses> LRPathLoss(const StudyStation& tx, double rxLat, double rxLon, const ProfileFn& profile);

// counts[station][level][height]; station 0, 1 and 2 = both; height 0 = 2 m, 1 = 9 m.
using Counts = std::array<std::array<std::array<long long, 2>, 4>, 3>;

struct StudyInputs {
    StudyStation st1;
    std::optional<StudyStation> st2;
    std::vector<CensusBlock_Type> blocks;
    std::function<int(const CensusBlock_Type&)> people;
    ProfileFn profile;
    // Replaces the model (tests): the two losses of a path, or nullopt.
    std::function<std::optional<PathLosses>(const StudyStation&, const CensusBlock_Type&)> losses;
    // Called after each block (progress, events); block index from 0.
    std::function<void(std::size_t i, std::size_t count, const Counts&)> afterBlock;
};

struct StudyResult {
    Counts counts{};
    std::size_t blocksStudied = 0;
    std::size_t blocksSkipped = 0;   // paths the model could not use
};

// Runs the study. A block at a station's site is served by it at every level.
// Throws std::invalid_argument when the box holds no census block.
StudyResult LRSpecialPopCount(const StudyInputs& in);

// The report's lines (written with CR LF).
QStringList ReportLines(const QString& id1, const QString& id2, bool twoStations, const Counts& counts);

// --- the dialog's entries ----------------------------------------------------------
// One number rule for every entry: the trimmed text is a decimal number with a
// point ("12.5", "-3", "1e2"); nullopt for anything else (empty, "12 km", "1,5").
std::optional<double> NumberOf(const QString& text);

struct StationEntries {
    QString id, radius_km, lat, lon, antHeightAmsl_m, erp_kW, freq_MHz, patternNo, patternFile;
    // The site as a place with its datum, read whole by the window; when given, it stands for
    // the texts lat and lon (the study is laid out in NAD 83, the census blocks' and the terrain's).
    std::optional<GeoPlace> site;
    bool omni = true;
    bool fromFile = false;  // the pattern of an ".apf" file (patternFile) rather than a number
};
struct CheckedStation {
    StudyStation station;
    double radius_km = 0;
    int patternNo = 0;    // 0: omnidirectional, or the pattern of patternFile
    QString patternFile;  // the ".apf" file whose pattern the station uses; empty for none
};
// The ground elevation (m above sea level) at a point; -9999 / -9998 where the
// terrain has none.
using GroundFn = std::function<float(double lat, double lon)>;
// Checks one station's entries; the antenna height is above sea level and the
// ground under the site (from the chosen terrain) is taken off it; each
// number lies in its range above (the site in the earth's, the frequency in
// the model's, a pattern number once rounded). Throws
// std::invalid_argument with a message naming the entry that is refused.
CheckedStation CheckStation(const StationEntries& e, const GroundFn& ground, const QString& which);

struct Box {
    double north = 0, south = 0, east = 0, west = 0;
};
// The box around a circle of the radius about the site, or around two.
Box StudyBox(const CheckedStation& a, const std::optional<CheckedStation>& b);

}  // namespace modLRPopStudy

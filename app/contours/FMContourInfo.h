// The FM contour record: the station data a contour was computed from (site,
// antenna, pattern, power, channel, curve, level), the terrain details of the
// radial set that gave the site's average terrain, and the distance from the
// site to the contour on each of 360 one-degree radials. Records are plain
// values: groups, files and callers copy them.
//
// The field order and types are the file order of the contour files
// (ContourFile.h) and must not change; the site is stored as its NAD 83
// longitude, then latitude. Units: degrees (longitude west negative), metres,
// kW, dBu, km.
//
// The contour identifier (ContourID) is a 30-character text: a display name
// right-aligned in 23 characters followed by the key in the form "#000000"
// left-aligned in 7 (longer keys whole, the ID then longer than 30).
#pragma once

#include "app/core/ValueRange.h"
#include "app/terrain/HATRadInfo.h"
#include "platform/tools/Nad83Place.h"

#include <QString>

#include <array>
#include <cstdint>

// The field of a contour the FM and TV contour engines draw and the studies
// over them take (a contour's level, a protected limit): 0 to 150 dB(uV/m),
// in mV/m the same span above 0 (150 dBu is 31,623 mV/m).
inline constexpr valuerange::Range kContourField_dBu{0, 150};
inline constexpr valuerange::Range kContourField_mVm{0, 31623, true};

// The antenna HAAT (m) of a contour the user gives (the FM and TV contour
// editors, the maximum ERP calculator): from a few hundred metres below the
// terrain around (a valley site) to 3000 m, past the highest antenna; the
// curves then read it from 30 m to 1600 m by their own rule. The FM engine
// refuses an edited contour outside it by name, the TV editor's step too.
inline constexpr valuerange::Range kContourHaat_m{-500, 3000};

// Display codes of FMContourInfo::Visible (shown / hidden pairs).
namespace ContourVisible {
inline constexpr std::int16_t kShown = -1;
inline constexpr std::int16_t kHidden = 0;
inline constexpr std::int16_t kHatError = 10;        // distances not computed from terrain
inline constexpr std::int16_t kRuleError = 11;       // station rule below 1
inline constexpr std::int16_t kAntennaError = 12;    // pattern not found, computed omni
inline constexpr std::int16_t kFixedShown = -13000;  // given distances (AM, user, first crossing)
inline constexpr std::int16_t kFixedHidden = -13001;
inline constexpr std::int16_t kOldError = -999;      // from older files: a hidden fixed contour
// The distance computation and the refresh of old records leave these alone.
inline bool IsFixedDistance(std::int16_t v) { return v == kOldError || v == kFixedShown || v == kFixedHidden; }
}  // namespace ContourVisible

// Contour record key of the job-centre contour and of user-defined contours.
inline constexpr std::int32_t kJobCentreKey = -999;
inline constexpr std::int32_t kUserContourKey = -13000;

// `Radial_HAT[0]` holds this when the per-radial terrain has not been computed.
inline constexpr float kRadialsNotComputed = -999.0f;
// `Site_HAT` of a requested record that duplicates one already held.
inline constexpr float kDuplicateMark = -999.0f;

struct FMContourInfo {
    QString ID;
    Nad83Place Site;         // the site, held in NAD 83 (the file's figures)
    float Site_HAT = 0;      // m AMSL, average terrain around the site
    float Ant_HAAT = 0;      // m
    float Ant_AMSL = 0;      // m
    QString ant;             // pattern number, or "Omni"
    std::array<float, 360> APat{};   // relative field in the antenna's own frame
    float mERP = 0;          // kW
    std::int16_t Curve = 0;  // 0 F(50,50), 1 F(50,10), 2 F(50,90)
    float dBu = 0;
    std::int16_t Chan = 0;
    QString StnClass;
    std::int16_t numRads = 0;
    std::int16_t Tres = 0;   // terrain source code
    std::int32_t Color = 0;  // RGB, red in the low byte
    std::int16_t ant_rot = 0;
    std::int16_t Visible = 0;
    QString Adjacency;       // "Protected", "Interfering", ...
    std::int16_t Station_Rule = 0;
    std::array<HATRadInfo, 12> HAT_RadInfo{};
    std::array<float, 360> Dist_to_Cont{};   // km on the true azimuth of the index
    std::array<float, 360> Radial_HAT{};     // m AMSL, average terrain of each radial
};

// The ContourID of a name and key: 30 characters, more when the key has
// more than seven (the key is never cut).
QString MakeContourID(const QString& name, std::int32_t key);
// The inverse: name and key text (as stored, trailing blank kept) of an ID
// of 30 characters or more whose characters after the 23rd read as a number;
// otherwise the whole text trimmed and an empty key.
void SplitContourID(const QString& id, QString& name, QString& key);
QString ContourName(const QString& id);

// True when the two records describe the same station contour: ID, site,
// heights, antenna and pattern, power, curve, level, channel, class, radial
// count and terrain source equal exactly (case-sensitive texts).
bool CompareContourStationType(const FMContourInfo& a, const FMContourInfo& b);

// The ERP on each true bearing 0..359 (kW): the pattern's relative field at
// (bearing - ant_rot) mod 360, squared, times mERP; mERP everywhere for an
// "Omni" antenna or a record whose pattern was not found (Visible 12). The
// rotation is taken modulo 360, so any rotation gives a valid pattern index.
std::array<float, 360> ErpPerDegree(const FMContourInfo& r);

// The TV contour record and its groups.
//
// One record is one contour of one TV station or proposal: the station data it
// was computed from (site, antenna height, azimuth pattern and rotation, main-
// lobe ERP, channel, curve, level), the average terrain along each of 360
// one-degree radials and the distance from the site to the contour on each.
// Records are plain values: groups, files and callers copy them. The field
// order is the file order of TVContourFile.h; the site is stored as its NAD 83
// longitude, then latitude.
//
// Units: degrees (east positive), metres AMSL, kW, dBu, km.
#pragma once

#include "app/contours/ContourGroupBase.h"
#include "platform/tools/Nad83Place.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Curve codes of the FCC propagation curves.
namespace TVCurve {
inline constexpr std::int16_t kF5050 = 0;
inline constexpr std::int16_t kF5010 = 1;
inline constexpr std::int16_t kF5090 = 2;
}  // namespace TVCurve

// Request keys that stand for no station.
inline constexpr std::int32_t kTVProposalKey = -999;     // the proposal at the job centre
inline constexpr std::int32_t kTVJobSiteKey = -988;      // the job-centre site record alone
inline constexpr std::int32_t kTVEditedKey = -99;        // the contour open in the editor
inline constexpr std::int32_t kTVMultiEditedKey = -98;   // a contour of the multiple edit

// `Site_AMSL` of a record whose terrain database was changed: its ground is read again.
inline constexpr float kSiteGroundToReadAgain = -999.0f;

struct TVContourInfo {
    QString ID;                  // MakeContourID(name, key)
    Nad83Place Site;             // the site, held in NAD 83 (the file's figures)
    float Site_AMSL = 0;         // ground at the site, m AMSL
    float Ant_AMSL = 0;          // radiation centre, m AMSL
    QString ant;                 // pattern id, or "Omni"
    std::int16_t ant_rot = 0;    // the pattern's 0 points at this true azimuth
    bool ElevPatUsed = false;    // the power per radial came from the elevation pattern
    float mERP = 0;              // kW, main lobe
    std::int16_t Curve = 0;      // TVCurve
    float dBu = 0;
    std::int16_t Chan = 0;
    std::int16_t numRads = 0;
    std::int16_t Tres = 0;       // terrain source code
    std::int32_t Color = 0;      // red + 256 green + 65536 blue
    std::int16_t Reserved = 0;
    std::int16_t Zone = 0;       // only on the station record a look-up returns
    bool UseDepAngle = false;    // use the elevation pattern at each radial's depression angle
    std::array<float, 360> APat{};          // relative field in the antenna's own frame
    std::array<float, 360> Dist_to_Cont{};  // km along true azimuth i
    std::array<float, 360> Radial_HAT{};    // average terrain along true azimuth i, m AMSL

    bool operator==(const TVContourInfo&) const = default;
};

// RGB colour in the records' form.
constexpr std::int32_t TVRgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The antenna-frame index of a true azimuth for a rotation (any rotation).
int TVPatternIndex(int trueAzimuth, int antRot);
// The ERP on each true azimuth (kW) from the azimuth pattern: mERP everywhere
// for "Omni", else mERP times the square of the rotated relative field.
std::array<float, 360> TVAzimuthErp(const TVContourInfo& r);

// A named, ordered group of TV contour records: one tab of the TV contour
// manager, one contour file of the job.
class TVContourGroup : public ContourGroupBase<TVContourInfo> {};

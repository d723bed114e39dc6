#pragma once
// The pattern editor's contour view without widgets: the map frame (a
// kilometre plane about a centre, north up, east right, x growing westward),
// its scale, the outline of a contour record as line segments in that plane,
// the mouse read-out, the hover tip naming the contour under the mouse, and
// the edited contour's distances recomputed from the pattern.
#include "app/contours/FMContourInfo.h"
#include "app/core/Contour.h"

#include <QString>

#include <array>
#include <optional>
#include <span>
#include <vector>

namespace antmap {

// One kilometre of ground at 1:1 in twips (1440 per inch; the customary
// round figure rather than the exact 56,692,913).
inline constexpr double kTwipsPerKm = 56700000.0;
inline constexpr int kScaleSliderMin = 5;
inline constexpr int kScaleSliderMax = 500;
inline constexpr int kScaleSliderStart = 250;  // 1:900,000
inline constexpr int kScalePerStep = 3600;

// The scale slider's value as the denominator text, "#,###,###" grouping
// (250 gives "900,000").
QString MapScaleOfSlider(int value);
// The denominator of a scale text, separators allowed; 0 when not a number.
double ScaleValue(const QString& mapScale);

struct MapFrame {
    double centerLat = 0, centerLon = 0;  // degrees, longitude west negative
    double widthKm = 0, heightKm = 0;     // ground shown
    double kmPerMM = 1;                   // never 0

    // Width, height and km per millimetre from the scale text and the view's
    // size in twips.
    void Rescale(const QString& mapScale, double widthTwips, double heightTwips);
    // The point in the plane: y km north and x km west of the centre.
    void Project(double lat, double lon, double& x, double& y) const;
    // Edges included.
    bool InView(double x, double y) const;
};

struct Segment {
    double x1, y1, x2, y2;  // km, x west, y north
};

struct Outline {
    std::optional<std::array<double, 2>> dot;  // site dot (x, y) when drawn
    double dotRadiusKm = 0;
    int lineWidth = 1;                          // pixels: 3 for a highlighted name
    std::vector<Segment> segments;
};

// Visible codes that hide a contour from the view and the hover tip.
bool HiddenCode(std::int16_t visible);
// What the view draws of one record: the site dot for a name beginning "*",
// the outline through the bearings 0, 1, 1 + s, 1 + 2s, ... (s = 360 / numRads)
// closed back to bearing 0, leaving out segments with both ends outside.
Outline ContourOutline(const FMContourInfo& rec, const MapFrame& frame);

struct ReadOut {
    int az = 0;         // whole degrees 0..359
    QString azText;     // "000"
    QString fieldText;  // "0.000"
    QString dBText;     // "##0.0", empty for a field of 0 or less
    double mouseLat = 0, mouseLon = 0;
};
// The read-out for a mouse at (x km west, y km north) of the frame's centre:
// the bearing from the site (siteLat, siteLon) and the field the antenna
// radiates on that true bearing, the pattern turned clockwise by rotation.
ReadOut MouseReadOut(const MapFrame& frame, double x, double y, double siteLat, double siteLon,
                     std::span<const float, 360> field, int rotation);

// The name part and adjacency ("name: Adjacency") of the visible contour
// whose edge is nearest the point, within half a millimetre of screen; ""
// when none is. Equal distances go to the earlier record.
QString NearContourTip(std::span<const FMContourInfo> contours, double lat, double lon, double kmPerMM);

// The pattern as the editor loads it: a stored field of 0 or less (which no
// relative field can be) takes the floor 0.001, the rest is kept.
std::array<float, 360> LoadedPattern(const std::array<float, 360>& apat);

// Recomputes rec.Dist_to_Cont from its pattern, rotation, power and radial
// terrain with the FCC curves (free-space reach capped at one mile under
// "Contour"/"Con_LimitFreespace" = "1"). Records of 7 radials or fewer keep
// their distances.
void GetDistToContourInfo(FMContourInfo& rec);

// ---- the automatic designer's searches ------------------------------------

// The distance along the true bearing at which rec's contour must end to
// stay clearBy km short of the other contour (both in the plane about the
// job's site zeroLat, zeroLon); rec's present distance when it already does.
// Bisection to about 0.01 km.
double GetDistToOverlap(int bearing, const FMContourInfo& rec, const Contour& other, double clearBy,
                        double zeroLat, double zeroLon);
// The twin for containment: where the point clearBy km short of the end
// meets the other contour's edge; the present distance when it is inside.
double GetDistToUnderlap(int bearing, const FMContourInfo& rec, const Contour& other, double clearBy,
                         double zeroLat, double zeroLon);
// The relative field that puts rec's contour level exactly at d km on the
// bearing (from the FCC curves at full power), not below 10^(minGain/20)
// when floorAtMin.
float NeededField(const FMContourInfo& rec, int bearing, double d, bool floorAtMin, float minGain);

}  // namespace antmap

#pragma once
// frmTRough, "Terrain Roughness": the terrain roughness Delta h of a site on
// radials, after 47 CFR 73.684(f): the difference between the elevations
// exceeded at 10 % and at 90 % of the points of a radial from 10 km out to
// the far distance (50 km as the rule has it). Points without terrain data
// take no part; a radial with too few points has no value.

#include "app/core/ValueRange.h"
#include "platform/tools/GeoPlace.h"

#include <QDialog>

#include <optional>
#include <span>
#include <vector>

class QLineEdit;
class QTableWidget;
class QLabel;
class QVXLatLon;

namespace terrainroughness {

// Delta h of one radial's elevations (gap marks below -1000 skipped); nullopt
// with fewer than 10 heights.
std::optional<double> DeltaH(std::span<const float> heights_m);

struct Radial {
    double bearing_deg;
    std::optional<double> deltaH_m;
    double covered = 0;   // fraction of the radial's points with terrain data
};
// What Compute takes: the radials start 10 km out and need ten points of
// 0.1 km for a Delta h, so they run to 11 km at the least, at most 300 km;
// at least one radial, at most one a degree.
inline constexpr valuerange::Range kFarEnd_km{11, 300};
inline constexpr valuerange::Range kRadialCount{1, 360, false, true};

// Radials every 360 / count degrees from true north, sampled every 0.1 km
// from 10 km to far_km on the contour terrain source. A site off the earth
// (kLatitude_deg, kLongitude_deg) or a far end or count outside the ranges
// above throws std::out_of_range naming it.
std::vector<Radial> Compute(double lat, double lon, double far_km, int count);
// The same from a place of either datum (the radials are laid out in NAD 83, the map's).
std::vector<Radial> Compute(const GeoPlace& site, double far_km, int count);

}  // namespace terrainroughness

class frmTRough : public QDialog {
    Q_OBJECT
public:
    explicit frmTRough(QWidget* parent = nullptr);
    // The caller's figures: the far end of the radials and the site (shown in NAD 83).
    void SetDistance(int far_km);
    void SetSite(const GeoPlace& site);
    void cmdCompute_Click();

    QVXLatLon* Site = nullptr;
    QLineEdit* txtDistance = nullptr;
    QLineEdit* txtRadials = nullptr;
    QTableWidget* grdResults = nullptr;
    QLabel* lblAverage = nullptr;
};

// The manual contour dialog's working contour: radials typed every 30
// degrees, a single line, a circle or a contour file, completed between the
// given radials and turned into a user contour record of the job.
#pragma once

#include "app/contours/ContourImport.h"
#include "app/contours/FMContourInfo.h"
#include "platform/tools/Range.h"

#include <QString>

#include <array>
#include <optional>

// A typed radial or a line's length (km): 0 pulls the contour in to its site
// on that bearing, and 1000 km lies beyond any broadcast contour. A circle's
// radius is above 0, to the same. The model refuses another by name
// (std::out_of_range); the dialog's boxes are declared with them.
inline constexpr valuerange::Range kManualRadial_km{0, 1000};
inline constexpr valuerange::Range kManualRadius_km{0, 1000, true};

class ManualContourModel {
public:
    ManualContourModel();

    // -1 marks a radial without a value yet.
    const std::array<float, 360>& Radials() const { return dist_; }
    // One of the twelve typed radials (index 0..11, azimuth 30 x index);
    // a length outside kManualRadial_km is refused, nothing changed.
    void SetTypedRadial(int index, double km);
    float TypedRadial(int index) const { return dist_[static_cast<std::size_t>(30 * index)]; }
    // Every radial not on a multiple of 30 degrees back to "no value".
    void Reset();
    // The twelve radials at km, every other one without a value; a radius
    // outside kManualRadius_km is refused, nothing changed.
    void Circle(double km);
    // One radial at the bearing (rounded half to even, 360 being north) of
    // the given length, every other radial 0. False for a bearing outside
    // 0..360 (nothing changes); a length outside kManualRadial_km is refused,
    // nothing changed.
    bool Line(double bearing, double km);
    // The radials of an imported contour.
    void Import(const ImportedContour& c);

    // The record Apply adds: radials completed between the given ones, the
    // user contour fields, the name "*<id>" with the user contour key. The
    // level is dBu, or converted from mV/m; nullopt for a field of 0 mV/m or
    // less, which has no level in dBu.
    std::optional<FMContourInfo> MakeRecord(const QString& id, const QString& curveLabel, double fieldValue,
                                            bool fieldInMilliVolts, double lat, double lon, std::int32_t color);

private:
    std::array<float, 360> dist_;
};

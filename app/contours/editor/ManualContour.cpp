/*
 * Keeps a contour as one distance per whole degree and turns it into a user contour record.
 * Typing, a circle, a line or an import sets the distances, with -1 for a radial not yet known;
 * MakeRecord then has the gaps completed and fills in the record. Lengths are checked before
 * anything is stored, so a refused one leaves the contour as it was.
 */
#include "app/contours/editor/ManualContour.h"

#include "app/contours/DistToContour.h"
#include "app/core/ValueRange.h"
#include "app/terrain/modPropagation.h"

#include <cmath>

ManualContourModel::ManualContourModel()
{
    dist_.fill(-1.0f);
    // A new model starts as a 5 km circle, so the twelve typed radials have values from the
    // beginning.
    Circle(5.0f);
}

void ManualContourModel::SetTypedRadial(int index, double km)
{
    // A wrong index is ignored without a word, while a wrong length throws. Index 3 sets azimuth
    // 90.
    if (index < 0 || index > 11)
        return;
    valuerange::Require(kManualRadial_km, km, QStringLiteral("The radial at %1 degrees (km)").arg(30 * index));
    dist_[static_cast<std::size_t>(30 * index)] = static_cast<float>(km);
}

void ManualContourModel::Reset()
{
    // Clears what completion filled in between, so that it can be worked out afresh from the
    // twelve radials kept.
    for (std::size_t a = 0; a < 360; ++a)
        if (a % 30 != 0)
            dist_[a] = -1.0f;
}

void ManualContourModel::Circle(double km)
{
    // The check must precede the fill, or a refused radius would wipe the old contour. A radius
    // that passes also lies within the range SetTypedRadial checks.
    valuerange::Require(kManualRadius_km, km, QStringLiteral("The circle's radius (km)"));
    dist_.fill(-1.0f);
    for (int i = 0; i < 12; ++i)
        SetTypedRadial(i, km);
}

bool ManualContourModel::Line(double bearing, double km)
{
    // Rounding comes before the range test: 12.5 becomes 12, 359.6 becomes 360 and so north, and
    // -0.4 becomes zero and is accepted.
    const double b = std::nearbyint(bearing);
    if (!std::isfinite(b) || b < 0 || b > 360)
        return false;
    valuerange::Require(kManualRadial_km, km, QStringLiteral("The line's length (km)"));
    // The other radials get 0, a real distance, and not -1, so completion finds no gaps to fill
    // around the line.
    dist_.fill(0.0f);
    // A bearing that rounds to 360 is north.
    dist_[static_cast<std::size_t>(static_cast<int>(b) % 360)] = static_cast<float>(km);
    return true;
}

void ManualContourModel::Import(const ImportedContour& c) { dist_ = c.Dist; }

std::optional<FMContourInfo> ManualContourModel::MakeRecord(const QString& id, const QString& curveLabel,
                                                            double fieldValue, bool fieldInMilliVolts, double lat,
                                                            double lon, std::int32_t color)
{
    // 1 mV/m converts to 60 dBu, but 0 or less has no logarithm. Returning here leaves the radials
    // uncompleted.
    if (!std::isfinite(fieldValue) || (fieldInMilliVolts && fieldValue <= 0))
        return std::nullopt;
    // Works on the model's own radials, so Radials() shows the completed values afterwards; Reset
    // takes out those between the twelve.
    DistNtoDist360(dist_);
    FMContourInfo r;
    r.Dist_to_Cont = dist_;
    r.Adjacency = QStringLiteral("User");
    r.ant = QStringLiteral("User");
    r.StnClass = curveLabel;
    r.Color = color;
    r.Site = GeoPlace::Nad83(lat, lon);
    r.numRads = 360;
    r.Station_Rule = -1;
    r.Visible = ContourVisible::kFixedShown;
    r.ID = MakeContourID(QLatin1Char('*') + id.trimmed(), kUserContourKey);
    // 20 log10(1000 x mV/m) = dB(uV/m).
    r.dBu = fieldInMilliVolts ? static_cast<float>(20.0 * std::log10(1000.0 * fieldValue))
                              : static_cast<float>(fieldValue);
    return r;
}

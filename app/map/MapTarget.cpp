/*
 * Writes map texts so that they do not cover each other, and converts the view's size in km to a
 * box in degrees. Placed texts are kept in the shared list maplabels::gPlacedLabels(), which grows
 * with each text written.
 */
#include "app/map/MapTarget.h"

#include "app/map/modLabelPlacement.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

namespace MapTarget {

std::shared_ptr<clsLabelOverlap> MakeLabel(const std::shared_ptr<DrawSurface>& target, const QString& text, double x1,
                                           double y1)
{
    auto r = std::make_shared<clsLabelOverlap>();
    r->SetPBox(target);
    r->SetText(text);
    r->Setx1(static_cast<float>(x1));
    r->Sety1(static_cast<float>(y1));
    return r;
}

// An overlapping text leaves neither print nor record.
bool PlaceLabelIfFree(const std::shared_ptr<DrawSurface>& target, const QString& text, double x1, double y1,
                      std::optional<double> permittedOverlap)
{
    auto record = MakeLabel(target, text, x1, y1);
    const bool overlaps = permittedOverlap ? maplabels::DoesLabelOverlap(*record, *permittedOverlap)
                                           : maplabels::DoesLabelOverlap(*record);
    if (overlaps)
        return false;
    // Read back from the record, so the text is printed where the record says it is.
    target->CurrentX = record->x1();
    target->CurrentY = record->y1();
    target->Print(text, false);
    maplabels::gPlacedLabels().push_back(std::move(record));
    return true;
}

// Both factors are taken at the centre latitude: at 111 km per degree, a height of 222 km reaches
// 1 degree north and south.
Bounds GetBounds(double mapWidth, double mapHeight, double cntrLat, double cntrLon)
{
    const GeoCalc& g = GeoCalc::Instance();
    const double kLat = g.KmPerDegLat(cntrLat);
    const double kLon = g.KmPerDegLon(cntrLat);
    Bounds b;
    b.north = cntrLat + (mapHeight / 2) / kLat;
    b.south = cntrLat - (mapHeight / 2) / kLat;
    b.east = cntrLon + (mapWidth / 2) / kLon;
    b.west = cntrLon - (mapWidth / 2) / kLon;
    return b;
}

}  // namespace MapTarget

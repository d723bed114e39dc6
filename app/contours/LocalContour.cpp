/*
 * Recomputes contour distances in place from a record's own pattern and terrain; the level variant
 * works on a copy, so the caller's curve, level and distances stay as they were.
 */
#include "app/contours/LocalContour.h"

#include "app/terrain/modPropagation.h"

void UpdateLocalContour(FMContourInfo& record)
{
    const std::array<float, 360> erp = ErpPerDegree(record);
    modPropagation::CalcDistToContour(erp, record.Curve, record.dBu, record.Chan, record.Ant_AMSL, record.Radial_HAT,
                                      record.Dist_to_Cont);
}

FMContourInfo LocalContourAtLevel(const FMContourInfo& record, float dBu)
{
    FMContourInfo copy = record;
    copy.Curve = 0;
    copy.dBu = dBu;
    UpdateLocalContour(copy);
    return copy;
}

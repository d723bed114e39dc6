// The TV contour editor's measures of a contour: its area, the people inside
// it and its overlap with another contour of the group, through the same
// population source and shapes as the FM editor's.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourInfo.h"
#include "app/contours/editor/PopArea.h"

#include <QString>

#include <vector>

namespace tvpop {

// The record as the shared shape, area, population and census code take it:
// site, radial count, the distances and terrain, pattern, power and level.
FMContourInfo AsShapeRecord(const TVContourInfo& r);

double AreaKm2(const TVContourInfo& r);
QString PopCountText(const TVContourInfo& r, bool spreadOn, bool blocksOn);

// An entry of the "Overlap With:" list: "<name> - Channel: <chan>" and the
// 0-based index of the record in the list. Every record whose ID equals the
// edited one's is left out.
struct Choice {
    QString text;
    int index = -1;
};
std::vector<Choice> OverlapChoices(const std::vector<TVContourInfo>& list, const QString& editedId);

// The common area of two contours, both in the plane about the edited
// contour's site.
OverlapFigures Overlap(const TVContourInfo& edited, const TVContourInfo& other, bool countBlocks, bool countSpread);

}  // namespace tvpop

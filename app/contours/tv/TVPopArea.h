// The TV contour editor's measures of a contour: its area, the people inside
// it and its overlap with another contour of the group, through the same
// population source and shapes as the FM editor's.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourInfo.h"
#include "app/contours/editor/PopArea.h"

#include <QString>

#include <optional>
#include <vector>

namespace tvpop {

// The record as the shared shape, area, population and census code take it:
// site, radial count, the distances and terrain, pattern, power and level.
FMContourInfo AsShapeRecord(const TVContourInfo& r);

double AreaKm2(const TVContourInfo& r);
// The "Contour Pop-Count:" text. With the census block option "Display All
// Population." off (settings "CensusBlock"/"0" False) the block count is the
// sum of the chosen categories, shown between "**[" and "]**".
QString PopCountText(const TVContourInfo& r, bool spreadOn, bool blocksOn);

// The census categories a count may take, by their index in a P4 record:
// 1 Hispanic or Latino; 4 White, 5 Black or African American, 6 American
// Indian and Alaska Native, 7 Asian, 8 Native Hawaiian and Other Pacific
// Islander, 9 some other race, 10 two or more races (each not Hispanic or
// Latino). Settings "CensusBlock"/"<index>" = 1 chooses one (default 1).
inline constexpr int kCategoryIndexes[8] = {1, 4, 5, 6, 7, 8, 9, 10};
bool AllBlockPopulation();
std::vector<int> SelectedCategories();
// The chosen categories summed over the P4 records of the blocks inside;
// nullopt without a population source or when the blocks are unknown.
std::optional<long long> SelectedCategoryPopulation(const Polygon& shape);

// An entry of the "Overlap With:" list: "<name> - Channel: <chan>" and the
// 0-based index of the record in the list. Every record whose ID equals the
// edited one's is left out.
using Choice = OverlapChoice;
std::vector<Choice> OverlapChoices(const std::vector<TVContourInfo>& list, const QString& editedId);

// The common area of two contours, both in the plane about the edited
// contour's site.
OverlapFigures Overlap(const TVContourInfo& edited, const TVContourInfo& other, bool countBlocks, bool countSpread);

}  // namespace tvpop

// The contour editor's measures of a contour: its area, the people inside it
// (census blocks through the program's population source) and its overlap
// with another contour of the job.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/core/Contour.h"

#include <QString>

#include <optional>
#include <vector>

// The contour's outline from its 360 distances, in the plane about the origin.
Contour BuildContourShape(const FMContourInfo& c, double originLat, double originLon);

// Area inside the contour, km², measured in the plane about its own site.
double ContourAreaKm2(const FMContourInfo& c);

// People in the census blocks inside the shape; nullopt when the blocks
// cannot be determined (no census installed, no block inside).
std::optional<long long> CensusBlockPopulation(Polygon& shape);

// A choice of the overlap list: the text shown and the 0-based index of the
// record in the contour list.
struct OverlapChoice {
    QString text;   // "<name> - <Adjacency>"
    int index = -1;
};
// Every record of the list but the one under edit (0-based editedIndex).
std::vector<OverlapChoice> OverlapChoices(const std::vector<FMContourInfo>& list, int editedIndex);

struct OverlapFigures {
    bool overlap = false;
    double areaKm2 = 0;
    std::optional<long long> blockPopulation;   // when asked for and known for some piece
    int unknownPieces = 0;                      // pieces whose census blocks are unknown
};
// The common area of two contours, both in the plane about the origin.
OverlapFigures MeasureOverlap(const FMContourInfo& a, const FMContourInfo& b, double originLat, double originLon,
                              bool countBlocks);

// "#,###,##0"-style texts.
QString FormatCount(long long v);
QString FormatAreaKm2(double km2);   // "2,827.4 km²"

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
// People in the shape by the spread population grid of the census in use;
// nullopt when there is no such grid.
std::optional<long long> SpreadPopulation(const Polygon& shape);

// The "Contour Pop-Count:" text: the spread count, the census block count
// in brackets, or both joined by " - " (the overlap's by " :: "), each
// "n/a" when it is not available; "n/a" when neither is asked for.
QString PopCountText(bool spreadOn, std::optional<long long> spread, bool blocksOn, std::optional<long long> blocks,
                     const QString& joint = QStringLiteral(" - "));
// The Pop/Area tab's count of a contour by the census switches.
QString ContourPopCountText(const FMContourInfo& c, bool spreadOn, bool blocksOn);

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
    std::optional<long long> spreadPopulation;  // when asked for and a spread grid is installed
    int unknownPieces = 0;                      // pieces whose census blocks are unknown
};
// The common area of two contours, both in the plane about the origin.
OverlapFigures MeasureOverlap(const FMContourInfo& a, const FMContourInfo& b, double originLat, double originLon,
                              bool countBlocks, bool countSpread = false);

// "#,###,##0"-style texts.
QString FormatCount(long long v);
QString FormatAreaKm2(double km2);   // "2,827.4 km²"

// The census figures of the population reports: the people inside a contour
// by the spread population grid, and the census-block counts of table P4
// (Hispanic or Latino origin, and race of the not Hispanic or Latino) summed
// over the blocks inside. Everything comes through the program's population
// source; a figure the source cannot give is left empty ("n/a" in print).
#pragma once

#include "app/contours/FMContourInfo.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

inline constexpr int kP4Categories = 73;
using P4Sums = std::array<long long, kP4Categories>;

// The P4 field codes in record order: "TotalPop", "HL", "NHL", "NHLPop1",
// the six races alone, "NHLPop2_6", then for two to six races the
// "NHLPop<n>" total followed by each combination of the letters W, B, I, A,
// H, O in that order.
const std::array<QString, kP4Categories>& P4FieldCodes();

// The caption the installed population source gives a category; the code
// itself when no source is installed.
QString P4Caption(int index);

struct CensusCounts {
    std::optional<long long> spread;   // people by the spread grid
    std::optional<P4Sums> sums;        // P4 sums over the blocks inside; [0] the block total
};

// The counts inside the contour of the record, built in the plane about the
// origin.
CensusCounts CountCensus(const FMContourInfo& contour, double originLat, double originLon);

// The standard coverage levels, dB(uV/m) on the F(50,50) curves.
inline constexpr std::array<float, 3> kCoverageLevels = {70.0f, 60.0f, 54.0f};

// The counts inside the 70, 60 and 54 dBu F(50,50) contours recomputed from
// the edited record (its pattern, power, heights and per-radial terrain);
// the record itself is not changed.
std::vector<CensusCounts> CountCoverageCensus(const FMContourInfo& edited, double originLat, double originLon);

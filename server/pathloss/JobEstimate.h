// The bin count and processing-time estimate of a job's box, and the checks of a box that the
// Add Stations dialog and the import of jobs apply.
#pragma once

#include <cstdint>
#include <string>

namespace pathloss {

struct GridBox {
    double north = 0, south = 0, east = 0, west = 0;
};

// The grid a job's box is stored as, at the bin size (degrees): the rows at North, North - bin,
// ... down to the last not below South (a millionth of a bin below it still counts, so the row
// that repeated subtraction puts a hair under South is one), and the columns 0 to LastColumn.
// Every count of a job's cells (the Add Stations box, PropLog.dat, the writer) is this one.
struct GridCount {
    std::int64_t rows = 0, columns = 0;
    std::int64_t Bins() const { return rows * columns; }
};
GridCount CountGrid(const GridBox& box, double bin_deg);
// The last column's number: the nearest whole number of bins between the snapped East and West.
std::int64_t LastColumnOf(const GridBox& box, double bin_deg);
// CountGrid(box, bin_deg).Bins().
std::int64_t CountBins(const GridBox& box, double bin_deg);

// "HH:MM", the estimated processing time of that many bins in whole minutes (the nearest,
// at least 1): T = (k + 10) + max(0, 7 lg k) + max(0, 50000 lg m) seconds, k = bins / 1000,
// m = k / 1000.
std::string ProcessingEstimate(std::int64_t bins);

// Empty for a box that can be a job, else the message that says why not.
std::string ValidateBoundary(const GridBox& box);

}  // namespace pathloss

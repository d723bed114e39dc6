// The bin count and processing-time estimate of a job's box, and the checks of a box that the
// Add Stations dialog and the import of jobs apply.
#pragma once

#include <cstdint>
#include <string>

namespace pathloss {

struct GridBox {
    double north = 0, south = 0, east = 0, west = 0;
};

// Rows x columns of the box at the bin size (degrees), each count the nearest whole number of
// the snapped extent over the bin size, 0 counting as 1.
std::int64_t CountBins(const GridBox& box, double bin_deg);

// "HH:MM", the estimated processing time of that many bins in whole minutes (the nearest,
// at least 1): T = (k + 10) + max(0, 7 lg k) + max(0, 50000 lg m) seconds, k = bins / 1000,
// m = k / 1000.
std::string ProcessingEstimate(std::int64_t bins);

// Empty for a box that can be a job, else the message that says why not.
std::string ValidateBoundary(const GridBox& box);

}  // namespace pathloss

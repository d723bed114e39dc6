#pragma once
// Census records that the geometry classes hand back from the census component:
// the blocks found inside an outline and their P4 (or 2010 P2) counts. They are
// defined here, below the census component, because Polygon returns them.

#include <array>
#include <cstdint>

// One census block of the geographic index.
struct CensusBlock_Type {
    double Lat = 0.0;         // decimal degrees
    double Lon = 0.0;         // decimal degrees, east positive
    std::int32_t RecNo = 0;   // the block's record number in the census data files
};

// The P4 table counts of one census block: 73 signed 16-bit counts in the order
// of the P4 field codes ("TotalPop", "HL", "NHL", "NHLPop1", "NHLW", ...).
struct P4_Type {
    static constexpr int kCount = 73;
    std::array<std::int16_t, kCount> Counts{};
};

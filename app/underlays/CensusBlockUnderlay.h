#pragma once
// The census block layer: each block of the census in use as a dot at its
// point, coloured by its population on the census component's square-root
// ramp (or in one colour), within 250 km east and west and 125 km north and
// south of the centre at most.

#include "app/core/CensusTypes.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class DrawSurface;

namespace underlays {

// What the layer reads of the census; filled where the census lives.
struct CensusBlockSource {
    // Blocks of the box (north, south, east, west), ascending RecNo.
    std::function<std::vector<CensusBlock_Type>(double n, double s, double e, double w)> blocksInBox;
    // One total (P1) per block; empty when there is none.
    std::function<std::vector<std::int32_t>(const std::vector<CensusBlock_Type>&)> totals;
    // One 73-count P4 record per block; empty when there is none.
    std::function<std::vector<P4_Type>(const std::vector<CensusBlock_Type>&)> p4;
    // The colour key of the map picture ("Census Blocks", "persons").
    std::function<void(std::int32_t low, std::int32_t high)> showKey;
    // Closes that key: the map picture is painted without the coloured layer.
    std::function<void()> hideKey;
    // Told the box (north, south, east, west) of the map picture each time
    // the layer draws there, so the states it holds without census data can
    // be named to the user.
    std::function<void(double n, double s, double e, double w)> noteUncovered;
};
CensusBlockSource& CensusBlocks();

// The count a source gives for a block whose data is missing or cannot be
// read: no count is drawn for it (an unknown is never shown as 0).
inline constexpr std::int32_t kUnknownCount = -1;
// Tells the user, once per file in the program's run, the census data files
// that counts needed and could not read; the message waits for the event
// loop, so a paint never opens a box.
void TellMissingCensusFiles(const std::vector<QString>& files);
// For tests: the files told so far, and forgetting them.
const std::vector<QString>& MissingCensusFilesTold();
void ResetMissingCensusFilesForTesting();

struct CensusDotOptions {
    double dotSize = 1;          // thirtieths of a millimetre
    bool fill = true;
    bool colorBy = true;
    std::int32_t blockColor = 65280;
    bool label = false;
    bool allPopulation = true;
    std::vector<int> selected;   // P4 indexes of the selected population
};
// The settings of section "CensusBlock"; a text that does not convert throws.
CensusDotOptions ReadCensusDotOptions();

struct CensusDotResult {
    int dots = 0;
    std::int32_t low = 0, high = 0;   // the range coloured by value
};
// Draws the dots; kmPerMm is the target's kilometres in one millimetre.
CensusDotResult PaintCensusBlocks(DrawSurface& P, double W, double H, double kmPerMm, double lat, double lon,
                                  const CensusDotOptions& o, const CensusBlockSource& source);

// The map's layer: drawn when "Map"/"gMapHRCensusData" is "1", when the
// counts ("CensusBlock"/"BlockCount") are asked for, or when ignoreFlag is
// set; the key is shown, and the box reported to noteUncovered, for the map
// picture only (isMapPicture).
void DrawCensusBlocks(DrawSurface& P, double W, double H, double kmPerMm, double lat, double lon, bool ignoreFlag,
                      bool isMapPicture);
bool CensusLayerOn();

}  // namespace underlays

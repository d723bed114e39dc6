// Building a propagation job from one path-loss grid: the coverage picture, the level grid, the
// population counts and the coverage key, packed into a ".qvprop" file (layouts in PropFiles.h).
//
// Everything here is plain data and files: the window fills a PropJobInputs from its pages and
// calls BuildPropJob; tests do the same with fixtures. Steps report progress through a callback
// (the runner window shows it) and throw on failure; a failed step stops the build and no
// ".qvprop" is written.
#pragma once

#include "app/core/CensusTypes.h"
#include "components/propmanager/PropFiles.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class RasterGrid;

namespace propmgr {

// The seven coverage ranges (row 0 the strongest) and the best-server maximum (row 7); column 0
// dB(uV/m), column 1 dB(mW) at the job's frequency.
using SigLevels = std::array<std::array<float, 2>, 8>;

// A gridded population count (people per raster cell) and the size of its cell.
struct PopulationSource {
    const RasterGrid* grid = nullptr;  // not owned; null: nobody is counted
    double cell_deg = 30.0 / 3600.0;   // 30" for 2000, 12" for 2010
};

// Census blocks of a box (North, South, East, West) and their people, for block counting.
struct BlockSource {
    std::function<std::vector<CensusBlock_Type>(double north, double south, double east, double west)> blocks;
    std::function<int(const CensusBlock_Type&)> people;  // TotalPop of one block
};

struct PropJobInputs {
    QString pathLossFile;
    double erp_kw = 0.0;                 // maximum ERP
    std::array<double, 360> pattern{};   // relative field by whole degree of azimuth
    double freq_mhz = 0.0;               // the job's frequency (the site's)
    SigLevels levels{};
    std::int16_t units = 0;              // key units: 0 dB(uV/m), 1 dB(mW)
    std::array<std::int32_t, 11> swatch{};  // shape1 0..10: ranges 0..6, int severe 7,
                                            // moderate 8, none 9, best server 10
    std::array<bool, 7> disabled{};      // 1..6 used
    std::int32_t backColor = 0;          // map background
    float bstSvrMax = 40.0f;
    std::array<float, 4> intModerate{-20.0f, 6.0f, 9.0f, 20.0f};
    float intSevere = -12.0f;
    float keyFreq_mhz = 0.0f;            // frequency as entered on the window
    bool census2010 = false;
    bool censusBlocks = false;
    PopulationSource spread;
    BlockSource blockData;
};

// The window defaults: levels 100, 80, 70, 60, 54, 48, 40 dB(uV/m) and their colours.
PropJobInputs DefaultInputs();

// gAzLevelOffset: field strength in dB(uV/m) through a 0 dB path, per whole degree of azimuth:
// 10 log10(P F(a)^2) + 106.92 + 20 log10(f) + 32.4 (1 kW omni at 100 MHz: 179.32).
std::array<float, 360> AzLevelOffsets(double erp_kw, const std::array<double, 360>& pattern, double f_mhz);

// Received level in dB(mW) at the reader's current point (SetPoint already called).
float LevelAtPoint(const PathLoss& reader, const std::array<float, 360>& offsets, double f_mhz);

// ".index" cell of a level: 32767 above 327.67, -32766 below -327.66, else round(100 v). A cell
// the path-loss grid holds no value for is written 32767 too (CreateIndexFile).
std::int16_t EncodeIndexCell(float level_dbmw);

// Range colours after the refresh: a disabled range takes the next weaker one's colour, a
// disabled run reaching row 6 the background.
std::array<std::int32_t, 7> RangeColors(const PropJobInputs& in);
// Keeps the seven lower bounds in order after row `index` was entered: a strictly inverted
// neighbour moves 0.1 past it, cascading up from the row, then down from it.
void OrderLevels(std::array<float, 7>& values, int index);
// Refreshes column 1 from column 0 (or the other way round by units) at f.
void ConvertLevels(SigLevels& levels, int units, double f_mhz);

struct BmpPixel {
    std::uint8_t Blue = 0, Green = 0, Red = 0;
    bool operator==(const BmpPixel&) const = default;
};
// Each channel with its lowest bit cleared (255 -> 254).
BmpPixel SplitColor(std::int32_t color);
// Colour index 0..6 of a level against lower bounds L (range 0 strongest), -1 background.
int RangeOfLevel(float level, const std::array<float, 7>& lower);

using Progress = std::function<void(const QString& doing, double percent)>;

// The picture (also counts spread population into `counts`, eight ranges).
void MakeCoverageBMP(const PropJobInputs& in, const QString& bmpFile, std::array<double, 8>& counts,
                     const Progress& progress = {});
void CreateIndexFile(const PropJobInputs& in, const QString& indexFile, const Progress& progress = {});
// Adds block counts when in.censusBlocks, then writes the file from `counts`.
void CreatePopuFile(const PropJobInputs& in, const QString& popFile, std::array<double, 8> counts,
                    const Progress& progress = {});
CoverageKey_Type MakeCoverageKey(const PropJobInputs& in);
void MakeCoverageKeyFile(const PropJobInputs& in, const QString& keyFile);

// The whole build: B.bmp, B.index, B.pop, B.key beside the grid (in `workFolder` when given),
// packed into qvpropPath; B.key is removed afterwards. Throws PropFileError naming the step.
void BuildPropJob(const PropJobInputs& in, const QString& qvpropPath, const Progress& progress = {},
                  const QString& workFolder = {});

}  // namespace propmgr

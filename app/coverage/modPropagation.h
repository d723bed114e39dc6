// The coverage line code: a station's coverage level grid and its level key
// turned into coloured line segments for the map (one station, the composite
// of a list, best server), and the interference rating of a carrier against
// its interferers with the population of each class.
//
// Grids are read through LevelGrid, so the tracers work on any source of
// received levels (the propagation manager's level grids, or a grid built in
// a test). Received levels are dB(mW) as the level grids store them; the key
// levels are field strengths in dB(uV/m). Every station's level is converted
// at that station's own frequency before levels of different stations are
// compared.
//
// Units: degrees (east positive), dB(mW), dB(uV/m), MHz.
#pragma once

#include "app/contours/FMContourInfo.h"
#include "app/map/OverlayData.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace modPropagation {

// --- level conversions ------------------------------------------------------------
// Received power to field strength for a half-wave dipole: E = P + 20 log10 f + 75.1.
// f is a frequency the Longley-Rice model takes (itm::kFrequency_MHz); another
// throws std::out_of_range naming it.
double LevelToDbu(double level_dBm, double f_MHz);
double DbuToLevel(double field_dBu, double f_MHz);
// Field strength at 1 km in free space from the ERP (kW) of a half-wave dipole:
// E = 106.92 + 10 log10 ERP (222 mV/m at 1 kW).
double FreeSpaceDbuAt1km(double erp_kW);
// EIRP of an ERP (a half-wave dipole has a gain of 1.64 over isotropic).
double ErpToEirp(double erp);

// --- the level key ---------------------------------------------------------------
// Band 0 is the strongest; its lower bound gCovKeyLevels[0]. Band 0 cannot be
// disabled (gCovKeyDisable[0] is not read).
struct CovKeyArrays {
    std::array<std::int16_t, 7> gCovKeyLevels{};
    std::array<std::int32_t, 7> gCovKeyColors{};
    std::array<std::int16_t, 7> gCovKeyDisable{};
    QString gCovKeyUnits;               // "dBu" or "dBm"
    // The key file's own units code (0 dB(uV/m), else dB(mW)) and its levels
    // as it stores them, rounded like gCovKeyLevels: what the key window shows.
    std::int16_t keyUnits = 0;
    std::array<std::int16_t, 7> gKeyLevelsAsStored{};
    // People in each band (strongest first) from the key's population file;
    // absent when the key has none.
    std::optional<std::array<std::int64_t, 7>> gCovKeyPop;
    int gCovKeyCensusYear = -1;         // 0: 2000 census, 1: 2010, else unknown
    int gCovKeyCensusRes = -1;          // 0: spread counts, 1: census blocks, else unknown
};
// The key most recently read (the tracers, the key window and the report share it).
CovKeyArrays& Key();

// The units text of a key's units code: "dB(uV)" for 0, "dB(mW)" for any other.
QString KeyUnitsText(int unitsCode);
// A level of the key as the key window shows it: in the key's own units.
std::int16_t ShownLevel(const CovKeyArrays& key, int band);

// The interference key: the carrier-over-interference thresholds (co-channel,
// dB as stored, negative), the class colours and the minimum carrier level
// drawn (in the key's units) of the interference study's key file, with the
// people the study counted in each class.
struct IntKeyValues {
    std::int16_t KeyUnits = 0;
    double MinCarrierLevel = 0;
    float IntModerate = 0, IntSevere = 0;
    std::int32_t IntColorOK = 0, IntColorMod = 0, IntColorSev = 0;
    std::int64_t PopIntOK = 0, PopIntMod = 0, PopIntSev = 0;
};
IntKeyValues& IntKey();

// A key record level rounded to a whole dB, halves to the even neighbour.
std::int16_t KeyLevel(float level);

// The band whose colour a field strength gets, nullopt when none: bands 6 to 1
// cover L(k) <= f <= L(k-1) (a disabled band's upper bound is 0), band 0 covers
// f >= L(0).
std::optional<int> ClassifyLevel(const CovKeyArrays& key, double field_dBu);

// --- grids -----------------------------------------------------------------------
struct Borders {
    double North = 0, South = 0, East = 0, West = 0;
};

// The grid's own cells, as the path-loss server computed them: rows southward
// from North, columns eastward from West, one bin apart. The edges are the
// job's bounds, which need not lie on the bin's grid, so every reader steps
// from these edges by these counts rather than from edges snapped to the bin.
struct CellLayout {
    double north = 0, west = 0;   // the first row's latitude, the first column's longitude
    double bin = 0;               // degrees
    int rows = 0, columns = 0;
    double South() const { return north - (rows - 1) * bin; }
    double East() const { return west + (columns - 1) * bin; }
};

// A coverage level grid as the tracers read it.
class LevelGrid {
public:
    virtual ~LevelGrid() = default;
    virtual double BinDegrees() const = 0;
    virtual Borders GetBorders() const = 0;
    // The received level at a point in dB(mW): the grid's nearest cell; above
    // 327 where the grid has no value (also outside the grid).
    virtual double LevelAt(double lat, double lon) const = 0;
    // The grid's cells. By default counted from the borders' north-west
    // corner down to their south and east edges (a grid of a test, or any
    // grid whose borders are its outermost cells).
    virtual CellLayout Cells() const;
};

// The grid's no-data value counted as the weakest level.
double Usable(double level_dBm);

// The box of scan lines (columns of one longitude) and cells along them,
// index-stepped from the first so that rounding never drops the last cell.
struct ScanBox {
    double lonStart = 0, lonEnd = 0;    // west .. east
    double latFirst = 0, latLast = 0;   // the first and last cell of a scan line
    double bin = 0;                     // degrees
};
// A grid's own cells, scan lines south to north, stepped at `bin` (the
// grid's own bin, or a finer one of a list).
ScanBox SouthToNorthBox(const CellLayout& cells, double bin);

// Traces runs of equal colour along each scan line. A run ends at the cell
// where its colour stops (or one bin past the last cell of the line);
// NewScan marks the first segment of each scan line, and with
// newScanAfterGap also the first segment after uncoloured cells.
using ColourAt = std::function<std::optional<std::int32_t>(double lat, double lon)>;
std::vector<PropLine_Type> TraceSegments(const ScanBox& box, const ColourAt& colourAt, bool newScanAfterGap = false,
                                         const std::function<void(int done, int total)>& progress = {});

// One station's lines: every cell of its grid classified with the key at the
// key's frequency.
std::vector<PropLine_Type> MakeCovLines(const LevelGrid& grid, const CovKeyArrays& key, double keyFreq_MHz,
                                        const std::function<void(int done, int total)>& progress = {});

// A station of a composite: its grid and its own frequency.
struct CompositeMember {
    const LevelGrid* grid = nullptr;
    double freq_MHz = 0;
};
// The composite of a list: over the union of the grids at the smallest bin,
// each cell takes the strongest field strength of the stations whose grid
// strictly contains it, classified with the key.
std::vector<PropLine_Type> MakeCompositeCovLines(const std::vector<CompositeMember>& members,
                                                 const CovKeyArrays& key, double* binDeg = nullptr);

// The composite as a hatch: one pass per station in list order over its own
// box at the smallest bin, scan lines west to east, cells north to south; a
// cell is marked (in the band colour of the strongest field strength, each
// station at its own frequency) only in the pass of the station that is
// strongest there, ties to the earlier one. Every station's value is read at
// every cell (outside its grid it reads as no value). progress gets the
// station (1-based), the scan lines done and the scan lines of the pass.
std::vector<PropHatch_Type> MakeCompositeCovHatch(const std::vector<CompositeMember>& members,
                                                  const CovKeyArrays& key, double* binDeg = nullptr,
                                                  const std::function<void(int station, int done, int total)>&
                                                      progress = {});

// --- best server ------------------------------------------------------------------
// One station alone: every cell of its grid whose field strength (at its
// frequency) reaches the threshold, in its colour; scan lines run north to south.
std::vector<PropLine_Type> MakeBstLines(const LevelGrid& grid, double freq_MHz, double threshold_dBu,
                                        std::int32_t colour);
struct BstMember {
    const LevelGrid* grid = nullptr;
    double freq_MHz = 0;
    std::int32_t colour = 0;
};
// The list: each station's box scanned in list order; a cell is drawn in the
// colour of the station with the strongest field strength there (ties to the
// earlier one) when that reaches the threshold.
std::vector<PropLine_Type> MakeCompositeBstLines(const std::vector<BstMember>& members, double threshold_dBu,
                                                 double* binDeg = nullptr);

// --- exports ------------------------------------------------------------------------
// The grid as CSV text: one line a cell, west to east by column and south to
// north along it: longitude and latitude ("####.0000000", 12 wide) and the
// field strength at the frequency ("#######.00", 10 wide); the first line of
// each column ends ",K". A cell without a value has an empty field.
QByteArray CoverageCsv(const LevelGrid& grid, double freq_MHz);

// Distance (km) along each whole-degree azimuth from the site to the first
// point where the field strength (at the station's frequency) falls below the
// level or the grid ends, stepped a third of a cell at a time.
std::array<float, 360> FirstCrossing(const LevelGrid& grid, double siteLat, double siteLon, double level_dBu,
                                     double freq_MHz);

// The first-crossing contour as an FM contour record with fixed distances:
// ID "*" + the station's identifier under the user contour key, class
// "First Crossing", antenna and adjacency "User", 360 radials at the level.
FMContourInfo FirstCrossingContour(const LevelGrid& grid, const QString& stationId, double siteLat, double siteLon,
                                   float level_dBu, double freq_MHz, std::int32_t colour);

// --- interference ----------------------------------------------------------------
enum class ChannelRelation { CoChannel, FirstAdjacent, SecondAdjacent, ThirdAdjacent, NotInterfering };
// By the frequency difference: below 0.15 MHz co-channel; to 0.35 first, to
// 0.55 second, to 0.75 third adjacent; beyond that not an interferer.
ChannelRelation RelationOf(double df_MHz);

// The power sum of interfering levels in dB: 10 log10 of the sum of 10^(x/10);
// -999 with none.
double PowerSum(const std::vector<double>& levels_dB);

enum class IntClass { None, Moderate, Severe };
// coMod and coSev are the protection ratios as stored (negative: -20 and -12
// by default): None when C - I + coMod > 0, Moderate when C - I + coSev > 0,
// else Severe.
IntClass ClassifyInterference(double carrier, double interference, double coMod, double coSev);

// People of one study cell from a count of a population cell: the count
// scaled by the share of the population cell that the study cell covers
// ((studyBin / popCell)^2).
double CellPopulation(double count, double studyBin_deg, double popCell_deg);

struct IntStation {
    const LevelGrid* grid = nullptr;
    double freq_MHz = 0;
};
struct IntSettings {
    double coMod = -20, coSev = -12;                 // dB
    std::array<double, 3> isolation{6, 40, 40};      // first, second, third adjacent, dB
    double minCarrier_dBu = 0;                       // the best-server maximum
    std::int32_t noneColor = 0x00FF00, moderateColor = 0x00FFFF, severeColor = 0x0000FF;
};
// A population count per population cell at a point; nullopt when there is none.
using PopulationAt = std::function<std::optional<double>(double lat, double lon)>;
struct IntResult {
    std::vector<PropLine_Type> lines;
    double popNone = 0, popModerate = 0, popSevere = 0;
};
// Rates every cell of the carrier's grid where the carrier (in dB(uV/m) at
// its frequency) is above the minimum: the interferers' field strengths, each
// at its own frequency less the isolation of its channel relation, are power
// summed; a carrier cell without a value is not served and not drawn.
IntResult MakeIntLines(const IntStation& carrier, const std::vector<IntStation>& others, const IntSettings& s,
                       const PopulationAt& population = {}, double popCell_deg = 30.0 / 3600.0);

}  // namespace modPropagation

#pragma once
// The LPFM candidate grid: the list of radio markets read from
// "LPFM_Official_Coordinates.csv", the user's list of grid centres, and the
// geometry of each grid (a square net of lines one minute of arc apart with an
// outline 39 km outside it). Drawing goes through LPFMGridCanvas, which the
// FM map implements.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct LPFMMarket_Type {
    std::int16_t MarketNumber = 0;
    std::int16_t MarketNumber2 = 0;
    QString Name;
    double Lat = 0;        // decimal degrees
    double Lon = 0;        // decimal degrees, west negative
    QString Field6;
    float Reserved = 0;
    double Distance = 0;   // km from the map centre when the list was built
};

struct LPFMGridPoint_Type {
    double Lat = 0;
    double Lon = 0;
    std::int16_t PointsAcross = 0;  // 20 or 30
};

namespace modLPFMGrid {

inline constexpr const char* kMarketFileName = "LPFM_Official_Coordinates.csv";
inline constexpr int kMarketCount = 156;
inline constexpr double kOutlineKm = 39.0;
inline constexpr int kGridColour = 255;          // red
inline constexpr int kOutlineColour = 16711680;  // blue

struct MarketList {
    std::vector<LPFMMarket_Type> markets = std::vector<LPFMMarket_Type>(kMarketCount);  // entry k-1 is market line k
    std::optional<QString> error;  // set when a line could not be read; the list is then unsorted
};

// "40-45-12" -> 40.7533...; throws std::invalid_argument for fewer than three
// parts or a part that is not one number as a whole, naming the part and the text.
double DmsToDegrees(const QString& text);

// Reads up to 156 lines ("number|number|name|lat d-m-s|lon d-m-s (west)|text")
// and sorts the entries by distance from the centre, nearest first, keeping
// the file order among equal distances. A missing file gives 156 empty entries.
MarketList InitArbitron(const QString& path, double centreLat, double centreLon);

// The grid list: entry 0 is the zero point and is never drawn.
class GridList {
public:
    GridList() : entries_(1) {}
    // Adds a centre unless an entry (the zero entry included) has exactly that
    // latitude and longitude; returns whether it was added.
    bool Add(double lat, double lon, bool twentyPoints);
    const std::vector<LPFMGridPoint_Type>& entries() const { return entries_; }

private:
    std::vector<LPFMGridPoint_Type> entries_;
};

struct GridLine {
    double lat1, lon1, lat2, lon2;
};

// The N + 1 east-west and N + 1 north-south lines of one grid, one minute of
// arc apart, centred on the point.
std::vector<GridLine> GridLines(const LPFMGridPoint_Type& p);

// The grid's rectangle in map kilometres about the map centre (x west, y
// north): north-east corner (x1, y1) and south-west corner (x2, y2).
struct GridRect {
    double x1, x2, y1, y2;
};
GridRect GridRectangle(const LPFMGridPoint_Type& p, double centreLat, double centreLon);

class LPFMGridCanvas {
public:
    virtual ~LPFMGridCanvas() = default;
    virtual void DrawLineOnMap(double lat1, double lon1, double lat2, double lon2, int width, int colour) = 0;
    virtual void DrawDistFromRectangle(double x1, double x2, double y1, double y2, double distKm, int width,
                                       int colour) = 0;
};

// Draws every grid of the list from entry 1 on.
void DrawGrids(const GridList& list, double centreLat, double centreLon, LPFMGridCanvas& canvas);

// The grids the open LPFM grid window lays on the map, with the map centre
// they were laid about; every FM map repaint draws them. The window writes
// this (ShowOnMap as it loads and adds, HideFromMap as it unloads); the map
// only reads it.
struct GridsOnMap {
    GridList grids;
    double centreLat = 0, centreLon = 0;
};
void ShowOnMap(const GridList& grids, double centreLat, double centreLon);
void HideFromMap();
// The grids to draw, or nullptr while no grid window is open.
const GridsOnMap* Shown();

}  // namespace modLPFMGrid

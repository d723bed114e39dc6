#pragma once
// Map layers 4 "Station Callsigns" (a hatched symbol and the call sign of
// every station of the display table inside the window) and 28 "Station
// Rings" (the separation ring of each station), and the filled separation
// areas drawn under all draw-order layers.
//
// The display table is a cursor over tempdisplay or TempCloseUpDisplay,
// opened by the caller with the rows it wants drawn; each procedure walks it
// from its first row to its end and leaves it there. W and H are the
// target's extent in km; sff is one millimetre of the target in km.

#include "app/allocation/FMStation.h"

#include <cstdint>
#include <memory>

class DrawSurface;

namespace db {
class Cursor;
}

namespace MapOverlays {

// Symbol and ring colour of an FM-map row of the FM or a TV service: its
// channel-relation colour without CCRange, else its clearance colour (of
// clear_215 when the analysis flags are exactly 2 or 6, of clear_207
// otherwise, the clear colour with no analysis).
std::int32_t FMStationColor(const FMStation_Type& station, bool ccRange, std::int32_t analysisFlags);

// Layer 4 by program mode (1 AM, 2 TV, else FM), after resetting the target.
void DrawStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                       double mapHeight_km, double sff);
void DrawFMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);
void DrawTVStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);
void DrawAMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);

// Layer 28 and the fills. With no separation analysis chosen (neither bit 1
// nor bit 2 of the analysis flags) the FM procedures draw nothing.
void DrawStationCircle(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawTVStationCircle(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawStationFill(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawTVStationFill(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);

}  // namespace MapOverlays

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

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class DrawSurface;

namespace db {
class Cursor;
class Database;
}  // namespace db

namespace MapOverlays {

// What the FM-map station layers read of one row of the display table: its
// place, kind, call sign, rule distances and the values its colour and the
// AM range test read (radii and clearance states as the row reads with the
// map's reduced-radii option). A row that cannot be read is kept as
// Unreadable, passed over by every layer as the table walk passes it over.
struct FMStationMark {
    enum Kind : std::uint8_t { Unreadable, Other, FM, TV, AM };
    double x = 0, y = 0;  // offset_right, offset_up, km
    double targetDistance = 0;
    double radius207 = 0, radius215 = 0;
    QString call;  // fac_callsign
    std::int16_t chanAdj = 0, clear207 = 0, clear215 = 0;
    Kind kind = Unreadable;
};
using FMStationMarks = std::vector<FMStationMark>;

// The marks of every row of the table, from its first row to its end (where
// it is left).
FMStationMarks ReadFMStationMarks(db::Cursor& table, bool reduceRadii);
// The marks of the rows a query of the job database answers, read again only
// when the query, the option or anything in the database changed since the
// last read (a repaint of an unchanged list draws the rows it already has).
std::shared_ptr<const FMStationMarks> JobFMStationMarks(const std::shared_ptr<db::Database>& job,
                                                         const QString& sql, bool reduceRadii);

// The label of a station on the map: the call sign without its blanks and the
// highlight mark standing in front, as ListedName shows it.
QString StationLabelText(const QString& call);

// Symbol and ring colour of an FM-map row of the FM or a TV service: its
// channel-relation colour without CCRange, else its clearance colour (of
// clear_215 when the analysis flags are exactly 2 or 6, of clear_207
// otherwise, the clear colour with no analysis).
std::int32_t FMStationColor(const FMStation_Type& station, bool ccRange, std::int32_t analysisFlags);

// Layer 4 by program mode (1 AM, 2 TV, else FM), after resetting the target.
void DrawStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                       double mapHeight_km, double sff);
// The same on the FM map from the rows as read (the program mode is FM).
void DrawStationCenter(const std::shared_ptr<DrawSurface>& target, const FMStationMarks& rows, double mapWidth_km,
                       double mapHeight_km, double sff);
void DrawFMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);
void DrawFMStationCenter(const std::shared_ptr<DrawSurface>& target, const FMStationMarks& rows,
                         double mapWidth_km, double mapHeight_km, double sff);
void DrawTVStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);
void DrawAMStationCenter(const std::shared_ptr<DrawSurface>& target, db::Cursor& table, double mapWidth_km,
                         double mapHeight_km, double sff);

// Layer 28 and the fills. With no separation analysis chosen (neither bit 1
// nor bit 2 of the analysis flags) the FM procedures draw nothing.
void DrawStationCircle(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawStationCircle(DrawSurface& target, const FMStationMarks& rows, double mapWidth_km, double mapHeight_km);
void DrawTVStationCircle(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawStationFill(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);
void DrawStationFill(DrawSurface& target, const FMStationMarks& rows, double mapWidth_km, double mapHeight_km);
void DrawTVStationFill(DrawSurface& target, db::Cursor& table, double mapWidth_km, double mapHeight_km);

}  // namespace MapOverlays

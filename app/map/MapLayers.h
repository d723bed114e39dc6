#pragma once
// The base-map layer procedures the map repaints, map printing and the layer
// export call: outlines, graticule, crosshair, site asterisk, border, scale
// bar, texts on the map and cities. Each takes its target and view as
// arguments (the target's user scale already set to the view: x km west,
// y km north of the centre), reads its settings afresh, keeps nothing between
// calls, and reports its own failures through the error trap so that the
// caller goes on with its next layer. ignoreFlag draws a layer whatever its
// switch says.

#include "app/map/MapPrimitives.h"

#include <QString>

#include <cstdint>
#include <memory>

class DrawSurface;

namespace MapLayers {

// Layers 16 "Counties" and 17 "States".
void DrawCountyMap(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                   double scale, bool ignoreFlag);
void DrawStateMap(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                  double scale, bool ignoreFlag);
// Roads, railroads, hydrography: the caller tests the switch and sets the
// width; lineColor is not changed.
void DrawRoadMap(DrawSurface& target, double mapWidth_km, double mapHeight_km, const ChainArray& roads,
                 std::int32_t fieldCount, double cntrLat, double cntrLon, double scale, std::int32_t lineColor);

// Layer 19: the lines of the shape-file set for the bounds last given to it.
void DrawESRI(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
              double scale, bool ignoreFlag);

// Layer 20: the latitude/longitude graticule.
void DrawLatLon(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                bool ignoreFlag);
// Grid spacing in degrees for a view w degrees of latitude wide.
double GraticuleStep(double widthDeg);

// Layer 22: the centre crosshair, 14 mm across on every target.
void DrawCrosshair(DrawSurface& target, bool ignoreFlag);
// The one-click site marker: an XOR star, so a second call removes it.
// sliderValue is the map's scale slider (1..20).
void DrawAsterisk(DrawSurface& target, double dLat, double dLon, double cntrLat, double cntrLon, double scale,
                  int sliderValue);
// A frame on the view's edges.
void DrawBorder(DrawSurface& target, double mapWidth_km, double mapHeight_km, int lineWt, std::int32_t lineColor,
                std::int32_t fillColor);

// Layer 6: the scale bar and north arrow.
void DrawMapScale(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km,
                  bool ignoreFlag);
// The bar length in km for a view W km wide (automatic choice).
double AutoScaleLength(double mapWidth_km);

// Writes a text at a latitude/longitude unless it overlaps a placed text on
// that target; tColor -1 chooses the inverse of the background (black on
// the printer under PrintWhiteAsBlack). Returns true when written.
bool TextOnMap(double lat, double lon, const QString& text, const std::shared_ptr<DrawSurface>& target,
               double ctrLat, double ctrLon, std::int32_t& tColor, bool center, bool disableOverlap);

// Layer 15: large and small cities of the view, sff = km per mm of the
// target.
void DrawCities(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km, double sff,
                double cntrLat, double cntrLon, bool ignoreFlag);

// Layer 7 "NCE Analysis": the openings of every ".mdb" NCE scan database in
// the folder of nceScanFile inside the view: marks at 1:300,000 and larger
// (mapScale is the map window's scale denominator), dots below.
void DrawALLNCEOpenings(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km,
                        double cntrLat, double cntrLon, const QString& nceScanFile, std::int64_t mapScale);
// Dot colour (0: none) and mark ("" none) of an opening's status.
std::int32_t NCEDotColor(int status);
QString NCEMark(int status, int channel);

// Layers 16 and 17: county and state names from census2k.mdb of the
// resource folder. County names are limited to a box of three times the
// job's map range (km) about the centre; ignoreFlag also writes every name
// without the overlap test.
void DrawCountyNames(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km,
                     double cntrLat, double cntrLon, double mapRange_km, bool ignoreFlag);
void DrawStateNames(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km,
                    double cntrLat, double cntrLon, bool ignoreFlag);
// A county name without its " County" (or " Parrish") suffix.
QString CountyLabel(const QString& pname);

// Layer 9: airports (symbol and name) and runways from the newest
// "_airport.mdb" of the database folder, else the one shipped with the
// national base map. sff = km per mm of the target.
void DrawAirports(const std::shared_ptr<DrawSurface>& target, double mapWidth_km, double mapHeight_km, double sff,
                  double cntrLat, double cntrLon, bool ignoreFlag);
void DrawRunways(DrawSurface& target, double mapWidth_km, double mapHeight_km, double sff, double cntrLat,
                 double cntrLon, bool ignoreFlag);
QString AirportDatabase();

// Layers 12 and 13: the radio quiet zones of 47 CFR 73.1030(a) and (b).
void Draw1030a(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
               bool ignoreFlag);
void Draw1030b(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
               bool ignoreFlag);
// The outline of every point `radius` km from the map rectangle whose
// north-east corner is (o1, u1) and south-west corner (o2, u2).
void drawDistFromRectangle(DrawSurface& target, double o1, double o2, double u1, double u2, double radius_km,
                           int wt, std::int32_t color);

}  // namespace MapLayers

#pragma once
// The TV map's protected-area layers: layer 34 "Urban Exclusion" (121 km
// circles around the 100 TV markets of the public notice DA 09-1487),
// layer 35 "Land Mobile" (47 CFR 74.709(a) cities on the job's channel with
// 130 km circles, and the 74.709(b) points around them with 145 km or 95 km
// circles), and layer 36 "Offshore Radio" (the 74.709(e) Gulf of Mexico
// zones of channels 15 to 18).

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class DrawSurface;

namespace TVProtection {

struct ChannelPoint {
    const char* name;
    int channel;
    double lat;  // degrees north
    double lon;  // degrees, east positive
};
struct Market {
    const char* name;
    double lat;
    double lon;
};
struct OffshoreZone {
    int channel;
    const char* zone;  // "1,n,lon,lat,...": the GEO line of the zone, closed
    double seedLat;
    double seedLon;
};

const std::vector<ChannelPoint>& LandMobileCities();  // 74.709(a), 25 rows
const std::vector<ChannelPoint>& Points709b();        // 74.709(b), 24 rows
const std::vector<Market>& Markets();                 // DA 09-1487, 100 rows
const std::vector<OffshoreZone>& OffshoreZones();     // 74.709(e), 4 rows

// One 74.709(b) circle the land mobile layer draws: the row and the radius.
struct Circle709b {
    int row;
    double radius_km;
};
// The 74.709(b) circles around one city on the job's channel: rows on the
// channel or an adjacent one, 145 km on the same channel within 275 km
// (95 km within 225 km for New York and Cleveland on 15, Detroit on 16, and
// for adjacent channels).
std::vector<Circle709b> CirclesAround(const ChannelPoint& city, int jobChannel);

// The layers; fillCircles is the map window's fill-circles flag, sff the
// target's km per mm.
void DrawDA09_1487(DrawSurface& target, double mapWidth_km, double mapHeight_km, double sff, double cntrLat,
                   double cntrLon, bool fillCircles, bool ignoreFlag);
void Draw74_709ab(DrawSurface& target, double mapWidth_km, double mapHeight_km, double sff, double cntrLat,
                  double cntrLon, int jobChannel, bool fillCircles, bool ignoreFlag);
void Draw74_709e(DrawSurface& target, double mapWidth_km, double mapHeight_km, double sff, double cntrLat,
                 double cntrLon, double scale, int jobChannel, bool fillCircles, bool ignoreFlag);

}  // namespace TVProtection

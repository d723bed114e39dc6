/*
 * Draws three layers of protected areas on the TV map and holds the tables of cities, points,
 * markets and zones behind them. The tables are constant data built on first use. A Draw function
 * checks its layer setting, prepares the surface and walks its table. The two circle layers hand
 * their candidates to AreaCircle, which turns latitude and longitude into km from the map centre
 * and drops what lies out of view; for the land mobile layer, CirclesAround first picks the points
 * that go with a city. The offshore layer draws polygons instead. Exceptions are caught in the
 * Draw functions and reported through Trap.
 */
#include "app/map/TVProtection.h"

#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "app/draw/modCircle.h"
#include "app/draw/modPolygonExchange.h"
#include "app/map/MapPrimitives.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"

#include <cmath>
#include <exception>

namespace TVProtection {
namespace {

// The parts are added up, so D(42, 21, 24) is 42 + 0.35 + 0.00667 = 42.35667. A west longitude is
// therefore written as -D(71, 3, 24) = -71.05667; a negative degree count with positive minutes
// and seconds would come out as -70.94333.
constexpr double D(int deg, int min, int sec) { return deg + min / 60.0 + sec / 3600.0; }

// Must be called from inside a catch block: std::current_exception() gives the exception being
// handled there and a null pointer anywhere else. The procedure name becomes part of the error
// location, as in "frmDispJobMap:Draw74_709e:0".
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":0", show, std::current_exception());
}

}  // namespace

// Coordinates as the rules publish them (degrees, minutes, seconds; west
// longitudes negative).
const std::vector<ChannelPoint>& LandMobileCities()
{
    // A city has one row for each of its channels, so Los Angeles stands here three times with the
    // same position. Draw74_709ab keeps the rows on the job's channel, which leaves at most one
    // row per city. The names are printed as labels, and CirclesAround also searches them for New
    // York, Cleveland and Detroit, so a changed spelling there would change the radii.
    static const std::vector<ChannelPoint> rows = {
        {"Boston, MA", 14, D(42, 21, 24), -D(71, 3, 24)},
        {"Boston, MA", 16, D(42, 21, 24), -D(71, 3, 24)},
        {"Chicago, IL", 14, D(41, 52, 28), -D(87, 38, 22)},
        {"Chicago, IL", 15, D(41, 52, 28), -D(87, 38, 22)},
        {"Cleveland, OH", 14, D(41, 29, 51), -D(81, 41, 50)},
        {"Cleveland, OH", 15, D(41, 29, 51), -D(81, 41, 50)},
        {"Dallas, TX", 16, D(32, 47, 9), -D(96, 47, 37)},
        {"Detroit, MI", 15, D(42, 19, 48), -D(83, 2, 57)},
        {"Detroit, MI", 16, D(42, 19, 48), -D(83, 2, 57)},
        {"Houston, TX", 17, D(29, 45, 26), -D(95, 21, 37)},
        {"Los Angeles, CA", 14, D(34, 3, 15), -D(118, 18, 28)},
        {"Los Angeles, CA", 16, D(34, 3, 15), -D(118, 18, 28)},
        {"Los Angeles, CA", 20, D(34, 3, 15), -D(118, 18, 28)},
        {"Miami, FL", 14, D(25, 46, 37), -D(80, 11, 32)},
        {"New York, NY", 14, D(40, 45, 6), -D(73, 59, 39)},
        {"New York, NY", 15, D(40, 45, 6), -D(73, 59, 39)},
        {"New York, NY", 16, D(40, 45, 6), -D(73, 59, 39)},
        {"Philadelphia, PA", 19, D(39, 56, 58), -D(75, 9, 21)},
        {"Philadelphia, PA", 20, D(39, 56, 58), -D(75, 9, 21)},
        {"Pittsburgh, PA", 14, D(40, 26, 19), -D(80, 0, 0)},
        {"Pittsburgh, PA", 18, D(40, 26, 19), -D(80, 0, 0)},
        {"San Francisco, CA", 16, D(37, 46, 39), -D(122, 24, 40)},
        {"San Francisco, CA", 17, D(37, 46, 39), -D(122, 24, 40)},
        {"Washington, DC", 17, D(38, 53, 51), -D(77, 0, 33)},
        {"Washington, DC", 18, D(38, 53, 51), -D(77, 0, 33)},
    };
    // The static table lives until the program ends, so callers may keep the reference.
    return rows;
}

const std::vector<ChannelPoint>& Points709b()
{
    // A row is identified by its index: CirclesAround returns it and Draw74_709ab looks the row up
    // again with it. The name is not enough, since Washington appears twice, on channels 14 and
    // 20, with two different positions.
    static const std::vector<ChannelPoint> rows = {
        {"San Diego, CA", 15, D(32, 41, 48), -D(116, 56, 10)},
        {"Waterbury, CT", 20, D(41, 31, 2), -D(73, 1, 0)},
        {"Washington, DC", 14, D(38, 57, 17), -D(77, 0, 17)},
        {"Washington, DC", 20, D(38, 57, 49), -D(77, 6, 18)},
        {"Champaign, IL", 15, D(40, 4, 11), -D(87, 54, 45)},
        {"Jacksonville, IL", 14, D(39, 45, 52), -D(90, 30, 29)},
        {"Ft. Wayne, IN", 15, D(41, 5, 35), -D(85, 10, 42)},
        {"South Bend, IN", 16, D(41, 36, 20), -D(86, 12, 44)},
        {"Salisbury, MD", 16, D(38, 24, 15), -D(75, 34, 45)},
        {"Mt. Pleasant, MI", 14, D(43, 34, 24), -D(84, 46, 21)},
        {"Hanover, NH", 15, D(43, 42, 30), -D(72, 9, 16)},
        {"Canton, OH", 17, D(40, 51, 4), -D(81, 16, 37)},
        {"Cleveland, OH", 19, D(41, 21, 19), -D(81, 44, 24)},
        {"Oxford, OH", 14, D(39, 30, 26), -D(84, 44, 9)},
        {"Zanesville, OH", 18, D(39, 55, 42), -D(81, 59, 6)},
        {"Elmira-Corning, NY", 18, D(42, 6, 20), -D(76, 52, 17)},
        {"Harrisburg, PA", 21, D(40, 20, 44), -D(76, 52, 9)},
        {"Johnstown, PA", 19, D(40, 19, 47), -D(78, 53, 45)},
        {"Lancaster, PA", 15, D(40, 15, 45), -D(76, 27, 49)},
        {"Philadelphia, PA", 17, D(40, 2, 30), -D(75, 14, 24)},
        {"Pittsburgh, PA", 16, D(40, 26, 46), -D(79, 57, 51)},
        {"Scranton, PA", 16, D(41, 10, 58), -D(75, 52, 21)},
        {"Parkersburg, WV", 15, D(39, 20, 50), -D(81, 33, 56)},
        {"Madison, WI", 15, D(43, 3, 1), -D(89, 29, 15)},
    };
    return rows;
}

const std::vector<Market>& Markets()
{
    // Markets carry no channel, so DrawDA09_1487 tries every row whatever channel the job has.
    // They are drawn in table order, so where circles overlap the later row is drawn over the
    // earlier one.
    static const std::vector<Market> rows = {
        {"New York City, New York", D(40, 45, 6), -D(73, 59, 39)},
        {"Los Angeles, California", D(34, 3, 15), -D(118, 14, 28)},
        {"Chicago, Illinois", D(41, 52, 28), -D(87, 38, 22)},
        {"Philadelphia, Pennsylvania", D(39, 56, 58), -D(75, 9, 21)},
        {"Dallas/Fort Worth, Texas", D(32, 47, 9), -D(96, 47, 37)},
        {"San Francisco, California", D(37, 46, 39), -D(122, 24, 40)},
        {"Boston, Massachusetts", D(42, 21, 24), -D(71, 3, 25)},
        {"Atlanta, Georgia", D(33, 45, 10), -D(84, 23, 37)},
        {"Washington, District of Columbia", D(38, 53, 51), -D(77, 0, 33)},
        {"Houston, Texas", D(29, 45, 26), -D(95, 21, 37)},
        {"Detroit, Michigan", D(42, 19, 48), -D(83, 2, 57)},
        {"Phoenix, Arizona", D(33, 27, 12), -D(112, 4, 28)},
        {"Tampa, Florida", D(27, 56, 58), -D(82, 27, 26)},
        {"Seattle, Washington", D(47, 36, 32), -D(122, 20, 12)},
        {"Minneapolis, Minnesota", D(44, 58, 57), -D(93, 15, 43)},
        {"Miami, Florida", D(25, 46, 37), -D(80, 11, 32)},
        {"Cleveland, Ohio", D(41, 29, 51), -D(81, 41, 50)},
        {"Denver, Colorado", D(39, 44, 58), -D(104, 59, 22)},
        {"Orlando, Florida", D(28, 32, 42), -D(81, 22, 38)},
        {"Sacramento, California", D(38, 34, 57), -D(122, 23, 34)},
        {"St. Louis, Missouri", D(38, 37, 45), -D(90, 12, 22)},
        {"Pittsburgh, Pennsylvania", D(40, 26, 19), -D(80, 0, 0)},
        {"Portland, Oregon", D(45, 31, 6), -D(122, 40, 35)},
        {"Baltimore, Maryland", D(39, 17, 26), -D(76, 36, 45)},
        {"Charlotte, North Carolina", D(35, 13, 44), -D(80, 50, 45)},
        {"Indianapolis, Indiana", D(39, 46, 7), -D(86, 9, 46)},
        {"San Diego, California", D(32, 42, 53), -D(117, 9, 21)},
        {"Raleigh, North Carolina", D(35, 46, 38), -D(78, 38, 21)},
        {"Hartford, Connecticut", D(41, 46, 12), -D(72, 40, 49)},
        {"Nashville, Tennessee", D(36, 9, 33), -D(86, 46, 55)},
        {"Kansas City, Missouri", D(39, 4, 56), -D(94, 35, 20)},
        {"Columbus, Ohio", D(39, 57, 47), -D(83, 0, 17)},
        {"Cincinnati, Ohio", D(39, 6, 7), -D(84, 30, 35)},
        {"Milwaukee, Wisconsin", D(43, 2, 19), -D(87, 54, 15)},
        {"Salt Lake City, Utah", D(40, 45, 23), -D(111, 51, 26)},
        {"Greenville, South Carolina", D(34, 50, 50), -D(82, 24, 1)},
        {"San Antonio, Texas", D(29, 25, 37), -D(98, 29, 6)},
        {"West Palm Beach, Florida", D(26, 42, 36), -D(80, 3, 5)},
        {"Grand Rapids, Michigan", D(42, 58, 3), -D(85, 40, 13)},
        {"Birmingham, Alabama", D(33, 31, 1), -D(86, 48, 36)},
        {"Harrisburg, Pennsylvania", D(40, 15, 43), -D(76, 52, 59)},
        {"Norfolk, Virginia", D(36, 51, 10), -D(76, 17, 21)},
        {"Las Vegas, Nevada", D(36, 10, 20), -D(115, 8, 37)},
        {"Albuquerque, New Mexico", D(35, 5, 1), -D(106, 39, 5)},
        {"Oklahoma City, Oklahoma", D(35, 28, 26), -D(97, 31, 4)},
        {"Greensboro, North Carolina", D(36, 4, 17), -D(79, 47, 25)},
        {"Memphis, Tennessee", D(35, 8, 46), -D(90, 3, 13)},
        {"Louisville, Kentucky", D(38, 14, 47), -D(85, 45, 49)},
        {"Jacksonville, Florida", D(30, 19, 44), -D(81, 39, 42)},
        {"Buffalo, New York", D(42, 52, 52), -D(78, 52, 21)},
        {"Austin, Texas", D(30, 16, 9), -D(97, 44, 37)},
        {"Providence, Rhode Island", D(41, 49, 32), -D(71, 24, 41)},
        {"New Orleans, Louisiana", D(29, 56, 53), -D(90, 4, 10)},
        {"Scranton, Pennsylvania", D(41, 24, 32), -D(75, 39, 46)},
        {"Fresno, California", D(36, 44, 12), -D(119, 47, 11)},
        {"Albany, New York", D(42, 39, 1), -D(73, 45, 1)},
        {"Little Rock, Arkansas", D(34, 44, 52), -D(92, 16, 37)},
        {"Knoxville, Tennessee", D(35, 57, 39), -D(83, 55, 7)},
        {"Richmond, Virginia", D(37, 32, 15), -D(77, 26, 9)},
        {"Tulsa, Oklahoma", D(36, 9, 12), -D(95, 59, 34)},
        {"Mobile, Alabama", D(30, 41, 36), -D(88, 2, 33)},
        {"Dayton, Ohio", D(39, 45, 32), -D(84, 11, 43)},
        {"Fort Myers, Florida", D(26, 38, 42), -D(81, 52, 6)},
        {"Lexington, Kentucky", D(38, 2, 50), -D(84, 29, 46)},
        {"Huntington, West Virginia", D(38, 25, 12), -D(82, 26, 33)},
        {"Flint, Michigan", D(43, 0, 50), -D(83, 41, 33)},
        {"Roanoke, Virginia", D(37, 16, 13), -D(79, 56, 44)},
        {"Tucson, Arizona", D(32, 13, 15), -D(110, 58, 8)},
        {"Wichita, Kansas", D(37, 41, 30), -D(97, 20, 16)},
        {"Green Bay, Wisconsin", D(44, 30, 48), -D(88, 0, 50)},
        {"Des Moines, Iowa", D(41, 35, 14), -D(93, 37, 0)},
        {"Toledo, Ohio", D(41, 39, 14), -D(83, 32, 39)},
        {"Honolulu, Hawaii", D(21, 18, 36), -D(157, 51, 48)},
        {"Springfield, Missouri", D(37, 13, 3), -D(93, 17, 32)},
        {"Omaha, Nebraska", D(41, 15, 42), -D(95, 56, 14)},
        {"Portland, Maine", D(43, 39, 33), -D(70, 15, 19)},
        {"Spokane, Washington", D(47, 39, 32), -D(117, 25, 33)},
        {"Rochester, New York", D(43, 9, 41), -D(77, 36, 21)},
        {"Paducah, Kentucky", D(37, 5, 13), -D(88, 35, 56)},
        {"Syracuse, New York", D(43, 3, 4), -D(76, 9, 14)},
        {"Columbia, South Carolina", D(34, 0, 2), -D(81, 2, 0)},
        {"Shreveport, Louisiana", D(32, 30, 46), -D(93, 44, 58)},
        {"Huntsville, Alabama", D(34, 44, 18), -D(86, 35, 19)},
        {"Champaign, Illinois", D(40, 7, 5), -D(88, 14, 48)},
        {"Madison, Wisconsin", D(43, 4, 23), -D(89, 22, 55)},
        {"Chattanooga, Tennessee", D(35, 2, 41), -D(85, 18, 32)},
        {"Cedar Rapids, Iowa", D(41, 58, 48), -D(91, 39, 48)},
        {"Harlingen, Texas", D(26, 11, 29), -D(97, 41, 35)},
        {"South Bend, Indiana", D(41, 40, 33), -D(86, 15, 1)},   // 47 CFR 76.53
        {"Jackson, Mississippi", D(32, 17, 56), -D(90, 11, 6)},
        {"Johnson City, Tennessee", D(36, 19, 4), -D(82, 20, 56)},
        {"Burlington, Vermont/Plattsburgh, New York", D(44, 28, 34), -D(73, 12, 46)},
        {"Colorado Springs, Colorado", D(38, 50, 7), -D(104, 49, 16)},
        {"Baton Rouge, Louisiana", D(30, 26, 58), -D(91, 11, 0)},
        {"Waco, Texas", D(31, 33, 12), -D(97, 8, 0)},
        {"Davenport, Iowa", D(41, 31, 24), -D(90, 34, 21)},
        {"Savannah, Georgia", D(32, 4, 42), -D(81, 5, 37)},
        {"El Paso, Texas", D(31, 45, 36), -D(106, 29, 21)},
        {"Johnstown, Pennsylvania", D(40, 19, 35), -D(78, 55, 3)},
        {"Charleston, South Carolina", D(32, 46, 35), -D(79, 55, 53)},
    };
    return rows;
}

const std::vector<OffshoreZone>& OffshoreZones()
{
    // The second number in the zone text counts the corner pairs, and the last pair repeats the
    // first: channel 18 has 5 pairs for a four-sided area. The text gives longitude before
    // latitude, while the seed is latitude, then longitude. The seed 29.0, -93.0 lies inside all
    // four zones, and Draw74_709e starts its fill there, so a zone with changed corners must still
    // contain its seed.
    static const std::vector<OffshoreZone> rows = {
        {15, "1,6,-98.5,28.0,-96.0,30.5,-92.0,30.5,-92.0,25.8333,-98.5,25.8333,-98.5,28.0", 29.0, -93.0},
        {16, "1,6,-96.5,29.5,-95.0,31.0,-86.66667,31.0,-86.66667,29.0,-96.5,28.25,-96.5,29.5", 29.0, -93.0},
        {17, "1,6,-96.0,29.5,-94.0,31.5,-86.5,31.0,-86.5,28.875,-96.0,28.5,-96.0,29.5", 29.0, -93.0},
        {18, "1,5,-95.0,31.0,-87.0,31.0,-87.0,28.75,-95.0,28.75,-95.0,31.0", 29.0, -93.0},
    };
    return rows;
}

// Filters the point table by channel and then by distance, and returns the matches in table order,
// or an empty list. For Boston on channel 16 the rows on 15, 16 and 17 are candidates: one on 16
// at 250 km gives a 145 km circle, one on 15 at 250 km gives nothing, and one on 15 at 200 km
// gives a 95 km circle.
std::vector<Circle709b> CirclesAround(const ChannelPoint& city, int ch)
{
    std::vector<Circle709b> out;
    // The city is recognised by a part of its name and the channel by ch, so "New York, NY" gets
    // the smaller distance on channel 15 but the full one on 14 and 16.
    const QString name = QLatin1String(city.name);
    // Where the rule lists these cities, co-channel points get the smaller
    // protection distance.
    const bool reduced = (name.contains(QLatin1String("New York")) && ch == 15) ||
                         (name.contains(QLatin1String("Cleveland")) && ch == 15) ||
                         (name.contains(QLatin1String("Detroit")) && ch == 16);
    const auto& points = Points709b();
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ChannelPoint& p = points[i];
        if (p.channel < ch - 1 || p.channel > ch + 1)
            continue;
        // The call also delivers the north and west parts of the distance; they are not used here.
        double n = 0, w = 0;
        const double d = GeoCalc::Instance().LatLonToKm(city.lat, city.lon, p.lat, p.lon, n, w);
        // This is the outer limit for both kinds of circle, and a point at exactly 275 km is
        // already out.
        if (d >= 275)
            continue;
        // A co-channel row under the reduced rule falls through to the second branch, so it gets
        // the smaller radius and must also lie closer than 225 km. Between 225 and 275 km only a
        // co-channel row with the full distance gives a circle.
        if (p.channel == ch && !reduced)
            out.push_back({static_cast<int>(i), 145});
        else if (d < 225)
            out.push_back({static_cast<int>(i), 95});
    }
    return out;
}

namespace {

// Bundles what stays the same for all circles of one layer. The Draw functions fill it by
// position, so the order of the members must match their braces. The surface is held by reference,
// so a View must not outlive it.
struct View {
    DrawSurface& t;
    double w, h, cLat, cLon;
    bool fill;
};

// Sets font, colour and line width on the surface and returns the colour after PrintColor, so that
// circles are drawn with the same value that went into ForeColor. The settings stay on the surface
// until the next call, so a layer with two colours has to call this at each change.
std::int32_t SetUp(DrawSurface& t, double sff, const char* colorKey, std::int32_t def)
{
    maplabels::SetPBoxDefault(t);
    // Labels shrink as a mm of the target covers more km, but not below 6 points: sff 3 gives 11,
    // while sff 10 would give 4 and is raised to 6.
    t.Font.setPointSizeF(modCircle::Max(14.0 - sff, 6.0));
    const std::int32_t color = MapSettings::PrintColor(t, MapSettings::Color(QLatin1String(colorKey), def));
    t.ForeColor = color;
    t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 2));
    return color;
}

// One labelled area circle; false when its centre lies more than R beyond
// an edge of the view (nothing drawn).
bool AreaCircle(const View& v, double lat, double lon, double r, const char* label, std::int32_t color)
{
    // LatLonToKm delivers the north part first, hence y before x.
    double y = 0, x = 0;
    GeoCalc::Instance().LatLonToKm(v.cLat, v.cLon, lat, lon, y, x);
    // Each axis is tested by itself, so the circle counts as its bounding square: in a view 200 km
    // wide, a radius of 121 lets centres pass up to 221 km sideways. A circle off a corner can
    // pass without touching the view. Because the test is a negated "inside", a NaN position is
    // rejected too, as comparisons with NaN are false.
    if (!(std::abs(x) < v.w / 2 + r && std::abs(y) < v.h / 2 + r))
        return false;
    // The hatching is drawn first so that the outline lies on top of it.
    if (v.fill)
        modCircle::DrawFillCircle(v.t, x, y, r, modUtils::DimColor(color), vbDiagonalCross);
    modCircle::DrawCircle(v.t, x, y, r, color);
    // A circle can reach into the view while its centre lies outside. It then gets no label, but
    // the result is still true, so Draw74_709ab goes on to the points around that city.
    if (std::abs(x) < v.w / 2 && std::abs(y) < v.h / 2) {
        v.t.CurrentX = x;
        v.t.CurrentY = y;
        // Set again so that the label does not depend on the colour the circle drawing left
        // behind.
        v.t.ForeColor = color;
        v.t.Print(QString::fromLatin1(label).trimmed(), false);
    }
    return true;
}

}  // namespace

// All circles share one radius and one colour, so SetUp runs once before the loop, and
// AreaCircle's result is not needed because nothing else hangs on a market. An exception ends the
// layer, but circles already drawn stay on the surface.
void DrawDA09_1487(DrawSurface& t, double w, double h, double sff, double cLat, double cLon, bool fillCircles,
                   bool ignoreFlag)
{
    try {
        // ignoreFlag wins over the setting: the function leaves early only if the layer is off and
        // the flag is false.
        if (!MapSettings::LayerOn(QStringLiteral("DA09_1487_Areas"), QStringLiteral("1")) && !ignoreFlag)
            return;
        const std::int32_t color = SetUp(t, sff, "cDA09_1487", 16711680);
        const View v{t, w, h, cLat, cLon, fillCircles};
        for (const Market& m : Markets())
            AreaCircle(v, m.lat, m.lon, 121, m.name, color);
    } catch (...) {
        Trap("DrawDA09_1487");
    }
}

void Draw74_709ab(DrawSurface& t, double w, double h, double sff, double cLat, double cLon, int ch, bool fillCircles,
                  bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("74_709(a)(b)"), QStringLiteral("1")) && !ignoreFlag)
            return;
        const View v{t, w, h, cLat, cLon, fillCircles};
        for (const ChannelPoint& city : LandMobileCities()) {
            if (city.channel != ch)
                continue;
            // Repeated for each city, because the points of the city before may have left their
            // own colour on the surface.
            const std::int32_t cityColor = SetUp(t, sff, "c709a", 255);
            // The view test on the city decides for its points as well: CirclesAround is not
            // called for a city whose own circle lies out of view.
            if (!AreaCircle(v, city.lat, city.lon, 130, city.name, cityColor))
                continue;
            // Nothing removes duplicates between cities, so a point in range of two cities is
            // drawn once for each, possibly with different radii.
            for (const Circle709b& c : CirclesAround(city, ch)) {
                // The inner handler keeps one failing point from ending the loop: it is reported
                // as Draw74_709b and the next point follows. A failure outside it reaches the
                // outer handler and ends the layer.
                try {
                    const ChannelPoint& p = Points709b()[static_cast<std::size_t>(c.row)];
                    const std::int32_t color = SetUp(t, sff, "c709b", 16711680);
                    AreaCircle(v, p.lat, p.lon, c.radius_km, p.name, color);
                } catch (...) {
                    Trap("Draw74_709b");
                }
            }
        }
    } catch (...) {
        Trap("Draw74_709ab");
    }
}

// The table has one zone for each of the channels 15 to 18, so a job on another channel gets
// nothing from this layer. No labels are printed, which is why no font size is set and sff is
// unused.
void Draw74_709e(DrawSurface& t, double w, double h, double /*sff*/, double cLat, double cLon, double scale, int ch,
                 bool fillCircles, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("74_709(e)"), QStringLiteral("1")) && !ignoreFlag)
            return;
        maplabels::SetPBoxDefault(t);
        std::int32_t color = MapSettings::PrintColor(t, MapSettings::Color(QStringLiteral("c709e"), 16711680));
        t.ForeColor = color;
        t.DrawWidth = static_cast<int>(modUtils::GetLineWeight(t, 2));
        for (const OffshoreZone& z : OffshoreZones()) {
            if (z.channel != ch)
                continue;
            // Text and line width are fresh local values for each zone, so a change made to them
            // during the import cannot reach the table or the next zone.
            QString line = QLatin1String(z.zone);
            std::int32_t weight = t.DrawWidth;
            const std::shared_ptr<Polygon> poly = modPolygon::ImportPolyFromGEO(QString(), line, color, weight, cLat, cLon);
            // Without a polygon there is no outline to bound a fill, so the zone is skipped whole.
            if (!poly)
                continue;
            MapPrimitives::DrawPolygon(*poly, t, w, h, cLat, cLon, scale, color, true);
            if (fillCircles) {
                double y = 0, x = 0;
                // FillPolygon receives a start point and a colour but no corners, so the outline
                // has to be on the surface before it runs.
                GeoCalc::Instance().LatLonToKm(cLat, cLon, z.seedLat, z.seedLon, y, x);
                // Moves a colour part halfway to 255, with halves rounded to even: 0 gives 127.5
                // and becomes 128, 100 gives 177.5 and becomes 178, and 255 stays as it is. The
                // fill is thus never darker than the outline.
                auto lighter = [](int c) { return static_cast<int>(std::nearbyint(c + (255 - c) / 2.0)); };
                const std::int32_t fill = RGB(lighter(VbRed(color)), lighter(VbGreen(color)), lighter(VbBlue(color)));
                // The start point is rounded to whole km, a shift of up to half a km on each axis,
                // so a seed should not sit close to the edge of its zone.
                MapPrimitives::FillPolygon(t, static_cast<std::int32_t>(std::nearbyint(x)),
                                           static_cast<std::int32_t>(std::nearbyint(y)), fill);
            }
        }
    } catch (...) {
        Trap("Draw74_709e");
    }
}

}  // namespace TVProtection

/*
 * Finds the label or line point closest to the pointer by a linear scan over a 1-based collection,
 * measuring each candidate in km through GeoCalc. Both searches start from a result that already
 * means "none found" and overwrite it whenever a candidate is strictly closer, so on equal
 * distances the earlier one stays.
 */
#include "app/allocation/modDrawHitTests.h"

#include "app/draw/clsArrow.h"
#include "app/draw/clsMapLabel.h"
#include "platform/tools/GeoCalc.h"

namespace modDrawHitTests {

namespace {
double Km(double lat0, double lon0, double lat, double lon)
{
    // The north and west components are required outputs of the call; only the returned distance
    // is used.
    double n = 0, w = 0;
    return GeoCalc::Instance().LatLonToKm(lat0, lon0, lat, lon, n, w);
}
}  // namespace

NearLabel MouseNearLabel(double mouseLat, double mouseLon)
{
    NearLabel r;
    auto& labels = gMapLabels();
    // With three labels the preset key is "4", and it is what the caller gets when nothing below
    // replaces it.
    r.item = QString::number(labels.Count() + 1);
    for (int i = 1; i <= labels.Count(); ++i) {
        const auto& l = labels.Item(i);
        if (!l || !l->Visible())
            continue;
        const double d = Km(mouseLat, mouseLon, l->YLat(), l->XLon());
        // The starting distance also acts as a limit: a label 1200 km away does not beat 999 and
        // is not reported.
        if (r.dist > d) {
            r.dist = d;
            r.item = l->Key();
        }
    }
    return r;
}

NearArrow MouseNearArrow(const ArrowCollection& lines, double mouseLat, double mouseLon, int grabPointIn)
{
    NearArrow r;
    r.grabPoint = grabPointIn;
    r.item = QString::number(lines.Count() + 1);
    // The collections are compared by address, so a different collection with equal contents does
    // not count as the edit set.
    const bool editSet = gEditLines() && gEditLines().get() == &lines;
    for (int i = 1; i <= lines.Count(); ++i) {
        const auto& a = lines.Item(i);
        if (!a || !(a->Visible() || editSet))
            continue;
        // The row order gives the grabPoint value. The middle is the plain mean of the
        // coordinates: ends at latitudes 40 and 42 give 41. On a line of zero length all three
        // points coincide and the start wins.
        const double pts[3][2] = {{a->YStartLat(), a->XStartLon()},
                                  {(a->YStartLat() + a->YEndLat()) / 2.0, (a->XStartLon() + a->XEndLon()) / 2.0},
                                  {a->YEndLat(), a->XEndLon()}};
        for (int g = 0; g < 3; ++g) {
            const double d = Km(mouseLat, mouseLon, pts[g][0], pts[g][1]);
            if (r.dist > d) {
                r.dist = d;
                r.item = a->Key();
                r.grabPoint = g;
            }
        }
    }
    return r;
}

}  // namespace modDrawHitTests

// The map labels and user lines nearest the pointer (the label tool's press,
// edit mode's hover). Both report the nearest object whatever its distance;
// the callers decide whether it is near enough. Distances in km.
#pragma once

#include "app/draw/DrawLayer.h"

#include <QString>

namespace modDrawHitTests {

struct NearLabel {
    double dist = 999;   // km; 999 when no visible label is nearer
    QString item;        // its Key, else the key a new label would get
};
// The nearest visible label of gMapLabels to (lat, lon).
NearLabel MouseNearLabel(double mouseLat, double mouseLon);

struct NearArrow {
    double dist = 9999;
    QString item;
    int grabPoint = 0;   // 0 start, 1 middle, 2 end; kept from the caller when none
};
// The nearest start, middle or end point of the lines; hidden lines count only
// when the collection is the edit collection gEditLines itself.
NearArrow MouseNearArrow(const ArrowCollection& lines, double mouseLat, double mouseLon, int grabPointIn);

}  // namespace modDrawHitTests

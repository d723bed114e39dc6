#pragma once
// clsLatLon: a geographic point carrying a value of any kind (the recentre
// history and the GPS trail keep Lat/Lon only; label lists put a text in
// Value). A new object has Lat and Lon 0 and an empty Value.

#include "app/core/VariantValue.h"

struct clsLatLon {
    double Lat = 0.0;    // decimal degrees, north positive
    double Lon = 0.0;    // decimal degrees, east positive
    VariantValue Value;  // empty until assigned

    bool operator==(const clsLatLon&) const = default;
};

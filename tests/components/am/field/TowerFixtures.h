// Small tower arrays built in code for the AM field engine's tests.
#pragma once

#include "components/am/records/AmAntennaRecords.h"

inline AmTower_Type MakeTower(double height, double ratio = 1, double orientation = 0, double phasing = 0,
                              double spacing = 0, QVariant type = 0, double a = 0, double b = 0, double c = 0,
                              double d = 0, int num = 1, QVariant ref = 0)
{
    AmTower_Type t;
    t.elec_hgt_deg = height;
    t.field_ratio = ratio;
    t.orientation_deg = orientation;
    t.phasing_deg = phasing;
    t.spacing_deg = spacing;
    t.top_loaded_switch = type;
    t.topload_a = a;
    t.topload_b = b;
    t.topload_c = c;
    t.topload_d = d;
    t.tower_num = num;
    t.tower_ref_switch = ref;
    t.topload_apparent_hgt = 0;
    return t;
}

inline AmAug_Type MakeAug(double azimuth, double radiation, double span)
{
    AmAug_Type a;
    a.azimuth_deg = azimuth;
    a.radiation_aug = radiation;
    a.span_deg = span;
    return a;
}

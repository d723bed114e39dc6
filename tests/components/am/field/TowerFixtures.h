// Small tower arrays built in code for the AM field engine's tests.
#pragma once

#include "components/am/records/AmRecords.h"

#include <cstdint>
#include <utility>

inline AmVariant Num(double v) { return AmVariant::FromDouble(v); }
inline AmVariant Text(const char* v) { return AmVariant::FromText(QString::fromLatin1(v)); }

// A field given as a number or as a text, as the database may hold it.
struct FieldArg {
    AmVariant v;
    FieldArg(double d) : v(Num(d)) {}
    // Needed beside the double: a literal 0 converts equally well to double and to a null const
    // char*, and the call would be ambiguous.
    FieldArg(int d) : v(Num(d)) {}
    FieldArg(const char* t) : v(Text(t)) {}
    FieldArg(AmVariant a) : v(std::move(a)) {}
};

// The defaults give a plain tower at the reference point, with unit field and no phase or top
// loading. Each tower is number 1 unless num says otherwise, which matters where a message names
// the tower.
inline AmTower_Type MakeTower(double height, double ratio = 1, double orientation = 0, double phasing = 0,
                              double spacing = 0, FieldArg type = 0, double a = 0, double b = 0, double c = 0,
                              double d = 0, int num = 1, FieldArg ref = 0)
{
    AmTower_Type t;
    t.elec_hgt_deg = Num(height);
    t.field_ratio = Num(ratio);
    t.orientation_deg = Num(orientation);
    t.phasing_deg = Num(phasing);
    t.spacing_deg = Num(spacing);
    t.top_loaded_switch = type.v;
    t.topload_a = Num(a);
    t.topload_b = Num(b);
    t.topload_c = Num(c);
    t.topload_d = Num(d);
    t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(num));
    t.tower_ref_switch = ref.v;
    t.topload_apparent_hgt = Num(0);
    return t;
}

// The span is the full width of the sector centred on the azimuth: 350 with a span of 40 covers
// 330 to 10 degrees.
inline AmAug_Type MakeAug(double azimuth, double radiation, double span)
{
    AmAug_Type a;
    a.azimuth_deg = Num(azimuth);
    a.radiation_aug = Num(radiation);
    a.span_deg = Num(span);
    return a;
}

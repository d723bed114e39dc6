// One place in both datums as published, not as our grids shift it: the
// grid's own example (data/nadcon/README.md, NAD 27 46.0656290 N, 120.0669370 W
// is NAD 83 46.0654821 N, 120.0680908 W) and two towers whose FM record (NAD 27,
// whole seconds, as filed) and TV record (NAD 83, a millionth of a degree) are
// shipped in data/stations. Each shift is tens of metres; the two datums agree
// to about 0.1 m.
#pragma once

namespace published {

struct Point {
    double lat = 0;
    double lon = 0;  // east positive
};
struct Pair {
    const char* name;
    Point at27;
    Point at83;
};
inline const Pair kPairs[] = {
    {"NADCON example", {46.0656290, -120.0669370}, {46.0654821, -120.0680908}},
    {"WUFT tower", {29 + 42 / 60.0 + 34 / 3600.0, -(82 + 23 / 60.0 + 40 / 3600.0)}, {29.709689, -82.394274}},
    {"WINK tower", {26 + 48 / 60.0 + 1 / 3600.0, -(81 + 45 / 60.0 + 48 / 3600.0)}, {26.800621, -81.763138}},
};

}  // namespace published

#pragma once
// A small hand-made TopoJSON source shared by the base-map builder's tests and
// its fuzz seeds: two squares sharing one arc (index 1), quantised with scale
// 0.5 and translate (-100, 40). County 31001 is [-100,-99]x[40,41], 31003 is
// [-99,-98]x[40,41]; the state is their union.

namespace basemaptest {

inline constexpr const char* kTopo = R"({"type":"Topology",
 "transform":{"scale":[0.5,0.5],"translate":[-100,40]},
 "objects":{
  "counties":{"type":"GeometryCollection","geometries":[
    {"type":"Polygon","id":"31001","properties":{"name":"Adams"},"arcs":[[0,1]]},
    {"type":"MultiPolygon","id":"31003","properties":{"name":"Antelope"},"arcs":[[[2,-2]]]}]},
  "states":{"type":"GeometryCollection","geometries":[
    {"type":"Polygon","id":"31","properties":{"name":"Nebraska"},"arcs":[[0,2]]}]}},
 "arcs":[
  [[2,0],[-2,0],[0,2],[2,0]],
  [[2,2],[0,-2]],
  [[2,2],[2,0],[0,-2],[-2,0]]]})";

}  // namespace basemaptest

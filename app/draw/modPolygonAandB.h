#pragma once
// The A-and-B builder: splits two polygons (about the same origin) into the
// parts common to both, the parts of A outside B and the parts of B outside A.
// A sampled approximation, not an exact clip: both outlines are sampled at
// less than 0.25 km (FilledDuplicate), the stretches ("runs") of sample points
// inside (or outside) the other polygon are found, and runs are chained end
// to end wherever two ends come closer than 0.4 km. Every vertex of a result
// is a sample point of A or B, so the corners where the outlines cross are
// cut off by up to one sampling step.
//
//   stage  runs of DA           runs of DB           result
//   1      points inside DB     points inside DA     A-and-B list
//   2      points outside DB    points inside DA     A-not-B list
//   3      points inside DB     points outside DA    B-not-A list
//
// One polygon wholly within the other is settled first and answered with the
// input polygons themselves. "Wholly within" is tested on the vertices AND the
// edges (Polygon::ContainsPolygon): a polygon whose vertices all lie inside a
// concave outline while an edge crosses its notch is not within it.
//
// It runs as the processing runner task "ProcessPolyA_Overlap_PolyB".

#include "app/core/Polygon.h"
#include "app/draw/ProcessingProgress.h"

#include <memory>
#include <vector>

namespace modPolygon {

using PolygonList = std::vector<std::shared_ptr<Polygon>>;

// Fills the three lists (replaced whole; an empty list has no entry). Where a
// rule answers with A or B the list holds the input object itself.
void P_PolyA_Overlap_PolyB(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b,
                           PolygonList& aAndB, PolygonList& aNotB, PolygonList& bNotA, ProcessingProgress& runner);

}  // namespace modPolygon

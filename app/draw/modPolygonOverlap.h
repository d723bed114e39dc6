#pragma once
// The polygon overlap test: do two polygons share any ground? A sampled test
// on the plane coordinates (both polygons must be about the same origin):
// first the vertices of each polygon against the other, then points taken
// along every edge at less than 0.25 km spacing (FilledDuplicate). No edge
// crossings are computed, so an overlap so thin that no sample point falls
// inside the other polygon goes unnoticed.
//
// It runs as the processing runner task "P_DoPolysOverlap", showing each
// stage on the runner's progress bar and stage label.

#include "app/core/Polygon.h"
#include "app/draw/ProcessingProgress.h"

#include <memory>

namespace modPolygon {

// Stores the pair, runs the test in a runner window of its own (the host's
// processing runner; without one, at once) and returns the answer.
bool DoPolysOverlap(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b);

// The body of the test over the stored pair; reports to the runner.
bool P_DoPolysOverlap(ProcessingProgress& runner);

// The pair under test (kept until the next DoPolysOverlap).
void SetOverlapPair(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b);

// The bounding screen shared with the A-and-B builder: the extents grown by
// 1 km on every side overlap or touch in both axes.
bool BoundingScreenPasses(const Polygon& a, const Polygon& b);

// The dense copy of a polygon: its FilledDuplicate (every edge, the closing
// one included, sampled at equal steps below 0.25 km) about its own origin.
Polygon DenseCopy(const Polygon& p);

}  // namespace modPolygon

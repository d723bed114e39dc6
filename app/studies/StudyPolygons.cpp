/*
 * Keeps one program-wide polygon set; a reset overwrites it, so held references stay valid.
 */
#include "app/studies/StudyPolygons.h"

#include "app/core/Polygon.h"

namespace {
StudyPolygons& State()
{
    static StudyPolygons s;
    return s;
}
}  // namespace

StudyPolygons& StudyPolys() { return State(); }

void ResetStudyPolys() { State() = StudyPolygons{}; }

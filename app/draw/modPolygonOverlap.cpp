/*
 * Decides whether two polygons overlap by testing points of each for lying inside the other.
 * DoPolysOverlap stores the pair in a shared static and runs P_DoPolysOverlap, through the host's
 * runner or directly, which reads the pair back. The stages go from cheap to costly and stop at
 * the first hit: bounding extents, own vertices, then densely sampled edges.
 */
#include "app/draw/modPolygonOverlap.h"

#include "app/core/modErrorTrap.h"
#include "app/draw/DrawHost.h"

#include <string>

namespace modPolygon {

namespace {

struct OverlapPair {
    std::shared_ptr<Polygon> a;
    std::shared_ptr<Polygon> b;
};

// One pair for the whole program: a test started before another has read its pair would replace
// it.
OverlapPair& Pair()
{
    static OverlapPair pair;
    return pair;
}

void Trap(const char* procedure, int step, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modPolygon:") + procedure + ":" + std::to_string(step), ask, e);
}

// True when the container holds any vertex of the points' polygon.
bool AnyVertexInside(const Polygon& points, const Polygon& container)
{
    // Vertices count from 1, as column 0 of the points is unused; the first index picks the
    // coordinate, 1 for x and 2 for y. No vertices gives false.
    const int n = points.pointcount();
    for (int i = 1; i <= n; ++i)
        if (container.ContainsPoint(points.Point(1, i), points.Point(2, i)))
            return true;
    return false;
}

}  // namespace

Polygon DenseCopy(const Polygon& p)
{
    Polygon d = p.FilledDuplicate();
    d.TakePlaneOf(p);
    return d;
}

void SetOverlapPair(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b)
{
    Pair() = OverlapPair{a, b};
}

bool BoundingScreenPasses(const Polygon& a, const Polygon& b)
{
    // Touching counts: with A from x = 2 to 5 and B from 5 to 9, the tests 2 <= 9 and 5 >= 5 both
    // hold.
    float an = 0, ae = 0, as = 0, aw = 0, bn = 0, be = 0, bs = 0, bw = 0;
    a.BoundingRect(an, ae, as, aw);
    b.BoundingRect(bn, be, bs, bw);
    // x grows westward: "east" is the smaller x bound, "west" the larger.
    return as <= bn && an >= bs && ae <= bw && aw >= be;
}

bool DoPolysOverlap(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b)
{
    bool answer = false;
    try {
        SetOverlapPair(a, b);
        // The answer is captured by reference and returned right after the call, so the runner has
        // to finish the body before it returns. An error leaves it false.
        const auto body = [&answer](ProcessingProgress& runner) { answer = P_DoPolysOverlap(runner); };
        if (DrawHost().runProcessingTask) {
            DrawHost().runProcessingTask(QStringLiteral("P_DoPolysOverlap"), body);
        } else {
            PlainProgress runner;
            body(runner);
        }
    } catch (const std::exception& e) {
        Trap("DoPolysOverlap", 1, e);
    }
    return answer;
}

bool P_DoPolysOverlap(ProcessingProgress& runner)
{
    bool answer = false;
    int step = 1;
    try {
        ShowProgress(runner, 5);
        ShowStage(runner, QStringLiteral("Checking for Special Case Overlap"));
        // Shared pointers of its own keep both polygons alive if the stored pair is replaced
        // during the test.
        const auto a = Pair().a;
        const auto b = Pair().b;
        step = 2;
        if (!a || !b || b->pointcount() == 0 || a->pointcount() == 0)
            return false;
        step = 3;
        if (!BoundingScreenPasses(*a, *b))
            return false;
        step = 4;
        // Both directions are needed: when B lies wholly inside A, none of A's vertices are in B.
        if (AnyVertexInside(*b, *a))
            return answer = true;
        step = 5;
        ShowProgress(runner, 20);
        ShowStage(runner, QStringLiteral("Checking Low Density Polygons"));
        if (AnyVertexInside(*a, *b))
            return answer = true;
        step = 6;
        ShowProgress(runner, 30);
        ShowStage(runner, QStringLiteral("Checking High Density Polygons"));
        // Two long bars forming a cross have no vertex inside each other and pass both tests
        // above. If they are 1 km wide, edge points less than 0.25 km apart do fall inside.
        const Polygon da = DenseCopy(*a);
        const Polygon db = DenseCopy(*b);
        step = 7;
        ShowProgress(runner, 50);
        ShowStage(runner, QStringLiteral("Examining Polygon A"));
        if (AnyVertexInside(da, db))
            return answer = true;
        step = 8;
        ShowProgress(runner, 75);
        ShowStage(runner, QStringLiteral("Examining Polygon B"));
        if (AnyVertexInside(db, da))
            return answer = true;
        step = 9;
        ShowProgress(runner, 100);
        return false;
    } catch (const std::exception& e) {
        Trap("P_DoPolysOverlap", step, e);
        return answer;
    }
}

}  // namespace modPolygon

/*
 * Splits two polygons A and B into what they share, what only A covers and what only B covers. An
 * empty polygon, a failed bounding screen or one polygon containing the other is settled early.
 * Otherwise both outlines are sampled densely, each sample is tested against the other outline,
 * and the runs of matching samples are joined end to end into new polygons. The three parts are
 * built one after another with DetectRuns and Chain on the same run table.
 */
#include "app/draw/modPolygonAandB.h"

#include "app/core/modCartesian.h"
#include "app/core/modErrorTrap.h"
#include "app/draw/modPolygonOverlap.h"

#include <string>

namespace modPolygon {

namespace {

// A maximal stretch of consecutive points of one dense copy (1 = DA, 2 = DB)
// that pass the stage's test; indexes 1-based, first <= last.
struct Run {
    int source = 0;
    int first = 0;
    int last = 0;
    bool used = false;
};

// A dense copy (DA or DB) with its vertex array, read once for the stages.
struct SampledOutline {
    Polygon poly;
    PolyPointArray points;
};

SampledOutline MakeDense(const Polygon& p)
{
    SampledOutline d{DenseCopy(p), PolyPointArray()};
    d.points = d.poly.Points();
    return d;
}

// Runs of P's points that Q contains (wantInside) or does not contain.
void DetectRuns(const SampledOutline& p, int source, const SampledOutline& q, bool wantInside,
                std::vector<Run>& table)
{
    // Appends to the table, so both sources can share it. A run is entered with last = 0 and
    // closed at the first point that fails: with n = 10 and points 1-3 and 8-10 selected, the runs
    // are 1-3 and 8-10. A stretch across the start of the outline thus comes out as two, which
    // Chain can join.
    bool open = false;
    const int n = p.poly.pointcount();
    for (int k = 1; k <= n; ++k) {
        const bool selected = q.poly.ContainsPoint(p.points(1, k), p.points(2, k)) == wantInside;
        if (selected && !open) {
            table.push_back(Run{source, k, 0, false});
            open = true;
        } else if (!selected && open) {
            table.back().last = k - 1;
            open = false;
        }
    }
    if (open)
        table.back().last = n;
}

bool Near(float x1, float y1, float x2, float y2)
{
    return modCartesian::CartesianDistance(x1, y1, x2, y2) < 0.4f;
}

// Chains the runs into result polygons (origin copied from A).
void Chain(std::vector<Run>& table, const SampledOutline& da, const SampledOutline& db, const Polygon& a,
           PolygonList& list, bool yieldEveryPass, ProcessingProgress& runner)
{
    list.clear();
    // Each round takes the first unused run as seed and grows it at both ends until a full pass
    // attaches nothing. It uses up at least its seed, so the loop ends, and a run with no
    // neighbour becomes a polygon of its own.
    for (;;) {
        Run* seed = nullptr;
        for (auto& r : table)
            if (!r.used) {
                seed = &r;
                break;
            }
        if (!seed)
            break;
        auto result = std::make_shared<Polygon>();
        result->TakePlaneOf(a);
        result->AddSequence((seed->source == 1 ? da : db).points, seed->first, seed->last);
        seed->used = true;

        bool attached = true;
        while (attached) {
            attached = false;
            for (auto& r : table) {
                if (r.used)
                    continue;
                // Read again for each run, because attaching one moves the polygon's first or last
                // point.
                const int count = result->pointcount();
                const float fx = result->Point(1, 1), fy = result->Point(2, 1);
                const float lx = result->Point(1, count), ly = result->Point(2, count);
                const PolyPointArray& s = (r.source == 1 ? da : db).points;
                const float sx = s(1, r.first), sy = s(2, r.first);
                const float ex = s(1, r.last), ey = s(2, r.last);
                // The run's near end must adjoin the polygon, so a run is copied backwards when
                // start meets start or end meets end, and forwards otherwise.
                if (Near(fx, fy, sx, sy))
                    result->InsertSequence(s, r.last, r.first);
                else if (Near(fx, fy, ex, ey))
                    result->InsertSequence(s, r.first, r.last);
                else if (Near(lx, ly, sx, sy))
                    result->AddSequence(s, r.first, r.last);
                else if (Near(lx, ly, ex, ey))
                    result->AddSequence(s, r.last, r.first);
                else
                    continue;
                r.used = true;
                attached = true;
            }
            if (yieldEveryPass)
                runner.Yield();
        }
        list.push_back(result);
        if (!yieldEveryPass)
            runner.Yield();
    }
}

}  // namespace

void P_PolyA_Overlap_PolyB(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b,
                           PolygonList& aAndB, PolygonList& aNotB, PolygonList& bNotA, ProcessingProgress& runner)
{
    // Ends up in the error tag, so an exception while the common part is chained is reported with
    // ":7".
    int step = 1;
    try {
        aAndB.clear();
        aNotB = PolygonList{a};
        bNotA = PolygonList{b};
        step = 2;
        if (!a || !b || b->pointcount() == 0 || a->pointcount() == 0)
            return;
        step = 3;
        if (!BoundingScreenPasses(*a, *b))
            return;

        step = 4;
        ShowProgress(runner, 2);
        ShowStage(runner, QStringLiteral("Checking for Special Case Overlap"));
        // The lists share the input objects, not copies, and aNotB holds A's whole outline, B's
        // area included.
        if (a->ContainsPolygon(*b)) {
            aAndB = PolygonList{b};
            aNotB = PolygonList{a};
            bNotA.clear();
            return;
        }
        step = 5;
        ShowProgress(runner, 4);
        if (b->ContainsPolygon(*a)) {
            aAndB = PolygonList{a};
            aNotB.clear();
            bNotA = PolygonList{b};
            return;
        }

        step = 6;
        ShowProgress(runner, 6);
        ShowStage(runner, QStringLiteral("Creating High Density Polygons"));
        const SampledOutline da = MakeDense(*a);
        const SampledOutline db = MakeDense(*b);

        step = 7;
        std::vector<Run> table;
        ShowProgress(runner, 8);
        ShowStage(runner, QStringLiteral("Examining Polygon A"));
        DetectRuns(da, 1, db, true, table);
        ShowProgress(runner, 16);
        ShowStage(runner, QStringLiteral("Examining Polygon B"));
        DetectRuns(db, 2, da, true, table);
        ShowProgress(runner, 25);
        ShowStage(runner, QStringLiteral("Building Polygon A-And-B"));
        if (table.empty())
            return;  // the defaults: nothing common, A and B apart
        Chain(table, da, db, *a, aAndB, false, runner);

        step = 8;
        ShowProgress(runner, 50);
        ShowStage(runner, QStringLiteral("Reexaming Polygon A"));
        // Chain leaves its runs in the table marked used; without clearing, the empty test below
        // could not tell that this stage found nothing.
        table.clear();
        // The border of A without B follows A where it is outside B, and B where it is inside A.
        DetectRuns(da, 1, db, false, table);
        ShowProgress(runner, 30);
        DetectRuns(db, 2, da, true, table);
        ShowProgress(runner, 40);
        if (table.empty())
            aNotB.clear();
        else
            Chain(table, da, db, *a, aNotB, false, runner);
        ShowProgress(runner, 50);

        step = 9;
        table.clear();
        // The roles are exchanged for B without A: A's samples inside B, then B's samples outside
        // A.
        DetectRuns(da, 1, db, true, table);
        ShowProgress(runner, 60);
        DetectRuns(db, 2, da, false, table);
        ShowProgress(runner, 75);
        if (table.empty()) {
            bNotA.clear();
        } else {
            Chain(table, da, db, *a, bNotA, true, runner);
            ShowProgress(runner, 100);
        }
    } catch (const std::exception& e) {
        bool ask = true;
        modErrorTrap::ErrTrap("modPolygon:P_PolyA_Overlap_PolyB:" + std::to_string(step), ask, e);
    }
}

}  // namespace modPolygon

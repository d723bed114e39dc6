// The sampled polygon overlap test and the A-and-B builder, on the examples
// of their descriptions.
#include "DrawTestSupport.h"

#include "app/core/modCartesian.h"
#include "app/draw/modPolygonAandB.h"
#include "app/draw/modPolygonOverlap.h"

#include <cmath>

using namespace modPolygon;

namespace {

// Vertices are km offsets from an origin shared by every polygon built here, so coordinates of two
// polygons compare directly. The first vertex is not repeated at the end.
std::shared_ptr<Polygon> Poly(std::initializer_list<std::pair<float, float>> pts)
{
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(40.0);
    p->SetZeroLon(-80.0);
    for (const auto& [x, y] : pts)
        p->AddPoint(x, y);
    return p;
}

// Takes two opposite corners; with x1 < x2 and y1 < y2 the vertices run counterclockwise from the
// lower left.
std::shared_ptr<Polygon> Rect(float x1, float y1, float x2, float y2)
{
    return Poly({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

// Records the runner's bar and label.
struct Recorder : ProcessingProgress {
    // The last value shows where a run stopped, while the full sequence also reveals steps that go
    // back or are never reported.
    void SetProgress(int v) override
    {
        progress = v;
        bars.push_back(v);
    }
    void SetStage(const QString& s) override { stage = s; }
    void Yield() override { ++yields; }
    int progress = 0;
    QString stage;
    std::vector<int> bars;
    int yields = 0;
};

// Arms 3 km wide (x 0 to 3 and 7 to 10) stand on a base 3 km high, with the notch between them
// open at the top. Each call builds a new polygon, so tests share none.
const auto U = [] {
    return Poly({{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}});
};

}  // namespace

class PolygonOverlap : public DrawTest {};

TEST_F(PolygonOverlap, TableOfCases)
{
    struct Case {
        const char* what;
        std::shared_ptr<Polygon> a, b;
        bool answer;
        int bar;
    };
    // The final bar tells which stage gave the answer. A gap of 12.5 - 10 = 2.5 km exceeds the 2
    // km limit and ends at 5, while 11.5 - 10 = 1.5 km does not and runs on to 100. In the plus
    // sign neither bar has a vertex inside the other, so only the crossing edges can show the
    // overlap, at 50.
    const Case cases[] = {
        {"no vertex in B", Rect(0, 0, 10, 10), std::make_shared<Polygon>(), false, 5},
        {"extents more than 2 km apart", Rect(0, 0, 10, 10), Rect(12.5f, 0, 20, 10), false, 5},
        {"1.5 km gap", Rect(0, 0, 10, 10), Rect(11.5f, 0, 21.5f, 10), false, 100},
        {"vertex of B on an edge of A", Rect(0, 0, 10, 10), Poly({{10, 5}, {15, 4}, {15, 6}}), true, 5},
        {"B wholly inside A", Rect(0, 0, 10, 10), Rect(2, 2, 4, 4), true, 5},
        {"A wholly inside B", Rect(2, 2, 4, 4), Rect(0, 0, 10, 10), true, 20},
        {"plus sign", Rect(-5, -0.5f, 5, 0.5f), Rect(-0.5f, -5, 0.5f, 5), true, 50},
        {"identical", Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), true, 5},
    };
    for (const auto& c : cases) {
        // P_DoPolysOverlap receives only the progress object, so the pair has to be set before
        // each call.
        SetOverlapPair(c.a, c.b);
        Recorder r;
        EXPECT_EQ(P_DoPolysOverlap(r), c.answer) << c.what;
        EXPECT_EQ(r.progress, c.bar) << c.what;
    }
}

TEST_F(PolygonOverlap, RunsInTheHostsRunnerUnderItsTaskName)
{
    QString task;
    Recorder runner;
    // The body runs before the hook returns, and task and runner are captured by reference, so
    // both calls must be made while these locals exist.
    DrawHost().runProcessingTask = [&](const QString& name, const std::function<void(ProcessingProgress&)>& body) {
        task = name;
        body(runner);
    };
    // B's corner (5, 5) lies inside A, which settles this pair in the first stage; the 1.5 km gap
    // below has to go on to a later one.
    EXPECT_TRUE(DoPolysOverlap(Rect(0, 0, 10, 10), Rect(5, 5, 15, 15)));
    EXPECT_EQ(task, QStringLiteral("P_DoPolysOverlap"));
    EXPECT_EQ(runner.stage, QStringLiteral("Checking for Special Case Overlap"));
    EXPECT_FALSE(DoPolysOverlap(Rect(0, 0, 10, 10), Rect(11.5f, 0, 21.5f, 10)));
    EXPECT_EQ(runner.stage, QStringLiteral("Examining Polygon B"));
}

class PolygonAandB : public DrawTest {
protected:
    struct Result {
        PolygonList both, aOnly, bOnly;
        Recorder runner;
    };
    Result Run(const std::shared_ptr<Polygon>& a, const std::shared_ptr<Polygon>& b)
    {
        Result r;
        // If the builder merely appended, this null entry would remain and make the expected
        // counts fail.
        r.both.push_back(nullptr);  // the lists are replaced whole
        P_PolyA_Overlap_PolyB(a, b, r.both, r.aOnly, r.bOnly, r.runner);
        return r;
    }
};

TEST_F(PolygonAandB, SettledWithoutSampling)
{
    const auto a = Rect(0, 0, 10, 10);
    struct Case {
        const char* what;
        std::shared_ptr<Polygon> b;
        int both, aOnly, bOnly;  // 1: the input itself (A or B), 0: empty
        int bar;
    };
    // When B lies inside A, A still comes back whole as the A-only part, with no hole cut for B;
    // identical squares are treated the same way. The 1.5 km gap is within the 2 km limit, so that
    // pair reaches 25 instead of stopping at 0.
    const Case cases[] = {
        {"B without vertex", std::make_shared<Polygon>(), 0, 1, 1, 0},
        {"more than 2 km apart", Rect(20, 20, 30, 30), 0, 1, 1, 0},
        {"B wholly inside A", Rect(2, 2, 4, 4), 1, 1, 0, 2},
        {"identical", Rect(0, 0, 10, 10), 1, 1, 0, 2},
        {"disjoint within 2 km", Rect(11.5f, 0, 20, 10), 0, 1, 1, 25},
    };
    for (const auto& c : cases) {
        const auto r = Run(a, c.b);
        // The sizes are asserted first because the checks below index element 0.
        ASSERT_EQ(static_cast<int>(r.both.size()), c.both) << c.what;
        ASSERT_EQ(static_cast<int>(r.aOnly.size()), c.aOnly) << c.what;
        ASSERT_EQ(static_cast<int>(r.bOnly.size()), c.bOnly) << c.what;
        if (c.both) {
            EXPECT_EQ(r.both[0].get(), c.b.get()) << c.what;
        }
        if (c.aOnly) {
            EXPECT_EQ(r.aOnly[0].get(), a.get()) << c.what;
        }
        if (c.bOnly) {
            EXPECT_EQ(r.bOnly[0].get(), c.b.get()) << c.what;
        }
        EXPECT_EQ(r.runner.progress, c.bar) << c.what;
        // A new Recorder also starts at 0, so only an empty list proves that no progress was
        // reported.
        if (c.bar == 0) {
            EXPECT_TRUE(r.runner.bars.empty()) << c.what;
        }
    }
    const auto r = Run(a, Rect(11.5f, 0, 20, 10));
    EXPECT_EQ(r.runner.stage, QStringLiteral("Building Polygon A-And-B"));

    // A inside B while a vertex of B lies outside A.
    const auto inner = Rect(2, 2, 4, 4);
    // With the roles swapped the inner square is the common part and the outer one comes back
    // whole as B-only, settled at 4 rather than 2.
    const auto r2 = Run(inner, a);
    ASSERT_EQ(r2.both.size(), 1u);
    EXPECT_EQ(r2.both[0].get(), inner.get());
    EXPECT_TRUE(r2.aOnly.empty());
    ASSERT_EQ(r2.bOnly.size(), 1u);
    EXPECT_EQ(r2.bOnly[0].get(), a.get());
    EXPECT_EQ(r2.runner.progress, 4);
}

TEST_F(PolygonAandB, OverlappingSquares)
{
    const auto a = Rect(0, 0, 10, 10);
    const auto b = Rect(5, 5, 15, 15);
    const auto r = Run(a, b);
    ASSERT_EQ(r.both.size(), 1u);
    ASSERT_EQ(r.aOnly.size(), 1u);
    ASSERT_EQ(r.bOnly.size(), 1u);
    // The bar drops from 50 back to 30, and the comparison is exact: adding, removing or
    // reordering a progress call changes this list.
    EXPECT_EQ(r.runner.bars, (std::vector<int>{2, 4, 6, 8, 16, 25, 50, 30, 40, 50, 60, 75, 100}));
    EXPECT_EQ(r.runner.stage, QStringLiteral("Reexaming Polygon A"));
    const Polygon& common = *r.both[0];
    EXPECT_EQ(common.ZeroLat(), a->ZeroLat());
    // The squares share x and y from 5 to 10, so 25 of each one's 100 square km is common and 75
    // remains. The tolerances allow for the sampled outline.
    EXPECT_NEAR(common.Area(), 25.0, 1.0);
    EXPECT_NEAR(r.aOnly[0]->Area(), 75.0, 2.0);
    EXPECT_NEAR(r.bOnly[0]->Area(), 75.0, 2.0);
    // The crossing corners are cut off: no vertex at (10, 5) or (5, 10), the
    // nearest about one sampling step (0.12 km) away.
    for (const auto& corner : {std::pair{10.0f, 5.0f}, std::pair{5.0f, 10.0f}}) {
        // Starts above any real distance, so a result without vertices fails the upper bound
        // below.
        float nearest = 1e9f;
        for (int i = 1; i <= common.pointcount(); ++i)
            nearest = std::min(nearest, modCartesian::CartesianDistance(common.Point(1, i), common.Point(2, i),
                                                                        corner.first, corner.second));
        EXPECT_GT(nearest, 0.0f);
        EXPECT_LT(nearest, 0.25f);
    }
}

TEST_F(PolygonAandB, BarAcrossBothArmsOfAU)
{
    // The bar spans x -2 to 12 and crosses the arms at 0 to 3 and 7 to 10, leaving -2 to 0, 3 to 7
    // and 10 to 12 as B-only.
    const auto r = Run(U(), Rect(-2, 6, 12, 8));
    EXPECT_EQ(r.both.size(), 2u);   // one in each arm
    EXPECT_EQ(r.aOnly.size(), 3u);  // the bottom of the U and the two arm tops
    EXPECT_EQ(r.bOnly.size(), 3u);  // both bar ends and the middle piece
    double area = 0;
    for (const auto& p : r.both)
        area += p->Area();
    EXPECT_NEAR(area, 12.0, 1.0);   // 2 x (3 km x 2 km)
}

TEST_F(PolygonAandB, VerticesInsideAConcaveOutlineAreNotEnough)
{
    // Every vertex of B lies in the arms of the U while its long edges cross
    // the notch: B is not within A, so the parts are built from the samples.
    const auto a = U();
    const auto b = Rect(1, 8, 9, 9);
    const auto r = Run(a, b);
    ASSERT_EQ(r.both.size(), 2u);
    for (const auto& p : r.both)
        EXPECT_NEAR(p->Area(), 2.0, 0.5);  // 2 km x 1 km in each arm
    ASSERT_EQ(r.bOnly.size(), 1u);
    // The notch is 7 - 3 = 4 km wide and B is 1 km high.
    EXPECT_NEAR(r.bOnly[0]->Area(), 4.0, 0.5);  // the piece over the notch
    // The containment shortcuts tested above finish at 2 or 4, so a higher value shows that
    // neither was taken.
    EXPECT_GT(r.runner.progress, 4);
}

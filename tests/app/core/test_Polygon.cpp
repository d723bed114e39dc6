#include "app/core/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include <QImage>

#include "app/core/modErrorTrap.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

namespace {

Polygon Make(std::initializer_list<std::pair<float, float>> pts)
{
    Polygon p;
    for (const auto& [x, y] : pts)
        p.AddPoint(x, y);
    return p;
}

// A U-shaped outline: 0..30 wide, 0..30 high, with a notch 10..20 wide from
// y = 10 up to the top.
Polygon UShape()
{
    return Make({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}});
}

}  // namespace

TEST(Polygon, NewPolygonDefaults)
{
    Polygon p;
    EXPECT_EQ(p.pointcount(), 0);
    EXPECT_EQ(p.ZeroLat(), 0.0);
    EXPECT_EQ(p.ZeroLon(), 0.0);
    EXPECT_EQ(p.Name.toText(), "");
    EXPECT_EQ(p.Description.toText(), "");
    EXPECT_EQ(p.DataSource.toText(), "");
    EXPECT_EQ(p.DrawColor.toInt32(), 0);
    EXPECT_EQ(p.DrawWeight.toInt32(), 1);
    EXPECT_EQ(p.FillColor.toInt32(), 0xFFFFFF);
    EXPECT_TRUE(p.fRecalcP1);
}

TEST(Polygon, AttributesKeepTheKindAssigned)
{
    Polygon p;
    p.DrawWeight = "3";          // a weight typed as text
    p.DrawColor = 12.5f;         // a single stored by a study
    p.Name = std::int16_t{42};
    EXPECT_TRUE(p.DrawWeight.isText());
    EXPECT_EQ(p.DrawWeight.toInt32(), 3);
    EXPECT_EQ(p.DrawColor.toInt32(), 12);  // 12.5 to whole: halves to even
    EXPECT_EQ(p.Name.toText(), "42");
}

TEST(Polygon, VerticesStoredAsWholeMetres)
{
    Polygon p;
    p.AddPoint(1.2344f, -0.0006f);
    p.AddPoint(-250.0f, 99.9996f);
    ASSERT_EQ(p.pointcount(), 2);
    EXPECT_EQ(p.RawPoint(0)[0], 1234);
    EXPECT_EQ(p.RawPoint(0)[1], -1);
    EXPECT_EQ(p.RawPoint(1)[0], -250000);
    EXPECT_EQ(p.RawPoint(1)[1], 100000);
    EXPECT_FLOAT_EQ(p.Point(1, 1), 1.234f);
    EXPECT_FLOAT_EQ(p.Point(2, 2), 100.0f);
    EXPECT_THROW(p.Point(1, 3), std::out_of_range);
    EXPECT_THROW(p.Point(3, 1), std::out_of_range);
}

TEST(Polygon, PointsArrayLayout)
{
    const Polygon p = Make({{1, 2}, {3, 4}, {5, 6}});
    const PolyPointArray a = p.Points();
    ASSERT_EQ(a.UpperBound(), 3);
    for (int c = 0; c <= 3; ++c)
        EXPECT_EQ(a(0, c), 0.0f);
    EXPECT_EQ(a(1, 0), 0.0f);
    EXPECT_EQ(a(2, 0), 0.0f);
    EXPECT_EQ(a(1, 2), 3.0f);
    EXPECT_EQ(a(2, 3), 6.0f);
}

TEST(Polygon, PointCountAbove32767IsAnErrorNotAWrap)
{
    Polygon p;
    for (int i = 0; i < Polygon::kMaxPoints; ++i)
        p.AddPoint(static_cast<float>(i % 100), static_cast<float>(i / 100));
    EXPECT_EQ(p.pointcount(), 32767);
    try {
        p.AddPoint(0, 0);
        FAIL() << "no error";
    } catch (const ErrObject& e) {
        EXPECT_EQ(e.Number, 6);
        EXPECT_EQ(e.Source, "Polygon.AddPoint");
    }
    EXPECT_EQ(p.pointcount(), 32767);
}

TEST(Polygon, AddSequenceForwardBackwardAndInsert)
{
    const PolyPointArray src = Make({{1, 10}, {2, 20}, {3, 30}, {4, 40}}).Points();

    Polygon fwd;
    fwd.AddSequence(src, 2, 4);
    ASSERT_EQ(fwd.pointcount(), 3);
    EXPECT_EQ(fwd.Point(1, 1), 2.0f);
    EXPECT_EQ(fwd.Point(1, 3), 4.0f);

    Polygon back = Make({{9, 90}});
    back.AddSequence(src, 4, 1);  // stepping backwards
    ASSERT_EQ(back.pointcount(), 5);
    const float want[] = {9, 4, 3, 2, 1};
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(back.Point(1, i), want[i - 1]) << i;
    EXPECT_EQ(back.Point(2, 2), 40.0f);

    Polygon ins = Make({{9, 90}});
    ins.InsertSequence(src, 3, 2);  // placed before the existing vertex
    ASSERT_EQ(ins.pointcount(), 3);
    EXPECT_EQ(ins.Point(1, 1), 3.0f);
    EXPECT_EQ(ins.Point(1, 2), 2.0f);
    EXPECT_EQ(ins.Point(1, 3), 9.0f);

    Polygon single;
    single.AddSequence(src, 3, 3);
    EXPECT_EQ(single.pointcount(), 1);
}

TEST(Polygon, NullPolygonError)
{
    struct Case {
        int upper, from, to;
        bool insert;
    };
    const Case cases[] = {{0, 1, 1, false}, {0, 0, 0, true}, {3, 0, 2, false}, {3, 1, 4, true}, {3, 5, 1, false}};
    for (const auto& c : cases) {
        PolyPointArray a(c.upper);
        Polygon p = Make({{1, 1}});
        try {
            if (c.insert)
                p.InsertSequence(a, c.from, c.to);
            else
                p.AddSequence(a, c.from, c.to);
            ADD_FAILURE() << "no error for " << c.from << ".." << c.to;
        } catch (const ErrObject& e) {
            EXPECT_EQ(e.Description, "Null Polygon");
            EXPECT_EQ(e.Source, c.insert ? "Polygon.InsertSequence" : "Polygon.AddSequence");
        }
        EXPECT_EQ(p.pointcount(), 1);  // unchanged
    }
}

TEST(Polygon, AddPointArrayAndRemoveLast)
{
    Polygon p;
    p.AddPointArray(PolyPointArray(0));  // nothing
    EXPECT_EQ(p.pointcount(), 0);
    p.AddPointArray(Make({{1, 1}, {2, 2}}).Points());
    EXPECT_EQ(p.pointcount(), 2);
    p.fRecalcP1 = false;
    p.RemoveLastPoint();
    EXPECT_EQ(p.pointcount(), 1);
    EXPECT_TRUE(p.fRecalcP1);
}

TEST(Polygon, AreaShoelace)
{
    struct Case {
        Polygon poly;
        float area;
    };
    const Case cases[] = {
        {Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}}), 100.0f},
        {Make({{0, 0}, {0, 10}, {10, 10}, {10, 0}}), 100.0f},  // other winding
        {Make({{0, 0}, {4, 0}, {0, 3}}), 6.0f},
        {UShape(), 900.0f - 200.0f},
        {Make({{0, 0}, {1, 1}}), 0.0f},
        {Make({{0.001f, 0}, {0.002f, 0}, {0.002f, 0.001f}}), 0.0000005f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.poly.Area(), c.area, c.area * 1e-5);
}

// An outline of (longitude, latitude) points in the plane about an origin, as
// the GEO and KML readers and the drawing tool build one.
Polygon OnEarth(const std::vector<std::pair<double, double>>& lonLat, double lat0, double lon0, bool spherical)
{
    const GeoCalc geo(spherical);
    Polygon p;
    p.SetZeroLat(lat0);
    p.SetZeroLon(lon0);
    p.SetPlaneEarth(spherical);
    for (const auto& [lon, lat] : lonLat) {
        double north = 0, west = 0;
        geo.LatLonToKm(lat0, lon0, lat, lon, north, west);
        p.AddPoint(static_cast<float>(west), static_cast<float>(north));
    }
    return p;
}

// Areas on the earth do not depend on the origin the plane is built about,
// and are measured on the earth the plane placed the points on. Hand figures
// on the sphere of R = 6371.0088 km (R² = 40,589,753.13 km²): a
// latitude/longitude box has the area R² Δλ (sin φ2 − sin φ1), Δλ in
// radians. On the WGS-84 ellipsoid of the flat-earth plane (a = 6378.137 km,
// f = 1/298.257223563): the area element a²(1 − e²) cos φ / (1 − e² sin² φ)²
// dφ dλ integrated by Simpson's rule in 2,000 steps of latitude (and, for the
// slanted quadrilateral, 400 steps of longitude between each pair of its
// corners' longitudes, its edges straight in latitude and longitude).
TEST(Polygon, AreaOnTheEarthWhateverTheOrigin)
{
    // -97 to -96.2 W, 40.3 to 40.9 N: Δλ = 0.8° = 0.0139626340 rad,
    // sin 40.9° = 0.6547408137, sin 40.3° = 0.6467897795:
    // 40,589,753.13 x 0.0139626340 x 0.0079510342 = 4,506.17 km² on the
    // sphere; 4,511.57 km² on the ellipsoid.
    const std::vector<std::pair<double, double>> box = {{-97, 40.3}, {-96.2, 40.3}, {-96.2, 40.9}, {-97, 40.9}};
    // 80 to 81 N across the 180th meridian, 179 E to 179 W: Δλ = 2°,
    // sin 81° = 0.9876883406, sin 80° = 0.9848077530: 4,081.36 km²; on the
    // ellipsoid 4,116.55 km².
    const std::vector<std::pair<double, double>> polar = {{179, 80}, {-179, 80}, {-179, 81}, {179, 81}};
    // A box with a hole, one outline: -77.5 to -77.0 W, 38.5 to 38.8 N
    // (Δλ 0.5°, sin 38.8° - sin 38.5° = 0.0040892: 1,448.44 km²), the hole
    // -77.2 to -77.1 W, 38.6 to 38.7 N (96.56 km²) reached along 38.65 N,
    // walked the other way round: 1,351.87 km²; on the ellipsoid 1,449.52
    // less 96.63, 1,352.89 km².
    const std::vector<std::pair<double, double>> holed = {
        {-77.5, 38.5},  {-77.0, 38.5},  {-77.0, 38.8},  {-77.5, 38.8},  {-77.5, 38.65}, {-77.2, 38.65},
        {-77.2, 38.7},  {-77.1, 38.7},  {-77.1, 38.6},  {-77.2, 38.6},  {-77.2, 38.65}, {-77.5, 38.65}};
    // A quadrilateral with no side along a parallel or a meridian: 1,308.93 km²
    // on the sphere, 1,310.40 km² on the ellipsoid.
    const std::vector<std::pair<double, double>> slanted = {{-97.00, 40.10}, {-96.70, 40.05}, {-96.55, 40.40},
                                                            {-96.95, 40.50}};
    struct Origin {
        const char* where;
        double lat, lon;
    };
    const Origin origins[] = {{"the box's centre", 40.6, -96.6},
                              {"Emporia, 245 km south", 38.4039, -96.1817},
                              {"far to the north-west", 44.1, -103.2},
                              {"beside the pole box", 80.5, -179.9}};
    struct Case {
        const char* what;
        const std::vector<std::pair<double, double>>* outline;
        double sphere_km2, ellipsoid_km2;
    };
    const Case cases[] = {{"box", &box, 4506.17, 4511.57},
                          {"across 180", &polar, 4081.36, 4116.55},
                          {"with a hole", &holed, 1351.87, 1352.89},
                          {"slanted", &slanted, 1308.93, 1310.40}};
    for (const bool spherical : {false, true})
        for (const Origin& o : origins)
            for (const Case& c : cases) {
                const Polygon p = OnEarth(*c.outline, o.lat, o.lon, spherical);
                EXPECT_NEAR(p.Area(), spherical ? c.sphere_km2 : c.ellipsoid_km2, 0.05)
                    << c.what << " about " << o.where << ", spherical " << spherical;
            }
}

TEST(Polygon, BoundingRectGrowsByOneKmWithXWestward)
{
    const Polygon p = Make({{-5, 2}, {7, -3}, {1, 9}});
    float n = 0, e = 0, s = 0, w = 0;
    ASSERT_TRUE(p.BoundingRect(n, e, s, w));
    EXPECT_FLOAT_EQ(n, 10.0f);  // max y + 1
    EXPECT_FLOAT_EQ(s, -4.0f);  // min y - 1
    EXPECT_FLOAT_EQ(e, -6.0f);  // min x - 1 (x grows west)
    EXPECT_FLOAT_EQ(w, 8.0f);   // max x + 1

    Polygon empty;
    EXPECT_FALSE(empty.BoundingRect(n, e, s, w));
    EXPECT_LT(n, s);
    EXPECT_GT(e, w);
}

TEST(Polygon, ContainsPointConvexAndNonConvex)
{
    const Polygon square = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Polygon u = UShape();
    struct Case {
        const Polygon* poly;
        float x, y;
        bool inside;
        const char* what;
    };
    const Case cases[] = {
        {&square, 5, 5, true, "centre"},
        {&square, 11, 5, false, "outside east"},
        {&square, 0, 5, true, "on the closing edge"},
        {&square, 10, 10, true, "on a vertex"},
        // The edge rule compares cross products within 0.001 km², so along a
        // 10 km edge it allows 0.0001 km of offset.
        {&square, 10.00005f, 5, true, "within the edge tolerance"},
        {&square, 10.0005f, 5, false, "beyond the edge tolerance"},
        {&square, 10.01f, 5, false, "just outside"},
        {&square, -1, 0, false, "on the line of an edge, beyond it"},
        {&u, 5, 25, true, "left arm"},
        {&u, 25, 25, true, "right arm"},
        {&u, 15, 25, false, "in the notch"},
        {&u, 15, 5, true, "below the notch"},
        {&u, 15, 10, true, "on the notch floor"},
        {&u, 20, 20, true, "on the notch side"},
        {&u, 15, 30, false, "across the notch mouth"},
        {&u, 35, 15, false, "outside"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.poly->ContainsPoint(c.x, c.y), c.inside) << c.what;

    EXPECT_FALSE(Make({{0, 0}, {10, 0}}).ContainsPoint(5, 0));  // fewer than three vertices
}

TEST(Polygon, FilledDuplicateCounts)
{
    // A two-vertex outline has two edges of length L (there and back), each
    // sampled with n = L / 0.25 + 1 points rounded half to even.
    struct Case {
        float len;
        int perEdge;
    };
    const Case cases[] = {
        {0.0f, 1},    // n = 1
        {0.125f, 2},  // 1.5 -> 2
        {0.375f, 2},  // 2.5 -> 2 (half to even)
        {0.625f, 4},  // 3.5 -> 4
        {1.0f, 5},    // 5
        {2.0f, 9},    // 9
    };
    for (const auto& c : cases) {
        Polygon p = Make({{0, 0}, {c.len, 0}});
        p.SetZeroLat(40);
        p.SetZeroLon(-100);
        p.Name = "kept?";
        const Polygon d = p.FilledDuplicate();
        EXPECT_EQ(d.pointcount(), 2 * c.perEdge) << "L = " << c.len;
        EXPECT_EQ(d.ZeroLat(), 0.0);  // the caller copies the origin
        EXPECT_EQ(d.Name.toText(), "");
    }

    // A 1 km square: 4 edges of 5 points at 0.2 km steps, first point at the
    // first vertex.
    const Polygon sq = Make({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const Polygon d = sq.FilledDuplicate();
    ASSERT_EQ(d.pointcount(), 20);
    EXPECT_FLOAT_EQ(d.Point(1, 1), 0.0f);
    EXPECT_FLOAT_EQ(d.Point(1, 2), 0.2f);
    EXPECT_FLOAT_EQ(d.Point(1, 6), 1.0f);  // next edge opens at its vertex
    EXPECT_FLOAT_EQ(d.Point(2, 7), 0.2f);
    EXPECT_FLOAT_EQ(d.Point(2, 20), 0.2f);  // closing edge runs back down x = 0
    EXPECT_NEAR(d.Area(), 1.0f, 1e-6);
}

TEST(Polygon, CrossingPoints)
{
    const Polygon a = Make({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const Polygon b = Make({{5, 5}, {15, 5}, {15, 15}, {5, 15}});
    auto pts = a.CrossingPoints(b);
    ASSERT_EQ(pts.size(), 2u);
    EXPECT_NEAR(pts[0].x, 10, 1e-9);
    EXPECT_NEAR(pts[0].y, 5, 1e-9);
    EXPECT_NEAR(pts[1].x, 5, 1e-9);
    EXPECT_NEAR(pts[1].y, 10, 1e-9);

    // A bar across the U's notch crosses each arm's inner and outer side.
    const Polygon bar = Make({{5, 20}, {25, 20}, {25, 22}, {5, 22}});
    EXPECT_EQ(UShape().CrossingPoints(bar).size(), 4u);

    // Touching at one shared vertex counts once.
    const Polygon c = Make({{10, 10}, {20, 10}, {20, 20}});
    EXPECT_EQ(a.CrossingPoints(c).size(), 1u);

    const Polygon far = Make({{50, 50}, {60, 50}, {60, 60}});
    EXPECT_TRUE(a.CrossingPoints(far).empty());
    EXPECT_FALSE(a.EdgesCross(far));
    EXPECT_TRUE(a.EdgesCross(b));
}

TEST(Polygon, ContainsPolygonTestsEdgesNotOnlyVertices)
{
    const Polygon u = UShape();
    struct Case {
        Polygon inner;
        bool contained;
        const char* what;
    };
    const Case cases[] = {
        {Make({{2, 2}, {8, 2}, {8, 8}, {2, 8}}), true, "square in the base"},
        {Make({{2, 2}, {28, 2}, {28, 8}, {2, 8}}), true, "bar along the base"},
        // Every vertex lies in an arm, but the top and bottom edges cross the
        // notch: not contained.
        {Make({{5, 20}, {25, 20}, {25, 22}, {5, 22}}), false, "bar across the notch"},
        // Vertices on the arms' corners, edge along the notch mouth.
        {Make({{10, 30}, {20, 30}, {15, 35}}), false, "triangle over the mouth"},
        {u, true, "itself"},
        {Make({{5, 5}}), true, "a single vertex inside"},
        {Polygon(), false, "no vertices"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(u.ContainsPolygon(c.inner), c.contained) << c.what;

    // The naive rule would call the bar contained.
    const Polygon bar = cases[2].inner;
    bool allVerticesInside = true;
    for (int i = 1; i <= bar.pointcount(); ++i)
        allVerticesInside = allVerticesInside && u.ContainsPoint(bar.Point(1, i), bar.Point(2, i));
    EXPECT_TRUE(allVerticesInside);
}

TEST(Polygon, ClearAndOffset)
{
    Polygon p = Make({{1, 1}, {2, 2}});
    p.SetZeroLat(40);
    p.Name = "x";
    p.Offset(1.5, -2.0);
    EXPECT_FLOAT_EQ(p.Point(1, 1), 2.5f);
    EXPECT_FLOAT_EQ(p.Point(2, 2), 0.0f);
    p.Clear();
    EXPECT_EQ(p.pointcount(), 0);
    EXPECT_EQ(p.ZeroLat(), 0.0);
    EXPECT_EQ(p.Name.toText(), "");
}

// ---- census figures ----

namespace {

class FakeCensus : public IPopulationSource {
public:
    std::optional<std::int32_t> p1;
    std::optional<std::vector<P4_Type>> p4;
    int p1Calls = 0;

    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon&) override
    {
        return std::vector<CensusBlock_Type>{{40.1, -100.1, 7}};
    }
    std::optional<std::int32_t> P1Total(const Polygon&) override
    {
        ++p1Calls;
        return p1;
    }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return p4; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::vector<P4_Type>{}; }
};

struct SourceGuard {
    explicit SourceGuard(std::shared_ptr<IPopulationSource> s) { SetPopulationSource(std::move(s)); }
    ~SourceGuard() { SetPopulationSource(nullptr); }
};

}  // namespace

TEST(PolygonCensus, NoSourceMeansNoBlocks)
{
    SetPopulationSource(nullptr);
    Polygon p = UShape();
    EXPECT_EQ(p.P1Total(), kNoCensusBlocks);
    EXPECT_TRUE(p.fRecalcP1);  // a source installed later still answers
    const auto p4 = p.P4Data();
    ASSERT_EQ(p4.size(), 1u);  // one all-zero record
    EXPECT_EQ(p4[0].Counts[0], 0);
    EXPECT_TRUE(p.CensusBlocks().empty());
}

TEST(PolygonCensus, P1TotalIsCachedUntilTheOutlineChanges)
{
    auto census = std::make_shared<FakeCensus>();
    census->p1 = 1234;
    SourceGuard guard(census);
    Polygon p = UShape();
    EXPECT_EQ(p.P1Total(), 1234);
    EXPECT_FALSE(p.fRecalcP1);
    census->p1 = 99;
    EXPECT_EQ(p.P1Total(), 1234);  // kept
    EXPECT_EQ(census->p1Calls, 1);
    p.AddPoint(0, 1);
    EXPECT_TRUE(p.fRecalcP1);
    EXPECT_EQ(p.P1Total(), 99);
    p.SetZeroLat(41);
    census->p1 = std::nullopt;  // blocks cannot be found
    EXPECT_EQ(p.P1Total(), -1);
    EXPECT_EQ(census->p1Calls, 3);
}

TEST(PolygonCensus, P4AndBlocks)
{
    auto census = std::make_shared<FakeCensus>();
    SourceGuard guard(census);
    Polygon p = UShape();
    census->p4 = std::nullopt;
    EXPECT_EQ(p.P4Data().size(), 1u);
    P4_Type r;
    r.Counts[0] = 17;
    census->p4 = std::vector<P4_Type>{r, r};
    EXPECT_EQ(p.P4Data().size(), 1u);  // cached until the outline changes
    p.AddPoint(1, 1);
    ASSERT_EQ(p.P4Data().size(), 2u);
    EXPECT_EQ(p.P4Data()[1].Counts[0], 17);
    EXPECT_TRUE(p.P2Data().empty());  // a census without the table
    ASSERT_EQ(p.CensusBlocks().size(), 1u);
    EXPECT_EQ(p.CensusBlocks()[0].RecNo, 7);
}

TEST(PolygonCensus, SumLeavesOutNoBlocksAnswers)
{
    struct Case {
        std::vector<std::int32_t> figures;
        std::int64_t total;
        int unknown;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{100, 250}, 350, 0},
        {{-1, 100, -1}, 100, 2},   // -1 "no blocks" must not take people off
        {{-1}, 0, 1},
        {{2000000000, 2000000000}, 4000000000LL, 0},  // no 32-bit overflow
    };
    for (const auto& c : cases) {
        const PopulationSum s = SumPopulation(c.figures);
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.unknownCount, c.unknown);
    }
}

// ---- population from a grid ----

namespace {

// 0.1-degree grid: 10 people in every cell whose centre lies in the box
// 40..40.3 N, 100.3..100.0 W except the middle one; -9 (a negative "no data"
// style value) in the middle cell and everywhere else.
class BoxGrid : public RasterGrid {
public:
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        if (std::fabs(lat - 40.15) < 0.01 && std::fabs(lon + 100.15) < 0.01)
            return -9.0;  // the middle cell: a negative value is not people
        if (lat > 40.0 && lat < 40.3 && lon > -100.3 && lon < -100.0)
            return 10.0;
        return -9.0;
    }
    double CellSize_deg() const override { return 0.1; }
    GeoBounds Bounds() const override { return {30, -110, 50, -90}; }
};

}  // namespace

TEST(Polygon, CalcPopSumsPositiveCellsInside)
{
    const GeoCalc geo(false);
    struct Case {
        const char* what;
        double originLat, originLon;  // the polygon's plane origin
        std::int32_t people;
    };
    const Case cases[] = {
        {"origin at the centre", 40.15, -100.15, 8 * 10},  // 3 x 3 cell centres inside, middle one negative
        // The same box about a corner cell: the plane must keep north and west apart.
        {"origin in the south-west cell", 40.05, -100.25, 8 * 10},
    };
    for (const Case& c : cases) {
        Polygon p;
        p.SetZeroLat(c.originLat);
        p.SetZeroLon(c.originLon);
        // The box 40.0..40.3 N, 100.3..100.0 W, corners projected into the plane.
        const double corners[4][2] = {{40.0, -100.3}, {40.0, -100.0}, {40.3, -100.0}, {40.3, -100.3}};
        for (const auto& k : corners) {
            double n = 0, w = 0;
            geo.LatLonToKm(c.originLat, c.originLon, k[0], k[1], n, w);
            p.AddPoint(static_cast<float>(w), static_cast<float>(n));
        }
        BoxGrid grid;
        EXPECT_EQ(p.CalcPop(grid, geo), c.people) << c.what;
    }
    BoxGrid grid;
    EXPECT_EQ(Polygon().CalcPop(grid, geo), 0);
}

// ---- drawing ----

namespace {

// A 100 x 100 pixel image whose user scale is 1 km per pixel, x running
// westward (left edge +50, right edge -50) and y northward, as the map's.
struct MapImage {
    QImage image{100, 100, QImage::Format_RGB32};
    DrawSurface surface{image};
    MapImage()
    {
        image.fill(Qt::white);
        surface.Scale(50, 50, -50, -50);
    }
    std::int32_t At(double x_km, double y_km) const
    {
        return surface.Point(x_km, y_km);
    }
};

}  // namespace

TEST(PolygonDraw, OutlineWithAndWithoutClosingEdge)
{
    const Polygon tri = Make({{20, -20}, {-20, -20}, {-20, 20}});  // closing edge runs back diagonally
    {
        MapImage m;
        m.surface.DrawWidth = 4;
        m.surface.DrawStyle = vbDash;
        tri.Draw(m.surface, vbRed, 999, 999, false, true);
        EXPECT_EQ(m.At(0, -20), vbRed);   // first edge
        EXPECT_EQ(m.At(-20, 0), vbRed);   // second edge
        EXPECT_EQ(m.At(0, 0), vbRed);     // closing edge through (0, 0)
        EXPECT_EQ(m.At(10, 10), vbWhite);
        EXPECT_EQ(m.surface.DrawWidth, 4);  // pen restored
        EXPECT_EQ(m.surface.DrawStyle, vbDash);
    }
    {
        MapImage m;
        tri.Draw(m.surface, vbRed, 999, 999);  // open: no closing edge
        EXPECT_EQ(m.At(0, -20), vbRed);
        EXPECT_EQ(m.At(0, 0), vbWhite);
    }
}

TEST(PolygonDraw, ShiftedByTheOriginAboutTheReferencePoint)
{
    const GeoCalc geo(false);
    // A polygon about an origin 20 km north of the map centre, drawn about
    // the map centre, lands 20 km further north.
    double lat = 0, lon = 0;
    geo.LocalToLatLon(40.0, -100.0, 20.0, 0.0, lat, lon);
    Polygon p = Make({{10, 0}, {-10, 0}, {-10, 5}, {10, 5}});
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    MapImage m;
    p.Draw(m.surface, vbBlue, 40.0, -100.0, false, true, Polygon::OpenEdge::Omit, geo);
    EXPECT_EQ(m.At(0, 20), vbBlue);
    EXPECT_EQ(m.At(0, 0), vbWhite);
}

TEST(Polygon, LatLonBoxAndBlocksInside)
{
    const GeoCalc geo(false);
    Polygon p;
    p.SetZeroLat(40.0);
    p.SetZeroLon(-100.0);
    // 10 km square, x west: from 5 km east (-5) to 5 km west (+5).
    for (const auto& [x, y] : std::initializer_list<std::pair<float, float>>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})
        p.AddPoint(x, y);
    double n = 0, s = 0, e = 0, w = 0;
    ASSERT_TRUE(p.LatLonBox(n, s, e, w, geo));
    EXPECT_NEAR(n - s, 10.0 / GeoCalc::Fcc73208KmPerDegLat(40.0), 1e-4);
    EXPECT_GT(e, -100.0);  // east is the larger longitude
    EXPECT_LT(w, -100.0);
    EXPECT_NEAR(e - w, 10.0 / GeoCalc::Fcc73208KmPerDegLon(40.0), 1e-4);

    const std::vector<CensusBlock_Type> candidates = {
        {40.0, -100.0, 30}, {40.2, -100.0, 10}, {40.01, -100.01, 20}, {40.0, -100.2, 5}};
    const auto inside = p.BlocksInside(candidates, geo);
    ASSERT_EQ(inside.size(), 2u);
    EXPECT_EQ(inside[0].RecNo, 20);  // ascending RecNo
    EXPECT_EQ(inside[1].RecNo, 30);
    EXPECT_FALSE(Polygon().LatLonBox(n, s, e, w, geo));
}

TEST(Polygon, BlocksInsideAnOffCentreShapeKeepNorthAndWestApart)
{
    // An L-shaped outline west and north of its origin (x west, y north, km):
    // a block 8 km west and 1 km north is in, one 1 km west and 8 km north is
    // out, which a swap of the two axes would turn round.
    const GeoCalc geo(false);
    Polygon p;
    p.SetZeroLat(44.0);
    p.SetZeroLon(-93.0);
    for (const auto& [x, y] : std::initializer_list<std::pair<float, float>>{
             {2, -3}, {12, -3}, {12, 4}, {6, 4}, {6, 11}, {3, 11}, {3, 2}, {2, 2}})
        p.AddPoint(x, y);
    struct Case {
        double west_km, north_km;
        bool in;
    } cases[] = {{8, 1, true}, {1, 8, false}, {5, 8, true}, {9, 4.5, false}, {10, -2, true}, {-2, 10, false}};
    std::vector<CensusBlock_Type> candidates;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        double lat = 0, lon = 0;
        geo.LocalToLatLon(44.0, -93.0, cases[i].north_km, -cases[i].west_km, lat, lon);
        candidates.push_back({lat, lon, i});
    }
    std::vector<int> want, got;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        if (cases[i].in)
            want.push_back(i);
    for (const auto& b : p.BlocksInside(candidates, geo))
        got.push_back(b.RecNo);
    EXPECT_EQ(got, want);
}

// ---- points by latitude and longitude: the one rule ----

#include "tests/testmain/OffCentreShape.h"

namespace {

// 0.005-degree cells; the cell holding each point of the off-centre fixture
// holds a count of its own (1000 for the inside point, 200, 30, 4 for the
// decoys), every other cell 0.
class DecoyGrid : public RasterGrid {
public:
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        const double counts[] = {1000, 200, 30, 4};
        for (std::size_t k = 0; k < offcentre::kPoints.size(); ++k)
            if (std::floor(lat / kCell) == std::floor(offcentre::kPoints[k].lat / kCell) &&
                std::floor(lon / kCell) == std::floor(offcentre::kPoints[k].lon / kCell))
                return counts[k];
        return 0.0;
    }
    double CellSize_deg() const override { return kCell; }
    GeoBounds Bounds() const override { return {40, -97, 42, -95}; }
    static constexpr double kCell = 0.005;
};

}  // namespace

TEST(Polygon, PointsByLatitudeAndLongitudeAreInsideOnlyInTheRightAxisOrder)
{
    const Polygon p = offcentre::Shape();
    for (const bool spherical : {false, true}) {
        const GeoCalc geo(spherical);
        std::vector<CensusBlock_Type> blocks;
        std::int32_t rec = 0;
        for (const auto& c : offcentre::kPoints) {
            EXPECT_EQ(p.ContainsLatLon(c.lat, c.lon, geo), c.inside) << c.name << (spherical ? " (sphere)" : "");
            blocks.push_back({c.lat, c.lon, ++rec});
        }
        // Census blocks: only the first; the grid's people: only its cell's.
        const auto inside = p.BlocksInside(blocks, geo);
        ASSERT_EQ(inside.size(), 1u);
        EXPECT_EQ(inside[0].RecNo, 1);
        EXPECT_EQ(p.CalcPop(DecoyGrid(), geo), 1000);
    }
}

#include "app/contours/editor/CalcERP.h"
#include "app/contours/editor/EditorCommon.h"
#include "app/contours/editor/ManualContour.h"
#include "app/contours/editor/PopArea.h"
#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"
#include "tests/app/contours/ContourFixture.h"
#include "tests/app/contours/reports/FakeCensus.h"

#include <cmath>
#include <stdexcept>

namespace {

using EditorLogicTest = ctest::ContourTest;

TEST_F(EditorLogicTest, MaximumErpAgainstTheRules)
{
    CalcERPModel m;
    int asked = 0;
    m.askZoneIA = [&asked] {
        ++asked;
        return true;
    };
    // 47 CFR 73.211(b)(1): class maxima at or below the reference HAAT.
    EXPECT_EQ(m.Calc(QStringLiteral("A"), 221, QStringLiteral("100")).maxErp, QStringLiteral("6."));
    EXPECT_EQ(m.Calc(QStringLiteral("C"), 221, QStringLiteral("600")).maxErp, QStringLiteral("100."));
    // Class A at 150 m: the ERP whose 60 dBu F(50,50) contour lies at 28 km.
    const CalcERPResult a150 = m.Calc(QStringLiteral("A"), 221, QStringLiteral("150"));
    EXPECT_LT(a150.maxErp.toDouble(), 6.0);
    EXPECT_NEAR(a150.distance.toDouble(), 28.0, 0.5);
    // Class C at 600 m reaches 92 km; class A at 100 m 28 km.
    EXPECT_NEAR(m.Calc(QStringLiteral("C"), 221, QStringLiteral("600")).distance.toDouble(), 92.0, 0.5);
    EXPECT_NEAR(m.Calc(QStringLiteral("A"), 221, QStringLiteral("100")).distance.toDouble(), 28.0, 0.5);

    // 47 CFR 74.1235(b): a translator at 50 m in the first table 80 W; the
    // zone is asked once per choice of class, not at every keystroke.
    Contour("Con_DXZone", "0");
    m.ClassChanged();
    for (const char* typed : {"5", "50"})
        (void)m.Calc(QStringLiteral("DX"), 221, QString::fromLatin1(typed));
    EXPECT_EQ(m.Calc(QStringLiteral("DX"), 221, QStringLiteral("50")).maxErp, QStringLiteral(".08"));
    EXPECT_EQ(asked, 1);
    m.ClassChanged();
    (void)m.Calc(QStringLiteral("DX"), 221, QStringLiteral("30"));
    EXPECT_EQ(asked, 2);
    Contour("Con_DXZone", "-1");
    EXPECT_EQ(m.Calc(QStringLiteral("DX"), 221, QStringLiteral("30")).maxErp, QStringLiteral(".25"));
    EXPECT_EQ(asked, 2);

    // Classes without a maximum say so; a HAAT that is not a number gives nothing.
    for (const char* cls : {"DM", "DB"}) {
        const CalcERPResult r = m.Calc(QString::fromLatin1(cls), 221, QStringLiteral("50"));
        EXPECT_TRUE(r.maxErp.isEmpty()) << cls;
        EXPECT_TRUE(r.distance.isEmpty()) << cls;
        EXPECT_TRUE(r.note.contains(QStringLiteral("no maximum"))) << cls;
    }
    for (const char* haat : {"", "abc"}) {
        const CalcERPResult r = m.Calc(QStringLiteral("A"), 221, QString::fromLatin1(haat));
        EXPECT_TRUE(r.maxErp.isEmpty() && r.distance.isEmpty() && r.note.isEmpty()) << haat;
    }
    EXPECT_EQ(FormatPointed(0, 3), QStringLiteral("."));
    EXPECT_EQ(FormatPointed(0.25, 3), QStringLiteral(".25"));
    EXPECT_EQ(FormatPointed(28.0004, 3), QStringLiteral("28."));
}

TEST_F(EditorLogicTest, ManualContourRadials)
{
    ManualContourModel m;
    m.SetTypedRadial(3, 10);   // 90 degrees
    auto r = m.MakeRecord(QStringLiteral("  Test 1 "), QStringLiteral("User"), 54, false, 41.824, -71.4128, 65280);
    ASSERT_TRUE(r);
    EXPECT_FLOAT_EQ(r->Dist_to_Cont[0], 5);
    EXPECT_FLOAT_EQ(r->Dist_to_Cont[90], 10);
    EXPECT_NEAR(r->Dist_to_Cont[75], 7.5, 1e-4);
    EXPECT_NEAR(r->Dist_to_Cont[105], 7.5, 1e-4);
    EXPECT_EQ(r->ID, QString(16, QLatin1Char(' ')) + QStringLiteral("*Test 1") + r->ID.right(7));
    EXPECT_EQ(r->Visible, ContourVisible::kFixedShown);
    EXPECT_EQ(r->numRads, 360);
    EXPECT_EQ(r->Adjacency, QStringLiteral("User"));
    // After an Apply only the typed radial moves; Reset gives the shape again.
    m.SetTypedRadial(3, 20);
    EXPECT_NEAR(m.MakeRecord(QStringLiteral("a"), {}, 54, false, 0, 0, 0)->Dist_to_Cont[75], 7.5, 1e-4);
    m.Reset();
    EXPECT_NEAR(m.MakeRecord(QStringLiteral("a"), {}, 54, false, 0, 0, 0)->Dist_to_Cont[75], 12.5, 1e-4);
    // A radial below 0 is refused, not kept as 0.
    EXPECT_THROW(m.SetTypedRadial(0, -4), std::out_of_range);
    EXPECT_FLOAT_EQ(m.TypedRadial(0), 5);

    m.Circle(12.5f);
    r = m.MakeRecord(QStringLiteral("c"), {}, 1, true, 0, 0, 0);
    for (float d : r->Dist_to_Cont)
        ASSERT_FLOAT_EQ(d, 12.5f);
    EXPECT_FLOAT_EQ(r->dBu, 60);   // 1 mV/m
    EXPECT_FALSE(m.MakeRecord(QStringLiteral("c"), {}, 0, true, 0, 0, 0));   // 0 mV/m has no level

    struct Case {
        double bearing;
        int radial;
    };
    for (const Case c : {Case{45, 45}, Case{359.6, 0}, Case{0.4, 0}}) {
        ASSERT_TRUE(m.Line(c.bearing, 30)) << c.bearing;
        r = m.MakeRecord(QStringLiteral("l"), {}, 54, false, 0, 0, 0);
        EXPECT_FLOAT_EQ(r->Dist_to_Cont[static_cast<std::size_t>(c.radial)], 30) << c.bearing;
        EXPECT_FLOAT_EQ(r->Dist_to_Cont[static_cast<std::size_t>(c.radial + 1)], 0) << c.bearing;
    }
    EXPECT_FALSE(m.Line(361, 30));
    EXPECT_FALSE(m.Line(-1, 30));
}

// A census of fixed points, each one person, at latitude/longitude.
class PointCensus final : public IPopulationSource {
public:
    std::vector<std::pair<double, double>> points;
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon&) override { return std::nullopt; }
    std::optional<std::int32_t> P1Total(const Polygon& poly) override
    {
        std::vector<CensusBlock_Type> c;
        for (std::size_t i = 0; i < points.size(); ++i) {
            CensusBlock_Type b{};
            b.RecNo = static_cast<std::int32_t>(i + 1);
            b.Lat = points[i].first;
            b.Lon = points[i].second;
            c.push_back(b);
        }
        const auto inside = poly.BlocksInside(c);
        if (inside.empty())
            return std::nullopt;
        return static_cast<std::int32_t>(inside.size());
    }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }
};

FMContourInfo Circle(double lat, double lon, float km, const QString& name)
{
    ManualContourModel m;
    m.Circle(km);
    return *m.MakeRecord(name, {}, 60, false, lat, lon, 0);
}

TEST_F(EditorLogicTest, PopulationAreaAndOverlap)
{
    const FMContourInfo c30 = Circle(41.8240, -71.4128, 30, QStringLiteral("Providence"));
    // Measured on the WGS-84 ellipsoid its 73.208 points lie on: the 30 km
    // circle at 41.824 N (KPD_lat 111.06829, KPD_lon 83.08095 km/degree
    // against the ellipsoid's M pi/180 = 111.06987 and N cos(lat) pi/180 =
    // 83.07867) is pi 30² x 0.999987, its 360-sided outline x sin(1°)/(pi/180)
    // = 0.999949 of that: pi 30² x 0.999936.
    EXPECT_NEAR(ContourAreaKm2(c30), M_PI * 30 * 30 * 0.999936, M_PI * 30 * 30 * 0.0001);

    auto census = std::make_shared<PointCensus>();
    // Three people inside (the centre, 10 km and 25 km north), two outside.
    census->points = {{41.8240, -71.4128}, {41.9140, -71.4128}, {42.0490, -71.4128}, {42.2, -71.4128},
                      {41.8240, -70.9}};
    SetPopulationSource(census);
    ::Contour shape = BuildContourShape(c30, c30.Site.Lat(), c30.Site.Lon());
    EXPECT_EQ(CensusBlockPopulation(shape.MyPolygon), 3);

    const FMContourInfo far = Circle(43.0, -71.4128, 10, QStringLiteral("Far"));
    const FMContourInfo inner = Circle(41.8240, -71.4128, 8, QStringLiteral("Inner"));
    EXPECT_FALSE(MeasureOverlap(c30, far, 41.8240, -71.4128, true).overlap);
    const OverlapFigures in = MeasureOverlap(c30, inner, 41.8240, -71.4128, true);
    ASSERT_TRUE(in.overlap);
    EXPECT_NEAR(in.areaKm2, ContourAreaKm2(inner), ContourAreaKm2(inner) * 0.002);
    EXPECT_EQ(in.blockPopulation, 1);
    SetPopulationSource(nullptr);
    EXPECT_FALSE(MeasureOverlap(c30, inner, 41.8240, -71.4128, true).blockPopulation);

    // The record under edit is never its own partner, whatever its label.
    std::vector<FMContourInfo> list = {c30, inner, c30};
    const auto choices = OverlapChoices(list, 0);
    ASSERT_EQ(choices.size(), 2u);
    EXPECT_EQ(choices[1].index, 2);
    EXPECT_EQ(choices[1].text, QStringLiteral("*Providence - User"));
    EXPECT_EQ(FormatAreaKm2(2827.43), QStringLiteral("2,827.4 km\u00B2"));
}

TEST(EditorOverlapList, EntryToListIndex)
{
    // Entry 0 is the empty one; entries 1.. name the other contours, here the
    // list's 3rd, 1st and 5th records of a list of 4 (the 5th since gone).
    const std::vector<int> index{2, 0, 4};
    struct Case {
        int entry;
        int listIndex;
    };
    const Case cases[] = {{0, -1}, {1, 2}, {2, 0}, {3, -1}, {4, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(PickedOverlap(c.entry, index, 4), c.listIndex) << c.entry;
}

TEST_F(EditorLogicTest, SpreadPopulationBesideTheBlocks)
{
    struct Case {
        bool spreadOn;
        std::optional<long long> spread;
        bool blocksOn;
        std::optional<long long> blocks;
        const char* text;
    };
    const Case cases[] = {
        {true, 1234567, false, std::nullopt, "1,234,567"},
        {false, std::nullopt, true, 916330, "[916,330]"},
        {true, 12, true, 7, "12 - [7]"},
        {true, std::nullopt, true, std::nullopt, "n/a - [n/a]"},
        {false, 5, false, 5, "n/a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PopCountText(c.spreadOn, c.spread, c.blocksOn, c.blocks), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(PopCountText(true, 3, true, 2, QStringLiteral(" :: ")), QStringLiteral("3 :: [2]"));

    const FMContourInfo c30 = Circle(41.8240, -71.4128, 30, QStringLiteral("Providence"));
    const FMContourInfo inner = Circle(41.8240, -71.4128, 8, QStringLiteral("Inner"));
    auto census = std::make_shared<fakecensus::BlockCensus>();
    // 500 people at the centre, 40 at 20 km north, 9 beyond the contour.
    census->grid.people = {{41.8240, -71.4128, 500},
                           {fakecensus::NorthOf(41.8240, 20), -71.4128, 40},
                           {fakecensus::NorthOf(41.8240, 45), -71.4128, 9}};
    census->blocks = {{41.8240, -71.4128, fakecensus::Counts({{0, 3}})}};
    SetPopulationSource(census);
    EXPECT_EQ(ContourPopCountText(c30, true, true), QStringLiteral("540 - [3]"));
    EXPECT_EQ(ContourPopCountText(c30, true, false), QStringLiteral("540"));
    const OverlapFigures f = MeasureOverlap(c30, inner, 41.8240, -71.4128, true, true);
    EXPECT_EQ(f.spreadPopulation, 500);
    EXPECT_EQ(f.blockPopulation, 3);
    census->withGrid = false;
    EXPECT_EQ(ContourPopCountText(c30, true, false), QStringLiteral("n/a"));
    EXPECT_FALSE(MeasureOverlap(c30, inner, 41.8240, -71.4128, true, true).spreadPopulation);
    SetPopulationSource(nullptr);
}

}  // namespace

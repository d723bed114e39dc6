#include "ContourFixture.h"

#include "app/contours/LocalContour.h"

#include <cmath>

namespace {

using LocalContourTest = ctest::ContourTest;

// A record on flat terrain at sea level (every radial averages 0 m).
FMContourInfo FlatRecord(float erpKw, float amslM)
{
    FMContourInfo r;
    r.ant = QStringLiteral("Omni");
    r.APat.fill(1.0f);
    r.mERP = erpKw;
    r.Ant_AMSL = amslM;
    r.Ant_HAAT = amslM;
    r.Curve = 0;
    r.dBu = 60;
    r.Chan = 250;
    r.Visible = -1;
    r.numRads = 8;   // plays no part: all 360 radials are computed
    r.Radial_HAT.fill(0.0f);
    r.Dist_to_Cont.fill(-5.0f);
    return r;
}

TEST_F(LocalContourTest, ClassReferenceDistancesOnFlatTerrain)
{
    // 47 CFR 73.211(b)(1): the class maximum ERP at the reference HAAT puts
    // the 60 dBu F(50,50) contour at the class reference distance (km).
    struct Case {
        float kw, haat, km;
    };
    for (const Case c : {Case{6, 100, 28}, Case{25, 100, 39}, Case{50, 150, 52}, Case{100, 299, 72},
                         Case{100, 600, 92}}) {
        FMContourInfo r = FlatRecord(c.kw, c.haat);
        UpdateLocalContour(r);
        for (int b : {0, 45, 180, 359})
            EXPECT_NEAR(r.Dist_to_Cont[static_cast<std::size_t>(b)], c.km, 0.5) << c.kw << " kW " << c.haat << " m";
    }
}

TEST_F(LocalContourTest, PatternTurnsClockwiseByRotation)
{
    FMContourInfo r = FlatRecord(6, 100);
    r.ant = QStringLiteral("omni");   // not exactly "Omni": a directional record
    r.APat.fill(0.5f);
    r.APat[0] = 1.0f;
    struct Case {
        int rot, fullBearing;
    };
    for (const Case c : {Case{90, 90}, Case{360, 0}, Case{-10, 350}, Case{5000, 320}}) {
        r.ant_rot = static_cast<std::int16_t>(c.rot);
        UpdateLocalContour(r);
        const auto full = static_cast<std::size_t>(c.fullBearing);
        EXPECT_NEAR(r.Dist_to_Cont[full], 28, 0.5) << c.rot;
        // A relative field of 0.5 is a quarter of the power: a shorter reach.
        EXPECT_LT(r.Dist_to_Cont[(full + 1) % 360], 22) << c.rot;
    }
    // The pattern of a record whose pattern was not found is not used.
    r.Visible = ContourVisible::kAntennaError;
    UpdateLocalContour(r);
    EXPECT_FLOAT_EQ(r.Dist_to_Cont[1], r.Dist_to_Cont[0]);
}

TEST_F(LocalContourTest, RadialWithoutPowerAndDerivedLevels)
{
    FMContourInfo r = FlatRecord(6, 100);
    r.ant = QStringLiteral("DA");
    r.APat.fill(1.0f);
    r.APat[10] = 0.0f;
    UpdateLocalContour(r);
    EXPECT_NEAR(r.Dist_to_Cont[10], 0.001, 1e-6);

    // The coverage set of a 50:10 contour: always F(50,50), the record kept.
    r.Curve = 1;
    const FMContourInfo at70 = LocalContourAtLevel(r, 70);
    const FMContourInfo at54 = LocalContourAtLevel(r, 54);
    EXPECT_EQ(at70.Curve, 0);
    EXPECT_FLOAT_EQ(at70.dBu, 70);
    EXPECT_LT(at70.Dist_to_Cont[0], 28);
    EXPECT_GT(at54.Dist_to_Cont[0], 28);
    EXPECT_EQ(r.Curve, 1);
    EXPECT_FLOAT_EQ(r.dBu, 60);
}

}  // namespace

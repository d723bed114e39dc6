#include "app/antenna/modAntMap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 360-radial omni contour of radius km about (lat, lon).
FMContourInfo Circle(const QString& name, double lat, double lon, float km, std::int16_t numRads = 360)
{
    FMContourInfo c;
    c.ID = MakeContourID(name, 1234);
    c.Site = GeoPlace::Nad83(lat, lon);
    c.numRads = numRads;
    c.Visible = -1;
    c.Adjacency = QStringLiteral("Protected");
    c.Dist_to_Cont.fill(km);
    c.APat.fill(1.0f);
    c.ant = QStringLiteral("Omni");
    return c;
}

antmap::MapFrame Frame(double lat, double lon, double widthKm, double heightKm)
{
    antmap::MapFrame f;
    f.centerLat = lat;
    f.centerLon = lon;
    f.widthKm = widthKm;
    f.heightKm = heightKm;
    f.kmPerMM = 0.9;
    return f;
}

}  // namespace

TEST(modAntMap, ScaleOfSliderAndFrameSize)
{
    EXPECT_EQ(antmap::MapScaleOfSlider(250), QStringLiteral("900,000"));
    EXPECT_EQ(antmap::MapScaleOfSlider(5), QStringLiteral("18,000"));
    EXPECT_EQ(antmap::MapScaleOfSlider(500), QStringLiteral("1,800,000"));
    for (const QString& scale : {QStringLiteral("900000"), QStringLiteral("900,000")}) {
        antmap::MapFrame f;
        f.Rescale(scale, 7200, 3600);
        EXPECT_NEAR(f.widthKm, 114.2857, 1e-3);  // 7200 x 900,000 / 56,700,000
        EXPECT_NEAR(f.heightKm, 57.1429, 1e-3);
        EXPECT_NEAR(f.kmPerMM, 0.9, 1e-3);        // one millimetre at 1:900,000
    }
    antmap::MapFrame bad;
    bad.Rescale(QStringLiteral("scale"), 7200, 3600);
    EXPECT_EQ(bad.kmPerMM, 1.0);  // never 0
}

TEST(modAntMap, ViewEdgesAreIncluded)
{
    const auto f0 = Frame(40, -100, 100, 100);
    double x = 0, y = 0;
    f0.Project(40, -99.5, x, y);
    ASSERT_LT(x, 0);  // east is negative x
    // The view's right edge exactly on the site: drawn; a metre beyond: not.
    const auto f = Frame(40, -100, 2 * std::abs(x), 100);
    FMContourInfo c = Circle(QStringLiteral("*KAAA"), 40, -99.5, 10, 0);
    auto out = antmap::ContourOutline(c, f);
    ASSERT_TRUE(out.dot.has_value());
    EXPECT_NEAR(out.dotRadiusKm, 0.45, 1e-9);
    EXPECT_TRUE(out.segments.empty());  // no radials: the dot alone
    const auto tight = Frame(40, -100, 2 * std::abs(x) - 0.002, 100);
    EXPECT_FALSE(antmap::ContourOutline(c, tight).dot.has_value());
    c.ID = MakeContourID(QStringLiteral("KAAA"), 1234);
    EXPECT_FALSE(antmap::ContourOutline(c, f).dot.has_value());  // no leading "*": no dot
    c.ID = MakeContourID(QStringLiteral("*KAAA"), 1234);
    c.Visible = 0;
    EXPECT_FALSE(antmap::ContourOutline(c, f).dot.has_value());
}

TEST(modAntMap, OutlineVerticesWidthsAndSkippedSegments)
{
    const auto f = Frame(40, -100, 200, 200);
    struct Case {
        QString name;
        std::int16_t numRads;
        std::size_t segments;
        int width;
    };
    const Case cases[] = {
        {QStringLiteral("KAAA"), 360, 360, 1},   // bearings 1..359 and the closing line
        {QStringLiteral("KAAA*"), 72, 73, 3},    // bearings 1, 6, ..., 356 and the closing line
        {QStringLiteral("*KAAA*"), 8, 9, 3},
    };
    for (const Case& c : cases) {
        const auto out = antmap::ContourOutline(Circle(c.name, 40, -100, 30, c.numRads), f);
        EXPECT_EQ(out.segments.size(), c.segments) << c.name.toStdString();
        EXPECT_EQ(out.lineWidth, c.width) << c.name.toStdString();
        // Segments join end to start and the outline closes on bearing 0 (due north).
        EXPECT_NEAR(out.segments.front().y1, 30, 0.1);
        EXPECT_NEAR(out.segments.front().x1, 0, 0.1);
        EXPECT_DOUBLE_EQ(out.segments.back().x2, out.segments.front().x1);
        EXPECT_DOUBLE_EQ(out.segments.back().y2, out.segments.front().y1);
    }
    // Only bearing 0 reaches far outside a 100 km view: the two segments
    // touching it are drawn in full, none is dropped that has an end inside.
    FMContourInfo far = Circle(QStringLiteral("KBBB"), 40, -100, 30);
    far.Dist_to_Cont[0] = 500;
    const auto out = antmap::ContourOutline(far, Frame(40, -100, 100, 100));
    EXPECT_EQ(out.segments.size(), 360u);
    EXPECT_NEAR(out.segments.front().y1, 500, 1);
    // Everything outside the view: nothing drawn, even segments that cross it.
    FMContourInfo huge = Circle(QStringLiteral("KCCC"), 40, -100, 300, 8);
    EXPECT_TRUE(antmap::ContourOutline(huge, Frame(40, -100, 100, 100)).segments.empty());
}

TEST(modAntMap, MouseReadOutBearingAndField)
{
    const auto f = Frame(40, -100, 100, 100);
    std::array<float, 360> p;
    p.fill(1.0f);
    p[90] = 0.5f;
    p[0] = 0.0f;
    // 10 km due east of the site (x is west-positive).
    auto r = antmap::MouseReadOut(f, -10, 0, 40, -100, p, 0);
    EXPECT_EQ(r.az, 90);
    EXPECT_EQ(r.azText, QStringLiteral("090"));
    EXPECT_EQ(r.fieldText, QStringLiteral("0.500"));
    EXPECT_EQ(r.dBText, QStringLiteral("-6.0"));
    EXPECT_GT(r.mouseLon, -100);
    EXPECT_NEAR(r.mouseLat, 40, 0.01);
    // Turned 90 degrees clockwise, true bearing 180 carries antenna azimuth 90.
    r = antmap::MouseReadOut(f, 0, -10, 40, -100, p, 90);
    EXPECT_EQ(r.azText, QStringLiteral("180"));
    EXPECT_EQ(r.fieldText, QStringLiteral("0.500"));
    // Bearing 359.6 reads 000, where the field is 0: no dB.
    r = antmap::MouseReadOut(f, 10 * std::tan(0.4 * M_PI / 180), 10, 40, -100, p, 0);
    EXPECT_EQ(r.azText, QStringLiteral("000"));
    EXPECT_EQ(r.fieldText, QStringLiteral("0.000"));
    EXPECT_EQ(r.dBText, QString());
}

TEST(modAntMap, HoverTipNamesTheNearestEdge)
{
    const GeoCalc& geo = GeoCalc::Instance();
    double lat = 0, lon = 0;
    geo.DestinationPoint(40, -100, lat, lon, 20.0, 90.0);  // 20 km east of the first site
    std::vector<FMContourInfo> group{Circle(QStringLiteral("KAAA"), 40, -100, 20.2f),
                                     Circle(QStringLiteral("KBBB"), 40, -100, 19.9f),
                                     Circle(QStringLiteral("KCCC"), 40, -100, 20.1f)};
    group[0].Adjacency = QStringLiteral("Interfering");
    // Tolerance 0.45 km: all three are in; KBBB's edge (0.1 km) and KCCC's
    // (0.1 km) are equally close, and KBBB comes first.
    EXPECT_EQ(antmap::NearContourTip(group, lat, lon, 0.9), QStringLiteral("KBBB: Protected"));
    group[1].Visible = 0;  // hidden contours are never named
    EXPECT_EQ(antmap::NearContourTip(group, lat, lon, 0.9), QStringLiteral("KCCC: Protected"));
    EXPECT_EQ(antmap::NearContourTip(group, lat, lon, 0.1), QString());  // none within 0.05 km
    EXPECT_EQ(antmap::NearContourTip(std::vector<FMContourInfo>{}, lat, lon, 0.9), QString());
    // A 72-radial contour is matched on the degree of the bearing: its
    // distances are held per degree.
    FMContourInfo coarse = Circle(QStringLiteral("KDDD"), 40, -100, 50, 72);
    coarse.Dist_to_Cont[90] = 20.0f;
    EXPECT_EQ(antmap::NearContourTip(std::vector<FMContourInfo>{coarse}, lat, lon, 0.9), QStringLiteral("KDDD: Protected"));
}

TEST(modAntMap, LoadedPatternFloorsOnlyTheBadValues)
{
    std::array<float, 360> a;
    a.fill(0.8f);
    a[200] = 0.0f;
    a[201] = -0.5f;
    a[202] = std::nanf("");
    const auto p = antmap::LoadedPattern(a);
    EXPECT_FLOAT_EQ(p[200], 0.001f);
    EXPECT_FLOAT_EQ(p[201], 0.001f);
    EXPECT_FLOAT_EQ(p[202], 0.001f);
    EXPECT_FLOAT_EQ(p[199], 0.8f);
    EXPECT_FLOAT_EQ(p[0], 0.8f);
}

TEST(modAntMap, DistancesFromThePatternFollowTheFccCurves)
{
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_LimitFreespace"), QStringLiteral("0"));
    // 47 CFR 73.211(b)(1): a class C1 station (100 kW, 299 m) reaches its
    // 60 dBu F(50,50) contour at the reference distance of 72 km; class A
    // (6 kW, 100 m) at 28 km.
    FMContourInfo c = Circle(QStringLiteral("KAAA"), 40, -100, 1);
    c.mERP = 100;
    c.Ant_AMSL = 1299;
    c.Radial_HAT.fill(1000);
    c.dBu = 60;
    c.Chan = 250;
    c.Curve = 0;
    c.APat[0] = 0.5f;  // ignored for an omni antenna
    antmap::GetDistToContourInfo(c);
    EXPECT_NEAR(c.Dist_to_Cont[0], 72, 0.6);
    EXPECT_FLOAT_EQ(c.Dist_to_Cont[0], c.Dist_to_Cont[180]);

    FMContourInfo a = c;
    a.mERP = 24;  // 6 kW on the bearing where the relative field is 0.5
    a.ant = QStringLiteral("123");
    a.Ant_AMSL = 1100;
    a.ant_rot = 10;
    antmap::GetDistToContourInfo(a);
    EXPECT_NEAR(a.Dist_to_Cont[10], 28, 0.6);  // antenna azimuth 0 turned to 10
    EXPECT_GT(a.Dist_to_Cont[11], a.Dist_to_Cont[10]);
    EXPECT_FLOAT_EQ(a.Dist_to_Cont[0], a.Dist_to_Cont[11]);

    FMContourInfo few = c;
    few.numRads = 7;
    few.Dist_to_Cont.fill(3.0f);
    antmap::GetDistToContourInfo(few);
    EXPECT_FLOAT_EQ(few.Dist_to_Cont[100], 3.0f);  // 7 radials or fewer keep their distances
}

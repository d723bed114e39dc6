#include "app/allocation/modDrawHitTests.h"
#include "app/draw/clsArrow.h"
#include "app/draw/clsMapLabel.h"
#include "platform/tools/GeoCalc.h"

#include <gtest/gtest.h>

namespace {

std::pair<double, double> East(double km)
{
    double la = 0, lo = 0;
    GeoCalc::Instance().DestinationPoint(30.0, -81.0, la, lo, km, 90.0);
    return {la, lo};
}

void AddLabel(const char* key, double km, bool visible)
{
    auto l = std::make_shared<clsMapLabel>();
    const auto p = East(km);
    l->SetKey(QString::fromLatin1(key));
    l->SetYLat(p.first);
    l->SetXLon(p.second);
    l->SetVisible(visible);
    gMapLabels().Add(l, QString::fromLatin1(key));
}

std::shared_ptr<clsArrow> Line(const char* key, double startKm, double endKm, bool visible)
{
    auto a = std::make_shared<clsArrow>();
    const auto s = East(startKm);
    const auto e = East(endKm);
    a->SetKey(QString::fromLatin1(key));
    a->SetYStartLat(s.first);
    a->SetXStartLon(s.second);
    a->SetYEndLat(e.first);
    a->SetXEndLon(e.second);
    a->SetVisible(visible);
    return a;
}

TEST(DrawHitTests, NearestLabelOrTheKeyOfANewOne)
{
    ResetDrawLayer();
    auto r = modDrawHitTests::MouseNearLabel(30.0, -81.0);
    EXPECT_EQ(r.dist, 999);
    EXPECT_EQ(r.item, QStringLiteral("1"));
    AddLabel("a", 2.0, false);
    AddLabel("b", 3.0, false);
    AddLabel("c", 4.0, false);
    r = modDrawHitTests::MouseNearLabel(30.0, -81.0);
    EXPECT_EQ(r.item, QStringLiteral("4"));
    AddLabel("d", 5.0, true);
    AddLabel("e", 5.0, true);
    r = modDrawHitTests::MouseNearLabel(30.0, -81.0);
    EXPECT_EQ(r.item, QStringLiteral("d"));
    EXPECT_NEAR(r.dist, 5.0, 0.01);
}

TEST(DrawHitTests, NearestGrabPointOfALine)
{
    ResetDrawLayer();
    struct Case {
        double start, end;
        bool visible;
        bool editSet;
        int grabIn;
        const char* item;
        int grab;
    };
    const Case cases[] = {
        {3.0, 3.0, true, false, 2, "L", 0},    // zero length: the start
        {-4.0, 4.0, true, false, 2, "L", 1},   // the middle at the pointer
        {10.0, 2.0, true, false, 0, "L", 2},   // the end nearest
        {1.0, 2.0, false, false, 2, "2", 2},   // hidden: nothing found, grab kept
        {1.0, 2.0, false, true, 2, "L", 0},    // hidden but in the edit set
    };
    for (const auto& c : cases) {
        auto lines = std::make_shared<ArrowCollection>();
        lines->Add(Line("L", c.start, c.end, c.visible), QStringLiteral("L"));
        gEditLines() = c.editSet ? lines : nullptr;
        const auto r = modDrawHitTests::MouseNearArrow(*lines, 30.0, -81.0, c.grabIn);
        EXPECT_EQ(r.item, QString::fromLatin1(c.item)) << c.start << " " << c.end;
        EXPECT_EQ(r.grabPoint, c.grab) << c.start << " " << c.end;
    }
    gEditLines() = nullptr;
}

}  // namespace

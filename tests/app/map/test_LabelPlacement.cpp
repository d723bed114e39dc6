#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/modLabelPlacement.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace maplabels;

namespace {

struct LabelPlacement : ::testing::Test {
    QImage image{400, 300, QImage::Format_RGB32};
    std::shared_ptr<DrawSurface> map = std::make_shared<DrawSurface>(image);
    QImage image2{400, 300, QImage::Format_RGB32};
    std::shared_ptr<DrawSurface> other = std::make_shared<DrawSurface>(image2);

    void SetUp() override
    {
        gPlacedLabels().clear();
        map->Name = "Map1";
        other->Name = "Picture1";
        SetPBoxDefault(*map);
        SetPBoxDefault(*other);
    }
    void TearDown() override
    {
        gPlacedLabels().clear();
        Settings().DeleteSetting(Globals().AppTitle, "Map", "PermLabelOverlap");
    }
    std::shared_ptr<clsLabelOverlap> Label(const std::shared_ptr<DrawSurface>& s, const QString& text, double x,
                                           double y)
    {
        auto l = std::make_shared<clsLabelOverlap>();
        l->SetPBox(s);
        l->SetText(text);
        l->Setx1(static_cast<float>(x));
        l->Sety1(static_cast<float>(y));
        return l;
    }
};

TEST(Between, StrictInEitherOrder)
{
    struct Case {
        double x, a, b;
        bool expected;
    };
    const Case cases[] = {{5, 0, 10, true},   {5, 10, 0, true},    {0.5, 1, 0, true},
                          {0, 0, 10, false},  {10, 0, 10, false},  {3, 3, 3, false}, {-1, 0, 10, false}};
    for (const auto& c : cases)
        EXPECT_EQ(Between(c.x, c.a, c.b), c.expected) << c.x << " " << c.a << " " << c.b;
}

TEST_F(LabelPlacement, OverlapCases)
{
    const double w = map->TextWidth("WXYZ");
    const double h = map->TextHeight("WXYZ");
    const double hw = map->TextHeight("WXYZWXYZWXYZ");
    struct Case {
        const char* name;
        QString placedText;
        double px, py;
        QString text;
        double x, y;
        double p;
        bool expected;
    };
    const Case cases[] = {
        {"same point", "WXYZ", 100, 100, "WXYZ", 100, 100, 1, true},
        {"touching edge", "WXYZ", 100, 100, "WXYZ", 100 + w, 100, 1, false},
        {"apart", "WXYZ", 100, 100, "WXYZ", 250, 200, 1, false},
        {"corner inside", "WXYZ", 100, 100, "WXYZ", 100 + w / 2, 100 + h / 2, 1, true},
        {"same columns, shifted down", "WXYZ", 100, 100, "WXYZ", 100, 100 + h / 2, 1, false},
        {"small inside large", "WXYZWXYZWXYZ", 100, 100, "I", 100 + w, 100 + hw / 4, 1, true},
        {"half overlap allowed at 0.5", "WXYZ", 100, 100, "WXYZ", 100 + w * 0.6, 100, 0.5, false},
        {"same point at 0.5", "WXYZ", 100, 100, "WXYZ", 100, 100, 0.5, true},
        {"switched off at 0", "WXYZ", 100, 100, "WXYZ", 100, 100, 0, false},
    };
    for (const auto& c : cases) {
        gPlacedLabels().clear();
        gPlacedLabels().push_back(Label(map, c.placedText, c.px, c.py));
        EXPECT_EQ(DoesLabelOverlap(*Label(map, c.text, c.x, c.y), c.p), c.expected) << c.name;
    }
}

TEST_F(LabelPlacement, CrossingBoxesWithoutCornersInside)
{
    // A wide flat box across a narrow tall one: no corner of either lies
    // strictly inside the other, so they do not count as overlapping.
    const QString wide = "WWWWWWWWWW";
    const QString tall = "I\nI\nI\nI\nI\nI";
    const double w = map->TextWidth(wide);
    const double h = map->TextHeight(wide);
    ASSERT_LT(map->TextWidth(tall), w / 2);
    gPlacedLabels().push_back(Label(map, wide, 100, 100 + 2 * h));
    EXPECT_FALSE(DoesLabelOverlap(*Label(map, tall, 100 + w / 2, 100), 1));
}

TEST_F(LabelPlacement, TargetsAreKeptApartAndClearedByName)
{
    gPlacedLabels().push_back(Label(map, "KAAA", 10, 10));
    EXPECT_FALSE(DoesLabelOverlap(*Label(other, "KAAA", 10, 10), 1));
    EXPECT_TRUE(DoesLabelOverlap(*Label(map, "KAAA", 10, 10)));  // default p = 1

    QImage pimg(100, 100, QImage::Format_RGB32);
    auto printer = std::make_shared<DrawSurface>(pimg, true);
    printer->Name = "Picture1";
    gPlacedLabels().push_back(Label(other, "KBBB", 10, 10));
    gPlacedLabels().push_back(Label(printer, "KCCC", 10, 10));
    ClearAllLabels("Map1");
    ASSERT_EQ(gPlacedLabels().size(), 1u);
    EXPECT_EQ(gPlacedLabels()[0]->Text(), "KBBB");
}

TEST_F(LabelPlacement, PermittedOverlapSetting)
{
    struct Case {
        const char* stored;
        double expected;
    };
    const Case cases[] = {{"0.5", 0.5}, {"0", 0}, {"-2", -2}, {"abc", 0}, {"0.75 of a box", 0.75}};
    for (const auto& c : cases) {
        Settings().SaveSetting(Globals().AppTitle, "Map", "PermLabelOverlap", QString::fromUtf8(c.stored));
        EXPECT_FLOAT_EQ(static_cast<float>(PermittedOverlap()), static_cast<float>(c.expected)) << c.stored;
    }
    Settings().DeleteSetting(Globals().AppTitle, "Map", "PermLabelOverlap");
    EXPECT_EQ(PermittedOverlap(), 1.0);
}

}  // namespace

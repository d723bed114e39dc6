/*
 * Exercises DoesLabelOverlap and the helpers around it against gPlacedLabels, the shared list of
 * texts already placed. A test builds a label with the fixture, pushes it to that list itself,
 * then asks whether a further label collides with it. Small tables pin single outcomes, while the
 * last test replays a long mixed sequence and compares each answer with OverlapsAnyPlaced, a plain
 * walk over the list. As the list outlives a test, the fixture empties it before and after.
 */
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/map/modLabelPlacement.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <random>

#include <gtest/gtest.h>

using namespace maplabels;

namespace {

struct LabelPlacement : ::testing::Test {
    QImage image{400, 300, QImage::Format_RGB32};
    // Members initialise in declaration order, so each image has to stay above the surface
    // constructed from it.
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
        // Settings outlive the fixture too; a stored overlap left behind would change what a later
        // reader of PermittedOverlap gets.
        Settings().DeleteSetting(Globals().AppTitle, "Map", "PermLabelOverlap");
    }
    // Builds a label whose top left corner is (x, y), but does not place it: the caller decides
    // whether it goes into gPlacedLabels.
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
    // The bounds may come in descending order, as in {5, 10, 0}. A value equal to a bound is
    // outside, so the empty range {3, 3, 3} holds nothing.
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
    // Strict comparison explains the less obvious rows. Shifted straight down, both boxes share
    // their left and right edges, so no corner is strictly inside and the answer is false. At the
    // same point the corners coincide, which counts as a hit by itself. At 0.5 each box shrinks to
    // its middle half: the placed one spans 100 + 0.25w to 100 + 0.75w, the new one starts at 100
    // + 0.85w, and they stay apart.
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
    // Keeps the tall box within the wide one's columns: it starts at the middle, so with w = 80 it
    // runs from 140 to less than 180, the wide box's right edge.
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
    // Shares its name with the other surface, yet KCCC must go when "Map1" is cleared while KBBB
    // stays, so the name alone does not decide what is removed.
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
    // A leading number is used and the rest ignored, text without one reads as 0, and a negative
    // value comes back unclamped.
    const Case cases[] = {{"0.5", 0.5}, {"0", 0}, {"-2", -2}, {"abc", 0}, {"0.75 of a box", 0.75}};
    for (const auto& c : cases) {
        Settings().SaveSetting(Globals().AppTitle, "Map", "PermLabelOverlap", QString::fromUtf8(c.stored));
        EXPECT_FLOAT_EQ(static_cast<float>(PermittedOverlap()), static_cast<float>(c.expected)) << c.stored;
    }
    // With nothing stored the result is 1, unlike the 0 that unreadable text gives.
    Settings().DeleteSetting(Globals().AppTitle, "Map", "PermLabelOverlap");
    EXPECT_EQ(PermittedOverlap(), 1.0);
}

}  // namespace

namespace {

// The overlap test written out over every placed text, from the public
// pieces: the reference for the test's own bookkeeping.
bool OverlapsAnyPlaced(const clsLabelOverlap& c, double p)
{
    struct B {
        double x1, y1, x2, y2;
    };
    // Shrinks the text's box about its centre to the share p. With x1 = 100, w = 40 and p = 0.5 it
    // spans 110 to 130. Sizes are measured anew at each call, so a font change also affects texts
    // placed earlier.
    auto box = [p](const clsLabelOverlap& l) {
        const DrawSurface& s = *l.PBox();
        const double w = MapTextWidth(s, l.Text()), h = MapTextHeight(s, l.Text());
        const double x1 = l.x1() + (1.0 - p) * w / 2.0, y1 = l.y1() + (1.0 - p) * h / 2.0;
        return B{x1, y1, x1 + p * w, y1 + p * h};
    };
    auto cornerInside = [](const B& a, const B& b) {
        return (Between(a.x1, b.x1, b.x2) || Between(a.x2, b.x1, b.x2)) &&
               (Between(a.y1, b.y1, b.y2) || Between(a.y2, b.y1, b.y2));
    };
    const B a = box(c);
    for (const auto& l : gPlacedLabels()) {
        // Surfaces are compared by identity, not by name.
        if (!l || l->PBox() != c.PBox())
            continue;
        const B b = box(*l);
        // Both directions are needed, since a large box around a small one has no corner inside
        // it. The equality checks catch coinciding boxes, which the strict test misses. At p = 0
        // two texts at one point would still match here, whereas DoesLabelOverlap must answer
        // false, so use this reference only with p above 0.
        if (cornerInside(a, b) || cornerInside(b, a) || (b.x1 == a.x1 && b.y1 == a.y1) ||
            (b.x2 == a.x2 && b.y2 == a.y2))
            return true;
    }
    return false;
}

}  // namespace

TEST_F(LabelPlacement, ManyTextsAreTestedAsAgainstEveryPlacedText)
{
    // Texts of several lengths on two surfaces at random points of a 400 x
    // 300 map and on a grid of exact positions (so edges meet exactly),
    // under two permitted overlaps, with a text of the list forgotten, a
    // list cleared half-way and a font changed between rounds.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> x(-20, 420), y(-20, 320);
    const QString texts[] = {"I", "WXYZ", "KABC-FM", "WXYZWXYZWXYZWXYZWXYZ", ""};
    // Measured once, before the font change, so the grid keeps its spacing in the later rounds.
    const double w = map->TextWidth("WXYZ"), h = map->TextHeight("WXYZ");
    int placed = 0, refused = 0;
    for (int round = 0; round < 4; ++round) {
        // Rounds 1 and 2 carry on with the list of the round before, so texts placed under one p
        // are tested under the other.
        const double p = round % 2 == 0 ? 1.0 : 0.5;
        if (round == 2) {
            QFont f = map->Font;
            f.setPointSizeF(14);
            map->Font = f;
        }
        if (round == 3)
            gPlacedLabels().clear();
        for (int k = 0; k < 600; ++k) {
            const auto& s = k % 5 == 4 ? other : map;
            const QString& t = texts[static_cast<std::size_t>(k % 5 == 3 ? 4 - round % 2 : k % 4)];
            const bool exact = k % 3 == 0;
            // Every third text sits on the grid, in columns half a text apart and rows one text
            // high: k = 63 gives column 1, row 1, that is (w / 2, h).
            const double px = exact ? (k / 3 % 20) * w / 2 : x(rng), py = exact ? (k / 60 % 10) * h : y(rng);
            const auto l = Label(s, t, px, py);
            const bool want = OverlapsAnyPlaced(*l, p);
            ASSERT_EQ(DoesLabelOverlap(*l, p), want) << round << " " << k << " " << t.toStdString();
            // The reference, not the function under test, decides what joins the list.
            if (want) {
                ++refused;
            } else {
                gPlacedLabels().push_back(l);
                ++placed;
            }
            if (k == 300 && !gPlacedLabels().empty())
                gPlacedLabels().erase(gPlacedLabels().begin() + 1);
        }
    }
    // Guards against a run where nearly all 2400 answers are the same, which would prove little.
    EXPECT_GT(placed, 200);
    EXPECT_GT(refused, 200);
}

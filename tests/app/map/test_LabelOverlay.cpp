// The job's own map labels drawn on an image at 1:1,000,000.
#include "app/map/LabelOverlay.h"

#include "app/draw/DrawLayer.h"
#include "app/draw/clsMapLabel.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using maptest::MapImage;

namespace {

constexpr double kLabelScale = 1'000'000;
constexpr double kLabelLat = 41.0, kLabelLon = -96.0;
constexpr std::int32_t kRed = 0x0000FF;   // 0x00BBGGRR
constexpr std::int32_t kBlue = 0xFF0000;

class LabelOverlayTest : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ResetDrawLayer();
    }
    void TearDown() override
    {
        ResetDrawLayer();
        OverlayTest::TearDown();
    }
    // A label of a 1 x 0.5 inch red box with a blue border, anchored x km
    // west and y km north of the map centre.
    static std::shared_ptr<clsMapLabel> Label(double x_km, double y_km)
    {
        auto l = std::make_shared<clsMapLabel>();
        const ChainPoint p = maptest::AtKm(kLabelLat, kLabelLon, x_km, y_km);
        l->SetXLon(p.lon);
        l->SetYLat(p.lat);
        l->SetText(QStringLiteral("Tower site\r\nproposed"));
        l->SetVisible(true);
        l->SetBackColor(kRed);
        l->SetForeColor(0);
        l->SetBorderColor(kBlue);
        l->SetBoxWidth(1.0f);
        l->SetBoxHeight(0.5f);
        return l;
    }
    static int Count(const MapImage& m, QRgb rgb)
    {
        int n = 0;
        for (int y = 0; y < m.image.height(); ++y)
            for (int x = 0; x < m.image.width(); ++x)
                n += m.Pixel(x, y) == rgb;
        return n;
    }
};

TEST_F(LabelOverlayTest, BoxHangsRightAndDownFromItsAnchorInInches)
{
    MapImage m(400, 300, kLabelScale);
    gMapLabels().Add(Label(0, 0), QStringLiteral("L1"));
    MapOverlays::DrawLabels(*m.surface, m.width_km, m.height_km, kLabelLat, kLabelLon, false);
    // The anchor is the picture's centre (200, 150); 1 x 0.5 inch at 96 dpi.
    EXPECT_EQ(m.Pixel(200 + 80, 150 + 40), 0xFF0000u);   // inside the box: red fill
    EXPECT_EQ(m.Pixel(200 - 10, 150 - 10), 0xFFFFFFu);   // left of and above the anchor: nothing
    EXPECT_EQ(m.Pixel(200 + 110, 150 + 20), 0xFFFFFFu);  // beyond the box's width
    EXPECT_GT(Count(m, 0x0000FF), 100);                  // the blue outline
    const int others = m.Inked() - Count(m, 0xFF0000) - Count(m, 0x0000FF);
    EXPECT_GT(others, 20);                               // the text
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(LabelOverlayTest, WhichLabelsAreDrawn)
{
    struct Case {
        const char* what;
        bool visible;
        double westOfCentre;   // share of the map width
        const char* setting;   // Map/gMapOptLabels; nullptr: not stored
        bool ignoreFlag;
        bool drawn;
    };
    const Case cases[] = {
        {"inside, nothing stored", true, 0.0, nullptr, false, true},
        {"hidden label", false, 0.0, nullptr, false, false},
        {"anchor 1 % beyond the left edge", true, 0.51, nullptr, false, true},
        {"anchor 3 % beyond the left edge", true, 0.53, nullptr, false, false},
        {"layer switched off", true, 0.0, "0", false, false},
        {"layer off but forced", true, 0.0, "0", true, true},
    };
    for (const Case& c : cases) {
        ResetDrawLayer();
        maptest::ClearMapSettings();
        if (c.setting)
            maptest::SetMap("Map", "gMapOptLabels", QString::fromLatin1(c.setting));
        MapImage m(400, 300, kLabelScale);
        auto l = Label(c.westOfCentre * m.width_km, 0);
        l->SetVisible(c.visible);
        gMapLabels().Add(l, QStringLiteral("L1"));
        MapOverlays::DrawLabels(*m.surface, m.width_km, m.height_km, kLabelLat, kLabelLon, c.ignoreFlag);
        EXPECT_EQ(m.Inked() > 0, c.drawn) << c.what;
    }
}

TEST_F(LabelOverlayTest, TransparentLabelWithoutBorderShowsOnlyItsText)
{
    MapImage m(400, 300, kLabelScale);
    auto l = Label(0, 0);
    l->SetTransparent(true);
    l->SetBorderColor(-1);
    gMapLabels().Add(l, QStringLiteral("L1"));
    MapOverlays::DrawLabels(*m.surface, m.width_km, m.height_km, kLabelLat, kLabelLon, false);
    EXPECT_EQ(Count(m, 0xFF0000), 0);
    EXPECT_EQ(Count(m, 0x0000FF), 0);
    EXPECT_GT(m.Inked(), 20);
}

}  // namespace

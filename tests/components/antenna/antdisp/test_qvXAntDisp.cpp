/*
 * Drives the antenna pattern control from code: patterns go in through SetField or SetVertField,
 * ReadOut is given a point in graph coordinates, and results come back through AzChange, the
 * marker position and the drawn image. Spy records the signal, so it has to exist before ReadOut
 * is called. Orientation and units decide how a point is read and where the marker lands, yet the
 * signal carries the relative field in decibel units too. GraphToPixels links graph coordinates to
 * the pixels that the drawing tests inspect.
 */
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The AzChange events a control raised: (az, field) pairs.
struct Spy {
    explicit Spy(qvXAntDisp* d)
    {
        // The captured this stays valid because the QObject member makes a Spy impossible to copy
        // or move.
        QObject::connect(d, &qvXAntDisp::AzChange, &context, [this](float az, double f) { events.push_back({az, f}); });
    }
    QObject context;  // ends the connection with the spy
    int count() const { return int(events.size()); }
    void clear() { events.clear(); }
    std::vector<std::pair<float, double>> events;
};

std::vector<double> Pattern(double (*f)(int))
{
    std::vector<double> v(360);
    for (int i = 0; i < 360; ++i)
        v[i] = f(i);
    return v;
}

}  // namespace

TEST(qvXAntDisp, FreshControl)
{
    qvXAntDisp d;
    for (int k : {0, 90, 359})
        EXPECT_EQ(d.Field(k), 1.0);
    EXPECT_EQ(d.VertField(0), 1.0);
    EXPECT_EQ(d.VertField(-1), 1.0);
    // Outside the default vertical span the field is 0, not the default 1.
    EXPECT_EQ(d.VertField(3.1f), 0.0);
    EXPECT_EQ(d.Orient(), qvXAntDisp::Azimuth);
    EXPECT_EQ(d.Units(), qvXAntDisp::RelativeField);
}

TEST(qvXAntDisp, FieldWrapsAndSetFieldFloorsWithoutTouchingTheCaller)
{
    qvXAntDisp d;
    std::vector<double> v = Pattern([](int i) { return 0.5 + i / 1000.0; });
    // A negative value comes back as 0.001, while 1.7 shows that there is no cap at 1.
    v[10] = -0.5;
    v[20] = 1.7;
    const std::vector<double> given = v;
    d.SetField(v);
    EXPECT_EQ(v, given);
    EXPECT_EQ(d.Field(10), 0.001);
    EXPECT_EQ(d.Field(20), 1.7);
    EXPECT_EQ(d.Field(-1), d.Field(359));
    // 725 is two full turns plus 5.
    EXPECT_EQ(d.Field(725), d.Field(5));

    // A short array fills what it covers and leaves the orientation alone.
    d.setOrient(qvXAntDisp::Elevation);
    // The array ends at index 358, so azimuth 359 keeps 0.859 from the call before.
    const std::vector<double> shortOne(359, 0.25);
    d.SetField(shortOne);
    EXPECT_EQ(d.Field(358), 0.25);
    EXPECT_EQ(d.Field(359), v[359]);
    EXPECT_EQ(d.Orient(), qvXAntDisp::Elevation);
}

TEST(qvXAntDisp, HorizontalReadOut)
{
    qvXAntDisp d;
    d.resize(300, 300);
    d.SetField(Pattern([](int i) { return 0.2 + i / 500.0; }));
    Spy spy(&d);
    struct Case {
        double x, y;
        float az;
        int k;  // azimuth whose field is reported
    };
    const double r = 0.5;
    auto at = [&](double bearing) {
        const double a = bearing * M_PI / 180.0;
        // Bearings run clockwise from the top, hence sine for x and cosine for y.
        return std::pair(r * std::sin(a), r * std::cos(a));
    };
    // 359.7 is reported as 0, not as 360 or 359.7. At a half degree the azimuth keeps its fraction
    // but the field comes from the lower degree here: 2.5 reads azimuth 2, where rounding halves
    // up would read 3.
    const Case cases[] = {
        {0.5, 0, 90, 90},
        {0, -0.5, 180, 180},
        {-0.5, 0, 270, 270},
        {at(359.7).first, at(359.7).second, 0, 0},
        {at(0.5).first, at(0.5).second, 0.5f, 0},
        {at(2.5).first, at(2.5).second, 2.5f, 2},
    };
    for (const Case& c : cases) {
        spy.clear();
        d.ReadOut(c.x, c.y);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_NEAR(spy.events[0].first, c.az, 1e-3);
        EXPECT_EQ(spy.events[0].second, d.Field(c.k));
    }
    // At (0.5, 0) the marker sits on the curve at azimuth 90.
    d.ReadOut(0.5, 0);
    // The marker's radius is the field at that azimuth, 0.2 + 90 / 500 = 0.38, not the 0.5 passed
    // in.
    EXPECT_NEAR(d.MarkerX(), d.Field(90), 1e-12);
    EXPECT_NEAR(d.MarkerY(), 0.0, 1e-12);
    spy.clear();
    // The centre has no bearing, so no event is raised.
    d.ReadOut(0, 0);
    EXPECT_EQ(spy.count(), 0);
}

TEST(qvXAntDisp, DecibelRings)
{
    qvXAntDisp d;
    d.setUnits(qvXAntDisp::deciBel);
    struct Case {
        double field, ring;
    };
    // A ring spans 20 dB, so ring = 3 + log10(field): 0.1 is -20 dB and lands on 2, and 0.001 is
    // -60 dB, the centre.
    for (const Case c : {Case{1.0, 3.0}, Case{0.1, 2.0}, Case{0.01, 1.0}, Case{0.001, 0.0}}) {
        std::vector<double> v(360, 1.0);
        v[90] = c.field;
        d.SetField(v);
        // A new spy on each pass starts at 0, so the count covers this ReadOut alone.
        Spy spy(&d);
        d.ReadOut(1.0, 0.0);
        EXPECT_NEAR(d.MarkerX(), c.ring, 1e-9) << c.field;
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.events[0].second, c.field);  // reported as relative field
    }
}

TEST(qvXAntDisp, VerticalField)
{
    qvXAntDisp d;
    // Bounds -20 .. 1850 tenths: held to 180 degrees at the top.
    std::vector<double> v(1871);
    for (std::size_t k = 0; k < v.size(); ++k)
        v[k] = 1.0 - k / 2000.0;
    d.SetVertField(-20, v);
    EXPECT_FLOAT_EQ(d.VertMin(), -2.0f);
    EXPECT_FLOAT_EQ(d.VertMax(), 180.0f);
    EXPECT_EQ(d.Orient(), qvXAntDisp::Elevation);
    // Element k belongs to tenth -20 + k: 3.04 degrees rounds to tenth 30, which is element 50.
    EXPECT_DOUBLE_EQ(d.VertField(3.04f), v[30 + 20]);
    EXPECT_DOUBLE_EQ(d.VertField(180.0f), v[1800 + 20]);
    EXPECT_EQ(d.VertField(180.1f), 0.0);

    std::vector<double> wide(1900, 0.5);
    wide[1] = 0.0;  // -179.9 degrees: floored
    // 1900 values from -1800 would cover -180.0 to 9.9 degrees, but the low bound is held at
    // -179.9, which makes wide[1] the first element in use.
    d.SetVertField(-1800, wide);
    EXPECT_FLOAT_EQ(d.VertMin(), -179.9f);
    EXPECT_EQ(d.VertField(-179.9f), 0.001);

    const std::vector<double> small = {0.2, 0.4, 0.6, 0.8, 1.0};  // 1.0 .. 1.4 degrees
    d.SetVertField(10, small);
    Spy spy(&d);
    // In elevation x is in degrees. The event gives the angle in tenths and unrounded, 12.3,
    // though the field is that of a whole tenth.
    d.ReadOut(1.23, 0.5);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_NEAR(spy.events[0].first, 12.3f, 1e-4);
    EXPECT_EQ(spy.events[0].second, 0.6);  // the nearest tenth, 1.2 degrees
    d.ReadOut(0.5, 0.5);  // left of VertMin
    EXPECT_EQ(spy.count(), 1);
}

TEST(qvXAntDisp, StaysSquareAndDrawsTheDefaultUnitCircleBlue)
{
    qvXAntDisp d;
    // Qt holds back a hidden widget's resize event until it is shown, so show() comes before the
    // size that is checked at once.
    d.show();
    d.resize(3000, 2000);
    EXPECT_EQ(d.size(), QSize(3000, 3000));

    d.resize(223, 223);
    d.setText(QStringLiteral("12.5"));
    const QImage& img = d.Surface();
    ASSERT_EQ(img.size(), QSize(223, 223));
    // The east point of the unit circle, a little inside the 2-pixel curve.
    const QPointF east = d.GraphToPixels().map(QPointF(1.0, 0.0));
    bool blue = false;
    // Rounding can move the curve by a pixel, so four neighbours are tried and one clearly blue
    // pixel is enough.
    for (int dx = -2; dx <= 1; ++dx) {
        const QColor c = img.pixelColor(int(east.x()) + dx, int(east.y()));
        blue = blue || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
    }
    EXPECT_TRUE(blue);
}

TEST(qvXAntDisp, WrongColourCountMakesEverySegmentBlue)
{
    qvXAntDisp d;
    d.resize(200, 200);
    d.setHPatColor(std::vector<std::uint32_t>(360, 0x0000FF));  // red everywhere
    const QPointF east = d.GraphToPixels().map(QPointF(1.0, 0.0));
    auto reddest = [&] {
        // Red minus blue is measured, not red alone, because a white pixel is full of red as well.
        int best = 0;
        for (int dx = -2; dx <= 1; ++dx)
            best = std::max(best, d.Surface().pixelColor(int(east.x()) + dx, int(east.y())).red() -
                                      d.Surface().pixelColor(int(east.x()) + dx, int(east.y())).blue());
        return best;
    };
    EXPECT_GT(reddest(), 100);
    // 359 colours do not match the 360 segments, so the list is not applied even in part and the
    // east point loses its red.
    d.setHPatColor(std::vector<std::uint32_t>(359, 0x0000FF));
    d.setText(QString());  // repaint with the colours as they now are
    EXPECT_LT(reddest(), 50);
}

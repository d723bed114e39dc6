// Circles, Min/Max, the memory surface and transparent copy, the bitmap
// colour copy, the label overlap record and mouse hover tracking.
#include "DrawTestSupport.h"

#include "app/draw/clsLabelOverlap.h"
#include "app/draw/windows/clsMouseTrack.h"
#include "app/draw/modBMP.h"
#include "app/draw/modCircle.h"
#include "app/draw/modGDI.h"

#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <iterator>
#include <vector>

using namespace modCircle;

namespace {

// Colours are written as 0x00BBGGRR, with red in the lowest byte, so 0x0000FF is pure red. Image
// pixels use Qt's own order, which is why comparisons go through VbToQColor first.
constexpr std::int32_t kRed = 0x0000FF;

// A 200 x 200 pixel map surface with its origin at the centre, 20 units wide.
struct MapSurface {
    // With the defaults, 200 pixels span 20 units, so one unit is 10 pixels and the point (5, 0)
    // falls at about pixel (150, 100). The scale runs from (-halfWidth, halfWidth) at the top left
    // to (halfWidth, -halfWidth), so y grows upwards as on a map.
    explicit MapSurface(int pixels = 200, double halfWidth = 10.0) : image(pixels, pixels, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        surface = std::make_unique<DrawSurface>(image);
        surface->Scale(-halfWidth, halfWidth, halfWidth, -halfWidth);
    }
    // Counts exact matches over the whole image, so a pixel blended with its background is not
    // counted.
    int Count(std::int32_t colour)
    {
        // Drawing has to be finished before the image is read. The tests call Count and Near
        // repeatedly on one surface, so End must bear being called again.
        surface->End();
        int n = 0;
        const QRgb want = VbToQColor(colour).rgb();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == want;
        return n;
    }
    // Searches the 5 x 5 block around the point. That margin absorbs the truncation to whole
    // pixels and the pen's rounding, and positions off the image are skipped, so points on the
    // map's edge may be asked for.
    bool Near(double ux, double uy, std::int32_t colour)  // a pixel of the colour within 2 px
    {
        surface->End();
        const int px = static_cast<int>(surface->ToPixelX(ux)), py = static_cast<int>(surface->ToPixelY(uy));
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (image.valid(px + dx, py + dy) && image.pixel(px + dx, py + dy) == VbToQColor(colour).rgb())
                    return true;
        return false;
    }
    // Must stay declared before the surface that paints on it: members are destroyed in reverse
    // order, so the surface goes while its image still exists.
    QImage image;
    std::unique_ptr<DrawSurface> surface;
};

// Runs a nested event loop for the given time, so timers keep firing while the test waits. A plain
// sleep would block this thread and the hover timer with it.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

class DrawingServices : public DrawTest {};

TEST_F(DrawingServices, DrawCircleOutlineAndSettings)
{
    MapSurface m;
    // Mode and fill style start out different from what is expected below, so the checks show that
    // DrawCircle itself sets them and leaves them set.
    m.surface->DrawMode = vbXorPen;
    m.surface->FillStyle = vbFSSolid;
    DrawCircle(*m.surface, 0, 0, 5, kRed);
    EXPECT_EQ(m.surface->ForeColor, kRed);
    EXPECT_EQ(m.surface->FillStyle, vbFSTransparent);
    EXPECT_EQ(m.surface->DrawMode, vbCopyPen);
    EXPECT_TRUE(m.Near(5, 0, kRed));
    EXPECT_TRUE(m.Near(0, -5, kRed));
    // The untouched centre tells an outline from a filled disc.
    EXPECT_FALSE(m.Near(0, 0, kRed));
}

TEST_F(DrawingServices, DrawCircleSizes)
{
    {
        MapSurface m;  // radius 0: only the point itself
        DrawCircle(*m.surface, 2, 2, 0, kRed);
        EXPECT_TRUE(m.Near(2, 2, kRed));
        EXPECT_LE(m.Count(kRed), 4);
    }
    {
        MapSurface m;  // a huge ring centred far off the map crosses it at x = 5
        DrawCircle(*m.surface, 1000, 0, 995, kRed);
        EXPECT_TRUE(m.Near(5, 0, kRed));
    }
    {
        MapSurface m;  // wholly outside: nothing shows
        DrawCircle(*m.surface, 1000, 1000, 10, kRed);
        EXPECT_EQ(m.Count(kRed), 0);
    }
}

// The ring laid down at once on an image is the chord-by-chord drawing,
// pixel for pixel: centres between pixels, rings from a dot to larger than
// the picture, crossing its edges, pen widths 1 to 4, over other drawing.
TEST_F(DrawingServices, DrawCircleOnAnImageIsTheChordDrawingPixelForPixel)
{
    // The cases include a dot of about 0.6 pixel (radius 0.06), a ring over the right edge (9.5 +
    // 1.7 = 11.2, past 10), a huge one whose left side is at 1000 - 995.2 = 4.8, and one of radius
    // 30 that passes outside the corners, which are about 14.1 units from the centre.
    struct Case {
        double x, y, radius;
    } cases[] = {{0, 0, 5},          {0.37, -1.21, 2.5}, {3.05, 4.4, 0.3}, {9.5, 0, 1.7},  {-9.9, 9.9, 4},
                 {0.011, 0.013, 0.06}, {1000, 0, 995.2}, {0, 0, 30},      {2.2, -3.3, 0}, {-4.44, 1.01, 12.5}};
    std::vector<Case> all(std::begin(cases), std::end(cases));
    // And a spread of marker-sized rings at odd places.
    for (int i = 0; i < 40; ++i)
        all.push_back({std::fmod(i * 2.718281, 14.0) - 7.0, std::fmod(i * 3.141592, 14.0) - 7.0, 0.5 + std::fmod(i * 0.7071, 4.0)});
    for (int width = 1; width <= 4; ++width) {
        for (const Case& c : all) {
            // 211 pixels over 20 units is 10.55 pixels a unit, so even the centre (0, 0) falls
            // between pixels, at 105.5.
            MapSurface fast(211), chords(211);
            // Both surfaces get the same green line and the same pen width, so a difference in the
            // images can come only from the ring.
            for (MapSurface* m : {&fast, &chords}) {
                m->surface->DrawWidth = 1;
                m->surface->Line(-10, -3, 10, 3, 0x00FF00);   // the ring goes over what is there
                m->surface->DrawWidth = width;
            }
            DrawCircle(*fast.surface, c.x, c.y, c.radius, kRed);
            DrawCircleByChords(*chords.surface, c.x, c.y, c.radius, kRed);
            // The two ways must also agree on the current point they leave behind, which the
            // pixels alone would not show.
            EXPECT_DOUBLE_EQ(fast.surface->CurrentX, chords.surface->CurrentX);
            EXPECT_DOUBLE_EQ(fast.surface->CurrentY, chords.surface->CurrentY);
            fast.surface->End();
            chords.surface->End();
            EXPECT_TRUE(fast.image == chords.image) << "width " << width << " at " << c.x << ", " << c.y << " r " << c.radius;
        }
    }
}

TEST_F(DrawingServices, DrawFillCircleChoosesByPixelRadius)
{
    // 400 px at 96 dpi is 6000 twips; 40 units wide gives 10 pixels a unit.
    {
        MapSurface m(400, 20.0);
        DrawFillCircle(*m.surface, 0, 0, 5, kRed, vbFSSolid);  // 50 px: the circle method
        EXPECT_EQ(m.surface->FillColor, kRed);
        EXPECT_EQ(m.surface->FillStyle, vbFSSolid);
        EXPECT_TRUE(m.Near(0, 0, kRed));
        // The expected area is 3.14159 * 2500, about 7854 pixels. The margin of 400, roughly 5 %,
        // allows for how the rim is rounded to pixels.
        EXPECT_NEAR(m.Count(kRed), 3.14159 * 50 * 50, 400);
    }
    {
        MapSurface m(400, 20.0);  // above 4000 px: columns, solid whatever the style
        // The radius is 20000 * 10 = 200000 pixels. The disc's right edge lies at -20010 + 20000 =
        // -10 and is almost straight over the map's height, so x = -15 is inside at both y = 0 and
        // y = 15, while x = -5 is outside.
        DrawFillCircle(*m.surface, -20010, 0, 20000, kRed, vbFSTransparent);
        EXPECT_TRUE(m.Near(-15, 0, kRed));
        EXPECT_TRUE(m.Near(-15, 15, kRed));
        EXPECT_FALSE(m.Near(-5, 0, kRed));
        EXPECT_EQ(m.surface->FillStyle, vbFSTransparent);
    }
    {
        MapSurface m(400, 20.0);  // wholly right of +|ScaleWidth|
        // The left edge is at 20050 - 20000 = 50, beyond a ScaleWidth of 40, so the disc can be
        // dropped without drawing a column.
        DrawFillCircle(*m.surface, 20050, 0, 20000, kRed, vbFSSolid);
        EXPECT_EQ(m.Count(kRed), 0);
    }
}

TEST_F(DrawingServices, MinAndMax)
{
    EXPECT_EQ(Min(3, 5), 3);
    EXPECT_EQ(Min(4, 6, 2), 2);
    EXPECT_EQ(Max(4, 6, 2), 6);
    EXPECT_EQ(Max(2.0, 3.0), 3.0);
    // A tie gives the second value itself; numbers compare by value.
    const VariantValue five16(std::int16_t{5}), five32(std::int32_t{5});
    EXPECT_EQ(Min(five16, five32), five32);
    EXPECT_EQ(Min(VariantValue(3.5), VariantValue(std::int32_t{5})), VariantValue(3.5));
    EXPECT_EQ(Max(VariantValue(std::int32_t{2}), VariantValue(3.0f)), VariantValue(3.0f));
    EXPECT_EQ(Max(VariantValue(std::int32_t{2}), VariantValue(3.0f), VariantValue(std::string())), VariantValue(3.0f));
    EXPECT_EQ(Min(VariantValue(std::int32_t{4}), VariantValue(std::int32_t{6}), VariantValue(std::int32_t{2})),
              VariantValue(std::int32_t{2}));
}

TEST_F(DrawingServices, MemorySurfaceAndTransparentCopy)
{
    MapSurface m;
    modGDI::MemorySurface mem;
    // A width of zero is refused and the record stays without a surface. The same record is then
    // used again for the call that succeeds.
    EXPECT_FALSE(modGDI::CreateMemoryDC(*m.surface, 0, 10, mem));
    EXPECT_EQ(mem.surface, nullptr);
    ASSERT_TRUE(modGDI::CreateMemoryDC(*m.surface, 20, 10, mem));
    ASSERT_NE(mem.surface, nullptr);
    EXPECT_EQ(mem.image.width(), 20);
    EXPECT_EQ(mem.surface->LogicalDpiX(), m.surface->LogicalDpiX());
    // The block covers the left half of the 20 x 10 image, roughly columns 0 to 9, so column 5 is
    // red and column 15 stays white.
    mem.surface->Line(0, 0, 9, 9, kRed, BoxMode::BF);  // a red block, the rest white
    mem.surface->End();

    m.surface->Line(-10, 10, 10, -10, 0x00FF00, BoxMode::BF);  // green map
    // The target point (-10, 10) is the map's top left corner, pixel (0, 0), so pixels of the
    // small image keep their coordinates on the map and can be checked directly at (5, 5) and (15,
    // 5).
    modGDI::TransparentCopy(*m.surface, -10, 10, mem.image, 0xFFFFFF);
    m.surface->End();
    EXPECT_EQ(m.image.pixel(5, 5), VbToQColor(kRed).rgb());
    EXPECT_EQ(m.image.pixel(15, 5), VbToQColor(0x00FF00).rgb());  // white left out
}

namespace {

// A 24-bit bottom-up bitmap; pixels given as 0x00BBGGRR, padding bytes as given.
QByteArray Bitmap(int width, const std::vector<std::vector<std::int32_t>>& rows, char padding)
{
    // Bitmap rows are filled up to a multiple of 4 bytes. A row has 3 * width bytes, and adding
    // width % 4 completes it: width 3 gives 9 + 3 = 12, width 4 gives 12 + 0.
    const int pad = width % 4;
    const int rowLength = 3 * width + pad;
    Bytes b;
    // The pixels start at 54, after a 14-byte file header and a 40-byte info header. The size
    // field counts headers and padded rows.
    b.raw("BM").i32(54 + rowLength * static_cast<int>(rows.size())).i16(0).i16(0).i32(54);
    b.i32(40).i32(width).i32(static_cast<std::int32_t>(rows.size())).i16(1).i16(24).i32(0).i32(0).i32(0).i32(0).i32(0).i32(0);
    // Rows are written in the order given, and a positive height means bottom-up, so the first row
    // is the lowest line of the picture.
    for (const auto& row : rows) {
        for (std::int32_t c : row) {
            b.b.append(static_cast<char>((c >> 16) & 0xFF));  // blue
            b.b.append(static_cast<char>((c >> 8) & 0xFF));   // green
            b.b.append(static_cast<char>(c & 0xFF));          // red
        }
        b.b.append(QByteArray(pad, padding));
    }
    return b.b;
}

}  // namespace

TEST_F(DrawingServices, ReplaceColorInBMP)
{
    const QString src = Path(QStringLiteral("u.bmp")), dst = Path(QStringLiteral("uwfb.bmp"));
    // The extra bytes follow the pixel rows. The expected target has none of them, so the copy
    // must end with the last row that the header announces.
    WriteAll(src, Bitmap(3, {{0, kRed, 0}, {0xFFFFFF, 0, 0xFF0000}}, '\0') + QByteArray("tail"));
    ASSERT_TRUE(modBMP::ReplaceColorInBMP(src, dst, 0, 0xFFFFFF));
    EXPECT_EQ(ReadAll(dst), Bitmap(3, {{0xFFFFFF, kRed, 0xFFFFFF}, {0xFFFFFF, 0xFFFFFF, 0xFF0000}}, '\0'));

    WriteAll(src, Bitmap(3, {{0, 0, 0}}, '\x07'));  // padding copied as read
    ASSERT_TRUE(modBMP::ReplaceColorInBMP(src, dst, 0, 0xFFFFFF));
    EXPECT_EQ(ReadAll(dst), Bitmap(3, {{0xFFFFFF, 0xFFFFFF, 0xFFFFFF}}, '\x07'));

    WriteAll(src, Bitmap(4, {{0, kRed, 0, kRed}}, '\0'));  // no padding
    // The colours are swapped round here, so black is now the replacement and not the colour
    // looked for.
    ASSERT_TRUE(modBMP::ReplaceColorInBMP(src, dst, kRed, 0));
    EXPECT_EQ(ReadAll(dst).size(), 54 + 12);
    EXPECT_EQ(ReadAll(dst), Bitmap(4, {{0, 0, 0, 0}}, '\0'));

    const QString none = Path(QStringLiteral("none.bmp")), noneOut = Path(QStringLiteral("nonewfb.bmp"));
    // A source that does not exist gives false, and no target file may be created on the way.
    EXPECT_FALSE(modBMP::ReplaceColorInBMP(none, noneOut, 0, 0xFFFFFF));
    EXPECT_FALSE(QFile::exists(noneOut));

    // The whole file would be 54 + 2 * 12 = 78 bytes. Cut to 60, it ends 6 bytes into the first
    // row.
    WriteAll(src, Bitmap(3, {{0, 0, 0}, {0, 0, 0}}, '\0').left(60));  // short source: no partial target
    const QString partial = Path(QStringLiteral("partial.bmp"));
    EXPECT_FALSE(modBMP::ReplaceColorInBMP(src, partial, 0, 0xFFFFFF));
    EXPECT_FALSE(QFile::exists(partial));
}

TEST_F(DrawingServices, LabelOverlapRecord)
{
    QImage image(10, 10, QImage::Format_RGB32);  // outlives the surface the record holds
    clsLabelOverlap r;
    EXPECT_EQ(r.PBox(), nullptr);
    EXPECT_TRUE(r.Text().isEmpty());
    EXPECT_EQ(r.x1(), 0.0f);
    EXPECT_EQ(r.y2(), 0.0f);
    auto surface = std::make_shared<DrawSurface>(image);
    surface->Name = QStringLiteral("Map1");
    r.SetPBox(surface);
    EXPECT_EQ(r.PBox().get(), surface.get());
    EXPECT_EQ(r.PBox()->Name, QStringLiteral("Map1"));
    EXPECT_FALSE(r.PBox()->IsPrinter());
    // -3.25 has an exact float form, so the comparison can be exact.
    r.Setx1(-3.25f);
    EXPECT_EQ(r.x1(), -3.25f);
    r.SetText(QStringLiteral("KABC"));
    EXPECT_EQ(r.Text(), QStringLiteral("KABC"));
}

TEST_F(DrawingServices, MouseTrackMethodsAndMasks)
{
    QWidget w;
    clsMouseTrack t;
    t.AttachMouseTracking(&w, -1);
    // Asking for -1 ends up as method 0, whereas 7 is kept as given.
    EXPECT_EQ(t.Method(), 0);
    t.AttachMouseTracking(&w, 7);
    EXPECT_EQ(t.Method(), 7);
    clsMouseTrack none;
    // Attaching to no widget and then detaching must pass quietly and leave tracking off.
    none.AttachMouseTracking(nullptr, -1);
    none.DetachMouseTracking();
    EXPECT_FALSE(none.Tracking());

    struct Case {
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers mods;
        int button, shift;
    };
    // The masks are sums of bits. Control alone gives 2 and Shift alone gives 1, so both together
    // give 3. No button gives 0.
    for (const auto& c : {Case{Qt::LeftButton, Qt::ControlModifier, 1, 2},
                          Case{Qt::RightButton | Qt::MiddleButton, Qt::ShiftModifier, 6, 1},
                          Case{Qt::NoButton, Qt::ShiftModifier | Qt::ControlModifier, 0, 3}}) {
        EXPECT_EQ(clsMouseTrack::ButtonMask(c.buttons), c.button);
        EXPECT_EQ(clsMouseTrack::ShiftMask(c.mods), c.shift);
    }
}

TEST_F(DrawingServices, MouseTrackHoverAndLeave)
{
    QWidget w;
    w.resize(100, 100);
    w.show();
    clsMouseTrack t;
    // A hover time of 20 ms against the 80 ms wait below leaves slack for a slow machine.
    t.HoverTimeMs = 20;
    int hovers = 0, leaves = 0, button = -1, shift = -1;
    float hx = 0, hy = 0;
    QObject::connect(&t, &clsMouseTrack::MouseHover, [&](int b, int s, float x, float y) {
        ++hovers;
        button = b;
        shift = s;
        hx = x;
        hy = y;
    });
    QObject::connect(&t, &clsMouseTrack::MouseLeave, [&] { ++leaves; });
    t.AttachMouseTracking(&w, -1);
    t.StartMouseTracking();
    // Starting again while armed must not add a second hover; the count of 1 below depends on it.
    t.StartMouseTracking();  // armed once
    EXPECT_TRUE(t.Tracking());
    // A move event names no button that caused it. The held Left button is in the separate state
    // argument, which is where the expected mask of 1 comes from; Control gives the 2.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 6), QPointF(5, 6), Qt::NoButton, Qt::LeftButton,
                     Qt::ControlModifier);
    QApplication::sendEvent(&w, &move);
    Wait(80);
    EXPECT_EQ(hovers, 1);
    EXPECT_EQ(button, 1);
    EXPECT_EQ(shift, 2);
    EXPECT_EQ(hx, 5.0f);
    EXPECT_EQ(hy, 6.0f);
    // A hover ends the tracking, so a new start is needed before another hover or leave is
    // reported.
    EXPECT_FALSE(t.Tracking());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&w, &leave);
    EXPECT_EQ(leaves, 0);  // not armed
    t.StartMouseTracking();
    QApplication::sendEvent(&w, &leave);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(t.Tracking());
    EXPECT_EQ(hovers, 1);
}

TEST_F(DrawingServices, MouseTrackCapture)
{
    QWidget w;
    w.resize(100, 100);
    w.show();
    clsMouseTrack t;
    int leaves = 0;
    QObject::connect(&t, &clsMouseTrack::MouseLeave, [&] { ++leaves; });
    t.AttachMouseTracking(&w, 2);
    EXPECT_EQ(t.Method(), 2);
    t.StartMouseTracking();
    // The point (-5, -5) lies outside the 100 x 100 widget. With a button held this does not yet
    // count as leaving.
    QMouseEvent held(QEvent::MouseMove, QPointF(-5, -5), QPointF(-5, -5), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &held);
    EXPECT_EQ(leaves, 0);  // a button is held: the capture stays
    EXPECT_TRUE(t.Tracking());
    // The same position without a button is a leave: it is reported once and tracking ends.
    QMouseEvent free(QEvent::MouseMove, QPointF(-5, -5), QPointF(-5, -5), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &free);
    EXPECT_EQ(leaves, 1);
    EXPECT_FALSE(t.Tracking());
    t.DetachMouseTracking();
}

/*
 * Draws on small in-memory images through a DrawSurface, then reads pixels back or compares whole
 * pictures. WhiteImage supplies the blank picture, and At reads a pixel in the same integer form
 * as the vb colour constants, so drawn and expected colours compare directly. Where the surface
 * sits in an inner block, or End is called, its drawing is finished before the image is examined.
 * Where exact text matters, QFontMetricsF or a plain QPainter on an equal image gives the expected
 * result.
 */
#include "platform/ui/DrawSurface.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <numbers>

namespace {

QImage WhiteImage(int w = 40, int h = 30)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A QImage made from a size holds uninitialised pixels, so without this fill the checks for
    // untouched white would be random.
    img.fill(Qt::white);
    return img;
}

// Qt packs a pixel with red in the high byte while the vb constants keep it in the low one; going
// through QColor turns a red pixel into 0x0000FF, equal to vbRed.
std::int32_t At(const QImage& img, int x, int y)
{
    return QColorToVb(QColor::fromRgb(img.pixel(x, y)));
}

}  // namespace

TEST(VbColor, RgbValuesKeepRedInTheLowByte)
{
    EXPECT_EQ(RGB(255, 0, 0), 0x0000FF);
    EXPECT_EQ(RGB(0, 0, 255), 0xFF0000);
    // RGB(10, 20, 30) is 10 + 20 * 256 + 30 * 65536 = 0x1E140A; three different parts would show
    // up any swap on the way there or back.
    EXPECT_EQ(QColorToVb(VbToQColor(RGB(10, 20, 30))), RGB(10, 20, 30));
    EXPECT_EQ(VbToQColor(vbRed), QColor(255, 0, 0));
}

TEST(DrawSurface, LineColoursItsPixelsAndMovesTheCurrentPoint)
{
    QImage img = WhiteImage();
    {
        DrawSurface s(img);
        s.Line(2, 5, 20, 5, vbRed);
        EXPECT_EQ(s.CurrentX, 20);
        EXPECT_EQ(s.CurrentY, 5);
        s.ForeColor = vbBlue;
        s.LineTo(20, 15);  // Line -(20, 15) from the current point
    }
    // Stops at 19 because the pixel (20, 5) belongs to both lines, and the blue one is drawn
    // later.
    for (int x : {2, 10, 19})
        EXPECT_EQ(At(img, x, 5), vbRed) << x;
    EXPECT_EQ(At(img, 10, 6), vbWhite);
    EXPECT_EQ(At(img, 20, 10), vbBlue);
    EXPECT_EQ(At(img, 20, 15), vbBlue);
}

TEST(DrawSurface, BoxOutlineAndFilledBox)
{
    QImage img = WhiteImage();
    {
        DrawSurface s(img);
        s.Line(2, 2, 10, 8, vbBlack, BoxMode::B);
        s.Line(20, 2, 28, 8, vbGreen, BoxMode::BF);
    }
    // Outline: the four corners and an edge, not the inside.
    for (auto [x, y] : {std::pair{2, 2}, {10, 2}, {2, 8}, {10, 8}, {6, 2}})
        EXPECT_EQ(At(img, x, y), vbBlack) << x << "," << y;
    EXPECT_EQ(At(img, 6, 5), vbWhite);
    // BF: filled with the line colour, corners included.
    for (auto [x, y] : {std::pair{20, 2}, {28, 8}, {24, 5}})
        EXPECT_EQ(At(img, x, y), vbGreen) << x << "," << y;
    // The box includes its far corner at x = 28 and must go no further, so x = 29 stays white.
    EXPECT_EQ(At(img, 29, 5), vbWhite);
}

TEST(DrawSurface, FillAreaFillsInsideTheOutlineOnly)
{
    QImage img = WhiteImage();
    {
        DrawSurface s(img);
        s.FillColor = vbGreen;
        s.FillStyle = vbFSSolid;
        // A right triangle whose slanting side runs along x + y = 22. The point (5, 5) sums to 10
        // and lies inside; (18, 18) sums to 36 and lies outside, though still within the bounding
        // square.
        s.FillArea({QPointF(2, 2), QPointF(20, 2), QPointF(2, 20)});
        s.FillArea({QPointF(30, 25), QPointF(31, 26)});  // no area: nothing
    }
    EXPECT_EQ(At(img, 5, 5), vbGreen);
    EXPECT_EQ(At(img, 18, 18), vbWhite);
    EXPECT_EQ(At(img, 30, 25), vbWhite);
}

TEST(DrawSurface, BoxFillStyleUsesFillColour)
{
    QImage img = WhiteImage();
    {
        DrawSurface s(img);
        // A box drawn with B takes its inside from FillStyle and FillColor and its edge from the
        // colour passed to Line, so one call gives a yellow middle and a black border.
        s.FillStyle = vbFSSolid;
        s.FillColor = vbYellow;
        s.Line(2, 2, 12, 12, vbBlack, BoxMode::B);
    }
    EXPECT_EQ(At(img, 7, 7), vbYellow);
    EXPECT_EQ(At(img, 2, 7), vbBlack);
}

TEST(DrawSurface, XorPenTwiceRestoresAndInvertFlipsThePicture)
{
    QImage img = WhiteImage();
    // One red pixel in the path of the line makes the pen meet two different colours in a single
    // stroke.
    img.setPixelColor(5, 10, QColor(255, 0, 0));
    const QImage before = img.copy();
    {
        DrawSurface s(img);
        s.DrawMode = vbXorPen;
        s.Line(0, 10, 30, 10, RGB(0, 255, 255));
        // white ^ cyan = red; red ^ cyan = white.
        EXPECT_EQ(At(img, 15, 10), RGB(255, 0, 0));
        // Read while the surface is still open: each stroke has to be in the image at once, not
        // only when the surface ends.
        EXPECT_EQ(At(img, 5, 10), RGB(255, 255, 255));
        s.Line(0, 10, 30, 10, RGB(0, 255, 255));
    }
    // For any pixel c and pen p, c ^ p ^ p = c, so the repeated line must bring back every pixel,
    // the red one included.
    EXPECT_EQ(img, before);
    {
        DrawSurface s(img);
        s.DrawMode = vbInvert;
        s.Line(0, 3, 30, 3, vbRed);  // the colour plays no part
    }
    EXPECT_EQ(At(img, 12, 3), vbBlack);
    EXPECT_EQ(At(img, 12, 4), vbWhite);
}

TEST(DrawSurface, NopDrawsNothingButMovesTheCurrentPoint)
{
    QImage img = WhiteImage();
    const QImage before = img.copy();
    {
        DrawSurface s(img);
        s.DrawMode = vbNop;
        s.Line(0, 0, 30, 20, vbBlack);
        // The end of the line becomes the current point although no pixel changed, so a LineTo
        // that follows starts from the same place in any mode.
        EXPECT_EQ(s.CurrentX, 30);
    }
    EXPECT_EQ(img, before);
}

TEST(DrawSurface, UserScaleMapsToPixels)
{
    QImage img = WhiteImage(100, 50);
    DrawSurface s(img);
    // Kilometres about a centre, y up: (-10, 5) top-left, (10, -5) bottom-right.
    s.Scale(-10, 5, 10, -5);
    // The extents are signed, right minus left and bottom minus top: 10 - (-10) = 20 and -5 - 5 =
    // -10. The negative height is what turns y upwards.
    EXPECT_DOUBLE_EQ(s.ScaleWidth(), 20);
    EXPECT_DOUBLE_EQ(s.ScaleHeight(), -10);
    // (0 - (-10)) / 20 * 100 = 50 across, and below (0 - 5) / -10 * 50 = 25 down.
    EXPECT_DOUBLE_EQ(s.ToPixelX(0), 50);
    EXPECT_DOUBLE_EQ(s.ToPixelY(0), 25);
    EXPECT_DOUBLE_EQ(s.ToPixelY(5), 0);
    EXPECT_DOUBLE_EQ(s.FromPixelX(100), 10);
    // A length, not a position: 5 of 50 pixels is a tenth of the 10 units, and it comes out
    // positive although the scale's height is negative.
    EXPECT_DOUBLE_EQ(s.PixelsToScaleY(5), 1);
    s.PSet(0, 0, vbRed);
    EXPECT_EQ(At(img, 50, 25), vbRed);
    EXPECT_EQ(s.Point(0, 0), vbRed);
    // x = 50 maps to pixel (50 + 10) * 5 = 300, beyond the 100 columns. The answer -1 cannot be
    // mistaken for a colour, as those run from 0 to 0xFFFFFF.
    EXPECT_EQ(s.Point(50, 0), -1);  // outside the surface
    // A zero extent is refused, keeping the scale.
    s.Scale(1, 1, 1, 2);
    // Both x values were 1, which would leave a width of 0 to divide by in ToPixelX.
    EXPECT_DOUBLE_EQ(s.ScaleWidth(), 20);
}

TEST(DrawSurface, CircleReachesItsRadiusAndHonoursTheAspect)
{
    QImage img = WhiteImage(60, 60);
    {
        DrawSurface s(img);
        s.Circle(30, 30, 10, vbBlue);
        s.Circle(30, 30, 24, vbRed, 0, 0, 0.5);  // radius 24 across, 12 up and down
    }
    EXPECT_EQ(At(img, 40, 30), vbBlue);
    EXPECT_EQ(At(img, 30, 20), vbBlue);
    EXPECT_EQ(At(img, 30, 25), vbWhite);
    EXPECT_EQ(At(img, 54, 30), vbRed);
    EXPECT_EQ(At(img, 30, 18), vbRed);
    // 30 - 24 = 6 is where the top of the red curve would be if the aspect were ignored.
    EXPECT_NE(At(img, 30, 6), vbRed);
}

TEST(DrawSurface, PieWithNegativeAnglesIsFilled)
{
    QImage img = WhiteImage(60, 60);
    {
        DrawSurface s(img);
        // The minus signs on the angles ask for the radii that close the arc into a slice to fill.
        // The start is -0.0001 because zero has no usable sign.
        s.FillStyle = vbFSSolid;
        s.FillColor = vbGreen;
        // First quadrant (counter-clockwise from 3 o'clock: up and right).
        s.Circle(30, 30, 20, vbBlack, -0.0001, -std::numbers::pi / 2);
    }
    // Eight pixels right and eight up is about 11 from the centre, inside the radius of 20. The
    // next point is its mirror image, inside the full circle but outside the slice.
    EXPECT_EQ(At(img, 38, 22), vbGreen);
    EXPECT_EQ(At(img, 22, 38), vbWhite);
}

TEST(DrawSurface, PrintAdvancesTheCurrentPoint)
{
    QImage img = WhiteImage(200, 100);
    DrawSurface s(img);
    s.CurrentX = 10;
    s.CurrentY = 5;
    const double h = s.TextHeight("Ag");
    const double w = s.TextWidth("WWW");
    EXPECT_GT(h, 0);
    EXPECT_GT(w, 0);
    EXPECT_NEAR(s.TextHeight("a\nb"), 2 * h, 1e-9);
    // With false the line stays open: CurrentX moves on by the text's width. The plain Print after
    // it ends the line, setting CurrentX to 0 and moving CurrentY down one line.
    s.Print("WWW", false);
    EXPECT_NEAR(s.CurrentX, 10 + w, 1e-9);
    s.Print("next");
    EXPECT_EQ(s.CurrentX, 0);
    EXPECT_NEAR(s.CurrentY, 5 + h, 1e-9);
    s.End();
    // Something dark was drawn where the text went.
    bool inked = false;
    // Covers only the box of the first text, as "next" starts at 10 + w. One dark pixel is enough,
    // since glyph shapes depend on the installed fonts.
    for (int x = 10; x < 10 + static_cast<int>(w); ++x)
        for (int y = 5; y < 5 + static_cast<int>(h); ++y)
            inked = inked || QColor::fromRgb(img.pixel(x, y)).lightness() < 128;
    EXPECT_TRUE(inked);
}

// Widths are kept per font and resolution: taking turns among more fonts
// than are kept, and changing a font in place, every width still equals
// the font's own metrics.
TEST(DrawSurface, TextWidthsFollowEveryFontChange)
{
    QImage img = WhiteImage(200, 100);
    DrawSurface s(img);
    const QString texts[] = {QStringLiteral("W1234"), QStringLiteral("iiii"), QStringLiteral("KXYZ-FM")};
    // Reads s.Font at each call, so it follows the changes made in place; passing the image makes
    // the metrics use its resolution.
    auto expected = [&](const QString& t) { return QFontMetricsF(s.Font, &img).horizontalAdvance(t); };
    // Twelve sizes, 6 to 28, come round three times, so each font is measured again after eleven
    // others. Bold goes with sizes divisible by 4: 8 is bold, 10 is not.
    for (int round = 0; round < 3; ++round)
        for (int points = 6; points <= 28; points += 2) {
            s.Font.setPointSizeF(points);
            s.Font.setBold(points % 4 == 0);
            for (const QString& t : texts)
                EXPECT_NEAR(s.TextWidth(t), expected(t), 1e-9) << points << " " << t.toStdString();
        }
    // Lines of a text are measured each; the widest counts.
    s.Font.setPointSizeF(12);
    // The closing line break adds an empty line, which must not affect the result.
    EXPECT_NEAR(s.TextWidth(QStringLiteral("iiii\nW1234\n")), expected(QStringLiteral("W1234")), 1e-9);
    // Another resolution is another measure.
    QImage big(200, 100, QImage::Format_RGB32);
    big.setDotsPerMeterX(2 * img.dotsPerMeterX());
    big.setDotsPerMeterY(2 * img.dotsPerMeterY());
    DrawSurface b(big);
    b.Font = s.Font;
    EXPECT_NEAR(b.TextWidth(QStringLiteral("W1234")),
                QFontMetricsF(b.Font, &big).horizontalAdvance(QStringLiteral("W1234")), 1e-9);
    // At twice the dots per metre a point size covers twice the pixels; asking for 1.5 leaves room
    // for rounded glyph widths.
    EXPECT_GT(b.TextWidth(QStringLiteral("W1234")), 1.5 * s.TextWidth(QStringLiteral("W1234")));
}

// Lines already written once are not shaped again; the picture must be the
// painter's own text at every position and in every font, on the first
// writing and on later ones.
TEST(DrawSurface, PrintWritesWhatThePainterWrites)
{
    struct FontCase {
        const char* family;
        double points;
        bool bold, underline;
    };
    const FontCase fonts[] = {{"Tahoma", 9, false, false}, {"Times New Roman", 16, true, false},
                              {"Tahoma", 8, false, false}, {"Tahoma", 15, false, true}};
    const QString texts[] = {QStringLiteral("W1234"), QStringLiteral("KXYZ-FM"), QStringLiteral("Grid County"),
                             QStringLiteral("N"),     QStringLiteral("1,200 km"), QStringLiteral("Caf\u00e9 AVA"),
                             QStringLiteral("two\nlines")};
    for (const FontCase& fc : fonts) {
        QImage ours = WhiteImage(400, 300), theirs = WhiteImage(400, 300);
        DrawSurface s(ours);
        // If a family is not installed, Qt substitutes the same font on both sides, so the
        // comparison still holds.
        QFont font{QString::fromLatin1(fc.family)};
        font.setPointSizeF(fc.points);
        font.setBold(fc.bold);
        font.setUnderline(fc.underline);
        s.Font = font;
        s.ForeColor = vbBlue;
        QPainter p(&theirs);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        p.setFont(font);
        p.setPen(VbToQColor(vbBlue));
        const QFontMetricsF fm(font, &theirs);
        int k = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (const QString& t : texts) {
                // Nine positions to a row, each with a different fraction of a pixel. For k = 13:
                // x = 3 + 37.13 * 4 + 0.2249 = 151.7449 and y = 2 + 27.41 + 0.4043 = 29.8143. As k
                // runs on through the second pass, a repeated text lands at a new fraction.
                const double x = 3 + 37.13 * (k % 9) + 0.0173 * k, y = 2 + 27.41 * (k / 9) + 0.0311 * k;
                ++k;
                s.CurrentX = x;
                s.CurrentY = y;
                s.Print(t, false);
                // Print takes the top of the text as its position while drawText takes the
                // baseline, hence the ascent.
                double by = y + fm.ascent();
                // drawText at a point does not break lines, so each is drawn separately from the
                // same x.
                for (const QString& line : t.split(QLatin1Char('\n'))) {
                    p.drawText(QPointF(x, by), line);
                    by += fm.lineSpacing();
                }
            }
        p.end();
        s.End();
        EXPECT_TRUE(ours == theirs) << fc.family << " " << fc.points;
    }
}

// Texts the painter writes itself take the surface's font of the moment,
// however often it changes between them.
TEST(DrawSurface, PrintTakesEachNewFont)
{
    QImage ours = WhiteImage(300, 200), theirs = WhiteImage(300, 200);
    DrawSurface s(ours);
    QPainter p(&theirs);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    const QString text = QStringLiteral("Caf\u00e9 W");
    // Size 9 returns after 16 and again after 12, so a font used before must be taken up anew. The
    // underline is on only for the 12, and must be gone from the last row.
    const double sizes[] = {9, 16, 9, 12, 9};
    for (int i = 0; i < 5; ++i) {
        s.Font.setPointSizeF(sizes[i]);
        s.Font.setUnderline(i == 3);
        s.CurrentX = 5;
        s.CurrentY = 5 + 35 * i;
        s.Print(text, false);
        p.setFont(s.Font);
        p.drawText(QPointF(5, 5 + 35 * i + QFontMetricsF(s.Font, &theirs).ascent()), text);
    }
    p.end();
    s.End();
    EXPECT_TRUE(ours == theirs);
}

TEST(DrawSurface, ClsFillsWithBackColour)
{
    QImage img = WhiteImage();
    DrawSurface s(img);
    s.BackColor = vbBlue;
    // Moved away from 0 so that the check at the end shows Cls resetting it.
    s.CurrentX = 9;
    s.Cls();
    EXPECT_EQ(At(img, 0, 0), vbBlue);
    EXPECT_EQ(At(img, 39, 29), vbBlue);
    EXPECT_EQ(s.CurrentX, 0);
}

TEST(DrawSurface, ImageOfAnotherFormatIsConverted)
{
    QImage img(10, 10, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        DrawSurface s(img);
        s.DrawMode = vbInvert;
        s.PSet(3, 3);
    }
    // The caller's own image is changed, so a format noted before the surface was made no longer
    // holds.
    EXPECT_EQ(img.format(), QImage::Format_RGB32);
    EXPECT_EQ(At(img, 3, 3), vbBlack);
}

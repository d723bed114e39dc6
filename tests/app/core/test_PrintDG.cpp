/*
 * Checks print layout in two stages: column positions and word wrapping as plain calculations,
 * then trimming and wrapping on a real DrawSurface over an in-memory image. Both stages use
 * negative text widths, so the routines have to compare magnitudes to pass.
 */
#include "app/core/modPrintDG.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace modPrintDG;

namespace {

// One unit per character: the layout rules without a font.
double Chars(const QString& t) { return -double(t.size()); }   // negative, as on a right-to-left scale

}  // namespace

TEST(PrintDG, ColumnPositionsSkipHiddenColumns)
{
    // A hidden column still gets an entry but adds no width, so the column after it starts at the
    // same position, 1000 here.
    EXPECT_EQ(ComputeColPos({{true, 1000}}), std::vector<int>{0});
    EXPECT_EQ(ComputeColPos({{true, 1000}, {false, 500}, {true, 800}}), (std::vector<int>{0, 1000, 1000}));
    EXPECT_EQ(ComputeColPos({{true, 10.5}, {true, 11.5}, {true, 1}}), (std::vector<int>{0, 10, 22}));
    // The third column would start at 30000 + 3000 = 33000, which fits an int but still has to
    // throw.
    EXPECT_THROW(ComputeColPos({{true, 30000}, {true, 3000}, {true, 1}}), std::overflow_error);
}

TEST(PrintDG, WrappedLinesKeepEveryWordOnce)
{
    struct Case {
        const char* text;
        double width;
        QStringList lines;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"short", 10, {"short"}},
        {"one\r\ntwo", 10, {"one", "two"}},
        {"one\r\n", 10, {"one", ""}},
        {"aaa bbb ccc dd", 10, {"aaa bbb", "ccc dd"}},
        {"aaa  bbb ccc dd", 10, {"aaa  bbb", "ccc dd"}},   // inner runs of spaces stay
        {"abcdefghijklmnop qr", 10, {"abcdefghi", "jklmnop", "qr"}},   // "jklmnop qr" is not narrower than 10
        {"ab abcdefghijklmnopqrstu", 10, {"ab", "abcdefghi", "jklmnopqr", "stu"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapLines(Chars, c.width, QString::fromLatin1(c.text)), c.lines) << c.text;
        // No character lost or doubled.
        QString joined = WrapLines(Chars, c.width, QString::fromLatin1(c.text)).join(QString());
        // A break at a space drops that space, so spaces are ignored on both sides; CR and LF are
        // removed only here, so one left inside a wrapped line fails the comparison.
        QString all = QString::fromLatin1(c.text);
        all.remove(QLatin1Char(' '));
        all.remove(QLatin1Char('\r'));
        all.remove(QLatin1Char('\n'));
        joined.remove(QLatin1Char(' '));
        EXPECT_EQ(joined, all) << c.text;
    }
}

TEST(PrintDG, SurfaceRoutinesMeasureInUserUnits)
{
    QImage image(800, 600, QImage::Format_RGB32);
    DrawSurface s(image);
    s.Scale(100, 0, 0, 100);   // x grows to the left: widths come out negative
    const double ten = std::fabs(s.TextWidth(QStringLiteral("xxxxxxxxxx")));
    ASSERT_GT(ten, 0);
    // Wrapping needs text narrower than the column, while trimming accepts an exact fit; the extra
    // 1% lets ten characters share a line.
    const double w = ten * 1.01;

    EXPECT_EQ(TrimTextToFit(s, QStringLiteral("xxxxxxxxxxxx"), ten), QStringLiteral("xxxxxxxxxx"));
    EXPECT_EQ(TrimTextToFit(s, QStringLiteral("xxx"), ten), QStringLiteral("xxx"));
    EXPECT_EQ(TrimTextToFit(s, QStringLiteral("xxx"), 0), QString());

    EXPECT_EQ(DummyWrapTextInColumn(s, 0, w, QStringLiteral("xxxx")), 1);
    EXPECT_EQ(DummyWrapTextInColumn(s, 0, w, QString()), 1);
    // The edges are reversed here, and 25 characters still wrap as 10 + 10 + 5.
    EXPECT_EQ(DummyWrapTextInColumn(s, w, 0, QString(25, QLatin1Char('x'))), 3);
    EXPECT_EQ(DummyWrapTextInColumn(s, 0, 0, QStringLiteral("x")), 0);

    const double lineH = s.TextHeight(QStringLiteral("ABC"));
    s.CurrentY = 10;
    // Empty text counts as one line in DummyWrapTextInColumn, yet drawing it must not move
    // CurrentY.
    WrapTextInColumn(s, 90, 90 - w, QString());
    EXPECT_EQ(s.CurrentY, 10);
    // "xxxx xxxx" fills the first line and "xxxx" the second, so CurrentY advances two line
    // heights and CurrentX ends at the starting edge.
    WrapTextInColumn(s, 90, 90 - w, QStringLiteral("xxxx xxxx xxxx"));
    EXPECT_NEAR(s.CurrentY, 10 + 2 * lineH, 1e-6);
    EXPECT_EQ(s.CurrentX, 90);
}

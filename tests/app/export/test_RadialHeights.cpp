// The radial point heights report from a terrain listing: lines, wrapping,
// the mean without the site's point, and six radials to a page.
#include "app/export/RadialHeights.h"

#include <gtest/gtest.h>

namespace {

QString Listing(int radials, const QString& heights)
{
    QString t;
    for (int r = 0; r < radials; ++r)
        t += QStringLiteral("**\n%1\n").arg(r * 45) + heights + QLatin1Char('\n');
    return t;
}

TEST(RadialHeights, OneLineRadialWithItsMeanAtColumn63)
{
    const QStringList l = radialheights::ReportLines(Listing(2, QStringLiteral("100, 200,300")), QStringLiteral("NED 1"),
                                                     29.5, -82.375);
    ASSERT_GE(l.size(), 5 + 3 * 2);
    EXPECT_EQ(l[0], QStringLiteral("Terrain height data from NED 1 for radials centered on:"));
    EXPECT_TRUE(l[1].startsWith(QStringLiteral("    29"))) << l[1].toStdString();
    EXPECT_TRUE(l[1].endsWith(QStringLiteral("    NAD 83"))) << l[1].toStdString();
    EXPECT_EQ(l[3], QStringLiteral("  AZ      Heights of evenly spaced points on radial          HAT"));
    const QString first = QStringLiteral("000.0  (100, 200, 300.0)");
    EXPECT_EQ(l[5], first.leftJustified(62, QLatin1Char(' ')) + QStringLiteral("250.0"));
    EXPECT_EQ(l[6], QString());
    EXPECT_EQ(l[7], QString());
    EXPECT_TRUE(l[8].startsWith(QStringLiteral("045.0  (")));
}

TEST(RadialHeights, LongRadialsWrapAndTheSeventhStartsAPage)
{
    QStringList h;
    for (int k = 0; k < 20; ++k)
        h << QStringLiteral("1234");
    const QStringList l = radialheights::ReportLines(Listing(7, h.join(QStringLiteral(", "))), QStringLiteral("SRTM"), 40,
                                                     -100);
    // The first radial: its line breaks once it has passed 48 characters,
    // the rest follow on lines of 7 blanks.
    EXPECT_EQ(l[5], QStringLiteral("000.0  (") + QStringLiteral("1234, ").repeated(8));
    EXPECT_TRUE(l[6].startsWith(QString(7, QLatin1Char(' ')) + QStringLiteral("1234")));
    const int feed = static_cast<int>(l.indexOf(QStringLiteral("\f")));
    ASSERT_GT(feed, 0);
    EXPECT_EQ(l[feed + 1], QStringLiteral("Terrain height from SRTM data for radials centered on:"));
    EXPECT_TRUE(l[feed + 6].startsWith(QStringLiteral("270.0  (")));
    EXPECT_EQ(l.count(QStringLiteral("\f")), 1);
    EXPECT_TRUE(l[feed - 3].endsWith(QStringLiteral("1234.0")));   // the sixth radial's mean
}

}  // namespace

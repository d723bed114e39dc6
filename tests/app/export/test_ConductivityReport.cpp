#include "app/export/ConductivityReport.h"

#include <gtest/gtest.h>

namespace {

modAMSigma::RadialFile Radials()
{
    modAMSigma::RadialFile f;
    for (auto& r : f)
        r = {{0.0, 8.0f, 0.0f}};
    // Radial 5 degrees: 15 mS/m, a boundary at 12.3 km to 4, then to 8 at 40 km.
    f[1] = {{0.0, 15.0f, 0.0f}, {12.3, 15.0f, 4.0f}, {40.0, 8.0f, 4.0f}};
    return f;
}

}  // namespace

TEST(ConductivityReport, SegmentsFollowTheBoundariesToTheEndOfThePath)
{
    const QStringList l = condreport::ReportLines(Radials(), 38.8977, -77.0365, QStringLiteral("site.sigma"),
                                                  QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EXPECT_EQ(l[0], QStringLiteral("Conductivity Profiles centered on:"));
    EXPECT_EQ(l[1], QStringLiteral("Latitude (NAD 83): 38-53-52"));
    EXPECT_EQ(l[2], QStringLiteral("Longitude (NAD 83): -77-02-11"));
    EXPECT_EQ(l[4], QString(40, QLatin1Char('=')));
    // Radial 0: one row, the whole path at the start's conductivity.
    EXPECT_EQ(l[6], QStringLiteral("Azimuth: 0.0 degrees"));
    EXPECT_EQ(l[12], QStringLiteral("     1          8    2,146.0     2,146.0"));
    EXPECT_EQ(l[12].size(), 40);
    // Radial 5: three rows; a boundary whose first side equals the current
    // conductivity crosses to its second, the other way round to its first.
    EXPECT_EQ(l[14], QStringLiteral("Azimuth: 5.0 degrees"));
    EXPECT_EQ(l[20], QStringLiteral("     1         15       12.3        12.3"));
    EXPECT_EQ(l[21], QStringLiteral("     2          4       27.7        40.0"));
    EXPECT_EQ(l[22], QStringLiteral("     3          8    2,106.0     2,146.0"));
    EXPECT_EQ(l.count(QString(40, QLatin1Char('='))), 2);
    EXPECT_EQ(l.filter(QStringLiteral("Azimuth: ")).size(), 72);
    EXPECT_EQ(l.filter(QStringLiteral("Azimuth: ")).last(), QStringLiteral("Azimuth: 355.0 degrees"));
    EXPECT_EQ(l[l.size() - 2], QStringLiteral("Source: site.sigma"));
}

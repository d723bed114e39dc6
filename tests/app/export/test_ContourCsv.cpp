#include "app/export/ContourCsv.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

FMContourInfo Contour(int radials)
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("KNTK \"FM\", Lincoln"), 1234);
    c.Lat = 40.5826;
    c.Lon = -96.6211;
    c.Site_HAT = 400;
    c.numRads = static_cast<std::int16_t>(radials);
    c.ant = QStringLiteral("Omni");
    c.Ant_AMSL = 470.5f;
    c.mERP = 6;
    c.Curve = 2;
    c.dBu = 60;
    c.Dist_to_Cont.fill(25.0f);
    c.Radial_HAT.fill(380.0f);
    return c;
}

}  // namespace

TEST(ContourCsv, DetailLinesByRadialCount)
{
    const QStringList eight = contourcsv::ContourDetailLines(Contour(8));
    ASSERT_EQ(eight.size(), 11);
    QString name, key;
    SplitContourID(Contour(8).ID, name, key);
    EXPECT_EQ(eight[1], QStringLiteral("\"KNTK \"\"FM\"\", Lincoln\", ") + key
                            + QStringLiteral(", 40.5826, -96.6211, 400, 8, Omni, 470.5, 50:10 , 60"));
    EXPECT_EQ(eight[3], QStringLiteral("000.0,25.000,15.53, 6.0000, 1.0000, 380.000, 90.500"));
    EXPECT_TRUE(eight[4].startsWith(QStringLiteral("045.0,")));
    EXPECT_TRUE(eight[10].startsWith(QStringLiteral("315.0,")));
    EXPECT_EQ(contourcsv::ContourDetailLines(Contour(360)).size(), 363);
    EXPECT_EQ(contourcsv::ContourDetailLines(Contour(719)).size(), 363);

    // A directional antenna rotated 90 degrees takes bearing 0 from APat[270].
    FMContourInfo d = Contour(8);
    d.ant = QStringLiteral("12345");
    d.ant_rot = 90;
    d.APat.fill(0.5f);
    d.APat[270] = 0.8f;
    const QStringList dir = contourcsv::ContourDetailLines(d);
    EXPECT_EQ(dir[3], QStringLiteral("000.0,25.000,15.53, 3.8400, 0.8000, 380.000, 90.500"));
    EXPECT_TRUE(dir[4].contains(QStringLiteral(", 1.5000, 0.5000, ")));

    for (int bad : {0, -8, 720, 721, 32767})
        EXPECT_THROW(contourcsv::ContourDetailLines(Contour(bad)), std::invalid_argument) << bad;
}

TEST(ContourCsv, RadialDetailsOfTwelveRadials)
{
    FMContourInfo c = Contour(360);
    for (int k = 0; k < 12; ++k) {
        HATRadInfo& h = c.HAT_RadInfo[static_cast<std::size_t>(k)];
        h.NumRadials = 12;
        h.Valid = k == 5 ? 0 : -1;
        h.NumPoints = 2;
        h.Heights[0] = 100.0f + k;
        h.Heights[1] = 110.5f + k;
        h.MaxHeight = 110.5f + k;
        h.MinHeight = 100.0f + k;
        h.AvgHeight = 105.0f + k;
    }
    const QStringList lines = contourcsv::RadialDetailLines(c, 51, QStringLiteral("NED 3-sec"));
    ASSERT_EQ(lines.size(), 3 + 24);
    // Radial 5 is not used but still counts in the highest, lowest and mean.
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"KNTK \"\"FM\"\", Lincoln\", ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(", 400, 11, 121.5, 100, 110.5, NED 3-sec"))) << lines[1].toStdString();
    EXPECT_EQ(lines[3], QStringLiteral("000, 3.000, 100, Yes, 110.5, 100, 105, 1"));
    EXPECT_EQ(lines[4], QStringLiteral("000, 3.255, 110.5, Yes, 110.5, 100, 105, 2"));
    EXPECT_EQ(lines[3 + 10], QStringLiteral("150, 3.000, 105, No, 115.5, 105, 110, 1"));
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("330, ")));
    c.HAT_RadInfo[1].NumRadials = 0;
    EXPECT_THROW(contourcsv::RadialDetailLines(c, 51, QString()), std::invalid_argument);
}

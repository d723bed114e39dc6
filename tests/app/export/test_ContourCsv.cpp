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

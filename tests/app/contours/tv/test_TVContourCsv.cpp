// The TV contour editor's CSV files of the contour under edit.
#include "app/contours/FMContourInfo.h"
#include "app/contours/tv/TVContourCsv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the CSV text made from a contour record: the site line, the column titles and one row per
// bearing step, then the files written from it. Record supplies round numbers from which the
// expected gain, power, distance and height can be worked out by hand. The first two tests compare
// the lines in memory, and the last one covers line endings and paths on disk.
TVContourInfo Record()
{
    TVContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WXYZ, LLC"), 1234);
    r.Site = GeoPlace::Nad83(41.5, -86.25);
    r.Site_AMSL = 220.5f;
    r.Ant_AMSL = 500;
    r.ant = QStringLiteral("77");
    r.ant_rot = 90;
    r.mERP = 100;
    r.Curve = TVCurve::kF5090;
    r.dBu = 41;
    r.numRads = 8;
    r.APat.fill(0.5f);
    r.APat[0] = 1.0f;   // main lobe on the pattern's 0, turned to 90 true
    for (int b = 0; b < 360; ++b) {
        r.Dist_to_Cont[static_cast<std::size_t>(b)] = 50.0f + static_cast<float>(b) / 10;
        // With the antenna at 500 m AMSL, 250 m of terrain leaves a height of 250 m on each
        // radial.
        r.Radial_HAT[static_cast<std::size_t>(b)] = 250.0f;
    }
    return r;
}

}  // namespace

TEST(TVContourCsvTest, DetailsHaveTheSiteLineAndOneRowPerBearingStep)
{
    const QStringList l = tvcsv::ContourLines(Record());
    ASSERT_EQ(l.size(), 3 + 8);   // 8 radials: every 45 degrees
    EXPECT_EQ(l[0], "'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Site AMSL', 'Radials Used', 'Antenna', "
                    "'Antenna AMSL', 'Curve', 'dBu'");
    // The name holds a comma, so it is written in double quotes to remain one CSV field.
    EXPECT_TRUE(l[1].startsWith("\"WXYZ, LLC\", ")) << l[1].toStdString();
    EXPECT_TRUE(l[1].endsWith(", 41.5, -86.25, 220.5, 8, 77, 500, 50:90 , 41")) << l[1].toStdString();
    EXPECT_EQ(l[2], "'Bearing', 'To-Contour (km)', 'miles', 'eirp (kW)', 'Ant Gain (Field)', 'HAT (meters)', "
                    "'HAAT (meters)'");
    // Off the main lobe the field is 0.5, and power goes with its square: 100 x 0.5 x 0.5 = 25 kW.
    EXPECT_EQ(l[3], "000.0,50.000,31.07, 25.0000, 0.5000, 250.000, 250.000");
    // 90 true is the pattern's 0: full field, full power; 59 km = 36.66 miles.
    EXPECT_EQ(l[5], "090.0,59.000,36.66, 100.0000, 1.0000, 250.000, 250.000");
    // The last bearing is 7 x 45 = 315; no closing row repeats north as 360.
    EXPECT_TRUE(l.last().startsWith("315.0,"));
}

TEST(TVContourCsvTest, BearingErpAndRadialCountsWithoutAStep)
{
    TVContourInfo r = Record();
    r.ant = QStringLiteral("Omni");
    const QStringList l = tvcsv::BearingErpLines(r);
    ASSERT_EQ(l.size(), 3 + 8);
    EXPECT_TRUE(l[0].endsWith("'Antenna AMSL', "));
    EXPECT_TRUE(l[1].endsWith(", Omni, 500, "));
    EXPECT_EQ(l[2], "'Bearing', 'Ant HAAT (meters)', 'Ant Gain (Field)', 'ERP (kW)'");
    // For "Omni" the stored pattern is ignored: the table holds 0.5 here, yet the row shows full
    // field and full power.
    EXPECT_EQ(l[4], "045.0,250.000,1.0000, 100.0000");
    // 360 / 7 = 51.43: a step of 51, bearings 0 .. 357.
    r.numRads = 7;
    // Seven radials still give eight rows, because 7 x 51 = 357 lies below 360.
    EXPECT_EQ(tvcsv::BearingErpLines(r).size(), 3 + 8);
    // None of these counts gives a usable whole-degree step: 0 cannot divide 360, -3 gives a
    // negative step, and 360 / 720 truncates to 0. Only the three heading lines remain.
    for (int n : {0, -3, 720}) {
        r.numRads = static_cast<std::int16_t>(n);
        EXPECT_EQ(tvcsv::BearingErpLines(r).size(), 3) << n;
        EXPECT_EQ(tvcsv::ContourLines(r).size(), 3) << n;
    }
}

TEST(TVContourCsvTest, FilesEndLinesInCrLfAndShortPathsWriteNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("c.csv"));
    tvcsv::ExportContourToCSV(path, Record());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Three heading lines and eight rows make eleven, so the last line has its ending too and no
    // blank line follows.
    EXPECT_EQ(bytes.count("\r\n"), 11);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // A path this short is skipped silently, while a longer one in a folder that does not exist
    // throws.
    tvcsv::ExportBearingERPToCSV(QStringLiteral("a.cs"), Record());
    EXPECT_FALSE(QFile::exists(QStringLiteral("a.cs")));
    EXPECT_THROW(tvcsv::ExportContourToCSV(dir.filePath(QStringLiteral("no/such/dir/c.csv")), Record()),
                 std::runtime_error);
}

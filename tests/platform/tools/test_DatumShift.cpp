#include "platform/tools/DatumShift.h"
#include "platform/tools/ResourcePath.h"
#include "tests/platform/tools/NadconPair.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

constexpr double kSecond = 1.0 / 3600.0;  // one arc-second in degrees

struct Point { const char* where; double lon, lat; const char* grid; };

// NAD 27 points, one or more per grid.
const Point kPoints[] = {
    {"Washington DC", -77.0365, 38.8977, "conus"},
    {"Denver", -104.9903, 39.7392, "conus"},
    {"Seattle", -122.3321, 47.6062, "conus"},
    {"Miami", -80.1918, 25.7617, "conus"},
    {"Anchorage", -149.9003, 61.2181, "alaska"},
    {"Attu, east of 180", 173.18, 52.85, "alaska"},
    {"Honolulu", -157.8583, 21.3069, "hawaii"},
    {"San Juan", -66.1057, 18.4655, "prvi"},
    {"St. Thomas", -64.9307, 18.3419, "prvi"},
    {"St. Paul Island", -170.28, 57.15, "stpaul"},
    {"St. George Island", -169.55, 56.60, "stgeorge"},
    {"Gambell, St. Lawrence Island", -171.70, 63.78, "stlrnc"},
};

TEST(DatumShift, PublishedConusExample)
{
    // Example given with the NADCON conus grid (data/nadcon/README.md):
    // at 120.0669370 W, 46.0656290 N (NAD 27) the shifts are dlon = +4.1537"
    // (west), dlat = -0.5288", giving NAD 83 120.0680908 W, 46.0654821 N.
    const DatumShift& ds = DatumShift::Instance();
    double dlon = 0.0, dlat = 0.0;
    ASSERT_TRUE(ds.ShiftSeconds(-120.0669370, 46.0656290, dlon, dlat));
    EXPECT_NEAR(dlon, 4.1537, 0.0001);
    // The four surrounding nodes give -0.5290" (bilinear); the note prints
    // -0.5288", yet its NAD 83 latitude below needs -0.5290" to 0.0002".
    EXPECT_NEAR(dlat, -0.5288, 0.0002);
    double lon83 = 0.0, lat83 = 0.0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(ds, -120.0669370, 46.0656290, lon83, lat83));
    // Printed to seven decimals: within half a unit of the last one.
    EXPECT_NEAR(lon83, -120.0680908, 5e-8);
    EXPECT_NEAR(lat83, 46.0654821, 5e-8);
    EXPECT_EQ(ds.GridName(-120.0669370, 46.0656290), "conus");
}

TEST(DatumShift, RoundTripReturnsTheStart)
{
    const DatumShift& ds = DatumShift::Instance();
    for (const auto& p : kPoints) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(ds.GridName(p.lon, p.lat), p.grid);
        double lon83 = 0.0, lat83 = 0.0;
        ASSERT_TRUE(nadcon::Nad27ToNad83(ds, p.lon, p.lat, lon83, lat83));
        // The shift is real: never exactly nothing.
        EXPECT_GT(std::hypot(lon83 - p.lon, lat83 - p.lat), 0.01 * kSecond);
        double lon27 = 0.0, lat27 = 0.0;
        ASSERT_TRUE(nadcon::Nad83ToNad27(ds, lon83, lat83, lon27, lat27));
        EXPECT_NEAR(lon27, p.lon, 0.0001 * kSecond);
        EXPECT_NEAR(lat27, p.lat, 0.0001 * kSecond);
    }
}

TEST(DatumShift, ConusShiftsAreTensOfMetresWithTheRightSign)
{
    // Across the conterminous US a NAD 83 position lies a few to about a
    // hundred metres from its NAD 27 one; on the west coast the NAD 83
    // longitude lies further west (as in the published example above).
    const DatumShift& ds = DatumShift::Instance();
    for (const auto& p : kPoints) {
        if (std::string(p.grid) != "conus")
            continue;
        SCOPED_TRACE(p.where);
        double lon83 = 0.0, lat83 = 0.0;
        ASSERT_TRUE(nadcon::Nad27ToNad83(ds, p.lon, p.lat, lon83, lat83));
        const double north_m = (lat83 - p.lat) * 111132.0;
        const double east_m = (lon83 - p.lon) * 111320.0 * std::cos(p.lat * 3.14159265358979 / 180.0);
        const double metres = std::hypot(north_m, east_m);
        EXPECT_GT(metres, 5.0);
        EXPECT_LT(metres, 150.0);
    }
    double lon83 = 0.0, lat83 = 0.0;
    ASSERT_TRUE(nadcon::Nad27ToNad83(ds, -122.3321, 47.6062, lon83, lat83));
    EXPECT_LT(lon83, -122.3321);  // Seattle moves west
}

TEST(DatumShift, PuertoRicoUsesThePrviGrid)
{
    const DatumShift& ds = DatumShift::Instance();
    EXPECT_EQ(ds.GridName(-66.1057, 18.4655), "prvi");
    double dlon = 0.0, dlat = 0.0;
    ASSERT_TRUE(ds.ShiftSeconds(-66.1057, 18.4655, dlon, dlat));
    // The old Puerto Rico datum lies far from NAD 83: several arc-seconds.
    EXPECT_GT(std::hypot(dlon, dlat), 1.0);
}

TEST(DatumShift, OutsideEveryGridIsReportedAndNothingIsWritten)
{
    const DatumShift& ds = DatumShift::Instance();
    struct Case { const char* where; double lon, lat; };
    const Case cases[] = {
        {"mid-Atlantic", -40.0, 35.0},
        {"Gulf of Guinea", 0.0, 0.0},
        {"south of conus, north of PRVI", -75.0, 19.5},
        {"not a number", std::nan(""), 40.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(ds.GridName(c.lon, c.lat), "");
        double lon = 123.0, lat = 45.0;
        EXPECT_FALSE(nadcon::Nad27ToNad83(ds, c.lon, c.lat, lon, lat));
        EXPECT_FALSE(nadcon::Nad83ToNad27(ds, c.lon, c.lat, lon, lat));
        EXPECT_EQ(lon, 123.0);
        EXPECT_EQ(lat, 45.0);
    }
}

TEST(DatumShift, SameVariablesInAndOut)
{
    const DatumShift& ds = DatumShift::Instance();
    double lon = -77.0365, lat = 38.8977;
    ASSERT_TRUE(nadcon::Nad27ToNad83(ds, lon, lat, lon, lat));
    ASSERT_TRUE(nadcon::Nad83ToNad27(ds, lon, lat, lon, lat));
    EXPECT_NEAR(lon, -77.0365, 0.0001 * kSecond);
    EXPECT_NEAR(lat, 38.8977, 0.0001 * kSecond);
}

TEST(DatumShift, MissingOrDamagedGridsThrow)
{
    DatumShift missing;
    missing.SetGridFolder("/nonexistent/orbalyx/nadcon");
    double lon = 0.0, lat = 0.0;
    EXPECT_THROW(nadcon::Nad27ToNad83(missing, -77.0, 38.9, lon, lat), std::runtime_error);

    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path folder = tmp.path().toStdString();
    for (const auto& entry : fs::directory_iterator(ResourceFolder() / "nadcon"))
        if (entry.path().extension() == ".lla")
            fs::copy_file(entry.path(), folder / entry.path().filename());
    // Cut one grid short in the middle of its rows.
    fs::resize_file(folder / "prvi.lla", 20000);
    DatumShift damaged;
    damaged.SetGridFolder(folder);
    EXPECT_THROW(nadcon::Nad27ToNad83(damaged, -77.0, 38.9, lon, lat), std::runtime_error);
    // A head that promises an absurd grid is refused before any allocation.
    {
        std::ofstream out(folder / "prvi.lla", std::ios::trunc);
        out << "broken\n 99999999 2 1 -68.0 .05 17.0 .05\n";
    }
    damaged.SetGridFolder(folder);
    EXPECT_THROW(nadcon::Nad27ToNad83(damaged, -77.0, 38.9, lon, lat), std::runtime_error);
}

TEST(DatumShift, ResourceFolderHandOver)
{
    DatumShift ds;
    // A resource folder without grids keeps the shipped ones.
    ds.SetResourceFolder("/nonexistent/orbalyx");
    EXPECT_EQ(ds.GridFolder(), ResourceFolder() / "nadcon");
    double lon = 0.0, lat = 0.0;
    EXPECT_TRUE(nadcon::Nad27ToNad83(ds, -77.0, 38.9, lon, lat));
    // A resource folder that holds the grids is used.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const fs::path own = fs::path(tmp.path().toStdString()) / "nadcon";
    fs::create_directory(own);
    for (const auto& entry : fs::directory_iterator(ResourceFolder() / "nadcon"))
        if (entry.path().extension() == ".lla")
            fs::copy_file(entry.path(), own / entry.path().filename());
    ds.SetResourceFolder(tmp.path().toStdString());
    EXPECT_EQ(ds.GridFolder(), own);
    EXPECT_TRUE(nadcon::Nad27ToNad83(ds, -77.0, 38.9, lon, lat));
}

// A folder handed over and then given up (a run's start-up, undone): the
// grids are read again from the resource folder of the moment, never from
// the folder that is gone.
TEST(DatumShift, AnEmptyGridFolderIsTheResourceFolderOfTheNextRead)
{
    DatumShift ds;
    double lon = 0.0, lat = 0.0;
    {
        QTemporaryDir install;
        ASSERT_TRUE(install.isValid());
        SetResourceFolderOverride(install.path().toStdString());
        ds.SetResourceFolder(install.path().toStdString());
        EXPECT_THROW(nadcon::Nad27ToNad83(ds, -77.0, 38.9, lon, lat), std::runtime_error);
        ds.SetGridFolder({});
        SetResourceFolderOverride({});
    }
    ASSERT_TRUE(nadcon::Nad27ToNad83(ds, -96.62, 38.96, lon, lat));
    EXPECT_EQ(ds.GridFolder(), ResourceFolder() / "nadcon");
    EXPECT_EQ(ds.GridName(-96.62, 38.96), "conus");
}

TEST(ResourcePath, EnvironmentOverridesTheBuiltInFolder)
{
    const char* env = std::getenv("ORBALYX_DATA_DIR");
    const std::string before = env ? env : "";
    unsetenv("ORBALYX_DATA_DIR");
    const fs::path built = ResourceFolder();
    EXPECT_TRUE(fs::is_regular_file(built / "nadcon" / "conus.lla"));
    setenv("ORBALYX_DATA_DIR", "/opt/orbalyx-test-data", 1);
    EXPECT_EQ(ResourceFolder(), fs::path("/opt/orbalyx-test-data"));
    setenv("ORBALYX_DATA_DIR", "", 1);  // empty counts as unset
    EXPECT_EQ(ResourceFolder(), built);
    if (before.empty())
        unsetenv("ORBALYX_DATA_DIR");
    else
        setenv("ORBALYX_DATA_DIR", before.c_str(), 1);
}

} // namespace

// Damaged grid files are refused with the fault named, before the grid is
// sized from the head and without integer overflow in the running sums. The
// first grid read is stpaul.lla, so a folder holding only that file is enough.
TEST(DatumShift, DamagedGridIsRefusedSafely)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        // 20000 x 20000 nodes declared, one row given: 3.2 GB if trusted.
        {"head larger than the file", "t\n 20000 20000 1 -171.0 .05 57.0 .05\n0: 1 2 3 4\n",
         "more than the file holds"},
        // Two deltas whose sum leaves the 64-bit range.
        {"running sum overflows", "t\n 2 2 1 -171.0 .05 57.0 .05\n0: 0 0 9000000000000000000 9000000000000000000\n"
                                  "1: 9000000000000000000 0 9000000000000000000 0\n",
         "overflow"},
        {"negative running sum overflows", "t\n 3 2 1 -171.0 .05 57.0 .05\n"
                                           "0: -9000000000000000000 0 -9000000000000000000 0 0 0\n"
                                           "1: 0 0 0 0 0 0\n",
         "overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const fs::path folder = tmp.path().toStdString();
        {
            std::ofstream out(folder / "stpaul.lla", std::ios::binary);
            out << c.text;
        }
        DatumShift ds;
        ds.SetGridFolder(folder);
        try {
            ds.GridName(-170.28, 57.15);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("stpaul.lla"), std::string::npos) << e.what();
        }
    }
}

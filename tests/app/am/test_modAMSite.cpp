/*
 * Checks how an AM antenna site reaches the program as decimal degrees, west negative, and how a
 * station's field follows from its tower data, class and power. Small tests build one-table SQLite
 * files of their own, while the others unpack the shipped station database into a temporary
 * directory and find the KXSP keys by call sign and hours. From such a key they follow the site
 * through the site reader, the antenna loader, the new-job maker and the contour request. The
 * contour test also writes to its unpacked copy and to the global AM state, so the order of its
 * cases matters.
 */
#include "app/am/modAM.h"
#include "app/am/modAMNewJob.h"
#include "app/am/modAMRequest.h"
#include "app/am/modAMSite.h"
#include "app/jobs/StationDbPacker.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>

using db::Database;
using db::OpenMode;

namespace {

// KXSP, Omaha, 590 kHz: N41:18:55 W095:59:52 (NAD 27) as filed.
constexpr double kKxspLat = 41.315277777777778, kKxspLon = -95.997777777777778;

// Writes a fresh unpacked copy into the caller's directory, so a test may alter it without
// touching the packed file. The copy goes when the QTemporaryDir does, so that object has to
// outlive every use of the returned path.
QString Shipped(const QTemporaryDir& dir)
{
    const QString path = dir.filePath("shipped.sqlite");
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.amd"), path);
    return path;
}

// The antenna system of KXSP for the hours ("D" or "N").
int Kxsp(const QString& path, const char* hours)
{
    Database d(path, OpenMode::ReadOnly);
    const auto key = d.QueryValue(QStringLiteral("SELECT s.ant_sys_id FROM am_ant_sys s JOIN application a ON "
                                                 "a.application_id = s.application_id WHERE a.fac_callsign = 'KXSP' "
                                                 "AND s.hours_operation = ?1"),
                                  QString::fromLatin1(hours));
    // Zero stands for "no such row", so a caller can tell a failed lookup from a real key.
    return key ? key->toInt() : 0;
}

}  // namespace

TEST(modAMSite, EitherLayoutGivesDecimalDegreesWestNegative)
{
    const char* dms = "CREATE TABLE am_ant_sys (ant_sys_id int, lat_deg int, lat_dir text, lat_min int, lat_sec real, "
                      "lon_deg int, lon_dir text, lon_min int, lon_sec real)";
    // Minutes count as 1/60 and seconds as 1/3600 of a degree, and S and W turn the sign in either
    // letter case: 33 + 52/60 + 4.8/3600 = 33.868, stored with 's' as -33.868. NULL minutes or
    // seconds count as zero, so 90 W with 30 minutes and no seconds gives -90.5. The last layout
    // has no longitude columns at all and yields no site rather than an error.
    struct Case {
        const char* schema;
        const char* row;
        std::optional<std::pair<double, double>> site;
    } cases[] = {
        {dms, "(1, 41, 'N', 18, 55, 95, 'W', 59, 52)", std::make_pair(kKxspLat, kKxspLon)},
        {dms, "(1, 33, 's', 52, 4.8, 151, 'e', 12, 36)", std::make_pair(-33.868, 151.21)},
        {dms, "(1, 30, 'N', NULL, NULL, 90, 'W', 30, NULL)", std::make_pair(30.0, -90.5)},
        {dms, "(1, NULL, 'N', 1, 1, 90, 'W', 1, 1)", std::nullopt},  // no degrees: no site
        {dms, "(2, 41, 'N', 18, 55, 95, 'W', 59, 52)", std::nullopt},  // no such system
        {"CREATE TABLE am_ant_sys (ant_sys_id int, dLat double, dLon double)", "(1, 45.5, -122.25)",
         std::make_pair(45.5, -122.25)},
        {"CREATE TABLE am_ant_sys (ant_sys_id int, lat_deg int, lat_dir text)", "(1, 41, 'N')", std::nullopt},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        Database d(dir.filePath("s.db"), OpenMode::ReadWriteCreate);
        d.Exec(QString::fromLatin1(c.schema));
        d.Exec(QStringLiteral("INSERT INTO am_ant_sys VALUES ") + QString::fromLatin1(c.row));
        // System 1 is asked for in each case, so the row stored as system 2 must come back empty.
        const auto got = modAMSite::AntSysSite(d, 1);
        // This has to stop the test on a mismatch, because the block below dereferences the
        // expected site whenever a result came back.
        ASSERT_EQ(got.has_value(), c.site.has_value()) << c.row;
        if (got) {
            EXPECT_NEAR(got->first, c.site->first, 1e-9) << c.row;
            EXPECT_NEAR(got->second, c.site->second, 1e-9) << c.row;
        }
    }
}

TEST(modAMSite, TheShippedDatabaseGivesKxspItsSite)
{
    QTemporaryDir dir;
    const QString path = Shipped(dir);
    const int kKxspDay = Kxsp(path, "D"), kKxspNight = Kxsp(path, "N");
    ASSERT_NE(kKxspDay, 0);
    ASSERT_NE(kKxspNight, 0);
    {
        // The inner block closes this connection before the antenna loader is given the same path.
        Database d(path, OpenMode::ReadOnly);
        const auto site = modAMSite::AntSysSite(d, kKxspDay);
        ASSERT_TRUE(site);
        // The tolerance is 0.05 second of arc, about 1.5 m in latitude, far below the one-second
        // steps of the filed position.
        EXPECT_NEAR(site->first, kKxspLat, 0.05 / 3600);
        EXPECT_NEAR(site->second, kKxspLon, 0.05 / 3600);
    }
    // The loaded antenna system carries it too.
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    AmPattern_Type pattern;
    qvxAMGWave::AM am;
    // The night key is used here and the day key above, so both KXSP systems are checked.
    modAM::InitAMAnt(path, kKxspNight, sys, towers, augs, pattern, am);
    EXPECT_NEAR(sys.dLat.ToDouble(), kKxspLat, 0.05 / 3600);
    EXPECT_NEAR(sys.dLon.ToDouble(), kKxspLon, 0.05 / 3600);
}

TEST(modAMSite, ANewJobAroundKxspFromTheShippedDatabase)
{
    QTemporaryDir dir;
    modAMNewJob::NewJob job;
    job.stationDb = Shipped(dir);
    const int kKxspDay = Kxsp(job.stationDb, "D"), kKxspNight = Kxsp(job.stationDb, "N");
    job.scanRange_km = 100;
    job.site = GeoPlace::Nad27(kKxspLat, kKxspLon);
    job.opHours = modAMNewJob::kDaytime | modAMNewJob::kNighttime;
    // AM channels lie 10 kHz apart, so 610 kHz is two channels from 590 and within this span. That
    // leaves distance as the reason for KCSR to be missing below.
    job.channelSpan = 3;
    job.freq_kHz = 590;
    const QString jobDb = dir.filePath("job.tdb");
    modAMNewJob::MakeNewAMJob(job, jobDb);
    Database d(jobDb, OpenMode::ReadOnly);
    // Both KXSP systems with their site; KCSR (610 kHz, Chadron NE) lies
    // outside the square.
    db::Statement st = d.Prepare("SELECT ant_sys_id, dLat, dLon FROM am_ant_sys ORDER BY ant_sys_id");
    std::vector<int> ids;
    while (st.Step()) {
        ids.push_back(st.GetInt(0));
        if (ids.back() == kKxspDay || ids.back() == kKxspNight) {
            EXPECT_NEAR(st.GetDouble(1), kKxspLat, 0.05 / 3600);
            EXPECT_NEAR(st.GetDouble(2), kKxspLon, 0.05 / 3600);
        }
    }
    std::vector<int> want{kKxspDay, kKxspNight};
    // The query returns its ids in ascending order; sorting the expected pair avoids assuming
    // which of the two systems has the lower id.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ids, want);

    // Day-time stations only; hours spelled out (as other station files
    // keep them) are still chosen by their first letter.
    job.opHours = modAMNewJob::kDaytime;
    modAMNewJob::MakeNewAMJob(job, dir.filePath("day.tdb"));
    Database day(dir.filePath("day.tdb"), OpenMode::ReadOnly);
    // group_concat folds the rows into one comma-separated text, so equality with a single number
    // proves both that the day system is there and that no other row is.
    EXPECT_EQ(day.QueryValue("SELECT group_concat(ant_sys_id) FROM am_ant_sys")->toString(),
              QString::number(kKxspDay));
    modAMNewJob::ShortListSearch s;
    s.hoursSel[1] = false;  // no nights
    EXPECT_TRUE(s.hours("DAY"));
    EXPECT_FALSE(s.hours("NIG"));
}

using namespace modAMContour;

TEST(modAMSite, ANonDirectionalShippedStationRadiatesItsClassMinimumField)
{
    // KXSP is class B, 5 kW, non-directional. The shipped database gives it
    // the estimated quarter-wave tower: 305.5 mV/m for 1 kW, times sqrt(5).
    // Kept without tower or RMS, it radiates the class B minimum of 47 CFR
    // 73.189(b)(2): 282 mV/m for 1 kW, times sqrt(5).
    QTemporaryDir dir;
    const QString path = Shipped(dir);
    const int kKxspDay = Kxsp(path, "D");
    struct Case {
        const char* name;
        bool towerKept;
        double rms, field;
    };
    // The order matters: the second case strips the tower data from the same unpacked copy, so the
    // estimated tower has to be tested first.
    for (const Case& c : {Case{"estimated tower", true, 305.5, 683.12}, Case{"no tower", false, 282.0, 630.57}}) {
        SCOPED_TRACE(c.name);
        if (!c.towerKept) {
            // This connection lives only in the block, so the changes are in the file and the
            // connection is closed before the contour request reads it.
            Database d(path, OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE am_ant_sys SET tower_count = 0, rms_theoretical = NULL WHERE "
                                     "ant_sys_id = ?1"),
                      kKxspDay);
            d.Execute(QStringLiteral("DELETE FROM am_towers WHERE ant_sys_id = ?1"), kKxspDay);
        }
        // The station loaded before had three towers; nothing of it carries over.
        modAM::State().gAMAntSys.tower_count = AmVariant::FromInt16(3);
        // 999 differs from both expected RMS values, so a leftover from this state would show up
        // in the RMS check below.
        modAM::State().gAMAntSys.rms_Theoretical = AmVariant::FromDouble(999);
        AMContourInfo r;
        GCIAM_ContourInfoByKey(kKxspDay, 50313, path, r);
        EXPECT_EQ(r.ID, "KXSP");
        EXPECT_EQ(r.Freq, 590.0f);
        // The contour record holds NAD 83: the FCC's AM query gives KXSP at
        // N 41 18 55.0, W 95 59 53.1 (the table's NAD 27: W 95 59 52.0).
        EXPECT_NEAR(r.Site.Lat(), 41 + 18 / 60.0 + 55.0 / 3600, 0.06 / 3600);
        EXPECT_NEAR(r.Site.Lon(), -(95 + 59 / 60.0 + 53.1 / 3600), 0.06 / 3600);
        EXPECT_EQ(r.PwrKW, 5.0f);
        // RMS stays at its 1 kW value while the pattern holds the field at the station's power:
        // 305.5 x sqrt(5) = 683.12 and 282 x sqrt(5) = 630.57. The pattern is a circle, so each
        // entry must equal that one figure.
        EXPECT_NEAR(r.RMS, c.rms, 1e-9);
        for (float e : r.Pattern)
            ASSERT_NEAR(e, c.field, 0.01);
    }
}

TEST(modAMSite, MinimumEffectiveFieldByClass)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.db");
    {
        Database d(path, OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE am_eng_data (application_id int, station_class text);"
               "INSERT INTO am_eng_data VALUES (1, 'A'), (2, 'B'), (3, 'c '), (4, 'D'), (5, NULL)");
    }
    // The class is matched without regard to case or trailing blanks: 'c ' gives 241. Application
    // 5 has a NULL class and application 6 has no row, and both fall back to 282, the class B
    // figure.
    const std::pair<int, double> cases[] = {{1, 362}, {2, 282}, {3, 241}, {4, 282}, {5, 282}, {6, 282}};
    for (const auto& [app, field] : cases)
        EXPECT_EQ(MinimumEffectiveField(path, app), field) << app;
}

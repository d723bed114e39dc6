// Computing jobs: the grid against the model on the test's own profiles, the terrain cache,
// stop and resume, a kill mid-row, and jobs that cannot be computed.
#include "PathLossFixture.h"

#include "platform/akima/itplbv.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"
#include "server/pathloss/PathLossJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace pathloss;

namespace {

fs::path OnlyFile(const fs::path& folder, const std::string& ext)
{
    fs::path found;
    int n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ext) {
            found = e.path();
            ++n;
        }
    EXPECT_EQ(n, 1) << ext;
    return found;
}

fs::path Result(const ServerFolders& f, const fs::path& queued)
{
    return f.output / (queued.stem().string() + ".pathloss");
}

TEST(PathLossJob, TwentyKmGridEqualsTheModelOnEachProfile)
{
    ServerFolders f;
    const PathLossHead_Type req = Request(46.5, -121.5, 20, 98.1f, "KAAA-FM");
    const fs::path queued = f.Queue(req);
    RunControl ctl;
    ctl.threads = 3;
    ctl.propLog = f.output / "PropLog.dat";
    ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    const fs::path result = Result(f, queued);
    // The log: the job's section with Complete on top and Started last.
    const std::vector<char> log = Bytes(ctl.propLog);
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text.rfind("[KAAA-FM]\r\nComplete=", 0), 0u) << text;
    EXPECT_NE(text.find("    Terrain_Resolution=2\r\n    Receiver_Height_AGL=9\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    Bin_Resolution=15\r\nStarted="), std::string::npos) << text;
    ASSERT_TRUE(fs::exists(result));
    EXPECT_FALSE(fs::exists(f.output / (queued.stem().string() + ".working")));
    EXPECT_FALSE(fs::exists(f.output / (queued.stem().string() + ".paused")));

    const auto head = ReadHeaderFile(result);
    ASSERT_TRUE(head);
    const double bin = req.Site.BinSize;
    int rows = 0;
    for (double lat = req.North; lat >= req.South; lat -= bin) ++rows;
    const int cols = static_cast<int>(std::nearbyint(
                         std::abs(GeoCalc::SnapToStep(req.East, bin) - GeoCalc::SnapToStep(req.West, bin)) / bin)) + 1;
    EXPECT_EQ(head->LastColumn + 1, cols);
    EXPECT_EQ(head->Size(), 882 + head->QueuePath.size() + head->OutputBase.size());
    const std::vector<char> bytes = Bytes(result);
    ASSERT_EQ(bytes.size(), head->Size() + static_cast<std::size_t>(rows) * cols * 2);

    // The test's own profiles over the cached heights.
    const auto grid = GetHeightArrayFromFile(OnlyFile(f.cache, ".hts"));
    ASSERT_TRUE(grid);
    const std::vector<double> z(grid->Heights.begin(), grid->Heights.end());
    const AkimaGrid surface(grid->Lons, grid->Lats, z);
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f.TerrainFolder(), f.cache));
    const double ground = *reader.ValueAt(req.Site.Lat, req.Site.Lon);
    const GeoCalc geo(true);
    const double binKm = geo.KmPerDegLat(req.North - (req.North - req.South) / 2) * static_cast<float>(bin);
    int checked = 0, site = 0;
    double lat = req.North;
    for (int r = 0; r < rows; ++r, lat -= bin) {
        for (int c = 0; c < cols; ++c) {
            if ((r * cols + c) % 37 != 0) continue;
            const double lon = c * bin + req.West;
            const std::size_t at = head->Size() + (static_cast<std::size_t>(r) * cols + c) * 2;
            const auto cell = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
            double d = 0, brg = 0;
            geo.RangeBearing(req.Site.Lat, lon, lat, req.Site.Lon, d, brg);
            if (d <= 0.0) {
                EXPECT_EQ(cell, 32767);
                ++site;
                continue;
            }
            const int n = static_cast<int>(std::clamp(std::nearbyint(d / binKm * 2.0), 10.0, 1000.0));
            std::vector<float> h(n + 1);
            for (int i = 0; i <= n; ++i) {
                double plat = req.Site.Lat, plon = req.Site.Lon;
                if (i) geo.DestinationPoint(req.Site.Lat, req.Site.Lon, plat, plon, d / n * i, brg);
                h[i] = static_cast<float>(surface.Value(plon, plat));
            }
            const double conf = 0.0, rel = 0.0;
            double loss = 0;
            const int code = itm::CalcITM(static_cast<std::int16_t>(n + 1), static_cast<float>(d / n * 1000.0), h.data(),
                         req.Site.TxHeightAMSL - static_cast<float>(ground), 9.0, 1, 5, 15.0, 0.005, 98.1f, 301.0,
                         &conf, 1, &rel, 1, &loss);
            EXPECT_EQ(cell, static_cast<std::int16_t>(std::nearbyint(loss * 100.0))) << r << "," << c << " code " << code << " h0 " << h[0] << " n " << n;
            EXPECT_GT(cell, 7000);
            EXPECT_LT(cell, 25000);
            ++checked;
        }
    }
    EXPECT_GT(checked, 200);

    // A second job over the same box reads its heights from the cache: one read, the site.
    const long before = f.heightReads.load();
    const fs::path second = f.Queue(Request(46.5, -121.5, 20, 101.5f, "KBBB-FM"));
    ASSERT_EQ(RunJob(second, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    EXPECT_EQ(f.heightReads.load() - before, 1);
}

TEST(PathLossJob, CellRules)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.5, -121.5, 5, 98.1f);
    PrepareJob(ctx, f.Opener(), f.cache);
    std::vector<float> scratch;
    EXPECT_EQ(CellValue(ctx, 46.5, -121.5, scratch), kNoValue);           // the site itself
    EXPECT_EQ(CellValue(ctx, 46.5 + 4.3, -121.5, scratch), kNoValue);     // 478 km away
    const std::int16_t near = CellValue(ctx, 46.5 + 4.2, -121.5, scratch); // 467 km: computed
    EXPECT_NE(near, kNoValue);
    ctx.head.SetModelCode(2);                                               // no other model is computed
    EXPECT_EQ(CellValue(ctx, 46.52, -121.5, scratch), kNoValue);
}

// Runs a job, stopping it after `stop_after` rows (0: never).
JobOutcome RunStopping(ServerFolders& f, const fs::path& queued, int stop_after)
{
    std::atomic<bool> stop{false};
    int rows = 0;
    RunControl ctl;
    ctl.threads = 2;
    ctl.stop = &stop;
    ctl.status = [&](const std::string& text, double) {
        if (text.find("remaining.") != std::string::npos && ++rows == stop_after) stop = true;
    };
    return RunJob(queued, f.output, f.cache, f.Opener(), ctl);
}

TEST(PathLossJob, StopOrKillThenResumeGivesTheSameBytes)
{
    ServerFolders f;
    const fs::path queued = f.Queue(Request(46.5, -121.5, 6, 98.1f, "KCCC"));
    const fs::path result = Result(f, queued);
    const fs::path working = f.output / (queued.stem().string() + ".working");
    const fs::path paused = f.output / (queued.stem().string() + ".paused");
    ASSERT_EQ(RunStopping(f, queued, 0), JobOutcome::Finished);
    const std::vector<char> whole = Bytes(result);
    fs::remove(result);

    // A stop after row 3: the pause file says "stopped", the next run goes on from row 4.
    ASSERT_EQ(RunStopping(f, queued, 3), JobOutcome::Stopped);
    const auto pause = ReadHeaderFile(paused);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->RunByte(), 0);
    EXPECT_EQ(Bytes(working).size(), pause->Size() + 3u * (pause->LastColumn + 1) * 2);
    ASSERT_EQ(RunStopping(f, queued, 0), JobOutcome::Finished);
    EXPECT_EQ(Bytes(result), whole);
    fs::remove(result);

    // A kill mid-row: half a row written, the pause file one row behind.
    ASSERT_EQ(RunStopping(f, queued, 5), JobOutcome::Stopped);
    const auto stale = ReadHeaderFile(paused);
    {
        std::ofstream(working, std::ios::binary | std::ios::app) << std::string(37, '\x7f');
    }
    ASSERT_EQ(RunStopping(f, queued, 0), JobOutcome::Finished);
    EXPECT_EQ(Bytes(result), whole);
    EXPECT_TRUE(stale);
}

TEST(PathLossJob, JobsThatCannotBeComputedAreRefused)
{
    ServerFolders f;
    struct Case { const char* what; std::function<void(fs::path&)> spoil; const char* reason; };
    const Case cases[] = {
        {"short queue file", [](fs::path& p) { fs::resize_file(p, 500); }, "short"},
        {"renamed by hand", [](fs::path& p) { fs::path q = p.parent_path() / "other.queued"; fs::rename(p, q); p = q; }, "short"},
    };
    int k = 0;
    for (const Case& c : cases) {
        fs::path p = f.Queue(Request(46.5, -121.5, 3, 90.0f + k++));
        c.spoil(p);
        try {
            RunJob(p, f.output, f.cache, f.Opener(), {});
            ADD_FAILURE() << c.what;
        } catch (const JobRefused& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // No terrain at the site (the tile covers 46-47 N, 122-121 W only).
    JobContext ctx;
    ctx.head = Request(40.5, -100.5, 3, 98.1f);
    EXPECT_THROW(PrepareJob(ctx, f.Opener(), f.cache), JobRefused);
    ctx.head = Request(46.5, -121.5, 3, 98.1f);
    ctx.head.North = ctx.head.South - 1.0;
    EXPECT_THROW(PrepareJob(ctx, f.Opener(), f.cache), JobRefused);
}

}  // namespace

namespace {

TEST(PathLossCache, NamedPerTerrainCodeAndRebuiltWhenDamaged)
{
    const pathloss::Corner ne{29.5, -81.0}, sw{28.5, -82.0};
    // GLOBE and FCC 30" data over one box keep separate caches.
    EXPECT_NE(EncodeBoundFileName(ne, sw, 30, 1), EncodeBoundFileName(ne, sw, 30, 3));
    EXPECT_EQ(EncodeBoundFileName(ne, sw, 30, 1).substr(5, 16), EncodeBoundFileName(ne, sw, 30, 3).substr(5, 16));

    ServerFolders f;
    const fs::path first = f.Queue(Request(46.5, -121.5, 3, 98.1f, "ONE"));
    ASSERT_EQ(RunJob(first, f.output, f.cache, f.Opener(), {}), JobOutcome::Finished);
    const fs::path hts = OnlyFile(f.cache, ".hts");
    const auto size = fs::file_size(hts);
    fs::resize_file(hts, size / 2);
    const long before = f.heightReads.load();
    const fs::path second = f.Queue(Request(46.5, -121.5, 3, 99.1f, "TWO"));
    ASSERT_EQ(RunJob(second, f.output, f.cache, f.Opener(), {}), JobOutcome::Finished);
    EXPECT_GT(f.heightReads.load() - before, 100);  // built anew from the terrain
    EXPECT_EQ(fs::file_size(hts), size);            // and the cache replaced whole
    EXPECT_TRUE(GetHeightArrayFromFile(hts));
}

}  // namespace

// Computing jobs: the grid against the model on the test's own profiles, the terrain cache,
// stop and resume, a kill mid-row, and jobs that cannot be computed.
#include "PathLossFixture.h"

#include "platform/akima/itplbv.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/itm/itm.h"
#include "platform/tools/GeoCalc.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/TerrainFolders.h"
#include "server/pathloss/VectorWidth.h"
#include "server/pathloss/Temporaries.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/SmallDisk.h"
#include "tests/testmain/VoidRowTile.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <algorithm>
#include <array>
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
    // The log counts the cells the file holds.
    EXPECT_NE(text.find("    Number_of_Bins=" + std::to_string(rows * cols) + "\r\n"), std::string::npos)
        << rows << " x " << cols << "\n" << text;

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
            if (d < kSiteCellFraction * binKm) {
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

// Profiles stepped along the great circle against the direct formula point by point: every
// cell of an off-centre grid (paths from 0.4 to 27 km on every bearing) within 0.01 dB.
TEST(PathLossJob, SteppedProfilesGiveTheLossesOfDirectOnes)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.5731, -121.4127, 22, 89.3f);
    ctx.head.North += 0.05;   // a box off the site's centre
    ctx.head.West -= 0.07;
    PrepareJob(ctx, f.Opener(), f.cache);
    ProfileScratch stepped, direct;
    int cells = 0, equal = 0;
    double worst_m = 0;
    for (double lat = ctx.head.North; lat >= ctx.head.South; lat -= ctx.head.Site.BinSize)
        for (int c = 0; c <= ctx.head.LastColumn; c += 2) {
            const double lon = ctx.head.West + c * ctx.head.Site.BinSize;
            const std::int16_t a = CellValue(ctx, lat, lon, stepped);
            const std::int16_t b = CellValue(ctx, lat, lon, direct, ProfileWay::Direct);
            ASSERT_NEAR(a, b, 1) << lat << "," << lon;
            ASSERT_EQ(a == kNoValue, b == kNoValue) << lat << "," << lon;
            equal += a == b;
            ++cells;
            if (a == kNoValue) continue;
            ASSERT_EQ(stepped.heights.size(), direct.heights.size());
            for (std::size_t i = 0; i < direct.heights.size(); ++i)
                worst_m = std::max(worst_m, static_cast<double>(std::abs(stepped.heights[i] - direct.heights[i])));
        }
    EXPECT_GT(cells, 5000);
    EXPECT_GT(equal, cells * 99 / 100);
    EXPECT_LT(worst_m, 1e-3);
}

// The server's profiles (angles turned on in interleaved runs, heights four at a time from the
// cells' corner nodes) against the point-by-point way: every point within a micrometre of its place and
// every height within a micrometre of the surface's value there, on paths from every bearing
// of an off-centre box, short (10 points) to long.
TEST(PathLossJob, ServerProfilesKeepTheirPointsAndHeights)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.3317, -121.6624, 18, 98.1f);
    ctx.head.Site.BinSize = 6.0 / 3600.0;
    ctx.head.North += 0.03;
    ctx.head.East += 0.06;
    PrepareJob(ctx, f.Opener(), f.cache);
    ASSERT_TRUE(ctx.patches);   // an even terrain grid: heights from the cells' corner nodes
    ProfileScratch fast, reference;
    int paths = 0, longest = 0;
    double worstPlace = 0.0, worstHeight = 0.0;
    for (double lat = ctx.head.North; lat >= ctx.head.South; lat -= 3 * ctx.head.Site.BinSize)
        for (int c = 0; c <= ctx.head.LastColumn; c += 3) {
            const double lon = ctx.head.West + c * ctx.head.Site.BinSize;
            double spacing = 0.0, spacingRef = 0.0;
            const Profile a = BuildProfile(ctx, lat, lon, fast, spacing);
            const Profile b = BuildProfile(ctx, lat, lon, reference, spacingRef, ProfileWay::SteppedPointByPoint);
            ASSERT_EQ(a, b) << lat << "," << lon;
            if (a != Profile::Path) continue;
            ASSERT_EQ(spacing, spacingRef);
            ASSERT_EQ(fast.heights.size(), reference.heights.size());
            ++paths;
            longest = std::max(longest, static_cast<int>(fast.heights.size()));
            const double kmPerDeg = 111.2;
            for (std::size_t i = 0; i < fast.heights.size(); ++i) {
                const double dLat = (fast.lats[i] - reference.lats[i]) * kmPerDeg * 1000.0;
                const double dLon = (fast.lons[i] - reference.lons[i]) * kmPerDeg * 1000.0;
                worstPlace = std::max(worstPlace, std::hypot(dLat, dLon));
                const double want = ctx.surface->Value(reference.lons[i], reference.lats[i]);
                worstHeight = std::max(worstHeight, std::abs(fast.values[i] - want));
                // Heights go to the model as floats: a rounding step apart at most.
                ASSERT_LE(std::abs(fast.heights[i] - reference.heights[i]),
                          std::nextafter(std::abs(reference.heights[i]), 1e9f) - std::abs(reference.heights[i]))
                    << lat << "," << lon << " point " << i;
            }
        }
    EXPECT_GT(paths, 1500);
    EXPECT_GT(longest, 300);
    EXPECT_LT(worstPlace, 1e-6);
    EXPECT_LT(worstHeight, 1e-6);
}

// A path that leaves the terrain read by more than a bin has no terrain under its end: points
// just beyond each side of the grid (by less than a point's spacing, so that only the last
// point or two lie beyond, and by more), reached by long paths of the curve's form, are Void as
// the point-by-point reference finds them, and points just within each side are paths.
TEST(PathLossJob, PathsLeavingTheGridByASideHaveNoTerrainAsPointByPoint)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.4417, -121.5873, 7, 98.1f);
    ctx.head.Site.BinSize = 3.0 / 3600.0;
    ctx.head.North += 0.02;
    ctx.head.East += 0.03;
    PrepareJob(ctx, f.Opener(), f.cache);
    ASSERT_TRUE(ctx.patches);
    ASSERT_TRUE(ctx.voidCells.empty());
    const double bin = ctx.head.Site.BinSize;
    const double south = ctx.grid.Lats.front() - bin, north = ctx.grid.Lats.back() + bin;
    const double west = ctx.grid.Lons.front() - bin, east = ctx.grid.Lons.back() + bin;
    // Off the site's row and column, so that each path runs at a slant.
    const double midLat = 0.3 * south + 0.7 * north, midLon = 0.65 * west + 0.35 * east;
    struct Target { double lat, lon; };
    std::vector<Target> beyond, within;
    for (const double by : {0.02, 0.1, 0.25, 0.5, 1.5, 4.0}) {
        const double d = by * bin;
        beyond.insert(beyond.end(), {{north + d, midLon}, {south - d, midLon}, {midLat, east + d}, {midLat, west - d}});
        within.insert(within.end(), {{north - d, midLon}, {south + d, midLon}, {midLat, east - d}, {midLat, west + d}});
    }
    ProfileScratch fast, reference;
    const auto made = [&](const Target& t, ProfileScratch& scratch, ProfileWay way) {
        double spacing = 0.0;
        return BuildProfile(ctx, t.lat, t.lon, scratch, spacing, way);
    };
    for (const Target& t : beyond) {
        ASSERT_EQ(made(t, reference, ProfileWay::SteppedPointByPoint), Profile::Void) << t.lat << "," << t.lon;
        EXPECT_EQ(made(t, fast, ProfileWay::Stepped), Profile::Void) << t.lat << "," << t.lon;
    }
    for (const Target& t : within) {
        ASSERT_EQ(made(t, reference, ProfileWay::SteppedPointByPoint), Profile::Path) << t.lat << "," << t.lon;
        ASSERT_EQ(made(t, fast, ProfileWay::Stepped), Profile::Path) << t.lat << "," << t.lon;
        // Long paths, which take the curve's form.
        EXPECT_GT(fast.heights.size(), 100u);
    }
}

// The server's terrain beside a void row (tests/testmain/VoidRowTile.h): a path from a site
// 10 km north to a point 0.9 of a post beside the void, north or south of it, leans on the
// void and has no value, both ways of building it; so does one ending 2.5 posts north, whose
// cell's Akima surface takes its slopes from the nodes two beyond its corners, the void row
// among them. Points whose surface cells reach no void (3.5 and 4.8 posts north, and 0.9 of
// a post south beyond the void's band) are paths over terrain.
TEST(PathLossJob, APathEndingBesideAVoidRowHasNoTerrain)
{
    using namespace voidrowtile;
    ServerFolders f;
    const fs::path tiles = f.cache.parent_path() / "voidrow";
    voidrowtile::Write(tiles);
    JobContext ctx;
    ctx.head = Request(kVoidLat + 10.0 / 111.0, kBandLon, 12, 98.1f);
    ctx.head.Site.BinSize = 3.0 / 3600.0;
    ctx.head.Site.TxHeightAMSL = 800.0f;
    PrepareJob(ctx, pathloss::FolderOpener({{2, tiles}}, f.cache), f.cache);
    ASSERT_FALSE(ctx.voidCells.empty());
    struct Target {
        const char* what;
        double steps, lon;
        Profile want;
    } targets[] = {
        {"0.9 of a post north", 0.9, kBandLon + 0.3 * kStep_deg, Profile::Void},
        {"0.9 of a post south", -0.9, kBandLon + 0.3 * kStep_deg, Profile::Void},
        {"2.5 posts north", 2.5, kBandLon + 0.3 * kStep_deg, Profile::Void},
        {"3.5 posts north", 3.5, kBandLon + 0.3 * kStep_deg, Profile::Path},
        {"4.8 posts north", 4.8, kBandLon + 0.3 * kStep_deg, Profile::Path},
        {"0.9 of a post south beyond the band", -0.9, kBandLon + 60.3 * kStep_deg, Profile::Path},
    };
    ProfileScratch fast, reference;
    for (const Target& t : targets) {
        const double lat = kVoidLat + t.steps * kStep_deg;
        double spacing = 0.0;
        EXPECT_EQ(BuildProfile(ctx, lat, t.lon, reference, spacing, ProfileWay::SteppedPointByPoint), t.want) << t.what;
        EXPECT_EQ(BuildProfile(ctx, lat, t.lon, fast, spacing, ProfileWay::Stepped), t.want) << t.what;
    }
    // The heights of the path over terrain are the tile's: 700 m at its end.
    double spacing = 0.0;
    ASSERT_EQ(BuildProfile(ctx, kVoidLat + 4.8 * kStep_deg, kBandLon, fast, spacing, ProfileWay::Stepped), Profile::Path);
    EXPECT_NEAR(fast.heights.back(), kNorth_m, 0.5);
}

TEST(PathLossJob, CellRules)
{
    // Level ground (30") over a box reaching 4.35 degrees north of the site, at a coarse bin.
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.5, -121.5, 5, 98.1f);
    ctx.head.Site.TerrainCode = 1;
    ctx.head.Site.BinSize = 0.05;
    ctx.head.North = 46.5 + 4.35;
    const TerrainOpener level = [](int code) -> std::unique_ptr<RasterGrid> {
        return code == 1 ? std::make_unique<LevelGrid>(300.0) : nullptr;
    };
    PrepareJob(ctx, level, f.cache);
    EXPECT_TRUE(ctx.missingTiles.empty());
    ProfileScratch scratch;
    EXPECT_EQ(CellValue(ctx, 46.5, -121.5, scratch), kNoValue);           // the site itself
    EXPECT_EQ(CellValue(ctx, 46.5 + 4.3, -121.5, scratch), kNoValue);     // 478 km away
    const std::int16_t near = CellValue(ctx, 46.5 + 4.2, -121.5, scratch); // 467 km: computed
    EXPECT_NE(near, kNoValue);
    EXPECT_GT(near, 10000);
    EXPECT_EQ(CellValue(ctx, 46.5, -119.0, scratch), kNoValue);           // beyond the grid: no terrain read
    ctx.head.SetModelCode(2);                                               // no other model is computed
    EXPECT_EQ(CellValue(ctx, 46.52, -121.5, scratch), kNoValue);
}

// Cells of a row taken a few together (their heights asked of the surface side by side) get
// the values and the very heights each gets alone: batches of one to four, the site cell among
// them (no path), paths that leave the grid (no terrain), short and long paths of an
// off-centre box.
TEST(PathLossJob, CellsTakenTogetherGetTheValuesEachGetsAlone)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.4417, -121.5873, 7, 98.1f);
    ctx.head.Site.BinSize = 3.0 / 3600.0;
    ctx.head.North += 0.02;
    ctx.head.East += 0.03;
    PrepareJob(ctx, f.Opener(), f.cache);
    ASSERT_TRUE(ctx.patches);
    const double bin = ctx.head.Site.BinSize;
    ProfileScratch alone;
    std::array<ProfileScratch, kCellBatch> together;
    int batches = 0, site = 0, none = 0, values = 0;
    // The site's own row, rows near it and far from it.
    for (const double lat : {ctx.head.Site.Lat, ctx.head.Site.Lat + 7 * bin, ctx.head.North, ctx.head.South + 2 * bin})
        for (std::size_t count = 1, c = 0; c + count <= static_cast<std::size_t>(ctx.head.LastColumn) + 1;
             c += 7 * count + 1, count = count % kCellBatch + 1) {
            double lons[kCellBatch];
            for (std::size_t k = 0; k < count; ++k) lons[k] = ctx.head.West + (c + k) * bin;
            if (lat == ctx.head.Site.Lat && count == 3 && site == 0) {
                // A batch holding the site cell between two others.
                for (std::size_t k = 0; k < count; ++k) lons[k] = ctx.head.Site.Lon + (k - 1.0) * bin;
            }
            std::int16_t got[kCellBatch];
            CellValues(ctx, lat, std::span<const double>(lons, count), together.data(), std::span<std::int16_t>(got, count));
            ++batches;
            for (std::size_t k = 0; k < count; ++k) {
                const std::int16_t want = CellValue(ctx, lat, lons[k], alone);
                ASSERT_EQ(got[k], want) << lat << "," << lons[k] << " cell " << k << " of " << count;
                double spacing = 0.0;
                const Profile made = BuildProfile(ctx, lat, lons[k], alone, spacing);
                site += made == Profile::Site;
                none += made == Profile::Void;
                if (made != Profile::Path) continue;
                ++values;
                ASSERT_EQ(together[k].heights, alone.heights) << lat << "," << lons[k];
            }
        }
    EXPECT_GT(batches, 20);
    EXPECT_EQ(site, 1);
    EXPECT_GT(values, 100);
    // The box reaches beyond the terrain read only where it leaves the grid: none here.
    EXPECT_EQ(none, 0);
}

// A node that arithmetic puts on the site lies a rounding residue away from it: that is the site
// cell, with no value, never the negative loss of a path a few nanometres long.
TEST(PathLossJob, ANodeOnTheSiteIsTheSiteCell)
{
    ServerFolders f;
    JobContext ctx;
    ctx.head = Request(46.51234, -121.48765, 5, 98.1f);
    PrepareJob(ctx, f.Opener(), f.cache);
    const double bin = ctx.head.Site.BinSize;
    ProfileScratch scratch;
    struct Case { double dlat, dlon; bool site; };
    const Case cases[] = {
        {0.0, 0.0, true},       {1e-12, 0.0, true},      {0.0, -3e-11, true},   {-4e-13, 2e-13, true},
        {bin, 0.0, false},      {0.0, -bin, false},      {-bin, 2 * bin, false},
    };
    for (const Case& c : cases) {
        const std::int16_t v = CellValue(ctx, 46.51234 + c.dlat, -121.48765 + c.dlon, scratch);
        if (c.site) {
            EXPECT_EQ(v, kNoValue) << c.dlat << "," << c.dlon;
        } else {
            EXPECT_GT(v, 0) << c.dlat << "," << c.dlon;
        }
    }

    // A whole job whose row 20 and column 20 land on the site by repeated steps.
    PathLossHead_Type req = Request(46.51234, -121.48765, 5, 98.1f, "ONSITE");
    req.North = req.Site.Lat + 20 * bin;
    req.South = req.Site.Lat - 20 * bin;
    req.West = req.Site.Lon - 20 * bin;
    req.East = req.Site.Lon + 20 * bin;
    double rowLat = req.North;
    for (int r = 0; r < 20; ++r) rowLat -= bin;
    const double colLon = 20 * bin + req.West;
    ASSERT_TRUE(rowLat != req.Site.Lat || colLon != req.Site.Lon) << "the fixture must carry a residue";
    const fs::path queued = f.Queue(req);
    ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), {}), JobOutcome::Finished);
    const std::vector<char> bytes = Bytes(Result(f, queued));
    const auto head = ReadHeaderFile(Result(f, queued));
    ASSERT_TRUE(head);
    const int cols = head->LastColumn + 1;
    ASSERT_EQ(cols, 41);
    auto cell = [&](int r, int c) {
        const std::size_t at = head->Size() + (static_cast<std::size_t>(r) * cols + c) * 2;
        return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    // Rows step down by repeated subtraction: the 41st may fall a residue below South.
    const int rows = static_cast<int>((bytes.size() - head->Size()) / (2u * cols));
    ASSERT_GE(rows, 40);
    EXPECT_EQ(cell(20, 20), kNoValue);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (r != 20 || c != 20) {
                EXPECT_GT(cell(r, c), 0) << r << "," << c;
            }
}

// The cells of a finished grid, row by row.
std::vector<std::int16_t> Cells(const fs::path& result, int& cols)
{
    const auto head = ReadHeaderFile(result);
    const std::vector<char> bytes = Bytes(result);
    cols = head ? head->LastColumn + 1 : 0;
    std::vector<std::int16_t> out;
    for (std::size_t at = head ? head->Size() : bytes.size(); at + 1 < bytes.size(); at += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    return out;
}

// The server's grid against every cell computed alone with its profile's heights asked of the
// surface point by point (the way the losses were computed before paths were asked at once):
// the same bytes, cell by cell. Two jobs: an off-centre box at 15" bins whose paths cross the
// tile's north edge into missing terrain, and a 6" one in the tile's south-east.
TEST(PathLossJob, EveryCellOfTheGridEqualsItsProfileAskedPointByPoint)
{
    ServerFolders f;
    PathLossHead_Type coarse = Request(46.9137, -121.5563, 14, 93.7f, "KPTA");
    coarse.West -= 0.04;
    PathLossHead_Type fine = Request(46.1212, -121.1433, 4, 663.0f, "KPTB");
    fine.Site.BinSize = 6.0 / 3600.0;
    fine.South -= 0.02;
    int compared = 0, voids = 0;
    for (const PathLossHead_Type& req : {coarse, fine}) {
        const fs::path queued = f.Queue(req);
        RunControl ctl;
        ctl.threads = 3;
        ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
        int cols = 0;
        const std::vector<std::int16_t> cells = Cells(Result(f, queued), cols);
        JobContext ctx;
        ctx.head = req;
        PrepareJob(ctx, f.Opener(), f.cache);
        ASSERT_EQ(cols, ctx.head.LastColumn + 1);
        ASSERT_EQ(cells.size() % static_cast<std::size_t>(cols), 0u);
        ProfileScratch scratch;
        double lat = ctx.head.North;
        for (std::size_t r = 0; r * cols < cells.size(); ++r, lat -= ctx.head.Site.BinSize)
            for (int c = 0; c < cols; ++c) {
                const std::int16_t want =
                    CellValue(ctx, lat, c * ctx.head.Site.BinSize + ctx.head.West, scratch, ProfileWay::SteppedPointByPoint);
                ASSERT_EQ(cells[r * cols + c], want) << req.Site.ID.trimmed() << " row " << r << " column " << c;
                ++compared;
                voids += want == kNoValue;
            }
    }
    EXPECT_GT(compared, 8000);
    EXPECT_GT(voids, 100);
    EXPECT_LT(voids, compared / 4);
}

namespace {

// The AVX-512 forms run only where they are asked for (vectorunits::WidthFor); this program asks,
// so that on a processor that has them its tests hold them to the narrower forms' cells. A
// setting made outside (a run held to the AVX2 forms) is kept.
[[maybe_unused]] const bool kWidestFormsAsked = ::setenv("ORBALYX_VECTOR_WIDTH", "512", 0) == 0;

}  // namespace

// The widest vector forms of the profile's points and heights against the forms they stand
// beside (AVX2 with fused multiply-add, and the plain loops), and the grid, taken tile by tile,
// against every cell computed alone point by point: every cell the same bits, on jobs whose site lies off the box's centre and whose box crosses tile edges, over the
// shipped tile and copies of it as its neighbours to the north and east (no tile at the
// north-east: missing terrain in one corner), and over full terrain, where paths take the
// fitted curve, at bins coarser than the terrain's spacing and at bins as fine (where the
// vector forms take the heights from the table of the cells' polynomials, the plain loops from
// the nodes). On a processor without the wider units every width runs the same loops.
TEST(PathLossJob, EveryVectorWidthGivesTheSameCells)
{
    QTemporaryDir terrain;
    const fs::path tiles = terrain.path().toStdString();
    const fs::path shipped = fs::path(ORBALYX_DATA_DIR) / "terrain" / "N46W122.hgt";
    fs::copy_file(shipped, tiles / "N46W122.hgt");
    fs::copy_file(shipped, tiles / "N47W122.hgt");
    fs::copy_file(shipped, tiles / "N46W121.hgt");
    PathLossHead_Type corner = Request(46.973, -121.041, 9, 98.1f, "KCRN");
    corner.Site.BinSize = 6.0 / 3600.0;
    corner.East += 0.05;
    corner.South += 0.03;
    PathLossHead_Type full = Request(46.962, -121.473, 8, 161.5f, "KFUL");
    full.Site.BinSize = 4.0 / 3600.0;
    full.West -= 0.06;
    // Bins as fine as the terrain's spacing: paths cross each terrain cell often enough for the
    // table of the cells' polynomials, which the AVX2 forms evaluate (the plain loops ask the
    // nodes); off the box's centre, across both tile edges, the north-east tile missing.
    PathLossHead_Type dense = Request(46.957, -121.046, 9, 98.1f, "KDNS");
    dense.Site.BinSize = 3.0 / 3600.0;
    dense.East += 0.02;
    dense.South += 0.01;
    struct Width {
        int bits;
        const char* name;
    };
    const Width widths[] = {{512, "AVX-512"}, {256, "AVX2"}, {0, "plain"}};
    struct Job {
        PathLossHead_Type req;
        bool missingCorner;
    };
    for (const Job& job : {Job{corner, true}, Job{full, false}, Job{dense, true}}) {
        const PathLossHead_Type& req = job.req;
        SCOPED_TRACE(req.Site.ID.trimmed());
        std::vector<std::vector<std::int16_t>> grids;
        for (const Width& w : widths) {
            SCOPED_TRACE(w.name);
            LimitVectorWidth(w.bits);
            ServerFolders f;
            const fs::path queued = f.Queue(req);
            RunControl ctl;
            ctl.threads = 5;   // a window of rows not a whole number of bands, rounded up to one
            const JobOutcome outcome = RunJob(queued, f.output, f.cache, FolderOpener({{2, tiles}}, f.cache), ctl);
            LimitVectorWidth(512);
            ASSERT_EQ(outcome, JobOutcome::Finished);
            int cols = 0;
            grids.push_back(Cells(Result(f, queued), cols));
            ASSERT_GT(cols, 100);
        }
        const std::vector<std::int16_t>& widest = grids.front();
        // And each cell against its profile built alone, point by point (the reference way).
        ServerFolders f;
        JobContext ctx;
        ctx.head = req;
        PrepareJob(ctx, FolderOpener({{2, tiles}}, f.cache), f.cache);
        const std::size_t cols = static_cast<std::size_t>(ctx.head.LastColumn) + 1;
        ProfileScratch scratch;
        double lat = ctx.head.North;
        for (std::size_t r = 0; r * cols < widest.size(); ++r, lat -= ctx.head.Site.BinSize)
            for (std::size_t c = 0; c < cols; ++c)
                ASSERT_EQ(widest[r * cols + c], CellValue(ctx, lat, static_cast<double>(c) * ctx.head.Site.BinSize + ctx.head.West,
                                                          scratch, ProfileWay::SteppedPointByPoint))
                    << "row " << r << " column " << c;
        const auto voids = std::count(widest.begin(), widest.end(), kNoValue);
        if (job.missingCorner) EXPECT_GT(voids, static_cast<long>(widest.size() / 50));
        else EXPECT_LT(voids, 5);
        for (std::size_t k = 1; k < grids.size(); ++k) {
            ASSERT_EQ(grids[k].size(), widest.size()) << widths[k].name;
            for (std::size_t c = 0; c < widest.size(); ++c)
                ASSERT_EQ(grids[k][c], widest[c]) << widths[k].name << " cell " << c;
        }
    }
}

// Missing terrain is never 0 m: a box that leaves the shipped tile (46-47 N, 122-121 W) northwards
// gives no value on every path into the missing tile, names that tile once, and caches nothing.
TEST(PathLossJob, PathsThroughMissingTerrainHoldNoValue)
{
    ServerFolders f;
    const PathLossHead_Type req = Request(46.93, -121.62, 12, 98.1f, "KEDGE");
    const fs::path queued = f.Queue(req);
    std::vector<std::string> notices;
    RunControl ctl;
    ctl.threads = 2;
    ctl.propLog = f.output / "PropLog.dat";
    ctl.notice = [&](const std::string& m) { notices.push_back(m); };
    ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "KEDGE: no 3\" SRTM terrain data in N47W122; the cells whose path crosses it hold no value.");
    const std::vector<char> log = Bytes(ctl.propLog);
    EXPECT_NE(std::string(log.begin(), log.end()).find("Missing_Terrain=N47W122\r\n"), std::string::npos);
    for (const auto& e : fs::directory_iterator(f.cache)) EXPECT_NE(e.path().extension(), ".hts") << e.path();

    int cols = 0;
    const std::vector<std::int16_t> cells = Cells(Result(f, queued), cols);
    ASSERT_GT(cols, 0);
    const int rows = static_cast<int>(cells.size()) / cols;
    const double bin = req.Site.BinSize;
    int north = 0, computed = 0;
    double lat = req.North;
    for (int r = 0; r < rows; ++r, lat -= bin)
        for (int c = 0; c < cols; ++c) {
            const std::int16_t v = cells[static_cast<std::size_t>(r) * cols + c];
            if (lat > 47.0) {
                EXPECT_EQ(v, kNoValue) << "row " << r << " at " << lat << " col " << c;
                ++north;
            } else if (lat < 46.9 && v != kNoValue) {
                EXPECT_GT(v, 7000);
                ++computed;
            }
        }
    EXPECT_GT(north, 100);
    EXPECT_GT(computed, 800);

    // Told once: a job stopped and resumed does not tell again.
    notices.clear();
    const fs::path again = f.Queue(Request(46.93, -121.62, 12, 99.1f, "KEDGE2"));
    std::atomic<bool> stop{false};
    ctl.stop = &stop;
    ctl.status = [&](const std::string& text, double) {
        if (text.find("remaining.") != std::string::npos) stop = true;
    };
    ASSERT_EQ(RunJob(again, f.output, f.cache, f.Opener(), ctl), JobOutcome::Stopped);
    stop = false;
    ctl.status = {};
    ASSERT_EQ(RunJob(again, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    EXPECT_EQ(notices.size(), 1u);
}

// A site whose own terrain source has no tiles under it gets no flat stand-in grid: its ground
// may come from another source, but every path crosses the missing tiles.
TEST(PathLossJob, ASiteOutsideItsTerrainSourceGetsNoValuesNotAFlatGrid)
{
    ServerFolders f;
    auto inner = pathloss::FolderOpener({{2, f.TerrainFolder()}}, f.cache);
    const TerrainOpener open = [inner](int code) -> std::unique_ptr<RasterGrid> {
        if (code == 2) return inner(2);
        // Code 1: level ground with a hole over the site's degree square.
        if (code == 1) return std::make_unique<HoleGrid>(std::make_unique<LevelGrid>(500.0), GeoBounds{46.0, -122.0, 47.0, -121.0});
        return nullptr;
    };
    PathLossHead_Type req = Request(46.5, -121.5, 4, 98.1f, "KFLAT");
    req.Site.TerrainCode = 1;
    const fs::path queued = f.Queue(req);
    std::vector<std::string> notices;
    RunControl ctl;
    ctl.notice = [&](const std::string& m) { notices.push_back(m); };
    ASSERT_EQ(RunJob(queued, f.output, f.cache, open, ctl), JobOutcome::Finished);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("N46W122"), std::string::npos) << notices[0];
    int cols = 0;
    const std::vector<std::int16_t> cells = Cells(Result(f, queued), cols);
    ASSERT_GT(cells.size(), 100u);
    for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_EQ(cells[i], kNoValue) << i;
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

// The output folder on a real small disk that fills while the grid is written: the job fails
// naming the working file and "No space left on device", no grid is named done, the queue
// entry stays, and with room made the job resumes to the grid a disk with room gives.
TEST(PathLossJob, AGridThatMeetsAFullDiskIsNeverNamedDoneAndResumesWhole)
{
    const PathLossHead_Type req = Request(46.5, -121.5, 40, 98.1f, "KFUL");
    ServerFolders f;
    const fs::path queued = f.Queue(req);
    ASSERT_EQ(RunStopping(f, queued, 0), JobOutcome::Finished);
    const std::vector<char> whole = Bytes(Result(f, queued));
    ASSERT_GT(whole.size(), 64u * 1024);
    fs::remove(Result(f, queued));
    SmallDisk disk(QString::fromStdString(f.output.string()), 4 * 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    const fs::path working = f.output / (queued.stem().string() + ".working");
    ASSERT_TRUE(disk.LeaveFree(static_cast<qint64>(whole.size() / 2)));
    RunControl ctl;
    ctl.threads = 2;
    ctl.flushRows = 1;
    std::string why;
    try {
        RunJob(queued, f.output, f.cache, f.Opener(), ctl);
        why = "finished";
    } catch (const NodeFault& e) {
        why = e.what();
    }
    // The working file or the pause file beside it, whichever the disk refused first.
    EXPECT_NE(why.find(working.parent_path().string()), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(ENOSPC)), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(Result(f, queued)));
    EXPECT_TRUE(fs::exists(queued));
    disk.FreeAll();
    ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    const std::vector<char> again = Bytes(Result(f, queued));
    const auto diff = std::mismatch(again.begin(), again.end(), whole.begin(), whole.end());
    EXPECT_TRUE(again == whole) << again.size() << " bytes against " << whole.size() << ", first differing at "
                                << (diff.first - again.begin());
}

// The working file's head refused by the disk at its sync (an I/O error, injected by strace on
// that file's temporary alone, as a failing disk refuses the writing back): the job stops naming
// the file and the reason, the grid is never named done, the queue entry stays, and the job run
// again is whole, byte for byte.
TEST(PathLossJob, AGridWhoseHeadTheDiskRefusesIsNeverNamedDone)
{
    const PathLossHead_Type req = Request(46.5, -121.5, 3, 98.1f, "KEIO");
    ServerFolders f;
    const fs::path queued = f.Queue(req);
    ASSERT_EQ(RunStopping(f, queued, 0), JobOutcome::Finished);
    const std::vector<char> whole = Bytes(Result(f, queued));
    fs::remove(Result(f, queued));
    const fs::path working = f.output / (queued.stem().string() + ".working");
    RunControl ctl;
    ctl.threads = 2;
    std::string why;
    {
        FailingCalls failing("fsync,fdatasync", "EIO", {QString::fromStdString(TemporaryFor(working).string())});
        if (!failing.attached()) GTEST_SKIP() << "strace cannot trace this process here";
        try {
            RunJob(queued, f.output, f.cache, f.Opener(), ctl);
            why = "finished";
        } catch (const NodeFault& e) {
            why = e.what();
        }
    }
    EXPECT_NE(why.find(working.string()), std::string::npos) << why;
    EXPECT_NE(why.find(std::strerror(EIO)), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(Result(f, queued)));
    EXPECT_TRUE(fs::exists(queued));
    ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
    EXPECT_TRUE(Bytes(Result(f, queued)) == whole);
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
    // No terrain at the site (the tile covers 46-47 N, 122-121 W only): a fault of this node,
    // whose terrain lacks the tile, not of the job; it names the tile.
    JobContext ctx;
    ctx.head = Request(40.5, -100.5, 3, 98.1f);
    try {
        PrepareJob(ctx, f.Opener(), f.cache);
        ADD_FAILURE() << "no terrain at the site";
    } catch (const JobRefused& e) {
        ADD_FAILURE() << "held for the node's missing tile: " << e.what();
    } catch (const TerrainMissing& e) {
        EXPECT_EQ(e.tile, "N40W101");
        EXPECT_EQ(e.code, 2);
    }
    ctx.head = Request(46.5, -121.5, 3, 98.1f);
    ctx.head.North = ctx.head.South - 1.0;
    EXPECT_THROW(PrepareJob(ctx, f.Opener(), f.cache), JobRefused);
}

}  // namespace

namespace {

// Heights 7.25 m above the inner grid's: void-free terrain like it, but not the same.
class RaisedGrid : public WrappedGrid {
public:
    using WrappedGrid::WrappedGrid;
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        const auto v = WrappedGrid::ValueAt(lat, lon);
        return v ? std::optional<double>(*v + 7.25) : std::nullopt;
    }
};

// A job over the very heights of the job before takes that job's surface; one over the same
// box with other heights (another cache, other terrain) builds its own.
TEST(PathLossCache, TheLastSurfaceServesOnlyTheSameHeights)
{
    ServerFolders f, raised;
    const PathLossHead_Type req = Request(46.4472, -121.5837, 2, 98.1f, "KEEP");
    JobContext first, again, other;
    first.head = again.head = other.head = req;
    PrepareJob(first, f.Opener(), f.cache);
    PrepareJob(again, f.Opener(), f.cache);
    EXPECT_EQ(again.surface, first.surface);
    const TerrainOpener plain = raised.Opener();
    PrepareJob(other, [&](int code) -> std::unique_ptr<RasterGrid> {
        auto r = plain(code);
        return r ? std::make_unique<RaisedGrid>(std::move(r)) : nullptr;
    }, raised.cache);
    ASSERT_EQ(other.grid.Heights.size(), first.grid.Heights.size());
    EXPECT_NE(other.surface, first.surface);
    // Its surface is over its own heights, node by node (off-centre nodes, both axes).
    for (const auto& [i, j] : {std::pair<std::size_t, std::size_t>{3, 5}, {57, 21}, {11, 40}}) {
        const std::size_t at = j * static_cast<std::size_t>(other.grid.nCols) + i;
        EXPECT_DOUBLE_EQ(other.surface->Node(i, j).z, other.grid.Heights[at]);
        EXPECT_DOUBLE_EQ(other.surface->Node(i, j).z - first.surface->Node(i, j).z, 7.25);
    }
}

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

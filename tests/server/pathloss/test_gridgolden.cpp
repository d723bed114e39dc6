// Grids over the shipped 3" tile held to the cells recorded in golden/, cell by cell within
// 0.01 dB (one stored unit) and with the same cells holding no value: the losses stay what they
// were however the grid's computation is reorganised. Three jobs: a fine 3" box off the site
// (paths up to about 4 km, every terrain cell crossed by many paths), a 15" box cut by the tile's
// north edge (paths into missing terrain) and a coarse box from near the tile's south-west
// corner (paths to about 100 km, beyond the short-path stepping).
//
// ORBALYX_GOLDEN_OUT=FOLDER writes the grids there instead of comparing (to record them anew).
#include "PathLossFixture.h"

#include "server/pathloss/PathLossJob.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace pathloss;

namespace {

struct GoldenJob {
    const char* file;
    double lat, lon, radius_km, bin_arcsec;
    float freq_mhz;
    double north_shift, east_shift;   // the box moved off the site, degrees
    bool voids;                       // whether some paths cross missing terrain
};

std::vector<std::int16_t> GoldenCells(const std::vector<char>& bytes, std::size_t skip)
{
    std::vector<std::int16_t> out;
    for (std::size_t at = skip; at + 1 < bytes.size(); at += 2)
        out.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) |
                                                (static_cast<unsigned char>(bytes[at + 1]) << 8)));
    return out;
}

TEST(PathLossGolden, GridsKeepTheirRecordedLosses)
{
    const GoldenJob jobs[] = {
        {"fine3.cells", 46.4731, -121.6187, 2, 3.0, 98.1f, 0.0061, -0.0113, false},
        {"edge15.cells", 46.9137, -121.5563, 9, 15.0, 663.0f, 0.02, 0.031, true},
        {"far60.cells", 46.0713, -121.9420, 38, 60.0, 91.3f, 0.33, 0.44, false},
    };
    const char* record = std::getenv("ORBALYX_GOLDEN_OUT");
    ServerFolders f;
    for (const GoldenJob& j : jobs) {
        PathLossHead_Type req = Request(j.lat, j.lon, j.radius_km, j.freq_mhz, "GOLD");
        req.Site.BinSize = j.bin_arcsec / 3600.0;
        req.North += j.north_shift;
        req.South += j.north_shift;
        req.East += j.east_shift;
        req.West += j.east_shift;
        const fs::path queued = f.Queue(req);
        RunControl ctl;
        ctl.threads = 3;
        ASSERT_EQ(RunJob(queued, f.output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
        const fs::path result = f.output / (queued.stem().string() + ".pathloss");
        const auto head = ReadHeaderFile(result);
        ASSERT_TRUE(head);
        const std::vector<std::int16_t> cells = GoldenCells(Bytes(result), head->Size());
        const fs::path golden = fs::path(ORBALYX_TEST_DIR) / "golden" / j.file;
        if (record && *record) {
            std::ofstream out(fs::path(record) / j.file, std::ios::binary);
            for (const std::int16_t c : cells) {
                const auto u = static_cast<std::uint16_t>(c);
                out.put(static_cast<char>(u & 0xFF)).put(static_cast<char>(u >> 8));
            }
            continue;
        }
        const std::vector<std::int16_t> want = GoldenCells(Bytes(golden), 0);
        ASSERT_EQ(cells.size(), want.size()) << j.file;
        const std::size_t cols = static_cast<std::size_t>(head->LastColumn) + 1;
        int values = 0, none = 0, moved = 0;
        for (std::size_t k = 0; k < want.size(); ++k) {
            if (want[k] == kNoValue || cells[k] == kNoValue) {
                ASSERT_EQ(cells[k], want[k]) << j.file << " row " << k / cols << " column " << k % cols;
                ++none;
                continue;
            }
            ASSERT_LE(std::abs(cells[k] - want[k]), 1) << j.file << " row " << k / cols << " column " << k % cols;
            moved += cells[k] != want[k];
            ++values;
        }
        // Each grid is mostly losses; the edge grid's paths north of the tile hold none.
        EXPECT_GT(values, 2000) << j.file;
        EXPECT_EQ(none > 0, j.voids) << j.file;
        // A rounding flip now and then, never a drift of the whole grid.
        EXPECT_LE(moved, values / 1000 + 1) << j.file;
    }
}

}  // namespace

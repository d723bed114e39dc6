// The path-loss server run as a program under a decimal-comma locale: its
// results are the bytes it writes under C, and a number of seconds typed with
// a comma is refused, not read as the part before it.
#include "PathLossFixture.h"
#include "tests/testmain/DecimalCommaLocale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <sstream>

using namespace pathloss;

namespace {

const std::string kGerman = std::string("LC_ALL=") + DecimalCommaLocale::kName;

std::vector<std::string> BatchArgs(const ServerFolders& f)
{
    return {QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(), "--cache",
            f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads", "1"};
}

TEST(PathLossServerLocale, AJobUnderADecimalCommaLocaleGivesTheBytesOfC)
{
    {
        const DecimalCommaLocale de;
        ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
    }
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.47, -121.62, 4, 97.3f, "KDEC"));
    const auto reference = f.ReferenceResults({job});
    std::vector<std::string> args = BatchArgs(f);
    args.insert(args.end(), {"--flush", "0.25", "--poll", "0.1", "--lease", "30.5", "--renew", "2.5"});
    const Command r = RunCommand(args, {kGerman}, std::chrono::seconds(180));
    ASSERT_EQ(r.status, 0) << r.out;
    for (const auto& [base, bytes] : reference) {
        ASSERT_FALSE(bytes.empty()) << base;
        EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), bytes) << base;
    }
}

// A 30" terrain tile of the GTOPO30 kind (big-endian 16-bit cells and a text
// header whose numbers have decimal points), 46 to 47 N, 122 to 121 W, with
// ridges that a misread cell size or corner would move.
fs::path Write30SecondTile(const fs::path& folder)
{
    fs::create_directories(folder);
    const int n = 120;
    std::string cells;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const int h = 900 + 7 * ((r * 13 + c * 29) % 97) + (c > 60 && c < 70 ? 600 : 0);
            cells += static_cast<char>((h >> 8) & 0xFF);
            cells += static_cast<char>(h & 0xFF);
        }
    std::ofstream(folder / "tile.dem", std::ios::binary) << cells;
    const double cell = 30.0 / 3600;
    std::ofstream(folder / "tile.hdr") << "BYTEORDER M\nLAYOUT BIL\nNROWS 120\nNCOLS 120\nNBANDS 1\nNBITS 16\n"
                                      << "ULXMAP " << std::setprecision(17) << -122 + cell / 2 << "\nULYMAP "
                                      << 47 - cell / 2 << "\nXDIM " << cell << "\nYDIM " << cell
                                      << "\nNODATA -9999\n";
    return folder;
}

// The terrain readers take their header numbers through the C library, which
// the server's application object would set to the desktop's locale.
TEST(PathLossServerLocale, A30SecondTerrainJobUnderADecimalCommaLocaleGivesTheBytesOfC)
{
    {
        const DecimalCommaLocale de;
        ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
    }
    ServerFolders f;
    const fs::path tiles = Write30SecondTile(f.queue.parent_path() / "fcc30");
    PathLossHead_Type h = Request(46.53, -121.41, 6, 95.1f, "K30S");
    h.Site.TerrainCode = 3;
    h.Site.BinSize = 30.0 / 3600.0;
    const fs::path job = f.Queue(h);
    const fs::path keep = f.queue.parent_path() / "keep.job";
    fs::copy_file(job, keep);
    BatchOptions o = f.Options(1);
    o.terrain = {{3, tiles}};
    std::atomic<bool> never{false};
    std::ostringstream log;
    ASSERT_EQ(RunBatch(o, never, log).finished, 1) << log.str();
    const fs::path result = f.output / (job.stem().string() + ".pathloss");
    const std::vector<char> reference = Bytes(result);
    ASSERT_FALSE(reference.empty());
    fs::remove(result);
    fs::remove(f.output / "PropLog.dat");
    fs::copy_file(keep, job);

    const Command r = RunCommand({QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                                  "--cache", f.cache.string(), "--terrain", "3=" + tiles.string(), "--threads", "1"},
                                 {kGerman}, std::chrono::seconds(180));
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(Bytes(result), reference);
}

TEST(PathLossServerLocale, SecondsWithADecimalCommaAreRefused)
{
    ServerFolders f;  // an empty queue: a batch that starts ends at once
    struct Case {
        const char* option;
        const char* value;
        bool refused;
    };
    const Case cases[] = {
        {"--flush", "0,5", true}, {"--poll", "0,25", true}, {"--lease", "30,5", true}, {"--renew", "1,5", true},
        {"--flush", "0.5x", true}, {"--flush", "0.5", false}, {"--lease", "300", false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = BatchArgs(f);
        args.insert(args.end(), {c.option, c.value});
        const Command r = RunCommand(args, {kGerman});
        if (c.refused) {
            EXPECT_EQ(r.status, 2) << c.option << ' ' << c.value << ": " << r.out;
            EXPECT_NE(r.out.find("decimal point"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find(c.value), std::string::npos) << r.out;
        } else {
            EXPECT_EQ(r.status, 0) << c.option << ' ' << c.value << ": " << r.out;
        }
    }
}

}  // namespace

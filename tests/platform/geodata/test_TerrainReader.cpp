#include "platform/geodata/TerrainReader.h"

#include "platform/tools/Archiver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <iterator>
#include <optional>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// An SRTM tile of n x n big-endian posts, value(row, col).
void WriteHgt(const fs::path& file, int n, const std::function<std::int16_t(int, int)>& value)
{
    std::string b(static_cast<std::size_t>(n) * n * 2, '\0');
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const auto u = static_cast<std::uint16_t>(value(r, c));
            const std::size_t o = (static_cast<std::size_t>(r) * n + c) * 2;
            b[o] = static_cast<char>(u >> 8);
            b[o + 1] = static_cast<char>(u & 0xFF);
        }
    WriteBytes(file, b);
}

std::string Float(float f, bool msb)
{
    char raw[4];
    std::memcpy(raw, &f, 4);
    if (msb)
        std::swap(raw[0], raw[3]), std::swap(raw[1], raw[2]);
    return std::string(raw, 4);
}

std::string Int16(std::int16_t v, bool msb)
{
    const auto u = static_cast<std::uint16_t>(v);
    const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
    return msb ? std::string{hi, lo} : std::string{lo, hi};
}

// The tile file zipped under the member name (as SRTM tiles are
// distributed), at `zip`; the plain file is removed.
void ZipTile(const fs::path& plain, const fs::path& zip, const std::string& member)
{
    Archiver().PackEntries(QString::fromStdString(zip.string()),
                           {{QString::fromStdString(member), QString::fromStdString(plain.string())}});
    fs::remove(plain);
}

std::string ReadBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TerrainReaderTest : public ::testing::Test {
protected:
    fs::path Folder(const std::string& name)
    {
        const fs::path p = fs::path(dir_.path().toStdString()) / name;
        fs::create_directories(p);
        return p;
    }
    QTemporaryDir dir_;
};

// A global function of the 3" node indexes, so that tiles agree on shared
// edges the way real SRTM tiles do; heights stay within 0..8,999 m.
std::int16_t Global3(std::int64_t latIdx, std::int64_t lonIdx)
{
    return static_cast<std::int16_t>((latIdx * 7 + lonIdx * 3) % 9000);
}

// Collects what the readers report while it lives.
struct ProblemLog {
    ProblemLog()
    {
        SetTerrainProblemHook([this](const fs::path& file, const std::string& what) {
            reports.push_back(file.filename().string() + ": " + what);
        });
    }
    ~ProblemLog() { SetTerrainProblemHook(nullptr); }
    int Count(const std::string& file) const
    {
        int n = 0;
        for (const auto& r : reports)
            n += r.rfind(file + ":", 0) == 0 ? 1 : 0;
        return n;
    }
    std::vector<std::string> reports;
};

}  // namespace

TEST_F(TerrainReaderTest, Hgt3SecondPostsCornersVoidAndOutside)
{
    const fs::path f = Folder("hgt3");
    // N10E020: north edge 11 N (node row 13200), west edge 20 E (node column 24000).
    WriteHgt(f / "N10E020.hgt", 1201, [](int r, int c) {
        if (r == 600 && c == 601)
            return static_cast<std::int16_t>(-32768);
        return Global3(13200 - r, 24000 + c);
    });
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    EXPECT_EQ(reader.SourceCode(), 2);
    int sx = 0, sy = 0;
    reader.GetSpacing(sx, sy);
    EXPECT_EQ(sx, 3);
    EXPECT_EQ(sy, 3);
    struct Case {
        double lat, lon;
        std::int32_t want;
    };
    const double s = 1.0 / 1200;
    const Case cases[] = {
        {11.0, 20.0, Global3(13200, 24000)},                  // NW corner
        {11.0, 21.0, Global3(13200, 25200)},                  // NE corner
        {10.0, 20.0, Global3(12000, 24000)},                  // SW corner
        {10.0, 21.0, Global3(12000, 25200)},                  // SE corner
        {10.5, 20.25, Global3(12600, 24300)},                 // a post
        {10.5 + 0.4 * s, 20.25 - 0.45 * s, Global3(12600, 24300)},  // nearest node between posts
        {10.5 + 0.6 * s, 20.25 + 0.55 * s, Global3(12601, 24301)},
        {10.5, 20.0 + 601 * s, terrain_marks::kVoid},         // the void post
        {11.5, 20.5, terrain_marks::kOutside},                // no tile
        {10.5, 19.5, terrain_marks::kOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.ElevationAt(c.lat, c.lon), c.want) << c.lat << " " << c.lon;
    EXPECT_EQ(reader.SampleAt(10.5, 20.0 + 601 * s).kind, GridSample::Void);
    EXPECT_EQ(reader.SampleAt(12, 20.5).kind, GridSample::Outside);
    EXPECT_FALSE(reader.ValueAt(12, 20.5).has_value());
}

TEST_F(TerrainReaderTest, SharedEdgeOfTwoHgtTilesReadsTheSameFromBoth)
{
    const fs::path a = Folder("west"), b = Folder("east"), both = Folder("both");
    auto tile = [](int lonDeg) {
        return [lonDeg](int r, int c) { return Global3(13200 - r, lonDeg * 1200 + c); };
    };
    WriteHgt(a / "N10E020.hgt", 1201, tile(20));
    WriteHgt(b / "N10E021.hgt", 1201, tile(21));
    fs::copy_file(a / "N10E020.hgt", both / "N10E020.hgt");
    fs::copy_file(b / "N10E021.hgt", both / "N10E021.hgt");
    TerrainReader2 ra, rb, rboth;
    ASSERT_TRUE(ra.Open(a, {}));
    ASSERT_TRUE(rb.Open(b, {}));
    ASSERT_TRUE(rboth.Open(both, {}));
    for (const double lat : {10.0, 10.3, 11.0}) {
        const std::int32_t want = Global3(static_cast<std::int64_t>(std::lround(lat * 1200)), 25200);
        EXPECT_EQ(ra.ElevationAt(lat, 21.0), want);
        EXPECT_EQ(rb.ElevationAt(lat, 21.0), want);
        EXPECT_EQ(rboth.ElevationAt(lat, 21.0), want);
    }
    EXPECT_EQ(rboth.ElevationAt(10.5, 21.5), Global3(12600, 25800));
}

TEST_F(TerrainReaderTest, ManyThreadsReadingAtOnceGetTheSingleThreadValues)
{
    // Four tiles (10..12 N, 20..22 E), one with a void post; every thread
    // starts at a different point of the same walk, so they meet tiles that
    // are not yet mapped at the same time and keep crossing tile edges.
    const fs::path f = Folder("threads");
    for (const int lat : {10, 11})
        for (const int lon : {20, 21}) {
            const std::string name = "N" + std::to_string(lat) + "E0" + std::to_string(lon) + ".hgt";
            WriteHgt(f / name, 1201, [lat, lon](int r, int c) {
                if (lat == 11 && lon == 21 && r == 100 && c == 200)
                    return static_cast<std::int16_t>(-32768);
                return Global3((lat + 1) * 1200 - r, lon * 1200 + c);
            });
        }
    auto want = [](std::int64_t i, std::int64_t j) -> std::int32_t {
        if (i < 12000 || i > 14400 || j < 24000 || j > 26400)
            return terrain_marks::kOutside;
        if (i == 14300 && j == 25400)
            return terrain_marks::kVoid;
        return Global3(i, j);
    };
    std::vector<std::pair<std::int64_t, std::int64_t>> walk;
    for (std::int64_t i = 11990; i <= 14410; i += 10)
        for (std::int64_t j = 23990; j <= 26410; j += 10)
            walk.emplace_back(i, j);
    walk.emplace_back(14300, 25400);

    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    constexpr int kThreads = 8;
    std::vector<std::vector<std::int32_t>> got(kThreads, std::vector<std::int32_t>(walk.size()));
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            while (!go.load())
                std::this_thread::yield();
            for (std::size_t k = 0; k < walk.size(); ++k) {
                const std::size_t n = (k + walk.size() * static_cast<std::size_t>(t) / kThreads) % walk.size();
                got[static_cast<std::size_t>(t)][n] = reader.NodeValue(walk[n].first, walk[n].second);
            }
        });
    go = true;
    for (auto& th : threads)
        th.join();

    TerrainReader2 single;
    ASSERT_TRUE(single.Open(f, {}));
    for (std::size_t n = 0; n < walk.size(); ++n) {
        const auto [i, j] = walk[n];
        ASSERT_EQ(single.NodeValue(i, j), want(i, j)) << i << " " << j;
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(got[static_cast<std::size_t>(t)][n], want(i, j)) << "thread " << t << " at " << i << " " << j;
    }
}

TEST_F(TerrainReaderTest, Hgt1SecondTileAndReaderSeparation)
{
    const fs::path f = Folder("hgt1");
    WriteHgt(f / "S01W001.hgt", 3601, [](int r, int c) { return static_cast<std::int16_t>((r + 2 * c) % 9000); });
    TerrainReader3 one;
    ASSERT_TRUE(one.Open(f, {}));
    EXPECT_EQ(one.SourceCode(), 9);
    // S01W001: north edge 0, west edge -1.
    EXPECT_EQ(one.ElevationAt(0.0, -1.0), 0);
    EXPECT_EQ(one.ElevationAt(0.0, 0.0), 7200);
    EXPECT_EQ(one.ElevationAt(-1.0, -1.0), 3600);
    EXPECT_EQ(one.ElevationAt(-1.0, 0.0), (3600 + 7200) % 9000);
    EXPECT_EQ(one.ElevationAt(-10.0 / 3600, -1.0 + 20.0 / 3600), 10 + 40);
    // The 3" reader leaves 1" tiles to their own reader.
    TerrainReader2 three;
    EXPECT_FALSE(three.Open(f, {}));
    EXPECT_EQ(three.SourceCode(), -1);
}

TEST_F(TerrainReaderTest, ZippedTilesReadInPlaceLikePlainOnes)
{
    const fs::path f = Folder("zipped");
    fs::create_directories(f / "sub");
    // N10E020 zipped as USGS names it, N11E020 in a sub-folder as NASA names
    // it, N10E021 plain beside them; a void post in the first.
    auto tile = [](int north, int lonDeg) {
        return [=](int r, int c) {
            if (north == 11 && lonDeg == 20 && r == 600 && c == 601)
                return static_cast<std::int16_t>(-32768);
            return Global3(north * 1200 - r, lonDeg * 1200 + c);
        };
    };
    WriteHgt(f / "a.hgt", 1201, tile(11, 20));
    ZipTile(f / "a.hgt", f / "N10E020.hgt.zip", "N10E020.hgt");
    WriteHgt(f / "b.hgt", 1201, tile(12, 20));
    ZipTile(f / "b.hgt", f / "sub" / "N11E020.SRTMGL1.hgt.zip", "n11e020.hgt");
    WriteHgt(f / "N10E021.hgt", 1201, tile(11, 21));
    // A 1" tile zipped: the 3" reader leaves it to the 1" reader.
    WriteHgt(f / "c.hgt", 3601, [](int r, int c) { return static_cast<std::int16_t>((r + 2 * c) % 9000); });
    ZipTile(f / "c.hgt", f / "S01W001.hgt.zip", "S01W001.hgt");

    ProblemLog log;
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    EXPECT_EQ(reader.TileCount(), 3);
    EXPECT_EQ(reader.SourceCode(), 2);
    const double s = 1.0 / 1200;
    struct Case {
        double lat, lon;
        std::int32_t want;
    };
    const Case cases[] = {
        {11.0, 20.0, Global3(13200, 24000)},              // NW corner of the zipped tile
        {10.0, 21.0, Global3(12000, 25200)},              // its SE corner, shared with the plain tile
        {10.5 + 0.4 * s, 20.25 - 0.45 * s, Global3(12600, 24300)},
        {10.5, 20.0 + 601 * s, terrain_marks::kVoid},     // the void post
        {11.7, 20.2, Global3(14040, 24240)},              // the NASA-named tile in the sub-folder
        {10.3, 21.6, Global3(12360, 25920)},              // the plain tile
        {-0.5, -0.5, terrain_marks::kOutside},            // the 1" tile is not this reader's
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.ElevationAt(c.lat, c.lon), c.want) << c.lat << " " << c.lon;

    TerrainReader3 one;
    ASSERT_TRUE(one.Open(f, {}));
    EXPECT_EQ(one.TileCount(), 1);
    EXPECT_EQ(one.SourceCode(), 9);
    EXPECT_EQ(one.ElevationAt(-10.0 / 3600, -1.0 + 20.0 / 3600), 10 + 40);
    EXPECT_EQ(one.ElevationAt(-1.0, 0.0), (3600 + 7200) % 9000);
    EXPECT_TRUE(log.reports.empty()) << log.reports.front();

    // A tile that lies both plain and zipped is read once, from the plain file.
    WriteHgt(f / "N10E020.hgt", 1201, [](int, int) { return std::int16_t{77}; });
    TerrainReader2 again;
    ASSERT_TRUE(again.Open(f, {}));
    EXPECT_EQ(again.TileCount(), 3);
    EXPECT_EQ(again.ElevationAt(10.5, 20.5), 77);
}

// A tile's name is read whatever its letters' case, zipped as plain: the names
// USGS and NASA give are upper case, a copy off another system's disk is often
// lower case, and a tile passed over for its case is a hole in every study.
TEST_F(TerrainReaderTest, TileNamesAreReadWhateverTheirCase)
{
    struct Case {
        const char* file;   // as it lies in the folder
        const char* member; // within the zip, "" for a plain tile
        int north, lonDeg;
    } cases[] = {
        {"N40W097.HGT.ZIP", "N40W097.HGT", 41, -97},
        {"n41w097.hgt.ZIP", "n41w097.hgt", 42, -97},
        {"N42W097.Hgt.Zip", "N42W097.hgt", 43, -97},
        {"N43W097.HGT", "", 44, -97},
        {"n44w097.hgt", "", 45, -97},
    };
    const fs::path f = Folder("cases");
    // Each tile's own heights, 100 m apart from tile to tile.
    const auto height = [](std::size_t i, int r, int col) { return static_cast<std::int16_t>(100 * (i + 1) + (r + 2 * col) % 97); };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const auto posts = [&](int r, int col) { return height(i, r, col); };
        if (*c.member) {
            WriteHgt(f / "plain.tmp", 1201, posts);
            ZipTile(f / "plain.tmp", f / c.file, c.member);
            fs::remove(f / "plain.tmp");
        } else {
            WriteHgt(f / c.file, 1201, posts);
        }
    }
    ProblemLog log;
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    EXPECT_EQ(reader.TileCount(), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(reader.ElevationAt(cases[i].north - 0.25, cases[i].lonDeg + 0.5), height(i, 300, 600)) << cases[i].file;
    EXPECT_TRUE(log.reports.empty()) << log.reports.front();
}

TEST_F(TerrainReaderTest, DamagedZippedTilesAreReportedAsDamagedAndReadAsMissing)
{
    const fs::path f = Folder("damaged");
    auto zipped = [&](const std::string& name, const std::string& member, int n) {
        WriteHgt(f / "t.hgt", n, [](int r, int c) { return static_cast<std::int16_t>((r * 3 + c) % 4000); });
        ZipTile(f / "t.hgt", f / name, member);
        return ReadBytes(f / name);
    };
    // Cut short: no directory to read.
    const std::string whole = zipped("N10E020.hgt.zip", "N10E020.hgt", 1201);
    WriteBytes(f / "N10E020.hgt.zip", whole.substr(0, whole.size() / 2));
    // The directory is sound but the tile's bytes are not: a byte of the
    // compressed data changed.
    std::string flipped = zipped("N10E021.hgt.zip", "N10E021.hgt", 1201);
    flipped[flipped.size() / 3] = static_cast<char>(flipped[flipped.size() / 3] ^ 0x21);
    WriteBytes(f / "N10E021.hgt.zip", flipped);
    // An archive holding some other tile, and one whose tile has no tile's size.
    zipped("N11E020.hgt.zip", "N44W072.hgt", 1201);
    zipped("N11E021.hgt.zip", "N11E021.hgt", 1000);
    // Not a zip at all.
    WriteBytes(f / "N12E020.hgt.zip", "this is not an archive");

    ProblemLog log;
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));  // the flipped one lists its tile
    EXPECT_EQ(reader.TileCount(), 1);
    for (const auto& [lat, lon] : {std::pair{10.5, 20.5}, {10.5, 21.5}, {11.5, 20.5}, {11.5, 21.5}, {12.5, 20.5}})
        EXPECT_EQ(reader.ElevationAt(lat, lon), terrain_marks::kOutside) << lat << " " << lon;
    EXPECT_EQ(reader.ElevationAt(10.25, 21.25), terrain_marks::kOutside);  // told once, however often read
    struct Told {
        const char* file;
        const char* what;
    };
    const Told told[] = {
        {"N10E020.hgt.zip", "damaged"},
        {"N10E021.hgt.zip", "damaged zip archive (N10E021.hgt"},
        {"N11E020.hgt.zip", "holds no tile N11E020.hgt"},
        {"N11E021.hgt.zip", "size of N11E021.hgt is not that of a 1\" or 3\" tile"},
        {"N12E020.hgt.zip", "damaged"},
    };
    for (const Told& t : told) {
        ASSERT_EQ(log.Count(t.file), 1) << t.file;
        for (const std::string& r : log.reports) {
            if (r.rfind(std::string(t.file) + ":", 0) == 0) {
                EXPECT_NE(r.find(t.what), std::string::npos) << r;
            }
        }
    }
}

TEST_F(TerrainReaderTest, Raw30SecondGridWithHeaderAveragesCellsIntoNodes)
{
    const fs::path f = Folder("gtopo");
    // 4 x 4 cells of 30", north edge 11 N, west edge 20 E: cell centres half
    // a cell inside. Big-endian as GTOPO30 ships.
    const std::int16_t cells[4][4] = {
        {100, 200, -500, -500},
        {300, 400, -500, -500},
        {-500, -500, 50, -9999},
        {-500, -500, 70, 90},
    };
    std::string b;
    for (auto& row : cells)
        for (const std::int16_t v : row)
            b += Int16(v, true);
    WriteBytes(f / "tile.dem", b);
    const double c = 30.0 / 3600;
    std::ofstream(f / "tile.hdr") << "BYTEORDER M\nLAYOUT BIL\nNROWS 4\nNCOLS 4\nNBANDS 1\nNBITS 16\n"
                                  << "ULXMAP " << std::setprecision(17) << 20 + c / 2 << "\nULYMAP " << 11 - c / 2
                                  << "\nXDIM " << c << "\nYDIM " << c << "\nNODATA -9999\n";
    TerrainReader1 reader(3);
    ASSERT_TRUE(reader.Open(f, {}));
    EXPECT_EQ(reader.SourceCode(), 3);
    struct Case {
        int row, col;  // node offsets from the NW corner, in cells
        std::int32_t want;
    };
    const Case cases[] = {
        {1, 1, 250},                   // mean of 100, 200, 300, 400
        {0, 0, 100},                   // data corner: its corner cell
        {1, 3, -500},                  // four ocean cells
        {1, 2, 150},                   // 200, 400 and two ocean cells as 0: 600 / 4
        {3, 3, terrain_marks::kVoid},  // one cell holds no data
        {4, 4, 90},                    // SE corner
        {4, 3, 80},                    // south edge: 70 and 90
        {5, 1, terrain_marks::kOutside},
    };
    for (const Case& k : cases)
        EXPECT_EQ(reader.ElevationAt(11 - k.row * c, 20 + k.col * c), k.want) << k.row << "," << k.col;
}

TEST_F(TerrainReaderTest, GridFloatByteOrdersCornersAndCentres)
{
    struct Case {
        const char* name;
        bool msb;
        bool corner;  // xllcorner: samples are cell centres
    };
    const Case cases[] = {{"lsb_center", false, false}, {"msb_center", true, false}, {"lsb_corner", false, true}};
    const double s = 3.0 / 3600;
    for (const Case& k : cases) {
        const fs::path f = Folder(k.name);
        // 3 x 3 samples; south-west sample or cell at 40 N, 105 W.
        const float v[3][3] = {{1.4f, 2.6f, 3.0f}, {4.0f, -9999.0f, 6.0f}, {7.0f, 8.0f, 9.5f}};
        std::string b;
        for (auto& row : v)
            for (const float x : row)
                b += Float(x, k.msb);
        WriteBytes(f / "g.flt", b);
        std::ofstream(f / "g.hdr") << std::setprecision(17) << "ncols 3\nnrows 3\n"
                                   << (k.corner ? "xllcorner " : "xllcenter ") << -105.0 << "\n"
                                   << (k.corner ? "yllcorner " : "yllcenter ") << 40.0 << "\ncellsize " << s
                                   << "\nNODATA_value -9999\nbyteorder " << (k.msb ? "MSBFIRST" : "LSBFIRST") << "\n";
        TerrainReader2 reader;
        ASSERT_TRUE(reader.Open(f, {})) << k.name;
        EXPECT_EQ(reader.SourceCode(), 8);
        if (!k.corner) {
            EXPECT_EQ(reader.ElevationAt(40 + 2 * s, -105.0), 1) << k.name;          // NW post
            EXPECT_EQ(reader.ElevationAt(40 + 2 * s, -105.0 + 2 * s), 3) << k.name;  // NE
            EXPECT_EQ(reader.ElevationAt(40.0, -105.0), 7) << k.name;                // SW
            EXPECT_EQ(reader.ElevationAt(40.0, -105.0 + 2 * s), 10) << k.name;       // SE: 9.5 to even
            EXPECT_EQ(reader.ElevationAt(40 + 2 * s, -105.0 + s), 3) << k.name;      // 2.6
            EXPECT_EQ(reader.ElevationAt(40 + s, -105.0 + s), terrain_marks::kVoid) << k.name;
            EXPECT_EQ(reader.ElevationAt(40 + 3 * s, -105.0), terrain_marks::kOutside) << k.name;
        } else {
            // Cells span 40..40+3s and -105..-105+3s; the node between the
            // four north-west cells takes in the void one.
            EXPECT_EQ(reader.ElevationAt(40 + 2 * s, -105.0 + s), terrain_marks::kVoid);
            EXPECT_EQ(reader.ElevationAt(40 + 3 * s, -105.0 + 3 * s), 3);  // NE corner cell
            EXPECT_EQ(reader.ElevationAt(40, -105.0 + 3 * s), 10);         // SE corner cell 9.5
            EXPECT_EQ(reader.ElevationAt(40 + 3 * s, -105.0 + 1.0 * s), 2);  // (1.4 + 2.6) / 2
        }
    }
}

TEST_F(TerrainReaderTest, MalformedTilesReadAsNoData)
{
    const fs::path f = Folder("bad");
    // A truncated .hgt, a GridFloat whose cell is not whole arc-seconds, and
    // one whose data file is shorter than its header says.
    WriteBytes(f / "N10E020.hgt", std::string(1000, '\0'));
    std::ofstream(f / "odd.hdr") << "ncols 2\nnrows 2\nxllcenter -105\nyllcenter 40\ncellsize 0.0009\n";
    WriteBytes(f / "odd.flt", std::string(16, '\0'));
    std::ofstream(f / "short.hdr") << "ncols 100\nnrows 100\nxllcenter -104\nyllcenter 40\ncellsize "
                                   << std::setprecision(17) << 3.0 / 3600 << "\n";
    WriteBytes(f / "short.flt", std::string(16, '\0'));
    // Heads whose counts or corners no grid can have: refused before any
    // of them is turned into a whole number or a node index.
    const std::string third = "cellsize 0.00083333333333333339\n";
    std::ofstream(f / "huge.hdr") << "ncols 1e12\nnrows 3\nxllcenter -105\nyllcenter 40\n" << third;
    std::ofstream(f / "frac.hdr") << "ncols 2.5\nnrows 3\nxllcenter -105\nyllcenter 40\n" << third;
    std::ofstream(f / "far.hdr") << "ncols 3\nnrows 3\nxllcenter 1e300\nyllcenter 40\n" << third;
    std::ofstream(f / "nan.hdr") << "ncols 3\nnrows 3\nxllcenter nan\nyllcenter 40\n" << third;
    for (const char* name : {"huge.flt", "frac.flt", "far.flt", "nan.flt"})
        WriteBytes(f / name, std::string(36, '\0'));
    std::ofstream(f / "big.hdr") << "NROWS 3000000000\nNCOLS 4\nNBITS 16\nULXMAP 20.004166666666666\n"
                                 << "ULYMAP 10.995833333333334\nXDIM 0.0083333333333333332\n"
                                 << "YDIM 0.0083333333333333332\n";
    WriteBytes(f / "big.dem", std::string(32, '\0'));
    ProblemLog log;
    TerrainReader2 reader;
    EXPECT_FALSE(reader.Open(f, {}));
    EXPECT_FALSE(reader.Open(f, {}));
    EXPECT_EQ(reader.SourceCode(), -1);
    EXPECT_EQ(reader.ElevationAt(10.5, 20.5), terrain_marks::kOutside);
    EXPECT_EQ(reader.ElevationAt(40, -105), terrain_marks::kOutside);
    TerrainReader1 thirty(3);
    EXPECT_FALSE(thirty.Open(f, {}));
    // Each unusable file is reported by name, once however often it is met.
    for (const char* name : {"N10E020.hgt", "odd.hdr", "short.flt", "huge.hdr", "frac.hdr", "far.hdr", "nan.hdr",
                             "big.hdr"})
        EXPECT_EQ(log.Count(name), 1) << name;
    TerrainReader2 none;
    EXPECT_FALSE(none.Open(Folder("empty"), {}));
    EXPECT_FALSE(none.Open(f / "missing", {}));
}

TEST_F(TerrainReaderTest, HeightsNoLandHasAreVoidsAndTheTileIsReportedOnce)
{
    // A tile of the right size whose rows 0..3 hold 9,001, -501, 9,000 and
    // -500 m: the first two cannot be terrain.
    const fs::path f = Folder("damaged");
    const std::int16_t rows[] = {9001, -501, 9000, -500};
    WriteHgt(f / "N10E020.hgt", 1201, [&rows](int r, int) { return r < 4 ? rows[r] : std::int16_t{100}; });
    ProblemLog log;
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    const double s = 1.0 / 1200;
    struct Case {
        int row;
        std::int32_t want;
    };
    for (const Case& c : {Case{0, terrain_marks::kVoid}, Case{1, terrain_marks::kVoid}, Case{2, 9000},
                          Case{3, -500}, Case{4, 100}})
        for (const int col : {0, 17, 1200})
            EXPECT_EQ(reader.ElevationAt(11.0 - c.row * s, 20.0 + col * s), c.want) << c.row << "," << col;
    EXPECT_EQ(log.Count("N10E020.hgt"), 1);
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_NE(log.reports[0].find("9,000"), std::string::npos);
}

// A caller reading many nodes takes them from the post tile's samples directly: every node
// the tile holds reads as NodeValue reads it (voids, the edge shared with the next tile,
// heights no land has left to NodeValue, which reports the tile), and the tile holds no node
// beyond its own posts.
TEST_F(TerrainReaderTest, PostTileReadsEveryNodeItHoldsAsNodeValueDoes)
{
    const fs::path f = Folder("window");
    // N10E020 with a void, a post of 9,500 m and one at sea level; N10E021 east of it.
    WriteHgt(f / "N10E020.hgt", 1201, [](int r, int c) {
        if (r == 7 && c == 1195)
            return static_cast<std::int16_t>(-32768);
        if (r == 9 && c == 1197)
            return static_cast<std::int16_t>(9500);
        if (r == 3 && c == 1199)
            return static_cast<std::int16_t>(-500);
        return Global3(13200 - r, 24000 + c);
    });
    WriteHgt(f / "N10E021.hgt", 1201, [](int r, int c) { return Global3(13200 - r, 25200 + c); });
    ProblemLog log;
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));

    const TerrainPostTile west = reader.PostTileAt(13190, 25190);
    ASSERT_TRUE(west.Holds(13190, 25190));
    int held = 0, damaged = 0;
    // The north-east corner of N10E020 and beyond: rows above the tiles, columns into N10E021.
    for (std::int64_t i = 13185; i <= 13202; ++i) {
        for (std::int64_t j = 25185; j <= 25205; ++j) {
            const std::int32_t want = reader.NodeValue(i, j);
            if (!west.Holds(i, j)) {
                EXPECT_TRUE(i > 13200 || j > 25200) << i << "," << j;
                continue;
            }
            ++held;
            std::int32_t v = 0;
            if (west.Read(i, j, v))
                EXPECT_EQ(v, want) << i << "," << j;
            else {
                ++damaged;
                EXPECT_EQ(want, terrain_marks::kVoid) << i << "," << j;
            }
        }
    }
    EXPECT_EQ(held, 16 * 16);
    EXPECT_EQ(damaged, 1);
    EXPECT_EQ(log.Count("N10E020.hgt"), 1) << "the damaged post is reported by NodeValue";
    std::int32_t v = 0;
    ASSERT_TRUE(west.Read(13200 - 7, 24000 + 1195, v));
    EXPECT_EQ(v, terrain_marks::kVoid);
    ASSERT_TRUE(west.Read(13200 - 3, 24000 + 1199, v));
    EXPECT_EQ(v, -500);

    // The next tile holds its own posts; no tile is had beyond the tiles or for GridFloat grids.
    const TerrainPostTile east = reader.PostTileAt(13190, 25201);
    EXPECT_TRUE(east.Holds(13190, 25201));
    EXPECT_FALSE(east.Holds(13190, 25199));
    EXPECT_FALSE(reader.PostTileAt(13300, 25190).Holds(13300, 25190));
    const fs::path g = Folder("gridfloat");
    WriteBytes(g / "t.hdr", "ncols 4\nnrows 4\nxllcorner 20\nyllcorner 10\ncellsize 0.000833333333333\n"
                            "byteorder LSBFIRST\n");
    std::string cells;
    for (int k = 0; k < 16; ++k)
        cells += Float(100.0f + k, false);
    WriteBytes(g / "t.flt", cells);
    TerrainReader2 grid;
    ASSERT_TRUE(grid.Open(g, {}));
    EXPECT_NE(grid.NodeValue(12001, 24001), terrain_marks::kOutside);
    EXPECT_FALSE(grid.PostTileAt(12001, 24001).Holds(12001, 24001));
}

TEST(TerrainReaderRealData, SrtmTilesReadTheirPublishedSpotHeights)
{
    // Samples and their positions from data/terrain/README.md (SRTM 3").
    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(fs::path(ORBALYX_DATA_DIR) / "terrain", {}));
    EXPECT_EQ(reader.SourceCode(), 2);
    struct Case {
        const char* what;
        int north, westNeg;  // tile's north edge and west edge (degrees, west negative)
        int row, col;
        std::int32_t metres;
    };
    const Case cases[] = {
        {"Mount Rainier", 47, -122, 177, 287, 4384},
        {"Mount Adams WA", 47, -122, 957, 611, 3743},
        {"Randle", 47, -122, 559, 52, 270},
        {"Rainier tile NW corner", 47, -122, 0, 0, 483},
        {"Rainier tile SE corner", 47, -122, 1200, 1200, 1100},
        {"Mount Washington", 45, -72, 875, 836, 1908},
        {"Mount Lafayette", 45, -72, 1007, 427, 1574},
        {"Washington tile SW corner", 45, -72, 1200, 0, 341},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.ElevationAt(c.north - c.row / 1200.0, c.westNeg + c.col / 1200.0), c.metres) << c.what;
}

// The shipped 1" tile, zipped as distributed; samples, positions and voids
// from data/terrain/README.md.
TEST(TerrainReaderRealData, ZippedSrtm1TileReadsItsPublishedSpotHeightsAndVoids)
{
    TerrainReader3 reader;
    ASSERT_TRUE(reader.Open(fs::path(ORBALYX_DATA_DIR) / "ter01sec", {}));
    EXPECT_EQ(reader.SourceCode(), 9);
    EXPECT_EQ(reader.TileCount(), 1);
    struct Case {
        const char* what;
        int row, col;
        std::int32_t metres;
    };
    const Case cases[] = {
        {"Lake Ozette", 3240, 1332, 10},
        {"Neah Bay waterfront", 2275, 1368, 0},
        {"Cape Flattery", 2221, 1026, 106},
        {"open Pacific", 1800, 180, 0},
        {"tile maximum", 3575, 3513, 1095},
        {"tile minimum", 2441, 1237, -13},
        {"NW corner (Vancouver Island)", 0, 0, terrain_marks::kVoid},
        {"NE corner", 0, 3600, terrain_marks::kVoid},
        {"SW corner", 3600, 0, 0},
        {"SE corner", 3600, 3600, 544},
        {"row 1200, void across the tile", 1200, 2345, terrain_marks::kVoid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.ElevationAt(49.0 - c.row / 3600.0, -125.0 + c.col / 3600.0), c.metres) << c.what;
}

TEST_F(TerrainReaderTest, GlobeTileCellsAverageIntoNodesWithOceanAsSeaLevel)
{
    // "e10g": 0..50 N, 180..90 W, 6000 x 10800 cells of 30", little-endian,
    // -500 for ocean. A sparse file of zeros with a few cells set.
    const fs::path f = Folder("globe");
    const fs::path tile = f / "e10g";
    { std::ofstream(tile, std::ios::binary); }
    fs::resize_file(tile, 10800ull * 6000 * 2);
    auto put = [&tile](int row, int col, std::int16_t v) {
        std::fstream io(tile, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(static_cast<std::streamoff>((static_cast<std::int64_t>(row) * 10800 + col) * 2));
        const std::string b = Int16(v, false);
        io.write(b.data(), 2);
    };
    // The node at 49.5 N, 135 W lies between rows 59/60 and columns 5399/5400.
    put(59, 5399, 100);
    put(59, 5400, 200);
    put(60, 5399, 300);
    put(60, 5400, -500);
    // A node with ocean all round, two rows further south.
    for (const auto& [r, c] : {std::pair{61, 5399}, {61, 5400}, {62, 5399}, {62, 5400}})
        put(r, c, -500);
    TerrainReader1 reader(1);
    ASSERT_TRUE(reader.Open(f, {}));
    EXPECT_EQ(reader.SourceCode(), 1);
    EXPECT_EQ(reader.ElevationAt(49.5, -135.0), 150);                 // (100 + 200 + 300 + 0) / 4
    EXPECT_EQ(reader.ElevationAt(49.5 - 2.0 / 120, -135.0), -500);     // all ocean
    EXPECT_EQ(reader.ElevationAt(49.5 - 1.0 / 120, -135.0), 75);       // 300 and three ocean cells as 0
    EXPECT_EQ(reader.ElevationAt(51.0, -135.0), terrain_marks::kOutside);
}

// A reader over a user's folder and the shipped one: the user's tile of a
// name answers where both have it (plain or zipped), a tile only shipped is
// still read, and a tile put in the user's folder (made after the reader
// opened) is noticed.
TEST_F(TerrainReaderTest, UserFolderTilesAnswerBeforeTheShippedOnes)
{
    const fs::path user = dir_.path().toStdString() + std::string("/user/terrain");  // not made yet
    const fs::path shipped = Folder("shipped");
    auto flat = [](std::int16_t h) { return [h](int, int) { return h; }; };
    WriteHgt(shipped / "N46W122.hgt", 1201, flat(310));
    WriteHgt(shipped / "N47W122.hgt", 1201, flat(420));
    WriteHgt(shipped / "N46W123.hgt", 1201, flat(530));

    TerrainReader2 before;
    ASSERT_TRUE(before.Open(std::vector<fs::path>{user, shipped}, {}));
    EXPECT_EQ(before.TileCount(), 3);
    EXPECT_EQ(before.ElevationAt(46.3, -121.6), 310);
    EXPECT_FALSE(before.FolderChanged());

    fs::create_directories(user / "wa");
    EXPECT_TRUE(before.FolderChanged());
    WriteHgt(user / "N46W122.hgt", 1201, flat(1234));
    // The user's copy zipped, in a sub-folder: zipped or plain, it wins.
    WriteHgt(user / "t.hgt", 1201, flat(2345));
    ZipTile(user / "t.hgt", user / "wa" / "N46W123.hgt.zip", "N46W123.hgt");
    // A tile only the user has.
    WriteHgt(user / "N45W122.hgt", 1201, flat(66));

    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(std::vector<fs::path>{user, shipped}, {}));
    EXPECT_EQ(reader.TileCount(), 4);
    EXPECT_EQ(reader.SourceCode(), 2);
    struct Case {
        double lat, lon;
        std::int32_t want;
    };
    const Case cases[] = {
        {46.3, -121.6, 1234},   // in both: the user's
        {46.9, -121.1, 1234},
        {46.7, -122.8, 2345},   // in both, the user's zipped
        {47.2, -121.9, 420},    // only shipped
        {45.5, -121.5, 66},     // only the user's
        {44.5, -121.5, terrain_marks::kOutside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.ElevationAt(c.lat, c.lon), c.want) << c.lat << " " << c.lon;
    // The shipped folder listed first is read first: the order is the caller's.
    TerrainReader2 swapped;
    ASSERT_TRUE(swapped.Open(std::vector<fs::path>{shipped, user}, {}));
    EXPECT_EQ(swapped.ElevationAt(46.3, -121.6), 310);
    EXPECT_EQ(swapped.ElevationAt(45.5, -121.5), 66);
}

// Asked before each request whether its folders changed, a reader looks once at each folder it
// searches (the user's folder not made yet among them) and lists none while none changed; every
// kind of change to the tiles a folder holds is seen at the next request.
TEST_F(TerrainReaderTest, ARequestLooksOnceAtEachFolderAndListsNoneUntilOneChanges)
{
    const fs::path user = dir_.path().toStdString() + std::string("/user/terrain");  // not made yet
    const fs::path shipped = Folder("shipped");
    const fs::path sub = Folder("shipped/or");
    auto flat = [](std::int16_t h) { return [h](int, int) { return h; }; };
    WriteHgt(shipped / "N46W122.hgt", 1201, flat(310));
    WriteHgt(sub / "N45W123.hgt", 1201, flat(420));
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a tile added to a sub-folder", [&] { WriteHgt(sub / "N44W123.hgt", 1201, flat(530)); }},
        {"a tile renamed", [&] { fs::rename(sub / "N45W123.hgt", sub / "N43W124.hgt"); }},
        {"a tile removed", [&] { fs::remove(shipped / "N46W122.hgt"); }},
        {"the user's folder made", [&] { fs::create_directories(user); }},
    };
    for (const Case& c : cases) {
        // Folders last changed long ago: a folder changed within the last moments is also
        // listed at each request (its times may not move for a change in the same tick).
        for (const fs::path& f : {shipped, sub})
            fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
        const TerrainFolderLooks opening = TerrainFolderLookCount();
        TerrainReader2 reader;
        reader.Open(std::vector<fs::path>{user, shipped}, {});
        const TerrainFolderLooks before = TerrainFolderLookCount();
        EXPECT_EQ(before.looks - opening.looks, 3u) << c.what;
        EXPECT_EQ(before.listings - opening.listings, fs::exists(user) ? 3u : 2u) << c.what;
        for (int request = 0; request < 4; ++request)
            EXPECT_FALSE(reader.FolderChanged()) << c.what;
        const TerrainFolderLooks after = TerrainFolderLookCount();
        EXPECT_EQ(after.looks - before.looks, 4u * 3u) << c.what;
        EXPECT_EQ(after.listings - before.listings, 0u) << c.what;
        c.change();
        EXPECT_TRUE(reader.FolderChanged()) << c.what;
    }
}

// What a reader's answers over an area are read from: the stamp a cache of them is tied to moves
// with every change to a tile that answers there, and with the folder, but not with reads or with
// a tile elsewhere. A tile read whole stays as read while its file changes after.
TEST_F(TerrainReaderTest, SourceStampMovesWithEveryChangeToTheTilesOfTheArea)
{
    const fs::path folder = Folder("stamp"), other = Folder("other");
    auto flat = [](std::int16_t h) { return [h](int, int) { return h; }; };
    WriteHgt(folder / "N46W122.hgt", 1201, flat(310));
    WriteHgt(folder / "N40W100.hgt", 1201, flat(20));
    WriteHgt(other / "N46W122.hgt", 1201, flat(310));
    const GeoBounds area{46.2, -121.8, 46.4, -121.5};
    const auto stampOf = [&](const fs::path& f) {
        TerrainReader2 r;
        EXPECT_TRUE(r.Open(f, {}));
        return r.SourceStamp(area);
    };

    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(folder, {}));
    const std::string first = reader.SourceStamp(area);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(reader.ElevationAt(46.3, -121.6), 310);
    EXPECT_EQ(reader.SourceStamp(area), first) << "a read changes nothing";
    EXPECT_NE(stampOf(other), first) << "another folder, the same bytes";

    struct Change {
        const char* what;
        std::function<void()> make;
        bool moves;
    };
    const Change changes[] = {
        {"a tile elsewhere rewritten", [&] { WriteHgt(folder / "N40W100.hgt", 1201, flat(21)); }, false},
        {"written over in place", [&] { WriteHgt(folder / "N46W122.hgt", 1201, flat(311)); }, true},
        {"replaced by a rename", [&] {
             WriteHgt(folder / "staged", 1201, flat(312));
             fs::rename(folder / "staged", folder / "N46W122.hgt");
         }, true},
        {"only its time moved", [&] {
             const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
             ::utimensat(AT_FDCWD, (folder / "N46W122.hgt").c_str(), times, 0);
         }, true},
    };
    std::string before = stampOf(folder);
    for (const Change& c : changes) {
        // File times move in steps of the system's clock tick: a change within the tick of the
        // last write would leave them as they were.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c.make();
        const std::string after = stampOf(folder);
        EXPECT_EQ(after != before, c.moves) << c.what;
        before = after;
    }
    // The reader that read the tile at the start answers as it read it, and says so.
    EXPECT_EQ(reader.ElevationAt(46.3, -121.6), 310);
    EXPECT_EQ(reader.SourceStamp(area), first);
    EXPECT_TRUE(reader.UnsteadyFile().empty());
}

// Waits until the system's file clock has passed the file's modification time, so that a write
// now moves it (file times move in steps of the clock's tick), as it has for any change a user
// makes a moment after a tile was written.
void PastItsTime(const fs::path& file)
{
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 && now.tv_sec == st.st_mtim.tv_sec &&
                         now.tv_nsec == st.st_mtim.tv_nsec && std::chrono::steady_clock::now() < give_up;)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// What a reader answered from is held against the tile as it now is: a tile copied over where it
// lies, or replaced by a rename, between the read of one value alone (a site's ground) and the
// read of the tile whole (a job's grid), or after the tile was read, is named by ChangedFile, so
// that nothing made of the answers is taken for one tile's. A tile left alone, or changed before
// any read of it, is not named. A zipped tile once inflated is judged the same way.
TEST_F(TerrainReaderTest, ATileChangedBetweenOrAfterItsReadsIsNamed)
{
    enum When { Never, BeforeAnyRead, BetweenTheReads, AfterTheReads };
    struct Case { const char* what; bool zipped; When when; bool byRename; bool named; };
    const Case cases[] = {
        {"left alone", false, Never, false, false},
        {"copied over before any read", false, BeforeAnyRead, false, false},
        {"copied over between the value alone and the whole read", false, BetweenTheReads, false, true},
        {"renamed over between the value alone and the whole read", false, BetweenTheReads, true, true},
        {"copied over after it was read", false, AfterTheReads, false, true},
        {"zipped, left alone", true, Never, false, false},
        {"zipped, replaced after it was inflated", true, AfterTheReads, true, true},
        {"zipped, copied over after it was inflated", true, AfterTheReads, false, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path f = Folder("changed" + std::to_string(n++));
        const fs::path tile = f / (c.zipped ? "N46W122.hgt.zip" : "N46W122.hgt");
        const auto make = [&](const fs::path& at, std::int16_t height) {
            if (!c.zipped)
                return WriteHgt(at, 1201, [height](int, int) { return height; });
            WriteHgt(f / "plain", 1201, [height](int r, int col) { return static_cast<std::int16_t>(height + (r + col) % 2); });
            ZipTile(f / "plain", f / "zipped", "N46W122.hgt");
            // In place, as cp writes: the archive's own inode keeps its bytes' new content.
            const std::string bytes = ReadBytes(f / "zipped");
            fs::remove(f / "zipped");
            if (at == tile && fs::exists(tile)) {
                std::ofstream(at, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << bytes;
            } else {
                WriteBytes(at, bytes);
            }
        };
        make(tile, 310);
        const auto change = [&] {
            PastItsTime(tile);
            if (c.byRename) {
                make(f / "staged", 320);
                fs::rename(f / "staged", tile);
            } else {
                make(tile, 320);
            }
        };
        TerrainReader2 reader;
        ASSERT_TRUE(reader.Open(f, {}));
        if (c.when == BeforeAnyRead) change();
        if (!c.zipped) {
            EXPECT_TRUE(reader.SingleValueAt(46.5, -121.5).has_value());
        }
        if (c.when == BetweenTheReads) change();
        EXPECT_TRUE(reader.ValueAt(46.4, -121.6).has_value());
        if (c.when == AfterTheReads) change();
        EXPECT_EQ(reader.ChangedFile(), c.named ? tile : fs::path()) << reader.ChangedFile();
        EXPECT_TRUE(reader.UnsteadyFile().empty());
    }
}

// A site's ground, asked alone, is read alone and answers as ValueAt does: nearest nodes off
// the posts, a void, a height no land has (reported once), the edge shared with the next tile,
// a zipped tile (read whole, as ever) and a point no tile covers. The tile is not held: a post
// written into the file afterwards reads as written.
TEST_F(TerrainReaderTest, ASingleValueIsReadAloneAndAnswersAsValueAtDoes)
{
    const fs::path f = Folder("single");
    WriteHgt(f / "N10E020.hgt", 1201, [](int r, int c) {
        if (r == 412 && c == 37)
            return static_cast<std::int16_t>(-32768);
        if (r == 1000 && c == 3)
            return static_cast<std::int16_t>(9500);
        return Global3(13200 - r, 24000 + c);
    });
    WriteHgt(f / "N10E021.hgt", 1201, [](int r, int c) { return Global3(13200 - r, 25200 + c); });
    WriteHgt(f / "N11E020.hgt", 1201, [](int r, int c) { return Global3(14400 - r, 24000 + c); });
    ZipTile(f / "N11E020.hgt", f / "N11E020.hgt.zip", "N11E020.hgt");
    const double s = 1.0 / 1200;
    struct Case {
        double lat, lon;
        std::optional<double> want;
        int reports = 0;  // of N10E020.hgt (a problem is reported once a run)
    };
    const Case cases[] = {
        {10.0 + 1100.4 * s, 20.0 + 211.45 * s, Global3(12000 + 1100, 24000 + 211)},
        {10.0 + 1100.6 * s, 20.0 + 211.55 * s, Global3(12000 + 1101, 24000 + 212)},
        {11.0 - 412 * s, 20.0 + 37 * s, std::nullopt},      // the void
        {11.0 - 1000 * s, 20.0 + 3 * s, std::nullopt, 1},   // 9,500 m
        {10.0 + 17 * s, 21.0, Global3(12017, 25200)},        // the edge both tiles hold
        {10.0, 20.0, Global3(12000, 24000)},                 // the south-west corner
        {11.0 + 250 * s, 20.0 + 901 * s, Global3(13450, 24901)},  // the zipped tile
        {9.5, 20.5, std::nullopt},                           // no tile
    };
    for (const Case& c : cases) {
        ProblemLog log;
        TerrainReader2 alone, whole;
        ASSERT_TRUE(alone.Open(f, {}));
        ASSERT_TRUE(whole.Open(f, {}));
        EXPECT_EQ(alone.SingleValueAt(c.lat, c.lon), c.want) << c.lat << " " << c.lon;
        EXPECT_EQ(log.Count("N10E020.hgt"), c.reports) << c.lat << " " << c.lon << ": only the height no land has is reported";
        EXPECT_EQ(whole.ValueAt(c.lat, c.lon), c.want) << c.lat << " " << c.lon;
    }

    TerrainReader2 reader;
    ASSERT_TRUE(reader.Open(f, {}));
    ASSERT_EQ(reader.SingleValueAt(10.5, 20.5), Global3(12600, 24600));
    {
        std::fstream tile(f / "N10E020.hgt", std::ios::in | std::ios::out | std::ios::binary);
        tile.seekp((600 * 1201 + 700) * 2);
        tile.write(Int16(1234, true).data(), 2);
    }
    EXPECT_EQ(reader.ValueAt(10.5, 20.0 + 700 * s), 1234.0) << "the tile was held after one value";

    // A tile cut short after the folder was opened reads as outside either way, though the post
    // asked for still lies in what is left of the file.
    TerrainReader2 cut;
    ASSERT_TRUE(cut.Open(f, {}));
    fs::resize_file(f / "N10E021.hgt", 1201 * 1201);
    ProblemLog log;
    EXPECT_EQ(cut.SingleValueAt(11.0 - 12 * s, 21.3), std::nullopt);
    EXPECT_EQ(log.Count("N10E021.hgt"), 1) << "the short tile is reported";
}

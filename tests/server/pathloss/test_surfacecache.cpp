// The node-slope file the servers of a machine share: read back it gives the very surface a
// build gives; cut short, damaged anywhere, made from other heights or of another grid it is
// passed over, and the surface built (and the file written) again, with the same values; a
// grid with a void is never kept. A job over a damaged file gives the same grid as one over a
// sound file. One read into memory (as from a network folder) outlives its file. The files
// are kept to a budget, the least recently used given up first.
#include "PathLossFixture.h"

#include "server/pathloss/JobRunner.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/SurfaceCache.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

using namespace pathloss;

namespace {

// 7 columns by 5 rows, uneven heights, the rows a different spacing from the columns.
HeightArray SmallGrid()
{
    HeightArray g;
    g.nRows = 5;
    g.nCols = 7;
    for (int i = 0; i < g.nRows; ++i) g.Lats.push_back(46.2 + 0.0025 * i);
    for (int j = 0; j < g.nCols; ++j) g.Lons.push_back(-121.7 + 0.0035 * j);
    for (int i = 0; i < g.nRows; ++i)
        for (int j = 0; j < g.nCols; ++j)
            g.Heights.push_back(static_cast<float>(900.0 + 37.0 * j - 23.0 * i + 11.0 * ((i * 3 + j * 5) % 7) + 0.25 * i * j));
    return g;
}

std::vector<double> Z(const HeightArray& g) { return {g.Heights.begin(), g.Heights.end()}; }

AkimaGrid Built(const HeightArray& g)
{
    const std::vector<double> z = Z(g);
    return AkimaGrid(g.Lons, g.Lats, z);
}

// Off-node points all over the grid (and one beyond its north-east corner).
void ExpectSameValues(const AkimaGrid& a, const AkimaGrid& b, const HeightArray& g)
{
    for (double fu : {0.13, 0.41, 0.77, 0.96, 1.07})
        for (double fv : {0.08, 0.52, 0.69, 1.04}) {
            const double u = g.Lons.front() + fu * (g.Lons.back() - g.Lons.front());
            const double v = g.Lats.front() + fv * (g.Lats.back() - g.Lats.front());
            EXPECT_EQ(a.Value(u, v), b.Value(u, v)) << fu << " " << fv;
        }
}

std::vector<unsigned char> FileBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBytes(const fs::path& p, const std::vector<unsigned char>& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void PutWord(std::vector<unsigned char>& b, std::size_t at, std::uint64_t w)
{
    for (int i = 0; i < 8; ++i) b[at + i] = static_cast<unsigned char>(w >> (8 * i));
}

TEST(SurfaceCache, ReadBackItIsTheBuiltSurface)
{
    QTemporaryDir dir;
    const HeightArray g = SmallGrid();
    const AkimaGrid built = Built(g);
    const fs::path file = dir.filePath("_box~2v.slopes").toStdString();
    ASSERT_TRUE(PutSurfaceInFile(file, g, built));
    // The slopes of every node, then a trailer of 40 bytes.
    EXPECT_EQ(fs::file_size(file), 7u * 5u * 32u + 40u);
    const std::vector<double> z = Z(g);
    const auto read = ReadSurfaceFile(file, g, z);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->nx(), 7u);
    ASSERT_EQ(read->ny(), 5u);
    for (std::size_t j = 0; j < 5; ++j)
        for (std::size_t i = 0; i < 7; ++i) {
            const auto &a = built.Node(i, j), &b = read->Node(i, j);
            EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << i << " " << j;
        }
    ExpectSameValues(built, *read, g);
    // Held by the grid, not by the reader's call: a copy still reads the mapping.
    const AkimaGrid copy = *read;
    ExpectSameValues(built, copy, g);

    EXPECT_EQ(SurfaceFileFor("/c/_abcd~2v.hts"), fs::path("/c/_abcd~2v.slopes"));
    // The digest reads every byte and where it lies.
    const unsigned char a[5] = {1, 2, 3, 4, 5}, b[5] = {1, 2, 3, 5, 4};
    EXPECT_NE(Digest64(a, 5), Digest64(b, 5));
    EXPECT_NE(Digest64(a, 5), Digest64(a, 4));
    EXPECT_NE(Digest64(a, 5, 1), Digest64(a, 5, 2));
}

// Every file that does not fit is passed over; SharedSurface then builds the surface (the same
// values), writes a sound file over the damaged one and serves that.
TEST(SurfaceCache, ShortDamagedOrStaleFilesAreBuiltAgain)
{
    const HeightArray g = SmallGrid();
    const AkimaGrid built = Built(g);
    const std::vector<double> z = Z(g);
    const std::size_t nodes = 7u * 5u * 32u;
    HeightArray other = g;
    other.Heights[17] += 1.0f;
    HeightArray shifted = g;   // the same heights over axes a column to the east
    for (double& lon : shifted.Lons) lon += 0.0035;
    HeightArray transposed;   // the same number of nodes the other way round
    transposed.nRows = 7;
    transposed.nCols = 5;
    for (int i = 0; i < 7; ++i) transposed.Lats.push_back(46.2 + 0.0025 * i);
    for (int j = 0; j < 5; ++j) transposed.Lons.push_back(-121.7 + 0.0035 * j);
    transposed.Heights = g.Heights;

    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> spoil;
    };
    const auto edit = [](std::function<void(std::vector<unsigned char>&)> change) {
        return [change](const fs::path& file) {
            auto b = FileBytes(file);
            change(b);
            PutBytes(file, b);
        };
    };
    const Case cases[] = {
        {"no file", [](const fs::path& file) { fs::remove(file); }},
        {"empty", edit([](auto& b) { b.clear(); })},
        {"one byte short", edit([](auto& b) { b.pop_back(); })},
        {"the slopes alone", edit([&](auto& b) { b.resize(nodes); })},
        {"a byte more", edit([](auto& b) { b.push_back(0); })},
        {"a slope damaged", edit([](auto& b) { b[7 * 32 + 13] ^= 0x10; })},
        {"the last slope damaged", edit([&](auto& b) { b[nodes - 1] ^= 0x01; })},
        {"another mark", edit([&](auto& b) { b[nodes + 7] = '2'; })},
        {"a count damaged", edit([&](auto& b) { b[nodes + 8] = 6; })},
        {"the heights digest damaged", edit([&](auto& b) { b[nodes + 19] ^= 0x80; })},
        {"the slopes digest damaged", edit([&](auto& b) { b[nodes + 24] ^= 0x01; })},
        {"the trailer digest damaged", edit([&](auto& b) { b[nodes + 39] ^= 0x01; })},
        // Sound files of other grids under this grid's name.
        {"made from other heights", [&](const fs::path& file) { ASSERT_TRUE(PutSurfaceInFile(file, other, Built(other))); }},
        {"made over other axes", [&](const fs::path& file) { ASSERT_TRUE(PutSurfaceInFile(file, shifted, Built(shifted))); }},
        {"of the grid turned over",
         [&](const fs::path& file) { ASSERT_TRUE(PutSurfaceInFile(file, transposed, Built(transposed))); }},
        // Digests made to fit a node whose height is not its own.
        {"a node off its height", edit([&](auto& b) {
             double z0 = 0;
             std::memcpy(&z0, b.data() + 32 * 9, 8);
             z0 += 0.5;
             std::memcpy(b.data() + 32 * 9, &z0, 8);
             PutWord(b, nodes + 24, Digest64(b.data(), nodes));
             PutWord(b, nodes + 32, Digest64(b.data() + nodes, 32));
         })},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const fs::path hts = dir.filePath("_box~2v.hts").toStdString(), file = SurfaceFileFor(hts);
        ASSERT_TRUE(PutSurfaceInFile(file, g, built));
        ASSERT_TRUE(ReadSurfaceFile(file, g, z)) << c.what;
        c.spoil(file);
        for (SlopesAccess access : {SlopesAccess::Mapped, SlopesAccess::Copied})
            EXPECT_FALSE(ReadSurfaceFile(file, g, z, access))
                << c.what << (access == SlopesAccess::Mapped ? " mapped" : " copied");
        const auto shared = SharedSurface(hts, g, z, 2);
        ASSERT_TRUE(shared) << c.what;
        ExpectSameValues(built, *shared, g);
        // Written again, sound.
        const auto again = ReadSurfaceFile(file, g, z);
        ASSERT_TRUE(again) << c.what;
        ExpectSameValues(built, *again, g);
    }
}

// A mapped file cut to nothing loses its pages: the first read of one puts zeros in the
// mapping's place and the server reads on. The check after it sees the zeros in the digest, so
// an uneven surface is no longer intact. Over flat ground at sea level the slopes are zeros
// anyway: the zeros in their place are the file's own numbers, the values stay right and the
// surface stays intact (no mark of the loss is needed to keep a wrong cell out).
TEST(SurfaceCache, AMappedFileCutToNothingIsSeenByTheDigest)
{
    HeightArray flat = SmallGrid();
    std::fill(flat.Heights.begin(), flat.Heights.end(), 0.0f);
    const struct {
        const char* what;
        HeightArray grid;
        bool intactAfter;
    } cases[] = {{"uneven ground", SmallGrid(), false}, {"flat ground at sea level", flat, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const AkimaGrid built = Built(c.grid);
        const std::vector<double> z = Z(c.grid);
        const fs::path file = dir.filePath("_box~2v.slopes").toStdString();
        ASSERT_TRUE(PutSurfaceInFile(file, c.grid, built));
        std::shared_ptr<const MappedSlopes> mapping;
        const auto mapped = ReadSurfaceFile(file, c.grid, z, SlopesAccess::Mapped, &mapping);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(mapping);
        EXPECT_TRUE(mapping->Intact());
        ExpectSameValues(built, *mapped, c.grid);
        fs::resize_file(file, 0);
        EXPECT_EQ(mapping->Intact(), c.intactAfter);
        if (c.intactAfter) ExpectSameValues(built, *mapped, c.grid);
    }
}

// This process's resident kB of the mapping that holds `at` (/proc/self/smaps); -1 if none does.
long ResidentKiB(const void* at)
{
    std::ifstream maps("/proc/self/smaps");
    const auto address = reinterpret_cast<std::uintptr_t>(at);
    std::string line;
    bool inside = false;
    while (std::getline(maps, line)) {
        unsigned long long lo = 0, hi = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> lo >> dash >> hi && dash == '-') {
            inside = address >= lo && address < hi;
            continue;
        }
        long kib = 0;
        if (inside && std::sscanf(line.c_str(), "Rss: %ld kB", &kib) == 1) return kib;
    }
    return -1;
}

// A mapping's pages given back (as a job does once the table of the cells' polynomials holds
// what the paths read) leave the process, and read again they are the file's: the same surface
// and digest, also after another server's file was renamed over its name (the mapping keeps the
// file it mapped). Cut to nothing after it, the next read of a page given back finds none: the
// digest sees it, as for a page never read.
TEST(SurfaceCache, AMappingGivesBackItsPagesAndReadsTheSameAfter)
{
    HeightArray g;   // 3.1 MB of slopes: more than a large page
    g.nRows = 310;
    g.nCols = 317;
    for (int i = 0; i < g.nRows; ++i) g.Lats.push_back(46.2 + i / 1200.0);
    for (int j = 0; j < g.nCols; ++j) g.Lons.push_back(-121.7 + j / 1200.0);
    for (int i = 0; i < g.nRows; ++i)
        for (int j = 0; j < g.nCols; ++j)
            g.Heights.push_back(static_cast<float>(900.0 + 3.0 * j - 2.0 * i + 11.0 * ((i * 3 + j * 5) % 7)));
    const AkimaGrid built = Built(g);
    const std::vector<double> z = Z(g);
    HeightArray other = g;
    for (float& h : other.Heights) h += 40.0f;
    const struct {
        const char* what;
        std::function<void(const fs::path&)> then;
        bool intactAfter;
    } cases[] = {
        {"left as it is", [](const fs::path&) {}, true},
        {"another file renamed over its name",
         [&](const fs::path& file) {
             const fs::path next = file.string() + ".next";
             ASSERT_TRUE(PutSurfaceInFile(next, other, Built(other)));
             fs::rename(next, file);
         },
         true},
        {"cut to nothing", [](const fs::path& file) { fs::resize_file(file, 0); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const fs::path file = dir.filePath("_box~2v.slopes").toStdString();
        ASSERT_TRUE(PutSurfaceInFile(file, g, built));
        std::shared_ptr<const MappedSlopes> mapping;
        const auto mapped = ReadSurfaceFile(file, g, z, SlopesAccess::Mapped, &mapping);
        ASSERT_TRUE(mapped);
        ASSERT_TRUE(mapping);
        ASSERT_TRUE(mapping->Intact());   // every page read
        EXPECT_GE(ResidentKiB(mapping->Nodes()), 3000);
        mapping->Release();
        EXPECT_EQ(ResidentKiB(mapping->Nodes()), 0);
        c.then(file);
        EXPECT_EQ(mapping->Intact(), c.intactAfter);
        if (c.intactAfter) {
            ExpectSameValues(built, *mapped, g);
            EXPECT_GT(ResidentKiB(mapping->Nodes()), 0);
        }
    }
}

// Read into memory, as from a network folder, the surface no longer needs the file: cut to
// nothing or replaced by another machine's, it reads the same (a mapping of a file cut short
// would kill the server at its next page). Only filesystems known to be local are mapped.
TEST(SurfaceCache, ACopiedSurfaceOutlivesItsFile)
{
    QTemporaryDir dir;
    const HeightArray g = SmallGrid();
    const AkimaGrid built = Built(g);
    const std::vector<double> z = Z(g);
    const fs::path file = dir.filePath("_box~2v.slopes").toStdString();
    ASSERT_TRUE(PutSurfaceInFile(file, g, built));
    const auto copied = ReadSurfaceFile(file, g, z, SlopesAccess::Copied);
    ASSERT_TRUE(copied);
    fs::resize_file(file, 0);
    ExpectSameValues(built, *copied, g);
    HeightArray other = g;
    other.Heights[3] += 40.0f;
    ASSERT_TRUE(PutSurfaceInFile(file, other, Built(other)));
    ExpectSameValues(built, *copied, g);

    EXPECT_EQ(SlopesAccessFor("/proc/self/_box~2v.slopes"), SlopesAccess::Copied);
    EXPECT_EQ(SlopesAccessFor("/no/such/folder/_box~2v.slopes"), SlopesAccess::Copied);
}

// The cache keeps a budget of slopes files: the least recently used go first, the file just
// written never, and nothing but slopes files is touched, but for a write's temporary file left
// an hour or more. A file read back is marked as used.
TEST(SurfaceCache, TheOldestSlopesGoFirstWhenTheBudgetIsPassed)
{
    QTemporaryDir dir;
    const fs::path folder = dir.path().toStdString();
    const auto now = fs::file_time_type::clock::now();
    // Name, bytes, hours since last used.
    const struct {
        const char* name;
        std::size_t bytes;
        int hours;
    } files[] = {{"_a~2v.slopes", 300, 5}, {"_b~2v.slopes", 200, 1}, {"_c~2v.slopes", 400, 9},
                 {"_d~2v.slopes", 100, 3}, {"_e~2v.hts", 5000, 20},  {"_f~2v.slopes.tmp77", 900, 30},
                 {"_h~2v.slopes", 50, 12}, {"_i~2v.slopes.tmp78", 900, 0}};
    for (const auto& f : files) {
        PutBytes(folder / f.name, std::vector<unsigned char>(f.bytes, 7));
        fs::last_write_time(folder / f.name, now - std::chrono::hours(f.hours));
    }
    // The one just written (c, an old one) first, then the newest: c and b (600), d (700) fit
    // in 750, a (1000) does not, and h, older still, goes with it though it would fit. The
    // temporary file of a write stopped a day ago goes, one being written stays.
    const auto left = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    PruneSlopes(folder, 750, folder / "_c~2v.slopes");
    EXPECT_EQ(left(), (std::vector<std::string>{"_b~2v.slopes", "_c~2v.slopes", "_d~2v.slopes", "_e~2v.hts",
                                                "_i~2v.slopes.tmp78"}));
    // Within 650, d no longer fits: it goes, not the newer b.
    PruneSlopes(folder, 650, folder / "_c~2v.slopes");
    EXPECT_EQ(left(), (std::vector<std::string>{"_b~2v.slopes", "_c~2v.slopes", "_e~2v.hts", "_i~2v.slopes.tmp78"}));

    // A sound file served by SharedSurface becomes the last used.
    const HeightArray g = SmallGrid();
    const std::vector<double> z = Z(g);
    const fs::path hts = folder / "_g~2v.hts", file = SurfaceFileFor(hts);
    ASSERT_TRUE(PutSurfaceInFile(file, g, Built(g)));
    fs::last_write_time(file, now - std::chrono::hours(40));
    ASSERT_TRUE(SharedSurface(hts, g, z, 1));
    EXPECT_GT(fs::last_write_time(file), now - std::chrono::minutes(10));
}

TEST(SurfaceCache, AGridWithAVoidIsNeverKept)
{
    QTemporaryDir dir;
    HeightArray g = SmallGrid();
    const AkimaGrid built = Built(g);
    g.Heights[20] = std::numeric_limits<float>::quiet_NaN();
    const fs::path file = dir.filePath("_void~2v.slopes").toStdString();
    EXPECT_FALSE(PutSurfaceInFile(file, g, built));
    EXPECT_FALSE(fs::exists(file));
    // Nor is a file written where the folder cannot be (the surface is built all the same).
    const HeightArray sound = SmallGrid();
    const std::vector<double> z = Z(sound);
    const auto shared = SharedSurface(dir.filePath("no-such-folder/_box~2v.hts").toStdString(), sound, z, 1);
    ASSERT_TRUE(shared);
    ExpectSameValues(Built(sound), *shared, sound);
}

// Jobs over the shipped tile: the second box's job leaves the first box's surface out of the
// server's keeping, so the first job run again reads the file; damaged, it is built again, and
// the grid's cells are the same, byte for byte.
TEST(SurfaceCache, AJobOverADamagedFileGivesTheSameGrid)
{
    ServerFolders f;
    const auto run = [&](const PathLossHead_Type& req, const fs::path& output) {
        std::string error;
        const fs::path queued = MakeQueueFile(f.queue, output, req, "queued", error);
        EXPECT_FALSE(queued.empty()) << error;
        RunControl ctl;
        ctl.threads = 2;
        EXPECT_EQ(RunJob(queued, output, f.cache, f.Opener(), ctl), JobOutcome::Finished);
        const fs::path result = output / (queued.stem().string() + ".pathloss");
        const auto head = ReadHeaderFile(result);
        EXPECT_TRUE(head);
        // The cells (the header holds the time the job was queued).
        std::vector<char> cells = Bytes(result);
        cells.erase(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(head ? head->Size() : 0));
        fs::remove(queued);
        return cells;
    };
    PathLossHead_Type a = Request(46.5312, -121.4477, 3, 98.1f, "SLOPEA");
    a.Site.BinSize = 6.0 / 3600.0;
    PathLossHead_Type b = Request(46.3871, -121.7019, 2, 101.5f, "SLOPEB");
    const fs::path out1 = f.output / "one", out2 = f.output / "two";
    const std::vector<char> first = run(a, out1);
    ASSERT_FALSE(first.empty());
    std::vector<fs::path> slopes;
    for (const auto& e : fs::directory_iterator(f.cache))
        if (e.path().extension() == ".slopes") slopes.push_back(e.path());
    ASSERT_EQ(slopes.size(), 1u);
    const fs::path fileA = slopes.front();
    const auto soundSize = fs::file_size(fileA);
    for (const char* damage : {"cut", "flipped"}) {
        run(b, out2);
        auto bytes = FileBytes(fileA);
        if (std::string(damage) == "cut") bytes.resize(bytes.size() / 2);
        else   // the z_x of a hundred nodes around the middle 16 times off
            for (std::size_t k = bytes.size() / 64 - 50; k < bytes.size() / 64 + 50; ++k) bytes[32 * k + 8 + 6] ^= 0x40;
        PutBytes(fileA, bytes);
        fs::remove_all(out1);
        EXPECT_EQ(run(a, out1), first) << damage;
        EXPECT_EQ(fs::file_size(fileA), soundSize) << damage;   // written again
        fs::remove_all(out2);
    }
}

// A slopes file is written only where its disk keeps 256 MB free after it, as the server's
// free-space hook tells of the cache's own folder: not where it would keep one byte less.
TEST(SurfaceCache, ASlopesFileLeavesTheFreeSpaceFloorFree)
{
    const HeightArray g = SmallGrid();
    const std::vector<double> z = Z(g);
    const std::uint64_t file = 32u * 5u * 7u + 40u, floor = std::uint64_t{256} << 20;
    struct Case {
        const char* what;
        std::optional<std::uint64_t> free;
        bool written;
    };
    const Case cases[] = {{"one byte under the floor", file + floor - 1, false},
                          {"at the floor", file + floor, true},
                          {"well above it", file + 3 * floor, true},
                          {"a disk that cannot tell", std::nullopt, false}};
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const fs::path folder = dir.filePath("cache").toStdString(), hts = folder / "_box~2v.hts";
        fs::create_directories(folder);
        std::vector<fs::path> asked;
        const auto shared = SharedSurface(hts, g, z, 1, [&](const fs::path& p) {
            asked.push_back(p);
            return c.free;
        });
        ASSERT_TRUE(shared) << c.what;
        ExpectSameValues(Built(g), *shared, g);
        EXPECT_EQ(fs::exists(SurfaceFileFor(hts)), c.written) << c.what;
        EXPECT_EQ(asked, std::vector<fs::path>{folder}) << c.what;
    }
}

// A slopes file changed while a server maps it: by a tool that cuts it, copies it over itself,
// writes into it or over it where it lies (a server of ours only renames a new one over it).
// The server never dies of it and never finishes a job with a wrong cell: the job either ends
// with the cells of a clean run, or is given back (its rows since the last sound check dropped,
// the file removed) and then resumed over slopes made again, with the same cells at the end.
TEST(SurfaceCache, AFileChangedUnderARunningJobNeitherKillsTheServerNorGivesWrongCells)
{
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> damage;
        int givesBack;   // 1 must, 0 must not, -1 either (a copy of the same bytes may be missed)
    };
    // Every damage but the rename changes the file where it lies, as another tool would.
    const auto inPlace = [](const fs::path& file, const std::vector<unsigned char>& bytes, int flags) {
        const int fd = ::open(file.c_str(), O_WRONLY | flags);
        ASSERT_GE(fd, 0) << file;
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        ::close(fd);
    };
    const Case cases[] = {
        {"cut to half", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2); }, 1},
        {"copied over itself (cut to nothing, then written)",
         [&](const fs::path& file) { inPlace(file, FileBytes(file), O_TRUNC); }, -1},
        {"2000 bytes flipped in place",
         [&](const fs::path& file) {
             auto bytes = FileBytes(file);
             for (std::size_t k = bytes.size() / 3; k < bytes.size() / 3 + 2000; ++k) bytes[k] ^= 0x24;
             inPlace(file, bytes, 0);
         },
         1},
        {"written over in place by slopes a third steeper",
         [&](const fs::path& file) {
             auto bytes = FileBytes(file);
             for (std::size_t k = 0; k + 8 <= bytes.size() - 40; k += 8) {
                 double v = 0;
                 std::memcpy(&v, bytes.data() + k, 8);
                 v *= 4.0 / 3.0;
                 std::memcpy(bytes.data() + k, &v, 8);
             }
             inPlace(file, bytes, 0);
         },
         1},
        {"another file renamed over it",
         [](const fs::path& file) {
             auto bytes = FileBytes(file);
             std::reverse(bytes.begin(), bytes.end());
             const fs::path other = file.string() + ".other";
             PutBytes(other, bytes);
             fs::rename(other, file);
         },
         0},
    };
    int site = 0;
    for (const Case& c : cases) {
        ServerFolders f;
        // A box of its own for each case, so that none reads the surface a case before kept.
        const fs::path job = f.Queue(Request(46.47 + 0.013 * site, -121.52 + 0.017 * site, 3, 93.3f + site, "SLOPES"));
        ++site;
        const auto clean = f.ReferenceResults({job});
        std::vector<fs::path> slopes;
        for (const auto& e : fs::directory_iterator(f.cache))
            if (e.path().extension() == ".slopes") slopes.push_back(e.path());
        ASSERT_EQ(slopes.size(), 1u) << c.what;
        ASSERT_EQ(SlopesAccessFor(slopes[0]), SlopesAccess::Mapped) << c.what << ": the test needs a local disk";

        BatchOptions o = f.Options(2);
        o.flushSeconds = 0.0;   // rows written one by one: damage comes after some are on disk
        o.pollSeconds = 0.05;
        std::atomic<bool> never{false};
        std::vector<std::string> log;
        QueueHooks hooks;
        hooks.log = [&](const std::string& line) { log.push_back(line); };
        int rows = 0;
        hooks.status = [&](const std::string& status, double) {
            if (status.find("remaining") != std::string::npos && ++rows == 3) c.damage(slopes[0]);
        };
        const BatchResult r = WorkQueue(o, never, hooks);
        std::string said;
        for (const std::string& l : log) said += l + "\n";
        EXPECT_EQ(r.finished, 1) << c.what << ":\n" << said;
        EXPECT_EQ(r.givenBack, 0) << c.what << ": given back to be done again, not for good";
        EXPECT_GE(rows, 3) << c.what << ": damaged mid-job";
        const bool gaveBack = said.find("gave back " + job.stem().string() + ": node ") != std::string::npos;
        if (c.givesBack >= 0) {
            EXPECT_EQ(gaveBack, c.givesBack == 1) << c.what << ":\n" << said;
        }
        if (gaveBack) {
            EXPECT_NE(said.find("Slopes changed in use: " + slopes[0].string()), std::string::npos) << said;
            // Made again, sound.
            const auto rebuilt = FileBytes(slopes[0]);
            EXPECT_EQ(rebuilt.size() % 32, 8u) << c.what;
        }
        EXPECT_EQ(Bytes(f.output / (job.stem().string() + ".pathloss")), clean.at(job.stem().string())) << c.what;
        EXPECT_FALSE(fs::exists(f.queue / (job.stem().string() + ".givenback"))) << c.what;
        EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty()) << c.what;
    }
}

}  // namespace

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <sys/resource.h>

namespace {

// The part of the test below that runs in a process of its own, whose first mapping installs the
// watch over the SIGBUS handling the environment names: "ignored", or "caught" by a handler (as
// a row of the table that keeps the work would have it). A SIGBUS sent to the process (as kill
// -BUS sends one; raised here, to be met before the next step) takes that handling, and the watch
// stays on: the mapped file cut to nothing afterwards is read over its cut, not ended by.
TEST(SurfaceCache, InAProcessOfItsOwnASentBusErrorTakesItsHandlingAndTheWatchStays)
{
    const char* before = std::getenv("ORBALYX_TEST_BUS_BEFORE");
    if (!before) GTEST_SKIP() << "run by ASentBusErrorLeavesTheWatchOfAMappedFileOn, in a process of its own";
    static std::atomic<int> caught{0};
    const bool catching = std::string(before) == "caught";
    struct sigaction a {};
    ::sigemptyset(&a.sa_mask);
    a.sa_handler = catching ? static_cast<void (*)(int)>([](int) { caught.fetch_add(1); }) : SIG_IGN;
    ASSERT_EQ(::sigaction(SIGBUS, &a, nullptr), 0);
    QTemporaryDir dir;
    const HeightArray grid = SmallGrid();
    const AkimaGrid built = Built(grid);
    const fs::path file = dir.filePath("_box~3v.slopes").toStdString();
    ASSERT_TRUE(PutSurfaceInFile(file, grid, built));
    std::shared_ptr<const MappedSlopes> mapping;
    ASSERT_TRUE(ReadSurfaceFile(file, grid, Z(grid), SlopesAccess::Mapped, &mapping));
    ASSERT_TRUE(mapping);
    ASSERT_EQ(::raise(SIGBUS), 0);
    EXPECT_EQ(caught.load(), catching ? 1 : 0);
    fs::resize_file(file, 0);
    EXPECT_FALSE(mapping->Intact());
    std::printf("read over the cut\n");
}

// A SIGBUS sent from outside is no fault of a mapped slopes file: it takes the handling the
// process had for it, ignored or caught, and the watch of the mapped files stays on. Before, the
// watch put the default back and returned: the signal was swallowed once, and a slopes file cut
// short later ended the server by its bus error.
TEST(SurfaceCache, ASentBusErrorLeavesTheWatchOfAMappedFileOn)
{
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    ASSERT_FALSE(ec);
    struct rlimit was {};
    ::getrlimit(RLIMIT_CORE, &was);
    struct rlimit none = was;
    none.rlim_cur = 0;   // no core file of a child that dies
    ::setrlimit(RLIMIT_CORE, &none);
    for (const char* before : {"ignored", "caught"}) {
        const Command child = RunCommand(
            {self.string(), "--gtest_filter=SurfaceCache.InAProcessOfItsOwnASentBusErrorTakesItsHandlingAndTheWatchStays"},
            {std::string("ORBALYX_TEST_BUS_BEFORE=") + before});
        EXPECT_EQ(child.status, 0) << before << ":\n" << child.out;
        EXPECT_NE(child.out.find("read over the cut\n"), std::string::npos) << before << ":\n" << child.out;
    }
    ::setrlimit(RLIMIT_CORE, &was);
}

}  // namespace

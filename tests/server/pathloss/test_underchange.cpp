// The server when what it works from changes under it, each change made for real while the
// program Quellbox01 itself runs: a tile replaced under a kept height cache, a tile rewritten in
// place while it is read, job dates ahead of the node's clock, a client that never reads its
// answers, the queue folder renamed away, and a tile added before a job is run again.
#include "PathLossFixture.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PathLossJob.h"

#include "platform/tools/Archiver.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

using namespace pathloss;

namespace {

const fs::path kTileA = fs::path(ORBALYX_DATA_DIR) / "terrain" / "N46W122.hgt";
// Another valid 3" tile of the same size, put in A's place (its heights are another range's).
const fs::path kTileB = fs::path(ORBALYX_DATA_DIR) / "terrain" / "N44W072.hgt";

// The cells of a result, its header left out (a job file's header holds bytes drawn at random
// each time it is queued).
std::vector<char> CellsOf(const fs::path& result)
{
    std::vector<char> bytes = Bytes(result);
    const auto head = ReadHeaderFile(result);
    if (!head || bytes.size() < head->Size()) return {};
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(head->Size()));
    return bytes;
}

// Queue, output and cache folders and a terrain folder of the test's own, whose tiles it changes.
struct ChangeSite {
    QTemporaryDir tmp;
    fs::path root, queue, output, cache, terrain;
    ChangeSite()
    {
        root = tmp.path().toStdString();
        queue = root / "q";
        output = root / "out";
        cache = root / "cache";
        terrain = root / "terrain";
        for (const fs::path* p : {&queue, &output, &cache, &terrain}) fs::create_directories(*p);
    }
    fs::path Queue(const PathLossHead_Type& h)
    {
        std::string error;
        const fs::path p = MakeQueueFile(queue, output, h, "queued", error);
        if (p.empty()) throw std::runtime_error(error);
        return p;
    }
    fs::path Result(const fs::path& job) const { return output / (job.stem().string() + ".pathloss"); }
    std::vector<std::string> Args(const fs::path& cache_folder, const fs::path& terrain_folder,
                                  std::vector<std::string> more = {}) const
    {
        std::vector<std::string> a{QUELLBOX_EXE, "--batch", "--queue", queue.string(), "--output", output.string(),
                                   "--cache", cache_folder.string(), "--terrain", "2=" + terrain_folder.string(),
                                   "--threads", "2", "--poll", "0.1"};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    Command Batch(const fs::path& cache_folder, const fs::path& terrain_folder) const
    {
        return RunCommand(Args(cache_folder, terrain_folder), {}, std::chrono::seconds(180));
    }
    // The result of a job, run on its own over the terrain folder with a cache folder of its
    // own; the job is queued again and its result and log taken away after.
    std::vector<char> Fresh(const PathLossHead_Type& h, const fs::path& terrain_folder, const std::string& name)
    {
        const fs::path job = Queue(h);
        const Command r = Batch(root / ("fresh-" + name), terrain_folder);
        EXPECT_EQ(r.status, 0) << r.out;
        std::vector<char> bytes = CellsOf(Result(job));
        std::error_code ec;
        fs::remove(Result(job), ec);
        fs::remove(output / "PropLog.dat", ec);
        return bytes;
    }
};

// How two results differ, for a failure's message: their sizes and the bytes that differ.
std::string HowTheyDiffer(const std::vector<char>& a, const std::vector<char>& b)
{
    std::size_t n = 0, first = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i] != b[i]) first = std::min(first, i), ++n;
    return std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes, " + std::to_string(n) +
           " differ, the first at " + std::to_string(first);
}

void PutTile(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::overwrite_existing); }

std::string ReadAll(const fs::path& p)
{
    const std::vector<char> b = Bytes(p);
    return {b.begin(), b.end()};
}

// Runs `until` every few milliseconds for at most `bound`; true once it holds.
template <typename Pred>
bool WithinBound(std::chrono::seconds bound, Pred until)
{
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < give_up) {
        if (until()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return until();
}

// Kills a server a failed test leaves behind.
struct ServerReaper {
    pid_t pid = -1;
    ~ServerReaper()
    {
        int status = 0;
        if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
    }
};

}  // namespace

// A job run over tile A fills the height cache; A is then replaced (a rename over it) by tile B
// of the same size, and the job run again with the cache kept: its cells are those of a run
// over B with a fresh cache. Two servers reading different terrain folders through one cache
// folder each get the cells of their own tiles.
TEST(ServerUnderChange, ATileReplacedUnderAKeptCacheGivesTheCellsOfTheNewTile)
{
    ChangeSite s;
    const PathLossHead_Type h = Request(46.53, -121.44, 7, 97.1f, "SWAP");
    PutTile(kTileA, s.terrain / "N46W122.hgt");
    const std::vector<char> overA = s.Fresh(h, s.terrain, "a");
    const fs::path staged = s.root / "staged.hgt";
    PutTile(kTileB, staged);
    const fs::path folderB = s.root / "terrainB";
    fs::create_directories(folderB);
    PutTile(kTileB, folderB / "N46W122.hgt");
    const std::vector<char> overB = s.Fresh(h, folderB, "b");
    ASSERT_FALSE(overA.empty());
    ASSERT_FALSE(overB.empty());
    ASSERT_FALSE(overA == overB) << "the two tiles must give other cells";

    // Over A, the cache kept.
    const fs::path job = s.Queue(h);
    Command r = s.Batch(s.cache, s.terrain);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(CellsOf(s.Result(job)) == overA) << HowTheyDiffer(CellsOf(s.Result(job)), overA);
    fs::remove(s.Result(job));
    // B in A's place, by rename, as a tool replaces a file; then the same job over the same cache.
    fs::rename(staged, s.terrain / "N46W122.hgt");
    s.Queue(h);
    r = s.Batch(s.cache, s.terrain);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(CellsOf(s.Result(job)) == overB) << HowTheyDiffer(CellsOf(s.Result(job)), overB);
    fs::remove(s.Result(job));

    // Two servers, one cache folder: one reads folder A, the other folder B, turn about.
    const fs::path shared = s.root / "shared-cache", folderA = s.root / "terrainA";
    fs::create_directories(folderA);
    PutTile(kTileA, folderA / "N46W122.hgt");
    for (const auto& [folder, want] : {std::pair{folderA, overA}, {folderB, overB}, {folderA, overA}}) {
        s.Queue(h);
        r = s.Batch(shared, folder);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(CellsOf(s.Result(job)) == want) << folder << ": " << HowTheyDiffer(CellsOf(s.Result(job)), want);

        fs::remove(s.Result(job));
    }
}

// A tool writes tile B over the job's tile A where it lies, again and again, while the server
// reads it (cut to nothing, then written): the server is never ended by a signal; it finishes
// with the cells of one whole tile, or gives the job back naming the tile.
TEST(ServerUnderChange, ATileRewrittenInPlaceWhileReadNeverKillsTheServer)
{
    ChangeSite s;
    const PathLossHead_Type h = Request(46.41, -121.63, 9, 93.7f, "REWRITE");
    const fs::path folderA = s.root / "terrainA", folderB = s.root / "terrainB";
    fs::create_directories(folderA);
    fs::create_directories(folderB);
    PutTile(kTileA, folderA / "N46W122.hgt");
    PutTile(kTileB, folderB / "N46W122.hgt");
    const std::vector<char> overA = s.Fresh(h, folderA, "a"), overB = s.Fresh(h, folderB, "b");
    ASSERT_FALSE(overA == overB);
    const std::vector<char> bytesA = Bytes(kTileA), bytesB = Bytes(kTileB);

    const fs::path tile = s.terrain / "N46W122.hgt";
    for (int round = 0; round < 3; ++round) {
        PutTile(kTileA, tile);
        const fs::path job = s.Queue(h);
        const fs::path cache = s.root / ("cache-" + std::to_string(round));
        ServerReaper server{Spawn(s.Args(cache, s.terrain), (s.root / "log").string())};
        ASSERT_GT(server.pid, 0);
        // Once the job is claimed, the tile is written over where it lies until the server ends.
        ASSERT_TRUE(WithinBound(std::chrono::seconds(60), [&] {
            siginfo_t ended{};
            return !JobQueue(s.queue).RunningJobs().empty() ||
                   (::waitid(P_PID, static_cast<id_t>(server.pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    ended.si_pid == server.pid);
        }));
        std::atomic<bool> done{false};
        std::jthread writer([&] {
            for (int k = 0; !done.load(); ++k) {
                const std::vector<char>& b = k % 2 ? bytesA : bytesB;
                const int fd = ::open(tile.c_str(), O_WRONLY | O_TRUNC);
                if (fd < 0) continue;
                // In pieces, as cp writes, so that a read finds the file part written.
                for (std::size_t at = 0; at < b.size();) {
                    const ssize_t n = ::write(fd, b.data() + at, std::min<std::size_t>(128 * 1024, b.size() - at));
                    if (n <= 0) break;
                    at += static_cast<std::size_t>(n);
                }
                ::close(fd);
            }
        });
        int status = 0;
        const bool ended = WaitWithin(server.pid, std::chrono::seconds(180), status);
        server.pid = -1;
        done = true;
        writer.join();
        const std::string log = ReadAll(s.root / "log");
        ASSERT_TRUE(ended) << log;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << log;
        const int code = WEXITSTATUS(status);
        if (code == 0) {
            const std::vector<char> cells = CellsOf(s.Result(job));
            EXPECT_TRUE(cells == overA || cells == overB)
                << "the cells of neither tile alone: " << HowTheyDiffer(cells, overA) << "; " << HowTheyDiffer(cells, overB) << "\n" << log;
        } else {
            // Given back: the log names the tile.
            EXPECT_EQ(code, 6) << log;
            EXPECT_NE(log.find("N46W122"), std::string::npos) << log;
        }
        std::error_code ec;
        fs::remove(s.Result(job), ec);
        for (const auto& e : fs::directory_iterator(s.queue)) fs::remove(e.path(), ec);
        fs::remove(s.output / "PropLog.dat", ec);
    }
}

// One copy of tile B over the job's tile A where it lies (as `cp B A` writes it), made a moment
// after the server first opens the tile for the job: 0 to 12 ms after the open, eight trials. The
// site's ground is read from A first; the job's box crosses into the tile north of it, zipped as
// SRTM tiles are distributed, which the server inflates before it reads A whole for the heights.
// The job finishes with the cells of one whole tile (A's, or B's when it read the tile again), or
// gives the job back naming the tile; never a grid of the two tiles called done.
TEST(ServerUnderChange, ATileCopiedOverOnceAsTheJobOpensItGivesOneTilesCells)
{
    ChangeSite s;
    const PathLossHead_Type h = Request(46.95, -121.63, 7, 93.7f, "COPYOVER");
    const fs::path north = s.root / "N47W122.hgt.zip";
    ASSERT_EQ(Archiver().PackEntries(QString::fromStdString(north.string()),
                                     {{QStringLiteral("N47W122.hgt"), QString::fromStdString(kTileB.string())}}),
              1);
    const fs::path folderA = s.root / "terrainA", folderB = s.root / "terrainB";
    for (const fs::path& folder : {folderA, folderB, s.terrain}) {
        fs::create_directories(folder);
        PutTile(north, folder / north.filename());
    }
    PutTile(kTileA, folderA / "N46W122.hgt");
    PutTile(kTileB, folderB / "N46W122.hgt");
    const std::vector<char> overA = s.Fresh(h, folderA, "a"), overB = s.Fresh(h, folderB, "b");
    ASSERT_FALSE(overA == overB);
    const fs::path tile = s.terrain / "N46W122.hgt";
    for (int trial = 0; trial < 8; ++trial) {
        SCOPED_TRACE("copied " + std::to_string(trial * 12 / 7.0) + " ms after the open");
        PutTile(kTileA, tile);
        const fs::path job = s.Queue(h);
        const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        ASSERT_GE(watch, 0);
        ASSERT_GE(::inotify_add_watch(watch, tile.c_str(), IN_OPEN), 0);
        const fs::path log = s.root / ("log-" + std::to_string(trial));
        ServerReaper server{Spawn(s.Args(s.root / ("cache-" + std::to_string(trial)), s.terrain), log.string())};
        ASSERT_GT(server.pid, 0);
        pollfd opened{watch, POLLIN, 0};
        const bool seen = ::poll(&opened, 1, 120000) == 1;
        ::close(watch);
        ASSERT_TRUE(seen) << "the server never opened the tile\n" << ReadAll(log);
        std::this_thread::sleep_for(std::chrono::microseconds(trial * 12000 / 7));
        PutTile(kTileB, tile);
        int status = 0;
        const bool ended = WaitWithin(server.pid, std::chrono::seconds(180), status);
        server.pid = -1;
        const std::string said = ReadAll(log);
        ASSERT_TRUE(ended) << said;
        ASSERT_TRUE(WIFEXITED(status)) << said;
        if (WEXITSTATUS(status) == 0) {
            const std::vector<char> cells = CellsOf(s.Result(job));
            EXPECT_TRUE(cells == overA || cells == overB) << "the cells of neither tile alone: " << HowTheyDiffer(cells, overA)
                                                          << "; " << HowTheyDiffer(cells, overB) << "\n" << said;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 6) << said;
            EXPECT_NE(said.find("Terrain tile changed while it was read: " + tile.string()), std::string::npos) << said;
        }
        std::error_code ec;
        fs::remove(s.Result(job), ec);
        for (const auto& e : fs::directory_iterator(s.queue)) fs::remove(e.path(), ec);
        fs::remove(s.output / "PropLog.dat", ec);
    }
}

// Jobs dated ahead of this node's clock (a file server whose clock is ahead of the node's, or a
// client's that reordered the queue) are computed, not left queued by a server that exits 0.
TEST(ServerUnderChange, JobsDatedAheadOfTheNodesClockAreComputed)
{
    ChangeSite s;
    PutTile(kTileA, s.terrain / "N46W122.hgt");
    struct Case {
        double ahead_s;
        float mhz;
    };
    const Case cases[] = {{1.0, 91.3f}, {600.0, 95.9f}, {86400.0, 99.1f}};
    std::vector<fs::path> jobs;
    for (const Case& c : cases) {
        const fs::path job = s.Queue(Request(46.52, -121.47, 4, c.mhz, "AHEAD"));
        const auto now = std::chrono::system_clock::now() + std::chrono::duration<double>(c.ahead_s);
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
        const timespec times[2] = {{ns / 1000000000, ns % 1000000000}, {ns / 1000000000, ns % 1000000000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, job.c_str(), times, 0), 0);
        jobs.push_back(job);
    }
    const Command r = s.Batch(s.cache, s.terrain);
    EXPECT_EQ(r.status, 0) << r.out;
    for (const fs::path& job : jobs) EXPECT_TRUE(fs::exists(s.Result(job))) << job << "\n" << r.out;
    EXPECT_TRUE(JobQueue(s.queue).QueuedFiles().empty());
}

namespace {

// A connection to the server's socket at that path; -1 when it cannot be made.
int Connect(const fs::path& socket_path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socket_path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

long ResidentKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Sends a request and reads its answer line, waiting at most `bound`.
std::string Ask(int fd, const std::string& request, std::chrono::seconds bound)
{
    const std::string line = request + "\n";
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "(not sent)";
    std::string answer;
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (answer.find('\n') == std::string::npos && std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
    }
    return answer;
}

}  // namespace

// A client writes requests and never reads the answers: the server stops reading it once its
// answers wait, so what it takes from that client stays bounded (the client's writes stall),
// its memory does not grow with what the client tries to send, and another client is answered.
TEST(ServerUnderChange, AClientThatNeverReadsIsHeldBackAndOthersAreAnswered)
{
    ChangeSite s;
    // The socket lies in the server's temporary folder: the test's own, so no other server's.
    const std::string runtime = (s.root / "run").string();
    fs::create_directories(runtime);
    struct NoDisplay {
        std::string display, wayland;
        bool hadDisplay = false, hadWayland = false;
        NoDisplay()
        {
            if (const char* d = std::getenv("DISPLAY")) hadDisplay = true, display = d;
            if (const char* w = std::getenv("WAYLAND_DISPLAY")) hadWayland = true, wayland = w;
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        }
        ~NoDisplay()
        {
            if (hadDisplay) ::setenv("DISPLAY", display.c_str(), 1);
            if (hadWayland) ::setenv("WAYLAND_DISPLAY", wayland.c_str(), 1);
        }
    };
    ServerReaper server;
    {
        const NoDisplay headless;
        server.pid = Spawn({QUELLBOX_EXE, "--queue", s.queue.string(), "--output", s.output.string(), "--cache",
                            s.cache.string(), "--terrain", "2=" + s.terrain.string()},
                           (s.root / "log").string(),
                           {"TMPDIR=" + runtime, "HOME=" + s.root.string(), "XDG_CONFIG_HOME=" + (s.root / "config").string(),
                            "XDG_DATA_HOME=" + (s.root / "data").string()});
    }
    ASSERT_GT(server.pid, 0);
    const fs::path socketPath = fs::path(runtime) / ("orbalyx-quellbox01-" + std::to_string(::getuid()));
    int quiet = -1;
    ASSERT_TRUE(WithinBound(std::chrono::seconds(30), [&] { return (quiet = Connect(socketPath)) >= 0; }))
        << ReadAll(s.root / "log");
    ASSERT_EQ(Ask(quiet, "PROCSTATUS", std::chrono::seconds(30)).rfind("OK ", 0), 0u);
    const long before = ResidentKb(server.pid);
    ASSERT_GT(before, 0);

    // The client that never reads: requests until its writes stall for a second, or 64 MB.
    ::fcntl(quiet, F_SETFL, ::fcntl(quiet, F_GETFL) | O_NONBLOCK);
    std::string block;
    for (int i = 0; i < 4096; ++i) block += "WORKLEFT\n";
    constexpr std::size_t kTried = 64u << 20;
    std::size_t sent = 0;
    while (sent < kTried) {
        const ssize_t n = ::send(quiet, block.data(), block.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        pollfd p{quiet, POLLOUT, 0};
        if (::poll(&p, 1, 1000) <= 0) break;   // the server takes no more
    }
    // The system's socket buffers and the server's bounds hold some megabytes at most.
    EXPECT_LT(sent, 16u << 20) << "the server took " << sent << " bytes of a client that reads nothing";
    const long after = ResidentKb(server.pid);
    EXPECT_LT(after - before, 32 * 1024) << "resident " << before << " kB before, " << after << " kB after";

    // Another client is answered meanwhile.
    const int other = Connect(socketPath);
    ASSERT_GE(other, 0);
    EXPECT_EQ(Ask(other, "PROCSTATUS", std::chrono::seconds(30)).rfind("OK ", 0), 0u);
    EXPECT_EQ(Ask(other, "QUIT", std::chrono::seconds(30)).rfind("OK", 0), 0u);
    ::close(quiet);
    ::close(other);
    int status = 0;
    EXPECT_TRUE(WaitWithin(server.pid, std::chrono::seconds(60), status));
    server.pid = -1;
}

// The queue folder is renamed away while the server computes a job of it, and back a moment
// later: the server says the folder went (not that another server took the job), exits 7, and
// leaves the job queued again inside the folder, no claim of its own for a later server to wait
// out.
TEST(ServerUnderChange, AQueueFolderRenamedAwaySaysSoAndLeavesNoClaim)
{
    ChangeSite s;
    PutTile(kTileA, s.terrain / "N46W122.hgt");
    std::vector<fs::path> jobs;
    for (int k = 0; k < 2; ++k) {
        PathLossHead_Type h = Request(46.48, -121.52, 30, 90.5f + 3 * k, "MOVED");
        h.Site.BinSize = 5.0 / 3600.0;
        jobs.push_back(s.Queue(h));
    }
    ServerReaper server{Spawn(s.Args(s.cache, s.terrain, {"--lease", "300", "--renew", "0.2", "--flush", "0.01"}),
                        (s.root / "log").string())};
    ASSERT_GT(server.pid, 0);
    // Once a job has rows on disk.
    ASSERT_TRUE(WithinBound(std::chrono::seconds(120), [&] {
        for (const auto& r : JobQueue(s.queue).RunningJobs()) {
            std::error_code ec;
            const fs::path working = s.output / (r.base + ".working");
            const auto head = ReadHeaderFile(working);
            if (head && fs::file_size(working, ec) > head->Size()) return true;
        }
        return false;
    })) << ReadAll(s.root / "log");
    const fs::path away = s.root / "q-away";
    fs::rename(s.queue, away);
    int status = 0;
    const bool ended = WaitWithin(server.pid, std::chrono::seconds(120), status);
    server.pid = -1;
    const std::string log = ReadAll(s.root / "log");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    fs::rename(away, s.queue);
    ASSERT_TRUE(ended) << log;
    ASSERT_TRUE(WIFEXITED(status)) << log;
    EXPECT_EQ(WEXITSTATUS(status), 7) << log;
    EXPECT_NE(log.find("Queue folder gone: " + s.queue.string()), std::string::npos) << log;
    EXPECT_EQ(log.find("to another server"), std::string::npos) << log;
    EXPECT_TRUE(JobQueue(s.queue).RunningJobs().empty());
    EXPECT_EQ(JobQueue(s.queue).QueuedFiles().size(), jobs.size());
    // A later server finishes both, resuming the first from its rows.
    const Command again = RunCommand(s.Args(s.cache, s.terrain), {}, std::chrono::seconds(300));
    EXPECT_EQ(again.status, 0) << again.out;
    for (const fs::path& job : jobs) EXPECT_TRUE(fs::exists(s.Result(job))) << job;
}

// A job that missed a tile is run again into the same output folder once the tile is there:
// its section of PropLog.dat no longer names the tile, and holds this run's values.
TEST(ServerUnderChange, ARunAgainAfterTheTileIsAddedLeavesNoMissingTerrainInTheLog)
{
    ChangeSite s;
    PutTile(kTileA, s.terrain / "N46W122.hgt");
    // The box reaches north over 47 N, into N47W122.
    const PathLossHead_Type h = Request(46.96, -121.58, 8, 94.3f, "MEND");
    const fs::path job = s.Queue(h);
    Command r = s.Batch(s.cache, s.terrain);
    ASSERT_EQ(r.status, 0) << r.out;
    const auto section = [&] {
        const std::string log = ReadAll(s.output / "PropLog.dat");
        const std::size_t at = log.find("[MEND]");
        if (at == std::string::npos) return std::string();
        const std::size_t next = log.find("\n[", at);
        return log.substr(at, next == std::string::npos ? std::string::npos : next - at);
    };
    ASSERT_NE(section().find("Missing_Terrain=N47W122"), std::string::npos) << section();

    PutTile(kTileB, s.terrain / "N47W122.hgt");
    fs::remove(s.Result(job));
    s.Queue(h);
    r = s.Batch(s.cache, s.terrain);
    ASSERT_EQ(r.status, 0) << r.out;
    const std::string after = section();
    EXPECT_EQ(after.find("Missing_Terrain"), std::string::npos) << after;
    for (const char* key : {"Started=", "Complete=", "    ID=MEND", "    Terrain_Resolution=2"})
        EXPECT_NE(after.find(key), std::string::npos) << key << "\n" << after;
    // One of each key: the section was written whole, not added to.
    EXPECT_EQ(after.find("Started="), after.rfind("Started=")) << after;
}

namespace {

// Writes `bytes` to `file` in `pieces` pieces with a pause after each, in a child of its own,
// as a copy over a slow link does: one descriptor held throughout (cp, scp), or the file opened
// anew for each piece and appended to (a shell's `>>`). The child writes its first piece before
// this returns; -1 when it cannot start.
pid_t SlowWriter(const fs::path& file, const std::vector<char>& bytes, int pieces, bool append_each)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const std::string name = file.string();
    const pid_t pid = ::fork();
    if (pid != 0) {
        ::close(ready[1]);
        char c = 0;
        const bool started = pid > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
        return started ? pid : -1;
    }
    // The child: system calls only.
    ::close(ready[0]);
    const int flags = O_WRONLY | O_CREAT | (append_each ? O_APPEND : O_TRUNC);
    int fd = append_each ? -1 : ::open(name.c_str(), flags, 0644);
    const std::size_t piece = (bytes.size() + pieces - 1) / pieces;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        if (append_each) fd = ::open(name.c_str(), flags, 0644);
        if (fd < 0) ::_exit(1);
        const std::size_t n = std::min(piece, bytes.size() - at);
        if (::write(fd, bytes.data() + at, n) != static_cast<ssize_t>(n)) ::_exit(2);
        if (append_each) ::close(fd);
        if (at == 0) (void)!::write(ready[1], "x", 1);
        const timespec pause{0, 150'000'000};
        ::nanosleep(&pause, nullptr);
    }
    ::_exit(0);
}

}  // namespace

// A job copied into the queue slowly, under its own name, while a server works the queue: the
// entry still coming in is passed over (named), not held as a bad job, and is computed once
// whole; no second entry of its name appears beside it.
TEST(ServerUnderChange, AJobCopiedInSlowlyIsTakenWhenWhole)
{
    struct Case { const char* what; bool append_each; };
    for (const Case& c : {Case{"one descriptor (cp, scp)", false}, Case{"appended piece by piece (>>)", true}}) {
        SCOPED_TRACE(c.what);
        ChangeSite s;
        PutTile(kTileA, s.terrain / "N46W122.hgt");
        // The job's bytes as a client writes them, taken out of the queue again.
        const fs::path job = s.Queue(Request(46.5, -121.5, 3, 94.7f, "SLOW"));
        const std::vector<char> bytes = Bytes(job);
        fs::remove(job);
        const pid_t writer = SlowWriter(job, bytes, 8, c.append_each);
        ASSERT_GT(writer, 0);
        const Command r = RunCommand(s.Args(s.cache, s.terrain), {}, std::chrono::seconds(180));
        int status = 0;
        ASSERT_TRUE(WaitWithin(writer, std::chrono::seconds(60), status));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(fs::exists(s.Result(job))) << r.out;
        EXPECT_NE(r.out.find("passed over " + job.string() + ": still being written"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("held "), std::string::npos) << r.out;
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(s.queue)) left.push_back(e.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}

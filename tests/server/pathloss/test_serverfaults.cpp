// The server says what it cannot do, each case made for real while the program Quellbox01 runs
// on a real folder: a queue folder it cannot write (a read-only mount; no permission for the
// user it runs as), entries of the queue that are no job file (a FIFO, a link to a device), an
// output drive nearly full (a small filesystem of its own), and many clients that send and never
// read. A mount is made in a mount namespace of the server's own process, so none outlives it.
#include "PathLossFixture.h"

#include "server/pathloss/Communications.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/JobRunner.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>
#include <fstream>
#include <thread>

using namespace pathloss;

namespace {
namespace serverfaults {

using namespace std::chrono_literals;

constexpr uid_t kNobody = 65534;

// This machine's name as the server says it.
std::string NodeHost()
{
    char buf[256] = {};
    return ::gethostname(buf, sizeof buf - 1) == 0 && buf[0] ? buf : "host";
}

// What a server says when the queue folder refuses its writes for that reason.
std::string QueueRefused(const fs::path& queue, int reason)
{
    return "Cannot work: node " + NodeHost() + ": the queue folder cannot be written: " + queue.string() + ": " +
           SystemWords(reason) + ".";
}

// What the child makes of its world before it becomes the server.
struct Sandbox {
    enum Kind { Plain, ReadOnlyFolder, OwnFolder, SmallDrive, AsNobody } kind = Plain;
    // the folder mounted over itself (read-only, or writable to be made read-only later by
    // ReadOnlyFromNowOn), or the small drive's
    fs::path folder;
    std::string mountOptions;   // the small drive's tmpfs options ("size=16m")
    off_t fill = 0;             // bytes taken on the small drive before the server starts
    rlim_t openFiles = 0;       // the server's descriptor limit (ulimit -n), when not 0
    rlim_t fileSize = 0;        // the server's file-size limit in bytes (ulimit -f), when not 0
};

Sandbox ReadOnly(const fs::path& folder)
{
    Sandbox b;
    b.kind = Sandbox::ReadOnlyFolder;
    b.folder = folder;
    return b;
}

// The child's exit status when its world could not be made (the reason is its output).
constexpr int kNoSandbox = 97;

// Starts the program in a child that first makes its sandbox; stdout and stderr to out_file.
// The environment is the test's without a display, with `extra` ("NAME=value") over it.
pid_t SpawnIn(const Sandbox& box, const std::vector<std::string>& args, const std::string& out_file,
              const std::vector<std::string>& extra = {})
{
    std::vector<std::string> env = extra;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = name == "DISPLAY" || name == "WAYLAND_DISPLAY";
        for (const std::string& x : extra) replaced = replaced || x.substr(0, x.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    std::vector<std::string> argStore = args;
    std::vector<char*> argv, envp;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string folder = box.folder.string(), filler = (box.folder / ".filler").string();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // The child: system calls only, until exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(kNoSandbox);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    const auto fail = [](const char* what) {
        const char* why = std::strerror(errno);
        (void)!::write(2, what, std::strlen(what));
        (void)!::write(2, ": ", 2);
        (void)!::write(2, why, std::strlen(why));
        (void)!::write(2, "\n", 1);
        ::_exit(kNoSandbox);
    };
    if (box.kind != Sandbox::Plain && box.kind != Sandbox::AsNobody) {
        if (::unshare(CLONE_NEWNS) != 0) fail("unshare(CLONE_NEWNS)");
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) fail("mount --make-rprivate /");
    }
    if (box.kind == Sandbox::ReadOnlyFolder || box.kind == Sandbox::OwnFolder)
        if (::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0) fail("mount --bind");
    if (box.kind == Sandbox::ReadOnlyFolder)
        if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            fail("mount -o remount,bind,ro");
    if (box.kind == Sandbox::SmallDrive) {
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, box.mountOptions.c_str()) != 0) fail("mount -t tmpfs");
        if (box.fill > 0) {
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::posix_fallocate(fd, 0, box.fill) != 0) fail("fallocate on the small drive");
            ::close(fd);
        }
    }
    if (box.openFiles > 0) {
        // Only the three standard streams are the server's own, as in a shell that ran ulimit -n.
        for (int fd = 3; fd < 4096; ++fd) ::close(fd);
        const rlimit limit{box.openFiles, box.openFiles};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) fail("setrlimit(RLIMIT_NOFILE)");
    }
    if (box.fileSize > 0) {
        // As a shell that ran ulimit -f hands it over: the limit, and SIGXFSZ as the system has it.
        const rlimit limit{box.fileSize, box.fileSize};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) fail("setrlimit(RLIMIT_FSIZE)");
        ::signal(SIGXFSZ, SIG_DFL);
    }
    if (box.kind == Sandbox::AsNobody) {
        if (::setgroups(0, nullptr) != 0) fail("setgroups");
        if (::setgid(kNobody) != 0) fail("setgid(nobody)");
        if (::setuid(kNobody) != 0) fail("setuid(nobody)");
    }
    ::execve(argv[0], argv.data(), envp.data());
    fail("exec");
    return -1;
}

// Waits, within a bound, until the server `pid` has claimed `job` (its queue entry gone) or has
// ended. Where it ended first for want of what the test needs here (no sandbox, strace refused,
// as its output `outFile` says), `unavailable` is set; `status` is its end status then.
struct ClaimSeen {
    bool claimed = false;
    bool unavailable = false;
    std::string output;
};
ClaimSeen WaitForTheClaim(pid_t pid, const fs::path& job, const fs::path& outFile, int& status)
{
    ClaimSeen seen;
    bool ended = false;
    for (int look = 0; look < 6000 && !seen.claimed && !ended; ++look) {
        seen.claimed = !fs::exists(job);
        if (!seen.claimed) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(10ms);
        }
    }
    if (ended) {
        const std::vector<char> bytes = Bytes(outFile);
        seen.output.assign(bytes.begin(), bytes.end());
        seen.unavailable = (WIFEXITED(status) && WEXITSTATUS(status) == kNoSandbox) ||
                           seen.output.find("strace: ") != std::string::npos;
    }
    return seen;
}

// The process tracing `pid` (strace holding it), 0 when none.
pid_t TracerOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(in, l);)
        if (l.rfind("TracerPid:", 0) == 0) return static_cast<pid_t>(std::stol(l.substr(10)));
    return 0;
}

// Makes the folder that a server started in an OwnFolder sandbox mounted over itself read-only
// from now on, in that server's mount namespace (as an administrator's remount would); true when
// done.
bool ReadOnlyFromNowOn(pid_t server, const fs::path& folder)
{
    const std::string ns = "/proc/" + std::to_string(server) + "/ns/mnt", path = folder.string();
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(ns.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::setns(fd, CLONE_NEWNS) != 0) ::_exit(1);
        ::_exit(::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0 ? 0 : 2);
    }
    int status = 0;
    return pid > 0 && WaitWithin(pid, std::chrono::seconds(30), status) && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs the program in its sandbox to its end, giving up after `bound`; nullopt with `why` when
// the sandbox could not be made on this machine.
std::optional<Command> RunIn(const Sandbox& box, const std::vector<std::string>& args, std::string& why,
                             const std::vector<std::string>& extra = {}, std::chrono::seconds bound = 120s)
{
    QTemporaryDir tmp;
    const std::string outFile = tmp.filePath(QStringLiteral("out")).toStdString();
    Command c;
    const pid_t pid = SpawnIn(box, args, outFile, extra);
    if (pid < 0) return std::nullopt;
    int status = 0;
    const bool ended = WaitWithin(pid, bound, status);
    const std::vector<char> out = Bytes(outFile);
    c.out.assign(out.begin(), out.end());
    if (ended && WIFEXITED(status)) c.status = WEXITSTATUS(status);
    if (c.status == kNoSandbox) {
        why = c.out;
        return std::nullopt;
    }
    return c;
}

// Hands a folder tree to a user (the owner, each entry), so that a server run as that user
// reaches it.
bool GiveTo(const fs::path& root, uid_t user)
{
    int failed = ::lchown(root.c_str(), user, user) != 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) failed += ::lchown(e.path().c_str(), user, user) != 0;
    return failed == 0;
}

std::vector<std::string> BatchArgs(const ServerFolders& f)
{
    return {QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(), "--cache",
            f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads", "2", "--poll", "0.1"};
}

std::vector<std::string> HomeOf(const ServerFolders& f)
{
    const fs::path root = f.queue.parent_path();
    return {"HOME=" + root.string(), "XDG_CONFIG_HOME=" + (root / "config").string(),
            "XDG_DATA_HOME=" + (root / "data").string(), "TMPDIR=" + (root / "run").string()};
}

// A --batch server on a queue folder it cannot write in ends the run at once with the folder and
// the system's reason, exit 5, and leaves the job queued: a read-only mount (EROFS), and the
// folder's mode 0555 for a server run as an ordinary user (EACCES).
TEST(ServerFaults, ABatchServerOnAQueueItCannotWriteSaysSoAndExits5)
{
    struct Case { const char* what; Sandbox::Kind kind; int reason; };
    const Case cases[] = {
        {"a read-only mount", Sandbox::ReadOnlyFolder, EROFS},
        {"mode 0555, run as nobody", Sandbox::AsNobody, EACCES},
    };
    for (const Case& k : cases) {
        ServerFolders f;
        const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "ROQ"));
        const fs::path root = f.queue.parent_path();
        fs::create_directories(root / "run");
        Sandbox box = ReadOnly(f.queue);
        box.kind = k.kind;
        if (k.kind == Sandbox::AsNobody) {
            ASSERT_TRUE(GiveTo(root, kNobody));
            fs::permissions(f.queue, fs::perms(0555));
        }
        std::string why;
        const auto run = RunIn(box, BatchArgs(f), why, HomeOf(f));
        fs::permissions(f.queue, fs::perms(0755));
        if (!run) GTEST_SKIP() << k.what << ": this machine cannot make it: " << why;
        EXPECT_EQ(run->status, 5) << k.what << "\n" << run->out;
        const std::string said = QueueRefused(f.queue, k.reason);
        EXPECT_NE(run->out.find(said), std::string::npos) << k.what << "\n" << run->out;
        EXPECT_TRUE(fs::exists(job)) << k.what;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << k.what;
    }
}

// A queue folder the server can write in but not list is a fault of the folder, never an empty
// queue: a drop box of mode 0333 (as an ACL or an NFS export may allow; the server an ordinary
// user, so a root test runs it as nobody), and a server under `ulimit -n 6`, whose descriptors are
// used up by the time it lists the queue. The run ends at once naming the folder and the system's
// reason, exit 5, the job left queued and unclaimed.
TEST(ServerFaults, AQueueItCannotListIsNamedWithTheReasonAndExits5)
{
    struct Case { const char* what; bool dropBox; rlim_t openFiles; int reason; };
    const Case cases[] = {
        {"a drop box of mode 0333", true, 0, EACCES},
        {"ulimit -n 6", false, 6, EMFILE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ServerFolders f;
        const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "DROPBOX"));
        const fs::path root = f.queue.parent_path();
        fs::create_directories(root / "run");
        Sandbox box;
        box.openFiles = k.openFiles;
        if (k.dropBox) {
            if (::geteuid() == 0) {
                box.kind = Sandbox::AsNobody;
                ASSERT_TRUE(GiveTo(root, kNobody));
            }
            fs::permissions(f.queue, fs::perms(0333));
        }
        std::string why;
        const auto run = RunIn(box, BatchArgs(f), why, HomeOf(f));
        fs::permissions(f.queue, fs::perms(0755));
        if (!run) GTEST_SKIP() << k.what << ": this machine cannot make it: " << why;
        EXPECT_EQ(run->status, 5) << run->out;
        const auto said = [&](const std::string& words) {
            return "Cannot work: node " + NodeHost() + ": the queue folder cannot be listed: " + f.queue.string() +
                   ": " + words + ".";
        };
        // A server without a descriptor to spare cannot open the system's translations either: in a
        // user's language other than English its reason may come in the C library's own words.
        std::setlocale(LC_MESSAGES, "C");
        const std::string untranslated = std::strerror(k.reason);
        EXPECT_TRUE(run->out.find(said(SystemWords(k.reason))) != std::string::npos ||
                    (k.openFiles > 0 && run->out.find(said(untranslated)) != std::string::npos))
            << run->out;
        EXPECT_TRUE(fs::exists(job)) << run->out;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << run->out;
    }
}

// The check a server makes before it claims anything lists the queue folder as well as writing
// in it: a drop box of mode 0333 takes the probe file and shows none, and is refused by name. Run
// in a child as an ordinary user (nobody, for a root test), since root lists every folder.
TEST(ServerFaults, TheStartUpCheckListsTheQueueAsWellAsWritingIt)
{
    ServerFolders f;
    const BatchOptions o = f.Options();
    const fs::path root = f.queue.parent_path();
    if (::geteuid() == 0) {
        ASSERT_TRUE(GiveTo(root, kNobody));
    }
    fs::permissions(f.queue, fs::perms(0333));
    const fs::path said = root / "said";
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(kNoSandbox);
        std::ofstream(said) << CheckFolders(o);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_TRUE(WaitWithin(child, 60s, status));
    fs::permissions(f.queue, fs::perms(0755));
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoSandbox) GTEST_SKIP() << "cannot run as nobody here";
    const std::vector<char> b = Bytes(said);
    EXPECT_EQ(std::string(b.begin(), b.end()), "Cannot work: node " + NodeHost() + ": the queue folder cannot be listed: " +
                                                   f.queue.string() + ": " + SystemWords(EACCES) + ".");
}

// A queue folder made read-only while the server computes a job of it: the next claim, or the
// lease's renewal when one falls due first, is refused by the folder, which is no job lost to
// another server; the run ends naming the folder and the reason, exit 5, the jobs not claimed
// left queued.
TEST(ServerFaults, AQueueMadeReadOnlyMidRunEndsTheRunAtTheNextClaim)
{
    struct Case { const char* what; const char* renew; };
    for (const Case& k : {Case{"the next claim refused", "30"}, Case{"a renewal refused mid-job", "0.05"}}) {
        SCOPED_TRACE(k.what);
        ServerFolders f;
        std::vector<fs::path> jobs;
        for (int n = 0; n < 3; ++n) {
            PathLossHead_Type h = Request(46.48, -121.52, 30, 90.5f + 3 * n, "LATER");
            h.Site.BinSize = 5.0 / 3600.0;
            jobs.push_back(f.Queue(h));
        }
        const fs::path root = f.queue.parent_path();
        Sandbox own = ReadOnly(f.queue);
        own.kind = Sandbox::OwnFolder;
        std::vector<std::string> args = BatchArgs(f);
        args.insert(args.end(), {"--renew", k.renew});
        const pid_t pid = SpawnIn(own, args, (root / "log").string(), HomeOf(f));
        ASSERT_GT(pid, 0);
        // Once the first job is claimed (looked at every 10 ms, for 60 s at most).
        bool claimed = false;
        int status = 0;
        std::vector<JobQueue::Running> held;
        for (int look = 0; look < 6000 && !claimed; ++look) {
            held = JobQueue(f.queue).RunningJobs();
            claimed = !held.empty();
            if (!claimed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
        }
        const std::vector<char> early = Bytes(root / "log");
        if (!claimed && WIFEXITED(status) && WEXITSTATUS(status) == kNoSandbox)
            GTEST_SKIP() << "this machine cannot mount a folder over itself: " << std::string(early.begin(), early.end());
        ASSERT_TRUE(claimed) << std::string(early.begin(), early.end());
        if (!ReadOnlyFromNowOn(pid, f.queue)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            GTEST_SKIP() << "this machine cannot remount a folder read-only in another process's namespace";
        }
        const bool ended = WaitWithin(pid, std::chrono::seconds(300), status);
        const std::vector<char> bytes = Bytes(root / "log");
        const std::string log(bytes.begin(), bytes.end());
        ASSERT_TRUE(ended) << "the server went on past its queue made read-only\n" << log;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << log;
        EXPECT_NE(log.find(QueueRefused(f.queue, EROFS)), std::string::npos) << log;
        EXPECT_EQ(log.find("lost "), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(jobs.back())) << log;
        // A job finished under the read-only folder keeps its claim there, which a later server of
        // this host would take over at once: the server names the claim and the grid written.
        const fs::path grid = f.output / (held.front().base + ".pathloss");
        const std::string kept = "The job " + held.front().base + " is finished (its grid is " + grid.string() +
                                 "), but its claim file " + held.front().file.string() +
                                 " could not be removed (" + SystemWords(EROFS) + "): remove it once the folder can be "
                                 "written, or a later server on this host computes the job again.";
        if (std::string(k.renew) == "30") {
            EXPECT_NE(log.find(kept), std::string::npos) << log;
            EXPECT_TRUE(fs::exists(grid)) << log;
            EXPECT_TRUE(fs::exists(held.front().file)) << log;
        } else {
            EXPECT_EQ(log.find("is finished (its grid is"), std::string::npos) << log;
        }
    }
}

// The queue made 0555 between jobs, the server an ordinary user (root passes every permission,
// so a root test runs the server as nobody): the claim of the next job is refused for permission,
// which is no race lost to another server; the run ends naming the folder and the reason, exit 5,
// the job left queued. The next job is copied in while the server runs (it waits for it) and
// made whole only after the folder is closed, so its claim is the first write refused.
TEST(ServerFaults, AQueueMadeUnwritableBetweenJobsEndsTheRunNamingThePermission)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 97.3f, "LOCKED"));
    const std::vector<char> bytes = Bytes(job);
    fs::resize_file(job, bytes.size() / 2);
    const fs::path root = f.queue.parent_path();
    fs::create_directories(root / "run");
    Sandbox box;
    if (::geteuid() == 0) {
        box.kind = Sandbox::AsNobody;
        ASSERT_TRUE(GiveTo(root, kNobody));
    }
    const fs::path log = root / "log";
    const pid_t pid = SpawnIn(box, BatchArgs(f), log.string(), HomeOf(f));
    ASSERT_GT(pid, 0);
    // Once the server has passed over the entry still coming in (looked at every 10 ms, 60 s at most).
    std::string said;
    int status = 0;
    bool waiting = false, ended = false;
    for (int look = 0; look < 6000 && !waiting && !ended; ++look) {
        // Still being written, however slow the server's start: each look changes the file's
        // status (a chmod to its own mode), as a writer's next piece would.
        ::chmod(job.c_str(), 0644);
        const std::vector<char> b = Bytes(log);
        said.assign(b.begin(), b.end());
        waiting = said.find("passed over " + job.string() + ": still being written") != std::string::npos;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!waiting) std::this_thread::sleep_for(10ms);
    }
    if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kNoSandbox) GTEST_SKIP() << "no sandbox here: " << said;
    ASSERT_TRUE(waiting && !ended) << said;
    fs::permissions(f.queue, fs::perms(0555));
    {
        std::ofstream rest(job, std::ios::binary | std::ios::app);
        rest.write(bytes.data() + bytes.size() / 2, static_cast<std::streamsize>(bytes.size() - bytes.size() / 2));
    }
    ended = WaitWithin(pid, 60s, status);
    fs::permissions(f.queue, fs::perms(0755));
    const std::vector<char> b = Bytes(log);
    said.assign(b.begin(), b.end());
    ASSERT_TRUE(ended) << "the server went on past a queue it may not write\n" << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 5) << said;
    EXPECT_NE(said.find(QueueRefused(f.queue, EACCES)), std::string::npos) << said;
    EXPECT_EQ(Bytes(job), bytes);
    EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty());
}

// Queuing a CSV file's jobs into a queue folder mounted read-only names the folder and the
// reason once, queues nothing, rejects no line for it, and fails.
TEST(ServerFaults, AnImportIntoAQueueItCannotWriteNamesTheFolderAndWhy)
{
    ServerFolders f;
    const fs::path csv = f.queue.parent_path() / "jobs.csv";
    std::ofstream(csv) << "KROQ,98.1,46.5,-121.5,2000,9,2,15,3,46.53,-121.46,46.47,-121.54,0,0,50,50,5,301,15,0.005\n";
    std::string why;
    const auto run = RunIn(ReadOnly(f.queue),
                           {QUELLBOX_EXE, "--import", csv.string(), "--queue", f.queue.string(), "--output",
                            f.output.string(), "--cache", f.cache.string()},
                           why);
    if (!run) GTEST_SKIP() << "this machine cannot mount a folder read-only: " << why;
    EXPECT_EQ(run->status, 1) << run->out;
    EXPECT_NE(run->out.find("Quellbox01: The queue folder cannot be written: " + f.queue.string() +
                            ": " + SystemWords(EROFS) + "; no job was queued. File: " + csv.string()),
              std::string::npos)
        << run->out;
    EXPECT_EQ(run->out.find("jobs queued"), std::string::npos) << run->out;
    EXPECT_FALSE(fs::exists(f.queue.parent_path() / "jobs.log"));
}

// A connection to the socket at that path; -1 when it cannot be made.
int ConnectTo(const fs::path& socket_path)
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

// The next answer line on a connection (without its newline), waiting at most `bound`; empty
// when none came.
std::string NextLine(int fd, std::chrono::seconds bound)
{
    std::string line;
    const auto give_up = std::chrono::steady_clock::now() + bound;
    char ch = 0;
    while (std::chrono::steady_clock::now() < give_up) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        if (::read(fd, &ch, 1) != 1) break;
        if (ch == '\n') return line;
        line += ch;
    }
    return line;
}

std::string Ask(int fd, const std::string& request, std::chrono::seconds bound = 30s)
{
    const std::string line = request + "\n";
    if (::send(fd, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size())) return "(not sent)";
    return NextLine(fd, bound);
}

// A socket server run in its sandbox, ended (QUIT, then a kill) when the test ends.
struct SocketServer {
    pid_t pid = -1;
    fs::path socket;
    ~SocketServer()
    {
        if (pid <= 0) return;
        if (const int fd = ConnectTo(socket); fd >= 0) {
            Ask(fd, "QUIT", 5s);
            ::close(fd);
        }
        int status = 0;
        WaitWithin(pid, 30s, status);
    }
    // Starts it; false with `why` when it does not answer (its log then says why).
    bool Start(const ServerFolders& f, const Sandbox& box, std::string& why)
    {
        const fs::path root = f.queue.parent_path();
        fs::create_directories(root / "run");
        socket = root / "run" / ("orbalyx-quellbox01-" + std::to_string(::getuid()));
        pid = SpawnIn(box,
                      {QUELLBOX_EXE, "--queue", f.queue.string(), "--output", f.output.string(), "--cache",
                       f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--poll", "0.1"},
                      (root / "log").string(), HomeOf(f));
        const auto give_up = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < give_up) {
            if (const int fd = ConnectTo(socket); fd >= 0) {
                ::close(fd);
                return true;
            }
            int status = 0;
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                break;
            }
            std::this_thread::sleep_for(20ms);
        }
        const std::vector<char> log = Bytes(root / "log");
        why.assign(log.begin(), log.end());
        return false;
    }
};

// The socket server started on a queue folder it cannot write in: its status says so once the
// start is refused, never "Process" with nothing done, and the job stays queued.
TEST(ServerFaults, TheSocketServersStatusSaysItsQueueCannotBeWritten)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "ROSOCK"));
    SocketServer server;
    std::string why;
    if (!server.Start(f, ReadOnly(f.queue), why)) {
        ASSERT_EQ(why.find("mount"), std::string::npos) << why;
        GTEST_SKIP() << "this machine cannot mount a folder read-only: " << why;
    }
    const int fd = ConnectTo(server.socket);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(Ask(fd, "DOCOMMAND 0"), "OK");
    const std::string said = "OK Cannot work: node " + NodeHost() + ": the queue folder cannot be written: " +
                             f.queue.string() + ": " + SystemWords(EROFS) + ".";
    std::string status;
    // Looked at every 20 ms, at most 1,500 times: the start is refused before its first claim.
    for (int look = 0; look < 1500 && status != said; ++look) {
        status = Ask(fd, "PROCSTATUS");
        if (status == said) break;
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(status, said);
    EXPECT_EQ(Ask(fd, "WORKLEFT"), "OK 0");
    ::close(fd);
    EXPECT_TRUE(fs::exists(job));
}

// Every end of the socket server is said in its log (the desktop program that started it shows
// none of its output otherwise): a client's QUIT, SIGTERM, SIGINT, SIGHUP (its terminal closed), and a
// batch system's warning (SIGUSR1, SIGQUIT), each by name.
TEST(ServerFaults, EveryEndOfTheSocketServerIsSaid)
{
    struct Case { const char* what; int signal; const char* said; };
    const Case cases[] = {{"QUIT", 0, "Quellbox01: the server ends: a client asked it to quit\n"},
                          {"SIGTERM", SIGTERM, "Quellbox01: the server ends: stopped by SIGTERM\n"},
                          {"SIGINT", SIGINT, "Quellbox01: the server ends: stopped by SIGINT\n"},
                          {"SIGHUP", SIGHUP, "Quellbox01: the server ends: stopped by SIGHUP\n"},
                          {"SIGUSR1", SIGUSR1, "Quellbox01: the server ends: stopped by SIGUSR1\n"},
                          {"SIGQUIT", SIGQUIT, "Quellbox01: the server ends: stopped by SIGQUIT\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ServerFolders f;
        SocketServer server;
        std::string why;
        ASSERT_TRUE(server.Start(f, Sandbox{}, why)) << why;
        if (c.signal) {
            ::kill(server.pid, c.signal);
        } else {
            const int fd = ConnectTo(server.socket);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(Ask(fd, "QUIT"), "OK");
            ::close(fd);
        }
        int status = 0;
        ASSERT_TRUE(WaitWithin(server.pid, 60s, status));
        server.pid = -1;
        const std::vector<char> b = Bytes(f.queue.parent_path() / "log");
        const std::string log(b.begin(), b.end());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << log;
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
    }
}

// Entries named as queued jobs that are no job file are passed over by name, each with why;
// the real job beside them is computed and the entries are left as they were.
TEST(ServerFaults, EntriesPassedOverAreNamedWithWhy)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "REAL"));
    struct Entry { const char* name; std::string why; };
    const Entry entries[] = {
        {"Apipe.queued", "a FIFO"},
        {"Bnull.queued", "a symbolic link to a character device"},
        {"Cfolder.queued", "a folder"},
        {"Dnowhere.queued", "a symbolic link that leads to no file (" + SystemWords(ENOENT) + ")"},
    };
    ASSERT_EQ(::mkfifo((f.queue / entries[0].name).c_str(), 0644), 0) << std::strerror(errno);
    fs::create_symlink("/dev/null", f.queue / entries[1].name);
    fs::create_directory(f.queue / entries[2].name);
    fs::create_symlink(f.queue / "gone.hdr", f.queue / entries[3].name);
    const Command run = RunCommand(BatchArgs(f), {}, 120s);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::exists(f.output / (job.stem().string() + ".pathloss"))) << run.out;
    for (const Entry& e : entries) {
        const std::string said = "passed over " + (f.queue / e.name).string() + ": " + e.why + ", not a job file\n";
        EXPECT_NE(run.out.find(said), std::string::npos) << e.name << "\n" << run.out;
        // Once, however often the queue was listed.
        EXPECT_EQ(run.out.find(said), run.out.rfind(said)) << e.name;
        EXPECT_TRUE(fs::symlink_status(f.queue / e.name).type() != fs::file_type::not_found) << e.name;
    }
    // The socket server's start over what is left says so in its status when its loop ends.
    Communications c(f.Options(1));
    c.DoCommand(Communications::Start_Processing);
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(5ms);
    }
    for (int look = 0; look < 3000 && c.LoopRunning(); ++look) std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(c.LoopRunning());
    std::string status = "Passed over: ";
    for (const Entry& e : entries)
        status += (e.name == entries[0].name ? "" : "; ") + (f.queue / e.name).string() + ": " + e.why + ", not a job file";
    EXPECT_EQ(c.ProcStatus().toStdString(), status);
}

// An output drive with little free space (a small filesystem of its own, partly filled) ends
// the run naming the folder, the space free and what is needed.
TEST(ServerFaults, AFullOutputDriveIsNamedWithItsFreeSpace)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "FULL"));
    std::string why;
    // 96 MB (of 1,048,576 bytes), of which 6 are taken: 90 MB free.
    Sandbox small;
    small.kind = Sandbox::SmallDrive;
    small.folder = f.output;
    small.mountOptions = "size=96m";
    small.fill = 6 << 20;
    const auto run = RunIn(small, BatchArgs(f), why);
    if (!run) GTEST_SKIP() << "this machine cannot mount a small filesystem: " << why;
    EXPECT_EQ(run->status, 1) << run->out;
    EXPECT_NE(run->out.find("Not enough free disk space to process propagation. " + f.output.string() +
                            " has 90 MB free; more than 100 MB free is needed there to compute.\n"),
              std::string::npos)
        << run->out;
    EXPECT_TRUE(fs::exists(job));
}

// The output drive fills while a --batch server computes a grid (a real small filesystem of its
// own with more than the 100 MB needed free at the claim, taken by another writer once the job
// is claimed; the server held at its claim by strace meanwhile, so the job cannot finish first):
// the job is given back to the queue, no grid is named done, the server says the file and the
// reason, and the run ends as on a full drive, naming its free space.
TEST(ServerFaults, AJobWhoseOutputDriveFillsMidGridIsGivenBackAndNoGridNamedDone)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 40, 98.1f, "FILLS"));
    const std::string base = job.stem().string();
    Sandbox small;
    small.kind = Sandbox::SmallDrive;
    small.folder = f.output;
    small.mountOptions = "size=112m";
    // The claim's rename of the queue entry held after it is done, until strace lets go.
    std::vector<std::string> args = {"/usr/bin/strace", "-D", "-I", "1", "-f", "-qq", "-o", "/dev/null", "-P", job.string(),
                                     "-e", "trace=rename,renameat,renameat2",
                                     "-e", "inject=rename,renameat,renameat2:delay_exit=600000000:when=1"};
    for (const std::string& a : BatchArgs(f)) args.push_back(a);
    QTemporaryDir tmp;
    const std::string outFile = tmp.filePath(QStringLiteral("out")).toStdString();
    const pid_t pid = SpawnIn(small, args, outFile);
    ASSERT_GT(pid, 0);
    int status = 0;
    const ClaimSeen claim = WaitForTheClaim(pid, job, outFile, status);
    if (claim.unavailable)
        GTEST_SKIP() << "no small filesystem, or strace cannot trace the server here: " << claim.output;
    ASSERT_TRUE(claim.claimed) << "the job was never claimed";
    const pid_t tracer = TracerOf(pid);
    if (tracer <= 0) {
        ::kill(pid, SIGKILL);
        WaitWithin(pid, 60s, status);
        GTEST_SKIP() << "strace cannot trace the server here";
    }
    // Another writer takes what is free, seen through the server's own view of its mounts.
    const std::string seen = "/proc/" + std::to_string(pid) + "/root" + f.output.string();
    struct statvfs v {};
    ASSERT_EQ(::statvfs(seen.c_str(), &v), 0);
    ASSERT_GT(static_cast<double>(v.f_bavail) * v.f_frsize, 100.0 * 1024 * 1024);
    const int fd = ::open((seen + "/.another-writer").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::posix_fallocate(fd, 0, static_cast<off_t>(v.f_bavail) * static_cast<off_t>(v.f_frsize)), 0);
    ::close(fd);
    ASSERT_EQ(::kill(tracer, SIGTERM), 0);   // strace lets go: the server computes on
    ASSERT_TRUE(WaitWithin(pid, 120s, status)) << "the server did not end";
    const std::vector<char> bytes = Bytes(outFile);
    const std::string out(bytes.begin(), bytes.end());
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 1) << out;
    const std::size_t gave = out.find("gave back " + base + ": ");
    ASSERT_NE(gave, std::string::npos) << out;
    const std::string line = out.substr(gave, out.find('\n', gave) - gave);
    EXPECT_NE(line.find(f.output.string()), std::string::npos) << line;
    EXPECT_NE(line.find(SystemWords(ENOSPC)), std::string::npos) << line;
    EXPECT_NE(out.find("Not enough free disk space to process propagation. " + f.output.string() + " has 0 MB free"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(job)) << "the job is not back in the queue: " << out;
    // The drive was the server's own and went with it: what it named done is in its words.
    EXPECT_EQ(out.find("finished " + base), std::string::npos) << out;
}

// A --batch server whose grid cannot be written: past its file-size limit (ulimit -f, smaller
// than the grid), or in an output folder made read-only under it once the job is claimed (the
// server held at its claim by strace meanwhile, so the job cannot finish first). The server lives
// on: the job is given back to the queue, naming the file and the system's reason, no grid is
// named done, and the run ends as one that gave a job back for a fault of its node (exit 6); a
// server without the fault then resumes it to the bytes of an uninterrupted run. An output folder
// read-only from the start is refused by name before anything is claimed (exit 5).
TEST(ServerFaults, AGridThatCannotBeWrittenIsGivenBackNamedWithWhyAndResumedWhole)
{
    enum Fault { SizeLimit, ReadOnlyMidGrid, ReadOnlyAtStart };
    struct Case { const char* what; Fault fault; int reason; };
    const Case cases[] = {{"the file-size limit", SizeLimit, EFBIG},
                          {"the output folder made read-only mid-grid", ReadOnlyMidGrid, EROFS},
                          {"the output folder read-only from the start", ReadOnlyAtStart, EROFS}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ServerFolders f;
        const fs::path job = f.Queue(Request(46.5, -121.6, 30, 99.7f, "UNWRITTEN"));
        const std::string base = job.stem().string();
        const auto reference = f.ReferenceResults({job});
        constexpr rlim_t kLimit = 24 * 1024;   // the log, the head and some rows; short of the grid
        ASSERT_GT(reference.at(base).size(), 2 * kLimit);
        const fs::path root = f.queue.parent_path();
        fs::create_directories(root / "run");
        Sandbox box;
        std::vector<std::string> args = BatchArgs(f);
        if (k.fault == SizeLimit) {
            box.fileSize = kLimit;
        } else if (k.fault == ReadOnlyAtStart) {
            box = ReadOnly(f.output);
        } else {
            box = ReadOnly(f.output);
            box.kind = Sandbox::OwnFolder;
            // The claim's rename of the queue entry held after it is done, until strace lets go.
            std::vector<std::string> held = {"/usr/bin/strace", "-D", "-I", "1", "-f", "-qq", "-o", "/dev/null",
                                             "-P", job.string(), "-e", "trace=rename,renameat,renameat2",
                                             "-e", "inject=rename,renameat,renameat2:delay_exit=600000000:when=1"};
            held.insert(held.end(), args.begin(), args.end());
            args = held;
        }
        const fs::path logFile = root / "log";
        const pid_t pid = SpawnIn(box, args, logFile.string(), HomeOf(f));
        ASSERT_GT(pid, 0);
        int status = 0;
        if (k.fault == ReadOnlyMidGrid) {
            const ClaimSeen claim = WaitForTheClaim(pid, job, logFile, status);
            if (claim.unavailable)
                GTEST_SKIP() << "no folder mounted over itself, or strace cannot trace the server here: "
                             << claim.output;
            ASSERT_TRUE(claim.claimed) << "the job was never claimed";
            const pid_t tracer = TracerOf(pid);
            if (tracer <= 0 || !ReadOnlyFromNowOn(pid, f.output)) {
                ::kill(pid, SIGKILL);
                WaitWithin(pid, 60s, status);
                GTEST_SKIP() << "strace cannot trace the server, or its folder cannot be remounted, here";
            }
            ASSERT_EQ(::kill(tracer, SIGTERM), 0);   // strace lets go: the server computes on
        }
        const bool ended = WaitWithin(pid, 120s, status);
        const std::vector<char> b = Bytes(logFile);
        const std::string out(b.begin(), b.end());
        if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kNoSandbox)
            GTEST_SKIP() << "this machine cannot make it: " << out;
        ASSERT_TRUE(ended) << "the server did not end\n" << out;
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << "\n" << out;
        EXPECT_TRUE(fs::exists(job)) << "the job is not back in the queue: " << out;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << out;
        EXPECT_EQ(out.find("finished " + base), std::string::npos) << out;
        EXPECT_FALSE(fs::exists(f.output / (base + ".pathloss"))) << out;
        if (k.fault == ReadOnlyAtStart) {
            EXPECT_EQ(WEXITSTATUS(status), 5) << out;
            EXPECT_NE(out.find("Cannot work: node " + NodeHost() + ": the output folder cannot be written: " +
                               f.output.string() + ": " + SystemWords(k.reason) + "."),
                      std::string::npos)
                << out;
            EXPECT_EQ(out.find("claimed "), std::string::npos) << out;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 6) << out;
            const std::size_t gave = out.find("gave back " + base + ": ");
            ASSERT_NE(gave, std::string::npos) << out;
            const std::string line = out.substr(gave, out.find('\n', gave) - gave);
            EXPECT_NE(line.find(f.output.string()), std::string::npos) << line;
            EXPECT_NE(line.find(SystemWords(k.reason)), std::string::npos) << line;
            // The job's own file, never a temporary named for the process that is gone.
            EXPECT_EQ(line.find(".tmp~"), std::string::npos) << line;
        }
        // The fault gone, a server takes the job up again and ends it whole.
        const Command again = RunCommand(BatchArgs(f), HomeOf(f), 120s);
        EXPECT_EQ(again.status, 0) << again.out;
        EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), reference.at(base)) << again.out;
    }
}

// Raises this process's descriptor limit to `wanted` (or as far as it goes); the limit then.
rlim_t RaiseFileLimit(rlim_t wanted)
{
    rlimit r{};
    ::getrlimit(RLIMIT_NOFILE, &r);
    if (r.rlim_cur < wanted) {
        r.rlim_cur = std::min(wanted, r.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &r);
        ::getrlimit(RLIMIT_NOFILE, &r);
    }
    return r.rlim_cur;
}

// Writes requests until the connection takes no more at once (or `most` bytes); never reads.
std::size_t Flood(int fd, std::size_t most)
{
    static const std::string block = [] {
        std::string b;
        for (int i = 0; i < 455; ++i) b += "WORKLEFT\n";
        return b;
    }();
    std::size_t sent = 0;
    while (sent < most) {
        const ssize_t n = ::send(fd, block.data(), std::min(block.size(), most - sent), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    return sent;
}

// Clients are served in turn: with many clients sending without end, a new client's request is
// answered after one turn of each of them at most, a turn being a few requests. Counted in
// requests answered meanwhile, not in time.
TEST(ServerFaults, ClientsAreServedInTurnSoANewOneWaitsOneRound)
{
    constexpr int kWriters = 200;
    if (RaiseFileLimit(4096) < static_cast<rlim_t>(kWriters + 64))
        GTEST_SKIP() << "this machine lets a process open fewer than " << kWriters + 64 << " files";
    ServerFolders f;
    Communications c(f.Options());
    const fs::path name = f.queue.parent_path() / "sock";
    ASSERT_TRUE(c.Listen(QString::fromStdString(name.string())));
    const auto pump = [](int times) {
        for (int i = 0; i < times; ++i) QCoreApplication::processEvents();
    };
    std::vector<int> writers;
    for (int i = 0; i < kWriters; ++i) {
        const int fd = ConnectTo(name);
        ASSERT_GE(fd, 0) << i;
        writers.push_back(fd);
        pump(1);   // the server takes each in, so that the next finds room to connect
    }
    // Every writer has far more waiting than a turn takes, and has been served at least once.
    for (int fd : writers) Flood(fd, 64 * 1024);
    for (int round = 0; round < 100000 && c.RequestsAnswered() < 4u * kWriters * kTurnLines; ++round) pump(1);
    ASSERT_GE(c.RequestsAnswered(), 4u * kWriters * kTurnLines);
    const int probe = ConnectTo(name);
    ASSERT_GE(probe, 0);
    ASSERT_EQ(::send(probe, "PROCSTATUS\n", 11, MSG_NOSIGNAL), 11);
    const std::uint64_t before = c.RequestsAnswered();
    std::string answer;
    for (int round = 0; round < 100000 && answer.find('\n') == std::string::npos; ++round) {
        pump(1);
        for (int fd : writers) Flood(fd, 4096);   // they go on sending
        pollfd p{probe, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) {
            char buf[256];
            const ssize_t n = ::read(probe, buf, sizeof buf);
            if (n > 0) answer.append(buf, static_cast<std::size_t>(n));
        }
    }
    EXPECT_EQ(answer, "OK Init\n");
    // The probe is taken in (accepted, then its bytes read while a round runs) and answered in
    // its turn of the next round: a few rounds of every writer's turn, whatever they send. Served
    // a client's read-ahead at a time, the writers had tens of thousands answered first.
    const std::uint64_t meanwhile = c.RequestsAnswered() - before;
    EXPECT_LE(meanwhile, 4u * (kWriters + 1) * kTurnLines) << "answered to others before the probe";
    // And each writer had its turns meanwhile: none was passed over for the others.
    int served = 0;
    for (int fd : writers) {
        char buf[4096];
        served += ::recv(fd, buf, sizeof buf, MSG_DONTWAIT) > 0;
    }
    EXPECT_EQ(served, kWriters);
    for (int fd : writers) ::close(fd);
    ::close(probe);
    pump(100);
}

// The program itself with 1,000 clients that send and never read: another client is answered,
// and a user's connections past the cap are told so and closed, until one of them goes.
TEST(ServerFaults, ThousandWritersAProbeIsAnsweredAndConnectionsPastTheCapAreRefused)
{
    constexpr int kWriters = 1000;
    // A descriptor a connection, in the test and in the server.
    if (RaiseFileLimit(8192) < static_cast<rlim_t>(kMaxConnectionsPerUser + 200))
        GTEST_SKIP() << "this machine lets a process open fewer than " << kMaxConnectionsPerUser + 200 << " files";
    ServerFolders f;
    SocketServer server;
    std::string why;
    ASSERT_TRUE(server.Start(f, Sandbox{}, why)) << why;
    std::vector<int> open;
    for (int i = 0; i < kWriters; ++i) {
        const int fd = ConnectTo(server.socket);
        ASSERT_GE(fd, 0) << i;
        Flood(fd, 16 * 1024);
        open.push_back(fd);
    }
    const int probe = ConnectTo(server.socket);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(Ask(probe, "PROCSTATUS", 60s), "OK Init");
    open.push_back(probe);
    // Up to the cap every connection is served; the one past it is told why and closed.
    while (open.size() < static_cast<std::size_t>(kMaxConnectionsPerUser)) {
        const int fd = ConnectTo(server.socket);
        ASSERT_GE(fd, 0);
        open.push_back(fd);
    }
    EXPECT_EQ(Ask(open.back(), "WORKLEFT", 60s), "OK 0");
    const int over = ConnectTo(server.socket);
    ASSERT_GE(over, 0);
    EXPECT_EQ(NextLine(over, 60s), "ERR too many connections: this user has " +
                                       std::to_string(kMaxConnectionsPerUser) +
                                       " open to the server, the most it serves; close one and connect again");
    char ch = 0;
    pollfd p{over, POLLIN, 0};
    EXPECT_TRUE(::poll(&p, 1, 30000) == 1 && ::read(over, &ch, 1) == 0) << "the refused connection stays open";
    ::close(over);
    // One writer goes: a new connection is served again (the server may take a moment to see it go).
    ::close(open.front());
    open.erase(open.begin());
    std::string again;
    for (int attempt = 0; attempt < 300 && again != "OK 0"; ++attempt) {
        const int fd = ConnectTo(server.socket);
        ASSERT_GE(fd, 0);
        again = Ask(fd, "WORKLEFT", 30s);
        if (again == "OK 0") open.push_back(fd);
        else {
            ::close(fd);
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_EQ(again, "OK 0");
    for (int fd : open) ::close(fd);
}

}  // namespace serverfaults
}  // namespace

// The README's Slurm line, run on a real Slurm (scripts/slurm-local starts one on this machine):
// an array of servers works a queue of small jobs while one task is cancelled with scancel and one
// server is killed outright; every job ends once, with the bytes a single server writes, and the
// cancelled task is recorded with the stop's exit status. Skipped,
// with the reason, where no Slurm answers.
#include "PathLossFixture.h"

#include "server/pathloss/PathLossJob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

using namespace pathloss;
using namespace std::chrono_literals;

namespace {

std::string Trim(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// One word of the shell that runs a --wrap text, whatever the path holds (blanks, quotes,
// letters beyond ASCII): in single quotes, a single quote written as '\''.
std::string ShellWord(const std::string& s)
{
    std::string out = "'";
    for (const char c : s) {
        if (c == '\'') out += "'\\''";
        else out += c;
    }
    return out + "'";
}

// What the tasks wrote to their logs so far, each log under its name.
std::string TaskLogs(const fs::path& logs)
{
    std::string text;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(logs, ec)) {
        const std::vector<char> b = Bytes(e.path());
        text += "== " + e.path().filename().string() + "\n";
        text.append(b.begin(), b.end());
    }
    return text.empty() ? "(no task has written to its log)\n" : text;
}

// The array task ("ARRAY_TASK", as scancel takes it) whose server is the process pid on this
// node, or empty: scontrol listpids gives the task's own job id, squeue its array name.
std::string ArrayTaskOf(const std::string& array, long pid)
{
    std::string raw;
    const Command pids = RunCommand({"scontrol", "listpids"});
    std::istringstream in(pids.out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        long p = 0;
        std::string job;
        if (words >> p >> job && p == pid) raw = job;
    }
    if (raw.empty()) return {};
    const Command tasks = RunCommand({"squeue", "-h", "-j", array, "-o", "%A %i"});
    std::istringstream list(tasks.out);
    for (std::string line; std::getline(list, line);) {
        std::istringstream words(line);
        std::string id, name;
        if (words >> id >> name && id == raw) return name;
    }
    return {};
}

// Claims whose working file holds at least one whole row and two rows or more still to come.
std::vector<JobQueue::Running> ClaimsMidJob(const ServerFolders& f)
{
    std::vector<JobQueue::Running> out;
    for (const auto& r : JobQueue(f.queue).RunningJobs()) {
        const fs::path working = f.output / (r.base + ".working");
        std::error_code ec;
        const auto size = fs::file_size(working, ec);
        const auto head = ec ? std::nullopt : ReadHeaderFile(working);
        if (!head || size < head->Size() + 2u * (head->LastColumn + 1)) continue;
        if (size >= head->Size() + static_cast<std::size_t>(RowCount(*head) - 2) * (head->LastColumn + 1) * 2) continue;
        if (::kill(static_cast<pid_t>(r.pid), 0) != 0) continue;
        out.push_back(r);
    }
    return out;
}

// The process's state letter and the signals waiting for it (pending to it or to its group), from
// /proc; ' ' and 0 when it is gone.
struct ProcState {
    char state = ' ';
    unsigned long long pending = 0;
};
ProcState StateOf(pid_t pid)
{
    ProcState st;
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("State:", 0) == 0 && line.size() > 7) st.state = line[7];
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            st.pending |= std::stoull(line.substr(7), nullptr, 16);
    }
    return st;
}

// Waits, within a bound, until the process is in a state `done` accepts.
template <class Done>
bool WaitForState(pid_t pid, Done done)
{
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < give_up) {
        if (done(StateOf(pid))) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(PathLossSlurm, TheReadmeArrayLineWorksTheQueueThroughScancelAndAKill)
{
    const Command sinfo = RunCommand({"sinfo", "-h", "-o", "%t"}, {}, 10s);
    const std::string state = Trim(sinfo.out);
    if (sinfo.status != 0 || (state.rfind("idle", 0) != 0 && state.rfind("mix", 0) != 0))
        GTEST_SKIP() << "no Slurm node takes jobs here (scripts/slurm-local starts one): " << state;

    ServerFolders f;
    std::vector<fs::path> jobs;
    for (int k = 0; k < 8; ++k)
        jobs.push_back(f.Queue(Request(46.5 - 0.03 * k, -121.5 + 0.02 * k, 20, 90.0f + 2 * k, "SLURM")));
    const auto reference = f.ReferenceResults(jobs);

    // The README's line, with a short lease and every row written at once (so that a server is
    // seen mid-job); Quellbox01 on PATH as on every node. The folders are quoted as the README
    // quotes them: a temporary folder may have a blank in its path.
    const fs::path logs = f.queue.parent_path() / "logs";
    fs::create_directories(logs);
    const std::string wrap = "exec Quellbox01 --batch --queue " + ShellWord(f.queue.string()) + " --output " +
                             ShellWord(f.output.string()) + " --cache " + ShellWord(f.cache.string()) +
                             " --terrain " + ShellWord("2=" + f.TerrainFolder().string()) +
                             " --lease 3 --renew 0.5 --poll 0.2 --flush 0";
    const char* path = std::getenv("PATH");
    const std::string onPath = "PATH=" + fs::path(QUELLBOX_EXE).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin");
    const Command submit = RunCommand({"sbatch", "--parsable", "--array=1-4", "--output=" + (logs / "task-%a.out").string(),
                                "--wrap", wrap}, {onPath});
    ASSERT_EQ(submit.status, 0) << submit.out;
    const std::string array = Trim(submit.out).substr(0, Trim(submit.out).find(';'));
    ASSERT_FALSE(array.empty());
    struct Cleanup {
        std::string id;
        ~Cleanup() { RunCommand({"scancel", id}); }
    } cleanup{array};

    // Two servers caught mid-job: one killed outright, the other's task cancelled. The one to be
    // cancelled is stopped at once and seen still mid-job, so that it cannot end its job while the
    // cancel is on its way (a server ends a small job in moments).
    std::vector<JobQueue::Running> caught;
    const auto give_up = std::chrono::steady_clock::now() + 3min;
    bool held = false;
    while (!held && std::chrono::steady_clock::now() < give_up) {
        caught = ClaimsMidJob(f);
        if (caught.size() < 2) {
            std::this_thread::sleep_for(2ms);
            continue;
        }
        const auto pid = static_cast<pid_t>(caught[1].pid);
        ::kill(pid, SIGSTOP);
        WaitForState(pid, [](const ProcState& st) { return st.state == 'T' || st.state == ' '; });
        const auto now = ClaimsMidJob(f);
        held = std::any_of(now.begin(), now.end(),
                           [&](const JobQueue::Running& r) { return r.pid == caught[1].pid && r.base == caught[1].base; });
        if (!held) ::kill(pid, SIGCONT);
    }
    ASSERT_TRUE(held) << "no two servers were caught mid-job; the tasks' logs say:\n" << TaskLogs(logs);
    const auto stopped = static_cast<pid_t>(caught[1].pid);
    const std::string cancelledJob = ArrayTaskOf(array, caught[1].pid);
    ASSERT_FALSE(cancelledJob.empty()) << "server " << caught[1].pid << " is not a Slurm task";
    ::kill(static_cast<pid_t>(caught[0].pid), SIGKILL);
    const Command cancel = RunCommand({"scancel", cancelledJob});
    ASSERT_EQ(cancel.status, 0) << cancel.out;
    // Once the cancel's SIGTERM waits for it (or Slurm went on it by itself), it goes on and meets
    // the SIGTERM before anything else.
    EXPECT_TRUE(WaitForState(stopped, [](const ProcState& st) {
        return st.state != 'T' || (st.pending & (1ull << (SIGTERM - 1))) != 0;
    })) << "the cancel never reached server " << stopped;
    ::kill(stopped, SIGCONT);

    // Every task ends within the bound.
    bool ended = false;
    const auto finish_by = std::chrono::steady_clock::now() + 5min;
    while (!ended && std::chrono::steady_clock::now() < finish_by) {
        const Command q = RunCommand({"squeue", "-h", "-j", array, "-o", "%i"});
        ended = q.status == 0 && Trim(q.out).empty();
        if (!ended) std::this_thread::sleep_for(200ms);
    }
    ASSERT_TRUE(ended) << "the array " << array << " did not end; the tasks' logs say:\n" << TaskLogs(logs);

    // Every job finished once, by one server or another, with the single server's bytes.
    std::string taskLogs = TaskLogs(logs);
    taskLogs += "== killed " + std::to_string(caught[0].pid) + " " + caught[0].base + ", cancelled " + cancelledJob + " (" +
                std::to_string(caught[1].pid) + " " + caught[1].base + ")\n";
    for (const auto& [base, bytes] : reference) {
        std::size_t finished = 0;
        for (std::size_t at = 0; (at = taskLogs.find("finished " + base + "\n", at)) != std::string::npos; ++at) ++finished;
        EXPECT_EQ(finished, 1u) << base << "\n" << taskLogs;
        EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), bytes) << base;
    }
    // The cancelled server gave its job back to the queue (and another finished it), said so in
    // its log, and ended with SIGTERM's status, which Slurm records for the task: a task stopped
    // before its work was done is not recorded as a success.
    EXPECT_NE(taskLogs.find("stopped " + caught[1].base), std::string::npos) << taskLogs;
    EXPECT_NE(taskLogs.find("Quellbox01: stopped by SIGTERM before its work was done; the job " + caught[1].base +
                            " went back to the queue, its finished rows kept (exit 143)\n"),
              std::string::npos)
        << taskLogs;
    const Command shown = RunCommand({"scontrol", "show", "job", cancelledJob});
    EXPECT_NE(shown.out.find("ExitCode=143:0"), std::string::npos) << shown.out;
    EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
    EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty());
    for (const auto& e : fs::directory_iterator(f.queue)) EXPECT_NE(e.path().extension(), ".unqueued") << e.path();
}

}  // namespace

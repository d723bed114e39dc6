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

// Why no Slurm node takes jobs here, or empty when one does.
std::string NoSlurmNode()
{
    const Command sinfo = RunCommand({"sinfo", "-h", "-o", "%t"}, {}, 10s);
    const std::string state = Trim(sinfo.out);
    if (sinfo.status == 0 && (state.rfind("idle", 0) == 0 || state.rfind("mix", 0) == 0)) return {};
    return "no Slurm node takes jobs here (scripts/slurm-local starts one): " + state;
}

TEST(PathLossSlurm, TheReadmeArrayLineWorksTheQueueThroughScancelAndAKill)
{
    if (const std::string why = NoSlurmNode(); !why.empty()) GTEST_SKIP() << why;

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

namespace {

// The commands a document gives for a user to type: in the Markdown pages the indented lines and
// the code spans, in the manual page the lines of its examples (.nf to .fi) with the roff escapes
// a reader does not see undone, a line ending in "\" joined with the next as the shell joins
// them. Only those a batch user runs: the copy of the example file, the import, the submission.
bool BatchCommand(const std::string& text)
{
    return text.rfind("sbatch ", 0) == 0 || text.rfind("Quellbox01 --import ", 0) == 0 || text.rfind("cp <prefix>", 0) == 0;
}

std::string FileText(const fs::path& p)
{
    const std::vector<char> b = Bytes(p);
    return std::string(b.begin(), b.end());
}

std::vector<std::string> MarkdownCommands(const fs::path& page)
{
    std::vector<std::string> out;
    std::istringstream in(FileText(page));
    for (std::string line; std::getline(in, line);) {
        const std::size_t text = line.find_first_not_of(' ');
        if (text != std::string::npos && text >= 4 && BatchCommand(line.substr(text))) {
            out.push_back(line.substr(text));
            continue;
        }
        for (std::size_t a = line.find('`'); a != std::string::npos; a = line.find('`', a)) {
            const std::size_t b = line.find('`', a + 1);
            if (b == std::string::npos) break;
            if (const std::string span = line.substr(a + 1, b - a - 1); BatchCommand(span)) out.push_back(span);
            a = b + 1;
        }
    }
    return out;
}

std::vector<std::string> ManCommands(const fs::path& page)
{
    std::vector<std::string> out;
    std::istringstream in(FileText(page));
    bool example = false;
    std::string joined;
    for (std::string line; std::getline(in, line);) {
        if (line == ".nf") example = true;
        if (line == ".fi") example = false;
        if (!example || line.empty() || line[0] == '.') continue;
        std::string shown;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') shown += '-', ++i;
            else if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'e') shown += '\\', ++i;
            else shown += line[i];
        }
        joined += joined.empty() ? shown : "\n" + shown;
        if (!joined.empty() && joined.back() == '\\') continue;
        if (BatchCommand(joined)) out.push_back(joined);
        joined.clear();
    }
    return out;
}

std::string Replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& words)
{
    for (const auto& [from, to] : words)
        for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

std::size_t Count(const std::string& text, const std::string& what)
{
    std::size_t n = 0;
    for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

// Every batch line of the README, the server's README and Quellbox01(1) is run as it is written,
// only its folders changed to the test's own: the copy of the shipped example job file, its import,
// and each submission, on the local cluster. A line with a warning before the time limit runs under
// a limit of one minute (SBATCH_TIMELIMIT, so the line's own words are not touched) over a queue
// that outlasts it: every task must hear the warning, give its job back and end with SIGUSR1's
// status. Slurm sends --signal=USR1@N only to the job's steps, which an exec'd server on the batch
// shell is not: such a line ran into the limit and was ended by SIGTERM, exit 143.
TEST(PathLossSlurm, EveryBatchLineOfTheDocumentsWorksAsWritten)
{
    if (const std::string why = NoSlurmNode(); !why.empty()) GTEST_SKIP() << why;

    const fs::path source = fs::path(ORBALYX_DATA_DIR).parent_path();
    struct Document { std::string name; std::vector<std::string> lines; };
    const std::vector<Document> documents = {
        {"README.md", MarkdownCommands(source / "README.md")},
        {"server/pathloss/README.md", MarkdownCommands(source / "server/pathloss/README.md")},
        {"doc/man/Quellbox01.1", ManCommands(source / "doc/man/Quellbox01.1")},
    };
    // The warning of every page and of --help is one that reaches the server (its B: form).
    const Command help = RunCommand({QUELLBOX_EXE, "--help"});
    const std::string texts[] = {FileText(source / "README.md"), FileText(source / "server/pathloss/README.md"),
                                 FileText(source / "doc/man/Quellbox01.1"), help.out};
    for (const std::string& text : texts)
        for (std::size_t at = 0; (at = text.find("-signal=", at)) != std::string::npos; ++at)
            EXPECT_EQ(text.compare(at + 8, 2, "B:"), 0) << text.substr(at > 40 ? at - 40 : 0, 120);
    std::vector<std::string> importLines;
    for (const std::string& l : documents[0].lines)
        if (l.rfind("sbatch ", 0) != 0) importLines.push_back(l);
    ASSERT_EQ(importLines.size(), 2u) << "the README gives the copy of the example and its import";

    const char* path = std::getenv("PATH");
    const std::string onPath = "PATH=" + fs::path(QUELLBOX_EXE).parent_path().string() + ":" + (path ? path : "/usr/bin:/bin");
    struct Run {
        std::string where, line;
        bool warned = false;
        std::unique_ptr<ServerFolders> f;
        fs::path work, logs;
        std::string id;
        std::size_t tasks = 0;
    };
    std::vector<Run> runs;
    struct Cleanup {
        std::vector<Run>& runs;
        ~Cleanup()
        {
            for (const Run& r : runs)
                if (!r.id.empty()) RunCommand({"scancel", r.id});
        }
    } cleanup{runs};
    for (const Document& d : documents) {
        // Where a page gives no import of its own, the README's fills the queue.
        std::vector<std::string> before;
        for (const std::string& l : d.lines)
            if (l.rfind("sbatch ", 0) != 0) before.push_back(l);
        if (before.empty()) before = importLines;
        for (const std::string& l : d.lines) {
            if (l.rfind("sbatch ", 0) != 0) continue;
            Run r;
            r.where = d.name;
            r.line = l;
            r.warned = l.find("--signal=") != std::string::npos;
            r.f = std::make_unique<ServerFolders>();
            r.work = r.f->queue.parent_path() / "work";
            r.logs = r.f->queue.parent_path() / "logs";
            fs::create_directories(r.work);
            fs::create_directories(r.logs);
            ASSERT_EQ(r.f->queue.string().find_first_of(" '\"\\"), std::string::npos) << r.f->queue;
            const std::vector<std::pair<std::string, std::string>> folders = {
                {"<prefix>/share/orbalyx", ORBALYX_DATA_DIR}, {"/nfs/q", r.f->queue.string()},
                {"/nfs/out", r.f->output.string()},           {"/nfs/cache", r.f->cache.string()},
                {"/nfs/terrain", r.f->TerrainFolder().string()}, {"/nfs/logs", r.logs.string()}};
            for (const std::string& b : before) {
                const Command c = RunCommand({"bash", "-c", "cd " + r.work.string() + " && " + Replaced(b, folders)}, {onPath});
                ASSERT_EQ(c.status, 0) << d.name << ": " << b << "\n" << c.out;
                if (b.rfind("Quellbox01", 0) == 0) {
                    EXPECT_EQ(c.out, "3 jobs queued, 0 lines rejected\n") << d.name << ": " << b;
                }
            }
            ASSERT_EQ(JobQueue(r.f->queue).QueuedFiles().size(), 3u) << d.name;
            // A warned line's queue outlasts the limit: jobs of some seconds each, more than its
            // servers end in a minute and a half.
            if (r.warned)
                for (int k = 0; k < 300; ++k) {
                    PathLossHead_Type h = Request(46.5, -121.5, 30, 88.0f + 0.05f * static_cast<float>(k), "WARNED");
                    h.Site.BinSize = 3.0 / 3600.0;
                    r.f->Queue(h);
                }
            std::vector<std::string> env = {onPath};
            if (r.warned) env.push_back("SBATCH_TIMELIMIT=1");
            const Command submit = RunCommand({"bash", "-c", "cd " + r.work.string() + " && " + Replaced(l, folders)}, env);
            ASSERT_EQ(submit.status, 0) << d.name << ": " << l << "\n" << submit.out;
            const std::string said = "Submitted batch job ";
            ASSERT_EQ(submit.out.rfind(said, 0), 0u) << submit.out;
            r.id = Trim(submit.out.substr(said.size()));
            const std::size_t array = l.find("--array=1-");
            ASSERT_NE(array, std::string::npos) << l;
            r.tasks = std::stoul(l.substr(array + 10));
            runs.push_back(std::move(r));
        }
    }
    ASSERT_EQ(runs.size(), 4u) << "two lines in the README, one in the server's, one in the manual page";

    // Every array ends within the bound: the plain ones at the end of their queue, the warned ones
    // at their warning (or, failing it, at the limit).
    const auto finish_by = std::chrono::steady_clock::now() + 6min;
    for (const Run& r : runs) {
        bool ended = false;
        while (!ended && std::chrono::steady_clock::now() < finish_by) {
            const Command q = RunCommand({"squeue", "-h", "-j", r.id, "-o", "%i"});
            ended = q.status == 0 && Trim(q.out).empty();
            if (!ended) std::this_thread::sleep_for(500ms);
        }
        ASSERT_TRUE(ended) << r.where << ": the array " << r.id << " of \"" << r.line << "\" did not end";
    }
    for (const Run& r : runs) {
        std::string logs = TaskLogs(r.logs);
        for (const auto& e : fs::directory_iterator(r.work))
            if (e.path().filename().string().rfind("slurm-", 0) == 0) {
                const std::vector<char> b = Bytes(e.path());
                logs += "== " + e.path().filename().string() + "\n" + std::string(b.begin(), b.end());
            }
        const Command shown = RunCommand({"scontrol", "show", "job", r.id});
        const std::string context = r.where + ": " + r.line + "\n" + logs + shown.out;
        EXPECT_EQ(Count(shown.out, "ExitCode="), r.tasks) << context;
        if (!r.warned) {
            EXPECT_EQ(Count(shown.out, "ExitCode=0:0"), r.tasks) << context;
            EXPECT_EQ(Count(logs, "finished "), 3u) << context;
            EXPECT_TRUE(JobQueue(r.f->queue).QueuedFiles().empty()) << context;
            continue;
        }
        // Each task stopped on the warning, its job (if it held one) back in the queue.
        EXPECT_EQ(Count(shown.out, "ExitCode=138:0"), r.tasks) << context;
        EXPECT_EQ(Count(logs, "Quellbox01: stopped by SIGUSR1 before its work was done; "), r.tasks) << context;
        EXPECT_EQ(Count(logs, "DUE TO TIME LIMIT"), 0u) << context;
        EXPECT_TRUE(JobQueue(r.f->queue).RunningJobs().empty()) << context;
        EXPECT_FALSE(JobQueue(r.f->queue).QueuedFiles().empty()) << context;
    }
}

}  // namespace

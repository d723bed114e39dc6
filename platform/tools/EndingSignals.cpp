/*
 * Keeps one table that says, for each listed signal, whether the program catches it, ignores it or
 * leaves it alone, and why. The table is built on the first call of Rules and does not change
 * afterwards, so pointers into it stay valid until the program exits. RuleOf searches it by
 * number, NameOf takes readable names from it, and TakeEndingSignals walks it to install the
 * caller's handler. Changing how a row is taken therefore changes how the process behaves, not
 * just what is reported.
 */
#include "platform/tools/EndingSignals.h"

#include <csignal>
#include <string>

namespace endingsignals {

namespace {

// Builds the rows in three stages: single signals, then extra texts for those with an exception,
// then the real-time ranges. Row ranges must not overlap, because RuleOf returns the first match.
std::vector<Rule> MakeRules()
{
    const auto one = [](int s, const char* name, Taken taken, const char* why) {
        return Rule{s, s, name, taken, why, {}};
    };
    const char* fault =
        "a fault of the program itself (a bad instruction, address or arithmetic, an abort): its state is "
        "not to be trusted for a copy of the work, and the core dump is what finds the fault";
    std::vector<Rule> rules = {
        one(SIGHUP, "SIGHUP", Taken::KeepsTheWork, "the terminal closed or the ssh session dropped"),
        one(SIGINT, "SIGINT", Taken::KeepsTheWork, "Ctrl+C in the terminal"),
        one(SIGQUIT, "SIGQUIT", Taken::KeepsTheWork, "Ctrl+\\ in the terminal, or a batch system's warning"),
        one(SIGILL, "SIGILL", Taken::LeftToDefault, fault),
        one(SIGTRAP, "SIGTRAP", Taken::LeftToDefault, "a debugger's breakpoint or trace trap"),
        one(SIGABRT, "SIGABRT", Taken::LeftToDefault, fault),
        one(SIGBUS, "SIGBUS", Taken::LeftToDefault, fault),
        one(SIGFPE, "SIGFPE", Taken::LeftToDefault, fault),
        one(SIGKILL, "SIGKILL", Taken::LeftToDefault, "cannot be caught or ignored"),
        one(SIGUSR1, "SIGUSR1", Taken::KeepsTheWork, "a batch system's warning before its time limit (sbatch --signal=USR1@N)"),
        one(SIGSEGV, "SIGSEGV", Taken::LeftToDefault, fault),
        one(SIGUSR2, "SIGUSR2", Taken::KeepsTheWork, "a resource manager's warning before its time limit"),
        one(SIGPIPE, "SIGPIPE", Taken::Ignored,
            "raised by the program's own write to a pipe or socket whose reader has gone; ignored, that write "
            "fails with \"Broken pipe\" and its writer says so, where the default would end the program at a log line"),
        one(SIGALRM, "SIGALRM", Taken::KeepsTheWork, "a timer's end sent by a tool or a batch system (timeout -s ALRM)"),
        one(SIGTERM, "SIGTERM", Taken::KeepsTheWork, "a logout, a shutdown, kill, scancel or a time limit"),
        one(SIGSTKFLT, "SIGSTKFLT", Taken::KeepsTheWork, "unused by the kernel; sent only by another program that asks the end"),
        one(SIGSTOP, "SIGSTOP", Taken::LeftToDefault,
            "cannot be caught or ignored; it stops the program, which SIGCONT resumes with its work"),
        one(SIGXCPU, "SIGXCPU", Taken::KeepsTheWork,
            "the CPU-time limit's warning (ulimit -t, prlimit --cpu), sent each second past the soft limit before "
            "SIGKILL at the hard one"),
        one(SIGXFSZ, "SIGXFSZ", Taken::Ignored,
            "raised by the program's own write past the file-size limit (ulimit -f); ignored, that write fails with "
            "\"File too large\" and is said as a full disk is"),
        one(SIGVTALRM, "SIGVTALRM", Taken::KeepsTheWork, "a virtual-time limit's end; the program sets no such timer"),
        one(SIGPROF, "SIGPROF", Taken::KeepsTheWork, "a profiling limit's end; the program sets no such timer"),
        one(SIGIO, "SIGIO", Taken::KeepsTheWork, "the program asks for no signal-driven input; sent from outside, it asks the end"),
        one(SIGPWR, "SIGPWR", Taken::KeepsTheWork, "power failure, as a UPS's daemon sends it"),
        one(SIGSYS, "SIGSYS", Taken::LeftToDefault, "a system call refused by a seccomp filter: a fault of the program's "
                                                      "setting, its state not to be trusted for a copy"),
    };
    // Rows are found by signal number, not position, so they can be reordered above. A row matched
    // by none of these tests keeps an empty text.
    for (Rule& r : rules) {
        if (r.first == SIGBUS)
            r.otherwise =
                "the path-loss server watches it while a terrain surface's .slopes file is mapped "
                "(server/pathloss/SurfaceCache.cpp): a bus error inside that mapping, the file cut short under it, "
                "puts zeros over the mapping and the job's digest check refuses them; a bus error elsewhere, or a "
                "SIGBUS sent from outside, takes this row's default action, and the watch stays";
        if (r.first == SIGXFSZ)
            r.otherwise = "the path-loss server ignores it from its first step, before it takes this table "
                          "(platform/tools/WrittenOutput.cpp), so that no write of its start is ended by it";
        if (r.first == SIGALRM)
            r.otherwise = "once the desktop program is asked to end by a signal, it puts SIGALRM back to its default "
                          "and sets it to go off after " +
                          std::to_string(kDesktopEndBoundSeconds) +
                          " s (app/shell/SessionEnd.cpp): a main thread held where it never reads the request is "
                          "still ended, by the alarm's default action";
    }
    // The C library keeps the lowest real-time signals for itself (thread
    // cancellation, set*id across threads): it has its handlers on them,
    // sigaction refuses them, and they end no process.
    if (SIGRTMIN > 32)
        rules.push_back(Rule{32, SIGRTMIN - 1, "the C library's real-time signals", Taken::LeftToDefault,
                             "the C library's own handlers are on them and sigaction refuses them", {}});
    // Both ends belong to a row. With SIGRTMIN at 34 the row above covers 32 to 33 and this one
    // starts at 34, so they meet without overlap.
    rules.push_back(Rule{SIGRTMIN, SIGRTMAX, "SIGRTMIN..SIGRTMAX", Taken::KeepsTheWork,
                         "real-time signals: no library of the programs uses them; a batch system or a user's kill "
                         "sends them to ask the end", {}});
    return rules;
}

}  // namespace

const std::vector<Rule>& Rules()
{
    static const std::vector<Rule> rules = MakeRules();
    return rules;
}

// Null for a number without a row, such as SIGCHLD or SIGWINCH, so callers must test the result.
// The pointer leads into the shared table and must not be freed.
const Rule* RuleOf(int signal)
{
    for (const Rule& r : Rules())
        if (signal >= r.first && signal <= r.last)
            return &r;
    return nullptr;
}

// Builds a string and may allocate, so it belongs in ordinary code, not inside a signal handler.
std::string NameOf(int signal)
{
    if (signal >= SIGRTMIN && signal <= SIGRTMAX) {
        // kill -l's names: the lower half from SIGRTMIN, the upper from SIGRTMAX.
        const int up = signal - SIGRTMIN;
        const int down = SIGRTMAX - signal;
        if (up == 0)
            return "SIGRTMIN";
        if (down == 0)
            return "SIGRTMAX";
        // The nearer end names the signal, and a tie goes to the lower end. With a range of 34 to
        // 64, signal 49 is 15 from both ends and becomes SIGRTMIN+15, while 50 becomes
        // SIGRTMAX-14.
        return up <= down ? "SIGRTMIN+" + std::to_string(up) : "SIGRTMAX-" + std::to_string(down);
    }
    // A row covering several signals has no name for one of them, so they fall through to the
    // plain number, as signals without a row do.
    if (const Rule* r = RuleOf(signal); r && r->first == r->last)
        return r->name;
    return "signal " + std::to_string(signal);
}

void TakeEndingSignals(void (*handler)(int))
{
    struct sigaction keep {};
    keep.sa_handler = handler;
    sigemptyset(&keep.sa_mask);
    // Many system calls interrupted by the handler resume instead of failing with EINTR; calls
    // such as poll still return early.
    keep.sa_flags = SA_RESTART;
    struct sigaction ignore {};
    // An ignored signal stays ignored across exec, whereas a caught one returns to its default
    // there.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (const Rule& r : Rules()) {
        // Left untouched, not reset: an action set earlier or inherited stays in force.
        if (r.taken == Taken::LeftToDefault)
            continue;
        for (int s = r.first; s <= r.last; ++s)
            ::sigaction(s, r.taken == Taken::KeepsTheWork ? &keep : &ignore, nullptr);
    }
}

}  // namespace endingsignals

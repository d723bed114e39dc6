// The signals whose default action ends a process, as this system has them:
// each of 1..SIGRTMAX raised in a child of its own with its action put back
// to the default, and kept where the child died by it. Read from the system,
// not from the programs' table, so a signal the table leaves out is still
// walked.
#pragma once

#include "platform/tools/EndingSignals.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// What the programs are to do with a signal of that walk, written here and
// not read from the programs' table, so that a row of the table turned to
// another treatment fails the walks that send by it.
enum class Expected {
    LeftToDefault,   // not sent: a fault of the program, SIGKILL, SIGSTOP, the C library's own
    Ignored,         // raised by the program's own write: sent, then SIGTERM ends the work kept
    KeepsTheWork,    // every other: ends the program with its work kept
};

inline Expected ExpectedTreatment(int n)
{
    for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGKILL, SIGSTOP})
        if (n == fault)
            return Expected::LeftToDefault;
    // The C library keeps the real-time signals below SIGRTMIN for itself.
    if (n >= 32 && n < SIGRTMIN)
        return Expected::LeftToDefault;
    if (n == SIGPIPE || n == SIGXFSZ)
        return Expected::Ignored;
    return Expected::KeepsTheWork;
}

// The same in the programs' table's terms (platform/tools/EndingSignals.h),
// for a walk that includes it.
inline endingsignals::Taken AsTaken(Expected e)
{
    return e == Expected::LeftToDefault ? endingsignals::Taken::LeftToDefault
           : e == Expected::Ignored     ? endingsignals::Taken::Ignored
                                        : endingsignals::Taken::KeepsTheWork;
}

inline std::vector<int> SignalsWhoseDefaultEndsAProcess()
{
    std::vector<int> ending;
    for (int n = 1; n <= SIGRTMAX; ++n) {
        const pid_t child = ::fork();
        if (child < 0)
            continue;
        if (child == 0) {
            // Refused for SIGKILL, SIGSTOP and the C library's own signals,
            // which keep what they have.
            struct sigaction fallback {};
            fallback.sa_handler = SIG_DFL;
            sigemptyset(&fallback.sa_mask);
            ::sigaction(n, &fallback, nullptr);
            sigset_t all;
            sigfillset(&all);
            ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
            ::raise(n);
            ::_exit(0);
        }
        int status = 0;
        pid_t ended = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while ((ended = ::waitpid(child, &status, WNOHANG | WUNTRACED)) == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (ended != child || WIFSTOPPED(status)) {   // a stop signal, or no end within the bound
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            continue;
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == n)
            ending.push_back(n);
    }
    return ending;
}

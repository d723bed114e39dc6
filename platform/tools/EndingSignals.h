#pragma once
// What the programs do with each signal whose default action ends a process:
// the one table the desktop program and the path-loss server both read, so a
// signal is met the same way by both and none is left out of one of them.
//
// A signal that asks the end from outside (a logout, a closed terminal, a
// batch system's warning before its time limit, a UPS, a CPU-time limit's
// warning, a user's kill) keeps the work: the desktop keeps its changed job in
// a recovery copy, the server gives its job back with its finished rows. One
// raised by the program's own write (SIGPIPE, SIGXFSZ) is ignored, so that
// the write fails with its reason instead. The rest are left to their default
// action, each with why.
#include <string>
#include <vector>

namespace endingsignals {

enum class Taken {
    KeepsTheWork,    // caught: the program ends as a stop asked, the work kept
    Ignored,         // ignored: the call that raised it fails instead
    LeftToDefault,   // not caught: the default action (why says why)
};

// One signal, or a range of them (the real-time signals): first..last.
struct Rule {
    int first;
    int last;
    std::string name;   // "SIGPWR"; "SIGRTMIN..SIGRTMAX" for the range
    Taken taken;
    std::string why;
    // Where a program meets the signal otherwise than `taken` for a while, and why (empty for
    // none): every decision on a signal is named here, in the one table.
    std::string otherwise;
};

// The longest the desktop program takes to end once asked by a signal: its SIGALRM is then put
// back to its default and set to go off after this many seconds, so a main thread held where it
// never reads the request is still ended (app/shell/SessionEnd.cpp; the SIGALRM row says so).
inline constexpr unsigned kDesktopEndBoundSeconds = 30;

// Every signal whose default action ends a process on this system (the
// real-time ones as one range, read at run time: the C library keeps the
// lowest for itself), and those the C library reserves, named as its own.
const std::vector<Rule>& Rules();

// The rule a signal comes under; null when its default ends no process
// (SIGCHLD, SIGCONT, SIGWINCH, SIGURG, the job-control stops).
const Rule* RuleOf(int signal);

// The signal's name as `kill -l` gives it: "SIGTERM", "SIGRTMIN+3",
// "SIGRTMAX-1"; "signal N" for one the table does not know.
std::string NameOf(int signal);

// Takes every signal the table keeps the work for with `handler` and ignores
// those it ignores. Called once by each program, before its work begins.
void TakeEndingSignals(void (*handler)(int));

}  // namespace endingsignals

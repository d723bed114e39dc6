// A writer killed (SIGKILL) in the middle of a write, as a crash or the OOM killer ends a program:
// the write runs in a process of its own (a fork of this one), which strace holds at the rename
// that would put its finished temporary in place over the target, and which is killed there. What
// the write left is then as the next run of the program finds it. Every rename of the writer is
// held a moment (strace's -P does not match a rename by the name it renames to); the one that
// counts is told by the name it renames to, read from the held process's memory.
#pragma once

#include "tests/testmain/FailingCalls.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

enum class KilledWrite {
    Killed,         // killed while held at the rename onto the target
    NoTrace,        // strace cannot trace a process here: the caller skips
    NeverReached,   // the writer ended, or never came to that rename within the bound
};

namespace killedwriter {

// The name a process held in a rename of any kind renames to ("" when it is in none), read from
// its system call's arguments as /proc shows them and its memory.
inline std::string RenamingTo(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
    std::string line;
    if (!std::getline(in, line))
        return {};
    std::istringstream fields(line);
    long number = -1;
    fields >> number;
    unsigned long long args[6] = {};
    for (auto& a : args) {
        std::string hex;
        if (!(fields >> hex))
            return {};
        a = std::stoull(hex, nullptr, 16);
    }
    unsigned long long to = 0;
    if (number == SYS_rename)
        to = args[1];
    else if (number == SYS_renameat || number == SYS_renameat2)
        to = args[3];
    else
        return {};
    const int mem = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (mem < 0)
        return {};
    char buffer[4096] = {};
    const ssize_t n = ::pread(mem, buffer, sizeof buffer - 1, static_cast<off_t>(to));
    ::close(mem);
    return n > 0 ? std::string(buffer) : std::string();
}

}  // namespace killedwriter

// Kills a running process (SIGKILL) once it is held at its rename onto the target, every rename
// it makes held a moment meanwhile (`begin`, called once strace holds it, starts the write).
inline KilledWrite KillAtTheRenameOnto(pid_t pid, const QString& target, const std::function<bool()>& begin)
{
    const std::string onto = QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString();
    KilledWrite result = KilledWrite::NeverReached;
    // Each rename held 5 s: time enough to be seen on a loaded machine; other files' renames go
    // on after it.
    FailingCalls held(QStringLiteral("rename,renameat,renameat2"), QStringLiteral("delay_enter=5000000"), {},
                      QStringLiteral("1+"), pid);
    if (!held.attached())
        return KilledWrite::NoTrace;
    if (begin()) {
        // Looked at every 5 ms, for 120 s at most.
        for (int i = 0; i < 24000 && result != KilledWrite::Killed; ++i) {
            if (killedwriter::RenamingTo(pid) == onto) {
                ::kill(pid, SIGKILL);
                result = KilledWrite::Killed;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    if (result != KilledWrite::Killed)
        ::kill(pid, SIGKILL);
    held.Stop();   // the end of a traced process reaches its parent once strace lets go
    return result;
}

namespace killedwriter {

// A writer forked from this process that waits for the word to go (a byte on `go`, the pipe's
// write end handed back) before it runs `write` and ends; -1 where it could not be made.
inline pid_t ForkHeldBack(const std::function<void()>& write, int& go)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        ::close(pipeEnds[1]);
        char c = 0;
        if (::read(pipeEnds[0], &c, 1) == 1)
            write();
        ::_exit(0);
    }
    ::close(pipeEnds[0]);
    go = pipeEnds[1];
    return child;
}

// Whether `pid` has ended and waits to be reaped (a traced process's end reaches its parent
// only once its tracer lets go).
inline bool HasEnded(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Waits, looking every 10 ms for 120 s at most, until every writer has ended.
inline void WaitUntilEnded(std::initializer_list<pid_t> writers)
{
    for (int i = 0; i < 12000; ++i) {
        bool all = true;
        for (const pid_t w : writers)
            all = all && HasEnded(w);
        if (all)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Reaps `pid` within 30 s (killed past that): whether it ended of itself with status 0.
inline bool EndedWell(pid_t pid)
{
    int status = 0;
    bool gone = false;
    for (int i = 0; i < 3000 && !gone; ++i) {
        gone = ::waitpid(pid, &status, WNOHANG) == pid;
        if (!gone)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!gone) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    return gone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace killedwriter

// The write run in a process of its own (a fork of this one), killed at its rename onto the target.
inline KilledWrite KillWriterAtItsRename(const QString& target, const std::function<void()>& write)
{
    int go = -1;
    const pid_t child = killedwriter::ForkHeldBack(write, go);
    if (child < 0)
        return KilledWrite::NeverReached;
    const KilledWrite result = KillAtTheRenameOnto(child, target, [&] { return ::write(go, "w", 1) == 1; });
    ::close(go);
    int status = 0;
    ::waitpid(child, &status, 0);
    return result;
}

// Two writers of one file at once, as two programs exporting to the same name: each runs in a
// process of its own (a fork of this one), every rename of theirs held a moment, so that both
// are held at their renames onto the target together, each with its finished temporary beside
// it. The result: whether both were seen held there at once, and whether both then ended of
// themselves.
struct TwoWrites {
    bool traced = true;   // false where strace cannot trace a process here: the caller skips
    bool together = false;
    bool ended = false;
};

inline TwoWrites TwoWritersAtOnce(const QString& target, const std::function<void()>& first,
                                  const std::function<void()>& second)
{
    const std::string onto = QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString();
    TwoWrites result;
    int go[2] = {-1, -1};
    const pid_t writers[2] = {killedwriter::ForkHeldBack(first, go[0]), killedwriter::ForkHeldBack(second, go[1])};
    if (writers[0] < 0 || writers[1] < 0) {
        for (int w = 0; w < 2; ++w)
            if (writers[w] > 0) {
                ::close(go[w]);
                killedwriter::EndedWell(writers[w]);
            }
        return result;
    }
    {
        // Each rename held 5 s: the two writers do the same work, so the second comes to its
        // rename onto the target while the first is held there.
        FailingCalls a(QStringLiteral("rename,renameat,renameat2"), QStringLiteral("delay_enter=5000000"), {},
                       QStringLiteral("1+"), writers[0]);
        FailingCalls b(QStringLiteral("rename,renameat,renameat2"), QStringLiteral("delay_enter=5000000"), {},
                       QStringLiteral("1+"), writers[1]);
        result.traced = a.attached() && b.attached();
        if (result.traced && ::write(go[0], "w", 1) == 1 && ::write(go[1], "w", 1) == 1) {
            // Looked at every 5 ms, for 120 s at most.
            for (int i = 0; i < 24000 && !result.together; ++i) {
                result.together = killedwriter::RenamingTo(writers[0]) == onto &&
                                  killedwriter::RenamingTo(writers[1]) == onto;
                if (!result.together)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        // Both ended before strace goes.
        killedwriter::WaitUntilEnded({writers[0], writers[1]});
    }
    ::close(go[0]);
    ::close(go[1]);
    const bool firstWell = killedwriter::EndedWell(writers[0]);
    result.ended = killedwriter::EndedWell(writers[1]) && firstWell;
    return result;
}

// Another writer replaces the target while this one is in the middle of its write: the write runs
// in a process of its own (a fork of this one), every rename of it held a moment, and while it is
// held at its rename onto the target, its finished temporary beside it, `replace` (the other
// writer, run here) puts a file of its own under the target's name; then the held rename goes on
// and the writer ends of itself. The result: whether the other writer came in at that moment, and
// whether the writer then ended of itself (exit status 0).
struct ReplacedWrite {
    bool traced = true;   // false where strace cannot trace a process here: the caller skips
    bool replaced = false;
    bool ended = false;
};

inline ReplacedWrite ReplaceTargetAtItsRename(const QString& target, const std::function<void()>& write,
                                              const std::function<void()>& replace)
{
    const std::string onto = QFile::encodeName(QFileInfo(target).absoluteFilePath()).toStdString();
    ReplacedWrite result;
    int go = -1;
    const pid_t child = killedwriter::ForkHeldBack(write, go);
    if (child < 0)
        return result;
    {
        // Each rename held 5 s: the other writer's file is put in place well within it.
        FailingCalls held(QStringLiteral("rename,renameat,renameat2"), QStringLiteral("delay_enter=5000000"), {},
                          QStringLiteral("1+"), child);
        result.traced = held.attached();
        if (result.traced && ::write(go, "w", 1) == 1) {
            // Looked at every 5 ms, for 120 s at most.
            for (int i = 0; i < 24000 && !result.replaced; ++i) {
                if (killedwriter::RenamingTo(child) == onto) {
                    replace();
                    result.replaced = true;
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
            }
        }
        // Ended before strace goes.
        killedwriter::WaitUntilEnded({child});
    }
    ::close(go);
    result.ended = killedwriter::EndedWell(child);
    return result;
}

// The two ways another program replaces a file under the writer above: a whole file of its own
// renamed over it, or the file rewritten in place.
struct OtherWriter {
    const char* what;
    bool inPlace;
};
inline constexpr OtherWriter kOtherWriters[] = {{"a whole file renamed over it", false}, {"rewritten in place", true}};

// The other program's step (the `replace` above): `theirs` put under `target` as `how` does it,
// rewritten in place, or written whole as `part` (beside it) and renamed over the target. False
// where a step of it failed.
inline bool ReplaceAsAnotherProgram(const OtherWriter& how, const QString& target, const QString& part,
                                    const QByteArray& theirs)
{
    QFile f(how.inPlace ? target : part);
    if (!f.open(how.inPlace ? QIODevice::ReadWrite | QIODevice::Truncate : QIODevice::WriteOnly) ||
        f.write(theirs) != theirs.size())
        return false;
    f.close();
    return how.inPlace || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) == 0;
}

// A real I/O error for tests of writes that meet one: while the object lives,
// the named system calls of a running process (this one by default) fail
// with the error, through strace's fault injection, as a failing disk makes
// write and fsync fail with EIO. Only the calls on the given files are failed
// where files are named (strace follows the descriptors to their paths), and
// only the calls counted by `when` ("1+" every one, "2" the second alone).
// attached() is false where strace is missing or may not trace the process
// (ptrace refused): the test then skips.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

class FailingCalls {
public:
    // calls: strace's list ("write,pwrite64,fsync"); error: its name ("EIO"),
    // or strace's "delay_enter=MICROSECONDS" to hold each call that long (a
    // slow disk, so that a signal can come in the middle of a write).
    explicit FailingCalls(const QString& calls, const QString& error = QStringLiteral("EIO"),
                          const QStringList& paths = {}, const QString& when = QStringLiteral("1+"), pid_t pid = ::getpid())
        : pid_(pid)
    {
        // A process may be traced by its own child only when it says so
        // (Yama's ptrace_scope 1); a running program is traced as root only.
        if (pid == ::getpid())
            ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
        std::vector<std::string> args = {"strace", "-f", "-qq", "-o", "/dev/null", "-p", std::to_string(pid),
                                         "-e", "trace=" + calls.toStdString(),
                                         "-e", "inject=" + calls.toStdString() + ":" +
                                                   (error.startsWith(QStringLiteral("delay")) ? "" : "error=") +
                                                   error.toStdString() +
                                                   ":when=" + when.toStdString()};
        for (const QString& p : paths) {
            args.push_back("-P");
            args.push_back(QFile::encodeName(p).toStdString());
        }
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (::posix_spawnp(&tracer_, "strace", nullptr, nullptr, argv.data(), environ) != 0) {
            tracer_ = -1;
            return;
        }
        // Attached once every thread names strace as its tracer; strace gone
        // first means it could not attach. Bounded, as any wait on a process.
        for (int i = 0; i < 3000; ++i) {
            int status = 0;
            if (::waitpid(tracer_, &status, WNOHANG) == tracer_) {
                tracer_ = -1;
                return;
            }
            if (everyThreadTracedBy(tracer_)) {
                attached_ = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~FailingCalls() { Stop(); }
    FailingCalls(const FailingCalls&) = delete;
    FailingCalls& operator=(const FailingCalls&) = delete;

    bool attached() const { return attached_; }

    // The calls work again: strace detaches and is waited for.
    void Stop()
    {
        if (tracer_ <= 0)
            return;
        ::kill(tracer_, SIGTERM);
        int status = 0;
        ::waitpid(tracer_, &status, 0);
        tracer_ = -1;
        attached_ = false;
    }

private:
    bool everyThreadTracedBy(pid_t tracer) const
    {
        const QString tasks = QStringLiteral("/proc/%1/task").arg(pid_);
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        if (threads.isEmpty())
            return false;
        for (const QString& t : threads) {
            QFile status(tasks + QLatin1Char('/') + t + QStringLiteral("/status"));
            if (!status.open(QIODevice::ReadOnly))
                return false;
            const QByteArray text = status.readAll();
            const qsizetype at = text.indexOf("TracerPid:");
            if (at < 0 || text.mid(at + 10, text.indexOf('\n', at) - at - 10).trimmed().toInt() != tracer)
                return false;
        }
        return true;
    }

    pid_t pid_;
    pid_t tracer_ = -1;
    bool attached_ = false;
};

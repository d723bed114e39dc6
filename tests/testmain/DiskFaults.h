// The faults a write meets on a real disk, each with the reason the system
// gives, and one of them laid on a SmallDisk for a while: the disk full (all
// but `room.freeLeft` bytes taken), the file-size limit (RLIMIT_FSIZE at
// `room.sizeLimit`, SIGXFSZ ignored so the write fails with EFBIG rather than
// killing the process), the file system read-only, or an I/O error (strace's
// fault injection into this process on `room.failingCalls`, as a failing disk
// refuses them). Lift() (or the end of the object) takes it off again, in the
// order the faults were laid, and frees the disk's room.
#pragma once

#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/SmallDisk.h"

#include <QString>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>

enum class DiskFault { Full, SizeLimit, ReadOnly, IOError };

struct DiskFaultCase {
    const char* what;
    DiskFault fault;
    int reason;   // the errno the write meets
};
inline constexpr DiskFaultCase kDiskFaults[] = {{"a full disk", DiskFault::Full, ENOSPC},
                                                {"the file-size limit", DiskFault::SizeLimit, EFBIG},
                                                {"a read-only folder", DiskFault::ReadOnly, EROFS},
                                                {"an I/O error", DiskFault::IOError, EIO}};

// Whether the fault needs the small disk mounted (the size limit and the
// injected I/O error do not).
inline bool NeedsTheSmallDisk(DiskFault f) { return f == DiskFault::Full || f == DiskFault::ReadOnly; }

class DiskFaultOn {
public:
    struct Room {
        qint64 freeLeft;            // a full disk: the bytes left free
        rlim_t sizeLimit;           // the file-size limit
        const char* failingCalls;   // an I/O error: strace's list of the calls that fail
    };
    enum Laid { Yes, Failed, NoStrace };

    DiskFaultOn(SmallDisk& disk, DiskFault fault, const Room& room) : disk_(disk), fault_(fault)
    {
        ::getrlimit(RLIMIT_FSIZE, &was_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        switch (fault) {
        case DiskFault::Full:
            laid_ = disk.LeaveFree(room.freeLeft) ? Yes : Failed;
            break;
        case DiskFault::SizeLimit: {
            struct rlimit small = was_;
            small.rlim_cur = room.sizeLimit;
            laid_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? Yes : Failed;
            break;
        }
        case DiskFault::ReadOnly:
            laid_ = disk.ReadOnly(true) ? Yes : Failed;
            break;
        case DiskFault::IOError:
            failing_.emplace(QString::fromLatin1(room.failingCalls));
            laid_ = failing_->attached() ? Yes : NoStrace;
            break;
        }
    }
    ~DiskFaultOn() { Lift(); }
    DiskFaultOn(const DiskFaultOn&) = delete;
    DiskFaultOn& operator=(const DiskFaultOn&) = delete;

    Laid laid() const { return laid_; }
    // The fault taken off; false where the disk would not be made writable again.
    bool Lift()
    {
        if (lifted_)
            return true;
        lifted_ = true;
        failing_.reset();
        ::setrlimit(RLIMIT_FSIZE, &was_);
        std::signal(SIGXFSZ, handler_);
        const bool writable = fault_ != DiskFault::ReadOnly || disk_.ReadOnly(false);
        disk_.FreeAll();
        return writable;
    }

private:
    SmallDisk& disk_;
    DiskFault fault_;
    Laid laid_ = Failed;
    bool lifted_ = false;
    struct rlimit was_ {};
    void (*handler_)(int) = SIG_DFL;
    std::optional<FailingCalls> failing_;
};

// One running copy of the program per user: an exclusive flock(2) on a lock
// file in the per-user folder. The kernel drops the lock when the holder ends,
// crashed or not, so a stale lock file never keeps the program from starting.
#pragma once

#include <QString>

class SingleInstanceLock {
public:
    explicit SingleInstanceLock(const QString& lockFilePath);
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    // True when this object now holds the lock (false: another holder has it,
    // or the file cannot be opened).
    bool TryLock();
    bool IsLocked() const { return fd_ >= 0 && locked_; }
    void Unlock();
    const QString& path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
    bool locked_ = false;
};

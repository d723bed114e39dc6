/*
 * Opens the lock file, creating it and its folder if needed, takes the lock without waiting, and
 * holds it by keeping the descriptor open until Unlock or the destructor closes it; the file
 * itself stays on disk.
 */
#include "app/core/SingleInstanceLock.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SingleInstanceLock::SingleInstanceLock(const QString& lockFilePath) : path_(lockFilePath) {}

SingleInstanceLock::~SingleInstanceLock() { Unlock(); }

bool SingleInstanceLock::TryLock()
{
    if (IsLocked())
        return true;
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // No O_TRUNC, so a failed attempt leaves the holder's process id readable; O_CLOEXEC keeps an
    // exec'd child from inheriting the descriptor and with it the lock.
    fd_ = ::open(QFile::encodeName(path_).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0)
        return false;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    locked_ = true;
    // The holder's process id, for a person looking at the file; the lock
    // itself is the flock, not the content.
    if (::ftruncate(fd_, 0) == 0) {
        const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid())) + '\n';
        [[maybe_unused]] const ssize_t n = ::write(fd_, pid.constData(), static_cast<size_t>(pid.size()));
    }
    return true;
}

void SingleInstanceLock::Unlock()
{
    if (fd_ >= 0) {
        ::flock(fd_, LOCK_UN);
        ::close(fd_);
    }
    fd_ = -1;
    locked_ = false;
}

// A real small file system for tests of writes that meet a full disk or a
// read-only folder: a tmpfs of a given size mounted at a folder (this needs
// root; mounted() is false elsewhere), unmounted when the object goes.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

class SmallDisk {
public:
    SmallDisk(const QString& folder, qint64 bytes) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        mounted_ = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const QString& folder() const { return folder_; }
    qint64 FreeBytes() const
    {
        struct statvfs v {};
        if (::statvfs(QFile::encodeName(folder_).constData(), &v) != 0)
            return -1;
        return static_cast<qint64>(v.f_bavail) * static_cast<qint64>(v.f_frsize);
    }
    // A filler file takes the room so that about `left` bytes stay free.
    bool LeaveFree(qint64 left)
    {
        const qint64 take = FreeBytes() - left;
        if (take <= 0)
            return take == 0;
        const int fd = ::open(QFile::encodeName(filler()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const bool ok = ::posix_fallocate(fd, 0, take) == 0;
        ::close(fd);
        return ok;
    }
    void FreeAll() { QFile::remove(filler()); }
    // The whole file system read-only (or writable again).
    bool ReadOnly(bool on)
    {
        return ::mount("tmpfs", QFile::encodeName(folder_).constData(), "tmpfs",
                       MS_REMOUNT | (on ? MS_RDONLY : 0), nullptr) == 0;
    }

private:
    QString filler() const { return QDir(folder_).filePath(".filler"); }
    QString folder_;
    bool mounted_ = false;
};

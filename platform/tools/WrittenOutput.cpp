#include "platform/tools/WrittenOutput.h"

#include "platform/tools/FileTools.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace WrittenOutput {

bool PdfIsWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 16)
        return false;
    // The marker lies within the last bytes, after it at most line ends.
    const qint64 tail = std::min<qint64>(f.size(), 1024);
    if (!f.seek(f.size() - tail))
        return false;
    const QByteArray end = f.read(tail).trimmed();
    return end.endsWith("%%EOF");
}

QString WriteTrialFailure(const QString& path)
{
    const QString trial = FileTools::TemporaryPath(path);
    const QByteArray name = QFile::encodeName(trial);
    // Plain system calls: a short write is followed by one more, whose error
    // (ENOSPC, EFBIG) is the reason; a buffered file would only say it failed.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    QString why;
    const std::vector<char> block(64 * 1024, '\0');
    std::size_t done = 0;
    while (done < block.size() && why.isEmpty()) {
        const ssize_t n = ::write(fd, block.data() + done, block.size() - done);
        if (n < 0 && errno != EINTR)
            why = QString::fromLocal8Bit(std::strerror(errno));
        else if (n > 0)
            done += static_cast<std::size_t>(n);
    }
    if (why.isEmpty() && ::fsync(fd) != 0)
        why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    ::unlink(name.constData());
    return why;
}

bool PutInPlace(const QString& temp, const QString& target, bool whole, QString* why)
{
    auto fail = [&](const QString& reason) {
        QFile::remove(temp);
        if (why)
            *why = reason;
        return false;
    };
    if (!whole) {
        const QString trial = WriteTrialFailure(target);
        return fail(trial.isEmpty() ? QStringLiteral("the file came out cut short (no space left for it?)") : trial);
    }
    // The output reaches the disk before it replaces the older file: a disk
    // that refuses to take it (an I/O error at the sync) leaves the older one.
    const int fd = ::open(QFile::encodeName(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int synced = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    if (synced != 0)
        return fail(QString::fromLocal8Bit(std::strerror(synced)));
    // rename replaces an older file in one step: a reader never sees it half written.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    const int folder = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void WritesBeyondTheSizeLimitFail() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace WrittenOutput

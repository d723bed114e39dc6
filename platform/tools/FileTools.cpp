#include "platform/tools/FileTools.h"

#include "platform/tools/SettingsStore.h"
#include "platform/tools/TempMark.h"

#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

QByteArray native(const QString& path) { return QFile::encodeName(path); }

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// fsync of the folder makes the rename itself durable.
void syncFolder(const QString& folder)
{
    int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new temporary beside the target, named for this writer, with the target's mode (else the
// usual one); its descriptor, or -1 with errno set.
int makeTemporary(const QString& target, QString& temp)
{
    const QFileInfo info(target);
    QByteArray tmpl = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                             QString::fromStdString(TempMark::Mark()) + QStringLiteral("~XXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0)
        return -1;
    temp = QFile::decodeName(tmpl);
    struct stat st {};
    mode_t mode;
    if (::stat(native(target).constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);
    return fd;
}

// What follows ".NAME.tmp" in a temporary's name: the writer's mark and mkstemp's suffix (six
// letters or digits), or that suffix alone (a temporary named before temporaries named their
// writer).
const QRegularExpression& temporarySuffix()
{
    static const QRegularExpression suffix(QStringLiteral("^(~[^~/]+~[0-9]+~)?[A-Za-z0-9]{6}$"));
    return suffix;
}

// True when the target is a file with other names (hard links) besides this one.
bool hasOtherNames(const QString& target)
{
    struct stat st {};
    return ::stat(native(target).constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

// The whole of one open file copied over another from the first byte, the
// target cut to that length; 0 when done, else the system's error number.
int copyWhole(int in, int out, off_t& total)
{
    total = 0;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::pread(in, buffer, sizeof buffer, total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(out, buffer + done, static_cast<size_t>(n - done), total + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            if (w == 0)
                return EIO;
            done += w;
        }
        total += n;
    }
    if (::ftruncate(out, total) != 0)
        return errno;
    return ::fsync(out) != 0 ? errno : 0;
}

// The copy of the old bytes of a file written in place is made under a temporary name
// (".NAME.tmp~HOST~PID~XXXXXX", so that a writer killed while it copies leaves a temporary that
// goes at the file's next save or opening) and named ".NAME.before-save~HOST~PID~XXXXXX" once
// whole: a copy under that name is always the old file whole, which the next opening may put
// back where the writer was killed half way over the file.
int makeOldBytesCopy(const QString& target, QString& path)
{
    const QFileInfo info(target);
    QByteArray tmpl = native(info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
                             QString::fromStdString(TempMark::Mark()) + QStringLiteral("~XXXXXX"));
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd >= 0)
        path = QFile::decodeName(tmpl);
    return fd;
}

constexpr char kBeforeSave[] = ".before-save~";

// The name a whole copy of the old bytes is kept under, for its temporary's name.
QString keptNameOf(const QString& copyTemp, const QString& target)
{
    const QFileInfo info(target);
    const QString prefix = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp~");
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1String(kBeforeSave) +
           copyTemp.mid(prefix.size());
}

// The finished temporary's bytes written over the target in place, so that
// every name of the file holds them: a rename would give this name a new file
// and leave the other names with the old one. The old bytes are copied aside
// whole, with the file's time, and the room for the new length taken before
// the first byte is overwritten; a write that fails then puts the old bytes
// back, with the file's time, so every name holds the old file as it was and
// no one sees it changed. 0 when done, else the system's error number; `kept`
// names the copy of the old bytes where even they could not be put back.
int writeInPlace(const QString& temp, const QString& target, QString& kept)
{
    kept.clear();
    const int in = ::open(native(temp).constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(native(target).constData(), O_RDWR | O_CLOEXEC);
    if (out < 0) {
        const int e = errno;
        ::close(in);
        return e;
    }
    int err = 0;
    struct stat before {}, incoming {};
    QString oldCopy;
    int old = -1;
    if (::fstat(out, &before) != 0 || ::fstat(in, &incoming) != 0)
        err = errno;
    if (!err && (old = makeOldBytesCopy(target, oldCopy)) < 0)
        err = errno;
    off_t copied = 0;
    if (!err)
        err = copyWhole(out, old, copied);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (!err && ::futimens(old, times) != 0)
        err = errno;
    if (!err) {
        // Named as the old file whole, durably, before a byte of it is overwritten.
        const QString wholeCopy = keptNameOf(oldCopy, target);
        if (::rename(native(oldCopy).constData(), native(wholeCopy).constData()) != 0) {
            err = errno;
        } else {
            oldCopy = wholeCopy;
            syncFolder(QFileInfo(target).absolutePath());
        }
    }
    if (!err && incoming.st_size > before.st_size) {
        const int room = ::posix_fallocate(out, before.st_size, incoming.st_size - before.st_size);
        // A file system that cannot reserve room is written without it: a
        // failure half way is still undone from the old bytes.
        if (room != 0 && room != EOPNOTSUPP && room != EINVAL && room != ENOSYS) {
            err = room;
            // The reservation may have lengthened the file: its length and
            // time as they were; where that fails the old bytes are kept.
            if (::ftruncate(out, before.st_size) != 0 || ::futimens(out, times) != 0)
                kept = oldCopy;
        }
    }
    if (!err) {
        err = copyWhole(in, out, copied);
        if (err) {
            // Put back: the old length and bytes, then the time they had.
            const int back = copyWhole(old, out, copied);
            if (back != 0 || ::futimens(out, times) != 0)
                kept = oldCopy;
        }
    }
    ::close(in);
    if (::close(out) != 0 && !err)
        err = errno;
    if (old >= 0)
        ::close(old);
    if (!oldCopy.isEmpty() && kept.isEmpty())
        ::unlink(native(oldCopy).constData());
    return err;
}

// The whole of a plain file; false when it cannot be read.
bool readWhole(const QString& path, QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bytes = f.readAll();
    return f.error() == QFileDevice::NoError;
}

// Why a file of other names could not be written in place, and what its
// names hold now.
QString inPlaceFailure(int err, const QString& kept)
{
    const QString why = QString::fromLocal8Bit(std::strerror(err));
    if (kept.isEmpty())
        return QStringLiteral("Not written (") + why +
               QStringLiteral("); the file and its other names (hard links) hold the old file, unchanged");
    return QStringLiteral("Not written (") + why +
           QStringLiteral("), and the old file could not be put back in place: its bytes are kept in ") + kept;
}

// Why a write through a Qt file device failed: the system's reason where it
// left one (Qt says "Unknown error" for a write cut short by a full disk or a
// size limit), else Qt's. `err` is errno as the failing call left it.
QString writeFailure(const QFile& file, int err)
{
    if (err != 0)
        return QString::fromLocal8Bit(std::strerror(err));
    return file.errorString();
}

}  // namespace

FileError::FileError(const QString& message, const QString& path, int systemError)
    : std::runtime_error((message + QStringLiteral(": ") + path).toStdString()),
      message_(message),
      path_(path),
      systemError_(systemError)
{
}

QString FileError::reason() const
{
    return systemError_ != 0 ? QString::fromLocal8Bit(std::strerror(systemError_)) : message_;
}

// ---------------------------------------------------------------- AtomicFile

AtomicFile::AtomicFile(const QString& targetPath) : target_(FileTools::WriteTarget(targetPath))
{
    QFileInfo info(target_);
    if (info.isDir())
        throw FileError(QStringLiteral("Cannot write over a folder"), target_);
    FileTools::RemoveStaleTemporaries(target_);
    const int fd = makeTemporary(target_, temp_);
    if (fd < 0) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot create a temporary file (") + errnoText() + QLatin1Char(')'),
                        target_, err);
    }
    file_ = std::make_unique<QFile>();
    if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        ::unlink(native(temp_).constData());
        throw FileError(QStringLiteral("Cannot open a temporary file"), temp_);
    }
}

AtomicFile::~AtomicFile()
{
    if (!committed_) {
        if (file_)
            file_->close();
        ::unlink(native(temp_).constData());
    }
}

QIODevice& AtomicFile::device() { return *file_; }

void AtomicFile::write(const QByteArray& bytes)
{
    errno = 0;
    if (file_->write(bytes) != bytes.size()) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot write (") + writeFailure(*file_, err) + QLatin1Char(')'), target_, err);
    }
}

// The temporary flushed, synced and closed; throws with the reason met.
void AtomicFile::Finish()
{
    errno = 0;
    if (!file_->flush()) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot write (") + writeFailure(*file_, err) + QLatin1Char(')'), target_, err);
    }
    if (::fsync(file_->handle()) != 0) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot flush to disk (") + errnoText() + QLatin1Char(')'), target_, err);
    }
    errno = 0;
    file_->close();
    if (file_->error() != QFileDevice::NoError) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot write (") + writeFailure(*file_, err) + QLatin1Char(')'), target_, err);
    }
}

void AtomicFile::Commit()
{
    if (committed_)
        return;
    Finish();
    if (hasOtherNames(target_)) {
        QString kept;
        if (const int err = writeInPlace(temp_, target_, kept); err != 0)
            throw FileError(inPlaceFailure(err, kept), target_, err);
        ::unlink(native(temp_).constData());
        committed_ = true;
        return;
    }
    if (::rename(native(temp_).constData(), native(target_).constData()) != 0) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot replace (") + errnoText() + QLatin1Char(')'), target_, err);
    }
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

void AtomicFile::CommitNew()
{
    if (committed_)
        return;
    Finish();
    // The system's "rename unless the name is taken"; where the file system has
    // none, a hard link, which fails on a taken name as well.
    const QByteArray from = native(temp_), to = native(target_);
    int rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        rc = ::link(from.constData(), to.constData());
        if (rc == 0)
            ::unlink(from.constData());
    }
    if (rc != 0) {
        const int err = errno;
        throw FileError(QStringLiteral("Cannot put the file in place (") + errnoText() + QLatin1Char(')'), target_, err);
    }
    committed_ = true;
    syncFolder(QFileInfo(target_).absolutePath());
}

// ------------------------------------------------------------------ SaveFile

SaveFile::SaveFile(const QString& targetPath) : target_(FileTools::WriteTarget(targetPath)) {}

SaveFile::~SaveFile() { discard(); }

void SaveFile::discard()
{
    if (isOpen())
        QFile::close();
    if (!committed_ && !temp_.isEmpty())
        ::unlink(native(temp_).constData());
    temp_.clear();
}

bool SaveFile::open(OpenMode mode)
{
    if (isOpen() || (mode & (QIODevice::ReadOnly | QIODevice::Append)) || !(mode & QIODevice::WriteOnly)) {
        setErrorString(QStringLiteral("Only a new file to write whole can be opened"));
        return false;
    }
    if (QFileInfo(target_).isDir()) {
        setErrorString(QStringLiteral("Cannot write over a folder"));
        return false;
    }
    FileTools::RemoveStaleTemporaries(target_);
    committed_ = false;
    const int fd = makeTemporary(target_, temp_);
    if (fd < 0) {
        setErrorString(QStringLiteral("Cannot create a temporary file (") + errnoText() + QLatin1Char(')'));
        return false;
    }
    if (!QFile::open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        discard();
        return false;
    }
    return true;
}

qint64 SaveFile::writeData(const char* data, qint64 len)
{
    errno = 0;
    const qint64 written = QFile::writeData(data, len);
    if (written < len && errno != 0)
        setErrorString(QStringLiteral("Cannot write (") + writeFailure(*this, errno) + QLatin1Char(')'));
    return written;
}

bool SaveFile::commit()
{
    if (!isOpen() || committed_)
        return false;
    errno = 0;
    bool written = flush() && error() == QFileDevice::NoError;
    QString why = written ? QString() : writeFailure(*this, errno);
    if (written && ::fsync(handle()) != 0) {
        written = false;
        why = errnoText();
    }
    QFile::close();
    if (!written) {
        setErrorString(QStringLiteral("Cannot write (") + why + QLatin1Char(')'));
        discard();
        return false;
    }
    if (hasOtherNames(target_)) {
        QString kept;
        if (const int err = writeInPlace(temp_, target_, kept); err != 0) {
            setErrorString(inPlaceFailure(err, kept));
            discard();
            return false;
        }
        ::unlink(native(temp_).constData());
        committed_ = true;
        temp_.clear();
        return true;
    }
    if (::rename(native(temp_).constData(), native(target_).constData()) != 0) {
        setErrorString(QStringLiteral("Cannot replace (") + errnoText() + QLatin1Char(')'));
        discard();
        return false;
    }
    committed_ = true;
    temp_.clear();
    syncFolder(QFileInfo(target_).absolutePath());
    return true;
}

void SaveFile::cancelWriting() { discard(); }

// ----------------------------------------------------------------- FileTools

QStringList FileTools::PutBackCutInPlaceWrites(const QString& path)
{
    QStringList putBack;
    const QString real = QFileInfo(path).canonicalFilePath();
    struct stat file {};
    if (real.isEmpty() || ::stat(native(real).constData(), &file) != 0 || !S_ISREG(file.st_mode))
        return putBack;
    const QDir dir(QFileInfo(real).absolutePath());
    const QString marker = QLatin1String(kBeforeSave);
    const QStringList copies = dir.entryList({QStringLiteral(".*") + marker + QStringLiteral("*")},
                                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : copies) {
        // ".NAME.before-save~HOST~PID~XXXXXX": the name written through and the writer.
        const qsizetype at = name.lastIndexOf(marker);
        if (at <= 1)
            continue;
        const QString named = dir.filePath(name.mid(1, at - 1));
        const QString writer = QStringLiteral("tmp~") + name.mid(at + marker.size());
        struct stat st {};
        if (::stat(native(named).constData(), &st) != 0 || st.st_dev != file.st_dev || st.st_ino != file.st_ino)
            continue;
        if (TempMark::WriterOf(writer.toStdString()) != TempMark::Writer::Gone)
            continue;
        const QString copy = dir.filePath(name);
        QByteArray oldBytes, now;
        if (!readWhole(copy, oldBytes) || !readWhole(real, now))
            continue;
        // Whole when the writer had not yet begun, or had finished (its temporary, the new
        // file whole, is still there: it goes after the copy).
        bool whole = now == oldBytes;
        const QString own = QStringLiteral(".") + name.mid(1, at - 1) + QLatin1Char('.') +
                            writer.left(writer.lastIndexOf(QLatin1Char('~')) + 1);
        for (const QString& t : dir.entryList({own + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System))
            if (QByteArray newBytes; !whole && readWhole(dir.filePath(t), newBytes))
                whole = now == newBytes;
        if (!whole) {
            // Killed half way over the file: the old file back under every name, with its time.
            const int in = ::open(native(copy).constData(), O_RDONLY | O_CLOEXEC);
            const int out = in < 0 ? -1 : ::open(native(real).constData(), O_RDWR | O_CLOEXEC);
            struct stat kept {};
            off_t total = 0;
            bool back = out >= 0 && ::fstat(in, &kept) == 0 && copyWhole(in, out, total) == 0;
            const struct timespec times[2] = {kept.st_atim, kept.st_mtim};
            back = back && ::futimens(out, times) == 0;
            if (out >= 0 && ::close(out) != 0)
                back = false;
            if (in >= 0)
                ::close(in);
            if (!back)
                continue;   // the copy stays for the user
            putBack << named;
        }
        ::unlink(native(copy).constData());
        // The killed save's temporary is of the name written through, which the next opening
        // or save may never name.
        for (const QString& t : dir.entryList({own + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System))
            ::unlink(native(dir.filePath(t)).constData());
    }
    return putBack;
}

int FileTools::RemoveStaleTemporaries(const QString& path)
{
    // First, while a killed writer's temporary still tells whether it finished.
    PutBackCutInPlaceWrites(path);
    // A file opened through a symbolic link was written beside the file the link names.
    QString written = path;
    try {
        written = WriteTarget(path);
    } catch (const FileError&) {
        // A chain of links without end: nothing was written through it.
    }
    const QFileInfo info(written);
    const QString prefix = QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp");
    QDir dir(info.absolutePath());
    if (info.fileName().isEmpty() || !dir.exists())
        return 0;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    const QStringList names =
        dir.entryList({prefix + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!name.startsWith(prefix) || !temporarySuffix().match(name.mid(prefix.size())).hasMatch())
            continue;
        struct stat st {};
        const QByteArray file = native(dir.filePath(name));
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const std::string mark = name.mid(prefix.size() - 3).toStdString();   // from "tmp" on
        if (!TempMark::Abandoned(mark, static_cast<double>(now - st.st_mtim.tv_sec), kStaleTemporarySeconds))
            continue;
        if (::unlink(file.constData()) == 0)
            ++removed;
    }
    return removed;
}

QString FileTools::TemporaryPath(const QString& path)
{
    RemoveStaleTemporaries(path);
    const QFileInfo info(path);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters) - 1)]);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') +
           QString::fromStdString(TempMark::Mark()) + QLatin1Char('~') + suffix;
}

QStringList FileTools::TemporariesOf(const QString& path)
{
    const QFileInfo info(path);
    QDir dir(info.absolutePath());
    QStringList out;
    for (const QString& name : dir.entryList({QStringLiteral(".") + info.fileName() + QStringLiteral(".tmp*")},
                                             QDir::Files | QDir::Hidden | QDir::System))
        out << dir.filePath(name);
    return out;
}

QString FileTools::TemporaryTarget(const QString& fileName)
{
    if (!fileName.startsWith(QLatin1Char('.')))
        return QString();
    // The target's own name may hold ".tmp": every place it could end is tried.
    for (qsizetype at = fileName.indexOf(QLatin1String(".tmp"), 2); at > 1;
         at = fileName.indexOf(QLatin1String(".tmp"), at + 1))
        if (temporarySuffix().match(fileName.mid(at + 4)).hasMatch())
            return fileName.mid(1, at - 1);
    return QString();
}

QString FileTools::WriteTarget(const QString& path)
{
    // The folder's own links and ".." resolved by the system, so that a name made beside the
    // file (its temporary, its lock) lands in the folder the system writes the file in.
    const auto settled = [](const QString& file) {
        const QFileInfo f(file);
        const QString folder = QFileInfo(f.path()).canonicalFilePath();
        return folder.isEmpty() ? f.absoluteFilePath() : folder + QLatin1Char('/') + f.fileName();
    };
    // The system follows at most 40 links in one path; a longer chain is a loop.
    constexpr int kMaxLinks = 40;
    const QString given = QFileInfo(path).absoluteFilePath();
    QString at = given;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        struct stat st {};
        const bool exists = ::lstat(native(at).constData(), &st) == 0;
        // A link to a device, a pipe or a socket is not followed: the write
        // replaces the link, never the system's file.
        if (exists && hop > 0 && !S_ISLNK(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            return given;
        if (!exists || !S_ISLNK(st.st_mode))
            return settled(at);
        QByteArray to(std::max<qsizetype>(st.st_size, 4096) + 1, '\0');
        const ssize_t n = ::readlink(native(at).constData(), to.data(), static_cast<size_t>(to.size()));
        if (n <= 0 || n >= to.size())
            return settled(at);   // changed meanwhile: the write replaces what is there now
        to.truncate(n);
        // A relative link counts from the link's own folder; ".." in it is left to the system,
        // as the folder may itself be reached through a link.
        at = to.startsWith('/') ? QFile::decodeName(to)
                                : QFileInfo(settled(at)).path() + QLatin1Char('/') + QFile::decodeName(to);
    }
    throw FileError(QStringLiteral("Too many symbolic links in a row"), path);
}

bool FileTools::FolderExists(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }

void FileTools::CheckFolder(const QString& folder)
{
    if (folder.isEmpty())
        throw FileError(QStringLiteral("No folder named"), folder);
    if (FolderExists(folder))
        return;
    if (!QDir().mkpath(folder) || !FolderExists(folder))
        throw FileError(QStringLiteral("Cannot create the folder"), folder);
}

bool FileTools::FileExists(const QString& path)
{
    QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

QString FileTools::NotAFile(const QString& path)
{
    struct stat st {};
    if (path.isEmpty() || ::stat(native(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("a folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("a named pipe (FIFO)");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a device");
}

void FileTools::DeleteFile(const QString& path)
{
    if (path.isEmpty())
        return;
    if (::unlink(native(path).constData()) != 0 && errno != ENOENT)
        throw FileError(QStringLiteral("Cannot delete the file (") + errnoText() + QLatin1Char(')'), path);
}

void FileTools::CopyFile(const QString& from, const QString& to, bool overwrite)
{
    QFile src(from);
    if (!FileExists(from))
        throw FileError(QStringLiteral("No such file"), from);
    if (!src.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the file (") + src.errorString() + QLatin1Char(')'), from);
    if (!overwrite && QFileInfo::exists(to))
        throw FileError(QStringLiteral("The file already exists"), to);
    AtomicFile out(to);
    QByteArray block;
    while (!(block = src.read(1 << 20)).isEmpty())
        out.write(block);
    if (src.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read the file (") + src.errorString() + QLatin1Char(')'), from);
    out.Commit();
}

void FileTools::MoveFile(const QString& from, const QString& to, bool overwrite)
{
    if (!FileExists(from))
        throw FileError(QStringLiteral("No such file"), from);
    if (!overwrite && QFileInfo::exists(to))
        throw FileError(QStringLiteral("The file already exists"), to);
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return;
    if (errno != EXDEV)
        throw FileError(QStringLiteral("Cannot move the file (") + errnoText() + QLatin1Char(')'), from);
    CopyFile(from, to, true);
    DeleteFile(from);
}

QByteArray FileTools::ReadFile(const QString& path)
{
    QFile f(path);
    if (!FileExists(path))
        throw FileError(QStringLiteral("No such file"), path);
    // A pipe would hold the read until something wrote to it, a device may
    // never end.
    if (const QString kind = NotAFile(path); !kind.isEmpty())
        throw FileError(QStringLiteral("Not a file but ") + kind + QStringLiteral(", so it is not read"), path);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the file (") + f.errorString() + QLatin1Char(')'), path);
    QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read the file (") + f.errorString() + QLatin1Char(')'), path);
    return all;
}

QStringList FileTools::FileToArray(const QString& path)
{
    const QString text = QString::fromUtf8(ReadFile(path));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final terminator ends the last line; it does not start an empty one.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

QStringList FileTools::ListFolders(const QString& folder, bool recursive)
{
    if (!FolderExists(folder))
        throw FileError(QStringLiteral("No such folder"), folder);
    QStringList out;
    out << QDir::cleanPath(folder);
    QStringList below;
    QDirIterator it(folder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString p = it.next();
        // Symbolic links to folders are listed but not entered (no loops).
        below << QDir::cleanPath(p);
    }
    below.sort();
    out << below;
    return out;
}

QStringList FileTools::ListFiles(const QString& folder, const QString& pattern)
{
    if (!FolderExists(folder))
        throw FileError(QStringLiteral("No such folder"), folder);
    QDir dir(folder);
    dir.setFilter(QDir::Files | QDir::Hidden);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    pattern.isEmpty() ? QStringLiteral("*") : pattern),
                                QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QFileInfo& fi : dir.entryInfoList())
        if (re.match(fi.fileName()).hasMatch())
            out << fi.absoluteFilePath();
    return out;
}

qint64 FileTools::FreeSpaceMB(const QString& folder)
{
    QStorageInfo info(folder);
    if (!info.isValid())
        return -1;
    const qint64 free = info.bytesAvailable();
    if (free < 0)
        return -1;
    return static_cast<qint64>(std::llround(static_cast<double>(free) / 1048576.0));
}

qint64 FileTools::ExpansionLimit(qint64 packedBytes, const QString& folder)
{
    const qint64 packed = std::max<qint64>(packedBytes, 0);
    qint64 limit = packed > std::numeric_limits<qint64>::max() / kMaxExpansionRatio
                       ? std::numeric_limits<qint64>::max()
                       : std::max(packed * kMaxExpansionRatio, kMinExpansionLimit);
    const QStorageInfo info(folder);
    if (info.isValid() && info.bytesAvailable() >= 0)
        limit = std::min(limit, info.bytesAvailable());
    return limit;
}

void FileTools::WriteFileAtomic(const QString& path, const QByteArray& bytes)
{
    AtomicFile out(path);
    out.write(bytes);
    out.Commit();
}

void FileTools::WriteFileAtomic(const QString& path, const std::function<void(QIODevice&)>& writer)
{
    AtomicFile out(path);
    writer(out.device());
    out.Commit();
}

void FileTools::SetFileDate(const QString& path, qint64 offsetSeconds)
{
    struct timeval now {};
    ::gettimeofday(&now, nullptr);
    struct timeval times[2];
    times[0].tv_sec = now.tv_sec + offsetSeconds;
    times[0].tv_usec = now.tv_usec;
    times[1] = times[0];
    if (::utimes(native(path).constData(), times) != 0)
        throw FileError(QStringLiteral("Cannot set the file date (") + errnoText() + QLatin1Char(')'), path);
}

qint64 FileTools::FileDate(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return -1;
    return info.lastModified().toMSecsSinceEpoch();
}

void FileTools::SaveFormPosition(const QString& key, double first, double second) const
{
    SettingsStore::instance().SaveSetting(appTitle_, QStringLiteral("FormPosition"), key,
                                          QString::number(std::lround(first)) + QLatin1Char(',') +
                                              QString::number(std::lround(second)));
}

void FileTools::RestoreFormPosition(const QString& key, int& first, int& second) const
{
    const QString v = SettingsStore::instance().GetSetting(appTitle_, QStringLiteral("FormPosition"), key);
    const QStringList parts = v.split(QLatin1Char(','));
    if (parts.size() != 2)
        return;
    bool ok1 = false, ok2 = false;
    const double a = parts[0].trimmed().toDouble(&ok1);
    const double b = parts[1].trimmed().toDouble(&ok2);
    if (!ok1 || !ok2)
        return;
    first = static_cast<int>(std::lround(a));
    second = static_cast<int>(std::lround(b));
}

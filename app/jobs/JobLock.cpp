#include "app/jobs/JobLock.h"

#include "platform/tools/FileTools.h"

#include <algorithm>
#include <iterator>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace JobLock {

namespace {

// A lock is a few short lines for each of a few holders; anything larger is
// no lock of ours.
constexpr qint64 kMaxLockBytes = 4096;
// A process started more than this after the holder's time is a later one
// that was given the holder's number (the boot time the system states, from
// which the start is counted, is whole seconds).
constexpr qint64 kStartSlackMs = 2000;

HardLinkCall gHardLink = nullptr;

QString LoginName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

QString HolderText(const Holder& h)
{
    return QStringLiteral("host=%1\npid=%2\nuser=%3\nsince=%4\n").arg(h.host).arg(h.pid).arg(h.user, h.since);
}

Holder Us()
{
    Holder h;
    h.host = QSysInfo::machineHostName();
    h.pid = QCoreApplication::applicationPid();
    h.user = LoginName();
    h.since = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    return h;
}

QString Text(const std::vector<Holder>& holders)
{
    QString text;
    for (const Holder& h : holders)
        text += HolderText(h);
    return text;
}

// The program a process runs, by its file name; "" when it cannot be read
// (another user's process).
QString ProgramOf(const QString& pid)
{
    QString target = QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
    if (target.endsWith(QLatin1String(" (deleted)")))
        target.chop(10);
    return QFileInfo(target).fileName();
}

// When a process of this host started, from the system's process table;
// nothing when it cannot be read.
std::optional<QDateTime> StartOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    QFile sys(QStringLiteral("/proc/stat"));
    if (!stat.open(QIODevice::ReadOnly) || !sys.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The command name in parentheses may hold spaces; the fields after it
    // are counted from its closing parenthesis: start time is the 20th.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const qint64 ticks = fields[19].toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    qint64 boot = -1;
    for (const QByteArray& l : sys.readAll().split('\n'))
        if (l.startsWith("btime "))
            boot = l.mid(6).trimmed().toLongLong(&ok);
    const long perSecond = ::sysconf(_SC_CLK_TCK);
    if (boot < 0 || !ok || perSecond <= 0)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(boot * 1000 + ticks * 1000 / perSecond, QTimeZone::utc());
}

// Writes the text as a new lock: the whole text appears at once, and only
// when no lock is there. errno tells why not.
bool CreateExclusive(const QString& lock, const QByteArray& text)
{
    const QString scratch = lock + QStringLiteral(".%1.new").arg(QCoreApplication::applicationPid());
    const QByteArray scratchName = QFile::encodeName(scratch);
    const QByteArray lockName = QFile::encodeName(lock);
    const int fd = ::open(scratchName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    const int writeErr = errno;
    ::close(fd);
    if (!written) {
        ::unlink(scratchName.constData());
        errno = writeErr == 0 ? EIO : writeErr;
        return false;
    }
    // A hard link is made only where no file is: of two programs linking at
    // one moment, one fails with EEXIST.
    int rc = (gHardLink ? gHardLink : ::link)(scratchName.constData(), lockName.constData());
    int err = errno;
    if (rc != 0 && err != EEXIST) {
        // A file system without hard links: an exclusive create, written
        // at once (a reader finding it empty meanwhile counts it held).
        const int ex = ::open(lockName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        err = errno;
        rc = -1;
        if (ex >= 0) {
            rc = ::write(ex, text.constData(), static_cast<size_t>(text.size())) == text.size() ? 0 : -1;
            err = errno;
            ::close(ex);
            if (rc != 0)
                ::unlink(lockName.constData());
        }
    }
    ::unlink(scratchName.constData());
    errno = err;
    return rc == 0;
}

// What lies under the lock's name.
enum class Found { Nothing, Lock, Empty, Other };

bool IsPlainFile(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QByteArray LockBytes(const QString& lock)
{
    try {
        if (!IsPlainFile(lock) || QFileInfo(lock).size() > kMaxLockBytes)
            return {};
        return FileTools::ReadFile(lock);
    } catch (const std::exception&) {
        return {};
    }
}

// True when every line is empty or one of a holder's four, beginning with
// its host line, and at least one holder is named.
bool IsLockText(const QByteArray& bytes)
{
    // No destructor: read by the exit handler that releases the lock when the
    // display's end exits the program, which runs after static destructors.
    static constexpr QLatin1StringView keys[] = {QLatin1StringView("host"), QLatin1StringView("pid"),
                                                 QLatin1StringView("user"), QLatin1StringView("since")};
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return false;   // not UTF-8 text
    bool begun = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq).trimmed();
        if (eq < 0 || std::find(std::begin(keys), std::end(keys), key) == std::end(keys) ||
            (!begun && key != keys[0]))
            return false;
        begun = true;
    }
    return begun;
}

Found Look(const QString& lock, QByteArray* bytes)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(lock).constData(), &st) != 0)
        return Found::Nothing;
    if (!S_ISREG(st.st_mode) || st.st_size > kMaxLockBytes)
        return Found::Other;
    *bytes = LockBytes(lock);
    if (bytes->isEmpty())
        return QFileInfo(lock).size() == 0 ? Found::Empty : Found::Other;
    return IsLockText(*bytes) ? Found::Lock : Found::Other;
}

std::vector<Holder> Parse(const QByteArray& bytes)
{
    std::vector<Holder> out;
    Holder h;
    bool open = false;   // a "host=" line began a holder
    const auto finish = [&] {
        if (open && !h.host.isEmpty() && h.pid > 0)
            out.push_back(h);
        h = Holder{};
        open = false;
    };
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
        const QString value = line.section(QLatin1Char('='), 1).trimmed();
        if (key == QLatin1String("host")) {
            finish();
            open = true;
            h.host = value;
        } else if (!open) {
            continue;
        } else if (key == QLatin1String("pid")) {
            h.pid = value.toLongLong();
        } else if (key == QLatin1String("user")) {
            h.user = value;
        } else if (key == QLatin1String("since")) {
            h.since = value;
        }
    }
    finish();
    return out;
}

}  // namespace

QString LockPathOf(const QString& jobFile)
{
    QString file;
    try {
        file = FileTools::WriteTarget(jobFile);
    } catch (const FileError&) {
        file = QFileInfo(jobFile).absoluteFilePath();   // a loop of links: no job opens through it
    }
    const QFileInfo f(file);
    return f.path() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".lock");
}

bool SameLock(const QString& jobFile, const QString& other)
{
    return !jobFile.isEmpty() && !other.isEmpty() && LockPathOf(jobFile) == LockPathOf(other);
}

QString LockedFileOf(const QString& fileName)
{
    static const QRegularExpression lockName(QStringLiteral("^\\.(.+)\\.lock(\\.[0-9]+\\.new)?$"));
    const QRegularExpressionMatch m = lockName.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

void SetHardLinkCall(HardLinkCall call) { gHardLink = call; }

std::vector<Holder> ReadHolders(const QString& jobFile)
{
    QByteArray bytes;
    if (Look(LockPathOf(jobFile), &bytes) != Found::Lock)
        return {};
    return Parse(bytes);
}

std::optional<Holder> ReadHolder(const QString& jobFile)
{
    const std::vector<Holder> all = ReadHolders(jobFile);
    if (all.empty())
        return std::nullopt;
    return all.front();
}

bool IsOurs(const Holder& h)
{
    return h.host == QSysInfo::machineHostName() && h.pid == QCoreApplication::applicationPid();
}

bool IsAlive(const Holder& h)
{
    if (h.host != QSysInfo::machineHostName())
        return true;
    // No process of this host has a number outside pid_t (nor 0 or less,
    // which would name process groups).
    if (h.pid <= 0 || h.pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 only asks whether the process exists; EPERM means it does
    // (another user's).
    if (::kill(static_cast<pid_t>(h.pid), 0) != 0 && errno != EPERM)
        return false;
    const QString program = ProgramOf(QString::number(h.pid));
    if (!program.isEmpty() && program != ProgramOf(QStringLiteral("self")))
        return false;
    const QDateTime since = QDateTime::fromString(h.since, Qt::ISODateWithMs);
    if (const std::optional<QDateTime> start = StartOf(h.pid); start && since.isValid())
        return !StartedAfterHolder(start->toMSecsSinceEpoch(), since.toMSecsSinceEpoch());
    return true;
}

bool StartedAfterHolder(qint64 startMs, qint64 sinceMs) { return startMs > sinceMs + kStartSlackMs; }

QString Describe(const Holder& h)
{
    QString text = QStringLiteral("process %1").arg(h.pid);
    if (!h.user.isEmpty())
        text += QStringLiteral(" of ") + h.user;
    text += QStringLiteral(" on host ") + h.host;
    if (!h.since.isEmpty())
        text += QStringLiteral(" since ") + h.since;
    if (!h.via.isEmpty())
        text += QStringLiteral(", by the job file's other name ") + h.via;
    return text;
}

namespace {

// The live holders of another program in the locks of the job file's other
// names.
std::vector<Holder> HoldersOfOtherNames(const QString& jobFile)
{
    std::vector<Holder> held;
    for (const QString& name : OtherNamesOf(jobFile))
        for (Holder h : ReadHolders(name))
            if (!IsOurs(h) && IsAlive(h)) {
                h.via = name;
                held.push_back(h);
            }
    return held;
}

// Acquire by this name alone; *made tells that the lock was made now.
Outcome AcquireByName(const QString& jobFile, std::vector<Holder>* others, bool* made)
{
    const QString lock = LockPathOf(jobFile);
    const QByteArray text = HolderText(Us()).toUtf8();
    *made = false;
    // A dead lock removed, another program may make its own before this one
    // does: the create is tried again a few times, never forever.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (CreateExclusive(lock, text)) {
            *made = true;
            return Outcome::Taken;
        }
        if (errno != EEXIST)
            return Outcome::CannotWrite;
        QByteArray seen;
        const Found found = Look(lock, &seen);
        if (found == Found::Other)
            return Outcome::NotALock;
        if (found == Found::Nothing)
            continue;   // released meanwhile
        std::vector<Holder> live;
        bool ours = false;
        for (const Holder& h : Parse(seen)) {
            if (IsOurs(h))
                ours = true;
            else if (IsAlive(h))
                live.push_back(h);
        }
        if (!live.empty()) {
            if (others)
                *others = live;
            return Outcome::HeldElsewhere;
        }
        if (ours)
            return Outcome::Taken;
        // An empty lock may be one being written by a program without hard
        // links: it is held.
        if (found == Found::Empty) {
            if (others)
                others->clear();
            return Outcome::HeldElsewhere;
        }
        // Every holder is dead; the lock goes unless it changed meanwhile.
        if (QByteArray now; Look(lock, &now) == Found::Lock && now == seen)
            QFile::remove(lock);
    }
    return Outcome::CannotWrite;
}

}  // namespace

QStringList OtherNamesOf(const QString& jobFile)
{
    QString file;
    try {
        file = FileTools::WriteTarget(jobFile);
    } catch (const FileError&) {
        return {};
    }
    struct stat own {};
    if (::stat(QFile::encodeName(file).constData(), &own) != 0 || !S_ISREG(own.st_mode) || own.st_nlink < 2)
        return {};
    const QFileInfo f(file);
    QStringList names;
    const QStringList entries =
        QDir(f.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDir::Name);
    for (const QString& entry : entries) {
        if (entry == f.fileName())
            continue;
        const QString other = f.path() + QLatin1Char('/') + entry;
        struct stat st {};
        if (::lstat(QFile::encodeName(other).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_dev == own.st_dev && st.st_ino == own.st_ino)
            names << other;
    }
    return names;
}

Outcome Acquire(const QString& jobFile, std::vector<Holder>* others)
{
    std::vector<Holder> byName;
    bool made = false;
    const Outcome got = AcquireByName(jobFile, &byName, &made);
    if (got != Outcome::Taken && got != Outcome::HeldElsewhere) {
        return got;
    }
    std::vector<Holder> held = HoldersOfOtherNames(jobFile);
    if (got == Outcome::Taken && held.empty())
        return got;
    // Held by another name: a lock made now is not left naming a program the
    // user may still decide not to open the job in.
    if (made)
        Release(jobFile);
    byName.insert(byName.end(), held.begin(), held.end());
    if (others)
        *others = byName;
    return Outcome::HeldElsewhere;
}

bool Take(const QString& jobFile) { return Acquire(jobFile) == Outcome::Taken; }

bool Join(const QString& jobFile)
{
    if (QByteArray bytes; Look(LockPathOf(jobFile), &bytes) == Found::Other)
        return false;
    std::vector<Holder> holders;
    for (const Holder& h : ReadHolders(jobFile))
        if (!IsOurs(h) && IsAlive(h))
            holders.push_back(h);
    holders.push_back(Us());
    try {
        FileTools::WriteFileAtomic(LockPathOf(jobFile), Text(holders).toUtf8());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Release(const QString& jobFile)
{
    if (jobFile.isEmpty())
        return;
    const std::vector<Holder> holders = ReadHolders(jobFile);
    std::vector<Holder> rest;
    bool ours = false;
    for (const Holder& h : holders) {
        if (IsOurs(h))
            ours = true;
        else if (IsAlive(h))
            rest.push_back(h);
    }
    if (!ours)
        return;
    if (rest.empty()) {
        QFile::remove(LockPathOf(jobFile));
        return;
    }
    try {
        FileTools::WriteFileAtomic(LockPathOf(jobFile), Text(rest).toUtf8());
    } catch (const std::exception&) {
        // The lock stays naming this program too; a later opener finds this
        // process gone and passes over it.
    }
}

FileStamp StampOf(const QString& path)
{
    const QFileInfo info(path);
    FileStamp s;
    s.exists = info.isFile();
    if (s.exists) {
        s.size = info.size();
        s.modified = info.lastModified();
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            s.device = static_cast<quint64>(st.st_dev);
            s.inode = static_cast<quint64>(st.st_ino);
        }
    }
    return s;
}

QByteArray StampText(const FileStamp& stamp)
{
    if (!stamp.exists)
        return {};
    return "device=" + QByteArray::number(stamp.device) + "\ninode=" + QByteArray::number(stamp.inode) +
           "\nsize=" + QByteArray::number(stamp.size) +
           "\nmodified=" + QByteArray::number(stamp.modified.toMSecsSinceEpoch()) + "\n";
}

std::optional<FileStamp> StampFromText(const QByteArray& text)
{
    FileStamp s;
    int found = 0;
    for (const QByteArray& line : text.split('\n')) {
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        bool ok = false;
        if (key == "device") {
            s.device = line.mid(eq + 1).toULongLong(&ok);
        } else if (key == "inode") {
            s.inode = line.mid(eq + 1).toULongLong(&ok);
        } else if (key == "size") {
            s.size = line.mid(eq + 1).toLongLong(&ok);
            ok = ok && s.size >= 0;
        } else if (key == "modified") {
            const qint64 ms = line.mid(eq + 1).toLongLong(&ok);
            s.modified = QDateTime::fromMSecsSinceEpoch(ms);
            ok = ok && s.modified.isValid();
        } else {
            continue;
        }
        if (!ok)
            return std::nullopt;
        ++found;
    }
    if (found != 4)
        return std::nullopt;
    s.exists = true;
    return s;
}

}  // namespace JobLock

#include "app/jobs/JobLock.h"

#include "platform/tools/FileTools.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <limits>

namespace JobLock {

namespace {

QString LoginName()
{
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? qEnvironmentVariable("LOGNAME") : user;
}

}  // namespace

QString LockPathOf(const QString& jobFile)
{
    const QFileInfo f(jobFile);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".lock");
}

std::optional<Holder> ReadHolder(const QString& jobFile)
{
    const QString lock = LockPathOf(jobFile);
    if (!QFileInfo(lock).isFile())
        return std::nullopt;
    Holder h;
    try {
        // A lock is a few short lines; anything larger is no lock of ours.
        if (QFileInfo(lock).size() > 4096)
            return std::nullopt;
        for (const QString& line : QString::fromUtf8(FileTools::ReadFile(lock)).split(QLatin1Char('\n'))) {
            const QString key = line.section(QLatin1Char('='), 0, 0).trimmed();
            const QString value = line.section(QLatin1Char('='), 1).trimmed();
            if (key == QLatin1String("host"))
                h.host = value;
            else if (key == QLatin1String("pid"))
                h.pid = value.toLongLong();
            else if (key == QLatin1String("user"))
                h.user = value;
            else if (key == QLatin1String("since"))
                h.since = value;
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (h.host.isEmpty() || h.pid <= 0)
        return std::nullopt;
    return h;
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
    return ::kill(static_cast<pid_t>(h.pid), 0) == 0 || errno == EPERM;
}

QString Describe(const Holder& h)
{
    QString text = QStringLiteral("process %1").arg(h.pid);
    if (!h.user.isEmpty())
        text += QStringLiteral(" of ") + h.user;
    text += QStringLiteral(" on host ") + h.host;
    if (!h.since.isEmpty())
        text += QStringLiteral(" since ") + h.since;
    return text;
}

bool Take(const QString& jobFile)
{
    const QString text = QStringLiteral("host=%1\npid=%2\nuser=%3\nsince=%4\n")
                             .arg(QSysInfo::machineHostName())
                             .arg(QCoreApplication::applicationPid())
                             .arg(LoginName(), QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    try {
        FileTools::WriteFileAtomic(LockPathOf(jobFile), text.toUtf8());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void Release(const QString& jobFile)
{
    if (jobFile.isEmpty())
        return;
    if (const auto h = ReadHolder(jobFile); h && IsOurs(*h))
        QFile::remove(LockPathOf(jobFile));
}

FileStamp StampOf(const QString& path)
{
    const QFileInfo info(path);
    FileStamp s;
    s.exists = info.isFile();
    if (s.exists) {
        s.size = info.size();
        s.modified = info.lastModified();
    }
    return s;
}

}  // namespace JobLock

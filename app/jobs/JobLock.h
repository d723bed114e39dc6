// Two programs on one job: a lock file beside the job file names the program
// that has the job open (host, process, user, since when), and the job file's
// size and time as this program last read or wrote it tell a save whether
// another program has written the file since.
//
// The lock is ".<job file name>.lock" beside it (hidden, as the folder's
// listing is the user's), four lines of text:
//
//   host=<machine host name>
//   pid=<process id>
//   user=<login name>
//   since=<ISO date and time, UTC>
//
// A lock whose process no longer runs on this host is dead and is taken over
// without a word; one of another host cannot be judged and counts as alive.
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace JobLock {

struct Holder {
    QString host;
    qint64 pid = 0;
    QString user;
    QString since;
};

QString LockPathOf(const QString& jobFile);
// The holder the lock names; nothing when there is no lock or it does not read.
std::optional<Holder> ReadHolder(const QString& jobFile);
// This process on this host.
bool IsOurs(const Holder& h);
// False only for a process of this host that no longer runs.
bool IsAlive(const Holder& h);
// The holder in the user's words: "process 4711 of jane on host tower since ...".
QString Describe(const Holder& h);
// Writes the lock naming this process; false when it cannot be written (a
// read-only folder: the job opens without one).
bool Take(const QString& jobFile);
// Removes the lock when it names this process.
void Release(const QString& jobFile);

// The job file as it stands on disk: size and modification time.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);

}  // namespace JobLock

// Two programs on one job: a lock file beside the job file names the programs
// that have the job open (host, process, user, since when), and the job file's
// size and time as this program last read or wrote it tell a save whether
// another program has written the file since.
//
// The lock is ".<job file name>.lock" beside it (hidden, as the folder's
// listing is the user's): for each holder four lines of text, the first
// holder being the program that opened the job first:
//
//   host=<machine host name>
//   pid=<process id>
//   user=<login name>
//   since=<ISO date and time, UTC, to the millisecond>
//
// The lock is made by an exclusive create before the job loads, so of two
// programs opening the job at one moment exactly one holds it and the other
// is told. A user who opens the job anyway joins the holders, so a later
// opener is told of whichever of them still runs.
//
// Nothing but such text is taken for a lock: a file of the lock's name that
// holds anything else (a job saved under that name), or that is a link or no
// plain file, is never written over or removed.
//
// A job file reached through a symbolic link is locked beside the file the
// link names, so a program opening the job by either path is told of the
// other. A job file with other names in its folder (hard links: one device
// and inode) is one job: the locks of those names count as its own, so a
// program opening it by any of them is told of the others.
//
// A holder is dead when its process no longer runs on this host, when the
// process of that number is another program, or when it started after the
// holder's time (the number was given again to a later process). A holder of
// another host cannot be judged and counts as alive.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace JobLock {

struct Holder {
    QString host;
    qint64 pid = 0;
    QString user;
    QString since;
    // The job file's other name this holder has it open by; "" for the name
    // asked about.
    QString via;
};

// ".<name>.lock" beside the job file, the file a link names for a link.
QString LockPathOf(const QString& jobFile);
// True when the two job file paths have one lock: one file, reached by its
// own name or through a link.
bool SameLock(const QString& jobFile, const QString& other);
// The job file's other names in its folder: the files of its device and
// inode (hard links), the name given not among them.
QStringList OtherNamesOf(const QString& jobFile);
// The job file whose lock a file of this name would be (".JOB.fmj.lock" and
// the ".JOB.fmj.lock.<pid>.new" a lock is made through give "JOB.fmj"); ""
// for a name no lock has.
QString LockedFileOf(const QString& fileName);
// The holders the lock names, in order; none when there is no lock or it does
// not read.
std::vector<Holder> ReadHolders(const QString& jobFile);
// The first holder; nothing when there is none.
std::optional<Holder> ReadHolder(const QString& jobFile);
// This process on this host.
bool IsOurs(const Holder& h);
// False for a holder of this host whose process no longer runs, is another
// program, or started after the holder's time.
bool IsAlive(const Holder& h);
// True when a process that started at `startMs` is a later one than the
// holder whose time is `sinceMs` (milliseconds since 1970, UTC): it started
// more than the system's rounding of process start times after it.
bool StartedAfterHolder(qint64 startMs, qint64 sinceMs);
// The holder in the user's words: "process 4711 of jane on host tower since ...".
QString Describe(const Holder& h);

enum class Outcome {
    Taken,        // this program holds the lock (made now, or held already)
    HeldElsewhere,// another program that runs holds it; nothing written
    CannotWrite,  // the lock cannot be made (a read-only folder)
    NotALock,     // a file that is no lock has the lock's name; left as it is
};
// Makes the lock naming this program by an exclusive create; a lock whose
// holders are all dead is removed first. The live holders of another program
// are put in *others when the lock is held elsewhere, by this name or by one
// of the file's other names (a lock made now is then taken away again).
Outcome Acquire(const QString& jobFile, std::vector<Holder>* others = nullptr);
// As Acquire; a lock held elsewhere is not taken. True when this program
// holds the lock (the file of a Save As).
bool Take(const QString& jobFile);
// The user opens a job held elsewhere: this program is added to the holders
// that still run. False when the lock cannot be written.
bool Join(const QString& jobFile);
// The hard link through which a lock is made (::link by default). A test
// stands in a file system without hard links with one that fails as EPERM
// would; nullptr puts ::link back.
using HardLinkCall = int (*)(const char* existing, const char* made);
void SetHardLinkCall(HardLinkCall call);
// Takes this program out of the holders; the lock goes when no live holder
// is left. A lock this program is not among is left as it is.
void Release(const QString& jobFile);

// The job file as it stands on disk: which file it is (device and inode),
// size and modification time. A file put in its place by another program
// differs in one of them even when it has the size and time of the old one.
struct FileStamp {
    bool exists = false;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const QString& path);
// A stamp as text ("device=..", "inode=..", "size=..", "modified=<ms since
// 1970 UTC>" lines) and back; nothing for a text that is no whole stamp.
QByteArray StampText(const FileStamp& stamp);
std::optional<FileStamp> StampFromText(const QByteArray& text);

}  // namespace JobLock

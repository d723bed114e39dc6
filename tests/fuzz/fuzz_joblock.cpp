// The lock beside a job file, as another program (or a damaged copy of one)
// left it, or a file of another kind under its name: read, judged alive or
// dead, described, taken and released.
#include "FuzzTarget.h"

#include "app/jobs/JobLock.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>

namespace {

std::vector<QByteArray> JobLockSeeds()
{
    return {QByteArray("host=tower\npid=4711\nuser=jane\nsince=2026-12-28T10:00:00Z\n"),
            QByteArray("host=\npid=-3\n"), QByteArray("pid=99999999999999999999\nhost=x=y\n"),
            QByteArray("host=a\npid=1\nsince=x\nhost=b\npid=2\nuser=u\nsince=2026-12-28T10:00:00.123Z\n"),
            QByteArray("PK\x03\x04\x14\x00\x00\x00host=x\npid=1\n", 21), QByteArray("host=\xff\npid=1\n")};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"joblock",
                     [](const QByteArray& b) {
                         const QString job = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("Kans.fmj"));
                         FileTools::WriteFileAtomic(JobLock::LockPathOf(job), b);
                         for (const JobLock::Holder& h : JobLock::ReadHolders(job)) {
                             (void)JobLock::IsOurs(h);
                             (void)JobLock::Describe(h);
                             (void)JobLock::IsAlive(h);   // signal 0 only asks
                         }
                         (void)JobLock::Acquire(job);
                         JobLock::Release(job);
                         QFile::remove(JobLock::LockPathOf(job));
                     },
                     JobLockSeeds, 300});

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

namespace {

std::vector<QByteArray> ReadStampSeeds()
{
    return {QByteArray("device=2049\ninode=1311\nsize=40960\nmodified=1798000000123\n"),
            QByteArray("device=1\ninode=2\nsize=-1\nmodified=5\n"), QByteArray("modified=9999999999999999999\n"),
            QByteArray("device=x\ninode=\nsize=3\nmodified=1\n"), QByteArray("=\n=\n\xff\xfe", 6)};
}

}  // namespace

// The stamp a recovery copy carries of the job file its program had, as a
// damaged or foreign copy may hold it: read, and compared with a real file's.
ORBALYX_FUZZ_TARGET({"jobreadstamp",
                     [](const QByteArray& b) {
                         if (const auto s = JobLock::StampFromText(b)) {
                             (void)(JobLock::StampOf(fuzz::ScratchFolder()) == *s);
                             (void)JobLock::StampText(*s);
                         }
                     },
                     ReadStampSeeds, 300});

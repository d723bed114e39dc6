// The limits of the job code, each at the limit and one past it: the size of
// a lock file that is read, the time by which a process may have started
// after the lock it is named in, and the channels a TV job takes.
#include "JobFileFixture.h"

#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/modJobFile.h"

#include <QCoreApplication>

namespace {

using JobLimitsTest = JobFileTest;

}  // namespace

// A lock of 4,096 bytes is read (its holder, on another host, is said); one
// byte more is no lock of this program's: the job opens without a lock, the
// user is told, and the file is left as it was.
TEST_F(JobLimitsTest, ALockIsReadUpTo4096Bytes)
{
    const QString job = MakeFMJobFile("Kilo");
    struct Case {
        int bytes;
        bool read;
    };
    for (const Case c : {Case{4096, true}, Case{4097, false}}) {
        SCOPED_TRACE(c.bytes);
        QByteArray text = "host=far-site.example\npid=4711\nsince=2026-12-28T10:00:00.000Z\nuser=";
        text += QByteArray(c.bytes - text.size() - 1, 'u') + '\n';
        ASSERT_EQ(text.size(), c.bytes);
        FileTools::WriteFileAtomic(JobLock::LockPathOf(job), text);
        EXPECT_EQ(JobLock::ReadHolders(job).size(), c.read ? 1u : 0u);
        msg->Clear();
        modJobFile::OpenJob(job);   // No to a box
        EXPECT_EQ(modJobFile::JobIsOpen(), !c.read);
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].contains(c.read ? "This job is open in another program: process 4711"
                                               : "This file has the name of the job's lock but is no lock"))
            << shown()[0].toStdString();
        modJobFile::CloseJob(true);
        EXPECT_EQ(FileTools::ReadFile(JobLock::LockPathOf(job)), text);
        QFile::remove(JobLock::LockPathOf(job));
    }
}

// A process that started up to 2 s after the lock's time is the holder (the
// system counts start times from a boot time in whole seconds); one started
// later was given the holder's number again.
TEST(JobLockLimits, AProcessStartedMoreThanTwoSecondsAfterTheLockIsALaterOne)
{
    const qint64 since = 1'798'000'000'123;
    struct Case {
        qint64 startAfter;
        bool later;
    };
    for (const Case c : {Case{-60'000, false}, Case{0, false}, Case{2000, false}, Case{2001, true}}) {
        EXPECT_EQ(JobLock::StartedAfterHolder(since + c.startAfter, since), c.later) << c.startAfter;
    }
}

// A TV job takes channels 2 to 69; 1 and 70 are offered the repair.
TEST_F(JobLimitsTest, ATVJobTakesChannels2To69)
{
    struct Case {
        int channel;
        bool asked;
    };
    int n = 0;
    for (const Case c : {Case{1, true}, Case{2, false}, Case{69, false}, Case{70, true}}) {
        SCOPED_TRACE(c.channel);
        const QString file = path(QString("tv%1.tdb").arg(n++));
        ASSERT_TRUE(CreateEmptyTVJobDB(file, true));
        {
            db::Database d(file, db::OpenMode::ReadWrite);
            d.Execute("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, OffSetN, OffSetW, "
                      "ScanRange) VALUES ('2020-01-02', 'c', 's|p|1', ?1, 40.25, 100.5, 0, 0, 350)",
                      c.channel);
        }
        msg->Clear();
        msg->QueueAnswer(vbNo);   // to the repair
        EXPECT_EQ(ValidTVJobFile(file), !c.asked);
        ASSERT_EQ(shown().size(), c.asked ? 1 : 0) << shown().join(" | ").toStdString();
        if (c.asked) {
            EXPECT_TRUE(shown()[0].contains(QString("information.TChan: %1 is not a TV channel (2 to 69).")
                                                .arg(c.channel)))
                << shown()[0].toStdString();
        }
        JobFiles().repairedAtOpen.clear();
    }
}

#include "platform/tools/FileTools.h"
#include "tests/testmain/SystemWords.h"
#include "platform/tools/TempMark.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Files in the folder other than the ones named: a left-over temporary file
// would show here.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(FileTools, AtomicWriteReplacesWholeFile)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("job.ctr");
    FileTools::WriteFileAtomic(path, QByteArray("first version"));
    FileTools::WriteFileAtomic(path, QByteArray("second"));
    EXPECT_EQ(readAll(path), QByteArray("second"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"job.ctr"});
}

TEST(FileTools, FailedWriteKeepsOldFileAndLeavesNoTemporary)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("labels.mlf");
    writeRaw(path, "old contents");
    EXPECT_THROW(FileTools::WriteFileAtomic(path,
                                            [](QIODevice& out) {
                                                out.write("half of the new");
                                                throw std::runtime_error("writer failed");
                                            }),
                 std::runtime_error);
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"labels.mlf"});
}

TEST(FileTools, AtomicWriteToUnwritablePlaceThrows)
{
    QTemporaryDir tmp;
    // The target's folder does not exist: no temporary can be made there.
    EXPECT_THROW(FileTools::WriteFileAtomic(tmp.filePath("no/such/folder/x.bin"), QByteArray("x")), FileError);
    // The target is a folder.
    QDir(tmp.path()).mkdir("sub");
    EXPECT_THROW(FileTools::WriteFileAtomic(tmp.filePath("sub"), QByteArray("x")), FileError);
    EXPECT_TRUE(QFileInfo(tmp.filePath("sub")).isDir());
}

TEST(FileTools, AtomicFileUncommittedLeavesTargetAlone)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("a.txt");
    writeRaw(path, "keep");
    {
        AtomicFile f(path);
        f.write("discard");
    }
    EXPECT_EQ(readAll(path), QByteArray("keep"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"a.txt"});
}

TEST(FileTools, DeleteMissingFileIsNoError)
{
    QTemporaryDir tmp;
    const QString path = tmp.filePath("gone.tdb");
    EXPECT_NO_THROW(FileTools::DeleteFile(path));
    writeRaw(path, "x");
    FileTools::DeleteFile(path);
    EXPECT_FALSE(FileTools::FileExists(path));
}

TEST(FileTools, CheckFolderCreatesParents)
{
    QTemporaryDir tmp;
    const QString deep = tmp.filePath("a/b/c");
    EXPECT_FALSE(FileTools::FolderExists(deep));
    FileTools::CheckFolder(deep);
    EXPECT_TRUE(FileTools::FolderExists(deep));
    EXPECT_NO_THROW(FileTools::CheckFolder(deep));
    // A file in the way cannot become a folder.
    writeRaw(tmp.filePath("file"), "x");
    EXPECT_THROW(FileTools::CheckFolder(tmp.filePath("file/sub")), FileError);
}

TEST(FileTools, CopyAndMove)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath("a.bin");
    const QString b = tmp.filePath("b.bin");
    const QString c = tmp.filePath("c.bin");
    writeRaw(a, QByteArray("\x00\x01payload", 9));
    FileTools::CopyFile(a, b);
    EXPECT_EQ(readAll(b), readAll(a));
    EXPECT_THROW(FileTools::CopyFile(a, b, false), FileError);
    EXPECT_THROW(FileTools::CopyFile(tmp.filePath("missing"), c), FileError);
    FileTools::MoveFile(b, c);
    EXPECT_FALSE(FileTools::FileExists(b));
    EXPECT_EQ(readAll(c), readAll(a));
    EXPECT_THROW(FileTools::MoveFile(a, c, false), FileError);
    EXPECT_TRUE(FileTools::FileExists(a));
}

TEST(FileTools, FileToArraySplitsLinesOfEitherEnding)
{
    QTemporaryDir tmp;
    struct Case {
        QByteArray bytes;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\n", {"one"}},
        {"one\r\ntwo\r\n", {"one", "two"}},
        {"a\n\nb", {"a", "", "b"}},
        {"caf\xc3\xa9\n", {QString::fromUtf8("caf\xc3\xa9")}},
    };
    for (const Case& c : cases) {
        const QString path = tmp.filePath("lines.txt");
        writeRaw(path, c.bytes);
        EXPECT_EQ(FileTools::FileToArray(path), c.lines) << c.bytes.toStdString();
    }
    EXPECT_THROW(FileTools::FileToArray(tmp.filePath("missing.txt")), FileError);
}

TEST(FileTools, ListingsOfFoldersAndFiles)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("disk1/maps");
    QDir(tmp.path()).mkpath("disk2");
    writeRaw(tmp.filePath("Job1.FMJ"), "x");
    writeRaw(tmp.filePath("job2.fmj"), "x");
    writeRaw(tmp.filePath("notes.txt"), "x");

    const QString root = QDir::cleanPath(tmp.path());
    const QStringList all = FileTools::ListFolders(tmp.path());
    EXPECT_EQ(all, (QStringList{root, root + "/disk1", root + "/disk1/maps", root + "/disk2"}));
    EXPECT_EQ(FileTools::ListFolders(tmp.path(), false), (QStringList{root, root + "/disk1", root + "/disk2"}));

    EXPECT_EQ(FileTools::ListFiles(tmp.path(), "*.fmj"), (QStringList{root + "/Job1.FMJ", root + "/job2.fmj"}));
    EXPECT_EQ(FileTools::ListFiles(tmp.path()).size(), 3);
    EXPECT_THROW(FileTools::ListFiles(tmp.filePath("nope")), FileError);
}

TEST(FileTools, FreeSpaceIsPositiveForExistingFolder)
{
    QTemporaryDir tmp;
    EXPECT_GT(FileTools::FreeSpaceMB(tmp.path()), 0);
}

TEST(FileTools, SetFileDateOrdersFiles)
{
    QTemporaryDir tmp;
    const QStringList names{"q1.queued", "q2.queued", "q3.queued"};
    for (const QString& n : names)
        writeRaw(tmp.filePath(n), "x");
    // Re-stamp in list order with offsets -(n-1) .. 0, as the queue window does.
    for (int i = 0; i < names.size(); ++i)
        FileTools::SetFileDate(tmp.filePath(names[i]), i - (names.size() - 1));
    EXPECT_LT(FileTools::FileDate(tmp.filePath(names[0])), FileTools::FileDate(tmp.filePath(names[1])));
    EXPECT_LT(FileTools::FileDate(tmp.filePath(names[1])), FileTools::FileDate(tmp.filePath(names[2])));
    EXPECT_THROW(FileTools::SetFileDate(tmp.filePath("missing"), 0), FileError);
}

TEST(FileTools, FormPositionRoundTrip)
{
    FileTools tools;
    tools.SetClientApp("qvxCreateAMStation");
    int top = 7, left = 9;
    tools.RestoreFormPosition("frmNeverSaved", top, left);
    EXPECT_EQ(top, 7);
    EXPECT_EQ(left, 9);
    tools.SaveFormPosition("frmTowers", 1440.0, 2880.4);
    tools.SaveFormPosition("frmTowers_WH", 6000.0, 4000.0);
    tools.RestoreFormPosition("frmTowers", top, left);
    EXPECT_EQ(top, 1440);
    EXPECT_EQ(left, 2880);
    tools.RestoreFormPosition("FRMTOWERS_wh", top, left);
    EXPECT_EQ(top, 6000);
    EXPECT_EQ(left, 4000);
}

namespace {

// The number of a process of this host that has ended (a child made and reaped).
long EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

// A save killed mid-write leaves ".NAME.tmp~HOST~PID~XXXXXX" beside the file; the next save or
// opening of that file removes it at once when that process of this host has ended, never while
// it runs. Another host's, and one named before temporaries named their writer
// (".NAME.tmpXXXXXX"), go once old enough that no write can still be at them. Look-alikes of
// other files, other suffixes and fresh temporaries stay.
TEST(FileTools, StaleTemporariesOfAFileGoAtItsNextSaveOrOpening)
{
    const std::string host = TempMark::ThisHost(), ended = std::to_string(EndedProcess());
    const std::string running = std::to_string(::getpid());
    struct Case { std::string name; qint64 ageSeconds; bool removed; };
    const Case cases[] = {
        {".Study.fmj.tmpA1b2C3", 3600, true},
        {".Study.fmj.tmpzzzzzz", FileTools::kStaleTemporarySeconds + 5, true},
        {".Study.fmj.tmpQ9w8E7", 5, false},            // a write may still be going on
        {".Study.fmj.tmpA1b2C3.keep", 3600, false},    // not mkstemp's pattern
        {".Study.fmj.tmpA1b2", 3600, false},
        {".Other.fmj.tmpA1b2C3", 3600, false},         // another file's
        {".Study.fmjx.tmpA1b2C3", 3600, false},
        {".Study.fmj.tmp~" + host + "~" + ended + "~k3Jq8Z", 0, true},        // its writer is gone
        {".Study.fmj.tmp~" + host + "~" + running + "~k3Jq8Z", 3600, false},  // its writer runs
        {".Study.fmj.tmp~other-node~" + ended + "~k3Jq8Z", 5, false},         // cannot be asked
        {".Study.fmj.tmp~other-node~" + running + "~k3Jq8Z", FileTools::kStaleTemporarySeconds + 5, true},
        {".Other.fmj.tmp~" + host + "~" + ended + "~k3Jq8Z", 0, false},
    };
    int removable = 0;
    for (const Case& c : cases) removable += c.removed;
    {
        // A write's own temporary says whose it is.
        QTemporaryDir tmp;
        AtomicFile write(tmp.filePath("Study.fmj"));
        const QString own = QStringLiteral(".Study.fmj.tmp~") + QString::fromStdString(host + "~" + running) + '~';
        EXPECT_TRUE(QFileInfo(write.tempPath()).fileName().startsWith(own)) << write.tempPath().toStdString();
        EXPECT_EQ(QFileInfo(write.tempPath()).fileName().size(), own.size() + 6);
    }
    // The opening through a symbolic link in another folder looks beside the file it names.
    for (const char* road : {"save", "open", "open through a link"}) {
        QTemporaryDir tmp;
        const QString target = tmp.filePath("Study.fmj");
        FileTools::WriteFileAtomic(target, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));  // an empty zip
        ASSERT_TRUE(QDir(tmp.path()).mkpath("links"));
        const QString link = tmp.filePath("links/Study.fmj");
        ASSERT_TRUE(QFile::link("../Study.fmj", link));
        for (const Case& c : cases) {
            const QString file = tmp.filePath(QString::fromStdString(c.name));
            writeRaw(file, "partial");
            FileTools::SetFileDate(file, -c.ageSeconds);
        }
        if (std::string(road) == "save")
            FileTools::WriteFileAtomic(target, QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        else
            EXPECT_EQ(FileTools::RemoveStaleTemporaries(std::string(road) == "open" ? target : link), removable);
        for (const Case& c : cases)
            EXPECT_EQ(QFile::exists(tmp.filePath(QString::fromStdString(c.name))), !c.removed) << road << " " << c.name;
        EXPECT_EQ(readAll(target).size(), 22) << road;
    }
}

// SaveFile writes as QSaveFile does, through a temporary that names its writer: committed, the
// target holds the bytes (its mode kept) and no temporary is left; given up or destroyed
// uncommitted, the target is as it was and the temporary gone. Opening it removes what an ended
// writer of the same file left, and leaves one a running writer is at.
TEST(FileTools, SaveFileWritesWholeThroughATemporaryNamedForItsWriter)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath("Contours.csv");
    writeRaw(target, "old");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    const std::string host = TempMark::ThisHost();
    const auto temporary = [&](long pid, const char* suffix) {
        return tmp.filePath(QString::fromStdString(".Contours.csv.tmp~" + host + "~" + std::to_string(pid) + suffix));
    };
    const QString left = temporary(EndedProcess(), "~Ab3dE6"), mine = temporary(::getpid(), "~Zz9yY8");
    writeRaw(left, "partial");
    writeRaw(mine, "partial");
    const auto temporaries = [&] {
        return QDir(tmp.path()).entryList({QStringLiteral(".Contours.csv.tmp~*")}, QDir::Files | QDir::Hidden);
    };
    {
        SaveFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        EXPECT_FALSE(QFile::exists(left));
        EXPECT_TRUE(QFile::exists(mine));
        EXPECT_EQ(f.fileName(), QFileInfo(target).absoluteFilePath());
        EXPECT_TRUE(QFileInfo(f.tempPath()).fileName().startsWith(
            QString::fromStdString(".Contours.csv.tmp~" + host + "~" + std::to_string(::getpid()) + "~")));
        EXPECT_EQ(f.write("a,b\n1,2\n"), 8);
        EXPECT_EQ(readAll(target), QByteArray("old"));
        ASSERT_TRUE(f.commit()) << f.errorString().toStdString();
    }
    EXPECT_EQ(readAll(target), QByteArray("a,b\n1,2\n"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(temporaries(), QStringList{QFileInfo(mine).fileName()});
    for (const bool cancel : {true, false}) {
        SaveFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
        if (cancel) f.cancelWriting();
    }
    EXPECT_EQ(readAll(target), QByteArray("a,b\n1,2\n"));
    EXPECT_EQ(temporaries(), QStringList{QFileInfo(mine).fileName()});
    // A writer that makes the file itself gets a name of the same kind, the ended writer's
    // temporaries gone first; TemporariesOf lists what is left of any writer.
    writeRaw(left, "partial");
    const QString made = FileTools::TemporaryPath(target);
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(
        QString::fromStdString(".Contours.csv.tmp~" + host + "~" + std::to_string(::getpid()) + "~")));
    EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_NE(made, FileTools::TemporaryPath(target));
    EXPECT_EQ(FileTools::TemporariesOf(target), QStringList{mine});
    // A folder that cannot take it: refused, with the system's reason.
    SaveFile none(tmp.filePath("no-such-folder/x.csv"));
    EXPECT_FALSE(none.open(QIODevice::WriteOnly));
    EXPECT_FALSE(none.errorString().isEmpty());
}


// A file written whole through a symbolic link lands where the link points,
// through a chain of links and links relative to a folder reached by a link;
// the links stay links and no temporary is left beside them. A link to no
// file yet makes the file it names; a link to a device is replaced, not
// followed; a loop of links is refused, nothing written.
TEST(FileTools, AWriteThroughALinkLandsWhereItPointsAndLeavesTheLink)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    QDir().mkpath(d.filePath("real"));
    QDir().mkpath(d.filePath("jobs"));
    ASSERT_TRUE(QFile::link(d.filePath("real"), d.filePath("linked")));
    writeRaw(d.filePath("real/JOB.fmj"), "old");
    struct Case {
        const char* what;
        QString link, points;   // the link's name, what it holds
        QString lands;          // the file that holds the write
    };
    const Case cases[] = {
        {"relative", d.filePath("jobs/a.fmj"), "../real/JOB.fmj", d.filePath("real/JOB.fmj")},
        {"a link to a link", d.filePath("jobs/b.fmj"), "a.fmj", d.filePath("real/JOB.fmj")},
        {"relative, in a folder reached by a link", d.filePath("linked/c.fmj"), "JOB.fmj", d.filePath("real/JOB.fmj")},
        {"to no file yet", d.filePath("jobs/d.fmj"), "../real/New.fmj", d.filePath("real/New.fmj")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QFile::link(c.points, c.link));
        const QByteArray text = QByteArray("through ") + c.what;
        FileTools::WriteFileAtomic(c.link, text);
        EXPECT_TRUE(QFileInfo(c.link).isSymLink());
        EXPECT_EQ(readAll(c.lands), text);
        AtomicFile copy(c.link);
        EXPECT_EQ(copy.targetPath(), QFileInfo(c.lands).canonicalFilePath());
    }
    EXPECT_EQ(entries(d.filePath("real")), (QStringList{"JOB.fmj", "New.fmj", "c.fmj"}));
    EXPECT_EQ(entries(d.filePath("jobs")), (QStringList{"a.fmj", "b.fmj", "d.fmj"}));

    // A link to a device is replaced, the device left alone.
    ASSERT_TRUE(QFile::link("/dev/null", d.filePath("jobs/null.fmj")));
    FileTools::WriteFileAtomic(d.filePath("jobs/null.fmj"), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo(d.filePath("jobs/null.fmj")).isSymLink());
    EXPECT_EQ(readAll(d.filePath("jobs/null.fmj")), QByteArray("kept"));
    struct stat null {};
    ASSERT_EQ(::stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    ASSERT_TRUE(QFile::link("loop2.fmj", d.filePath("jobs/loop1.fmj")));
    ASSERT_TRUE(QFile::link("loop1.fmj", d.filePath("jobs/loop2.fmj")));
    EXPECT_THROW(FileTools::WriteFileAtomic(d.filePath("jobs/loop1.fmj"), QByteArray("x")), FileError);
    EXPECT_TRUE(QFileInfo(d.filePath("jobs/loop1.fmj")).isSymLink());
}

namespace {

// Bytes that do not pack smaller, the same for a seed.
QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray b(size, '\0');
    quint32 x = seed;
    for (char& c : b) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return b;
}

}  // namespace

// A file with a second name (a hard link) on a real small disk that cannot
// take the save: one disk too full even for the old bytes to be kept aside,
// one with room for those but not for the file to grow. Either way both names
// hold the old file whole, with its time (so no one finds it changed), no
// temporary is left, and the reason says the disk is full and the file is
// unchanged; with room made, the same write reaches both names. The room to
// grow is asked for beyond the old end before a byte of the file is
// overwritten, so its refusal comes first: where every write to the file
// fails as well (as a failing disk fails it), a write made before the refusal
// would show as a file that could not be put back. That growth is smaller
// than the old file, and larger.
TEST(FileTools, AWriteThroughAFileWithASecondNameThatMeetsAFullDiskLeavesBothNamesWhole)
{
    const struct {
        const char* what;
        bool saveFile;            // through SaveFile, else AtomicFile
        qsizetype oldSize, newSize;
        qsizetype spare;          // free beyond the new file's temporary
        bool writesFail = false;  // every write to the file's names fails meanwhile
    } cases[] = {
        {"no room to keep the old bytes", false, 120 * 1024, 200 * 1024, 40 * 1024},
        {"no room to grow", false, 60 * 1024, 200 * 1024, 100 * 1024},
        {"no room to grow, through SaveFile", true, 60 * 1024, 200 * 1024, 100 * 1024},
        {"no room to grow by a third, every write failing", false, 150 * 1024, 200 * 1024, 170 * 1024, true},
        {"no room to grow by a third, every write failing, through SaveFile", true, 150 * 1024, 200 * 1024,
         170 * 1024, true},
        {"no room to grow threefold, every write failing", false, 70 * 1024, 210 * 1024, 110 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        SmallDisk disk(tmp.filePath("small"), 600 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        const QString job = tmp.filePath("small/Littleton.fmj"), other = tmp.filePath("small/Second.fmj");
        const QByteArray before = noise(c.oldSize, 252), after = noise(c.newSize, 254);
        writeRaw(job, before);
        ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(other).constData()), 0);
        FileTools::SetFileDate(job, -3600);
        struct stat was {};
        ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &was), 0);
        ASSERT_TRUE(disk.LeaveFree(c.newSize + c.spare));

        QString why;
        std::unique_ptr<FailingCalls> failing;
        if (c.writesFail) {
            failing = std::make_unique<FailingCalls>("write,pwrite64,pwritev,pwritev2", "EIO", QStringList{job, other});
            if (!failing->attached())
                GTEST_SKIP() << "strace cannot trace this process here";
        }
        if (c.saveFile) {
            SaveFile out(job);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(after);
            EXPECT_FALSE(out.commit());
            why = out.errorString();
        } else {
            try {
                FileTools::WriteFileAtomic(job, after);
                ADD_FAILURE() << "the write did not fail";
            } catch (const FileError& e) {
                why = QString::fromUtf8(e.what());
                EXPECT_EQ(e.systemError(), ENOSPC);
            }
        }
        failing.reset();
        EXPECT_TRUE(why.contains(SystemWords(ENOSPC))) << why.toStdString();
        EXPECT_TRUE(why.contains("unchanged")) << why.toStdString();
        EXPECT_TRUE(readAll(job) == before) << "size now " << readAll(job).size();
        EXPECT_TRUE(readAll(other) == before) << "size now " << readAll(other).size();
        struct stat now {};
        ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &now), 0);
        EXPECT_EQ(now.st_mtim.tv_sec, was.st_mtim.tv_sec);
        EXPECT_EQ(now.st_mtim.tv_nsec, was.st_mtim.tv_nsec);
        EXPECT_EQ(entries(disk.folder()), (QStringList{".filler", "Littleton.fmj", "Second.fmj"}));

        disk.FreeAll();
        FileTools::WriteFileAtomic(job, after);
        EXPECT_TRUE(readAll(job) == after);
        EXPECT_TRUE(readAll(other) == after);
    }
}

// What a writer killed while it wrote a file of two names in place left: the
// old bytes kept whole beside the name it wrote through, its finished new file
// in its temporary, and the file under both names as the kill found it. The
// next opening, by either name, puts the old bytes back (with their time)
// where the file is neither old nor new whole, and removes the copy and the
// writer's temporary; a file already whole is left as it is. A copy of a
// writer that runs, or of another file, is never touched. A new file as long
// as the old, or shorter (its end not yet cut), leaves a half-written file of
// the old one's length: its length tells nothing.
TEST(FileTools, AFileKilledHalfWayThroughItsInPlaceWriteIsPutBackAtItsNextOpening)
{
    enum Now { Half, RoomTaken, NewWhole, OldWhole };
    const struct {
        const char* what;
        Now now;
        bool writerGone;
        bool temporaryThere;
        bool openedBySecondName;
        bool putBack;
        qsizetype newSize = 210 * 1024;   // the old file is 150 KB
    } cases[] = {
        {"killed half way, the new file as long as the old", Half, true, true, true, true, 150 * 1024},
        {"killed half way, the new file shorter than the old", Half, true, true, false, true, 95 * 1024},
        {"killed after the write of a file as long as the old", NewWhole, true, true, false, false, 150 * 1024},
        {"killed half way, opened by the other name", Half, true, true, true, true},
        {"killed half way, opened by the name written", Half, true, true, false, true},
        {"killed half way, its temporary gone since", Half, true, false, true, true},
        {"killed once the room was taken, before a byte", RoomTaken, true, true, true, true},
        {"killed after the write, before the copy went", NewWhole, true, true, true, false},
        {"killed before a byte was written", OldWhole, true, true, false, false},
        {"the writer still writes", Half, false, true, true, false},
    };
    const std::string host = TempMark::ThisHost();
    const QByteArray before = noise(150 * 1024, 31);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray after = noise(c.newSize, 37);
        // What the write had added beyond the old end (the room it took).
        const QByteArray grown(std::max<qsizetype>(0, after.size() - before.size()), '\0');
        QTemporaryDir tmp;
        const QString job = tmp.filePath("Study.fmj"), second = tmp.filePath("Study second.fmj");
        const QString writer = QString::fromStdString(host + "~" + std::to_string(c.writerGone ? EndedProcess() : ::getpid()));
        const QString copy = tmp.filePath(".Study.fmj.before-save~" + writer + "~Ab12Cd");
        const QString temporary = tmp.filePath(".Study.fmj.tmp~" + writer + "~Ef34Gh");
        // Another file's copy, of an ended writer, beside them.
        const QString otherCopy = tmp.filePath(".Other.fmj.before-save~" + writer + "~Gh56Ij");
        writeRaw(tmp.filePath("Other.fmj"), "another job");
        writeRaw(otherCopy, "its old bytes");
        QByteArray now;
        switch (c.now) {
        case Half: now = after.left(65536) + before.mid(65536) + grown; break;
        case RoomTaken: now = before + grown; break;
        case NewWhole: now = after; break;
        case OldWhole: now = before; break;
        }
        writeRaw(job, now);
        ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(second).constData()), 0);
        writeRaw(copy, before);
        FileTools::SetFileDate(copy, -3 * 86400);   // the old file's time, which the copy carries
        const qint64 oldTime = FileTools::FileDate(copy);
        if (c.temporaryThere)
            writeRaw(temporary, after);
        const QStringList put = FileTools::PutBackCutInPlaceWrites(c.openedBySecondName ? second : job);
        const QByteArray expected = c.putBack ? before : now;
        EXPECT_TRUE(readAll(job) == expected) << "size now " << readAll(job).size();
        EXPECT_TRUE(readAll(second) == expected);
        EXPECT_EQ(put, c.putBack ? QStringList{job} : QStringList{});
        if (c.putBack) {
            EXPECT_EQ(FileTools::FileDate(second), oldTime);
        }
        QStringList left{"Other.fmj", "Study second.fmj", "Study.fmj", QFileInfo(otherCopy).fileName()};
        if (!c.writerGone)
            left << QFileInfo(copy).fileName() << QFileInfo(temporary).fileName();
        left.sort();
        QStringList there = entries(tmp.path());
        there.sort();
        EXPECT_EQ(there.join(" | ").toStdString(), left.join(" | ").toStdString());
        EXPECT_TRUE(readAll(otherCopy) == "its old bytes");
    }
}

// A write stopped by the file-size limit (ulimit -f) says the system's reason,
// not "Unknown error", and leaves the old file.
TEST(FileTools, AWriteStoppedByTheFileSizeLimitSaysFileTooLarge)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath("Littleton.mst");
    writeRaw(target, "old");
    struct rlimit was {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = was;
    small.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    QString why;
    int number = 0;
    try {
        FileTools::WriteFileAtomic(target, noise(150000, 7));
    } catch (const FileError& e) {
        why = QString::fromUtf8(e.what());
        number = e.systemError();
    }
    ::setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_TRUE(why.contains(SystemWords(EFBIG))) << why.toStdString();
    EXPECT_EQ(number, EFBIG);
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"Littleton.mst"});

    // The exporters' writer says the same of a write that goes straight past
    // its buffer.
    {
        SaveFile out(target);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        std::signal(SIGXFSZ, SIG_IGN);
        const QByteArray bytes = noise(150000, 8);
        const bool written = out.write(bytes) == bytes.size() && out.commit();
        why = out.errorString();
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(written);
    }
    EXPECT_TRUE(why.contains(SystemWords(EFBIG))) << why.toStdString();
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(entries(tmp.path()), QStringList{"Littleton.mst"});
}

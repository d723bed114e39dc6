#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unzip.h>
#include <zip.h>

#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace {

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A zip written directly with minizip, entry names exactly as given, stored
// without compression (so a test can find and damage the data).
void makeRawZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& entries)
{
    zipFile z = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        zip_fileinfo zi {};
        ASSERT_EQ(zipOpenNewFileInZip64(z, name.constData(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, data.constData(), static_cast<unsigned>(data.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    }
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
}

QByteArray sampleBytes(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b.append(static_cast<char>((i * 7 + i / 13) & 0xff));
    return b;
}

}  // namespace

TEST(Archiver, PackUnpackRoundTrip)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("job");
    const QString tdb = tmp.filePath("job/Study.tdb");
    const QString ctr = tmp.filePath("job/Study.ctr");
    const QString empty = tmp.filePath("job/empty.mlf");
    writeRaw(tdb, sampleBytes(300000));
    writeRaw(ctr, "contour file\r\n");
    writeRaw(empty, "");

    const QString archive = tmp.filePath("Study.fmj");
    Archiver a;
    EXPECT_EQ(a.Pack(archive, {tdb, ctr, tmp.filePath("job/not-there.ldf"), empty}), 3);

    const auto list = a.List(archive);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Study.tdb");
    EXPECT_EQ(list[0].size, 300000);
    EXPECT_EQ(list[1].name, "Study.ctr");
    EXPECT_EQ(list[2].size, 0);

    const QString out = tmp.filePath("unpacked");
    const QStringList files = a.Unpack(archive, out);
    EXPECT_EQ(files.size(), 3);
    EXPECT_EQ(readAll(out + "/Study.tdb"), readAll(tdb));
    EXPECT_EQ(readAll(out + "/Study.ctr"), readAll(ctr));
    EXPECT_EQ(readAll(out + "/empty.mlf"), QByteArray());
    // Nothing but the archive was written beside it.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Study.fmj"});

    // Each entry carries a regular file's mode that unzip tools apply: the file's own, here
    // rw-r----- for the database and rw-r--r-- for the others, never one that cannot be opened.
    ASSERT_TRUE(QFile::setPermissions(tdb, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    ASSERT_TRUE(QFile::setPermissions(ctr, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                               QFileDevice::ReadOther));
    ASSERT_TRUE(QFile::setPermissions(empty, QFileDevice::ReadOwner));
    ASSERT_EQ(a.Pack(archive, {tdb, ctr, empty}), 3);
    unzFile z = unzOpen64(QFile::encodeName(archive).constData());
    ASSERT_NE(z, nullptr);
    const unsigned expected[] = {0100640, 0100644, 0100600};
    int k = 0;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK && k < 3; r = unzGoToNextFile(z), ++k) {
        unz_file_info64 info{};
        ASSERT_EQ(unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(info.version >> 8, 3u) << k;  // made on Unix
        EXPECT_EQ(static_cast<unsigned>(info.external_fa >> 16), expected[k]) << k;
    }
    EXPECT_EQ(k, 3);
    unzClose(z);
}

TEST(Archiver, PackEntriesKeepsSubfoldersAndRefusesDuplicates)
{
    QTemporaryDir tmp;
    writeRaw(tmp.filePath("a.bmp"), "bitmap");
    writeRaw(tmp.filePath("k.key"), "key");
    Archiver a;
    const QString archive = tmp.filePath("result.qvprop");
    a.PackEntries(archive, {{"maps/a.bmp", tmp.filePath("a.bmp")}, {"k.key", tmp.filePath("k.key")}});
    a.Unpack(archive, tmp.filePath("out"));
    EXPECT_EQ(readAll(tmp.filePath("out/maps/a.bmp")), QByteArray("bitmap"));

    // Same file name from two folders: unpacking would lose one, so refuse.
    QDir(tmp.path()).mkpath("other");
    writeRaw(tmp.filePath("other/a.bmp"), "other");
    EXPECT_THROW(a.Pack(tmp.filePath("dup.zip"), {tmp.filePath("a.bmp"), tmp.filePath("other/a.bmp")}), FileError);
    EXPECT_FALSE(QFile::exists(tmp.filePath("dup.zip")));
    EXPECT_THROW(a.PackEntries(tmp.filePath("bad.zip"), {{"../a.bmp", tmp.filePath("a.bmp")}}), FileError);
}

TEST(Archiver, FailedPackKeepsEarlierArchive)
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("job.fmj");
    writeRaw(archive, "earlier archive");
    Archiver a;
    // A listed name that cannot be stored fails before anything is replaced.
    EXPECT_THROW(a.PackEntries(archive, {{"x.bin", tmp.filePath("missing.bin")}}), FileError);
    EXPECT_EQ(readAll(archive), QByteArray("earlier archive"));
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"job.fmj"});
}

TEST(Archiver, UnsafeEntryNamesAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        QByteArray name;
    };
    const Case cases[] = {{"../evil.txt"},     {"sub/../../evil.txt"}, {"/tmp/evil.txt"},
                          {"..\\evil.txt"},    {"C:/evil.txt"},        {"c:evil.txt"},
                          {"sub\\..\\..\\e"}};
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("download.zip");
        makeRawZip(archive, {{"good.txt", "fine"}, {c.name, "evil"}});
        const QString target = tmp.filePath("a/b");
        Archiver a;
        EXPECT_THROW(a.Unpack(archive, target), FileError) << c.name.toStdString();
        EXPECT_FALSE(QFile::exists(target + "/good.txt")) << c.name.toStdString();
        EXPECT_FALSE(QFile::exists(tmp.filePath("a/evil.txt")));
        EXPECT_FALSE(QFile::exists(tmp.filePath("evil.txt")));
        // Listing is harmless and shows the name as stored.
        EXPECT_EQ(a.List(archive).size(), 2u);
    }
}

TEST(Archiver, SafeNameRule)
{
    struct Case {
        const char* name;
        bool safe;
    };
    const Case cases[] = {{"a.txt", true},     {"sub/a.txt", true}, {"./a.txt", true}, {"a..b.txt", true},
                          {"..", false},       {"", false},         {"./", false},     {"/a", false},
                          {"a/../b", false},   {"D:\\x", false}};
    for (const Case& c : cases)
        EXPECT_EQ(Archiver::IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST(Archiver, LinkPlantedInTargetIsNotFollowed)
{
    QTemporaryDir tmp;
    QDir(tmp.path()).mkpath("target");
    QDir(tmp.path()).mkpath("elsewhere");
    ASSERT_EQ(::symlink(QFile::encodeName(tmp.filePath("elsewhere")).constData(),
                        QFile::encodeName(tmp.filePath("target/link")).constData()),
              0);
    const QString archive = tmp.filePath("x.zip");
    makeRawZip(archive, {{"link/escaped.txt", "evil"}});
    Archiver a;
    EXPECT_THROW(a.Unpack(archive, tmp.filePath("target")), FileError);
    EXPECT_FALSE(QFile::exists(tmp.filePath("elsewhere/escaped.txt")));
}

TEST(Archiver, TrailerAfterArchiveIsIgnored)
{
    // User underlay files carry a 32-byte trailer after the zip data.
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("map.uly");
    makeRawZip(archive, {{"map.bmp", "BMdata"}, {"map.txt", "world file"}});
    {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray(32, '\x5a'));
    }
    Archiver a;
    a.Unpack(archive, tmp.filePath("out"));
    EXPECT_EQ(readAll(tmp.filePath("out/map.bmp")), QByteArray("BMdata"));
    EXPECT_EQ(readAll(tmp.filePath("out/map.txt")), QByteArray("world file"));
}

TEST(Archiver, DamagedDataIsReportedAndNotLeftBehind)
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("db.zip");
    const QByteArray payload("0123456789ABCDEFGHIJ-payload-to-damage");
    makeRawZip(archive, {{"db.fmd", payload}});
    QByteArray bytes = readAll(archive);
    const qsizetype at = bytes.indexOf(payload);
    ASSERT_GT(at, 0);
    bytes[at + 5] = 'X';  // stored data no longer matches its CRC
    writeRaw(archive, bytes);
    Archiver a;
    EXPECT_THROW(a.Unpack(archive, tmp.filePath("out")), FileError);
    EXPECT_TRUE(QDir(tmp.filePath("out")).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST(Archiver, NotAnArchiveOrMissing)
{
    QTemporaryDir tmp;
    writeRaw(tmp.filePath("plain.txt"), "not a zip at all");
    Archiver a;
    EXPECT_THROW(a.Unpack(tmp.filePath("plain.txt"), tmp.filePath("out")), FileError);
    EXPECT_THROW(a.List(tmp.filePath("missing.zip")), FileError);
}

TEST(Archiver, ZipReaderOpenExtractClose)
{
    QTemporaryDir tmp;
    const QString archive = tmp.filePath("2026-Jan-05_fm.zip");
    makeRawZip(archive, {{"fm/", ""}, {"fm/2026-Jan-05.fmd", "packed db"}});
    ZipReader z;
    EXPECT_FALSE(z.IsOpen());
    z.Open(archive);
    ASSERT_TRUE(z.IsOpen());
    const auto entries = z.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].isFolder);
    const QStringList files = z.ExtractAll(tmp.filePath("scratch"));
    z.Close();
    EXPECT_FALSE(z.IsOpen());
    EXPECT_EQ(files, QStringList{QDir(tmp.filePath("scratch")).canonicalPath() + "/fm/2026-Jan-05.fmd"});
    EXPECT_EQ(readAll(tmp.filePath("scratch/fm/2026-Jan-05.fmd")), QByteArray("packed db"));
}

// An archive made to expand far beyond its size is refused before anything
// is written, naming the archive; a damaged entry after a sound one leaves
// neither file behind.
TEST(Archiver, ExpansionIsBoundedAndNothingPartialIsLeft)
{
    QTemporaryDir tmp;
    // 24 MiB of blank bytes deflated, behind a small sound entry.
    const QString bomb = tmp.filePath("job.zip");
    {
        zipFile z = zipOpen64(QFile::encodeName(bomb).constData(), APPEND_STATUS_CREATE);
        ASSERT_NE(z, nullptr);
        zip_fileinfo zi {};
        ASSERT_EQ(zipOpenNewFileInZip64(z, "a.txt", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0), ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(z, "sound", 5), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
        ASSERT_EQ(zipOpenNewFileInZip64(z, "job.tdb", &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 0), ZIP_OK);
        const QByteArray blank(1 << 20, '\0');
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(zipWriteInFileInZip(z, blank.constData(), static_cast<unsigned>(blank.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
        ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
    }
    ASSERT_LT(QFileInfo(bomb).size() * FileTools::kMaxExpansionRatio, qint64(24) << 20);
    Archiver a;
    try {
        a.Unpack(bomb, tmp.filePath("out"));
        ADD_FAILURE() << "expanded";
    } catch (const FileError& e) {
        EXPECT_EQ(e.path(), bomb);
    }
    EXPECT_TRUE(QDir(tmp.filePath("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    // Sound first entry, damaged second: neither is written.
    const QString damaged = tmp.filePath("two.zip");
    const QByteArray payload("0123456789ABCDEFGHIJ-payload-to-damage");
    makeRawZip(damaged, {{"first.txt", "sound"}, {"second.txt", payload}});
    QByteArray bytes = readAll(damaged);
    const qsizetype at = bytes.indexOf(payload);
    ASSERT_GT(at, 0);
    bytes[at + 5] = 'X';
    writeRaw(damaged, bytes);
    EXPECT_THROW(a.Unpack(damaged, tmp.filePath("out2")), FileError);
    EXPECT_TRUE(QDir(tmp.filePath("out2")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

// A job save killed mid-write leaves its temporary beside the job file; opening the job removes
// it (once no write can still be at it) and reads the job as it was.
TEST(Archiver, OpeningAJobRemovesTheTemporaryAKilledSaveLeft)
{
    QTemporaryDir tmp;
    const QString tdb = tmp.filePath("Study.tdb");
    writeRaw(tdb, "table");
    const QString archive = tmp.filePath("Study.fmj");
    Archiver a;
    ASSERT_EQ(a.Pack(archive, {tdb}), 1);
    const QString stale = tmp.filePath(".Study.fmj.tmpK7x2Qa"), fresh = tmp.filePath(".Study.fmj.tmpM3n4Pb");
    writeRaw(stale, "half a zip");
    writeRaw(fresh, "a save going on");
    FileTools::SetFileDate(stale, -600);
    const auto list = a.List(archive);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Study.tdb");
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh));
}

// A disk that fills while the archive is written: the message carries the
// system's own reason, as the user's disk tool would name it. Each case runs
// in a child process, which sets up its own limit (a tiny tmpfs in a mount
// namespace of its own, or a file size limit) and tells the parent the
// message through a pipe; nothing of the limit reaches the test program.
namespace {

struct ChildResult {
    int status = -1;   // 0 message, 2 limit not available here, 3 no failure
    std::string message;
};

ChildResult PackInChild(const std::function<bool(const QString& folder)>& limit, const QString& folder,
                        const QString& source)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        int code = 2;
        std::string text;
        if (limit(folder)) {
            code = 3;
            try {
                Archiver().Pack(folder + QStringLiteral("/job.fmj"), {source});
            } catch (const FileError& e) {
                code = 0;
                text = e.what();
            }
        }
        if (!text.empty())
            (void)!::write(fds[1], text.data(), text.size());
        ::close(fds[1]);
        ::_exit(code);
    }
    ::close(fds[1]);
    ChildResult r;
    char buf[512];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        r.message.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    // The child ends when its pipe closes; the wait is bounded all the same.
    int status = 0;
    for (int i = 0; i < 600 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        ::usleep(100'000);
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return {};
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

bool TinyTmpfs(const QString& folder)
{
    if (::unshare(CLONE_NEWNS) != 0 && ::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    return ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=64k") == 0;
}

bool SmallFileLimit(const QString&)
{
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{16 * 1024, 16 * 1024};
    return ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

}  // namespace

TEST(Archiver, FullDiskNamesTheSystemsReason)
{
    QTemporaryDir src, out;
    ASSERT_TRUE(src.isValid() && out.isValid());
    // 400 KB that deflate cannot shrink.
    QByteArray noise(400 * 1024, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x & 0xFF);
    }
    const QString source = src.filePath(QStringLiteral("big.tdb"));
    writeRaw(source, noise);
    struct Case {
        const char* what;
        std::function<bool(const QString&)> limit;
        int err;
    };
    const Case cases[] = {
        {"a 64 KB disk that fills", TinyTmpfs, ENOSPC},
        {"a 16 KB file size limit", SmallFileLimit, EFBIG},
    };
    int ran = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ChildResult r = PackInChild(c.limit, out.path(), source);
        if (r.status == 2)
            continue;   // this machine does not allow that limit
        ++ran;
        ASSERT_EQ(r.status, 0) << r.message;
        EXPECT_NE(r.message.find(std::strerror(c.err)), std::string::npos) << r.message;
        EXPECT_NE(r.message.find("job.fmj"), std::string::npos) << r.message;
    }
    // The file size limit needs no privilege: at least that case ran.
    EXPECT_GE(ran, 1);
    // Nothing of a failed archive is left in the folder.
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("job.fmj"))));
}

// An archive holding one file twice (the job database, say) is refused with
// the entry's name before anything is written; the same name in two folders
// is two files and unpacks.
TEST(Archiver, AFileHeldTwiceIsRefusedByName)
{
    struct Case {
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        const char* refusedName;   // empty: unpacks
    } cases[] = {
        {{{"KANS.tdb", "first"}, {"KANS.mst", "state"}, {"KANS.tdb", "second"}}, "KANS.tdb"},
        {{{"sub/KANS.mco", "a"}, {"sub\\KANS.mco", "b"}}, "sub/KANS.mco"},
        {{{"a/KANS.tdb", "a"}, {"b/KANS.tdb", "b"}}, ""},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("KANS.fmj");
        makeRawZip(archive, c.entries);
        const QString target = tmp.filePath("out");
        if (*c.refusedName) {
            try {
                Archiver().Unpack(archive, target);
                ADD_FAILURE() << "unpacked " << c.refusedName;
            } catch (const FileError& e) {
                const QString what = QString::fromUtf8(e.what());
                EXPECT_TRUE(what.contains(QStringLiteral("\"%1\" twice").arg(QLatin1String(c.refusedName))))
                    << what.toStdString();
                EXPECT_TRUE(what.contains(archive)) << what.toStdString();
            }
            EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
        } else {
            EXPECT_EQ(Archiver().Unpack(archive, target).size(), c.entries.size());
        }
    }
}

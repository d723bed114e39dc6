/*
 * Tests the general helpers in modUtils and the folder choices in AppFolders, against real files,
 * zip archives and databases in a temporary directory. The fixture sends message boxes to a
 * scripted service and keeps the error trap from ending the process. A test that expects a trapped
 * error queues an answer first, then checks both the fallback return value and the question asked.
 * The marker import tests follow the same path each time: create a database, write a text file,
 * import it, then query the stored rows and the messages.
 */
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "platform/tools/Archiver.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <regex>
#include <sstream>

namespace {

// Creates the file or replaces its whole content. The ASSERT only leaves this helper, so a failure
// to open is recorded while the calling test runs on.
void Touch(const QString& path, const QByteArray& bytes = "x")
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file, so tests that care
// about the difference check existence separately.
QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own directory, error trap and message box script.
class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Only the paths are set here; the folders themselves are not created by the fixture.
        AppFolders::SetUserFolderOverride(dir.filePath("user").toStdString());
        AppFolders::SetTempWorkFolderOverride(dir.filePath("work").toStdString());
        modErrorTrap::ResetForTests();
        // The hook does nothing, so a trapped error that would end the program leaves the test
        // process running.
        modErrorTrap::SetEndProgramHook([](int) {});
    }
    void TearDown() override
    {
        // The trap and the overrides are global and would otherwise carry over into the next test,
        // which has a different directory.
        modErrorTrap::ResetForTests();
        AppFolders::ResetOverrides();
    }
    // Looks for the text in any message asked so far, with case respected. The tests pass a
    // "module:procedure:" prefix to see where an error was trapped.
    bool Asked(const char* what) const
    {
        for (const auto& a : boxes->asked())
            if (a.text.contains(what))
                return true;
        return false;
    }

    // The order of these members matters: scope is built from boxes and so must come after it, and
    // being destroyed in reverse order the directory outlives both.
    QTemporaryDir dir;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope{boxes};
};

}  // namespace

TEST_F(UtilsTest, GuidIsRegistryForm)
{
    const std::string a = modUtils::CreateGUID();
    const std::string b = modUtils::CreateGUID();
    // 38 characters are 32 hex digits, 4 hyphens and 2 braces. The pattern below allows upper-case
    // digits only.
    EXPECT_EQ(a.size(), 38u);
    const std::regex form(R"(^\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}$)");
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_NE(a, b);
}

TEST(Utils, GetDelimField)
{
    struct Case {
        const char* text;
        const char* delim;
        int n;
        const char* want;
    };
    // Fields are numbered from 1 and trimmed, so field 2 of "a, b ,c" is "b". An empty field still
    // counts: field 2 of "a,,c" is empty and "c" stays number 3. A number outside the range, an
    // empty text or an empty delimiter gives an empty result and no error. A longer delimiter is
    // matched as a whole.
    const Case cases[] = {
        {"a,b,c", ",", 1, "a"},
        {"a, b ,c", ",", 2, "b"},
        {"a,b,c", ",", 3, "c"},
        {"a,b,c", ",", 4, ""},
        {"a,b,c", ",", 0, ""},
        {"a,b,c", ",", -1, ""},
        {"", ",", 1, ""},
        {"a,b", "", 1, ""},
        {"one", ",", 1, "one"},
        {"a,,c", ",", 2, ""},
        {"x::y::z", "::", 3, "z"},
        {"  padded  |x", "|", 1, "padded"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modUtils::GetDelimField(c.text, c.delim, c.n), c.want) << c.text << " #" << c.n;
}

TEST(Utils, DimColorHalvesEachChannel)
{
    struct Case {
        std::int32_t in, out;
    };
    // Each channel is halved separately and rounded down: 255 gives 127 and 1 gives 0. Shifting
    // the packed number as a whole would push the lowest bit of one channel into the next, turning
    // white into 0x7FFFFF and not the 0x7F7F7F expected here.
    const Case cases[] = {
        {RGB(255, 128, 1), RGB(127, 64, 0)},
        {RGB(255, 255, 255), RGB(127, 127, 127)},
        {0, 0},
        {RGB(3, 5, 7), RGB(1, 2, 3)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(modUtils::DimColor(c.in), c.out) << std::hex << c.in;
}

TEST(Utils, NoNullAndFileNameCleaning)
{
    EXPECT_EQ(modUtils::NoNull(QVariant()), "");
    // This value has a type but is null, as opposed to the wholly invalid one above; both must
    // read as empty text.
    EXPECT_EQ(modUtils::NoNull(QVariant(QMetaType::fromType<QString>())), "");
    EXPECT_EQ(modUtils::NoNull(QVariant(42)), "42");
    EXPECT_EQ(modUtils::NoNull(QVariant(QStringLiteral("KABC"))), "KABC");
    EXPECT_EQ(modUtils::NoNull(std::optional<std::string>()), "");
    // The nine characters removed are dropped and not replaced, so the letters close up. The space
    // and the dot stay.
    EXPECT_EQ(modUtils::RemoveInvalidFilenameChars(R"(a\b/c:d*e?f<g>h|i"j k.txt)"), "abcdefghij k.txt");
}

TEST_F(UtilsTest, ArcSin)
{
    // The ends of the range are checked on their own because a formula that divides by the square
    // root of 1 - x*x would divide by zero there.
    EXPECT_DOUBLE_EQ(modUtils::ArcSin(1), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(modUtils::ArcSin(-1), -std::numbers::pi / 2);
    EXPECT_NEAR(modUtils::ArcSin(0.5), std::numbers::pi / 6, 1e-12);
    // Makes sure that the question found below comes from the 1.5 and not from the valid values.
    EXPECT_TRUE(boxes->asked().empty());
    // The answer has to be queued before the call, which asks whether to continue and then returns
    // 0.
    boxes->QueueAnswer(vbYes);
    EXPECT_EQ(modUtils::ArcSin(1.5), 0);
    EXPECT_TRUE(Asked("modUtils:ArcSin:"));
}

TEST_F(UtilsTest, FreeSpace)
{
    // True means there is too little space: asking for nothing can never fall short.
    EXPECT_FALSE(modUtils::CheckFreeSpace(0));
    // The amount is counted in megabytes: 2,000,000,000 of them are the 2 PB noted here, more than
    // the test expects any disk to have free.
    EXPECT_TRUE(modUtils::CheckFreeSpace(2'000'000'000L));  // 2 PB
}

TEST_F(UtilsTest, UniqueFileSpec)
{
    const QString folder = dir.filePath("maps");
    QDir().mkpath(folder);
    Touch(folder + "/map001.bmp");
    // The existing names differ in case on purpose. Both must count as taken, so the next free
    // number is 003 even on a file system that tells them apart.
    Touch(folder + "/MAP002.BMP");
    const std::string fileSpec = (folder + "/Map.BMP").toStdString();
    EXPECT_EQ(modUtils::GetUniqueFileSpec(fileSpec), (folder + "/map003.bmp").toStdString());
    // Without an extension the number goes at the end. The file name is put in lower case but the
    // folder keeps its own spelling.
    EXPECT_EQ(modUtils::GetUniqueFileSpec((folder + "/Notes").toStdString()), (folder + "/notes001").toStdString());
    boxes->QueueAnswer(vbYes);
    // A folder that does not exist is a trapped error with an empty result, not a first free
    // number.
    EXPECT_EQ(modUtils::GetUniqueFileSpec((dir.filePath("nowhere") + "/a.txt").toStdString()), "");
    EXPECT_TRUE(Asked("modUtils:GetUniqueFileSpec:"));
}

TEST_F(UtilsTest, LogToFileAppendsCrLfLines)
{
    const std::string path = dir.filePath("run.log").toStdString();
    modUtils::LogToFile(path, "one");
    modUtils::LogToFile(path, "two");
    // Each call appends one line ending in CR LF on every platform. The file is read as raw bytes
    // so that the line ends are compared too.
    EXPECT_EQ(Read(QString::fromStdString(path)), QByteArray("one\r\ntwo\r\n"));
    boxes->QueueAnswer(vbYes);
    // The folder is missing, so the log cannot be opened. The error is trapped and the caller gets
    // no exception.
    modUtils::LogToFile(dir.filePath("missing/run.log").toStdString(), "three");
    EXPECT_TRUE(Asked("modUtils:LogToFile:"));
}

TEST_F(UtilsTest, UnzipMultiMovesFilesAndDeletesTheArchive)
{
    Touch(dir.filePath("a.fmd"), "alpha");
    Touch(dir.filePath("b.tvd"), "beta");
    const QString zip = dir.filePath("db.zip");
    // The originals stay in the parent directory, so the files are unpacked into a separate target
    // that does not exist yet.
    Archiver().Pack(zip, {dir.filePath("a.fmd"), dir.filePath("b.tvd")});
    const QString target = dir.filePath("target");
    EXPECT_TRUE(modUtils::UnzipMulti(zip.toStdString(), target.toStdString()));
    EXPECT_EQ(Read(target + "/a.fmd"), QByteArray("alpha"));
    EXPECT_EQ(Read(target + "/b.tvd"), QByteArray("beta"));
    // The archive is deleted once its files have arrived, so a caller must not count on it
    // afterwards.
    EXPECT_FALSE(QFile::exists(zip));
    EXPECT_TRUE(boxes->asked().empty());
    // No scratch folder is left behind.
    EXPECT_TRUE(QDir(dir.filePath("work")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(UtilsTest, UnzipMultiRefusesToReplaceAFile)
{
    Touch(dir.filePath("a.fmd"), "new");
    const QString zip = dir.filePath("db.zip");
    Archiver().Pack(zip, {dir.filePath("a.fmd")});
    const QString target = dir.filePath("target");
    QDir().mkpath(target);
    // The same name with other content lets the test see whether the file was overwritten.
    Touch(target + "/a.fmd", "old");
    boxes->QueueAnswer(vbYes);
    EXPECT_FALSE(modUtils::UnzipMulti(zip.toStdString(), target.toStdString()));
    EXPECT_TRUE(Asked("modUtils:UnzipMulti:"));
    EXPECT_EQ(Read(target + "/a.fmd"), QByteArray("old"));
    // On refusal the archive has to stay, as it still holds the only packed copy of the new file.
    EXPECT_TRUE(QFile::exists(zip));
}

TEST_F(UtilsTest, UnzipMultiFailsOnAnUnreadableArchive)
{
    Touch(dir.filePath("bad.zip"), "not a zip");
    boxes->QueueAnswer(vbYes);
    EXPECT_FALSE(modUtils::UnzipMulti(dir.filePath("bad.zip").toStdString(), dir.filePath("t").toStdString()));
    // One failure gives one question, although the error passes through several layers on its way
    // up.
    EXPECT_EQ(boxes->asked().size(), 1u);
}

TEST(AppFoldersTest, OverridesAndAPrivateWorkFolder)
{
    // This test has no fixture, so it clears any overrides itself to reach the default folders.
    AppFolders::ResetOverrides();
    const auto work = AppFolders::TempWorkFolder();
    EXPECT_TRUE(std::filesystem::is_directory(work));
    // rfind with position 0 only looks at the start of the text, so this is a prefix test. The
    // stale-folder clean-up in the start-up tests works on the same prefix.
    EXPECT_EQ(work.filename().string().rfind("orbalyx-", 0), 0u);
    const auto perms = std::filesystem::status(work).permissions();
    // No permission bit for group or others may be set; the work folder is readable by its owner
    // alone.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_EQ(AppFolders::TempWorkFolder(), work);  // one per run
    AppFolders::RemoveTempWorkFolder();
    EXPECT_FALSE(std::filesystem::exists(work));

    // The test main points XDG_DATA_HOME at a private folder.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Stops the test before a path is built from a null pointer.
    ASSERT_NE(xdg, nullptr);
    EXPECT_EQ(AppFolders::UserFolder(), std::filesystem::path(xdg) / "orbalyx");

    QTemporaryDir d;
    AppFolders::SetUserFolderOverride(d.path().toStdString());
    // The override is returned as given; this folder does not have to exist.
    AppFolders::SetResourceFolderOverride("/opt/orbalyx/share");
    EXPECT_EQ(AppFolders::UserFolder(), d.path().toStdString());
    EXPECT_EQ(AppFolders::ResourceFolder(), "/opt/orbalyx/share");
    // The overrides must go before the test ends, because the temporary directory they point to is
    // deleted with it.
    AppFolders::ResetOverrides();
    EXPECT_FALSE(AppFolders::ResourceFolder().empty());
}

#include "platform/db/Database.h"

TEST_F(UtilsTest, ImportMarkersAddsNewOnesOnce)
{
    const QString dbPath = dir.filePath("job.tdb");
    {
        // The inner block closes this connection before the import opens the same file.
        db::Database db(dbPath);
        db.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
                "ShowRing Bit, RingRadius int)");
        // Positions are stored as whole numbers, degrees times 14400: 583200 is 40.5 and -1440000
        // is -100. This is the place the first line of the text file names again.
        db.Execute("INSERT INTO markers (name, lat, lon, ShowDot, ShowRing) VALUES (?, ?, ?, 1, 0)", "Tower A",
                   qint64(583200), qint64(-1440000));
    }
    const QString file = dir.filePath("points.txt");
    Touch(file,
          "40.5,-100,\"tower a\"\r\n"   // already there (name without case): skipped
          "40.25, -99.5 ,\"Site 50%\"\r\n"
          "40.25,-99.5,\"Site 5000\"\r\n"  // would match "Site 50%" if % were a wildcard
          "\r\n"
          "oops,1,\"bad\"\r\n");
    int hooks = 0;
    // The hook captures a local variable, so it has to be removed before the test returns.
    modUtils::SetMarkersImportedHook([&] { ++hooks; });
    // Of the five lines, one is a known name, one is blank and one has no valid latitude, which
    // leaves 2. The bad line is skipped without stopping the import, as the others are good.
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), 2);
    EXPECT_EQ(hooks, 1);
    // Again: nothing new, no hook.
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), 0);
    EXPECT_EQ(hooks, 1);
    db::Database db(dbPath);
    // The one marker from the start plus two imported; the second import added none.
    EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM markers")->toInt(), 3);
    const auto lat = db.QueryValue("SELECT lat FROM markers WHERE name = ?", "Site 50%");
    ASSERT_TRUE(lat.has_value());
    EXPECT_EQ(lat->toLongLong(), 579600);  // 40.25 x 14400
    // Imported markers get their dot shown and their ring hidden, though the text file says
    // nothing about either.
    EXPECT_EQ(db.QueryValue("SELECT ShowDot FROM markers WHERE name = ?", "Site 5000")->toInt(), 1);
    EXPECT_EQ(db.QueryValue("SELECT ShowRing FROM markers WHERE name = ?", "Site 5000")->toInt(), 0);
    modUtils::SetMarkersImportedHook(nullptr);
    // Missing file or database: nothing, and no question.
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(dir.filePath("none.txt").toStdString(), dbPath.toStdString()), 0);
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dir.filePath("none.tdb").toStdString()), 0);
    EXPECT_TRUE(boxes->asked().empty());
}

// The marker import's limits, each at the limit and one past it: a name of
// 128 characters is kept and one of 129 cut to 128; a message names up to ten
// lines and counts the rest ("and 1 more line(s)").
TEST_F(UtilsTest, ImportMarkersLimitsAtAndOnePast)
{
    // Each row describes a file to generate, the name length expected in the database and the
    // wording to find or not to find in the message.
    struct Case {
        const char* what;
        int lines, nameLength;
        bool controls;
        int kept;           // the length each name is stored with
        QString told;       // in the message; empty: no message
        QString notTold;    // never in it
    };
    const Case cases[] = {
        {"name of 128", 1, 128, false, 128, QString(), QString()},
        {"name of 129", 1, 129, false, 128, QStringLiteral("the names of line 1 (129 characters) were cut"), QString()},
        {"ten lines cut", 10, 129, false, 128, QStringLiteral("line 10 (129 characters) were cut"),
         QStringLiteral("more line(s)")},
        {"eleven lines cut", 11, 129, false, 128,
         QStringLiteral("line 10 (129 characters) and 1 more line(s) were cut"), QStringLiteral("line 11")},
        {"ten lines cleaned", 10, 20, true, 20, QStringLiteral("line(s) 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 each run"),
         QStringLiteral("more line(s)")},
        {"eleven lines cleaned", 11, 20, true, 20,
         QStringLiteral("line(s) 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 1 more line(s) each run"), QStringLiteral("11")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both the messages and the database start afresh for each row. Markers left from the row
        // before would make equal names count as already present.
        boxes->Clear();
        const QString dbPath = dir.filePath(QStringLiteral("limits.tdb"));
        QFile::remove(dbPath);
        {
            db::Database db(dbPath);
            db.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
                    "ShowRing Bit, RingRadius int)");
        }
        QByteArray txt;
        // The first letter moves on with each line, 'a' to 'k', so the names stay distinct even
        // after being cut. Equal names would be skipped and the count would fall short.
        for (int k = 0; k < c.lines; ++k) {
            // A name of the length asked, a tab in it for the cleaning cases
            // (the tab becomes one space: the length stays).
            QByteArray name(c.nameLength, static_cast<char>('a' + k));
            if (c.controls)
                name[5] = '\t';
            txt += "38." + QByteArray::number(k) + ",-96.2,\"" + name + "\"\r\n";
        }
        const QString file = dir.filePath(QStringLiteral("limits.txt"));
        Touch(file, txt);
        // A marker whose name was cut or cleaned still counts as imported.
        EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), c.lines);
        db::Database db(dbPath);
        // If the shortest and the longest name both have the expected length, so does every name
        // between them.
        EXPECT_EQ(db.QueryValue("SELECT MIN(length(name)) FROM markers")->toInt(), c.kept);
        EXPECT_EQ(db.QueryValue("SELECT MAX(length(name)) FROM markers")->toInt(), c.kept);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(boxes->asked().empty());
            continue;
        }
        ASSERT_EQ(boxes->asked().size(), 1u);
        const QString text = boxes->asked()[0].text;
        EXPECT_TRUE(text.contains(c.told)) << text.toStdString();
        // An empty text is contained in any string, so the check would fail for rows that leave
        // this field empty.
        if (!c.notTold.isEmpty()) {
            EXPECT_FALSE(text.contains(c.notTold)) << text.toStdString();
        }
    }
    // A cut at 128 that would split a character beyond the 16-bit plane (two
    // UTF-16 units, the 128th and 129th) keeps 127 and not half of it.
    const QString dbPath = dir.filePath(QStringLiteral("astral.tdb"));
    {
        db::Database db(dbPath);
        db.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
                "ShowRing Bit, RingRadius int)");
    }
    const QString file = dir.filePath(QStringLiteral("astral.txt"));
    // The four bytes after the letters are one character in UTF-8, which becomes two units in a
    // QString and makes the name 129 units long.
    Touch(file, "38.4,-96.2,\"" + QByteArray(127, 'a') + "\xf0\x9f\x93\xa1\"\r\n");
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), 1);
    db::Database db(dbPath);
    EXPECT_EQ(db.QueryValue("SELECT name FROM markers")->toString(), QString(127, QLatin1Char('a')));
}

// A name longer than the job's marker column holds is cut to it, and the
// lines cut are named once; a name of exactly the limit is kept whole.
TEST_F(UtilsTest, ImportMarkersCutsANameTheJobCannotHoldAndSaysSo)
{
    const QString dbPath = dir.filePath("job.tdb");
    {
        db::Database db(dbPath);
        db.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
                "ShowRing Bit, RingRadius int)");
    }
    const QString file = dir.filePath("long.txt");
    const QByteArray longName(200000, 'M');
    Touch(file, "38.4,-96.2,\"" + longName + "\"\r\n38.5,-96.1,\"" + QByteArray(128, 'x') + "\"\r\n");
    EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), 2);
    db::Database db(dbPath);
    // The rows are found by latitude because the names have changed: 38.4 x 14400 is 552960 and
    // 38.5 x 14400 is 554400.
    EXPECT_EQ(db.QueryValue("SELECT length(name) FROM markers WHERE lat = ?", qint64(552960))->toInt(), 128);
    EXPECT_EQ(db.QueryValue("SELECT length(name) FROM markers WHERE lat = ?", qint64(554400))->toInt(), 128);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith("A marker name holds at most 128 characters; the names of line 1 "
                                                  "(200000 characters) were cut to that."))
        << boxes->asked()[0].text.toStdString();
}

// A position off the globe, or a file in which nothing reads as a marker
// (random bytes), is refused whole with one plain message naming the file and
// the line; the job keeps exactly the markers it had.
namespace {
// Two texts joined by one NUL byte.
QByteArray WithNul(const char* before, const char* after)
{
    // A C string ends at its first NUL, so the byte cannot be part of a literal passed here and is
    // appended between the two halves.
    QByteArray b(before);
    b.append('\0');
    b.append(after);
    return b;
}
// The text as UTF-16 big-endian without a byte-order mark: every ASCII character after a NUL,
// so the file's very first byte is one.
QByteArray Utf16BigEndian(const char* text)
{
    QByteArray b;
    // The loop stops at the terminator, which is not copied. It suits ASCII only, where the high
    // byte is 0: "4" becomes 00 34.
    for (const char* c = text; *c; ++c) {
        b.append('\0');
        b.append(*c);
    }
    return b;
}
// The same little-endian: each character before its NUL.
QByteArray Utf16LittleEndian(const char* text)
{
    QByteArray b;
    for (const char* c = text; *c; ++c) {
        b.append(*c);
        b.append('\0');
    }
    return b;
}
}  // namespace

TEST_F(UtilsTest, ImportMarkersRefusesOffTheGlobeAndForeignFiles)
{
    const QString dbPath = dir.filePath("job.tdb");
    {
        db::Database db(dbPath);
        db.Exec("CREATE TABLE markers (name varchar(128), jdate char(5), lat int, lon int, ShowDot Bit, "
                "ShowRing Bit, RingRadius int)");
    }
    // Looks random but is the same on every run. As 73 is odd, any 256 bytes in a row contain each
    // byte value once, so the 700 bytes include NULs and control characters.
    QByteArray noise;
    for (int i = 0; i < 700; ++i)
        noise.append(static_cast<char>((i * 73 + 41) % 256));
    struct Case {
        const char* what;
        QByteArray content;
        QString mentions;  // the part of the message that names the fault
    };
    const Case cases[] = {
        {"latitude 95", "40.5,-100,\"Good\"\r\n95,-120.25,\"North of the pole\"\r\n", QStringLiteral("Line 2")},
        {"longitude -200", "40.5,-100,\"Good\"\r\n\r\n42.75,-200,\"West of the date line\"\r\n",
         QStringLiteral("Line 3")},
        {"south of the pole", "-91,181,\"S91 E181\"\r\n", QStringLiteral("Line 1")},
        {"random bytes", noise, QStringLiteral("Not a marker file")},
        {"0-byte file", QByteArray(), QStringLiteral("The marker file is empty (0 bytes)")},
        {"blank lines only", QByteArray("\r\n  \r\n"), QStringLiteral("The marker file is empty (6 bytes)")},
        {"a NUL byte in line 2", WithNul("40.5,-100,\"Good\"\r\n41", ".5,-99,\"Bad\"\r\n"),
         QStringLiteral("line 2 holds a NUL byte (byte 21)")},
        // A UTF-16 file is named so, not called binary: with its byte-order
        // mark (as Notepad saves "Unicode", the first NUL its byte 4) and
        // without one.
        {"UTF-16BE text", Utf16BigEndian("40.5,-100,\"Good\"\r\n"),
         QStringLiteral("it is UTF-16 (big-endian) text")},
        {"UTF-16LE text with its mark", QByteArray("\xFF\xFE", 2) + Utf16LittleEndian("40.5,-100,\"Good\"\r\n"),
         QStringLiteral("it is UTF-16 (little-endian) text")},
    };
    int hooks = 0;
    modUtils::SetMarkersImportedHook([&] { ++hooks; });
    for (const Case& c : cases) {
        boxes->Clear();
        const QString file = dir.filePath("bad.txt");
        QFile::remove(file);
        Touch(file, c.content);
        EXPECT_EQ(modUtils::ImportMarkersFromLatLon(file.toStdString(), dbPath.toStdString()), 0) << c.what;
        ASSERT_EQ(boxes->asked().size(), 1u) << c.what;
        const QString text = boxes->asked()[0].text;
        EXPECT_TRUE(text.contains(c.mentions)) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(file)) << c.what;
        // The refusal is a plain message and does not go through the error trap, whose question
        // would offer to continue.
        EXPECT_FALSE(text.contains(QStringLiteral("Attempt to Continue"))) << c.what;
        db::Database db(dbPath);
        // The table starts empty and is shared by all rows, so a marker let in by one row would
        // show up in the later ones too.
        EXPECT_EQ(db.QueryValue("SELECT COUNT(*) FROM markers")->toInt(), 0) << c.what;
    }
    // Nothing was added in any row, so whoever listens for new markers must not be called.
    EXPECT_EQ(hooks, 0);
    modUtils::SetMarkersImportedHook(nullptr);
}

#include "platform/tools/FileTools.h"
#include "tests/testmain/SystemWords.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "tests/testmain/GrowthRatio.h"
#include "tests/testmain/DiskFaults.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(SettingsStore, DefaultWhenMissingAndValueAfterWrite)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    EXPECT_EQ(s.GetSetting("Orbalyx", "Contour", "Con_Ask", "1"), "1");
    EXPECT_EQ(s.GetSetting("Orbalyx", "Contour", "Con_NumRads"), "");
    s.SaveSetting("Orbalyx", "Contour", "Con_Ask", "0");
    EXPECT_EQ(s.GetSetting("Orbalyx", "Contour", "Con_Ask", "1"), "0");
    // Another application title is another file.
    EXPECT_EQ(s.GetSetting("Common", "Contour", "Con_Ask", "1"), "1");
    EXPECT_TRUE(QFile::exists(s.filePath("Orbalyx")));
    EXPECT_FALSE(QFile::exists(s.filePath("Common")));
}

TEST(SettingsStore, SectionsAndKeysIgnoreCase)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    // Written under one spelling, read back under another (the AM column
    // tables do exactly this).
    s.SaveSetting("Orbalyx", "Display", "gAMMapdisp3", true);
    EXPECT_EQ(s.GetSetting("Orbalyx", "DISPLAY", "gAMMapDisp3", false), "True");
    s.SaveSetting("Orbalyx", "display", "GAMMAPDISP3", false);
    EXPECT_EQ(s.GetKeys("Orbalyx", "Display"), QStringList{"gAMMapdisp3"});
    EXPECT_EQ(s.GetSetting("Orbalyx", "Display", "gAMMapdisp3"), "False");
    EXPECT_EQ(s.GetSections("Orbalyx"), QStringList{"Display"});
}

TEST(SettingsStore, DefaultsAndValuesOfEachTypeAsText)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    struct Case {
        const char* key;
        QString viaDefault;
    };
    const Case defaults[] = {
        {"int", s.GetSetting("A", "S", "int", 16776960)},
        {"neg", s.GetSetting("A", "S", "neg", -1)},
        {"dbl", s.GetSetting("A", "S", "dbl", 0.5)},
        {"bool", s.GetSetting("A", "S", "bool", true)},
        {"text", s.GetSetting("A", "S", "text", "NAD-83")},
    };
    const QString expected[] = {"16776960", "-1", "0.5", "True", "NAD-83"};
    for (size_t i = 0; i < std::size(defaults); ++i)
        EXPECT_EQ(defaults[i].viaDefault, expected[i]) << defaults[i].key;

    s.SaveSetting("A", "S", "single", 70.25);
    s.SaveSetting("A", "S", "whole", 42);
    s.SaveSetting("A", "S", "flag", false);
    EXPECT_EQ(s.GetSetting("A", "S", "single"), "70.25");
    EXPECT_EQ(s.GetSetting("A", "S", "whole"), "42");
    EXPECT_EQ(s.GetSetting("A", "S", "flag"), "False");
}

TEST(SettingsStore, ToBoolReadsWordsAndNumbers)
{
    struct Case {
        const char* text;
        bool def;
        bool expected;
    };
    const Case cases[] = {{"True", false, true}, {"false", true, false}, {"1", false, true},
                          {"0", true, false},    {"-1", false, true},   {"junk", true, true},
                          {"", false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(SettingsStore::ToBool(c.text, c.def), c.expected) << c.text;
}

TEST(SettingsStore, AwkwardTextSurvivesTheFile)
{
    QTemporaryDir tmp;
    const QString value = "  C:\\path=with [brackets]; and\nnew line\\n  ";
    const QString key = "key=[odd];#";
    {
        SettingsStore s(tmp.path());
        s.SaveSetting("Orbalyx", "Sec]tion", key, value);
        s.SaveSetting("Orbalyx", "Sec]tion", "plain", "x");
    }
    SettingsStore fresh(tmp.path());
    EXPECT_EQ(fresh.GetSetting("Orbalyx", "Sec]tion", key), value);
    EXPECT_EQ(fresh.GetSetting("Orbalyx", "sec]TION", "PLAIN"), "x");
}

TEST(SettingsStore, AnotherInstanceSeesAWriteAtOnce)
{
    QTemporaryDir tmp;
    SettingsStore program(tmp.path());
    SettingsStore server(tmp.path());
    EXPECT_EQ(server.GetSetting("Orbalyx", "SITE", "Lat", "none"), "none");  // cached as absent
    program.SaveSetting("Orbalyx", "SITE", "Lat", "38.5");
    EXPECT_EQ(server.GetSetting("Orbalyx", "SITE", "Lat", "none"), "38.5");
    program.SaveSetting("Orbalyx", "SITE", "Lat", "38.75");
    EXPECT_EQ(server.GetSetting("Orbalyx", "SITE", "Lat"), "38.75");
    // And the server's own write keeps the program's keys.
    server.SaveSetting("Orbalyx", "ITM", "AutoAdd", "False");
    EXPECT_EQ(program.GetSetting("Orbalyx", "SITE", "Lat"), "38.75");
    EXPECT_EQ(program.GetSetting("Orbalyx", "ITM", "AutoAdd"), "False");
}

TEST(SettingsStore, TwoProcessesWritingAtOnceLoseNothing)
{
    QTemporaryDir tmp;
    constexpr int kKeys = 40;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore s(tmp.path());
        for (int i = 0; i < kKeys; ++i)
            s.SaveSetting("Common", "Child", QString("k%1").arg(i), i);
        _exit(0);
    }
    SettingsStore s(tmp.path());
    for (int i = 0; i < kKeys; ++i)
        s.SaveSetting("Common", "Parent", QString("k%1").arg(i), i);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(s.GetKeys("Common", "Child").size(), kKeys);
    EXPECT_EQ(s.GetKeys("Common", "Parent").size(), kKeys);
    EXPECT_EQ(s.GetSetting("Common", "Child", "k39"), "39");
}

TEST(SettingsStore, DeleteKeyAndSection)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    s.SaveSetting("Orbalyx", "ITM", "a", "1");
    s.SaveSetting("Orbalyx", "ITM", "b", "2");
    s.SaveSetting("Orbalyx", "SITE", "c", "3");
    s.DeleteSetting("Orbalyx", "itm", "A");
    EXPECT_FALSE(s.HasSetting("Orbalyx", "ITM", "a"));
    EXPECT_TRUE(s.HasSetting("Orbalyx", "ITM", "b"));
    s.DeleteSection("Orbalyx", "site");
    EXPECT_EQ(s.GetSections("Orbalyx"), QStringList{"ITM"});
    EXPECT_NO_THROW(s.DeleteSetting("Orbalyx", "Nope", "x"));
    EXPECT_NO_THROW(s.DeleteSection("NoSuchApp", "x"));
}

TEST(SettingsStore, WriteLeavesOnlyTheIniAndItsLock)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    for (int i = 0; i < 5; ++i)
        s.SaveSetting("Orbalyx", "Settings", "n", i);
    const QStringList files = QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    EXPECT_EQ(files, (QStringList{"Orbalyx.ini", "Orbalyx.ini.lock"}));
}

TEST(SettingsStore, EmptyNamesGiveTheUserFolder)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    const QString base = s.GetSetting("", "", "", "");
    EXPECT_TRUE(base.endsWith("/orbalyx"));
    EXPECT_FALSE(base.startsWith(tmp.path()));
}

TEST(SettingsStore, DefaultFolderFollowsXdgConfigHome)
{
    EXPECT_EQ(SettingsStore::defaultFolder(), QDir::cleanPath(qEnvironmentVariable("XDG_CONFIG_HOME") + "/orbalyx"));
}

TEST(SettingsStore, BatchWritesOnceAndIsVisibleMeanwhile)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    SettingsStore other(tmp.path());  // stands for another process
    s.SaveSetting("Orbalyx", "Display", "keep", "1");
    {
        SettingsStore::Batch batch(s);
        for (int i = 0; i < 200; ++i)
            s.SaveSetting("Orbalyx", "Display", QString("gMapColWidth%1").arg(i), 1000 + i);
        s.DeleteSetting("Orbalyx", "Display", "keep");
        // This process reads its own pending writes ...
        EXPECT_EQ(s.GetSetting("Orbalyx", "display", "GMAPCOLWIDTH7"), "1007");
        EXPECT_FALSE(s.HasSetting("Orbalyx", "Display", "keep"));
        // ... the file does not have them yet, and a write from elsewhere in
        // the meantime is not lost.
        EXPECT_FALSE(other.HasSetting("Orbalyx", "Display", "gMapColWidth7"));
        other.SaveSetting("Orbalyx", "ITM", "AutoAdd", "True");
        EXPECT_EQ(s.GetSetting("Orbalyx", "Display", "gMapColWidth199"), "1199");
        batch.Commit();
    }
    EXPECT_EQ(other.GetSetting("Orbalyx", "Display", "gMapColWidth199"), "1199");
    EXPECT_FALSE(other.HasSetting("Orbalyx", "Display", "keep"));
    EXPECT_EQ(other.GetSetting("Orbalyx", "ITM", "AutoAdd"), "True");
    EXPECT_EQ(other.GetKeys("Orbalyx", "Display").size(), 200);
}

TEST(SettingsStore, UnreadableFileIsNotReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    s.SaveSetting("Orbalyx", "Settings", "a", "1");
    QFile::setPermissions(s.filePath("Orbalyx"), QFileDevice::WriteOwner);
    SettingsStore fresh(tmp.path());
    EXPECT_EQ(fresh.GetSetting("Orbalyx", "Settings", "a", "def"), "def");
    EXPECT_THROW(fresh.SaveSetting("Orbalyx", "Settings", "b", "2"), FileError);
    QFile::setPermissions(s.filePath("Orbalyx"), QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    EXPECT_EQ(fresh.GetSetting("Orbalyx", "Settings", "a"), "1");
}

// A settings file damaged into tens of thousands of sections, or one
// section of as many keys, is read, written and cut in steps in proportion
// to its size: the look-up steps for four times the sections are about four
// times as many.
TEST(SettingsStore, LookUpStepsGrowWithTheFileAndNoFaster)
{
    QTemporaryDir tmp;
    struct Case {
        const char* what;
        bool oneSection;
    };
    for (const Case c : {Case{"many sections", false}, Case{"one long section", true}}) {
        SCOPED_TRACE(c.what);
        auto steps = [&](int n) {
            QByteArray text = c.oneSection ? "[Only]\n" : "";
            for (int i = 0; i < n; ++i) {
                if (!c.oneSection)
                    text += "[Part" + QByteArray::number(i) + "]\n";
                text += "Key" + QByteArray::number(i) + "=" + QByteArray::number(i * 3) + "\n";
            }
            const QString app = QStringLiteral("Grown%1%2").arg(c.oneSection).arg(n);
            FileTools::WriteFileAtomic(SettingsStore(tmp.path()).filePath(app), text);
            const std::uint64_t before = SettingsStore::NameSteps();
            SettingsStore s(tmp.path());
            const QStringList sections = s.GetSections(app);
            EXPECT_EQ(sections.size(), c.oneSection ? 1 : n);
            const QString last = c.oneSection ? QStringLiteral("Only") : QStringLiteral("PART%1").arg(n - 1);
            EXPECT_EQ(s.GetSetting(app, last, QStringLiteral("key%1").arg(n - 1)), QString::number((n - 1) * 3));
            s.SaveSetting(app, "Map", "Added", "1");
            s.DeleteSetting(app, sections.value(0), "Key0");
            s.DeleteSection(app, "Map");
            EXPECT_EQ(s.GetSetting(app, sections.value(0), "Key0", "gone"), "gone");
            return static_cast<double>(SettingsStore::NameSteps() - before);
        };
        const double small = steps(5000), large = steps(20000);
        EXPECT_GT(large / small, 3.0);
        EXPECT_LT(large / small, 5.0);
    }
}

// The folder table is a view of "Common"/"Folders" with defaults.
// Reading a settings file costs time in proportion to its size (each section
// and key used to be looked up by a walk over all before it): four times the
// sections take about four times as long, and a section of 60,000 keys reads
// about as fast as the same keys spread over 20,000 sections.
TEST(SettingsStore, LargeFilesReadInLinearTime)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    auto write = [&](const QString& app, int sections, int keysPerSection) {
        QByteArray text = "; hand-made\n";
        for (int i = 0; i < sections; ++i) {
            text += "[Section" + QByteArray::number(i) + "]\n";
            for (int k = 0; k < keysPerSection; ++k)
                text += "Key" + QByteArray::number(k) + "=" + QByteArray::number(i * 7 + k) + "\n";
        }
        // A repeated key keeps its last value.
        text += "[SECTION0]\nkey0=last\n";
        FileTools::WriteFileAtomic(SettingsStore(dir).filePath(app), text);
    };
    // The read of a file by a store that has not seen it yet.
    auto read = [dir](const QString& app) -> std::function<void()> {
        return [dir, app] {
            SettingsStore fresh(dir);
            EXPECT_EQ(fresh.GetSetting(app, "Section0", "Key0"), "last");
        };
    };
    const double sections = testsupport::GrowthRatio(5000, [&](int n) {
        const QString app = QStringLiteral("Sections%1").arg(n);
        write(app, n, 3);
        return read(app);
    });
    EXPECT_LT(sections, testsupport::kLinearGrowthBound);
    // The same 60,000 keys: a walk over the keys before each key would make
    // the one section hundreds of times slower than the many.
    write(QStringLiteral("Spread"), 20000, 3);
    write(QStringLiteral("OneSection"), 1, 60000);
    EXPECT_LT(testsupport::TimeRatio(read(QStringLiteral("Spread")), read(QStringLiteral("OneSection"))),
              testsupport::kLinearGrowthBound);

    struct Case {
        const char* what;
        int sections;
        int keysPerSection;
    };
    const Case cases[] = {{"many keys", 2, 30000}, {"many sections", 20000, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore s(dir);
        write(QStringLiteral("Big"), c.sections, c.keysPerSection);
        const int last = c.sections - 1;
        const int lastKey = c.keysPerSection - 1;
        EXPECT_EQ(s.GetSetting("Big", "section" + QString::number(last), "KEY" + QString::number(lastKey)),
                  QString::number(last * 7 + lastKey));
        EXPECT_EQ(s.GetSetting("Big", "Section0", "Key0"), "last");
        EXPECT_EQ(s.GetSections("Big").size(), c.sections);
        EXPECT_EQ(s.GetKeys("Big", "Section0").size(), c.keysPerSection);

        // Deleting and adding keeps every look-up right.
        s.DeleteSetting("Big", "Section0", "Key0");
        s.DeleteSection("Big", "Section" + QString::number(last));
        s.SaveSetting("Big", "Section0", "Key0", "again");
        EXPECT_EQ(s.GetSetting("Big", "section0", "key0"), "again");
        EXPECT_EQ(s.GetKeys("Big", "Section0").last(), "Key0");
        EXPECT_EQ(s.GetSetting("Big", "Section0", "Key1", "gone"), "1");
        EXPECT_FALSE(s.HasSetting("Big", "Section" + QString::number(last), "Key0"));
        EXPECT_EQ(s.GetSections("Big").size(), c.sections - 1);
    }
}

TEST(FolderTable, StoredFolderWinsOverDefault)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    FolderTable t(s);
    FolderTable::SetDataFolder(tmp.filePath("install/data"));
    EXPECT_EQ(t.ResourceFolder(), tmp.filePath("install/data"));
    EXPECT_EQ(t.PopGridPath2000(), t.PopulationFolder());
    EXPECT_TRUE(t.CacheFolder().startsWith(FolderTable::UserFolder()));

    // Every terrain folder a user fills is the user's own, read first; the
    // package's of the same name (the shipped 3" and 1" tiles among them) after it.
    struct Case {
        const char* key;
        const char* sub;
        QString (FolderTable::*one)() const;
        QStringList (FolderTable::*list)() const;
    };
    const Case cases[] = {
        {"USGSTerFolder", "terrain", &FolderTable::USGSTerFolder, &FolderTable::USGSTerFolders},
        {"SRTM01TerFolder", "ter01sec", &FolderTable::SRTM01TerFolder, &FolderTable::SRTM01TerFolders},
        {"gGlobeDIR", "globe", &FolderTable::GlobeFolder, &FolderTable::GlobeFolders},
        {"FCCTerFolder", "fccter", &FolderTable::FCCTerFolder, &FolderTable::FCCTerFolders},
    };
    for (const Case& c : cases) {
        const QString user = FolderTable::UserFolder() + "/" + c.sub;
        EXPECT_EQ((t.*c.one)(), user) << c.key;
        EXPECT_EQ((t.*c.list)(), (QStringList{user, tmp.filePath(QString("install/data/") + c.sub)})) << c.key;
        EXPECT_EQ(t.TerrainFolders(c.key), (t.*c.list)()) << c.key;
    }
    EXPECT_TRUE(t.TerrainFolders("CacheFolder").isEmpty());

    t.SetFolder("ResourceFolder", tmp.filePath("res/"));
    s.SaveSetting("Common", "folders", "HRPOPFOLDER", tmp.filePath("pop12"));
    EXPECT_EQ(t.ResourceFolder(), tmp.filePath("res"));
    EXPECT_EQ(t.SRTM01TerFolders().back(), tmp.filePath("res/ter01sec"));
    EXPECT_EQ(t.GlobeFolders(), (QStringList{FolderTable::UserFolder() + "/globe", tmp.filePath("res/globe")}));
    EXPECT_EQ(t.PopGridPath2010(), tmp.filePath("pop12"));
    // A 3" folder the user set takes the place of the user's default; the
    // package's folder is still read after it.
    t.SetFolder("USGSTerFolder", tmp.filePath("mine/"));
    EXPECT_EQ(t.USGSTerFolder(), tmp.filePath("mine"));
    EXPECT_EQ(t.USGSTerFolders(), (QStringList{tmp.filePath("mine"), tmp.filePath("res/terrain")}));
    // Set to the package's folder itself, it is searched once.
    t.SetFolder("FCCTerFolder", tmp.filePath("res/fccter"));
    EXPECT_EQ(t.FCCTerFolders(), QStringList{tmp.filePath("res/fccter")});
    EXPECT_EQ(s.GetSetting("Common", "Folders", "ResourceFolder"), tmp.filePath("res/"));
    FolderTable::SetDataFolder(QString());
    EXPECT_FALSE(FolderTable::DataFolder().isEmpty());
}

TEST(SettingsStore, FileThatIsNotTextIsMovedAsideAndDefaultsUsed)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        bool damaged;
    };
    const Case cases[] = {
        {"NUL bytes", QByteArray("[Settings]\ngabby=False\n\0\0\0binary", 30), true},
        {"not UTF-8", QByteArray("[Settings]\ngabby=\xff\xfe\xfa\n"), true},
        {"plain text", QByteArray("[Settings]\ngabby=False\n"), false},
        {"accented text", QByteArray("[Settings]\ncity=Montr\xc3\xa9" "al\n"), false},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        SettingsStore store(dir.path());
        const QString file = store.filePath("Orbalyx");
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        QStringList told;
        SettingsStore::SetDamagedFileHandler([&](const QString& path, const QString& movedTo) {
            told << path << movedTo;
        });
        const QString gabby = store.GetSetting("Orbalyx", "Settings", "gabby", "True");
        SettingsStore::SetDamagedFileHandler({});
        if (!c.damaged) {
            EXPECT_TRUE(told.isEmpty()) << c.what;
            EXPECT_FALSE(QFile::exists(file + ".bad")) << c.what;
            continue;
        }
        EXPECT_EQ(gabby, "True") << c.what;   // the default
        EXPECT_EQ(told, (QStringList{file, file + ".bad"})) << c.what;
        QFile bad(file + ".bad");
        ASSERT_TRUE(bad.open(QIODevice::ReadOnly)) << c.what;
        EXPECT_EQ(bad.readAll(), c.bytes) << c.what;   // kept whole for the user
        // Settings are written again to a fresh file.
        store.SaveSetting("Orbalyx", "Settings", "gabby", "False");
        SettingsStore again(dir.path());
        EXPECT_EQ(again.GetSetting("Orbalyx", "Settings", "gabby"), "False") << c.what;
    }
}

TEST(SettingsStore, UnwritableFolderKeepsWritesInMemoryWhenAskedAndTellsOnce)
{
    QTemporaryDir tmp;
    // Nothing can be made below a plain file: unwritable even for the superuser.
    FileTools::WriteFileAtomic(tmp.filePath("blocker"), "x");
    const QString folder = tmp.filePath("blocker/orbalyx");
    SettingsStore s(folder);
    EXPECT_THROW(s.SaveSetting("Orbalyx", "Settings", "first", "1"), FileError);
    EXPECT_FALSE(s.HasSetting("Orbalyx", "Settings", "first"));
    EXPECT_FALSE(s.WritesKeptInMemory());

    QStringList told;
    s.KeepWritesInMemoryWhenUnwritable([&](const QString& f, const QString& reason) {
        told << f;
        EXPECT_FALSE(reason.isEmpty());
    });
    s.SaveSetting("Orbalyx", "Settings", "gabby", false);
    s.SaveSetting("Common", "Folders", "Temp", "/tmp/run");
    {
        SettingsStore::Batch batch(s);
        s.SaveSetting("Orbalyx", "Display", "gColWidth0", 1200);
        EXPECT_NO_THROW(batch.Commit());
    }
    s.DeleteSetting("Orbalyx", "Settings", "gabby");

    EXPECT_EQ(told, QStringList{folder});
    EXPECT_TRUE(s.WritesKeptInMemory());
    EXPECT_EQ(s.GetSetting("Common", "Folders", "Temp"), "/tmp/run");
    EXPECT_EQ(s.GetSetting("Orbalyx", "Display", "gColWidth0"), "1200");
    EXPECT_FALSE(s.HasSetting("Orbalyx", "Settings", "gabby"));
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A settings file on a real small disk that fills, under the file-size limit,
// or in a folder made read-only: the write fails with the file and the
// system's reason in words, the old file is left whole and nothing half
// written beside it; with the program's handler set, the value is kept in
// memory and the handler is told the same reason.
TEST(SettingsStore, AWriteThatMeetsAFaultKeepsTheOldFileWholeAndSaysWhy)
{
    QTemporaryDir tmp;
    for (const DiskFaultCase& c : kDiskFaults) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(tmp.filePath(QString("small%1").arg(int(c.fault))), 1024 * 1024);
        if (!disk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        const QString folder = disk.folder() + "/orbalyx";
        const QString ini = folder + "/Orbalyx.ini";
        {
            SettingsStore before(folder);
            SettingsStore::Batch batch(before);
            for (int i = 0; i < 300; ++i)
                before.SaveSetting("Orbalyx", "Display", QString("gColWidth%1").arg(i), 1000 + 7 * i);
            batch.Commit();
        }
        const QByteArray old = FileTools::ReadFile(ini);
        ASSERT_GT(old.size(), 4000);
        const QString large(60000, QChar('w'));   // grows the file past what the fault leaves

        // A failing disk: every write and sync of this process refused.
        DiskFaultOn on(disk, c.fault, {8 * 1024, 40000, "write,pwrite64,fsync,fdatasync"});
        ASSERT_NE(on.laid(), DiskFaultOn::Failed);
        if (on.laid() == DiskFaultOn::NoStrace)
            GTEST_SKIP() << "strace cannot trace this process here";
        SettingsStore s(folder);
        QString thrown;
        int number = 0;
        try {
            s.SaveSetting("Orbalyx", "Settings", "ReportOwnerLine", large);
        } catch (const FileError& e) {
            thrown = QString::fromUtf8(e.what());
            number = e.systemError();
        }
        QStringList told;
        s.KeepWritesInMemoryWhenUnwritable([&](const QString& f, const QString& reason) { told << f << reason; });
        s.SaveSetting("Orbalyx", "Settings", "gDataFile", large);
        const QString kept = s.GetSetting("Orbalyx", "Settings", "gDataFile");
        ASSERT_TRUE(on.Lift());

        EXPECT_TRUE(thrown.contains(SystemWords(c.reason))) << thrown.toStdString();
        EXPECT_TRUE(thrown.contains(ini)) << thrown.toStdString();
        EXPECT_NE(number, 0);
        ASSERT_EQ(told.size(), 2);
        EXPECT_EQ(told[0], folder);
        EXPECT_TRUE(told[1].contains(SystemWords(c.reason)) && told[1].contains(ini)) << told[1].toStdString();
        EXPECT_EQ(kept, large);
        EXPECT_TRUE(FileTools::ReadFile(ini) == old) << "size now " << QFileInfo(ini).size();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" | "), "Orbalyx.ini | Orbalyx.ini.lock");
        EXPECT_EQ(SettingsStore(folder).GetSetting("Orbalyx", "Display", "gColWidth299"), QString::number(1000 + 7 * 299));
    }
}

// A program killed (SIGKILL) in the middle of writing the settings, its sync held by strace so
// that the kill lands there: the INI is the old file whole, and what the killed writer left beside
// it goes at the next write.
TEST(SettingsStore, AWriterKilledMidWriteLeavesTheOldFileWholeAndItsTemporaryGoes)
{
    QTemporaryDir tmp;
    const QString ini = tmp.filePath("Orbalyx.ini");
    SettingsStore(tmp.path()).SaveSetting("Orbalyx", "Settings", "gDataFile", "/data/old");
    const QByteArray old = FileTools::ReadFile(ini);
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c = 0;
        if (::read(go[0], &c, 1) == 1)
            SettingsStore(tmp.path()).SaveSetting("Orbalyx", "Settings", "gDataFile", "/data/new");
        ::_exit(0);
    }
    ::close(go[0]);
    int status = 0;
    {
        FailingCalls held("fsync,fdatasync", "delay_enter=60000000", {}, "1+", child);
        if (!held.attached()) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            GTEST_SKIP() << "strace cannot trace the writer here";
        }
        ASSERT_EQ(::write(go[1], "w", 1), 1);
        bool writing = false;
        for (int i = 0; i < 6000 && !writing; ++i) {
            writing = !FileTools::TemporariesOf(ini).isEmpty();
            if (!writing)
                ::usleep(10000);
        }
        ::kill(child, SIGKILL);
        held.Stop();   // the end of a traced writer reaches its parent once strace lets go
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(writing) << "the writer never began";
    }
    ::close(go[1]);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(FileTools::ReadFile(ini) == old) << FileTools::ReadFile(ini).toStdString();
    EXPECT_EQ(FileTools::TemporariesOf(ini).size(), 1);
    SettingsStore(tmp.path()).SaveSetting("Orbalyx", "Settings", "gRecent", "1");
    EXPECT_TRUE(FileTools::TemporariesOf(ini).isEmpty()) << FileTools::TemporariesOf(ini).join(' ').toStdString();
    EXPECT_EQ(SettingsStore(tmp.path()).GetSetting("Orbalyx", "Settings", "gDataFile"), "/data/old");
}

// A title is a client's text (the path-loss server stores a request and its windows' places
// under the title a client sets): however long, it never makes a file name the system refuses,
// two long titles keep two files, and titles still compare without regard to case.
TEST(SettingsStore, LongTitlesKeepWorkingAndApart)
{
    QTemporaryDir tmp;
    SettingsStore s(tmp.path());
    const QString a = QString(300, QLatin1Char('A')) + QStringLiteral("-one");
    const QString b = QString(300, QLatin1Char('A')) + QStringLiteral("-two");
    const QString wide = QString(200, QChar(0x00E9));  // 400 bytes of UTF-8
    struct Case { QString title; const char* value; };
    const Case cases[] = {{a, "1"}, {b, "2"}, {wide, "3"}, {QString(255, QLatin1Char('x')), "4"}};
    for (const Case& c : cases) {
        EXPECT_NO_THROW(s.SaveSetting(c.title, "FormPosition", "frmPropQueue", c.value)) << c.title.size();
        EXPECT_LE(QFileInfo(s.filePath(c.title)).fileName().toUtf8().size(), 130);
    }
    for (const Case& c : cases) EXPECT_EQ(s.GetSetting(c.title, "FormPosition", "frmPropQueue"), c.value);
    EXPECT_EQ(s.GetSetting(a.toLower(), "FormPosition", "frmPropQueue"), "1");
    // A short title keeps the file name it always had.
    EXPECT_EQ(QFileInfo(s.filePath("Orbalyx")).fileName(), "Orbalyx.ini");
}

// A write reads the file once (under the lock, for what other processes wrote) and not again
// after writing it: memory already holds what was written. On a file of many sections that
// halves the work of every write.
TEST(SettingsStore, AWriteReadsTheFileOnce)
{
    QTemporaryDir tmp;
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "[Part" + QByteArray::number(i) + "]\nKey=" + QByteArray::number(i) + "\n";
    FileTools::WriteFileAtomic(SettingsStore(tmp.path()).filePath("Many"), text);
    SettingsStore s(tmp.path());
    std::uint64_t before = SettingsStore::NameSteps();
    ASSERT_EQ(s.GetSections("Many").size(), 20000);
    const double read = static_cast<double>(SettingsStore::NameSteps() - before);
    before = SettingsStore::NameSteps();
    s.SaveSetting("Many", "Part7", "Added", "1");
    const double write = static_cast<double>(SettingsStore::NameSteps() - before);
    EXPECT_LT(write, 1.5 * read);
    // What the write left in memory is what the file says.
    EXPECT_EQ(s.GetSetting("Many", "Part7", "Added"), "1");
    EXPECT_EQ(SettingsStore(tmp.path()).GetSetting("Many", "part7", "added"), "1");
    EXPECT_EQ(SettingsStore(tmp.path()).GetSections("Many").size(), 20000);
    // And a later change by another process is still seen.
    SettingsStore(tmp.path()).SaveSetting("Many", "Part8", "Other", "2");
    EXPECT_EQ(s.GetSetting("Many", "Part8", "Other"), "2");
}

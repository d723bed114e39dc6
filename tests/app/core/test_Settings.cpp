// Settings values, folders and display-field tables.
#include "StartupFixture.h"

#include "app/core/IPopulationSource.h"
#include "app/core/StartupAbort.h"
#include "app/core/StoredFlags.h"
#include "app/core/modSettings.h"
#include "app/core/modLookupTables.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>
#include <iterator>

using SettingsTest = StartupFixture;

namespace {
void prepareFolders(const QString& install, const QString& user)
{
    Globals().gInstallFolder = install;
    Globals().gUserFolder = user;
}
} // namespace

TEST_F(SettingsTest, DefaultsWhenNothingIsStored)
{
    LoadRegSettings();
    const auto& g = Globals();
    EXPECT_TRUE(g.gDataFile.isEmpty());
    EXPECT_FALSE(g.gDBoptLoadOnStartup);
    EXPECT_TRUE(g.gDBoptMRUDef);
    EXPECT_TRUE(g.gDBoptUseLocal);
    EXPECT_TRUE(g.gabby);
    EXPECT_EQ(g.gGPStgtColor, 0xFFFFFF);
    EXPECT_TRUE(g.gUpdateServerURL.isEmpty());
}

TEST_F(SettingsTest, StoredValuesAreReadWhateverTheKeyCase)
{
    struct Case {
        const char* key;
        const char* value;
    };
    const Case stored[] = {{"GDBOPTUSELOCAL", "0"},  {"gdboptmrudef", "0"},   {"gDBoptLoadOnStartup", "1"},
                           {"GDATAFILE", "a.fmd"},   {"Gabby", "False"},      {"gGPStgtColor", "255"},
                           {"gUpdateServerURL", " http://127.0.0.1:1/db/ "}};
    for (const auto& c : stored)
        store->SaveSetting("Orbalyx", "settings", c.key, c.value);
    LoadRegSettings();
    const auto& g = Globals();
    EXPECT_FALSE(g.gDBoptUseLocal);
    EXPECT_FALSE(g.gDBoptMRUDef);
    EXPECT_TRUE(g.gDBoptLoadOnStartup);
    EXPECT_EQ(g.gDataFile, "a.fmd");
    EXPECT_FALSE(g.gabby);
    EXPECT_EQ(g.gGPStgtColor, 255);
    EXPECT_EQ(g.gUpdateServerURL, "http://127.0.0.1:1/db/");
}

TEST_F(SettingsTest, SaveWritesFlagsAsOneOrZero)
{
    auto& g = Globals();
    g.gDBoptLoadOnStartup = true;
    g.gDBoptMRUDef = false;
    g.gDBoptUseLocal = false;
    g.gDataFile = "2011_Jan_05.fmd";
    SaveRegSettings();
    EXPECT_EQ(store->GetSetting("Orbalyx", "Settings", "gDBoptLoadOnStartup"), "1");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Settings", "gDBoptMRUDef"), "0");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Settings", "gDBoptUseLocal"), "0");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Settings", "gDataFile"), "2011_Jan_05.fmd");
}

TEST_F(SettingsTest, DatabaseFolderIsWrittenBackButNotTheLastJobsFolder)
{
    prepareFolders(install, user);
    LoadFolders();
    const QString configuredJobs = Globals().gJobDIR;
    // Opening a job moves the job folder and choosing a database moves the
    // database folder, in memory; only the database folder outlives the run.
    Globals().gJobDIR = "/elsewhere/jobs";
    Globals().DatabaseFolder = "/data/fcc";
    SaveRegSettings();
    EXPECT_EQ(store->GetSetting("Orbalyx", "Folders", "DatabaseFolder"), "/data/fcc");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Folders", "gJobDIR"), configuredJobs);
}

TEST_F(SettingsTest, FolderDefaultsAreWrittenBackAndStoredFoldersKept)
{
    prepareFolders(install, user);
    const QString myJobs = QDir(root.path()).filePath("myjobs");
    store->SaveSetting("Orbalyx", "Folders", "gJobDIR", myJobs);
    LoadFolders();
    const auto& g = Globals();
    EXPECT_EQ(g.gJobDIR, myJobs);
    EXPECT_EQ(g.CoverageFolder, myJobs);   // empty coverage folder takes the job folder
    EXPECT_EQ(g.DatabaseFolder, QDir(user).filePath("Database"));
    // The conductivity maps ship with no package: the user's own folder.
    EXPECT_EQ(g.M3Folder, QDir(user).filePath("M3"));
    EXPECT_EQ(g.gResourceFolder, install);
    EXPECT_EQ(store->GetSetting("Orbalyx", "Folders", "DatabaseFolder"), g.DatabaseFolder);
    EXPECT_EQ(store->GetSetting("Common", "Folders", "CoverageFolder"), myJobs);
    EXPECT_EQ(store->GetSetting("Common", "Folders", "ResourceFolder"), install);
    EXPECT_TRUE(QFileInfo(g.gCacheFolder).isDir());
}

TEST_F(SettingsTest, CacheFolderEndsInItsName)
{
    struct Case {
        const char* setting;
        const char* expected;
    };
    const Case cases[] = {{"/var/cache", "/var/cache/qvXCache"},
                          {"/var/cache/qvXCache", "/var/cache/qvXCache"},
                          {"/var/cache/qvXCache/", "/var/cache/qvXCache"},
                          {"/var/cache/qvxcache", "/var/cache/qvxcache"}};
    for (const auto& c : cases)
        EXPECT_EQ(CacheFolderFrom(c.setting), c.expected) << c.setting;
}

TEST_F(SettingsTest, StaleResourceFolderYieldsToTheInstallation)
{
    prepareFolders(install, user);
    store->SaveSetting("Common", "Folders", "ResourceFolder", "/no/such/folder");
    LoadFolders();
    EXPECT_EQ(Globals().gResourceFolder, install);
    EXPECT_TRUE(boxes->asked().empty());
}

TEST_F(SettingsTest, MissingResourceFolderAsksAndNoEndsTheProgram)
{
    prepareFolders(QDir(root.path()).filePath("absent"), user);
    boxes->QueueAnswer(vbNo);
    EXPECT_THROW(LoadFolders(), StartupAbort);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].text, "Resources Directory Not Found!\r\nAttempt to Locate?");
    EXPECT_EQ(boxes->asked()[0].title, "Program Configuration Error");
    EXPECT_EQ(boxes->asked()[0].buttons & 7, vbYesNo);
}

TEST_F(SettingsTest, DisplayTablesLoadDefaultsAndRoundTrip)
{
    std::vector<DispField_Type> fields(4);
    const DisplayFieldTable table{"gMapdisp", "gMapdispOrdr", "gMapColWidth", &fields};
    store->SaveSetting("Orbalyx", "Display", "gMapDisp1", "False");   // other spelling of the key
    RegisterDisplayFieldTable(table);
    InitDisp_FieldNames();
    EXPECT_TRUE(fields[0].Disp);
    EXPECT_FALSE(fields[1].Disp);
    // Default order: the number of shown entries before n.
    EXPECT_EQ(fields[0].DispOrdr, 0);
    EXPECT_EQ(fields[1].DispOrdr, 1);
    EXPECT_EQ(fields[2].DispOrdr, 1);
    EXPECT_EQ(fields[3].DispOrdr, 2);
    EXPECT_EQ(fields[3].ColWidth, 0);

    fields[3].ColWidth = 1440;
    SaveRegSettings();
    EXPECT_EQ(store->GetSetting("Orbalyx", "Display", "gMapColWidth3"), "1440");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Display", "gMapdisp1"), "False");
    EXPECT_EQ(store->GetSetting("Orbalyx", "Display", "gMapdispOrdr2"), "1");
    ClearDisplayFieldTables();
}

TEST_F(SettingsTest, DisplayValueThatDoesNotConvertEndsTheLoad)
{
    std::vector<DispField_Type> fields(3);
    store->SaveSetting("Orbalyx", "Display", "gdispOrdr1", "first");
    EXPECT_THROW(LoadDisplayFields({"gdisp", "gdispOrdr", "gColWidth", &fields}), std::runtime_error);
}

TEST_F(SettingsTest, AStoreThatCannotBeWrittenDoesNotStopTheSave)
{
    SettingsStore broken(UnmakeablePath("config"));
    SetSettingsStoreForTesting(&broken);
    std::vector<DispField_Type> fields(2);
    RegisterDisplayFieldTable({"gdisp", "gdispOrdr", "gColWidth", &fields});
    Globals().gDataFile = "2011_Jan_05.fmd";
    EXPECT_NO_THROW(SaveRegSettings());
    // Logged, and the user is told (never asked) at shutdown.
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.startsWith("Your settings could not be saved:"));
    EXPECT_EQ(boxes->asked()[0].buttons, vbOKOnly + vbExclamation);
    ClearDisplayFieldTables();
    SetSettingsStoreForTesting(store.get());
}

TEST_F(SettingsTest, StaleDataFoldersFallBackToTheResourceFoldersOwn)
{
    prepareFolders(install, user);
    const QString kept = QDir(root.path()).filePath("mymaps");
    QDir().mkpath(kept);
    struct Case {
        const char* section;
        const char* key;
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        // A clone moved elsewhere leaves paths into folders that are gone (the
        // maps' folder is then no choice at all: the user's own is used).
        {"Folders", "M3Folder", "/old/clone/data/M3", QString()},
        {"Folders", "ShapefileFolder", "/old/clone/data/Shapefiles", QDir(user).filePath("Shapefiles")},
        {"Contour", "Con_AntDescript", "/old/clone/db/2020_Jan_01.fam", QDir(install).filePath("fcc.fam")},
        // A folder that exists stays the user's choice.
        {"Folders", "M3Folder", kept, kept},
    };
    for (const Case& c : cases) {
        store->SaveSetting("Orbalyx", c.section, c.key, c.stored);
        LoadFolders();
        EXPECT_EQ(store->GetSetting("Orbalyx", c.section, c.key), c.expected) << c.key;
    }
    EXPECT_EQ(Globals().M3Folder, kept);
    EXPECT_EQ(Globals().ShapefileFolder, QDir(user).filePath("Shapefiles"));
}

// The conductivity maps a user must fetch go in the user's own folder, which
// is read first; a copy put in the resource folder for every user of the
// machine serves while the user's folder holds none; the resource folder's M3
// stored by an earlier version as its default is no choice of the user's.
TEST_F(SettingsTest, TheConductivityMapsAreTheUsersFolderFirst)
{
    prepareFolders(install, user);
    const QString mine = QDir(user).filePath("M3"), shipped = QDir(install).filePath("M3");
    const QString chosen = QDir(root.path()).filePath("maps/conductivity");
    QDir().mkpath(chosen);
    const auto put = [](const QString& folder) {
        QDir().mkpath(folder);
        QFile f(QDir(folder).filePath("M3DATA.BIN"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    struct Case {
        const char* what;
        bool inShipped, inMine;
        QString stored;
        QString expected;
    };
    const Case cases[] = {
        {"no map anywhere", false, false, QString(), mine},
        {"the old default stored, no map", false, false, shipped, mine},
        {"a map for every user only", true, false, QString(), shipped},
        {"the old default stored, a map for every user", true, false, shipped, shipped},
        {"the user's own beside one for every user", true, true, QString(), mine},
        {"a folder the user chose", true, true, chosen, chosen},
    };
    for (const Case& c : cases) {
        QDir(shipped).removeRecursively();
        QDir(mine).removeRecursively();
        if (c.inShipped)
            put(shipped);
        if (c.inMine)
            put(mine);
        if (c.stored.isEmpty())
            store->DeleteSetting("Orbalyx", "Folders", "M3Folder");
        else
            store->SaveSetting("Orbalyx", "Folders", "M3Folder", c.stored);
        LoadFolders();
        EXPECT_EQ(Globals().M3Folder, c.expected) << c.what;
        // Only the user's own choice is kept in the settings.
        EXPECT_EQ(store->GetSetting("Orbalyx", "Folders", "M3Folder"), c.stored == chosen ? chosen : QString()) << c.what;
    }
    QDir(shipped).removeRecursively();
}

TEST_F(SettingsTest, SettingsThatCannotBeSavedAreToldOnce)
{
    // The settings file's name taken by a folder: nothing can be written there.
    QDir().mkpath(store->filePath("Orbalyx"));
    for (int i = 0; i < 2; ++i) {
        Globals().gDataFile = QStringLiteral("x%1.fmd").arg(i);
        SaveRegSettings();
    }
    int told = 0;
    for (const auto& a : boxes->asked())
        if (a.text.startsWith("Your settings could not be saved:"))
            ++told;
    EXPECT_EQ(told, 1);
    std::ifstream in(modErrorTrap::ErrorLogPath());
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("modFMdb:SaveRegSettings:1"), std::string::npos);
}

TEST(FMClassTable, OneLookupForEveryCaller)
{
    struct Case {
        const char* text;
        int number;
    };
    // The class numbers of the FM class table (0 L2 ... 17 C*); "x2"/"x3" are never reached.
    const Case cases[] = {{"L2", 0}, {" c3 ", 8}, {"DB", 16}, {"C*", 17}, {"\tA\t", 4},
                          {"x2", -1}, {"X3", -1}, {"", -1}, {"Q", -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ClassStrToNum(QString::fromLatin1(c.text)), c.number) << c.text;
        EXPECT_EQ(ClassStrToNum(std::string_view(c.text)), c.number) << c.text;
    }
    InitClasses();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(FMClassName(i).toStdString(), std::string(kFMClassText[static_cast<std::size_t>(i)]));
}

// The international class of each domestic FM class: the class pairs of the
// US agreements with Canada and Mexico (C3 goes with B1, C2 with B, C0 with C,
// the D classes with D); a class outside the list has none.
TEST(FMClassTable, InternationalClassOfEachClass)
{
    struct Case {
        const char* cls;
        const char* intl;
    };
    const Case cases[] = {{"D", "D"},   {"DM", "D"},  {"DB", "D"},  {"DX", "D"},  {"L2", "L2"}, {"L1", "L1"},
                          {"A3", "A"},  {"A", "A"},   {" a ", "A"}, {"B1", "B1"}, {"C3", "B1"}, {"B", "B"},
                          {"C2", "B"},  {"C1", "C1"}, {"C0", "C"},  {"C", "C"},   {"AA", ""},   {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(IntlClassOfClass(QString::fromLatin1(c.cls)), QString::fromLatin1(c.intl)) << c.cls;
}

// Whole-number settings: a stored value that no integer of the range holds
// falls back to the default and is logged once, never converted (1e308 and
// 2147483648 were undefined behaviour in a plain cast).
TEST_F(SettingsTest, WholeNumberSettingsOutOfRangeFallBackAndAreLoggedOnce)
{
    modErrorTrap::ResetForTests();
    ResetSettingRangeLog();
    struct Case {
        const char* stored;
        long long lo, hi, def, expected;
        bool logged;
    };
    const Case cases[] = {
        {"1e308", 0, 32767, 0, 0, true},
        {"2147483648", 1, 7, 5, 5, true},
        {"2147483648", 0, 2147483647, 9, 9, true},
        {"-1", 0, 0xFFFFFF, 255, 255, true},
        {"1e400", 0, 100, 4, 4, true},   // beyond a double
        {"1e-400", 0, 100, 4, 4, true},  // nearer 0 than a double holds, not 0
        {"abc", 0, 100, 4, 4, true},
        {"0", 0, 100, 4, 0, false},
        {" -0.0e3", -5, 100, 4, 0, false},
        {"7", 1, 7, 5, 7, false},
        {"6.9", 1, 7, 5, 6, false},       // cut toward zero, as the reads always were
        {"3 km", 1, 7, 5, 5, true},       // the whole text is the number, not its head
        {"2OOO", 0, 9999, 5, 5, true},    // letters O
        {"00x10", 0, 100, 5, 5, true},
        {"5abc", 0, 100, 7, 7, true},
        {"12,5", 0, 100, 7, 7, true},
        {"+95", 0, 100, 7, 95, false},
        {" \t95 ", 0, 100, 7, 95, false},
        {"", 1, 7, 5, 5, false},          // nothing stored is no damage
    };
    // Only what this test appends counts: the log may hold earlier runs.
    const auto logText = [] {
        std::ifstream in(modErrorTrap::ErrorLogPath());
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::size_t before = logText().size();
    int n = 0;
    for (const Case& c : cases) {
        const QString key = QStringLiteral("k%1").arg(++n);
        store->SaveSetting("Orbalyx", "Range", key, c.stored);
        EXPECT_EQ(SettingInt("Orbalyx", "Range", key, c.def, c.lo, c.hi), c.expected) << c.stored;
        EXPECT_EQ(SettingInt("Orbalyx", "Range", key, c.def, c.lo, c.hi), c.expected) << c.stored;
        const std::string log = logText().substr(before);
        const std::string name = "[Range] " + key.toStdString() + " =";
        std::size_t count = 0;
        for (std::size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1))
            ++count;
        EXPECT_EQ(count, c.logged ? 1u : 0u) << c.stored << "\n" << log;
    }
}

// A stored choice is read by its one reader as the engines take it: a whole
// number that is one of its values, an older writer's number as the value it
// stood for, a source code within its range; any other text takes the default
// (the census year: the 2000 set, as the census module always took it).
TEST_F(SettingsTest, StoredChoicesReadAsTheEnginesTakeThem)
{
    struct Case {
        const storedflags::Choice& choice;
        const char* text;   // nullptr: nothing stored
        int read;
    } cases[] = {
        {storedflags::kConRadials, "72", 72},      {storedflags::kConRadials, "100", 360},
        {storedflags::kConRadials, "72.0", 72},    {storedflags::kConRadials, "72.5", 360},
        {storedflags::kConDefault, "1", 0},        {storedflags::kConDefault, "7", 7},
        {storedflags::kConDefault, "11", 0},       {storedflags::kConDefault, " 4 ", 4},
        {storedflags::kConTerrain, "0", 1},        {storedflags::kConTerrain, "8", 8},
        {storedflags::kConTerrain, "-3", 1},       {storedflags::kCondSource, "3", 3},
        {storedflags::kCondSource, "4", 0},        {storedflags::kCondSource, "R2", 0},
        {storedflags::kCurrentCensus, "3", 1},     {storedflags::kCurrentCensus, "x", 1},
        {storedflags::kCurrentCensus, "0", 1},     {storedflags::kCurrentCensus, "2", 2},
        {storedflags::kConUserCurve, nullptr, 0},  {storedflags::kConUserCurve, "1", 1},
        {storedflags::kConTranslatorZone, "2", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.choice.key) + "=" + (c.text ? c.text : "(none)"));
        if (c.text)
            Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(c.choice.section),
                                   QString::fromLatin1(c.choice.key), QString::fromLatin1(c.text));
        else
            Settings().DeleteSetting(Globals().AppTitle, QString::fromLatin1(c.choice.section),
                                     QString::fromLatin1(c.choice.key));
        EXPECT_EQ(storedflags::Read(c.choice), c.read);
    }
    // The census year unstored is the census set up.
    const std::int32_t inUse = gCurrentCensus;
    Settings().DeleteSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CurrentCensus"));
    gCurrentCensus = 2;
    EXPECT_EQ(storedflags::Read(storedflags::kCurrentCensus), 2);
    gCurrentCensus = 1;
    EXPECT_EQ(storedflags::Read(storedflags::kCurrentCensus), 1);
    gCurrentCensus = inUse;
    // A combo box built at run time names each item's value in its data.
    EXPECT_EQ(storedflags::ComboValue(storedflags::kConTerrain, 0, QVariant(8)), 8);
    EXPECT_EQ(storedflags::ComboValue(storedflags::kConTerrain, 0, QVariant()), std::nullopt);
    EXPECT_EQ(storedflags::ComboValue(storedflags::kConRadials, 4), 72);
}

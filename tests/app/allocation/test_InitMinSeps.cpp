// Start-up loading of the separation files: per-user rewrite, failures of a
// missing or malformed file, the LPFM/LPTV6 diagnostic, and repeat starts.
#include "app/allocation/modMinSep.h"
#include "app/core/AppFolders.h"
#include "app/core/modStartup.h"
#include "platform/ui/MsgBox.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QTemporaryDir>

#include <fstream>

using namespace minsep;
namespace fs = std::filesystem;

namespace {

// Tests read from this folder only. They damage the copies that the fixture makes in a temporary
// folder.
const fs::path kShippedSeps = fs::path(ORBALYX_DATA_DIR) / "separations";

// Returns the raw bytes without judging them, in contrast to the overload that takes a file spec
// and reports a status. A file that cannot be opened gives an empty vector.
std::vector<std::uint8_t> ReadSepFile(const fs::path& p)
{
    // Binary mode keeps the platform from translating bytes that look like line ends, which would
    // shift every offset used below.
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so a shortened vector gives a shortened file. The stream closes on
// return, and the bytes are on disk before the caller loads them.
void WriteAll(const fs::path& p, const std::vector<std::uint8_t>& b)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Gives each test its own full set of installed files in source and a per-user folder that does
// not exist yet. The loader has to create that folder itself.
class InitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        modMinSep::ResetForTests();
        modMinSep::SetLogSink([this](const std::string& s) { log.push_back(s); });
        // A fixed answer keeps the expected separations independent of any setting held elsewhere.
        modMinSep::SetCZasC0Reader([] { return false; });
        source = fs::path(srcDir.path().toStdString());
        user = fs::path(userDir.path().toStdString()) / "separations";
        for (const auto& fileSpec : kReadFiles)
            fs::copy_file(kShippedSeps / std::string(fileSpec.name), source / std::string(fileSpec.name));
    }
    void TearDown() override
    {
        modMinSep::ResetForTests();
        // Some tests point the application folders at temporary directories that vanish with the
        // fixture, so the overrides must not outlive the test.
        AppFolders::ResetOverrides();
    }

    QTemporaryDir srcDir, userDir;
    fs::path source, user;
    std::vector<std::string> log;
};

// A proposed station of the given class on channel 250, outside the reserved channels 201-220. A
// test that needs a reserved channel overwrites it.
FMStation_Type Prop(int cls)
{
    FMStation_Type s;
    s.station_class_num = static_cast<std::int16_t>(cls);
    s.station_channel = 250;
    return s;
}

// A domestic station: no border code is set, and r gives its channel relation to the proposed one.
// The Canadian case below starts from this and adds the border fields.
FMStation_Type Dom(int cls, int r)
{
    FMStation_Type s;
    s.service = "FM";
    s.station_class_num = static_cast<std::int16_t>(cls);
    s.chan_adj = static_cast<std::int16_t>(r);
    return s;
}

}  // namespace

TEST_F(InitTest, NormalStartRewritesAllNineFilesIntoTheUserFolderOnly)
{
    const auto before = ReadSepFile(source / "MS207US.DAT");
    const auto report = modMinSep::LoadMinSeps(source, user);
    EXPECT_TRUE(report.ok());
    EXPECT_TRUE(report.problems.empty());
    EXPECT_TRUE(report.writeFailures.empty());
    // Reads each rewritten file back and compares it with the table in memory, so the copies must
    // hold the values as they stand after loading.
    for (const auto& fileSpec : kReadFiles) {
        const auto res = ReadSepFile(fileSpec, user / std::string(fileSpec.name));
        EXPECT_EQ(res.status, SepReadStatus::Ok) << fileSpec.name;
        EXPECT_EQ(res.body, modMinSep::Tables().get(fileSpec.table)) << fileSpec.name;
    }
    EXPECT_EQ(fs::file_size(user / "MSTV.DAT"), 530u);
    EXPECT_EQ(ReadSepFile(source / "MS207US.DAT"), before);  // the installed file is never written
}

// The second start reads the copies that the first one wrote and writes them again. Loading must
// therefore change nothing in a table it has already processed, or the files would drift from
// start to start.
TEST_F(InitTest, SecondStartLeavesEveryFileByteForByte)
{
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    std::map<std::string, std::vector<std::uint8_t>> first;
    for (const auto& e : fs::directory_iterator(user)) first[e.path().filename().string()] = ReadSepFile(e.path());
    // This has to be a copy: a reference would follow the second load and the last check would
    // compare the tables with themselves.
    const SepTables tables = modMinSep::Tables();
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    for (const auto& [name, bytes] : first) EXPECT_EQ(ReadSepFile(user / name), bytes) << name;
    EXPECT_EQ(modMinSep::Tables(), tables);
}

// One missing file must cost only its own table: the domestic, Mexican and TV lookups go on
// working, and only a lookup that needs the Canadian table is refused.
TEST_F(InitTest, MissingFileMakesOnlyItsTableUnavailable)
{
    fs::remove(source / "MS207CAN.DAT");
    const auto report = modMinSep::LoadMinSeps(source, user);
    EXPECT_FALSE(report.ok());
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].fileName, "MS207CAN.DAT");
    EXPECT_EQ(report.problems[0].status, SepReadStatus::Missing);
    EXPECT_FALSE(modMinSep::Tables().isAvailable(TableId::Canada));
    // The other tables load and their writers run.
    EXPECT_TRUE(modMinSep::Tables().isAvailable(TableId::Mexico));
    EXPECT_EQ(modMinSep::LookupMinSep(Prop(A), Dom(C, CoChannel), 0), 226);
    EXPECT_EQ(modMinSep::LookupTVMinSep(1, 0), 300);
    // A Canadian station is not given a zero separation: the lookup refuses.
    FMStation_Type can = Dom(A, CoChannel);
    // The border code and the international class turn the domestic station into one whose
    // separation comes from the Canadian table.
    can.border_code = "A";
    can.intl_class_num = A;
    can.site = GeoPlace::Nad83(45.0, can.site.Lon());
    EXPECT_THROW(modMinSep::LookupMinSep(Prop(A), can, 0), modMinSep::MinSepUnavailable);
    // No incomplete copy is written for the next start to pick up.
    EXPECT_FALSE(fs::exists(user / "MS207CAN.DAT"));
    EXPECT_TRUE(fs::exists(user / "MS207MEX.DAT"));
}

TEST_F(InitTest, WrongHeadIsFatalForItsTable)
{
    auto bytes = ReadSepFile(source / "MS207PRVI.DAT");
    // The name in the file's head starts at byte 138. Changing a single character there leaves the
    // length as it was, so only the check of the head can reject the file.
    bytes[138] = 'X';
    WriteAll(source / "MS207PRVI.DAT", bytes);
    const auto report = modMinSep::LoadMinSeps(source, user);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].message, "Invalid Min Sep file - MS207PRVI.DAT");
    EXPECT_TRUE(report.problems[0].fatal);
    EXPECT_FALSE(modMinSep::Tables().isAvailable(TableId::PRVI));
}

// Missing entries read as zeros would mean that no separation is required, so a short file must
// make its table unavailable.
TEST_F(InitTest, TruncatedFileIsNotReadAsZeros)
{
    auto bytes = ReadSepFile(source / "MS215US.DAT");
    bytes.resize(3000);
    WriteAll(source / "MS215US.DAT", bytes);
    const auto report = modMinSep::LoadMinSeps(source, user);
    EXPECT_FALSE(report.ok());
    // The third argument chooses the rule: -1 looks in the 73.215 table, which is cut short here,
    // and 0 in the 73.207 table, which still answers with 115 km.
    EXPECT_THROW(modMinSep::LookupMinSep(Prop(A), Dom(A, CoChannel), -1), modMinSep::MinSepUnavailable);
    EXPECT_EQ(modMinSep::LookupMinSep(Prop(A), Dom(A, CoChannel), 0), 115);
}

// This table differs from the others: a wrong head is reported, yet the load counts as good
// because the program can set every entry itself. A caller therefore cannot take ok() to mean that
// there were no problems.
TEST_F(InitTest, WrongHeadOfLpfmTv6FileWritesTheDiagnosticAndGoesOn)
{
    auto bytes = ReadSepFile(source / "MS207LPLPTV6.DAT");
    // Two blanks bring the wrong name to 16 characters, the length of the right one, so no letters
    // of the old name are left behind.
    const std::string wrong = "MS207LPTV6.DAT  ";
    for (std::size_t i = 0; i < wrong.size(); ++i) bytes[138 + i] = static_cast<std::uint8_t>(wrong[i]);
    WriteAll(source / "MS207LPLPTV6.DAT", bytes);

    const auto report = modMinSep::LoadMinSeps(source, user);
    EXPECT_TRUE(report.ok());  // the writer sets all 40 entries
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(report.problems[0].message,
              "Invalid Min Sep file - MS207LPLPTV6.DAT\n Expected MS207LPLPTV6.DAT\n Found      MS207LPTV6.DAT  ");
    // The diagnostic goes into the per-user folder, never a drive root.
    ASSERT_EQ(report.diagnosticFile, user / "minsep_check.txt");
    std::ifstream diag(report.diagnosticFile);
    std::vector<std::string> lines;
    for (std::string l; std::getline(diag, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "MsgBox : Invalid Min Sep file - MS207LPLPTV6.DAT");
    EXPECT_EQ(lines[1], " Expected MS207LPLPTV6.DAT; found MS207LPTV6.DAT  ");
    // The name is printed with its padding: 12 characters and 24 blanks, a field of 36.
    EXPECT_EQ(lines[2], "CoName = Zorvane,Inc." + std::string(24, ' '));
    // Only the 11-character label is compared; the text after it is left open.
    EXPECT_EQ(lines[3].substr(0, 11), "Filename = ");
    EXPECT_EQ(lines[7], "numRecs = 0");
    // The rewritten file passes at the next start.
    FMStation_Type p = Prop(L1);
    // Replaces the channel 250 set by Prop, since the expected value is the one for channel 201.
    p.station_channel = 201;
    FMStation_Type tv;
    tv.service = "LD";
    EXPECT_EQ(modMinSep::LookupMinSep(p, tv, 0), 98);  // 73.825(b), channel 201
    // Forgets the loaded tables, so the next load has to work from files. The installed file still
    // has its wrong head, and a load without problems shows that the rewritten per-user copy was
    // used.
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    EXPECT_TRUE(modMinSep::LoadMinSeps(source, user).problems.empty());
}

// Follows one table entry through three states of the per-user copy: as written, edited, and
// broken.
TEST_F(InitTest, PerUserCopyIsReadFirstAndABadOneIsPassedOver)
{
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    // A user-edited entry that no writer sets (class A1 row) survives.
    auto bytes = ReadSepFile(user / "MS207US.DAT");
    // Entries start after a head of 466 bytes and take two bytes each: entry 0 is at byte 466,
    // entry 10 at 486.
    const std::size_t at = 466 + 2 * static_cast<std::size_t>(FMIndex(A1, A, CoChannel));
    // The low byte comes first, so 111 followed by 0 reads as 111 + 256 * 0 = 111.
    bytes[at] = 111;
    bytes[at + 1] = 0;
    WriteAll(user / "MS207US.DAT", bytes);
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    EXPECT_EQ(modMinSep::Tables().us207[static_cast<std::size_t>(FMIndex(A1, A, CoChannel))], 111);

    // A broken per-user copy: the installed file is used instead.
    bytes.resize(100);
    // At 100 bytes the copy is shorter than its own head. The load still succeeds from the
    // installed file, but the user's 111 is lost and the entry is 115 again.
    WriteAll(user / "MS207US.DAT", bytes);
    // Emptied here so that the last check sees only what this load reports about the broken copy.
    log.clear();
    const auto report = modMinSep::LoadMinSeps(source, user);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(modMinSep::Tables().us207[static_cast<std::size_t>(FMIndex(A1, A, CoChannel))], 115);
    EXPECT_FALSE(log.empty());
}

// The counterpart of the test before: a sound per-user copy loses its priority once the installed
// file is newer.
TEST_F(InitTest, UpdatedInstallationWinsOverAnOlderPerUserCopy)
{
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    // The installation is updated after that start: an entry no writer sets
    // (class A1 row) changes in the installed file, which is now the newer.
    auto bytes = ReadSepFile(source / "MS207US.DAT");
    const std::size_t at = 466 + 2 * static_cast<std::size_t>(FMIndex(A1, A, CoChannel));
    bytes[at] = 120;
    bytes[at + 1] = 0;
    WriteAll(source / "MS207US.DAT", bytes);
    const auto copyTime = fs::last_write_time(user / "MS207US.DAT");
    // The time is set explicitly because both files are written within moments of each other, and
    // a coarse file clock could give them the same time stamp.
    fs::last_write_time(source / "MS207US.DAT", copyTime + std::chrono::seconds(10));
    log.clear();
    ASSERT_TRUE(modMinSep::LoadMinSeps(source, user).ok());
    EXPECT_EQ(modMinSep::Tables().us207[static_cast<std::size_t>(FMIndex(A1, A, CoChannel))], 120);
    // The rewritten copy now carries the new value.
    const auto res = ReadSepFile(FileSpecOf(TableId::US207), user / "MS207US.DAT");
    ASSERT_EQ(res.status, SepReadStatus::Ok);
    EXPECT_EQ(res.body[static_cast<std::size_t>(FMIndex(A1, A, CoChannel))], 120);
}

// Failing to write the copies is reported but is not a failure of the load, and lookups go on from
// memory.
TEST_F(InitTest, UnwritableUserFolderKeepsTheTablesInMemory)
{
    const fs::path blocked = user / "blocked";
    fs::create_directories(user);
    // A regular file now holds the name that the loader needs for its folder, so the folder cannot
    // be created and all nine writes fail. The temporary stream closes at the end of the
    // statement.
    std::ofstream(blocked) << "a file where a folder is needed";
    const auto report = modMinSep::LoadMinSeps(source, blocked);
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.writeFailures.size(), 9u);
    EXPECT_EQ(modMinSep::LookupMinSep(Prop(C), Dom(C, CoChannel), 0), 290);
}

TEST_F(InitTest, InitMinSepsReadsTheResourceFolderAndShowsProblems)
{
    // Removed before the copying below, so the resource folder lacks this file from the beginning.
    fs::remove(source / "MS207MEX.DAT");
    const fs::path res = fs::path(srcDir.path().toStdString()) / "res";
    fs::create_directories(res / "separations");
    // The resource folder lies inside the source folder and turns up in this listing; the test for
    // regular files skips it.
    for (const auto& e : fs::directory_iterator(source))
        if (e.is_regular_file()) fs::copy_file(e.path(), res / "separations" / e.path().filename());
    // InitMinSeps takes no paths. It finds its files in "separations" under each of these two
    // folders, which makes the fixture's user path the place to look for the copies.
    AppFolders::SetResourceFolderOverride(res);
    AppFolders::SetUserFolderOverride(fs::path(userDir.path().toStdString()));
    auto box = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scoped(box);
    EXPECT_FALSE(modMinSep::InitMinSeps());
    ASSERT_EQ(box->asked().size(), 1u);
    EXPECT_TRUE(box->asked()[0].text.startsWith(QStringLiteral("Invalid Min Sep file - MS207MEX.DAT")));
    EXPECT_TRUE(fs::exists(user / "MS207US.DAT"));
}

TEST(MinSepStartup, RunsRightAfterTheClassTable)
{
    modMinSep::RegisterMinSepStartupStep();
    const QStringList steps = StartupStepNames();
    const auto at = steps.indexOf(QStringLiteral("InitMinSeps"));
    // indexOf gives -1 for a missing step, and at 0 there would be no step before it. Either must
    // stop the test before steps[at - 1] is read.
    ASSERT_GE(at, 1);
    EXPECT_EQ(steps[at - 1], QStringLiteral("Classes"));
}

// What the user reads at start-up names the fault each file has: a table cut
// short is incomplete (a copy broken in transfer, to be installed again), a
// table not there is missing.
TEST_F(InitTest, EachFaultOfATableIsNamedAsWhatItIs)
{
    const fs::path res = fs::path(srcDir.path().toStdString()) / "res";
    AppFolders::SetResourceFolderOverride(res);
    AppFolders::SetUserFolderOverride(fs::path(userDir.path().toStdString()));
    struct Case {
        const char* file;
        bool cut;   // cut to 3,000 bytes, else removed
        const char* words;
    } cases[] = {
        {"MS207MEX.DAT", true, "the file is incomplete: "},
        {"MS207MEX.DAT", false, "the file is missing: "},
        {"MS215US.DAT", true, "the file is incomplete: "},
        {"MS207CAN.DAT", false, "the file is missing: "},
    };
    for (const Case& c : cases) {
        // Every case starts from a complete set of files, so the fault of the case before does not
        // carry over.
        fs::remove_all(res);
        fs::create_directories(res / "separations");
        for (const auto& fileSpec : kReadFiles)
            fs::copy_file(source / std::string(fileSpec.name), res / "separations" / std::string(fileSpec.name));
        // Copies written in an earlier pass would be read first and hide the fault. After the
        // MS207MEX.DAT cases, for example, a good MS215US.DAT would already be waiting here.
        fs::remove_all(user);
        const fs::path target = res / "separations" / c.file;
        if (c.cut) {
            auto bytes = ReadSepFile(target);
            bytes.resize(3000);
            WriteAll(target, bytes);
        } else {
            fs::remove(target);
        }
        // A new box for each case keeps the count of messages at one.
        auto box = std::make_shared<ScriptedMsgBoxService>();
        ScopedMsgBoxService scoped(box);
        EXPECT_FALSE(modMinSep::InitMinSeps()) << c.file;
        ASSERT_EQ(box->asked().size(), 1u) << c.file;
        const QString text = box->asked()[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Invalid Min Sep file - ") + QString::fromLatin1(c.file)))
            << text.toStdString();
        // The words and the full path are matched as one string, so the fault named must belong to
        // this very file in the resource folder.
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.words) + QString::fromStdString(target.string())))
            << c.file << (c.cut ? " cut: " : " removed: ") << text.toStdString();
    }
}

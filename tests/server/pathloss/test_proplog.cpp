// The job log's section-and-key edits, the free-space check, the bin count and time estimate,
// and the box checks.
#include "server/pathloss/JobEstimate.h"
#include "server/pathloss/PropLog.h"

#include <gtest/gtest.h>

#include <QLockFile>
#include <QTemporaryDir>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace pathloss;

namespace {

// A job's start clears its section to the kept keys before it writes its own: a key of an earlier
// run goes, the other sections and the kept key stay.
TEST(PropLog, ASectionIsClearedButForItsKeptKeys)
{
    struct Case { const char* what; std::string text, section, expected; };
    const Case cases[] = {
        {"missing section", "[B]\r\nk=1\r\n", "A", "[B]\r\nk=1\r\n"},
        {"between two others", "[A]\r\nk=1\r\n[B]\r\nMissing_Terrain=N47W122\r\nComplete=x\r\n    ID=B\r\n[C]\r\nk=3\r\n", "B",
         "[A]\r\nk=1\r\n[B]\r\nComplete=x\r\n[C]\r\nk=3\r\n"},
        {"last, no line end", "[B]\r\nComplete=x\r\nMissing_Terrain=N47W122", "B", "[B]\r\nComplete=x\r\n"},
        {"a key that begins like the kept one", "[B]\r\nCompleted=1\r\nComplete=2\r\n", "B", "[B]\r\nComplete=2\r\n"},
        {"the section line alone", "[B]", "B", "[B]"},
    };
    for (const Case& c : cases) EXPECT_EQ(ClearSectionText(c.text, c.section, {"Complete"}), c.expected) << c.what;
}

TEST(PropLog, KeysGoBelowTheirSectionAndAreReplacedInPlace)
{
    struct Case { const char* what; std::string text, section, key, value, expected; };
    const Case cases[] = {
        {"empty file", "", "KAAA", "Started", "1", "[KAAA]\r\nStarted=1\r\n"},
        {"new key on top", "[KAAA]\r\nStarted=1\r\n", "KAAA", "    ID", "x", "[KAAA]\r\n    ID=x\r\nStarted=1\r\n"},
        {"new section at the end", "[A]\r\nk=1\r\n", "B", "k", "2", "[A]\r\nk=1\r\n[B]\r\nk=2\r\n"},
        {"replaced in place", "[A]\r\nk=1\r\nm=3\r\n[B]\r\nk=5\r\n", "A", "k", "9", "[A]\r\nk=9\r\nm=3\r\n[B]\r\nk=5\r\n"},
        {"key only in a later section", "[A]\r\nm=3\r\n[B]\r\nk=5\r\n", "A", "k", "9", "[A]\r\nk=9\r\nm=3\r\n[B]\r\nk=5\r\n"},
        {"section named inside a value", "[A]\r\nx=[B]\r\n", "B", "k", "1", "[A]\r\nx=[B]\r\n[B]\r\nk=1\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(PutParmText(c.text, c.section, c.key, c.value), c.expected) << c.what;

    QTemporaryDir dir;
    const std::string path = dir.filePath("PropLog.dat").toStdString();
    ASSERT_TRUE(PutParm(path, "KAAA", "Started", "1"));
    ASSERT_TRUE(PutParm(path, "KAAA", "Complete", "2"));
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[KAAA]\r\nComplete=2\r\nStarted=1\r\n");
    EXPECT_EQ(LogNumber(98.1f, 7), "98.1");
    EXPECT_EQ(LogNumber(-121.5), "-121.5");
}

// Several keys in one edit: the file PutParm writes key after key, a key met twice replaced.
TEST(PropLog, SeveralKeysInOneEditAsOneAfterTheOther)
{
    QTemporaryDir dir;
    const std::string one = dir.filePath("one.dat").toStdString(), many = dir.filePath("many.dat").toStdString();
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"Started", "s"}, {"    ID", "KBBB"}, {"    Frequency", "101.5"}, {"    ID", "KBBB-FM"}};
    for (const std::string& path : {one, many}) {
        ASSERT_TRUE(PutParm(path, "KAAA", "Complete", "c"));
        ASSERT_TRUE(PutParm(path, "KBBB", "Complete", "old"));
        ASSERT_TRUE(PutParm(path, "KCCC", "Started", "x"));
    }
    for (const auto& [key, value] : keys) ASSERT_TRUE(PutParm(one, "KBBB", key, value));
    ASSERT_TRUE(PutParms(many, "KBBB", keys));
    const auto text = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(text(many), text(one));
    EXPECT_EQ(text(many), "[KAAA]\r\nComplete=c\r\n[KBBB]\r\n    Frequency=101.5\r\n    ID=KBBB-FM\r\nStarted=s\r\n"
                          "Complete=old\r\n[KCCC]\r\nStarted=x\r\n");
}

// Servers edit the log at once (the lock is the file's, so threads of one process contend as
// servers do): every key of every writer is kept, none lost to another's read-modify-write.
// A writer that meets the lock held waits for it rather than failing, and one whose lock
// cannot be made at all fails at once.
TEST(PropLog, EditsAtOnceLoseNoKeyAndWaitForAHeldLock)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("PropLog.dat").toStdString();
    constexpr int kWriters = 4, kKeys = 30;
    std::atomic<int> failed{0};
    {
        std::vector<std::jthread> writers;
        for (int w = 0; w < kWriters; ++w)
            writers.emplace_back([&, w] {
                for (int k = 0; k < kKeys; ++k)
                    if (!PutParm(path, "JOB" + std::to_string(k % 3), "w" + std::to_string(w) + "k" + std::to_string(k), "v"))
                        ++failed;
            });
    }
    EXPECT_EQ(failed.load(), 0);
    std::ifstream in(path, std::ios::binary);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    for (int w = 0; w < kWriters; ++w)
        for (int k = 0; k < kKeys; ++k) {
            const std::string line = "w" + std::to_string(w) + "k" + std::to_string(k) + "=v\r\n";
            EXPECT_NE(text.find(line), std::string::npos) << line;
        }

    // Held by another (a live holder: never stale) while the edit starts; released once the
    // edit has had to wait.
    QLockFile held(QString::fromStdString(path + ".lock"));
    ASSERT_TRUE(held.tryLock(0));
    std::atomic<bool> done{false}, ok{false};
    std::jthread writer([&] {
        ok = PutParm(path, "HELD", "Complete", "1");
        done = true;
    });
    for (int i = 0; i < 20 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(done.load()) << "edited under another's lock";
    held.unlock();
    writer.join();
    EXPECT_TRUE(ok.load());
    std::ifstream again(path, std::ios::binary);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(again), {}).find("[HELD]\r\nComplete=1\r\n"), std::string::npos);

    EXPECT_FALSE(PutParm(dir.filePath("no-such-folder/PropLog.dat").toStdString(), "A", "k", "1"));
}

TEST(PropLog, FreeSpaceMustExceedTheLimit)
{
    EXPECT_FALSE(DriveSpaceCheck(100ull * 1048576, 100));
    EXPECT_FALSE(DriveSpaceCheck(100ull * 1048576 + 400000, 100));  // rounds to 100 MB
    EXPECT_TRUE(DriveSpaceCheck(101ull * 1048576, 100));
    EXPECT_FALSE(DriveSpaceCheck(std::nullopt, 100));               // an unreadable drive fails
    EXPECT_TRUE(AvailableBytes("."));
}

TEST(JobEstimate, BinsAndProcessingTime)
{
    struct Case { std::int64_t bins; const char* text; };
    // By hand: 39,271 bins: k = 39.271, 7 lg k = 11.16, m < 1 adds nothing, T = 60.43 s.
    // 1,119,000: k = 1119, 7 lg k = 21.34, 50000 lg 1.119 = 2441.5, T = 3591.9 s = 59.86 min,
    // an hour when rounded; 1,120,000: T = 3612.3 s = 60.20 min. 10,000,000: k = 10000,
    // 28 + 50000, T = 60038 s = 16 h 40.6 min. One bin, or none: about 10 s, shown as a minute.
    const Case cases[] = {{39271, "00:01"},     {1119000, "01:00"}, {1120000, "01:00"},
                          {1124000, "01:02"},   {10000000, "16:41"}, {1, "00:01"}, {0, "00:01"}};
    for (const Case& c : cases) EXPECT_EQ(ProcessingEstimate(c.bins), c.text) << c.bins;
    const double bin = 15.0 / 3600.0;
    // The grid as stored, edges included: 408 x 456 bins between the edges are 409 x 457 cells;
    // a box of one point is one cell. Edges off the bin grid (see the Add Stations test):
    // 52 rows by 67 columns.
    struct Count { GridBox box; std::int64_t rows, columns; };
    const Count counts[] = {{{30.5, 28.8, -81.4, -83.3}, 409, 457},
                            {{30.0, 30.0, -81.0, -81.0}, 1, 1},
                            {{38.9, 38.9 - 51.5 / 240.0, -99.32625, -99.60125}, 52, 67}};
    for (const Count& c : counts) {
        const GridCount n = CountGrid(c.box, bin);
        EXPECT_EQ(n.rows, c.rows) << c.box.north;
        EXPECT_EQ(n.columns, c.columns) << c.box.north;
        EXPECT_EQ(CountBins(c.box, bin), c.rows * c.columns) << c.box.north;
        EXPECT_EQ(LastColumnOf(c.box, bin), c.columns - 1) << c.box.north;
    }
}

TEST(JobEstimate, BoxChecks)
{
    struct Case { GridBox box; const char* message; };
    const Case cases[] = {
        {{30.5, 28.8, -81.4, -83.3}, ""},
        {{76.0, 70.0, 10.0, 9.0}, "Longitude/Latitude Parameter out of valid range!"},
        {{30.0, 31.0, -81.0, -82.0}, "North must be North of South!"},
        {{31.0, 30.0, -82.0, -81.0}, "Long Path Not Allowed"},
        {{40.0, 30.0, -81.0, -82.0}, "Difference in Latitude is too large"},
        {{31.0, 30.0, -70.0, -82.0}, "Difference in Longitude is too large"},
    };
    for (const Case& c : cases) EXPECT_EQ(ValidateBoundary(c.box), c.message) << c.message;
}

}  // namespace

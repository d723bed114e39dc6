// A job's files: rows appended in the byte order the result file is read in, a file replaced
// whole, and a write the disk refuses named with the system's reason.
#include "PathLossFixture.h"

#include "server/pathloss/JobOutput.h"
#include "server/pathloss/PathLossJob.h"

#include <gtest/gtest.h>

using namespace pathloss;

TEST(JobOutput, RowsAreAppendedLittleEndianAfterWhatTheFileHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path working = fs::path(dir.path().toStdString()) / "SITE.working";
    ReplaceFile(working, {0x48, 0x44});
    // Cells of a loss, kNoValue and a negative residue: the low byte first.
    AppendRows(working, {static_cast<std::int16_t>(0x0102), kNoValue, static_cast<std::int16_t>(-2)});
    AppendRows(working, {static_cast<std::int16_t>(0x7A31)});
    const std::vector<char> want = {0x48, 0x44, 0x02, 0x01, static_cast<char>(0xFF), 0x7F,
                                    static_cast<char>(0xFE), static_cast<char>(0xFF), 0x31, 0x7A};
    EXPECT_EQ(Bytes(working), want);

    // Replaced whole: nothing of the longer file before it stays, and no temporary is left.
    ReplaceFile(working, {0x01, 0x02, 0x03});
    EXPECT_EQ(Bytes(working), (std::vector<char>{0x01, 0x02, 0x03}));
    int files = 0;
    for (const auto& e : fs::directory_iterator(working.parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(JobOutput, AWriteTheDiskRefusesNamesTheFileAndTheReason)
{
    // /dev/full takes the open and refuses every write as a full disk does.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    try {
        AppendRows("/dev/full", {1, 2, 3});
        FAIL() << "a row was written to a full disk";
    } catch (const NodeFault& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot append rows to /dev/full: " + std::string(std::strerror(ENOSPC)));
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const fs::path gone = fs::path(dir.path().toStdString()) / "no such folder" / "SITE.paused";
    try {
        ReplaceFile(gone, {1});
        FAIL() << "a file was written into a missing folder";
    } catch (const NodeFault& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write " + (gone.parent_path() / "").string()), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fs::exists(gone.parent_path()));
}

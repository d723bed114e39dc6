// A zipped tile expanded once is given again to the readers after it only while its archive is the
// one it was expanded from: a tile replaced on disk is expanded anew.
#include "platform/geodata/ZippedTile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <time.h>

namespace {

void WriteTileZip(const std::filesystem::path& path, const std::string& member, const std::string& bytes)
{
    std::filesystem::remove(path);
    zipFile z = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    zip_fileinfo zi{};
    ASSERT_EQ(zipOpenNewFileInZip64(z, member.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0), ZIP_OK);
    ASSERT_EQ(zipWriteInFileInZip(z, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZip(z), ZIP_OK);
    ASSERT_EQ(zipClose(z, nullptr), ZIP_OK);
}

}  // namespace

TEST(ZippedTile, AKeptTileIsGivenAgainOnlyWhileItsArchiveIsUnchanged)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const std::filesystem::path zip = std::filesystem::path(tmp.path().toStdString()) / "N10W011.hgt.zip";
    const std::string first(98, 'a'), second(162, 'b');
    ASSERT_NO_FATAL_FAILURE(WriteTileZip(zip, "N10W011.hgt", first));
    const auto a = zipped_tile::ExpandKept(zip, zipped_tile::FindMember(zip, "N10W011"), 1 << 20);
    const auto again = zipped_tile::ExpandKept(zip, zipped_tile::FindMember(zip, "N10W011"), 1 << 20);
    EXPECT_EQ(a, again) << "expanded twice from the same archive";

    // The tile replaced by another, while the first is still held by a reader.
    ASSERT_NO_FATAL_FAILURE(WriteTileZip(zip, "N10W011.hgt", second));
    const auto b = zipped_tile::ExpandKept(zip, zipped_tile::FindMember(zip, "N10W011"), 1 << 20);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(std::string(b->begin(), b->end()), second) << "the replaced tile's old heights given again";
    EXPECT_EQ(std::string(a->begin(), a->end()), first);
}

// An archive replaced by another of the very same size (a tile downloaded again, the same member
// stored, other heights) is no longer the kept one: its new heights are read, whether the new
// archive was renamed over the old (another inode) or copied over it where it lies (the same
// inode, later times).
TEST(ZippedTile, AnArchiveReplacedByOneOfTheSameSizeGivesItsNewHeights)
{
    struct Case { const char* what; bool inPlace; };
    for (const Case& c : {Case{"renamed over it", false}, Case{"copied over it where it lies", true}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const std::filesystem::path root = tmp.path().toStdString();
        const std::filesystem::path zip = root / "N12W013.hgt.zip", staged = root / "staged.zip";
        const std::string first(162, 'a'), second(162, 'b');
        ASSERT_NO_FATAL_FAILURE(WriteTileZip(zip, "N12W013.hgt", first));
        const auto a = zipped_tile::ExpandKept(zip, zipped_tile::FindMember(zip, "N12W013"), 1 << 20);
        ASSERT_NO_FATAL_FAILURE(WriteTileZip(staged, "N12W013.hgt", second));
        ASSERT_EQ(std::filesystem::file_size(staged), std::filesystem::file_size(zip)) << "not the same size";
        struct stat old {};
        ASSERT_EQ(::stat(zip.c_str(), &old), 0);
        if (c.inPlace) {
            // Once the system's file clock has passed the old archive's time, as it has for any
            // copy a user makes after a tile was read.
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            for (timespec now{}; ::clock_gettime(CLOCK_REALTIME_COARSE, &now) == 0 &&
                                 now.tv_sec == old.st_mtim.tv_sec && now.tv_nsec == old.st_mtim.tv_nsec &&
                                 std::chrono::steady_clock::now() < give_up;)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::ifstream in(staged, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(zip, std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc) << bytes;
        } else {
            std::filesystem::rename(staged, zip);
        }
        struct stat now {};
        ASSERT_EQ(::stat(zip.c_str(), &now), 0);
        ASSERT_EQ(now.st_size, old.st_size);
        ASSERT_EQ(now.st_dev, old.st_dev);
        if (c.inPlace) {
            ASSERT_EQ(now.st_ino, old.st_ino) << "not written where it lies";
        }
        const auto b = zipped_tile::ExpandKept(zip, zipped_tile::FindMember(zip, "N12W013"), 1 << 20);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(std::string(b->begin(), b->end()), second) << "the replaced archive's old heights given again";
        EXPECT_EQ(std::string(a->begin(), a->end()), first);
    }
}

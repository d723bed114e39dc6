// A zipped tile expanded once is given again to the readers after it only while its archive is the
// one it was expanded from: a tile replaced on disk is expanded anew.
#include "platform/geodata/ZippedTile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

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

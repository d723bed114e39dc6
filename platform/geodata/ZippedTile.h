#pragma once
// SRTM tiles in the zipped form they are distributed in: "N48W125.hgt.zip"
// (USGS) or "N48W125.SRTMGL1.hgt.zip" (NASA), one zip archive holding the
// tile "N48W125.hgt". The terrain readers take such a tile where it lies:
// the archive's directory is read when a folder is opened (it gives the
// tile's size, and so its resolution), and the tile itself is expanded into
// memory when it is first read.
//
// Everything in an archive is outside input: a member is read only up to the
// size its directory declares, and that size must be a tile's, so a hostile
// archive cannot make the reader expand more than one tile's bytes.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zipped_tile {

// Why a zipped tile cannot be used ("the archive's directory is damaged").
class ZipTileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tile name that a zipped tile's file name gives: "N48W125" for
// "N48W125.hgt.zip" or "N48W125.SRTMGL1.hgt.zip" (any case); empty when the
// name does not end in ".hgt.zip".
std::string TileStem(const std::string& fileName);

struct Member {
    std::string name;        // as stored in the archive
    std::uint64_t size = 0;  // uncompressed bytes, as the directory declares
};

// The member holding the tile "<stem>.hgt" (names compared without case, in
// any folder of the archive). Throws ZipTileError when the archive cannot be
// opened or its directory is damaged, when no member holds the tile, or when
// that member is encrypted.
Member FindMember(const std::filesystem::path& zip, const std::string& stem);

// The member's bytes: exactly its declared size, whose CRC-32 must agree with
// the archive's. Throws ZipTileError saying what is damaged; refuses a
// declared size above maxBytes.
std::vector<std::uint8_t> Expand(const std::filesystem::path& zip, const Member& member, std::uint64_t maxBytes);

// The member's bytes as Expand gives them, shared: a tile this process expanded before from the
// archive as it now is (its inode, size and times the same) is given again, not expanded anew, so
// the readers one after another over one tile (an import's, then each job's start) expand it once.
// The tiles last expanded are kept, up to kKeptBytes, beyond the readers that hold them; one a
// reader still holds is given while it does. An archive that changed while it was expanded is
// given but not kept.
inline constexpr std::uint64_t kKeptBytes = 64ull << 20;
std::shared_ptr<const std::vector<std::uint8_t>> ExpandKept(const std::filesystem::path& zip, const Member& member,
                                                            std::uint64_t maxBytes);

// How many members this process has begun to expand (a whole tile's inflation each): for a test
// that holds a caller to expanding a tile once.
std::uint64_t ExpandCount();

}  // namespace zipped_tile

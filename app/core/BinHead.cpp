/*
 * Converts a file head to and from its 466 bytes field by field at fixed offsets, so neither
 * struct padding nor the machine's byte order reaches the file. The stream forms move the whole
 * block and leave the coding and the length check to the in-memory forms. Both directions must
 * keep using the same offsets, or heads already written no longer read back.
 */
#include "app/core/BinHead.h"

#include <algorithm>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace {

// Field offsets of the on-disk layout (see the table in BinHead.h).
constexpr std::size_t kCoNameAt = 0;
constexpr std::size_t kKey1At = 36;
constexpr std::size_t kNumRecsAt = 52;
constexpr std::size_t kKey2At = 54;
constexpr std::size_t kBlockAt = 74;
constexpr std::size_t kFilenameAt = 138;
constexpr std::size_t kMemoAt = 210;
// Ties the end of the last field to the total, 210 + 256 = 466; it does not compare the earlier
// offsets with their field widths.
static_assert(kMemoAt + 256 == BinHead_Type::kSize);

template <std::size_t N>
void Put(std::array<std::uint8_t, BinHead_Type::kSize>& out, std::size_t at, const std::array<std::uint8_t, N>& src)
{
    std::copy(src.begin(), src.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
}

// Does no bounds check of its own; the caller must have made sure that at + N bytes exist.
template <std::size_t N>
void Get(std::span<const std::uint8_t> in, std::size_t at, std::array<std::uint8_t, N>& dst)
{
    std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(at), N, dst.begin());
}

}  // namespace

std::array<std::uint8_t, BinHead_Type::kSize> WriteBinHead(const BinHead_Type& head)
{
    std::array<std::uint8_t, BinHead_Type::kSize> out{};
    Put(out, kCoNameAt, head.CoName.bytes());
    Put(out, kKey1At, head.Key1.bytes());
    // Going through unsigned keeps the bit pattern of a negative count: -2 becomes 0xFFFE, stored
    // as FE then FF, and the reader turns it back into -2.
    const auto n = static_cast<std::uint16_t>(head.numRecs);
    out[kNumRecsAt] = static_cast<std::uint8_t>(n & 0xFF);
    out[kNumRecsAt + 1] = static_cast<std::uint8_t>(n >> 8);
    Put(out, kKey2At, head.Key2.bytes());
    Put(out, kBlockAt, head.Block);
    Put(out, kFilenameAt, head.Filename.bytes());
    Put(out, kMemoAt, head.Memo.bytes());
    return out;
}

BinHead_Type ReadBinHead(std::span<const std::uint8_t> in)
{
    if (in.size() < BinHead_Type::kSize)
        throw std::runtime_error("File head too short: " + std::to_string(in.size()) + " of " +
                                 std::to_string(BinHead_Type::kSize) + " bytes");
    BinHead_Type head;
    Get(in, kCoNameAt, head.CoName.bytes());
    Get(in, kKey1At, head.Key1.bytes());
    head.numRecs = static_cast<std::int16_t>(static_cast<std::uint16_t>(in[kNumRecsAt]) |
                                             static_cast<std::uint16_t>(in[kNumRecsAt + 1] << 8));
    Get(in, kKey2At, head.Key2.bytes());
    Get(in, kBlockAt, head.Block);
    Get(in, kFilenameAt, head.Filename.bytes());
    Get(in, kMemoAt, head.Memo.bytes());
    return head;
}

void WriteBinHead(std::ostream& out, const BinHead_Type& head)
{
    const auto bytes = WriteBinHead(head);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("Unable to write the file head");
}

BinHead_Type ReadBinHead(std::istream& in)
{
    std::array<std::uint8_t, BinHead_Type::kSize> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short read passes on only the bytes that arrived, so the length check throws with the true
    // count instead of decoding the zero-filled rest.
    const auto got = static_cast<std::size_t>(in.gcount());
    return ReadBinHead(std::span<const std::uint8_t>(bytes.data(), got));
}

/*
 * Checks the 466-byte file head in both directions against bytes assembled by hand, so that a
 * mistake shared by writer and reader can't cancel itself out. The same hand-made array is the
 * expected output of one test and the input of the next. The remaining tests pin down unassigned,
 * empty and overlong text, and reading from a stream that is longer or shorter than the head.
 */
#include "app/core/BinHead.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

// The head as it must be laid out on disk, assembled byte by byte from the
// layout table: CoName 36 @0, Key1 16 @36, numRecs int16 LE @52, Key2 20 @54,
// block 64 @74, Filename 72 @138, Memo 256 @210.
std::array<std::uint8_t, 466> HandMadeHead()
{
    std::array<std::uint8_t, 466> b{};
    // Fills the whole field: the text first, then blanks up to width, with no terminating zero.
    const auto put = [&b](std::size_t at, std::size_t width, const char* text) {
        const std::size_t n = std::strlen(text);
        for (std::size_t i = 0; i < width; ++i)
            b[at + i] = i < n ? static_cast<std::uint8_t>(text[i]) : ' ';
    };
    put(0, 36, "Zorvane, Inc.");
    put(36, 16, "Copyright 2024.");
    b[52] = 0xFE;  // -2 as little-endian 16-bit: 0xFFFE
    b[53] = 0xFF;
    put(54, 20, "All Rights Reserved");
    b[74] = 0x01;  // first and last bytes of the 64-byte block
    b[137] = 0x7F;
    put(138, 72, "/jobs/site.mlf");
    put(210, 256, "Map Label File.");
    return b;
}

}  // namespace

TEST(BinHead, WritesTheLayoutByteForByte)
{
    BinHead_Type h;
    h.CoName = "Zorvane, Inc.";
    h.Key1 = "Copyright 2024.";
    // A negative count shows both the sign and the byte order: -2 must come out as FE FF.
    h.numRecs = -2;
    h.Key2 = "All Rights Reserved";
    h.Block[0] = 0x01;
    h.Block[63] = 0x7F;
    h.Filename = "/jobs/site.mlf";
    h.Memo = "Map Label File.";

    const auto bytes = WriteBinHead(h);
    EXPECT_EQ(bytes, HandMadeHead());
}

TEST(BinHead, ReadsTheHandMadeBytes)
{
    const auto bytes = HandMadeHead();
    const BinHead_Type h = ReadBinHead(std::span<const std::uint8_t>(bytes));
    EXPECT_EQ(h.CoName.trimmed(), "Zorvane, Inc.");
    EXPECT_EQ(h.Key1.trimmed(), "Copyright 2024.");
    // The text has 15 characters in a field of 16, so raw() keeps one padding blank that trimmed()
    // drops.
    EXPECT_EQ(h.Key1.raw(), "Copyright 2024. ");
    EXPECT_EQ(h.numRecs, -2);
    EXPECT_EQ(h.Key2.trimmed(), "All Rights Reserved");
    EXPECT_EQ(h.Block[0], 0x01);
    EXPECT_EQ(h.Block[63], 0x7F);
    EXPECT_EQ(h.Filename.trimmed(), "/jobs/site.mlf");
    EXPECT_EQ(h.Memo.trimmed(), "Map Label File.");
}

TEST(BinHead, FieldNeverAssignedIsZeroBytes)
{
    BinHead_Type h;
    h.Memo = "Only the memo.";
    const auto bytes = WriteBinHead(h);
    // Memo starts at 210, so this loop covers every field before it, text and number alike.
    for (std::size_t i = 0; i < 210; ++i)
        ASSERT_EQ(bytes[i], 0) << "offset " << i;
    EXPECT_EQ(bytes[210], 'O');
    EXPECT_EQ(bytes[465], ' ');  // assigned text is blank-padded to the end
}

TEST(BinHead, TextIsCutToTheFieldWidth)
{
    BinHead_Type h;
    h.Key1 = "0123456789ABCDEFGHIJ";  // 20 characters into 16
    // Assigning an empty text still counts as assigning, which separates this field from one left
    // alone.
    h.Key2 = "";                      // assigned empty: all blanks, not zeros
    const auto bytes = WriteBinHead(h);
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 52), "0123456789ABCDEF");
    EXPECT_EQ(bytes[52], 0);  // numRecs untouched
    EXPECT_EQ(std::string(bytes.begin() + 54, bytes.begin() + 74), std::string(20, ' '));
}

TEST(BinHead, StreamRoundTripAndShortInput)
{
    BinHead_Type h;
    h.CoName = "Zorvane,Inc.";
    h.numRecs = 32767;
    h.Memo = "FM Contour File";
    std::stringstream s;
    WriteBinHead(s, h);
    s << "record data follows";
    // The head must add exactly 466 bytes to the stream; the 19 after it stand for records and
    // must not disturb reading the head back.
    EXPECT_EQ(s.str().size(), 466u + 19u);
    s.seekg(0);
    EXPECT_EQ(ReadBinHead(s), h);

    // One byte less than a full head must already throw, from a stream as from a span.
    std::stringstream shortFile(std::string(465, 'x'));
    EXPECT_THROW(ReadBinHead(shortFile), std::runtime_error);
    const std::array<std::uint8_t, 10> tiny{};
    EXPECT_THROW(ReadBinHead(std::span<const std::uint8_t>(tiny)), std::runtime_error);
}

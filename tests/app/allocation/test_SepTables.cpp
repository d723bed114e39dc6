// Separation file layout: bytes built by hand, the shipped files' sizes and
// heads, and read-back of what the writer wrote.
#include "app/allocation/SepRules.h"
#include "app/allocation/SepTables.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

using namespace minsep;

namespace {

// Binary mode keeps bytes such as 0x0D 0x0A untranslated on Windows. A file that can't be opened
// gives an empty vector, so callers check the size before indexing.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A file image put together byte by byte from the layout table.
std::vector<std::uint8_t> HandMade(const std::string& name, const std::vector<std::int16_t>& body)
{
    // The head is 466 bytes and the body follows directly. Whatever isn't filled in below stays
    // zero, including bytes 36 to 73, so a comparison with encoder output has to skip the two text
    // keys there.
    std::vector<std::uint8_t> b(466, 0);
    const std::string co = "Zorvane,Inc.";
    for (std::size_t i = 0; i < 36; ++i) b[i] = i < co.size() ? static_cast<std::uint8_t>(co[i]) : ' ';
    b[74] = 1;
    b[75] = 3;
    // The name field is 72 bytes, padded with spaces rather than zeros; a longer name would be cut
    // at 72.
    for (std::size_t i = 0; i < 72; ++i) b[138 + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    // Entries go out low byte first. The cast to unsigned makes the shift work on a non-negative
    // value: -2 becomes 0xFFFE and is stored as FE, FF.
    for (std::int16_t v : body) {
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) & 0xFF));
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
    }
    return b;
}

// Tests only read from this folder; anything written goes to a temporary directory.
const std::filesystem::path kShippedSepTables = std::filesystem::path(ORBALYX_DATA_DIR) / "separations";

}  // namespace

TEST(SepFile, DecodesAHandMadeImage)
{
    // 40 entries of two bytes after the head give 466 + 80 = 546 bytes. Setting the first two and
    // the last entry exposes a body read from the wrong offset or cut short.
    std::vector<std::int16_t> body(40, 0);
    body[0] = 93;
    body[1] = 98;
    body[39] = -2;  // negative values survive as signed little-endian
    const auto bytes = HandMade("MS207LPLPTV6.DAT", body);
    ASSERT_EQ(bytes.size(), 546u);
    const auto res = DecodeSepFile(FileSpecOf(TableId::LPLPTV6), bytes);
    EXPECT_EQ(res.status, SepReadStatus::Ok);
    EXPECT_EQ(res.body, body);
}

TEST(SepFile, EncodesTheLayoutByteForByte)
{
    Table t(40, 0);
    t[0] = 93;
    // The two bytes differ and neither is zero, so swapped byte order can't go unnoticed.
    t[1] = 0x1234;
    const auto enc = EncodeSepFile(FileSpecOf(TableId::LPLPTV6), t);
    std::vector<std::int16_t> body(t.begin(), t.end());
    auto hand = HandMade("MS207LPLPTV6.DAT", body);
    // Key1 (36..51) and Key2 (54..73) carry the copyright and rights texts;
    // the rest of the head must match the layout exactly.
    ASSERT_EQ(enc.size(), hand.size());
    for (std::size_t i = 0; i < enc.size(); ++i) {
        if ((i >= 36 && i < 52) || (i >= 54 && i < 74)) continue;
        EXPECT_EQ(enc[i], hand[i]) << "byte " << i;
    }
    EXPECT_EQ(enc[52], 0);  // numRecs
    EXPECT_EQ(enc[53], 0);
    // Entry 1 starts two bytes into the body, after entry 0.
    EXPECT_EQ(enc[466 + 2], 0x34);
    EXPECT_EQ(enc[466 + 3], 0x12);
}

TEST(SepFile, NameCheckComparesOnlyTheNamesLengthAndCase)
{
    struct Case {
        std::string inHead;
        SepReadStatus expect;
    };
    const Case cases[] = {
        {"MS207US.DAT", SepReadStatus::Ok},
        {"MS207US.DAT.OLD", SepReadStatus::Ok},   // only 11 characters compared
        {"ms207us.dat", SepReadStatus::WrongName},
        {"MS207US.DA", SepReadStatus::WrongName},
        {"MS215US.DAT", SepReadStatus::WrongName},
    };
    for (const auto& c : cases) {
        // The body is always the full 2000 entries, so only the name can change the status.
        // "MS207US.DA" fails because its 11th character is the padding space, not "T".
        const auto bytes = HandMade(c.inHead, std::vector<std::int16_t>(2000, 7));
        EXPECT_EQ(DecodeSepFile(FileSpecOf(TableId::US207), bytes).status, c.expect) << c.inHead;
    }
}

TEST(SepFile, ShortFileIsTruncatedNotZeroFilled)
{
    auto bytes = HandMade("MS207US.DAT", std::vector<std::int16_t>(2000, 7));
    // The full image is 466 + 2 * 2000 = 4466 bytes, so this drops just the high byte of the last
    // entry. The 100-byte case below ends inside the head.
    bytes.resize(4465);
    const auto res = DecodeSepFile(FileSpecOf(TableId::US207), bytes);
    EXPECT_EQ(res.status, SepReadStatus::Truncated);
    EXPECT_FALSE(res.haveBody);
    EXPECT_EQ(DecodeSepFile(FileSpecOf(TableId::US207), std::vector<std::uint8_t>(100, 0)).status,
              SepReadStatus::Truncated);
}

TEST(SepFile, MissingFileIsReported)
{
    QTemporaryDir dir;
    const auto res = ReadSepFile(FileSpecOf(TableId::US207), std::filesystem::path(dir.path().toStdString()) / "MS207US.DAT");
    EXPECT_EQ(res.status, SepReadStatus::Missing);
}

TEST(SepFile, WriteThenReadGivesTheSameTable)
{
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    for (const auto& fileSpec : kReadFiles) {
        Table t(static_cast<std::size_t>(fileSpec.entries));
        // Values climb by 7 from -3 to 291 and repeat every 43 entries, so a body shifted by a few
        // entries won't match. For i = 0 the unsigned subtraction wraps, and the narrowing cast
        // brings it back to -3.
        for (std::size_t i = 0; i < t.size(); ++i) t[i] = static_cast<std::int16_t>(i * 7 % 301 - 3);
        WriteSepFile(fileSpec, t, folder / std::string(fileSpec.name));
        const auto res = ReadSepFile(fileSpec, folder / std::string(fileSpec.name));
        EXPECT_EQ(res.status, SepReadStatus::Ok) << fileSpec.name;
        EXPECT_EQ(res.body, t) << fileSpec.name;
    }
}

TEST(ShippedSepFiles, HaveTheExactSizesAndHeads)
{
    struct Case {
        const char* name;
        std::uintmax_t size;
    };
    // Each size is 466 plus two bytes per entry: 2000 entries give 4466, 200 give 866, 60 give 586
    // and 40 give 546.
    const Case cases[] = {{"MS207US.DAT", 4466},     {"MS215US.DAT", 4466},    {"MS207CAN.DAT", 4466},
                          {"MS207MEX.DAT", 4466},    {"MS207PRVI.DAT", 866},   {"MS207TV6.DAT", 546},
                          {"MS207LPTV6.DAT", 586},   {"MS207LPLPTV6.DAT", 546}};
    for (const auto& c : cases) {
        const auto path = kShippedSepTables / c.name;
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        EXPECT_EQ(std::filesystem::file_size(path), c.size) << c.name;
        const auto bytes = ReadAll(path);
        ASSERT_GE(bytes.size(), 466u);
        const std::string co(bytes.begin(), bytes.begin() + 36);
        EXPECT_EQ(co, "Zorvane,Inc." + std::string(24, ' ')) << c.name;
        EXPECT_EQ(bytes[52] | (bytes[53] << 8), 0) << c.name;
        EXPECT_EQ(bytes[74], 1);
        EXPECT_EQ(bytes[75], 3);
        for (int i = 76; i < 138; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0) << c.name << " block " << i;
        std::string fn(bytes.begin() + 138, bytes.begin() + 210);
        std::string want = c.name;
        // Padding to the full field width makes the comparison cover the trailing spaces too.
        want.resize(72, ' ');
        EXPECT_EQ(fn, want) << c.name;
        for (int i = 210; i < 466; ++i) EXPECT_EQ(bytes[static_cast<std::size_t>(i)], 0) << c.name << " memo " << i;
    }
}

TEST(ShippedSepFiles, AreAFixedPointOfTheWriters)
{
    // Reading a shipped file and applying the program's writer changes nothing:
    // the first start writes back exactly what was installed.
    SepTables t;
    // Every table must be loaded before the first setter runs, because some setters copy values
    // that came from the files.
    for (const auto& fileSpec : kReadFiles) {
        const auto res = ReadSepFile(fileSpec, kShippedSepTables / std::string(fileSpec.name));
        ASSERT_EQ(res.status, SepReadStatus::Ok) << fileSpec.name;
        t.get(fileSpec.table) = res.body;
    }
    // Taken after loading and before any setter, so a difference below can only come from the
    // setters.
    const SepTables before = t;
    SetUS207Rules(t);
    SetUS215Rules(t);
    SetCanadaRules(t);
    SetMexicoRules(t);
    SetTV6Rules(t);
    SetLPTV6Rules(t);
    SetLPLPTV6Rules(t);
    SetPRVIRules(t);
    for (const auto& fileSpec : kReadFiles)
        EXPECT_EQ(t.get(fileSpec.table), before.get(fileSpec.table)) << fileSpec.name;
}

TEST(WriterSetMask, CountsTheEntriesEachWriterSets)
{
    auto count = [](TableId id) {
        const auto m = WriterSetMask(id);
        return std::count(m.begin(), m.end(), true);
    };
    EXPECT_EQ(count(TableId::US207), 1255 - 30);  // the 30 copies of file values count as not set
    EXPECT_EQ(count(TableId::US215), 625 - 10 - 3);  // L2/L1 column A3 and DX against DM, DX, DB copy file values
    EXPECT_EQ(count(TableId::Canada), 246);
    EXPECT_EQ(count(TableId::Mexico), 246);
    EXPECT_EQ(count(TableId::PRVI), 110);
    EXPECT_EQ(count(TableId::TV6), 18);
    EXPECT_EQ(count(TableId::LPTV6), 60);
    // All 40 entries are set here, as are all 60 of LPTV6. TV6 sets 18 of 40 and PRVI 110 of 200,
    // so their remaining entries come from the files alone.
    EXPECT_EQ(count(TableId::LPLPTV6), 40);
}

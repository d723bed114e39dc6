/*
 * Checks how census tile files are named and laid out, from a position to the byte where a record
 * begins. A latitude and longitude give the tile name, and a table and record number give an
 * offset. A header is both built by hand and made by MakeHeader, then read back with ReadTitle.
 * The parts depend on each other: a header must end exactly at the table's dataStart, or record
 * offsets would point into the wrong bytes.
 */
#include "components/mapdata/census/CensusFiles.h"

#include <gtest/gtest.h>

using namespace census;

TEST(CensusFiles, TileNames)
{
    struct Case {
        double lat, lon;
        const char* name;
    };
    // Northern latitudes and western longitudes go down to an even degree: 35.9 gives N34 and
    // -84.3 gives W086. A point exactly on an even degree keeps it, so 36.0, -84.0 is W084N36.
    const Case cases[] = {
        {34.5, -84.3, "W086N34"}, {35.9, -85.99, "W086N34"}, {34.0, -86.0, "W086N34"}, {36.0, -84.0, "W084N36"},
        {-10.5, 10.5, "E010S10"}, {0.0, 0.0, "E000N00"},     {47.6, -122.3, "W124N46"}, {41.82, -71.41, "W072N40"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetTileName(c.lat, c.lon), QString::fromLatin1(c.name)) << c.lat << "," << c.lon;
}

TEST(CensusFiles, RecordOffsets)
{
    struct Case {
        Table table;
        std::int32_t recNo;
        std::optional<std::int64_t> offset;
    };
    // Records count from 1 and are 146 bytes long, so record 3 of P4_2000 starts at 148 + 2 * 146
    // = 440. Zero and negative numbers have no offset. The largest record number needs 64-bit
    // arithmetic, as its offset is far beyond 32 bits.
    const Case cases[] = {
        {Table::P1_2000, 1, 148}, {Table::P1_2010, 1, 158}, {Table::P4_2000, 3, 440},
        {Table::P2_2010, 2, 158 + 146}, {Table::P1_2010, 0, std::nullopt}, {Table::P4_2010, -5, std::nullopt},
        {Table::P4_2010, 2147483647, 158 + 2147483646LL * 146},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecordOffset(c.table, c.recNo), c.offset) << c.recNo;
}

// The header built byte by byte: the title is the seventh field.
TEST(CensusFiles, HeaderByHand)
{
    QByteArray b;
    // Writes a text field as a two-byte length, low byte first, followed by the characters.
    auto text = [&](const QByteArray& s) {
        b.append(char(s.size() & 0xFF));
        b.append(char(s.size() >> 8));
        b.append(s);
    };
    text("Co");
    text("K1");
    // The explicit length 2 keeps the zero byte, at which a plain C string would end.
    b.append("\x05\x00", 2);  // numRecs
    text("K2");
    // A fixed 64-byte field with no length in front. The title's own length therefore starts at
    // byte 4 + 4 + 2 + 4 + 64 + 7 = 85.
    b.append(QByteArray(64, 'x'));
    text("F.C10");
    text(QByteArray::fromStdString(kTitle2020));
    EXPECT_EQ(ReadTitle(b), kTitle2020);
    // Any cut short of the title's end reads nothing.
    for (qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(10), b.size() - 1})
        EXPECT_FALSE(ReadTitle(b.left(n))) << n;
}

TEST(CensusFiles, MadeHeadersEndWhereRecordsStart)
{
    for (Table t : {Table::P1_2000, Table::P4_2000, Table::P1_2010, Table::P2_2010, Table::P4_2010}) {
        const std::string& title = Layout(t).census2010 ? kTitle2020 : kTitle2000;
        const QByteArray h = MakeHeader(QStringLiteral("W124N46"), t, title, 12);
        EXPECT_EQ(h.size(), Layout(t).dataStart);
        EXPECT_EQ(ReadTitle(h), title);
    }
    // A title of another length would move the start of the records, so it is refused.
    EXPECT_THROW(MakeHeader(QStringLiteral("W124N46"), Table::P1_2010, "short", 1), std::invalid_argument);
}

TEST(CensusFiles, TitlesAcceptedPerTable)
{
    EXPECT_TRUE(TitleFits(Table::P1_2010, kTitle2010));
    EXPECT_TRUE(TitleFits(Table::P2_2010, kTitle2020));
    EXPECT_FALSE(TitleFits(Table::P1_2010, kTitle2000));
    EXPECT_TRUE(TitleFits(Table::P1_2000, kTitle2000));
    EXPECT_FALSE(TitleFits(Table::P4_2000, kTitle2020));
    // Equal lengths let either title stand before the same data start.
    EXPECT_EQ(kTitle2020.size(), kTitle2010.size());
}

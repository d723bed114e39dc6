#include "components/mapdata/census/Control.h"

#include "platform/tools/FileExpander.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace census;

namespace {

// A header with any title; one of another census is padded (or runs on) so
// the records still start at the table's fixed byte only when it fits.
QByteArray Header(const QString& tile, Table t, const std::string& title, std::int16_t n)
{
    const std::string& own = Layout(t).census2010 ? kTitle2020 : kTitle2000;
    QByteArray h = MakeHeader(tile, t, own, n);
    if (title == own)
        return h;
    h.chop(static_cast<qsizetype>(own.size()) + 2);
    h.append(char(title.size() & 0xFF));
    h.append(char(title.size() >> 8));
    h.append(QByteArray::fromStdString(title));
    if (h.size() < Layout(t).dataStart)
        h.append(QByteArray(Layout(t).dataStart - h.size(), '\0'));
    return h;
}

// A data set in a private folder: packed tiles per table folder and a work
// folder for the unpacked copies.
class CensusFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Control::ResetForTesting();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("work"));
        control.TempDataLocation(dir.filePath(QStringLiteral("work")));
    }
    void TearDown() override { Control::ResetForTesting(); }

    QString FolderFor(Table t)
    {
        const QString f = dir.filePath(QString::fromLatin1(Layout(t).packedSuffix).mid(1));
        QDir().mkpath(f);
        return f;
    }
    // Writes tile `tile` of table t: header with `title`, then the records,
    // each record's counts starting at its first value and counting up.
    static QByteArray TileBytes(Table t, const QString& tile, const std::string& title,
                                const std::vector<std::int16_t>& firsts)
    {
        const TableLayout& l = Layout(t);
        QByteArray bytes = Header(tile, t, title, static_cast<std::int16_t>(firsts.size()));
        for (std::int16_t v : firsts)
            for (int k = 0; k < l.recordSize / 2; ++k) {
                const auto c = static_cast<std::int16_t>(v + k);
                bytes.append(char(c & 0xFF));
                bytes.append(char((c >> 8) & 0xFF));
            }
        return bytes;
    }
    void WriteTile(Table t, const QString& tile, const std::string& title, const std::vector<std::int16_t>& firsts)
    {
        const TableLayout& l = Layout(t);
        const QByteArray bytes = TileBytes(t, tile, title, firsts);
        const QString plain = dir.filePath(tile + QString::fromLatin1(l.unpackedSuffix) + QStringLiteral(".src"));
        QFile f(plain);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        FileExpander::Pack(plain, QDir(FolderFor(t)).filePath(tile + QString::fromLatin1(l.packedSuffix)));
        QFile::remove(plain);
    }
    void PointAt(Table t)
    {
        switch (t) {
        case Table::P1_2000: control.P1DataFile(FolderFor(t)); break;
        case Table::P3_2000: control.P3DataFile(FolderFor(t)); break;
        case Table::P4_2000: control.P4DataFile(FolderFor(t)); break;
        case Table::P1_2010: control.P1DataFile2010(FolderFor(t)); break;
        case Table::P2_2010: control.P2DataFile2010(FolderFor(t)); break;
        case Table::P4_2010: control.P4DataFile2010(FolderFor(t)); break;
        }
    }

    QTemporaryDir dir;
    Control control;
};

}  // namespace

TEST_F(CensusFixture, StatusAddsTheReadySets)
{
    EXPECT_EQ(control.GetStatus(), 0);
    EXPECT_EQ(control.GetDataError(), QStringLiteral("Not Ready"));

    WriteTile(Table::P1_2000, "W086N34", kTitle2000, {1});
    WriteTile(Table::P4_2000, "W086N34", kTitle2000, {1});
    PointAt(Table::P1_2000);
    PointAt(Table::P4_2000);
    EXPECT_EQ(control.GetStatus(), 10);
    EXPECT_EQ(control.GetDataError(), QString());

    Control::ResetForTesting();
    for (Table t : {Table::P1_2010, Table::P2_2010, Table::P4_2010}) {
        WriteTile(t, "W124N46", kTitle2020, {1});
        PointAt(t);
    }
    EXPECT_EQ(control.GetStatus(), 96);
    EXPECT_EQ(control.DataTitle(), kTitle2020);
}

TEST_F(CensusFixture, FolderWhoseFirstTileHasTheWrongTitleDoesNotCount)
{
    WriteTile(Table::P1_2000, "E000N00", kTitle2010, {1});  // first by name
    WriteTile(Table::P1_2000, "W086N34", kTitle2000, {1});
    PointAt(Table::P1_2000);
    EXPECT_EQ(control.GetStatus(), 0);
}

TEST_F(CensusFixture, ReadsEachBlocksRecordByTileAndRecNo)
{
    WriteTile(Table::P4_2000, "W086N34", kTitle2000, {100, 200, 300});
    WriteTile(Table::P4_2000, "W084N36", kTitle2000, {7000});
    PointAt(Table::P4_2000);
    const std::vector<CensusBlock_Type> blocks = {
        {34.5, -84.3, 3},   // third record of W086N34: bytes 440..585
        {36.2, -83.5, 1},   // W084N36
        {34.1, -85.9, 1},   // first of W086N34
        {34.1, -85.9, 9},   // past the end of the tile: zeros
        {40.0, -80.0, 1},   // no tile there: zeros
    };
    const auto r = control.Get2000P4(blocks);
    ASSERT_TRUE(r.ready);
    ASSERT_EQ(r.records.size(), blocks.size());
    EXPECT_EQ(r.records[0].Counts[0], 300);
    EXPECT_EQ(r.records[0].Counts[72], 372);
    EXPECT_EQ(r.records[1].Counts[0], 7000);
    EXPECT_EQ(r.records[2].Counts[1], 101);
    EXPECT_EQ(r.records[3].Counts[0], 0);
    EXPECT_EQ(r.records[4].Counts[0], 0);
    EXPECT_EQ(r.unknownBlocks, 0);
    // The zeros of the last two stand for no data, and the file that was not
    // there is named, once.
    EXPECT_EQ(r.known, (std::vector<bool>{true, true, true, false, false}));
    ASSERT_EQ(r.missingFiles.size(), 1u);
    EXPECT_FALSE(r.missingFiles[0].contains(QStringLiteral("W086N34")));
    EXPECT_FALSE(r.missingFiles[0].contains(QStringLiteral("W084N36")));
    EXPECT_TRUE(r.missingFiles[0].startsWith(dir.path())) << r.missingFiles[0].toStdString();
    // The tile was expanded into the work folder and is used from there.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("work/W086N34_P4.C2K"))));
}

TEST_F(CensusFixture, ReadersOfASetNotPresentGiveZeros)
{
    WriteTile(Table::P1_2010, "W124N46", kTitle2020, {42});
    PointAt(Table::P1_2010);
    const std::vector<CensusBlock_Type> blocks = {{47.6, -122.3, 1}};
    EXPECT_EQ(control.Get2010P1(blocks).records.at(0).TotalPop, 42);
    const auto p1 = control.GetP1(blocks);
    ASSERT_TRUE(p1.ready);
    EXPECT_EQ(p1.records.at(0).TotalPop, 0);
}

TEST_F(CensusFixture, NoDataAtAllGivesNoRecords)
{
    const std::vector<CensusBlock_Type> blocks = {{47.6, -122.3, 1}};
    const auto r = control.Get2010P2(blocks);
    EXPECT_FALSE(r.ready);
    EXPECT_TRUE(r.records.empty());
}

// A tile whose title does not fit is not fatal: its blocks count as unknown.
TEST_F(CensusFixture, BadTitleAndBadRecNoMakeBlocksUnknown)
{
    WriteTile(Table::P1_2010, "W124N46", kTitle2020, {5, 6});
    // Wrong census in a 2010 folder; named after the good tile, so the probe
    // (which looks at the first tile by name) finds the set ready.
    WriteTile(Table::P1_2010, "W126N46", kTitle2000, {9});
    PointAt(Table::P1_2010);
    const std::vector<CensusBlock_Type> blocks = {{47.0, -122.5, 2}, {47.0, -125.5, 1}, {47.0, -122.5, 0}};
    const auto r = control.Get2010P1(blocks);
    ASSERT_EQ(r.records.size(), 3u);
    EXPECT_EQ(r.records[0].TotalPop, 6);
    EXPECT_EQ(r.records[1].TotalPop, 0);
    EXPECT_EQ(r.records[2].TotalPop, 0);
    EXPECT_EQ(r.unknownBlocks, 2);
    EXPECT_EQ(r.known, (std::vector<bool>{true, false, false}));
    ASSERT_EQ(r.missingFiles.size(), 1u);   // the tile of the wrong census
    EXPECT_TRUE(r.missingFiles[0].contains(QStringLiteral("W126N46"))) << r.missingFiles[0].toStdString();
}

TEST(CensusNames, Captions)
{
    struct Case {
        const char* code;
        const char* text;
    };
    const Case cases[] = {
        {"PopAll", "Block Level Count"},
        {"TotalPop", "Block Level Count"},
        {"NHLA", "Asian, not Hispanic or Latino"},
        {"NHLW", "White alone, not Hispanic or Latino"},
        {"I", "American Indian and Alaska Native alone"},
        {"WB", "White; Black or African American"},
        {"IAO", "American Indian and Alaska Native; Asian; Some other race"},
        {"NHLPop2_6", "Population of two or more races, not Hispanic or Latino"},
        {"Pop4", "Population of four races"},
        {"NHLWBIAHO", "White; Black or African American; American Indian and Alaska Native; Asian; Native Hawaiian "
                      "and Other Pacific Islander; Some other race, not Hispanic or Latino"},
        {"w", "Unknown."},
        {" W", "Unknown."},
        {"i", "Unknown."},
        {"", "Unknown."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Control::GetCensusName(QString::fromLatin1(c.code)), QString::fromLatin1(c.text)) << c.code;
}

TEST(CensusNames, FieldOrder)
{
    const auto& p4 = Control::P4FieldNames();
    ASSERT_EQ(p4.size(), 73u);
    const std::pair<int, const char*> p4Checks[] = {{0, "TotalPop"}, {1, "HL"},         {2, "NHL"},
                                                    {3, "NHLPop1"},  {10, "NHLPop2_6"}, {11, "NHLPop2"},
                                                    {12, "NHLWB"},   {27, "NHLPop3"},   {48, "NHLPop4"},
                                                    {64, "NHLPop5"}, {71, "NHLPop6"},   {72, "NHLWBIAHO"}};
    for (auto [i, name] : p4Checks)
        EXPECT_EQ(p4[static_cast<std::size_t>(i)], QString::fromLatin1(name)) << i;
    const auto& p3 = Control::P3FieldNames();
    ASSERT_EQ(p3.size(), 71u);
    EXPECT_EQ(p3[4], QStringLiteral("I"));
    EXPECT_EQ(p3[70], QStringLiteral("WBIAHO"));
    // Every code has a caption.
    for (const auto& n : p4)
        EXPECT_NE(Control::GetCensusName(n), QStringLiteral("Unknown.")) << n.toStdString();
}

// Every count of a record of every table given each value a damaged tile can
// hold in an int16 (one below none, the lowest), and the last record cut
// short or cut off whole (the header still counts it): that block is
// unknown, its data set's tile named, never a count made of it; the block
// beside it is read as it is.
TEST_F(CensusFixture, ARecordWithANegativeCountOrCutShortCostsItsBlockOnly)
{
    const std::vector<CensusBlock_Type> blocks = {{34.1, -85.9, 1}, {34.1, -85.9, 2}};
    int walked = 0;
    for (const Table t : kTables) {
        const TableLayout& l = Layout(t);
        const std::string& title = l.census2010 ? kTitle2020 : kTitle2000;
        WriteTile(t, QStringLiteral("W086N34"), title, {10, 20});
        PointAt(t);
        const QString unpacked = dir.filePath(QStringLiteral("work/W086N34") + QString::fromLatin1(l.unpackedSuffix));
        const QString packed = QDir(FolderFor(t)).filePath(QStringLiteral("W086N34") + QString::fromLatin1(l.packedSuffix));
        const QByteArray pristine = TileBytes(t, QStringLiteral("W086N34"), title, {10, 20});
        // The first count of each record as the reader gives it, for each table.
        auto first = [t, &blocks, this](int block, bool& known, int& unknown, std::vector<QString>& named) {
            auto take = [&](const auto& r) {
                known = r.known.at(static_cast<std::size_t>(block));
                unknown = r.unknownBlocks;
                named = r.missingFiles;
                const auto& rec = r.records.at(static_cast<std::size_t>(block));
                if constexpr (requires { rec.TotalPop; })
                    return static_cast<int>(rec.TotalPop);
                else
                    return static_cast<int>(*std::min_element(rec.Counts.begin(), rec.Counts.end()));
            };
            switch (t) {
            case Table::P1_2000: return take(control.GetP1(blocks));
            case Table::P3_2000: return take(control.GetP3(blocks));
            case Table::P4_2000: return take(control.Get2000P4(blocks));
            case Table::P1_2010: return take(control.Get2010P1(blocks));
            case Table::P2_2010: return take(control.Get2010P2(blocks));
            case Table::P4_2010: return take(control.Get2010P4(blocks));
            }
            return -1;
        };
        auto check = [&](const std::string& what, const QByteArray& bytes) {
            SCOPED_TRACE(what);
            ++walked;
            Control::ResetForTesting();
            control.TempDataLocation(dir.filePath(QStringLiteral("work")));
            PointAt(t);
            const QString plain = dir.filePath(QStringLiteral("damaged"));
            QFile f(plain);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            f.close();
            FileExpander::Pack(plain, packed);
            QFile::remove(unpacked);
            bool known = true;
            int unknown = 0;
            std::vector<QString> named;
            EXPECT_EQ(first(0, known, unknown, named), 10);
            EXPECT_TRUE(known);
            const int count = first(1, known, unknown, named);
            EXPECT_FALSE(known) << "a count of " << count << " was read from the damaged record";
            EXPECT_EQ(count, 0);
            EXPECT_EQ(unknown, 1);
            EXPECT_EQ(named, std::vector<QString>{packed});
        };
        const qsizetype second = l.dataStart + l.recordSize;
        for (int k = 0; k < l.recordSize / 2; ++k)
            for (const std::int16_t bad : {std::int16_t(-1), std::int16_t(-32768)}) {
                QByteArray bytes = pristine;
                bytes[second + 2 * k] = char(bad & 0xFF);
                bytes[second + 2 * k + 1] = char((bad >> 8) & 0xFF);
                check(std::string(l.unpackedSuffix) + " field " + std::to_string(k + 1) + " " + std::to_string(bad),
                      bytes);
            }
        check(std::string(l.unpackedSuffix) + " cut short", pristine.left(second + l.recordSize / 2));
        check(std::string(l.unpackedSuffix) + " cut before the record", pristine.left(second));
    }
    EXPECT_GT(walked, 400);
}

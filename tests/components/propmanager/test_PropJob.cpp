/*
 * Checks how a path loss grid becomes a propagation file: the arithmetic for levels, cells, ranges
 * and colours first, then whole jobs run by BuildPropJob. The jobs start from the inputs made by
 * Inputs, 1 kW at 100 MHz, which makes the field in dBu simply 179.32 minus the stored loss. From
 * that sum the tests predict the level grid, the picture, and the range in which people are
 * counted. FlatPopulation and the block callbacks take the place of real census data, so the
 * expected counts can be worked out by hand.
 */
#include "components/propmanager/PropJob.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/Archiver.h"
#include "tests/components/propmanager/GridFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace propmgr;
using propmgr::testing::GridShape;
using propmgr::testing::WriteGrid;

namespace {

// A population grid of one value everywhere, with a cell of the given size.
class FlatPopulation : public RasterGrid {
public:
    FlatPopulation(double people, double cell_deg) : people_(people), cell_(cell_deg) {}
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    // The same answer at every point, so a count depends only on how many cells are covered and on
    // the ratio of bin size to population cell.
    std::optional<double> ValueAt(double, double) const override { return people_; }
    double CellSize_deg() const override { return cell_; }
    GeoBounds Bounds() const override { return {-90, -180, 90, 180}; }

private:
    double people_, cell_;
};

// Starts from the defaults and sets just the grid, the power and the frequency. Both frequencies
// are 100 MHz, so 20 log10(f) is exactly 40 in the sums below.
PropJobInputs Inputs(const QString& grid)
{
    PropJobInputs in = DefaultInputs();
    in.pathLossFile = grid;
    in.erp_kw = 1.0;
    in.freq_mhz = 100.0;
    in.keyFreq_mhz = 100.0f;
    return in;
}

// Copies the bytes because the picture's fields at 2 and 34 are not aligned to four bytes.
std::uint32_t U32(const QByteArray& b, int at)
{
    std::uint32_t v = 0;
    std::memcpy(&v, b.constData() + at, 4);
    return v;
}

}  // namespace

TEST(PropJob, FieldOfOneKilowattAtOneKilometre)
{
    // Free-space field of 1 kW ERP at 1 km: sqrt(30 x 1000 x 1.64) / 1000 = 0.2218 V/m, 106.92 dBu.
    std::array<double, 360> omni;
    omni.fill(1.0);
    const auto off = AzLevelOffsets(1.0, omni, 100.0);
    // The offset is the field at 1 km plus the free-space loss at 1 km, so subtracting a path loss
    // from it gives the field. Here 106.92 + 40 + 32.4 = 179.32.
    const double e_dbu = off[0] - (20.0 * std::log10(100.0) + 32.4);
    EXPECT_NEAR(e_dbu, 106.92, 1e-4);
    // The level is in dB above one microvolt per metre; dividing by 1e6 turns it into volts per
    // metre.
    EXPECT_NEAR(std::pow(10.0, e_dbu / 20.0) / 1e6, 0.2218, 5e-5);
    EXPECT_NEAR(off[123], 179.32f, 1e-4);
    EXPECT_NEAR(AzLevelOffsets(10.0, omni, 100.0)[0] - off[0], 10.0f, 1e-4);
    auto pattern = omni;
    // The pattern holds relative field, not power, so 0.5 lowers the level by 20 log10(2) = 6.02
    // dB. The neighbour at 91 degrees has to stay exactly as it was.
    pattern[90] = 0.5;
    const auto dir = AzLevelOffsets(1.0, pattern, 100.0);
    EXPECT_NEAR(off[90] - dir[90], 6.02f, 0.005);
    EXPECT_EQ(dir[91], off[91]);
}

TEST(PropJob, IndexCellsAndColoursFollowTheirRules)
{
    struct Cell { float level; std::int16_t stored; };
    // Levels are stored in hundredths and held within the 16-bit range. 327.68 would be 32768, one
    // too many, and becomes 32767; at the low end the stored value stops at -32766.
    const Cell cells[] = {{327.68f, 32767}, {327.67f, 32767}, {-327.66f, -32766}, {-327.67f, -32766},
                          {12.5f, 1250}, {-54.9f, -5490}};
    for (const auto& c : cells)
        EXPECT_EQ(EncodeIndexCell(c.level), c.stored) << c.level;

    const std::array<float, 7> lower{-30, -35, -45, -50, -60, -70, -80};
    // A level equal to a lower bound falls into the range below it: -35 is the bound of range 1
    // but gives 2. The last range includes its own bound, so -80 gives 6, and anything lower gives
    // -1.
    const std::pair<float, int> ranges[] = {{-35, 2}, {-34.5f, 1}, {-30, 1}, {-29.5f, 0}, {-80, 6}, {-80.1f, -1}};
    for (const auto& [level, k] : ranges)
        EXPECT_EQ(RangeOfLevel(level, lower), k) << level;

    struct Split { std::int32_t color; BmpPixel px; };
    // The lowest byte of the number is red, while the pixel holds blue, green, red, so 255 ends up
    // in the last place. Odd values come down by one: 255 to 254 and 0x81 = 129 to 128.
    const Split splits[] = {{0xFFFFFF, {254, 254, 254}}, {255, {0, 0, 254}}, {0x818181, {128, 128, 128}}};
    for (const auto& s : splits)
        EXPECT_EQ(SplitColor(s.color), s.px);

    PropJobInputs in = DefaultInputs();
    in.backColor = 0x123456;
    // With no enabled range left below them, both disabled ranges take the background colour. The
    // later case, with only range 3 disabled, takes the colour of range 4 instead.
    in.disabled[5] = in.disabled[6] = true;
    auto c = RangeColors(in);
    EXPECT_EQ(c[5], 0x123456);
    EXPECT_EQ(c[6], 0x123456);
    in = DefaultInputs();
    in.disabled[3] = true;
    c = RangeColors(in);
    EXPECT_EQ(c[3], c[4]);
}

TEST(PropJob, LevelsStayInOrderWhenOneIsEntered)
{
    struct Case { int row; float entered; std::array<float, 7> expect; };
    // The entered level stays and the others give way in steps of 0.1. Entering 80 in row 4 pushes
    // the 75 and 70 above it up to 80.2 and 80.1, while 50 and 40 are already lower and keep their
    // values.
    const Case cases[] = {
        {4, 80, {90, 85, 80.2f, 80.1f, 80, 50, 40}},
        {3, 45, {90, 85, 75, 45, 44.9f, 44.8f, 40}},
        {1, 20, {90, 20, 19.9f, 19.8f, 19.7f, 19.6f, 19.5f}},
    };
    for (const auto& c : cases) {
        std::array<float, 7> v{90, 85, 75, 70, 60, 50, 40};
        v[static_cast<std::size_t>(c.row)] = c.entered;
        OrderLevels(v, c.row);
        for (std::size_t i = 0; i < 7; ++i)
            EXPECT_NEAR(v[i], c.expect[i], 1e-4) << "row " << c.row << " entry " << i;
    }
}

TEST(PropJob, BuildsTheFourFilesOfAJob)
{
    QTemporaryDir dir;
    GridShape g;  // 4 rows of 6 columns: a picture of 3 rows and 5 columns
    // The loss grows by 2.5 dB a row and 1 dB a column from 90 dB, with one cell left without a
    // value to follow through the job.
    g.cell = [](int r, int c) -> std::int16_t { return r == 1 && c == 2 ? 32767 : 9000 + 250 * r + 100 * c; };
    const QString grid = WriteGrid(dir.path(), g);
    PropJobInputs in = Inputs(grid);
    const QString qvprop = dir.filePath(QStringLiteral("out/WTST.qvprop"));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    BuildPropJob(in, qvprop);

    const QString base = dir.filePath(QStringLiteral("_fixture"));
    // The level grid: the source's header, then e + 2 rows of round(100 (179.32 - loss - 40 - 75.1)),
    // and the no-value mark 32767 where the source has no loss.
    QFile src(grid), idx(base + QStringLiteral(".index"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    ASSERT_TRUE(idx.open(QIODevice::ReadOnly));
    const QByteArray s = src.readAll(), x = idx.readAll();
    EXPECT_EQ(x.left(882), s.left(882));
    // Five rows of six two-byte cells, one row more than the source has losses for.
    ASSERT_EQ(x.size(), 882 + 5 * 6 * 2);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            std::int16_t v = 0;
            std::memcpy(&v, x.constData() + 882 + 2 * (r * 6 + c), 2);
            const bool inside = r < 4;  // the row on South holds its loss; the one beyond it none
            if (!inside || (r == 1 && c == 2)) {
                EXPECT_EQ(v, 32767) << r << "," << c;
                continue;
            }
            // The last two terms turn dBu into dBmW at 100 MHz. In the first cell, 179.32 - 90 -
            // 40 - 75.1 = -25.78, stored as -2578; the tolerance is one stored step.
            const double loss = (9000 + 250 * r + 100 * c) / 100.0;
            EXPECT_NEAR(v, std::round(100 * (179.32 - loss - 40 - 75.1)), 1.0) << r << "," << c;
        }

    // The picture: 3 rows of 5 columns, image 48 bytes, file 102, readable.
    QFile bmp(base + QStringLiteral(".bmp"));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray b = bmp.readAll();
    // Five pixels of three bytes make 15, padded to 16 because BMP rows are multiples of four.
    // Three rows give 48 bytes, and the two headers add 54.
    EXPECT_EQ(b.size(), 102);
    EXPECT_EQ(U32(b, 2), 102u);
    EXPECT_EQ(U32(b, 34), 48u);
    // Loading it through Qt checks the headers with a decoder that shares no code with the writer.
    QImage img(base + QStringLiteral(".bmp"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 5);
    EXPECT_EQ(img.height(), 3);

    // The population file: header and 96 bytes; the key is packed and removed.
    EXPECT_EQ(QFileInfo(base + QStringLiteral(".pop")).size(), 882 + 96);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".key")));
    Archiver a;
    QStringList names;
    for (const auto& e : a.List(qvprop))
        names << e.name;
    // The order inside the archive is compared as well as the names. The key is listed here
    // although its loose file is gone.
    EXPECT_EQ(names, (QStringList{"_fixture.index", "_fixture.key", "_fixture.bmp", "_fixture.pop"}));

    // And it opens again as a job.
    const auto m = UnpackPropFile(qvprop, dir.filePath(QStringLiteral("unpacked")));
    PathLoss level;
    ASSERT_TRUE(level.Init(m.index));
    const auto key = ReadCoverageKeyFile(m.key);
    EXPECT_EQ(key.key.Level[0], 100.0f);
    EXPECT_EQ(key.key.IntModerate, (std::array<float, 4>{-20, 6, 9, 20}));
    EXPECT_EQ(key.key.IntSevere, (std::array<float, 4>{-12, 0, 0, 0}));
    EXPECT_EQ(key.key.BstSvrColor, 12632319);
    EXPECT_EQ(key.key.IntNoneColor, 65280);
}

TEST(PropJob, AFailedStepWritesNoPropagationFile)
{
    QTemporaryDir dir;
    // The header still names "_fixture", so the grid is refused and the error has to tell which
    // step of the job failed.
    const QString grid = WriteGrid(dir.path(), GridShape{}, QStringLiteral("renamed.pathloss"));
    const QString qvprop = dir.filePath(QStringLiteral("x.qvprop"));
    try {
        BuildPropJob(Inputs(grid), qvprop);
        ADD_FAILURE() << "built from a renamed grid";
    } catch (const PropFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Coverage picture"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(QFileInfo::exists(qvprop));
    // This grid is good, so the power of zero is the only reason left to refuse.
    PropJobInputs none = Inputs(WriteGrid(dir.path(), GridShape{}));
    none.erp_kw = 0;
    EXPECT_THROW(BuildPropJob(none, qvprop), PropFileError);
    EXPECT_FALSE(QFileInfo::exists(qvprop));
}

TEST(PropJob, CountsSpreadPeopleByTheGridsOwnCell)
{
    QTemporaryDir dir;
    GridShape g;
    g.cell = [](int, int) -> std::int16_t { return 10000; };  // 179.32 - 100 = 79.32 dBu: range 2 (70..80)
    const QString grid = WriteGrid(dir.path(), g);
    struct Case { double cell_deg; double perCell; };
    // A 15" bin over a 30" grid holds a quarter of its cell, over a 12" grid (15/12)^2.
    const Case cases[] = {{30.0 / 3600, 0.25}, {12.0 / 3600, (15.0 / 12) * (15.0 / 12)}};
    for (const auto& c : cases) {
        // The job inputs keep a pointer to this object, so it has to outlive the call that counts.
        FlatPopulation pop(100.0, c.cell_deg);
        PropJobInputs in = Inputs(grid);
        in.spread = {&pop, c.cell_deg};
        std::array<double, 8> counts{};
        MakeCoverageBMP(in, dir.filePath(QStringLiteral("p.bmp")), counts);
        // Four rows of six columns hold a loss, the one on South included.
        EXPECT_NEAR(counts[2], 4 * 6 * 100.0 * c.perCell, 1e-6);
        // The one loss puts the whole grid in range 2, so a person counted in another range, or in
        // the eighth entry, is an error.
        EXPECT_EQ(counts[0] + counts[1] + counts[3] + counts[4] + counts[5] + counts[6] + counts[7], 0.0);
    }
}

TEST(PropJob, CountsCensusBlocksInTheirRanges)
{
    QTemporaryDir dir;
    GridShape g;
    // Row 0 gives 79.32 dBu, row 1 has no loss, and the other rows give 59.32 dBu.
    g.cell = [](int r, int) -> std::int16_t { return r == 0 ? 10000 : r == 1 ? 32767 : 12000; };
    const QString grid = WriteGrid(dir.path(), g);
    PropJobInputs in = Inputs(grid);
    in.censusBlocks = true;
    in.census2010 = true;
    // Places the blocks from the north and west bounds passed in: two in row 0, one in row 1 and
    // one in row 2, each exactly on a cell.
    in.blockData.blocks = [&](double n, double, double, double w) {
        return std::vector<CensusBlock_Type>{{n, w, 1}, {n, w + g.bin, 2}, {n - g.bin, w, 3}, {n - 2 * g.bin, w, 4}};
    };
    // Each block's people depend on its number, so a total shows which blocks were counted.
    in.blockData.people = [](const CensusBlock_Type& b) { return b.RecNo == 2 ? 0 : 100 * b.RecNo; };
    const QString pop = dir.filePath(QStringLiteral("_fixture.pop"));
    CreatePopuFile(in, pop, {});
    const auto f = ReadPopFile(pop);
    EXPECT_TRUE(f.census2010);
    EXPECT_TRUE(f.censusBlocks);
    EXPECT_EQ(f.ranges[2].Population, 100);  // block 1 at 79.32 dBu; block 2 has nobody
    EXPECT_EQ(f.ranges[4].Population, 400);  // block 4 at 59.32 dBu (54..60); block 3 has no loss
    EXPECT_EQ(f.ranges[7].Population, 0);
    EXPECT_EQ(f.ranges[7].Threshold, 0.0);
    // The threshold is stored in dBmW although the level was entered as 100 dBu: 100 - 115.1 =
    // -15.1.
    EXPECT_NEAR(f.ranges[0].Threshold, dBuV_to_dBmW(100, 100), 1e-4);
}

TEST(PropJob, EveryDefaultBandHasItsOwnColour)
{
    const PropJobInputs in = DefaultInputs();
    // Bands 100, 80, 70, 60, 54, 48, 40 dBu; colours with red in the lowest byte.
    ASSERT_FLOAT_EQ(in.levels[4][0], 54.0f);
    ASSERT_FLOAT_EQ(in.levels[5][0], 48.0f);
    EXPECT_EQ(in.swatch[4], 0x00FFFF);  // 54-60 dBu: yellow
    EXPECT_EQ(in.swatch[5], 0x0080FF);  // 48-54 dBu: orange (255, 128, 0)
    // Compares each pair once; two equal colours would make two bands look the same in the
    // picture.
    for (std::size_t i = 0; i < 7; ++i)
        for (std::size_t j = i + 1; j < 7; ++j)
            EXPECT_NE(in.swatch[i], in.swatch[j]) << i << " and " << j;
}

/*
 * Builds a propagation file from one path-loss grid and a set of job inputs. A level is a
 * per-degree offset minus the grid's loss at a point, converted to dB(mW); the picture, the level
 * grid and the block-based population count share that calculation. BuildPropJob runs the steps in
 * a fixed order: the picture step also counts people from a gridded population, the population
 * step receives those counts, and packing comes last, when the four members exist. The first three
 * steps each open the grid for themselves, so they pass on nothing but the counts and the files on
 * disk.
 */
#include "components/propmanager/PropJob.h"

#include "platform/geodata/RasterGrid.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace propmgr {
namespace {

std::string Std(const QString& s) { return s.toStdString(); }

void Report(const Progress& p, const QString& doing, double pct)
{
    // The callback is optional, so the steps can report without testing it themselves.
    if (p)
        p(doing, pct);
}

// The grid of a job, refused with the file named.
PathLoss OpenGrid(const QString& path)
{
    PathLoss reader;
    if (!reader.Init(path))
        throw PropFileError("The path-loss file is not usable: " + Std(path));
    return reader;
}

// Thresholds (dB(mW)) of the seven ranges after the refresh.
std::array<float, 7> Thresholds(const PropJobInputs& in)
{
    // A copy, because ConvertLevels overwrites one column and the job inputs must stay as entered.
    // Column 1 is the dB(mW) side.
    SigLevels levels = in.levels;
    ConvertLevels(levels, in.units, in.freq_mhz);
    std::array<float, 7> t{};
    for (std::size_t j = 0; j < 7; ++j)
        t[j] = levels[j][1];
    return t;
}

void CountPeople(std::array<double, 8>& counts, const std::array<float, 7>& thresholds, float level, double people)
{
    // A level below the weakest threshold gives -1, and its people are left out of the counts.
    // Ranges run from 0 to 6, so slot 7 gets nothing here.
    const int k = RangeOfLevel(level, thresholds);
    if (k >= 0)
        counts[static_cast<std::size_t>(k)] += people;
}

QByteArray HeaderBytesOf(const QString& path, std::size_t size)
{
    // The raw bytes are taken instead of an encoded header, so the index file starts with the same
    // bytes as the grid, stored job path included. PathLoss::Init compares that path when the
    // index is opened later.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw PropFileError("The path-loss file cannot be read: " + Std(path));
    const QByteArray b = f.read(static_cast<qint64>(size));
    if (static_cast<std::size_t>(b.size()) != size)
        throw PropFileError("The path-loss file is too short: " + Std(path));
    return b;
}

void PutLE(QByteArray& b, int at, std::uint32_t v, int n)
{
    // Overwrites in place, low byte first, so the array must already reach at + n. The value 54 in
    // four bytes is 54, 0, 0, 0.
    for (int i = 0; i < n; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

}  // namespace

PropJobInputs DefaultInputs()
{
    PropJobInputs in;
    // These are dB(uV/m) values for column 0, strongest first, the falling order that RangeOfLevel
    // relies on. ConvertLevels derives column 1 from them when the units are 0.
    const float ss[7] = {100, 80, 70, 60, 54, 48, 40};
    for (std::size_t i = 0; i < 7; ++i)
        in.levels[i][0] = ss[i];
    in.levels[7][0] = 40.0f;
    // One colour a band: 54-60 dBu yellow, 48-54 dBu orange (RGB 255, 128,
    // 0), so that the two neighbouring bands of the key can be told apart.
    in.swatch = {65280, 16776960, 16711935, 16711680, 65535, 33023, 255, 255, 65535, 65280, 12632319};
    // A relative field of 1 in all 360 directions, so the pattern takes nothing off the power.
    in.pattern.fill(1.0);
    return in;
}

std::array<float, 360> AzLevelOffsets(double erp_kw, const std::array<double, 360>& pattern, double f_mhz)
{
    std::array<float, 360> out{};
    for (std::size_t a = 0; a < 360; ++a) {
        // The pattern is squared, as a relative field has to be to give a power ratio: 0.5 takes
        // off 6.02 dB. A direction of 0 meets the -999 of LOG10, which puts the offset near -9800
        // dB and the level far below the usual thresholds.
        const double power = (10.0 * LOG10(erp_kw * pattern[a] * pattern[a]) + 106.92);
        const double freq = (20.0 * LOG10(f_mhz) + 32.4);
        // Field strength before the path loss is taken off. For 1 kW, a pattern of 1 and 100 MHz
        // it is 0 + 106.92 + 40 + 32.4 = 179.32.
        out[a] = static_cast<float>(power + freq);
    }
    return out;
}

float LevelAtPoint(const PathLoss& reader, const std::array<float, 360>& offsets, double f_mhz)
{
    // Bearing and loss both belong to the point of the last SetPoint, so that call must come
    // first. The caller also has to rule out the no-value mark, which would be subtracted here
    // like a real loss.
    float km = 0, deg = 0;
    reader.GetDistance(km, deg);
    long a = std::lrint(static_cast<double>(deg));
    // The table has one entry per whole degree, and a bearing of 359.6 rounds to 360, the same
    // direction as 0.
    if (a == 360)
        a = 0;
    if (a < 0 || a > 359)
        throw PropFileError("A bearing outside 0 to 359 degrees");
    // With the offset of 179.32 at 100 MHz, a loss of 120 dB leaves 59.32 dB(uV/m), which the next
    // line turns into -55.78 dB(mW).
    const float e = offsets[static_cast<std::size_t>(a)] - reader.GetLoss();
    return static_cast<float>(dBuV_to_dBmW(e, f_mhz));
}

std::int16_t EncodeIndexCell(float v)
{
    // Both limits are settled before the rounding, since a level beyond them times 100 would not
    // fit an int16. A normal level such as -55.78 is stored as -5578.
    if (v > 327.67f)
        return 32767;
    if (v < -327.66f)
        return -32766;
    return static_cast<std::int16_t>(std::lrint(static_cast<double>(v) * 100.0));
}

void ConvertLevels(SigLevels& levels, int units, double f_mhz)
{
    // The units name the column that was entered; the other one is overwritten from it. With units
    // 0 at 100 MHz, 60 in column 0 puts -55.1 in column 1. Only the seven thresholds are
    // converted, and a frequency outside the model's range throws.
    for (std::size_t j = 0; j < 7; ++j) {
        if (units == 0)
            levels[j][1] = static_cast<float>(dBuV_to_dBmW(levels[j][0], f_mhz));
        else
            levels[j][0] = static_cast<float>(dBmW_to_dBuV(levels[j][1], f_mhz));
    }
}

void OrderLevels(std::array<float, 7>& v, int index)
{
    // An index outside the list changes nothing.
    if (index < 0 || index > 6)
        return;
    // The entry at index keeps its value and pushes stronger neighbours up where needed. In 100,
    // 80, 70, 60, 54, 48, 40 with entry 3 changed to 85, entry 2 becomes 85.1 and entry 1 becomes
    // 85.2, while 100 stays. Equal neighbours are left alone.
    for (int j = index; j >= 1; --j)
        if (v[static_cast<std::size_t>(j)] > v[static_cast<std::size_t>(j - 1)])
            v[static_cast<std::size_t>(j - 1)] = v[static_cast<std::size_t>(j)] + 0.1f;
    // The same towards the weaker side: entry 0 lowered to 50 turns the next four into 49.9, 49.8,
    // 49.7 and 49.6, and 48 stays.
    for (int j = index; j <= 5; ++j)
        if (v[static_cast<std::size_t>(j)] < v[static_cast<std::size_t>(j + 1)])
            v[static_cast<std::size_t>(j + 1)] = v[static_cast<std::size_t>(j)] - 0.1f;
}

std::array<std::int32_t, 7> RangeColors(const PropJobInputs& in)
{
    std::array<std::int32_t, 7> c{};
    c[6] = in.disabled[6] ? in.backColor : in.swatch[6];
    // A disabled range takes the colour of the next weaker one, so the loop must run from weak to
    // strong for that colour to be settled. With 4 and 5 disabled, both end up with the colour of
    // 6.
    for (int j = 5; j >= 1; --j)
        c[static_cast<std::size_t>(j)] = in.disabled[static_cast<std::size_t>(j)] ? c[static_cast<std::size_t>(j + 1)]
                                                                                  : in.swatch[static_cast<std::size_t>(j)];
    c[0] = in.swatch[0];
    return c;
}

BmpPixel SplitColor(std::int32_t color)
{
    // The lowest bit of each part is cleared, so 255 becomes 254. The colour 33023 (0x80FF) splits
    // into red 254, green 128 and blue 0.
    const auto u = static_cast<std::uint32_t>(color);
    BmpPixel p;
    p.Red = static_cast<std::uint8_t>(u & 0xFE);
    p.Green = static_cast<std::uint8_t>((u >> 8) & 0xFE);
    p.Blue = static_cast<std::uint8_t>((u >> 16) & 0xFE);
    return p;
}

int RangeOfLevel(float level, const std::array<float, 7>& lower)
{
    // Needs the bounds in falling order. The scan starts at the weakest range, so a level equal to
    // a shared bound goes to the weaker side: with bounds 100, 80, 70, a level of 80 is range 2.
    // Disabled ranges still match here; just their colour is merged by RangeColors.
    for (int k = 6; k >= 1; --k)
        if (lower[static_cast<std::size_t>(k)] <= level && level <= lower[static_cast<std::size_t>(k - 1)])
            return k;
    if (level >= lower[0])
        return 0;
    return -1;
}

void MakeCoverageBMP(const PropJobInputs& in, const QString& bmpFile, std::array<double, 8>& counts,
                     const Progress& progress)
{
    PathLoss reader = OpenGrid(in.pathLossFile);
    double north = 0, south = 0, east = 0, west = 0;
    reader.GetBorders(north, south, east, west);
    const double bin = reader.GetBinDegrees();
    // The grid's own counts (its edges need not lie on the bin's grid, so the span over the bin
    // may be a fraction short of them): the picture is a pixel fewer each way than the grid.
    const long rows = reader.Rows() - 1;
    const long cols = reader.Columns() - 1;
    // At least two grid rows and columns are needed for one pixel, and rows is also the divisor of
    // the progress figure.
    if (rows < 1 || cols < 1 || rows > 32767 || cols > 32767)
        throw PropFileError("The path-loss grid is too small or too large for a picture: " + Std(in.pathLossFile));

    const auto offsets = AzLevelOffsets(in.erp_kw, in.pattern, in.freq_mhz);
    SigLevels levels = in.levels;
    ConvertLevels(levels, in.units, in.freq_mhz);
    std::array<float, 7> lower{};
    for (std::size_t j = 0; j < 7; ++j)
        lower[j] = levels[j][1];
    const auto colors = RangeColors(in);
    const BmpPixel back = SplitColor(in.backColor);
    // Share of a population cell that falls on one bin. A bin of 0.001 degrees in cells of 0.01
    // gives 0.1 squared = 0.01, so a cell of 200 people adds 2 at each bin. Without a population
    // grid it stays 0, which turns the counting below off.
    const double area = in.spread.grid && in.spread.cell_deg > 0 ? std::pow(bin / in.spread.cell_deg, 2) : 0.0;

    counts.fill(0.0);
    // Bitmap rows must fill a multiple of four bytes. The remainder of the column count is the
    // right padding because 3n + n = 4n: 5 columns take 15 bytes and 1 more.
    const int pad = static_cast<int>(cols % 4);
    const int rowBytes = static_cast<int>(cols) * 3 + pad;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rows * cols * 3 + pad * rows);
    // The pixels start after a 14-byte file header and a 40-byte info header. The zero fill
    // supplies the row padding and the header fields not set below, such as no compression.
    QByteArray file(54 + static_cast<qsizetype>(rowBytes) * rows, '\0');
    file[0] = 'B';
    file[1] = 'M';
    PutLE(file, 2, imageSize + 54, 4);
    PutLE(file, 10, 54, 4);
    PutLE(file, 14, 40, 4);
    PutLE(file, 18, static_cast<std::uint32_t>(cols), 4);
    PutLE(file, 22, static_cast<std::uint32_t>(rows), 4);
    PutLE(file, 26, 1, 2);
    PutLE(file, 28, 24, 2);
    PutLE(file, 34, imageSize, 4);

    // Every grid cell is visited once: pixel (k, i) is the cell at North - i bin, West + k bin.
    // Row 0 and column 0 are counted but not drawn (the picture is rows x cols).
    for (long i = 0; i <= rows; ++i) {
        Report(progress, QStringLiteral("Processing Bitmap"), 100.0 * static_cast<double>(i) / static_cast<double>(rows));
        // Computed from the row number and not by repeated subtraction, so rounding errors do not
        // build up down the grid.
        const double lat = north - static_cast<double>(i) * bin;
        for (long k = 0; k <= cols; ++k) {
            const double lon = west + static_cast<double>(k) * bin;
            reader.SetPoint(lat, lon);
            BmpPixel px = back;
            // A cell without a value keeps the background colour and counts nobody.
            if (reader.GetLoss() < 327.67f) {
                const float level = LevelAtPoint(reader, offsets, in.freq_mhz);
                const int r = RangeOfLevel(level, lower);
                px = r >= 0 ? SplitColor(colors[static_cast<std::size_t>(r)]) : back;
                // With census blocks the people are counted in CreatePopuFile; counting here as
                // well would add them twice.
                if (area > 0.0 && !in.censusBlocks) {
                    const auto people = in.spread.grid->ValueAt(lat, lon);
                    if (people && *people > 0)
                        CountPeople(counts, lower, level, *people * area);
                }
            }
            if (i >= 1 && k >= 1) {
                // Grid cell (1, 1) is the first pixel, at byte 54, and each pixel is stored blue,
                // green, red.
                const qsizetype at = 54 + static_cast<qsizetype>(i - 1) * rowBytes + static_cast<qsizetype>(k - 1) * 3;
                file[at] = static_cast<char>(px.Blue);
                file[at + 1] = static_cast<char>(px.Green);
                file[at + 2] = static_cast<char>(px.Red);
            }
        }
    }
    FileTools::WriteFileAtomic(bmpFile, file);
}

void CreateIndexFile(const PropJobInputs& in, const QString& indexFile, const Progress& progress)
{
    PathLoss reader = OpenGrid(in.pathLossFile);
    Report(progress, QStringLiteral("Creating the Index File"), 0.0);
    QByteArray out = HeaderBytesOf(in.pathLossFile, reader.Header().Size());
    double north = 0, south = 0, east = 0, west = 0;
    reader.GetBorders(north, south, east, west);
    const double bin = reader.GetBinDegrees();
    // The rows of the grid and one beyond its south edge, every cell read at the grid's own cell
    // (SetPoint steps from the grid's North and West, so an edge off the bin's grid reads true).
    const long e = std::lrint(std::abs(north - south) / bin);
    const int last = reader.Header().LastColumn;
    const auto offsets = AzLevelOffsets(in.erp_kw, in.pattern, in.freq_mhz);
    out.reserve(out.size() + (e + 2) * (last + 1) * 2);
    for (long r = 0; r <= e + 1; ++r) {
        Report(progress, QStringLiteral("Creating the Index File"), 100.0 * static_cast<double>(r) / static_cast<double>(e + 1));
        const double lat = north - static_cast<double>(r) * bin;
        for (int c = 0; c <= last; ++c) {
            reader.SetPoint(lat, static_cast<double>(c) * bin + west);
            // A cell the path-loss grid has no value for keeps the no-value mark: a level made
            // from the 327.67 dB mark would be read as a field strength by every reader.
            const auto v = static_cast<std::uint16_t>(reader.GetLoss() < 327.67f
                                                          ? EncodeIndexCell(LevelAtPoint(reader, offsets, in.freq_mhz))
                                                          : std::int16_t{32767});
            // Low byte first, the order in which PathLoss::Init reads cells.
            out.append(static_cast<char>(v & 0xFF));
            out.append(static_cast<char>(v >> 8));
        }
    }
    FileTools::WriteFileAtomic(indexFile, out);
}

void CreatePopuFile(const PropJobInputs& in, const QString& popFile, std::array<double, 8> counts,
                    const Progress& progress)
{
    Report(progress, QStringLiteral("Processing Population Data"), 0.0);
    PathLoss reader = OpenGrid(in.pathLossFile);
    const auto thresholds = Thresholds(in);
    // Blocks are counted only when both callbacks are present; otherwise the counts passed in are
    // written as they came. They arrive as a copy, so the caller's array is not changed.
    if (in.censusBlocks && in.blockData.blocks && in.blockData.people) {
        double north = 0, south = 0, east = 0, west = 0;
        reader.GetBorders(north, south, east, west);
        const auto blocks = in.blockData.blocks(north, south, east, west);
        const auto offsets = AzLevelOffsets(in.erp_kw, in.pattern, in.freq_mhz);
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The divisor is the block count less one, so a single block reports 100 directly
            // instead of dividing by zero.
            Report(progress, QStringLiteral("Processing Population Data"),
                   blocks.size() > 1 ? 100.0 * static_cast<double>(i) / static_cast<double>(blocks.size() - 1) : 100.0);
            reader.SetPoint(blocks[i].Lat, blocks[i].Lon);
            if (!(reader.GetLoss() < 327.67f))
                continue;
            const float level = LevelAtPoint(reader, offsets, in.freq_mhz);
            const int people = in.blockData.people(blocks[i]);
            if (people > 0)
                CountPeople(counts, thresholds, level, people);
        }
    }
    PopRanges ranges{};
    for (std::size_t k = 0; k < 8; ++k) {
        // Rounded once per range, not per cell, so small shares are not lost: five bins of 0.4
        // people give 2.
        ranges[k].Population = static_cast<std::int32_t>(std::lrint(counts[k]));
        // There are seven thresholds for eight records, so the last is written with 0.
        ranges[k].Threshold = k < 7 ? thresholds[k] : 0.0;
    }
    WritePopFile(popFile, reader.Header(), in.census2010, in.censusBlocks, ranges);
}

CoverageKey_Type MakeCoverageKey(const PropJobInputs& in)
{
    CoverageKey_Type k;
    k.Units = in.units;
    SigLevels levels = in.levels;
    ConvertLevels(levels, in.units, in.freq_mhz);
    for (std::size_t i = 0; i < 7; ++i) {
        // The key keeps its levels in the unit they were entered in, matching the Units field.
        k.Level[i] = levels[i][in.units == 1 ? 1 : 0];
        k.LevelColor[i] = in.swatch[i];
        // The strongest range cannot be disabled, in line with RangeColors, which takes its swatch
        // unconditionally.
        k.LevelDisabled[i] = (i >= 1 && in.disabled[i]) ? 1 : 0;
    }
    k.BstSvrMax = static_cast<float>(std::lrint(in.bstSvrMax));
    // Swatches 0 to 6 belong to the signal ranges; 7 to 10 supply the other key colours.
    k.BstSvrColor = in.swatch[10];
    for (std::size_t i = 0; i < 4; ++i)
        k.IntModerate[i] = static_cast<float>(std::lrint(in.intModerate[i]));
    k.IntSevere = {static_cast<float>(std::lrint(in.intSevere)), 0.0f, 0.0f, 0.0f};
    k.IntNoneColor = in.swatch[9];
    k.IntModerateColor = in.swatch[8];
    k.IntSevereColor = in.swatch[7];
    k.Freq = {in.keyFreq_mhz, 0.0f, 0.0f, 0.0f};
    return k;
}

void MakeCoverageKeyFile(const PropJobInputs& in, const QString& keyFile)
{
    // The header is enough for this step, so the cells are not loaded.
    const auto head = ReadPathLossHeadFile(in.pathLossFile);
    if (!head)
        throw PropFileError("The path-loss file is not usable: " + Std(in.pathLossFile));
    WriteCoverageKeyFile(keyFile, *head, MakeCoverageKey(in));
}

void BuildPropJob(const PropJobInputs& in, const QString& qvpropPath, const Progress& progress,
                  const QString& workFolder)
{
    // Negated so that NaN is refused together with zero and negative power, before a file is
    // written.
    if (!(in.erp_kw > 0.0))
        throw PropFileError("Invalid Power Setting!");
    const QFileInfo grid(in.pathLossFile);
    // The members take the grid's base name because PathLoss::Init refuses an index whose name
    // does not match the stored job path.
    const QString base = QString::fromStdString(JobBaseName(grid.fileName().toStdString()));
    const QDir dir(workFolder.isEmpty() ? grid.absolutePath() : workFolder);
    const PropFileMembers m{dir.filePath(base + QStringLiteral(".index")), dir.filePath(base + QStringLiteral(".key")),
                            dir.filePath(base + QStringLiteral(".bmp")), dir.filePath(base + QStringLiteral(".pop"))};
    // Each step names itself when it fails; a failed step stops the build before the archive.
    auto step = [&](const char* what, const auto& body) {
        try {
            body();
        } catch (const std::exception& e) {
            throw PropFileError(std::string(what) + ": " + e.what());
        }
    };
    std::array<double, 8> counts{};
    // Has to run before the population step, which writes the counts filled here.
    step("Coverage picture", [&] { MakeCoverageBMP(in, m.bmp, counts, progress); });
    step("Level grid", [&] { CreateIndexFile(in, m.index, progress); });
    step("Population file", [&] { CreatePopuFile(in, m.pop, counts, progress); });
    step("Coverage key", [&] { MakeCoverageKeyFile(in, m.key); });
    step("Propagation file", [&] { PackPropFile(qvpropPath, m); });
    // Reached only after successful packing. The index, picture and population files stay in the
    // work folder.
    QFile::remove(m.key);
}

}  // namespace propmgr

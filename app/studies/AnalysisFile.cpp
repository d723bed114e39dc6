/*
 * Converts an analysis to and from bytes in a fixed order: head, two stations, a gap, the study
 * box with its totals, a second gap, then all cell values as floats and all marks as 16-bit
 * integers. Encoding and decoding must handle the fields in the same order and sizes. Both derive
 * the grid's dimensions from the box and cell size through GridCount, so its rounding is part of
 * the format. The file functions add only opening, reading and writing.
 */
#include "app/studies/AnalysisFile.h"

#include <QFile>
#include "platform/tools/FileTools.h"

#include <cmath>

using namespace studybytes;

std::optional<int> GridCount(double extent_deg, double cell_deg)
{
    // NaN would slip past the "<= 0" test, so finiteness is checked separately.
    if (!std::isfinite(extent_deg) || !std::isfinite(cell_deg) || cell_deg <= 0)
        return std::nullopt;
    const double n = std::nearbyint(std::abs(extent_deg) / cell_deg);   // default rounding: halves to even
    // The limit is tested while n is still a double, because converting an out-of-range double to
    // int is undefined.
    if (!std::isfinite(n) || n + 2 > static_cast<double>(kMaxStudyCells))
        return std::nullopt;
    // An extent of 1.0 with cells of 0.25 gives n = 4 and returns 6.
    return static_cast<int>(n) + 2;
}

QString AnalysisMemo(AnalysisKind kind, const QDateTime& when)
{
    // DecodeAnalysisFile tells the kinds apart by this title and refuses a head whose memo lacks
    // it.
    return QString::fromLatin1(kind == AnalysisKind::TV6 ? kTV6Title : kFMDUTitle) +
           when.toString(QStringLiteral("M/d/yyyy h:mm:ss AP"));
}

std::vector<std::uint8_t> EncodeAnalysisFile(AnalysisKind kind, const AnalysisFile& f)
{
    std::vector<std::uint8_t> out;
    const auto head = WriteBinHead(f.head);
    out.insert(out.end(), head.begin(), head.end());
    if (kind == AnalysisKind::TV6) {
        PutStation(out, f.tv);
        PutStation(out, f.fm);
    } else {
        PutStation(out, f.protectedSta);
        PutStation(out, f.interfering);
    }
    PutZeros(out, 3600);
    PutF64(out, f.North);
    PutF64(out, f.South);
    PutF64(out, f.East);
    PutF64(out, f.West);
    PutI32(out, f.PopCount);
    PutF32(out, f.AreaKm2);
    PutF64(out, f.CellSize);
    PutZeros(out, 8 + 3 * 256);
    // A reader computes these counts again from the box, so a grid of another size would make it
    // look for the marks in the wrong place.
    const auto nx = GridCount(f.East - f.West, f.CellSize);
    const auto ny = GridCount(f.North - f.South, f.CellSize);
    if (!nx || !ny || f.grid.nx != *nx || f.grid.ny != *ny)
        throw std::runtime_error("the study grid does not match its box");
    out.reserve(out.size() + f.grid.cells.size() * 6);
    for (float v : f.grid.cells)
        PutF32(out, v);
    for (std::int16_t m : f.grid.Marks())
        PutI16(out, m);
    return out;
}

AnalysisFile DecodeAnalysisFile(AnalysisKind kind, std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < BinHead_Type::kSize)
        throw AnalysisFileError("file too short");
    AnalysisFile f;
    f.head = ReadBinHead(bytes);
    if (f.head.Memo.raw().find(kind == AnalysisKind::TV6 ? kTV6Title : kFMDUTitle) == std::string::npos)
        throw AnalysisFileError("not an analysis file of this kind");
    std::size_t pos = BinHead_Type::kSize;
    try {
        if (kind == AnalysisKind::TV6) {
            f.tv = TakeTV6Station(bytes, pos);
            f.fm = TakeFMStation(bytes, pos);
        } else {
            f.protectedSta = TakeFMStation(bytes, pos);
            f.interfering = TakeFMStation(bytes, pos);
        }
        Need(bytes, pos, 3600);
        // Matches the zeros EncodeAnalysisFile writes here; both lengths must change together.
        pos += 3600;
        f.North = TakeF64(bytes, pos);
        f.South = TakeF64(bytes, pos);
        f.East = TakeF64(bytes, pos);
        f.West = TakeF64(bytes, pos);
        f.PopCount = TakeI32(bytes, pos);
        f.AreaKm2 = TakeF32(bytes, pos);
        f.CellSize = TakeF64(bytes, pos);
        Need(bytes, pos, 8 + 3 * 256);
        pos += 8 + 3 * 256;
    } catch (const AnalysisFileError&) {
        throw;
    } catch (const std::exception& e) {
        // Other standard exceptions from this block become AnalysisFileError with their text kept,
        // so a caller can catch one type for bad fields.
        throw AnalysisFileError(e.what());
    }
    const auto nx = GridCount(f.East - f.West, f.CellSize);
    const auto ny = GridCount(f.North - f.South, f.CellSize);
    // A NaN edge passes the "> 90" tests, but it makes the extent NaN, for which GridCount returns
    // nothing.
    if (!nx || !ny || std::abs(f.North) > 90 || std::abs(f.South) > 90 || !std::isfinite(f.AreaKm2))
        throw AnalysisFileError("study box out of range");
    // Widened before multiplying so the product cannot overflow int. Counts of 6 and 6 give 7 * 7
    // = 49 values, which need 49 * 6 = 294 bytes: four for each value and two for each mark.
    const std::int64_t count = static_cast<std::int64_t>(*nx + 1) * static_cast<std::int64_t>(*ny + 1);
    if (count > kMaxStudyCells)
        throw AnalysisFileError("study grid too large");
    // Both grids must be present before anything is allocated.
    if (bytes.size() - pos < static_cast<std::size_t>(count) * 6)
        throw AnalysisFileError("grids shorter than the header says");
    f.grid = StudyGrid(*nx, *ny);
    const std::size_t n = static_cast<std::size_t>(count);
    for (std::size_t k = 0; k < n; ++k) {
        const float v = TakeF32(bytes, pos);
        f.grid.cells[k] = std::isfinite(v) ? v : -1.0f;
    }
    // The marks decide which cells are interference; the values give their
    // population.
    for (std::size_t k = 0; k < n; ++k) {
        // Afterwards a cell is above -1 exactly when it is marked. A value of 12 stays 12 if
        // marked and becomes -1 if not; a marked -1 becomes 0.
        const bool marked = TakeI16(bytes, pos) != 0;
        float& v = f.grid.cells[k];
        if (!marked)
            v = -1.0f;
        else if (!(v > -1.0f))
            v = 0.0f;
    }
    return f;
}

void WriteAnalysisFile(const QString& path, AnalysisKind kind, const AnalysisFile& file)
{
    // Encoding comes first, so a grid that does not fit its box throws before the output is
    // opened.
    const std::vector<std::uint8_t> bytes = EncodeAnalysisFile(kind, file);
    SaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    // A short write ends the test before commit() is called.
    if (out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !out.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

AnalysisFile ReadAnalysisFile(const QString& path, AnalysisKind kind)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    const QByteArray data = in.readAll();
    in.close();
    // The span points into data, which stays alive until decoding returns.
    return DecodeAnalysisFile(kind, std::span(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                              static_cast<std::size_t>(data.size())));
}

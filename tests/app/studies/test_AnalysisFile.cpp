/*
 * Checks that an encoded analysis has the expected length, decodes to the same values, and is
 * refused when read as the other kind or cut short. Sample builds one study in memory that serves
 * both kinds; the tests encode it, shorten the bytes or enlarge the box where needed, and decode
 * the result. The last test goes through a file on disk.
 */
#include "app/studies/AnalysisFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

FMStudyStation_Type Fm(const char* call, double lat)
{
    FMStudyStation_Type s;
    s.application_id = 77;
    s.fac_callsign = QString::fromLatin1(call);
    s.lat = lat;
    s.lon = -84.3;
    s.rcamsl = 321.5f;
    s.Pattern[90] = 0.5f;
    s.ant_rotation = 15;
    s.antenna_id = 12;
    s.ERP = 6;
    s.station_channel = 250;
    return s;
}

// Fills the stations of both kinds, so the caller picks the layout only through kind. Callsign
// lengths count in the file size, so changing a name here shifts the header figures in
// LayoutSizes.
AnalysisFile Sample(AnalysisKind kind, double extent_deg)
{
    AnalysisFile f;
    f.head.Memo = AnalysisMemo(kind, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))).toStdString();
    f.head.Block[0] = 72;
    f.head.Block[1] = 40;
    f.fm = Fm("WFMX-FM", 34.0);
    f.tv.fac_callsign = QStringLiteral("WTVX");
    f.tv.ERP = 100;
    f.protectedSta = Fm("WPROTFM", 34.0);
    f.interfering = Fm("WINTFM", 34.2);
    f.South = 34.0;
    f.North = 34.0 + extent_deg;
    f.West = -84.5;
    f.East = -84.5 + extent_deg;
    f.CellSize = 3.0 / 3600.0;
    f.PopCount = 1234;
    f.AreaKm2 = 5.5f;
    f.grid = StudyGrid(*GridCount(extent_deg, f.CellSize), *GridCount(extent_deg, f.CellSize));
    f.grid.at(3, 4) = 12.5f;
    // A cell set to zero counts as marked, unlike one never set, so the round trip has to carry it
    // too.
    f.grid.at(5, 5) = 0.0f;
    return f;
}

// A view only: the vector must outlive it and keep its size while it is in use.
std::span<const std::uint8_t> Span(const std::vector<std::uint8_t>& v) { return {v.data(), v.size()}; }

}  // namespace

TEST(AnalysisFile, LayoutSizes)
{
    struct Case {
        AnalysisKind kind;
        double extent;
        std::size_t header;   // bytes before the grids
        int n;                // grid upper index on each axis
    };
    // TV6: 9666 + n + m (WTVX 4, WFMX-FM 7); D/U: 7866 + 7 + 6.
    const Case cases[] = {
        {AnalysisKind::TV6, 0.1, 9666 + 4 + 7, 122},
        {AnalysisKind::FMDU, 0.1, 7879, 122},
        {AnalysisKind::FMDU, 10 * 3.0 / 3600.0 - 0.1 * 3.0 / 3600.0, 7879, 12},
    };
    for (const Case& c : cases) {
        const AnalysisFile f = Sample(c.kind, c.extent);
        const auto bytes = EncodeAnalysisFile(c.kind, f);
        // The count is the box in cells plus two: 0.1 degree is 120 cells of 3 seconds and gives
        // 122, while the box of 9.9 cells comes to 10 and gives 12.
        EXPECT_EQ(f.grid.nx, c.n);
        const std::size_t cells = static_cast<std::size_t>(c.n + 1) * static_cast<std::size_t>(c.n + 1);
        // Each cell takes six bytes, and n is the last index, so an axis holds n + 1 values. For n
        // = 12 that is 169 cells or 1014 bytes, 8893 with the header.
        EXPECT_EQ(bytes.size(), c.header + cells * 6);
        // The 0.1 degree box at 3 seconds holds 123 x 123 values.
        if (c.n == 122) {
            EXPECT_EQ(cells, 123u * 123u);
        }
    }
}

TEST(AnalysisFile, RoundTripAndRefusals)
{
    for (AnalysisKind kind : {AnalysisKind::TV6, AnalysisKind::FMDU}) {
        const AnalysisFile f = Sample(kind, 0.01);
        const auto bytes = EncodeAnalysisFile(kind, f);
        const AnalysisFile back = DecodeAnalysisFile(kind, Span(bytes));
        EXPECT_EQ(back.head, f.head);
        EXPECT_EQ(back.PopCount, 1234);
        EXPECT_FLOAT_EQ(back.AreaKm2, 5.5f);
        EXPECT_EQ(back.grid.cells, f.grid.cells);
        if (kind == AnalysisKind::TV6) {
            EXPECT_EQ(back.fm.fac_callsign, QStringLiteral("WFMX-FM"));
            EXPECT_FLOAT_EQ(back.fm.Pattern[90], 0.5f);
            EXPECT_EQ(back.tv.fac_callsign, QStringLiteral("WTVX"));
        } else {
            EXPECT_EQ(back.interfering.fac_callsign, QStringLiteral("WINTFM"));
            EXPECT_DOUBLE_EQ(back.interfering.lat, 34.2);
        }
        // The other kind's reader refuses it.
        const AnalysisKind other = kind == AnalysisKind::TV6 ? AnalysisKind::FMDU : AnalysisKind::TV6;
        EXPECT_THROW(DecodeAnalysisFile(other, Span(bytes)), AnalysisFileError);
        // A file cut short in its grids, and one whose box claims a huge grid.
        std::vector<std::uint8_t> cut(bytes.begin(), bytes.end() - 1);
        EXPECT_THROW(DecodeAnalysisFile(kind, Span(cut)), AnalysisFileError);
        AnalysisFile huge = f;
        huge.North = 80;
        // The grid is rebuilt to match the taller box, now 46 degrees or about 55200 cells high,
        // so the encoder gets a consistent study.
        huge.grid = StudyGrid(*GridCount(huge.East - huge.West, huge.CellSize),
                              *GridCount(huge.North - huge.South, huge.CellSize));
        auto hugeBytes = EncodeAnalysisFile(kind, huge);
        // A hundredth of roughly 5 MB still holds the whole header, which is under 10 kB, so the
        // box can be read and the refusal has to come from the grid it claims.
        hugeBytes.resize(hugeBytes.size() / 100);
        EXPECT_THROW(DecodeAnalysisFile(kind, Span(hugeBytes)), AnalysisFileError);
    }
}

TEST(AnalysisFile, WritesWholeFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("study.bin"));
    const AnalysisFile f = Sample(AnalysisKind::FMDU, 0.01);
    WriteAnalysisFile(path, AnalysisKind::FMDU, f);
    EXPECT_EQ(ReadAnalysisFile(path, AnalysisKind::FMDU).grid.cells, f.grid.cells);
    EXPECT_THROW(ReadAnalysisFile(dir.filePath(QStringLiteral("none.bin")), AnalysisKind::FMDU), std::runtime_error);
}

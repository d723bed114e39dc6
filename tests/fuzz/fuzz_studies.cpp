// The study files a colleague may send: TV channel 6 and FM D/U analysis
// files, shorts list files and NIF list files. Readers refuse what does not
// fit; they never allocate what the bytes cannot hold.
#include "FuzzTarget.h"

#include "app/studies/AnalysisFile.h"
#include "app/studies/ListFiles.h"
#include "platform/tools/GeoCalc.h"

namespace {

// A view, not a copy: the QByteArray must outlive the span and stay unchanged while it is in use.
std::span<const std::uint8_t> Bytes(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

// The bytes are copied, so the vector may be a temporary, as it is in the seeds.
QByteArray ToQ(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

std::vector<QByteArray> AnalysisSeeds(AnalysisKind kind)
{
    AnalysisFile f;
    // A fixed date and time, where the current one would make the seed differ from run to run.
    f.head.Memo = AnalysisMemo(kind, QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))).toStdString();
    f.fm.fac_callsign = QStringLiteral("WFM");
    f.interfering.fac_callsign = QStringLiteral("WINT");
    f.South = 40;
    // The edges are built from CellSize, so they stay whole numbers of cells from the south-west
    // corner if its default changes.
    f.North = 40 + 10 * f.CellSize;
    f.West = -100;
    f.East = -100 + 8 * f.CellSize;
    f.grid = StudyGrid(10, 12);
    f.grid.at(3, 3) = 5;
    f.grid.at(4, 3) = 0;
    return {ToQ(EncodeAnalysisFile(kind, f))};
}

void ReadAnalysis(AnalysisKind kind, const QByteArray& b)
{
    // A std::runtime_error counts as a proper refusal. Anything else, such as std::bad_alloc or a
    // std::logic_error, leaves this function. A file that decodes goes on to the region tracing,
    // so its bounds and grid are used as well as read.
    try {
        const AnalysisFile f = DecodeAnalysisFile(kind, Bytes(b));
        (void)TraceRegions(f.grid, f.South, f.West, f.CellSize, GeoCalc::Instance());
    } catch (const std::runtime_error&) {
    }
}

}  // namespace

ORBALYX_FUZZ_TARGET({"tv6analysis", [](const QByteArray& b) { ReadAnalysis(AnalysisKind::TV6, b); },
                     [] { return AnalysisSeeds(AnalysisKind::TV6); }, 3000});

ORBALYX_FUZZ_TARGET({"fmduanalysis", [](const QByteArray& b) { ReadAnalysis(AnalysisKind::FMDU, b); },
                     [] { return AnalysisSeeds(AnalysisKind::FMDU); }, 3000});

// No exception is caught here, unlike in ReadAnalysis(): whatever the decoder throws leaves the
// target.
ORBALYX_FUZZ_TARGET({"shortslist", [](const QByteArray& b) { (void)DecodeShortsList(Bytes(b)); },
                     [] {
                         ShortsListEntry e;
                         e.Key = 5;
                         e.StnClassText = QStringLiteral("B");
                         e.Use = true;
                         // The same entry twice makes the reader step from one record to the next,
                         // and gives it a repeated Key.
                         return std::vector<QByteArray>{ToQ(EncodeShortsList({e, e}, QStringLiteral("a.amsb")))};
                     },
                     20000});

ORBALYX_FUZZ_TARGET({"niflist", [](const QByteArray& b) { (void)DecodeNIFList(Bytes(b)); },
                     [] {
                         AmNifStation_Type s;
                         s.Call = QStringLiteral("WAAA");
                         s.Country = QStringLiteral("US");
                         s.Include = true;
                         // Two equal stations, again to have more than one record in the list.
                         return std::vector<QByteArray>{ToQ(EncodeNIFList({s, s}, QStringLiteral("a.AM_NIF")))};
                     },
                     20000});

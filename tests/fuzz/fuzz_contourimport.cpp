// Contours imported into the manual contour dialog: azimuth/distance lists
// (.csv, .tsv), the AM contour text and binary files (.amv, .amc) and the GC
// contour text file (.con). The input is offered to every reader in turn.
#include "FuzzTarget.h"

#include "app/contours/ContourImport.h"

namespace {

std::vector<QByteArray> ImportSeeds()
{
    ImportedContour c;
    c.ID = QStringLiteral("KAAA");
    c.CurveLabel = QStringLiteral("0.5 mV/m");
    c.mVm = 0.5f;
    c.Color = 255;
    c.Site = GeoPlace::Nad83(35.25, -97.5);
    for (std::size_t i = 0; i < 360; ++i)
        c.Dist[i] = 10.0f + static_cast<float>(i % 7);
    return {WriteAMCContourForTesting(c), QByteArray("0,10\n90,20\n180,10\n270,20\n"),
            QByteArray("Orbalyx contour file Start.\nKAAA\n0.5\nAM\nFF,80,0\n35.25\n-97.5\n0,10\n180,12\n"),
            QByteArray("1,M\nWBBB-FM\nField strength   3.16\n40,30,0,75,15,0\n\n\n\n0,12\n90,13\n")};
}

void ReadAll(const QByteArray& b)
{
    const auto guarded = [](auto&& read) {
        try {
            read();
        } catch (const ContourImportError&) {
        }
    };
    guarded([&] { ReadDelimitedContour(b, ',', QStringLiteral("in.csv")); });
    guarded([&] { ReadDelimitedContour(b, '\t', QStringLiteral("in.tsv")); });
    guarded([&] { ReadAMVContour(b, QStringLiteral("in.amv")); });
    guarded([&] { ReadGCContour(b, QStringLiteral("in.con")); });
    guarded([&] { ReadAMCContour(b, QStringLiteral("in.amc")); });
}

}  // namespace

ORBALYX_FUZZ_TARGET({"contourimport", ReadAll, ImportSeeds});

// TV contour files: the ".ctr" group files of a TV job, read back as a job
// opens, then drawn on the map as the TV contour overlay draws them.
#include "FuzzTarget.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourFile.h"
#include "app/map/ContourOverlay.h"
#include "platform/ui/DrawSurface.h"

#include <QImage>

#include <memory>

namespace {

// The seed shifts the ID and the site and picks the antenna name by parity, so records in one file
// differ: seed 1 gives 1001, 45.25, -73.5 and "Omni". Distances run from 40 to 62 and start over
// every 23 radials, which makes the outline uneven.
TVContourInfo TVSampleRecord(int seed)
{
    TVContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WAAA-TV"), 1000 + seed);
    r.Site = GeoPlace::Nad83(44.25 + seed, -72.5 - seed);
    r.ant = seed % 2 ? QStringLiteral("Omni") : QStringLiteral("93311");
    r.APat.fill(0.5f);
    r.mERP = 100;
    r.dBu = 41;
    r.Curve = 2;
    r.Chan = 30;
    r.numRads = 360;
    r.Tres = 2;
    r.Color = 65280;
    for (std::size_t i = 0; i < 360; ++i) {
        r.Dist_to_Cont[i] = 40.0f + static_cast<float>(i % 23);
        r.Radial_HAT[i] = 300.0f;
    }
    return r;
}

// Covers a file of one record, a file of two written with the last argument set, and a file
// without records.
std::vector<QByteArray> TVContourSeeds()
{
    const QString path = QStringLiteral("/jobs/Group_1.ctr");
    return {TVContourFileBytes({TVSampleRecord(1)}, path, false),
            TVContourFileBytes({TVSampleRecord(2), TVSampleRecord(3)}, path, true), TVContourFileBytes({}, path, false)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"tvcontours",
                     [](const QByteArray& b) {
                         const auto records = DecodeTVContourFile(b);
                         // A refused file and a file without records both stop here, because
                         // front() below needs a first record.
                         if (!records || records->empty())
                             return;
                         QImage image(64, 64, QImage::Format_RGB32);
                         DrawSurface s(image);
                         s.Scale(100, 100, -100, -100);
                         // Every record is drawn relative to the first one's site, so sites far
                         // from it are tried too.
                         for (const TVContourInfo& r : *records)
                             MapOverlays::DrawTVContour(s, r, records->front().Site.Lat(), records->front().Site.Lon(), 1.0);
                         s.End();
                     },
                     TVContourSeeds, 1500});

// Contour files: the job's FM ".ctr" group files, the contour transfer files
// (".xfr"), the AM contour transfer files the FM reader converts, and older
// files of a count and records without a head.
#include "FuzzTarget.h"

#include "app/contours/ContourFile.h"
#include "app/map/ContourOverlay.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QImage>

#include <memory>

namespace {

// Declines the offer to convert old-style contours (the conversion computes
// terrain and distances again: engine work, not reading) and answers every
// other question by its default.
class DeclineConversion final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString&) override
    {
        if (text.contains(QStringLiteral("old-style")))
            return vbNo;
        return MsgBoxDefaultAnswer(buttons);
    }
};

FMContourInfo SampleRecord(int seed)
{
    FMContourInfo r;
    r.ID = QStringLiteral("WAAA_250C1|%1").arg(1000 + seed);
    r.Site = GeoPlace::Nad83(40.5 + seed, -100.25 - seed);
    r.ant = QStringLiteral("Omni");
    r.APat.fill(1.0f);
    r.mERP = 50;
    r.dBu = 60;
    r.Chan = 250;
    r.StnClass = QStringLiteral("C1");
    r.numRads = 8;
    r.Visible = -1;
    r.Adjacency = QStringLiteral("Protected");
    for (std::size_t i = 0; i < 360; ++i)
        r.Dist_to_Cont[i] = 20.0f + static_cast<float>(i % 17);
    return r;
}

std::vector<QByteArray> ContourFileSeeds()
{
    const QString path = QStringLiteral("/jobs/Group_1.ctr");
    AMContourInfo am;
    am.ID = QStringLiteral("KAAA");
    am.Descript = QStringLiteral("AM Contour");
    am.mVm = 0.5f;
    am.Color = 255;
    am.Site = GeoPlace::Nad83(35.25, -97.5);
    am.Visible = -1;
    am.Cond_Rule = QStringLiteral("M3");
    for (std::size_t i = 0; i < 360; ++i)
        am.Dist_to_Cont[i] = 10.0 + static_cast<double>(i) / 8;
    return {ContourFileBytes({SampleRecord(1)}, path, false), ContourFileBytes({SampleRecord(2), SampleRecord(3)}, path, true),
            AMContourFileBytes({am, am}, path)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"contours",
                     [](const QByteArray& b) {
                         ScopedMsgBoxService answers(std::make_shared<DeclineConversion>());
                         std::vector<FMContourInfo> records;
                         if (GetContoursFromFile(records, fuzz::ScratchFile(QStringLiteral("in.xfr"), b), false) !=
                             ContourFileRead::Read)
                             return;
                         // What was read goes on to the map: a 200 km picture and a printer page
                         // about the first site.
                         for (const bool printer : {false, true}) {
                             QImage image(64, 64, QImage::Format_RGB32);
                             const auto s = printer ? std::make_unique<DrawSurface>(image, true)
                                                    : std::make_unique<DrawSurface>(image);
                             s->Scale(100, 100, -100, -100);
                             for (const FMContourInfo& r : records)
                                 MapOverlays::DrawContour(*s, r, records.front().Site.Lat(), records.front().Site.Lon(), 1.0);
                             s->End();
                         }
                     },
                     ContourFileSeeds, 1500});

// The drawing layer's binary files: the common head, map labels (.mlf),
// lines (.ldf) and polygon groups (.pgr).
#include "FuzzTarget.h"

#include "app/core/BinHead.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modArrows.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modMapLabelFile.h"
#include "app/draw/modPolygonFile.h"

namespace {

// Makes seeds of two sizes with the program's own file writers and runs the matching readers on
// altered copies. Labels and lines pass through the shared draw layer, so their seeds and targets
// begin and end with ResetDrawLayer. Polygon groups travel as plain record lists and need no
// reset. The head target borrows the label seeds, since it reads only the head.
std::vector<QByteArray> LabelSeeds()
{
    ResetDrawLayer();
    std::vector<QByteArray> out;
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.mlf"), {});
    for (int n : {1, 3}) {
        for (int i = 0; i < n; ++i) {
            auto l = std::make_shared<clsMapLabel>();
            // The key is set before Add, which files the label under it. The layer is not reset
            // between the two rounds, so each label needs a fresh key.
            l->SetKey(modArrows::NextJobKey());
            l->SetText(QStringLiteral("Tower %1").arg(i));
            l->SetXLon(-77.0 + i);
            l->SetYLat(38.9);
            l->Font()->SetName(QStringLiteral("Arial"));
            gMapLabels().Add(l, l->Key());
        }
        // The last argument is false for the first seed and true for the second, so both settings
        // of the writer are covered.
        modMapping::PutMapLabelsInFile(path, n == 3);
        out.push_back(fuzz::FileBytes(path));
    }
    ResetDrawLayer();
    return out;
}

std::vector<QByteArray> LineSeeds()
{
    ResetDrawLayer();
    std::vector<QByteArray> out;
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.ldf"), {});
    // gUserLines holds a pointer that the loop calls through, so a collection is put there first.
    gUserLines() = std::make_shared<ArrowCollection>();
    for (int n : {1, 3}) {
        for (int i = 0; i < n; ++i) {
            auto a = std::make_shared<clsArrow>();
            a->SetKey(modArrows::NextJobKey());
            a->SetXStartLon(-77.0);
            // In the second round the starts are 38.9, 39.9 and 40.9 with one shared end at 39.0,
            // so lines run both northward and southward.
            a->SetYStartLat(38.9 + i);
            a->SetXEndLon(-76.5);
            a->SetYEndLat(39.0);
            a->SetHeadPct(20);
            gUserLines()->Add(a, a->Key());
        }
        modMapping::PutUserLinesInFile(path, n == 3);
        out.push_back(fuzz::FileBytes(path));
    }
    ResetDrawLayer();
    return out;
}

std::vector<QByteArray> PolygonSeeds()
{
    std::vector<QByteArray> out;
    const QString path = fuzz::ScratchFile(QStringLiteral("seed.pgr"), {});
    std::vector<PolygonStruct_Type> records;
    for (int n : {3, 5}) {
        Polygon p;
        p.SetZeroLat(38.9);
        p.SetZeroLon(-77.0);
        // For five points the second coordinate runs 0, 1, 4, 2, 2, which gives an uneven outline.
        for (int i = 0; i < n; ++i)
            p.AddPoint(static_cast<float>(i), static_cast<float>(i * i % 7));
        p.Name = VariantValue(std::string("Area ") + std::to_string(n));
        // A colour and a weight written as texts, as older files hold them.
        if (n == 5) {
            p.DrawColor = VariantValue(std::string("16711680"));
            p.DrawWeight = VariantValue(std::string(" 2 "));
        }
        // The list is kept across the rounds: the first file holds the polygon of three points,
        // the second holds that one and the polygon of five.
        records.push_back(modPolygon::CreateStructFromPolygon(p));
        modPolygon::PutPolysInFile(records, path, n == 5);
        out.push_back(fuzz::FileBytes(path));
    }
    return out;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"binhead",
                     [](const QByteArray& b) {
                         const auto* p = reinterpret_cast<const std::uint8_t*>(b.constData());
                         // The span only borrows the bytes of b and carries their length; an empty
                         // input gives a span of length 0.
                         const BinHead_Type head = ReadBinHead(std::span<const std::uint8_t>(p, b.size()));
                         (void)head.Memo.trimmed();
                     },
                     [] { return LabelSeeds(); }, 20000});

ORBALYX_FUZZ_TARGET({"labels",
                     [](const QByteArray& b) {
                         // Clears what an earlier input left, so a result depends on this input
                         // alone.
                         ResetDrawLayer();
                         // The user's import, with its problem text, walks every refusal.
                         QString problem;
                         modMapping::GetMapLabelsFromFile(fuzz::ScratchFile(QStringLiteral("in.mlf"), b), &problem);
                         ResetDrawLayer();
                     },
                     LabelSeeds, 6000});

ORBALYX_FUZZ_TARGET({"lines",
                     [](const QByteArray& b) {
                         ResetDrawLayer();
                         QString problem;
                         modMapping::GetUserLinesFromFile(fuzz::ScratchFile(QStringLiteral("in.ldf"), b), &problem);
                         ResetDrawLayer();
                     },
                     LineSeeds, 6000});

ORBALYX_FUZZ_TARGET({"polygroups",
                     [](const QByteArray& b) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("in.pgr"), b);
                         for (const auto& r : modPolygon::GetPolysFromFile(path)) {
                             // Turns each record back into a polygon, the reverse of
                             // CreateStructFromPolygon in the seeds.
                             const auto polygon = modPolygon::CreatePolygonFromStruct(r);
                             // The colour and weight as the map draws them: a text field of
                             // any bytes is read whole or as none.
                             (void)polygon->DrawColor.toInt32();
                             (void)polygon->DrawWeight.toInt32();
                         }
                     },
                     PolygonSeeds, 6000});

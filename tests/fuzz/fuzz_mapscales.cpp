// The map scale lists "mapscales.bin" (a copied user folder, a damaged
// install): read for each program mode, and the cut-short check of the
// scale dialog.
#include "FuzzTarget.h"

#include "app/map/modMapScale.h"
#include "app/options/frmMapScales.h"

namespace {

std::vector<QByteArray> ScaleSeeds()
{
    const QByteArray whole =
        mapscaleoptions::EncodeScaleFile(mapscale::BuiltInScales(0), mapscale::BuiltInScales(1));
    return {whole, whole.left(500)};
}

}  // namespace

ORBALYX_FUZZ_TARGET({"mapscales",
                     [](const QByteArray& b) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("mapscales.bin"), b);
                         (void)mapscaleoptions::IsShortScaleFile(path);
                         for (int mode : {0, 1, 2})
                             (void)mapscale::ReadScaleFile(path, mode);
                     },
                     ScaleSeeds, 2000});

// frmDispJobMap's repaint entries: the main map and the close-up. The
// drawing itself is modRepaint's; the window supplies its surfaces and shows
// the result.
#include "app/map/windows/frmDispJobMap.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modRepaint.h"
#include "platform/ui/DrawSurface.h"

#include <QLabel>

namespace {

// A repaint never starts inside another (an error box of the first could
// otherwise let the redraw timer start a second on the same picture).
bool gRepainting = false;

struct RepaintGuard {
    RepaintGuard() { gRepainting = true; }
    ~RepaintGuard() { gRepainting = false; }
    RepaintGuard(const RepaintGuard&) = delete;
    RepaintGuard& operator=(const RepaintGuard&) = delete;
};

const QString kCloseUpName = QStringLiteral("picCloseUp");

}  // namespace

bool frmDispJobMap::RepaintMap(bool scaling, const QString&)
{
    StepText = QStringLiteral("0");
    if (gRepainting)
        return false;
    RepaintGuard guard;
    bool result = false;
    bool serviceDone = false;
    int line = 2;
    try {
        maplabels::ClearAllLabels(QStringLiteral("Map1"));
        line = 3;
        if (MapState().gManualResizePending)
            ManualMapResize(0, 0);
        line = 4;
        Map1->SyncImage();
        result = modRepaint::RepaintMainMap(Globals().gProgramMode, Map1->surface, scaling, ScaleDenominator());
        serviceDone = true;
        // The repaint draws in the plain colours and clears the flag; while
        // the user keeps Invert Map Colors on, the new picture is inverted
        // too, so a refresh or a recentring does not drop the choice.
        if (MapState().gMapInvertWanted) {
            Map1->image.invertPixels(QImage::InvertRgb);
            MapState().gMapInverted = true;
        }
        line = 5;
        if (MapState().gMapMouseMode == MouseEdit)
            DrawPickPoints(true);
        Map1->update();
    } catch (...) {
        Trap("RepaintMap", line);
        if (!serviceDone)
            result = false;
        Map1->update();
    }
    return result;
}

bool frmDispJobMap::RepaintCloseupMap()
{
    StepText = QStringLiteral("0");
    if (gRepainting)
        return false;
    RepaintGuard guard;
    int line = 1;
    try {
        frmDispZoom* z = frmDispZoom::Instance();
        if (!z)
            return false;
        const int mode = Globals().gProgramMode;
        line = 2;
        QImage image(z->ViewSize(), QImage::Format_RGB32);
        image.setDotsPerMeterX(Map1->image.dotsPerMeterX());
        image.setDotsPerMeterY(Map1->image.dotsPerMeterY());
        image.fill(Qt::black);
        auto surface = std::make_shared<DrawSurface>(image);
        surface->Name = kCloseUpName;
        // Texts of earlier close-ups were placed on surfaces that are gone.
        maplabels::ClearAllLabels(kCloseUpName);
        double w = 0, h = 0;
        RescaleCloseupMap(*surface, w, h);
        const double zoom = z->ZoomLevel == 0 ? 1 : z->ZoomLevel;
        line = 3;
        bool failed = false;
        const bool result =
            modRepaint::RepaintCloseUp(mode, surface, w, h, ScaleDenominator() / zoom, zoom, &failed);
        surface->End();
        line = 7;
        if (MapState().gMapInverted)
            image.invertPixels(QImage::InvertRgb);
        // A failed first Refresh keeps the magnified copy; a later one shows
        // what was drawn.
        if (!failed || z->Picture1->isVisible())
            z->ShowHighRes(image);
        return result;
    } catch (...) {
        Trap("RepaintCloseupMap", line);
        return true;
    }
}

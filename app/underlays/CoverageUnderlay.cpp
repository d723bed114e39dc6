/*
 * Shows the coverage picture unpacked from a propagation file. DrawPropagation passes the panel's
 * job to PaintPropagation, which unpacks the file when it is new, finds the picture and key beside
 * the level grid, and paints the part inside the view. The shared CoverageUnderlayState remembers
 * which file is unpacked and which was refused, so repeated paints skip the unpacking and a file
 * that failed is not tried at each paint.
 */
#include "app/underlays/CoverageUnderlay.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/terrain/TerrainUi.h"
#include "app/underlays/TilePainter.h"
#include "app/underlays/UnderlayGeometry.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace underlays {

CoverageUnderlayState& CoverageState()
{
    static CoverageUnderlayState state;
    return state;
}

QString CoverageWorkFolder()
{
    return QDir(QDir(Globals().gTempFolder).filePath(QStringLiteral("UL_BMP"))).filePath(QStringLiteral("Coverage"));
}

// Clearing both names sends the next paint through Unpack, which resets grid and opened itself.
void ForgetCoverageFile()
{
    CoverageUnderlayState& s = CoverageState();
    s.unpackedFrom.clear();
    s.refused.clear();
}

namespace {

// Unpacks the file into an emptied work folder and opens its level grid.
// False (with one notice) when it cannot be had; the file is then refused.
bool Unpack(CoverageUnderlayState& s, const QString& propFile, const QString& workFolder)
{
    // The whole folder is deleted, so it must hold nothing but unpacked members and what is made
    // from them.
    QDir(workFolder).removeRecursively();
    QDir().mkpath(workFolder);
    s.unpackedFrom.clear();
    s.opened = false;
    s.grid = propmgr::PathLoss{};
    try {
        const propmgr::PropFileMembers m = propmgr::UnpackPropFile(propFile, workFolder);
        s.opened = s.grid.Init(m.index);
    } catch (const propmgr::PropFileError& e) {
        s.refused = propFile;
        QueueTerrainNotice(QStringLiteral("The coverage underlay cannot be shown: ") + QString::fromStdString(e.what()));
        ScheduleTerrainNotices();
        return false;
    }
    if (!s.opened) {
        s.refused = propFile;
        return false;
    }
    // Set last, so a failed attempt never counts as unpacked.
    s.unpackedFrom = propFile;
    return true;
}

}  // namespace

bool PaintPropagation(DrawSurface& P, double W, double H, double lat, double lon, const QString& propFile,
                      const QString& workFolder)
{
    CoverageUnderlayState& s = CoverageState();
    if (propFile.isEmpty() || propFile == s.refused)
        return false;
    if (propFile != s.unpackedFrom && !Unpack(s, propFile, workFolder))
        return false;
    if (!s.opened)
        return false;

    // The picture and key are named after the level grid.
    const QFileInfo grid(s.grid.GetFileName());
    const QDir folder = grid.absoluteDir();
    const QString base = grid.completeBaseName();
    const QString bmp = folder.filePath(base + QStringLiteral(".bmp"));
    // Set before the picture is looked for, so it names the key file even when the picture is
    // missing.
    s.gCovKeyFile = folder.filePath(base + QStringLiteral(".key"));
    if (!QFile::exists(bmp))
        return false;

    GeoRect extent;
    s.grid.GetBorders(extent.north, extent.south, extent.east, extent.west);
    const ViewBox view = GetBounds(W, H, lat, lon);
    const GeoRect clip = ClipBoxOf(view.north, view.south, view.west, view.east);
    // Nothing in view still counts as success, and returning here saves loading the picture.
    if (Intersect(extent, clip).Empty())
        return true;

    QImage picture;
    if (P.IsPrinter()) {
        // Paper shows white where the picture has black; the copy is made once.
        const QString copy = folder.filePath(base + QStringLiteral("wfb.bmp"));
        // The copy sits beside the unpacked members, so the next unpacking into this folder
        // removes it and an old copy cannot stand in for a new file.
        if (!QFile::exists(copy)) {
            const QImage original(bmp);
            if (!original.isNull())
                SaveBitmap(WhiteForBlack(original), copy);
        }
        picture.load(copy);
    } else {
        picture.load(bmp);
    }
    if (picture.isNull())
        return false;
    // As stored, the picture's top row is the grid's south edge.
    PaintGeoImage(P, picture.mirrored(false, true), extent, clip, lat, lon);
    return true;
}

bool DrawPropagation(DrawSurface& P, double W, double H, double /*scale*/, double lat, double lon)
{
    try {
        return PaintPropagation(P, W, H, lat, lon, modPanelState::Panel().gPropJobName, CoverageWorkFolder());
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawPropagation:1", show, std::current_exception());
        return false;
    }
}

}  // namespace underlays

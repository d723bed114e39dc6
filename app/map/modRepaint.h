#pragma once
// The job map's repaint: the FM, TV and AM maps and their close-ups.
// A repaint clears its target, draws the station fill and then walks the
// drawing order (gDrawOrder) from place 1 (bottom) to place 37 (top), calling
// the layer procedure of each place when that layer's conditions hold. Each
// kind of repaint has one walk table keyed by layer id; an id without a row,
// or outside 0..36, draws nothing.
//
// Nothing here yields to the event loop: a repaint runs to its end before the
// window shows the picture. No widgets: the map window (frmDispJobMap) hands
// in its backing image's surface and shows it when the repaint returns.

#include "app/map/StationOverlay.h"
#include "app/map/modDrawOrder.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DrawSurface;
namespace db {
class Cursor;
}

namespace modRepaint {

enum class WalkKind { FM, TV, AM, FMCloseUp, AMCloseUp, TVCloseUp };

// What a repaint draws with, read once at its start (the letters of the layer
// tables: P target, W/H extent km, F km per mm, C centre, S scale, T rows).
struct RepaintFrame {
    std::shared_ptr<DrawSurface> P;
    double W = 0, H = 0;
    double F = 1;
    double cntrLat = 0, cntrLon = 0;
    double S = 0;
    db::Cursor* T = nullptr;
    // The main FM map's rows as its station layers read them, kept between
    // repaints of an unchanged list (T is then unset).
    const MapOverlays::FMStationMarks* marks = nullptr;
    double zoom = 1;               // close-up zoom level (1 on the main map)
    double mainW = 0, mainH = 0;   // the main map's extent

    bool borders = true;           // map toolbar "Borders"/"noBorders"
    bool fillCircles = false;      // map toolbar "FillCircles"/"EmptyCircles"
    bool allFM = false;
    bool allTV = false;
    std::int32_t analysis = 0;     // gAnalysisFlags
    std::int32_t underlay = 0;     // gUnderlaySel
    bool r1 = false, r2 = false, rr = false, hy = false;  // Map/gMapOptR1 .. gMapOptHY
    int mapRange = 0;              // km
    bool fieldMeasSelected = false;  // the "Field Measurements" analysis row
};

// One layer of a walk: drawn when `when` holds (no condition: always).
struct WalkRow {
    std::function<bool(const RepaintFrame&)> when;
    std::function<void(RepaintFrame&)> draw;
};

struct WalkTable {
    // The main FM and TV maps give every place a fresh pen and font; the AM
    // map and the close-ups let a layer inherit what the one before left.
    bool penResetPerPlace = false;
    std::array<std::optional<WalkRow>, modMapping::kDrawPlaces> rows;  // by layer id
};

const WalkTable& Table(WalkKind kind);
WalkKind MainWalkOfMode(int mode);

// Draws the places of an order in turn; returns the ids drawn (rows whose
// condition held), in order.
std::vector<std::int32_t> Walk(WalkKind kind, RepaintFrame& frame, const modMapping::DrawOrder& order);

// --- the display queries -------------------------------------------------------

// The sort the station table asks for, when it is "<column> asc|desc" with a
// column of the station tables' column lists; otherwise empty (the default
// order).
QString CheckedOrderBy(const QString& orderby);

// The main map's query of tempdisplay for a mode. showAll is the mode's
// all-stations switch (FM AllFM, TV AllTV; AM has none), ckAffect the text of
// "ShowAllFM"/"ShowAllTV" key "ckAffect" (read only while showAll is on; a
// text that is no number throws).
QString DisplayQuery(int mode, bool showAll, const QString& ckAffect, int mapRange, const QString& orderby);
// The close-up's query of TempCloseUpDisplay (never ordered). showAll and
// ckAffect as for DisplayQuery.
QString CloseUpQuery(int mode, bool showAll, const QString& ckAffect, int mapRange);

// A number setting converted strictly: a text that is no number throws a
// type-mismatch error.
double StrictNumber(const QString& text);

// --- hooks of later subsystems ------------------------------------------------------

// The key windows and the GPS receiver are windows and devices of other
// subsystems; the repaint uses them when they are registered.
struct GpsReading {
    double lat = 0, lon = 0;   // degrees, east positive
    double heading = 0;        // degrees clockwise from north
    bool showTarget = false;   // the GPS window recentred on this fix (gGPSShowTarget)
};
struct RepaintHooks {
    // The open field-measurement key window (gfrmkey) and its unloading.
    std::function<bool()> fieldKeyOpen;
    std::function<void()> unloadFieldKey;
    // The coverage key window (frmKeyCoverage): its refresh (showPop: the
    // coverage window shows a single station), whether it is loaded, unload.
    std::function<void(bool showPop)> coverageKeyReInit;
    std::function<bool()> coverageKeyLoaded;
    std::function<void()> unloadCoverageKey;
    // The receiver's fix while it tracks (nothing otherwise).
    std::function<std::optional<GpsReading>()> gpsReading;
    // Layer "White-Gray Population" of the FM and TV maps: the current
    // white/gray analysis (called under the borders switch while
    // Map/gMapOptWGStudy is on).
    std::function<void(RepaintFrame& frame)> whiteGray;
    // The colour key of the raster underlay (gUnderlaySel) just painted on
    // the screen map.
    std::function<void(std::int32_t underlay)> underlayKey;
};
RepaintHooks& Hooks();

// --- the repaints ------------------------------------------------------------------------

// The main map of a mode (1 AM, 2 TV, other FM) on the map picture's surface
// (its user scale already the map's), at scale denominator lScale. False when
// the station list is being rebuilt (nothing drawn); True otherwise, also when
// the repaint ended in the error trap. scaling: only the station symbols.
bool RepaintMainMap(int mode, const std::shared_ptr<DrawSurface>& P, bool scaling, double lScale);

// The close-up of a mode on its own surface (user scale set by the caller to
// W x H km about the close-up centre), at scale S and zoom Z. Rebuilds the
// close-up station list first. True (also after a trapped failure, which
// sets `failed`).
bool RepaintCloseUp(int mode, const std::shared_ptr<DrawSurface>& P, double W, double H, double S, double zoom,
                    bool* failed = nullptr);

}  // namespace modRepaint

/*
 * Repaints the main map and the close-up by walking a table of layer rows in the order gDrawOrder
 * gives. A repaint gathers window, panel and settings values into a RepaintFrame, opens the
 * station rows, clears the target, and paints the underlay and station fill before Walk draws the
 * layers. Each map kind has its own table, built once from shared row groups, and a later
 * assignment to a place replaces the earlier row. Windows that may or may not be open are reached
 * through Hooks(), so each hook is tested before its call. An exception inside a repaint ends it
 * and goes to Trap with the number of the step reached.
 */
#include "app/core/StoredFlags.h"
#include "app/map/modRepaint.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/modCloseUp.h"
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/map/CityBoundaries.h"
#include "app/map/ConductivityLayer.h"
#include "app/map/ContourOverlay.h"
#include "app/map/GpsOverlay.h"
#include "app/draw/DrawLayer.h"
#include "app/map/DrawLayerOverlay.h"
#include "app/map/LabelOverlay.h"
#include "app/map/MapLayers.h"
#include "app/map/MapPrimitives.h"
#include "app/map/MapSettings.h"
#include "app/map/OverlayData.h"
#include "app/map/RegisteredTowers.h"
#include "app/map/StationOverlay.h"
#include "app/map/StudyOverlay.h"
#include "app/map/TVProtection.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/terrain/TerrainUi.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/CoverageUnderlay.h"
#include "app/underlays/Underlays.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"

#include <QStringList>

#include <cmath>

namespace modRepaint {
namespace {

using namespace modMapping;
using modPanelState::Panel;

constexpr std::int32_t kMagenta = 0xFF00FF;

QString Setting(const char* section, const char* key, const char* def)
{
    return MapSettings::Get(QLatin1String(section), QLatin1String(key), QLatin1String(def));
}

// --- conditions ---------------------------------------------------------------------------

bool Borders(const RepaintFrame& f) { return f.borders; }

// --- rows shared by the walks ----------------------------------------------------------------

struct RoadLayer {
    modJobLayers::LayerId layer;
    // Pointer to the switch member in RepaintFrame, which lets one RoadRow serve all four layers.
    bool RepaintFrame::*on;
    const char* widthKey;   // ScreenLineWt key
    const char* colorKey;
    std::int32_t defaultColor;
};
// RoadRow indexes this by draw place, so the order must stay that of mlRoads1 to mlHydrology.
constexpr RoadLayer kRoads[4] = {
    {modJobLayers::Roads1, &RepaintFrame::r1, "4", "cRoads1", 127},
    {modJobLayers::Roads2, &RepaintFrame::r2, "5", "cRoads2", 32512},
    {modJobLayers::Rail, &RepaintFrame::rr, "6", "cRailr", 32639},
    {modJobLayers::Hydro, &RepaintFrame::hy, "7", "cHydro", 8323072},
};

// Layers 0..3: the job's road, railroad and hydrography chains; on the main
// FM and TV maps and the AM maps only under the borders flag.
WalkRow RoadRow(int id, bool needBorders)
{
    // A copy, captured by value below, because the row lives on in a static table after this call
    // returns.
    const RoadLayer road = kRoads[id];
    WalkRow r;
    r.when = [road, needBorders](const RepaintFrame& f) {
        return (!needBorders || f.borders) && f.*road.on &&
               modJobLayers::Layers().layers[static_cast<std::size_t>(road.layer)].ok;
    };
    r.draw = [road](RepaintFrame& f) {
        const auto& layer = modJobLayers::Layers().layers[static_cast<std::size_t>(road.layer)];
        // Read at draw time, so a changed width shows at the next repaint although the table is
        // built once. A setting that is no number throws here and ends the repaint.
        f.P->DrawWidth = static_cast<int>(StrictNumber(Setting("ScreenLineWt", road.widthKey, "1")));
        MapLayers::DrawRoadMap(*f.P, f.W, f.H, layer.points, layer.count, f.cntrLat, f.cntrLon, f.S,
                               MapSettings::Color(QLatin1String(road.colorKey), road.defaultColor));
    };
    return r;
}

// Pairs a condition with a drawing step. A null condition means the row is drawn whenever its
// place comes up.
WalkRow Row(std::function<bool(const RepaintFrame&)> when, std::function<void(RepaintFrame&)> draw)
{
    return WalkRow{std::move(when), std::move(draw)};
}

void MapScale(RepaintFrame& f) { MapLayers::DrawMapScale(f.P, f.W, f.H, false); }
void NCE(RepaintFrame& f)
{
    // The scale goes over as a whole number, rounded rather than cut off.
    MapLayers::DrawALLNCEOpenings(f.P, f.W, f.H, f.cntrLat, f.cntrLon, Panel().gNCEScanFile,
                                  static_cast<std::int64_t>(std::llround(f.S)));
}
void Airports(RepaintFrame& f)
{
    MapLayers::DrawAirports(f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, false);
    MapLayers::DrawRunways(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, false);
}
void Towers(RepaintFrame& f)
{
    RegisteredTowers::DrawASR(f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, f.mapRange, false);
}
void Monitoring(RepaintFrame& f)
{
    RegisteredTowers::DrawFCCMonSta(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, false);
}
void Zone1030a(RepaintFrame& f) { MapLayers::Draw1030a(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, false); }
void Zone1030b(RepaintFrame& f) { MapLayers::Draw1030b(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, false); }
void Cities(RepaintFrame& f) { MapLayers::DrawCities(f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, false); }
void CountyMap(RepaintFrame& f) { MapLayers::DrawCountyMap(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, false); }
void CountyNames(RepaintFrame& f)
{
    MapLayers::DrawCountyNames(f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.mapRange, false);
}
void StateMap(RepaintFrame& f) { MapLayers::DrawStateMap(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, false); }
void StateNames(RepaintFrame& f) { MapLayers::DrawStateNames(f.P, f.W, f.H, f.cntrLat, f.cntrLon, false); }
void CityBoundary(RepaintFrame& f)
{
    CityBoundaries::DrawCityOfLicense(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, false);
}
void ESRI(RepaintFrame& f) { MapLayers::DrawESRI(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, false); }
void LatLon(RepaintFrame& f) { MapLayers::DrawLatLon(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, false); }
void Crosshair(RepaintFrame& f) { MapLayers::DrawCrosshair(*f.P, false); }

// --- the station, contour and study overlays ------------------------------------------------

bool Bit(const RepaintFrame& f, std::int32_t bit) { return (f.analysis & bit) != 0; }
// True when either separation analysis is selected; it gates the station fill and, with the
// show-all switch, the FM rings.
bool SeparationAnalysis(const RepaintFrame& f)
{
    return Bit(f, modPanelState::kAnalysis207) || Bit(f, modPanelState::kAnalysis215);
}

// The frame carries its stations either as prepared marks (main FM map) or as an open cursor
// (other maps and the close-ups). Marks are taken first, and a frame with neither draws nothing.
void Stations(RepaintFrame& f)
{
    if (f.marks)
        MapOverlays::DrawStationCenter(f.P, *f.marks, f.W, f.H, f.F);
    else if (f.T)
        MapOverlays::DrawStationCenter(f.P, *f.T, f.W, f.H, f.F);
}

// The coverage key window belongs to the coverage studies; a failure to
// refresh it leaves the map as it is.
void ReInitCoverageKey()
{
    const auto& h = Hooks();
    if (!h.coverageKeyReInit)
        return;
    // The exception is swallowed here because it would otherwise leave the walk and cost the map
    // its remaining layers.
    try {
        h.coverageKeyReInit(Overlays().coverage.gCovShowMode != 1);
    } catch (...) {
    }
}

// Layer 5 on the main map: coverage lines (with their key), best server,
// interference; the procedure draws what the analysis flags choose.
void PropagationLines(RepaintFrame& f)
{
    using namespace modPanelState;
    const auto& h = Hooks();
    auto draw = [&f] { return MapOverlays::DrawPropLine(*f.P, f.W, f.H, f.S, f.cntrLat, f.cntrLon); };
    // The flags are tested one by one, so with coverage and best server both set DrawPropLine runs
    // twice.
    if (Bit(f, kAnalysisCoverage)) {
        // The draw's result decides about the key: true refreshes it, false closes a key window
        // that is open. The unload needs both hooks present.
        if (draw())
            ReInitCoverageKey();
        else if (h.coverageKeyLoaded && h.unloadCoverageKey && h.coverageKeyLoaded())
            h.unloadCoverageKey();
    }
    if (Bit(f, kAnalysisBestServer))
        draw();
    // Here the key is refreshed before the draw and whatever its result, unlike the coverage case
    // above.
    if (Bit(f, kAnalysisInterference)) {
        ReInitCoverageKey();
        draw();
    }
}

// Layer 5 on the close-up: the coverage lines get the extent times the zoom.
void PropagationLinesCloseUp(RepaintFrame& f)
{
    using namespace modPanelState;
    // Only the coverage call gets the enlarged extent: a 10 km wide close-up at zoom 4 passes 40
    // km, with the scale unchanged. The other two studies below take the frame's extent as it is.
    if (Bit(f, kAnalysisCoverage))
        MapOverlays::DrawPropLine(*f.P, f.W * f.zoom, f.H * f.zoom, f.S, f.cntrLat, f.cntrLon);
    for (const std::int32_t bit : {kAnalysisBestServer, kAnalysisInterference})
        if (Bit(f, bit))
            MapOverlays::DrawPropLine(*f.P, f.W, f.H, f.S, f.cntrLat, f.cntrLon);
}

void FieldMeasurements(RepaintFrame& f)
{
    MapOverlays::DrawFieldMeasurements(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon);
}
bool BordersAndFieldRow(const RepaintFrame& f) { return f.borders && f.fieldMeasSelected; }

// Layer 21 on the main FM and TV maps: the measurements under the borders
// flag while their analysis row is selected, else the key window goes.
void FieldMeasurementsMain(RepaintFrame& f)
{
    // A selected row with the borders flag off draws nothing but leaves the key window alone; the
    // unload below is for an unselected row.
    if (f.fieldMeasSelected) {
        if (f.borders)
            FieldMeasurements(f);
        return;
    }
    // Also with no key open: the unload forgets that the key was offered, so
    // that choosing the row again brings it up.
    const auto& h = Hooks();
    if (h.unloadFieldKey)
        h.unloadFieldKey();
}

bool TV6(const RepaintFrame& f) { return Bit(f, modPanelState::kAnalysisTV6); }
void TV6Contours(RepaintFrame& f) { MapOverlays::DrawTV6Contours(*f.P); }
void TV6Polygon(RepaintFrame& f)
{
    MapOverlays::DrawTV6IntPoly(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, 255);
}
bool ContoursOn(const RepaintFrame& f) { return Bit(f, modPanelState::kAnalysisContours); }
void Contours(RepaintFrame& f) { MapOverlays::DrawAllContours(*f.P, f.cntrLat, f.cntrLon, f.F); }
// The rings disappear when all FM stations are shown, even with a separation analysis selected.
bool FMRings(const RepaintFrame& f) { return SeparationAnalysis(f) && !f.allFM; }
void Rings(RepaintFrame& f)
{
    if (f.marks)
        MapOverlays::DrawStationCircle(*f.P, *f.marks, f.W, f.H);
    else if (f.T)
        MapOverlays::DrawStationCircle(*f.P, *f.T, f.W, f.H);
}
bool DUStudy(const RepaintFrame&) { return MapSettings::LayerOn(QStringLiteral("gMapOptDUStudy"), QStringLiteral("0")); }
void DUPolygons(RepaintFrame& f) { MapOverlays::DrawDUPolys(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S); }

// The station, contour and study rows of the main FM map (the TV map takes
// them and changes the rings).
void OverlayRows(WalkTable& t)
{
    // The callers lay these down first and then overwrite single places, so this call must come
    // before their own assignments. The FM close-up, for one, replaces the propagation lines and
    // the study polygons.
    t.rows[mlStationCallsigns] = Row(nullptr, Stations);
    t.rows[mlPropagationLines] = Row(nullptr, PropagationLines);
    t.rows[mlTV6Contours] = Row(TV6, TV6Contours);
    t.rows[mlTV6IntPoly] = Row(TV6, TV6Polygon);
    t.rows[mlSignalContours] = Row(ContoursOn, Contours);
    t.rows[mlStationRings] = Row(FMRings, Rings);
    t.rows[mlDesiredUndesired] = Row([](const RepaintFrame& f) { return f.borders && DUStudy(f); }, DUPolygons);
}

// For the maps whose field measurement row only draws. The main FM and TV tables unload the key
// from inside the walk instead.
void UnloadFieldKeyWhenUnwanted(const RepaintFrame& f)
{
    const auto& h = Hooks();
    if (!f.fieldMeasSelected && h.unloadFieldKey)
        h.unloadFieldKey();   // with no key open too (see FieldMeasurementsMain)
}

// The base-map and reference rows. The main maps and the AM close-up draw
// the base map under the borders flag only; the FM close-up keeps its roads,
// outlines, names, shape files and graticule when the flag is off.
void BaseRows(WalkTable& t, bool baseMapNeedsBorders)
{
    // Null when the flag is not needed, which Row takes as "no condition". Rows given Borders
    // directly, such as airports, towers, labels and markers, follow the flag on every map.
    const std::function<bool(const RepaintFrame&)> baseMap =
        baseMapNeedsBorders ? std::function<bool(const RepaintFrame&)>(Borders) : nullptr;
    // Relies on the four places being consecutive and starting at 0, since id also indexes kRoads.
    for (int id = mlRoads1; id <= mlHydrology; ++id)
        t.rows[id] = RoadRow(id, baseMapNeedsBorders);
    t.rows[mlMapScale] = Row(nullptr, MapScale);
    t.rows[mlAirports] = Row(Borders, Airports);
    t.rows[mlRegisteredTowers] = Row(Borders, Towers);
    t.rows[mlFCCMonitoring] = Row(Borders, Monitoring);
    t.rows[mlRadioObservatoryZone] = Row(Borders, Zone1030a);
    t.rows[mlTableMountainZone] = Row(Borders, Zone1030b);
    t.rows[mlCities] = Row(baseMap, Cities);
    // Names are drawn after the lines and so lie over them; MakeAM replaces this row and the
    // states row to reverse that.
    t.rows[mlCounties] = Row(baseMap, [](RepaintFrame& f) {
        CountyMap(f);
        CountyNames(f);
    });
    t.rows[mlStates] = Row(baseMap, [](RepaintFrame& f) {
        StateMap(f);
        StateNames(f);
    });
    t.rows[mlCityBoundaries] = Row(baseMap, CityBoundary);
    t.rows[mlESRI] = Row(baseMap, ESRI);
    t.rows[mlLatLon] = Row(baseMap, LatLon);
    t.rows[mlCrosshair] = Row(nullptr, Crosshair);
    // Follows its own switch and not the borders flag. The last argument tells the underlay
    // whether the surface is the one named "Map1".
    t.rows[mlCensusBlocks] = Row([](const RepaintFrame&) { return underlays::CensusLayerOn(); },
                                 [](RepaintFrame& f) {
                                     underlays::DrawCensusBlocks(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, false,
                                                                 f.P->Name == QLatin1String("Map1"));
                                 });
    t.rows[mlLabels] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawLabels(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, false);
    });
    t.rows[mlMarkers] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawMarkers(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, f.fillCircles, false);
    });
    // Saved lines first, then the lines being edited, if there are any, so the edited ones lie on
    // top.
    t.rows[mlArrows] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawArrows(*f.P, gUserLines().get(), false);
        if (const auto edits = gEditLines())
            MapOverlays::DrawArrows(*f.P, edits.get(), false);
    });
    t.rows[mlUserVectors] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawAllUsrPolys(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, true);
    });
}

WalkTable MakeFM()
{
    WalkTable t;
    // Walk then restores the pen before each place, so a width or style set by one layer does not
    // carry into the next.
    t.penResetPerPlace = true;
    BaseRows(t, true);
    OverlayRows(t);
    t.rows[mlNCEAnalysis] = Row(Borders, NCE);
    // Without a condition on purpose: the row has to run while the analysis is not selected,
    // because that is when it unloads the key window.
    t.rows[mlFieldMeasurements] = Row(nullptr, FieldMeasurementsMain);
    t.rows[mlWhiteGray] = Row(
        [](const RepaintFrame& f) {
            return f.borders && MapSettings::LayerOn(QStringLiteral("gMapOptWGStudy"), QStringLiteral("0"));
        },
        [](RepaintFrame& f) {
            // With no hook set nothing is painted, yet Walk still lists the place as drawn, since
            // it records rows and not output.
            if (Hooks().whiteGray)
                Hooks().whiteGray(f);
        });
    return t;
}

// The TV rings follow "Clearance" whatever the show-all switch holds.
WalkRow TVRings()
{
    // Needs the "Clearance" analysis alone; kAnalysis215, which also brings up the FM rings, has
    // no effect here. The rings are read from the cursor, so a frame without one draws none.
    return Row([](const RepaintFrame& f) { return Bit(f, modPanelState::kAnalysis207); },
               [](RepaintFrame& f) {
                   if (f.T)
                       MapOverlays::DrawTVStationCircle(*f.P, *f.T, f.W, f.H);
               });
}

WalkTable MakeTV()
{
    // Starts from the full FM table, so a row added to MakeFM appears on the TV map too unless it
    // is replaced below. ReadFrame leaves fieldMeasSelected false for TV, so the inherited field
    // measurement row does no more than unload its key.
    WalkTable t = MakeFM();
    t.rows[mlStationRings] = TVRings();
    // Called inside the draw steps, not while the table is built, so the land mobile and offshore
    // layers follow the channel the panel shows at each repaint.
    const auto channel = [] { return JobChan(); };
    t.rows[mlUrbanExclusion] = Row(Borders, [](RepaintFrame& f) {
        TVProtection::DrawDA09_1487(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, f.fillCircles, false);
    });
    t.rows[mlLandMobile] = Row(Borders, [channel](RepaintFrame& f) {
        TVProtection::Draw74_709ab(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, channel(), f.fillCircles, false);
    });
    t.rows[mlOffshoreRadio] = Row(Borders, [channel](RepaintFrame& f) {
        TVProtection::Draw74_709e(*f.P, f.W, f.H, f.F, f.cntrLat, f.cntrLon, f.S, channel(), f.fillCircles, false);
    });
    return t;
}

// The conductivity boundaries of the M3 and Region 2 maps, under the borders switch.
void ConductivityRows(WalkTable& t)
{
    // The two rows share one procedure; the last argument, false for M3 and true for Region 2,
    // picks the boundary set.
    t.rows[mlM3] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawConductivityBoundaries(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, false);
    });
    t.rows[mlR2] = Row(Borders, [](RepaintFrame& f) {
        MapOverlays::DrawConductivityBoundaries(*f.P, f.W, f.H, f.cntrLat, f.cntrLon, f.S, true);
    });
}

WalkTable MakeAM()
{
    WalkTable t;
    // No pen reset between places here: what one layer leaves in the surface's pen is what the
    // next one finds.
    t.penResetPerPlace = false;
    BaseRows(t, true);
    t.rows[mlStationCallsigns] = Row(nullptr, Stations);
    t.rows[mlSignalContours] = Row(ContoursOn, Contours);
    t.rows[mlFieldMeasurements] = Row(BordersAndFieldRow, FieldMeasurements);
    // County and state names lie under their border lines on an AM map.
    t.rows[mlCounties] = Row(Borders, [](RepaintFrame& f) {
        CountyNames(f);
        CountyMap(f);
    });
    t.rows[mlStates] = Row(Borders, [](RepaintFrame& f) {
        StateNames(f);
        StateMap(f);
    });
    // Places not assigned in this function stay empty, so the AM map has no propagation lines,
    // station rings or study polygons, and Walk passes over those ids.
    ConductivityRows(t);
    return t;
}

WalkTable MakeFMCloseUp()
{
    WalkTable t;
    t.penResetPerPlace = false;
    // False frees roads, outlines, names, shape files and graticule from the borders flag, so they
    // stay in view when it is off.
    BaseRows(t, false);
    OverlayRows(t);
    t.rows[mlNCEAnalysis] = Row(Borders, NCE);
    // Replaces the main map's version from OverlayRows, which would also handle the coverage key
    // window.
    t.rows[mlPropagationLines] = Row(nullptr, PropagationLinesCloseUp);
    t.rows[mlFieldMeasurements] = Row(BordersAndFieldRow, FieldMeasurements);
    // The close-up shows the study polygons whatever the borders flag.
    t.rows[mlDesiredUndesired] = Row(DUStudy, DUPolygons);
    return t;
}

// The TV close-up is the FM close-up drawn with the TV station procedures:
// TV rows carry the TV columns, which the FM rings cannot read.
WalkTable MakeTVCloseUp()
{
    // Replacing the rings is enough for the rows; RepaintCloseUp picks the TV fill by mode,
    // outside the table.
    WalkTable t = MakeFMCloseUp();
    t.rows[mlStationRings] = TVRings();
    return t;
}

WalkTable MakeAMCloseUp()
{
    WalkTable t;
    t.penResetPerPlace = false;
    // Unlike MakeAM this keeps the shared county and state rows, so names lie over their border
    // lines on the AM close-up.
    BaseRows(t, true);
    t.rows[mlStationCallsigns] = Row(nullptr, Stations);
    t.rows[mlFieldMeasurements] = Row(BordersAndFieldRow, FieldMeasurements);
    t.rows[mlSignalContours] = Row(ContoursOn, Contours);
    ConductivityRows(t);
    return t;
}

// Call this from inside a catch block, since it picks up the exception with
// std::current_exception. The number passed as line is the repaint's step counter, so step 5 of
// the FM map reports as "frmDispJobMap:RepaintFMMap:5".
void Trap(const char* procedure, int line)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":" + std::to_string(line), show,
                          std::current_exception());
}

const char* MainProcedure(int mode)
{
    return mode == ModeAM ? "RepaintAMMap" : mode == ModeTV ? "RepaintTVMap" : "RepaintFMMap";
}

// AM has no show-all choice; each mode other than AM and TV follows the FM switch, as in
// MainProcedure and MainWalkOfMode.
bool ShowAllOf(int mode)
{
    const auto& m = MapState();
    return mode == ModeTV ? m.AllTV : mode == ModeAM ? false : m.AllFM;
}

QString CkAffect(int mode)
{
    return Setting(mode == ModeTV ? "ShowAllTV" : "ShowAllFM", "ckAffect", "1");
}

// The frame's state of the map window, the panel and the settings.
RepaintFrame ReadFrame(int mode, const std::shared_ptr<DrawSurface>& P)
{
    const auto& m = MapState();
    const auto& p = Panel();
    RepaintFrame f;
    f.P = P;
    // mainW and mainH keep the main map's extent even after RepaintCloseUp overwrites W and H with
    // its own.
    f.W = f.mainW = m.MapWidth;
    f.H = f.mainH = m.MapHeight;
    f.F = m.ScaleFudgeFactor;
    f.cntrLat = m.Centre().Lat();
    f.cntrLon = m.Centre().Lon();
    f.borders = m.BordersYes;
    f.fillCircles = m.FillYes;
    f.allFM = m.AllFM;
    f.allTV = m.AllTV;
    f.analysis = p.gAnalysisFlags;
    f.underlay = p.gUnderlaySel;
    // Read here once, so every layer of one repaint works with the same range, even if the panel
    // changes meanwhile.
    f.mapRange = p.MapRange;
    // The TV analysis list has no "Field Measurements" row.
    f.fieldMeasSelected =
        mode != ModeTV && p.rowSelected(modPanelState::PanelList::LbAnalysisA, p.gFieldMeasRow);
    return f;
}

// Kept apart from ReadFrame so that the scaling repaint, which returns before this point, does not
// read settings for layers it will not draw.
void ReadLayerSwitches(RepaintFrame& f)
{
    f.r1 = MapSettings::LayerOn(QStringLiteral("gMapOptR1"), QStringLiteral("0"));
    f.r2 = MapSettings::LayerOn(QStringLiteral("gMapOptR2"), QStringLiteral("0"));
    f.rr = MapSettings::LayerOn(QStringLiteral("gMapOptRR"), QStringLiteral("0"));
    f.hy = MapSettings::LayerOn(QStringLiteral("gMapOptHY"), QStringLiteral("0"));
}

void ClearTarget(DrawSurface& P)
{
    P.BackColor = MapSettings::Color(QStringLiteral("cBackground"), 16777215);
    P.ForeColor = kMagenta;
    P.Cls();
}

// The LPFM grids are drawn on the map through this canvas.
class SurfaceGridCanvas : public modLPFMGrid::LPFMGridCanvas {
public:
    // Keeps a reference to the frame, so the canvas must not outlive it; RepaintMainMap makes it
    // on the stack beside the frame.
    explicit SurfaceGridCanvas(const RepaintFrame& f) : f_(f) {}
    void DrawLineOnMap(double lat1, double lon1, double lat2, double lon2, int width, int colour) override
    {
        f_.P->DrawWidth = width;
        MapPrimitives::DrawVector(*f_.P, f_.W, f_.H, static_cast<float>(lat1), static_cast<float>(lon1),
                                  static_cast<float>(lat2), static_cast<float>(lon2), f_.cntrLat, f_.cntrLon, f_.S,
                                  colour);
    }
    void DrawDistFromRectangle(double x1, double x2, double y1, double y2, double distKm, int width,
                               int colour) override
    {
        MapLayers::drawDistFromRectangle(*f_.P, x1, x2, y1, y2, distKm, width, colour);
    }

private:
    const RepaintFrame& f_;
};

// The GPS receiver's position and trail while it tracks.
void GpsPosition(const RepaintFrame& f)
{
    const auto& h = Hooks();
    // A missing hook and a hook without a reading come to the same thing: neither target nor trail
    // is drawn.
    const std::optional<GpsReading> r = h.gpsReading ? h.gpsReading() : std::nullopt;
    if (!r)
        return;
    // Symbols are sized at 2 percent of the map width, so they look alike at each scale: a 50 km
    // wide map gives 1 km.
    const float oneUnit = static_cast<float>(f.W * 0.02);
    if (r->showTarget)
        MapOverlays::DrawGPSTarget(*f.P, oneUnit, r->lat, r->lon, r->heading, QStringLiteral("frmDispJobMap"));
    // A trail needs two points before there is a line to draw.
    if (MapState().gGPSTrail.size() > 1)
        MapOverlays::DrawGPSTrail(*f.P, oneUnit);
}

// The one-click site marker at the last site clicked.
void SiteMarker(const RepaintFrame& f, bool testOldSiteInfo)
{
    // The stored position outlasts the window, so without this test the marker would stay on the
    // map after the window is closed.
    if (!modUtilForm::IsFormLoaded("frmOneClickSiteInfo"))
        return;
    // The main map passes true and so honours the OldSiteInfo setting; the close-up passes false
    // and marks the site regardless.
    if (testOldSiteInfo && !MapSettings::ToBool(Setting("Map", "OldSiteInfo", "True")))
        return;
    const double lat = MapSettings::Number(QStringLiteral("Map"), QStringLiteral("lLastLat"), 0),
                 lon = MapSettings::Number(QStringLiteral("Map"), QStringLiteral("lLastLon"), 0);
    // Written as a negated "within range", so that a NaN, which fails every comparison, is turned
    // away as well.
    if (!(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0))
        return;   // a stored site off the earth marks nothing
    MapLayers::DrawAsterisk(*f.P, lat, lon, f.cntrLat, f.cntrLon, f.S, MapState().sliderPosition);
}

}  // namespace

RepaintHooks& Hooks()
{
    static RepaintHooks hooks;
    return hooks;
}

const WalkTable& Table(WalkKind kind)
{
    // The position in this list is the numeric value of WalkKind, so both must keep the same
    // order; note that the AM close-up comes before the TV one. The tables are built at the first
    // call, while their conditions are tested anew in each walk.
    static const std::array<WalkTable, 6> tables = {MakeFM(),        MakeTV(),        MakeAM(),
                                                    MakeFMCloseUp(), MakeAMCloseUp(), MakeTVCloseUp()};
    return tables[static_cast<std::size_t>(kind)];
}

WalkKind MainWalkOfMode(int mode)
{
    return mode == ModeAM ? WalkKind::AM : mode == ModeTV ? WalkKind::TV : WalkKind::FM;
}

// Draws the places in the given order, later ones over earlier ones, and returns the ids whose
// draw step ran. An id that occurs twice in the order is drawn twice.
std::vector<std::int32_t> Walk(WalkKind kind, RepaintFrame& frame, const DrawOrder& order)
{
    const WalkTable& table = Table(kind);
    std::vector<std::int32_t> drawn;
    for (const std::int32_t id : order) {
        // Done before the id is checked, so the pen is also restored for places that are then
        // skipped.
        if (table.penResetPerPlace)
            maplabels::SetPBoxDefault(*frame.P);
        if (id < 0 || id >= kDrawPlaces)
            continue;   // the empty place, or an id a damaged file brought
        const auto& row = table.rows[static_cast<std::size_t>(id)];
        // Two reasons to pass over a place: this map kind has no row for it, or the row's
        // condition fails for this frame.
        if (!row || (row->when && !row->when(frame)))
            continue;
        row->draw(frame);
        drawn.push_back(id);
    }
    return drawn;
}

// --- queries ---------------------------------------------------------------------------------

double StrictNumber(const QString& text)
{
    // Surrounding blanks are accepted, so " 2 " gives 2; an empty text fails and throws like any
    // other text that is no number.
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        throw ErrObject(13, "Type mismatch");
    return v;
}

QString CheckedOrderBy(const QString& orderby)
{
    // The sort text goes into the SQL, so only a known column and a direction
    // pass; anything else falls back to the default order.
    const QStringList parts = orderby.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Column and direction, nothing more or less: "Call" alone or a text of three words gives the
    // default order.
    if (parts.size() != 2)
        return {};
    const QString direction = parts[1].toLower();
    if (direction != QLatin1String("asc") && direction != QLatin1String("desc"))
        return {};
    // The first registered column that matches without regard to case wins, and the result uses
    // its registered spelling. With a registered column "Call", the text "call  desc" becomes
    // "Call DESC".
    for (const DisplayFieldTable& t : RegisteredDisplayFieldTables())
        if (t.Fields)
            for (const DispField_Type& f : *t.Fields)
                if (!f.FieldName.isEmpty() && f.FieldName.compare(parts[0], Qt::CaseInsensitive) == 0)
                    return f.FieldName + QLatin1Char(' ') + parts[1].toUpper();
    return {};
}

// Builds the station query of the main map. FM at range 100 with no valid sort gives "SELECT *
// FROM tempdisplay WHERE target_clearance_207 < 100 ORDER BY target_clearance_207;". AM goes by
// distance, ignores showAll, and has no ORDER BY unless a valid one is given.
QString DisplayQuery(int mode, bool showAll, const QString& ckAffect, int mapRange, const QString& orderby)
{
    const QString range = QString::number(mapRange);
    const QString order = CheckedOrderBy(orderby);
    QString q;
    if (mode == ModeAM) {
        q = QStringLiteral("SELECT * FROM tempdisplay WHERE target_distance < ") + range;
        if (!order.isEmpty())
            q += QStringLiteral(" ORDER BY ") + order;
        return q + QStringLiteral(";");
    }
    const QString clearance = mode == ModeTV ? QStringLiteral("target_clearance") : QStringLiteral("target_clearance_207");
    // ckAffect is converted only when showAll is set, which is why the callers may pass an empty
    // text otherwise. A value of 1 limits the stations by distance; another number takes the whole
    // table.
    if (showAll)
        q = StrictNumber(ckAffect) == 1 ? QStringLiteral("SELECT * FROM tempdisplay WHERE target_distance < ") + range
                                        : QStringLiteral("SELECT * FROM tempdisplay ");
    else
        q = QStringLiteral("SELECT * FROM tempdisplay WHERE ") + clearance + QStringLiteral(" < ") + range;
    if (order.isEmpty())
        return q + QStringLiteral(" ORDER BY ") + clearance + QStringLiteral(";");
    return q + QStringLiteral(" ORDER BY ") + order + QStringLiteral(";");
}

QString CloseUpQuery(int mode, bool showAll, const QString& ckAffect, int mapRange)
{
    const QString range = QString::number(mapRange);
    const QString head = QStringLiteral("SELECT * FROM TempCloseUpDisplay WHERE ");
    // The order of the tests matters: StrictNumber is not reached for AM or without showAll, where
    // ckAffect is empty and would throw.
    if (mode == ModeAM || (showAll && StrictNumber(ckAffect) == 1))
        return head + QStringLiteral("target_distance < ") + range + QStringLiteral(";");
    // Show-all with a ckAffect other than 1 uses a fixed limit of 350 here, where the main map's
    // query has none.
    if (showAll)
        return head + QStringLiteral("target_distance < 350; ");
    // The TV set has one clearance column, the FM set one per rule.
    const QString clearance = mode == ModeTV ? QStringLiteral("target_clearance") : QStringLiteral("target_clearance_207");
    return head + clearance + QStringLiteral(" < ") + range + QStringLiteral(";");
}

// --- the repaints -------------------------------------------------------------------------------

bool RepaintMainMap(int mode, const std::shared_ptr<DrawSurface>& P, bool scaling, double lScale)
{
    const char* procedure = MainProcedure(mode);
    bool result = false;
    // Step counter for Trap: raised as the work proceeds, so the log tells which stage failed.
    int line = 1;
    try {
        // A list that is not current stops the repaint before the surface is touched, so the
        // previous picture stays.
        if (!modStationList::Current().NewDataCurrent)
            return false;
        // Set this early, so a failure later on still answers true. False therefore means a list
        // out of date, or an error while asking about it.
        result = true;
        auto& m = MapState();
        auto& panel = Panel();
        RepaintFrame f = ReadFrame(mode, P);
        f.S = lScale;
        line = 2;
        QString caption = QStringLiteral("Range: ") + QString::number(panel.MapRange);
        // AM shows the bare range; FM adds the clearance rule, as in "Range: 100 km, Clearance:
        // FCC".
        if (mode != ModeAM && mode != ModeTV) {
            m.RangeCap = panel.ReduceRadii ? QStringLiteral(" km, Clearance: -0.5km")
                                           : QStringLiteral(" km, Clearance: FCC");
            caption += m.RangeCap;
        }
        if (MapPanel().setRangeCaption)
            MapPanel().setRangeCaption(caption);
        line = 3;
        const bool showAll = ShowAllOf(mode);
        const QString sql =
            DisplayQuery(mode, showAll, showAll ? CkAffect(mode) : QString(), panel.MapRange, m.Orderby);
        if (!m.gJobDB)
            throw ErrObject(91, "The job database is not open");
        // The FM map's station layers draw from the rows they already have
        // while the list is unchanged; the other maps walk a fresh cursor.
        const bool fmRows = mode != ModeAM && mode != ModeTV && Globals().gProgramMode != ModeAM &&
                            Globals().gProgramMode != ModeTV;
        // Both holders are declared out here because the frame keeps plain pointers into them;
        // they have to live until the walk is over.
        std::optional<db::Cursor> rows;
        std::shared_ptr<const MapOverlays::FMStationMarks> marks;
        if (fmRows) {
            // The shared pointer is held locally to keep the marks alive while f.marks points at
            // them.
            marks = MapOverlays::JobFMStationMarks(m.gJobDB, sql, stationlist::ReduceRadiiSetting());
            f.marks = marks.get();
        } else {
            rows.emplace(*m.gJobDB, sql);
            f.T = &*rows;
        }
        line = 4;
        // The query has been opened by now, so an error in it leaves the old picture on the
        // surface instead of a blank one.
        maplabels::SetPBoxDefault(*P);
        ClearTarget(*P);
        const WalkKind kind = MainWalkOfMode(mode);
        // The quick form of the repaint: background and station marks, with no underlay, fill or
        // other layer. The row is drawn directly, without asking its condition.
        if (scaling) {
            const auto& stations = Table(kind).rows[mlStationCallsigns];
            if (stations)
                stations->draw(f);
            m.gMapInverted = false;
            return true;
        }
        line = 5;
        // The raster underlay lies under everything; the station fill lies
        // under every other layer (the AM map has none).
        underlays::PaintUnderlay(f.underlay, *P, f.W, f.H, f.S, f.cntrLat, f.cntrLon);
        if (Hooks().underlayKey)
            Hooks().underlayKey(f.underlay);
        // The coverage key window shows the key of the coverage picture
        // painted last.
        if (f.underlay == modPanelState::kUnderlayCoverage && !underlays::CoverageState().gCovKeyFile.isEmpty())
            Overlays().coverage.gCovKeyFile = underlays::CoverageState().gCovKeyFile;
        // The fill needs both the toggle and a separation analysis. Without marks the cursor feeds
        // it, through the TV or the FM procedure by mode; AM has none.
        if (f.fillCircles && SeparationAnalysis(f)) {
            if (f.marks)
                MapOverlays::DrawStationFill(*P, *f.marks, f.W, f.H);
            else if (mode == ModeTV)
                MapOverlays::DrawTVStationFill(*P, *rows, f.W, f.H);
            else if (mode != ModeAM)
                MapOverlays::DrawStationFill(*P, *rows, f.W, f.H);
        }
        line = 6;
        ReadLayerSwitches(f);
        // The AM table's field measurement row cannot close the key window, so it is done here;
        // the FM and TV tables do it in the walk.
        if (mode == ModeAM)
            UnloadFieldKeyWhenUnwanted(f);
        else
            panel.ReduceRadii = storedflags::Read(storedflags::kReduceRadii);
        line = 7;
        Walk(kind, f, gDrawOrder());
        line = 8;
        // These extras belong to no draw place. They come after the walk and so lie over every
        // layer, whatever the draw order.
        if (mode != ModeAM && mode != ModeTV) {
            GpsPosition(f);
            if (const modLPFMGrid::GridsOnMap* grids = modLPFMGrid::Shown()) {
                SurfaceGridCanvas canvas(f);
                modLPFMGrid::DrawGrids(grids->grids, grids->centreLat, grids->centreLon, canvas);
            }
            if (RadialPick().loaded) {
                // The cleared picture holds no radial: every ticked one is
                // drawn afresh (the XOR drawing draws only what differs).
                gRadialDrawn.fill(0);
                MapOverlays::DrawRadial();
            }
        }
        line = 9;
        // Last of all, so that no layer hides the site marker.
        SiteMarker(f, true);
        // The picture has just been drawn in its true colours, so the flag must say so;
        // gMapInvertWanted, the standing wish to invert, is left alone.
        m.gMapInverted = false;
        return result;
    } catch (...) {
        Trap(procedure, line);
        return result;
    }
}

bool RepaintCloseUp(int mode, const std::shared_ptr<DrawSurface>& P, double W, double H, double S, double zoom,
                    bool* failed)
{
    const bool am = mode == ModeAM;
    const bool tv = mode == ModeTV;
    const char* procedure = am ? "RepaintAMCloseupMap" : tv ? "RepaintTVCloseupMap" : "RepaintFMCloseupMap";
    // The function answers true even after an error, so a caller that needs to know must pass this
    // pointer. It is cleared first, so a value left from an earlier call cannot mislead.
    if (failed)
        *failed = false;
    int line = 1;
    try {
        auto& m = MapState();
        RepaintFrame f = ReadFrame(mode, P);
        // Replaces the main map's figures from ReadFrame with those of the close-up; centre and
        // symbol size follow below.
        f.W = W;
        f.H = H;
        f.S = S;
        f.zoom = zoom;
        // One millimetre covers less ground in the close-up: 0.4 km at zoom 4 becomes 0.1 km,
        // which keeps symbols at their size on the picture. The zoom must not be 0.
        f.F = m.ScaleFudgeFactor / zoom;
        // Taken from the station lists' view and not from MapState(), so a new press counts only
        // after PublishMapState has copied it there.
        f.cntrLat = modStationList::View().closeUpCentre.Lat();
        f.cntrLon = modStationList::View().closeUpCentre.Lon();
        ReadLayerSwitches(f);
        line = 2;
        if (!m.gJobDB)
            throw ErrObject(91, "The job database is not open");
        // Must run before the cursor is opened, which reads TempCloseUpDisplay as this call leaves
        // it.
        modCloseUp::NewCloseupData(*m.gJobDB);
        line = 3;
        const bool showAll = ShowAllOf(mode);
        const QString sql = CloseUpQuery(mode, showAll, showAll ? CkAffect(mode) : QString(), f.mapRange);
        // One cursor serves the fill, the call signs and the rings in turn; it lives to the end of
        // the try block, past the walk that uses it through f.T.
        db::Cursor rows(*m.gJobDB, sql);
        f.T = &rows;
        line = 4;
        ClearTarget(*P);
        underlays::PaintUnderlay(f.underlay, *P, f.W, f.H, f.S, f.cntrLat, f.cntrLon);
        // The AM close-up shows the population key of its underlay.
        if (am && f.underlay == modPanelState::kUnderlayPopulation && Hooks().underlayKey)
            Hooks().underlayKey(f.underlay);
        // As on the main map, the fill goes in before the walk so that it lies under the layers;
        // the cursor is always the source here.
        if (!am && f.fillCircles && SeparationAnalysis(f)) {
            if (tv)
                MapOverlays::DrawTVStationFill(*P, rows, f.W, f.H);
            else
                MapOverlays::DrawStationFill(*P, rows, f.W, f.H);
        }
        line = 6;
        // No close-up table unloads the key, so it happens here. For TV the row never counts as
        // selected, so a TV close-up asks for the unload each time.
        UnloadFieldKeyWhenUnwanted(f);
        Walk(am ? WalkKind::AMCloseUp : tv ? WalkKind::TVCloseUp : WalkKind::FMCloseUp, f, gDrawOrder());
        line = 7;
        SiteMarker(f, false);
        return true;
    } catch (...) {
        // Set before Trap, so the caller's flag is already right while the error is being
        // reported.
        if (failed)
            *failed = true;
        Trap(procedure, line);
        return true;
    }
}

}  // namespace modRepaint

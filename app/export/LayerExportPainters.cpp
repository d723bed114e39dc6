/*
 * Builds the table that gives each layer bit its drawing routine, along with the job-dependent
 * parts of the exported file names. ProgramLayerTable stores closures that look up the job's
 * global state when they run, so building the table reads no job data and a later change of job or
 * settings shows in the next picture. Contours and polygons take a second path: a lister walks the
 * groups when called and returns one name and one drawing closure per item. The sizes, centre and
 * scale come from the Frame handed to each closure, not from the map window.
 */
#include "app/export/LayerExportPainters.h"

#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/am/AMContourGroup.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawLayer.h"
#include "app/map/ContourOverlay.h"
#include "app/map/DrawLayerOverlay.h"
#include "app/map/LabelOverlay.h"
#include "app/map/MapLayers.h"
#include "app/map/MapSettings.h"
#include "app/map/OverlayData.h"
#include "app/map/StudyOverlay.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapState.h"
#include "app/map/modRepaint.h"
#include "app/terrain/modPropagation.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/Underlays.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"

#include <cmath>
#include <stdexcept>

namespace LayerExport {

namespace {

// The bits of the layer list (the dialog's item order).
enum Bit : int {
    // The numbering is implicit and runs from 0 for kMarkers to 22 for kArrows, so the order here
    // is the contract: an entry inserted in the middle would shift the bits after it away from the
    // layer list and the export order. kContours and kPolygons must stay at 10 and 11, the two
    // bits written per item.
    kMarkers = 0, kRailroads, kRoads2, kRoads1, kCountyBorders, kCountyNames, kStateBorders, kStateNames,
    kLatLon, kScale, kContours, kPolygons, kCities, kHydrology, kLabels, kPopulation, kCensusBlocks,
    kSpacingRings, kTopo, kCoverageUnderlay, kCoverageLines, kESRI, kArrows
};

// The routines that keep a reference to their target take it shared; the
// frame's surface is the very object drawn on.
std::shared_ptr<DrawSurface> Shared(DrawSurface& s, const Frame& f)
{
    // When the frame already owns this surface its own pointer is handed out, so a routine that
    // keeps it also keeps the surface alive.
    if (f.surface.get() == &s)
        return f.surface;
    // Aliasing an empty shared_ptr yields a pointer with no owner: it deletes nothing, and it
    // keeps nothing alive either, so the surface must outlive whatever holds this pointer.
    return std::shared_ptr<DrawSurface>(std::shared_ptr<DrawSurface>(), &s);   // not owned
}

// A pen width of "ScreenLineWt", as a 16-bit whole number.
int ScreenLineWeight(const char* key)
{
    // In the default rounding mode nearbyint takes halves to the even neighbour, so 1.5 and 2.5
    // both give 2.
    const double v = std::nearbyint(
        modRepaint::StrictNumber(MapSettings::Get(QStringLiteral("ScreenLineWt"), QLatin1String(key), QStringLiteral("1"))));
    // The range is tested before the cast because converting a double that does not fit the
    // integer type is undefined in C++.
    if (v < -32768 || v > 32767)
        throw std::overflow_error(std::string("ScreenLineWt ") + key + " is outside -32768..32767");
    return static_cast<int>(v);
}

// The road, railroad and hydrography chains of the job. The exported roads
// keep their colour setting (default black); the preview draws all four in
// black.
Draw ChainLayer(modJobLayers::LayerId id, const char* widthKey, const char* colorKey)
{
    // The two keys are captured as bare pointers, so callers must pass string literals or other
    // text that lives as long as the table.
    return [id, widthKey, colorKey](DrawSurface& s, const Frame& f) {
        // Fetched at each draw rather than captured, so chains loaded after the table was built
        // are the ones drawn.
        const auto& layer = modJobLayers::Layers().layers[static_cast<std::size_t>(id)];
        s.DrawWidth = ScreenLineWeight(widthKey);
        // A null colorKey means the layer has no colour setting and is drawn in black (0), the
        // same value the preview forces.
        const std::int32_t colour =
            colorKey && !f.preview ? MapSettings::Color(QLatin1String(colorKey), 0) : std::int32_t{0};
        MapLayers::DrawRoadMap(s, f.mapWidthKm, f.mapHeightKm, layer.points, layer.count, f.cntrLat, f.cntrLon,
                               f.scaleN, colour);
    };
}

// Wraps one underlay selector as a layer. The selector is fixed here, so the picture does not
// depend on which underlay the map currently has chosen.
Draw Underlay(std::int32_t sel)
{
    return [sel](DrawSurface& s, const Frame& f) {
        underlays::PaintUnderlay(sel, s, f.mapWidthKm, f.mapHeightKm, f.scaleN, f.cntrLat, f.cntrLon);
    };
}

// Layer 28 of the map, the separation ring of every station the map shows:
// the repaint walk's own row of the program mode, with the map's station
// query and conditions (no separation study chosen: no rings).
void SpacingRings(DrawSurface& s, const Frame& f)
{
    const auto& m = MapState();
    const int mode = Globals().gProgramMode;
    const auto& row = modRepaint::Table(modRepaint::MainWalkOfMode(mode)).rows[modMapping::mlStationRings];
    // A program mode whose walk has no ring row, or a session without an open job database, leaves
    // the picture untouched instead of failing.
    if (!row || !m.gJobDB)
        return;
    const auto& p = modPanelState::Panel();
    modRepaint::RepaintFrame frame;
    frame.P = Shared(s, f);
    // The picture is the whole map here, so the drawn part and the main map get the same size in
    // kilometres.
    frame.W = frame.mainW = f.mapWidthKm;
    frame.H = frame.mainH = f.mapHeightKm;
    frame.F = f.kmPerMm;
    frame.cntrLat = f.cntrLat;
    frame.cntrLon = f.cntrLon;
    frame.S = f.scaleN;
    // From here on the frame carries the map's own switches, because the row's condition and
    // drawing routine read their settings from it.
    frame.fillCircles = m.FillYes;
    frame.allFM = m.AllFM;
    frame.allTV = m.AllTV;
    frame.analysis = p.gAnalysisFlags;
    frame.underlay = p.gUnderlaySel;
    frame.mapRange = p.MapRange;
    // The condition needs the filled frame but no station rows, so it is tested before the query
    // is opened.
    if (row->when && !row->when(frame))
        return;
    // AM has no show-all switch and always gives false; any mode other than TV and AM takes the FM
    // one.
    const bool showAll = mode == ModeTV ? m.AllTV : mode == ModeAM ? false : m.AllFM;
    const QString ckAffect =
        showAll ? MapSettings::Get(mode == ModeTV ? QStringLiteral("ShowAllTV") : QStringLiteral("ShowAllFM"),
                                   QStringLiteral("ckAffect"), QStringLiteral("1"))
                : QString();
    // The cursor is local and the frame only points to it, so it must stay in scope until the
    // row's draw call has returned.
    db::Cursor rows(*m.gJobDB, modRepaint::DisplayQuery(mode, showAll, ckAffect, p.MapRange, m.Orderby));
    frame.T = &rows;
    row->draw(frame);
}

// Seven significant digits hide the noise of widening a float: 0.1f becomes 0.1000000015 as a
// double but is still written as "0.1", and 54 is written as "54" without a decimal point.
QString Level(float value)
{
    return QString::number(static_cast<double>(value), 'g', 7);
}

// The contours of every group but "Deleted" (exactly that name), record by
// record in group order. The export takes the shown records whose shown name
// holds no "*"; the preview also those whose name ends with one (FM). The
// current group is never switched, so nothing needs restoring after an error.
std::vector<Item> ContourItems(const Frame& f, const PainterHooks& hooks)
{
    std::vector<Item> items;
    const QString deleted = QStringLiteral("Deleted");
    // The position of the first "*" decides, so only a single star at the very end can pass in the
    // preview. "ABC*" has its star at 3 with size 4 and passes there; "A*C" and "AB**" are refused
    // in both uses.
    const auto wanted = [&f](const QString& shown, bool starAtEndInPreview) {
        const qsizetype star = shown.indexOf(QLatin1Char('*'));
        if (star < 0)
            return true;
        return starAtEndInPreview && f.preview && star == shown.size() - 1;
    };
    const int mode = Globals().gProgramMode;
    if (mode == ModeAM) {
        for (const auto& group : AMContours().groups) {
            if (!group || group->Name == deleted)
                continue;
            const auto& records = group->GetGroup();
            for (std::size_t i = 0; i < records.size(); ++i) {
                const AMContourInfo& r = records[i];
                if (r.Visible == 0)
                    continue;
                QString shown, key;
                SplitContourID(r.ID, shown, key);
                if (!wanted(shown, false))
                    continue;
                // The number is the record's place in the whole group, counted from 1 with the
                // skipped records included. If the first of three records is hidden, the others
                // are still named 2 and 3, which also keeps records of equal name and level apart.
                items.push_back({AMContourItemName(group->Name, shown, r.mVm, static_cast<int>(i) + 1),
                                 [r](DrawSurface& s, const Frame& fr) {
                                     // The record was captured by value, so the item draws it as
                                     // it stood when listed, even if the group changes before the
                                     // drawing.
                                     MapOverlays::DrawAMContour(s, r, fr.cntrLat, fr.cntrLon, fr.sff);
                                 }});
            }
        }
        return items;
    }
    if (mode == ModeTV) {
        // TV contours go the FM way, named by their level in dBu; the map
        // shows every record of a TV group.
        for (const auto& entry : TVContourEngine().gTVContourGroups) {
            const auto& group = entry.item;
            if (!group || group->Name == deleted)
                continue;
            const auto& records = group->Records();
            for (std::size_t i = 0; i < records.size(); ++i) {
                const TVContourInfo& r = records[i];
                QString shown, key;
                SplitContourID(r.ID, shown, key);
                if (!wanted(shown, true))
                    continue;
                // The unit argument is fixed at 0, so the contour manager's mV/m choice has no
                // effect on TV names.
                items.push_back({FMContourItemName(group->Name, shown, r.dBu, 0, static_cast<int>(i) + 1),
                                 [r](DrawSurface& s, const Frame& fr) {
                                     MapOverlays::DrawTVContour(s, r, fr.cntrLat, fr.cntrLon, fr.sff);
                                 }});
            }
        }
        return items;
    }
    // Asked once before the loop, so that all names of one listing share a unit; an unset hook
    // counts as 0, dBu.
    const int units = hooks.fmFieldUnits ? hooks.fmFieldUnits() : 0;
    for (const auto& entry : ContourEngine().gContourGroups) {
        const auto& group = entry.item;
        if (!group || group->Name == deleted)
            continue;
        const auto& records = group->Records();
        for (std::size_t i = 0; i < records.size(); ++i) {
            const FMContourInfo& r = records[i];
            if (MapOverlays::IsHiddenContourCode(r.Visible))
                continue;
            QString shown, key;
            SplitContourID(r.ID, shown, key);
            if (!wanted(shown, true))
                continue;
            items.push_back({FMContourItemName(group->Name, shown, r.dBu, units, static_cast<int>(i) + 1),
                             [r](DrawSurface& s, const Frame& fr) {
                                 MapOverlays::DrawContour(s, r, fr.cntrLat, fr.cntrLon, fr.sff);
                             }});
        }
    }
    return items;
}

// Every drawn polygon of every group but "Deleted" (in any letter case),
// in black with its closing edge.
std::vector<Item> PolygonItems()
{
    std::vector<Item> items;
    for (const auto& entry : gPolyGroups()) {
        const auto& group = entry.item;
        if (!group || group->Name.toUpper() == QLatin1String("DELETED"))
            continue;
        for (const std::shared_ptr<Polygon>& p : group->Polygons) {
            if (!p || p->pointcount() <= 0)
                continue;
            // The closure shares ownership of the polygon, which therefore stays alive if its
            // group drops it before the item is drawn. Unlike a contour record it is not copied,
            // so later edits to it would show.
            items.push_back({QString::fromStdString(p->Name.toText()), [p](DrawSurface& s, const Frame& f) {
                                 p->Draw(s, 0, f.cntrLat, f.cntrLon, false, true);
                             }});
        }
    }
    return items;
}

QString CurrentCoverageId()
{
    const CoverageState& cov = Overlays().coverage;
    const int i = cov.gCovCurStation;
    // The current station counts from 1, and 0 or a number past the end gives an empty ID. With
    // three stations, 3 reads element 2 and 4 gives nothing. Testing for values below 1 first
    // keeps a negative number from turning into a huge unsigned one.
    if (i < 1 || static_cast<std::size_t>(i) > cov.gCovStations.size())
        return {};
    return cov.gCovStations[static_cast<std::size_t>(i) - 1].ID;
}

}  // namespace

// Group "Main", name "WXYZ", 54 dBu, units 0 and index 3 give "Contour_Main_WXYZ_54dBu_3". The
// level is converted only for the mV/m form.
QString FMContourItemName(const QString& group, const QString& shownName, float dBu, int fieldUnits, int index)
{
    const QString level = fieldUnits == 0 ? Level(dBu) + QStringLiteral("dBu_")
                                          : Level(modPropagation::dB_to_mV(dBu)) + QStringLiteral("mVm_");
    return QStringLiteral("Contour_") + group + QLatin1Char('_') + shownName + QLatin1Char('_') + level +
           QString::number(index);
}

// No unit text follows the level, unlike the FM form: 0.5 with index 2 ends in "_0.5_2".
QString AMContourItemName(const QString& group, const QString& shownName, float mVm, int index)
{
    return QStringLiteral("Contour_") + group + QLatin1Char('_') + shownName + QLatin1Char('_') + Level(mVm) +
           QLatin1Char('_') + QString::number(index);
}

QString CoverageLinesPrefix()
{
    const QString head =
        Overlays().coverage.gCovShowMode != 0 ? QStringLiteral("CovComp_") : QStringLiteral("CovLines_");
    return head + CurrentCoverageId();
}

QString CoverageUnderlayPrefix()
{
    return QStringLiteral("CoverageUL_") + CurrentCoverageId();
}

Layers ProgramLayerTable(const PainterHooks& hooks)
{
    using namespace modPanelState;
    // The single map gets 21 of the 23 bits; kContours and kPolygons are left out because their
    // listers below supply them.
    Layers t;
    auto& one = t.single;
    one[kMarkers] = [](DrawSurface& s, const Frame& f) {
        MapOverlays::DrawMarkers(s, f.mapWidthKm, f.mapHeightKm, f.sff, f.cntrLat, f.cntrLon, MapState().FillYes,
                                 true);
    };
    one[kRailroads] = ChainLayer(modJobLayers::Rail, "6", nullptr);
    one[kRoads2] = ChainLayer(modJobLayers::Roads2, "5", "cRoads2");
    one[kRoads1] = ChainLayer(modJobLayers::Roads1, "4", "cRoads1");
    one[kHydrology] = ChainLayer(modJobLayers::Hydro, "7", nullptr);
    one[kCountyBorders] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawCountyMap(s, f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, f.scaleN, true);
    };
    one[kCountyNames] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawCountyNames(Shared(s, f), f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, Panel().MapRange,
                                   true);
    };
    one[kStateBorders] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawStateMap(s, f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, f.scaleN, true);
    };
    one[kStateNames] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawStateNames(Shared(s, f), f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, true);
    };
    one[kLatLon] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawLatLon(s, f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, true);
    };
    one[kScale] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawMapScale(Shared(s, f), f.mapWidthKm, f.mapHeightKm, true);
    };
    one[kCities] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawCities(Shared(s, f), f.mapWidthKm, f.mapHeightKm, f.sff, f.cntrLat, f.cntrLon, true);
    };
    // Labels and lines follow their map switches, as on the map.
    one[kLabels] = [](DrawSurface& s, const Frame& f) {
        MapOverlays::DrawLabels(s, f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, false);
    };
    one[kArrows] = [](DrawSurface& s, const Frame&) { MapOverlays::DrawArrows(s, gUserLines().get(), false); };
    one[kCensusBlocks] = [](DrawSurface& s, const Frame& f) {
        underlays::DrawCensusBlocks(s, f.mapWidthKm, f.mapHeightKm, f.kmPerMm, f.cntrLat, f.cntrLon, true, false);
    };
    one[kSpacingRings] = SpacingRings;
    one[kPopulation] = Underlay(kUnderlayPopulation);
    one[kTopo] = Underlay(kUnderlayTopo);
    one[kCoverageUnderlay] = Underlay(kUnderlayCoverage);
    one[kCoverageLines] = [](DrawSurface& s, const Frame& f) {
        MapOverlays::DrawPropLine(s, f.mapWidthKm, f.mapHeightKm, f.scaleN, f.cntrLat, f.cntrLon);
    };
    one[kESRI] = [](DrawSurface& s, const Frame& f) {
        MapLayers::DrawESRI(s, f.mapWidthKm, f.mapHeightKm, f.cntrLat, f.cntrLon, f.scaleN, true);
    };
    // The hooks are copied into the closure, since the argument may be a temporary that is gone by
    // the time contours are listed.
    t.contours = [hooks](const Frame& f) { return ContourItems(f, hooks); };
    t.polygons = [](const Frame&) { return PolygonItems(); };
    // Stored as functions and not as text, so the station ID is the one current when the export
    // asks for the prefix.
    t.prefixes[kCoverageLines] = CoverageLinesPrefix;
    t.prefixes[kCoverageUnderlay] = CoverageUnderlayPrefix;
    return t;
}

}  // namespace LayerExport

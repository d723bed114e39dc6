#pragma once
// The drawing layer of the open job: its labels, lines, the line edit set and
// its polygon groups, plus the program-wide key counter. One set per program
// run; the job open procedures replace the collections, tests reset them with
// ResetDrawLayer().
//
//   gMapLabels   labels in drawing order, each under its own Key
//   gUserLines   lines and arrows in drawing order, each under its own Key
//   gEditLines   copies of job lines under edit, under the job line's key;
//                nullptr ("absent") when no edit is under way
//   gPolyGroups  polygon groups in order, each under its name (keys compare
//                without case); the group "Deleted" holds removed polygons
//
// A null collection pointer means "absent"; the accessors with the plain
// names create the label and group collections empty on first use, as the
// label writer and the group procedures expect.

#include "app/core/Polygon.h"
#include "app/draw/KeyedCollection.h"
#include "app/draw/clsArrow.h"
#include "app/draw/clsMapLabel.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// A named group of polygons. The polygons are shared: the group holds the
// very objects that the polygon manager lists and the details dialog edits.
struct PolyGroup {
    explicit PolyGroup(QString name = QString()) : Name(std::move(name)) {}
    QString Name;
    std::vector<std::shared_ptr<Polygon>> Polygons;
};

using MapLabelCollection = KeyedCollection<clsMapLabel>;
using ArrowCollection = KeyedCollection<clsArrow>;
using PolyGroupCollection = KeyedCollection<PolyGroup>;

struct DrawLayerState {
    std::shared_ptr<MapLabelCollection> mapLabels;
    std::shared_ptr<ArrowCollection> userLines;
    std::shared_ptr<ArrowCollection> editLines;
    std::shared_ptr<PolyGroupCollection> polyGroups;
    // The polygon lists changed: the polygon manager refills its grid once.
    bool polysChanged = false;
    // Names every label and line of the run; never reset by a job open.
    std::int32_t jobKeyCounter = 0;
    // The polygon being drawn with the Line & Polygon Tool (null: none).
    std::shared_ptr<Polygon> userPolygon;
    // The polygons of the group the polygon manager shows; absent until the
    // manager first fills it.
    std::optional<std::vector<std::shared_ptr<Polygon>>> shownPolys;
};

DrawLayerState& DrawLayer();
// Back to the start of a run (collections absent, counter 0). Tests only.
void ResetDrawLayer();

// The job's labels; created empty on first use.
MapLabelCollection& gMapLabels();
// The job's lines (may be absent) and the edit set (absent when no edit).
std::shared_ptr<ArrowCollection>& gUserLines();
std::shared_ptr<ArrowCollection>& gEditLines();
// The job's polygon groups; created empty on first use.
PolyGroupCollection& gPolyGroups();
bool& gPolysChanged();
std::int32_t& gJobKeyCounter();
std::shared_ptr<Polygon>& gUserPolygon();
std::optional<std::vector<std::shared_ptr<Polygon>>>& gShownPolys();

// What a job open does to the drawing layer before it reads the job's files:
// empty labels, an empty line collection, no edit set, no polygon groups and
// none shown on the map.
void ReleaseJobDrawing();

/*
 * Keeps the drawing state in one function-local object and hands out references into it, so an
 * assignment through an accessor is seen by later callers.
 */
#include "app/draw/DrawLayer.h"

DrawLayerState& DrawLayer()
{
    static DrawLayerState state;
    return state;
}

void ResetDrawLayer()
{
    DrawLayer() = DrawLayerState{};
}

MapLabelCollection& gMapLabels()
{
    // Bound by reference, so the new collection is stored in the state and not in a local copy.
    auto& p = DrawLayer().mapLabels;
    if (!p)
        p = std::make_shared<MapLabelCollection>();
    return *p;
}

std::shared_ptr<ArrowCollection>& gUserLines()
{
    return DrawLayer().userLines;
}

std::shared_ptr<ArrowCollection>& gEditLines()
{
    return DrawLayer().editLines;
}

PolyGroupCollection& gPolyGroups()
{
    auto& p = DrawLayer().polyGroups;
    if (!p)
        p = std::make_shared<PolyGroupCollection>();
    return *p;
}

bool& gPolysChanged()
{
    return DrawLayer().polysChanged;
}

std::int32_t& gJobKeyCounter()
{
    return DrawLayer().jobKeyCounter;
}

std::shared_ptr<Polygon>& gUserPolygon()
{
    return DrawLayer().userPolygon;
}

std::optional<std::vector<std::shared_ptr<Polygon>>>& gShownPolys()
{
    return DrawLayer().shownPolys;
}

// The key counter, the changed flag and the polygon being drawn are left as they are.
void ReleaseJobDrawing()
{
    auto& s = DrawLayer();
    s.mapLabels = std::make_shared<MapLabelCollection>();
    s.userLines = std::make_shared<ArrowCollection>();
    s.editLines.reset();
    s.polyGroups.reset();
    s.shownPolys.reset();
}

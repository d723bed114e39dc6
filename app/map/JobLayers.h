#pragma once
// The job's base-map layers as the map draws them: the chain arrays loaded
// from the job's layer files when its map loads, with their loaded flags.
// The job control panel owns the load; the layers only read.

#include "app/map/MapPrimitives.h"

#include <QString>

#include <cstdint>

struct LayerArray {
    ChainArray points;       // chains, each followed by a (0, 0) row
    bool loaded = false;     // the job has the file
    // Index of the last row (the count the drawing routines take).
    std::int32_t Count() const { return points.empty() ? 0 : static_cast<std::int32_t>(points.size()) - 1; }
};

struct JobLayerArrays {
    LayerArray state;    // ".mst"  gStateArray / StateMapOK
    LayerArray county;   // ".mco"  gCountyArray / CountyMapOK
    LayerArray roads1;   // ".mr1"
    LayerArray roads2;   // ".mr2"
    LayerArray rail;     // ".mrr"
    LayerArray hydro;    // ".mhy"
};

// The program's loaded layers (empty until a job's map loads).
JobLayerArrays& gJobLayers();

// Reads the six outline and line files of a job (jobBase + ".mst", ...); a
// missing file leaves its layer unloaded.
void LoadJobLayers(const QString& jobBase);

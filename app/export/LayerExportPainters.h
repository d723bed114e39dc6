#pragma once
// The program's routines behind the layer export's 23 layers: each layer bit
// mapped to the map's own layer routine (base map, overlays, underlays, the
// repaint walk's station rings), drawn on the export picture in its own
// frame. The job's state is read when a picture is drawn, never copied.

#include "app/export/LayerExport.h"

#include <functional>

namespace LayerExport {

// What the table needs from windows above this folder.
struct PainterHooks {
    // The FM contour manager's level unit while it is open (0 dBu, 1 mV/m);
    // unset or 0: FM contour files are named by dBu.
    std::function<int()> fmFieldUnits;
};

// Every layer of the list, bit by bit.
Layers ProgramLayerTable(const PainterHooks& hooks = {});

// The per-contour part of an FM or AM file name: "Contour_" + group + "_" +
// shown name + "_" + level + the unit part + the record's index. fieldUnits 0
// names an FM level in dBu, else in mV/m; an AM level is always mV/m.
QString FMContourItemName(const QString& group, const QString& shownName, float dBu, int fieldUnits, int index);
QString AMContourItemName(const QString& group, const QString& shownName, float mVm, int index);

// The coverage layers' prefixes: lines "CovComp_" (composite) or "CovLines_"
// (single station), the underlay "CoverageUL_", each followed by the current
// coverage station's ID (nothing without one).
QString CoverageLinesPrefix();
QString CoverageUnderlayPrefix();

}  // namespace LayerExport

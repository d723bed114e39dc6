// The field measurement layer as the program uses it: start-up, the view the
// map hands in, the selection, import and value windows, and the legend the
// map shows beside the layer with the requests it records.
#pragma once

#include "components/mapdata/fielddata/FieldFiles.h"

class QWidget;
class SettingsStore;

namespace fieldwin {
class frmKey;
class frmSelect;
class frmImport;
}

namespace fieldlayer {

// Start-up (run once; again to re-read the folder and the default table).
void Start(SettingsStore& settings);
bool Started();

// The owner of the layer's windows (the main window).
void SetOwner(QWidget* owner);

// The four edges of the map's view, as the map sets them before it asks.
void SetView(double nLat, double eLon, double sLat, double wLon);
// A full copy of the display list (NumRecs the count).
fielddata::FieldDataType GetFieldDataDisplayList();
int DotFill();

// The windows; each returns false, as callers rely on nothing.
bool ShowSelectFrm(bool reload = false);
bool ShowImportFrm();
bool ShowValuesFrm();

// The single instances (created on first use).
fieldwin::frmSelect& SelectWindow();
fieldwin::frmImport& ImportWindow();

// The legend: made anew by KeyForm, kept by the host while the layer is on.
fieldwin::frmKey* KeyForm();
fieldwin::frmKey* Legend();
void ShowLegend();
// The legend (and the data sets offered with it) comes up once each time the
// layer's row is chosen: a later draw of the map (another row ticked) does
// not bring back a legend the user closed. UnloadLegend, as the row is
// cleared, forgets that it was offered.
bool LegendOffered();
void UnloadLegend();
// One reading of the legend's requests, acted on in order (colours, then the
// data sets, then a plain redraw) and cleared: true when the map should redraw.
bool PollLegend();

}  // namespace fieldlayer

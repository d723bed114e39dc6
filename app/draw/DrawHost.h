#pragma once
// What the drawing layer needs of the windows and job state above it (the job
// files, the main window, the map window, the polygon manager, the processing
// runner). Those live in libraries that depend on this one, so they register
// callbacks here at start-up; until a callback is registered the drawing layer
// does without it (no repaint request, no job-changed mark), except where the
// missing piece is needed to give an answer (the map centre): that is then an
// error reported through the trap.

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <functional>
#include <optional>

class ProcessingProgress;

struct DrawHostHooks {
    // Marks the open job as having unsaved changes (gJobChanged = True).
    std::function<void()> setJobChanged;
    // Asks for a delayed map repaint (modMapping.UpdateDisplay): interval in
    // ms, and whether the station table is refreshed too.
    std::function<void(int intervalMs, bool stationTable)> updateDisplay;
    // The map window's centre, a place with its datum (the map's NAD 83); empty
    // when no map window is loaded.
    std::function<std::optional<GeoPlace>()> mapCentre;
    // The point of the last right-button press on the map, in the map's
    // NAD 83; 0, 0 before the first press.
    std::function<std::pair<double, double>()> popupPoint;
    // The map's mouse mode (gMapMouseMode; 1 = label mode).
    std::function<int()> mapMouseMode;
    // The tag of the caller that opened a window (gCallerTag).
    std::function<QString()> callerTag;
    // Presses the main toolbar's button of a key (frmMain.ClickToolbar).
    std::function<void(const QString& key)> clickToolbar;
    // The polygon manager: whether it is loaded and visible, and its LoadPolys.
    std::function<bool()> polyManagerVisible;
    std::function<void()> polyManagerLoadPolys;
    // Recentres the map window on a point (frmDispJobMap.RecenterMap).
    std::function<void(double lat, double lon)> recenterMap;
    // Switches the map to measure mode and presses its toolbar button.
    std::function<void()> measureMode;
    // The main window's GEO and KML save dialogs (frmMain.GetGEODialog,
    // GetKMLDialog): the chosen path, "" on cancel. Without them the drawing
    // layer asks through the dialog service with the same filters.
    std::function<QString(const QString& defaultName)> getGEODialog;
    std::function<QString()> getKMLDialog;
    // An input box (prompt, title, default): the answer, nothing on Cancel.
    // Without it the plain Qt input dialog asks.
    std::function<std::optional<QString>(const QString& prompt, const QString& title, const QString& def)> inputBox;
    // Runs a named task in a modal processing runner window owned by the main
    // window and returns when it has finished. Without it the task runs at
    // once with a progress target that only yields to the event loop.
    std::function<void(const QString& taskName, const std::function<void(ProcessingProgress&)>& body)>
        runProcessingTask;
};

DrawHostHooks& DrawHost();
void ResetDrawHost();

// Convenience calls that do nothing when the hook is not registered.
void MarkJobChanged();
void RequestMapRepaint(int intervalMs, bool stationTable);

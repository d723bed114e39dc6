// What the job control panel and the station table ask of the map window
// (repaint, recentre, the pointer snap, the tower report). The map's state
// itself (flags, centre, pointer, tooltip) is modMapState's; the readers
// below go there unless a member of the link answers instead. The shell
// connects the members at start-up; a missing one does nothing.
#pragma once

#include <QString>

#include <functional>

namespace jobview {

struct MapLink {
    // frmDispJobMap is loaded and visible.
    std::function<bool()> loaded;
    std::function<bool()> visible;
    // RepaintMap(scaling, "Timer1").
    std::function<void(bool scaling)> repaint;
    // RecenterMap(lat, lon), decimal degrees, east positive.
    std::function<void(double lat, double lon)> recenter;
    // The map's tooltip changed (MTTT is in the map state).
    std::function<void(const QString&)> tooltipChanged;
    // Text of a status bar panel (1-based).
    std::function<void(int panel, const QString& text)> setStatusPanel;
    // Unloads the map window (a station table closing takes it along).
    std::function<void()> unloadMap;
    // prntASR(path, filter): the registered tower report; true when written.
    std::function<bool(const QString& path, bool filter)> printASR;
    // Map -> SnapToMapLocation(x, y), km about the centre.
    std::function<void(double x, double y)> snapTo;
    // The target information window's offset, refreshed before each repaint.
    std::function<void()> targetOffDist;
};

MapLink& Map();

// What the panel asks of the main window: a window of another folder opened
// by the name it is registered under (frmMain's registry). The shell fills it;
// while it is empty the panel's button does nothing.
struct ShellLink {
    std::function<void(const QString& form)> openForm;
    // Closes a registered window of that name when it is open.
    std::function<void(const QString& form)> unloadForm;
};
ShellLink& Shell();

// Empties both links.
void ResetMapLink();



// Convenience readers over the link with the fallback behind it.
bool MapAllFM();
void SetMapAllFM(bool on);
bool MapAllTV();
bool MapAMon();
void SetMapAMon(bool on);
bool MapCCRange();
void SetMapCCRange(bool on);
void SetMapCallYes(bool on);
QString MapRangeCap();
QString MapOrderBy();
void SetMapOrderBy(const QString& orderBy);
QString MapTooltip();
void SetMapTooltip(const QString& text);
bool MapVisible();

}  // namespace jobview

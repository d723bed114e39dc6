// What the job control panel and the station table read and set of the map
// window. The map window lives in a folder of its own; the shell connects
// these at start-up. Every member is optional: until the map window is there,
// the panel keeps the values itself (the defaults below) and the map
// requests go nowhere.
#pragma once

#include <QString>

#include <functional>

namespace jobview {

struct MapLink {
    // frmDispJobMap is loaded and visible.
    std::function<bool()> loaded;
    std::function<bool()> visible;
    // gMapLoaded: the map window has finished its first load of the job.
    std::function<bool()> firstLoadDone;
    // RepaintMap(scaling, "Timer1").
    std::function<void(bool scaling)> repaint;
    // RecenterMap(lat, lon), decimal degrees, east positive.
    std::function<void(double lat, double lon)> recenter;
    // The job centre (joblat, joblon) and the pointer (mouselat, mouselon).
    std::function<std::pair<double, double>()> jobCentre;
    std::function<std::pair<double, double>()> mousePosition;
    // MapWidth, MapHeight, km.
    std::function<std::pair<double, double>()> mapExtent;
    // ShiftState of the last mouse move over the map (1 Shift, 2 Ctrl, 4 Alt).
    std::function<int()> shiftState;
    // MouseReach, km: what 1 mm of screen covers on the map.
    std::function<double()> mouseReach;
    // MTTT, the map's tooltip of what lies under the resting pointer.
    std::function<QString()> tooltip;
    std::function<void(const QString&)> setTooltip;
    // The map's display flags.
    std::function<bool()> allFM;
    std::function<void(bool)> setAllFM;
    std::function<bool()> allTV;
    std::function<bool()> amOn;
    std::function<void(bool)> setAMon;
    std::function<bool()> ccRange;
    std::function<void(bool)> setCCRange;
    std::function<void(bool)> setCallYes;
    // RangeCap, Orderby.
    std::function<QString()> rangeCap;
    std::function<QString()> orderBy;
    std::function<void(const QString&)> setOrderBy;
    // Text of a status bar panel (1-based).
    std::function<void(int panel, const QString& text)> setStatusPanel;
    // Unloads the map window (a station table closing takes it along).
    std::function<void()> unloadMap;
    // prntASR(path, filter): the registered tower report; true when written.
    std::function<bool(const QString& path, bool filter)> printASR;
    // Map -> SnapToMapLocation(x, y), km about the centre.
    std::function<void(double x, double y)> snapTo;
};

MapLink& Map();
void ResetMapLink();

// Values the panel keeps while no map window answers.
struct MapFallback {
    bool AllFM = false;
    bool AllTV = false;
    bool AMon = false;
    bool CCRange = true;
    bool CallYes = true;
    QString MTTT;
    QString Orderby;
};
MapFallback& Fallback();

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

// gJobHasAntData: the open job carries antenna data (every TV and AM job; an
// FM job whose fm_data has the column Antenna_ID). Worked out at each job load.
bool JobHasAntData();
void RefreshJobHasAntData();

}  // namespace jobview

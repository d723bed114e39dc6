#pragma once
// The open job's map state: what the map window (frmDispJobMap) holds about
// the job's site, its centre and scale, the recentre history, the display
// toggles and the mouse, kept in a plain module so that the job control
// panel, the station table, the lists and the job saves read it without
// reaching into the window. The window writes it; everything else reads it
// (and the panel sets the few values it owns: JobClass, JobIClass, JobFreq).
//
// Coordinates: latitudes and longitudes are decimal degrees, NAD-83, EAST
// positive (west negative). The map plane is kilometres WEST (x, growing to
// the left) and NORTH (y, growing upward) of the centre (Centre()).
//
// What the map window needs of the job control panel (channel controls,
// station choice lists, range slider, the list rebuild) comes through
// MapPanel(): the panel registers those callbacks at start-up. The station
// list's "rows are current" flag is modStationList::Current().NewDataCurrent
// (one flag, owned by the lists).

#include "app/core/clsLatLon.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/Nad83Place.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace db {
class Database;
}

// Mouse modes of the map (gMapMouseMode).
enum MapMouseMode : int {
    MouseMeasure = 0,
    MouseLabel = 1,
    MouseDraw = 2,
    MouseEdit = 3,
    MouseCloseUp = 4,
    MouseContour = 5,
};

// What the map holds of the open job itself: its site, class, frequency,
// centres and the points picked on its map. One value per job: it is made
// anew, whole, as each job opens (ResetMapJobState), so a value one service
// sets and another does not (an FM class, a TV service text) is never the
// last job's in the next.
struct MapJobState {
    // --- the job and its site ------------------------------------------------
    QString JobName;           // path of the open job database (.tdb)
    QString SourceMasterDB;    // station master database the job was built from
    QString JobComments;       // Information.Comments
    QString JobClass;          // FM class of the proposed station; TV: the service text
    QString JobIClass;         // FM international class
    float JobFreq = 0;         // AM job frequency, kHz
    // The job's site (the centre before the offsets): the Information row's
    // TLat/TLon, which the job files keep in NAD 83. Held as one place, so no
    // reader takes its figures without their datum.
    const GeoPlace& Site() const { return site_.Place(); }
    void SetSite(const GeoPlace& place) { site_ = place; }
    double JobOffsetN = 0;     // km north from the site to the centre
    double JobOffsetW = 0;     // km west from the site to the centre
    // The channel read from the job at load; JobChan() answers with the
    // panel's live control when the panel is registered.
    int loadedChannel = 0;

    // --- the centre and its history ------------------------------------------
    // The map centre, origin of the map plane, held in the map's datum (NAD 83).
    // SetCentre takes a place of either datum: a NAD 27 one is shifted through
    // GeoPlace, so no caller hands the map figures whose datum it has lost.
    const GeoPlace& Centre() const { return centre_.Place(); }
    void SetCentre(const GeoPlace& place) { centre_ = place; }
    std::vector<clsLatLon> RDQs;   // centres in the order visited (full precision)
    int RDQcc = 0;                 // 1-based position of the current centre; 0 while empty
    bool RDQre = false;            // an undo/redo move is being replayed

    // --- points picked on the job's map ------------------------------------------
    // Each is a place, kept in NAD 83 whatever datum it was given in.
    Nad83Place mouseDown;   // last press on the map (close-up centre)
    Nad83Place mouseUp;     // last measure or line release
    Nad83Place popupAt;     // point of the last map pop-up
    // The point picked for recentring (right-click, one-click site); none
    // until picked, cleared when the recentre window closes. A real point
    // may lie on the equator or the prime meridian, so 0 is no marker.
    std::optional<Nad83Place> clickPoint;
    // Show all FM stations: the open job's choice (an FM job reads it from
    // its panel or the settings as it loads); every job starts with it off.
    bool AllFM = false;
    int gJobChannel = 0;           // JobChan copied at each map pop-up
    QString gJobClass;             // JobClass copied at each map pop-up
    std::vector<clsLatLon> gGPSTrail;   // GPS trail points (new with each map window)

private:
    Nad83Place site_;
    Nad83Place centre_;
};

// The map window's state: the open job's (above) and what the window keeps
// from one job to the next (its scale table, toggles, the mouse).
struct MapStateData : MapJobState {
    // --- the scale -------------------------------------------------------------
    // Scale denominator in use (status bar panel 9 shows it "#,###,###"); 0
    // until the first rescale.
    double scaleDenominator = 0;
    QString scaleText;             // the same, formatted
    std::array<long, 20> mapScales{};  // denominators of slider positions 1..20
    int sliderPosition = 10;       // 1..20
    int ZoomX = 1;                 // divisor applied to mapScales
    double MapWidth = 0, MapHeight = 0;  // extent of the map in km
    double ScaleFudgeFactor = 1;   // one millimetre of the drawing target, km
    double MouseReach = 0;         // one millimetre of the map picture, km (hit distance)

    // --- display toggles ---------------------------------------------------------
    bool CallYes = true;       // draw call signs
    bool CCRange = true;       // colour by clearance (true) or by channel
    bool AMon = false;         // show AM stations
    bool FillYes = false;      // fill circles, contours, markers, zones
    bool BordersYes = true;    // draw the base-map detail layers
    bool AllTV = false;        // show all TV stations (nothing sets it)
    QString RangeCap;          // tail of the panel's range caption
    QString Orderby;           // ORDER BY clause of the station display query
    bool DetailsShowing = false;
    long backgroundColor = 0xFFFFFF;  // "Colors"/"cBackground", RGB

    // --- the mouse ---------------------------------------------------------------
    // The place under the pointer, held in the map's NAD 83 as the centre is.
    const GeoPlace& Pointer() const { return pointer_.Place(); }
    void SetPointer(const GeoPlace& place) { pointer_ = place; }
    int ShiftState = 0;                // Shift 1, Ctrl 2, Alt 4 of the last map mouse event
    QString MTTT;                      // tooltip/status text of the object under the mouse

    // --- program-wide values that belong with the map window ---------------------
    bool gMapLoaded = false;       // a job is loaded into the map window
    bool gMapInverted = false;     // the picture is shown inverted
    // Invert Map Colors is on: each repaint of the main map is shown
    // inverted again (the check mark of the menu item), until toggled off.
    bool gMapInvertWanted = false;
    int gMapMouseMode = MouseMeasure;
    bool gManualResizePending = false;  // a fixed map size is being applied

    // The open job's database while the map window is loaded.
    std::shared_ptr<db::Database> gJobDB;

private:
    Nad83Place pointer_;
};

MapStateData& MapState();
// Everything back to a fresh program (tests; a new map window resets the
// window's own part through NewMapWindowState()).
void ResetMapState();
// The open job's part made anew, as a job opens.
void ResetMapJobState();

// The proposed channel of the current program mode, taken live from the job
// control panel: FM and TV its channel control, AM its frequency text as a
// whole number (kHz), no mode 220 (the FM channel of 91.9 MHz).
int JobChan();

// The recentre history: start it at the job's first centre (one entry,
// RDQcc 1); push a new centre (entries after the current one are dropped, so
// an undo followed by a recentre forgets the undone centres); step back or
// forward. Steps return the centre moved to, or nothing at either end.
void StartRecentreQueue(double lat, double lon);
void PushRecentre(double lat, double lon);
std::optional<clsLatLon> StepRecentre(int delta);
bool CanUndoRecentre();
bool CanRedoRecentre();

// Copies the centre, channel, class, frequency, job name and close-up centre
// to the readers below the map (the station lists' JobView). Called by the
// window after every change of those values.
void PublishMapState();

// What the map window needs of the job control panel. Every member is
// optional; the map does without a missing one (a read answers nothing).
struct MapPanelLink {
    // Channel and frequency controls (DispChannel1, DispTVChan, DispAMFreq1).
    std::function<void(int channel)> setFMChannel;
    std::function<void(int channel)> setTVChannel;
    std::function<void(const QString& kHz)> setAMFreqText;
    std::function<int()> fmChannel;
    std::function<int()> tvChannel;
    std::function<QString()> amFreqText;
    // The class list cboClass, refilled with the items given.
    std::function<void(const QStringList& items)> setClassList;
    // Station choice lists: list 1 LbAffected1, list 2 LbAffected2. A read
    // of a row that does not exist answers nothing; a write to one is
    // ignored. The panel keeps its own station choice flags in step.
    std::function<std::optional<bool>(int list, int row)> stationChoice;
    std::function<void(int list, int row, bool selected)> setStationChoice;
    // The display range slider sliderClearance (km) and its frame caption.
    std::function<int()> mapRange;
    std::function<void(int km)> setMapRange;
    std::function<void(const QString& caption)> setRangeCaption;
    // After the map window's load: TabStrip1_Click, SetKeyColors, SetVectorFlags.
    std::function<void()> afterMapLoad;
    // LoadMapArray: the job's vector layers and markers.
    std::function<void()> loadMapArray;
    // ChangeStationData then NewData: the proposed station into the list and
    // the list rebuilt.
    std::function<void()> changeStationData;
    std::function<void()> newData;
    // Shows the panel (modeless, owned by the main window).
    std::function<void()> showPanel;
    // Stops the panel's delayed redraw timer (map window unload).
    std::function<void()> stopRedrawTimer;
};
MapPanelLink& MapPanel();
void ResetMapPanel();

#pragma once
// What the map overlays read of the studies and devices that fill them
// later: the coverage line and hatch lists, the TV channel 6 and desired/undesired polygons, the field
// measurement display list and the GPS receiver's fix. Program-wide state,
// written by its owners (contour managers, coverage manager, studies, the GPS
// window) and read by the layers at each repaint; tests fill it directly.
//
// Units: degrees (east positive), km, colours 0x00BBGGRR. The TV contours
// the map draws are the TV contour engine's working copy (TVContourEngine.h).

#include "app/contours/ContourFile.h"
#include "app/contours/TVContourInfo.h"
#include "app/studies/StudyPolygons.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Polygon;

// One segment of a coverage line plot.
struct PropLine_Type {
    std::int32_t Color = 0;
    double StartLat = 0, StartLon = 0;
    double EndLat = 0, EndLon = 0;
    bool NewScan = false;                    // first segment of a scan line
};

// One coverage hatch cell: the cell lies east and north of its point.
struct PropHatch_Type {
    std::int32_t Color = 0;
    double Lat = 0, Lon = 0;
    std::int16_t LineWidth = 2;              // pixels
    std::int16_t Density = 1;                // divisions of each edge, at least 1
};

// One station of a coverage, best-server or interference list.
struct PropStation_Type {
    float Bin = 0;                           // arc-seconds
    std::vector<PropLine_Type> Lines;        // the station's own plot
    QString KeyFile;
    QString ID;                              // the grid's station identifier
    QString IndexFile;                       // the unpacked level grid
    QString Model;                           // propagation model name
    double CenterLat = 0, CenterLon = 0;     // the grid's site
    QString Mode;                            // interference list: "C" carrier, "I" interferer
    std::int32_t Color = 0;                  // best-server colour
    bool HasLines = true;                    // false: no segment array (interference stations)
};

struct CoverageState {
    std::vector<PropStation_Type> gCovStations, gBstStations, gIntStations;   // station i at [i-1]
    std::vector<PropLine_Type> gCovLines, gBstLines, gIntLines;               // segment i at [i-1]
    std::vector<PropHatch_Type> gCovHatch;                                     // cell i at [i-1]
    bool gCovHatchMode = false;
    int gCovShowMode = 1;                    // 1 composite, 0 single station
    std::int32_t gCovCurStation = 0;         // 1-based, 0 none
    double gCovBinDeg = 0;                   // degrees
    float gCovLineWeight = 0;                // 0 light, 0.2 medium, 0.6 heavy, 1 solid
    QString gCovKeyFile;
    bool gCovListEmptied = false;
    bool gCovRebuild = false;
    // MakeCompositeCovFile of the coverage manager, when it is installed.
    std::function<void()> makeCompositeCovFile;
};

// The field measurement component's display list.
struct FieldTestDataType {
    double Lat = 0, Lon = 0;
    std::int32_t Color = 0;
};
struct FieldDataType {
    std::vector<FieldTestDataType> Data;
    std::int32_t NumRecs = 0;
};
// The component and its key window, as the measurement layer uses them.
struct FieldMeasurementLink {
    // Stores the view limits (north, east, south, west) and gives the
    // display list for them.
    std::function<FieldDataType(double nLat, double eLon, double sLat, double wLon)> displayList;
    int DotFill = 0;                         // fill style of the dots
    // The key window: its dot size when it is open.
    std::function<std::optional<float>()> keyDotSize;
    std::function<void()> keyInit;           // refreshes an open key window
    std::function<void()> showKey;           // creates, places and shows it
};

// The GPS receiver's fix as the overlay reads it.
struct GpsFix {
    bool FixValid = false;
    float HDOP = 99;
};

struct OverlayState {
    CoverageState coverage;
    FieldMeasurementLink field;
    GpsFix gps;
};

OverlayState& Overlays();
void ResetOverlays();

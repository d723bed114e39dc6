// The topographic map underlay: the stored tiles of one map series that
// cover the map view, each stretched over its own box of the map, drawn on
// any DrawSurface (the map, a close-up, paper, an export preview) in the
// map's plane: x kilometres west and y kilometres north of the centre.
//
// The series comes from the setting "Map" of the program's own application
// ("7-1/2" 24k, "100k", "500k", "2,000k", anything else the reference
// series) or, with "Zoom", from the map's scale. The painter never asks the
// user anything: maps missing from the store are handed, once per view, to
// Hooks().requestMaps, which asks and fetches them outside the repaint and
// then repaints.
#pragma once

#include "components/mapdata/underlay/TopoTiles.h"
#include "components/mapdata/underlay/clsTOPOFile.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class DrawSurface;

namespace topounderlay {

struct TopoScale {
    double current = 0;              // the scale denominator shown
    std::array<long, 20> table{};    // the map's twenty slider scales
    int zoomDivisor = 1;
};

struct Series {
    QString code;      // "Q", "K", "F", "_MAP2", "_MAP1" or empty
    double step = 0;   // degrees of one map of a searched series; 0 for none
};
Series ChooseSeries(const QString& setting, const TopoScale& scale);

struct ViewBounds {
    double north = 0, east = 0, south = 0, west = 0;
};
// The view's box in degrees at the centre latitude's scale (47 CFR 73.208(c)).
ViewBounds ViewOf(double widthKm, double heightKm, double lat, double lon);

// Maps of the step that a view needs, counted from its west and south bounds.
struct MapCount {
    int columns = 0, rows = 0;
    int total() const { return columns * rows; }
};
MapCount CountMaps(const ViewBounds& v, double step);

// The maps of the series (quad names, upper case) needed for the view and
// not among the listed tiles, each once.
std::vector<clsTOPOFile> MissingMaps(const Series& series, const ViewBounds& v, double lat, double lon,
                                     const std::vector<modTOPO::TopoTile>& listed);

struct MapRequest {
    QString series;
    int mapCount = 0;                  // maps the view needs (the question above 16)
    std::vector<clsTOPOFile> maps;     // the ones not stored
};
struct Hooks {
    // Asked once per view; the answer comes later, never inside the paint.
    std::function<void(const MapRequest&)> requestMaps;
    // One line per paint for tiles that could not be read.
    std::function<void(const QString&)> log;
};
Hooks& TopoHooks();
// The folder ".tpq" files were last chosen or looked for in (empty at start).
QString& TopoSourceFolder();
// Forgets the views already requested (a new job, a changed setting).
void ResetRequests();

// The view list of the store, shared by every paint.
modTOPO::TopoView& View();

struct PaintResult {
    Series series;
    int drawn = 0;
    int unreadable = 0;
    bool requested = false;
};
// The setting and search switch are read from the settings store.
PaintResult DrawTopoUnderlay(DrawSurface& target, double widthKm, double heightKm, double lat, double lon,
                             const TopoScale& scale);

// Looks for the map files (older or newer names, any case) below the folders
// and converts those found. Returns the maps not found.
struct FetchReport {
    int converted = 0;
    int tiles = 0;
    std::vector<clsTOPOFile> notFound;
    QStringList errors;
};
FetchReport FetchMaps(const std::vector<clsTOPOFile>& maps, const QStringList& folders);

}  // namespace topounderlay

// The open job's base-map layers in memory: state and county outlines, two
// classes of roads, railroads and hydrography, read from the job's companion
// files; the job's map markers from its database; the chosen city-of-license
// places. The job control panel loads them; the map's layers draw them.
//
// Layer file layout (little-endian, 4-byte items, no head, no terminator):
//   chain:  int32 0 (separator) | head | vertices (float lon, float lat) ...
//   head:   ".mst", ".mco": float chain id, float ref lon, float ref lat (12 bytes)
//           ".mr1", ".mr2", ".mrr", ".mhy": float chain number (4 bytes)
// A longitude slot holding 0 is the next separator; the end of the file ends
// the last chain.
//
// In memory a layer is columns of (longitude, latitude), decimal degrees: the
// vertices of the first chain, then for every further chain a mark column
// (0, chain id) followed by its vertices, and a final (0, 0). Readers walk
// columns 1 to the count with column 0 as the starting point and lift the pen
// at a longitude of 0 (or -999).
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace modJobLayers {

struct LayerPoint {
    float lon = 0;
    float lat = 0;
};

struct Layer {
    std::vector<LayerPoint> points;   // columns 0 .. count
    std::int32_t count = 0;           // columns stored, the final (0, 0) included
    bool ok = false;                  // the file existed at the last load
};

enum LayerId { States = 0, Counties, Roads1, Roads2, Rail, Hydro, LayerCount };

// ".mst", ".mco", ".mr1", ".mr2", ".mrr", ".mhy".
const char* Extension(LayerId id);
// The head after a separator: 12 bytes in outline files, 4 in line files.
int HeadBytes(LayerId id);

// Reads one layer from the bytes of its file.
Layer ReadLayer(const QByteArray& bytes, int headBytes);

struct Marker_Type {
    QString name;
    float lat = 0;   // degrees
    float lon = 0;   // degrees, as stored (/ 14400)
    bool ShowDot = false;
    bool ShowRing = false;
    std::int32_t RingRadius = 0;   // km
};

struct JobLayers {
    std::array<Layer, LayerCount> layers;
    std::vector<Marker_Type> gMarkers{Marker_Type{}};   // entry 0 holds none
    std::int16_t gMarkerCount = 0;
    // Chosen city-of-license places: entries 1..n paired, index 0 holds 0.
    std::vector<std::int32_t> gCOLStCo{0};
    std::vector<std::int32_t> gCOLPlace{0};
    std::vector<LayerPoint> gCOLArray{LayerPoint{}};
    std::int32_t NumCOLFields = 0;
};

JobLayers& Layers();
void ResetLayers();

// LoadMapArray: the six layers from "<folder>/<base><ext>" and the markers
// from the job database. A missing layer file clears its flag and keeps the
// rest of that layer.
void LoadMapArray(const QString& jobWorkFolder, const QString& jobFilePath, const QString& jobDbPath);
void LoadMarkers(const QString& jobDbPath);

// The place borders of the chosen places (the base-map layer's extractor).
using PlaceBorderExtractor = std::function<void(const QString& mplPath, const std::vector<std::int32_t>& stCo,
                                                const std::vector<std::int32_t>& place,
                                                std::vector<LayerPoint>& out)>;
void SetPlaceBorderExtractor(PlaceBorderExtractor extractor);
// SetCityOfLicense: stCo and place are 1-based (index 0 ignored), same size.
void SetCityOfLicense(const std::vector<std::int32_t>& stCo, const std::vector<std::int32_t>& place,
                      const QString& mplPath);

}  // namespace modJobLayers

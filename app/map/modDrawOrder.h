#pragma once
// The map's 37 layers and the order in which they are drawn. Each service
// (FM, TV, AM) keeps its order in a file of its own; a mode change loads the
// new service's order into gDrawOrder, which every repaint of the map, the
// close-up and the printed map walks from place 1 (bottom) to place 37 (top).
//
// Draw-order file ("DrawOrderFM.bin", "DrawOrderTV.bin", "DrawOrderAM.bin"),
// 614 bytes, little-endian, no separators:
//
//   offset  size  field
//   ------  ----  ---------------------------------------------------------
//        0   466  BinHead_Type: CoName "Zorvane, Inc.", numRecs 1,
//                 Filename the file's own path, Memo the service's title;
//                 Key1, Key2 and the 64-byte block zero bytes
//      466   148  37 signed 32-bit layer ids, places 1 to 37
//      614        end
//
// Only Memo is checked when reading: any of the three titles is accepted
// (blanks around it ignored), whatever the file's name. The files live in the
// per-user folder: the install folder is read-only, and the order is the
// user's.

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace modMapping {

// Layer ids; the names are those of LayerNames().
enum MapLayer_Enum : std::int32_t {
    mlRoads1 = 0,
    mlRoads2 = 1,
    mlRailRoads = 2,
    mlHydrology = 3,
    mlStationCallsigns = 4,
    mlPropagationLines = 5,
    mlMapScale = 6,
    mlNCEAnalysis = 7,
    mlCensusBlocks = 8,
    mlAirports = 9,
    mlRegisteredTowers = 10,
    mlFCCMonitoring = 11,
    mlRadioObservatoryZone = 12,
    mlTableMountainZone = 13,
    mlMarkers = 14,
    mlCities = 15,
    mlCounties = 16,
    mlStates = 17,
    mlCityBoundaries = 18,
    mlESRI = 19,
    mlLatLon = 20,
    mlFieldMeasurements = 21,
    mlCrosshair = 22,
    mlTV6Contours = 23,
    mlTV6IntPoly = 24,
    mlSignalContours = 25,
    mlArrows = 26,
    mlLabels = 27,
    mlStationRings = 28,
    mlM3 = 29,
    mlR2 = 30,
    mlWhiteGray = 31,
    mlUserVectors = 32,
    mlDesiredUndesired = 33,
    mlUrbanExclusion = 34,
    mlLandMobile = 35,
    mlOffshoreRadio = 36,
    mlEmpty = 37,   // an empty place: nothing is drawn there
};

inline constexpr int kDrawPlaces = 37;
inline constexpr qint64 kDrawOrderFileSize = 614;

// Places 1..37 at indexes 0..36.
using DrawOrder = std::array<std::int32_t, kDrawPlaces>;

// The order of the current program mode.
DrawOrder& gDrawOrder();

// The layer-name table of the drawing-order list: ids 0..36 with their names,
// entry 37 (the empty place) the empty text.
const std::array<QString, kDrawPlaces + 1>& LayerNames();

// "FM", "TV", "AM" (any other text counts as TV, as the file choice does).
QString DrawOrderFileName(const QString& service);
QString DrawOrderTitle(const QString& service);
// The file of a service in the per-user folder.
QString DrawOrderPath(const QString& service);
// The service of a program mode (1 AM, 2 TV, anything else FM).
QString ServiceOfMode(int mode);
// The default order of a service ("AM", "TV", else FM).
DrawOrder DefaultDrawOrder(const QString& service);

// The 614 bytes of a file, and the order they hold (nullopt when the head's
// title is none of the three). Missing places of a short file are empty (37).
QByteArray EncodeDrawOrderFile(const QString& path, const QString& title, const DrawOrder& order);
std::optional<DrawOrder> DecodeDrawOrderFile(const QByteArray& bytes);

// Writes the file whole under a temporary name, then renamed; throws on a
// failure (the old file, if any, is then untouched).
void WriteDrawOrderFile(const QString& path, const QString& title, const DrawOrder& order);

// The order in the file at path. A missing file is made with the default
// order of the service its name names ("DrawOrderAM", "DrawOrderTV" after its
// first character, else FM). A file with a wrong title, or any failure, is
// logged without a question, the file deleted, and nothing returned.
std::optional<DrawOrder> ReadDrawOrder(const QString& path);

// Loads gDrawOrder for a service at a mode change: the file's order, or, when
// the file was bad (and has been deleted), the freshly written default. When
// not even the default can be written the default is used all the same.
void InitDrawOrder(const QString& service);

}  // namespace modMapping

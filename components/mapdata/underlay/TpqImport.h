// Topographic map files (".tpq") turned into stored tiles.
//
// A ".tpq" file, as read here (little-endian):
//   offset  size  field
//   0       4     not used
//   4       8     west longitude of the file's area, degrees (IEEE double)
//   12      8     north latitude
//   20      8     east longitude
//   28      8     south latitude
//   36      -     JPEG images, one after the other
// The header is read only for the overview series ("_MAP1" other than the
// national file, "_MAP2", "_MAP3"); every other file's area follows from its
// name. The images fill a grid row by row from the area's north-west corner,
// west to east, then the next row south; each series has its own tile size
// and number of columns.
//
// Images are found by walking the JPEG segments (each segment's length, then
// the entropy-coded data up to the next marker) from a start of image to its
// end of image, so a thumbnail inside an image's metadata is passed over
// whole, and a truncated or damaged image ends the file's conversion at that
// image (those before it are stored) instead of shifting later tiles.
#pragma once

#include "components/mapdata/underlay/TopoTiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace modTPQ {

struct TpqHeader {
    double west = 0, north = 0, east = 0, south = 0;
};
// nullopt for a file shorter than the header.
std::optional<TpqHeader> ReadTpqHeader(const QByteArray& bytes);

struct JpegSpan {
    qint64 start = 0;   // offset of the image's FF D8, from 0
    qint64 length = 0;  // up to and including its FF D9
};
struct JpegScan {
    std::vector<JpegSpan> images;
    bool damaged = false;     // an image that does not end properly stopped the scan
    qint64 damagedAt = -1;    // its start
};
JpegScan FindJpegImages(const QByteArray& bytes);

// The grid of a file's images, from its upper-case base name (and header for
// the overview series). nullopt for a name of no known series, or a header
// that gives no usable area.
struct TpqGrid {
    int series = 0;           // 1..5, the tile store's series
    double north = 0, west = 0;
    double tileHeight = 0, tileWidth = 0;  // degrees
    int columns = 0;
    QString imageName;        // the name the images are stored under
};
std::optional<TpqGrid> GridOfTpq(const QString& baseName, const std::optional<TpqHeader>& header);
// Bounds of image k (0-based) of the grid.
modTOPO::TileBounds TileOfImage(const TpqGrid& grid, int k);

struct TpqConversion {
    int images = 0;     // images found
    int tiles = 0;      // tiles stored and entered in the index
    QString error;      // why the file or part of it was refused; empty when all went in
};
// Cuts the file's images out and stores each as a tile with its bounds. The
// file's index rows are entered in one transaction: when a tile cannot be
// written or entered, no row of the file is kept (tiles 0, error set). The
// images before a damaged one are kept, with the damage in the error.
TpqConversion TPQtoULY(const QString& path);

// Enters a stored tile file in the tile index again from its bounds trailer.
// True when a row was added; throws on a file without a readable trailer.
bool AddTLYfileToIndex(const QString& tilePath, int series, const QString& indexPath = {});

// Converting every file of one series found below a folder (the folder
// first). Series: "N", "Q", "K", "C", "G", "F" by the name's first letter,
// "_MAP1", "_MAP2", "_MAP3" anywhere in the upper-case name.
struct ImportReport {
    int files = 0;      // files of the series converted
    int tiles = 0;
    QStringList errors; // one line per file refused
};
// progress(file name, percent done) is called for each file seen; returning
// false stops the import.
using ImportProgress = std::function<bool(const QString& fileName, int percent)>;
bool FileOfSeries(const QString& fileName, const QString& series);
ImportReport ProcessTPQfromDisk(const QString& series, const QString& folder, int expected,
                                const ImportProgress& progress = {});

// Rebuilds the tile index from the tile files of the topo folder: a new index
// is built beside the old one and replaces it only when complete (the old one
// kept as TOPOMapBackup.mdb). With deleteArchives the ".archive" files of the
// series folders are removed after the new index is in place.
struct RegenReport {
    int tiles = 0;
    int archivesDeleted = 0;
    QStringList errors;  // tile files that could not be entered
};
RegenReport RegenerateIndex(bool deleteArchives);

}  // namespace modTPQ

// The store of topographic map tiles: tile files (".tly") in series folders
// and the tile index (TOPOMapIndex.mdb, an SQLite file) that lists each tile
// with its bounds, and the list of stored tiles that cover a map view.
//
// Folders: the topo folder is the setting "Common"/"Folders"/"TOPOFolder"
// when it names an existing folder, else "TOPO!_Maps" in the per-user folder
// (the install folder is read-only). Series n (1..5) lives in "Map<n>";
// series 4 (100k) and 5 (24k) one level further down in a degree-cell folder
// named by the tile's south and west bounds ("37122" for S 37.875, W -122.25).
//
// Series: 1 reference ("_MAP1"), 2 national atlas ("_MAP2"), 3 500k ("_MAP3"
// and "F"), 4 100k ("K"), 5 24k ("Q").
//
// Tile file layout (little-endian):
//   offset  size  field
//   0       L     zip archive holding the tile's image as "<BASE>.jpg"
//   L       8     north latitude, degrees (IEEE double)
//   L+8     8     south latitude
//   L+16    8     east longitude (signed, east positive)
//   L+24    8     west longitude
#pragma once

#include "platform/db/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace modTOPO {

struct TileBounds {
    double north = 0, south = 0, east = 0, west = 0;
};

// Bounds a tile can have: latitudes within +-90, longitudes within +-180,
// north of south and east of west (a tile never spans the antimeridian).
bool TileBoundsOK(const TileBounds& b);

// One stored tile of a view list.
struct TopoTile {
    QString UnderlayName;  // full path of the tile file
    QString BMPName;       // full path of its image in the image folder
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;
    bool Show = false;
};

// --- folders and names ------------------------------------------------------
QString TopoFolder();
// The topo folder for 0, the series folder for 1..5, empty for anything else.
QString GetTopoMapFolder(int series);
// "37122": floor of the south bound ("00", sign kept), floor of |west| ("000").
QString DegreeCellFolder(double south, double west);
// Where a tile of the series with these bounds lies (degree cell for 4 and 5).
QString TileFolder(int series, double south, double west);
QString TopoIndexPath();
// Series number of a map code ("q", "K", "_MAP3" ...; any case), 0 for none.
int SeriesOfCode(const QString& code);
// Series of a tile image by its base name: "_MAP1" 1, "_MAP2" 2, "_MAP3" or an
// "F" among the first five characters 3, "K" there 4, "Q" there 5; else 0.
int SeriesOfImageName(const QString& baseName);

// --- the tile index -----------------------------------------------------------
// Two tiles are the same when each bound differs by at most this margin
// (0.01 in single precision).
inline constexpr double kTileMargin = static_cast<double>(0.01f);

// A new, empty index with the tables Folders, Map1..Map5 (Path, N, S, E, W)
// and the bound indexes of Map4 and Map5. Throws when a file is there already
// or it cannot be made.
void CreateTopoIndex(const QString& indexPath);
// Enters the tile unless the same tile is indexed already; an index that is
// missing is created. True when a row was added, false when it was there.
// Throws on any failure (an unknown series, an unwritable index).
bool InsertTopoIndex(int series, const QString& tilePath, const TileBounds& b, const QString& indexPath = {});

// The tile index held open for many inserts in one transaction: a whole map
// file goes in at once (one write to disk instead of one per tile), and
// nothing of it is kept unless Commit() is reached. Destroyed uncommitted, the
// index is left as it was.
class TopoIndexBatch {
public:
    // Opens (and creates when missing) the index; throws when it cannot.
    explicit TopoIndexBatch(const QString& indexPath = {});
    ~TopoIndexBatch();
    TopoIndexBatch(const TopoIndexBatch&) = delete;
    TopoIndexBatch& operator=(const TopoIndexBatch&) = delete;
    // As InsertTopoIndex, inside the batch.
    bool Insert(int series, const QString& tilePath, const TileBounds& b);
    void Commit();

private:
    db::Database db_;
    std::unique_ptr<db::Transaction> transaction_;
};

struct IndexLookup {
    QString path;         // the stored Path of the matching tile whose file exists
    QString missingFile;  // full path of a matching row's file that is gone (row kept)
};
// The indexed tile with these bounds. A matching row whose file is gone is
// reported in missingFile and left in the index: the file may be on a drive
// that is not mounted just now. No index file: an empty answer, no file made.
IndexLookup GetFromTopoIndex(int series, const TileBounds& b, const QString& indexPath = {});
// Rows of a series table, for tests and the manager (Path, bounds).
struct IndexRow {
    QString path;
    TileBounds bounds;
};
std::vector<IndexRow> ReadIndexRows(const QString& indexPath, int series);

// --- tile files ---------------------------------------------------------------
// The bounds trailer of a tile file; nullopt when the file is shorter than the
// trailer or cannot be read, or the bounds fail TileBoundsOK.
std::optional<TileBounds> ReadTileTrailer(const QString& tilePath);
QByteArray EncodeTrailer(const TileBounds& b);

// Stores the image as a tile of its series (from the image's name) with these
// bounds and enters it in the index. False, with the reason in *why when
// asked, for bounds that fail TileBoundsOK, a missing image, a name of no
// series, and any failure to write the tile or its index row. The tile file is
// written whole under a temporary name and renamed into place. With a batch
// the row goes into the batch (kept only when the batch is committed).
bool MakeTLYFile(const TileBounds& b, const QString& imageFile, QString* why = nullptr,
                 QString* tilePathOut = nullptr, TopoIndexBatch* batch = nullptr);

// Writes the image held in the tile file into the folder (as "<BASE>.jpg").
// Throws on a tile file that is short or whose archive is damaged.
void UnpackTileImage(const QString& tilePath, const QString& folder);

// --- the tiles of a map view --------------------------------------------------
// The stored tiles of one series that overlap a view (degrees; west the
// smaller longitude), their images taken out of their tile files into the
// image folder once and reused from there.
class TopoView {
public:
    // The folder the tile images are unpacked into (created when missing).
    void SetImageFolder(const QString& folder) { imageFolder_ = folder; }
    const QString& ImageFolder() const { return imageFolder_; }
    void SetView(double north, double south, double east, double west);

    // Rebuilds the list for the series from the index. An unknown code keeps
    // the previous list (tested again against the current view); a missing
    // index is created empty.
    void InitTopo(const QString& mapScale);
    // InitTopo, then marks the tiles overlapping the view as shown and unpacks
    // their images.
    void UpdateTOPOList(const QString& mapScale);
    // True when the entry's image is in the image folder or was unpacked.
    bool UnpackTOPO(int index);
    // UpdateTOPOList, then the shown entries.
    std::vector<TopoTile> CurrentTOPOList(const QString& mapScale);

    const std::vector<TopoTile>& List() const { return list_; }
    // Tile files that could not be unpacked by the last update (named once).
    const QStringList& UnpackFailures() const { return failures_; }

private:
    QString imageFolder_;
    double north_ = 0, south_ = 0, east_ = 0, west_ = 0;
    std::vector<TopoTile> list_;
    QStringList failures_;
};

}  // namespace modTOPO

/*
 * Stores map images as tile files, a zip archive followed by a trailer of four bounds, and keeps
 * an SQLite index that finds a tile by those bounds. MakeTLYFile puts the tile file in place first
 * and enters its row second, in a transaction of its own or in a TopoIndexBatch. A lookup runs the
 * other way: the bounds select a row, the row's own bounds give the folder, and the stored file
 * name completes the path. TopoView lists the tiles of a view from the same rows and unpacks their
 * images into a folder, where later views find them again.
 */
#include "components/mapdata/underlay/TopoTiles.h"

#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/tools/FileTools.h"
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <stdexcept>

namespace modTOPO {

namespace {

// Four doubles of 8 bytes. EncodeTrailer must produce exactly this many, since ReadTileTrailer and
// UnpackTileImage find the end of the archive by subtracting it from the file size.
constexpr int kTrailerBytes = 32;

QString TableOf(int series)
{
    // A table name cannot be bound as an SQL parameter, so the number goes into the statement
    // text; this check keeps it to Map1 to Map5. The 0 that stands for "no series" throws here
    // too.
    if (series < 1 || series > 5)
        throw std::invalid_argument("no topographic series " + std::to_string(series));
    return QStringLiteral("Map%1").arg(series);
}

QString IndexOr(const QString& indexPath)
{
    return indexPath.isEmpty() ? TopoIndexPath() : indexPath;
}

QString Padded(long value, int width)
{
    // The width counts digits without the sign: -5 at width 2 gives "-05", 7 at width 3 gives
    // "007". A longer number is not cut.
    const QString digits = QStringLiteral("%1").arg(std::labs(value), width, 10, QChar('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void PutDouble(QByteArray& out, double v)
{
    quint64 bits = 0;
    // Copying the bits keeps the value exact, and the fixed byte order below makes a tile file
    // readable on a machine of either endianness.
    std::memcpy(&bits, &v, sizeof bits);
    char raw[8];
    qToLittleEndian(bits, raw);
    out.append(raw, 8);
}

// Inverse of PutDouble. The caller must make sure that 8 bytes are there; p need not be aligned.
double GetDouble(const char* p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The rows of the table within the margin of each bound, first match first.
std::optional<IndexRow> FindMatch(db::Database& d, int series, const TileBounds& b)
{
    // BETWEEN includes both ends, so a north bound of 37.875 matches stored values from about
    // 37.865 to 37.885. Rowid order makes the choice repeatable when several rows match.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Path, N, S, E, W FROM %1 WHERE (N BETWEEN ?1 AND ?2) AND "
                                                "(S BETWEEN ?3 AND ?4) AND (E BETWEEN ?5 AND ?6) AND "
                                                "(W BETWEEN ?7 AND ?8) ORDER BY rowid")
                                     .arg(TableOf(series)));
    // One low and high pair per bound, in the order N, S, E, W of the placeholders ?1 to ?8.
    st.BindAll(b.north - kTileMargin, b.north + kTileMargin, b.south - kTileMargin, b.south + kTileMargin,
               b.east - kTileMargin, b.east + kTileMargin, b.west - kTileMargin, b.west + kTileMargin);
    if (!st.Step())
        return std::nullopt;
    // The columns fill TileBounds in its member order, so the SELECT list and the struct have to
    // change together.
    return IndexRow{st.GetText(0), {st.GetDouble(1), st.GetDouble(2), st.GetDouble(3), st.GetDouble(4)}};
}

// An index row names its tile by file name only; anything else (a folder, a
// "..") would reach outside the store and is passed over.
bool PlainFileName(const QString& name)
{
    // An empty name is refused as well: joined to a folder it would give the folder itself, which
    // exists and would pass for a stored tile.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

}  // namespace

QString TopoFolder()
{
    const QString setting =
        SettingsStore::instance().GetSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                             QStringLiteral("TOPOFolder"), QString()).trimmed();
    if (!setting.isEmpty() && QFileInfo(setting).isDir())
        return QDir::cleanPath(setting);
    return QDir(FolderTable::UserFolder()).filePath(QStringLiteral("TOPO!_Maps"));
}

QString GetTopoMapFolder(int series)
{
    if (series == 0)
        return TopoFolder();
    if (series < 1 || series > 5)
        return {};
    return QDir(TopoFolder()).filePath(QStringLiteral("Map%1").arg(series));
}

QString DegreeCellFolder(double south, double west)
{
    // South keeps its sign and is floored downwards, west loses its sign first: S -33.5, W -70.25
    // gives -34 and 70, so "-34070". Existing tiles are found by this name, so a change here would
    // lose them.
    return Padded(static_cast<long>(std::floor(south)), 2) +
           Padded(static_cast<long>(std::floor(std::fabs(west))), 3);
}

QString TileFolder(int series, double south, double west)
{
    const QString folder = GetTopoMapFolder(series);
    // Passed on as empty, because a QDir made from an empty string means the current directory.
    if (folder.isEmpty())
        return {};
    return series >= 4 ? QDir(folder).filePath(DegreeCellFolder(south, west)) : folder;
}

QString TopoIndexPath()
{
    return QDir(TopoFolder()).filePath(QStringLiteral("TOPOMapIndex.mdb"));
}

int SeriesOfCode(const QString& code)
{
    // The whole code must match, unlike in SeriesOfImageName, so "N", "C" and "G" give 0.
    const QString c = code.toUpper();
    if (c == QLatin1String("_MAP1"))
        return 1;
    if (c == QLatin1String("_MAP2"))
        return 2;
    if (c == QLatin1String("_MAP3") || c == QLatin1String("F"))
        return 3;
    if (c == QLatin1String("K"))
        return 4;
    if (c == QLatin1String("Q"))
        return 5;
    return 0;
}

int SeriesOfImageName(const QString& baseName)
{
    const QString name = baseName.toUpper();
    // Five characters leave room for the "N", an image number of up to three digits and the series
    // letter that the importer's names begin with, as in "N999Q". The "_MAP" tests come first, so
    // a stray F, K or Q at the start of such a name does not decide its series.
    const QString head = name.left(5);
    if (name.contains(QLatin1String("_MAP1")))
        return 1;
    if (name.contains(QLatin1String("_MAP2")))
        return 2;
    if (name.contains(QLatin1String("_MAP3")) || head.contains(QLatin1Char('F')))
        return 3;
    if (head.contains(QLatin1Char('K')))
        return 4;
    if (head.contains(QLatin1Char('Q')))
        return 5;
    return 0;
}

void CreateTopoIndex(const QString& indexPath)
{
    // Opening with ReadWriteCreate would accept an existing file, so its presence has to be tested
    // beforehand.
    if (QFileInfo::exists(indexPath))
        throw std::runtime_error("A tile index exists already: " + indexPath.toStdString());
    db::Database d(indexPath, db::OpenMode::ReadWriteCreate);
    db::Transaction t(d);
    // SQLite does not enforce the varchar lengths, so longer file names are stored whole. The
    // column names are those used by FindMatch, InsertRow, ReadIndexRows and InitTopo.
    d.Exec(QStringLiteral("CREATE TABLE Folders (Map1 TEXT, Map2 TEXT, Map3 TEXT, Map4 TEXT, Map5 TEXT);"
                          "CREATE TABLE Map1 (Path varchar(16), N float, S float, E float, W float);"
                          "CREATE TABLE Map2 (Path varchar(17), N float, S float, E float, W float);"
                          "CREATE TABLE Map3 (Path varchar(16), N float, S float, E float, W float);"
                          "CREATE TABLE Map4 (Path varchar(16), N float, S float, E float, W float);"
                          "CREATE INDEX Map4_ixN ON Map4 (N); CREATE INDEX Map4_ixS ON Map4 (S);"
                          "CREATE INDEX Map4_ixE ON Map4 (E); CREATE INDEX Map4_ixW ON Map4 (W);"
                          "CREATE TABLE Map5 (Path varchar(16), N float, S float, E float, W float);"
                          "CREATE INDEX Map5_ixN ON Map5 (N); CREATE INDEX Map5_ixS ON Map5 (S);"
                          "CREATE INDEX Map5_ixE ON Map5 (E); CREATE INDEX Map5_ixW ON Map5 (W);"));
    t.Commit();
}

namespace {

db::Database OpenIndexForWriting(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        // SQLite creates a missing database file but not the folders above it.
        QDir().mkpath(QFileInfo(path).absolutePath());
        CreateTopoIndex(path);
    }
    return db::Database(path, db::OpenMode::ReadWrite);
}

// The row of the tile unless one within the margin is there; the caller holds
// the transaction.
bool InsertRow(db::Database& d, int series, const QString& tilePath, const TileBounds& b)
{
    const QString table = TableOf(series);
    // The test and the insert are two statements; without the caller's write transaction another
    // connection could enter the same tile between them.
    if (FindMatch(d, series, b))
        return false;
    // Only the file name is stored. The folder follows from the series and the bounds, so the
    // whole store can be moved without touching the index.
    d.Execute(QStringLiteral("INSERT INTO %1 (Path, N, S, E, W) VALUES (?1, ?2, ?3, ?4, ?5)").arg(table),
              QFileInfo(tilePath).fileName(), b.north, b.south, b.east, b.west);
    return true;
}

}  // namespace

bool InsertTopoIndex(int series, const QString& tilePath, const TileBounds& b, const QString& indexPath)
{
    TableOf(series);  // an unknown series fails before any file is made
    db::Database d = OpenIndexForWriting(IndexOr(indexPath));
    // The write lock is taken at the start, before the search for an existing row. Returning false
    // below leaves the transaction uncommitted, with nothing written.
    db::Transaction t(d, true);
    if (!InsertRow(d, series, tilePath, b))
        return false;
    t.Commit();
    return true;
}

TopoIndexBatch::TopoIndexBatch(const QString& indexPath) : db_(OpenIndexForWriting(IndexOr(indexPath)))
{
    // Taken for writing at once, so a painter reading the index waits for
    // the whole file rather than seeing half of it.
    transaction_ = std::make_unique<db::Transaction>(db_, true);
}

// The transaction goes before the connection it belongs to.
TopoIndexBatch::~TopoIndexBatch()
{
    transaction_.reset();
}

bool TopoIndexBatch::Insert(int series, const QString& tilePath, const TileBounds& b)
{
    // Without an open transaction the row would be saved on its own, outside the all-or-nothing
    // rule of the batch.
    if (!transaction_)
        throw std::logic_error("The tile index batch is already committed");
    // The search runs on the batch's own connection and so sees rows entered earlier in the same
    // batch; a tile repeated within one map file is entered once.
    return InsertRow(db_, series, tilePath, b);
}

void TopoIndexBatch::Commit()
{
    if (!transaction_)
        throw std::logic_error("The tile index batch is already committed");
    transaction_->Commit();
    // Reached only when the commit succeeded. If it throws, the transaction is still held and the
    // destructor ends it uncommitted.
    transaction_.reset();
}

IndexLookup GetFromTopoIndex(int series, const TileBounds& b, const QString& indexPath)
{
    const QString path = IndexOr(indexPath);
    IndexLookup out;
    if (!QFileInfo::exists(path))
        return out;
    db::Database d(path, db::OpenMode::ReadOnly);
    const auto row = FindMatch(d, series, b);
    if (!row || !PlainFileName(row->path))
        return out;
    // The folder comes from the row's bounds, not from those asked for. With a stored south of
    // 37.0 and a wanted one of 36.995 the row matches within the margin, but the wanted value
    // would floor to 36 and name the wrong degree cell.
    const QString file =
        QDir(TileFolder(series, row->bounds.south, row->bounds.west)).filePath(row->path);
    // On success the caller gets the bare file name, on a missing file the full path; at most one
    // of the two is set.
    if (QFileInfo::exists(file))
        out.path = row->path;
    else
        out.missingFile = file;
    return out;
}

std::vector<IndexRow> ReadIndexRows(const QString& indexPath, int series)
{
    std::vector<IndexRow> rows;
    db::Database d(indexPath, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT Path, N, S, E, W FROM %1 ORDER BY rowid").arg(TableOf(series)));
    while (st.Step())
        rows.push_back({st.GetText(0), {st.GetDouble(1), st.GetDouble(2), st.GetDouble(3), st.GetDouble(4)}});
    return rows;
}

QByteArray EncodeTrailer(const TileBounds& b)
{
    QByteArray out;
    // This order fixes the offsets 0, 8, 16 and 24 that ReadTileTrailer reads.
    for (double v : {b.north, b.south, b.east, b.west})
        PutDouble(out, v);
    return out;
}

bool TileBoundsOK(const TileBounds& b)
{
    // Written so that NaN fails every comparison.
    return b.north <= 90 && b.south >= -90 && b.east <= 180 && b.west >= -180 && b.north > b.south &&
           b.east > b.west;
}

std::optional<TileBounds> ReadTileTrailer(const QString& tilePath)
{
    QFile f(tilePath);
    // The size test stands before the seek, which would otherwise be given a negative position for
    // a short file.
    if (!f.open(QIODevice::ReadOnly) || f.size() < kTrailerBytes || !f.seek(f.size() - kTrailerBytes))
        return std::nullopt;
    const QByteArray raw = f.read(kTrailerBytes);
    if (raw.size() != kTrailerBytes)
        return std::nullopt;
    const TileBounds b{GetDouble(raw.constData()), GetDouble(raw.constData() + 8), GetDouble(raw.constData() + 16),
                       GetDouble(raw.constData() + 24)};
    // A damaged trailer must not reach the index: its bounds name the tile's
    // degree-cell folder, and a huge one would not convert to a whole degree.
    if (!TileBoundsOK(b))
        return std::nullopt;
    return b;
}

bool MakeTLYFile(const TileBounds& b, const QString& imageFile, QString* why, QString* tilePathOut,
                 TopoIndexBatch* batch)
{
    // Gives the reason, if the caller wants one, and returns false, so that a failure can be left
    // in one statement.
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    if (!TileBoundsOK(b))
        return refuse(QStringLiteral("The tile's bounds are not on the earth or not in order."));
    const QString image = imageFile.trimmed();
    const QFileInfo info(image);
    if (!info.isFile())
        return refuse(QStringLiteral("No image file %1.").arg(image));
    // The upper-case base name serves for the tile file and for the image inside it. InitTopo
    // derives the image name from the tile name in the same way, so the two must stay equal.
    const QString base = info.completeBaseName().toUpper();
    const int series = SeriesOfImageName(base);
    if (series == 0)
        return refuse(QStringLiteral("%1 names no map series.").arg(info.fileName()));
    try {
        const QString folder = TileFolder(series, b.south, b.west);
        if (!QDir().mkpath(folder))
            return refuse(QStringLiteral("Cannot create the folder %1.").arg(folder));
        const QString tilePath = QDir(folder).filePath(base + QStringLiteral(".tly"));
        QTemporaryDir scratch;
        if (!scratch.isValid())
            return refuse(QStringLiteral("No temporary folder for packing %1.").arg(info.fileName()));
        const QString zip = scratch.filePath(QStringLiteral("tile.zip"));
        if (Archiver().PackEntries(zip, {{base + QStringLiteral(".jpg"), image}}) != 1)
            return refuse(QStringLiteral("Cannot pack %1.").arg(info.fileName()));
        QFile packed(zip);
        if (!packed.open(QIODevice::ReadOnly))
            return refuse(QStringLiteral("Cannot read the packed %1.").arg(info.fileName()));
        SaveFile out(tilePath);
        if (!out.open(QIODevice::WriteOnly))
            return refuse(QStringLiteral("Cannot write %1.").arg(tilePath));
        // With the trailer at the very end the bounds can be read from the file size alone,
        // without opening the archive.
        const QByteArray bytes = packed.readAll() + EncodeTrailer(b);
        if (out.write(bytes) != bytes.size() || !out.commit())
            return refuse(QStringLiteral("Cannot write %1.").arg(tilePath));
        // The row follows the finished file, so a failed write enters nothing. A false result from
        // either insert means the row was there already and does not count as a failure.
        if (batch)
            batch->Insert(series, tilePath, b);
        else
            InsertTopoIndex(series, tilePath, b);
        if (tilePathOut)
            *tilePathOut = tilePath;
        return true;
    } catch (const std::exception& e) {
        // The folder, archive and index calls may throw; callers of this function need to test
        // just the returned bool.
        return refuse(QString::fromStdString(e.what()));
    }
}

void UnpackTileImage(const QString& tilePath, const QString& folder)
{
    QFile f(tilePath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open the tile " + tilePath.toStdString());
    const QByteArray bytes = f.readAll();
    // A file of exactly the trailer's size holds no archive, hence "or equal".
    if (bytes.size() <= kTrailerBytes)
        throw std::runtime_error("The tile " + tilePath.toStdString() + " is too short");
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw std::runtime_error("No temporary folder to unpack " + tilePath.toStdString());
    const QString zip = scratch.filePath(QStringLiteral("tile.zip"));
    QFile z(zip);
    if (!z.open(QIODevice::WriteOnly) || z.write(bytes.constData(), bytes.size() - kTrailerBytes) !=
                                             bytes.size() - kTrailerBytes)
        throw std::runtime_error("Cannot stage the tile " + tilePath.toStdString());
    // Closing flushes the buffered bytes before the archiver opens the file by its path.
    z.close();
    QDir().mkpath(folder);
    Archiver().Unpack(zip, folder);
}

// --- the tiles of a map view ---------------------------------------------------

void TopoView::SetView(double north, double south, double east, double west)
{
    north_ = north;
    south_ = south;
    east_ = east;
    west_ = west;
}

void TopoView::InitTopo(const QString& mapScale)
{
    if (imageFolder_.isEmpty())
        imageFolder_ = QDir(FolderTable().CacheFolder()).filePath(QStringLiteral("UL_JPG"));
    QDir().mkpath(imageFolder_);
    const int series = SeriesOfCode(mapScale);
    if (series == 0)
        return;
    const QString seriesFolder = GetTopoMapFolder(series);
    const QString indexPath = TopoIndexPath();
    if (!QFileInfo::exists(indexPath)) {
        QDir().mkpath(TopoFolder());
        CreateTopoIndex(indexPath);
    }
    db::Database d(indexPath, db::OpenMode::ReadOnly);
    // Strict comparisons: a tile that only touches the view is not listed.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Path, N, S, E, W FROM %1 WHERE N > ?1 AND S < ?2 AND "
                                                "E > ?3 AND W < ?4 ORDER BY rowid")
                                     .arg(TableOf(series)));
    // A tile overlaps when its north lies above the view's south, its south below the view's
    // north, and likewise for east and west. For a view from 37 to 38 a tile with south 38 drops
    // out.
    st.BindAll(south_, north_, west_, east_);
    // Filled aside and moved into list_ at the end, so an exception on the way leaves the previous
    // list whole.
    std::vector<TopoTile> rows;
    while (st.Step()) {
        TopoTile t;
        const QString path = st.GetText(0);
        if (!PlainFileName(path))
            continue;
        t.NLat = st.GetDouble(1);
        t.SLat = st.GetDouble(2);
        t.ELon = st.GetDouble(3);
        t.WLon = st.GetDouble(4);
        // A row of a damaged or hand-edited index names no degree cell.
        if (!TileBoundsOK({t.NLat, t.SLat, t.ELon, t.WLon}))
            continue;
        const QString folder = series >= 4 ? QDir(seriesFolder).filePath(DegreeCellFolder(t.SLat, t.WLon))
                                           : seriesFolder;
        t.UnderlayName = QDir(folder).filePath(path);
        // Must equal the entry name MakeTLYFile packs, since UnpackTOPO looks for this very file
        // after unpacking.
        t.BMPName = QDir(imageFolder_).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".jpg"));
        rows.push_back(std::move(t));
    }
    if (rows.empty())
        QDir().mkpath(seriesFolder);
    list_ = std::move(rows);
}

void TopoView::UpdateTOPOList(const QString& mapScale)
{
    failures_.clear();
    try {
        InitTopo(mapScale);
    } catch (const std::exception& e) {
        // The previous list stays and is tested against the new view.
        failures_ << QString::fromStdString(e.what());
    }
    for (std::size_t i = 0; i < list_.size(); ++i) {
        TopoTile& t = list_[i];
        // Tested for the whole list, because it may be one kept from an earlier view.
        t.Show = GeoCalc::IsEastOf(east_, t.WLon) && GeoCalc::IsEastOf(t.ELon, west_) &&
                 GeoCalc::IsNorthOf(t.NLat, south_) && GeoCalc::IsNorthOf(north_, t.SLat);
        // A failed unpacking does not clear Show: the tile is still returned by CurrentTOPOList,
        // its image may be absent, and the reason is in failures_.
        if (t.Show)
            UnpackTOPO(static_cast<int>(i));
    }
}

bool TopoView::UnpackTOPO(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list_.size())
        return false;
    const TopoTile& t = list_[static_cast<std::size_t>(index)];
    // The presence of the file alone decides; neither its content nor its age is compared with the
    // tile file.
    if (QFileInfo::exists(t.BMPName))
        return true;
    try {
        UnpackTileImage(t.UnderlayName, imageFolder_);
    } catch (const std::exception& e) {
        failures_ << QString::fromStdString(e.what());
        return false;
    }
    // Unpacking can succeed and still not yield this name, when the archive holds its image under
    // another one.
    if (QFileInfo::exists(t.BMPName))
        return true;
    failures_ << QStringLiteral("The tile %1 holds no image %2").arg(t.UnderlayName, QFileInfo(t.BMPName).fileName());
    return false;
}

std::vector<TopoTile> TopoView::CurrentTOPOList(const QString& mapScale)
{
    UpdateTOPOList(mapScale);
    // Copies, in index order, so the result stays usable after the next update replaces list_.
    std::vector<TopoTile> shown;
    for (const TopoTile& t : list_)
        if (t.Show)
            shown.push_back(t);
    return shown;
}

}  // namespace modTOPO

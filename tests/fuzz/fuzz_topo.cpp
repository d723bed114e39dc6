// Topographic map files from disks and the tile store's own files, which a
// damaged disk or a copied store may hand us: the ".tpq" reader (header,
// image walk, series grid), the tile files' trailer and archive, and the two
// SQLite indexes.
#include "FuzzTarget.h"

#include "components/mapdata/underlay/TopoDiskIndex.h"
#include "components/mapdata/underlay/TopoTiles.h"
#include "components/mapdata/underlay/TpqImport.h"
#include "components/mapdata/underlay/clsTOPOFile.h"
#include "platform/tools/SettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstring>

namespace {

// The smallest real image the tests need, encoded by Qt so that its markers and tables are
// genuine.
QByteArray SmallJpeg()
{
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG");
    return bytes;
}

QByteArray SampleTpq()
{
    // Four zero bytes and four 8-byte doubles make a head of 36 bytes; the first of the three
    // images starts right after it.
    QByteArray out(4, '\0');
    for (double v : {-70.0, 30.0, -66.0, 24.0}) {
        quint64 bits = 0;
        // The double goes through an integer of its size so that its bytes can be put in
        // little-endian order on any host.
        std::memcpy(&bits, &v, sizeof bits);
        char raw[8];
        qToLittleEndian(bits, raw);
        out.append(raw, 8);
    }
    const QByteArray jpeg = SmallJpeg();
    return out + jpeg + jpeg + jpeg;
}

// A store in the scratch folder with one tile, its index and a disk index.
QString Store()
{
    const QString store = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("topo_store"));
    // Saved on each call, not just when the store is built, because the topo_tile target points
    // the same setting at a folder of its own.
    SettingsStore::instance().SaveSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                          QStringLiteral("TOPOFolder"), store);
    // Only the existence of the index is tested. The store is built once, and later calls keep
    // whatever the index file then holds.
    if (!QFile::exists(QDir(store).filePath(QStringLiteral("TOPOMapIndex.mdb")))) {
        QDir().mkpath(store);
        const QString img = QDir(store).filePath(QStringLiteral("n1Q37122A1.jpg"));
        QFile f(img);
        f.open(QIODevice::WriteOnly);
        f.write(SmallJpeg());
        // Closed before MakeTLYFile() is called, so that the whole image is on disk when its path
        // is passed on.
        f.close();
        // The tile spans 0.0125 degrees of latitude and 0.025 of longitude; topo_index looks up
        // these same bounds.
        modTOPO::MakeTLYFile({37.125, 37.1125, -122.1, -122.125}, img);
    }
    return store;
}

}  // namespace

ORBALYX_FUZZ_TARGET({"topo_tpq",
                     [](const QByteArray& bytes) {
                         const modTPQ::JpegScan scan = modTPQ::FindJpegImages(bytes);
                         // Each image found must lie wholly within the input and have at least 4
                         // bytes, the size of a JPEG's start and end markers together. A breach
                         // throws std::logic_error, which nothing here catches.
                         for (const auto& span : scan.images)
                             if (span.start < 0 || span.length < 4 || span.start + span.length > bytes.size())
                                 throw std::logic_error("an image outside the file");
                         const auto header = modTPQ::ReadTpqHeader(bytes);
                         // Names of different forms are tried on the one header, and a name that
                         // yields no grid is passed over. The number given to TileOfImage() is the
                         // count of images found, which is 0 when the scan finds none.
                         for (const char* name : {"CA1_MAP1", "CA1_MAP2", "CA1_MAP3", "Q37122A1"})
                             if (const auto grid = modTPQ::GridOfTpq(QString::fromLatin1(name), header))
                                 modTPQ::TileOfImage(*grid, static_cast<int>(scan.images.size()));
                     },
                     [] { return std::vector<QByteArray>{SampleTpq()}; },
                     1000});

ORBALYX_FUZZ_TARGET({"topo_tile",
                     [](const QByteArray& bytes) {
                         const QString path = fuzz::ScratchFile(QStringLiteral("N1Q37122A1.tly"), bytes);
                         // Outside the try blocks, so an exception from the trailer reader leaves
                         // the target; a trailer it does not accept just skips the index and view
                         // steps.
                         if (const auto b = modTOPO::ReadTileTrailer(path)) {
                             // What the bounds become once read: a row of a store's
                             // index, and the tile of a view over them.
                             const QString store = fuzz::FreshScratchFolder(QStringLiteral("topo_tile_store"));
                             // The setting must be changed before the insert, so that the row goes
                             // into this empty store and not into the one Store() keeps.
                             SettingsStore::instance().SaveSetting(QStringLiteral("Common"), QStringLiteral("Folders"),
                                                                   QStringLiteral("TOPOFolder"), store);
                             try {
                                 modTOPO::InsertTopoIndex(5, QStringLiteral("N1Q37122A1.tly"), *b);
                                 modTOPO::TopoView view;
                                 view.SetImageFolder(fuzz::FreshScratchFolder(QStringLiteral("topo_tile_view")));
                                 // The view is exactly the tile's own bounds, however odd the
                                 // values the trailer gave.
                                 view.SetView(b->north, b->south, b->east, b->west);
                                 view.CurrentTOPOList(QStringLiteral("Q"));
                             } catch (const std::exception&) {
                             }
                         }
                         // Unpacking has its own try and runs whether or not the trailer was read,
                         // so a damaged trailer does not keep the archive code from being reached.
                         try {
                             modTOPO::UnpackTileImage(path, fuzz::FreshScratchFolder(QStringLiteral("topo_jpg")));
                         } catch (const std::exception&) {
                         }
                     },
                     [] {
                         // Store() comes first: it makes the tile file that is read below.
                         const QString store = Store();
                         return std::vector<QByteArray>{
                             fuzz::FileBytes(QDir(store).filePath(QStringLiteral("Map5/37122/N1Q37122A1.tly")))};
                     },
                     300});

ORBALYX_FUZZ_TARGET({"topo_index",
                     [](const QByteArray& bytes) {
                         // Also points the folder setting back at this store, which a topo_tile
                         // run may have moved.
                         const QString store = Store();
                         const QString index = QDir(store).filePath(QStringLiteral("TOPOMapIndex.mdb"));
                         QFile f(index);
                         if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                             f.write(bytes);
                         // Closing flushes the bytes, so the view below reads the complete new
                         // index.
                         f.close();
                         modTOPO::TopoView view;
                         view.SetImageFolder(fuzz::FreshScratchFolder(QStringLiteral("topo_view")));
                         // One degree each way, which takes in the seed tile at 37.1125 to 37.125
                         // N. The list call stands outside the try blocks, so an exception from it
                         // is not swallowed.
                         view.SetView(38, 37, -122, -123);
                         view.CurrentTOPOList(QStringLiteral("Q"));
                         try {
                             modTOPO::GetFromTopoIndex(5, {37.125, 37.1125, -122.1, -122.125});
                         } catch (const std::exception&) {
                         }
                         // The same bytes serve a second time as the disk index, so each input
                         // goes through both index readers, whichever of the two it was derived
                         // from.
                         const QString disks = fuzz::ScratchFile(QStringLiteral("TopoIndex.mdb"), bytes);
                         clsTOPOFile q;
                         q.SetV2Name(QStringLiteral("Q37122A1.TPQ"));
                         try {
                             modTopoDisk::FindTopoDisk(q, disks);
                             modTopoDisk::CountTPQFilesOnDisk(QStringLiteral("_MAP3"), QStringLiteral("CA1"), disks);
                         } catch (const std::exception&) {
                         }
                     },
                     [] {
                         const QString store = Store();
                         const QString disks = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("disk_seed.mdb"));
                         // Built once. The map file in it is empty; its name matches the "_MAP3"
                         // and "CA1" that the target counts.
                         if (!QFile::exists(disks)) {
                             const QString disk = fuzz::FreshScratchFolder(QStringLiteral("CA1"));
                             QFile t(QDir(disk).filePath(QStringLiteral("CA1_MAP3.TPQ")));
                             t.open(QIODevice::WriteOnly);
                             t.close();
                             modTopoDisk::IndexThisTopoDisk(disk, QStringLiteral("CA1"), disks);
                         }
                         return std::vector<QByteArray>{
                             fuzz::FileBytes(QDir(store).filePath(QStringLiteral("TOPOMapIndex.mdb"))),
                             fuzz::FileBytes(disks)};
                     },
                     200});

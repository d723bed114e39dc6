/*
 * Keeps an index of which disk holds which TPQ map file, so that a map's disk can be named without
 * searching the disks. IndexThisTopoDisk walks a disk and stores one Topo row per file under the
 * volume name; FindTopoDisk and CountTPQFilesOnDisk answer from these rows alone. Counting
 * therefore needs the name used when indexing. An empty index path stands for DiskIndexPath in all
 * three.
 */
#include "components/mapdata/underlay/TopoDiskIndex.h"

#include "components/mapdata/underlay/clsTOPOFile.h"
#include "platform/db/Database.h"
#include "platform/tools/FolderTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>

namespace modTopoDisk {

namespace {

QString IndexOr(const QString& indexPath)
{
    return indexPath.isEmpty() ? DiskIndexPath() : indexPath;
}

bool IsTpq(const QFileInfo& f)
{
    return f.isFile() && f.suffix().toUpper() == QLatin1String("TPQ");
}

}  // namespace

QString DiskIndexPath()
{
    return QDir(FolderTable::UserFolder()).filePath(QStringLiteral("TopoIndex.mdb"));
}

QString VolumeNameOf(const QString& rootPath)
{
    const QFileInfo info(rootPath);
    const QStorageInfo storage(rootPath);
    // QStorageInfo describes the volume containing the path, so its name is used only when the
    // path is that volume's root. With a volume mounted at /mnt, the folder /mnt/A is named A.
    if (storage.isValid() && !storage.name().isEmpty() &&
        QDir::cleanPath(storage.rootPath()) == QDir::cleanPath(info.absoluteFilePath()))
        return storage.name();
    const QString name = QDir(info.absoluteFilePath()).dirName();
    // The root folder / has an empty dirName, so its path serves as the name.
    return name.isEmpty() ? info.absoluteFilePath() : name;
}

void CreateTopoDatabase(const QString& indexPath)
{
    db::Database d(indexPath, db::OpenMode::ReadWriteCreate);
    d.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS Topo (filename TEXT, diskname TEXT);"
                          "CREATE TABLE IF NOT EXISTS AltDiskName (altname TEXT, diskname TEXT);"));
}

IndexResult IndexThisTopoDisk(const QString& rootPath, const QString& volumeName, const QString& indexPath)
{
    const QFileInfo root(rootPath);
    if (!root.isDir() || !root.isReadable())
        return IndexResult::NotReady;
    const QString path = IndexOr(indexPath);
    if (!QFileInfo::exists(path)) {
        // SQLite creates a missing file but not its folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        CreateTopoDatabase(path);
    }
    db::Database d(path, db::OpenMode::ReadWrite);
    // The check and the inserts share one transaction: a walk that fails partway leaves no rows,
    // which would otherwise make the disk count as indexed. A disk without TPQ files also leaves
    // none and is walked again next time.
    db::Transaction t(d, true);
    if (d.QueryValue(QStringLiteral("SELECT 1 FROM Topo WHERE diskname = ?1 COLLATE NOCASE LIMIT 1"), volumeName))
        return IndexResult::AlreadyIndexed;
    db::Statement add = d.Prepare(QStringLiteral("INSERT INTO Topo (filename, diskname) VALUES (?1, ?2)"));
    auto addFolder = [&](const QString& folder) {
        const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
        for (const QFileInfo& f : files) {
            if (!IsTpq(f))
                continue;
            add.Reset();
            add.BindAll(f.fileName(), volumeName);
            add.Execute();
        }
    };
    // The iterator below yields folders beneath the root, not the root itself.
    addFolder(root.absoluteFilePath());
    // Every folder below the root; links are not followed, so a loop of links
    // on a disk cannot keep the walk going.
    QDirIterator it(root.absoluteFilePath(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    QStringList folders;
    while (it.hasNext()) {
        const QString folder = it.next();
        if (!it.fileInfo().isSymLink())
            folders << folder;
    }
    // The iterator promises no order; sorting makes the insert order repeatable.
    folders.sort();
    for (const QString& folder : folders)
        addFolder(folder);
    t.Commit();
    return IndexResult::Indexed;
}

QStringList FindTopoDisk(const clsTOPOFile& mapFile, const QString& indexPath)
{
    QStringList disks;
    const QString path = IndexOr(indexPath);
    if (!QFileInfo::exists(path))
        return disks;
    db::Database d(path, db::OpenMode::ReadOnly);
    // A disk is listed once per matching row, so it repeats when it holds the file in two folders
    // or under both names.
    db::Statement st = d.Prepare(QStringLiteral("SELECT diskname FROM Topo WHERE filename = ?1 COLLATE NOCASE "
                                                "OR filename = ?2 COLLATE NOCASE ORDER BY rowid"));
    st.BindAll(mapFile.V2Name(), mapFile.V3Name());
    while (st.Step())
        disks << st.GetText(0);
    return disks;
}

std::optional<int> CountTPQFilesOnDisk(const QString& series, const QString& disk, const QString& indexPath)
{
    const QString s = series.toUpper();
    static const QStringList letters{"N", "Q", "K", "C", "G", "F"};
    static const QStringList overviews{"_MAP1", "_MAP2", "_MAP3"};
    const bool letter = letters.contains(s);
    // No value means an unknown series, while 0 means a known one with no matching files or no
    // index.
    if (!letter && !overviews.contains(s))
        return std::nullopt;
    const QString path = IndexOr(indexPath);
    if (!QFileInfo::exists(path))
        return 0;
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT filename FROM Topo WHERE diskname = ?1 COLLATE NOCASE"));
    st.BindAll(disk);
    int count = 0;
    while (st.Step()) {
        const QString name = st.GetText(0).toUpper();
        if (letter) {
            count += name.startsWith(s) ? 1 : 0;
        } else {
            // Takes the five characters before a four-character ending: for XYZ_MAP1.TPQ, 12
            // characters long, mid(3, 5) gives _MAP1.
            const QString five = name.size() < 9 ? name.left(5) : name.mid(name.size() - 9, 5);
            count += five == s ? 1 : 0;
        }
    }
    return count;
}

}  // namespace modTopoDisk

// The index of topographic map disks (TopoIndex.mdb, SQLite): which disk, by
// volume name, holds which ".tpq" file, so a wanted map can be asked for by
// its disk. A "disk" is any folder or mounted volume; its name is the
// volume's label when the folder is the root of a labelled volume, else the
// folder's own name.
//
// Tables: Topo (filename, diskname), one row per ".tpq" file found on an
// indexed disk (a name found in two folders gives two rows), and AltDiskName
// (altname, diskname), kept empty. Names of any length are kept; names are
// compared without regard to case.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class clsTOPOFile;

namespace modTopoDisk {

// TopoIndex.mdb in the per-user folder.
QString DiskIndexPath();
QString VolumeNameOf(const QString& rootPath);

void CreateTopoDatabase(const QString& indexPath);

enum class IndexResult { NotReady, Indexed, AlreadyIndexed };
// Lists every ".tpq" file (any case) below the root, the root first, under
// the disk's name, unless rows of that disk exist already. A root that is not
// a readable folder is NotReady. The rows are written in one transaction.
IndexResult IndexThisTopoDisk(const QString& rootPath, const QString& volumeName,
                              const QString& indexPath = {});

// Names of the disks holding the map under its older or newer name, in the
// order indexed; empty without an index.
QStringList FindTopoDisk(const clsTOPOFile& mapFile, const QString& indexPath = {});

// Files of a series on a disk: "N", "Q", "K", "C", "G", "F" by first letter;
// "_MAP1", "_MAP2", "_MAP3" by the five characters before the extension.
// nullopt for any other series ("Mapscale error!"); 0 without an index.
std::optional<int> CountTPQFilesOnDisk(const QString& series, const QString& disk, const QString& indexPath = {});

}  // namespace modTopoDisk

// The program's named data folders and population grid paths. Each folder is a
// setting of section "Folders" under "Common" (so the main program, the
// path-loss server and the components agree); when unset it falls back to a
// default under the install data folder or the per-user folder. The terrain
// folders are the ones the main program's terrain readers use, so the server
// and the propagation manager find the same tiles.
//
//   ResourceFolder   "ResourceFolder"   default: data folder
//   GlobeFolder      "gGlobeDIR"        the user's GLOBE 30" folder: per-user folder/globe
//   FCCTerFolder     "FCCTerFolder"     the user's FCC 30" folder: per-user folder/fccter
//   USGSTerFolder    "USGSTerFolder"    the user's 3" folder: per-user folder/terrain
//   SRTM01TerFolder  "SRTM01TerFolder"  the user's 1" folder: per-user folder/ter01sec
//                    (a folder set under the key is the user's in place of the default;
//                    the readers search it, then the package's resource folder/globe,
//                    fccter, terrain, ter01sec, which a choice never hides)
//   CacheFolder      "CacheFolder"      default: per-user folder
//   PathLossFolder   "PathLossFolder"   default: per-user folder/PathLoss
//   PopulationFolder "PopulationFolder" default: generated data/population/pop30  (30 arc-second, 2000)
//   HRPopFolder      "HRPopFolder"      default: generated data/population/pop12  (12 arc-second, 2010)
// (the generated data folder is the build tree's data/ when run from the build
// tree, else the data folder: the build makes the grids from the census sources)
#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;

class FolderTable {
public:
    FolderTable();  // over SettingsStore::instance()
    explicit FolderTable(SettingsStore& store);

    // The host's application title; the folders themselves are shared under
    // "Common", so this only records who asks.
    void SetClientApp(const QString& appTitle) { appTitle_ = appTitle; }

    // The install data folder (the program-wide rule of ResourcePath.h:
    // ORBALYX_DATA_DIR from the environment, else the build tree's data/, else
    // <prefix>/share/orbalyx). Read-only is normal.
    static QString DataFolder();
    // The per-user folder: $XDG_DATA_HOME/orbalyx (default ~/.local/share/orbalyx).
    static QString UserFolder();
    // Where the data the build makes lie (ResourcePath's GeneratedDataFolder,
    // or the overridden data folder).
    static QString GeneratedFolder();
    // Overrides DataFolder() for the rest of the run (tests, relocated installs);
    // an empty text restores the default search.
    static void SetDataFolder(const QString& folder);

    QString ResourceFolder() const;
    // The terrain folder a user fills (the one messages name): the folder set
    // under the key, else the per-user folder's "globe", "fccter", "terrain"
    // or "ter01sec".
    QString FCCTerFolder() const;
    QString GlobeFolder() const;
    QString USGSTerFolder() const;
    QString SRTM01TerFolder() const;
    // The folders the readers search, in order: the user's folder above, then
    // the package's read-only one of the same name under the resource folder
    // (one folder when the two are the same).
    QStringList GlobeFolders() const;
    QStringList FCCTerFolders() const;
    QStringList USGSTerFolders() const;
    QStringList SRTM01TerFolders() const;
    // The search list of a terrain key ("gGlobeDIR", "FCCTerFolder",
    // "USGSTerFolder", "SRTM01TerFolder"); empty for any other key.
    QStringList TerrainFolders(const QString& key) const;
    QString CacheFolder() const;
    QString PathLossFolder() const;
    QString PopulationFolder() const;
    QString HRPopFolder() const;
    // The population grid of the 1990/2000 census and of the 2010 census.
    QString PopGridPath2000() const { return PopulationFolder(); }
    QString PopGridPath2010() const { return HRPopFolder(); }

    // Stores a folder under its key of "Common"/"Folders".
    void SetFolder(const QString& key, const QString& folder);

private:
    QString folder(const QString& key, const QString& def) const;
    QStringList terrainFolders(const QString& key, const QString& sub) const;
    SettingsStore& store_;
    QString appTitle_ = QStringLiteral("Common");
};

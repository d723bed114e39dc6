// The program's named data folders and population grid paths. Each folder is a
// setting of section "Folders" under "Common" (so the main program, the
// path-loss server and the components agree); when unset it falls back to a
// default under the install data folder or the per-user folder.
//
//   ResourceFolder   "ResourceFolder"   default: data folder
//   FCCTerFolder     "FCCTerFolder"     default: data folder/terrain/fcc30
//   GlobeFolder      "gGlobeDIR"        default: data folder/terrain/globe30
//   USGSTerFolder    "USGSTerFolder"    default: data folder/terrain/usgs03
//   SRTM01TerFolder  "SRTM01TerFolder"  default: resource folder/ter01sec
//   CacheFolder      "CacheFolder"      default: per-user folder
//   PathLossFolder   "PathLossFolder"   default: per-user folder/PathLoss
//   PopulationFolder "PopulationFolder" default: data folder/population/pop30  (30 arc-second, 2000)
//   HRPopFolder      "HRPopFolder"      default: data folder/population/pop12  (12 arc-second, 2010)
#pragma once

#include <QString>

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
    // Overrides DataFolder() for the rest of the run (tests, relocated installs);
    // an empty text restores the default search.
    static void SetDataFolder(const QString& folder);

    QString ResourceFolder() const;
    QString FCCTerFolder() const;
    QString GlobeFolder() const;
    QString USGSTerFolder() const;
    QString SRTM01TerFolder() const;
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
    SettingsStore& store_;
    QString appTitle_ = QStringLiteral("Common");
};

#include "platform/tools/FolderTable.h"

#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex gOverrideMutex;
QString gDataOverride;

const QString kCommon = QStringLiteral("Common");
const QString kFolders = QStringLiteral("Folders");

}  // namespace

FolderTable::FolderTable() : store_(SettingsStore::instance()) {}

FolderTable::FolderTable(SettingsStore& store) : store_(store) {}

void FolderTable::SetDataFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(gOverrideMutex);
    gDataOverride = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
}

QString FolderTable::DataFolder()
{
    {
        std::lock_guard<std::mutex> lock(gOverrideMutex);
        if (!gDataOverride.isEmpty())
            return gDataOverride;
    }
    // One rule for the whole program: see ResourcePath.h.
    return QDir::cleanPath(QString::fromStdString(::ResourceFolder().string()));
}

// The population grids are made by the build: an overridden data folder holds
// them itself, else they lie where the build puts generated data.
QString FolderTable::GeneratedFolder()
{
    {
        std::lock_guard<std::mutex> lock(gOverrideMutex);
        if (!gDataOverride.isEmpty())
            return gDataOverride;
    }
    return QDir::cleanPath(QString::fromStdString(::GeneratedDataFolder().string()));
}

QString FolderTable::UserFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QStringLiteral("/orbalyx"));
}

QString FolderTable::folder(const QString& key, const QString& def) const
{
    const QString stored = store_.GetSetting(kCommon, kFolders, key).trimmed();
    return QDir::cleanPath(stored.isEmpty() ? def : stored);
}

void FolderTable::SetFolder(const QString& key, const QString& folder)
{
    store_.SaveSetting(kCommon, kFolders, key, folder);
}

QString FolderTable::ResourceFolder() const { return folder(QStringLiteral("ResourceFolder"), DataFolder()); }

// Terrain a user adds goes in a folder of the user's own, read first: the
// per-user folder's sub-folder, or the folder the user chose under the key in
// its place. The package's read-only folder, which only the package manager
// writes, is read after it, so a choice never hides the tiles that ship.
QStringList FolderTable::terrainFolders(const QString& key, const QString& sub) const
{
    const QString stored = store_.GetSetting(kCommon, kFolders, key).trimmed();
    const QString user = QDir::cleanPath(stored.isEmpty() ? UserFolder() + QLatin1Char('/') + sub : stored);
    const QString package = QDir::cleanPath(ResourceFolder() + QLatin1Char('/') + sub);
    if (user == package)
        return {package};
    return {user, package};
}

QStringList FolderTable::GlobeFolders() const { return terrainFolders(QStringLiteral("gGlobeDIR"), QStringLiteral("globe")); }

QStringList FolderTable::FCCTerFolders() const
{
    return terrainFolders(QStringLiteral("FCCTerFolder"), QStringLiteral("fccter"));
}

QStringList FolderTable::USGSTerFolders() const { return terrainFolders(QStringLiteral("USGSTerFolder"), QStringLiteral("terrain")); }

QStringList FolderTable::SRTM01TerFolders() const
{
    return terrainFolders(QStringLiteral("SRTM01TerFolder"), QStringLiteral("ter01sec"));
}

QString FolderTable::FCCTerFolder() const { return FCCTerFolders().front(); }
QString FolderTable::GlobeFolder() const { return GlobeFolders().front(); }
QString FolderTable::USGSTerFolder() const { return USGSTerFolders().front(); }
QString FolderTable::SRTM01TerFolder() const { return SRTM01TerFolders().front(); }

QStringList FolderTable::TerrainFolders(const QString& key) const
{
    if (key.compare(QLatin1String("gGlobeDIR"), Qt::CaseInsensitive) == 0) return GlobeFolders();
    if (key.compare(QLatin1String("FCCTerFolder"), Qt::CaseInsensitive) == 0) return FCCTerFolders();
    if (key.compare(QLatin1String("USGSTerFolder"), Qt::CaseInsensitive) == 0) return USGSTerFolders();
    if (key.compare(QLatin1String("SRTM01TerFolder"), Qt::CaseInsensitive) == 0) return SRTM01TerFolders();
    return {};
}

QString FolderTable::CacheFolder() const { return folder(QStringLiteral("CacheFolder"), UserFolder()); }

QString FolderTable::PathLossFolder() const
{
    return folder(QStringLiteral("PathLossFolder"), UserFolder() + QStringLiteral("/PathLoss"));
}

QString FolderTable::PopulationFolder() const
{
    return folder(QStringLiteral("PopulationFolder"), GeneratedFolder() + QStringLiteral("/population/pop30"));
}

QString FolderTable::HRPopFolder() const
{
    return folder(QStringLiteral("HRPopFolder"), GeneratedFolder() + QStringLiteral("/population/pop12"));
}

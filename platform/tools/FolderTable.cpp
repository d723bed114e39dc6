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

QString FolderTable::FCCTerFolder() const
{
    return folder(QStringLiteral("FCCTerFolder"), ResourceFolder() + QStringLiteral("/fccter"));
}

QString FolderTable::GlobeFolder() const
{
    return folder(QStringLiteral("gGlobeDIR"), ResourceFolder() + QStringLiteral("/globe"));
}

QString FolderTable::USGSTerFolder() const
{
    return folder(QStringLiteral("USGSTerFolder"), ResourceFolder() + QStringLiteral("/terrain"));
}

QString FolderTable::SRTM01TerFolder() const
{
    return folder(QStringLiteral("SRTM01TerFolder"), ResourceFolder() + QStringLiteral("/ter01sec"));
}

// The tiles shipped with the program lie in the install's data folder, which
// only the package manager writes; tiles a user adds go in a folder of the
// user's own, read first. A folder the user set takes the place of both.
QStringList FolderTable::terrainFolders(const QString& key, const QString& sub) const
{
    const QString stored = store_.GetSetting(kCommon, kFolders, key).trimmed();
    if (!stored.isEmpty())
        return {QDir::cleanPath(stored)};
    return {QDir::cleanPath(UserFolder() + QLatin1Char('/') + sub),
            QDir::cleanPath(ResourceFolder() + QLatin1Char('/') + sub)};
}

QStringList FolderTable::USGSTerFolders() const { return terrainFolders(QStringLiteral("USGSTerFolder"), QStringLiteral("terrain")); }

QStringList FolderTable::SRTM01TerFolders() const
{
    return terrainFolders(QStringLiteral("SRTM01TerFolder"), QStringLiteral("ter01sec"));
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
